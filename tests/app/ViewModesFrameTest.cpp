// The display modes as the user sees them on the toolbars: each mode command
// shows exactly its buttons; the command state reaches every action.
#include "app/MainFrame.h"

#include "TestSupport.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "view/CommandIds.h"
#include "view/CommandState.h"
#include "view/HostView.h"
#include "view/ViewModes.h"

#include <QAction>
#include <QKeySequence>
#include <QToolBar>

#include <set>

#include <gtest/gtest.h>

namespace {
// Builds a frame and a view without the application: the install folder points at a temporary
// folder for the test's lifetime and is restored in the destructor, the frame makes its toolbars
// in OnCreate before the view is attached, and every confirmation the view asks for is recorded
// and answered from bAnswer.
struct CModeFixture : ::testing::Test {
    CModeFixture() {
        m_strOldInstall = g_strInstallDir;
        SetInstallDir(m_install.Path());
        frame.OnCreate();
        pView = new CHostView(nullptr, 64);
        frame.SetView(pView);
        // Replaces the confirmation dialog: the template number asked for is appended to asked and
        // bAnswer is returned, so a test picks the answer by setting bAnswer before the command.
        pView->m_fnConfirm = [this](int nTemplate) {
            asked.push_back(nTemplate);
            return bAnswer;
        };
    }
    ~CModeFixture() override { SetInstallDir(m_strOldInstall); }

    // The command ids of the bar's visible actions, read from each action's data().
    std::set<int> Visible(const QToolBar* pBar) const {
        std::set<int> ids;
        for (QAction* pAction : pBar->actions())
            if (pAction->isVisible()) ids.insert(pAction->data().toInt());
        return ids;
    }

    CTempHome m_home;
    CTestDir m_install;
    QString m_strOldInstall;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CMainFrame frame;
    CHostView* pView = nullptr;
    std::vector<int> asked;
    bool bAnswer = true;
};

// The buttons visible right after OnCreate, which are also those of graphical mode.
const std::set<int> kStartCapture = {32771, 131,   32813, 32811, 32793, 32794,
                                     32795, 32797, 32868, 32871, 32796};
const std::set<int> kStartMain = {32861, 32876, 32864, 32863, 32862, 32865, 32897, 32874, 32898,
                                  32884, 32875, 32886, 32880, 32901, 32870, 32869, 57664, 32916};
} // namespace

// ID_GRAPH_VIEW toggles between table and graph: the first press goes from the starting graphical
// mode to table mode, the second comes back, and each step is checked against its caption, both
// toolbars and the two mode flags.
TEST_F(CModeFixture, GraphTableGraphShowsExactlyEachModesButtons) {
    // Channels 1 and 3 are on, so table mode takes them as its two columns, as checked after the
    // loop.
    pView->m_abChannelOn[1] = 1;
    pView->m_abChannelOn[3] = 1;
    const struct {
        const char* szCaption;
        std::set<int> capture, main;
        int bGraph, bTable;
    } steps[] = {
        {"TABLE MODE",
         {32771, 131, 32813, 32871, 32796, 32885, 32903, 32905},
         {32861, 32876, 32863, 32862, 32886, 32906, 32880, 32870, 32869, 57664, 32916},
         0,
         1},
        {"GRAPHICAL MODE", kStartCapture, kStartMain, 1, 0},
    };
    EXPECT_EQ(Visible(frame.m_wndCaptureBar), kStartCapture);
    EXPECT_EQ(Visible(frame.m_wndToolBar), kStartMain);
    for (const auto& step : steps) {
        frame.OnCommand(ID_GRAPH_VIEW);
        EXPECT_EQ(pView->m_strModeCaption, step.szCaption);
        EXPECT_EQ(Visible(frame.m_wndCaptureBar), step.capture);
        EXPECT_EQ(Visible(frame.m_wndToolBar), step.main);
        EXPECT_EQ(pView->m_bGraphMode, step.bGraph);
        EXPECT_EQ(pView->m_bTableMode, step.bTable);
    }
    // The table showed the first two active channels.
    EXPECT_EQ(pView->m_anTableChannel, (std::array<int, 2>{1, 3}));
    EXPECT_EQ(pView->m_nTableChannelCount, 2);
    // The Graph check follows (menu action).
    EXPECT_TRUE(frame.MenuAction(ID_GRAPH_MODE)->isChecked());
    EXPECT_FALSE(frame.MenuAction(ID_METER_MODE)->isChecked());
}

// Meter mode shows its own smaller set of buttons and checks Meter in the menu. ID_GRAPH_VIEW from
// meter mode returns to graphical mode rather than to table mode; with m_bPhotogateSpeed set, the
// same command enters table mode under the photogate speed caption with the fewest buttons.
TEST_F(CModeFixture, MeterAndBackAndPhotogateSpeed) {
    pView->m_bMeterColor = 1;
    frame.OnCommand(ID_METER_VIEW);
    EXPECT_EQ(pView->m_strModeCaption, "METER MODE");
    EXPECT_EQ(Visible(frame.m_wndCaptureBar), (std::set<int>{32771, 131, 32813, 32871}));
    EXPECT_EQ(Visible(frame.m_wndToolBar), (std::set<int>{32861, 32864, 32863, 32862, 32886, 32892, 32916}));
    EXPECT_EQ(pView->m_bMeterMode, 1);
    EXPECT_TRUE(frame.MenuAction(ID_METER_MODE)->isChecked());
    EXPECT_FALSE(frame.MenuAction(ID_GRAPH_MODE)->isChecked());

    frame.OnCommand(ID_GRAPH_VIEW);
    EXPECT_EQ(pView->m_strModeCaption, "GRAPHICAL MODE");
    EXPECT_EQ(Visible(frame.m_wndCaptureBar), kStartCapture);
    EXPECT_EQ(Visible(frame.m_wndToolBar), kStartMain);
    EXPECT_EQ(pView->m_bMeterMode, 0);

    pView->m_bPhotogateSpeed = 1;
    frame.OnCommand(ID_GRAPH_VIEW);
    EXPECT_EQ(pView->m_strModeCaption, "SPEED(PHOTOGATE)");
    EXPECT_EQ(Visible(frame.m_wndCaptureBar), (std::set<int>{32771, 32871, 32903, 32905}));
    EXPECT_EQ(Visible(frame.m_wndToolBar), (std::set<int>{32861, 32886, 32916}));
    EXPECT_EQ(pView->m_bTableMode, 1);
}

TEST_F(CModeFixture, BrightnessCyclesOneButtonAtATimeAndSleepSwaps) {
    // Each ID_BRIGHTNESS_CONTROL shows exactly one level button, the next in order; after the
    // fifth it wraps, so the sixth press shows 32878 again.
    const int kLevels[] = {32878, 32879, 32881, 32882, 32883, 32878};
    for (int nShown : kLevels) {
        frame.OnCommand(ID_BRIGHTNESS_CONTROL);
        for (int nId : {32878, 32879, 32881, 32882, 32883})
            EXPECT_EQ(frame.IsButtonVisible(nId), nId == nShown) << nShown << " " << nId;
    }
    // The cycling starts a hide timer, and its tick hides every level button.
    EXPECT_TRUE(pView->IsTimerActive(TIMER_HIDE_BRIGHTNESS));
    pView->OnTimer(TIMER_HIDE_BRIGHTNESS);
    for (int nId : {32878, 32879, 32881, 32882, 32883})
        EXPECT_FALSE(frame.IsButtonVisible(nId));

    // Sleep on and off share a place: only the one that would change the current state is shown.
    frame.OnCommand(ID_SLEEP_ON);
    EXPECT_FALSE(frame.IsButtonVisible(ID_SLEEP_ON));
    EXPECT_TRUE(frame.IsButtonVisible(ID_SLEEP_OFF));
    frame.OnCommand(ID_SLEEP_OFF);
    EXPECT_TRUE(frame.IsButtonVisible(ID_SLEEP_ON));
    EXPECT_FALSE(frame.IsButtonVisible(ID_SLEEP_OFF));
}

// With unsaved data, Close asks with template 418; answering no runs Save As and keeps the frame
// open, while answering yes closes the frame without running Save As.
TEST_F(CModeFixture, ExitWithUnsavedDataAsksAndNoRunsSaveAs) {
    int nSaveAs = 0;
    pView->SetCommandHandler(ID_FILE_SAVE_AS, [&] { ++nSaveAs; });
    // Shown first so that closing can be seen through isVisible.
    frame.show();
    pView->m_bDataSaved = 0;
    bAnswer = false;
    frame.OnCommand(ID_CLOSE);
    EXPECT_EQ(asked, std::vector<int>{418});
    EXPECT_EQ(nSaveAs, 1);
    EXPECT_TRUE(frame.isVisible());
    bAnswer = true;
    frame.OnCommand(ID_APP_EXIT);
    EXPECT_EQ(nSaveAs, 1);
    EXPECT_FALSE(frame.isVisible());
}

// Ctrl+S is looked up among the frame's actions and, when triggered, reaches the view's Save As
// handler.
TEST_F(CModeFixture, CtrlSSavesAndEveryMenuCommandIsAnAction) {
    int nSaveAs = 0;
    pView->SetCommandHandler(ID_FILE_SAVE_AS, [&] { ++nSaveAs; });
    bool bFound = false;
    for (QAction* pAction : frame.actions())
        if (pAction->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_S)) {
            bFound = true;
            pAction->trigger();
        }
    EXPECT_TRUE(bFound);
    EXPECT_EQ(nSaveAs, 1);
    // Each listed menu command has at least one action, and the first one carries that id in its
    // data.
    for (int nId :
         {32810, 32809, 32841, 57604, 32857, 32824, 32812, 32816, 57665, 32806, 32848, 32849, 32846,
          32820, 32821, 32822, 32827, 32828, 32834, 32850, 32856, 32845, 32866, 32842, 32844, 32853}) {
        ASSERT_FALSE(frame.CommandActions(nId).empty()) << nId;
        EXPECT_EQ(frame.CommandActions(nId).front()->data().toInt(), nId);
    }
    // The doubled ampersand shows as one "&" rather than marking a mnemonic.
    EXPECT_EQ(frame.MenuAction(ID_DISPLAY_XY_VALUES)->text(), "Display X && Y Values");
    // Menu items that nothing handles are disabled; a command with a rule follows it.
    EXPECT_FALSE(frame.MenuAction(32853)->isEnabled());
    // Disabled while no channel is on; turning on channel 0 and recomputing the command state
    // enables it.
    EXPECT_FALSE(frame.ButtonAction(ID_DURATION_SAMPLING_RATE)->isEnabled());
    pView->m_abChannelOn[0] = 1;
    frame.UpdateCommandState();
    EXPECT_TRUE(frame.ButtonAction(ID_DURATION_SAMPLING_RATE)->isEnabled());
}

// Tool 3 toggles a sum channel in slot 0. With only channel 1 (code 93) on, a message is shown and
// nothing changes. Once channel 3 carries code 94, the sum of channels 1 and 3 goes into channel 0
// in newtons with a maximum of 50, like channel 1. A third run turns it off again.
TEST_F(CModeFixture, ForceSumToolMakesTheSumChannelOrChangesNothing) {
    pView->m_fnChooseTool = [] { return 3; };
    pView->m_abChannelOn[1] = 1;
    pView->m_aChannelUnit[1].nSensorCode = 93;
    pView->m_aChannelUnit[1].nDecimals = 2;
    pView->m_aChannelUnit[1].fMin = -50.f;
    pView->m_aChannelUnit[1].fMax = 50.f;
    frame.OnCommand(ID_TOOLS_SETTINGS);
    EXPECT_EQ(notifier.Texts(),
              std::vector<QString>{"Can't open Newton mode(sensod Force Sensor not found)"});
    EXPECT_EQ(pView->m_bSumChannel.load(), 0);
    EXPECT_EQ(pView->m_abChannelOn[0].load(), 0);

    pView->m_abChannelOn[3] = 1;
    pView->m_aChannelUnit[3].nSensorCode = 94;
    frame.OnCommand(ID_TOOLS_SETTINGS);
    EXPECT_EQ(pView->m_bSumChannel.load(), 1);
    EXPECT_EQ(pView->m_nSumTarget.load(), 0);
    EXPECT_EQ(pView->m_abChannelOn[0].load(), 1);
    EXPECT_EQ(pView->m_aChannelUnit[0].strUnit, "N");
    EXPECT_EQ(pView->m_aChannelUnit[0].nSensorCode, 1);
    EXPECT_EQ(pView->m_aChannelUnit[0].fMax, 50.f);
    EXPECT_EQ(pView->m_strSensorName[0], "Force(Sum)");
    EXPECT_EQ(pView->m_decoder.m_nSumSourceA, 1);
    EXPECT_EQ(pView->m_decoder.m_nSumSourceB, 3);
    // Again: off.
    frame.OnCommand(ID_TOOLS_SETTINGS);
    EXPECT_EQ(pView->m_bSumChannel.load(), 0);
    EXPECT_EQ(pView->m_abChannelOn[0].load(), 0);
}

// Each toolbar action's tooltip is its command-table text, and the table marks that command as
// coming from one of the two toolbars.
TEST_F(CModeFixture, ToolbarTooltipsMatchTheCommandTable) {
    for (QToolBar* pBar : {frame.m_wndCaptureBar, frame.m_wndToolBar})
        for (QAction* pAction : pBar->actions()) {
            const int nId = pAction->data().toInt();
            const CCommandInfo* pCommand = FindCommand(nId);
            ASSERT_NE(pCommand, nullptr) << nId;
            EXPECT_EQ(pAction->toolTip(), QString::fromUtf16(pCommand->szText)) << nId;
            EXPECT_TRUE(pCommand->uSources & (CMDSRC_CAPTURE_TOOLBAR | CMDSRC_MAIN_TOOLBAR)) << nId;
        }
}

// With everything the rules could disable switched off, each level button that Brightness Control
// shows stays enabled and handled, and pressing it leaves brightness, the timer and the visible
// buttons as they were.
TEST_F(CModeFixture, BrightnessLevelButtonsAreHandledAndDoNothing) {
    // A state in which the rules disable much: no channel, no interface.
    for (auto& bOn : pView->m_abChannelOn)
        bOn = 0;
    pView->m_bDisconnected = 1;
    const int anLevel[] = {ID_BRIGHTNESS_1, ID_BRIGHTNESS_2, ID_BRIGHTNESS_3, ID_BRIGHTNESS_4,
                           ID_BRIGHTNESS_5};
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(anLevel[n]);
        // Brightness Control shows the button of the next level.
        frame.OnCommand(ID_BRIGHTNESS_CONTROL);
        const std::set<int> visible = Visible(frame.m_wndCaptureBar);
        ASSERT_TRUE(visible.count(anLevel[n]));
        // The level after Brightness Control is the baseline that pressing the level button must
        // not change.
        const int nNext = pView->m_nBrightness;
        // Killed so that the check below shows the level button did not restart the hide timer.
        pView->KillTimer(TIMER_HIDE_BRIGHTNESS);
        // The shown button is enabled, and pressing it is handled and changes nothing.
        QAction* pButton = frame.ButtonAction(anLevel[n]);
        ASSERT_NE(pButton, nullptr);
        EXPECT_TRUE(pButton->isEnabled());
        EXPECT_TRUE(pView->HasCommandHandler(anLevel[n]));
        frame.OnCommand(anLevel[n]);
        EXPECT_TRUE(pButton->isEnabled());
        EXPECT_EQ(pView->m_nBrightness, nNext);
        EXPECT_FALSE(pView->IsTimerActive(TIMER_HIDE_BRIGHTNESS));
        EXPECT_EQ(Visible(frame.m_wndCaptureBar), visible);
    }
    // The rules still apply to other buttons: Duration/Sampling Rate stays disabled with no
    // channel on.
    EXPECT_FALSE(frame.ButtonAction(ID_DURATION_SAMPLING_RATE)->isEnabled());
}
