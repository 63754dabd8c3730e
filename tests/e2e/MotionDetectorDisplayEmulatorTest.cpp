// A Motion Detector (its display median on) captured from the device
// emulator, with the program started as main starts it: its trace ends at
// its last display value, live and after Stop, at any width of the window.
// No stroke of the channel's colour climbs from the trace's end to the top
// of the plot.
#include "view/HostView.h"

#include "EmulatorProcess.h"
#include "GuiSupport.h"
#include "app/HostApp.h"
#include "graph/Color.h"
#include "platform/Notifier.h"
#include "view/CommandIds.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <memory>
#include <string>

namespace {

constexpr int STORE_STEPS = 100000;
constexpr int WAIT_MS = 10000;
/// "Motion Detector (0.2 to 6 m)": device group 0, id 57, sensor code 56.
constexpr int MOTION_ID = 57;
constexpr int MOTION_CODE = 56;
/// A still target: count 2048 every sample (2.5 V, about 3.1 m).
constexpr int STILL_COUNT = 2048;

struct CProbe {
    int nStrayPixels = 0; // the channel's colour above the trace
    int nTracePixels = 0; // the channel's colour at the trace's height
};

/// Paints the view at a width, as the window paints itself, and counts the
/// channel's colour in the plot: at the trace's height, and in the rows
/// between the channel's title and the trace, where nothing of the channel
/// belongs (the target stands still).
CProbe Probe(CHostView& v, int nWidth) {
    const QSize size(nWidth, 700);
    QImage image(size, QImage::Format_RGB32);
    const QSize sizeScreen = QGuiApplication::primaryScreen()->size();
    for (int k = 0; k < 2; ++k) {
        image.fill(Qt::black);
        QPainter painter(&image);
        v.RenderView(painter, size, sizeScreen);
    }
    const QColor cr = ColorRefToQColor(v.m_clrChannel[0]);
    auto isChannel = [&](int x, int y) {
        const QRgb p = image.pixel(x, y);
        return std::abs(qRed(p) - cr.red()) + std::abs(qGreen(p) - cr.green()) + std::abs(qBlue(p) - cr.blue()) <= 30;
    };
    const double dValue = v.ConvertVoltsToValue(0, STILL_COUNT * 5.0 / 4096.0);
    const int yTrace = v.m_axisY[0].ValueToPixel(dValue).y;
    const CRect& rcTitle = v.m_aLabel[LABEL_CHANNEL_TITLE].m_rect;
    CProbe probe;
    for (int x = v.m_rcPlot.left + 2; x < v.m_rcPlot.right - 2; ++x) {
        for (int y = std::max(v.m_rcPlot.top, rcTitle.bottom) + 2; y < yTrace - 6; ++y)
            probe.nStrayPixels += isChannel(x, y) ? 1 : 0;
        for (int y = yTrace - 3; y <= yTrace + 3; ++y)
            probe.nTracePixels += isChannel(x, y) ? 1 : 0;
    }
    return probe;
}

class MotionDetectorDisplay : public ::testing::Test {
protected:
    MotionDetectorDisplay() { CopyFolder(StagedInstallDir(), m_install.Path()); }
    ~MotionDetectorDisplay() override {
        m_pApp.reset();
        m_pEmulator.reset();
    }

    CTempHome m_home;
    CTestDir m_install;
    CEmulatorSurroundings m_surroundings{m_install.Path()};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::unique_ptr<CEmulatorProcess> m_pEmulator;
    std::unique_ptr<CHostApp> m_pApp;
};

} // namespace

TEST_F(MotionDetectorDisplay, TheTraceEndsAtItsLastValueLiveAndAfterStop) {
    m_pEmulator = std::make_unique<CEmulatorProcess>(
        QStringList{"--sensor", QString("1:0:%1").arg(MOTION_ID), "--wave",
                    QString("1:const:0:100:%1").arg(STILL_COUNT)},
        m_surroundings.LinkPath());
    ASSERT_FALSE(m_pEmulator->WaitForPort(WAIT_MS).isEmpty());
    m_pApp = std::make_unique<CHostApp>();
    m_pApp->m_nStoreCapacity = STORE_STEPS;
    m_pApp->m_strProgramPath = QStringLiteral("/usr/bin/noverascope");
    ASSERT_TRUE(m_pApp->InitInstance({}));
    CHostView* pView = m_pApp->ActiveView();
    ASSERT_NE(pView, nullptr);
    CHostView& v = *pView;
    ASSERT_EQ(v.m_bDisconnected, 0);
    // The sensor is identified and its defaults applied: the display median is on.
    ASSERT_TRUE(WaitFor([&] { return v.m_abChannelOn[0] && v.m_aChannelUnit[0].nSensorCode == MOTION_CODE; },
                        WAIT_MS));
    ASSERT_EQ(v.m_abMedian[0], 1);
    ASSERT_GE(v.m_fSampleRate, 50.0f);

    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return v.m_bCapturing && !v.IsCaptureChanging(); }, WAIT_MS));
    // Live: painted again and again while the samples come in.
    int nLivePaints = 0;
    std::string strStray;
    const int nStopAt = static_cast<int>(2.5 * v.m_fSampleRate);
    while (v.m_nSampleCount < nStopAt) {
        ASSERT_TRUE(v.m_bCapturing) << "the capture ended early";
        const int nCount = v.m_nSampleCount;
        if (nCount < 2 * v.m_nMedianBlock) {
            ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount > nCount; }, WAIT_MS));
            continue;
        }
        const CProbe probe = Probe(v, 1000 + 37 * (nLivePaints % 7));
        ++nLivePaints;
        if (probe.nStrayPixels > 0)
            strStray += " live at " + std::to_string(nCount) + ": " + std::to_string(probe.nStrayPixels);
        ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount > nCount + 37; }, WAIT_MS));
    }
    EXPECT_GE(nLivePaints, 10);
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return !v.m_bCapturing && !v.IsCaptureChanging() && v.m_nDrawState == DRAW_STOPPED; },
                        WAIT_MS));
    // After Stop, at window widths from 800 to 1,600 pixels.
    for (int nWidth = 800; nWidth <= 1600; nWidth += 23) {
        const CProbe probe = Probe(v, nWidth);
        EXPECT_GT(probe.nTracePixels, 100) << "width " << nWidth;
        if (probe.nStrayPixels > 0)
            strStray += " stopped, width " + std::to_string(nWidth) + ": " + std::to_string(probe.nStrayPixels);
    }
    EXPECT_TRUE(strStray.empty()) << "the channel's colour above the trace:" << strStray;
    // The samples themselves are the device's.
    for (int i = 0; i < v.m_nSampleCount; ++i)
        ASSERT_EQ(v.CaptureOrderSample(0, i), STILL_COUNT) << "sample " << i;
    EXPECT_TRUE(notifier.Texts().empty());
}
