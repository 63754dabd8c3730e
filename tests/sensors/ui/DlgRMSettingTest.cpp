/*
 * Tests the rotary motion dialog, which edits a disc diameter in mm through a numeric keypad and
 * commits it from static Run. The diameter is shown with two decimals, caret at the end and
 * nothing selected, so keypad digits append. Done commits only a value above zero; any other entry
 * beeps and leaves the dialog open. Cancel returns false and leaves the caller's float unchanged.
 */
#include "sensors/ui/DlgRMSetting.h"

#include "DialogEvents.h"
#include "platform/Notifier.h"
#include "sensors/ui/NumericKeypad.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Clicks one keypad button per character; '<' is the keypad's backspace.
void Keys(CDlgRMSetting* pDlg, const char* szKeys) {
    for (const char* p = szKeys; *p; ++p)
        DialogEvents::Click(pDlg->Keypad()->KeyButton(QLatin1Char(*p)));
}
} // namespace

TEST(DlgRMSettingTest, ShowsTheDiameterWithTwoDecimalsCaretAtTheEnd) {
    CDlgRMSetting dlg(54.73f);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "ROTARY MOTION SETUP");
    // 54.73 has five characters, so a caret at the end is position 5.
    EXPECT_EQ(dlg.DiameterEdit()->text(), "54.73");
    EXPECT_EQ(dlg.DiameterEdit()->cursorPosition(), 5);
    EXPECT_EQ(dlg.DoneButton()->text(), "Done");
    EXPECT_EQ(dlg.CancelButton()->text(), "Cancel");
    ASSERT_NE(dlg.findChild<QGroupBox*>(), nullptr);
    EXPECT_EQ(dlg.findChild<QGroupBox*>()->title(), "Please Input Value");
    EXPECT_EQ(dlg.findChild<QLabel*>()->text(), "Disc Diameter (mm)");
    CDlgRMSetting other(20.0f);
    EXPECT_EQ(other.DiameterEdit()->text(), "20.00");
}

// Shown as a student sees it (opened modal): the diameter is not selected,
// so a key goes after it, not in front.
TEST(DlgRMSettingTest, TheShownDiameterIsNotSelectedAndAKeyGoesAtItsEnd) {
    float fDiameter = 54.73f;
    QString strText;
    bool bSelected = true;
    QTimer::singleShot(0, [&] {
        auto* pDlg = qobject_cast<CDlgRMSetting*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        bSelected = pDlg->DiameterEdit()->hasSelectedText();
        // With no selection the key lands after the text, turning "54.73" into "54.731".
        Keys(pDlg, "1");
        strText = pDlg->DiameterEdit()->text();
        DialogEvents::Click(pDlg->CancelButton());
    });
    // The return value is not checked here; the Cancel click makes Run return false.
    CDlgRMSetting::Run(nullptr, fDiameter);
    EXPECT_FALSE(bSelected);
    EXPECT_EQ(strText, "54.731");
}

TEST(DlgRMSettingTest, KeypadEntryIsTakenByDone) {
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    float fDiameter = 54.73f;
    QTimer::singleShot(0, [&] {
        auto* pDlg = qobject_cast<CDlgRMSetting*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        // Five backspaces clear "54.73" before 109.46 is typed.
        Keys(pDlg, "<<<<<109.46");
        EXPECT_EQ(pDlg->DiameterEdit()->text(), "109.46");
        DialogEvents::Click(pDlg->DoneButton());
    });
    EXPECT_TRUE(CDlgRMSetting::Run(nullptr, fDiameter));
    EXPECT_FLOAT_EQ(fDiameter, 109.46f);
}

TEST(DlgRMSettingTest, ADiameterNotAboveZeroKeepsTheDialogOpen) {
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    // Zero, zero with decimals, an empty box, two points and a three-part number must each be
    // refused.
    const char* const kRefused[] = {"<<<<<0", "<<<<<0.00", "<<<<<", "<<<<<..", "<<<<<1.2.3"};
    for (const char* szKeys : kRefused) {
        SCOPED_TRACE(szKeys);
        float fDiameter = 54.73f;
        bool bStayedOpen = false;
        QTimer::singleShot(0, [&] {
            auto* pDlg = qobject_cast<CDlgRMSetting*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            Keys(pDlg, szKeys);
            DialogEvents::Click(pDlg->DoneButton());
            // The dialog must still be the active modal widget, not just visible, so Done did not
            // end Run.
            bStayedOpen = pDlg->isVisible() && QApplication::activeModalWidget() == pDlg;
            DialogEvents::Click(pDlg->CancelButton());
        });
        EXPECT_FALSE(CDlgRMSetting::Run(nullptr, fDiameter));
        EXPECT_TRUE(bStayedOpen);
        EXPECT_FLOAT_EQ(fDiameter, 54.73f);
    }
    // One beep for each of the five refused entries.
    EXPECT_EQ(notifier.BeepCount(), 5);
}

TEST(DlgRMSettingTest, CancelLeavesTheDiameter) {
    float fDiameter = 30.0f;
    QTimer::singleShot(0, [&] {
        auto* pDlg = qobject_cast<CDlgRMSetting*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        // A digit typed before Cancel is dropped, and 30.0 stays.
        Keys(pDlg, "5");
        DialogEvents::Click(pDlg->CancelButton());
    });
    EXPECT_FALSE(CDlgRMSetting::Run(nullptr, fDiameter));
    EXPECT_FLOAT_EQ(fDiameter, 30.0f);
}
