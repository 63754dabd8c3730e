/*
 * Tests the photogate speed setup dialog, which shows a CPhotogateSetup (width, first-dip flag,
 * dip-high flag) and writes it back from static Run. The width is entered only through the
 * dialog's numeric keypad, with Keys clicking one key per character. RunWith queues the test's
 * actions on a zero-delay timer so that they run against the modal dialog inside Run. A refused
 * width beeps through the installed notifier and keeps the dialog open, and Cancel returns false
 * with the setup unchanged.
 */
#include "sensors/ui/DlgCompPGSetup.h"

#include "DialogEvents.h"
#include "platform/Notifier.h"
#include "sensors/ui/NumericKeypad.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {
// '<' is the keypad's backspace, so five of them empty a five-character width such as "20.00".
void Keys(CDlgCompPGSetup* pDlg, const char* szKeys) {
    for (const char* p = szKeys; *p; ++p)
        DialogEvents::Click(pDlg->Keypad()->KeyButton(QLatin1Char(*p)));
}

/// Runs the dialog on setup with fnUse working it; returns what Run returned.
bool RunWith(CPhotogateSetup& setup, const std::function<void(CDlgCompPGSetup*)>& fnUse) {
    // Capturing by reference holds because the lambda runs inside Run, before RunWith returns.
    QTimer::singleShot(0, [&] {
        auto* pDlg = qobject_cast<CDlgCompPGSetup*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        fnUse(pDlg);
    });
    return CDlgCompPGSetup::Run(nullptr, setup);
}
} // namespace

TEST(DlgCompPGSetupTest, OpensWithTheGivenChoices) {
    // Each case gives the setup as {width, first dip, dip high} and the width text expected with
    // two decimals, e.g. 3.333 shows as "3.33" and 100 as "100.00".
    const struct {
        CPhotogateSetup setup;
        const char* szWidth;
        bool bFirstDip, bDipHigh;
    } kCases[] = {
        {{20.0f, 1, 1}, "20.00", true, true},
        {{12.5f, 0, 1}, "12.50", false, true},
        {{3.333f, 0, 0}, "3.33", false, false},
        {{100.0f, 1, 0}, "100.00", true, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWidth);
        CDlgCompPGSetup dlg(c.setup);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), "SPEED(PHOTOGATE) SETUP");
        EXPECT_EQ(dlg.WidthEdit()->text(), c.szWidth);
        // The caret starts at the end of the width text, so typed keys append.
        EXPECT_EQ(dlg.WidthEdit()->cursorPosition(), dlg.WidthEdit()->text().size());
        EXPECT_EQ(dlg.FirstDipButton()->isChecked(), c.bFirstDip);
        EXPECT_EQ(dlg.AllDipsButton()->isChecked(), !c.bFirstDip);
        EXPECT_EQ(dlg.DipHighCheck()->isChecked(), c.bDipHigh);
    }
    // A default setup is enough here, because only the fixed texts and group titles are checked.
    CDlgCompPGSetup dlg(CPhotogateSetup{});
    EXPECT_EQ(dlg.FirstDipButton()->text(), "First Dip");
    EXPECT_EQ(dlg.AllDipsButton()->text(), "All Dips");
    EXPECT_EQ(dlg.DipHighCheck()->text(), "Dip is High Active");
    QStringList astrGroups;
    for (QGroupBox* pGroup : dlg.findChildren<QGroupBox*>())
        astrGroups << pGroup->title();
    EXPECT_EQ(astrGroups, QStringList({"Please Input Value", "Points To Check"}));
}

TEST(DlgCompPGSetupTest, DoneTakesTheWidthAndTheChoices) {
    CPhotogateSetup setup{20.0f, 1, 1};
    EXPECT_TRUE(RunWith(setup, [](CDlgCompPGSetup* pDlg) {
        // Five backspaces clear "20.00", then 12.5 is typed.
        Keys(pDlg, "<<<<<12.5");
        DialogEvents::Click(pDlg->AllDipsButton());
        DialogEvents::Click(pDlg->DipHighCheck());
        DialogEvents::Click(pDlg->DoneButton());
    }));
    EXPECT_FLOAT_EQ(setup.fWidth, 12.5f);
    EXPECT_EQ(setup.bFirstDip, 0);
    EXPECT_EQ(setup.bDipHigh, 0);

    // The second run starts from what the first wrote back (all dips, dip low); the two clicks
    // turn both flags back to 1 while the width stays 12.5.
    EXPECT_TRUE(RunWith(setup, [](CDlgCompPGSetup* pDlg) {
        DialogEvents::Click(pDlg->FirstDipButton());
        DialogEvents::Click(pDlg->DipHighCheck());
        DialogEvents::Click(pDlg->DoneButton());
    }));
    EXPECT_FLOAT_EQ(setup.fWidth, 12.5f);
    EXPECT_EQ(setup.bFirstDip, 1);
    EXPECT_EQ(setup.bDipHigh, 1);
}

TEST(DlgCompPGSetupTest, CancelAndARefusedWidthLeaveEverything) {
    CRecordingNotifier notifier;
    // While scoped is alive, notifications go to the recording notifier, so beeps can be counted.
    CScopedNotifier scoped(&notifier);
    CPhotogateSetup setup{20.0f, 1, 1};
    bool bStayedOpen = false;
    EXPECT_FALSE(RunWith(setup, [&](CDlgCompPGSetup* pDlg) {
        // A width of 0 is refused on Done with one beep, and the radio and check clicks made
        // before are dropped when Cancel follows.
        Keys(pDlg, "<<<<<0");
        DialogEvents::Click(pDlg->AllDipsButton());
        DialogEvents::Click(pDlg->DipHighCheck());
        DialogEvents::Click(pDlg->DoneButton());
        bStayedOpen = pDlg->isVisible();
        DialogEvents::Click(pDlg->CancelButton());
    }));
    EXPECT_TRUE(bStayedOpen);
    EXPECT_EQ(notifier.BeepCount(), 1);
    EXPECT_FLOAT_EQ(setup.fWidth, 20.0f);
    EXPECT_EQ(setup.bFirstDip, 1);
    EXPECT_EQ(setup.bDipHigh, 1);
}
