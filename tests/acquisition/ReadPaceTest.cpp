// The reader's sleep during a running capture: until shortly before the next
// block is due, never long enough for more than half of what the link's
// kernel buffers hold to gather, and no sleep at all when a block is complete
// or due within a moment (the reader then waits on the link for its frame).
#include "acquisition/ReadPace.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

struct CPaceCase {
    const char* pszName;
    double dRate;
    int nChannels;
    int nMissing;
    double dBytesPerSecond;
    std::chrono::microseconds expected;
};

const CPaceCase g_aCases[] = {
    // 16000 samples/s on one channel: 32000 bytes a second, so 2048 bytes
    // gather in 64 ms, long before the block of 3200 samples is due.
    {"FastRateWholeBlockIsBoundByTheLinkBuffer", 16000, 1, 3200, 0, 64000us},
    // 480 samples lacking: due in 30 ms, woken 2 ms before.
    {"FastRateNearlyDueWakesJustBefore", 16000, 1, 480, 0, 28000us},
    // A block due within the least sleep: no sleep, wait on the link.
    {"DueWithinAMomentDoesNotSleep", 16000, 1, 40, 0, 0us},
    {"CompleteBlockDoesNotSleep", 16000, 1, 0, 0, 0us},
    // Four channels at 1000 samples/s: 8000 bytes a second, 256 ms for 2048
    // bytes, so the block (200 samples, 200 ms) decides.
    {"FourChannelsSleepUntilTheBlockIsDue", 1000, 4, 200, 0, 198000us},
    {"SlowRateSleepsUntilTheBlockIsDue", 10, 1, 2, 0, 198000us},
    // One sample a second: at most a second, the link wait does the rest.
    {"VerySlowRateSleepsAtMostASecond", 0.1, 2, 1, 0, 1000000us},
    // Bytes came faster than the channels imply (frames, other replies): the
    // faster rate bounds the sleep.
    {"FasterLinkThanImpliedShortensTheSleep", 16000, 1, 3200, 64000, 32000us},
    {"SlowerLinkThanImpliedDoesNotLengthenIt", 16000, 1, 3200, 1000, 64000us},
    // No block awaited from the interface: only the link's buffers bound it.
    {"NoBlockAwaitedIsBoundByTheLinkBuffer", 8000, 2, -1, 0, 64000us},
};

class ReadPace : public ::testing::TestWithParam<CPaceCase> {};

} // namespace

TEST_P(ReadPace, SleepsAsTheBlockAndTheLinkAllow) {
    const CPaceCase& c = GetParam();
    CCaptureReadPace pace;
    pace.dSampleRate = c.dRate;
    pace.nChannels = c.nChannels;
    pace.nSamplesMissing = c.nMissing;
    pace.dBytesPerSecond = c.dBytesPerSecond;
    EXPECT_EQ(CaptureReadSleep(pace).count(), c.expected.count());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadPace, ::testing::ValuesIn(g_aCases),
                         [](const ::testing::TestParamInfo<CPaceCase>& info) {
                             return std::string(info.param.pszName);
                         });
