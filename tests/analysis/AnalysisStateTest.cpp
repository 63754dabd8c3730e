/*
 * Tests the bookkeeping of analysis mode in CAnalysisState. This covers the seven analysis names,
 * the counter that steps through derivatives, and the dispatch from list index to action. It also
 * covers decoding each derivative's variant from a file's flags, choosing which derivatives a
 * loaded file recomputes, the channel-combination code, and the SaveAnalysisState / ExitAnalysis
 * pair. Save records the channel state before analysis mode changes it. ExitAnalysis writes that
 * record back, clears the analysis flags and returns Y-axis ranges, bounding every saved value
 * because it may come from a file.
 */
#include "analysis/AnalysisState.h"

#include "resources/StringTable.h"

#include <gtest/gtest.h>

#include <limits>

TEST(AnalysisStateTest, TheListHasItsSevenTextsInOrder) {
    const char* kNames[] = {
        "Differentiation",        "Differentiation (Slow)", "Differentiation (Kinematics)",
        "Linear Regression",      "Speed (Rotary Motion)",  "Integration",
        "Instantaneous Frequency"};
    for (int i = 0; i < ANALYSIS_COUNT; ++i)
        EXPECT_EQ(AnalysisName(i), QString::fromUtf8(kNames[i])) << i;
    // Indexes outside 0..6 yield an empty name rather than failing.
    EXPECT_TRUE(AnalysisName(-1).isEmpty());
    EXPECT_TRUE(AnalysisName(7).isEmpty());
}

TEST(AnalysisStateTest, SteppersRunFirstThenSecondThenNothing) {
    CAnalysisState st;
    // The first call steps to First and the second to Second; after that nothing happens and the
    // count stays at 2.
    const EDiffStep kExpected[] = {EDiffStep::First, EDiffStep::Second, EDiffStep::None, EDiffStep::None};
    const int kCount[] = {1, 2, 2, 2};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(StepDifferentiation(st), kExpected[i]) << i;
        EXPECT_EQ(st.m_nAnalysisCount, kCount[i]) << i;
    }
}

TEST(AnalysisStateTest, SelectionDispatchesByIndex) {
    // Each row gives index, Ch1-vs-Ch2 mode, channel 1 on, sample rate, then the expected plan. In
    // these rows a median rebuild appears only in Ch1-vs-Ch2 mode, with a block of 20 at 1000/s
    // and 1 at 20/s or 50/s. The rate message shows at 20/s but not at 50/s.
    const struct {
        int nIndex;
        bool bXY, bCh1;
        float fRate;
        EAnalysisAction eAction;
        bool bMedian;
        int nBlock;
        bool bMessage;
    } kCases[] = {
        {0, false, true, 1000.0f, EAnalysisAction::Differentiation, false, 0, false},
        {1, false, false, 1000.0f, EAnalysisAction::None, false, 0, false}, // channel 1 inactive
        {2, true, false, 1000.0f, EAnalysisAction::Differentiation, true, 20, false},
        {0, true, true, 20.0f, EAnalysisAction::Differentiation, true, 1, true},
        {0, true, true, 50.0f, EAnalysisAction::Differentiation, true, 1, false},
        {3, false, true, 1000.0f, EAnalysisAction::LinearRegression, false, 0, false},
        {4, false, true, 1000.0f, EAnalysisAction::RotarySpeed, false, 0, false},
        {5, false, true, 1000.0f, EAnalysisAction::Integration, false, 0, false},
        {6, false, true, 1000.0f, EAnalysisAction::Frequency, false, 0, false},
        {-1, false, true, 1000.0f, EAnalysisAction::None, false, 0, false},
    };
    for (const auto& c : kCases) {
        CAnalysisState st;
        const CAnalysisSelectionPlan p = PlanAnalysisSelection(st, c.nIndex, c.bXY, c.bCh1, c.fRate);
        // The index is stored even when the plan is None, as for -1.
        EXPECT_EQ(st.m_nLastAnalysis, c.nIndex);
        EXPECT_EQ(p.eAction, c.eAction) << c.nIndex;
        EXPECT_EQ(p.bRebuildXYMedian, c.bMedian) << c.nIndex;
        EXPECT_EQ(p.nMedianBlock, c.nBlock) << c.nIndex;
        EXPECT_EQ(p.bRateMessage, c.bMessage) << c.nIndex;
        // Indexes 0..2 map one to one onto the EDiffVariant values.
        if (c.nIndex >= 0 && c.nIndex <= 2) {
            EXPECT_EQ(p.eVariant, static_cast<EDiffVariant>(c.nIndex));
        }
    }
}

TEST(AnalysisStateTest, FileFlagsNameTheVariantOfEachDerivative) {
    // Plain first derivative, then the slow second one: each keeps its own variant.
    std::array<BYTE, DIFF_FLAG_COUNT> f{};
    f[DIFF_FLAG_FIRST_PLAIN] = 1;
    f[DIFF_FLAG_SECOND_SLOW] = 1;
    f[DIFF_FLAG_SECOND_SHOWN] = 1;
    // The first and second variants are decoded from separate flags, so a plain first and a slow
    // second coexist.
    CDiffVariants v = VariantsFromFlags(f);
    EXPECT_EQ(v.eFirst, DIFF_PLAIN);
    EXPECT_EQ(v.eSecond, DIFF_SLOW);
    // With no variant flag set, both derivatives fall back to kinematics.
    v = VariantsFromFlags({});
    EXPECT_EQ(v.eFirst, DIFF_KINEMATICS);
    EXPECT_EQ(v.eSecond, DIFF_KINEMATICS);
}

TEST(AnalysisStateTest, ALoadedFileComputesAgainTheDerivativesItsChannelsHold) {
    // Flags [0] first shown, [4] second shown; codes 654 first and 655 second derivative.
    const struct {
        const char* pszWhat;
        bool bFirstFlag, bSecondFlag, bXY, bMedian1;
        std::array<int, CHANNEL_COUNT> anCodes;
        bool bFirst, bSecond;
    } kCases[] = {
        {"first on channel 2", true, false, false, false, {3, 654, 0, 0}, true, false},
        {"first flag, channel 2 a sensor", true, false, false, false, {3, 25, 0, 0}, false, false},
        {"first flag, channel 1 median", true, false, false, true, {3, 654, 0, 0}, false, false},
        {"second on channel 3", false, true, false, false, {3, 0, 655, 0}, true, true},
        {"second flag, channel 3 a sensor", false, true, false, false, {3, 654, 25, 0}, false, false},
        {"both flags, second not there", true, true, false, false, {3, 654, 25, 0}, true, false},
        {"Ch1 vs Ch2, first on channel 3", true, false, true, false, {3, 25, 654, 0}, true, false},
        {"Ch1 vs Ch2, channel 1 median", true, false, true, true, {3, 25, 654, 0}, true, false},
        {"Ch1 vs Ch2, first on channel 2 only", true, false, true, false, {3, 654, 0, 0}, false, false},
        {"no flags", false, false, false, false, {3, 654, 655, 0}, false, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWhat);
        std::array<BYTE, DIFF_FLAG_COUNT> f{};
        f[DIFF_FLAG_FIRST_SHOWN] = c.bFirstFlag;
        f[DIFF_FLAG_SECOND_SHOWN] = c.bSecondFlag;
        // The variant flags are the same in every row, so the variants read back Slow/Plain even
        // when nothing is recomputed.
        f[DIFF_FLAG_FIRST_SLOW] = 1;
        f[DIFF_FLAG_SECOND_PLAIN] = 1;
        const CLoadedDerivatives r = LoadedDerivatives(f, c.bXY, c.bMedian1, c.anCodes);
        EXPECT_EQ(r.bFirst, c.bFirst);
        EXPECT_EQ(r.bSecond, c.bSecond);
        EXPECT_EQ(r.variants.eFirst, DIFF_SLOW);
        EXPECT_EQ(r.variants.eSecond, DIFF_PLAIN);
    }
}

TEST(AnalysisStateTest, ChannelComboCodes) {
    const struct {
        std::array<int, 4> abOn;
        int nCode;
    } kCases[] = {{{0, 0, 0, 0}, -1}, {{0, 0, 1, 0}, 0}, {{1, 1, 0, 0}, 1}, {{0, 1, 1, 0}, 2},
                  {{1, 0, 1, 0}, 3},  {{1, 1, 1, 0}, 4}, {{1, 0, 0, 1}, 5}, {{0, 1, 0, 1}, 6},
                  {{0, 0, 1, 1}, 7},  {{1, 1, 0, 1}, 8}, {{1, 0, 1, 1}, 9}, {{0, 1, 1, 1}, 10},
                  {{1, 1, 1, 1}, 11}};
    for (const auto& c : kCases)
        EXPECT_EQ(ChannelComboCode(c.abOn), c.nCode);
}

namespace {

// Gives each channel a unit suffixed by its index and ranges widened by its index, so a value
// restored to the wrong channel shows up.
CAnalysisChannelState Channels(std::array<int, 4> abOn, int nCur, const char* szUnit, double dYMax) {
    CAnalysisChannelState s;
    s.abChannelOn = abOn;
    s.nChannelCombo = ChannelComboCode(abOn);
    s.nCurChannel = nCur;
    for (int i = 0; i < 4; ++i) {
        s.aChannelUnit[i].strUnit = QString::fromUtf8(szUnit) + QString::number(i);
        s.aChannelUnit[i].nSensorCode = static_cast<WORD>(100 + i);
        s.aChannelUnit[i].fMin = -1.0f - i;
        s.aChannelUnit[i].fMax = 1.0f + i;
        s.adYMin[i] = -dYMax - i;
        s.adYMax[i] = dYMax + i;
    }
    return s;
}

} // namespace

TEST(AnalysisStateTest, ExitRestoresTheStateBeforeTheFirstRegression) {
    CAnalysisState st;
    const CAnalysisChannelState before = Channels({1, 0, 0, 0}, 0, "V", 5.0);
    // First regression saves and enters the mode; the second saves nothing.
    SaveAnalysisState(st, before);
    st.m_bDataAnalysis = 1;
    st.m_bLinearRegression = 1;
    st.m_nRegressionLineChannel = 2;
    SaveAnalysisState(st, Channels({1, 1, 0, 0}, 1, "N", 9.0));

    CAnalysisChannelState cur = Channels({1, 1, 0, 0}, 1, "N", 9.0);
    // With separate Y axes on, each axis gets its own saved maximum back.
    const CYAxisRanges axes = ExitAnalysis(st, cur, true);
    EXPECT_EQ(st.m_bDataAnalysis, 0);
    EXPECT_EQ(st.m_bLinearRegression, 0);
    EXPECT_EQ(st.m_nRegressionLineChannel, 0);
    EXPECT_EQ(cur.abChannelOn, before.abChannelOn);
    EXPECT_EQ(cur.nChannelCombo, before.nChannelCombo);
    // The saved current channel 0 replaces the 1 that was current in the mode.
    EXPECT_EQ(cur.nCurChannel, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(cur.aChannelUnit[i].strUnit, before.aChannelUnit[i].strUnit);
        EXPECT_EQ(cur.aChannelUnit[i].nSensorCode, before.aChannelUnit[i].nSensorCode);
        EXPECT_EQ(cur.aChannelUnit[i].fMin, before.aChannelUnit[i].fMin);
        EXPECT_EQ(cur.aChannelUnit[i].fMax, before.aChannelUnit[i].fMax);
        EXPECT_EQ(cur.adYMax[i], before.adYMax[i]);
        EXPECT_EQ(axes.adMax[i], before.adYMax[i]); // separate Y axes: each its own
    }
}

TEST(AnalysisStateTest, ExitWithoutSeparateYGivesEveryAxisTheSelectedRange) {
    CAnalysisState st;
    // The saved current channel is index 2 with ±(5 + 2) = ±7. Without separate Y axes every axis
    // takes that range, even channels saved with other ranges.
    SaveAnalysisState(st, Channels({1, 0, 1, 0}, 2, "V", 5.0));
    CAnalysisChannelState cur = Channels({1, 1, 1, 0}, 0, "V", 1.0);
    const CYAxisRanges axes = ExitAnalysis(st, cur, false);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(axes.adMin[i], -7.0);
        EXPECT_EQ(axes.adMax[i], 7.0);
    }
}

TEST(AnalysisStateTest, RotarySavesAgainEvenInTheMode) {
    CAnalysisState st;
    st.m_bDataAnalysis = 1;
    // The extra true argument saves even inside the mode, overwriting what was saved before.
    SaveAnalysisState(st, Channels({0, 0, 0, 1}, 3, "V", 5.0), true);
    EXPECT_EQ(st.m_nSavedCurChannel, 3);
}

TEST(AnalysisStateTest, ExitRangeChecksSavedIndexesFromAFile) {
    CAnalysisState st;
    // The on flags 7 and -3 read back as 1, so the active set is {0, 1, 1, 0}.
    st.m_anSavedChannelOn = {0, 7, -3, 0}; // not 0/1
    st.m_nSavedChannelCombo = 99;
    st.m_nSavedCurChannel = 12345;
    st.m_nRegressionLineChannel = -8;
    st.m_adSavedYMin[0] = std::numeric_limits<double>::quiet_NaN();
    st.m_afSavedRange[0] = {0.0f, 5.0f};
    st.m_szSavedUnit[1] = QStringLiteral("averyveryverylongunit");
    st.m_nIntegrationIndex = 40;
    st.m_aPhotogateEvents[0].nCount = 5000;
    CAnalysisChannelState cur;
    const CYAxisRanges axes = ExitAnalysis(st, cur, false);
    EXPECT_EQ(cur.abChannelOn, (std::array<int, 4>{0, 1, 1, 0}));
    // The stored combo 99 is discarded and recomputed from the active set.
    EXPECT_EQ(cur.nChannelCombo, 2); // recomputed from the active flags
    // 12345 is out of range, so the current channel becomes the first active one, index 1.
    EXPECT_EQ(cur.nCurChannel, 1);   // the first active channel
    // A NaN saved minimum is replaced by 0.0.
    EXPECT_EQ(cur.adYMin[0], 0.0);
    // The saved unit is cut to 9 characters when restored.
    EXPECT_EQ(cur.aChannelUnit[1].strUnit.size(), 9);
    // Without separate Y axes every axis takes the range of the current channel, index 1.
    EXPECT_EQ(axes.adMin[0], cur.adYMin[1]);
    // An integration index of 40 is out of range and is reset to 0, and an event count of 5000 is
    // capped at MAX_EVENTS.
    EXPECT_EQ(st.m_nIntegrationIndex, 0);
    EXPECT_EQ(st.m_aPhotogateEvents[0].nCount, CPhotogateEvents::MAX_EVENTS);
}
