#pragma once
// One channel's trace, drawn from screen points that the store-to-screen step
// has computed: a polyline through per-point x offsets (from the plot's left
// edge) and y pixels, with spike suppression for captured data, point markers
// for hand-entered data, and in Chn1-vs-Chn2 mode the X-Y plot, the
// regression line and the X-Y derivative.
#include "graph/GraphObject.h"

#include <QImage>
#include <QRect>

#include <vector>

class CGraphDataSeries : public CGraphObject {
public:
    CGraphDataSeries() = default;
    /// Copies everything but the marker size (4) and the store block (null).
    CGraphDataSeries(const CGraphDataSeries& other);
    CGraphDataSeries& operator=(const CGraphDataSeries& other);

    void Draw(CDCEx* pDC) override;
    /// Draws a thin captured-data trace by writing its columns straight into
    /// image's rows inside rcClip (pDC paints on that image with that clip):
    /// the pixels Draw would set. False, with nothing drawn, for a series
    /// that goes through Draw instead (X-Y plot, hand-entered data, a wide or
    /// patterned pen).
    bool DrawSpans(CDCEx* pDC, QImage& image, const QRect& rcClip);

    /// Eight zero y values ahead of a point mark the end of the captured data.
    static constexpr int END_OF_DATA_RUN = 8;

    int m_nPoints = 0;
    const int* m_pY = nullptr;
    const int* m_pX = nullptr;
    int m_nXAxis = 0;
    int m_nYAxis = 0;
    QString m_strName = QStringLiteral(" ");
    int m_nPenStyle = PS_SOLID;
    int m_nMarkerSize = 3;
    int m_nLineWidth = 1;
    /// As passed by AddGraphSeries; drawing does not read them.
    const void* m_pStoreBlock = nullptr;
    int m_nWindowSamples = 0;
    BYTE m_bTraceMode = 0;

    /// Draws an X marker of half-size s at (x, y) and moves back to it.
    static void DrawMarker(CDCEx* pDC, int x, int y, int s);
    /// The X-Y plot's decimation step for a sample count (1, 10, 100, 300).
    static int XYPointStep(int nCount);
    /// Hand-entered data: the indexes of the points that get an X marker, one
    /// per entered value, at f samples per point. The points past the last
    /// value hold no y (0); a marker that falls there takes the last point
    /// with a y instead.
    std::vector<int> OwnDataMarkerPoints(double f) const;

private:
    void DrawTime(CDCEx* pDC);
    /// The captured-data trace as MoveTo / LineTo calls on pen.
    template <class Pen> void WalkCaptured(Pen& pen, int nLeft) const;
    void DrawXY(CDCEx* pDC);
};
