/*
 * Tests CDCEx, the drawing context used by the graphs, and its helpers. It covers conversion
 * between the packed blue-green-red colour integer and QColor, and the scale factor taken from
 * screen and target resolution. It also covers the selector objects that swap a pen, brush or font
 * in for one scope and then put back the old one. The rest checks exact pixels for rectangles,
 * lines, text measurement, font sizes, font-face mapping and the off-screen context. Most tests
 * draw into a QImage, either through Render or through a QPainter. They then count pixels with
 * PixelAt and CountColor.
 */
#include "GraphTestUtil.h"

#include <gtest/gtest.h>

TEST(DCEx, ColorRefIsBlueGreenRed) {
    // The low byte is red (0x10), the next byte green (0x00) and the third blue (0xB4). Packing
    // QColor(1, 2, 3) the same way gives 0x030201.
    const QColor c = ColorRefToQColor(0x00B40010);
    EXPECT_EQ(c.red(), 0x10);
    EXPECT_EQ(c.green(), 0x00);
    EXPECT_EQ(c.blue(), 0xB4);
    EXPECT_EQ(QColorToColorRef(QColor(1, 2, 3)), 0x030201u);
    EXPECT_EQ(ColorRefToQColor(0xFF0000FF), QColor(255, 0, 0)); // top byte ignored
}

TEST(DCEx, ScaleIsLargerResolutionOverSmaller) {
    struct Case {
        int screen, target;
        float f;
    };
    // The factor is always the larger resolution over the smaller, so 96 to 600 and 600 to 96 both
    // give 600 / 96 = 6.25. A target of 0 gives 1.0 instead of a division by zero.
    for (const Case& c :
         {Case{96, 96, 1.0f}, Case{96, 600, 6.25f}, Case{600, 96, 6.25f}, Case{96, 0, 1.0f}}) {
        CDCEx dc;
        // With 32 as the last argument the context stays colour (m_bMonochrome 0). With 1, as for
        // mono below, ComputeScale returns 1.
        dc.ComputeScale(c.screen, c.screen, c.target, c.target, 32);
        EXPECT_FLOAT_EQ(dc.m_fScaleX, c.f) << c.screen << " " << c.target;
        EXPECT_FLOAT_EQ(dc.m_fScaleY, c.f);
        EXPECT_EQ(dc.m_bScaleKnown, 1);
        EXPECT_EQ(dc.m_bMonochrome, 0);
    }
    CDCEx mono;
    EXPECT_EQ(mono.ComputeScale(96, 96, 300, 300, 1), 1);
}

TEST(DCEx, PenWidthIsNominalWithoutPenScaling) {
    // A 600-dpi target: the factors are 6.25 but pens stay 3 pixels wide.
    QImage img(60, 60, QImage::Format_RGB32);
    // 23622 dots per metre times 0.0254 is about 600 per inch.
    img.setDotsPerMeterX(23622);
    img.setDotsPerMeterY(23622);
    img.fill(Qt::white);
    QPainter p(&img);
    CDCEx dc(&p);
    {
        CPenSelector pen(0x0000FF, 3, &dc);
        EXPECT_GT(dc.m_fScaleX, 5.0f);
        dc.MoveTo(10, 30);
        dc.LineTo(50, 30);
    }
    p.end();
    int n = 0;
    // Counting rows 20 to 39 in column 30 measures how thick the horizontal line at y 30 was
    // drawn.
    for (int y = 20; y < 40; ++y)
        n += PixelAt(img, 30, y) == 0x0000FF;
    EXPECT_EQ(n, 3);
}

TEST(DCEx, SelectorsRestoreWhatWasSelected) {
    CDCEx dc;
    // The pen and font are captured before any selector exists, so the comparison below shows that
    // the destructors restored them.
    const QPen penBefore = dc.CurrentPen();
    const QFont fontBefore = dc.CurrentFont();
    {
        CPenSelector pen(0x00FF00, 2, &dc, PS_DOT);
        CBrushSelector brush(0x123456, &dc);
        CFont font;
        font.CreateFont(40, FW_BOLD, GRAPH_FONT_FACE);
        CFontSelector fs(&font, &dc);
        EXPECT_EQ(dc.CurrentPen().color(), QColor(0, 255, 0));
        EXPECT_EQ(dc.CurrentPen().style(), Qt::DotLine);
        EXPECT_EQ(dc.CurrentBrush().color(), ColorRefToQColor(0x123456));
        EXPECT_TRUE(dc.CurrentFont().bold());
    }
    EXPECT_EQ(dc.CurrentPen(), penBefore);
    EXPECT_EQ(dc.CurrentFont(), fontBefore);
}

TEST(DCEx, RectanglesExcludeRightAndBottom) {
    const QImage img = Render(40, 40, [](CDCEx& dc) {
        CPenSelector pen(0x000000, 1, &dc);
        CBrushSelector brush(0x0000FF, &dc);
        // The rectangle covers 10 to 19 on both axes, with a black outline on its edge pixels and
        // a blue inside. Column 20 and row 20 stay white. The filled rect covers 25 to 29, which
        // is 5 × 5 = 25 green pixels.
        dc.Rectangle(10, 10, 20, 20);
        dc.FillSolidRect(CRect(25, 25, 30, 30), 0x00FF00);
    });
    EXPECT_EQ(PixelAt(img, 10, 10), 0x000000u);
    EXPECT_EQ(PixelAt(img, 19, 19), 0x000000u);
    EXPECT_EQ(PixelAt(img, 20, 15), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 15, 20), 0xFFFFFFu);
    EXPECT_EQ(PixelAt(img, 15, 15), 0x0000FFu);
    EXPECT_EQ(CountColor(img, CRect(0, 0, 40, 40), 0x00FF00), 25);
}

TEST(DCEx, LineEndsBeforeItsEndPoint) {
    const QImage img = Render(40, 40, [](CDCEx& dc) {
        CPenSelector pen(0x000000, 1, &dc);
        dc.MoveTo(5, 5);
        dc.LineTo(15, 5);
        dc.MoveTo(5, 10);
        dc.LineTo(5, 20);
    });
    // The line from x 5 to x 15 sets x 5 through 14, which is 10 pixels; its end point stays
    // white.
    EXPECT_EQ(CountColor(img, CRect(0, 5, 40, 6), 0x000000), 10);
    EXPECT_EQ(PixelAt(img, 15, 5), 0xFFFFFFu);
    // Column 5 holds the first line's starting pixel at y 5, plus the vertical line's pixels at y
    // 10 through 19.
    EXPECT_EQ(CountColor(img, CRect(5, 0, 6, 40), 0x000000), 1 + 10);
}

TEST(DCEx, TextWithLineFeedIsMeasuredAsBlock) {
    CDCEx dc;
    CFont font;
    font.CreateFont(20, FW_NORMAL, GRAPH_FONT_FACE);
    CFontSelector fs(&font, &dc);
    const CSize one = MeasureText(&dc, QStringLiteral("A rather long single line of text"));
    const CSize two = MeasureText(&dc, QStringLiteral("short\nlines"));
    EXPECT_GT(one.cx, 200);
    // A line feed stacks the two lines to twice the single-line height. The block's width is that
    // of its longer line, which is shorter than the long single line.
    EXPECT_EQ(two.cy, 2 * one.cy);
    EXPECT_LT(two.cx, one.cx);
    // An empty string measures zero wide.
    EXPECT_EQ(MeasureText(&dc, QString()).cx, 0);
    // The cell height asked for is about the line height we get.
    EXPECT_NEAR(one.cy, 20, 1);
}

TEST(DCEx, NegativeHeightIsTheCharacterHeight) {
    // -15 points at 600 dpi (u = 8): a font of 120 pixels, as a negative
    // height asks for; a positive height is the cell height, a little more.
    for (const int nHeight : {-120, -20, -1}) {
        SCOPED_TRACE(nHeight);
        // A negative height is taken as the character height itself, so -120 gives a 120-pixel
        // font.
        EXPECT_EQ(PixelSizeForCellHeight(nHeight), -nHeight);
    }
    EXPECT_LT(PixelSizeForCellHeight(120), 120);
}

TEST(DCEx, WindowsFacesMapToTheOneGraphFamily) {
    // Both Arial faces and the page face resolve to whatever GraphFontFamily currently returns.
    // Other faces, such as Courier New, pass through unchanged.
    EXPECT_EQ(MapFontFace(QStringLiteral("Arial Unicode MS")), GraphFontFamily());
    EXPECT_EQ(MapFontFace(QStringLiteral("Arial")), GraphFontFamily());
    // The printed page's header and label face.
    EXPECT_EQ(MapFontFace(QStringLiteral("Trebuchet MS")), GraphFontFamily());
    EXPECT_EQ(MapFontFace(QStringLiteral("Courier New")), QStringLiteral("Courier New"));
    const QString old = GraphFontFamily();
    // GRAPH_FONT_FACE follows the family set here, so a font created afterwards picks it up. The
    // old family is restored at the end for later tests.
    SetGraphFontFamily(QStringLiteral("Noto Sans"));
    CFont f;
    f.CreateFont(20, FW_BOLD, GRAPH_FONT_FACE);
    EXPECT_EQ(f.ToQFont().family(), QStringLiteral("Noto Sans"));
    SetGraphFontFamily(old);
}

TEST(DCEx, OffScreenContextDrawsIntoItsBitmap) {
    // The bitmap takes its size from the rect, and anything not filled stays white. The test calls
    // Finish before reading Bitmap.
    Foo::CMemDC dc(CRect(0, 0, 50, 30));
    dc.FillSolidRect(CRect(10, 10, 20, 20), 0x0000FF);
    dc.Finish();
    EXPECT_EQ(dc.Bitmap().size(), QSize(50, 30));
    EXPECT_EQ(PixelAt(dc.Bitmap(), 15, 15), 0x0000FFu);
    EXPECT_EQ(PixelAt(dc.Bitmap(), 25, 15), 0xFFFFFFu);
}
