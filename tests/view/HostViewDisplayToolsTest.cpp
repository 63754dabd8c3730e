// The graph tools on the real display: a capture of known signals is drawn,
// then real mouse and key events zoom, move, measure and select on it, and
// table mode paints the value table.
#include "view/HostView.h"

#include "TestSupport.h"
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
        view.resize(VIEW_SIZE);
        FillCapture();
        Render();
    }
    ~CDisplayToolsFixture() override { SetInstallDir(m_strOldInstall); }
    void FillCapture() { FillCapture(view); }
    // A stopped capture of 10 s at 1000 samples/s on channel 1: a ramp from
    // 0 V at 0 s to 5 V at 10 s, so a value tells its time.
    static void FillCapture(CHostView& view) {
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
    CHostView view{nullptr, STORE, 1};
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
    // Two photogates (sensor code 83) on channels 1 and 2 reading 0 V while
    // open and 5 V while blocked: gate 1 over samples 100 .. 149 (rising at
    // 0.1 s, falling at 0.15 s), gate 2 over samples 300 .. 324 (0.3 s to
    // 0.325 s). With a 20 mm object: gate 1 0.4 m/s at 0.125 s, gate 2
    // 0.8 m/s at 0.3125 s, so (0.8 - 0.4) / (0.3125 - 0.125) = 2.133 m/s².
    for (int ch = 0; ch < 2; ++ch) {
        view.m_abChannelOn[ch] = 1;
        view.m_aChannelUnit[ch].nSensorCode = 83;
        view.m_aChannelUnit[ch].fMin = 0.0f;
        view.m_aChannelUnit[ch].fMax = 5.0f;
        view.m_aChannelCoef[ch].nCalType = 1;
        view.m_aChannelCoef[ch].afA[1] = 1.0f;
    }
    for (int i = 0; i < 10000; ++i) {
        view.m_aSampleStore.SetSample(0, i, i >= 100 && i < 150 ? 4095.0 : 0.0);
        view.m_aSampleStore.SetSample(1, i, i >= 300 && i < 325 ? 4095.0 : 0.0);
    }
    view.m_pipeline.InvalidateStore();
    view.RebuildGraph();
    view.m_fPhotogateWidth = 20.0f;
    view.m_bPhotogateFirstDip = 1;
    view.m_bPhotogateDipHigh = 1;
    // Photogate speed on, then the Graph command from graph mode shows its table.
    view.m_bPhotogateSpeed = 1;
    view.OnCommand(ID_GRAPH_VIEW);
    EXPECT_EQ(view.m_strModeCaption, QStringLiteral("SPEED(PHOTOGATE)"));
    ASSERT_EQ(view.m_bTableMode, 1);
    int nGates = 0;
    const TableView::CPhotogateTable table = view.BuildPhotogateTable(&nGates);
    EXPECT_EQ(nGates, 2);
    ASSERT_EQ(table.aBlocks.size(), 2u);
    ASSERT_EQ(table.aBlocks[0].size(), 2u);
    EXPECT_EQ(table.aBlocks[0][1], (std::array<QString, 3>{"1", "0.4000", "0.1250"}));
    ASSERT_EQ(table.aBlocks[1].size(), 2u);
    EXPECT_EQ(table.aBlocks[1][1], (std::array<QString, 3>{"1", "0.8000", "0.3125"}));
    EXPECT_EQ(table.strAcceleration, QString::fromUtf8("Acc. (2 Photogates):2.133 m/s\u00b2"));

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

namespace {
/// One step of Clear: the state that makes Clear take it, the answer to its
/// question, whether the capture goes, and what the step must have done.
struct CClearCase {
    const char* szStep;
    std::function<void(CHostView&)> fnSetUp;
    bool bAnswer;
    bool bCleared;
    std::function<void(const CHostView&)> fnCheck;
};
} // namespace

TEST_F(CDisplayToolsFixture, ClearPerformsEveryStepItTakes) {
    const CClearCase cases[] = {
        {"the meters' last values",
         [](CHostView& v) {
             v.m_adLastValue = {1.5, 2.5, 3.5, 4.5};
         },
         true, true,
         [](const CHostView& v) {
             EXPECT_EQ(v.m_adLastValue, (std::array<double, 4>{0.0, 0.0, 0.0, 0.0}));
         }},
        {"the measurement read-out",
         [](CHostView& v) {
             v.m_aLabel[LABEL_MEASURE].m_bVisible = 1;
             v.m_nCursorMode = 3;
             v.m_bHideMeasureMarks = 0;
             v.m_abDifferentiation[DIFF_FLAG_STATISTICS] = 1;
         },
         true, true,
         [](const CHostView& v) {
             EXPECT_EQ(v.m_aLabel[LABEL_MEASURE].m_bVisible, 0);
             EXPECT_EQ(v.m_bHideMeasureMarks, 1);
             EXPECT_EQ(v.m_nCursorMode, 0);
             EXPECT_EQ(v.m_abDifferentiation[DIFF_FLAG_STATISTICS], 0);
         }},
        {"the box selection",
         [](CHostView& v) {
             v.m_bBoxSelect = {0, 1};
         },
         true, true,
         [](const CHostView& v) {
             EXPECT_EQ(v.m_bBoxSelect, (std::array<BYTE, 2>{0, 0}));
         }},
        {"the first derivative",
         [](CHostView& v) {
             v.m_abChannelOn[1] = 1;
             v.m_aChannelUnit[1].nSensorCode = SENSOR_FIRST_DERIVATIVE;
             v.m_abDifferentiation[DIFF_FLAG_FIRST_SHOWN] = 1;
             v.m_nAnalysisCount = 1;
             v.m_nCurChannel = 1;
             v.m_bSeparateY = 0;
         },
         true, true,
         [](const CHostView& v) {
             EXPECT_EQ(v.m_abDifferentiation[DIFF_FLAG_FIRST_SHOWN], 0);
             EXPECT_EQ(v.m_abChannelOn[1], 0);
             EXPECT_EQ(v.m_bSeparateY, 1);
             EXPECT_EQ(v.m_nAnalysisCount, 0);
             EXPECT_EQ(v.m_nCurChannel, 0);
         }},
        {"the second derivative",
         [](CHostView& v) {
             v.m_abChannelOn[2] = 1;
             v.m_aChannelUnit[2].nSensorCode = SENSOR_SECOND_DERIVATIVE;
             v.m_abDifferentiation[DIFF_FLAG_SECOND_SHOWN] = 1;
             v.m_nAnalysisCount = 2;
             v.m_nCurChannel = 2;
         },
         true, true,
         [](const CHostView& v) {
             EXPECT_EQ(v.m_abDifferentiation[DIFF_FLAG_SECOND_SHOWN], 0);
             EXPECT_EQ(v.m_abChannelOn[2], 0);
             EXPECT_EQ(v.m_nAnalysisCount, 0);
             EXPECT_EQ(v.m_nCurChannel, 0);
         }},
        {"the area",
         [](CHostView& v) {
             v.m_abChannelOn[3] = 1;
             v.m_bIntegration = 1;
             v.m_nIntegrationChannel = 3;
             v.m_nIntegrationIndex = 0;
             v.m_nCurChannel = 3;
         },
         true, true,
         [](const CHostView& v) {
             EXPECT_EQ(v.m_bIntegration, 0);
             EXPECT_EQ(v.m_abChannelOn[3], 0);
             EXPECT_EQ(v.m_nCurChannel, 0);
         }},
        {"unsaved data, saved first", [](CHostView& v) { v.m_bDataSaved = 0; }, true, false,
         [](const CHostView& v) { EXPECT_EQ(v.m_bDataSaved, 0); }},
        {"unsaved data, cleared anyway", [](CHostView& v) { v.m_bDataSaved = 0; }, false, true,
         [](const CHostView& v) { EXPECT_EQ(v.m_bDataSaved, 1); }},
        {"the regression alone",
         [](CHostView& v) {
             v.SaveAnalysisState();
             v.m_bDataAnalysis = 1;
             v.m_bLinearRegression = 1;
         },
         true, false,
         [](const CHostView& v) {
             EXPECT_EQ(v.m_bLinearRegression, 0);
             EXPECT_EQ(v.m_bDataAnalysis, 0);
         }},
        {"the velocity display alone",
         [](CHostView& v) {
             v.SaveAnalysisState();
             v.m_bDataAnalysis = 1;
             v.m_bVelocityTime = 1;
         },
         true, false,
         [](const CHostView& v) {
             EXPECT_EQ(v.m_bVelocityTime, 0);
             EXPECT_EQ(v.m_bDataAnalysis, 0);
         }},
        {"data analysis kept",
         [](CHostView& v) {
             v.SaveAnalysisState();
             v.m_bDataAnalysis = 1;
         },
         false, false, [](const CHostView& v) { EXPECT_EQ(v.m_bDataAnalysis, 1); }},
        {"data analysis left",
         [](CHostView& v) {
             v.SaveAnalysisState();
             v.m_bDataAnalysis = 1;
         },
         true, true, [](const CHostView& v) { EXPECT_EQ(v.m_bDataAnalysis, 0); }},
        {"the capture and the graph",
         [](CHostView& v) {
             v.m_nTableFirstRow = 7;
             v.m_nZoomLevel = 2;
             v.m_bZoomActive = 1;
             v.m_adXMin.fill(2000.0);
             v.m_adXMax.fill(4000.0);
             v.m_nMouseTool = 4;
             v.m_nStretchStep = 3;
             v.m_aLabel[LABEL_ANALYSIS].m_bVisible = 1;
             v.m_aLabel[LABEL_CHANNEL_TITLE].m_bVisible = 0;
             v.m_bRedrawAll = 0;
         },
         true, true,
         [](const CHostView& v) {
             EXPECT_EQ(v.m_nTableFirstRow, 0);
             EXPECT_EQ(v.m_nZoomLevel, -1);
             EXPECT_EQ(v.m_bZoomActive, 0);
             EXPECT_EQ(v.m_adXMin[0], 0.0);
             EXPECT_EQ(v.m_adXMax[0], 10000.0);
             EXPECT_EQ(v.m_nMouseTool, 0);
             EXPECT_EQ(v.m_nStretchStep, 1);
             EXPECT_EQ(v.m_bDataSaved, 1);
             EXPECT_EQ(v.m_aLabel[LABEL_ANALYSIS].m_bVisible, 0);
             // The channel titles are built again.
             EXPECT_EQ(v.m_aLabel[LABEL_CHANNEL_TITLE].m_bVisible, 1);
             EXPECT_EQ(v.m_bRedrawAll, 1);
             EXPECT_EQ(v.m_aSampleStore.Sample(0, 9999), 0.0);
         }},
    };
    for (const CClearCase& c : cases) {
        SCOPED_TRACE(c.szStep);
        CHostView v(nullptr, STORE, 1);
        v.resize(VIEW_SIZE);
        FillCapture(v);
        v.m_bDataSaved = 1;
        int nSaveAsked = 0;
        v.m_fnAskSaveFileName = [&](const QString&, int&) {
            ++nSaveAsked;
            return QString();
        };
        v.m_fnConfirm = [&](int) { return c.bAnswer; };
        c.fnSetUp(v);
        const bool bWasSaved = v.m_bDataSaved != 0;
        v.OnCommand(ID_CLEAR_LOGGED_GRAPH);
        EXPECT_EQ(v.m_nSampleCount, c.bCleared ? 0 : 10000);
        EXPECT_EQ(nSaveAsked, !bWasSaved && c.bAnswer ? 1 : 0);
        c.fnCheck(v);
    }
}

TEST_F(CDisplayToolsFixture, ClearedMetersShowNothingOfTheOldCapture) {
    view.m_adLastValue.fill(3.0);
    view.m_fnConfirm = [](int) { return false; };
    view.SetMeterMode(true);
    view.OnCommand(ID_CLEAR_LOGGED_GRAPH);
    Render();
    for (int k = 0; k < CHANNEL_COUNT; ++k)
        EXPECT_EQ(view.m_aMeter[k].m_dValue, 0.0) << "meter " << k + 1;
}

TEST_F(CDisplayToolsFixture, ForceSumTakesItsPlaceOnTheGraph) {
    // Force sensors on channels 2 and 4; channel 1 is free for the sum.
    view.m_abChannelOn[0] = 0;
    for (int ch : {1, 3}) {
        view.m_abChannelOn[ch] = 1;
        view.m_aChannelUnit[ch].nSensorCode = ch == 1 ? 93 : 94;
        view.m_aChannelUnit[ch].fMin = -50.0f;
        view.m_aChannelUnit[ch].fMax = 50.0f;
        view.m_aChannelUnit[ch].strUnit = QStringLiteral("N");
        view.m_strSensorName[ch] = QStringLiteral("Force");
    }
    view.RebuildGraph();
    Render();
    ASSERT_EQ(view.m_nChannelCombo, 6); // channels 2 and 4
    view.m_fnChooseTool = [] { return 3; };
    view.OnCommand(ID_TOOLS_SETTINGS);
    ASSERT_EQ(view.m_bSumChannel.load(), 1);
    // Channels 1, 2 and 4.
    EXPECT_EQ(view.m_nChannelCombo, 8);
    const CGraphLabel& title = view.m_aLabel[LABEL_CHANNEL_TITLE];
    EXPECT_EQ(title.m_bVisible, 1);
    EXPECT_EQ(title.m_strText, QStringLiteral(" CH1: Force(Sum) "));
    // Its legend row is the first one.
    EXPECT_EQ(title.m_rect.top, view.m_rcPlot.top);
    EXPECT_EQ(view.m_aLabel[LABEL_CHANNEL_TITLE + 1].m_rect.top, view.m_rcPlot.top + 22);
    auto seriesOf = [&](int ch) -> const CGraphDataSeries* {
        for (const CGraphDataSeries& s : view.m_vecSeries)
            if (s.m_bVisible && s.m_nYAxis == ch) return &s;
        return nullptr;
    };
    const CGraphDataSeries* pSum = seriesOf(0);
    ASSERT_NE(pSum, nullptr);
    EXPECT_EQ(pSum->m_nPoints, 2 * view.m_nXPointCount);

    // Newton's 3rd Law again: the sum channel goes, and with it its title and series.
    view.OnCommand(ID_TOOLS_SETTINGS);
    EXPECT_EQ(view.m_bSumChannel.load(), 0);
    EXPECT_EQ(view.m_nChannelCombo, 6);
    EXPECT_EQ(title.m_bVisible, 0);
    EXPECT_EQ(seriesOf(0), nullptr);
}

TEST_F(CDisplayToolsFixture, CaptionButtonsAnswerOverTheirOwnArea) {
    // The reference layout: band 40 px high, buttons 40 px wide, the
    // iconise button from R - 160 and the close button from R - 80, their
    // marks 6 px above and below the band's middle (y 14 .. 26). A button
    // answers within its x range and 30 px above and below those marks.
    const int R = VIEW_SIZE.width();
    ASSERT_EQ(view.m_nTableRowHeight, 40);
    const struct {
        int x, y;
        BYTE bIconise, bClose;
    } cases[] = {
        {R - 140, 20, 1, 0}, {R - 160, 56, 1, 0}, {R - 120, -16, 1, 0},
        {R - 140, 57, 0, 0}, {R - 161, 20, 0, 0}, {R - 60, 50, 0, 1},
        {R - 40, 56, 0, 1},  {R - 60, 57, 0, 0},  {R - 100, 20, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        Send(QEvent::MouseMove, c.x, c.y, Qt::NoButton);
        EXPECT_EQ(view.m_bHoverArea1, c.bIconise);
        EXPECT_EQ(view.m_bHoverArea2, c.bClose);
    }

    // A click below the band but within 30 px of the close button's mark
    // closes: with unsaved data it asks first.
    std::vector<int> asked;
    view.m_fnConfirm = [&](int nTemplate) {
        asked.push_back(nTemplate);
        return true;
    };
    view.m_bDataSaved = 0;
    Click(R - 60, 57);
    EXPECT_TRUE(asked.empty());
    Click(R - 60, 50);
    EXPECT_EQ(asked, std::vector<int>{418});

    // The iconise button, in a main window.
    QWidget top;
    view.setParent(&top);
    top.show();
    Click(R - 140, 55);
    EXPECT_TRUE(top.windowState() & Qt::WindowMinimized);
    view.setParent(nullptr);
}
