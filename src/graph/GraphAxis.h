#pragma once
// One axis of the graph: a full range, the visible part of it, the mapping
// between values and pixels, and the drawing of the axis line with its
// arrow, title, tick labels, tick marks and grid lines. A vertical axis
// divides its visible range into 8 parts (9 labels), a horizontal (time)
// axis into 4 parts (5 labels, in s, min or h).
#include "graph/GraphObject.h"

#include <cfloat>
#include <vector>

class CGraphAxis : public CGraphObject {
public:
    CGraphAxis();
    /// Copies everything but the line scale (back to 1).
    CGraphAxis(const CGraphAxis& other);
    CGraphAxis& operator=(const CGraphAxis& other);

    /// Draws the axis; bActive draws title, labels, ticks and grid of a
    /// vertical axis (horizontal axes are always drawn active).
    void Draw(CDCEx* pDC, bool bActive);
    void Draw(CDCEx* pDC) override { Draw(pDC, true); }

    /// Sets the full and visible range; false and no change when min > max;
    /// min = max widens to min - 1 .. max + 1. A range that is not finite is
    /// refused too.
    bool SetRange(double dMin, double dMax);
    /// Sets only the visible range (dStep 0: a tenth of the range).
    bool SetVisibleRange(double dMin, double dMax, double dStep);
    /// Pixel of a value: y on a vertical axis, x on a horizontal one (the
    /// other coordinate is 0). Values far outside the int range are pinned.
    CPoint ValueToPixel(double dValue);
    /// ValueToPixel for many values while the axis and the plot stay as they
    /// are: the range and the plot's place are read once.
    struct CMapping {
        double dScale = 1.0;
        double dViewMin = 0.0;
        int nOrientation = 0;
        CRect rcPlot;
        int nInset = 0;
        CPoint ValueToPixel(double dValue) const;
    };
    CMapping Mapping();
    /// Value at a pixel (y on a vertical axis, x on a horizontal one).
    double PixelToValue(int nPixel);
    /// Tick length + twice the height of a formatted label.
    int GetLabelHeight(CDCEx* pDC);
    void SetTitle(const QString& strTitle) { m_strTitle = strTitle; }
    void SetTickFont(const QString& strFace, int nHeight, int nWeight);
    void SetTitleFont(const QString& strFace, int nHeight, int nWeight);
    void SetTickFontIndirect(const LOGFONT& lf);
    void SetTitleFontIndirect(const LOGFONT& lf);
    /// The ranges have been set (they start at +DBL_MAX / -DBL_MAX).
    bool HasRange() const;

    /// The values at which labels are drawn for the visible range: 9 on a
    /// vertical axis, 5 on a horizontal one (none while the range is unset).
    std::vector<double> TickValues() const;
    /// The text of the label at tick value dValue (for a horizontal axis in
    /// the unit its visible maximum chooses: h, min, s or raw).
    QString TickLabel(double dValue) const;
    /// The divisor that turns the time axis's ms into its label unit (1,
    /// 1000, 60000 or 3600000; 1 in Chn1-vs-Chn2 mode and on vertical axes).
    double TimeDivisor() const;

    double m_dMargin = 0.0;
    QString m_strTitle;
    int m_nLineScale = 1;
    int m_nOriginY = 0;
    int m_nOriginX = 0;
    int m_nLength = 1;
    double m_dMin = DBL_MAX;
    double m_dMax = -DBL_MAX;
    double m_dViewMin = DBL_MAX;
    double m_dViewMax = -DBL_MAX;
    double m_dTickStep = 0.1;
    double m_dViewSpan = 1.0;
    int m_nOrientation = 0;
    CRect m_rcArea;
    CFont m_fontTick;
    CFont m_fontTitle;
    int m_nTickLength = 5;
    int m_nArrowSize = 5;
    BYTE m_bGrid = 1;
    QString m_strTickFormat = QStringLiteral("%5.2f");

    /// Grid colour and width shared by all axes (the colour set's grid
    /// colour; the view's painting sets the width to int(2 x screen scale)).
    static COLORREF m_clrGrid;
    static int m_nGridWidth;

private:
    void DrawVertical(CDCEx* pDC, bool bActive);
    void DrawHorizontal(CDCEx* pDC);
    /// The visible span, never 0 (a usable mapping even before SetRange).
    double SafeSpan() const;
    CRect Plot() const;
};

/// Formats one double with a printf format (as the tick labels use), in the C locale.
QString FormatDouble(const QString& strFormat, double dValue);
