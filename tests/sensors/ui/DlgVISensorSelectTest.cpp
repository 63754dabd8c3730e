/*
 * Tests the three-way sensor choice dialog: built on a stored index it checks the matching radio
 * button, and static Run writes the clicked index back only when OK is pressed.
 */
#include "sensors/ui/DlgVISensorSelect.h"

#include "DialogEvents.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(DlgVISensorSelectTest, OpensOnTheStoredChoice) {
    for (int nChoice = 0; nChoice < 3; ++nChoice) {
        CDlgVISensorSelect dlg(nChoice);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(dlg.Radio(k)->isChecked(), k == nChoice) << nChoice << " " << k;
        EXPECT_EQ(dlg.Choice(), nChoice);
    }
}

TEST(DlgVISensorSelectTest, OkTakesTheClickedChoiceCancelLeavesIt) {
    const struct {
        int nStart, nClick;
        bool bOk;
        int nResult;
    } kCases[] = {{0, 2, true, 2}, {2, 1, true, 1}, {1, 0, true, 0}, {0, 2, false, 0}};
    for (const auto& c : kCases) {
        int nChoice = c.nStart;
        QTimer::singleShot(0, [&] {
            auto* pDlg = qobject_cast<CDlgVISensorSelect*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            DialogEvents::Click(pDlg->Radio(c.nClick));
            DialogEvents::Click(c.bOk ? pDlg->OkButton() : pDlg->CancelButton());
        });
        EXPECT_EQ(CDlgVISensorSelect::Run(nullptr, nChoice), c.bOk);
        EXPECT_EQ(nChoice, c.nResult);
    }
}
