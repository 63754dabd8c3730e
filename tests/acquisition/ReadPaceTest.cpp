// The pace of a running capture's reads. The pause before a read is only what
// is left of the floor between two reads, so that bytes never wait long for a
// read (an unplug throws away what waits), and none when the floor has passed
// or nearly so. Each read costs one wake-up: frames that come no faster than
// the floor are each waited for on the link; once a read comes sooner than
// the floor after the one before, the reads pause for the rest of the floor
// and take what has arrived without waiting, until a read after a pause finds
// nothing.
#include "acquisition/ReadPace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct CPaceCase {
    const char* pszName;
    std::chrono::microseconds sinceRead;
    std::chrono::microseconds expected;
};

const CPaceCase g_aCases[] = {
    // Right after a read: the whole floor.
    {"RightAfterAReadSleepsTheFloor", 0us, 10000us},
    {"PartOfTheFloorGoneSleepsTheRest", 3500us, 6500us},
    {"JustOverTheLeastSleep", 9400us, 600us},
    // Less than the least sleep left: read at once.
    {"NearlyThroughTheFloorDoesNotSleep", 9600us, 0us},
    {"FloorPassedDoesNotSleep", 10000us, 0us},
    // The pass took longer than the floor (a block stored, a slow machine).
    {"LongPassDoesNotSleep", 250000us, 0us},
};

class ReadPace : public ::testing::TestWithParam<CPaceCase> {};

} // namespace

TEST_P(ReadPace, SleepsWhatIsLeftOfTheFloorBetweenTwoReads) {
    const CPaceCase& c = GetParam();
    EXPECT_EQ(CaptureReadSleep(c.sinceRead).count(), c.expected.count());
}

// Never longer than the floor: what may wait unread at an unplug stays about
// one frame of the interface (20 ms of samples at 1,000 samples/s).
TEST(ReadPaceFloor, IsFarBelowTheFortyMillisecondsAnUnplugMayLose) {
    EXPECT_LE(CAPTURE_READ_FLOOR, 20ms);
    EXPECT_GT(CAPTURE_READ_FLOOR, 0ms);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadPace, ::testing::ValuesIn(g_aCases),
                         [](const ::testing::TestParamInfo<CPaceCase>& info) {
                             return std::string(info.param.pszName);
                         });

// --- The reads one after another ------------------------------------------------

namespace {

// One read of a running capture: the plan for it as the reader makes it at
// tPlan, the plan expected, and what the read brought (a waited read ends as
// bytes arrive, at tArrival; one without waiting ends right after its pause).
struct CReadStep {
    std::chrono::microseconds tPlan;
    std::chrono::microseconds expectedPause;
    bool bExpectedWait;
    std::chrono::microseconds tArrival; // a waited read's end
    int nBytes;
    bool bBehind = false;
};

struct CSequenceCase {
    const char* pszName;
    std::vector<CReadStep> aSteps;
    bool bResetBeforeLast = false;
};

// A frame of four channels at 1,000 samples/s (20 rounds): 164 bytes every 20 ms.
constexpr int FRAME = 164;

const CSequenceCase g_aSequences[] = {
    // Frames 20 ms apart, slower than the floor: each one is waited for, and
    // read as it arrives. One wake-up a frame, no pause.
    {"FramesSlowerThanTheFloorAreEachWaitedFor",
     {{0us, 0us, true, 20000us, FRAME},
      {20100us, 0us, true, 40000us, FRAME},
      {40100us, 0us, true, 60000us, FRAME},
      {60100us, 0us, true, 80000us, FRAME}}},
    // Frames 16 ms apart (one channel at 16,000 samples/s): still each waited for.
    {"FramesSixteenMillisecondsApartAreEachWaitedFor",
     {{0us, 0us, true, 16000us, 516},
      {16100us, 0us, true, 32000us, 516},
      {32100us, 0us, true, 48000us, 516}}},
    // A read 4 ms after the last: the stream comes faster than the floor; the
    // next read pauses for the rest of the floor and then takes what is there.
    {"AReadSoonerThanTheFloorPacesTheNext",
     {{0us, 0us, true, 20000us, 64}, {20100us, 0us, true, 24000us, 64}, {24200us, 9800us, false, 0us, 640}}},
    // After a pause bytes were there: the next read pauses too, for what is
    // left of the floor since this read (at 34 ms).
    {"APausedReadThatFindsBytesStaysPaced",
     {{0us, 0us, true, 20000us, 64},
      {20100us, 0us, true, 24000us, 64},
      {24200us, 9800us, false, 0us, 640},
      {34300us, 9700us, false, 0us, 640},
      {44500us, 9500us, false, 0us, 640}}},
    // After a pause nothing was there: the frames come slower than the floor
    // again, the next read waits for them.
    {"APausedReadThatFindsNothingWaitsNext",
     {{0us, 0us, true, 20000us, 64},
      {20100us, 0us, true, 24000us, 64},
      {24200us, 9800us, false, 0us, 0},
      {34100us, 0us, true, 44000us, FRAME},
      {44100us, 0us, true, 64000us, FRAME}}},
    // The pass after a paced read took most of the floor: what is left is
    // not worth a pause, the read takes what is there at once.
    {"AFloorAlmostGoneDuringThePassReadsAtOnce",
     {{0us, 0us, true, 20000us, 64},
      {20100us, 0us, true, 24000us, 64},
      {24200us, 9800us, false, 0us, 640},
      {43700us, 0us, false, 0us, 640}}},
    // A wait that a wake ended without bytes (a pause, a stop, the sound card)
    // changes nothing: the next read waits again.
    {"AWokenWaitChangesNothing",
     {{0us, 0us, true, 20000us, FRAME},
      {20100us, 0us, true, 25000us, 0},
      {25100us, 0us, true, 40000us, FRAME}}},
    // A read that took half a block is behind: the next one comes at once.
    {"ABehindReadIsFollowedAtOnce",
     {{0us, 0us, true, 20000us, 64},
      {20100us, 0us, true, 24000us, 64},
      {24200us, 9800us, false, 0us, 9000, true},
      {34100us, 0us, true, 34100us, 640}}},
    // The capture stopped (or is stopping): the next capture's first read waits.
    {"AfterAResetTheReadsWait",
     {{0us, 0us, true, 20000us, 64}, {20100us, 0us, true, 24000us, 64}, {24200us, 0us, true, 30000us, 64}},
     true},
};

class ReadPaceSequence : public ::testing::TestWithParam<CSequenceCase> {};

} // namespace

TEST_P(ReadPaceSequence, EachReadCostsOneWakeUpAndKeepsTheFloor) {
    const CSequenceCase& c = GetParam();
    CCaptureReadPace pace;
    const CCaptureReadPace::Clock::time_point t0{std::chrono::seconds(1000)};
    for (std::size_t i = 0; i < c.aSteps.size(); ++i) {
        const CReadStep& step = c.aSteps[i];
        SCOPED_TRACE("read " + std::to_string(i + 1));
        if (c.bResetBeforeLast && i + 1 == c.aSteps.size()) pace.Reset();
        const CCaptureReadPace::CPlan plan = pace.Next(t0 + step.tPlan);
        EXPECT_EQ(plan.pause.count(), step.expectedPause.count());
        EXPECT_EQ(plan.bWait, step.bExpectedWait);
        // A read after a pause never waits: the pause was its wake-up.
        if (plan.pause.count() > 0) {
            EXPECT_FALSE(plan.bWait);
        }
        const auto tEnd = plan.bWait ? t0 + step.tArrival : t0 + step.tPlan + plan.pause;
        pace.Done(plan.bWait, step.nBytes, step.bBehind, tEnd);
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, ReadPaceSequence, ::testing::ValuesIn(g_aSequences),
                         [](const ::testing::TestParamInfo<CSequenceCase>& info) {
                             return std::string(info.param.pszName);
                         });
