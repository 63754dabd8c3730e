// The whole per-sample path of a live capture, as the reader runs it: link
// reads of whatever has arrived are parsed, decoded into the ring buffers,
// and the capture step moves whole blocks into the store. Reported as
// samples per second and as a multiple of the interface's fastest stream
// (32,000 samples/s), for one channel at 32,000 samples/s and four at 8,000.
//
// Also the clearing of a 4 x 12,000,000-step store at capture start, fresh
// and after a capture filled it, with the memory resident after the clear.
#include "acquisition/AcquisitionContext.h"
#include "acquisition/CaptureState.h"
#include "acquisition/CaptureStep.h"
#include "acquisition/ChannelDecoder.h"
#include "acquisition/Frame.h"
#include "acquisition/FrameParser.h"
#include "RecordedStream.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <random>
#include <unistd.h>
#include <vector>

namespace {
constexpr double STREAM_SAMPLES_PER_S = 32000.0;
/// What one reader pass takes from the link at most.
constexpr std::size_t READ_BYTES = 16384;

class CNullSink : public ICaptureStepSink {
public:
    void BlockStored() override {}
    void RequestStopCapture(ECaptureStopReason) override {}
    void Beep() override {}
    void PlayStimulusSound() override {}
};


void BM_CapturePath(benchmark::State& bench) {
    const int nChannels = static_cast<int>(bench.range(0));
    CCaptureState state;
    CCaptureStepState stepState;
    CAcquisitionContext context;
    CNullSink sink;
    CChannelDecoder decoder;
    CFrameParser parser(state, decoder);
    CCaptureStep step(state, stepState, context, sink, [](int, double v) { return v; });
    parser.SetLinkMode(LINK_MODE_COM);

    const float fRate = static_cast<float>(STREAM_SAMPLES_PER_S / nChannels);
    std::array<bool, 4> abActive{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        abActive[ch] = ch < nChannels;
        state.m_abChannelOn[ch] = abActive[ch] ? 1 : 0;
        decoder.SetChannelSensor(ch, abActive[ch] ? 60 : 1, false);
    }
    decoder.SetSampleRate(fRate, 600.0);
    state.m_fSampleRate = fRate;
    state.m_nSamplesPerTick = static_cast<int>(fRate * 0.2f);
    state.SetTotalSamples(static_cast<long long>(fRate) * 60);
    state.m_bAutoStop = 0;
    state.ClearCaptureStore(context);
    step.PrepareCapture();
    decoder.PrepareCapture(0, abActive, context.m_apChannelFifo);
    state.m_nSampleCount = 0;
    state.m_bStoreFromZero = 1;
    state.m_nDrawState = DRAW_RUNNING;

    const int FRAMES = 1250; // 320,000 samples: ten seconds of the stream
    const std::vector<BYTE> stream = RecordedStream(FRAMES);
    for (auto _ : bench) {
        for (std::size_t i = 0; i < stream.size(); i += READ_BYTES) {
            parser.Feed(stream.data() + i, std::min(READ_BYTES, stream.size() - i));
            while (step.ProcessBlock()) {
            }
        }
    }
    const double dSamples = FRAMES * 256.0 * static_cast<double>(bench.iterations());
    bench.counters["samples_per_s"] = benchmark::Counter(dSamples, benchmark::Counter::kIsRate);
    bench.counters["x_stream"] = benchmark::Counter(dSamples / STREAM_SAMPLES_PER_S, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CapturePath)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

double ResidentMiB() {
    std::ifstream statm("/proc/self/statm");
    long nSize = 0, nResident = 0;
    statm >> nSize >> nResident;
    return static_cast<double>(nResident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Arg 0: the store was never written; 1: a capture filled all four channels.
void BM_ClearCaptureStore(benchmark::State& bench) {
    const bool bFilled = bench.range(0) != 0;
    auto pState = std::make_unique<CCaptureState>(CSampleStore::DEFAULT_CAPACITY);
    auto pContext = std::make_unique<CAcquisitionContext>();
    CCaptureState& state = *pState;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        state.m_abChannelOn[ch] = 1;
    state.SetTotalSamples(CSampleStore::DEFAULT_CAPACITY);
    const double dIdle = ResidentMiB();
    double dFull = dIdle;
    for (auto _ : bench) {
        if (bFilled) {
            bench.PauseTiming();
            for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
                for (int i = 0; i < CSampleStore::DEFAULT_CAPACITY; ++i)
                    state.m_aSampleStore.SetSample(ch, i, 1.0);
            dFull = ResidentMiB();
            bench.ResumeTiming();
        }
        state.ClearCaptureStore(*pContext);
        benchmark::ClobberMemory();
    }
    bench.counters["rss_idle_MiB"] = dIdle;
    bench.counters["rss_full_MiB"] = dFull;
    bench.counters["rss_after_clear_MiB"] = ResidentMiB();
}
BENCHMARK(BM_ClearCaptureStore)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
