// Throughput of the frame parser and the channel decoder on a recorded stream
// of four-channel data frames, in samples per second and as a multiple of the
// interface's fastest stream (32,000 samples/s).
#include "acquisition/AcquisitionContext.h"
#include "acquisition/CaptureState.h"
#include "acquisition/ChannelDecoder.h"
#include "acquisition/Frame.h"
#include "acquisition/FrameParser.h"
#include "RecordedStream.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {
constexpr double DEVICE_MAX_SAMPLES_PER_S = 32000.0;


void RunParserDecoder(benchmark::State& bench, int nSensorCode) {
    CCaptureState state(64);
    CAcquisitionContext context;
    CChannelDecoder decoder;
    CFrameParser parser(state, decoder);
    parser.SetLinkMode(LINK_MODE_COM);
    for (int ch = 0; ch < 4; ++ch)
        decoder.SetChannelSensor(ch, nSensorCode, false);
    decoder.SetSampleRate(8000.0, 60.0);
    decoder.PrepareCapture(0, {true, true, true, true}, context.m_apChannelFifo);

    const int FRAMES = 512; // 131,072 samples, 32,768 per channel
    const std::vector<BYTE> stream = RecordedStream(FRAMES);
    const double dSamplesPerPass = FRAMES * 256.0;
    for (auto _ : bench) {
        // Reads of 256 bytes, as the reader asks of the COM port.
        for (std::size_t i = 0; i < stream.size(); i += 256)
            parser.Feed(stream.data() + i, std::min<std::size_t>(256, stream.size() - i));
        benchmark::DoNotOptimize(context.m_aChannelFifo[3].Count());
        bench.PauseTiming();
        context.ResetChannelFifos();
        bench.ResumeTiming();
    }
    const double dSamples = dSamplesPerPass * static_cast<double>(bench.iterations());
    bench.counters["samples_per_s"] = benchmark::Counter(dSamples, benchmark::Counter::kIsRate);
    bench.counters["x_device_max"] =
        benchmark::Counter(dSamples / DEVICE_MAX_SAMPLES_PER_S, benchmark::Counter::kIsRate);
}

void BM_ParserDecoderFourChannels(benchmark::State& bench) {
    RunParserDecoder(bench, 60);
}
void BM_ParserDecoderFourChannelsLowPass(benchmark::State& bench) {
    RunParserDecoder(bench, DecoderCode::LOWPASS);
}
} // namespace

BENCHMARK(BM_ParserDecoderFourChannels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParserDecoderFourChannelsLowPass)->Unit(benchmark::kMillisecond);
