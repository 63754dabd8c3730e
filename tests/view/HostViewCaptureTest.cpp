// Capture control of the view without an interface: the refusals of the
// Start command, the watchdog while nothing is connected, the view's timers
// and the stop that the reader thread asks for.
#include "view/HostView.h"

#include "TestSupport.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "view/CommandIds.h"
#include "view/ToolbarHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <set>
#include <thread>

namespace {
// The second argument of every view built in this file; each test uses the same small value.
constexpr int SMALL_STORE = 4096;

// Toolbar host that records which command ids the view hides, so a test can compare the whole set
// afterwards.
class CHiddenButtons : public IToolbarHost {
public:
    // A request to show a button again is ignored, so m_hidden keeps every id ever hidden, and a
    // stray hide of any other button makes the set comparison fail.
    void HideButton(int nCommandId, bool bHide) override {
        if (bHide) m_hidden.insert(nCommandId);
    }
    // A button counts as visible until it has been hidden; the set holds each id once, so the
    // count is 0 or 1.
    bool IsButtonVisible(int nCommandId) const override { return m_hidden.count(nCommandId) == 0; }
    std::set<int> m_hidden;
};

// Each test runs with the install directory pointed at an empty test directory and every message
// caught by the recording notifier.
struct CCaptureViewFixture : ::testing::Test {
    // The old directory is read in the member initialiser, before the body changes
    // g_strInstallDir, and the destructor body restores it before m_install and the other members
    // are destroyed.
    CCaptureViewFixture() : m_strOldInstall(g_strInstallDir) { SetInstallDir(m_install.Path()); }
    ~CCaptureViewFixture() override { SetInstallDir(m_strOldInstall); }
    CTempHome m_home;
    CTestDir m_install;
    QString m_strOldInstall;
    CRecordingNotifier notifier;
    // Declared after notifier, so it is destroyed first and the notifier outlives its
    // registration.
    CScopedNotifier scoped{&notifier};
};
} // namespace

// Without OnInitialUpdate connecting anything, the view stays disconnected; the command is still
// handled (true) but refused with one error, and no capture state or elapsed clock starts.
TEST_F(CCaptureViewFixture, StartWithoutAnInterfaceIsAbortedWithItsMessage) {
    CHostView view(nullptr, SMALL_STORE, 1);
    view.OnInitialUpdate();
    view.m_abChannelOn[0] = 1;
    ASSERT_EQ(view.m_bDisconnected, 1);
    ASSERT_TRUE(view.OnCommand(ID_START_CAPTURE));
    ASSERT_EQ(notifier.Texts(), std::vector<QString>{"vKorin TKA is not connected!\nData capture aborted."});
    EXPECT_EQ(notifier.Entries()[0].eIcon, ENotifyIcon::Error);
    EXPECT_EQ(view.m_bCapturing, 0);
    EXPECT_FALSE(view.IsCaptureChanging());
    EXPECT_EQ(view.m_nDrawState, DRAW_NONE);
    EXPECT_FALSE(view.IsTimerActive(TIMER_ELAPSED_CLOCK));
}

// No channel is on, so the refusal comes before any start step that would clear the battery
// warning.
TEST_F(CCaptureViewFixture, StartWithoutAnActiveChannelIsAbortedWithItsMessage) {
    CHostView view(nullptr, SMALL_STORE, 1);
    view.m_bBatteryLow = 1;
    view.ToggleCapture();
    ASSERT_EQ(notifier.Texts(), std::vector<QString>{"No sensor is selected.\nData capture aborted."});
    EXPECT_EQ(notifier.Entries()[0].eIcon, ENotifyIcon::Error);
    EXPECT_FALSE(view.IsCaptureChanging());
    EXPECT_EQ(view.m_bCapturing, 0);
    EXPECT_EQ(view.m_bBatteryLow, 1) << "the battery warning waits for a real start";
}

// With nothing connected, each watchdog tick flips the lamp, so four ticks give white, red, white,
// red; the ticks also mark a status query due and move the battery warning into the dark red
// labels.
TEST_F(CCaptureViewFixture, TheWatchdogBlinksTheLampWhileNothingIsConnected) {
    CHostView view(nullptr, SMALL_STORE, 1);
    view.OnInitialUpdate();
    view.m_bQueryStatusDue = 0;
    view.m_bBatteryLow = 1;
    std::vector<COLORREF> lamps;
    for (int i = 0; i < 4; ++i) {
        view.OnTimer(TIMER_LINK_WATCHDOG);
        lamps.push_back(view.m_clrLinkIndicator);
    }
    EXPECT_EQ(lamps, (std::vector<COLORREF>{RGB(255, 255, 255), RGB(192, 16, 16), RGB(255, 255, 255),
                                            RGB(192, 16, 16)}));
    EXPECT_EQ(view.m_bQueryStatusDue, 1);
    EXPECT_EQ(view.m_bBatteryLow, 0);
    EXPECT_EQ(view.m_bBatteryLabelsVisible, 1);
    EXPECT_EQ(view.m_clrBatteryLabel, RGB(128, 0, 0));
    EXPECT_TRUE(view.IsTimerActive(TIMER_LINK_WATCHDOG));
    EXPECT_TRUE(notifier.Texts().empty());
}

// In LE mode a single tick stops the watchdog's own timer.
TEST_F(CCaptureViewFixture, TheWatchdogEndsItselfInBluetoothLeMode) {
    CHostView view(nullptr, SMALL_STORE, 1);
    view.OnInitialUpdate();
    view.m_bBleMode = 1;
    view.OnTimer(TIMER_LINK_WATCHDOG);
    EXPECT_FALSE(view.IsTimerActive(TIMER_LINK_WATCHDOG));
}

// Each timer is fired directly once; only the clear-status timer keeps running afterwards.
TEST_F(CCaptureViewFixture, TheOtherTimersDoTheirOneThing) {
    CHostView view(nullptr, SMALL_STORE, 1);
    CHiddenButtons toolbar;
    view.SetToolbarHost(&toolbar);

    view.SetTimer(TIMER_HIDE_BRIGHTNESS, 10000);
    view.OnTimer(TIMER_HIDE_BRIGHTNESS);
    EXPECT_EQ(toolbar.m_hidden, (std::set<int>{ID_BRIGHTNESS_1, ID_BRIGHTNESS_2, ID_BRIGHTNESS_3,
                                               ID_BRIGHTNESS_4, ID_BRIGHTNESS_5}));
    EXPECT_FALSE(view.IsTimerActive(TIMER_HIDE_BRIGHTNESS));

    view.m_strStatusText = "file.tka";
    view.SetTimer(TIMER_CLEAR_STATUS, 3000);
    view.OnTimer(TIMER_CLEAR_STATUS);
    EXPECT_TRUE(view.m_strStatusText.isEmpty());
    EXPECT_TRUE(view.IsTimerActive(TIMER_CLEAR_STATUS)) << "repeats for the program's life";

    // The start time lies 7 s in the past; the 7 to 8 range allows the clock to pass a second
    // boundary before the timer reads it.
    view.m_nCaptureStartTime = static_cast<long long>(std::time(nullptr)) - 7;
    view.OnTimer(TIMER_ELAPSED_CLOCK);
    EXPECT_GE(view.m_nCaptureSeconds, 7);
    EXPECT_LE(view.m_nCaptureSeconds, 8);

    view.SetTimer(TIMER_AFTER_STOP, 1000);
    view.OnTimer(TIMER_AFTER_STOP);
    EXPECT_FALSE(view.IsTimerActive(TIMER_AFTER_STOP));
    // The toolbar is declared after the view and so is destroyed first; clearing the host keeps
    // the view from holding its address.
    view.SetToolbarHost(nullptr);
}

TEST_F(CCaptureViewFixture, AStopAskedForByTheReaderIsCarriedOutOnTheGuiThread) {
    // A capture that is running (as after an acknowledged start); the reader
    // thread's capture step asks for the stop of a timed capture.
    CHostView view(nullptr, SMALL_STORE, 1);
    view.m_abChannelOn[0] = 1;
    view.m_bCapturing = 1;
    view.m_nDrawState = DRAW_RUNNING;
    view.m_bZeroing = 1;
    std::thread reader([&] {
        view.RequestStopCapture(ECaptureStopReason::AutoStop);
        view.Beep();
    });
    // Joining first means both calls from the reader have returned, so the unchanged m_bCapturing
    // shows the request alone did not stop the capture.
    reader.join();
    EXPECT_EQ(view.m_bCapturing, 1) << "nothing happens on the reader thread itself";
    ASSERT_TRUE(WaitFor([&] { return view.m_nDrawState == DRAW_STOPPED; }));
    EXPECT_EQ(view.m_bCapturing, 0);
    EXPECT_EQ(view.m_bZeroing, 0) << "no wait on the zeroing flag can outlive the capture";
    EXPECT_EQ(notifier.BeepCount(), 1);
    EXPECT_EQ(view.m_strModeCaption, "GRAPHICAL MODE");
    // After the stop, all three tool entries are enabled again and the after-stop timer is
    // running.
    EXPECT_EQ(view.m_abToolEnabled, (std::array<BYTE, 3>{1, 1, 1}));
    EXPECT_TRUE(view.IsTimerActive(TIMER_AFTER_STOP));
}
