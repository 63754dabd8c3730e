#pragma once
// One analogue dial of meter mode: a needle over a half-circle scale, the
// scale's end values, the sensor's name, the channel caption, a numbered tab
// and a digital read-out with the unit.
#include "graph/DCEx.h"
#include "resources/StringTable.h"

#include <cmath>

class CMeter {
public:
    CMeter() = default;
    virtual ~CMeter() = default;

    void SetRange(double dMin, double dMax);
    void SetScaleDecimals(int n);
    void SetValueDecimals(int n);
    void SetTitle(const QString& str);
    void SetUnit(const QString& str);
    void SetCaption(const QString& str);
    QString GetTitle() const { return m_strTitle; }

    /// Draws the dial into rc showing dValue, texts nFontHeight pixels high.
    void Draw(CDCEx* pDC, const CRect& rc, double dValue, int nFontHeight);

    /// The dial's geometry for a rectangle (pivot, radii, hub); Draw runs it.
    void ComputeGeometry(const CRect& rc);
    /// The needle's angle for a value (0 straight up, -pi/2 the lowest end,
    /// +pi/2 the highest); an empty range or a value that is not a number
    /// gives a defined angle, never a division by zero.
    double NeedleAngle(double dValue) const;
    /// The needle's tip and base corners for a value (after ComputeGeometry).
    void NeedlePoints(double dValue, CPoint aPoints[3]) const;
    /// The read-out text ("%.*f %s"; negative decimals round to a power of ten).
    QString ReadoutText(double dValue) const;
    /// The tab's number for the caption (" 1 " .. " 4 " for "CH 1" .. "CH 4").
    QString TabText() const;

    COLORREF m_crBack = 0xFFFFFF;
    int m_nFontHeight = 14;
    QString m_strTitle;
    int m_nCenterX = 0;
    int m_nCenterY = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nRadiusX = 0;
    int m_nRadiusY = 0;
    int m_nHubRadius = 0;
    int m_nScaleDecimals = 1;
    int m_nValueDecimals = 3;
    BYTE m_bRecalc = 1;
    double m_dPi = 4.0 * std::atan(1.0);
    double m_dMin = -10.0;
    double m_dMax = 10.0;
    double m_dHalfAngle = 4.0 * std::atan(1.0) * 90.0 / 180.0;
    double m_dAngleScale = 0.0;
    double m_dValue = 0.0;
    QString m_strCaption = LoadString(IDS_METER_CAPTION);
    QString m_strUnit;
    CRect m_rect;
    COLORREF m_crReadout = 0;
    COLORREF m_crNeedle = 0;
    COLORREF m_crScale = 0;
    COLORREF m_crCaption = 0;
    COLORREF m_crTicks = 0;
};

/// The dial colours of meters 1 to 4 in colour mode.
constexpr COLORREF METER_COLORS[4] = {0x00FF00, 0x0000FF, 0xFF8000, 0x80FFFF};
