// Clearing the sample store: every cleared step reads 0.0, however the step
// was used before, while the steps past the range and the other channels
// keep their values; the pages of a cleared range are given back.
#include "acquisition/SampleStore.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class EUse { NeverWritten, WrittenThenCleared, Wrapped };

struct CClearCase {
    const char* pszName;
    int nCapacity; // steps per channel (not a whole number of pages, or many pages)
    int nTotal;    // steps cleared
    EUse eUse;
    int nKept = 0; // steps 0 .. nKept - 1 left as they are (a load writes them next)
};

// Writes a channel as the capture step would: steps 0 .. nSteps-1, or round
// and round a ring of nTotal steps.
void WriteChannel(CSampleStore& store, int ch, int nTotal, EUse eUse) {
    if (eUse == EUse::NeverWritten) return;
    const int nWrites = eUse == EUse::Wrapped ? 2 * nTotal + nTotal / 3 : nTotal;
    for (int i = 0; i < nWrites; ++i)
        store.SetSample(ch, i % nTotal, 100.0 + i);
}

class SampleStoreClear : public ::testing::TestWithParam<CClearCase> {};

} // namespace

TEST_P(SampleStoreClear, ClearedStepsReadZeroAndTheRestKeepTheirValues) {
    const CClearCase& c = GetParam();
    CSampleStore store(c.nCapacity);
    // Every channel holds a marker everywhere, then channel 1 (index 1) is
    // used as the case says and cleared over nTotal steps.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        for (int i = 0; i < c.nCapacity; ++i)
            store.SetSample(ch, i, 7.0);
    if (c.eUse == EUse::NeverWritten) store.ZeroSamples(1, c.nCapacity); // fresh, as never written
    WriteChannel(store, 1, c.nTotal, c.eUse);
    // Past the cleared range.
    for (int i = c.nTotal; i < c.nCapacity; ++i)
        store.SetSample(1, i, 9.0);

    std::vector<double> adKept(static_cast<std::size_t>(c.nKept));
    for (int i = 0; i < c.nKept; ++i)
        adKept[static_cast<std::size_t>(i)] = store.Sample(1, i);
    store.ZeroSamples(1, c.nTotal, c.nKept);

    for (int i = 0; i < c.nKept; ++i)
        ASSERT_EQ(store.Sample(1, i), adKept[static_cast<std::size_t>(i)]) << "kept step " << i;
    for (int i = c.nKept; i < c.nTotal; ++i)
        ASSERT_EQ(store.Sample(1, i), 0.0) << "step " << i;
    for (int i = 0; i < c.nTotal; ++i)
        ASSERT_EQ(store.Channel(1)[i].nReserved, 0u) << "reserved half of step " << i;
    for (int i = c.nTotal; i < c.nCapacity; ++i)
        ASSERT_EQ(store.Sample(1, i), 9.0) << "step " << i << " lies past the cleared range";
    for (int ch : {0, 2, 3})
        for (int i = 0; i < c.nCapacity; ++i)
            ASSERT_EQ(store.Sample(ch, i), 7.0) << "channel " << ch << " step " << i;

    // The store can be written again after a clear.
    store.SetSample(1, c.nTotal / 2, 5.0);
    EXPECT_EQ(store.Sample(1, c.nTotal / 2), 5.0);
}

INSTANTIATE_TEST_SUITE_P(
    Uses, SampleStoreClear,
    ::testing::Values(CClearCase{"NeverWrittenOddCapacity", 5001, 4000, EUse::NeverWritten},
                      CClearCase{"WrittenThenClearedOddCapacity", 5001, 4999, EUse::WrittenThenCleared},
                      CClearCase{"WrappedOddCapacity", 5001, 3333, EUse::Wrapped},
                      CClearCase{"NeverWritten", 40960, 40960, EUse::NeverWritten},
                      CClearCase{"WrittenThenCleared", 40960, 30001, EUse::WrittenThenCleared},
                      CClearCase{"Wrapped", 40960, 20480, EUse::Wrapped},
                      CClearCase{"LessThanAPage", 40960, 100, EUse::Wrapped},
                      CClearCase{"KeptHeadOddCapacity", 5001, 4999, EUse::WrittenThenCleared, 1234},
                      CClearCase{"KeptHeadWrapped", 40960, 30001, EUse::Wrapped, 8191},
                      CClearCase{"KeptAll", 40960, 30001, EUse::WrittenThenCleared, 30001}),
    [](const ::testing::TestParamInfo<CClearCase>& info) { return std::string(info.param.pszName); });

TEST(SampleStore, ClearingAFullChannelGivesItsPagesBack) {
    constexpr int STEPS = 1 << 16; // 1 MiB per channel
    CSampleStore store(STEPS);
    EXPECT_EQ(store.ResidentBytes(2), 0u) << "nothing is committed before it is written";
    for (int i = 0; i < STEPS; ++i)
        store.SetSample(2, i, 1.0 + i);
    ASSERT_GE(store.ResidentBytes(2), STEPS * sizeof(CSampleEntry));
    store.ZeroSamples(2, STEPS);
    EXPECT_LE(store.ResidentBytes(2), 2u * 4096) << "at most the part pages at the ends stay";
    EXPECT_EQ(store.Sample(2, STEPS - 1), 0.0);
}

// A load clears the store with the steps its samples go into kept: their
// pages stay committed (a second load pays no fresh pages), the rest go.
TEST(SampleStore, StepsKeptThroughAClearKeepTheirPages) {
    constexpr int STEPS = 1 << 16; // 1 MiB per channel
    CSampleStore store(STEPS);
    for (int i = 0; i < STEPS; ++i)
        store.SetSample(2, i, 1.0 + i);
    store.ZeroSamples(2, STEPS, STEPS / 2);
    EXPECT_GE(store.ResidentBytes(2), STEPS / 2 * sizeof(CSampleEntry)) << "the kept steps keep their pages";
    EXPECT_LE(store.ResidentBytes(2), STEPS / 2 * sizeof(CSampleEntry) + 2u * 4096) << "the others go";
    EXPECT_EQ(store.Sample(2, STEPS / 2 - 1), STEPS / 2.0);
    EXPECT_EQ(store.Sample(2, STEPS / 2), 0.0);
}

TEST(SampleStore, RangesOutsideTheStoreAreBounded) {
    CSampleStore store(3000);
    store.SetSample(0, 2999, 4.0);
    store.ZeroSamples(0, -5);
    store.ZeroSamples(-1, 100);
    store.ZeroSamples(CHANNEL_COUNT, 100);
    EXPECT_EQ(store.Sample(0, 2999), 4.0);
    store.ZeroSamples(0, 1 << 30);
    EXPECT_EQ(store.Sample(0, 2999), 0.0);
}
