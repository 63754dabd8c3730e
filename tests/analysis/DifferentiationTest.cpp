#include "analysis/Differentiation.h"

#include "sensors/SensorCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(DifferentiationTest, FitsOverAWindow) {
    // y = 3 + 2 k on abscissas k x 0.5: slope 4 (per second), intercept 3.
    std::vector<double> v(20);
    for (int k = 0; k < 20; ++k)
        v[k] = 3.0 + 2.0 * k;
    const struct {
        int nStart, nEnd;
        float fSlope, fIntercept;
    } kCases[] = {
        {0, 4, 4.0f, 3.0f}, {5, 15, 4.0f, 3.0f}, {7, 8, 4.0f, 3.0f}, {6, 6, 0.0f, 0.0f}, {9, 3, 0.0f, 0.0f}};
    for (const auto& c : kCases) {
        float fIntercept = -1, fSlope = -1;
        FitLineUniformStep(0.5f, v.data(), c.nStart, c.nEnd, fIntercept, fSlope);
        EXPECT_NEAR(fSlope, c.fSlope, 1e-4) << c.nStart;
        EXPECT_NEAR(fIntercept, c.fIntercept, 1e-3) << c.nStart;
    }
    // Pairs: y = 1 - 3 x; every x equal gives no slope.
    std::vector<double> x = {0, 1, 2, 3, 4}, y = {1, -2, -5, -8, -11}, same = {2, 2, 2, 2, 2};
    float a, b;
    FitLinePairs(y.data(), x.data(), 0, 4, a, b);
    EXPECT_NEAR(b, -3.0f, 1e-5);
    EXPECT_NEAR(a, 1.0f, 1e-5);
    FitLinePairs(y.data(), same.data(), 0, 4, a, b);
    EXPECT_EQ(b, 0.0f);
    EXPECT_TRUE(std::isfinite(a));
}

TEST(DifferentiationTest, MovingSlopeOfAStraightLineIsItsSlopeEverywhere) {
    // Rising by 1 per value at 0.02 s: 50 everywhere, ends included; for every window.
    for (int nWindow : {2, 3, 5, 11, 21}) {
        std::vector<double> v(40);
        for (int k = 0; k < 40; ++k)
            v[k] = k;
        MovingSlope(0.02f, v.data(), v.data(), 40, nWindow); // in place
        for (int k = 0; k < 40; ++k) {
            if (nWindow % 2 == 0 && k == 0)
                EXPECT_EQ(v[k], 0.0) << "window " << nWindow; // a one-value window
            else
                EXPECT_NEAR(v[k], 50.0, 1e-3) << "window " << nWindow << " at " << k;
        }
    }
}

TEST(DifferentiationTest, MovingSlopeXYOfALine) {
    std::vector<double> x(30), y(30), out(30, -1);
    for (int k = 0; k < 30; ++k) {
        x[k] = 0.5 * k;
        y[k] = 2.0 - 4.0 * x[k];
    }
    MovingSlopeXY(y.data(), x.data(), out.data(), 30, 21);
    for (double d : out)
        EXPECT_NEAR(d, -4.0, 1e-4);
}

TEST(DifferentiationTest, WindowsOfTheVariants) {
    const struct {
        EDiffVariant v;
        bool bSecond, bXY;
        int nWindow;
    } kCases[] = {{DIFF_PLAIN, false, false, 5},      {DIFF_PLAIN, false, true, 21},
                  {DIFF_PLAIN, true, false, 5},       {DIFF_SLOW, false, false, 11},
                  {DIFF_SLOW, false, true, 11},       {DIFF_SLOW, true, false, 11},
                  {DIFF_KINEMATICS, false, false, 3}, {DIFF_KINEMATICS, false, true, 3},
                  {DIFF_KINEMATICS, true, false, 2}};
    for (const auto& c : kCases)
        EXPECT_EQ(DifferentiationWindow(c.v, c.bSecond, c.bXY), c.nWindow);
}

TEST(DifferentiationTest, UnitsAreBuiltWithoutALimit) {
    EXPECT_EQ(FirstDerivativeUnit("m"), "m /s");
    EXPECT_EQ(SecondDerivativeUnit("m"), QString::fromUtf8("m /s²"));
    EXPECT_EQ(FirstDerivativeUnitXY("N", "m"), "N / m");
    // Two long units: nothing is cut or overrun here; the record and file cut where they must.
    EXPECT_EQ(FirstDerivativeUnitXY("Gauss", "kPa-long"), "Gauss / kPa-long");
    CChannelUnitInfo u;
    u.SetUnit(FirstDerivativeUnitXY("Gauss", "kPa-long"));
    EXPECT_EQ(u.strUnit, "Gauss / k");
}

TEST(DifferentiationTest, KinematicsRangeRule) {
    const struct {
        EDiffVariant v;
        double dMax;
        double dLo, dHi;
    } kCases[] = {{DIFF_KINEMATICS, 8.5, -230, 90},
                  {DIFF_KINEMATICS, 8.0, -1, 8.0},
                  {DIFF_PLAIN, 8.5, -1, 8.5},
                  {DIFF_SLOW, 100, -1, 100}};
    for (const auto& c : kCases) {
        const auto r = SecondDerivativeRange(c.v, -1.0, c.dMax);
        EXPECT_EQ(r.first, c.dLo);
        EXPECT_EQ(r.second, c.dHi);
    }
}

TEST(DifferentiationTest, DisplayStepIsTheRealSpacingOfTheDisplayValues) {
    const struct {
        float fRate;
        int nBlock;
        double dStep;
    } kCases[] = {
        {1000.0f, 20, 0.02},      // median of five blocks of 4
        {10000.0f, 200, 0.02},    // blocks of 40
        {300.0f, 6, 5.0 / 300.0}, // blocks of 1: five samples per value
        {20.0f, 1, 1.0 / 20.0},   // below 50/s every sample is kept
        {100.0f, 2, 40.0 / 100.0} // decimation by 2 x 20
    };
    for (const auto& c : kCases)
        EXPECT_NEAR(DisplayValueStep(c.fRate, c.nBlock), c.dStep, 1e-12) << c.fRate;
}

namespace {

struct CDisplay {
    std::vector<std::vector<double>> a =
        std::vector<std::vector<double>>(4, std::vector<double>(DISPLAY_VALUE_COUNT));
    CDerivativeInput Input(EDiffVariant v, bool bXY, int n, double dStep) {
        CDerivativeInput in;
        in.eVariant = v;
        in.bXYMode = bXY;
        for (int i = 0; i < 4; ++i)
            in.apDisplay[i] = a[i].data();
        in.nCount = n;
        in.dStep = dStep;
        in.fSampleRate = 1000.0f;
        in.strUnit1 = "m";
        in.strUnit2 = "s";
        return in;
    }
};

} // namespace

TEST(DifferentiationTest, FirstAndSecondDerivativeOfAParabola) {
    // x = t² at 20 samples/s, every sample kept: v = 2t, a = 2.
    CDisplay d;
    const double dStep = DisplayValueStep(20.0f, 1);
    for (int k = 0; k < 200; ++k)
        d.a[0][k] = (k * dStep) * (k * dStep);
    CAnalysisState st;
    const CDerivativeResult r1 = FirstDerivative(st, d.Input(DIFF_PLAIN, false, 200, dStep));
    EXPECT_EQ(r1.nTarget, 1);
    EXPECT_EQ(r1.nChannelCombo, 1);
    EXPECT_EQ(r1.nCurChannel, 1);
    EXPECT_EQ(r1.nSensorCode, SENSOR_FIRST_DERIVATIVE);
    EXPECT_EQ(r1.strUnit, "m /s");
    EXPECT_EQ(r1.strTitle, " First Differentiation");
    EXPECT_NEAR(d.a[1][100], 2.0 * 100 * dStep, 1e-3);
    const CDerivativeResult r2 = SecondDerivative(st, d.Input(DIFF_PLAIN, false, 200, dStep));
    EXPECT_EQ(r2.nTarget, 2);
    EXPECT_EQ(r2.nSwitchOff, 1);
    EXPECT_EQ(r2.nChannelCombo, 3);
    EXPECT_EQ(r2.nSensorCode, SENSOR_SECOND_DERIVATIVE);
    EXPECT_EQ(r2.strUnit, QString::fromUtf8("m /s²"));
    EXPECT_EQ(r2.strTitle, " Second Differentiation");
    EXPECT_NEAR(d.a[2][100], 2.0, 1e-2);
}

TEST(DifferentiationTest, KinematicsSecondDerivativeIsZeroAtIndexZero) {
    CDisplay d;
    for (int k = 0; k < 50; ++k)
        d.a[1][k] = 3.0 * k;
    CAnalysisState st;
    SecondDerivative(st, d.Input(DIFF_KINEMATICS, false, 50, 0.02));
    EXPECT_EQ(d.a[2][0], 0.0);
    EXPECT_NEAR(d.a[2][1], 150.0, 1e-3);
}

TEST(DifferentiationTest, FlagsOfTheSixRoutines) {
    // [0] [1] [2] [4] [5] [6] [7] [8]; -1 = unchanged (starts at 9).
    const struct {
        EDiffVariant v;
        bool bSecond;
        int an[8];
    } kCases[] = {
        {DIFF_PLAIN, false, {1, 0, 9, 9, 0, 9, 1, 9}},      {DIFF_SLOW, false, {1, 0, 9, 9, 1, 9, 0, 9}},
        {DIFF_KINEMATICS, false, {1, 1, 9, 9, 0, 9, 0, 9}}, {DIFF_PLAIN, true, {0, 9, 0, 1, 9, 0, 9, 1}},
        {DIFF_SLOW, true, {0, 9, 0, 1, 9, 1, 9, 0}},        {DIFF_KINEMATICS, true, {0, 9, 1, 1, 9, 0, 9, 0}},
    };
    const int kIdx[8] = {0, 1, 2, 4, 5, 6, 7, 8};
    for (const auto& c : kCases) {
        CAnalysisState st;
        st.m_abDifferentiation.fill(9);
        SetDifferentiationFlags(st, c.v, c.bSecond);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(st.m_abDifferentiation[kIdx[i]], c.an[i]) << c.v << c.bSecond << i;
        EXPECT_EQ(st.m_abDifferentiation[3], 9); // the statistics flag is not theirs
    }
}

TEST(DifferentiationTest, XYFirstDerivativeAndNoSecond) {
    CDisplay d;
    for (int k = 0; k < 100; ++k) {
        d.a[1][k] = 0.1 * k;
        d.a[0][k] = 5.0 * d.a[1][k];
    }
    CAnalysisState st;
    const CDerivativeResult r1 = FirstDerivative(st, d.Input(DIFF_PLAIN, true, 100, 0.02));
    EXPECT_EQ(r1.nTarget, 2);
    EXPECT_EQ(r1.nChannelCombo, 4);
    EXPECT_EQ(r1.strUnit, "m / s");
    EXPECT_NEAR(d.a[2][50], 5.0, 1e-4);
    // A second step in Ch1 vs Ch2 changes nothing, not even the flags a file keeps.
    const auto flags = st.m_abDifferentiation;
    const double dBefore = d.a[2][50];
    const CDerivativeResult r2 = SecondDerivative(st, d.Input(DIFF_SLOW, true, 100, 0.02));
    EXPECT_EQ(r2.nTarget, -1);
    EXPECT_FALSE(r2.bComputed);
    EXPECT_EQ(st.m_abDifferentiation, flags);
    EXPECT_EQ(d.a[2][50], dBefore);
    EXPECT_EQ(VariantsFromFlags(st.m_abDifferentiation).eFirst, DIFF_PLAIN);
}

TEST(DifferentiationTest, NoDisplayValuesWriteNothing) {
    CDisplay d;
    d.a[1][0] = 7.0;
    CAnalysisState st;
    const CDerivativeResult r = FirstDerivative(st, d.Input(DIFF_PLAIN, false, 0, 0.02));
    EXPECT_FALSE(r.bComputed);
    EXPECT_EQ(d.a[1][0], 7.0);
}

TEST(DifferentiationTest, ReplaceSpanByFittedLineBlendsInsideAndSetsTheEnds) {
    // Span of 9 values, not centred: line from 0 growing by slope x 0.02.
    std::vector<double> v(20, 0.0);
    for (int k = 0; k < 20; ++k)
        v[k] = k; // slope 50 per 0.02 s: the line grows by 1 per value
    ReplaceSpanByFittedLine(v.data(), 20, 4, 12, false);
    for (int t = 0; t < 9; ++t) {
        const double dLine = t;
        const double dExpected = (t <= 2 || t >= 7) ? dLine : (4 + t + dLine) / 2.0;
        EXPECT_NEAR(v[4 + t], dExpected, 1e-3) << t;
    }
    // Centred and six values or fewer: nothing.
    std::vector<double> w = {1, 2, 3, 4, 5, 6, 7, 8};
    const auto wBefore = w;
    ReplaceSpanByFittedLine(w.data(), 8, 1, 6, true);
    EXPECT_EQ(w, wBefore);
    // Out-of-range spans are refused.
    ReplaceSpanByFittedLine(w.data(), 8, -1, 5, false);
    ReplaceSpanByFittedLine(w.data(), 8, 2, 8, false);
    EXPECT_EQ(w, wBefore);
}

TEST(DifferentiationTest, SpikeCleanUpLeavesAQuietSignalAlone) {
    std::vector<double> v(100, 0.1);
    const auto before = v;
    SmoothDerivativeSpikes(v.data(), 100, 1000.0f, false);
    EXPECT_EQ(v, before);
    // Too few values: nothing.
    std::vector<double> s = {0, 5, 0, 0, 0, 0, 0, 0};
    const auto sBefore = s;
    SmoothDerivativeSpikes(s.data(), 8, 1000.0f, false);
    EXPECT_EQ(s, sBefore);
}

TEST(DifferentiationTest, SpikeCleanUpSmoothsTheRiseBeforeAPeak) {
    // A ramp up to a peak at 10, then a valley: the run-start treatment
    // replaces the values from the run start by a fitted line.
    std::vector<double> v(40, 0.0);
    for (int k = 1; k <= 10; ++k)
        v[k] = 0.3 * k;
    v[11] = 1.0;
    v[12] = 0.5; // valley at k + 2 of the peak at 10
    v[13] = 0.9;
    SmoothDerivativeSpikes(v.data(), 40, 1000.0f, false);
    // The run starts at index 1 (the scan stops there); its first values follow the line from 0.
    EXPECT_NEAR(v[1], 0.0, 1e-6);
    EXPECT_NEAR(v[2], 0.3, 1e-3);
    for (double d : v)
        EXPECT_TRUE(std::isfinite(d));
}
