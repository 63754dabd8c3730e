// The display's costs: screen points of a full store (4 channels x
// 12,000,000 samples into 1920 columns), the live rebuild after one stored
// block at 32,000 samples/s with a 10 s window, and one paint of the whole
// view over a full store at 1920 x 1080 into an image, in graph and in meter
// mode (the graph also with the traces drawn by the painter's lines, and on
// full columns).
#include "graph/ScreenPoints.h"
#include "graph/ViewPainter.h"

#include "BenchApp.h"
#include "GraphSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

// The display's state over a store of nCapacity steps per channel.
struct CBenchDisplay : CDisplayState {
    explicit CBenchDisplay(int nCapacity) : CDisplayState(nCapacity) { FourChannelScreen(); }
};

double Signal(int ch, long long i) {
    return 2048.0 + 1800.0 * std::sin(0.001 * (ch + 1) * static_cast<double>(i)) + static_cast<double>((i * 7919) % 61);
}

void BM_CalcScreenPointsFullStore(benchmark::State& st) {
    const int nSamples = CSampleStore::DEFAULT_CAPACITY;
    CBenchDisplay d(nSamples);
    d.cap.m_fSampleRate = 20000.0f;
    d.cap.m_nDuration = 600;
    d.cap.m_nTotalSamples = nSamples;
    d.cap.m_nSamplesPerTick = 4000;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        for (int i = 0; i < nSamples; ++i) d.cap.m_aSampleStore.SetSample(ch, i, Signal(ch, i));
    d.cap.m_nSampleCount = nSamples;
    d.cap.m_bStoreFromZero = 1;
    d.cap.m_nDrawState = DRAW_STOPPED;
    d.set.m_adXMin.fill(0.0);
    d.set.m_adXMax.fill(600000.0);
    d.gr->m_nXPointCount = 1920;
    // The envelopes are kept as blocks are stored; a file load builds them once.
    d.pipe.InvalidateStore();
    d.pipe.CalcScreenPoints();
    for (auto _ : st) {
        d.pipe.CalcScreenPoints();
        benchmark::DoNotOptimize(d.gr->m_aPlotPoints[0][100]);
    }
}
BENCHMARK(BM_CalcScreenPointsFullStore)->Unit(benchmark::kMillisecond);

void BM_EnvelopeBuildFullStore(benchmark::State& st) {
    const int nSamples = CSampleStore::DEFAULT_CAPACITY;
    CSampleStore store(nSamples);
    for (int i = 0; i < nSamples; ++i) store.SetSample(0, i, Signal(0, i));
    CRangeEnvelope env;
    for (auto _ : st) {
        env.Build(store.Channel(0), nSamples);
        benchmark::DoNotOptimize(env.Length());
    }
}
BENCHMARK(BM_EnvelopeBuildFullStore)->Unit(benchmark::kMillisecond);

void BM_LiveRebuildAfterOneBlock(benchmark::State& st) {
    const int nTotal = 320000, nTick = 6400;
    CBenchDisplay d(nTotal);
    d.cap.m_fSampleRate = 32000.0f;
    d.cap.m_nDuration = 10;
    d.cap.m_nTotalSamples = nTotal;
    d.cap.m_nSamplesPerTick = nTick;
    d.cap.m_bCapturing = 1;
    d.set.m_adXMin.fill(0.0);
    d.set.m_adXMax.fill(10000.0);
    d.gr->m_nXPointCount = 1920;
    d.pipe.OnStoreCleared();
    d.cap.m_bStoreFromZero = 1;
    d.cap.m_nDrawState = DRAW_RUNNING;
    long long nBlock = 0;
    auto storeBlock = [&] {
        // As the capture step stores it: one block per channel, then the count.
        const long long nPos = (nBlock * nTick) % nTotal;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            for (int i = 0; i < nTick; ++i)
                d.cap.m_aSampleStore.SetSample(ch, static_cast<int>((nPos + i) % nTotal), Signal(ch, nBlock * nTick + i));
            d.cap.m_anChannelStart[ch] = static_cast<int>((nPos + nTick - nTick) % nTotal);
        }
        ++nBlock;
        d.cap.m_nSampleCount = static_cast<int>(std::min<long long>(nBlock * nTick, nTotal));
        d.step.m_nCaptureBlocks = static_cast<int>(nBlock);
    };
    // A full window first, so that the rebuilds below scroll a wrapped store.
    for (int k = 0; k < 60; ++k) {
        storeBlock();
        d.pipe.OnBlockStored();
    }
    for (auto _ : st) {
        st.PauseTiming();
        storeBlock();
        st.ResumeTiming();
        d.pipe.OnBlockStored();
        benchmark::DoNotOptimize(d.gr->m_aPlotPoints[0][100]);
    }
}
BENCHMARK(BM_LiveRebuildAfterOneBlock)->Unit(benchmark::kMicrosecond);

// Noise over the whole range: every column of every channel is full.
double Noise(int ch, long long i) {
    std::uint64_t u = static_cast<std::uint64_t>(i) * 6364136223846793005ULL +
                      static_cast<std::uint64_t>(ch) * 1442695040888963407ULL;
    u ^= u >> 29;
    return static_cast<double>(u % 4096);
}

// The paints show a full store as the program holds it after a capture or a
// file load: 4 channels x 12,000,000 samples (20,000 samples/s for 600 s),
// with the envelopes the display keeps over it. The smoke run of the test
// suite (NOVERASCOPE_BENCH_SMOKE set) paints a small store instead. Either
// way the signal's whole run spans 2,000,000 of its steps, so the picture is
// the same.
void PaintBench(benchmark::State& st, bool bMeter, bool bSpans = true,
                double (*fnSignal)(int, long long) = Signal) {
    GuiApp();
    const bool bSmoke = std::getenv("NOVERASCOPE_BENCH_SMOKE") != nullptr;
    const int nTotal = bSmoke ? 100000 : CSampleStore::DEFAULT_CAPACITY;
    const int nRate = 20000;
    CBenchDisplay d(nTotal);
    d.cap.m_fSampleRate = static_cast<float>(nRate);
    d.cap.m_nDuration = (nTotal + nRate - 1) / nRate;
    d.cap.m_nTotalSamples = nTotal;
    d.cap.m_nSamplesPerTick = nRate / 5;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        for (int i = 0; i < nTotal; ++i)
            d.cap.m_aSampleStore.SetSample(ch, i, fnSignal(ch, static_cast<long long>(i) * 2000000 / nTotal));
    d.cap.m_nSampleCount = nTotal;
    d.cap.m_bStoreFromZero = 1;
    d.cap.m_nDrawState = DRAW_STOPPED;
    d.cap.m_clrLinkIndicator = RGB(16, 192, 16);
    d.gr->m_nBatteryLevel = 3;
    d.set.m_bMeterMode = bMeter ? 1 : 0;
    d.set.m_bGraphMode = bMeter ? 0 : 1;
    // The envelopes are built over the whole store, as after a file load.
    d.pipe.InvalidateStore();
    d.pipe.Rebuild();
    CViewPainter painter(d.cap, d.set, *d.gr, &d.owner);
    painter.m_bTraceSpans = bSpans;
    painter.m_fnLayoutReady = [&] {
        d.pipe.CalcScreenPoints();
        d.pipe.BuildTimeArrays();
        d.pipe.SetupGraphSeries();
    };
    QImage image(1920, 1080, QImage::Format_RGB32);
    CPaintInput input;
    input.sizeClient = QSize(1920, 1080);
    for (auto _ : st) {
        QPainter p(&image);
        painter.Paint(p, input);
        // Painting keeps the last layout; only the first paint rebuilds points.
        painter.m_fnLayoutReady = nullptr;
    }
}

void BM_PaintGraphMode(benchmark::State& st) { PaintBench(st, false); }
void BM_PaintMeterMode(benchmark::State& st) { PaintBench(st, true); }
// The same paints with every trace drawn by the painter's lines, and on
// noise that fills every column.
void BM_PaintGraphModePainterLines(benchmark::State& st) { PaintBench(st, false, false); }
void BM_PaintGraphModeFullColumns(benchmark::State& st) { PaintBench(st, false, true, Noise); }
void BM_PaintGraphModeFullColumnsPainterLines(benchmark::State& st) { PaintBench(st, false, false, Noise); }
BENCHMARK(BM_PaintGraphMode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintGraphModePainterLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintGraphModeFullColumns)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintGraphModeFullColumnsPainterLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintMeterMode)->Unit(benchmark::kMillisecond);

} // namespace
