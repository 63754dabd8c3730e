// The longest time the window does not answer while Frequency or Speed
// (Rotary Motion) runs on a full store (four channels of 12,000,000 samples
// at 20,000 samples/s): the command goes through the view's own command path
// (the analysis list answered), then the event loop turns until the result
// is applied; what is reported is the longest gap between two turns of the
// event loop, the command's own turn included. "gui_thread" runs the
// calculation where the command is given, as the program did before; "worker"
// as it does now, on a thread of its own while the window answers.
#include "view/HostView.h"

#include "BenchApp.h"
#include "BenchStats.h"
#include "BenchView.h"
#include "analysis/AnalysisState.h"
#include "platform/Notifier.h"
#include "view/CommandIds.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace {

struct CStorePassBench {
    CStorePassBench() {
        const int nSteps = StoreSteps();
        pView = MakeBenchView(nSteps);
        CHostView& v = *pView;
        v.resize(1600, 900);
        const float fRate = 20000.0f;
        SetFullStoreRate(v, nSteps, fRate, 4000);
        // A voltage on channel 1, an angle on channel 2.
        SetLinearChannel(v, 0, 5.0f, 1.0f);
        v.m_aChannelUnit[0].nSensorCode = 1;
        SetLinearChannel(v, 1, 360.0f, 72.0f);
        v.m_aChannelUnit[1].nSensorCode = 80;
        // Channel 1 a tone about 1 kHz with noise, channel 2 an angle turning back and forth.
        double dPhase = 0.0;
        for (int i = 0; i < nSteps; ++i) {
            dPhase += 2.0 * M_PI * (1000.0 + 5.0 * std::sin(i / 50000.0)) / fRate;
            v.m_aSampleStore.SetSample(0, i, std::round(2048.0 + 1200.0 * std::sin(dPhase)) +
                                                 static_cast<double>((static_cast<std::uint64_t>(i) * 31u) % 17));
            v.m_aSampleStore.SetSample(1, i, std::round(2048.0 + 1800.0 * std::sin(2.0 * M_PI * i / 46000.0)) +
                                                 static_cast<double>((static_cast<std::uint64_t>(i) * 7u) % 13));
        }
        v.m_nSampleCount = nSteps;
        v.m_bStoreFromZero = 1;
        v.m_nDrawState = DRAW_STOPPED;
        v.m_bDataSaved = 1;
        Reset();
    }

    /// Channels 1 and 2 shown, nothing derived, as before a calculation.
    void Reset() {
        CHostView& v = *pView;
        v.m_bDataAnalysis = 0;
        v.m_bVelocityTime = 0;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            v.m_abChannelOn[ch] = ch < 2 ? 1 : 0;
        v.m_nCurChannel = 0;
        v.m_nChannelCombo = 0;
        for (int ch = 2; ch < CHANNEL_COUNT; ++ch)
            v.m_aChannelUnit[ch].nSensorCode = 0;
        v.m_pipeline.InvalidateStore();
        v.RebuildGraph();
        QCoreApplication::processEvents();
    }

    /// The longest gap between two turns of the event loop, in seconds.
    double Run(int nAnalysis, bool bWorker) {
        CHostView& v = *pView;
        v.m_nStorePassWorkerSamples = bWorker ? CHostView::STORE_PASS_WORKER_SAMPLES : std::numeric_limits<int>::max();
        v.m_fnChooseAnalysis = [nAnalysis](int& nIndex) {
            nIndex = nAnalysis;
            return true;
        };
        using clock = std::chrono::steady_clock;
        auto tLast = clock::now();
        v.OnCommand(ID_ANALYSIS_SELECTION);
        auto tNow = clock::now();
        double dLongest = std::chrono::duration<double>(tNow - tLast).count();
        tLast = tNow;
        while (v.IsStoreBusy()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            tNow = clock::now();
            dLongest = std::max(dLongest, std::chrono::duration<double>(tNow - tLast).count());
            tLast = tNow;
        }
        return dLongest;
    }

    bool bApp = (GuiApp(), true);
    CBenchNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::unique_ptr<CHostView> pView;
};

CStorePassBench& Bench() {
    static CStorePassBench bench;
    return bench;
}

void BM_StorePassStall(benchmark::State& state, int nAnalysis, bool bWorker) {
    CStorePassBench& b = Bench();
    for (auto _ : state) {
        state.PauseTiming();
        b.Reset();
        state.ResumeTiming();
        state.SetIterationTime(b.Run(nAnalysis, bWorker));
    }
}

} // namespace

BENCHMARK_CAPTURE(BM_StorePassStall, frequency_gui_thread, ANALYSIS_INSTANTANEOUS_FREQUENCY, false)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Apply([](auto* b) { RepeatedRuns(b, 10); });
BENCHMARK_CAPTURE(BM_StorePassStall, frequency_worker, ANALYSIS_INSTANTANEOUS_FREQUENCY, true)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Apply([](auto* b) { RepeatedRuns(b, 10); });
BENCHMARK_CAPTURE(BM_StorePassStall, rotary_gui_thread, ANALYSIS_ROTARY_SPEED, false)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Apply([](auto* b) { RepeatedRuns(b, 10); });
BENCHMARK_CAPTURE(BM_StorePassStall, rotary_worker, ANALYSIS_ROTARY_SPEED, true)
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Apply([](auto* b) { RepeatedRuns(b, 10); });
