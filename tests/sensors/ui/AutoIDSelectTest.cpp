/*
 * Tests the auto sensor selection dialog in two ways: built directly to check its title, label,
 * list and single button, and run modally through Choose. For Choose, a zero-delay timer queued
 * before the call acts on the dialog once its loop is running.
 */
#include "sensors/ui/AutoIDSelect.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(AutoIDSelectTest, ListsTheCandidatesWithTheFirstSelected) {
    CAutoIDSelect dlg(1, {"Temperature (-20 to 110°C)", "Temperature (-4 to 230°F)"});
    EXPECT_EQ(dlg.windowTitle(), "AUTO SENSOR SELECTION");
    // The channel index 1 is shown as Channel 2.
    EXPECT_EQ(dlg.ChannelLabel()->text(), " Channel 2");
    ASSERT_EQ(dlg.SensorCombo()->count(), 2);
    EXPECT_EQ(dlg.SensorCombo()->currentIndex(), 0);
    EXPECT_EQ(dlg.Choice(), 0);
    dlg.SensorCombo()->setCurrentIndex(1);
    EXPECT_EQ(dlg.Choice(), 1);
    // Only "Done": no Cancel button.
    const auto buttons = dlg.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "Done");
}

TEST(AutoIDSelectTest, DoneGivesTheChoiceAndClosingGivesNone) {
    const struct {
        bool bDone;
        int nExpected;
    } kCases[] = {{true, 2}, {false, -1}};
    for (const auto& c : kCases) {
        // The timer fires inside the modal loop that Choose starts, and c stays valid because
        // Choose blocks until the dialog ends.
        QTimer::singleShot(0, [&] {
            auto* pDlg = qobject_cast<CAutoIDSelect*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            pDlg->SensorCombo()->setCurrentIndex(2);
            if (c.bDone)
                pDlg->findChild<QPushButton*>()->click();
            else
                pDlg->reject();
        });
        // Done returns the combo index, set to 2 here; rejecting the dialog gives -1.
        EXPECT_EQ(CAutoIDSelect::Choose(0, {"a", "b", "c"}), c.nExpected);
    }
}
