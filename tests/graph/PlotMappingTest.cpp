// The tools' view of the display: the mapping over the drawn axes, the
// context facts and Mark a Point on the drawn screen points.
#include "graph/PlotMapping.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// A plot from x 100 to 1100 and y 50 to 550: 10 ms and 0.01 V per pixel.
class CLinear : public IPlotMapping {
public:
    double PixelToValueX(int x) const override { return (x - 100) * 10.0; }
    int ValueToPixelX(double v) const override { return static_cast<int>(v / 10.0) + 100; }
    double PixelToValueY(int, int y) const override { return (550 - y) * 0.01; }
    int ValueToPixelY(int, double v) const override { return 550 - static_cast<int>(v / 0.01 + 0.5); }
    CToolRect PlotRect() const override { return {100, 50, 1100, 550}; }
};

// Channel 1 drawn as a ramp: column j at y = 550 - j / 2 (0 V at 0 s, 5 V at 10 s),
// 1000 columns.
std::unique_ptr<CGraphState> RampState() {
    auto p = std::make_unique<CGraphState>();
    p->m_anSeriesPoints[0] = 2000;
    for (int j = 0; j < 1000; ++j) {
        p->m_aPlotPoints[0][2 * j] = 550 - j / 2;
        p->m_aPlotPoints[0][2 * j + 1] = 550 - j / 2;
    }
    return p;
}
} // namespace

TEST(PlotMapping, FollowsTheAxesAsDrawn) {
    auto p = std::make_unique<CGraphState>();
    CGraphState& g = *p;
    g.m_vecAxes.emplace_back();
    g.m_rcPlot = CRect(100, 50, 1100, 550);
    CGraphAxis& x = g.m_vecAxes[0];
    x.m_nOriginX = 100;
    x.m_nLength = 1000;
    x.m_rcArea = g.m_rcPlot;
    ASSERT_TRUE(x.SetRange(0.0, 10000.0));
    CAxisPlotMapping map(g);
    EXPECT_EQ(map.PlotRect(), (CToolRect{100, 50, 1100, 550}));
    const int px = map.ValueToPixelX(5000.0);
    EXPECT_NEAR(map.PixelToValueX(px), 5000.0, 20.0);
    // A new range is seen at once: nothing is copied.
    ASSERT_TRUE(x.SetRange(5000.0, 7500.0));
    const double dNow = map.PixelToValueX(px);
    EXPECT_GT(dNow, 5000.0);
    EXPECT_LT(dNow, 7500.0);
    EXPECT_EQ(map.ValueToPixelX(dNow), px);
}

TEST(PlotMapping, ContextTakesTheDisplaysFacts) {
    auto p = RampState();
    CGraphState& g = *p;
    g.m_anTracePixelMin[0] = 10;
    g.m_anTracePixelMax[0] = 9000;
    g.m_nTraceRatio = 7;
    g.m_nXPointCount = 1000;
    g.m_arcAreas[2] = CRect(1, 2, 3, 4);
    g.m_aLabel[LABEL_CHANNEL_TITLE].m_strText = QStringLiteral("CH 1");
    g.m_aLabel[LABEL_CHANNEL_TITLE].m_rect = CRect(100, 50, 1200, 72);
    CToolContext ctx;
    FillDisplayToolContext(g, ctx);
    EXPECT_EQ(ctx.aChannel[0].nSeriesPoints, 2000);
    EXPECT_EQ(ctx.aChannel[0].nTracePixelMin, 10);
    EXPECT_EQ(ctx.aChannel[0].nTracePixelMax, 9000);
    EXPECT_EQ(ctx.nTraceRatio, 7);
    EXPECT_EQ(ctx.nXPointCount, 1000);
    EXPECT_EQ(ctx.arcMeterAreas[2], (CToolRect{1, 2, 3, 4}));
    // The title answers over its text only, not the whole row.
    EXPECT_EQ(ctx.aChannel[0].rcTitle.left, 100);
    EXPECT_GT(ctx.aChannel[0].rcTitle.right, 110);
    EXPECT_LT(ctx.aChannel[0].rcTitle.right, 400);
}

TEST(PlotMapping, MarkAPointOnTheDrawnColumns) {
    auto p = RampState();
    const CLinear map;
    struct Case {
        double dValue;
        int nAxis;
        double dX, dY;
    };
    for (const Case& c : {Case{4.0, 0, 4000.0, 2.0}, Case{2.0, 1, 4000.0, 2.0}, Case{0.5, 1, 1000.0, 0.5}}) {
        const auto point = MarkOnScreenPoints(*p, map, 0, false, c.dValue, c.nAxis);
        ASSERT_TRUE(point) << c.dValue;
        EXPECT_NEAR(point->first, c.dX, 20.0) << c.dValue;
        EXPECT_NEAR(point->second, c.dY, 0.02) << c.dValue;
    }
    // Beyond the drawn trace: no point.
    EXPECT_FALSE(MarkOnScreenPoints(*p, map, 0, false, 12.0, 0));
    EXPECT_FALSE(MarkOnScreenPoints(*p, map, 0, false, 7.0, 1));
}

TEST(PlotMapping, MarkAPointOnTheDrawnXYPoints) {
    auto p = std::make_unique<CGraphState>();
    const CLinear map;
    // Channel 2 (x) from 0 to 9000, channel 1 (y) from 0 V to 4.5 V.
    for (int i = 0; i < 10; ++i) {
        p->m_anXYPointX.push_back(map.ValueToPixelX(1000.0 * i));
        p->m_anXYPointY.push_back(map.ValueToPixelY(0, 0.5 * i));
    }
    p->m_nXYPointCount = 10;
    auto point = MarkOnScreenPoints(*p, map, 3, true, 3000.0, 0);
    ASSERT_TRUE(point);
    EXPECT_NEAR(point->second, 1.5, 0.02);
    point = MarkOnScreenPoints(*p, map, 3, true, 2.0, 1);
    ASSERT_TRUE(point);
    EXPECT_NEAR(point->first, 4000.0, 20.0);
    // More points than the arrays hold are never read.
    p->m_nXYPointCount = 50;
    EXPECT_FALSE(MarkOnScreenPoints(*p, map, 0, true, 20000.0, 0));
}

TEST(PlotMapping, MarkAPointInterpolatesBetweenTheDrawnPointsInWholePixels) {
    const CLinear map;
    // Ch1 vs Ch2: point i at x = 100 + 100 i (channel 2 at 1000 i), y = 550 - 50 i (channel 1 at 0.5 i V).
    auto xy = std::make_unique<CGraphState>();
    for (int i = 0; i < 10; ++i) {
        xy->m_anXYPointX.push_back(100 + 100 * i);
        xy->m_anXYPointY.push_back(550 - 50 * i);
    }
    xy->m_nXYPointCount = 10;
    // A per-block trace in time mode: columns 0 .. 3 drawn at y 500, (300 and
    // 450), 300, 200; each column has its two points at x = 100 + column.
    auto trace = std::make_unique<CGraphState>();
    trace->m_anSeriesPoints[0] = 8;
    const int anY[8] = {500, 500, 300, 450, 300, 300, 200, 200};
    for (int k = 0; k < 8; ++k)
        trace->m_aPlotPoints[0][k] = anY[k];
    struct Case {
        const char* szWhat;
        const CGraphState* p;
        bool bXY;
        double dValue;
        int nAxis;
        double dX, dY;
    };
    const Case cases[] = {
        // x 440 lies between (400, 400) and (500, 350): y = 400 + 40 x (-50) / 100 = 380, 1.70 V.
        {"xy, channel 2 at 3400", xy.get(), true, 3400.0, 0, 3400.0, 1.70},
        // x 433: y = 400 + 33 x (-50) / 100 = 400 - 16 (whole pixels) = 384, 1.66 V.
        {"xy, channel 2 at 3330", xy.get(), true, 3330.0, 0, 3330.0, 1.66},
        // y 330 lies between (500, 350) and (600, 300): x = 500 + (-20) x 100 / (-50) = 540, 4400.
        {"xy, channel 1 at 2.2 V", xy.get(), true, 2.2, 1, 4400.0, 2.2},
        // y 350 is the point (500, 350) itself: x 500, 4000.
        {"xy, channel 1 at 2.0 V", xy.get(), true, 2.0, 1, 4000.0, 2.0},
        // y 400 (1.5 V): the first pair that encloses it is (100, 500) .. (101, 300):
        // x = 100 + (-100) x 1 / (-200) = 100 (whole pixels), 0 ms.
        {"trace, 1.5 V", trace.get(), false, 1.5, 1, 0.0, 1.5},
        // y 300 (2.5 V): reached at the second point of that pair, x = 101, 10 ms.
        {"trace, 2.5 V", trace.get(), false, 2.5, 1, 10.0, 2.5},
        // y 250 (3.0 V): first enclosed by (102, 300) .. (103, 200):
        // x = 102 + (-50) x 1 / (-100) = 102, 20 ms.
        {"trace, 3.0 V", trace.get(), false, 3.0, 1, 20.0, 3.0},
        // Axis X on a per-block trace: the first point of column 20 ms / 10 ms = 2: y 300, 2.5 V.
        {"trace, 0.02 s", trace.get(), false, 0.02, 0, 20.0, 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szWhat);
        const auto point = MarkOnScreenPoints(*c.p, map, 0, c.bXY, c.dValue, c.nAxis);
        ASSERT_TRUE(point);
        EXPECT_NEAR(point->first, c.dX, 1e-9);
        EXPECT_NEAR(point->second, c.dY, 1e-9);
    }
    // A value beyond every drawn pair: no point.
    EXPECT_FALSE(MarkOnScreenPoints(*trace, map, 0, false, 4.0, 1));
    EXPECT_FALSE(MarkOnScreenPoints(*trace, map, 0, false, 0.05, 0));
}
