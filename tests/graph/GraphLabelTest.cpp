/*
 * Checks how a text label draws its box, border and text, how it scales its bold font, and how the
 * array of graph labels is initialised. Each drawing test renders into a white image and probes
 * the fill 0x00FFFF, the text colour 0xFF0000 and the black border, with right and bottom edges
 * excluded as in a CRect. The last test runs InitGraphLabels and checks which labels are framed,
 * filled and visible.
 */
#include "graph/GraphLabel.h"
#include "GraphTestUtil.h"

#include <gtest/gtest.h>

TEST(GraphLabel, HiddenLabelDrawsNothingAndKeepsTheContext) {
    CGraphLabel label;
    label.m_bVisible = 0;
    label.m_rect = CRect(10, 10, 100, 40);
    label.m_strText = QStringLiteral("Hidden");
    const QImage img = Render(120, 60, [&](CDCEx& dc) {
        const COLORREF crText = dc.GetTextColor();
        const int nMode = dc.GetBkMode();
        // A hidden label must draw nothing and leave the context's text colour and background mode
        // as they were.
        label.Draw(&dc);
        EXPECT_EQ(dc.GetTextColor(), crText);
        EXPECT_EQ(dc.GetBkMode(), nMode);
    });
    EXPECT_EQ(CountInk(img, CRect(0, 0, 120, 60)), 0);
}

TEST(GraphLabel, OpaqueFillsItsBoxTransparentOnlyDrawsText) {
    struct Case {
        bool transparent;
        bool border;
    };
    // Three combinations are tried: opaque with a border, opaque without one, and transparent
    // without one.
    for (const Case& c : {Case{false, true}, Case{false, false}, Case{true, false}}) {
        CGraphLabel label;
        label.m_bTransparent = c.transparent;
        label.m_bBorder = c.border;
        label.m_crColor = 0x00FFFF;
        label.m_crText = 0xFF0000;
        label.m_rect = CRect(10, 10, 200, 50);
        label.m_strText = QStringLiteral("CH1: Voltage");
        const QImage img = Render(220, 60, [&](CDCEx& dc) {
            // Something under the label that a transparent label must keep.
            dc.FillSolidRect(CRect(150, 20, 190, 40), 0x00FF00);
            label.Draw(&dc);
        });
        if (c.transparent) {
            // A transparent label leaves a box pixel outside the text white, and the green
            // rectangle beneath it survives.
            EXPECT_EQ(PixelAt(img, 195, 45), 0xFFFFFFu);
            EXPECT_EQ(PixelAt(img, 185, 38), 0x00FF00u);
        } else {
            EXPECT_EQ(PixelAt(img, 185, 38), 0x00FFFFu);
            // The box covers x 10 to 199 and y 10 to 49. With a border, column 199 and row 49 are
            // black; without one they keep the fill; row 50 lies outside and stays white.
            EXPECT_EQ(PixelAt(img, 199, 25), c.border ? 0x000000u : 0x00FFFFu);
            EXPECT_EQ(PixelAt(img, 100, 49), c.border ? 0x000000u : 0x00FFFFu);
            EXPECT_EQ(PixelAt(img, 100, 50), 0xFFFFFFu);
        }
        // More than 20 text pixels must appear in the box inset by one pixel on each side.
        EXPECT_GT(CountColor(img, CRect(11, 11, 199, 49), 0xFF0000), 20);
        // The text stays one pixel inside the box.
        EXPECT_EQ(CountColor(img, CRect(10, 10, 11, 50), 0xFF0000), 0);
    }
}

TEST(GraphLabel, ScaleFontHeights) {
    struct Case {
        BYTE big;
        float scale;
        int height;
    };
    // The small font has height 23 at scale 1 and 46 at scale 2, and the big font has 50. At scale
    // 0.7115, 23 × 0.7115 ≈ 16.36 and gives 16; every case stays bold.
    for (const Case& c : {Case{0, 1.0f, 23}, Case{0, 2.0f, 46}, Case{1, 1.0f, 50}, Case{0, 0.7115f, 16}}) {
        CGraphLabel label;
        label.m_bBigFont = c.big;
        label.ScaleFont(c.scale);
        EXPECT_EQ(label.m_font.GetLogFont().lfHeight, c.height);
        EXPECT_EQ(label.m_font.GetLogFont().lfWeight, FW_BOLD);
    }
    CGraphLabel label;
    // Before ScaleFont the height is 20, the text is one blank and the fill is the window colour.
    EXPECT_EQ(label.m_font.GetLogFont().lfHeight, 20);
    EXPECT_EQ(label.m_strText, QStringLiteral(" "));
    EXPECT_EQ(label.m_crColor, COLOR_WINDOW_RGB);
}

TEST(GraphLabel, ThirteenLabelsHaveTheirRoles) {
    std::array<CGraphLabel, GRAPH_LABEL_COUNT> labels;
    // With true, only the battery meter starts visible; calling again with false hides it.
    InitGraphLabels(labels, true);
    for (int i = 0; i < GRAPH_LABEL_COUNT; ++i) {
        const bool bFramed = i == LABEL_HOVER;
        // Only the hover label is framed. Indices 11 and 12, together with hover, are the only
        // filled ones.
        const bool bFilled = i == LABEL_HOVER || i == 11 || i == 12;
        EXPECT_EQ(labels[i].m_bBorder != 0, bFramed) << i;
        EXPECT_EQ(labels[i].m_bTransparent == 0, bFilled) << i;
        EXPECT_EQ(labels[i].m_bVisible != 0, i == LABEL_BATTERY_METER) << i;
    }
    EXPECT_EQ(labels[LABEL_ANALYSIS].m_crText, 0x800080u);
    EXPECT_EQ(labels[LABEL_BATTERY_METER].m_nFormat, DT_CENTER);
    InitGraphLabels(labels, false);
    EXPECT_EQ(labels[LABEL_BATTERY_METER].m_bVisible, 0);
}
