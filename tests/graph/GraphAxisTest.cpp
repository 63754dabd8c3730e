/*
 * Tests CGraphAxis end to end. It covers setting a range and refusing reversed or non-finite ones,
 * tick values and labels for vertical axes (orientation 1) and time axes (orientation 0), and the
 * value-to-pixel mapping with its inverse. It also covers drawing into an image, copying and
 * FormatDouble. MakeAxis ties an axis to a CFakeGraphOwner, puts its origin at the plot
 * rectangle's bottom-left corner and sets the range. Labels formats each tick value in order. The
 * GraphAxisDraw fixture sets the grid width and colour, which are static and shared by every axis,
 * and restores them afterwards.
 */
#include "graph/GraphAxis.h"
#include "GraphTestUtil.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// The origin sits at the plot's bottom-left corner. Vertical pixels therefore count up from
// rc.bottom, and horizontal pixels count right from rc.left.
CGraphAxis MakeAxis(CFakeGraphOwner& owner, int nOrientation, double dMin, double dMax) {
    CGraphAxis axis;
    axis.m_pView = &owner;
    axis.m_nOrientation = nOrientation;
    axis.m_crColor = 0x000000;
    const CRect rc = owner.PlotRect();
    axis.m_nOriginX = rc.left;
    axis.m_nOriginY = rc.bottom;
    axis.m_rcArea = rc;
    axis.SetRange(dMin, dMax);
    return axis;
}

std::vector<QString> Labels(const CGraphAxis& axis) {
    std::vector<QString> out;
    for (double v : axis.TickValues())
        out.push_back(axis.TickLabel(v));
    return out;
}

} // namespace

TEST(GraphAxis, SetRangeRefusesReversedAndWidensEmpty) {
    struct Case {
        double lo, hi;
        bool ok;
        double min, max;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Equal ends widen by one on each side (3..3 becomes 2..4). Reversed, NaN and infinite ends
    // are refused. So is -DBL_MAX..DBL_MAX, whose difference overflows to infinity. A refused call
    // keeps the earlier 0..10. The tick step is always a tenth of the span; for 2..4 that is 0.2.
    const Case cases[] = {
        {3, 3, true, 2, 4},
        {4, 3, false, 0, 10},
        {0, 10, true, 0, 10},
        {-5, 5, true, -5, 5},
        {0, std::nan(""), false, 0, 10},
        {-inf, 1, false, 0, 10},
        {-DBL_MAX, DBL_MAX, false, 0, 10}, // a span that is not a number
    };
    for (const Case& c : cases) {
        CGraphAxis axis;
        // Each case starts from 0..10, so a refused range can be seen to leave the old one in
        // place.
        ASSERT_TRUE(axis.SetRange(0, 10));
        EXPECT_EQ(axis.SetRange(c.lo, c.hi), c.ok) << c.lo << " " << c.hi;
        EXPECT_EQ(axis.m_dMin, c.min);
        EXPECT_EQ(axis.m_dMax, c.max);
        EXPECT_EQ(axis.m_dViewMin, c.min);
        EXPECT_EQ(axis.m_dViewMax, c.max);
        EXPECT_DOUBLE_EQ(axis.m_dTickStep, (c.max - c.min) / 10);
    }
    CGraphAxis axis;
    EXPECT_FALSE(axis.HasRange());
    // SetVisibleRange works on an axis without a range: 1..2 gives a tick step of (2 - 1) / 10 =
    // 0.1. A reversed visible range is refused like a reversed full range.
    EXPECT_TRUE(axis.SetVisibleRange(1, 2, 0));
    EXPECT_DOUBLE_EQ(axis.m_dTickStep, 0.1);
    EXPECT_FALSE(axis.SetVisibleRange(2, 1, 0));
}

TEST(GraphAxis, TickLabelsForRanges) {
    struct Case {
        int orientation;
        double lo, hi;
        bool xy;
        std::vector<QString> labels;
    };
    // Vertical axes get nine labels (eight steps) and time axes get five (four quarters). On a
    // time axis the printed value is divided according to the span. Up to 999 nothing is divided.
    // For 0..59999 the division is by 1000, so 59.999 prints as 60.00. For 60000 it is by 60000,
    // and for 7200000 by 3600000. With m_bXY set, the raw values print.
    const Case cases[] = {
        {1, 0, 8, false, {" 0.00", " 1.00", " 2.00", " 3.00", " 4.00", " 5.00", " 6.00", " 7.00", " 8.00"}},
        // Rounding must not drop the last label.
        {1,
         0.1,
         0.9,
         false,
         {" 0.10", " 0.20", " 0.30", " 0.40", " 0.50", " 0.60", " 0.70", " 0.80", " 0.90"}},
        {0, 0.1, 0.7, false, {" 0.10", " 0.25", " 0.40", " 0.55", " 0.70"}},
        {0, 0, 999, false, {" 0.00", "249.75", "499.50", "749.25", "999.00"}},
        {0, 0, 59999, false, {" 0.00", "15.00", "30.00", "45.00", "60.00"}},
        {0, 0, 60000, false, {" 0.00", " 0.25", " 0.50", " 0.75", " 1.00"}},
        {0, 0, 7200000, false, {" 0.00", " 0.50", " 1.00", " 1.50", " 2.00"}},
        {0, 0, 60000, true, {" 0.00", "15000.00", "30000.00", "45000.00", "60000.00"}},
        {1,
         -1e9,
         1e9,
         false,
         {"-1000000000.00", "-750000000.00", "-500000000.00", "-250000000.00", " 0.00", "250000000.00",
          "500000000.00", "750000000.00", "1000000000.00"}},
    };
    for (const Case& c : cases) {
        CFakeGraphOwner owner;
        owner.m_bXY = c.xy;
        // m_bXY has to be set before MakeAxis, because the labels read it from the owner.
        const CGraphAxis axis = MakeAxis(owner, c.orientation, c.lo, c.hi);
        EXPECT_EQ(Labels(axis), c.labels) << c.orientation << " " << c.lo << " " << c.hi;
    }
    // 0.1 .. 0.7 keeps its last label on both kinds of axis (stepping by 0.075 or
    // 0.15 overshoots 0.7 by a rounding error).
    for (int nOrientation : {0, 1}) {
        CFakeGraphOwner owner;
        const std::vector<QString> labels = Labels(MakeAxis(owner, nOrientation, 0.1, 0.7));
        ASSERT_EQ(labels.size(), nOrientation == 1 ? 9u : 5u);
        EXPECT_EQ(labels.back(), QStringLiteral(" 0.70"));
    }
    CGraphAxis unset;
    // An axis whose range was never set produces no ticks at all.
    EXPECT_TRUE(unset.TickValues().empty());
}

TEST(GraphAxis, ValueAndPixelRoundTrip) {
    struct Case {
        int orientation;
        double lo, hi;
        int length;
    };
    const Case cases[] = {
        {1, 0, 5, 400}, {1, -40, 85, 333}, {0, 0, 10000, 800}, {0, 0.1, 0.7, 800}, {1, 3, 3, 100}};
    for (const Case& c : cases) {
        CFakeGraphOwner owner;
        CGraphAxis axis = MakeAxis(owner, c.orientation, c.lo, c.hi);
        // Draw sets m_nLength; here it is set by hand so the mapping can be checked without
        // drawing.
        axis.m_nLength = c.length;
        const CRect rc = owner.PlotRect();
        auto coord = [&](CPoint pt) { return c.orientation == 1 ? pt.y : pt.x; };
        const int nStart = c.orientation == 1 ? rc.bottom : rc.left;
        // A vertical axis runs upward, so the view maximum lands at bottom minus the length.
        const int nEnd = c.orientation == 1 ? rc.bottom - c.length : rc.left + c.length;
        EXPECT_EQ(coord(axis.ValueToPixel(axis.m_dViewMin)), nStart);
        EXPECT_EQ(coord(axis.ValueToPixel(axis.m_dViewMax)), nEnd);
        // Every seventh pixel must come back to itself after PixelToValue and then ValueToPixel.
        for (int i = 0; i <= c.length; i += 7) {
            const int nPixel = c.orientation == 1 ? rc.bottom - i : rc.left + i;
            EXPECT_EQ(coord(axis.ValueToPixel(axis.PixelToValue(nPixel))), nPixel) << i;
        }
        // Exact equality: m_dViewSpan must be exactly the difference of the view ends, not just
        // close to it.
        EXPECT_EQ(axis.m_dViewSpan, axis.m_dViewMax - axis.m_dViewMin);
    }
}

TEST(GraphAxis, MappingNeverDividesByZeroOrCastsNonFinite) {
    CFakeGraphOwner owner;
    CGraphAxis axis = MakeAxis(owner, 1, 0, 5);
    // With zero length, PixelToValue returns 0 instead of dividing by zero.
    axis.m_nLength = 0;
    EXPECT_EQ(axis.PixelToValue(300), 0.0);
    axis.m_nLength = 400;
    const double inf = std::numeric_limits<double>::infinity();
    // Infinities, NaN and huge values must land within ±2,000,000 pixels instead of overflowing
    // the cast to int.
    for (double v : {inf, -inf, std::nan(""), 1e300, -1e300}) {
        const CPoint pt = axis.ValueToPixel(v);
        EXPECT_LE(std::abs(pt.y), 2000000) << v;
    }
    // An axis whose range was never set maps as 0 .. 1, never from DBL_MAX.
    CGraphAxis unset;
    unset.m_pView = &owner;
    unset.m_nOrientation = 1;
    unset.m_nLength = 100;
    // Mapped as 0..1 over 100 pixels, 0.5 lands 50 pixels above the bottom, and the pixel 100
    // above the bottom reads back as 1.0.
    EXPECT_EQ(unset.ValueToPixel(0.5).y, owner.PlotRect().bottom - 50);
    EXPECT_DOUBLE_EQ(unset.PixelToValue(owner.PlotRect().bottom - 100), 1.0);
}

class GraphAxisDraw : public ::testing::Test {
protected:
    void SetUp() override {
        // The grid width and colour are static members, so they are saved here and restored in
        // TearDown, keeping other tests unaffected.
        m_nOldWidth = CGraphAxis::m_nGridWidth;
        m_crOldGrid = CGraphAxis::m_clrGrid;
        CGraphAxis::m_nGridWidth = 1;
        CGraphAxis::m_clrGrid = 0xFFDCDC;
    }
    void TearDown() override {
        CGraphAxis::m_nGridWidth = m_nOldWidth;
        CGraphAxis::m_clrGrid = m_crOldGrid;
    }
    CFakeGraphOwner m_owner;
    int m_nOldWidth = 0;
    COLORREF m_crOldGrid = 0;
};

TEST_F(GraphAxisDraw, VerticalAxisDrawsLabelsGridAndLine) {
    CGraphAxis axis = MakeAxis(m_owner, 1, 0, 8);
    axis.SetTitle(QStringLiteral("Volt (V)"));
    const QImage img = Render(1000, 600, [&](CDCEx& dc) { axis.Draw(&dc, true); });
    const CRect rc = m_owner.PlotRect();
    // Draw reserves a margin of more than 100 pixels at the top. The drawn length is the plot
    // height minus that margin, truncated to an int.
    EXPECT_GT(axis.m_dMargin, 100.0);
    EXPECT_EQ(axis.m_nLength, rc.bottom - static_cast<int>(rc.top + axis.m_dMargin));
    // m_rect is a band 10 pixels wide centred on the axis line.
    EXPECT_EQ(axis.m_rect, CRect(rc.left - 5, rc.top, rc.left + 5, rc.bottom));
    // For 0..8 each unit is an eighth of the drawn height, so y4 is the pixel row of value 4.
    const double dStep = (rc.bottom - rc.top - axis.m_dMargin) * 0.125;
    // Grid line of the fifth label across the plot, axis line in black.
    const int y4 = static_cast<int>(rc.bottom - 4 * dStep);
    EXPECT_EQ(PixelAt(img, 500, y4), 0xFFDCDCu);
    // Three rows below the one-pixel grid line set in SetUp, the image is white again.
    EXPECT_EQ(PixelAt(img, 500, y4 + 3), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, rc.left, (rc.top + rc.bottom) / 2), 0x000000u);
    // Labels sit left of the axis, above their ticks; the title at the top.
    EXPECT_GT(CountInk(img, CRect(0, y4 - 22, rc.left - 5, y4)), 20);
    EXPECT_GT(CountInk(img, CRect(0, rc.top, rc.left - 5, rc.top + 30)), 20);
    // The mapping follows the drawn length.
    EXPECT_EQ(axis.ValueToPixel(8).y, rc.bottom - axis.m_nLength);
}

TEST_F(GraphAxisDraw, InactiveVerticalAxisDrawsNothingButLaysOut) {
    CGraphAxis axis = MakeAxis(m_owner, 1, 0, 8);
    const QImage img = Render(1000, 600, [&](CDCEx& dc) { axis.Draw(&dc, false); });
    // With the second argument false, Draw puts no ink on the image, yet it still sets m_nLength
    // and m_rect.
    EXPECT_EQ(CountInk(img, CRect(0, 0, 1000, 600)), 0);
    EXPECT_GT(axis.m_nLength, 1);
    EXPECT_EQ(axis.m_rect.top, m_owner.PlotRect().top);
}

TEST_F(GraphAxisDraw, AxisWithoutRangeDrawsNoLabels) {
    CGraphAxis axis;
    axis.m_pView = &m_owner;
    axis.m_nOrientation = 1;
    axis.m_nOriginX = 100;
    axis.m_nOriginY = 550;
    axis.m_rcArea = m_owner.PlotRect();
    const QImage img = Render(1000, 600, [&](CDCEx& dc) { axis.Draw(&dc, true); });
    // Without a range, nothing appears left of the axis, but the axis line at x 100 is still
    // drawn.
    EXPECT_EQ(CountInk(img, CRect(0, 0, 95, 600)), 0);
    EXPECT_EQ(PixelAt(img, 100, 300), 0x000000u);
}

TEST_F(GraphAxisDraw, TimeAxisDrawsFiveLabelsAndGridLines) {
    CGraphAxis axis = MakeAxis(m_owner, 0, 0, 10000);
    axis.SetTitle(QStringLiteral("Time (s)"));
    m_owner.m_strStatus = QStringLiteral("file.tka");
    const QImage img = Render(1000, 650, [&](CDCEx& dc) { axis.Draw(&dc, true); });
    const CRect rc = m_owner.PlotRect();
    // A time axis uses the full plot width, with no margin.
    EXPECT_EQ(axis.m_nLength, rc.Width());
    EXPECT_EQ(axis.m_rect, CRect(rc.left, rc.bottom - 5, rc.right, rc.bottom + 5));
    for (int i = 1; i < 4; ++i) {
        // For 0..10000 the labels sit at quarters of the width, so the three inner grid lines are
        // at 1/4, 2/4 and 3/4.
        const int x = rc.left + i * rc.Width() / 4;
        EXPECT_EQ(PixelAt(img, x, 300), 0xFFDCDCu) << i;
        // The label ends at its grid line.
        EXPECT_GT(CountInk(img, CRect(x - 60, rc.bottom + 5, x, rc.bottom + 30)), 10) << i;
    }
    EXPECT_EQ(PixelAt(img, 400, rc.bottom + 1), 0x000000u);
    // The status line in dark red under the axis.
    EXPECT_GT(CountColor(img, CRect(rc.left, rc.bottom + 25, 500, rc.bottom + 65), 0x0000B4), 5);
}

TEST(GraphAxis, CopyResetsLineScale) {
    CGraphAxis a;
    // Copying resets m_nLineScale to 1, while the range and the title carry over.
    a.m_nLineScale = 4;
    a.SetRange(1, 2);
    a.SetTitle(QStringLiteral("t"));
    const CGraphAxis b(a);
    EXPECT_EQ(b.m_nLineScale, 1);
    EXPECT_EQ(b.m_dMax, 2.0);
    EXPECT_EQ(b.m_strTitle, QStringLiteral("t"));
}

TEST(GraphAxis, FormatOnlyTakesOneFloatingConversion) {
    // FormatDouble uses a format that holds exactly one floating conversion. "%s%s" holds none, so
    // it falls back to the two-decimal form " 1.00".
    EXPECT_EQ(FormatDouble(QStringLiteral("%5.2f"), 3.14159), QStringLiteral(" 3.14"));
    EXPECT_EQ(FormatDouble(QStringLiteral("%.0f s"), 12.0), QStringLiteral("12 s"));
    EXPECT_EQ(FormatDouble(QStringLiteral("%s%s"), 1.0), QStringLiteral(" 1.00"));
}
