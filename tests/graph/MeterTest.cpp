/*
 * Checks a dial meter: its geometry from the dial rectangle, the needle angle for a value, the
 * read-out text, the tab number, and the pixels Draw puts into an image. The MeterSetup tests fill
 * an array of meters from a CCaptureState and the channels' axes. Titles come from sensor names,
 * and units, ranges and decimals come from each channel's unit. The last argument of SetupMeters
 * chooses between the channel range and the axis's visible range. An inverted channel shows its
 * range negated and swapped, on the meter and from ChannelDisplayRange.
 */
#include "graph/Meter.h"
#include "GraphTestUtil.h"
#include "graph/MeterSetup.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Meter, GeometryFromTheDialRectangle) {
    struct Case {
        CRect rc;
        int cx, cy, rx, ry, hub;
    };
    // The expected values fit a centre X in the middle of the width and a centre Y at the top plus
    // 70% of the height (0 + 210, 50 + 140, 540 + 378). X radii are 48% of the width and Y radii
    // 68% of the height, truncated: 960 × 0.48 = 460.8 gives 460.
    const Case cases[] = {
        {CRect(0, 0, 500, 300), 250, 210, 240, 204, 9},
        {CRect(100, 50, 400, 250), 250, 190, 144, 136, 5},
        {CRect(960, 540, 1920, 1080), 1440, 918, 460, 367, 18},
    };
    for (const Case& c : cases) {
        CMeter m;
        m.ComputeGeometry(c.rc);
        EXPECT_EQ(m.m_nCenterX, c.cx);
        EXPECT_EQ(m.m_nCenterY, c.cy);
        EXPECT_EQ(m.m_nRadiusX, c.rx);
        EXPECT_EQ(m.m_nRadiusY, c.ry);
        EXPECT_EQ(m.m_nHubRadius, c.hub);
        // Computing the geometry clears the recalculation flag.
        EXPECT_EQ(m.m_bRecalc, 0);
    }
}

TEST(Meter, NeedleIsPinnedAtTheEndsAndEmptyRangeIsDefined) {
    const double h = std::acos(-1.0) / 2;
    struct Case {
        double min, max, value, angle;
    };
    // The angle runs from -π/2 at the minimum through 0 at the middle to π/2 at the maximum,
    // clamped outside. An empty range gives 0 at its value, -π/2 below and π/2 above, and NaN
    // gives -π/2.
    const Case cases[] = {
        {0, 10, -5, -h}, {0, 10, 0, -h}, {0, 10, 5, 0},
        {0, 10, 10, h},  {0, 10, 50, h}, {5, 5, 5, 0},
        {5, 5, 4, -h},   {5, 5, 6, h},   {0, 10, std::nan(""), -h},
    };
    for (const Case& c : cases) {
        CMeter m;
        m.SetRange(c.min, c.max);
        EXPECT_NEAR(m.NeedleAngle(c.value), c.angle, 1e-12) << c.min << " " << c.max << " " << c.value;
    }
}

TEST(Meter, ReadoutDecimals) {
    struct Case {
        int decimals;
        double value;
        const char* text;
    };
    // Negative decimals round to tens or hundreds: 4567.8 gives 4570 and 4600. Rounding 99.96 to
    // one decimal carries over to 100.0, and the unit follows after a blank.
    const Case cases[] = {{-1, 4567.8, "4570 kPa"},
                          {-2, 4567.8, "4600 kPa"},
                          {3, 4567.8, "4567.800 kPa"},
                          {0, -2.4, "-2 kPa"},
                          {1, 99.96, "100.0 kPa"}};
    for (const Case& c : cases) {
        CMeter m;
        m.SetUnit(QStringLiteral("kPa"));
        m.SetValueDecimals(c.decimals);
        EXPECT_EQ(m.ReadoutText(c.value), QString::fromUtf8(c.text)) << c.decimals;
    }
}

TEST(Meter, TabNumberOnlyForChannelCaptions) {
    CMeter m;
    EXPECT_EQ(m.TabText(), QString()); // default caption "Ch.1"
    m.SetCaption(QStringLiteral("CH 3"));
    // A channel caption yields its number between blanks.
    EXPECT_EQ(m.TabText(), QStringLiteral(" 3 "));
}

namespace {
// Both helpers count pure black pixels in a one-pixel column or row, with the end excluded.
int CountBlackInColumn(const QImage& img, int x, int y0, int y1) {
    return CountColor(img, CRect(x, y0, x + 1, y1), 0);
}
int CountBlackInRow(const QImage& img, int y, int x0, int x1) {
    return CountColor(img, CRect(x0, y, x1, y + 1), 0);
}
} // namespace

TEST(Meter, DialNeedleAndHubRenderedByPixels) {
    struct Case {
        double value;
        int where;
    }; // -1 left, 0 up, 1 right
    // On a 0 to 5 range, -100 clamps left, 2.5 is the middle and points up, and 100 clamps right.
    for (const Case& c : {Case{-100.0, -1}, Case{2.5, 0}, Case{100.0, 1}}) {
        CMeter m;
        m.m_crBack = 0x00FF00;
        m.SetRange(0, 5);
        m.SetCaption(QStringLiteral("CH 1"));
        m.SetTitle(QStringLiteral("Voltage "));
        m.SetUnit(QStringLiteral("V"));
        const QImage img =
            Render(500, 300, [&](CDCEx& dc) { m.Draw(&dc, CRect(0, 0, 500, 300), c.value, 14); });
        // Draw stores the value as given, even outside the range.
        EXPECT_EQ(m.m_dValue, c.value);
        EXPECT_EQ(PixelAt(img, 400, 40), 0x00FF00u);  // dial
        EXPECT_EQ(PixelAt(img, 250, 210), 0x000000u); // hub
        EXPECT_EQ(PixelAt(img, 0, 150), 0x000000u);   // frame
        EXPECT_EQ(PixelAt(img, 499, 150), 0x000000u);
        // Near the hub at y 210, column 400 is crossed only by a needle pointing right (at least
        // two pixels) and column 100 only by one pointing left. Row 90 above the hub is crossed
        // only by an upright needle.
        EXPECT_GE(CountBlackInColumn(img, 400, 195, 226), c.where == 1 ? 2 : 0);
        EXPECT_EQ(CountBlackInColumn(img, 400, 195, 226) > 0, c.where == 1);
        EXPECT_EQ(CountBlackInColumn(img, 100, 195, 226) > 0, c.where == -1);
        EXPECT_EQ(CountBlackInRow(img, 90, 240, 261) > 0, c.where == 0);
        // The read-out under the pivot and the tab number at the top left.
        EXPECT_GT(CountBlackInRow(img, 240, 200, 300) + CountBlackInRow(img, 243, 200, 300), 0);
        EXPECT_GT(CountColor(img, CRect(1, 1, 40, 30), 0), 10);
    }
}

TEST(Meter, EmptyRangeDrawsWithoutDividingByZero) {
    CMeter m;
    m.m_crBack = 0xFFFFFF;
    m.SetRange(3, 3);
    const QImage img = Render(500, 300, [&](CDCEx& dc) { m.Draw(&dc, CRect(0, 0, 500, 300), 3.0, 14); });
    // The empty range leaves an angle scale of 0, and value 3 equals it, so the needle stands
    // upright and crosses row 90.
    EXPECT_EQ(m.m_dAngleScale, 0.0);
    EXPECT_GT(CountBlackInRow(img, 90, 240, 261), 0);
}

TEST(MeterSetup, TitlesUnitsAndRangesFromTheChannels) {
    CCaptureState state(64);
    std::array<CMeter, CHANNEL_COUNT> meters;
    std::array<CGraphAxis, CHANNEL_COUNT> axes;
    // Set up with true, the meters get "CH n" captions and their own background colours.
    InitMeters(meters, true);
    EXPECT_EQ(meters[1].m_strCaption, QStringLiteral("CH 2"));
    EXPECT_EQ(meters[2].m_crBack, 0xFF8000u);

    state.m_abChannelOn[0] = 1;
    state.m_strSensorName[0] = QStringLiteral("Pressure (30 to 110kPa)");
    state.m_aChannelUnit[0].strUnit = QStringLiteral("kPa");
    state.m_aChannelUnit[0].nDecimals = 2;
    state.m_aChannelUnit[0].fMin = 30;
    state.m_aChannelUnit[0].fMax = 110;
    state.m_strSensorName[1] = QStringLiteral("No Sensor");
    state.m_abChannelOn[2] = 1;
    state.m_strSensorName[2] = QStringLiteral("Relative Humidity (0 to 100%)");
    state.m_aChannelUnit[2].strUnit = QStringLiteral("%");
    state.m_aChannelUnit[2].fMax = 100;
    state.m_abChannelOn[3] = 1;
    state.m_strSensorName[3] = QStringLiteral("Voltage");
    state.m_aChannelUnit[3].strUnit = QStringLiteral("V");
    state.m_aChannelUnit[3].nDecimals = 1;
    state.m_aChannelUnit[3].fMax = 5;
    state.m_bWeatherSetUp = 1;
    axes[3].SetRange(0, 5);
    axes[3].SetVisibleRange(1, 2, 0);

    // With 0, each meter takes its channel unit's range and decimals. The title keeps the sensor
    // name's text before the bracket.
    SetupMeters(meters, state, axes, 0);
    EXPECT_EQ(meters[0].m_strTitle, QStringLiteral("Pressure "));
    EXPECT_EQ(meters[0].m_strUnit, QStringLiteral("kPa"));
    EXPECT_EQ(meters[0].m_dMin, 30.0);
    EXPECT_EQ(meters[0].m_dMax, 110.0);
    EXPECT_EQ(meters[0].m_nScaleDecimals, 2);
    EXPECT_EQ(meters[0].m_nValueDecimals, 2);
    // An empty channel.
    EXPECT_EQ(meters[1].m_strTitle, QStringLiteral("No Sensor"));
    // A channel that is off keeps its sensor name as the title and gets V, 0 to 5, one scale
    // decimal and three value decimals.
    EXPECT_EQ(meters[1].m_strUnit, QStringLiteral("V"));
    EXPECT_EQ(meters[1].m_dMin, 0.0);
    EXPECT_EQ(meters[1].m_dMax, 5.0);
    EXPECT_EQ(meters[1].m_nScaleDecimals, 1);
    EXPECT_EQ(meters[1].m_nValueDecimals, 3);
    // The dew point of the weather unit, in degrees Celsius.
    EXPECT_EQ(meters[2].m_strTitle, QStringLiteral("Dew Point"));
    EXPECT_EQ(meters[2].m_strUnit, QString::fromUtf8("\xC2\xB0"
                                                     "C"));
    // Channel 3 takes 0 to 5 from its unit, despite its axis's visible range of 1 to 2.
    EXPECT_EQ(meters[3].m_dMin, 0.0);
    EXPECT_EQ(meters[3].m_dMax, 5.0);

    // Zoom tools narrow the dial to the visible Y range.
    SetupMeters(meters, state, axes, 1);
    EXPECT_EQ(meters[3].m_dMin, 1.0);
    EXPECT_EQ(meters[3].m_dMax, 2.0);

    // With false, every meter background turns white.
    SetMeterColors(meters, false);
    for (const CMeter& m : meters)
        EXPECT_EQ(m.m_crBack, 0xFFFFFFu);
}

TEST(MeterSetup, TitleIsTheTextBeforeTheBracket) {
    // The title keeps the text before '(', including its trailing blank. A name with no bracket
    // stays whole, and one starting with '(' gives an empty title.
    EXPECT_EQ(MeterTitle(QString::fromUtf8("Temperature (-40 to 85\xC2\xB0"
                                           "C)")),
              QStringLiteral("Temperature "));
    EXPECT_EQ(MeterTitle(QStringLiteral("Voltage")), QStringLiteral("Voltage"));
    EXPECT_EQ(MeterTitle(QStringLiteral("(x)")), QString());
}

TEST(MeterSetup, AnInvertedChannelShowsItsRangeTurnedOver) {
    std::array<CMeter, CHANNEL_COUNT> meters;
    std::array<CGraphAxis, CHANNEL_COUNT> axes;
    CCaptureState state;
    state.m_abChannelOn[0] = 1;
    state.m_aChannelUnit[0].fMin = -2;
    state.m_aChannelUnit[0].fMax = 8;
    state.m_abChannelInverted[0] = 1;
    SetupMeters(meters, state, axes, 0);
    // -2 to 8 becomes -8 to 2: both ends are negated and swapped.
    EXPECT_EQ(meters[0].m_dMin, -8.0);
    EXPECT_EQ(meters[0].m_dMax, 2.0);
    const auto [dMin, dMax] = ChannelDisplayRange(state, 0);
    EXPECT_EQ(dMin, -8.0);
    EXPECT_EQ(dMax, 2.0);
    state.m_abChannelInverted[0] = 0;
    EXPECT_EQ(ChannelDisplayRange(state, 0), (std::pair<double, double>{-2.0, 8.0}));
}
