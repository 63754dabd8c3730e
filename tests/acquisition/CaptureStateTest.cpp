/*
 * Tests CCaptureState and its CSampleStore on a small store of 5000 steps per channel, plus one
 * full-size store. The tests cover the defaults of the channel set and rate, and SetTotalSamples
 * keeping the count inside the store capacity. A refused count is reported through a notifier
 * installed for the scope of the test. The remaining tests cover clearing the store and channel
 * FIFOs, mapping capture order onto ring steps across the wrap, and copying samples into a
 * channel.
 */
#include "acquisition/AcquisitionContext.h"
#include "acquisition/CaptureState.h"
#include "platform/Notifier.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Kept small so the over-capacity cases cost little memory.
constexpr int kCapacity = 5000;

std::unique_ptr<CCaptureState> SmallState() { return std::make_unique<CCaptureState>(kCapacity); }
} // namespace

TEST(CaptureState, DefaultsOfTheChannelSetAndRate) {
    auto s = SmallState();
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        EXPECT_EQ(s->m_abChannelOn[ch], 0);
        EXPECT_EQ(s->m_strSensorName[ch], "No Sensor");
        EXPECT_EQ(s->m_strGroupName[ch], "Group1(Noverascope)");
        EXPECT_EQ(s->m_anChannelOption[ch], 2);
        EXPECT_TRUE(s->m_aChannelUnit[ch].strUnit.isEmpty());
    }
    EXPECT_EQ(s->m_nSetupSpecial1, -1);
    EXPECT_EQ(s->m_nSetupSpecial2, -1);
    EXPECT_EQ(s->m_nChannelCombo, -1);
    EXPECT_FLOAT_EQ(s->m_fSampleRate, 1000.0f);
    EXPECT_EQ(s->m_nRateCode, 1000);
    EXPECT_EQ(s->m_nDeviceRateCode, 4);
    EXPECT_EQ(s->m_nDuration, 1);
    EXPECT_EQ(s->m_nTimeIndex, 1);
    EXPECT_EQ(s->m_nTotalSamples, 1000);
    EXPECT_EQ(s->m_nSamplesPerTick, 100);
    EXPECT_EQ(s->m_nDeviceType, 2);
    EXPECT_EQ(s->m_bQueryStatusDue, 1);
    EXPECT_EQ(s->m_nSamplesPerHidFrame, 1);
    EXPECT_EQ(s->m_nDrawState, DRAW_NONE);
}

TEST(CaptureState, TotalSamplesStayInsideTheStore) {
    struct Case {
        long long nAsked;
        bool bTaken;
        int nResult;
    };
    // A refused request leaves the default of 1000 in place. A request of 0 or 1 is accepted but
    // raised to 2, and no notice is posted for it.
    const Case cases[] = {
        {1000, true, 1000}, {kCapacity, true, kCapacity}, {kCapacity + 1, false, 1000},
        {16000LL * 900, false, 1000}, {1, true, 2}, {0, true, 2},
    };
    for (const auto& c : cases) {
        auto s = SmallState();
        CRecordingNotifier rec;
        CScopedNotifier scope(&rec);
        EXPECT_EQ(s->SetTotalSamples(c.nAsked), c.bTaken) << c.nAsked;
        EXPECT_EQ(s->m_nTotalSamples, c.nResult) << c.nAsked;
        // Exactly one notice is posted per refusal, and none on success.
        EXPECT_EQ(rec.Texts().size(), c.bTaken ? 0u : 1u) << c.nAsked;
    }
}

TEST(CaptureState, RefusalMessageNamesBothCounts) {
    auto s = SmallState();
    CRecordingNotifier rec;
    CScopedNotifier scope(&rec);
    // 16,000 × 900 samples is far beyond the 5,000-step store.
    s->SetTotalSamples(14400000);
    ASSERT_EQ(rec.Texts().size(), 1u);
    // Both counts print with thousands separators.
    EXPECT_EQ(rec.Texts()[0], "The chosen sampling rate and time need 14,400,000 samples per channel, but at most "
                              "5,000 can be stored.\nPlease choose a lower sampling rate or a shorter time.");
}

TEST(CaptureState, ClearTouchesOnlyActiveChannelsAndRewindsPositions) {
    auto s = SmallState();
    auto ctx = std::make_unique<CAcquisitionContext>();
    // Clearing covers only total-samples steps, here 0 to 1999.
    s->SetTotalSamples(2000);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        for (int i = 0; i < kCapacity; ++i) s->m_aSampleStore.SetSample(ch, i, 7.0);
    s->m_abChannelOn[1] = 1;
    double d = 3.0;
    ctx->m_aChannelFifo[0].Push(&d, 1);
    ctx->m_aChannelFifo[1].Push(&d, 1);

    // Only channel 1 is on. Channel 0's store and FIFO must therefore survive the clear, while
    // channel 1's FIFO is emptied.
    s->ClearCaptureStore(*ctx);

    EXPECT_EQ(s->m_aSampleStore.Sample(1, 0), 0.0);
    EXPECT_EQ(s->m_aSampleStore.Sample(1, 1999), 0.0);
    EXPECT_EQ(s->m_aSampleStore.Sample(1, 2000), 7.0) << "only rate x time steps are cleared";
    EXPECT_EQ(s->m_aSampleStore.Sample(0, 0), 7.0) << "inactive channels are left alone";
    EXPECT_EQ(ctx->m_aChannelFifo[1].Count(), 0u);
    EXPECT_EQ(ctx->m_aChannelFifo[0].Count(), 1u);
    // Every start becomes minus the samples per tick, which is 100 by default. This holds for
    // inactive channels too.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) EXPECT_EQ(s->m_anChannelStart[ch], -100);

    // With a remote log loading, every start is 0 instead.
    s->m_bRemoteLogLoading = 1;
    s->ClearCaptureStore(*ctx);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) EXPECT_EQ(s->m_anChannelStart[ch], 0);
}

TEST(CaptureState, CaptureOrderAcrossTheWrap) {
    auto s = SmallState();
    s->SetTotalSamples(1000);
    s->m_nSamplesPerTick = 100;
    // The latest block was written at step 300: the oldest held sample is at 400.
    s->m_anChannelStart[2] = 300;
    struct Case {
        int i, nStep;
    };
    // The oldest step is start + block = 400, and index i maps to (400 + i) mod 1000. So 599 maps
    // to 999, 600 wraps to 0, and 999 maps to 399.
    for (const auto& c : {Case{0, 400}, Case{599, 999}, Case{600, 0}, Case{999, 399}})
        EXPECT_EQ(s->CaptureOrderStep(2, c.i), c.nStep) << c.i;
    // A fresh capture (start = -block) reads from step 0.
    s->m_anChannelStart[2] = -100;
    EXPECT_EQ(s->CaptureOrderStep(2, 0), 0);
    EXPECT_EQ(s->CaptureOrderStep(2, 999), 999);
    s->m_anChannelStart[2] = 900;
    // With m_bStoreFromZero set, the start is ignored and index i reads step i.
    s->m_bStoreFromZero = 1;
    EXPECT_EQ(s->CaptureOrderStep(2, 5), 5);
}

TEST(CaptureState, ResetChannelSetRestoresNames) {
    auto s = SmallState();
    s->m_abChannelOn[3] = 1;
    s->m_strSensorName[3] = "Temperature";
    s->m_strGroupName[3] = "Group7";
    s->m_anSensorGroup[3] = 6;
    s->m_abChannelRange[3] = 0x81;
    s->m_anSensorIndex[3] = 12;
    // The reset clears the flag, the group, the range and the index, and restores both default
    // names.
    s->ResetChannelSet();
    EXPECT_EQ(s->m_abChannelOn[3], 0);
    EXPECT_EQ(s->m_strSensorName[3], "No Sensor");
    EXPECT_EQ(s->m_strGroupName[3], "Group1(Noverascope)");
    EXPECT_EQ(s->m_anSensorGroup[3], 0);
    EXPECT_EQ(s->m_abChannelRange[3], 0);
    EXPECT_EQ(s->m_anSensorIndex[3], 0);
}

TEST(SampleStore, FullSizeStoreIsLazyAndWritableAtItsEnds) {
    // The program's store: 4 x 12,000,000 steps of 16 bytes, committed only where written.
    auto store = std::make_unique<CSampleStore>();
    // Each of the 4 channels holds 12,000,000 steps.
    EXPECT_EQ(store->Capacity(), 12000000);
    store->SetSample(3, 11999999, 4095.0);
    store->SetSample(0, 0, 1.0);
    EXPECT_EQ(store->Sample(3, 11999999), 4095.0);
    // A step never written reads 0.0 in both halves.
    EXPECT_EQ(store->Sample(2, 11999999), 0.0);
    EXPECT_EQ(store->Channel(3)[11999999].nReserved, 0u);
}

TEST(SampleStore, CopySamplesToStoreFillsSampleHalves) {
    CSampleStore store(16);
    const double src[7] = {1, 2, 3, 4, 5, 6, 7};
    // The reserved half of step 7 is marked so the test can show the copy leaves it alone.
    store.Channel(1)[7].nReserved = 42;
    // Only the sample halves of the first 7 steps are written. Step 7 and the other channels keep
    // what they held.
    CopySamplesToStore(store.ChannelStore(1), src, 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(store.Sample(1, i), src[i]);
    EXPECT_EQ(store.Sample(1, 7), 0.0);
    EXPECT_EQ(store.Channel(1)[7].nReserved, 42u);
    EXPECT_EQ(store.Sample(0, 0), 0.0);
}
