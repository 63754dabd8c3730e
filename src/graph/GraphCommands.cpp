/*
 * Carries out the graph commands as free functions. Each one changes the view's ranges and tool
 * state in place, through the references in CGraphCommandState, and reaches axes, series, analyses
 * and dialogs only through IGraphCommandSink. The Zoom In, Zoom Out and Move selectors share one
 * refusal rule. StretchGraph moves m_nStretchStep on by one each call and applies one step per
 * channel through StretchChannel. EnterChn1VsChn2 stores the channel flags, combo and selected
 * channel in m_anXYSaved, and LeaveChn1VsChn2 reads them back, so its restore only means something
 * after an entry. ClearLoggedGraph hands each step to a callback and branches on the answers,
 * while the Mark a Point functions read samples only through fnSample and change no state.
 */
#include "graph/GraphCommands.h"

#include "graph/MouseTools.h"

#include <algorithm>
#include <cmath>

namespace GraphCommands {

namespace {

// True means refuse: hand-entered data are plotted or a measurement point is already placed.
bool ToolRefused(const CGraphToolState& st, bool bOwnDataPlotted) {
    return bOwnDataPlotted || MeasurePointPlaced(st);
}

// Turns zoom off, sets the zoom level to -1 and selects no tool with cursor mode 0; both entering
// and leaving Ch1-vs-Ch2 mode use it.
void ResetZoomAndTools(CGraphToolState& st) {
    st.m_bZoomActive = 0;
    st.m_nZoomLevel = -1;
    st.m_nMouseTool = TOOL_NONE;
    st.m_nCursorMode = 0;
}

/// One channel of a Stretch step (s = 0 full range, 1 autoscale, more: halve).
void StretchChannel(CGraphCommandState& s, IGraphCommandSink& sink, int ch, int nStep) {
    // Each call overwrites the selected channel, so StretchGraph restores it or sets it to 0
    // afterwards.
    s.nCurChannel = ch;
    if (nStep == 0) {
        s.adYMin[ch] = s.afSensorRange[ch].first;
        s.adYMax[ch] = s.afSensorRange[ch].second;
    } else if (nStep == 1) {
        // With a shared Y axis every channel takes this extent, so the last channel stretched
        // decides the limits of all of them.
        const auto [dMin, dMax] = sink.CalcVisibleYExtent(ch);
        if (s.bSeparateY) {
            s.adYMin[ch] = dMin;
            s.adYMax[ch] = dMax;
        } else {
            s.adYMin.fill(dMin);
            s.adYMax.fill(dMax);
        }
    } else {
        // Steps 2 and above halve the span from the current limits and keep the minimum: 0..10
        // becomes 0..5, then 0..2.5 and 0..1.25 over steps 2, 3 and 4.
        s.adYMax[ch] = s.adYMin[ch] + (s.adYMax[ch] - s.adYMin[ch]) * 0.5;
    }
    // A shared Y axis gives every axis this channel's range.
    if (s.bSeparateY) {
        sink.SetYAxisVisibleRange(ch, s.adYMin[ch], s.adYMax[ch]);
    } else {
        for (int a = 0; a < CHANNEL_COUNT; ++a)
            sink.SetYAxisVisibleRange(a, s.adYMin[ch], s.adYMax[ch]);
    }
    // Every active channel is marked zoomed, including channels this call did not change.
    for (int c = 0; c < CHANNEL_COUNT; ++c)
        if (s.abChannelOn[c]) s.tools.m_abZoomState[c] = 1;
    sink.RebuildSeries();
    sink.SetRedrawAll();
    sink.Invalidate();
}

} // namespace

bool MeasurePointPlaced(const CGraphToolState& st) {
    return st.m_nMouseTool == TOOL_MEASURE && st.m_nCursorMode != 0;
}

bool SelectZoomIn(CGraphToolState& st, bool bOwnDataPlotted) {
    if (ToolRefused(st, bOwnDataPlotted)) return false;
    st.m_nMouseTool = TOOL_ZOOM_IN;
    return true;
}

bool SelectZoomOut(CGraphToolState& st, bool bOwnDataPlotted) {
    if (ToolRefused(st, bOwnDataPlotted)) return false;
    st.m_nMouseTool = TOOL_ZOOM_OUT;
    return true;
}

bool SelectMove(CGraphToolState& st, bool bOwnDataPlotted, IGraphCommandSink& sink) {
    if (ToolRefused(st, bOwnDataPlotted)) return false;
    sink.HideMeasureLabel();
    st.m_nMouseTool = TOOL_MOVE;
    sink.ClearAxisHighlights();
    sink.Invalidate();
    return true;
}

void SelectMeasurement(CGraphToolState& st, int nPlotLeft, int nPlotRight, IGraphCommandSink& sink) {
    sink.HideMeasureLabel();
    st.m_bHideMeasureMarks = 1;
    st.m_nCursorMode = 0;
    st.m_nMouseTool = TOOL_MEASURE;
    if (st.m_bBoxSelect[1]) {
        st.m_anBoxSelect = {nPlotLeft, nPlotRight};
        st.m_bBoxSelect = {0, 0};
    }
    sink.Invalidate();
}

void ToggleToolFlag(CGraphToolState& st, BYTE& bFlag, int nTool) {
    bFlag = bFlag ? 0 : 1;
    st.m_nMouseTool = bFlag ? nTool : TOOL_NONE;
}

void StretchGraph(CGraphCommandState& s, IGraphCommandSink& sink) {
    // Taken by reference so that advancing the step writes back into the tool state.
    int& nStep = s.tools.m_nStretchStep;
    if (!s.bXYMode) {
        // The selected channel is stretched last, so with a shared axis its extent is the one left
        // on every axis. The value is saved because each StretchChannel call overwrites
        // nCurChannel.
        const int nSelected = s.nCurChannel;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (s.abChannelOn[ch] && ch != nSelected) StretchChannel(s, sink, ch, nStep);
        if (nSelected >= 0 && nSelected < CHANNEL_COUNT && s.abChannelOn[nSelected])
            StretchChannel(s, sink, nSelected, nStep);
        s.nCurChannel = nSelected;
        // The cycle runs 0, 1, 2, 3, 4 and back to 0. While capturing the step stays put, so
        // repeated Stretch repeats the same step.
        if (!s.bCapturing) nStep = nStep >= 4 ? 0 : nStep + 1;
        return;
    }
    // Ch1 vs Ch2: a derivative goes first (only the derived channels) and is
    // computed again afterwards.
    const bool bRedo = s.bDerivativeShown;
    if (bRedo) sink.ClearDerivedChannels();
    // X-Y mode uses only steps 0 and 1, and a stored step of 2 or more acts as autoscale.
    const int nXYStep = std::min(nStep, 1);
    // Index 1 is the X quantity. Its range is stretched first and copied to the X axis below, and
    // channel 0 stays on Y.
    StretchChannel(s, sink, 1, nXYStep);
    StretchChannel(s, sink, 0, nXYStep);
    sink.SetXAxisVisibleRange(s.adYMin[1], s.adYMax[1]);
    s.adXMin.fill(s.adYMin[1]);
    s.adXMax.fill(s.adYMax[1]);
    sink.RebuildSeries();
    sink.Invalidate();
    // In X-Y mode the step only toggles between 0 and 1, even while capturing.
    nStep = nStep >= 1 ? 0 : nStep + 1;
    s.nCurChannel = 0;
    if (bRedo) sink.RedoDerivative();
}

bool EnterChn1VsChn2(CGraphCommandState& s, IGraphCommandSink& sink) {
    // Nothing changes and false is returned unless both of the first two channels are on and the
    // mode is not already active.
    if (s.bXYMode || !s.abChannelOn[0] || !s.abChannelOn[1]) return false;
    s.bXYMode = 1;
    // The on flags fill the first slots, and slots 4 and 5 hold the channel combo and the selected
    // channel; LeaveChn1VsChn2 reads all of them back.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        s.tools.m_anXYSaved[ch] = s.abChannelOn[ch] ? 1 : 0;
    s.tools.m_anXYSaved[4] = s.nChannelCombo;
    s.tools.m_anXYSaved[5] = s.nCurChannel;
    s.nCurChannel = 0;
    s.adYMin[0] = s.afSensorRange[0].first;
    s.adYMax[0] = s.afSensorRange[0].second;
    sink.SetYAxisVisibleRange(0, s.adYMin[0], s.adYMax[0]);
    // Keeps channel 0's X range as floats before the X limits are overwritten with channel 1's
    // sensor range.
    s.tools.m_afXYScale = {static_cast<float>(s.adXMin[0]), static_cast<float>(s.adXMax[0])};
    const double dXMin = s.afSensorRange[1].first, dXMax = s.afSensorRange[1].second;
    sink.SetXAxisVisibleRange(dXMin, dXMax);
    s.adXMin.fill(dXMin);
    s.adXMax.fill(dXMax);
    sink.SetZoomWindow0(dXMin, dXMax);
    ResetZoomAndTools(s.tools);
    // Step 1 makes the StretchGraph call below an autoscale, and that call then toggles the step
    // to 0.
    s.tools.m_nStretchStep = 1;
    sink.RebuildSeries();
    StretchGraph(s, sink);
    sink.Invalidate();
    return true;
}

bool LeaveChn1VsChn2(CGraphCommandState& s, IGraphCommandSink& sink) {
    // Declining to leave data analysis returns false before anything changes.
    if (s.bDataAnalysis) {
        if (!sink.ConfirmLeaveAnalysis()) return false;
        sink.ExitAnalysis();
    }
    // Only the derived channels go; the capture stays.
    if (s.bDerivativeShown) sink.ClearDerivedChannels();
    // Outside X-Y mode only the analysis exit and the derivative clearing above happen.
    if (!s.bXYMode) return true;
    s.bXYMode = 0;
    // Only channels turned back on get their full sensor range; the others keep their Y limits.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const bool bOn = s.tools.m_anXYSaved[ch] != 0;
        s.abChannelOn[ch] = bOn;
        sink.SetChannelActive(ch, bOn);
        if (bOn) {
            s.adYMin[ch] = s.afSensorRange[ch].first;
            s.adYMax[ch] = s.afSensorRange[ch].second;
        }
    }
    s.nChannelCombo = s.tools.m_anXYSaved[4];
    // Clamped so that a saved value outside the channel range cannot select a channel that does
    // not exist.
    s.nCurChannel = std::clamp(s.tools.m_anXYSaved[5], 0, CHANNEL_COUNT - 1);
    sink.SetYAxisVisibleRange(0, s.adYMin[0], s.adYMax[0]);
    sink.SetYAxisVisibleRange(1, s.adYMin[1], s.adYMax[1]);

    // Set only around the range and series updates below, and cleared before Invalidate.
    s.tools.m_bLeavingXYMode = 1;
    // Hand-entered data span sample numbers from 1 up to at least 5, so 3 samples give 1..5.
    // Captured data span nDuration times 1000, so 10 gives 0..10000.
    const double dXMin = s.bOwnDataPlotted ? 1.0 : 0.0;
    const double dXMax = s.bOwnDataPlotted ? std::max(s.nSampleCount, 5) : s.nDuration * 1000.0;
    s.adXMin.fill(dXMin);
    s.adXMax.fill(dXMax);
    sink.SetZoomWindow0(dXMin, dXMax);
    sink.SetXAxisVisibleRange(dXMin, dXMax);
    ResetZoomAndTools(s.tools);
    sink.UpdateYRange();
    sink.RebuildSeries();
    s.tools.m_bLeavingXYMode = 0;
    sink.Invalidate();
    return true;
}

std::optional<double> MarkValueAtTime(double dSeconds, double dRate, int nSampleCount,
                                      const std::function<double(int)>& fnSample) {
    // An empty capture, a non-positive rate or a negative time gives nullopt, and a single sample
    // is returned for any time.
    if (nSampleCount < 1 || dRate <= 0.0 || dSeconds < 0.0) return std::nullopt;
    if (nSampleCount == 1) return fnSample(0);
    // Never past the captured samples: the last pair at most.
    const int i = static_cast<int>(std::min<double>(std::floor(dRate * dSeconds), nSampleCount - 2));
    const double w0 = fnSample(i), w1 = fnSample(i + 1);
    // Sample times in milliseconds at dRate samples per second.
    const double t0 = 1000.0 * i / dRate, t1 = 1000.0 * (i + 1) / dRate;
    // A time past the last sample reads the last sample, not a guess beyond it.
    const double t = std::min(1000.0 * dSeconds, t1);
    if (t1 - t0 < 1e-10) return w0;
    // With rate 100 and 0.253 s: i = 25, t0 = 250, t1 = 260 and t = 253, giving w0 + 0.3 × (w1 -
    // w0).
    return w0 + (t - t0) * (w1 - w0) / (t1 - t0);
}

std::optional<double> MarkTimeAtValue(double dValue, double dRate, int nFirst, int nLast, int nSampleCount,
                                      const std::function<double(int)>& fnSample) {
    // Pairs are scanned in order, so the earliest crossing in the clamped window wins.
    if (dRate <= 0.0) return std::nullopt;
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, nSampleCount - 1);
    for (int i = nFirst; i + 1 <= nLast; ++i) {
        const double w0 = fnSample(i), w1 = fnSample(i + 1);
        if (dValue < std::min(w0, w1) || dValue > std::max(w0, w1)) continue;
        const double t0 = 1000.0 * i / dRate, t1 = 1000.0 * (i + 1) / dRate;
        // A flat pair equal to the value gives the pair's start time.
        if (std::fabs(w1 - w0) < 1e-10) return t0;
        // With rate 10, i = 3, w0 = 2, w1 = 4 and value 3: t0 = 300 and t1 = 400, giving 350 ms.
        return t0 + (t1 - t0) * (dValue - w0) / (w1 - w0);
    }
    // Also returned when the clamped window holds fewer than two samples.
    return std::nullopt;
}

EClearOutcome ClearLoggedGraph(CGraphToolState& st, const CClearInput& in,
                               const std::function<bool(EClearStep)>& fnStep) {
    // Only the second entry of m_bBoxSelect counts as a box selection here.
    const bool bBox = st.m_bBoxSelect[1] != 0;
    // Unsaved data are offered for saving before anything shown goes (in
    // every mode), so the save writes the capture with its derived channels
    // and read-outs as the user saw them. A Clear that only leaves a
    // regression or the velocity display clears no data and asks nothing.
    const bool bOnlyLeavesRegression = in.bLinearRegression && !in.bMeasureShown && !bBox &&
                                       !in.bFirstDerivative && !in.bSecondDerivative;
    const bool bOnlyLeavesVelocity = in.bVelocityTime && !bBox;
    bool bAsked = false;
    if (!in.bDataSaved && !in.bCapturing && !bOnlyLeavesRegression && !bOnlyLeavesVelocity) {
        bAsked = true;
        // True means the user chose to save, and nothing is cleared.
        if (fnStep(CLEAR_ASK_SAVE)) return SAVE_INSTEAD;
    }
    if (in.bLinearRegression) {
        const bool bStillShown = fnStep(CLEAR_EXIT_REGRESSION);
        // If no regression is left and nothing else is shown, Clear ends here.
        if (!bStillShown && !in.bMeasureShown && !bBox && !in.bFirstDerivative && !in.bSecondDerivative)
            return STOPPED_AFTER_REGRESSION;
    }
    if (in.bVelocityTime) {
        fnStep(CLEAR_EXIT_VELOCITY);
        // The velocity display ends Clear unless a box selection is also present.
        if (!bBox) return STOPPED_AFTER_VELOCITY;
    }
    if (in.bMeasureShown) {
        fnStep(CLEAR_HIDE_MEASUREMENT);
        st.m_bHideMeasureMarks = 1;
        st.m_nCursorMode = 0;
    }
    if (bBox) {
        fnStep(CLEAR_BOX_SELECTION);
        st.m_bBoxSelect = {0, 0};
    }
    if (in.bFirstDerivative) fnStep(CLEAR_FIRST_DERIVATIVE);
    if (in.bSecondDerivative) fnStep(CLEAR_SECOND_DERIVATIVE);
    if (in.bIntegration) fnStep(CLEAR_INTEGRATION);
    // A regression still shown after leaving the analysis goes on to the data.
    if (!bAsked && !in.bDataSaved && !in.bCapturing && fnStep(CLEAR_ASK_SAVE)) return SAVE_INSTEAD;
    fnStep(CLEAR_LAST_VALUES);
    // By this point the displays and last values are already cleared.
    if (in.bDataAnalysis && !fnStep(CLEAR_ASK_LEAVE_ANALYSIS)) return KEPT_ANALYSIS;
    if (!in.bSoundOn) fnStep(CLEAR_STOP_GENERATOR);
    st.m_nMouseTool = TOOL_NONE;
    st.m_nCursorMode = 0;
    // Step 1 makes the next Stretch an autoscale.
    st.m_nStretchStep = 1;
    st.m_bZoomActive = 0;
    st.m_nZoomLevel = -1;
    fnStep(CLEAR_RESET_CAPTURE);
    fnStep(CLEAR_REBUILD);
    return CLEARED;
}

int ScrollUp(int nFirstRow) {
    // Never goes above row 0.
    return nFirstRow > 0 ? nFirstRow - 1 : 0;
}

int ScrollDown(int nFirstRow, int nSampleCount, int nTotalSamples) {
    return GraphTools::PageTable(nFirstRow, TOOLKEY_DOWN, nSampleCount, nTotalSamples);
}

std::array<int, 2> ScrollRight(const std::array<int, 2>& anTableChannel,
                               const std::array<bool, CHANNEL_COUNT>& abChannelOn, int /*nChannelCombo*/) {
    const int nActive = static_cast<int>(std::count(abChannelOn.begin(), abChannelOn.end(), true));
    // With fewer than three active channels the pair comes back unchanged.
    if (nActive < 3) return anTableChannel;
    // The old second channel becomes the first.
    std::array<int, 2> an{anTableChannel[1], anTableChannel[1]};
    // The next active channel after the second one, at most two steps on.
    for (int nStep = 1; nStep <= 2; ++nStep) {
        // Wraps past the last channel back to 0.
        const int ch = (anTableChannel[1] + nStep) % CHANNEL_COUNT;
        if (ch >= 0 && abChannelOn[ch]) {
            an[1] = ch;
            return an;
        }
    }
    // When neither of the next two channels is on, both entries are the old second channel.
    an[1] = anTableChannel[1];
    return an;
}

} // namespace GraphCommands
