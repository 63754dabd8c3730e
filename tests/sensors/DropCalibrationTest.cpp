/*
 * Tests the drop-calibration helpers and the CDropCalibration state machine, using a fake capture.
 * The pure functions do three jobs. They turn a total volume and a drop count into a volume per
 * drop. They clamp a setting into 0 to 6 and give its maximum volume. They find the drop-counter
 * channel and its newest stored count. The state tests call OnStartStop, OnTimer and OnUpdate in
 * the order a view would. A press only asks the capture to start or stop; the state moves on at
 * the next timer tick, which polls the fake's flags. The fake's counters show how many starts and
 * stops each path sends.
 */
#include "sensors/DropCalibration.h"

#include "resources/StringTable.h"

#include <gtest/gtest.h>

// 20 ml over 400 drops gives 0.05 ml per drop. A total or a drop count of zero or below gives no
// value instead of a quotient.
TEST(DropCalibration, VolumePerDrop) {
    const struct {
        float fTotal;
        int nDrops;
        std::optional<float> fVolume;
    } kCases[] = {
        {20.0f, 400, 0.05f},       {5.0f, 100, 0.05f},          {1.0f, 3, 1.0f / 3.0f},
        {0.0f, 400, std::nullopt}, {-20.0f, 400, std::nullopt}, {20.0f, 0, std::nullopt},
        {20.0f, -4, std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.fTotal << " ml, " << c.nDrops << " drops");
        const std::optional<float> fVolume = DropVolumePerDrop(c.fTotal, c.nDrops);
        ASSERT_EQ(fVolume.has_value(), c.fVolume.has_value());
        if (fVolume) {
            EXPECT_FLOAT_EQ(*fVolume, *c.fVolume);
        }
    }
}

// Settings above 6 clamp to 6 and settings below 0 clamp to 0, so 255 reads as 200 and -1 reads as
// 5.
TEST(DropCalibration, SettingIndexAndMaximumVolume) {
    const struct {
        int nSetting;
        int nClamped;
        int nMaxVolume;
    } kCases[] = {{0, 0, 5},   {1, 1, 10},  {2, 2, 25},  {3, 3, 50},    {4, 4, 100},
                  {5, 5, 150}, {6, 6, 200}, {7, 6, 200}, {255, 6, 200}, {-1, 0, 5}};
    for (const auto& c : kCases) {
        EXPECT_EQ(ClampDropSetting(c.nSetting), c.nClamped) << c.nSetting;
        EXPECT_EQ(DropMaxVolume(c.nSetting), c.nMaxVolume) << c.nSetting;
    }
    // Seven string entries from 20300 on must be non-empty, as many as there are clamped settings.
    for (int n = 0; n <= 6; ++n)
        EXPECT_FALSE(LoadString(20300 + n).isEmpty()) << n;
}

namespace {

/// The view's capture: a start completes (or fails) when the test says so.
struct CFakeCapture : IDropCalibrationCapture {
    // A start only raises the changing flag. Capturing turns true only when the test calls
    // Acknowledge, so the calibration stays in Starting until then.
    void StartCapture() override {
        ++m_nStarts;
        m_bChanging = true;
    }
    // The stop takes the interface's time: it ends when the test says so.
    void StopCapture() override {
        // Capturing drops at once, but changing stays raised until FinishStop; this is what holds
        // the calibration in Stopping.
        ++m_nStops;
        m_bCapturing = false;
        m_bChanging = true;
    }
    bool IsCapturing() const override { return m_bCapturing; }
    bool IsCaptureChanging() const override { return m_bChanging; }
    std::optional<int> LatestDropCount() const override { return m_nDrops; }
    void EndCalibration() override {}
    void Acknowledge() {
        m_bChanging = false;
        m_bCapturing = true;
    }
    // Changing is cleared while capturing is still false, which is how a start that never took
    // looks to the calibration.
    void Fail() { m_bChanging = false; }
    void FinishStop() { m_bChanging = false; }

    bool m_bCapturing = false, m_bChanging = false;
    // Empty until a test stores a count, so a tick before that reads no drops.
    std::optional<int> m_nDrops;
    int m_nStarts = 0, m_nStops = 0;
};

} // namespace

TEST(DropCalibration, CountsStopsAndUpdates) {
    CFakeCapture capture;
    CDropCalibration cal(capture);
    // An empty string means the press was taken; any other string is the message to show.
    EXPECT_EQ(cal.OnStartStop(), "");
    EXPECT_EQ(cal.State(), EDropCalState::Starting);
    // UPDATE is refused with this message while a capture is starting or running.
    EXPECT_EQ(cal.OnUpdate("20"), Msg::DropStopCalibrationFirst);
    capture.Acknowledge();
    cal.OnTimer();
    EXPECT_EQ(cal.State(), EDropCalState::Counting);
    // No drop yet: STOP keeps counting.
    EXPECT_EQ(cal.OnStartStop(), Msg::DropsZero);
    EXPECT_EQ(cal.State(), EDropCalState::Counting);
    // With no drop counted, the press does not even send StopCapture.
    EXPECT_EQ(capture.m_nStops, 0);
    capture.m_nDrops = 400;
    // The tick copies the fake's count into the calibration, and Drops reads it back.
    cal.OnTimer();
    EXPECT_EQ(cal.Drops(), 400);
    EXPECT_EQ(cal.OnUpdate("20"), Msg::DropStopCalibrationFirst);
    EXPECT_EQ(cal.OnStartStop(), "");
    EXPECT_EQ(cal.State(), EDropCalState::Stopping);
    EXPECT_EQ(capture.m_nStops, 1);
    capture.FinishStop();
    cal.OnTimer();
    EXPECT_EQ(cal.State(), EDropCalState::Stopped);
    EXPECT_FALSE(capture.IsCapturing());
    // The total volume must be a number above 0.
    for (const char* szBad : {"", "0", "-5", "abc", "2,5"})
        EXPECT_EQ(cal.OnUpdate(QString::fromLatin1(szBad)), Msg::DropTotalVolumeZero) << szBad;
    EXPECT_EQ(cal.State(), EDropCalState::Stopped);
    // 20 ml over the 400 counted drops is 0.05 ml per drop.
    EXPECT_EQ(cal.OnUpdate("20"), "");
    EXPECT_EQ(cal.State(), EDropCalState::Updated);
    EXPECT_FLOAT_EQ(cal.VolumePerDrop(), 0.05f);
    EXPECT_EQ(capture.m_nStarts, 1);
}

TEST(DropCalibration, AFailedStartGoesBackToStart) {
    CFakeCapture capture;
    CDropCalibration cal(capture);
    cal.OnStartStop();
    capture.Fail();
    // After a start, neither capturing nor changing is set, so the tick goes back to Idle instead
    // of on to Counting.
    cal.OnTimer();
    EXPECT_EQ(cal.State(), EDropCalState::Idle);
    // The button offers START again and starts anew.
    cal.OnStartStop();
    EXPECT_EQ(capture.m_nStarts, 2);
    EXPECT_EQ(cal.State(), EDropCalState::Starting);
}

// A capture that ended by itself is not started again by STOP.
TEST(DropCalibration, StopNeverStartsACapture) {
    CFakeCapture capture;
    CDropCalibration cal(capture);
    cal.OnStartStop();
    capture.Acknowledge();
    capture.m_nDrops = 12;
    cal.OnTimer();
    capture.m_bCapturing = false; // the link went
    // The tick finds the capture neither running nor changing and goes straight to Stopped. It
    // keeps the last count, 12, so 0.6 ml / 12 = 0.05.
    cal.OnTimer();
    EXPECT_EQ(cal.State(), EDropCalState::Stopped);
    EXPECT_EQ(cal.Drops(), 12);
    EXPECT_EQ(cal.OnUpdate("0.6"), "");
    EXPECT_FLOAT_EQ(cal.VolumePerDrop(), 0.05f);
    EXPECT_EQ(capture.m_nStarts, 1);
}

TEST(DropCalibration, ClosingWhileCountingStopsTheCaptureFirst) {
    CFakeCapture capture;
    CDropCalibration cal(capture);
    cal.OnStartStop();
    capture.Acknowledge();
    cal.OnTimer();
    // Finish sends exactly one StopCapture because a capture was counting.
    cal.Finish();
    EXPECT_EQ(capture.m_nStops, 1);
    EXPECT_FALSE(capture.IsCapturing());
    // Closing when nothing runs stops nothing.
    CFakeCapture idle;
    CDropCalibration other(idle);
    other.Finish();
    EXPECT_EQ(idle.m_nStops, 0);
}

// Until the interface has ended the stop, the button neither stops again nor
// starts, UPDATE waits, and drops stored meanwhile still count.
TEST(DropCalibration, AStopUnderWayWaitsForItsEnd) {
    CFakeCapture capture;
    CDropCalibration cal(capture);
    cal.OnStartStop();
    capture.Acknowledge();
    capture.m_nDrops = 5;
    cal.OnTimer();
    EXPECT_EQ(cal.OnStartStop(), "");
    EXPECT_EQ(cal.State(), EDropCalState::Stopping);
    // A second press during Stopping returns empty and sends neither a stop nor a start, as both
    // counters show.
    EXPECT_EQ(cal.OnStartStop(), "");
    EXPECT_EQ(capture.m_nStops, 1);
    EXPECT_EQ(capture.m_nStarts, 1);
    EXPECT_EQ(cal.OnUpdate("20"), Msg::DropStopCalibrationFirst);
    capture.m_nDrops = 6;
    // A count stored while the stop is under way still replaces the earlier 5.
    cal.OnTimer();
    EXPECT_EQ(cal.State(), EDropCalState::Stopping);
    capture.FinishStop();
    cal.OnTimer();
    EXPECT_EQ(cal.State(), EDropCalState::Stopped);
    EXPECT_EQ(cal.Drops(), 6);
    // 0.6 ml over the final 6 drops gives 0.1, not the 0.12 that 5 drops would give.
    EXPECT_EQ(cal.OnUpdate("0.6"), "");
    EXPECT_FLOAT_EQ(cal.VolumePerDrop(), 0.1f);
}

TEST(DropCalibration, TheNewestStoredCountOfTheDropChannel) {
    // Channel 0 holds 1000+n and channel 2 holds 2n, so the returned value shows which channel and
    // which sample were read.
    CSampleStore store(8);
    for (int n = 0; n < 8; ++n) {
        store.SetSample(0, n, 1000.0 + n);
        store.SetSample(2, n, n * 2.0);
    }
    const std::array<int, 4> anCodes{3, 0, 100, 0};
    // Only channel 2 carries code 100, the code the drop-counter lookups select. With 0 samples
    // stored there is nothing to read.
    EXPECT_EQ(LatestDropCount(store, anCodes, 0, 8), std::nullopt);
    // With 3 samples stored, the newest is sample 2, whose channel-2 value is 2 × 2 = 4.
    EXPECT_EQ(LatestDropCount(store, anCodes, 3, 8), 4);
    // The store wraps at the capture's length.
    EXPECT_EQ(LatestDropCount(store, anCodes, 7, 5), 2);
    // Without a code-100 channel no count is read, even though samples exist.
    EXPECT_EQ(LatestDropCount(store, {3, 0, 0, 0}, 3, 8), std::nullopt);
}

TEST(DropCalibration, TheFirstDropCounterThatIsOn) {
    const struct {
        std::array<bool, 4> abOn;
        std::array<int, 4> anCode;
        int nChannel;
    } kCases[] = {
        {{true, true, true, true}, {3, 100, 100, 0}, 1},
        {{true, false, true, true}, {3, 100, 100, 0}, 2},
        {{false, false, false, false}, {100, 100, 100, 100}, -1},
        {{true, true, true, true}, {3, 4, 5, 6}, -1},
    };
    // The result is the first channel that is on and has code 100. In the second case channel 1 is
    // off, so channel 2 is chosen. The result is -1 when no channel qualifies.
    for (const auto& c : kCases)
        EXPECT_EQ(FirstDropCounterChannel(c.abOn, c.anCode), c.nChannel);
}
