#pragma once
// The graph commands without a window: the tool selectors and toggles, the
// Stretch cycle, entering and leaving Ch1-vs-Ch2 mode, Mark a Point, the
// steps of Clear Logged Graph and the table's scrolling. They work on the
// tool state and the view's ranges through CGraphCommandState, and ask the
// view for everything else (axes, series, analyses, dialogs) through
// IGraphCommandSink.
#include "graph/GraphToolState.h"

#include <array>
#include <functional>
#include <optional>
#include <utility>

/// What the commands read and write of the view, by reference.
struct CGraphCommandState {
    CGraphToolState& tools;
    std::array<double, CHANNEL_COUNT>& adXMin;
    std::array<double, CHANNEL_COUNT>& adXMax;
    std::array<double, CHANNEL_COUNT>& adYMin;
    std::array<double, CHANNEL_COUNT>& adYMax;
    int& nCurChannel;
    int& nChannelCombo;
    int& bXYMode;
    /// Each channel's sensor display range (low, high).
    std::array<std::pair<float, float>, CHANNEL_COUNT> afSensorRange{};
    std::array<bool, CHANNEL_COUNT> abChannelOn{};
    bool bCapturing = false;
    bool bSeparateY = false;
    bool bOwnDataPlotted = false;
    bool bDataAnalysis = false;
    /// A first (m_abDifferentiation[0]) or second ([4]) derivative is shown.
    bool bDerivativeShown = false;
    int nDuration = 1;
    int nSampleCount = 0;
};

class IGraphCommandSink {
public:
    virtual ~IGraphCommandSink() = default;
    /// CHostView::CalcVisibleYExtent of the selected channel: (min, max).
    virtual std::pair<double, double> CalcVisibleYExtent(int /*nChannel*/) { return {0.0, 1.0}; }
    virtual void SetYAxisVisibleRange(int /*nChannel*/, double /*dMin*/, double /*dMax*/) {}
    virtual void SetXAxisVisibleRange(double /*dMin*/, double /*dMax*/) {}
    /// The zoom-level-0 window.
    virtual void SetZoomWindow0(double /*dMin*/, double /*dMax*/) {}
    /// Screen points, time arrays and series.
    virtual void RebuildSeries() {}
    virtual void UpdateYRange() {}
    virtual void SetRedrawAll() {}
    virtual void Invalidate() {}
    virtual void SetChannelActive(int /*nChannel*/, bool /*bActive*/) {}
    /// Removes the derived channels only (first and second derivative), never the capture.
    virtual void ClearDerivedChannels() {}
    /// Computes the derivative again with the variant that was shown.
    virtual void RedoDerivative() {}
    /// The "Exit Data Analysis" confirmation; true on OK.
    virtual bool ConfirmLeaveAnalysis() { return false; }
    virtual void ExitAnalysis() {}
    /// Label 1, the measurement read-out.
    virtual void HideMeasureLabel() {}
    virtual void ClearAxisHighlights() {}
    virtual void ClearStatisticsFlag() {}
};

namespace GraphCommands {

// --- Tool selectors and toggles -------------------------------------------------------------
/// Zoom In, Zoom Out and Move are refused while own data are plotted or a
/// measurement point is placed. Returns whether the tool was selected.
bool SelectZoomIn(CGraphToolState& st, bool bOwnDataPlotted);
bool SelectZoomOut(CGraphToolState& st, bool bOwnDataPlotted);
bool SelectMove(CGraphToolState& st, bool bOwnDataPlotted, IGraphCommandSink& sink);
/// The measurement tool: read-out hidden, no point, the box selection reset
/// to the plot's edges.
void SelectMeasurement(CGraphToolState& st, int nPlotLeft, int nPlotRight, IGraphCommandSink& sink);
/// Toggles a check flag; on selects its tool, off selects no tool.
void ToggleToolFlag(CGraphToolState& st, BYTE& bFlag, int nTool);
/// A measurement point is placed (Stretch and the zoom tools wait).
bool MeasurePointPlaced(const CGraphToolState& st);

// --- Stretch ---------------------------------------------------------------------------------
/// One Stretch step: full range, autoscale, half, quarter, eighth, full range
/// again (in Ch1-vs-Ch2 mode full range and autoscale).
void StretchGraph(CGraphCommandState& s, IGraphCommandSink& sink);

// --- Ch1 vs Ch2 ------------------------------------------------------------------------------
/// Returns whether the mode was entered (channels 1 and 2 must be active).
bool EnterChn1VsChn2(CGraphCommandState& s, IGraphCommandSink& sink);
/// Returns false when the user declined to leave data analysis.
bool LeaveChn1VsChn2(CGraphCommandState& s, IGraphCommandSink& sink);

// --- Mark a Point ------------------------------------------------------------------------------
/// The value of a plainly drawn channel at time v (s): interpolated between
/// samples i and i + 1 with i = rate x v, clamped to the last captured pair.
/// fnSample(i) gives the converted value of capture-order sample i.
std::optional<double> MarkValueAtTime(double dSeconds, double dRate, int nSampleCount,
                                      const std::function<double(int)>& fnSample);
/// The time (ms) at which a plainly drawn channel first reaches value v
/// between samples nFirst and nLast of its window; nullopt when it never does.
std::optional<double> MarkTimeAtValue(double dValue, double dRate, int nFirst, int nLast, int nSampleCount,
                                      const std::function<double(int)>& fnSample);

// --- Clear Logged Graph ------------------------------------------------------------------------
struct CClearInput {
    bool bLinearRegression = false;
    bool bVelocityTime = false;
    bool bMeasureShown = false;
    bool bFirstDerivative = false;
    bool bSecondDerivative = false;
    bool bIntegration = false;
    bool bDataSaved = true;
    bool bCapturing = false;
    bool bDataAnalysis = false;
    bool bSoundOn = false;
};
enum EClearStep : int {
    CLEAR_EXIT_REGRESSION,
    CLEAR_EXIT_VELOCITY,
    CLEAR_HIDE_MEASUREMENT,
    CLEAR_BOX_SELECTION,
    CLEAR_FIRST_DERIVATIVE,
    CLEAR_SECOND_DERIVATIVE,
    CLEAR_INTEGRATION,
    CLEAR_ASK_SAVE,
    CLEAR_LAST_VALUES,
    CLEAR_ASK_LEAVE_ANALYSIS,
    CLEAR_STOP_GENERATOR,
    CLEAR_RESET_CAPTURE,
    CLEAR_REBUILD,
};
enum EClearOutcome : int {
    CLEARED,
    /// Only the regression was left (nothing else to clear).
    STOPPED_AFTER_REGRESSION,
    /// Only the velocity-time display was left.
    STOPPED_AFTER_VELOCITY,
    /// The user chose to save first: Save As runs, nothing is cleared.
    SAVE_INSTEAD,
    /// The user kept data analysis.
    KEPT_ANALYSIS,
};
/// Runs Clear's steps in order. fnStep is called for each step that applies;
/// for CLEAR_ASK_SAVE and CLEAR_ASK_LEAVE_ANALYSIS its answer (true = Yes/OK)
/// decides; for CLEAR_EXIT_REGRESSION it tells whether a regression is still
/// shown after leaving the analysis. The tool state's own part of the reset is done here.
EClearOutcome ClearLoggedGraph(CGraphToolState& st, const CClearInput& in,
                               const std::function<bool(EClearStep)>& fnStep);

// --- Table scrolling -----------------------------------------------------------------------------
/// Scroll Up / Down within the captured rows; the new first row.
int ScrollUp(int nFirstRow);
int ScrollDown(int nFirstRow, int nSampleCount, int nTotalSamples);
/// Scroll Right: with three or more active channels the table moves on by one
/// channel. Returns the new table channels.
std::array<int, 2> ScrollRight(const std::array<int, 2>& anTableChannel,
                               const std::array<bool, CHANNEL_COUNT>& abChannelOn, int nChannelCombo);

} // namespace GraphCommands
