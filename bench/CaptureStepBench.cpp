// The capture step at the highest rate: four channels at 32,000 samples/s in
// blocks of a fifth of a second, one of them timing edges.
#include "acquisition/CaptureStep.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Every callback is empty, so only the step itself is timed.
class CNullSink : public ICaptureStepSink {
public:
    void BlockStored() override {}
    void RequestStopCapture(ECaptureStopReason) override {}
    void Beep() override {}
    void PlayStimulusSound() override {}
};

void BM_CaptureStepFourChannels(benchmark::State& st) {
    CCaptureState state;
    CCaptureStepState stepState;
    CAcquisitionContext context;
    CNullSink sink;
    CCaptureStep step(state, stepState, context, sink, [](int, double v) { return v; });

    // 6400 is 32,000 samples/s × 0.2 s.
    const int nTick = 6400;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        state.m_abChannelOn[ch] = 1;
    state.m_aChannelUnit[3].nSensorCode = 659; // edge velocity
    state.m_fSampleRate = 32000.0f;
    state.m_nSamplesPerTick = nTick;
    // One minute of capture: 1,920,000 steps, which is 300 blocks of 6400.
    state.SetTotalSamples(32000LL * 60);
    state.ClearCaptureStore(context);
    step.PrepareCapture();
    state.m_nDrawState = DRAW_RUNNING;

    std::vector<double> block(nTick);
    // Runs of 40 samples alternate between 100 and 3000, a period of 80 samples, which is 400 Hz
    // at 32,000 samples/s.
    for (int i = 0; i < nTick; ++i)
        block[i] = (i / 40) % 2 ? 3000.0 : 100.0;
    for (auto _ : st) {
        // Every channel's FIFO gets the same block before each ProcessBlock call.
        for (auto& fifo : context.m_aChannelFifo)
            fifo.Push(block.data(), nTick);
        benchmark::DoNotOptimize(step.ProcessBlock());
    }
    // Each iteration counts 6400 × 4 = 25,600 samples.
    st.SetItemsProcessed(st.iterations() * nTick * CHANNEL_COUNT);
}
BENCHMARK(BM_CaptureStepFourChannels);

} // namespace
