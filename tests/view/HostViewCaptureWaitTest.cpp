// Commands that need the capture at rest stop it first and go on once the
// interface has ended the stop, on the event loop: nothing waits inside a
// nested loop, and a start tells its caller how it ended.
#include "view/HostView.h"

#include "GuiSupport.h"
#include "platform/Notifier.h"
#include "view/CommandIds.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {
constexpr int SMALL_STORE = 4096;

struct CCaptureWaitFixture : ::testing::Test, CEmptyInstallView {
    CCaptureWaitFixture() : CEmptyInstallView(SMALL_STORE) {
        CHostView& v = *m_pView;
        v.m_bDisconnected = 0;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            v.m_abChannelOn[ch] = ch == 0 ? 1 : 0;
        v.m_abChannelRange[0] = 0xA1; // the interface reports a voltage sensor there
        v.m_bDataSaved = 1;
    }
    /// A capture started and acknowledged by the interface.
    void StartCapture() {
        CHostView& v = *m_pView;
        v.ToggleCapture();
        Acknowledge();
    }
};
} // namespace

// Save As during a capture: the command returns with the stop under way; the
// file name is asked for once the stop has ended, and no capture restarts.
TEST_F(CCaptureWaitFixture, SaveAsDuringACaptureAsksOnceTheStopHasEnded) {
    CHostView& v = *m_pView;
    ASSERT_NO_FATAL_FAILURE(StartCapture());
    int nAsked = 0;
    v.m_fnAskSaveFileName = [&](const QString&, int&) {
        ++nAsked;
        EXPECT_EQ(v.m_bCapturing, 0);
        EXPECT_FALSE(v.IsCaptureChanging());
        return QString(); // cancelled
    };
    ASSERT_TRUE(v.OnCommand(ID_FILE_SAVE_AS));
    EXPECT_EQ(nAsked, 0);
    EXPECT_EQ(v.m_startExchange.Phase(), CStartExchange::WAIT_STOP);
    ASSERT_NO_FATAL_FAILURE(FinishStop());
    ASSERT_TRUE(WaitFor([&] { return nAsked == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(nAsked, 1);
    EXPECT_EQ(v.m_bCapturing, 0);
    EXPECT_FALSE(v.IsCaptureChanging());
}

// Waiting for rest while a start still waits for the interface: once it is
// acknowledged, the capture stops again, then the waiter runs.
TEST_F(CCaptureWaitFixture, AWaiterDuringAStartRunsAfterThatCaptureStopped) {
    CHostView& v = *m_pView;
    v.ToggleCapture();
    ASSERT_EQ(v.m_startExchange.Phase(), CStartExchange::WAIT_SETUP_ACK);
    int nRuns = 0;
    v.WhenCaptureIdle([&] { ++nRuns; });
    EXPECT_EQ(nRuns, 0);
    ASSERT_NO_FATAL_FAILURE(Acknowledge());
    ASSERT_NO_FATAL_FAILURE(FinishStop());
    ASSERT_TRUE(WaitFor([&] { return nRuns == 1; }));
    EXPECT_EQ(v.m_bCapturing, 0);
}

// At rest, the waiter runs at once.
TEST_F(CCaptureWaitFixture, AtRestTheWaiterRunsAtOnce) {
    int nRuns = 0;
    m_pView->WhenCaptureIdle([&] { ++nRuns; });
    EXPECT_EQ(nRuns, 1);
}

// "Start, then tell me": acknowledged, not answered (five set-up frames),
// and refused before the interface is asked (no channel on).
TEST_F(CCaptureWaitFixture, AStartTellsItsCallerHowItEnded) {
    CHostView& v = *m_pView;
    std::vector<bool> abAnswers;
    v.StartCaptureThen([&](bool b) { abAnswers.push_back(b); });
    EXPECT_TRUE(abAnswers.empty());
    ASSERT_NO_FATAL_FAILURE(Acknowledge());
    EXPECT_EQ(abAnswers, std::vector<bool>{true});

    // A second start waits for the first capture's stop, then is not answered.
    abAnswers.clear();
    v.StartCaptureThen([&](bool b) { abAnswers.push_back(b); });
    ASSERT_NO_FATAL_FAILURE(FinishStop());
    ASSERT_TRUE(WaitFor([&] { return v.m_startExchange.Phase() == CStartExchange::WAIT_SETUP_ACK; }));
    v.m_bStartAcked = 0;
    for (int n = 0; n <= CStartExchange::SETUP_MAX_RESENDS && v.IsCaptureChanging(); ++n)
        v.m_startExchange.OnTimer();
    EXPECT_EQ(abAnswers, std::vector<bool>{false});
    EXPECT_EQ(v.m_bCapturing, 0);

    // No channel on: refused at once.
    abAnswers.clear();
    v.m_abChannelOn[0] = 0;
    ASSERT_TRUE(WaitFor([&] { return !v.IsCaptureChanging(); }));
    v.StartCaptureThen([&](bool b) { abAnswers.push_back(b); });
    ASSERT_TRUE(WaitFor([&] { return !abAnswers.empty(); }));
    EXPECT_EQ(abAnswers, std::vector<bool>{false});
}

// Zero Sensors during a capture: the capture stops first, then the unsaved
// data are offered for saving, then the zero run starts.
TEST_F(CCaptureWaitFixture, ZeroingDuringACaptureStopsItFirst) {
    CHostView& v = *m_pView;
    v.m_aChannelCoef[0].nZeroable = 1;
    v.m_strSensorName[0] = QStringLiteral("Force");
    ASSERT_NO_FATAL_FAILURE(StartCapture());
    v.m_fnZeroChannels = [](std::array<bool, CHANNEL_COUNT>& abChecked, const std::array<bool, CHANNEL_COUNT>&) {
        abChecked = {true, false, false, false};
        return true;
    };
    int nSaves = 0;
    v.m_fnSaveData = [&] {
        ++nSaves;
        EXPECT_EQ(v.m_bCapturing, 0);
        return true;
    };
    notifier.QueueAnswer(ENotifyAnswer::Yes);
    ASSERT_TRUE(v.OnCommand(ID_ZERO_SENSORS));
    EXPECT_EQ(nSaves, 0);
    EXPECT_EQ(v.m_startExchange.Phase(), CStartExchange::WAIT_STOP);
    ASSERT_NO_FATAL_FAILURE(FinishStop());
    ASSERT_TRUE(WaitFor([&] { return v.m_startExchange.Phase() == CStartExchange::WAIT_SETUP_ACK; }));
    EXPECT_EQ(nSaves, 1);
    EXPECT_EQ(v.m_eZeroRun, CHostView::EZeroRunState::Running);
    EXPECT_EQ(v.m_bZeroing, 1);
}
