// What the window pays when the interface acknowledges a Start: the view's
// own step for a fresh capture (the store and the display made ready for
// step 0), after a previous capture had filled the store, with four channels
// at 32,000 samples/s and a full store of 12,000,000 steps; and the first
// frame painted after it at 1600 x 1000. Each should stay within one frame
// (16 ms).
#include "view/HostView.h"

#include "BenchApp.h"
#include "acquisition/RateTables.h"
#include "platform/Notifier.h"
#include "view/CommandIds.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

class CQuietNotifier : public INotifier {
public:
    void ShowMessage(const QString&, ENotifyIcon, const QString&) override {}
    ENotifyAnswer Ask(const QString&, ENotifyButtons, ENotifyIcon, const QString&) override {
        return ENotifyAnswer::Cancel;
    }
    void Beep() override {}
};

int StoreSteps() {
    // The smoke run keeps the store small.
    return std::getenv("NOVERASCOPE_BENCH_SMOKE") ? 64000 : CSampleStore::DEFAULT_CAPACITY;
}

// A view as a capture at the highest rate leaves it: four channels on, the
// store full of a previous capture.
std::unique_ptr<CHostView> MakeView() {
    GuiApp();
    // No interface is looked for.
    setenv("NOVERASCOPE_SERIAL_PORT", "/nonexistent/noverascope-bench-port", 1);
    const int nSteps = StoreSteps();
    auto pView = std::make_unique<CHostView>(nullptr, nSteps, 1);
    CHostView& v = *pView;
    v.OnInitialUpdate();
    v.KillTimer(TIMER_LINK_WATCHDOG);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        v.m_abChannelOn[ch] = 1;
    v.m_nRateCode = 32000;
    v.m_fSampleRate = 32000.0f;
    v.m_nDeviceRateCode = *FindRateDeviceCode(32000);
    v.m_nSamplesPerTick = SamplesPerTickForRate(v.m_fSampleRate);
    v.SetTotalSamples(nSteps);
    v.ApplyCaptureSettings();
    v.resize(1600, 1000);
    return pView;
}

void FillStore(CHostView& v) {
    const int nSteps = v.m_nTotalSamples;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        for (int i = 0; i < nSteps; i += 128)
            v.m_aSampleStore.SetSample(ch, i, 1.0 + (i % 1000) / 1000.0);
    v.m_nSampleCount = nSteps;
}

void BM_StartAcknowledged(benchmark::State& st) {
    CQuietNotifier notifier;
    CScopedNotifier scoped(&notifier);
    auto pView = MakeView();
    CHostView& v = *pView;
    for (auto _ : st) {
        st.PauseTiming();
        FillStore(v);
        v.m_bCapturing = 0;
        v.m_nDrawState = DRAW_STOPPED;
        st.ResumeTiming();
        v.m_startExchange.m_fnAcknowledged();
    }
    v.m_bCapturing = 0;
    v.m_nDrawState = DRAW_STOPPED;
}
BENCHMARK(BM_StartAcknowledged)->Unit(benchmark::kMillisecond);

void BM_StartAcknowledgedThenFirstFrame(benchmark::State& st) {
    CQuietNotifier notifier;
    CScopedNotifier scoped(&notifier);
    auto pView = MakeView();
    CHostView& v = *pView;
    QImage image(1600, 1000, QImage::Format_RGB32);
    for (auto _ : st) {
        st.PauseTiming();
        FillStore(v);
        v.m_bCapturing = 0;
        v.m_nDrawState = DRAW_STOPPED;
        st.ResumeTiming();
        v.m_startExchange.m_fnAcknowledged();
        QPainter painter(&image);
        v.RenderView(painter, image.size(), QSize(1600, 1000));
    }
    v.m_bCapturing = 0;
    v.m_nDrawState = DRAW_STOPPED;
}
BENCHMARK(BM_StartAcknowledgedThenFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace
