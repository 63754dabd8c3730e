#include "graph/PlotMapping.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>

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
}

std::optional<std::pair<double, double>> MarkOnScreenPoints(const CGraphState& graph, const IPlotMapping& map,
                                                            int nChannel, bool bXYMode, double dValue, int nAxis) {
    const int ch = bXYMode ? 0 : ClampChannel(nChannel);
    // The trace as pixel points, in drawing order.
    std::vector<CToolPoint> aPoints;
    if (bXYMode) {
        const int n = std::clamp(graph.m_nXYPointCount, 0,
                                 static_cast<int>(std::min(graph.m_anXYPointX.size(), graph.m_anXYPointY.size())));
        for (int i = 0; i < n; ++i)
            aPoints.push_back({graph.m_anXYPointX[static_cast<std::size_t>(i)],
                               graph.m_anXYPointY[static_cast<std::size_t>(i)]});
    } else {
        const int nLeft = map.PlotRect().left;
        const int n = std::clamp(graph.m_anSeriesPoints[ch] / 2, 0, MAX_SCREEN_COLUMNS);
        for (int j = 0; j < n; ++j)
            aPoints.push_back({nLeft + j, graph.m_aPlotPoints[ch][static_cast<std::size_t>(2 * j)]});
    }
    auto between = [](int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); };
    if (nAxis == 0) {
        const double dX = bXYMode ? dValue : 1000.0 * dValue;
        const int xT = map.ValueToPixelX(dX);
        for (std::size_t i = 0; i < aPoints.size(); ++i) {
            const CToolPoint& a = aPoints[i];
            const CToolPoint& b = i + 1 < aPoints.size() ? aPoints[i + 1] : a;
            if (between(xT, a.x, b.x)) {
                const CToolPoint& p = std::abs(xT - a.x) <= std::abs(xT - b.x) ? a : b;
                return std::pair{dX, map.PixelToValueY(ch, p.y)};
            }
        }
        return std::nullopt;
    }
    const int yT = map.ValueToPixelY(ch, dValue);
    for (std::size_t i = 0; i < aPoints.size(); ++i) {
        const CToolPoint& a = aPoints[i];
        const CToolPoint& b = i + 1 < aPoints.size() ? aPoints[i + 1] : a;
        bool bHit = between(yT, a.y, b.y);
        if (!bXYMode) bHit = bHit || between(yT, a.y, graph.m_aPlotPoints[ch][2 * i + 1]);
        if (!bHit) continue;
        const CToolPoint& p = bXYMode && std::abs(yT - b.y) < std::abs(yT - a.y) ? b : a;
        return std::pair{map.PixelToValueX(p.x), dValue};
    }
    return std::nullopt;
}
