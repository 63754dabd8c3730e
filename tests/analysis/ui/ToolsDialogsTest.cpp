// The Tools list and the invert dialog, driven with real clicks and keys.
#include "analysis/ui/DlgToolsMenu.h"
#include "analysis/ui/InvertData.h"

#include "DialogEvents.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

// The list holds eight tool names in a fixed order. The value Run returns is a position in this
// list.
TEST(DlgToolsMenuTest, ListsTheEightToolsByPositionAndStartsAtTheFirst) {
    CDlgToolsMenu dlg;
    EXPECT_EQ(dlg.windowTitle(), "Tools Mode");
    ASSERT_EQ(dlg.findChildren<QGroupBox*>().size(), 1);
    EXPECT_EQ(dlg.findChildren<QGroupBox*>().front()->title(), "Tools Menu");
    const QStringList kTools = {"Input My Own Data Mode", "Compute Speed(Photogate)", "Color Setting",
                                "Newton's 3rd Law",       "Small resolution",         "Invert Data",
                                "Remote Log Setup",       "Remote Log Data"};
    ASSERT_EQ(dlg.List()->count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(dlg.List()->itemText(i), kTools[i]);
    EXPECT_EQ(dlg.List()->currentIndex(), 0);
    EXPECT_EQ(dlg.RunButton()->text(), "Run");
    EXPECT_EQ(dlg.CancelButton()->text(), "Cancel");
}

TEST(DlgToolsMenuTest, RunGivesThePositionOfTheChosenTextAndCancelNothing) {
    struct Case {
        int nDown;   // Down keys pressed in the list
        bool bRun;   // Run, else Cancel
        int nResult; // what Run() gives
    };
    // Down-key counts map straight to positions: 5 gives 5, 0 the first tool and 7 the last.
    // Cancel gives -1 whatever is highlighted.
    for (const Case& k : {Case{5, true, 5}, Case{0, true, 0}, Case{7, true, 7}, Case{3, false, -1}}) {
        // guard is rebuilt each pass, so a timer left unfired in its own pass cannot act in a
        // later one.
        QObject guard;
        QTimer::singleShot(0, &guard, [&] {
            auto* pDlg = qobject_cast<CDlgToolsMenu*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            DialogEvents::Key(pDlg->List(), Qt::Key_Down, k.nDown);
            DialogEvents::Click(k.bRun ? pDlg->RunButton() : pDlg->CancelButton());
        });
        EXPECT_EQ(CDlgToolsMenu::Run(nullptr), k.nResult) << k.nDown;
    }
}

TEST(DlgToolsMenuTest, ShowingAgainStartsAtTheFirstTool) {
    CDlgToolsMenu dlg;
    dlg.show();
    // Index 4 is set while the dialog is shown. Hiding and showing again resets it to 0.
    dlg.List()->setCurrentIndex(4);
    dlg.hide();
    dlg.show();
    EXPECT_EQ(dlg.List()->currentIndex(), 0);
    // A new activation (back from another window) does the same.
    dlg.List()->setCurrentIndex(6);
    // A WindowActivate event alone, with no new show, also resets the list to the first tool.
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(&dlg, &activation);
    EXPECT_EQ(dlg.List()->currentIndex(), 0);
}

TEST(InvertDataTest, DoneTakesTheBoxesCancelKeepsTheFlagsAndEmptyChannelsAreDisabled) {
    struct Case {
        std::array<bool, CHANNEL_COUNT> abIn;
        std::array<bool, CHANNEL_COUNT> abEnabled;
        std::array<bool, CHANNEL_COUNT> abClick; // boxes clicked (the disabled ones ignore it)
        bool bDone;
        bool bResult;
        std::array<bool, CHANNEL_COUNT> abOut;
    };
    // The first case ticks channels 1 and 3 and Done keeps them. The second makes the same clicks,
    // then Cancel leaves every flag false and Run returns false. In the third, channel 1 goes on
    // and channel 2 goes off. Channel 3 is not clicked. The click on disabled channel 4 is
    // ignored, so it stays ticked.
    const Case kCases[] = {
        {{false, false, false, false},
         {true, true, true, true},
         {true, false, true, false},
         true,
         true,
         {true, false, true, false}},
        {{false, false, false, false},
         {true, true, true, true},
         {true, false, true, false},
         false,
         false,
         {false, false, false, false}},
        // Channel 4 has no sensor: its box stays as given, ticked.
        {{false, true, false, true},
         {true, true, true, false},
         {true, true, false, true},
         true,
         true,
         {true, false, false, true}},
    };
    for (const Case& k : kCases) {
        // ab is copied fresh each pass because Run writes into it.
        std::array<bool, CHANNEL_COUNT> ab = k.abIn;
        // Records each box's enabled state as shown, to compare with the mask passed to Run.
        std::array<bool, CHANNEL_COUNT> abShownEnabled{};
        QString strTitle, strGroup;
        QObject guard;
        QTimer::singleShot(0, &guard, [&] {
            auto* pDlg = qobject_cast<CInvertData*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            strTitle = pDlg->windowTitle();
            strGroup = pDlg->findChildren<QGroupBox*>().front()->title();
            for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
                abShownEnabled[ch] = pDlg->Box(ch)->isEnabled();
                EXPECT_EQ(pDlg->Box(ch)->text(), QStringLiteral("Channel %1").arg(ch + 1));
                // Every box marked in abClick is clicked, and a disabled box ignores the click.
                if (k.abClick[ch]) DialogEvents::Click(pDlg->Box(ch));
            }
            EXPECT_EQ(pDlg->DoneButton()->text(), "Done");
            DialogEvents::Click(k.bDone ? pDlg->DoneButton() : pDlg->CancelButton());
        });
        // Run edits ab in place and takes the enabled mask. It returns true only on Done.
        EXPECT_EQ(CInvertData::Run(nullptr, ab, k.abEnabled), k.bResult);
        EXPECT_EQ(ab, k.abOut);
        EXPECT_EQ(abShownEnabled, k.abEnabled);
        EXPECT_EQ(strTitle, "Invert Sensor Reading");
        EXPECT_EQ(strGroup, "Channel Selection");
    }
}
