/*
 * Draws one analog meter: a framed dial with a channel tab, caption, scale end values, title, 21
 * ticks, a digital read-out and a triangular needle over a hub. The setters only store a value and
 * raise m_bRecalc. Draw lays the dial out again from the rectangle it is given on every call,
 * which clears the flag. NeedleAngle maps a value linearly onto ±m_dHalfAngle. NeedlePoints turns
 * that angle into the needle's tip and its two base corners around the hub.
 */
#include "graph/Meter.h"

#include "resources/StringTable.h"

#include <algorithm>
#include <cmath>

namespace {

// Bounds the decimals handed to %.*f, and the power of ten used for negative decimals.
constexpr int MAX_DECIMALS = 15;

// NaN and infinity give 0, and other values are clamped to ±1e6 first, so the cast to int stays in
// range.
int Round(double d) {
    if (!std::isfinite(d)) return 0;
    return static_cast<int>(std::lround(std::clamp(d, -1.0e6, 1.0e6)));
}

/// The value as the read-out shows it: negative decimals round it to a
/// multiple of a power of ten.
double RoundedReadoutValue(double dValue, int nDecimals) {
    // Non-negative decimals leave the rounding to printf. With -2 decimals the step is 100, so
    // 1234 shows as 1200.
    if (nDecimals >= 0 || !std::isfinite(dValue)) return dValue;
    const double dStep = std::pow(10.0, std::min(-nDecimals, MAX_DECIMALS));
    return std::round(dValue / dStep) * dStep;
}

} // namespace

// Each setter marks the layout for recalculation; ComputeGeometry clears the mark.
void CMeter::SetRange(double dMin, double dMax) {
    m_dMin = dMin;
    m_dMax = dMax;
    m_bRecalc = 1;
}
void CMeter::SetScaleDecimals(int n) {
    m_nScaleDecimals = n;
    m_bRecalc = 1;
}
void CMeter::SetValueDecimals(int n) {
    m_nValueDecimals = n;
    m_bRecalc = 1;
}
void CMeter::SetTitle(const QString& str) {
    m_strTitle = str;
    m_bRecalc = 1;
}
void CMeter::SetUnit(const QString& str) {
    m_strUnit = str;
    m_bRecalc = 1;
}
void CMeter::SetCaption(const QString& str) {
    m_strCaption = str;
    m_bRecalc = 1;
}

// The pivot sits in the horizontal centre, 1.5/5 of the height above the bottom. The needle's
// radii are 48% of the width and 68% of the height, so the dial is elliptical. A 200×100 rectangle
// gives pivot y = bottom − 30, radii 96 and 68, and a hub radius of 3.
void CMeter::ComputeGeometry(const CRect& rc) {
    m_rect = rc;
    m_nWidth = rc.Width();
    m_nHeight = rc.Height();
    m_bRecalc = 0;
    m_nCenterX = (rc.left + rc.right) / 2;
    m_dHalfAngle = m_dPi * 90.0 / 180.0;
    m_nCenterY = static_cast<int>(rc.bottom - m_nHeight * 1.5 / 5);
    m_nRadiusX = m_nWidth * 48 / 100;
    m_nRadiusY = m_nHeight * 68 / 100;
    m_nHubRadius = m_nRadiusX / 25;
}

// Angle 0 points straight up and negative angles point left. With a range of 0..100 and a half
// angle of 90°, the value 25 gives 25 × 180/100 − 90 = −45°. Values outside the range are clamped
// to the ends.
double CMeter::NeedleAngle(double dValue) const {
    const double dSpan = m_dMax - m_dMin;
    // A NaN value rests the needle at the left end.
    if (std::isnan(dValue)) return -m_dHalfAngle;
    // The negated test also catches a NaN span.
    if (!(dSpan > 0.0) || !std::isfinite(dSpan)) {
        // An empty range has no scale to divide: below it left, above it right, on it straight up.
        if (dValue < m_dMin) return -m_dHalfAngle;
        if (dValue > m_dMax) return m_dHalfAngle;
        return 0.0;
    }
    const double dAngleScale = 2.0 * m_dHalfAngle / dSpan;
    const double a = (dValue - m_dMin) * dAngleScale - m_dHalfAngle;
    return std::clamp(a, -m_dHalfAngle, m_dHalfAngle);
}

// The tip lies on the ellipse, with screen y growing downward. The two base corners lie a hub
// radius from the pivot, perpendicular to the needle.
void CMeter::NeedlePoints(double dValue, CPoint aPoints[3]) const {
    const double a = NeedleAngle(dValue);
    const double cx = m_nCenterX, cy = m_nCenterY, r = m_nHubRadius;
    aPoints[0] = CPoint(Round(cx + m_nRadiusX * std::sin(a)), Round(cy - m_nRadiusY * std::cos(a)));
    aPoints[1] = CPoint(Round(cx - r * std::cos(a)), Round(cy - r * std::sin(a)));
    aPoints[2] = CPoint(Round(cx + r * std::cos(a)), Round(cy + r * std::sin(a)));
}

// Decimals are clamped to 0..15 for printf, while negative decimals round the value itself. With
// -1 decimals, 47.3 reads "50" followed by a blank and the unit.
QString CMeter::ReadoutText(double dValue) const {
    const int nDecimals = std::clamp(m_nValueDecimals, 0, MAX_DECIMALS);
    const double dShown = RoundedReadoutValue(dValue, m_nValueDecimals);
    return QString::asprintf("%.*f", nDecimals, dShown) + QLatin1Char(' ') + m_strUnit;
}

// Gives " n " when the caption equals the channel caption for n from 1 to 4; otherwise the tab
// text is empty.
QString CMeter::TabText() const {
    for (int i = 1; i <= 4; ++i)
        if (m_strCaption == UiText::ChannelCaption.arg(i)) return QStringLiteral(" %1 ").arg(i);
    return {};
}

void CMeter::Draw(CDCEx* pDC, const CRect& rc, double dValue, int nFontHeight) {
    m_dValue = dValue;
    ComputeGeometry(rc);
    m_nFontHeight = nFontHeight;
    const int cx = m_nCenterX, cy = m_nCenterY;

    CPenSelector pen(0x000000, 1, pDC, PS_SOLID);
    CBrushSelector brush(m_crBack, pDC);
    pDC->Rectangle(m_rect);
    const COLORREF crBkOld = pDC->SetBkColor(m_crBack);
    const COLORREF crTextOld = pDC->GetTextColor();

    { // Tab with the channel number.
        CQuickFont font(GRAPH_FONT_FACE, 2 * m_nFontHeight, 700);
        CFontSelector fs(&font, pDC, true);
        const QString strTab = TabText();
        const CSize size = MeasureText(pDC, strTab);
        pDC->SetTextColor(m_crCaption);
        // The tab's box uses the meter's background brush and is sized to the text plus 2 pixels.
        pDC->Rectangle(rc.left, rc.top, rc.left + size.cx + 2, rc.top + size.cy + 2);
        pDC->DrawText(strTab, CRect(rc.left + 1, rc.top + 1, rc.left + size.cx + 1, rc.top + size.cy + 1),
                      DT_LEFT);
    }
    { // Caption.
        CQuickFont font(GRAPH_FONT_FACE, m_nFontHeight, 300);
        CFontSelector fs(&font, pDC, true);
        const CSize size = MeasureText(pDC, m_strCaption);
        pDC->DrawText(m_strCaption, CRect(cx - size.cx / 2, cy + 4 * size.cy, cx + size.cx, cy + 5 * size.cy),
                      DT_LEFT);
    }
    { // Scale end values, then the sensor's name.
        CQuickFont font(GRAPH_FONT_FACE, m_nFontHeight, 400);
        CFontSelector fs(&font, pDC, true);
        // The minimum is drawn in the left half and the maximum in the right half, both resting on
        // the pivot's height.
        const int nDecimals = std::clamp(m_nScaleDecimals, 0, MAX_DECIMALS);
        const QString strMin = QString::asprintf("%.*f", nDecimals, m_dMin);
        const QString strMax = QString::asprintf("%.*f", nDecimals, m_dMax);
        pDC->SetTextColor(m_crScale);
        const int h = MeasureText(pDC, strMin).cy;
        pDC->DrawText(strMin, CRect(rc.left + 2, cy - h, cx - 4, cy), DT_LEFT);
        pDC->DrawText(strMax, CRect(cx + 4, cy - h, rc.right - 2, cy), DT_RIGHT);
        const CSize size = MeasureText(pDC, m_strTitle);
        pDC->DrawText(m_strTitle, CRect(cx - size.cx / 2, cy + 3 * size.cy, cx + size.cx, cy + 54 * size.cy),
                      DT_LEFT);
    }
    { // 21 tick marks, 9 degrees apart; every fifth one longer.
        CPenSelector penTicks(m_crTicks, 1, pDC, PS_SOLID);
        // i runs from −10 to 10, so the ticks span ±m_dHalfAngle. Ticks with i % 5 == 0 start at
        // the rim; the others start at 48/50 of the radius. All of them end at 46/50.
        for (int i = -10; i <= 10; ++i) {
            const double a = i * m_dHalfAngle / 10.0;
            const double f = i % 5 == 0 ? 1.0 : 48.0 / 50.0;
            pDC->MoveTo(Round(cx - f * m_nRadiusX * std::sin(a)), Round(cy - f * m_nRadiusY * std::cos(a)));
            pDC->LineTo(Round(cx - 46.0 / 50.0 * m_nRadiusX * std::sin(a)),
                        Round(cy - 46.0 / 50.0 * m_nRadiusY * std::cos(a)));
        }
    }
    { // Digital read-out with the unit.
        // The stored value becomes the shown one, so the needle below points at the rounded
        // read-out, not at the raw value.
        m_dValue = RoundedReadoutValue(m_dValue, m_nValueDecimals);
        CQuickFont font(GRAPH_FONT_FACE, m_nFontHeight + 2, 700);
        CFontSelector fs(&font, pDC, true);
        const QString strReadout = ReadoutText(m_dValue);
        const CSize size = MeasureText(pDC, strReadout);
        pDC->SetTextColor(m_crReadout);
        pDC->DrawText(strReadout,
                      CRect(static_cast<int>(cx - size.cx / 2.0), static_cast<int>(cy + 1.5 * size.cy),
                            static_cast<int>(cx + size.cx / 2.0), static_cast<int>(cy + 2.5 * size.cy)),
                      DT_LEFT);
    }
    { // Needle, filled with the dial's colour, then the hub over its base.
        // NeedleAngle does not read m_dAngleScale; it computes its own scale.
        m_dAngleScale = m_dMax - m_dMin > 0.0 ? 2.0 * m_dHalfAngle / (m_dMax - m_dMin) : 0.0;
        CPoint aNeedle[3];
        NeedlePoints(m_dValue, aNeedle);
        CPenSelector penNeedle(m_crNeedle, 1, pDC, PS_SOLID);
        pDC->Polygon(aNeedle, 3);
        CBrushSelector brushHub(m_crScale, pDC);
        const int r = m_nHubRadius;
        // The +1 on the right and bottom centres the hub's box on the pivot.
        pDC->Ellipse(cx - r, cy - r, cx + r + 1, cy + r + 1);
    }
    // Restores the text and background colours the caller had set.
    pDC->SetTextColor(crTextOld);
    pDC->SetBkColor(crBkOld);
}
