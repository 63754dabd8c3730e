/*
 * Tests the analysis runners, which take an input record and a CAnalysisState. Each computes
 * statistics, a regression line over time or an integral, and sets state only when it succeeds.
 * Each outcome reports bRun (the action applied) and bOk (it succeeded), plus a message on
 * refusal. Point data are arrays of (x, y) float pairs, viewed through P.
 */
#include "analysis/AnalysisRuns.h"

#include "acquisition/SampleStore.h"
#include "analysis/StoreMap.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Pairs = std::vector<std::array<float, 2>>;
// Views the vector's storage as CPointPairs without copying, so the vector must outlive every use
// of the result.
CPointPairs P(const Pairs& v) {
    return reinterpret_cast<CPointPairs>(v.data());
}

} // namespace

TEST(AnalysisRunsTest, StatisticsOverTheBoxWithAPhotogateAcceleration) {
    // Plot 100 .. 600; 500 screen points; channel 1 volts, channel 2 a photogate velocity.
    Pairs volts(500), speed(500);
    for (int i = 0; i < 500; ++i) {
        volts[i] = {i * 10.0f, 1.0f + (i % 4)};
        // y rises 0.01 per 10 x units, i.e. 0.001 per ms, which the runner reports as 1 m/s².
        speed[i] = {i * 10.0f, 2.0f + 0.001f * i * 10.0f}; // 1 m/s² (time in ms)
    }
    CStatisticsInput in;
    in.abOn = {1, 1, 0, 0};
    in.anCodes = {1, SENSOR_EDGE_VELOCITY, 0, 0};
    in.apPairs = {P(volts), P(speed), nullptr, nullptr};
    in.nSelected = 0;
    // Box columns 100..104 against plot left 100 take points 0..3. Their volts 1, 2, 3, 4 give
    // mean 2.5, std dev sqrt(1.25) = 1.118 and a time diff of 3 × 10 = 30 ms.
    in.nBox0 = 100;
    in.nBox1 = 104;
    in.nPlotLeft = 100;
    in.nPlotRight = 600;
    in.nSeriesPoints = 1000;
    in.nXPointCount = 500;
    in.strUnit = "V";
    CAnalysisState st;
    const CStatisticsOutcome out = RunStatistics(st, in);
    ASSERT_TRUE(out.bOk);
    EXPECT_TRUE(out.bAcceleration);
    EXPECT_NEAR(out.dAcceleration, 1.0, 1e-3);
    EXPECT_EQ(out.strText, QString::fromUtf8("Mean: 2.500 V  a= 1.00m/s² \nStd Dev: 1.118 V\nMax: 4.000 V, "
                                             "Min: 1.000 V\n- Time diff: 30.00 ms\n"));
    // Success sets the statistics flag and records channel index 1, the velocity channel, as the
    // regression channel.
    EXPECT_EQ(st.m_abDifferentiation[DIFF_FLAG_STATISTICS], 1);
    EXPECT_EQ(st.m_nRegressionChannel, 1);

    // A one-column box: refused with a message, nothing set.
    CAnalysisState st2;
    // Columns 100..101 hold too few points: bRun is set but bOk is not, and st2 stays untouched.
    in.nBox1 = 101;
    const CStatisticsOutcome one = RunStatistics(st2, in);
    EXPECT_TRUE(one.bRun);
    EXPECT_FALSE(one.bOk);
    EXPECT_EQ(one.strMessage, AnalysisText::TooFewPointsForStatistics);
    EXPECT_EQ(st2.m_abDifferentiation[DIFF_FLAG_STATISTICS], 0);

    // No box: the whole plot, the end capped by the series' points.
    in.nBox0 = in.nBox1 = 0;
    // With no box the left edge is plot left 100, and the right edge 200 comes from nSeriesPoints,
    // not plot right 600.
    in.nSeriesPoints = 200;
    const CStatisticsOutcome all = RunStatistics(st2, in);
    EXPECT_EQ(all.nBoxLeft, 100);
    EXPECT_EQ(all.nBoxRight, 200);
    in.abOn = {0, 0, 0, 0};
    // With every channel off the runner does not run at all.
    EXPECT_FALSE(RunStatistics(st2, in).bRun);
}

TEST(AnalysisRunsTest, RegressionChannelFromAFileIsUsedOnceAndChecked) {
    CAnalysisState st;
    // The file's channel 3 is used once and the flag is cleared, so the next call takes its result
    // from the argument (1 gives 2).
    BYTE bFromFile = 1;
    st.m_nRegressionChannelFile = 3;
    EXPECT_EQ(RegressionSourceChannel(st, bFromFile, 0), 3);
    EXPECT_EQ(bFromFile, 0);
    EXPECT_EQ(RegressionSourceChannel(st, bFromFile, 1), 2);
    bFromFile = 1;
    // A file channel out of range is not used: the call falls back to 1 and stores it as the
    // regression channel.
    st.m_nRegressionChannelFile = 77; // from a crafted file
    EXPECT_EQ(RegressionSourceChannel(st, bFromFile, 0), 1);
    EXPECT_EQ(st.m_nRegressionChannel, 1);
}

TEST(AnalysisRunsTest, RegressionWritesTheLineOrRefuses) {
    Pairs v(100), line(100);
    // Every point lies exactly on one line, so R² must be 1.
    for (int i = 0; i < 100; ++i)
        v[i] = {i * 50.0f, 2.0f * i * 50.0f + 1.0f};
    auto* pLine = reinterpret_cast<float(*)[2]>(line.data());
    CAnalysisState st;
    const CRegressionOutcome out =
        RunRegressionTime(st, P(v), PlotRegion(0, 0, 10, 110, 100), 100, 5000.0, pLine);
    ASSERT_TRUE(out.bOk);
    EXPECT_EQ(st.m_bLinearRegression, 1);
    EXPECT_EQ(out.strLabel, QString::fromUtf8("  y = 2000.000 x + 1.000\n  R² = 1.000000"));
    EXPECT_NEAR(line[99][1], 2.0f * 99 * 50 + 1, 1e-2);
    CAnalysisState st2;
    const CRegressionOutcome none =
        RunRegressionTime(st2, P(v), PlotRegion(40, 41, 10, 110, 100), 100, 5000.0, pLine);
    EXPECT_FALSE(none.bOk);
    EXPECT_EQ(none.strMessage, AnalysisText::TooFewPointsForRegression);
    EXPECT_EQ(st2.m_bLinearRegression, 0);
}

TEST(AnalysisRunsTest, IntegrationSetsItsStateOnceAndRefusesASecond) {
    constexpr int N = 1000;
    CSampleStore store(N);
    for (int k = 0; k < N; ++k)
        store.SetSample(3, k, 4095);
    CIntegrationInput in;
    in.abOn = {0, 0, 0, 1};
    in.nSelected = 3;
    in.nFormulaKind = FORMULA_RANGE_SCALED;
    in.fMin = 0.0f;
    in.fMax = 5.0f;
    in.fSampleRate = 100.0f;
    in.dXMinMs = 0.0;
    in.dXMaxMs = 10000.0;
    in.nPlotLeft = 0;
    in.nPlotRight = 500;
    in.nSampleCount = N;
    in.strUnit = "V";
    CAnalysisState st;
    const CIntegrationOutcome out = RunIntegration(st, store, CStoreMap{}, in);
    ASSERT_TRUE(out.area.bOk);
    // The result goes to channel index 0, the first channel not on.
    EXPECT_EQ(out.nTarget, 0); // channel 4 selected, channel 1 free
    EXPECT_EQ(st.m_bIntegration, 1);
    EXPECT_EQ(st.m_nIntegrationChannel, 0);
    EXPECT_EQ(st.m_nIntegrationIndex, 3);
    // Each raw 4095 maps to 5.0 under the 0..5 range. 1000 samples at 100/s span 999 intervals, so
    // the area is 5 × 999 / 100 = 49.95.
    EXPECT_NEAR(st.m_fIntegrationArea, 5.0f * 999 / 100.0f, 1e-3);
    // Integration is already set in st, so a second run does not apply.
    EXPECT_FALSE(RunIntegration(st, store, CStoreMap{}, in).bRun);
    // A degenerate range: refused, no state set.
    CAnalysisState st2;
    // fMin and fMax both 0 give an empty range: bRun is set, the area fails and st2 gets no
    // integration state.
    in.fMax = 0.0f;
    const CIntegrationOutcome bad = RunIntegration(st2, store, CStoreMap{}, in);
    EXPECT_TRUE(bad.bRun);
    EXPECT_FALSE(bad.area.bOk);
    EXPECT_EQ(st2.m_bIntegration, 0);
}
