/*
 * Gives the mouse tools their view of the display: pixel-to-value conversion over the axes last
 * laid out, the display facts added to the tool context, and the search for Mark a Point on the
 * drawn trace. CAxisPlotMapping reads the graph state on every call rather than keeping copies.
 * MarkOnScreenPoints uses that mapping three ways: it turns the target value into a pixel,
 * searches the drawn screen points for it, and turns the pixel it finds back into values.
 */
#include "graph/PlotMapping.h"

#include <QFontMetrics>

#include <algorithm>
#include <cstdlib>

namespace {
// An out-of-range channel reads the nearest end channel's Y axis instead of indexing past m_axisY.
int ClampChannel(int nChannel) {
    return std::clamp(nChannel, 0, CHANNEL_COUNT - 1);
}
} // namespace

double CAxisPlotMapping::PixelToValueX(int x) const {
    // Before any X axis is laid out, a pixel and its value are the same number.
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
        // The text's width in the label's font plus 4 pixels; the clickable rectangle is cut to
        // that width but never reaches past the label's own right edge.
        const int nText = QFontMetrics(title.m_font.ToQFont()).horizontalAdvance(title.m_strText) + 4;
        c.rcTitle = {rc.left, rc.top, std::min(rc.right, rc.left + nText), rc.bottom};
        c.strMeterTitle = graph.m_aMeter[ch].GetTitle();
        const CRect& rcMeter = graph.m_arcAreas[ch];
        ctx.arcMeterAreas[ch] = {rcMeter.left, rcMeter.top, rcMeter.right, rcMeter.bottom};
    }
    ctx.nTraceRatio = graph.m_nTraceRatio;
    ctx.nXPointCount = graph.m_nXPointCount;
    // With no X axis, or one without a range, dXSpan keeps whatever the caller put there.
    if (!graph.m_vecAxes.empty() && graph.m_vecAxes[0].HasRange())
        ctx.dXSpan = graph.m_vecAxes[0].m_dViewMax - graph.m_vecAxes[0].m_dViewMin;
}

std::optional<std::pair<double, double>> MarkOnScreenPoints(const CGraphState& graph, const IPlotMapping& map,
                                                            int nChannel, bool bXYMode, double dValue, int nAxis) {
    const int ch = bXYMode ? 0 : ClampChannel(nChannel);
    const int nLeft = map.PlotRect().left;
    if (!bXYMode && nAxis == 0) {
        // A time on a per-block or median trace: the first screen point of its column.
        const double dX = 1000.0 * dValue;
        const int nColumn = map.ValueToPixelX(dX) - nLeft;
        // Every column holds two screen points, so the column count is half the point count,
        // capped at MAX_SCREEN_COLUMNS; a negative count gives 0 columns and so no result.
        const int nColumns = std::clamp(graph.m_anSeriesPoints[ch] / 2, 0, MAX_SCREEN_COLUMNS);
        if (nColumn < 0 || nColumn >= nColumns) return std::nullopt;
        return std::pair{
            dX, map.PixelToValueY(ch, graph.m_aPlotPoints[ch][static_cast<std::size_t>(2 * nColumn)])};
    }
    // The trace as drawn, point by point: the X-Y points, or both screen
    // points of every column of a time trace.
    std::vector<CToolPoint> aPoints;
    if (bXYMode) {
        const int n = std::clamp(graph.m_nXYPointCount, 0,
                                 static_cast<int>(std::min(graph.m_anXYPointX.size(), graph.m_anXYPointY.size())));
        for (int i = 0; i < n; ++i)
            aPoints.push_back({graph.m_anXYPointX[static_cast<std::size_t>(i)],
                               graph.m_anXYPointY[static_cast<std::size_t>(i)]});
    } else {
        const int n = std::clamp(graph.m_anSeriesPoints[ch], 0, 2 * MAX_SCREEN_COLUMNS);
        for (int k = 0; k < n; ++k)
            aPoints.push_back({nLeft + k / 2, graph.m_aPlotPoints[ch][static_cast<std::size_t>(k)]});
    }
    // The first pair of neighbouring points whose coordinate on the searched
    // axis encloses the target; the other coordinate is interpolated between
    // them in whole pixels (the first point's when the pair has no extent).
    const bool bByX = nAxis == 0;
    const int nTarget = bByX ? map.ValueToPixelX(dValue) : map.ValueToPixelY(ch, dValue);
    for (std::size_t i = 0; i + 1 < aPoints.size(); ++i) {
        const CToolPoint& a = aPoints[i];
        const CToolPoint& b = aPoints[i + 1];
        const int a0 = bByX ? a.x : a.y, b0 = bByX ? b.x : b.y;
        const int a1 = bByX ? a.y : a.x, b1 = bByX ? b.y : b.x;
        if (nTarget < std::min(a0, b0) || nTarget > std::max(a0, b0)) continue;
        // Example: a = (10, 100), b = (12, 90) and a target x of 11 give 100 + 1 * (-10) / 2 = 95.
        // The division truncates toward zero, and the product is taken in long long so that it
        // cannot overflow int.
        const int nOther =
            a0 == b0 ? a1
                     : a1 + static_cast<int>(static_cast<long long>(nTarget - a0) * (b1 - a1) / (b0 - a0));
        if (bByX) return std::pair{dValue, map.PixelToValueY(ch, nOther)};
        return std::pair{map.PixelToValueX(nOther), dValue};
    }
    // Reached when there are fewer than two points, or when no neighbouring pair spans the target
    // pixel.
    return std::nullopt;
}
