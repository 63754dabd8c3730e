#pragma once
// The graph is drawn from a small family of objects: axes, data series and
// text labels. Each knows its owner (the view, through IGraphOwner), its
// bounding rectangle in client pixels, its colour and whether it is shown,
// and draws itself on a CDCEx.
#include "graph/DCEx.h"

/// The X-Y point arrays of the Chn1-vs-Chn2 plot: per point the x pixel
/// (channel 2's value) and the y pixel (channel 1's value).
struct CXYPoints {
    const int* pX = nullptr;
    const int* pY = nullptr;
    int nCount = 0;
};

/// What the graph objects read from their owner view while they map and draw.
/// The view implements it by forwarding to its members; the defaults are
/// those of a plain time graph with nothing special shown.
class IGraphOwner {
public:
    virtual ~IGraphOwner() = default;
    /// m_rcPlot: the plot rectangle in client pixels.
    virtual CRect PlotRect() const = 0;

    // --- Axes ---
    /// m_clrAxis: background colour of the axis texts.
    virtual COLORREF AxisColor() const { return RGB(192, 192, 255); }
    /// m_bThickLines and m_bPrintShowGrid (printing): thick arrows, minor grid.
    virtual bool ThickLines() const { return false; }
    virtual bool PrintShowGrid() const { return false; }
    /// m_dMargin of the selected channel's vertical axis.
    virtual double SelectedYAxisMargin() const { return 0.0; }
    /// m_strStatusText, drawn under the X axis.
    virtual QString StatusText() const { return {}; }
    /// m_bXYMode: Chn1-vs-Chn2 plot (the X axis is labelled in raw values).
    virtual bool XYMode() const { return false; }

    // --- Series ---
    virtual bool OwnDataPlotted() const { return false; }
    virtual bool OwnDataConnect() const { return true; }
    virtual bool OwnDataShowMarkers() const { return false; }
    virtual bool LinearRegression() const { return false; }
    /// m_nRegressionLineChannel (1-based).
    virtual int RegressionLineChannel() const { return 0; }
    /// A first-derivative display is on (m_abDifferentiation).
    virtual bool Differentiation() const { return false; }
    /// A first or second derivative is shown (m_abDifferentiation[0] or [4]):
    /// the derived channels' display values are the analysis's, not rebuilt.
    virtual bool DerivativeShown() const { return false; }
    /// A second derivative is shown (m_abDifferentiation[4]).
    virtual bool SecondDerivativeShown() const { return false; }
    /// An area is shown (m_bIntegration): its channel (m_nIntegrationChannel)
    /// follows the Y range of its source (m_nIntegrationIndex).
    virtual bool IntegrationShown() const { return false; }
    virtual int IntegrationChannel() const { return 0; }
    virtual int IntegrationIndex() const { return 0; }
    /// m_nSampleCount, m_abTraceMode[ch], m_nSamplesPerTick, m_fSamplesPerPoint.
    virtual int SampleCount() const { return 0; }
    virtual bool TraceMode(int /*ch*/) const { return false; }
    virtual int SamplesPerTick() const { return 1; }
    virtual double SamplesPerPoint() const { return 1.0; }
    /// The X-Y plot's points and the X-Y derivative's points.
    virtual CXYPoints XYPoints() const { return {}; }
    virtual CXYPoints XYDerivativePoints() const { return {}; }
    /// The X-Y plot stores its decimation step and sample count here
    /// (m_nXYPointStep, m_nXYSampleCount; Mark a Point reads them).
    virtual void SetXYPointStep(int /*nStep*/, int /*nCount*/) {}
};

class CGraphObject {
public:
    CGraphObject() = default;
    virtual ~CGraphObject() = default;
    CGraphObject(const CGraphObject&) = default;
    CGraphObject& operator=(const CGraphObject&) = default;

    /// Draws the object; the base draws nothing.
    virtual void Draw(CDCEx* pDC);

    BYTE m_bVisible = 1;
    CRect m_rect;
    COLORREF m_crColor = 0;
    IGraphOwner* m_pView = nullptr;
};
