// The whole view painted into an image: the caption band, the battery gauge,
// the link lamp, the traces of known signals and the meters, at the
// reference screen and a smaller one. Screenshots of both modes are saved
// under the build folder (tests/screenshots).
#include "view/HostView.h"

#include "TestSupport.h"
#include "acquisition/RateLabels.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "view/CommandIds.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {
// Passed as the second constructor argument to every CHostView built in these tests; FillCapture
// writes 10000 samples per channel.
constexpr int STORE = 20000;

// Each test runs with the install folder pointed at a fresh test directory and a temporary home. A
// recording notifier catches every message the view posts.
struct CGraphViewFixture : ::testing::Test {
    // m_strOldInstall copies the global before the body changes it. m_install is declared earlier,
    // so it already exists when its Path() is read.
    CGraphViewFixture() : m_strOldInstall(g_strInstallDir) { SetInstallDir(m_install.Path()); }
    // Puts the global back so later tests see the install folder they started with.
    ~CGraphViewFixture() override { SetInstallDir(m_strOldInstall); }
    // A stopped capture of 10 s at 1000 samples/s: a sine on channel 1 and a
    // ramp on channel 2, both 0 .. 4095 counts.
    static void FillCapture(CHostView& view) {
        // 1000 samples/s for 10 s gives the 10000 total samples the loop below writes.
        view.m_fSampleRate = 1000.0f;
        view.m_nDuration = 10;
        view.m_nTotalSamples = 10000;
        view.m_nSamplesPerTick = 200;
        view.m_abChannelOn[0] = 1;
        view.m_abChannelOn[1] = 1;
        for (int ch = 0; ch < 2; ++ch) {
            view.m_aChannelUnit[ch].fMin = 0.0f;
            view.m_aChannelUnit[ch].fMax = 5.0f;
            view.m_aChannelUnit[ch].nDecimals = 2;
            view.m_aChannelUnit[ch].strUnit = QStringLiteral("V");
            // A plain voltage sensor: the value is the voltage.
            view.m_aChannelCoef[ch].nCalType = 1;
            view.m_aChannelCoef[ch].afA[1] = 1.0f;
        }
        for (int i = 0; i < 10000; ++i) {
            // The sine is centred on 2048 counts with an amplitude of 1500, so it stays within 548
            // .. 3548. Its period is 2500 samples, giving four cycles in 10000 samples. For
            // example, i = 625 gives sin(π/2) = 1, so 3548 counts.
            view.m_aSampleStore.SetSample(0, i, 2048.0 + 1500.0 * std::sin(2 * M_PI * i / 2500.0));
            // The ramp climbs from 0 to just under 4095 over 5000 samples, then falls back to 0 at
            // i = 5000. That fall is the one the first test's ramp check tolerates.
            view.m_aSampleStore.SetSample(1, i, 4095.0 * (i % 5000) / 5000.0);
        }
        view.m_nSampleCount = 10000;
        view.m_bStoreFromZero = 1;
        view.m_nDrawState = DRAW_STOPPED;
        // Marks the pipeline's store as changed before RebuildGraph works from the samples just
        // written.
        view.m_pipeline.InvalidateStore();
        view.RebuildGraph();
    }
    // The image and the screen size are passed separately, so the layout's scaling to a screen can
    // be tested. Two passes are painted, each with a fresh QPainter that ends with its pass. The
    // second pass draws on a laid-out view, as the window test notes for its first grab.
    static QImage Render(CHostView& view, QSize size = {1920, 1080}, QSize screen = {1920, 1080}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        for (int k = 0; k < 2; ++k) {
            QPainter painter(&image);
            view.RenderView(painter, size, screen);
        }
        return image;
    }
    static void Save(const QImage& image, const QString& strName) {
        // Screenshots go into a screenshots folder next to the test executable; mkpath creates it
        // when absent.
        const QString strDir = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
        QDir().mkpath(strDir);
        image.save(strDir + QLatin1Char('/') + strName);
    }
    // Sums the absolute red, green and blue differences. With COLORREF's 0x00BBGGRR order,
    // 0x00f000 against a pixel (0, 230, 0) differs by 10 and passes the default 40. A tolerance of
    // 0 demands an exact match.
    static bool Near(QRgb a, COLORREF cr, int nTolerance = 40) {
        const QColor c = ColorRefToQColor(cr);
        return std::abs(qRed(a) - c.red()) + std::abs(qGreen(a) - c.green()) + std::abs(qBlue(a) - c.blue()) <= nTolerance;
    }
    // Whether a colour appears within d pixels of (x, y).
    static bool ColourAround(const QImage& image, int x, int y, COLORREF cr, int d = 3) {
        // Scans a (2d+1) × (2d+1) square, 7 × 7 for d = 3, skipping points outside the image.
        for (int yy = y - d; yy <= y + d; ++yy)
            for (int xx = x - d; xx <= x + d; ++xx)
                if (image.rect().contains(xx, yy) && Near(image.pixel(xx, yy), cr)) return true;
        return false;
    }
    // Both edges are inclusive. QRect's bottom() and right() are top + height − 1 and left + width
    // − 1, so exactly the rectangle's pixels are counted.
    static int CountColour(const QImage& image, const QRect& rc, COLORREF cr) {
        int n = 0;
        for (int y = rc.top(); y <= rc.bottom(); ++y)
            for (int x = rc.left(); x <= rc.right(); ++x)
                if (image.rect().contains(x, y) && Near(image.pixel(x, y), cr)) ++n;
        return n;
    }
    CTempHome m_home;
    CTestDir m_install;
    QString m_strOldInstall;
    // scoped is declared after notifier, so it is destroyed first and the notifier stays alive
    // while scoped still refers to it.
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
};
} // namespace

TEST_F(CGraphViewFixture, GraphModeDrawsBothTracesWhereTheSignalsAre) {
    CHostView view(nullptr, STORE, 1);
    FillCapture(view);
    // Level 4 is the full battery; the gauge check at the end expects a green body.
    view.m_nBatteryLevel = 4;
    view.m_clrLinkIndicator = LINK_LAMP_UP;
    const QImage image = Render(view);
    Save(image, QStringLiteral("graph-mode.png"));

    const CRect rc = view.m_rcPlot;
    // Guards the probe loop, which steps through the plot's columns.
    ASSERT_GT(rc.Width(), 1000);
    // Every few columns the sine (channel 1) and the ramp (channel 2) are
    // drawn where their values map to.
    const int nX = view.m_nXPointCount;
    int nSine = 0, nRamp = 0, nProbes = 0;
    // Probes start 40 columns in, step by 97, and stop 40 columns before the end. With 1820
    // points, which the layout test derives for a 1920-wide screen, this gives columns 40 .. 1689,
    // 18 probes.
    for (int col = 40; col < nX - 40; col += 97) {
        const double dSpp = view.m_fSamplesPerPoint;
        // The sample under a column is the column times the samples per point, truncated.
        const int i = static_cast<int>(col * dSpp);
        const int x = rc.left + col;
        ++nProbes;
        // Raw counts become volts as counts × 5 / 4096, then the channel's displayed value. The
        // axis maps that value to a pixel row, and the channel's colour must appear within 3 px of
        // it. For example, 3548 counts is about 4.33 V.
        const double vSine = view.ConvertVoltsToValue(0, view.m_aSampleStore.Sample(0, i) * 5.0 / 4096.0);
        const double vRamp = view.ConvertVoltsToValue(1, view.m_aSampleStore.Sample(1, i) * 5.0 / 4096.0);
        if (ColourAround(image, x, view.m_axisY[0].ValueToPixel(vSine).y, view.m_clrChannel[0])) ++nSine;
        if (ColourAround(image, x, view.m_axisY[1].ValueToPixel(vRamp).y, view.m_clrChannel[1])) ++nRamp;
    }
    EXPECT_EQ(nSine, nProbes);
    EXPECT_GE(nRamp, nProbes - 1) << "the ramp's fall may sit between probes";

    // Caption band: dark blue, white text at the left, no red without "(".
    EXPECT_TRUE(Near(image.pixel(900, 5), 0xb40000));
    EXPECT_GT(CountColour(image, QRect(0, 0, 400, 38), 0xffffff), 50);
    // With the default caption there is no bracket, so no red 0x0000ff may appear in the left half
    // of the band.
    EXPECT_EQ(CountColour(image, QRect(0, 0, 800, 38), 0x0000ff), 0);
    // Battery full: green body. Link lamp green.
    const int h = view.m_nTableRowHeight, R = 1920;
    // The gauge body starts at R − 6h. At h = 40 this probes (1710, 20), three quarters of a row
    // into the body.
    EXPECT_TRUE(Near(image.pixel(R - 6 * h + 3 * h / 4, h / 2), 0x00f000));
    const CRect& lamp = view.m_rcLinkIndicator;
    // Samples the lamp rectangle's centre, which the layout places during Render.
    EXPECT_TRUE(Near(image.pixel((lamp.left + lamp.right) / 2, (lamp.top + lamp.bottom) / 2), LINK_LAMP_UP));
}

TEST_F(CGraphViewFixture, TheWindowShowsTheFrameTheTracesWereWrittenInto) {
    // The window's paint goes through a frame whose rows take the traces;
    // what reaches the window equals the view painted with the painter's lines.
    CHostView view(nullptr, STORE, 1);
    FillCapture(view);
    view.resize(1280, 720);
    // The result of this grab is discarded; only the second grab is compared.
    view.grab(); // the first paint lays the view out
    // grab() gives a pixmap. It is converted to RGB32 so its pixels compare directly with
    // imgLines, which has that format.
    const QImage imgShown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(imgShown.size(), QSize(1280, 720));
    QSize sizeScreen(1920, 1080);
    // The reference render must scale like the window, so it uses the view's screen, else the
    // primary screen, else 1920 × 1080.
    if (const QScreen* pScreen = view.screen() ? view.screen() : QGuiApplication::primaryScreen())
        sizeScreen = pScreen->size();
    // With trace spans off, this render draws the traces with the painter's lines. The window's
    // frame must match it pixel for pixel.
    view.m_painter.m_bTraceSpans = false;
    QImage imgLines(view.size(), QImage::Format_RGB32);
    {
        QPainter painter(&imgLines);
        view.RenderView(painter, view.size(), sizeScreen);
    }
    int nDiffering = 0;
    for (int y = 0; y < imgLines.height(); ++y)
        for (int x = 0; x < imgLines.width(); ++x)
            nDiffering += imgShown.pixel(x, y) != imgLines.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(nDiffering, 0);
    // Requires over 500 channel-1 pixels in the plot, so the zero-difference check cannot pass on
    // two empty plots.
    EXPECT_GT(CountColour(imgShown, QRect(view.m_rcPlot.left, view.m_rcPlot.top, view.m_rcPlot.Width(),
                                          view.m_rcPlot.Height()),
                          view.m_clrChannel[0]),
              500);
}

TEST_F(CGraphViewFixture, BatteryGaugeAndCaptionColours) {
    struct Case {
        int nLevel;
        COLORREF crBody;   // colour in the middle of the body
        COLORREF crNearEnd; // colour 6 pixels from the body's right end
    };
    // Full level 4 is green at both points. Level 0 is white with red (0x0000f0) near the end, and
    // level 2 is white with green near the end. Levels 7 and −1 are white at both points.
    const Case cases[] = {{4, 0x00f000, 0x00f000}, {0, 0xffffff, 0x0000f0}, {2, 0xffffff, 0x00f000},
                          {7, 0xffffff, 0xffffff}, {-1, 0xffffff, 0xffffff}};
    CHostView view(nullptr, STORE, 1);
    view.m_strModeCaption = QStringLiteral("GRAPHICAL (CAPTURING...)");
    for (const Case& k : cases) {
        view.m_nBatteryLevel = k.nLevel;
        const QImage image = Render(view);
        // At h = 40, x = 1680. The body is probed at (1690, 26) and the near-end point at (1734,
        // 20).
        const int h = view.m_nTableRowHeight, x = 1920 - 6 * h;
        EXPECT_TRUE(Near(image.pixel(x + h / 4, h / 2 + h / 6), k.crBody)) << k.nLevel;
        EXPECT_TRUE(Near(image.pixel(x + 3 * h / 2 - 6, h / 2), k.crNearEnd)) << k.nLevel;
        EXPECT_GT(CountColour(image, QRect(150, 0, 500, 38), 0x0000ff), 50) << "the bracketed part is red";
    }
}

TEST_F(CGraphViewFixture, LayoutFiguresAtTwoScreenSizes) {
    struct Case {
        QSize screen;
        int nRow, nFont36, nPlotLeft, nLamp, nLabelY;
    };
    // The 1366 × 768 figures equal the 1920 ones times 1366 / 1920, truncated. For example, 36 ×
    // 0.711 = 25.6 becomes 25, and 99 becomes 70.
    const Case cases[] = {{{1920, 1080}, 40, 36, 99, 30, 40}, {{1366, 768}, 28, 25, 70, 21, 28}};
    for (const Case& k : cases) {
        CHostView view(nullptr, STORE, 1);
        view.m_abChannelOn[0] = 1;
        // One channel is switched on and the graph rebuilt before the first render lays the view
        // out.
        view.RebuildGraph();
        Render(view, k.screen, k.screen);
        EXPECT_EQ(view.m_nTableRowHeight, k.nRow);
        EXPECT_EQ(view.m_anFontHeight[0], k.nFont36);
        // 100 columns, scaled to the screen, are held back from the point count. That is 1920 −
        // 100 = 1820, or 1366 − 71 = 1295.
        EXPECT_EQ(view.m_nXPointCount, k.screen.width() - static_cast<int>(100 * k.screen.width() / 1920.0f));
        EXPECT_EQ(view.m_rcPlot.left, k.nPlotLeft);
        EXPECT_EQ(view.m_rcPlot.top, k.nRow);
        EXPECT_EQ(view.m_rcPlot.right, k.screen.width() - 2);
        EXPECT_EQ(view.m_rcLinkIndicator.Width(), k.nLamp);
        EXPECT_EQ(view.m_aLabel[4].m_rect.top, k.nLabelY);
        const int R = k.screen.width(), h = k.nRow;
        // The iconise hover area starts at R − 4h and the close one at R − 2h. At 1920 these are
        // 1760 and 1840.
        EXPECT_EQ(view.m_anHoverArea1[0], R - 4 * h);
        EXPECT_EQ(view.m_anHoverArea2[0], R - 2 * h);
        // A button answers over its x range and 30 px above and below its
        // mark (h/2 - h/6 .. h/2 + h/6), which reaches below the band.
        const int nMarkTop = h / 2 - h / 6, nMarkBottom = h / 2 + h / 6;
        EXPECT_EQ(view.m_painter.CaptionButtonAt(R - 2 * h + 2, 3), ECaptionButton::Close);
        EXPECT_EQ(view.m_painter.CaptionButtonAt(R - 4 * h + 2, h - 1), ECaptionButton::Iconise);
        EXPECT_EQ(view.m_painter.CaptionButtonAt(R - 2 * h + 2, h + 1), ECaptionButton::Close);
        EXPECT_EQ(view.m_painter.CaptionButtonAt(R - 2 * h + 2, nMarkBottom + 30), ECaptionButton::Close);
        EXPECT_EQ(view.m_painter.CaptionButtonAt(R - 2 * h + 2, nMarkBottom + 31), ECaptionButton::None);
        EXPECT_EQ(view.m_painter.CaptionButtonAt(R - 4 * h + 2, nMarkTop - 30), ECaptionButton::Iconise);
        EXPECT_EQ(view.m_painter.CaptionButtonAt(R - 4 * h + 2, nMarkTop - 31), ECaptionButton::None);
        EXPECT_EQ(view.m_painter.CaptionButtonAt(R - 5 * h / 2, 3), ECaptionButton::None); // between the two
        // Meter mode: the 2 x 2 grid of the working area.
        view.SetMeterMode(true);
        Render(view, k.screen, k.screen);
        // T is the caption height and M half of the area below it. At 1920 × 1080, dial 0 is (8,
        // 56, 956, 560) and dial 3 is (964, 568, 1912, 1072), given as left, top, right, bottom.
        const int T = h, B = k.screen.height(), W = R, M = (B - T) / 2;
        EXPECT_EQ(view.m_arcAreas[0], CRect(8, T + 16, W / 2 - 4, T + M));
        EXPECT_EQ(view.m_arcAreas[3], CRect(W / 2 + 4, static_cast<int>((B - T) * 0.5 + T + 8), R - 8, B - 8));
    }
}

TEST_F(CGraphViewFixture, MeterModeShowsFourMetersFollowingTheChannels) {
    CHostView view(nullptr, STORE, 1);
    FillCapture(view);
    view.m_nBatteryLevel = 3;
    view.SetMeterMode(true);
    // Every dial spans 0 .. 5 V (channels 3 and 4 are off: the 0 .. 5 V
    // default). Each channel's value puts its needle at its own angle:
    // channel 1 at 1.25 V (45 degrees left of upright), channel 2 at 3.75 V
    // (45 degrees right), channel 3 at 2.5 V (upright), channel 4 at
    // 0.625 V (67.5 degrees left).
    const double adValue[CHANNEL_COUNT] = {1.25, 3.75, 2.5, 0.625};
    // The last values are kept in the order channel 3, 4, 2, 1.
    view.m_adLastValue = {adValue[2], adValue[3], adValue[1], adValue[0]};
    const QImage image = Render(view);
    Save(image, QStringLiteral("meter-mode.png"));
    EXPECT_EQ(view.m_strModeCaption, QStringLiteral("METER MODE"));

    // A point at 80 % of the needle of a value on a dial: the needle runs
    // from the pivot (centre x, bottom - 3/10 of the height) to the scale
    // ellipse of radii 48 % of the width and 68 % of the height.
    auto needlePoint = [](const CRect& rc, double dValue) {
        const double a = dValue / 5.0 * M_PI - M_PI / 2;
        const int cx = (rc.left + rc.right) / 2;
        const int cy = static_cast<int>(rc.bottom - rc.Height() * 1.5 / 5);
        const int rx = rc.Width() * 48 / 100, ry = rc.Height() * 68 / 100;
        return QPoint(static_cast<int>(std::lround(cx + 0.8 * rx * std::sin(a))),
                      static_cast<int>(std::lround(cy - 0.8 * ry * std::cos(a))));
    };
    // The needle's black outline near a point.
    auto needleAt = [&](QPoint pt) {
        // Any black pixel in the 7 × 7 square around the point counts as the needle.
        return CountColour(image, QRect(pt.x() - 3, pt.y() - 3, 7, 7), 0x000000) > 0;
    };
    for (int k = 0; k < CHANNEL_COUNT; ++k) {
        SCOPED_TRACE(testing::Message() << "meter " << k + 1);
        const CRect& rc = view.m_arcAreas[k];
        EXPECT_GT(CountColour(image, QRect(rc.left, rc.top, rc.Width(), rc.Height()), METER_COLORS[k]), 1000);
        // m_adLastValue is stored in the order 3, 4, 2, 1, yet dial k must end up with channel k's
        // value.
        EXPECT_DOUBLE_EQ(view.m_aMeter[k].m_dValue, adValue[k]);
        EXPECT_TRUE(needleAt(needlePoint(rc, adValue[k])));
        // The four values lie at least 22.5 degrees apart, so each dial is also checked for no
        // needle at the other channels' angles.
        for (int j = 0; j < CHANNEL_COUNT; ++j)
            if (j != k) {
                EXPECT_FALSE(needleAt(needlePoint(rc, adValue[j])))
                    << "no needle at channel " << j + 1 << "'s value";
            }
    }
    // The read-outs: the channel's value with its decimals and unit.
    EXPECT_EQ(view.m_aMeter[0].ReadoutText(view.m_aMeter[0].m_dValue), QStringLiteral("1.25 V"));
    EXPECT_EQ(view.m_aMeter[1].ReadoutText(view.m_aMeter[1].m_dValue), QStringLiteral("3.75 V"));
    view.SetMeterMode(false);
    EXPECT_EQ(view.m_strModeCaption, QStringLiteral("GRAPHICAL MODE"));
}

TEST_F(CGraphViewFixture, TheViewIsPaintedWhileASoundPlays) {
    CHostView view(nullptr, STORE, 1);
    view.m_bPlaying = 1;
    const QImage image = Render(view);
    // While a sound plays, the caption band is still painted in its dark blue.
    EXPECT_TRUE(Near(image.pixel(900, 5), 0xb40000));
}

TEST_F(CGraphViewFixture, BatteryLevelFollowsTheLink) {
    CHostView view(nullptr, STORE, 1);
    view.m_bDisconnected = 1;
    // A disconnected link gives the unknown level. Once connected, the level is 4, or 0 when the
    // low flag is set.
    view.UpdateBatteryLevel();
    EXPECT_EQ(view.m_nBatteryLevel, BATTERY_LEVEL_UNKNOWN);
    view.m_bDisconnected = 0;
    view.UpdateBatteryLevel();
    EXPECT_EQ(view.m_nBatteryLevel, 4);
    view.m_bBatteryLow = 1;
    view.UpdateBatteryLevel();
    EXPECT_EQ(view.m_nBatteryLevel, 0);
}

TEST_F(CGraphViewFixture, RefusedSamplesAreReportedOncePerCapture) {
    CHostView view(nullptr, STORE, 1);
    // The push is 25 samples larger than the FIFO, so 25 are refused.
    std::vector<double> a(CHANNEL_FIFO_SIZE + 25, 1.0);
    view.m_acq.m_aChannelFifo[0].Push(a.data(), static_cast<unsigned>(a.size()));
    view.ReportDroppedSamples();
    // Three more samples are pushed, but the second report adds no message. The single message
    // carries the first report's count of 25.
    view.m_acq.m_aChannelFifo[0].Push(a.data(), 3);
    view.ReportDroppedSamples();
    ASSERT_EQ(notifier.Texts().size(), 1u);
    EXPECT_EQ(notifier.Texts()[0], Msg::SamplesDropped.arg(25));
}

TEST(RateLabels, RateCodeAndDurationSelectTheirListPositions) {
    struct Case {
        int nRateCode, nSeconds, nDeviceCode, nTimeIndex;
    };
    // Every case starts from device code 3 and time index 2. The last case expects exactly those
    // values back, so they must stay unchanged.
    const Case cases[] = {{500, 120, 12, 7}, {1000, 1, 4, 0}, {60001, 3600, 1, 15}, {32000, 10, 11, 4},
                          {12345, 7, 3, 2}};
    for (const Case& k : cases) {
        CCaptureState state(16);
        state.m_nDeviceRateCode = 3;
        state.m_nTimeIndex = 2;
        SetRateCodeAndTimeLabel(state, k.nRateCode, k.nSeconds);
        EXPECT_EQ(state.m_nDeviceRateCode, k.nDeviceCode) << k.nRateCode;
        EXPECT_EQ(state.m_nTimeIndex, k.nTimeIndex) << k.nSeconds;
    }
    EXPECT_EQ(DurationLabel(86400), QStringLiteral("24 Day"));
    // 7200 s is two hours; the labels are compared as exact strings.
    EXPECT_EQ(DurationLabel(7200), QStringLiteral("2 Hours"));
}

// --- Display commands: Meter View, colours, the link lamp ---------------------------------

TEST_F(CGraphViewFixture, MeterViewCommandShowsTheMetersOfTheChannels) {
    CHostView view(nullptr, STORE, 1);
    FillCapture(view);
    // The unit and range change after FillCapture, and the command must carry them into the dials.
    view.m_aChannelUnit[0].strUnit = QStringLiteral("kPa");
    view.m_aChannelUnit[0].fMax = 200.0f;
    ASSERT_TRUE(view.OnCommand(ID_METER_VIEW));
    // Meter mode and graph mode are switched together: one flag set, the other cleared.
    EXPECT_EQ(view.m_bMeterMode, 1);
    EXPECT_EQ(view.m_bGraphMode, 0);
    EXPECT_EQ(view.m_strModeCaption, QStringLiteral("METER MODE"));
    // The dials follow what the channels measure now.
    EXPECT_EQ(view.m_aMeter[0].m_strUnit, QStringLiteral("kPa"));
    EXPECT_DOUBLE_EQ(view.m_aMeter[0].m_dMax, 200.0);
    const QImage image = Render(view);
    for (int k = 0; k < CHANNEL_COUNT; ++k) {
        const CRect& rc = view.m_arcAreas[k];
        EXPECT_GT(CountColour(image, QRect(rc.left, rc.top, rc.Width(), rc.Height()), METER_COLORS[k]), 1000) << k;
    }
    ASSERT_TRUE(view.OnCommand(ID_GRAPH_VIEW));
    EXPECT_EQ(view.m_bMeterMode, 0);
    EXPECT_EQ(view.m_bGraphMode, 1);
    EXPECT_EQ(view.m_strModeCaption, QStringLiteral("GRAPHICAL MODE"));
}

TEST_F(CGraphViewFixture, BlackAndWhiteAndColourDials) {
    CHostView view(nullptr, STORE, 1);
    ASSERT_TRUE(view.OnCommand(ID_BLACK_WHITE));
    EXPECT_EQ(view.m_bMeterColor, 0);
    // In black and white every dial's back is white, and dial 0 shows none of its meter colour
    // once painted.
    for (const CMeter& m : view.m_aMeter) EXPECT_EQ(m.m_crBack, 0xFFFFFFu);
    view.OnCommand(ID_METER_VIEW);
    const QImage image = Render(view);
    const CRect& rc = view.m_arcAreas[0];
    EXPECT_EQ(CountColour(image, QRect(rc.left, rc.top, rc.Width(), rc.Height()), METER_COLORS[0]), 0);
    ASSERT_TRUE(view.OnCommand(ID_SHOW_COLOR));
    EXPECT_EQ(view.m_bMeterColor, 1);
    const COLORREF acr[4] = {0x00FF00, 0x0000FF, 0xFF8000, 0x80FFFF};
    // Colour mode gives each dial its own fixed back colour, in channel order.
    for (int k = 0; k < CHANNEL_COUNT; ++k) EXPECT_EQ(view.m_aMeter[k].m_crBack, acr[k]);
}

TEST_F(CGraphViewFixture, ColourSettingsAreReadAtStartAndWrittenOnOk) {
    // The file is written before the view is built, because the view reads it at construction.
    const QString strFile = DataFolderPath() + QStringLiteral("/colorsetting.txt");
    ASSERT_TRUE(QDir().mkpath(DataFolderPath()));
    {
        QFile f(strFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Values are separated by spaces, and colours carry an l suffix. 255 is 0x0000FF, the
        // channel 1 colour, and 12632256 is 0xC0C0C0, the grid. 3 is the line width and 15790320
        // is 0xF0F0F0, the background.
        f.write("255l 65280l 16711680l 0l 12632256l 3 15790320l");
    }
    CHostView view(nullptr, STORE, 1);
    EXPECT_EQ(view.m_clrChannel[0], 0x0000FFu);
    EXPECT_EQ(view.m_clrChannel[1], 0x00FF00u);
    EXPECT_EQ(view.m_clrGrid, 0xC0C0C0u);
    EXPECT_EQ(view.m_nLineWidth, 3);
    EXPECT_EQ(view.m_clrBackground, 0xF0F0F0u);
    EXPECT_EQ(CGraphAxis::m_clrGrid, 0xC0C0C0u);

    // Tools > "Color Setting": Cancel changes nothing, OK takes and saves the set.
    view.m_fnChooseTool = [] { return 2; };
    int nDialogs = 0;
    // The comma expression counts the call, then returns false, which acts as Cancel.
    view.m_fnColorSettingDialog = [&](CGraphColorSet&) { return ++nDialogs, false; };
    view.OnCommand(ID_TOOLS_SETTINGS);
    EXPECT_EQ(nDialogs, 1);
    EXPECT_EQ(view.m_clrChannel[0], 0x0000FFu);
    view.m_fnColorSettingDialog = [&](CGraphColorSet& set) {
        EXPECT_EQ(set.m_nLineWidth, 3) << "the dialog starts from the view's set";
        set.m_clrChannel[0] = 0x123456;
        set.m_clrGrid = 0xDCDCDC;
        set.m_nLineWidth = 2;
        return true;
    };
    view.OnCommand(ID_TOOLS_SETTINGS);
    EXPECT_EQ(view.m_clrChannel[0], 0x123456u);
    // The channel-title label follows channel 1's new colour.
    EXPECT_EQ(view.m_aLabel[LABEL_CHANNEL_TITLE].m_crText, 0x123456u);
    EXPECT_EQ(CGraphAxis::m_clrGrid, 0xDCDCDCu);
    EXPECT_EQ(view.m_nLineWidth, 2);
    QFile f(strFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is rewritten in the same layout. 1193046 is 0x123456 and 14474460 is 0xDCDCDC; the
    // other fields keep their values.
    EXPECT_EQ(f.readAll(), QByteArray("1193046l 65280l 16711680l 0l 14474460l 2 15790320l"));
    EXPECT_TRUE(notifier.Texts().empty());
    CGraphAxis::m_clrGrid = CGraphColorSet().m_clrGrid;
}

TEST_F(CGraphViewFixture, LinkLampShowsTheLinkColour) {
    // Green wired, blue Bluetooth, red and white in turn while the link is down.
    const COLORREF acr[] = {LINK_LAMP_UP, LINK_LAMP_BLUETOOTH, LINK_LAMP_DOWN, RGB(255, 255, 255),
                            LINK_LAMP_BLE_DOWN};
    CHostView view(nullptr, STORE, 1);
    for (const COLORREF cr : acr) {
        view.m_clrLinkIndicator = cr;
        const QImage image = Render(view);
        const CRect& lamp = view.m_rcLinkIndicator;
        // Guards the centre probe, which needs a lamp wider than a few pixels.
        ASSERT_GT(lamp.Width(), 10);
        // Tolerance 0: the lamp's centre must show exactly the colour set.
        EXPECT_TRUE(Near(image.pixel((lamp.left + lamp.right) / 2, (lamp.top + lamp.bottom) / 2), cr, 0)) << cr;
    }
    view.m_clrLinkIndicator = LINK_LAMP_BLUETOOTH;
    EXPECT_TRUE(view.IsBluetoothLinkShown());
    EXPECT_EQ(LINK_LAMP_BLUETOOTH, RGB(16, 16, 192));
}
