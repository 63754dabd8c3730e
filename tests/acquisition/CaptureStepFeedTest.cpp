// A channel whose sensor the decoder never feeds (code 11) does not hold the
// capture back: the blocks of the other channels are stored, and that
// channel's block keeps what the store held.
#include "acquisition/CaptureStep.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
class CCountingSink : public ICaptureStepSink {
public:
    void BlockStored() override { ++m_nBlocks; }
    void RequestStopCapture(ECaptureStopReason) override {}
    void Beep() override {}
    void PlayStimulusSound() override {}
    int m_nBlocks = 0;
};
} // namespace

TEST(CaptureStepFeed, AChannelTheDecoderNeverFeedsDoesNotStallTheCapture) {
    CCaptureState state(1000);
    CCaptureStepState stepState;
    CAcquisitionContext context;
    CCountingSink sink;
    CCaptureStep step(state, stepState, context, sink, [](int, double v) { return v; });
    state.m_abChannelOn[0] = 1;
    state.m_abChannelOn[1] = 1;
    state.m_aChannelUnit[0].nSensorCode = 11;
    state.m_aChannelUnit[1].nSensorCode = 161;
    state.m_fSampleRate = 100.0f;
    state.m_nSamplesPerTick = 20;
    ASSERT_TRUE(state.SetTotalSamples(1000));
    state.ClearCaptureStore(context);
    step.PrepareCapture();
    state.m_bStoreFromZero = 1;
    state.m_nDrawState = DRAW_RUNNING;

    const std::vector<double> block(20, 1234.0);
    context.m_aChannelFifo[1].Push(block.data(), 20);
    EXPECT_TRUE(step.ProcessBlock());
    EXPECT_EQ(sink.m_nBlocks, 1);
    EXPECT_EQ(state.m_nSampleCount, 20);
    EXPECT_EQ(state.m_aSampleStore.Sample(1, 19), 1234.0);
    EXPECT_EQ(state.m_aSampleStore.Sample(0, 19), 0.0);
}
