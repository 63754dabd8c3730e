// The reader's sleep during a running capture: only what is left of the floor
// between two reads, so that bytes never wait long for a read (an unplug
// throws away what waits), and none when the floor has passed or nearly so
// (the reader then waits on the link, which wakes it as bytes arrive).
#include "acquisition/ReadPace.h"

#include <gtest/gtest.h>

#include <chrono>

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
