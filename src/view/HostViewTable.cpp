// The display side of the graph tools and the table views: a zoom click
// rebuilds the ranges and points, and table mode paints the value table (or
// the photogate table) from the store. The logic lives in src/graph
// (MouseTools, TableView, TablePainter); this file forwards.
#include "view/HostView.h"

#include "graph/TablePainter.h"

#include <algorithm>

// --- Zoom ------------------------------------------------------------------------------------

bool CHostView::IsSecondUsbKind() const {
    return m_pUsbPort && !m_pUsbPort->m_bNotConnected.load() && m_pUsbPort->m_nDeviceKind.load() == 1;
}

void CHostView::ApplyZoom() {
    m_pipeline.UpdateXRange(true, IsSecondUsbKind());
    // Every active channel's Y range, the selected channel's last so that its
    // range is the one the shared axes keep.
    const int sel = std::clamp(m_nCurChannel, 0, CHANNEL_COUNT - 1);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!m_abChannelOn[ch] || ch == sel) continue;
        m_nCurChannel = ch;
        m_pipeline.UpdateYRange();
    }
    m_nCurChannel = sel;
    m_pipeline.UpdateYRange();
    m_pipeline.CalcScreenPoints();
    m_pipeline.BuildTimeArrays();
    m_pipeline.SetupGraphSeries();
    m_pipeline.LayoutChannelLegends();
    update();
}

// --- Table views -------------------------------------------------------------------------------

CValueTable CHostView::BuildValueTable() {
    CValueTableInput in;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        in.abChannelOn[ch] = m_abChannelOn[ch] != 0;
        const CGraphLabel& title = m_aLabel[LABEL_CHANNEL_TITLE + ch];
        in.astrTitle[ch] = title.m_strText;
        in.aclrTitle[ch] = title.m_crText;
        in.astrUnit[ch] = m_aChannelUnit[ch].strUnit;
        in.aclrChannel[ch] = m_clrChannel[ch];
        in.anChannelStart[ch] = m_anChannelStart[ch].load();
        in.ab3AxisChoice[ch] = m_ab3AxisChoice[ch];
    }
    in.anTableChannel = m_anTableChannel;
    // A channel that is both entries gets the first column only.
    if (in.anTableChannel[1] == in.anTableChannel[0]) in.anTableChannel[1] = -1;
    in.bCapturing = m_bCapturing != 0;
    in.bStoreFromZero = m_bStoreFromZero.load() != 0;
    in.nSamplesPerTick = m_nSamplesPerTick.load();
    in.nTotalSamples = std::min(m_nTotalSamples.load(), m_aSampleStore.Capacity());
    in.nSampleCount = std::clamp(m_nSampleCount.load(), 0, std::max(in.nTotalSamples, 0));
    in.bOwnDataPlotted = m_bOwnDataPlotted != 0;
    in.b3AxisSensor = m_b3AxisSensor.load() != 0;
    const int nLast = m_aSampleStore.Capacity() - 1;
    // The rows are read from the store, which a running capture writes.
    const auto lock = LockStore();
    return TableView::BuildValueTable(in, m_nTableFirstRow, [this, nLast](int ch, int nIndex) {
        const double dRaw = m_aSampleStore.Sample(ch, std::clamp(nIndex, 0, nLast));
        return ConvertVoltsToValue(ch, dRaw * 5.0 / 4096.0);
    });
}

void CHostView::DrawTableView(CDCEx* pDC, const CRect& rcWork) {
    const float sx = m_fScaleX;
    if (!m_bPhotogateSpeed) {
        m_tableDrawn = BuildValueTable();
        m_tableFrame = TablePainter::PaintValueTable(pDC, rcWork, m_nXPointCount, sx, m_clrBackground, m_tableDrawn);
        m_rcTableWork = rcWork;
        m_bTableDrawn = true;
        return;
    }
    std::vector<CTableText> aTitles;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const CGraphLabel& title = m_aLabel[LABEL_CHANNEL_TITLE + ch];
        if (m_abChannelOn[ch]) aTitles.push_back({title.m_strText, title.m_crText});
    }
    int nGates = 0;
    const TableView::CPhotogateTable table = BuildPhotogateTable(&nGates);
    TablePainter::PaintPhotogateTable(pDC, rcWork, m_nXPointCount, sx, m_clrBackground, aTitles, nGates,
                                      table);
}

TableView::CPhotogateTable CHostView::BuildPhotogateTable(int* pnGates) {
    std::array<TableView::CPhotogateGate, 2> aGate;
    const int nGates = m_fnPhotogateResults ? m_fnPhotogateResults(aGate) : 0;
    if (pnGates) *pnGates = nGates;
    return TableView::BuildPhotogateTable(nGates, aGate, m_nTableFirstRow, m_bPhotogateFirstDip != 0);
}
