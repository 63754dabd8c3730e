/*
 * Checks the integration helpers one at a time and then together: choosing the channel that
 * receives the area, building a two-point count scale from a formula kind, turning a plot window
 * or box into a sample range, and integrating that range. TwoPointScale and IntegrationSampleRange
 * feed ComputeAreaChannel, which reads the source channel of a CSampleStore and writes a hatched
 * copy into the target channel. ComputeAreaChannel also returns the area, its unit and a formatted
 * title. A refused call returns a message and leaves the target channel untouched.
 */
#include "analysis/Integration.h"

#include "TestSupport.h"
#include "acquisition/SampleStore.h"
#include "analysis/StoreMap.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"

#include <QLocale>

#include <cmath>

#include <gtest/gtest.h>

// Each case gives the selected channel, the four on flags and the expected target. The search
// wraps around: with channel 3 selected and only channel 3 on, the result is channel 0. With every
// channel on the result is -1, and a selection of 5 also gives -1 even when every channel is free.
TEST(IntegrationTest, TargetIsTheFirstFreeChannelAfterTheSelectedOne) {
    const struct {
        int nSel;
        std::array<int, 4> abOn;
        int nTarget;
    } kCases[] = {
        {3, {0, 0, 0, 1}, 0}, // channel 4 selected, channel 1 free: channel 1
        {0, {1, 0, 0, 0}, 1}, {0, {1, 1, 0, 0}, 2},  {1, {1, 1, 1, 0}, 3},
        {2, {0, 1, 1, 1}, 0}, {0, {1, 1, 1, 1}, -1}, {5, {0, 0, 0, 0}, -1},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(IntegrationTarget(c.nSel, c.abOn), c.nTarget) << c.nSel;
}

// Each case gives the kind, the value range, offset and slope, the counts expected for the two
// ends, the zero-level count and whether the scale is valid. Raw-linear counts follow offset +
// value / slope: for example 2000 + 100 / 0.5 = 2200 and 2000 - 100 / 0.5 = 1800. In the 16-bit
// case 6000 / 0.125 = 48000.
TEST(IntegrationTest, TwoPointScaleByFormulaKind) {
    const struct {
        int nKind;
        float fMin, fMax, fOffset, fSlope;
        int nA, nB, nZ;
        bool bValid;
    } kCases[] = {
        {FORMULA_RANGE_SCALED, 0.0f, 5.0f, 0, 0, 4095, 0, 0, true},
        {FORMULA_RANGE_SCALED, -10.0f, 10.0f, 0, 0, 4095, 0, 2047, true},
        {FORMULA_LINEAR, 0.0f, 5.0f, 0.0f, 1.0f, 4096, 0, 0, true},
        {FORMULA_RAW_LINEAR, -100.0f, 100.0f, 2000.0f, 0.5f, 2200, 1800, 2000, true},
        // A 16-bit channel: counts beyond 32767 stay as they are.
        {FORMULA_RAW_LINEAR, 0.0f, 6000.0f, 0.0f, 0.125f, 48000, 0, 0, true},
        // Degenerate: slope 0, max = min.
        {FORMULA_LINEAR, 0.0f, 5.0f, 0.0f, 0.0f, 0, 0, 0, false},
        {FORMULA_RANGE_SCALED, 2.0f, 2.0f, 0, 0, 4095, 0, 0, false},
        // Kinds without a rule keep the current counts; equal counts are no scale.
        {FORMULA_POLYNOMIAL, 0.0f, 5.0f, 0, 0, 7, 7, 0, false},
    };
    for (const auto& c : kCases) {
        // The last three arguments are the same for every case. The polynomial case shows that the
        // final two are the current counts, which a kind without a rule keeps; because they are
        // equal, the result is not a valid scale.
        const CTwoPointScale s = TwoPointScale(c.nKind, c.fMin, c.fMax, c.fOffset, c.fSlope, 54.73f, 7, 7);
        EXPECT_EQ(s.bValid, c.bValid) << c.nKind;
        // For a refused scale only the flag is compared; its counts carry no meaning.
        if (!c.bValid) continue;
        EXPECT_EQ(s.nA, c.nA) << c.nKind;
        EXPECT_EQ(s.nB, c.nB) << c.nKind;
        EXPECT_EQ(s.nZ, c.nZ) << c.nKind;
    }
}

// The region {50, 251} holds 201 samples. That gives 200 intervals of 2048 * 5 / 4095 V each,
// divided by 100 samples/s, which is about 5.0012 V * s and appears in the title as 5.001.
TEST(IntegrationTest, AreaOfAConstantCountWithTheHatching) {
    // 0 .. 5 V over 0 .. 4095 counts; a constant 2048 for 201 samples at 100/s.
    constexpr int N = 300;
    CSampleStore store(N);
    for (int k = 0; k < N; ++k)
        store.SetSample(0, k, 2048);
    CStoreMap map;
    const CTwoPointScale sc = TwoPointScale(FORMULA_RANGE_SCALED, 0.0f, 5.0f, 0, 0, 54.73f, 0, 0);
    const CAreaResult r = ComputeAreaChannel(store, map, 0, 1, N, 100.0f, sc, 0.0f, 5.0f, {50, 251}, "V");
    ASSERT_TRUE(r.bOk);
    EXPECT_NEAR(r.dArea, 200 * (2048 * 5.0 / 4095.0) / 100.0, 1e-9);
    EXPECT_EQ(r.strUnit, "V * s");
    EXPECT_EQ(r.strTitle, "Area: 5.001 V * s");
    for (int k = 0; k < N; ++k) {
        const bool bInside = k >= 50 && k < 251;
        // Inside the region every fourth sample, counted from the region start, is left at 0 and
        // the rest copy the source count. This gap pattern is the hatching. Every sample outside
        // the region stays 0.
        const double dExpected = bInside && (k - 50) % 4 != 0 ? 2048.0 : 0.0;
        EXPECT_EQ(store.Sample(1, k), dExpected) << k;
    }
}

// 48000 counts lie above the signed 16-bit range. At 0.125 counts per newton they scale to 6000 N,
// and 101 samples at 100/s make 100 intervals, exactly one second, so the area is 6000 N * s.
TEST(IntegrationTest, SixteenBitCountsDoNotOverflow) {
    constexpr int N = 101;
    CSampleStore store(N);
    for (int k = 0; k < N; ++k)
        store.SetSample(0, k, 48000);
    const CTwoPointScale sc = TwoPointScale(FORMULA_RAW_LINEAR, 0.0f, 6000.0f, 0.0f, 0.125f, 54.73f, 0, 0);
    // The map is a default CStoreMap passed as a temporary, as in the other calls that need no
    // wrapped store.
    const CAreaResult r =
        ComputeAreaChannel(store, CStoreMap{}, 0, 2, N, 100.0f, sc, 0.0f, 6000.0f, {0, N}, "N");
    ASSERT_TRUE(r.bOk);
    EXPECT_NEAR(r.dArea, 6000.0, 1e-6); // 6000 N for one second
}

TEST(IntegrationTest, DegenerateScaleAndEmptyRegionAreRefused) {
    CSampleStore store(100);
    store.SetSample(2, 5, 123.0);
    // A default-constructed scale is expected to be invalid, so the call is refused before any
    // sample is written.
    CTwoPointScale bad;
    CAreaResult r = ComputeAreaChannel(store, CStoreMap{}, 0, 2, 100, 100.0f, bad, 0.0f, 5.0f, {0, 100}, "V");
    EXPECT_FALSE(r.bOk);
    EXPECT_EQ(r.strMessage, AnalysisText::NoScaleForIntegration);
    const CTwoPointScale sc = TwoPointScale(FORMULA_RANGE_SCALED, 0.0f, 5.0f, 0, 0, 54.73f, 0, 0);
    // The region {40, 41} holds a single sample and so no interval, which is refused as an empty
    // region.
    r = ComputeAreaChannel(store, CStoreMap{}, 0, 2, 100, 100.0f, sc, 0.0f, 5.0f, {40, 41}, "V");
    EXPECT_FALSE(r.bOk);
    EXPECT_EQ(r.strMessage, AnalysisText::EmptyRegionForIntegration);
    EXPECT_EQ(store.Sample(2, 5), 123.0); // nothing written
}

// Areas whose magnitude is below 0.005 get six decimals and all others get three; the sign does
// not change which rule applies. The comma locale makes sure the title still uses a point as its
// decimal mark.
TEST(IntegrationTest, SmallAreasGetSixDecimalsBySize) {
    const struct {
        double dArea;
        const char* szTitle;
    } kCases[] = {{0.004, "Area: 0.004000 V * s"},
                  {-0.004, "Area: -0.004000 V * s"},
                  {0.005, "Area: 0.005 V * s"},
                  {-0.2, "Area: -0.200 V * s"},
                  {1234.5678, "Area: 1234.568 V * s"}};
    CScopedCommaLocale comma;
    for (const auto& c : kCases)
        EXPECT_EQ(AreaTitle(c.dArea, "V * s"), c.szTitle);
}

// Window bounds are in ms. At 10000 samples/s, 1000 .. 3000 ms gives samples 10000 .. 30000. The
// box is in pixels of the 400-pixel plot: 150 .. 350 covers 0.25 .. 0.75 of it, which is samples
// 25000 .. 75000 of 100000.
TEST(IntegrationTest, SampleRangeOfTheWindowAndTheBox) {
    // The plot runs from pixel 50 to pixel 450. Each range is integrated too:
    // the area of the samples [start, end) and the hatching at exactly those
    // samples, the zero level everywhere else.
    const struct {
        float fRate;
        double dXMin, dXMax;
        bool bBox;
        int b0, b1, nCount;
        int nStart, nEnd;
    } kCases[] = {
        {10000, 0, 10000, false, 0, 0, 100000, 0, 100000},
        {10000, 1000, 3000, false, 0, 0, 100000, 10000, 30000},
        {10000, 0, 10000, true, 150, 350, 100000, 25000, 75000},
        {10000, 0, 10000, true, -500, 9000, 100000, 0, 100000}, // box cut to the plot
        {10000, 0, 10000, true, 0, 0, 100000, 0, 100000},       // no positions: the whole plot
        {10000, 0, 10000, false, 0, 0, 4000, 0, 4000},          // cut to the captured samples
        {10000, -50, 1e12, false, 0, 0, 4000, 0, 4000},
        // A 10 s axis of which 4 s were captured (1000 samples/s): the box is
        // placed on the axis first, then cut to the samples there are.
        {1000, 0, 10000, true, 150, 350, 4000, 2500, 4000}, // box 2.5 .. 7.5 s
        {1000, 0, 10000, true, 90, 210, 4000, 1000, 4000},  // box 1 .. 4 s
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.fRate << " " << c.dXMin << ".." << c.dXMax << " box " << c.bBox
                                        << " " << c.b0 << ".." << c.b1 << " of " << c.nCount);
        const CSampleRange r =
            IntegrationSampleRange(c.fRate, c.dXMin, c.dXMax, c.bBox, c.b0, c.b1, 50, 450, c.nCount);
        EXPECT_EQ(r.nStart, c.nStart);
        EXPECT_EQ(r.nEnd, c.nEnd);

        // A ramp of counts on channel 1 (0 .. 5 V over 0 .. 4095 counts, zero level 0).
        CSampleStore store(c.nCount);
        for (int k = 0; k < c.nCount; ++k)
            store.SetSample(0, k, k % 4000);
        const CTwoPointScale sc = TwoPointScale(FORMULA_RANGE_SCALED, 0.0f, 5.0f, 0, 0, 54.73f, 0, 0);
        // The zero level must be 0 for the hatching gaps below to be compared against 0.0.
        ASSERT_EQ(sc.nZ, 0);
        const CAreaResult res =
            ComputeAreaChannel(store, CStoreMap{}, 0, 1, c.nCount, c.fRate, sc, 0.0f, 5.0f, r, "V");
        ASSERT_TRUE(res.bOk);
        double dArea = 0.0;
        // The expected area adds, for each interval, the integer-halved sum of its two counts: for
        // example (3 + 4) >> 1 = 3. Each term is scaled by 5 / 4095 V per count, and the total is
        // divided by the rate further down to get seconds.
        for (int k = c.nStart + 1; k < c.nEnd; ++k)
            dArea += (((k % 4000) + ((k - 1) % 4000)) >> 1) * 5.0 / 4095.0;
        // The tolerance grows with the size of the sum, so the long 100000-sample ranges are not
        // failed over rounding.
        EXPECT_NEAR(res.dArea, dArea / c.fRate, 1e-9 * std::max(1.0, std::fabs(dArea)));
        int nWrong = 0;
        for (int k = 0; k < c.nCount; ++k) {
            const bool bInside = k >= c.nStart && k < c.nEnd;
            const double dExpected = bInside && (k - c.nStart) % 4 != 0 ? k % 4000 : 0.0;
            // Only the first three wrong samples are reported, so a broken range cannot flood the
            // output; the check after the loop still counts them all.
            if (store.Sample(1, k) != dExpected && ++nWrong <= 3)
                ADD_FAILURE() << "area channel sample " << k << ": " << store.Sample(1, k) << ", expected "
                              << dExpected;
        }
        EXPECT_EQ(nWrong, 0);
    }
}
