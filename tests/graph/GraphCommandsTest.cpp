/*
 * Tests GraphCommands, the logic of the graph commands that runs without a view. It covers the
 * stretch cycle, entering and leaving the channel 1 versus channel 2 XY mode and choosing mouse
 * tools. It also covers marking a point by time or by value, the ordered steps of Clear and table
 * scrolling. The commands change a CGraphCommandState, which refers to the caller's range arrays
 * and counters, and they reach the view only through IGraphCommandSink. CFixture points the state
 * at its own arrays, so tests read results straight from them, and CSink records the calls.
 */
#include "graph/GraphCommands.h"

#include <vector>

#include <gtest/gtest.h>

using namespace GraphCommands;

namespace {
// The fake view always reports a visible Y extent of 1..3. It records only channel 0's Y range,
// counts derived-channel clears and derivative redos, and answers the leave-analysis question with
// bConfirm.
struct CSink : IGraphCommandSink {
    std::pair<double, double> extent{1.0, 3.0};
    int nDerivedCleared = 0, nRedo = 0;
    bool bConfirm = true;
    std::vector<std::pair<double, double>> axisY0;
    std::pair<double, double> CalcVisibleYExtent(int) override { return extent; }
    void SetYAxisVisibleRange(int ch, double a, double b) override {
        if (ch == 0) axisY0.push_back({a, b});
    }
    void ClearDerivedChannels() override { ++nDerivedCleared; }
    void RedoDerivative() override { ++nRedo; }
    bool ConfirmLeaveAnalysis() override { return bConfirm; }
};

struct CFixture {
    CGraphToolState tools;
    std::array<double, 4> adXMin{}, adXMax{10000, 10000, 10000, 10000}, adYMin{}, adYMax{5, 5, 5, 5};
    int nCur = 0, nCombo = 1, bXY = 0;
    // s is declared after the arrays and counters it refers to, so member order constructs them
    // first.
    CGraphCommandState s{tools, adXMin, adXMax, adYMin, adYMax, nCur, nCombo, bXY};
    CSink sink;
    CFixture() {
        s.afSensorRange = {std::pair{-10.f, 10.f}, std::pair{0.f, 50.f}, std::pair{0.f, 1.f},
                           std::pair{0.f, 1.f}};
        // Only channels 0 and 1 start on; channel 0's sensor range is -10..10.
        s.abChannelOn = {true, true, false, false};
        s.nDuration = 10;
    }
};
} // namespace

TEST(GraphCommands, StretchCyclesFullAutoscaleHalvesAndBack) {
    CFixture f;
    f.tools.m_nStretchStep = 0;
    const struct {
        double dMin, dMax;
        int nNextStep;
    } steps[] = {{-10, 10, 1}, {1, 3, 2}, {1, 2, 3}, {1, 1.5, 4}, {1, 1.25, 0}, {-10, 10, 1}};
    for (const auto& step : steps) {
        StretchGraph(f.s, f.sink);
        EXPECT_DOUBLE_EQ(f.adYMin[0], step.dMin);
        EXPECT_DOUBLE_EQ(f.adYMax[0], step.dMax);
        EXPECT_EQ(f.tools.m_nStretchStep, step.nNextStep);
        EXPECT_EQ(f.nCur, 0);
    }
    // During a capture the step repeats.
    f.s.bCapturing = true;
    StretchGraph(f.s, f.sink);
    EXPECT_EQ(f.tools.m_nStretchStep, 1);
}

TEST(GraphCommands, Chn1VsChn2RoundTripRestoresChannelsAndRanges) {
    CFixture f;
    f.s.abChannelOn = {true, true, true, false};
    f.nCur = 2;
    f.nCombo = 5;
    f.tools.m_nZoomLevel = 3;
    // Entering saves the three channel flags plus the off fourth, the combo value 5 and the
    // current channel 2 into m_anXYSaved. It saves the X range 0..10000 into m_afXYScale, resets
    // the zoom to -1 and makes channel 0 current.
    ASSERT_TRUE(EnterChn1VsChn2(f.s, f.sink));
    EXPECT_EQ(f.bXY, 1);
    EXPECT_EQ(f.nCur, 0);
    EXPECT_EQ(f.tools.m_nZoomLevel, -1);
    EXPECT_EQ(f.tools.m_anXYSaved, (std::array<int, 6>{1, 1, 1, 0, 5, 2}));
    EXPECT_EQ(f.tools.m_afXYScale, (std::array<float, 2>{0.f, 10000.f}));
    // The autoscale step ran: X follows channel 2's range.
    EXPECT_DOUBLE_EQ(f.adXMin[0], f.adYMin[1]);
    EXPECT_FALSE(EnterChn1VsChn2(f.s, f.sink)); // already in it

    // The channel flags are changed before leaving to show that Leave restores the saved ones.
    f.s.abChannelOn = {true, true, false, false};
    ASSERT_TRUE(LeaveChn1VsChn2(f.s, f.sink));
    EXPECT_EQ(f.bXY, 0);
    EXPECT_EQ(f.s.abChannelOn, (std::array<bool, 4>{true, true, true, false}));
    EXPECT_EQ(f.nCombo, 5);
    EXPECT_EQ(f.nCur, 2);
    // Leaving puts the saved X range back on every channel, down to the last one.
    EXPECT_DOUBLE_EQ(f.adXMax[3], 10000.0);
    EXPECT_EQ(f.tools.m_bLeavingXYMode, 0);

    // Channel 2 inactive: nothing.
    CFixture g;
    // With channel 2 (index 1) off, there is nothing to plot against, so Enter refuses and leaves
    // bXY unset.
    g.s.abChannelOn = {true, false, false, false};
    EXPECT_FALSE(EnterChn1VsChn2(g.s, g.sink));
    EXPECT_EQ(g.bXY, 0);
}

TEST(GraphCommands, DerivativesGoWithoutTheCapture) {
    CFixture f;
    ASSERT_TRUE(EnterChn1VsChn2(f.s, f.sink));
    // With a derivative shown, a stretch clears the derived channels and redoes the derivative
    // once each.
    f.s.bDerivativeShown = true;
    StretchGraph(f.s, f.sink);
    EXPECT_EQ(f.sink.nDerivedCleared, 1);
    EXPECT_EQ(f.sink.nRedo, 1);
    // Leaving with data analysis declined keeps everything.
    f.s.bDataAnalysis = true;
    f.sink.bConfirm = false;
    // A declined confirmation keeps XY mode. Leaving after it is accepted clears the derived
    // channels a second time.
    EXPECT_FALSE(LeaveChn1VsChn2(f.s, f.sink));
    EXPECT_EQ(f.bXY, 1);
    f.sink.bConfirm = true;
    EXPECT_TRUE(LeaveChn1VsChn2(f.s, f.sink));
    EXPECT_EQ(f.sink.nDerivedCleared, 2);
}

TEST(GraphCommands, ToolSelectorsAreRefusedWithAPointPlacedOrOwnData) {
    CGraphToolState st;
    CSink sink;
    // SelectZoomIn with false picks tool 1, while a true second argument makes SelectZoomOut
    // refuse.
    EXPECT_TRUE(SelectZoomIn(st, false));
    EXPECT_EQ(st.m_nMouseTool, 1);
    EXPECT_FALSE(SelectZoomOut(st, true));
    SelectMeasurement(st, 100, 1100, sink);
    // SelectMeasurement picked tool 5. With cursor mode 1, the zoom and move selectors refuse and
    // tool 5 stays.
    st.m_nCursorMode = 1;
    EXPECT_FALSE(SelectZoomIn(st, false));
    EXPECT_FALSE(SelectMove(st, false, sink));
    EXPECT_EQ(st.m_nMouseTool, 5);
    // With the second box flag set, SelectMeasurement clears the cursor mode and the flag and
    // stores the bounds 100 and 1100.
    st.m_bBoxSelect = {0, 1};
    SelectMeasurement(st, 100, 1100, sink);
    EXPECT_EQ(st.m_nCursorMode, 0);
    EXPECT_EQ(st.m_anBoxSelect, (std::array<int, 2>{100, 1100}));
    EXPECT_EQ(st.m_bBoxSelect[1], 0);
    // The first toggle sets tool 8 and the second returns to tool 0.
    ToggleToolFlag(st, st.m_bShowXYValues, 8);
    EXPECT_EQ(st.m_nMouseTool, 8);
    ToggleToolFlag(st, st.m_bShowXYValues, 8);
    EXPECT_EQ(st.m_nMouseTool, 0);
}

TEST(GraphCommands, MarkAPointByXClampsToTheLastPair) {
    auto sample = [](int i) { return i * 2.0; }; // 2 per sample at 10 samples/s
    const struct {
        double dSeconds;
        int nCount;
        std::optional<double> expected;
    } cases[] = {
        {0.0, 10, 0.0},         {0.25, 10, 5.0},
        {0.9, 10, 18.0},        {5.0, 10, 18.0}, // past the end: the last sample
        {0.5, 0, std::nullopt}, {0.5, 1, 0.0},
    };
    // 0.25 s at 10 samples per second is index 2.5, halfway between 4 and 6, so 5.0. 0.9 s is
    // index 9, giving 18. 5 s clamps to the last index 9, also 18. With no samples there is no
    // value, and a single sample gives its own value. The read list checks that no index at or
    // past the count is ever asked for.
    for (const auto& c : cases) {
        std::vector<int> read;
        const auto v = MarkValueAtTime(c.dSeconds, 10.0, c.nCount, [&](int i) {
            read.push_back(i);
            return sample(i);
        });
        EXPECT_EQ(v.has_value(), c.expected.has_value()) << c.dSeconds;
        if (v && c.expected) {
            EXPECT_NEAR(*v, *c.expected, 1e-9) << c.dSeconds;
        }
        for (int i : read)
            EXPECT_LT(i, c.nCount);
    }
}

TEST(GraphCommands, MarkAPointByY) {
    const double av[] = {0.0, 1.0, 1.0, 3.0, 2.0};
    auto sample = [&](int i) { return av[i]; };
    // The arguments are the value, the rate, a first and last index, and the sample count. Value
    // 2.5 is crossed between index 3 (3.0) and index 4 (2.0) at index 3.5. The expected 275 is
    // consistent with index 2.75, between 1.0 and 3.0, so the scan stops at the first crossing.
    // That is 2.75 / 10 × 1000, so the result is in thousandths of a second.
    EXPECT_NEAR(*MarkTimeAtValue(0.5, 10.0, 0, 4, 5, sample), 50.0, 1e-9);
    EXPECT_NEAR(*MarkTimeAtValue(1.0, 10.0, 1, 4, 5, sample), 100.0, 1e-9); // flat: the first sample's time
    EXPECT_NEAR(*MarkTimeAtValue(2.5, 10.0, 0, 4, 5, sample), 275.0, 1e-9);
    // 5.0 is never reached, and a last index past the sample count does not read beyond the three
    // samples.
    EXPECT_FALSE(MarkTimeAtValue(5.0, 10.0, 0, 4, 5, sample));
    EXPECT_FALSE(MarkTimeAtValue(2.5, 10.0, 0, 40, 3, sample)); // never past the samples
}

// Which steps Clear takes, in order; what the view does at each of them is
// checked through the view's own Clear command (tests/view).
TEST(GraphCommands, ClearStepsPromptAndEndState) {
    // Each case gives the Clear input, the answer to every question, the expected outcome and the
    // exact step sequence. For example, a regression with the answer false stops after leaving it,
    // yet with a measurement shown Clear goes on to a full clear.
    const struct {
        CClearInput in;
        bool bAnswer;
        EClearOutcome eOutcome;
        std::vector<EClearStep> steps;
        bool bBoxSelection = false;
    } cases[] = {
        {{.bLinearRegression = true}, false, STOPPED_AFTER_REGRESSION, {CLEAR_EXIT_REGRESSION}},
        {{.bLinearRegression = true, .bMeasureShown = true},
         false,
         CLEARED,
         {CLEAR_EXIT_REGRESSION, CLEAR_HIDE_MEASUREMENT, CLEAR_LAST_VALUES, CLEAR_STOP_GENERATOR,
          CLEAR_RESET_CAPTURE, CLEAR_REBUILD}},
        {{.bVelocityTime = true}, true, STOPPED_AFTER_VELOCITY, {CLEAR_EXIT_VELOCITY}},
        {{.bDataSaved = false}, true, SAVE_INSTEAD, {CLEAR_ASK_SAVE}},
        {{.bDataSaved = false},
         false,
         CLEARED,
         {CLEAR_ASK_SAVE, CLEAR_LAST_VALUES, CLEAR_STOP_GENERATOR, CLEAR_RESET_CAPTURE, CLEAR_REBUILD}},
        // Unsaved data: the question comes before anything shown goes, and
        // saving leaves everything as it was.
        {{.bMeasureShown = true, .bFirstDerivative = true, .bIntegration = true, .bDataSaved = false},
         true,
         SAVE_INSTEAD,
         {CLEAR_ASK_SAVE}},
        {{.bMeasureShown = true, .bFirstDerivative = true, .bDataSaved = false},
         false,
         CLEARED,
         {CLEAR_ASK_SAVE, CLEAR_HIDE_MEASUREMENT, CLEAR_FIRST_DERIVATIVE, CLEAR_LAST_VALUES, CLEAR_STOP_GENERATOR,
          CLEAR_RESET_CAPTURE, CLEAR_REBUILD}},
        // A Clear that only leaves the regression or the velocity display asks nothing.
        {{.bLinearRegression = true, .bDataSaved = false}, false, STOPPED_AFTER_REGRESSION, {CLEAR_EXIT_REGRESSION}},
        {{.bVelocityTime = true, .bDataSaved = false}, true, STOPPED_AFTER_VELOCITY, {CLEAR_EXIT_VELOCITY}},
        {{.bDataSaved = false, .bCapturing = true, .bSoundOn = true},
         true,
         CLEARED,
         {CLEAR_LAST_VALUES, CLEAR_RESET_CAPTURE, CLEAR_REBUILD}},
        {{.bMeasureShown = true, .bFirstDerivative = true, .bDataAnalysis = true},
         false,
         KEPT_ANALYSIS,
         {CLEAR_HIDE_MEASUREMENT, CLEAR_FIRST_DERIVATIVE, CLEAR_LAST_VALUES, CLEAR_ASK_LEAVE_ANALYSIS}},
        {{},
         false,
         CLEARED,
         {CLEAR_BOX_SELECTION, CLEAR_LAST_VALUES, CLEAR_STOP_GENERATOR, CLEAR_RESET_CAPTURE, CLEAR_REBUILD},
         true},
        // The velocity display goes on to the rest only with a box selection.
        {{.bVelocityTime = true},
         false,
         CLEARED,
         {CLEAR_EXIT_VELOCITY, CLEAR_BOX_SELECTION, CLEAR_LAST_VALUES, CLEAR_STOP_GENERATOR,
          CLEAR_RESET_CAPTURE, CLEAR_REBUILD},
         true},
        {{.bSecondDerivative = true, .bIntegration = true},
         false,
         CLEARED,
         {CLEAR_SECOND_DERIVATIVE, CLEAR_INTEGRATION, CLEAR_LAST_VALUES, CLEAR_STOP_GENERATOR,
          CLEAR_RESET_CAPTURE, CLEAR_REBUILD}},
    };
    for (const auto& c : cases) {
        CGraphToolState st;
        st.m_nMouseTool = 5;
        st.m_nCursorMode = 2;
        st.m_nZoomLevel = 4;
        st.m_nStretchStep = 3;
        // The second box flag is set only in the cases that test a box selection.
        st.m_bBoxSelect = {0, static_cast<BYTE>(c.bBoxSelection ? 1 : 0)};
        std::vector<EClearStep> steps;
        // The callback records each step and answers every question with the case's bAnswer.
        const EClearOutcome e = ClearLoggedGraph(st, c.in, [&](EClearStep s) {
            steps.push_back(s);
            return c.bAnswer;
        });
        EXPECT_EQ(e, c.eOutcome);
        EXPECT_EQ(steps, c.steps);
        if (c.bBoxSelection) {
            EXPECT_EQ(st.m_bBoxSelect, (std::array<BYTE, 2>{0, 0}));
        }
        // A full clear resets the mouse tool and cursor mode to 0, the zoom to -1 and the stretch
        // step to 1.
        if (e == CLEARED) {
            EXPECT_EQ(st.m_nMouseTool, 0);
            EXPECT_EQ(st.m_nCursorMode, 0);
            EXPECT_EQ(st.m_nZoomLevel, -1);
            EXPECT_EQ(st.m_nStretchStep, 1);
        }
    }
}

TEST(GraphCommands, TableScrolling) {
    EXPECT_EQ(ScrollUp(0), 0);
    // ScrollUp moves up one row and stops at 0.
    EXPECT_EQ(ScrollUp(5), 4);
    EXPECT_EQ(ScrollDown(3, 10, 1000), 4);
    // At 4 the table is already at its last row for these arguments, so ScrollDown stays there.
    EXPECT_EQ(ScrollDown(4, 10, 1000), 4);
    EXPECT_EQ(ScrollRight({0, 1}, {true, true, false, false}, 1), (std::array<int, 2>{0, 1}));
    // The pair of shown columns moves to the next channels that are on. Past the last, it wraps to
    // 0: with channels 0 to 2 on, {1, 2} becomes {2, 0}. With channel 1 off, {2, 3} becomes {3,
    // 0}.
    EXPECT_EQ(ScrollRight({0, 1}, {true, true, true, false}, 4), (std::array<int, 2>{1, 2}));
    EXPECT_EQ(ScrollRight({1, 2}, {true, true, true, false}, 4), (std::array<int, 2>{2, 0}));
    EXPECT_EQ(ScrollRight({2, 3}, {true, false, true, true}, 8), (std::array<int, 2>{3, 0}));
}
