// The graph commands and the mouse and keyboard tools of the view. The tools'
// state machines and the commands' steps are in src/graph (MouseTools,
// GraphCommands); this file turns Qt events into their calls and carries out
// what they ask for. What needs the display's axes and series goes through
// m_pPlotMapping and the display's hooks, which the display installs.
#include "view/HostView.h"

#include "graph/GraphCommands.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"
#include "view/CommandIds.h"
#include "view/ViewModes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace {

// Declared ahead because CViewToolSink::ReadContext calls it before its definition further down.
CToolContext ToolContext(CHostView& v);

// Adapter through which the GraphTools state machines act on the view. Each event handler makes
// one on the stack and passes it in, so it holds a plain reference to the view and lives no longer
// than that call.
class CViewToolSink : public IGraphToolSink {
public:
    explicit CViewToolSink(CHostView& view) : m_view(view) {}
    // The widget that takes a press keeps the mouse until the release
    // (Qt's implicit grab), so capturing needs nothing more.
    void SetMeasureLabel(const QString& strText, COLORREF clr, bool bVisible) override {
        CGraphLabel& label = m_view.m_aLabel[LABEL_MEASURE];
        label.m_strText = strText;
        label.m_crText = clr;
        // Labels keep their visibility as 1 or 0 rather than bool.
        label.m_bVisible = bVisible ? 1 : 0;
    }
    void SetHoverLabel(const QString& strText, const CToolRect& rc, bool bVisible) override {
        CGraphLabel& label = m_view.m_aLabel[LABEL_HOVER];
        // A hidden hover label keeps its old text and rectangle. A shown one replaces the
        // rectangle only when it has positive width and height, so {10,10,10,20} (zero width)
        // leaves the previous rectangle in place.
        if (bVisible) {
            label.m_strText = strText;
            if (rc.right > rc.left && rc.bottom > rc.top) label.m_rect = CRect(rc.left, rc.top, rc.right, rc.bottom);
        }
        label.m_bVisible = bVisible ? 1 : 0;
    }
    void HideChannelTitles() override {
        // Only the visible flags are cleared. Text and colour stay for when UpdateChannelTitles
        // shows them again.
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            m_view.m_aLabel[LABEL_CHANNEL_TITLE + ch].m_bVisible = 0;
    }
    void UpdateChannelTitles() override { m_view.UpdateChannelTitles(); }
    void ClearStatisticsFlag() override { m_view.m_abDifferentiation[DIFF_FLAG_STATISTICS] = 0; }
    void BoxSelectionEnded() override { m_view.OnBoxSelectionEnd(); }
    void ApplyZoom() override { m_view.ApplyZoom(); }
    void PanGraph(int x, int y) override { m_view.PanGraph(x, y); }
    void RebuildGraph() override { m_view.RebuildGraph(); }
    void RunStatistics() override {
        if (m_view.m_fnRunStatistics) m_view.m_fnRunStatistics();
    }
    // The flag argument is ignored: every call schedules a repaint of the whole widget.
    void Invalidate(bool) override { m_view.update(); }
    void SetRedrawAll() override { m_view.m_bRedrawAll = 1; }
    // True only when the view sits inside a separate top-level window that has a native window and
    // the platform accepts the system move. It is false when the view is itself the top-level
    // widget.
    bool BeginWindowDrag(const CToolPoint&) override {
        QWidget* pTop = m_view.window();
        QWindow* pWindow = pTop ? pTop->windowHandle() : nullptr;
        return pWindow && pTop != &m_view && pWindow->startSystemMove();
    }
    void MoveWindowBy(int dx, int dy) override {
        // Moves the top-level window by the given delta, e.g. (5,-3) shifts it right 5 and up 3.
        // It does nothing when the view is its own window.
        if (QWidget* pTop = m_view.window(); pTop && pTop != &m_view)
            pTop->move(pTop->pos() + QPoint(dx, dy));
    }
    void IconiseWindow() override {
        if (QWidget* pTop = m_view.window(); pTop && pTop != &m_view) pTop->showMinimized();
    }
    void AppExit() override { m_view.OnAppExit(); }
    bool RunAnnotationDialog(QString& strText, bool bEdit, bool* pbDelete) override {
        // False when no annotation hook is installed or the hook returns false. strText is passed
        // through for the hook to read and change.
        return m_view.m_fnAnnotationText && m_view.m_fnAnnotationText(strText, bEdit, pbDelete);
    }
    void ExitAnalysis() override {
        if (m_view.m_fnExitAnalysis) m_view.m_fnExitAnalysis();
    }
    // A fresh snapshot on each call, so the tools see state that earlier sink calls in the same
    // event have changed, such as SelectChannel.
    void ReadContext(CToolContext& ctx) override { ctx = ToolContext(m_view); }
    // Stored unclamped; ToolContext and MarkPointRangeOfView clamp the channel when they read it.
    void SelectChannel(int nChannel) override { m_view.m_nCurChannel = nChannel; }
    void ScrollRight() override { m_view.OnScrollRight(); }
    void MetersChanged() override { m_view.update(); }

private:
    CHostView& m_view;
};

// Same adapter pattern for GraphCommands, made on the stack for each command.
class CViewCommandSink : public IGraphCommandSink {
public:
    explicit CViewCommandSink(CHostView& view) : m_view(view) {}
    void Invalidate() override { m_view.update(); }
    void SetRedrawAll() override { m_view.m_bRedrawAll = 1; }
    void SetChannelActive(int nChannel, bool bActive) override {
        // The channel index is used as given, with no range check here.
        m_view.m_abChannelOn[nChannel] = bActive ? 1 : 0;
    }
    void ClearDerivedChannels() override {
        if (m_view.m_fnClearDerivedChannels) m_view.m_fnClearDerivedChannels();
    }
    void RedoDerivative() override {
        if (m_view.m_fnRedoDerivative) m_view.m_fnRedoDerivative();
    }
    bool ConfirmLeaveAnalysis() override { return m_view.Confirm(ViewModes::IDD_DATA_ANAL_EXIT); }
    void ExitAnalysis() override {
        if (m_view.m_fnExitAnalysis) m_view.m_fnExitAnalysis();
    }
    void HideMeasureLabel() override { m_view.m_aLabel[LABEL_MEASURE].m_bVisible = 0; }
    // CalcVisibleYExtent works on the current channel, so the channel is switched, computed and
    // switched back. The result is read from m_adAutoscaleExtent afterwards. A request for channel
    // -1 is clamped to 0.
    std::pair<double, double> CalcVisibleYExtent(int nChannel) override {
        const int nOld = m_view.m_nCurChannel;
        m_view.m_nCurChannel = std::clamp(nChannel, 0, CHANNEL_COUNT - 1);
        m_view.CalcVisibleYExtent();
        m_view.m_nCurChannel = nOld;
        return {m_view.m_adAutoscaleExtent[0], m_view.m_adAutoscaleExtent[1]};
    }
    void SetYAxisVisibleRange(int nChannel, double dMin, double dMax) override {
        m_view.m_axisY[std::clamp(nChannel, 0, CHANNEL_COUNT - 1)].SetRange(dMin, dMax);
    }
    void SetXAxisVisibleRange(double dMin, double dMax) override {
        // Creates the first X axis if none exists yet, so setting the range never indexes an empty
        // vector.
        if (m_view.m_vecAxes.empty()) m_view.m_vecAxes.emplace_back();
        m_view.m_vecAxes[0].SetRange(dMin, dMax);
    }
    void SetZoomWindow0(double dMin, double dMax) override {
        m_view.m_adZoomXMin[0] = dMin;
        m_view.m_adZoomXMax[0] = dMax;
    }
    void RebuildSeries() override {
        // Same order ApplyZoom uses after its ranges: screen points first, since the time arrays,
        // series and legends are built from them.
        m_view.CalcScreenPoints();
        m_view.BuildTimeArrays();
        m_view.SetupGraphSeries();
        m_view.LayoutChannelLegends();
    }
    void UpdateYRange() override { m_view.UpdateYRange(); }
    void ClearStatisticsFlag() override { m_view.m_abDifferentiation[DIFF_FLAG_STATISTICS] = 0; }

private:
    CHostView& m_view;
};

CGraphCommandState CommandState(CHostView& v) {
    // Packs the view, its range arrays, the current channel, combo and XY mode, then copies the
    // per-channel sensor ranges and on flags. Each command builds a new one, so it reflects the
    // state at that moment.
    CGraphCommandState s{v,          v.m_adXMin,      v.m_adXMax,        v.m_adYMin,
                         v.m_adYMax, v.m_nCurChannel, v.m_nChannelCombo, v.m_bXYMode};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        s.afSensorRange[ch] = {v.m_aChannelUnit[ch].fMin, v.m_aChannelUnit[ch].fMax};
        s.abChannelOn[ch] = v.m_abChannelOn[ch] != 0;
    }
    s.bCapturing = v.m_bCapturing != 0;
    s.bSeparateY = v.m_bSeparateY != 0;
    s.bOwnDataPlotted = v.m_bOwnDataPlotted != 0;
    s.bDataAnalysis = v.m_bDataAnalysis != 0;
    // Counts as shown when either the first or the second derivative is shown.
    s.bDerivativeShown = v.m_abDifferentiation[DIFF_FLAG_FIRST_SHOWN] != 0 ||
                         v.m_abDifferentiation[DIFF_FLAG_SECOND_SHOWN] != 0;
    s.nDuration = v.m_nDuration;
    s.nSampleCount = v.m_nSampleCount;
    return s;
}

// Snapshot of the view's modes and channels for the tools. The display's hook runs last, so it can
// change or add any field set here.
CToolContext ToolContext(CHostView& v) {
    CToolContext ctx;
    ctx.bGraphMode = v.m_bGraphMode != 0;
    ctx.bMeterMode = v.m_bMeterMode != 0;
    ctx.bTableMode = v.m_bTableMode != 0;
    ctx.bXYMode = v.m_bXYMode != 0;
    ctx.bOwnData = v.m_bOwnDataPlotted != 0;
    // Clamped so the X span below always indexes a valid channel.
    ctx.nCurChannel = std::clamp(v.m_nCurChannel, 0, CHANNEL_COUNT - 1);
    ctx.nChannelCombo = v.m_nChannelCombo;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        CToolChannel& c = ctx.aChannel[ch];
        c.bActive = v.m_abChannelOn[ch] != 0;
        c.nSensorCode = v.m_aChannelUnit[ch].nSensorCode;
        c.strUnit = v.m_aChannelUnit[ch].strUnit;
        c.nDecimals = v.m_aChannelUnit[ch].nDecimals;
        c.clr = v.m_clrChannel[ch];
        c.bTraceMode = v.m_abTraceMode[ch] != 0;
    }
    // E.g. XMin 2 and XMax 12 on the current channel give a span of 10.
    ctx.dXSpan = v.m_adXMax[ctx.nCurChannel] - v.m_adXMin[ctx.nCurChannel];
    ctx.nTableRowHeight = v.m_nTableRowHeight;
    ctx.bDataAnalysis = v.m_bDataAnalysis != 0;
    ctx.bStatisticsShown = v.m_abDifferentiation[DIFF_FLAG_STATISTICS] != 0;
    ctx.nTotalSamples = v.m_nTotalSamples;
    ctx.nSampleCount = v.m_nSampleCount;
    if (v.m_fnFillToolContext) v.m_fnFillToolContext(ctx);
    return ctx;
}

// The display's installed mapping is preferred; without it the view's own axis mapping answers
// pixel and value conversions.
const IPlotMapping& Mapping(const CHostView& v) {
    if (v.m_pPlotMapping) return *v.m_pPlotMapping;
    return v.m_axisMapping;
}

CToolPoint ToolPoint(const QPointF& pt) {
    // Truncates toward zero: 12.7 becomes 12 and -0.5 becomes 0.
    return {static_cast<int>(pt.x()), static_cast<int>(pt.y())};
}

EToolKey ToolKey(int nKey) {
    // Only the eight navigation keys are told apart; every other key reaches the tools as
    // TOOLKEY_OTHER.
    switch (nKey) {
    case Qt::Key_Left:
        return TOOLKEY_LEFT;
    case Qt::Key_Up:
        return TOOLKEY_UP;
    case Qt::Key_Right:
        return TOOLKEY_RIGHT;
    case Qt::Key_Down:
        return TOOLKEY_DOWN;
    case Qt::Key_PageUp:
        return TOOLKEY_PAGE_UP;
    case Qt::Key_PageDown:
        return TOOLKEY_PAGE_DOWN;
    case Qt::Key_Home:
        return TOOLKEY_HOME;
    case Qt::Key_End:
        return TOOLKEY_END;
    default:
        return TOOLKEY_OTHER;
    }
}

} // namespace

// --- Mouse and keys ---------------------------------------------------------------------------

void CHostView::mousePressEvent(QMouseEvent* pEvent) {
    // Buttons other than the left one get the base widget's default handling.
    if (pEvent->button() != Qt::LeftButton) return QWidget::mousePressEvent(pEvent);
    // Zoom, move and measure rebuild their points from the store, which a
    // long analysis is writing: the tools rest until it is done (the cursor
    // shows it is busy).
    if (IsStorePassRunning()) return;
    CViewToolSink sink(*this);
    GraphTools::OnLButtonDown(*this, ToolContext(*this), Mapping(*this), sink, ToolPoint(pEvent->position()),
                              ToolPoint(pEvent->globalPosition()));
    // Tells the installed hook, if any, after a press or release, since the tools may have changed
    // what the commands show.
    if (m_fnCommandStateChanged) m_fnCommandStateChanged();
}

void CHostView::mouseMoveEvent(QMouseEvent* pEvent) {
    if (IsStorePassRunning()) return;
    CViewToolSink sink(*this);
    // Moves arrive with or without a button held; the left-button state goes to the tools as a
    // flag.
    GraphTools::OnMouseMove(*this, ToolContext(*this), Mapping(*this), sink,
                            (pEvent->buttons() & Qt::LeftButton) != 0, ToolPoint(pEvent->position()),
                            ToolPoint(pEvent->globalPosition()));
}

void CHostView::mouseReleaseEvent(QMouseEvent* pEvent) {
    if (pEvent->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(pEvent);
    if (IsStorePassRunning()) return;
    CViewToolSink sink(*this);
    GraphTools::OnLButtonUp(*this, ToolContext(*this), Mapping(*this), sink, ToolPoint(pEvent->position()));
    if (m_fnCommandStateChanged) m_fnCommandStateChanged();
}

void CHostView::keyPressEvent(QKeyEvent* pEvent) {
    // Keys are ignored during a store pass, like the mouse.
    if (IsStorePassRunning()) return;
    CViewToolSink sink(*this);
    // OnKeyDown returns the table's first row, which page and arrow keys may have scrolled; the
    // view stores it for the next paint.
    m_nTableFirstRow = GraphTools::OnKeyDown(*this, ToolContext(*this), Mapping(*this), sink,
                                             ToolKey(pEvent->key()), m_nTableFirstRow);
}

// --- Tool selectors and toggles ------------------------------------------------------------------

void CHostView::OnZoomIn() {
    GraphCommands::SelectZoomIn(*this, m_bOwnDataPlotted != 0);
}

void CHostView::OnZoomOut() {
    GraphCommands::SelectZoomOut(*this, m_bOwnDataPlotted != 0);
}

void CHostView::OnMoveGraph() {
    CViewCommandSink sink(*this);
    GraphCommands::SelectMove(*this, m_bOwnDataPlotted != 0, sink);
}

void CHostView::OnMeasurement() {
    CViewCommandSink sink(*this);
    const CToolRect plot = Mapping(*this).PlotRect();
    // The measurement tool gets the plot's left and right pixel bounds from the active mapping.
    GraphCommands::SelectMeasurement(*this, plot.left, plot.right, sink);
}

void CHostView::OnDisplayXYValues() {
    // ToggleToolFlag flips the given member together with its tool, and the view repaints to show
    // the change.
    GraphCommands::ToggleToolFlag(*this, m_bShowXYValues, TOOL_XY_VALUES);
    update();
}

void CHostView::OnCreateAnnotation() {
    GraphCommands::ToggleToolFlag(*this, m_bCreateAnnotation, TOOL_CREATE_ANNOTATION);
    update();
}

void CHostView::OnEditAnnotation() {
    GraphCommands::ToggleToolFlag(*this, m_bEditAnnotation, TOOL_EDIT_ANNOTATION);
    update();
}

void CHostView::OnDataComparison() {
    // Flips between 1 and 0 and tells the user which way it went.
    m_bDataComparison = m_bDataComparison ? 0 : 1;
    Notifier().ShowMessage(m_bDataComparison ? Msg::DataComparisonOn
                                             : Msg::DataComparisonOff,
                           ENotifyIcon::Information);
    update();
}

void CHostView::OnSeparateXAxis() {
    m_bSeparateX = m_bSeparateX ? 0 : 1;
    update();
}

void CHostView::OnSeparateYAxis() {
    m_bSeparateY = m_bSeparateY ? 0 : 1;
    update();
}

// --- Stretch and Ch1 vs Ch2 --------------------------------------------------------------------------

void CHostView::OnStretchGraph() {
    // Stretching is skipped while a measurement point is placed.
    if (!GraphCommands::MeasurePointPlaced(*this)) StretchGraph();
}

void CHostView::StretchGraph() {
    CViewCommandSink sink(*this);
    CGraphCommandState s = CommandState(*this);
    GraphCommands::StretchGraph(s, sink);
}

void CHostView::OnToggleChn1VsChn2() {
    // One command that toggles: in XY mode it returns to channels against time, otherwise it
    // enters Ch1 vs Ch2.
    if (m_bXYMode)
        OnChnVsTime();
    else
        OnChn1VsChn2();
}

void CHostView::OnChn1VsChn2() {
    CViewCommandSink sink(*this);
    CGraphCommandState s = CommandState(*this);
    GraphCommands::EnterChn1VsChn2(s, sink);
}

void CHostView::OnChnVsTime() {
    CViewCommandSink sink(*this);
    CGraphCommandState s = CommandState(*this);
    GraphCommands::LeaveChn1VsChn2(s, sink);
}

// Describes the current channel's drawn trace for the Mark a Point dialog. An empty result from
// MakeMarkPointRange means there is no trace, which OnMarkAPoint reports.
std::optional<CMarkPointRange> CHostView::MarkPointRangeOfView() {
    const int ch = std::clamp(m_nCurChannel, 0, CHANNEL_COUNT - 1);
    const IPlotMapping& map = Mapping(*this);
    CMarkPointInput in;
    in.nChannel = ch;
    in.bXYMode = m_bXYMode != 0;
    in.bOwnData = m_bOwnDataPlotted != 0;
    in.dXMin = m_adXMin[ch];
    in.dXMax = m_adXMax[ch];
    in.nSampleCount = m_nSampleCount;
    in.strYUnit = m_aChannelUnit[ch].strUnit;
    // The X unit is always channel 1's, whatever channel is current.
    in.strXUnit = m_aChannelUnit[1].strUnit;
    if (m_bXYMode) {
        // The trace pointers refer to the view's own point vectors. XY mode uses the XY points;
        // otherwise the channel's plot points with their series count.
        in.pnTraceY = m_anXYPointY.data();
        in.nTraceSize = m_anXYPointY.size();
        in.nTraceCount = m_nXYPointCount;
    } else {
        in.pnTraceY = m_aPlotPoints[ch].data();
        in.nTraceSize = m_aPlotPoints[ch].size();
        in.nTraceCount = m_anSeriesPoints[ch];
    }
    // Captures the mapping by reference to turn a pixel row into the channel's Y value.
    in.fnPixelToValue = [&map, ch](int y) { return map.PixelToValueY(ch, y); };
    in.dAxisYMin = m_adYMin[ch];
    in.dAxisYMax = m_adYMax[ch];
    in.dSampleRate = m_fSampleRate;
    // Own data need at least two samples. The scan covers indexes 1 to count-1: with a count of 4
    // it reads samples 1, 2 and 3. Each raw reading is scaled by 5/4096 before conversion, so 2048
    // becomes 2.5 V.
    if (m_bOwnDataPlotted && !m_bXYMode && m_nSampleCount > 1) {
        // The rows are samples 1 to n, read as Mark a Point searches them.
        double dLow = HUGE_VAL, dHigh = -HUGE_VAL;
        for (int k = 1; k < m_nSampleCount; ++k) {
            const double d = ConvertVoltsToValue(ch, CaptureOrderSample(ch, k) * 5.0 / 4096.0);
            dLow = std::min(dLow, d);
            dHigh = std::max(dHigh, d);
        }
        in.oOwnDataY = std::pair{dLow, dHigh};
    }
    return MakeMarkPointRange(in);
}

void CHostView::OnMarkAPoint() {
    const std::optional<CMarkPointRange> range = MarkPointRangeOfView();
    if (!range) {
        Notifier().ShowMessage(Msg::MarkPointNoTrace, ENotifyIcon::Warning);
        return;
    }
    // The dialog edits copies, and the last value and axis are kept only when it is confirmed.
    double dValue = m_dMarkValue;
    int nAxis = m_nMarkAxis;
    if (!m_fnMarkPointDialog || !m_fnMarkPointDialog(*range, dValue, nAxis)) return;
    m_dMarkValue = dValue;
    m_nMarkAxis = nAxis;
    // Own data are marked by row: row k is sample k, k ms at the plot's rate.
    if (m_bOwnDataPlotted && !m_bXYMode && nAxis == 0) dValue /= 1000.0;
    // The tool switch and the statistics reset happen even when no mapping is installed and the
    // mark is not placed.
    m_nMouseTool = TOOL_MEASURE;
    m_abDifferentiation[DIFF_FLAG_STATISTICS] = 0;
    // Placing the mark needs the display's axes.
    if (!m_pPlotMapping) return;

    // Taken after the tool switch, so the tools see the measure tool.
    const CToolContext ctx = ToolContext(*this);
    const int ch = ctx.nCurChannel;
    const CToolChannel& channel = ctx.aChannel[ch];
    // A plainly drawn channel is searched in its samples; per-block, median
    // and Ch1-vs-Ch2 traces in the points the display drew.
    const int nCount = m_nSampleCount;
    auto fnSample = [&](int i) { return ConvertVoltsToValue(ch, CaptureOrderSample(ch, i) * 5.0 / 4096.0); };
    std::optional<std::pair<double, double>> point;
    // XY, per-block and median traces are searched in the drawn screen points; a plainly drawn
    // channel is searched in its samples, by time for axis 0 and by value otherwise.
    if (m_bXYMode || channel.bTraceMode || m_bMedianOn || m_abMedian[ch]) {
        point = MarkOnScreenPoints(*this, Mapping(*this), ch, m_bXYMode != 0, dValue, nAxis);
    } else if (nAxis == 0) {
        if (const auto y = GraphCommands::MarkValueAtTime(dValue, m_fSampleRate, nCount, fnSample))
            point = std::pair{1000.0 * dValue, *y};
    } else {
        // The value search is limited to the trace's pixel range. When that range is empty or
        // inverted, e.g. 5 to 5, it covers samples 0 to count-1.
        int nFirst = channel.nTracePixelMin, nLast = channel.nTracePixelMax;
        if (nLast <= nFirst) {
            nFirst = 0;
            nLast = nCount - 1;
        }
        if (const auto t =
                GraphCommands::MarkTimeAtValue(dValue, m_fSampleRate, nFirst, nLast, nCount, fnSample))
            point = std::pair{*t, dValue};
    }
    // Nothing matched the entered value: the user is warned and no mark is placed.
    if (!point) {
        Notifier().ShowMessage(Msg::PointNotFound, ENotifyIcon::Warning);
        return;
    }
    const IPlotMapping& map = Mapping(*this);
    // The found value pair is turned into a pixel for the tools.
    const CToolPoint pt{map.ValueToPixelX(point->first), map.ValueToPixelY(ch, point->second)};
    CViewToolSink sink(*this);
    // A true result means this mark is the second point. A press and release at the same pixel, in
    // cursor mode 1, then let the measurement work out the differences as for a click.
    if (GraphTools::PlaceMarkPoint(*this, ctx, sink, point->first, point->second, pt)) {
        // The second point: the measurement computes the differences as for a click.
        m_nCursorMode = 1;
        GraphTools::OnLButtonDown(*this, ctx, map, sink, pt, pt);
        GraphTools::OnLButtonUp(*this, ctx, map, sink, pt);
    }
    // Repaints whether or not a second point was placed.
    update();
}

// --- Clear ------------------------------------------------------------------------------------------

void CHostView::OnClearLoggedGraph() {
    // Flags for ClearLoggedGraph, which calls back once for each step it runs. Each step's bool is
    // returned to ClearLoggedGraph.
    GraphCommands::CClearInput in;
    in.bLinearRegression = m_bLinearRegression != 0;
    in.bMeasureShown = m_aLabel[LABEL_MEASURE].m_bVisible != 0;
    in.bVelocityTime = m_bVelocityTime != 0;
    in.bFirstDerivative = m_abDifferentiation[DIFF_FLAG_FIRST_SHOWN] != 0;
    in.bSecondDerivative = m_abDifferentiation[DIFF_FLAG_SECOND_SHOWN] != 0;
    in.bIntegration = m_bIntegration != 0;
    in.bDataSaved = m_bDataSaved != 0;
    in.bCapturing = m_bCapturing != 0;
    in.bDataAnalysis = m_bDataAnalysis != 0;
    in.bSoundOn = m_bGeneratorOn != 0;
    GraphCommands::ClearLoggedGraph(*this, in, [this](GraphCommands::EClearStep eStep) {
        switch (eStep) {
        case GraphCommands::CLEAR_EXIT_REGRESSION:
            if (m_fnExitAnalysis) m_fnExitAnalysis();
            // After the exit hook this reports whether the regression flag is still set.
            return m_bLinearRegression != 0;
        case GraphCommands::CLEAR_EXIT_VELOCITY:
            OnExitAnalysis();
            m_bVelocityTime = 0;
            return true;
        case GraphCommands::CLEAR_HIDE_MEASUREMENT:
            m_aLabel[LABEL_MEASURE].m_bVisible = 0;
            m_abDifferentiation[DIFF_FLAG_STATISTICS] = 0;
            return true;
        case GraphCommands::CLEAR_BOX_SELECTION:
            // The selection is the tools' state, which the steps reset themselves.
            return true;
        case GraphCommands::CLEAR_FIRST_DERIVATIVE:
        case GraphCommands::CLEAR_SECOND_DERIVATIVE:
            // Both derived channels go in one step (the second runs only when shown).
            ClearDerivedChannels();
            return true;
        case GraphCommands::CLEAR_INTEGRATION:
            m_bIntegration = 0;
            // Both indexes are clamped: the integration channel is turned off and the current
            // channel is moved to the stored index.
            m_abChannelOn[std::clamp<int>(m_nIntegrationChannel, 0, CHANNEL_COUNT - 1)] = 0;
            m_nCurChannel = std::clamp<int>(m_nIntegrationIndex, 0, CHANNEL_COUNT - 1);
            return true;
        case GraphCommands::CLEAR_ASK_SAVE:
            // False when the data are saved, a capture is running, or the user declines; true once
            // Save As has been opened.
            return OfferSaveBeforeClear();
        case GraphCommands::CLEAR_LAST_VALUES:
            // The meters and read-outs keep nothing of the old capture.
            m_adLastValue.fill(0.0);
            return true;
        case GraphCommands::CLEAR_ASK_LEAVE_ANALYSIS:
            // An earlier step may have left it already (the regression).
            if (!m_bDataAnalysis) return true;
            // False when the user declines to leave analysis.
            if (!Confirm(ViewModes::IDD_DATA_ANAL_EXIT)) return false;
            if (m_fnExitAnalysis) m_fnExitAnalysis();
            return true;
        case GraphCommands::CLEAR_STOP_GENERATOR:
            if (m_fnStopSoundGenerator) m_fnStopSoundGenerator();
            return true;
        case GraphCommands::CLEAR_RESET_CAPTURE:
            // Only these label slots are hidden; the others keep their visibility.
            for (int i : {0, 1, 4, 5, 6, 7, 8})
                m_aLabel[static_cast<std::size_t>(i)].m_bVisible = 0;
            // Empties the capture and marks it as saved, so the next clear does not offer to save
            // an empty graph. The table also goes back to its first row.
            m_anPointCount.fill(0);
            m_nAnalysisCount = 0;
            m_nSampleCount = 0;
            m_bStoreFromZero = 1;
            ClearCaptureBuffers();
            m_bDataSaved = 1;
            m_nTableFirstRow = 0;
            return true;
        case GraphCommands::CLEAR_REBUILD:
            // A full redraw, after every earlier step has changed the state it draws.
            m_bRedrawAll = 1;
            RebuildGraph();
            return true;
        }
        // Every step is handled above (the compiler names a missing one).
        return true;
    });
}

bool CHostView::OfferSaveBeforeClear() {
    // Nothing to offer when the data are saved or a capture is running.
    if (m_bDataSaved || m_bCapturing) return false;
    if (!Confirm(ViewModes::IDD_DNS_SAVED)) return false;
    // A repaint is requested before the Save As command runs.
    update();
    OnCommand(ID_FILE_SAVE_AS);
    return true;
}

// --- Table scrolling ----------------------------------------------------------------------------------

void CHostView::OnScrollUp() {
    // The view repaints only when the first row actually changed, e.g. not when the table is
    // already at its top.
    const int nRow = GraphCommands::ScrollUp(m_nTableFirstRow);
    if (nRow != m_nTableFirstRow) {
        m_nTableFirstRow = nRow;
        update();
    }
}

void CHostView::OnScrollDown() {
    // The lower limit comes from the sample count and total; at the end the row stays the same and
    // nothing is repainted.
    const int nRow = GraphCommands::ScrollDown(m_nTableFirstRow, m_nSampleCount, m_nTotalSamples);
    if (nRow != m_nTableFirstRow) {
        m_nTableFirstRow = nRow;
        update();
    }
}

void CHostView::OnScrollRight() {
    // Only on channels are passed, so ScrollRight picks the next table columns among them; the
    // view always repaints.
    std::array<bool, CHANNEL_COUNT> abOn{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        abOn[ch] = m_abChannelOn[ch] != 0;
    m_anTableChannel = GraphCommands::ScrollRight(m_anTableChannel, abOn, m_nChannelCombo);
    update();
}
