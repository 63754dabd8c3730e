// The graph tools on the real display: a capture of known signals is drawn,
// then real mouse and key events zoom, move, measure and select on it, and
// table mode paints the value table.
#include "view/HostView.h"

#include "TestSupport.h"
#include "app/HostApp.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "view/CommandIds.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {
constexpr int STORE = 20000;
const QSize VIEW_SIZE(1400, 800);

struct CDisplayToolsFixture : ::testing::Test {
    CDisplayToolsFixture() : m_strOldInstall(g_strInstallDir) {
        SetInstallDir(m_install.Path());
        CHostApp::m_bPrintOnStart = 1;
        view.resize(VIEW_SIZE);
        FillCapture();
        Render();
    }
    ~CDisplayToolsFixture() override {
        CHostApp::m_bPrintOnStart = 0;
        SetInstallDir(m_strOldInstall);
    }
    // A stopped capture of 10 s at 1000 samples/s on channel 1: a ramp from
    // 0 V at 0 s to 5 V at 10 s, so a value tells its time.
    void FillCapture() {
        view.m_fSampleRate = 1000.0f;
        view.m_nDuration = 10;
        view.m_nTotalSamples = 10000;
        view.m_nSamplesPerTick = 200;
        view.m_abChannelOn[0] = 1;
        view.m_aChannelUnit[0].fMin = 0.0f;
        view.m_aChannelUnit[0].fMax = 5.0f;
        view.m_aChannelUnit[0].nDecimals = 2;
        view.m_aChannelUnit[0].strUnit = QStringLiteral("V");
        view.m_aChannelCoef[0].nCalType = 1;
        view.m_aChannelCoef[0].afA[1] = 1.0f;
        for (int i = 0; i < 10000; ++i)
            view.m_aSampleStore.SetSample(0, i, 4096.0 * i / 10000.0);
        view.m_nSampleCount = 10000;
        view.m_bStoreFromZero = 1;
        view.m_nDrawState = DRAW_STOPPED;
        view.m_pipeline.InvalidateStore();
        view.RebuildGraph();
    }
    QImage Render() {
        QImage image(VIEW_SIZE, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        view.RenderView(painter, VIEW_SIZE, QSize(1920, 1080));
        return image;
    }
    void Send(QEvent::Type eType, int x, int y, Qt::MouseButtons buttons) {
        const QPointF pt(x, y);
        QMouseEvent event(eType, pt, view.mapToGlobal(pt), eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
    void Click(int x, int y) {
        Send(QEvent::MouseButtonPress, x, y, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, x, y, Qt::NoButton);
        Render();
    }
    void Key(int nKey) {
        QKeyEvent event(QEvent::KeyPress, nKey, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
    // The x pixel of a time (ms) on the drawn time axis.
    int XOf(double dMs) { return view.m_vecAxes[0].ValueToPixel(dMs).x; }
    int YOf(double dVolts) { return view.m_axisY[0].ValueToPixel(dVolts).y; }
    static int CountColour(const QImage& image, const QRect& rc, COLORREF cr) {
        const QColor c = ColorRefToQColor(cr);
        int n = 0;
        for (int y = rc.top(); y <= rc.bottom(); ++y)
            for (int x = rc.left(); x <= rc.right(); ++x)
                if (image.rect().contains(x, y) && image.pixelColor(x, y) == c) ++n;
        return n;
    }

    CTempHome m_home;
    CTestDir m_install;
    QString m_strOldInstall;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CHostView view{nullptr, STORE};
};
} // namespace

TEST_F(CDisplayToolsFixture, ZoomInNarrowsTheTimeAxisAroundTheClickAndZoomOutRestoresIt) {
    ASSERT_GT(view.m_rcPlot.Width(), 1000);
    ASSERT_DOUBLE_EQ(view.m_adXMax[0], 10000.0);
    view.OnCommand(ID_ZOOM_IN);
    ASSERT_EQ(view.m_nMouseTool, 1);
    const int y = (view.m_rcPlot.top + view.m_rcPlot.bottom) / 2;
    // A click at 8 s: the right half stays.
    Click(XOf(8000.0), y);
    EXPECT_EQ(view.m_nZoomLevel, 1);
    EXPECT_NEAR(view.m_adXMin[0], 5000.0, 1e-6);
    EXPECT_NEAR(view.m_adXMax[0], 10000.0, 1e-6);
    EXPECT_NEAR(view.m_vecAxes[0].m_dViewMin, 5000.0, 1e-6);
    // A click at 6 s of that window: its left half.
    Click(XOf(6000.0), y);
    EXPECT_EQ(view.m_nZoomLevel, 2);
    EXPECT_NEAR(view.m_adXMin[0], 5000.0, 1e-6);
    EXPECT_NEAR(view.m_adXMax[0], 7500.0, 1e-6);
    // The trace follows: the plot's left edge now shows the 2.5 V of 5 s.
    EXPECT_NEAR(view.m_axisY[0].PixelToValue(view.m_aPlotPoints[0][0]), 2.5, 0.1);

    view.OnCommand(ID_ZOOM_OUT);
    ASSERT_EQ(view.m_nMouseTool, 2);
    Click(XOf(6000.0), y);
    EXPECT_EQ(view.m_nZoomLevel, 1);
    EXPECT_NEAR(view.m_adXMin[0], 5000.0, 1e-6);
    EXPECT_NEAR(view.m_adXMax[0], 10000.0, 1e-6);
    Click(XOf(6000.0), y);
    EXPECT_EQ(view.m_nZoomLevel, 0);
    EXPECT_NEAR(view.m_adXMin[0], 0.0, 1e-6);
    EXPECT_NEAR(view.m_adXMax[0], 10000.0, 1e-6);
}

TEST_F(CDisplayToolsFixture, MoveDragsTheGraph) {
    view.OnCommand(ID_ZOOM_IN);
    const int y = (view.m_rcPlot.top + view.m_rcPlot.bottom) / 2;
    Click(XOf(2000.0), y);
    ASSERT_NEAR(view.m_adXMax[0], 5000.0, 1e-6);
    view.OnCommand(ID_MOVE_GRAPH);
    ASSERT_EQ(view.m_nMouseTool, 4);
    // Dragging 1 s worth of pixels to the left shows 1 s later.
    const int x0 = XOf(3000.0), x1 = XOf(2000.0);
    Send(QEvent::MouseButtonPress, x0, y, Qt::LeftButton);
    Send(QEvent::MouseMove, x0, y, Qt::LeftButton);
    Send(QEvent::MouseMove, x1, y, Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, x1, y, Qt::NoButton);
    EXPECT_NEAR(view.m_adXMin[0], 1000.0, 20.0);
    EXPECT_NEAR(view.m_adXMax[0], 6000.0, 20.0);
}

TEST_F(CDisplayToolsFixture, MeasurementShowsTheTwoPointReadOutInLabelOne) {
    view.OnCommand(ID_MEASUREMENT);
    Click(XOf(2000.0), YOf(1.0));
    const CGraphLabel& label = view.m_aLabel[LABEL_MEASURE];
    EXPECT_EQ(label.m_bVisible, 1);
    EXPECT_TRUE(label.m_strText.contains(QStringLiteral("x= 2.00 s"))) << label.m_strText.toStdString();
    Click(XOf(4000.0), YOf(2.0));
    EXPECT_EQ(view.m_nCursorMode, 3);
    EXPECT_TRUE(label.m_strText.startsWith(QStringLiteral("- Time diff: 2.00 s\n- Amplitude diff: 1.0")))
        << label.m_strText.toStdString();
    // The marks and the read-out are drawn: magenta near both points, the
    // read-out's text in the channel's colour at the plot's top left.
    const QImage image = Render();
    const CRect& rc = view.m_rcPlot;
    EXPECT_GT(CountColour(image, QRect(XOf(4000.0) - 6, YOf(2.0) - 6, 13, 13), 0xff00ff), 4);
    EXPECT_GT(CountColour(image, QRect(rc.left, rc.top, rc.Width() / 2, 90), view.m_clrChannel[0]), 30);
}

TEST_F(CDisplayToolsFixture, ADraggedBoxIsDrawnAndKept) {
    view.OnCommand(ID_MEASUREMENT);
    const int y = (view.m_rcPlot.top + view.m_rcPlot.bottom) / 2;
    Send(QEvent::MouseButtonPress, XOf(6000.0), y, Qt::LeftButton);
    Send(QEvent::MouseMove, XOf(3000.0), y + 40, Qt::LeftButton);
    QImage image = Render();
    // The box being dragged: olive lines at both of its edges.
    EXPECT_GT(CountColour(image, QRect(XOf(3000.0), y - 100, 1, 200), 0x00b4b4), 50);
    Send(QEvent::MouseButtonRelease, XOf(3000.0), y + 40, Qt::NoButton);
    EXPECT_EQ(view.m_bBoxSelect[1], 1);
    EXPECT_EQ(view.m_anBoxSelect, (std::array<int, 2>{XOf(3000.0), XOf(6000.0)}));
    image = Render();
    EXPECT_GT(CountColour(image, QRect(XOf(6000.0), y - 100, 1, 200), 0x00b4b4), 50);
}

TEST_F(CDisplayToolsFixture, HoverReadOutIsLabelEightBesideThePoint) {
    view.OnCommand(ID_DISPLAY_XY_VALUES);
    ASSERT_EQ(view.m_nMouseTool, 8);
    const int x = XOf(3000.0), y = YOf(1.5);
    Send(QEvent::MouseButtonPress, x, y, Qt::LeftButton);
    const CGraphLabel& label = view.m_aLabel[LABEL_HOVER];
    EXPECT_EQ(label.m_bVisible, 1);
    EXPECT_TRUE(label.m_strText.startsWith(QStringLiteral("Amplitude : 1.5"))) << label.m_strText.toStdString();
    EXPECT_TRUE(label.m_strText.contains(QStringLiteral("Time : 30"))) << label.m_strText.toStdString();
    Render();
    // Painting keeps it where the tool placed it.
    EXPECT_LE(std::abs(label.m_rect.left - x), 200);
    EXPECT_LE(std::abs(label.m_rect.top - y), 100);
    Send(QEvent::MouseButtonRelease, x, y, Qt::NoButton);
    EXPECT_EQ(label.m_bVisible, 0);
}

TEST_F(CDisplayToolsFixture, GraphViewTogglesToTheValueTableAndBack) {
    view.OnCommand(ID_TOGGLE_GRAPH_VIEW);
    ASSERT_EQ(view.m_bTableMode, 1);
    ASSERT_EQ(view.m_bGraphMode, 0);
    EXPECT_EQ(view.m_strModeCaption, QStringLiteral("TABLE MODE"));
    EXPECT_EQ(view.m_anTableChannel[0], 0);
    // Row 3 of the table from the end.
    Key(Qt::Key_End);
    EXPECT_EQ(view.m_nTableFirstRow, 9994);
    const CValueTable table = view.BuildValueTable();
    EXPECT_EQ(table.status.strText, QStringLiteral("Samples Logged 10000 ...Done"));
    EXPECT_EQ(table.aRows[5][0], QStringLiteral("10000"));
    EXPECT_EQ(table.aRows[5][1], QString::asprintf("%.4f", 4096.0 * 9999 / 10000.0 * 5.0 / 4096.0));
    const QImage image = Render();
    QDir().mkpath(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots"));
    image.save(QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots/table-mode.png"));
    // The table's frame in black, the values in channel 1's colour, and no trace.
    const int B = VIEW_SIZE.height();
    EXPECT_GT(CountColour(image, QRect(100, B - 60, VIEW_SIZE.width() - 200, 61), 0x000000), 500);
    EXPECT_GT(CountColour(image, QRect(VIEW_SIZE.width() / 3, B - 400, VIEW_SIZE.width() / 3, 400),
                          view.m_clrChannel[0]),
              200);
    // Navy status line above the header.
    EXPECT_GT(CountColour(image, QRect(0, B - 500, VIEW_SIZE.width(), 450), 0x800000), 100);

    view.OnCommand(ID_TOGGLE_GRAPH_VIEW);
    EXPECT_EQ(view.m_bTableMode, 0);
    EXPECT_EQ(view.m_bGraphMode, 1);
}

TEST_F(CDisplayToolsFixture, PhotogateTableShowsTheTwoGateAcceleration) {
    view.m_fnPhotogateResults = [](std::array<TableView::CPhotogateGate, 2>& aGate) {
        aGate[0] = {{0.5}, {1.0}};
        aGate[1] = {{1.5}, {1.5}};
        return 2;
    };
    view.m_bGraphMode = 0;
    view.m_bTableMode = 1;
    view.m_bPhotogateSpeed = 1;
    view.m_bPhotogateFirstDip = 1;
    const QImage image = Render();
    // Black header texts and lines in both blocks, and the acceleration line
    // near the bottom.
    const int W = VIEW_SIZE.width(), B = VIEW_SIZE.height();
    EXPECT_GT(CountColour(image, QRect(0, 40, W, B / 2), 0x000000), 1000);
    EXPECT_GT(CountColour(image, QRect(0, B - 140, W, 140), 0x000000), 300);
}

TEST_F(CDisplayToolsFixture, StretchFitsThenHalvesTheDrawnYAxis) {
    view.OnCommand(ID_STRETCH_GRAPH);
    Render();
    // The ramp's own extent (a few counts of margin around 0 .. 5 V).
    EXPECT_NEAR(view.m_axisY[0].m_dViewMin, 0.0, 0.05);
    EXPECT_NEAR(view.m_axisY[0].m_dViewMax, 5.0, 0.05);
    view.OnCommand(ID_STRETCH_GRAPH);
    Render();
    EXPECT_NEAR(view.m_axisY[0].m_dViewMax, 2.5, 0.05);
    // The points follow the axis: 2.5 V (5 s, the middle column) is at the plot's top.
    const int nMiddle = view.m_nXPointCount / 2;
    EXPECT_NEAR(view.m_axisY[0].PixelToValue(view.m_aPlotPoints[0][2 * nMiddle]), 2.5, 0.05);
}
