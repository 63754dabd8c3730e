/*
 * Drives the analysis-function choice dialog. One test builds it with a preset index and reads its
 * title, group box, seven combo entries and two buttons. The other runs the static Choose in its
 * modal loop, with a zero-delay timer picking an entry and pressing a button once the dialog is
 * the active modal widget. Done writes the combo index back, -1 included, and returns true. Cancel
 * returns false and leaves the index as it was given.
 */
#include "analysis/ui/DataAnalSel.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(DataAnalSelTest, ShowsItsSevenTextsWithThePresetSelected) {
    CDataAnalSel dlg(3);
    EXPECT_EQ(dlg.windowTitle(), "Data Analysis Mode");
    EXPECT_EQ(dlg.SelectionGroup()->title(), "Function Selection");
    const QStringList kNames = {
        "Differentiation",        "Differentiation (Slow)", "Differentiation (Kinematics)",
        "Linear Regression",      "Speed (Rotary Motion)",  "Integration",
        "Instantaneous Frequency"};
    ASSERT_EQ(dlg.FunctionCombo()->count(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(dlg.FunctionCombo()->itemText(i), kNames[i]);
    EXPECT_EQ(dlg.FunctionCombo()->currentIndex(), 3);
    QStringList buttons;
    for (auto* p : dlg.findChildren<QPushButton*>())
        buttons << p->text();
    // findChildren does not give screen order, so the texts are sorted before the compare.
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({"Cancel", "Done"}));
    // No selection preset (-1): nothing selected.
    CDataAnalSel none(-1);
    EXPECT_EQ(none.FunctionCombo()->currentIndex(), -1);
}

TEST(DataAnalSelTest, DoneStoresTheSelectionAndCancelKeepsTheIndex) {
    const struct {
        const char* szButton;
        int nSelect;
        bool bResult;
        int nIndex;
    } kCases[] = {{"Done", 5, true, 5}, {"Done", -1, true, -1}, {"Cancel", 6, false, 2}};
    for (const auto& c : kCases) {
        // The timer fires inside Choose's modal loop. The lambda captures c by reference, which
        // stays valid because Choose returns before the loop moves on.
        QTimer::singleShot(0, [&] {
            auto* pDlg = qobject_cast<CDataAnalSel*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            pDlg->FunctionCombo()->setCurrentIndex(c.nSelect);
            for (auto* p : pDlg->findChildren<QPushButton*>())
                if (p->text() == c.szButton) p->click();
        });
        // nIndex starts at 2, so the Cancel case shows that the value is left untouched.
        int nIndex = 2;
        EXPECT_EQ(CDataAnalSel::Choose(nIndex), c.bResult) << c.szButton;
        EXPECT_EQ(nIndex, c.nIndex) << c.szButton;
    }
}
