#pragma once
// Thin traces written straight into an image's rows. A trace of one pixel
// width is, column by column, a vertical run of pixels: the column's own
// stroke from its high to its low point and the ends of the joins to its
// neighbours. CTraceSpans takes the same segments the context's LineTo would
// draw and sets exactly the pixels Qt's thin aliased lines set (end point
// excluded), gathering the runs of each column into one span. The spans are
// written row by row when the trace is done (a row's pixels lie side by
// side in memory, a column's do not), without a painter.
//
// Only segments between the same or neighbouring columns are taken; Line()
// refuses any other, and the caller draws those with the painter.
#include <QImage>
#include <QRect>

#include <climits>
#include <vector>

class CTraceSpans {
public:
    /// Writes in rgb into image (32 bits per pixel), only inside rcClip.
    CTraceSpans(QImage& image, const QRect& rcClip, QRgb rgb);
    ~CTraceSpans();
    CTraceSpans(const CTraceSpans&) = delete;
    CTraceSpans& operator=(const CTraceSpans&) = delete;

    /// Whether painting on this painter may go through the spans: it draws
    /// on a 32-bit image with no transform, no antialiasing, plain
    /// source-over and full opacity. Returns the image, or null.
    static QImage* Target(class QPainter* pPainter);

    /// The pixels of a thin line from (x0, y0) to (x1, y1), the end point
    /// excluded. False (nothing drawn) when the ends are more than one
    /// column apart or lie too far out.
    bool Line(int x0, int y0, int x1, int y1);
    /// Writes the spans gathered so far.
    void Flush();

private:
    /// Rows [nTop, nBottom) of column x.
    void Add(int x, int nTop, int nBottom);
    /// Writes rows [nTop, nBottom) of column x at once.
    void WriteColumn(int x, int nTop, int nBottom);

    uchar* m_pBits;
    qsizetype m_nStride;
    QRect m_rcClip;
    QRgb m_rgb;
    /// Per column of the clip: the gathered span's rows [top, bottom),
    /// empty while top >= bottom.
    std::vector<int> m_anTop;
    std::vector<int> m_anBottom;
    /// The rows and the columns (from the clip's left) any gathered span reaches.
    int m_nRowFrom = INT_MAX;
    int m_nRowTo = INT_MIN;
    int m_nColumnFrom = INT_MAX;
    int m_nColumnTo = INT_MIN;
};
