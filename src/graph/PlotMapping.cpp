#include "graph/PlotMapping.h"

#include <QFontMetrics>

#include <algorithm>

namespace {
int ClampChannel(int nChannel) {
    return std::clamp(nChannel, 0, CHANNEL_COUNT - 1);
}
} // namespace

double CAxisPlotMapping::PixelToValueX(int x) const {
    if (m_gr.m_vecAxes.empty()) return x;
    return m_gr.m_vecAxes[0].PixelToValue(x);
}

int CAxisPlotMapping::ValueToPixelX(double dValue) const {
    if (m_gr.m_vecAxes.empty()) return static_cast<int>(dValue);
    return m_gr.m_vecAxes[0].ValueToPixel(dValue).x;
}

double CAxisPlotMapping::PixelToValueY(int nChannel, int y) const {
    return m_gr.m_axisY[ClampChannel(nChannel)].PixelToValue(y);
}

int CAxisPlotMapping::ValueToPixelY(int nChannel, double dValue) const {
    return m_gr.m_axisY[ClampChannel(nChannel)].ValueToPixel(dValue).y;
}

CToolRect CAxisPlotMapping::PlotRect() const {
    const CRect& rc = m_gr.m_rcPlot;
    return {rc.left, rc.top, rc.right, rc.bottom};
}

void FillDisplayToolContext(const CGraphState& graph, CToolContext& ctx) {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        CToolChannel& c = ctx.aChannel[ch];
        c.nSeriesPoints = graph.m_anSeriesPoints[ch];
        c.nTracePixelMin = graph.m_anTracePixelMin[ch];
        c.nTracePixelMax = graph.m_anTracePixelMax[ch];
        // A title row spans the plot; only its text answers a click.
        const CGraphLabel& title = graph.m_aLabel[LABEL_CHANNEL_TITLE + ch];
        const CRect& rc = title.m_rect;
        const int nText = QFontMetrics(title.m_font.ToQFont()).horizontalAdvance(title.m_strText) + 4;
        c.rcTitle = {rc.left, rc.top, std::min(rc.right, rc.left + nText), rc.bottom};
        c.strMeterTitle = graph.m_aMeter[ch].GetTitle();
        const CRect& rcMeter = graph.m_arcAreas[ch];
        ctx.arcMeterAreas[ch] = {rcMeter.left, rcMeter.top, rcMeter.right, rcMeter.bottom};
    }
    ctx.nTraceRatio = graph.m_nTraceRatio;
    ctx.nXPointCount = graph.m_nXPointCount;
    if (!graph.m_vecAxes.empty() && graph.m_vecAxes[0].HasRange())
        ctx.dXSpan = graph.m_vecAxes[0].m_dViewMax - graph.m_vecAxes[0].m_dViewMin;
    ctx.bStatisticsShown = graph.m_abDifferentiation[3] != 0;
}
