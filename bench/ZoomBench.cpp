// What the user waits for between a click of the zoom tools (or a step of a
// drag with the move tool) and the frame that shows its result, on a full
// store: four channels of 12,000,000 samples (600 s at 20,000 samples/s), the
// view as large as on a 1600 x 1000 screen. Each run goes through the view's
// own mouse handling (the tools' commands, the ranges, the screen points)
// and paints the whole view into a frame; caches are emptied before each run,
// as the rest of the program and the system use them between two clicks.
// The goal is one frame (16 ms) at the 90th percentile.
#include "view/HostView.h"

#include "BenchApp.h"
#include "BenchStats.h"
#include "BenchView.h"
#include "platform/Notifier.h"
#include "view/CommandIds.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

const QSize SCREEN_SIZE(1600, 1000);
// The view inside the maximised main window (title bar, menu, tool bar and
// status bar take the rest).
const QSize VIEW_SIZE(1600, 900);

struct CZoomBench {
    CZoomBench() {
        GuiApp();
        const int nSteps = StoreSteps();
        pView = MakeBenchView(nSteps);
        CHostView& v = *pView;
        v.resize(VIEW_SIZE);
        SetFullStoreRate(v, nSteps, 20000.0f, 4000);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            v.m_abChannelOn[ch] = 1;
            SetLinearChannel(v, ch, 5.0f, 1.0f);
            v.m_aChannelUnit[ch].strUnit = QStringLiteral("V");
            // A slow wave with noise on it, different on each channel.
            for (int i = 0; i < nSteps; ++i) {
                const double d = 2048.0 + 1500.0 * std::sin(0.00002 * (ch + 1) * i) +
                                 static_cast<double>((static_cast<std::uint64_t>(i) * 7919u + ch * 104729u) % 301);
                v.m_aSampleStore.SetSample(ch, i, std::floor(d));
            }
        }
        v.m_nSampleCount = nSteps;
        v.m_bStoreFromZero = 1;
        v.m_nDrawState = DRAW_STOPPED;
        v.m_pipeline.InvalidateStore();
        v.RebuildGraph();
        Paint();
    }

    void Paint() {
        QPainter painter(&image);
        pView->RenderView(painter, VIEW_SIZE, SCREEN_SIZE);
    }
    void Send(QEvent::Type eType, int x, int y, Qt::MouseButtons buttons) {
        const QPointF pt(x, y);
        QMouseEvent event(eType, pt, pView->mapToGlobal(pt), eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier, &mouse);
        QCoreApplication::sendEvent(pView.get(), &event);
    }
    void Click(int x, int y) {
        Send(QEvent::MouseButtonPress, x, y, Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, x, y, Qt::NoButton);
    }
    int PlotX(double dFraction) const {
        const CRect& rc = pView->m_rcPlot;
        return rc.left + static_cast<int>(dFraction * (rc.right - rc.left));
    }
    int PlotY() const { return (pView->m_rcPlot.top + pView->m_rcPlot.bottom) / 2; }
    /// The whole capture in view, as after loading or stopping.
    void ShowAll() {
        pView->OnCommand(ID_ZOOM_OUT);
        for (int k = 0; k < 16 && pView->m_nZoomLevel > 0; ++k)
            Click(PlotX(0.5), PlotY());
        Paint();
    }
    /// One zoom step in around the middle of the plot.
    void ZoomedIn() {
        ShowAll();
        pView->OnCommand(ID_ZOOM_IN);
        Click(PlotX(0.5), PlotY());
        Paint();
    }
    /// What the system and the rest of the program do to the caches between two clicks.
    void EmptyCaches() {
        for (std::size_t i = 0; i < abCacheSweep.size(); i += 64)
            abCacheSweep[i] = static_cast<unsigned char>(abCacheSweep[i] + 1);
        benchmark::DoNotOptimize(abCacheSweep.data());
    }

    // The application object comes before every member that is a QObject.
    bool bApp = (GuiApp(), true);
    CBenchNotifier notifier;
    CScopedNotifier scoped{&notifier};
    // The events' own mouse: Qt's default one would outlive the application
    // object, which this run keeps until the process exits.
    QPointingDevice mouse{QStringLiteral("bench mouse"), 1, QInputDevice::DeviceType::Mouse,
                          QPointingDevice::PointerType::Generic, QInputDevice::Capability::Position, 1, 3};
    std::unique_ptr<CHostView> pView;
    QImage image{VIEW_SIZE, QImage::Format_RGB32};
    std::vector<unsigned char> abCacheSweep = std::vector<unsigned char>(std::size_t{128} << 20, 1);
};

CZoomBench& Bench() {
    static CZoomBench bench;
    return bench;
}

/// One click of the zoom tool nTool at dFraction across the plot, from the
/// view fnBefore leaves to the frame that shows the result.
void ClickToFrame(benchmark::State& st, void (CZoomBench::*fnBefore)(), int nTool, double dFraction) {
    CZoomBench& b = Bench();
    for (auto _ : st) {
        st.PauseTiming();
        (b.*fnBefore)();
        b.pView->OnCommand(nTool);
        b.EmptyCaches();
        st.ResumeTiming();
        b.Click(b.PlotX(dFraction), b.PlotY());
        b.Paint();
    }
}

void BM_ZoomInClickToFrame(benchmark::State& st) {
    ClickToFrame(st, &CZoomBench::ShowAll, ID_ZOOM_IN, 0.7);
}

void BM_MoveDragStepToFrame(benchmark::State& st) {
    CZoomBench& b = Bench();
    for (auto _ : st) {
        st.PauseTiming();
        b.ZoomedIn();
        b.pView->OnCommand(ID_MOVE_GRAPH);
        const int x0 = b.PlotX(0.6), y = b.PlotY();
        b.Send(QEvent::MouseButtonPress, x0, y, Qt::LeftButton);
        b.Send(QEvent::MouseMove, x0, y, Qt::LeftButton);
        b.EmptyCaches();
        st.ResumeTiming();
        // One step of the drag: the graph follows the pointer 120 pixels.
        b.Send(QEvent::MouseMove, x0 - 120, y, Qt::LeftButton);
        b.Paint();
        st.PauseTiming();
        b.Send(QEvent::MouseButtonRelease, x0 - 120, y, Qt::NoButton);
        st.ResumeTiming();
    }
}

void BM_ZoomOutClickToFrame(benchmark::State& st) {
    ClickToFrame(st, &CZoomBench::ZoomedIn, ID_ZOOM_OUT, 0.5);
}

BENCHMARK(BM_ZoomInClickToFrame)->Unit(benchmark::kMillisecond)->Apply([](auto* b) { RepeatedRuns(b, 40); });
BENCHMARK(BM_MoveDragStepToFrame)->Unit(benchmark::kMillisecond)->Apply([](auto* b) { RepeatedRuns(b, 40); });
BENCHMARK(BM_ZoomOutClickToFrame)->Unit(benchmark::kMillisecond)->Apply([](auto* b) { RepeatedRuns(b, 40); });

} // namespace
