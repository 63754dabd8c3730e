// What the window pays when the interface acknowledges a Start: the view's
// own step for a fresh capture (the store and the display made ready for
// step 0), after a previous capture had filled the store, with four channels
// at 32,000 samples/s and a full store of 12,000,000 steps; and the first
// frame painted after it at 1600 x 1000. Each should stay within one frame
// (16 ms).
//
// Every run is the first Start after a full store, as in the program: before
// it (untimed) every step of the store is written and the envelopes take the
// blocks in as the capture stored them, and the free memory of the process
// goes back to the system, as it has after a long capture. A Start that
// needs fresh memory pays its page faults here as it does in the program.
#include "view/HostView.h"

#include "BenchApp.h"
#include "BenchStats.h"
#include "BenchView.h"
#include "acquisition/RateTables.h"
#include "platform/Notifier.h"
#include "view/CommandIds.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <malloc.h>

namespace {

// A view as a capture at the highest rate leaves it: four channels on, the
// store full of a previous capture.
std::unique_ptr<CHostView> MakeView() {
    GuiApp();
    const int nSteps = StoreSteps();
    auto pView = MakeBenchView(nSteps);
    CHostView& v = *pView;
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

// A previous capture as the program leaves it: every step of the ring
// written block by block, the envelopes taking the blocks in as they were
// stored, the capture stopped. Then the process's free memory goes back to
// the system.
void FillStore(CHostView& v) {
    const int nSteps = v.m_nTotalSamples;
    const int nTick = std::max(1, v.m_nSamplesPerTick.load());
    v.m_bStoreFromZero = 1;
    v.m_nDrawState = DRAW_RUNNING;
    int nBlocks = 0;
    for (int nFrom = 0; nFrom < nSteps; nFrom += nTick) {
        const int nTo = std::min(nSteps, nFrom + nTick);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            for (int i = nFrom; i < nTo; ++i)
                v.m_aSampleStore.SetSample(ch, i, 2048.0 + 1800.0 * std::sin(0.001 * (ch + 1) * i) + (i * 7919) % 61);
        v.m_nSampleCount = nTo;
        v.m_nCaptureBlocks = ++nBlocks;
        if (nBlocks % 25 == 0) v.m_pipeline.UpdateEnvelopes();
    }
    v.m_pipeline.CalcScreenPoints();
    v.m_bCapturing = 0;
    v.m_nDrawState = DRAW_STOPPED;
    malloc_trim(0);
}

void BM_StartAcknowledged(benchmark::State& st) {
    CBenchNotifier notifier;
    CScopedNotifier scoped(&notifier);
    auto pView = MakeView();
    CHostView& v = *pView;
    for (auto _ : st) {
        st.PauseTiming();
        FillStore(v);
        st.ResumeTiming();
        v.m_startExchange.m_fnAcknowledged();
    }
    v.m_bCapturing = 0;
    v.m_nDrawState = DRAW_STOPPED;
}
BENCHMARK(BM_StartAcknowledged)->Unit(benchmark::kMillisecond)->Apply([](auto* b) { RepeatedRuns(b, 10); });

void BM_StartAcknowledgedThenFirstFrame(benchmark::State& st) {
    CBenchNotifier notifier;
    CScopedNotifier scoped(&notifier);
    auto pView = MakeView();
    CHostView& v = *pView;
    QImage image(1600, 1000, QImage::Format_RGB32);
    for (auto _ : st) {
        st.PauseTiming();
        FillStore(v);
        st.ResumeTiming();
        v.m_startExchange.m_fnAcknowledged();
        QPainter painter(&image);
        v.RenderView(painter, image.size(), QSize(1600, 1000));
    }
    v.m_bCapturing = 0;
    v.m_nDrawState = DRAW_STOPPED;
}
BENCHMARK(BM_StartAcknowledgedThenFirstFrame)->Unit(benchmark::kMillisecond)->Apply([](auto* b) {
    RepeatedRuns(b, 10);
});

} // namespace
