// The display side of the view: the screen points rebuilt on the GUI thread
// after the reader has stored blocks, the graph's ranges and series after
// commands, the painting, the meters and the caption band's buttons. The
// logic lives in src/graph; this file forwards and schedules.
#include "view/HostView.h"

#include "acquisition/RateLabels.h"
#include "acquisition/RateTables.h"
#include "graph/GraphColorSet.h"
#include "graph/MeterSetup.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"
#include "view/CommandIds.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <ctime>
#include <utility>

// --- Pipeline -------------------------------------------------------------------------

void CHostView::SetupGraphSeries() {
    m_pipeline.SetupGraphSeries();
}

void CHostView::RebuildGraph() {
    m_pipeline.Rebuild();
    SetupMeters();
    update();
}

void CHostView::OnBlocksStored() {
    // The reader has published its blocks (m_nCaptureBlocks); the columns
    // they reach are computed here, where painting happens, so a paint never
    // sees half-built points.
    if (m_nDrawState != DRAW_RUNNING && m_nDrawState != DRAW_STOPPED) return;
    const CGraphFrameKey before = GraphFrameKey(*this, *this, *this);
    m_bBuildingFrame = true;
    m_pipeline.OnBlockStored();
    m_bBuildingFrame = false;
    if (!(GraphFrameKey(*this, *this, *this) == before)) m_bFrameRepaintsAll = true;
    ScheduleGraphFrame();
}

void CHostView::ScheduleGraphFrame() {
    // Due now: repainted at once (Qt merges it with any repaint still to
    // come); else the frame timer repaints when the frame is over.
    const int nWaitMs = m_framePacer.Request(m_fnFrameClockMs());
    if (nWaitMs == 0)
        OnGraphFrame();
    else if (nWaitMs > 0)
        m_pFrameTimer->start(nWaitMs);
}

void CHostView::OnGraphFrame() {
    const int nWaitMs = m_framePacer.Fire(m_fnFrameClockMs());
    if (nWaitMs > 0) m_pFrameTimer->start(nWaitMs);
    if (nWaitMs != 0) return;
    // What the view shows now is taken once, for this frame's region and
    // as the next frame's start.
    CFrameShown now = FrameShown(*this, this);
    // The traces and the read-outs that changed (in meter mode the meters
    // that moved), unless a block changed the axes around them.
    std::optional<QRegion> region;
    if (!m_bFrameRepaintsAll) region = CaptureFrameRegion(*this, *this, *this, m_frameShown, now);
    const bool bAll = std::exchange(m_bFrameRepaintsAll, false);
    m_frameShown = std::move(now);
    if (!region && m_bTableMode && !m_bMeterMode && m_nTableRowHeight > 0) {
        // The value table's rows and status line that changed; else the
        // table below the caption band, which a block leaves.
        std::optional<QRegion> rows;
        if (m_bTableShown && !m_bPhotogateSpeed && !bAll) {
            const CValueTable now = BuildValueTable();
            rows = TablePainter::ChangedValueTableRegion(m_tableShown, now, m_tableFrame, m_rcTableWork);
            m_tableShown = now;
        }
        if (rows)
            update(*rows);
        else
            update(0, m_nTableRowHeight, width(), height() - m_nTableRowHeight);
    } else if (!region)
        update();
    else if (!region->isEmpty())
        update(*region);
}

void CHostView::OnElapsedClockTick() {
    const int nSeconds = static_cast<int>(static_cast<long long>(std::time(nullptr)) - m_nCaptureStartTime);
    if (nSeconds == m_nCaptureSeconds) return;
    m_nCaptureSeconds = nSeconds;
    if (!ElapsedClockShown(*this, *this)) return;
    const CRect& rc = m_rcElapsedClock;
    if (rc.IsRectEmpty()) {
        update();
        return;
    }
    // A long time's text may run past the box: a margin on each side.
    update(QRect(0, rc.top - 1, rc.right + 40, rc.Height() + 2));
}

CIndicatorState CHostView::IndicatorState() const {
    CIndicatorState state;
    state.clrLamp = m_clrLinkIndicator;
    state.nBatteryLevel = m_nBatteryLevel;
    state.bBatteryLow = m_bBatteryLow != 0;
    state.bLabelsVisible = m_bBatteryLabelsVisible != 0;
    state.clrLabel = m_clrBatteryLabel;
    state.astrLabel = m_strBatteryLabel;
    return state;
}

void CHostView::RepaintIndicators() {
    // Against what the last tick saw: the reader may have reported low
    // batteries since then.
    const CIndicatorState now = IndicatorState();
    const QRegion region = ChangedIndicatorRegion(m_shownIndicators, now, *this, width(), m_nTableRowHeight);
    m_shownIndicators = now;
    if (!region.isEmpty()) update(region);
}

void CHostView::InvalidateView() {
    // Painting itself rebuilds points when the layout moved; that must not
    // ask for yet another paint. A capture's block is shown by its frame.
    if (!m_bPainting && !m_bBuildingFrame) update();
}

void CHostView::SetupMeters() {
    ::SetupMeters(m_aMeter, *this, m_axisY, m_nMouseTool);
}

void CHostView::SetMeterMode(bool bMeter) {
    // The commands themselves: they set the flags, the caption, the check
    // marks and the toolbars together.
    if (bMeter)
        OnMeterMode();
    else if (!m_bGraphMode || m_bMeterMode || m_bTableMode)
        OnGraphMode();
}

// --- Colours ----------------------------------------------------------------------------------

void CHostView::LoadViewColors() {
    CGraphColorSet set = GetColorSet(*this);
    LoadColorSettings(set, m_strDataFolder);
    PutColorSet(*this, set);
    CGraphAxis::m_clrGrid = m_clrGrid;
}

void CHostView::OnColorSetting() {
    CGraphColorSet set = GetColorSet(*this);
    if (!m_fnColorSettingDialog || !m_fnColorSettingDialog(set)) return;
    PutColorSet(*this, set);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        m_aLabel[static_cast<std::size_t>(LABEL_CHANNEL_TITLE + ch)].m_crText = m_clrChannel[ch];
    CGraphAxis::m_clrGrid = m_clrGrid;
    // The series take the new colours and line width; the ranges stay.
    m_pipeline.SetupGraphSeries();
    m_pipeline.LayoutChannelLegends();
    SaveColorSettings(set, m_strDataFolder);
    update();
}

void CHostView::OnShowBlackWhite() {
    SetMeterColors(m_aMeter, false);
    m_bMeterColor = 0;
    HideToolbarButton(ID_SHOW_COLOR, false);
    HideToolbarButton(ID_BLACK_WHITE, true);
    update();
}

void CHostView::OnShowColor() {
    SetMeterColors(m_aMeter, true);
    m_bMeterColor = 1;
    HideToolbarButton(ID_BLACK_WHITE, false);
    HideToolbarButton(ID_SHOW_COLOR, true);
    update();
}

void CHostView::UpdateBatteryLevel() {
    if (m_bDisconnected)
        m_nBatteryLevel = BATTERY_LEVEL_UNKNOWN;
    else
        m_nBatteryLevel = m_bBatteryLow ? 0 : 4;
}

void CHostView::SetRateCodeAndTimeLabel(int nRateCode, int nSeconds) {
    ::SetRateCodeAndTimeLabel(*this, nRateCode, nSeconds);
    // The loaded capture's rate and time are shown under the time axis.
    const QString strRate =
        nRateCode >= 60000 ? SlowRateText(nRateCode - 60000) : RateText(m_nDeviceRateCode);
    m_strStatusText = strRate + QStringLiteral(", ") + DurationLabel(nSeconds);
    update();
}

void CHostView::StoreCaptureEnd() {
    m_bCaptureStopping = false;
    // The sound card and the Bluetooth LE units deliver their samples otherwise.
    if (m_bMicMode || m_bBleMode) return;
    // The decoder passes nothing on any more: what the ring buffers hold is
    // all that arrived of this capture.
    m_captureStep.StoreLastSamples();
    m_nCaptureLostSamples = m_captureStep.LostSamples();
}

void CHostView::ReportDroppedSamples() {
    unsigned long long nDropped = 0;
    for (auto& fifo : m_acq.m_aChannelFifo)
        nDropped += fifo.TakeDropped();
    if (m_bDropReported) return;
    if (m_nCaptureLostSamples > 0) {
        // The refused samples are among them: one message tells the whole loss.
        m_bDropReported = true;
        Notifier().ShowMessage(Msg::SamplesLost.arg(m_nCaptureLostSamples), ENotifyIcon::Warning);
        return;
    }
    if (nDropped == 0) return;
    m_bDropReported = true;
    Notifier().ShowMessage(Msg::SamplesDropped.arg(nDropped), ENotifyIcon::Warning);
}

// --- IGraphOwner ------------------------------------------------------------------------

double CHostView::SelectedYAxisMargin() const {
    return m_axisY[static_cast<std::size_t>(std::clamp(m_nCurChannel, 0, CHANNEL_COUNT - 1))].m_dMargin;
}

bool CHostView::Differentiation() const {
    for (BYTE b : m_abDifferentiation)
        if (b) return true;
    return false;
}

CXYPoints CHostView::XYPoints() const {
    return {m_anXYPointX.data(), m_anXYPointY.data(), m_nXYPointCount};
}

CXYPoints CHostView::XYDerivativePoints() const {
    const int n = std::min<int>(m_nDownscaleCount, static_cast<int>(std::min(m_anXYDerivX.size(), m_anXYDerivY.size())));
    return {m_anXYDerivX.data(), m_anXYDerivY.data(), n};
}

void CHostView::SetXYPointStep(int nStep, int nCount) {
    m_nXYPointStep = nStep;
    m_nXYSampleCount = nCount;
}

// --- Painting -------------------------------------------------------------------------------

void CHostView::SyncBatteryLabels() {
    // Low batteries reported while connected and idle are shown in both modes.
    if (m_bBatteryLow && !m_bDisconnected && !m_bCapturing) {
        m_bBatteryLabelsVisible = 1;
        m_clrBatteryLabel = RGB(128, 0, 0);
        m_strBatteryLabel.fill(m_painter.m_strBatteryLowText);
    }
    for (int i = 0; i < 2; ++i) {
        CGraphLabel& label = m_aLabel[static_cast<std::size_t>(LABEL_BATTERY_GRAPH + i)];
        label.m_bVisible = m_bBatteryLabelsVisible;
        label.m_crText = m_clrBatteryLabel;
        label.m_strText = m_strBatteryLabel[static_cast<std::size_t>(i)];
    }
}

void CHostView::OnPaintLayoutReady() {
    const int sel = std::clamp(m_nCurChannel, 0, CHANNEL_COUNT - 1);
    const std::array<int, 7> anLayout{m_nXPointCount,   m_rcPlot.left, m_rcPlot.top, m_rcPlot.right, m_rcPlot.bottom,
                                      m_axisY[sel].m_nLength, static_cast<int>(m_axisY[sel].m_dMargin)};
    // A long analysis is writing the store: the points keep their last build
    // until its result is applied (which builds them again).
    if (anLayout != m_anBuiltLayout && !IsStorePassRunning()) {
        m_anBuiltLayout = anLayout;
        // Painting knows the plot's size only now: the points follow it.
        m_pipeline.CalcScreenPoints();
        m_pipeline.BuildTimeArrays();
        m_pipeline.SetupGraphSeries();
        m_pipeline.LayoutChannelLegends();
    }
    // A file loaded before the first paint places its measurement points now.
    if (m_bLoadedMeasurePending) PlaceLoadedMeasurePoints();
    // ... and fits its regression right after this paint (it changes the
    // channels and may have to tell the user something, which no paint may).
    if (m_bLoadedRegressionPending)
        PostToGui([this] {
            if (!m_bLoadedRegressionPending) return;
            m_bLoadedRegressionPending = false;
            if (m_bRegressionFromFile) RerunLoadedRegression();
        });
}

void CHostView::RenderView(QPainter& painter, const QSize& sizeClient, const QSize& sizeScreen) {
    m_bPainting = true;
    SyncBatteryLabels();
    CPaintInput input;
    input.sizeClient = sizeClient;
    input.sizeScreen = sizeScreen;
    input.nCaptureSeconds = m_nCaptureSeconds;
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.Paint(painter, input);
    m_bPainting = false;
}

void CHostView::paintEvent(QPaintEvent* pEvent) {
    QSize sizeScreen(1920, 1080);
    if (const QScreen* pScreen = screen() ? screen() : QGuiApplication::primaryScreen())
        sizeScreen = pScreen->size();
    // The view is painted into a frame, whose rows take the traces
    // directly, and the frame goes to the window. Only the part asked for
    // is rendered (a lamp, a read-out, the plot of a capture's frame) and
    // only that part goes to the window: the frame's pixels elsewhere are
    // not shown by this paint.
    const QRegion region = pEvent ? pEvent->region() : QRegion(rect());
    QImage& imgFrame = m_painter.Frame(size(), devicePixelRatioF());
    const bool bWhole = QRegion(rect()).subtracted(region).isEmpty();
    m_bTableDrawn = false;
    {
        QPainter painterFrame(&imgFrame);
        if (!bWhole) painterFrame.setClipRegion(region);
        RenderView(painterFrame, size(), sizeScreen);
    }
    // The window shows all of the view as it stands: a capture's next frame
    // repaints what changes from here.
    if (bWhole) m_frameShown = FrameShown(*this, this);
    // Likewise the value table, once all of it below the caption band was painted.
    const QRect rcTable(0, m_nTableRowHeight, width(), height() - m_nTableRowHeight);
    if (QRegion(rcTable).subtracted(region).isEmpty()) {
        m_bTableShown = m_bTableDrawn;
        if (m_bTableDrawn) m_tableShown = m_tableDrawn;
    }
    // The window's painter is clipped to the region asked for. The frame goes
    // to the window one rectangle of the region at a time: clipped to one
    // rectangle, the copy is a plain copy of rows on this thread, where a clip
    // of several rectangles (a capture's frame: the columns that changed and
    // the read-outs) would blend it span by span and hand the spans to Qt's
    // pool of threads at every frame. The pixels are the same.
    QPainter painter(this);
    for (const QRect& rc : region) {
        painter.setClipRect(rc);
        painter.drawImage(0, 0, imgFrame);
    }
}

// --- Caption band: the hover marks go when the mouse leaves the view ----------------------------

void CHostView::leaveEvent(QEvent* pEvent) {
    if (m_bHoverArea1 || m_bHoverArea2) {
        m_bHoverArea1 = 0;
        m_bHoverArea2 = 0;
        update(0, 0, width(), m_nTableRowHeight);
    }
    QWidget::leaveEvent(pEvent);
}
