/*
 * Draws one channel's trace from precomputed screen points: m_pX holds offsets from the plot's
 * left edge and m_pY holds y pixels. Draw sends Ch1-vs-Ch2 mode to DrawXY and everything else to
 * DrawTime, which draws hand-entered data itself and passes captured data to WalkCaptured.
 * WalkCaptured emits MoveTo/LineTo calls to a pen type, so the same walk serves two pens.
 * CContextPen draws through the context, while DrawSpans uses CSpanPen to write thin, solid,
 * opaque traces into the image as spans, handing the context only the segments the spans refuse.
 */
#include "graph/GraphDataSeries.h"

#include "graph/TraceSpans.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
/// Draws the walk's segments with the context's LineTo.
struct CContextPen {
    CDCEx* pDC;
    void MoveTo(int x, int y) { pDC->MoveTo(x, y); }
    void LineTo(int x, int y) { pDC->LineTo(x, y); }
};

/// Writes the walk's segments as spans; one the spans do not take goes to
/// the context (its pen is selected).
struct CSpanPen {
    // The current point is kept here because MoveTo never reaches the context.
    CTraceSpans& spans;
    CDCEx* pDC;
    CPoint ptCurrent;
    void MoveTo(int x, int y) { ptCurrent = CPoint(x, y); }
    void LineTo(int x, int y) {
        // Segments the spans refuse are drawn through the context from the stored point.
        if (!spans.Line(ptCurrent.x, ptCurrent.y, x, y)) {
            pDC->MoveTo(ptCurrent);
            pDC->LineTo(x, y);
        }
        ptCurrent = CPoint(x, y);
    }
};

constexpr int END_RUN = CGraphDataSeries::END_OF_DATA_RUN;
constexpr COLORREF XY_PLOT_COLOR = 0x0078FF;
constexpr COLORREF XY_DERIVATIVE_COLOR = 0xFF0000;
} // namespace

// The copy shares the source's m_pX and m_pY pointers, not their data.
CGraphDataSeries::CGraphDataSeries(const CGraphDataSeries& other) : CGraphObject() {
    *this = other;
    m_nMarkerSize = 4;
    m_pStoreBlock = nullptr;
}

CGraphDataSeries& CGraphDataSeries::operator=(const CGraphDataSeries& other) = default;

// 5000 points give a step of 10 and 150000 give 300.
int CGraphDataSeries::XYPointStep(int nCount) {
    if (nCount < 1000) return 1;
    if (nCount < 10000) return 10;
    if (nCount < 100000) return 100;
    return 300;
}

// c counts the markers placed so far. With f = 1 and n = 6, markers are taken at k = 1, 2, 4 and
// 6, and each records the last index up to i whose y is nonzero.
std::vector<int> CGraphDataSeries::OwnDataMarkerPoints(double f) const {
    std::vector<int> an;
    const int n = m_nPoints;
    if (n < 1 || !m_pY) return an;
    int c = 0;
    int nLastWithY = 0;
    for (int k = 1; k <= n; ++k) {
        // The last step reads index n - 1 again instead of stepping past the end.
        const int i = k == n ? k - 1 : k;
        if (m_pY[i] != 0) nLastWithY = i;
        const double m = std::floor((k + 2) / 2) * f - c;
        if (m >= 0 && std::fabs(std::floor(k / 2) * f - c) < std::fabs(m)) {
            ++c;
            an.push_back(nLastWithY);
        }
    }
    return an;
}

// Starts with LineTo from the current position, so the pen must already be at (x, y), as every
// caller here ensures.
void CGraphDataSeries::DrawMarker(CDCEx* pDC, int x, int y, int s) {
    pDC->LineTo(x - s, y - s);
    pDC->MoveTo(x, y);
    pDC->LineTo(x + s, y + s);
    pDC->MoveTo(x, y);
    pDC->LineTo(x + s, y - s);
    pDC->MoveTo(x, y);
    pDC->LineTo(x - s, y + s);
    pDC->MoveTo(x, y);
}

void CGraphDataSeries::Draw(CDCEx* pDC) {
    if (!m_bVisible || !m_pView) return;
    if (m_pView->XYMode())
        DrawXY(pDC);
    else
        DrawTime(pDC);
}

void CGraphDataSeries::DrawTime(CDCEx* pDC) {
    const int n = m_nPoints;
    if (n < 1 || !m_pX || !m_pY) return;
    const int nLeft = m_pView->PlotRect().left;
    auto P = [&](int k) { return CPoint(nLeft + m_pX[k], m_pY[k]); };
    CPenSelector pen(m_crColor, m_nLineWidth, pDC, m_nPenStyle);
    pDC->MoveTo(P(0));

    // The regression channel is numbered from 1, while m_nYAxis counts from 0.
    const bool bRegressionHere =
        m_pView->LinearRegression() && m_nYAxis == m_pView->RegressionLineChannel() - 1;
    if (m_pView->OwnDataPlotted() && !bRegressionHere) {
        // Hand-entered data: lines and/or an X marker at each entered value.
        const bool bConnect = m_pView->OwnDataConnect();
        const bool bMarkers = m_pView->OwnDataShowMarkers();
        // Markers are spaced by the view's samples per point.
        const std::vector<int> anMarker = bMarkers ? OwnDataMarkerPoints(m_pView->SamplesPerPoint()) : std::vector<int>{};
        std::size_t nNextMarker = 0;
        int nLastWithY = 0;
        for (int k = 1; k <= n; ++k) {
            const int i = k == n ? k - 1 : k;
            // Past the last value the points hold no y: the line ends there.
            if (m_pY[i] != 0) nLastWithY = i;
            // Points with no y repeat the last point that has one, so the line stops there.
            const CPoint q = P(nLastWithY);
            if (bConnect) pDC->LineTo(q);
            // Each marker up to index i is drawn, then the pen returns to q so the line continues
            // from there.
            while (nNextMarker < anMarker.size() && anMarker[nNextMarker] <= i) {
                const CPoint r = P(anMarker[nNextMarker++]);
                pDC->MoveTo(r);
                DrawMarker(pDC, r.x, r.y, m_nMarkerSize);
                pDC->MoveTo(q);
            }
        }
        return;
    }

    // Captured data.
    CContextPen drawer{pDC};
    WalkCaptured(drawer, nLeft);
}

template <class Pen> void CGraphDataSeries::WalkCaptured(Pen& pen, int nLeft) const {
    // Only the n valid points are read: the end-of-data run is looked for
    // where eight points exist, and a zero at the right edge takes the y of
    // the point before it.
    const int n = m_nPoints;
    auto P = [&](int k) { return CPoint(nLeft + m_pX[k], m_pY[k]); };
    pen.MoveTo(P(0).x, P(0).y);
    // Needs n ≥ 1, which both callers check.
    const int nLastX = m_pX[n - 1];
    int nLastDrawnX = P(0).x;
    for (int k = 1; k < n; ++k) {
        // The run is checked only where it fits: at k = 10 it reads points 12..19, and if all
        // eight are zero the walk stops before point 10.
        if (k + 1 + END_RUN < n) {
            bool bEnd = true;
            for (int j = k + 2; j <= k + 1 + END_RUN; ++j)
                bEnd = bEnd && m_pY[j] == 0;
            if (bEnd) break;
        }
        const int x = nLeft + m_pX[k];
        int y = m_pY[k];
        // A zero y at the last x takes the previous point's y.
        if (y == 0 && m_pX[k] >= nLastX) y = m_pY[k - 1];
        // A point in the same column as the last drawn one adds a vertical stroke.
        if (x == nLastDrawnX) {
            pen.LineTo(x, y);
            continue;
        }
        if (k >= 2) {
            const int yNext = k + 1 < n ? m_pY[k + 1] : m_pY[k];
            // A one-point spike is stepped over: the segment joins its neighbours.
            if (std::abs(m_pY[k] - m_pY[k - 1]) > std::abs(yNext - m_pY[k - 2])) {
                pen.MoveTo(nLastDrawnX, m_pY[k - 2]);
                pen.LineTo(x, yNext);
                pen.MoveTo(x, y);
            } else {
                pen.LineTo(x, y);
            }
        } else {
            pen.LineTo(x, y);
        }
        nLastDrawnX = x;
    }
}

bool CGraphDataSeries::DrawSpans(CDCEx* pDC, QImage& image, const QRect& rcClip) {
    // True means handled, including nothing to draw; false sends the series to Draw.
    if (!m_bVisible || !m_pView) return true;
    if (m_pView->XYMode()) return false;
    const bool bRegressionHere =
        m_pView->LinearRegression() && m_nYAxis == m_pView->RegressionLineChannel() - 1;
    if (m_pView->OwnDataPlotted() && !bRegressionHere) return false;
    const int n = m_nPoints;
    if (n < 1 || !m_pX || !m_pY) return true;
    // The pen the painter would draw with, for the segments the spans leave to it.
    CPenSelector pen(m_crColor, m_nLineWidth, pDC, m_nPenStyle);
    const QPen& qpen = pen.Pen();
    // Only 1-pixel, solid, fully opaque pens go to spans.
    if (qpen.width() != 1 || qpen.style() != Qt::SolidLine || qpen.color().alpha() != 255) return false;
    CTraceSpans spans(image, rcClip, qpen.color().rgba());
    CSpanPen drawer{spans, pDC, CPoint()};
    WalkCaptured(drawer, m_pView->PlotRect().left);
    return true;
}

void CGraphDataSeries::DrawXY(CDCEx* pDC) {
    // Axis 0 draws the X-Y plot, axis 2 draws the regression line and X-Y derivative, and other
    // axes draw nothing.
    if (m_nYAxis == 0) {
        const int nSamples = m_pView->SampleCount();
        if (nSamples < 1) return;
        const CXYPoints pts = m_pView->XYPoints();
        CPenSelector pen(XY_PLOT_COLOR, m_nLineWidth, pDC, m_nPenStyle);
        const bool bOwn = m_pView->OwnDataPlotted();
        const bool bMarkers = bOwn && m_pView->OwnDataShowMarkers();
        const bool bConnect = m_pView->OwnDataConnect();
        int nCount = nSamples;
        // In trace mode the count is divided by samples per tick, so 20000 samples at 10 per tick
        // give 2000 and a step of 10.
        if (m_pView->TraceMode(0) || m_pView->TraceMode(1))
            nCount = nSamples / std::max(1, m_pView->SamplesPerTick());
        m_pView->SetXYPointStep(XYPointStep(nCount), nCount);
        if (pts.nCount < 1 || !pts.pX || !pts.pY) return;
        pDC->MoveTo(pts.pX[0], pts.pY[0]);
        if (bMarkers) DrawMarker(pDC, pts.pX[0], pts.pY[0], m_nMarkerSize);
        for (int j = 1; j < pts.nCount; ++j) {
            const int x = pts.pX[j], y = pts.pY[j];
            // Captured data always connect. Hand-entered data connect or only move, per the view's
            // setting.
            if (!bOwn) {
                pDC->LineTo(x, y);
            } else if (!bMarkers) {
                if (bConnect)
                    pDC->LineTo(x, y);
                else
                    pDC->MoveTo(x, y);
            } else {
                if (bConnect)
                    pDC->LineTo(x, y);
                else
                    pDC->MoveTo(x, y);
                DrawMarker(pDC, x, y, m_nMarkerSize);
            }
        }
        return;
    }
    if (m_nYAxis == 2) {
        // The regression line uses this series' own points offset from the plot's left edge.
        if (m_pView->LinearRegression() && m_nPoints > 0 && m_pX && m_pY) {
            const int nLeft = m_pView->PlotRect().left;
            CPenSelector pen(m_crColor, m_nLineWidth, pDC, m_nPenStyle);
            pDC->MoveTo(nLeft + m_pX[0], m_pY[0]);
            for (int k = 1; k < m_nPoints; ++k)
                pDC->LineTo(nLeft + m_pX[k], m_pY[k]);
        }
        if (m_pView->Differentiation()) {
            const CXYPoints pts = m_pView->XYDerivativePoints();
            if (pts.nCount < 1 || !pts.pX || !pts.pY) return;
            CPenSelector pen(XY_DERIVATIVE_COLOR, m_nLineWidth, pDC, m_nPenStyle);
            pDC->MoveTo(pts.pX[0], pts.pY[0]);
            for (int j = 1; j < pts.nCount; ++j)
                pDC->LineTo(pts.pX[j], pts.pY[j]);
        }
    }
}
