/*
 * Checks how a data series draws into a 200 by 100 image through a fake owner view, and how it
 * reports the XY-plot step and count back to that owner. Each test builds a CSeriesFixture, which
 * copies the point lists into arrays the series points at, then calls Draw and probes pixels of
 * the series colour 0x0000FF. The XY test switches the owner into XY mode and reads what the
 * series wrote through SetXYPointStep. The last test checks which fields a copied series keeps.
 */
#include "graph/GraphDataSeries.h"
#include "GraphTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Holds the fake owner and the point arrays before the series, so they are built before it and
// destroyed after it while it holds raw pointers into them.
struct CSeriesFixture {
    CFakeGraphOwner owner;
    // Heap arrays of exactly the point count, so a read past them is caught.
    std::unique_ptr<int[]> x, y;
    CGraphDataSeries series;

    // Both lists must have the same length: the point count comes from xs alone, while y gets
    // ys.size() entries.
    CSeriesFixture(const std::vector<int>& xs, const std::vector<int>& ys) {
        // The plot covers the whole image that Draw renders, and the tests expect pixels at the
        // points' own x and y values.
        owner.m_rcPlot = CRect(0, 0, 200, 100);
        x = std::make_unique<int[]>(xs.size());
        y = std::make_unique<int[]>(ys.size());
        std::copy(xs.begin(), xs.end(), x.get());
        std::copy(ys.begin(), ys.end(), y.get());
        series.m_pView = &owner;
        series.m_pX = x.get();
        series.m_pY = y.get();
        series.m_nPoints = static_cast<int>(xs.size());
        series.m_crColor = 0x0000FF;
    }
    QImage Draw() {
        return Render(200, 100, [&](CDCEx& dc) { series.Draw(&dc); });
    }
};

} // namespace

// A single point gives no segment, so not one pixel leaves white.
TEST(GraphDataSeries, OnePointDrawsNothing) {
    CSeriesFixture f({10}, {50});
    EXPECT_EQ(CountInk(f.Draw(), CRect(0, 0, 200, 100)), 0);
}

TEST(GraphDataSeries, SpikeOfOneSampleIsSteppedOver) {
    // The middle sample alone jumps to y 90, and rows 60 to 99 must stay free of the series
    // colour. Meanwhile (35, 10), halfway between x 30 and 40, lies on the line at the base level,
    // so the trace bridges the lone outlier.
    CSeriesFixture f({10, 20, 30, 40, 50}, {10, 10, 90, 10, 10});
    const QImage img = f.Draw();
    EXPECT_EQ(CountColor(img, CRect(0, 60, 200, 100), 0x0000FF), 0);
    EXPECT_EQ(PixelAt(img, 35, 10), 0x0000FFu);
}

TEST(GraphDataSeries, ColumnsDrawVerticalStrokes) {
    // Two points per column: high and low.
    CSeriesFixture f({10, 10, 11, 11, 12, 12}, {20, 60, 25, 55, 30, 50});
    const QImage img = f.Draw();
    EXPECT_EQ(PixelAt(img, 10, 40), 0x0000FFu);
    EXPECT_EQ(PixelAt(img, 11, 40), 0x0000FFu);
}

TEST(GraphDataSeries, EightZerosEndTheTraceAndNothingIsReadPastThePoints) {
    // Data to x = 40, then zero y values (not captured yet).
    std::vector<int> xs, ys;
    // Thirty samples at x 10, 12, … 68; the first eight hold y 50 and the remaining 22 hold 0.
    for (int k = 0; k < 30; ++k) {
        xs.push_back(10 + 2 * k);
        ys.push_back(k < 8 ? 50 : 0);
    }
    CSeriesFixture f(xs, ys);
    const QImage img = f.Draw();
    // (15, 50) lies on the flat segment between the samples at x 14 and 16.
    EXPECT_EQ(PixelAt(img, 15, 50), 0x0000FFu);
    // No line climbs to the top row where the zeros lie.
    EXPECT_EQ(CountColor(img, CRect(0, 0, 200, 45), 0x0000FF), 0);
    // A short series ending in zeros is drawn without looking past its end.
    CSeriesFixture g({10, 20, 30, 40}, {50, 50, 0, 0});
    // Passes when drawing ends without reading beyond the four-entry arrays.
    g.Draw();
}

TEST(GraphDataSeries, ZeroAtTheRightEdgeTakesThePreviousPoint) {
    // The last sample repeats x 190 with y 0. It must not pull the line up, so rows 0 to 44 hold
    // no series colour, while y 50 is still drawn at x 100 between the samples at 40 and 190.
    CSeriesFixture f({10, 20, 30, 40, 190, 190}, {50, 50, 50, 50, 50, 0});
    const QImage img = f.Draw();
    EXPECT_EQ(CountColor(img, CRect(0, 0, 200, 45), 0x0000FF), 0);
    EXPECT_EQ(PixelAt(img, 100, 50), 0x0000FFu);
}

TEST(GraphDataSeries, XYStepForSampleCounts) {
    struct Case {
        int count, step;
    };
    // 999 gives 1, 1000 gives 10, both 25000 and 99999 give 100, and 120000 gives 300.
    for (const Case& c :
         {Case{999, 1}, Case{1000, 10}, Case{25000, 100}, Case{99999, 100}, Case{120000, 300}})
        EXPECT_EQ(CGraphDataSeries::XYPointStep(c.count), c.step) << c.count;
}

TEST(GraphDataSeries, XYPlotStoresStepAndCountAndDrawsInItsColour) {
    CSeriesFixture f({0}, {0});
    // In XY mode the shape comes from m_xy: (60, 50) is the midpoint between (20, 80) and (100,
    // 20), and it is drawn in a colour other than the series' 0x0000FF.
    const int px[3] = {20, 100, 180}, py[3] = {80, 20, 80};
    f.owner.m_bXY = true;
    f.owner.m_nSamples = 25000;
    f.owner.m_xy = CXYPoints{px, py, 3};
    f.series.m_nYAxis = 0;
    const QImage img = f.Draw();
    // The step is XYPointStep(25000) and the count is the full sample count.
    EXPECT_EQ(f.owner.m_nStep, 100);
    EXPECT_EQ(f.owner.m_nCount, 25000);
    EXPECT_EQ(PixelAt(img, 60, 50), 0x0078FFu);
    // Trace mode counts capture ticks.
    f.owner.m_bTrace = true;
    f.owner.m_nSamples = 120000;
    f.Draw();
    // In trace mode the count is 120000 samples divided by the owner's 10 samples per tick, giving
    // 12000. The step is 100, not the 300 that the raw 120000 would give.
    EXPECT_EQ(f.owner.m_nCount, 12000);
    EXPECT_EQ(f.owner.m_nStep, 100);
    // Other series draw nothing in this mode.
    f.series.m_nYAxis = 1;
    EXPECT_EQ(CountInk(f.Draw(), CRect(0, 0, 200, 100)), 0);
}

TEST(GraphDataSeries, CopyHasMarkerSizeFourAndNoStoreBlock) {
    CGraphDataSeries a;
    int nBlock = 0;
    a.m_pStoreBlock = &nBlock;
    a.m_nLineWidth = 3;
    a.m_crColor = 0x123456;
    // A copy resets the marker size to 4 and drops the store block, but keeps the line width and
    // colour.
    const CGraphDataSeries b(a);
    EXPECT_EQ(b.m_nMarkerSize, 4);
    EXPECT_EQ(b.m_pStoreBlock, nullptr);
    EXPECT_EQ(b.m_nLineWidth, 3);
    EXPECT_EQ(b.m_crColor, 0x123456u);
}
