#include "graph/TraceSpans.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {
/// Ends farther out than this go to the painter.
constexpr int COORDINATE_LIMIT = 1 << 30;
} // namespace

CTraceSpans::CTraceSpans(QImage& image, const QRect& rcClip, QRgb rgb)
    : m_pBits(image.bits()), m_nStride(image.bytesPerLine()), m_rcClip(rcClip & image.rect()), m_rgb(rgb),
      m_anTop(static_cast<std::size_t>(std::max(0, m_rcClip.width()))), m_anBottom(m_anTop.size()) {}

CTraceSpans::~CTraceSpans() {
    Flush();
}

QImage* CTraceSpans::Target(QPainter* pPainter) {
    if (!pPainter || !pPainter->isActive()) return nullptr;
    QPaintDevice* pDevice = pPainter->device();
    if (!pDevice || pDevice->devType() != QInternal::Image) return nullptr;
    auto* pImage = static_cast<QImage*>(pDevice);
    const QImage::Format eFormat = pImage->format();
    if (eFormat != QImage::Format_RGB32 && eFormat != QImage::Format_ARGB32_Premultiplied &&
        eFormat != QImage::Format_ARGB32)
        return nullptr;
    // A shared image would be copied by the write, away from the painter.
    if (!pImage->isDetached() || pImage->devicePixelRatio() != 1.0) return nullptr;
    if (!pPainter->deviceTransform().isIdentity() || pPainter->testRenderHint(QPainter::Antialiasing) ||
        pPainter->compositionMode() != QPainter::CompositionMode_SourceOver || pPainter->opacity() != 1.0)
        return nullptr;
    return pImage;
}

bool CTraceSpans::Line(int x0, int y0, int x1, int y1) {
    if (std::abs(x1 - x0) > 1) return false;
    for (int v : {x0, y0, x1, y1})
        if (v > COORDINATE_LIMIT || v < -COORDINATE_LIMIT) return false;
    const int dy = std::abs(y1 - y0);
    if (x0 == x1 && dy == 0) return true;
    if (dy > std::abs(x1 - x0)) {
        // Steep: one pixel per row from the upper end down to the row before
        // the lower end. Only a step to the left moves the rows after the
        // first into the column before.
        const bool bDown = y0 < y1;
        const int xa = bDown ? x0 : x1, ya = bDown ? y0 : y1;
        const int xb = bDown ? x1 : x0, yb = bDown ? y1 : y0;
        if (xb >= xa) {
            Add(xa, ya, yb);
        } else {
            Add(xa, ya, ya + 1);
            Add(xb, ya + 1, yb);
        }
        return true;
    }
    // One column across and at most one row up or down: the left end's pixel.
    if (x0 < x1)
        Add(x0, y0, y0 + 1);
    else
        Add(x1, y1, y1 + 1);
    return true;
}

void CTraceSpans::Add(int x, int nTop, int nBottom) {
    if (x < m_rcClip.left() || x > m_rcClip.right()) return;
    nTop = std::max(nTop, m_rcClip.top());
    nBottom = std::min(nBottom, m_rcClip.bottom() + 1);
    if (nTop >= nBottom) return;
    const auto i = static_cast<std::size_t>(x - m_rcClip.left());
    int& nSpanTop = m_anTop[i];
    int& nSpanBottom = m_anBottom[i];
    if (nSpanTop >= nSpanBottom) {
        nSpanTop = nTop;
        nSpanBottom = nBottom;
    } else if (nTop <= nSpanBottom && nBottom >= nSpanTop) {
        nSpanTop = std::min(nSpanTop, nTop);
        nSpanBottom = std::max(nSpanBottom, nBottom);
    } else {
        // A second run apart from the column's span (same colour, so its
        // order does not matter).
        WriteColumn(x, nTop, nBottom);
        return;
    }
    m_nRowFrom = std::min(m_nRowFrom, nSpanTop);
    m_nRowTo = std::max(m_nRowTo, nSpanBottom);
    m_nColumnFrom = std::min(m_nColumnFrom, static_cast<int>(i));
    m_nColumnTo = std::max(m_nColumnTo, static_cast<int>(i) + 1);
}

void CTraceSpans::WriteColumn(int x, int nTop, int nBottom) {
    uchar* pRow = m_pBits + static_cast<qsizetype>(nTop) * m_nStride + static_cast<qsizetype>(x) * 4;
    for (int y = nTop; y < nBottom; ++y, pRow += m_nStride)
        *reinterpret_cast<QRgb*>(pRow) = m_rgb;
}

void CTraceSpans::Flush() {
    const int nFrom = m_nColumnFrom, nTo = m_nColumnTo;
    const int* pTop = m_anTop.data();
    const int* pBottom = m_anBottom.data();
    const QRgb rgb = m_rgb;
    // A thin trace covers a small part of the rectangle its spans reach:
    // its columns are then written one by one, each pixel where it lies;
    // a trace that fills much of it (noise) is written row by row.
    long long nPixels = 0;
    for (int i = nFrom; i < nTo; ++i)
        nPixels += std::max(0, pBottom[i] - pTop[i]);
    const long long nArea = nFrom < nTo ? static_cast<long long>(nTo - nFrom) * (m_nRowTo - m_nRowFrom) : 0;
    const bool bByColumn = nPixels * 8 < nArea;
    for (int i = nFrom; bByColumn && i < nTo; ++i)
        if (pTop[i] < pBottom[i]) WriteColumn(m_rcClip.left() + i, pTop[i], pBottom[i]);
    for (int y = bByColumn ? m_nRowTo : m_nRowFrom; y < m_nRowTo; ++y) {
        auto* pRow =
            reinterpret_cast<QRgb*>(m_pBits + static_cast<qsizetype>(y) * m_nStride) + m_rcClip.left();
        // Every pixel of the row is stored, the old value where no span
        // covers it: the loop then has no branch.
        for (int i = nFrom; i < nTo; ++i) {
            const bool bIn = (pTop[i] <= y) & (y < pBottom[i]);
            pRow[i] = bIn ? rgb : pRow[i];
        }
    }
    if (nFrom < nTo) {
        std::fill(m_anTop.begin() + nFrom, m_anTop.begin() + nTo, 0);
        std::fill(m_anBottom.begin() + nFrom, m_anBottom.begin() + nTo, 0);
    }
    m_nRowFrom = m_nColumnFrom = INT_MAX;
    m_nRowTo = m_nColumnTo = INT_MIN;
}
