/*
 * Checks the regression and statistics helpers that work on arrays of float (x, y) pairs. These
 * cover the least-squares line fit and its label, the slope scale chosen from the visible span,
 * cutting a box to the plot and the points, the channel plan, the fitted line values and a fit
 * over stored X/Y samples. The statistics text with its number formats, the end cap and the
 * photogate acceleration are checked as well. The helpers P and Line build pair arrays for these
 * calls.
 */
#include "analysis/Regression.h"

#include "TestSupport.h"
#include "acquisition/SampleStore.h"
#include "analysis/StoreMap.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Pairs = std::vector<std::array<float, 2>>;
// Views the vector's contiguous float pairs through the CPointPairs type. The pointer is only
// usable while the vector lives.
CPointPairs P(const Pairs& v) {
    return reinterpret_cast<CPointPairs>(v.data());
}

// Builds n points with x = i * dXStep and y = a * x + b, both stored as float.
Pairs Line(int n, double dXStep, double a, double b) {
    Pairs v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double x = i * dXStep;
        v[i] = {static_cast<float>(x), static_cast<float>(a * x + b)};
    }
    return v;
}

} // namespace

TEST(RegressionTest, LabelOfALineOverFiveSeconds) {
    // y = 2x + 1, x in ms, over a 5 s visible span: slope shown per second.
    const Pairs v = Line(500, 10.0, 2.0, 1.0);
    const CRegressionFit fit = FitRegressionLine(P(v), 0, 500);
    ASSERT_TRUE(fit.bValid);
    EXPECT_EQ(RegressionLabelText(fit, 5000.0),
              QString::fromUtf8("  y = 2000.000 x + 1.000\n  R² = 1.000000"));
    // A negative intercept and a small slope.
    const Pairs w = Line(100, 1.0, 0.001, -2.5);
    // A 100 ms span keeps the scale at 1. The small slope shows with six decimals, and the
    // negative intercept is written as "- 2.500".
    EXPECT_EQ(RegressionLabelText(FitRegressionLine(P(w), 0, 100), 100.0),
              QString::fromUtf8("  y = 0.001000 x - 2.500\n  R² = 1.000000"));
}

TEST(RegressionTest, LabelIsInTheCLocale) {
    const Pairs v = Line(50, 10.0, 2.0, 1.0);
    const CRegressionFit fit = FitRegressionLine(P(v), 0, 50);
    ASSERT_TRUE(fit.bValid);
    CScopedCommaLocale comma;
    // The comma locale is in force for Qt, and for printf and the C++ streams
    // where the C library has such a locale.
    ASSERT_EQ(QLocale().toString(1.5, 'f', 1), QStringLiteral("1,5"));
    // Whether the C library also switched to a comma is only recorded as a property; it does not
    // decide the outcome of the test.
    RecordProperty("CLibraryCommaLocale", comma.CLibraryActive() ? "yes" : "no");
    const QString s = RegressionLabelText(fit, 5000.0);
    EXPECT_EQ(s, QString::fromUtf8("  y = 2000.000 x + 1.000\n  R² = 1.000000"));
    EXPECT_FALSE(s.contains(QLatin1Char(','))) << s.toStdString();
}

// The scale is 1 below 1000 and 1000 from 1000 up to 60000. Above 60000 it is 60000 up to 3600000,
// and above that it is 3600000. A span of 0 gives 1.
TEST(RegressionTest, SlopeScalingTable) {
    const struct {
        double dSpan, dScale;
    } kCases[] = {{999.0, 1.0},         {1000.0, 1000.0},       {60000.0, 1000.0}, {60001.0, 60000.0},
                  {3600000.0, 60000.0}, {3600001.0, 3600000.0}, {0.0, 1.0}};
    for (const auto& c : kCases)
        EXPECT_EQ(RegressionSlopeScale(c.dSpan), c.dScale) << c.dSpan;
}

TEST(RegressionTest, FewerThanTwoPointsAreNoFit) {
    const Pairs v = Line(10, 1.0, 1.0, 0.0);
    // A fit needs at least two points. A one-point range, an empty range, a reversed range and a
    // null array are all invalid.
    EXPECT_FALSE(FitRegressionLine(P(v), 3, 4).bValid);
    EXPECT_FALSE(FitRegressionLine(P(v), 5, 5).bValid);
    EXPECT_FALSE(FitRegressionLine(P(v), 6, 2).bValid);
    EXPECT_FALSE(FitRegressionLine(nullptr, 0, 5).bValid);
}

TEST(RegressionTest, FlatChannelAndEqualXGiveDefinedNumbers) {
    const Pairs flat = Line(20, 1.0, 0.0, 3.0);
    const CRegressionFit f = FitRegressionLine(P(flat), 0, 20);
    EXPECT_EQ(f.fSlope, 0.0f);
    EXPECT_EQ(f.dR2, 1.0);
    EXPECT_FALSE(RegressionLabelText(f, 5000.0).contains("nan"));
    // With every x equal, the slope is 0 and the intercept is the mean of y, which for 0 .. 9 is
    // 4.5. R² is then 0.
    Pairs sameX(10);
    for (int i = 0; i < 10; ++i)
        sameX[i] = {4.0f, static_cast<float>(i)};
    const CRegressionFit g = FitRegressionLine(P(sameX), 0, 10);
    EXPECT_EQ(g.fSlope, 0.0f);
    EXPECT_NEAR(g.fIntercept, 4.5f, 1e-6);
    EXPECT_EQ(g.dR2, 0.0);
    EXPECT_FALSE(RegressionLabelText(g, 5000.0).contains("inf"));
}

// One point per pixel counts from the plot's left edge at 50, so box 100 .. 200 gives points 50 ..
// 150. Reversed box edges are sorted first. The box is clamped to 50 .. 550 and the end is cut to
// the number of points. No box selects the whole plot.
TEST(RegressionTest, RegionIsCutToThePlotAndThePoints) {
    const struct {
        int b0, b1, nPoints;
        int nStart, nEnd, nLeft, nRight;
    } kCases[] = {
        {0, 0, 500, 0, 500, 50, 550},       // none: the whole plot
        {100, 200, 500, 50, 150, 100, 200}, // a box
        {300, 120, 500, 70, 250, 120, 300}, // reversed
        {-40, 9000, 500, 0, 500, 50, 550},  // outside the plot (from a file)
        {60, 550, 100, 10, 100, 60, 550},   // past the points
    };
    for (const auto& c : kCases) {
        const CPointRegion r = PlotRegion(c.b0, c.b1, 50, 550, c.nPoints);
        EXPECT_EQ(r.nStart, c.nStart);
        EXPECT_EQ(r.nEnd, c.nEnd);
        EXPECT_EQ(r.nBoxLeft, c.nLeft);
        EXPECT_EQ(r.nBoxRight, c.nRight);
    }
}

TEST(RegressionTest, ChannelPlanTable) {
    const struct {
        int w, nLine;
        std::array<int, 4> abOn;
        int nCombo, nSel;
    } kCases[] = {{1, 2, {1, 1, 0, 0}, 1, 1},
                  {2, 3, {0, 1, 1, 0}, 2, 2},
                  {3, 2, {0, 1, 1, 0}, 2, 3},
                  {4, 3, {0, 0, 1, 1}, 7, 4}};
    for (const auto& c : kCases) {
        const CRegressionChannelPlan p = RegressionChannelPlan(c.w);
        EXPECT_TRUE(p.bValid);
        EXPECT_EQ(p.nLineChannel, c.nLine);
        EXPECT_EQ(p.abChannelOn, c.abOn);
        EXPECT_EQ(p.nChannelCombo, c.nCombo);
        EXPECT_EQ(p.nSelected, c.nSel);
    }
    // Values 1 .. 4 give valid plans, while 0 and 5 are refused.
    EXPECT_FALSE(RegressionChannelPlan(0).bValid);
    EXPECT_FALSE(RegressionChannelPlan(5).bValid);
}

TEST(RegressionTest, LineValuesInTimeAndXYMode) {
    const Pairs v = Line(10, 2.0, 3.0, 1.0);
    const CRegressionFit fit = FitRegressionLine(P(v), 0, 10);
    std::vector<std::array<float, 2>> out(10);
    // The vector of pairs is viewed as a float[2] array so it can receive the line values.
    auto* pOut = reinterpret_cast<float(*)[2]>(out.data());
    // Given the pairs, the line is evaluated at each point's x: index 4 has x = 8, so 3 * 8 + 1 =
    // 25.
    RegressionLineValues(fit, P(v), 10, 0, 0, pOut);
    EXPECT_NEAR(out[4][1], 25.0f, 1e-4);
    // Without pairs, x is spread evenly from 0 to 100 over the 10 entries, so entry 5 has x = 50
    // and y = 151.
    RegressionLineValues(fit, nullptr, 10, 0.0, 100.0, pOut);
    EXPECT_NEAR(out[5][0], 50.0f, 1e-4);
    EXPECT_NEAR(out[5][1], 151.0f, 1e-3);
}

TEST(RegressionTest, XYPairsTakeEveryStoredSample) {
    // More than the 100,000 pairs the old table held: every one is fitted.
    constexpr int N = 150000;
    CSampleStore store(N);
    for (int k = 0; k < N; ++k) {
        store.SetSample(1, k, k % 4096);           // x
        store.SetSample(0, k, 2 * (k % 4096) + 1); // y = 2x + 1
    }
    CStoreMap map;
    // Channel 1 holds x and channel 0 holds y. The converter maps each stored value to itself.
    const CRegressionFit fit = FitRegressionXY(store, map, N, false, [](int, double d) { return d; });
    EXPECT_EQ(fit.nCount, N);
    EXPECT_NEAR(fit.fSlope, 2.0f, 1e-5);
    EXPECT_NEAR(fit.fIntercept, 1.0f, 1e-3);
    EXPECT_NEAR(fit.dR2, 1.0, 1e-9);
    // Own data: entries 1 .. N-1, the stored number / 1000 (here y = 2x + 0.001).
    const CRegressionFit own = FitRegressionXY(store, map, 5, true, {});
    EXPECT_EQ(own.nCount, 4);
    EXPECT_NEAR(own.fSlope, 2.0f, 1e-4);
    // Fewer than two samples: no fit.
    EXPECT_FALSE(FitRegressionXY(store, map, 1, false, [](int, double d) { return d; }).bValid);
}

// --- Statistics ---------------------------------------------------------------------

TEST(StatisticsTest, TextForOneTwoThreeFourVolts) {
    // The deviation divides by n: the squares 2.25, 0.25, 0.25 and 2.25 average 1.25. The time
    // difference is the last x minus the first, 30 ms.
    const Pairs v = {{0.0f, 1.0f}, {10.0f, 2.0f}, {20.0f, 3.0f}, {30.0f, 4.0f}};
    const CStatistics st = ComputeStatistics(P(v), 0, 4);
    ASSERT_TRUE(st.bValid);
    EXPECT_DOUBLE_EQ(st.dMean, 2.5);
    EXPECT_NEAR(st.dStdDev, std::sqrt(1.25), 1e-12);
    EXPECT_EQ(StatisticsText(st, "V", nullptr),
              "Mean: 2.500 V\nStd Dev: 1.118 V\nMax: 4.000 V, Min: 1.000 V\n- Time diff: 30.00 ms\n");
    const double a = 1.234;
    // Passing an acceleration appends it to the first line with two decimals; a null pointer
    // leaves it out.
    EXPECT_EQ(StatisticsText(st, "m/s", &a).section('\n', 0, 0),
              QString::fromUtf8("Mean: 2.500 m/s  a= 1.23m/s² "));
}

// A mean of magnitude up to 10 gets three decimals and a larger one gets two. Times below 100 ms
// show two decimals, times up to 999 ms show whole milliseconds, times from 1000 ms show seconds
// with two decimals and times from 100 s show whole seconds.
TEST(StatisticsTest, FormatBorders) {
    CStatistics st;
    st.bValid = true;
    const struct {
        double dMean, dTime;
        const char* szMean;
        const char* szTime;
    } kCases[] = {
        {10.0, 99.994, "Mean: 10.000 V", "- Time diff: 99.99 ms"}, // |mean| exactly 10: three decimals
        {-10.5, 100.0, "Mean: -10.50 V", "- Time diff: 100 ms"},
        {10.001, 999.4, "Mean: 10.00 V", "- Time diff: 999 ms"},
        {0.0, 1000.0, "Mean: 0.000 V", "- Time diff: 1.00 s"},
        {0.0, 99999.0, "Mean: 0.000 V", "- Time diff: 100.00 s"},
        {0.0, 100000.0, "Mean: 0.000 V", "- Time diff 100 s"}, // no colon from 100 s on
    };
    for (const auto& c : kCases) {
        st.dMean = c.dMean;
        st.dTimeDiffMs = c.dTime;
        const QStringList lines = StatisticsText(st, "V", nullptr).split('\n');
        EXPECT_EQ(lines[0], c.szMean);
        EXPECT_EQ(lines[3], c.szTime);
    }
}

TEST(StatisticsTest, FewerThanTwoPointsAreRefused) {
    const Pairs v = {{0.0f, 1.0f}, {1.0f, 2.0f}};
    // Both one-point ranges are refused; two points are the minimum.
    EXPECT_FALSE(ComputeStatistics(P(v), 0, 1).bValid);
    EXPECT_FALSE(ComputeStatistics(P(v), 1, 1).bValid);
    EXPECT_TRUE(ComputeStatistics(P(v), 0, 2).bValid);
}

TEST(StatisticsTest, DeviationOfASmallNoiseOnALargeLevel) {
    // 101.3 kPa with +-0.01 kPa alternating: the deviation is 0.01.
    Pairs v(10000);
    for (int i = 0; i < 10000; ++i)
        v[i] = {static_cast<float>(i), i % 2 ? 101.31f : 101.29f};
    const CStatistics st = ComputeStatistics(P(v), 0, 10000);
    EXPECT_NEAR(st.dStdDev, 0.01, 1e-5);
}

TEST(StatisticsTest, EndCapAndPhotogateAcceleration) {
    // An end of 900 with a start of 50 and 1000 points becomes 550, while 300 is kept.
    EXPECT_EQ(StatisticsEndCap(900, 50, 1000), 550);
    EXPECT_EQ(StatisticsEndCap(300, 50, 1000), 300);
    // Velocity rising 0.5 m/s per second (times in ms).
    const Pairs v = Line(50, 20.0, 0.0005, 1.0);
    double a = 0.0;
    ASSERT_TRUE(PhotogateAcceleration(P(v), 0, 50, a));
    EXPECT_NEAR(a, 0.5, 1e-4);
    EXPECT_FALSE(PhotogateAcceleration(P(v), 3, 4, a));
}
