#pragma once
// Shared helpers of the graph tests: an owner view with a plot rectangle, and
// an image to draw into and probe.
#include "graph/DCEx.h"
#include "graph/GraphObject.h"

#include <QImage>
#include <QPainter>

#include <functional>

class CFakeGraphOwner : public IGraphOwner {
public:
    CRect m_rcPlot{100, 50, 900, 550};
    bool m_bXY = false;
    bool m_bOwnData = false;
    bool m_bMarkers = false;
    bool m_bConnect = true;
    int m_nSamples = 0;
    bool m_bTrace = false;
    CXYPoints m_xy;
    int m_nStep = -1, m_nCount = -1;
    QString m_strStatus;

    CRect PlotRect() const override { return m_rcPlot; }
    bool XYMode() const override { return m_bXY; }
    bool OwnDataPlotted() const override { return m_bOwnData; }
    bool OwnDataShowMarkers() const override { return m_bMarkers; }
    bool OwnDataConnect() const override { return m_bConnect; }
    int SampleCount() const override { return m_nSamples; }
    bool TraceMode(int) const override { return m_bTrace; }
    int SamplesPerTick() const override { return 10; }
    CXYPoints XYPoints() const override { return m_xy; }
    QString StatusText() const override { return m_strStatus; }
    void SetXYPointStep(int nStep, int nCount) override {
        m_nStep = nStep;
        m_nCount = nCount;
    }
};

/// Draws into a white image of the given size and returns it.
inline QImage Render(int w, int h, const std::function<void(CDCEx&)>& fnDraw) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    CDCEx dc(&painter);
    fnDraw(dc);
    painter.end();
    return img;
}

inline COLORREF PixelAt(const QImage& img, int x, int y) {
    return QColorToColorRef(img.pixelColor(x, y));
}

/// Pixels of a colour inside a rectangle (right and bottom excluded).
inline int CountColor(const QImage& img, const CRect& rc, COLORREF cr) {
    int n = 0;
    for (int y = std::max(0, rc.top); y < std::min(img.height(), rc.bottom); ++y)
        for (int x = std::max(0, rc.left); x < std::min(img.width(), rc.right); ++x)
            if (PixelAt(img, x, y) == cr) ++n;
    return n;
}

/// Pixels that are not white inside a rectangle.
inline int CountInk(const QImage& img, const CRect& rc) {
    int n = 0;
    for (int y = std::max(0, rc.top); y < std::min(img.height(), rc.bottom); ++y)
        for (int x = std::max(0, rc.left); x < std::min(img.width(), rc.right); ++x)
            if (PixelAt(img, x, y) != 0xFFFFFF) ++n;
    return n;
}
