// Thin traces written as spans straight into the frame's rows must set the
// very pixels the painter's thin lines set: segment by segment, over random
// polylines, and over whole painted views (the display benchmark's signal,
// noise that fills every column, noise far beyond the plot, a window still
// filling, another channel selected).
#include "graph/TraceSpans.h"

#include "graph/ScreenPoints.h"
#include "graph/ViewPainter.h"

#include "GraphSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// The trace colour for both drawings; the span colour is made from it with ColorRefToQColor, so a
// pixel set either way holds the same value.
constexpr COLORREF TRACE = RGB(0, 160, 255);
// The 64 x 400 images leave space outside the clip on every side, so the cases at columns 2/3 and
// 59/60 and at rows 49/50 and 349/350 can test what happens at each edge.
const QRect CLIP(3, 50, 57, 300); // columns 3 .. 59, rows 50 .. 349

// One segment from (x0, y0) to (x1, y1), in image pixels.
struct CSegment {
    int x0, y0, x1, y1;
};

// The same segments drawn by the context's LineTo (clipped by the painter)
// and by the spans.
std::pair<QImage, QImage> DrawBoth(const std::vector<CSegment>& aSegments) {
    // Both images start white, so a pixel set by only one of the two drawings counts as a
    // difference.
    QImage imgLines(64, 400, QImage::Format_RGB32), imgSpans(64, 400, QImage::Format_RGB32);
    imgLines.fill(Qt::white);
    imgSpans.fill(Qt::white);
    {
        // The painter lives in its own block, so it has finished painting before imgLines is
        // returned.
        QPainter painter(&imgLines);
        CDCEx dc(&painter);
        painter.setClipRect(CLIP);
        // A pen one pixel wide gives the thin line that the spans must reproduce.
        CPenSelector pen(TRACE, 1, &dc);
        for (const CSegment& s : aSegments) {
            // Each segment gets its own MoveTo, so every segment is drawn on its own even where
            // two segments join.
            dc.MoveTo(s.x0, s.y0);
            dc.LineTo(s.x1, s.y1);
        }
    }
    {
        // The spans write straight into imgSpans, clipped to the same rectangle. Every segment
        // given here must be accepted (Line returns true), unlike the ones in
        // SegmentsFartherApartAreLeftToThePainter.
        CTraceSpans spans(imgSpans, CLIP, ColorRefToQColor(TRACE).rgba());
        for (const CSegment& s : aSegments)
            EXPECT_TRUE(spans.Line(s.x0, s.y0, s.x1, s.y1));
    }
    return {imgLines, imgSpans};
}

// Compares pixel by pixel over a's size; DrawBoth makes both images the same size.
int DifferingPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

} // namespace

TEST(TraceSpans, EachSegmentSetsThePixelsOfTheThinLine) {
    // The cases cover vertical runs, one-column steps in every direction of x and y, flat steps,
    // and two-row steps. They also cover ends at row 0 or 399, a million rows out, wholly above or
    // below the clip ({10, 20, 11, 40}), and on each side of every clip edge.
    const std::vector<CSegment> aCases = {
        {10, 100, 10, 110},    {10, 110, 10, 100},     {10, 100, 11, 110}, {10, 110, 11, 100},
        {11, 100, 10, 110},    {11, 110, 10, 100},     {10, 100, 11, 101}, {10, 101, 11, 100},
        {11, 100, 10, 101},    {11, 101, 10, 100},     {10, 100, 11, 100}, {11, 100, 10, 100},
        {10, 100, 11, 102},    {10, 102, 11, 100},     {11, 100, 10, 102}, {11, 102, 10, 100},
        {10, 0, 11, 120},      {10, 120, 11, 0},       {10, 0, 11, 399},   {10, 399, 11, 0},
        {10, 1000000, 11, 60}, {10, 60, 11, -1000000}, {10, 0, 10, 120},   {10, 120, 10, 0},
        {10, 20, 11, 40},      {10, 360, 11, 380},     {10, 49, 11, 50},   {10, 50, 11, 49},
        {10, 349, 11, 350},    {10, 350, 11, 349},     {2, 100, 3, 120},   {3, 120, 2, 100},
        {59, 100, 60, 120},    {60, 120, 59, 100},     {4, 120, 3, 100},   {3, -5, 4, 500},
    };
    for (const CSegment& s : aCases) {
        // Each case is drawn alone, so a failure names the single segment that differs.
        const auto [imgLines, imgSpans] = DrawBoth({s});
        EXPECT_EQ(DifferingPixels(imgLines, imgSpans), 0)
            << "(" << s.x0 << ", " << s.y0 << ") to (" << s.x1 << ", " << s.y1 << ")";
    }
}

TEST(TraceSpans, RandomPolylinesSetThePixelsOfTheThinLines) {
    // Columns that step right or stay, rows anywhere from well inside the
    // clip to a million pixels out, as the traces' points can lie.
    std::mt19937 rng(18);
    // nRange widens the rows around 200: at 20 they stay within the clip's rows 50 .. 349, and at
    // 3000 most fall far outside them.
    for (int nRange : {20, 150, 400, 3000}) {
        for (int nTrial = 0; nTrial < 150; ++nTrial) {
            std::uniform_int_distribution<int> row(200 - nRange, 200 + nRange);
            std::vector<CSegment> a;
            int x = 1, y = row(rng);
            // Polylines run until x passes 61, which carries them beyond the last clip column, 59.
            while (x < 62) {
                int nx = x, ny = row(rng);
                // Cases 0 and 3 end on a random row. Case 0 stays in the same column (a vertical
                // segment). Case 1 steps one column right to a random row. Case 2 steps right and
                // moves the row by -1, 0 or +1. Case 3 steps back one column.
                switch (rng() % 4) {
                case 1:
                    nx = x + 1;
                    break;
                case 2:
                    nx = x + 1;
                    ny = y + static_cast<int>(rng() % 3) - 1;
                    break;
                case 3:
                    nx = x - 1; // the spike's join goes back a column
                    break;
                default:
                    break;
                }
                // About one segment in 25 ends on a row drawn from -1000000 .. 1000000, whatever
                // the case above chose.
                if (rng() % 25 == 0) ny = static_cast<int>(rng() % 2000001) - 1000000;
                if (nx < 0) nx = 0;
                a.push_back({x, y, nx, ny});
                // After a back step the next segment starts one column right of the old start, on
                // the row just reached. For example, (10, y) to (9, ny) is followed by a segment
                // starting at (11, ny). Otherwise the next segment starts at the end point.
                x = nx == x - 1 ? x + 1 : nx;
                y = ny;
            }
            const auto [imgLines, imgSpans] = DrawBoth(a);
            // ASSERT stops at the first polyline that differs and reports its range and trial.
            ASSERT_EQ(DifferingPixels(imgLines, imgSpans), 0) << "range " << nRange << ", trial " << nTrial;
        }
    }
}

// Spans that are refused return false and must write nothing. The cases are a segment two columns
// wide, one that runs ten columns back, and one that ends at row 2000000000. The white pixels at a
// start point and at a point on the first segment confirm that nothing was written.
TEST(TraceSpans, SegmentsFartherApartAreLeftToThePainter) {
    QImage img(64, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        CTraceSpans spans(img, CLIP, qRgb(0, 0, 0));
        EXPECT_FALSE(spans.Line(10, 100, 12, 140));
        EXPECT_FALSE(spans.Line(20, 100, 10, 100));
        EXPECT_FALSE(spans.Line(10, 100, 10, 2000000000));
    }
    EXPECT_EQ(img.pixel(10, 100), qRgb(255, 255, 255));
    EXPECT_EQ(img.pixel(11, 120), qRgb(255, 255, 255));
}

TEST(TraceSpans, OnlyPlainImagePaintersAreTargets) {
    struct Case {
        const char* pszName;
        QImage::Format eFormat;
        std::function<void(QPainter&)> fnSetUp;
        bool bTarget;
    };
    // A painter on an RGB32 or premultiplied ARGB32 image with no setup gives back its own image.
    // A painter on RGB888, or one that is translated, scaled, antialiased, at half opacity or in
    // XOR mode, must give something other than the image.
    const std::vector<Case> aCases = {
        {"RGB32", QImage::Format_RGB32, [](QPainter&) {}, true},
        {"ARGB32 premultiplied", QImage::Format_ARGB32_Premultiplied, [](QPainter&) {}, true},
        {"RGB888", QImage::Format_RGB888, [](QPainter&) {}, false},
        {"translated", QImage::Format_RGB32, [](QPainter& p) { p.translate(1, 0); }, false},
        {"scaled", QImage::Format_RGB32, [](QPainter& p) { p.scale(2, 2); }, false},
        {"antialiased", QImage::Format_RGB32, [](QPainter& p) { p.setRenderHint(QPainter::Antialiasing); },
         false},
        {"half opacity", QImage::Format_RGB32, [](QPainter& p) { p.setOpacity(0.5); }, false},
        {"xor", QImage::Format_RGB32,
         [](QPainter& p) { p.setCompositionMode(QPainter::RasterOp_SourceXorDestination); }, false},
    };
    for (const Case& c : aCases) {
        // The pixels are never read, so the image is left unfilled; only the painter's setup
        // matters.
        QImage img(20, 20, c.eFormat);
        QPainter painter(&img);
        c.fnSetUp(painter);
        EXPECT_EQ(CTraceSpans::Target(&painter) == &img, c.bTarget) << c.pszName;
    }
    QPicture picture;
    QPainter painter(&picture);
    // A painter on a QPicture, and a null painter, both give nullptr.
    EXPECT_EQ(CTraceSpans::Target(&painter), nullptr);
    EXPECT_EQ(CTraceSpans::Target(nullptr), nullptr);
}

// --- Whole views ------------------------------------------------------------------------

namespace {

// The display benchmark's view: four channels of a 100,000-step store over
// 10 s, painted at 1920 x 1080.
struct CView : CDisplayState {
    // Sizes the store for TOTAL samples over 10 s at 10000 per second. Each channel's first nCount
    // samples are filled from fnSignal. With nCount below TOTAL, the capture is shown as a window
    // still filling. The draw state is stopped.
    explicit CView(const std::function<double(int ch, int i)>& fnSignal, int nCount = 100000)
        : CDisplayState(TOTAL) {
        FourChannelScreen();
        cap.m_fSampleRate = 10000.0f;
        cap.m_nDuration = 10;
        cap.m_nTotalSamples = TOTAL;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            for (int i = 0; i < nCount; ++i)
                cap.m_aSampleStore.SetSample(ch, i, fnSignal(ch, i));
        cap.m_nSampleCount = nCount;
        cap.m_bStoreFromZero = 1;
        cap.m_nDrawState = DRAW_STOPPED;
    }
    // Each call rebuilds the pipeline from the store, so the lines and spans paints start from the
    // same state. The painter gets a callback that computes the screen points, time arrays and
    // series.
    QImage Paint(bool bSpans) {
        pipe.InvalidateStore();
        pipe.Rebuild();
        CViewPainter painter(cap, set, *gr, &owner);
        // This is the only difference between the two paints: spans when true, the painter's lines
        // when false.
        painter.m_bTraceSpans = bSpans;
        painter.m_fnLayoutReady = [&] {
            pipe.CalcScreenPoints();
            pipe.BuildTimeArrays();
            pipe.SetupGraphSeries();
        };
        // RGB32 is one of the formats that CTraceSpans::Target accepts.
        QImage img(1920, 1080, QImage::Format_RGB32);
        QPainter p(&img);
        CPaintInput input;
        input.sizeClient = img.size();
        painter.Paint(p, input);
        // Painting ends before the image is handed back.
        p.end();
        return img;
    }
    static constexpr int TOTAL = 100000;
};

// With n = 20 * i, a sine of frequency 0.001 * (ch + 1) per n swings 1800 around 2048, and (n *
// 7919) % 61 adds 0 .. 60. The result lies in 248 .. 3908; for example, i = 0 gives 2048. long
// long keeps n * 7919 from overflowing, since 20 * 99999 * 7919 is about 1.6e10.
double BenchSignal(int ch, int i) {
    const long long n = 20LL * i;
    return 2048.0 + 1800.0 * std::sin(0.001 * (ch + 1) * static_cast<double>(n)) +
           static_cast<double>((n * 7919) % 61);
}

// A repeatable value for each (ch, i) pair, spread over dLow .. dHigh by hashing the two indices.
double Noise(int ch, int i, double dLow, double dHigh) {
    std::uint32_t u = static_cast<std::uint32_t>(i) * 2654435761u + static_cast<std::uint32_t>(ch) * 40503u;
    u ^= u >> 15;
    u *= 2246822519u;
    u ^= u >> 13;
    // u % 10007 runs 0 .. 10006, so 0 gives dLow and 10006 gives dHigh exactly.
    return dLow + (dHigh - dLow) * (u % 10007) / 10006.0;
}

int CountColor(const QImage& img, QRgb rgb) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += img.pixel(x, y) == rgb ? 1 : 0;
    return n;
}

} // namespace

// The cases are: the benchmark signal; noise over 0 .. 4095 that fills every column; noise to
// ±40000, far outside the plot; and 37000 of 100000 samples alternating 250-sample blocks of noise
// and signal, with channel index 2 selected. The last case uses width 3, where the images must
// still match.
TEST(TraceSpans, PaintedViewsEqualThoseOfThePaintersLines) {
    struct Case {
        const char* pszName;
        std::function<double(int, int)> fnSignal;
        int nCount;
        int nSelected;
        int nLineWidth;
    };
    const std::vector<Case> aCases = {
        {"benchmark signal", BenchSignal, CView::TOTAL, 0, 1},
        {"full columns", [](int ch, int i) { return Noise(ch, i, 0.0, 4095.0); }, CView::TOTAL, 0, 1},
        {"far beyond the plot", [](int ch, int i) { return Noise(ch, i, -40000.0, 40000.0); }, CView::TOTAL,
         1, 1},
        {"still filling, channel 3 selected",
         [](int ch, int i) { return i % 500 < 250 ? Noise(ch, i, 1000.0, 3000.0) : BenchSignal(ch, i); },
         37000, 2, 1},
        {"wide lines keep the painter", BenchSignal, CView::TOTAL, 3, 3},
    };
    for (const Case& c : aCases) {
        CView view(c.fnSignal, c.nCount);
        view.cap.m_nCurChannel = c.nSelected;
        view.set.m_nLineWidth = c.nLineWidth;
        // Lines first, then spans, on the same view; Paint rebuilds the pipeline before each.
        const QImage imgLines = view.Paint(false);
        const QImage imgSpans = view.Paint(true);
        EXPECT_EQ(DifferingPixels(imgLines, imgSpans), 0) << c.pszName;
        // The traces are there: the selected channel's colour covers much of the plot.
        EXPECT_GT(CountColor(imgSpans, ColorRefToQColor(view.set.m_clrChannel[c.nSelected]).rgb()), 5000)
            << c.pszName;
    }
}
