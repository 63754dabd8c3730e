/*
 * Holds one graph axis's full and visible range, turns values into pixels and back, and draws the
 * axis line, arrow, title, tick labels, tick marks and grid. Drawing sets m_nLength and m_dMargin
 * from the plot rectangle and the title font, and Mapping, ValueToPixel and PixelToValue read that
 * length, so their pixels follow the last Draw. A vertical axis (orientation 1) cuts its visible
 * range into 8 parts and a horizontal one into 4. Grid colour and width are statics shared by
 * every axis.
 */
#include "graph/GraphAxis.h"

#include "graph/OwnDataAxis.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

// Shared by every CGraphAxis; changing either changes the grid of all axes at once.
COLORREF CGraphAxis::m_clrGrid = 0xFFDCDC;
int CGraphAxis::m_nGridWidth = 2;

namespace {

// Must match the 0.125 and 0.25 pixel-step factors in DrawVertical and DrawHorizontal, or the
// labels would not land on their ticks.
constexpr int VERTICAL_PARTS = 8;
constexpr int HORIZONTAL_PARTS = 4;
/// Pixel offsets beyond this are pinned (far outside any screen or page).
constexpr double PIXEL_LIMIT = 1.0e6;

/// A double pixel coordinate as an int: truncated like int(), NaN as 0 and
/// values beyond the limit pinned, so no cast ever overflows.
int ToPixel(double d) {
    if (std::isnan(d)) return 0;
    return static_cast<int>(std::clamp(d, -PIXEL_LIMIT, PIXEL_LIMIT));
}

/// Pixels a time axis keeps free at either end: plotted own data put their
/// first and last rows there, inside the plot.
int EndInset(const IGraphOwner* pView, int nOrientation) {
    // Only a non-vertical axis in time mode (not XY mode) with own data plotted gets the inset;
    // vertical axes and a missing view get 0.
    return nOrientation != 1 && pView && pView->OwnDataPlotted() && !pView->XYMode() ? OWN_DATA_X_INSET : 0;
}

} // namespace

// The pattern allows literal text and %% escapes around a single f/e/g conversion with flags and
// at most three digits of width and precision. Any other format, such as "%d" or "%f %f", falls
// back to "%5.2f", so 3.14159 prints as " 3.14".
QString FormatDouble(const QString& strFormat, double dValue) {
    // Exactly one floating conversion, so a format can never read past its argument.
    static const QRegularExpression re(
        QStringLiteral("^(?:[^%]|%%)*%[-+ #0]*\\d{0,3}(?:\\.\\d{0,3})?[fFeEgG](?:[^%]|%%)*$"));
    const QString& fmt = re.match(strFormat).hasMatch() ? strFormat : QStringLiteral("%5.2f");
    return QString::asprintf(fmt.toLatin1().constData(), dValue);
}

CGraphAxis::CGraphAxis() {
    m_fontTick.CreateFont(18, FW_BOLD, GRAPH_FONT_FACE);
    m_fontTitle.CreateFont(27, FW_NORMAL, GRAPH_FONT_FACE);
}

// The base is built fresh and every member is then assigned, so only the line scale differs from
// the source.
CGraphAxis::CGraphAxis(const CGraphAxis& other) : CGraphObject() {
    *this = other;
    m_nLineScale = 1;
}

// Unlike the copy constructor, assignment keeps the source's line scale.
CGraphAxis& CGraphAxis::operator=(const CGraphAxis& other) = default;

// False in the initial state (min +DBL_MAX above max -DBL_MAX), and also when a span overflows,
// e.g. -DBL_MAX .. DBL_MAX.
bool CGraphAxis::HasRange() const {
    return m_dMin <= m_dMax && m_dViewMin <= m_dViewMax && std::isfinite(m_dViewMax - m_dViewMin) &&
           std::isfinite(m_dMax - m_dMin);
}

bool CGraphAxis::SetRange(double dMin, double dMax) {
    // The negated comparison also rejects NaN, which compares false.
    if (!(dMin <= dMax) || !std::isfinite(dMin) || !std::isfinite(dMax)) return false;
    // A zero-width range would give a zero span; 5 .. 5 becomes 4 .. 6 with a tick step of 0.2.
    if (dMin == dMax) {
        dMin -= 1.0;
        dMax += 1.0;
    }
    // Both ends can be finite while their difference overflows, e.g. -1e308 .. 1e308.
    if (!std::isfinite(dMax - dMin)) return false;
    m_dMin = m_dViewMin = dMin;
    m_dMax = m_dViewMax = dMax;
    m_dTickStep = (dMax - dMin) / 10.0;
    return true;
}

bool CGraphAxis::SetVisibleRange(double dMin, double dMax, double dStep) {
    if (!(dMin <= dMax) || !std::isfinite(dMin) || !std::isfinite(dMax)) return false;
    if (dMin == dMax) {
        dMin -= 1.0;
        dMax += 1.0;
    }
    if (!std::isfinite(dMax - dMin)) return false;
    m_dViewMin = dMin;
    m_dViewMax = dMax;
    // A step of 0 or a non-finite step falls back to a tenth of the range; the full range is left
    // alone.
    m_dTickStep = dStep != 0.0 && std::isfinite(dStep) ? dStep : (dMax - dMin) / 10.0;
    return true;
}

// 1.0 when no range is set, so callers never divide by zero.
double CGraphAxis::SafeSpan() const {
    if (!HasRange()) return 1.0;
    const double dSpan = m_dViewMax - m_dViewMin;
    return dSpan > 0.0 ? dSpan : 1.0;
}

CRect CGraphAxis::Plot() const {
    return m_pView ? m_pView->PlotRect() : CRect();
}

CPoint CGraphAxis::ValueToPixel(double dValue) {
    return Mapping().ValueToPixel(dValue);
}

// Also stores the span in m_dViewSpan as a side effect.
CGraphAxis::CMapping CGraphAxis::Mapping() {
    m_dViewSpan = SafeSpan();
    CMapping map;
    map.dViewMin = HasRange() ? m_dViewMin : 0.0;
    map.nInset = EndInset(m_pView, m_nOrientation);
    // The inset is taken off both ends with at least 1 pixel left: length 400, inset 10 gives 380,
    // and a span of 20 gives 19 pixels per unit.
    const int nLength = map.nInset > 0 ? std::max(1, m_nLength - 2 * map.nInset) : m_nLength;
    map.dScale = nLength / m_dViewSpan;
    map.nOrientation = m_nOrientation;
    map.rcPlot = Plot();
    return map;
}

// Vertical values count up from the plot's bottom edge, horizontal ones right from its left edge
// plus the inset. Adding 0.5 before truncating rounds. With scale 19 and view min 0, value 2 gives
// d = 38: y = 500 - 38 + 0.5 → 462 for bottom 500, x = 38 + 50 + 10 + 0.5 → 98 for left 50 and
// inset 10.
CPoint CGraphAxis::CMapping::ValueToPixel(double dValue) const {
    double d = dScale * (dValue - dViewMin);
    if (std::isnan(d)) d = 0.0;
    d = std::clamp(d, -PIXEL_LIMIT, PIXEL_LIMIT);
    if (nOrientation == 1) return CPoint(0, ToPixel(rcPlot.bottom - d + 0.5));
    return CPoint(ToPixel(d + rcPlot.left + nInset + 0.5), 0);
}

// Inverse of CMapping::ValueToPixel: with the numbers above, pixel 98 gives a = 98 - 50 - 10 = 38
// and 38 / (380 / 20) = 2.
double CGraphAxis::PixelToValue(int nPixel) {
    m_dViewSpan = SafeSpan();
    const double dViewMin = HasRange() ? m_dViewMin : 0.0;
    const CRect rcPlot = Plot();
    const int nInset = EndInset(m_pView, m_nOrientation);
    const double a = m_nOrientation == 1 ? static_cast<double>(rcPlot.bottom) - nPixel
                                         : static_cast<double>(nPixel) - rcPlot.left - nInset;
    // With no length drawn yet, the view minimum is returned.
    if (m_nLength <= 0) return dViewMin;
    return dViewMin + a / (std::max(1, m_nLength - 2 * nInset) / m_dViewSpan);
}

// The view maximum, in ms, picks the label unit: a maximum of 90000 gives 60000, so the tick at
// 30000 is labelled 0.50.
double CGraphAxis::TimeDivisor() const {
    if (m_nOrientation == 1) return 1.0;
    if (m_pView && m_pView->XYMode()) return 1.0;
    if (m_dViewMax >= 3600000.0) return 3600000.0;
    if (m_dViewMax >= 60000.0) return 60000.0;
    if (m_dViewMax >= 1000.0) return 1000.0;
    return 1.0;
}

std::vector<double> CGraphAxis::TickValues() const {
    std::vector<double> values;
    if (!HasRange()) return values;
    // The labels are counted, not stepped up to the maximum, so rounding can
    // never drop the last one: the visible range is cut into equal parts.
    const int nParts = m_nOrientation == 1 ? VERTICAL_PARTS : HORIZONTAL_PARTS;
    // A view of 0 .. 1 on a vertical axis gives 0, 0.125, ... 0.875 and exactly 1.
    const double dSpan = m_dViewMax - m_dViewMin;
    for (int i = 0; i <= nParts; ++i)
        values.push_back(i == nParts ? m_dViewMax : m_dViewMin + dSpan * i / nParts);
    return values;
}

QString CGraphAxis::TickLabel(double dValue) const {
    return FormatDouble(m_strTickFormat, dValue / TimeDivisor());
}

// The label is measured with the tick font selected, on the full minimum (0 while unset).
int CGraphAxis::GetLabelHeight(CDCEx* pDC) {
    CFontSelector font(&m_fontTick, pDC, true);
    const CSize size = MeasureText(pDC, FormatDouble(m_strTickFormat, HasRange() ? m_dMin : 0.0));
    return m_nTickLength + 2 * size.cy;
}

void CGraphAxis::SetTickFont(const QString& strFace, int nHeight, int nWeight) {
    m_fontTick.DeleteObject();
    m_fontTick.CreateFont(nHeight, nWeight, strFace);
}

void CGraphAxis::SetTitleFont(const QString& strFace, int nHeight, int nWeight) {
    m_fontTitle.DeleteObject();
    m_fontTitle.CreateFont(nHeight, nWeight, strFace);
}

void CGraphAxis::SetTickFontIndirect(const LOGFONT& lf) {
    m_fontTick.DeleteObject();
    m_fontTick.CreateFontIndirect(lf);
}

void CGraphAxis::SetTitleFontIndirect(const LOGFONT& lf) {
    m_fontTitle.DeleteObject();
    m_fontTitle.CreateFontIndirect(lf);
}

// Any orientation other than 1 draws horizontally, and bActive is then ignored.
void CGraphAxis::Draw(CDCEx* pDC, bool bActive) {
    if (m_nOrientation == 1)
        DrawVertical(pDC, bActive);
    else
        DrawHorizontal(pDC);
}

void CGraphAxis::DrawVertical(CDCEx* pDC, bool bActive) {
    const CRect rcPlot = Plot();
    const int x0 = m_nOriginX;
    const int y0 = m_nOriginY;
    const int top = m_rcArea.top;
    m_dViewSpan = SafeSpan();

    const COLORREF crTextOld = pDC->GetTextColor();
    const COLORREF crBkOld = pDC->GetBkColor();
    const int nBkModeOld = pDC->GetBkMode();
    {
        CFontSelector font(&m_fontTitle, pDC, true);
        const CSize sizeTitle = MeasureText(pDC, m_strTitle);
        const CSize sizeFirst = MeasureText(pDC, m_strTitle.section(QLatin1Char('\n'), 0, 0));
        // The margin above the plot is six heights of the title's first line; m_nLength then
        // becomes what Mapping scales the range onto.
        m_dMargin = 6.0 * sizeFirst.cy;
        m_nLength = rcPlot.bottom - ToPixel(rcPlot.top + m_dMargin);
        if (bActive) {
            pDC->SetBkColor(m_pView ? m_pView->AxisColor() : RGB(192, 192, 255));
            pDC->SetBkMode(TRANSPARENT);
        }
        pDC->SetTextColor(0x000000);
        if (!m_strTitle.isEmpty() && bActive) {
            const CRect rc(x0 - m_nTickLength - sizeTitle.cx, top, x0 - m_nTickLength, top + sizeTitle.cy);
            pDC->DrawText(m_strTitle, rc, DT_RIGHT);
        }
    }
    // An eighth of the height from the origin up to the margin, one step per vertical part.
    const double dPixelStep = (y0 - top - m_dMargin) * 0.125;

    // Tick labels, tick marks and grid lines: 8 equal parts, 9 labels.
    if (bActive) {
        CFontSelector font(&m_fontTick, pDC, true);
        const std::vector<double> values = TickValues();
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
            const double y = y0 - i * dPixelStep;
            const int nY = ToPixel(y);
            const QString strLabel = FormatDouble(m_strTickFormat, values[i]);
            const CSize size = MeasureText(pDC, strLabel);
            // The label box ends at the tick's start and at the tick's y, so each label sits up
            // and to the left of its tick.
            pDC->DrawText(strLabel,
                          CRect(x0 - m_nTickLength - size.cx, ToPixel(y - size.cy), x0 - m_nTickLength, nY),
                          DT_LEFT);
            CPenSelector pen(m_clrGrid, m_nGridWidth, pDC, PS_SOLID);
            pDC->MoveTo(x0 - m_nTickLength, nY);
            // The origin's line is the horizontal axis itself, so there, and with the grid off,
            // only the tick mark is drawn.
            pDC->LineTo(m_bGrid && nY != y0 ? rcPlot.right : x0, nY);
        }
    }
    // Minor grid of printed graphs.
    if (m_pView && m_pView->ThickLines() && m_pView->PrintShowGrid() && dPixelStep > 0.0) {
        CPenSelector pen(m_clrGrid, m_nGridWidth, pDC, PS_DOT);
        const int nLimit = ToPixel(rcPlot.top + m_dMargin);
        for (double y = y0; y > nLimit; y -= dPixelStep / 5.0) {
            pDC->MoveTo(x0 - m_nTickLength, ToPixel(y));
            pDC->LineTo(rcPlot.right, ToPixel(y));
        }
    }
    // Axis line and arrow.
    if (bActive) {
        CPenSelector pen(m_crColor, 1, pDC, PS_SOLID);
        pDC->MoveTo(x0, y0);
        pDC->LineTo(x0, top);
        const int a = m_pView && m_pView->ThickLines() ? m_nLineScale * m_nArrowSize : m_nArrowSize;
        // Row k spans x0 - k .. x0 + k, so the rows stack into a triangle whose tip is at the top.
        for (int k = 0; k < a; ++k) {
            pDC->MoveTo(x0 - k, top + k);
            pDC->LineTo(x0 + k, top + k);
        }
    }
    // The text colour, background colour and mode are restored, so later drawing on the DC is
    // unaffected.
    pDC->SetTextColor(crTextOld);
    pDC->SetBkColor(crBkOld);
    pDC->SetBkMode(nBkModeOld);
    // A band 5 pixels either side of the axis line, from the top down to the origin.
    m_rect = CRect(x0 - 5, top, x0 + 5, y0);
}

void CGraphAxis::DrawHorizontal(CDCEx* pDC) {
    const CRect rcPlot = Plot();
    const int x0 = m_nOriginX;
    const int y0 = m_nOriginY;
    const int right = rcPlot.right;
    m_dViewSpan = SafeSpan();
    // Grid lines stop at the area's top moved down by the margin the selected Y axis reports (0
    // without a view).
    const int yTop = ToPixel(m_pView ? m_pView->SelectedYAxisMargin() : 0.0) + m_rcArea.top;
    m_dMargin = 0.0;
    // The whole plot width; Mapping takes the insets off again.
    m_nLength = rcPlot.right - rcPlot.left;
    // The labels span what the values span (own data keep the ends free).
    const int nInset = EndInset(m_pView, m_nOrientation);
    // A quarter of the width left after both insets, one step per horizontal part.
    const double dPixelStep = (right - x0 - 2 * nInset) * 0.25;

    const COLORREF crTextOld = pDC->GetTextColor();
    const COLORREF crBkOld = pDC->GetBkColor();
    const int nBkModeOld = pDC->GetBkMode();
    pDC->SetBkColor(m_pView ? m_pView->AxisColor() : RGB(192, 192, 255));
    pDC->SetBkMode(TRANSPARENT);
    {
        CFontSelector font(&m_fontTitle, pDC, true);
        const CSize size = MeasureText(pDC, m_strTitle);
        m_dMargin += size.cx;
        if (!m_strTitle.isEmpty()) {
            // The title ends four average character widths left of the plot's right edge: 60
            // pixels for 6 characters gives r = right - 40. The title is non-empty here, so the
            // division is by at least 1.
            const int r = right - 4 * size.cx / static_cast<int>(m_strTitle.size());
            pDC->DrawText(
                m_strTitle,
                CRect(r - size.cx, y0 + m_nTickLength + size.cy, r, y0 + m_nTickLength + 3 * size.cy),
                DT_LEFT);
        }
        const QString strStatus = m_pView ? m_pView->StatusText() : QString();
        if (!strStatus.isEmpty()) {
            // The status text goes below the axis on the left half of the plot, in its own colour,
            // which is then restored.
            const COLORREF crOld = pDC->SetTextColor(0x0000B4);
            pDC->DrawText(strStatus,
                          CRect(rcPlot.left + 8, y0 + m_nTickLength + 20, (rcPlot.left + right) / 2,
                                y0 + m_nTickLength + 60),
                          DT_LEFT);
            pDC->SetTextColor(crOld);
        }
    }
    // Tick labels and grid lines: 4 equal parts, 5 labels.
    {
        CFontSelector font(&m_fontTick, pDC, true);
        const std::vector<double> values = TickValues();
        const int nLast = static_cast<int>(values.size()) - 1;
        for (int i = 0; i <= nLast; ++i) {
            const double x = x0 + nInset + i * dPixelStep;
            const int nX = ToPixel(x);
            const QString strLabel = TickLabel(values[i]);
            const CSize size = MeasureText(pDC, strLabel);
            // The box is one pixel wider than the label and ends at the tick's x, so the label
            // sits just left of its tick.
            pDC->DrawText(
                strLabel,
                CRect(ToPixel(x - size.cx - 1.0), y0 + m_nTickLength, nX, y0 + m_nTickLength + size.cy),
                DT_CENTER);
            CPenSelector pen(m_clrGrid, m_nGridWidth, pDC, PS_SOLID);
            pDC->MoveTo(nX, y0 + m_nTickLength);
            // The last tick's grid line runs to the area's top, the others to yTop; at the origin,
            // or with the grid off, only the tick mark is drawn.
            if (m_bGrid && nX != x0)
                pDC->LineTo(nX, i == nLast ? m_rcArea.top : yTop);
            else
                pDC->LineTo(nX, y0);
        }
    }
    if (m_pView && m_pView->ThickLines() && m_pView->PrintShowGrid() && dPixelStep > 0.0) {
        CPenSelector pen(m_clrGrid, m_nGridWidth, pDC, PS_DOT);
        // Ten dotted lines per part, from the origin to the right edge without the inset.
        for (double x = x0; x < right; x += dPixelStep / 10.0) {
            pDC->MoveTo(ToPixel(x), y0 + m_nTickLength);
            pDC->LineTo(ToPixel(x), yTop);
        }
    }
    {
        CPenSelector pen(m_crColor, 1, pDC, PS_SOLID);
        pDC->MoveTo(x0, y0 + 1);
        pDC->LineTo(right, y0 + 1);
        const int a = m_pView && m_pView->ThickLines() ? m_nLineScale * m_nArrowSize : m_nArrowSize;
        // Columns from right - a to right - 1 get half-heights a down to 1 (a = 5: 5, 4, 3, 2, 1),
        // a triangle pointing right.
        for (int i = right - a; i < right; ++i) {
            const int nHalf = a - (i - (right - a));
            pDC->MoveTo(i, y0 + 1 - nHalf);
            pDC->LineTo(i, y0 + 1 + nHalf);
        }
    }
    pDC->SetTextColor(crTextOld);
    pDC->SetBkColor(crBkOld);
    pDC->SetBkMode(nBkModeOld);
    m_rect = CRect(x0, y0 - 5, right, y0 + 5);
}
