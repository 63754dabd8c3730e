#include "acquisition/CaptureStep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr WORD DROP_COUNTER = 100;
constexpr WORD EDGE_DISTANCE = 573;
constexpr WORD EDGE_VELOCITY = 659;

class CRecordingSink : public ICaptureStepSink {
public:
    void BlockStored() override { ++m_nBlocks; }
    void RequestStopCapture(ECaptureStopReason eReason) override { m_aStops.push_back(eReason); }
    void Beep() override { ++m_nBeeps; }
    void PlayStimulusSound() override { ++m_nSounds; }

    int m_nBlocks = 0;
    std::vector<ECaptureStopReason> m_aStops;
    int m_nBeeps = 0;
    int m_nSounds = 0;
};

class CaptureStepTest : public ::testing::Test {
protected:
    CCaptureState m_state{20000};
    CCaptureStepState m_stepState;
    CAcquisitionContext m_context;
    CRecordingSink m_sink;
    // Channel 1 reads volts x 20, channel 4 volts x 10, the others volts.
    CCaptureStep m_step{m_state, m_stepState, m_context, m_sink, [](int ch, double v) {
                            return ch == 0 ? v * 20.0 : ch == 3 ? v * 10.0 : v;
                        }};

    /// Sets up a capture as the start command would: channels, rate, store.
    void Start(std::initializer_list<int> channels, float fRate, int nTick, int nTotal,
               bool bAutoStop = false) {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            m_state.m_abChannelOn[ch] = 0;
        for (int ch : channels)
            m_state.m_abChannelOn[ch] = 1;
        m_state.m_fSampleRate = fRate;
        m_state.m_nSamplesPerTick = nTick;
        ASSERT_TRUE(m_state.SetTotalSamples(nTotal));
        m_state.m_bAutoStop = bAutoStop ? 1 : 0;
        m_state.ClearCaptureStore(m_context);
        m_step.PrepareCapture();
        m_state.m_nSampleCount = 0;
        m_state.m_bStoreFromZero = 1;
        m_state.m_nDrawState = DRAW_RUNNING;
    }

    void Push(int ch, const std::vector<double>& values) {
        m_context.m_aChannelFifo[ch].Push(values.data(), static_cast<unsigned>(values.size()));
    }
    /// Pushes first, first + 1, ... (n values).
    void PushRamp(int ch, int nFirst, int n) {
        std::vector<double> v(n);
        for (int i = 0; i < n; ++i)
            v[i] = nFirst + i;
        Push(ch, v);
    }
    double Stored(int ch, int nStep) const { return m_state.m_aSampleStore.Sample(ch, nStep); }
    /// Runs the step until it stores nothing more; returns the blocks stored.
    int RunAll() {
        int n = 0;
        while (m_step.ProcessBlock())
            ++n;
        return n;
    }
};

TEST_F(CaptureStepTest, BlockWaitsForEveryDeviceChannel) {
    // 10 samples/s, blocks of 2, channels 1 and 3.
    Start({0, 2}, 10.0f, 2, 100);
    Push(2, {7, 8});
    EXPECT_FALSE(m_step.ProcessBlock()) << "channel 1 has nothing yet";
    Push(0, {1});
    EXPECT_FALSE(m_step.ProcessBlock());
    Push(0, {2});
    ASSERT_TRUE(m_step.ProcessBlock());
    EXPECT_EQ(Stored(0, 0), 1.0);
    EXPECT_EQ(Stored(0, 1), 2.0);
    EXPECT_EQ(Stored(2, 0), 7.0);
    EXPECT_EQ(Stored(2, 1), 8.0);
    EXPECT_EQ(m_state.m_nSampleCount.load(), 2);
    EXPECT_EQ(m_sink.m_nBlocks, 1);
    EXPECT_FALSE(m_step.ProcessBlock());
}

TEST_F(CaptureStepTest, SamplesMissingCountsTheChannelThatLacksMost) {
    // Blocks of 20, channels 1 and 3; the reader sleeps by this count.
    Start({0, 2}, 100.0f, 20, 500);
    EXPECT_EQ(m_step.SamplesMissing(), 20);
    PushRamp(2, 0, 15);
    PushRamp(0, 0, 5);
    EXPECT_EQ(m_step.SamplesMissing(), 15) << "channel 1 lacks 15, channel 3 only 5";
    PushRamp(0, 5, 18);
    EXPECT_EQ(m_step.SamplesMissing(), 5);
    PushRamp(2, 15, 5);
    EXPECT_EQ(m_step.SamplesMissing(), 0);
    ASSERT_TRUE(m_step.ProcessBlock());
    EXPECT_EQ(m_step.SamplesMissing(), 20) << "channel 3 holds none of the next block";
    // No capture running: no block is awaited.
    m_state.m_nDrawState = DRAW_STOPPED;
    EXPECT_EQ(m_step.SamplesMissing(), -1);
}

TEST_F(CaptureStepTest, NothingIsStoredWhileNoCaptureRuns) {
    Start({0}, 100.0f, 20, 500);
    m_state.m_nDrawState = DRAW_STOPPED;
    PushRamp(0, 0, 40);
    EXPECT_FALSE(m_step.ProcessBlock());
    EXPECT_EQ(m_context.m_aChannelFifo[0].Count(), 40u);
    EXPECT_EQ(m_state.m_nSampleCount.load(), 0);
}

TEST_F(CaptureStepTest, ManualStopWrapsTheStore) {
    Start({0}, 50.0f, 10, 100);
    PushRamp(0, 0, 300);
    // The ring fills with the tenth block: until then the samples begin at
    // step 0, from then on they begin behind the newest block.
    for (int nBlock = 1; nBlock <= 10; ++nBlock) {
        ASSERT_TRUE(m_step.ProcessBlock());
        EXPECT_EQ(m_state.m_bStoreFromZero.load(), nBlock < 10 ? 1 : 0) << "after block " << nBlock;
    }
    EXPECT_EQ(RunAll(), 20);
    EXPECT_EQ(m_state.m_nSampleCount.load(), 100);
    EXPECT_TRUE(m_sink.m_aStops.empty());
    // The last ten blocks (samples 200 .. 299) are held; the newest block
    // overwrote steps 90 .. 99 and the oldest sample is at step 0.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Stored(0, i), 200.0 + i) << i;
    EXPECT_EQ(m_state.m_anChannelStart[0].load(), 90);
    EXPECT_EQ(m_state.m_bStoreFromZero.load(), 0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(m_state.CaptureOrderSample(0, i), 200.0 + i) << i;
}

TEST_F(CaptureStepTest, ManualStopWrapsBlocksThatDoNotDivideTheStore) {
    Start({0}, 150.0f, 30, 100);
    PushRamp(0, 0, 150);
    EXPECT_EQ(RunAll(), 5);
    EXPECT_EQ(m_state.m_bStoreFromZero.load(), 0);
    // The newest 100 samples in capture order, across the wrap.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(m_state.CaptureOrderSample(0, i), 50.0 + i) << i;
}

struct CAutoStopCase {
    int nTick;
    int nTotal;
    int nBlocks;
};

TEST_F(CaptureStepTest, TimedCaptureStopsAtItsPlannedSample) {
    for (const CAutoStopCase c : {CAutoStopCase{10, 100, 10}, CAutoStopCase{30, 100, 4}}) {
        m_sink = CRecordingSink();
        m_context.ResetChannelFifos();
        Start({0, 1}, 50.0f, c.nTick, c.nTotal, true);
        PushRamp(0, 0, 3 * c.nTotal);
        PushRamp(1, 1000, 3 * c.nTotal);
        EXPECT_EQ(RunAll(), c.nBlocks);
        EXPECT_EQ(m_state.m_nSampleCount.load(), c.nTotal);
        ASSERT_EQ(m_sink.m_aStops.size(), 1u);
        EXPECT_EQ(m_sink.m_aStops[0], ECaptureStopReason::AutoStop);
        EXPECT_EQ(m_sink.m_nBeeps, 1);
        // Nothing of the capture was overwritten, and nothing more is stored
        // before the stop is carried out.
        for (int i = 0; i < c.nTotal; ++i)
            ASSERT_EQ(Stored(0, i), i);
        EXPECT_FALSE(m_step.ProcessBlock());
        EXPECT_EQ(m_sink.m_aStops.size(), 1u);
        EXPECT_EQ(m_context.m_aChannelFifo[1].Count(), static_cast<unsigned>(2 * c.nTotal));
    }
}

TEST_F(CaptureStepTest, ANewCaptureRunsAfterAnAutomaticStop) {
    Start({0}, 50.0f, 10, 20, true);
    PushRamp(0, 0, 30);
    EXPECT_EQ(RunAll(), 2);
    m_state.m_nDrawState = DRAW_STOPPED; // the GUI stopped the capture
    m_step.OnCaptureStopped();
    EXPECT_FALSE(m_step.ProcessBlock());
    Start({0}, 50.0f, 10, 20, true);
    PushRamp(0, 500, 10);
    EXPECT_TRUE(m_step.ProcessBlock());
    EXPECT_EQ(Stored(0, 0), 500.0);
}

TEST_F(CaptureStepTest, ZeroingMeasuresTheSecondBlockAndEnds) {
    Start({0, 1}, 500.0f, 100, 1000);
    m_state.m_abZeroOn[0] = 1;
    m_state.m_abZeroPending[0] = 1;
    m_state.m_afZeroOffset[0] = 9.0f;
    m_state.m_bZeroing = 1;
    std::vector<double> ch1(1000, 0.0);
    for (int i = 100; i < 200; ++i)
        ch1[i] = 2048.0 + (i % 2 ? 10.0 : -10.0); // mean 2048 = 2.5 V
    Push(0, ch1);
    PushRamp(1, 0, 1000);
    for (int b = 0; b < 4; ++b)
        ASSERT_TRUE(m_step.ProcessBlock());
    EXPECT_TRUE(m_sink.m_aStops.empty());
    EXPECT_FLOAT_EQ(m_state.m_afZeroOffset[0].load(), 50.0f); // 2.5 V x 20
    EXPECT_EQ(m_state.m_abZeroPending[0].load(), 0);
    ASSERT_TRUE(m_step.ProcessBlock());
    EXPECT_EQ(m_state.m_bZeroing.load(), 0);
    ASSERT_EQ(m_sink.m_aStops.size(), 1u);
    EXPECT_EQ(m_sink.m_aStops[0], ECaptureStopReason::ZeroingComplete);
    EXPECT_EQ(m_sink.m_nBeeps, 1);
}

TEST_F(CaptureStepTest, ZeroingEndsInACaptureShorterThanFiveBlocks) {
    // A timed capture of two blocks: the zeroing run still sees five blocks.
    Start({0}, 500.0f, 100, 200, true);
    m_state.m_abZeroOn[0] = 1;
    m_state.m_abZeroPending[0] = 1;
    m_state.m_bBleZeroing = 1;
    m_state.m_bZeroing = 1;
    PushRamp(0, 0, 500);
    EXPECT_EQ(RunAll(), 5);
    EXPECT_EQ(m_state.m_abZeroPending[0].load(), 0);
    EXPECT_NEAR(m_state.m_afZeroOffset[0].load(), 149.5 * 5.0 / 4096.0 * 20.0, 1e-4);
    EXPECT_EQ(m_state.m_bZeroing.load(), 0);
    EXPECT_EQ(m_state.m_bBleZeroing.load(), 0);
    ASSERT_EQ(m_sink.m_aStops.size(), 1u);
    EXPECT_EQ(m_sink.m_aStops[0], ECaptureStopReason::BleZeroingComplete);
}

TEST_F(CaptureStepTest, AnyStopEndsAZeroingRun) {
    Start({0}, 500.0f, 100, 1000);
    m_state.m_abZeroOn[0] = 1;
    m_state.m_abZeroPending[0] = 1;
    m_state.m_bZeroing = 1;
    PushRamp(0, 0, 100);
    EXPECT_TRUE(m_step.ProcessBlock());
    m_state.m_nDrawState = DRAW_STOPPED;
    m_step.OnCaptureStopped();
    EXPECT_EQ(m_state.m_bZeroing.load(), 0);
    EXPECT_EQ(m_state.m_abZeroPending[0].load(), 0);
}

TEST_F(CaptureStepTest, EqualisingOffsetsFromTheSetMean) {
    Start({0, 1, 2}, 50.0f, 10, 100);
    m_state.m_bEqualizeOn = 1;
    m_state.m_nEqualizeState = 0;
    m_state.m_abEqualizeChannel = {0, 1, 1, 0};
    Push(0, std::vector<double>(10, 4096.0));
    Push(1, std::vector<double>(10, 819.2));  // 1 V
    Push(2, std::vector<double>(10, 2457.6)); // 3 V
    ASSERT_TRUE(m_step.ProcessBlock());
    EXPECT_EQ(m_state.m_nEqualizeState.load(), 1);
    EXPECT_NEAR(m_state.m_afEqualizeReading[1].load(), 1.0, 1e-5);
    EXPECT_NEAR(m_state.m_afEqualizeOffset[1].load(), -1.0, 1e-5);
    EXPECT_NEAR(m_state.m_afEqualizeOffset[2].load(), 1.0, 1e-5);
    EXPECT_EQ(m_state.m_afEqualizeOffset[0].load(), 0.0f);
}

TEST_F(CaptureStepTest, DropCounter) {
    m_state.m_aChannelUnit[1].nSensorCode = DROP_COUNTER;
    Start({1}, 30.0f, 6, 60);
    Push(1, {3500, 3400, 100, 50, 3600, 200});
    ASSERT_TRUE(m_step.ProcessBlock());
    const double expected[] = {0, 0, 1, 1, 1, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Stored(1, i), expected[i]) << i;
    EXPECT_EQ(m_stepState.m_anDropCount[1], 2);
}

TEST_F(CaptureStepTest, EdgeVelocityAndDistance) {
    // 1000 samples/s, rising edges 50 samples apart, 0.0075 m per edge.
    m_state.m_aChannelUnit[0].nSensorCode = EDGE_VELOCITY;
    m_state.m_aChannelUnit[1].nSensorCode = EDGE_DISTANCE;
    Start({0, 1}, 1000.0f, 200, 1000);
    std::vector<double> v(200);
    for (int i = 0; i < 200; ++i)
        v[i] = (i % 50) >= 10 && (i % 50) < 20 ? 3000.0 : 100.0; // edges at 10, 60, 110, 160
    Push(0, v);
    Push(1, v);
    ASSERT_TRUE(m_step.ProcessBlock());
    EXPECT_EQ(Stored(0, 10), 0.0) << "no speed from a single edge";
    EXPECT_EQ(Stored(0, 59), 0.0);
    EXPECT_NEAR(Stored(0, 60), 0.15, 1e-6);
    EXPECT_NEAR(Stored(0, 199), 0.15, 1e-6);
    EXPECT_EQ(m_stepState.m_anEdgeCount[0], 4);
    EXPECT_EQ(Stored(1, 9), 0.0);
    EXPECT_NEAR(Stored(1, 10), 0.0075, 1e-7);
    EXPECT_NEAR(Stored(1, 199), 0.03, 1e-7);
}

TEST_F(CaptureStepTest, PulseTrain) {
    // Channel 2 carries the pulse train; channel 1 comes from the device.
    Start({0, 1}, 1000.0f, 200, 20000);
    m_stepState.m_abStimulusSound[STIMULUS_PULSE_TRAIN] = 1;
    m_stepState.m_anStimulusChannel[STIMULUS_PULSE_TRAIN] = 1;
    m_stepState.m_fStimulusTime = 0.0f;
    PushRamp(0, 0, 2200);
    std::vector<int> soundsAfterBlock;
    while (m_step.ProcessBlock())
        soundsAfterBlock.push_back(m_sink.m_nSounds);
    ASSERT_EQ(soundsAfterBlock.size(), 11u);
    // Sample 899 (block 4) and sample 1899 (block 9) start the sound.
    EXPECT_EQ(soundsAfterBlock[3], 0);
    EXPECT_EQ(soundsAfterBlock[4], 1);
    EXPECT_EQ(soundsAfterBlock[8], 1);
    EXPECT_EQ(soundsAfterBlock[9], 2);
    for (int i = 0; i < 2200; ++i) {
        const bool bHigh = (i >= 999 && i <= 1198) || (i >= 1999 && i <= 2198);
        ASSERT_EQ(Stored(1, i), bHigh ? STIMULUS_HIGH : STIMULUS_LOW) << i;
    }
}

TEST_F(CaptureStepTest, RandomPulse) {
    m_stepState.m_abStimulusSound[STIMULUS_RANDOM_PULSE] = 1;
    m_stepState.m_anStimulusChannel[STIMULUS_RANDOM_PULSE] = 3;
    m_step.SeedRandom(1234);
    Start({0, 3}, 100.0f, 20, 600);
    const double dPulse = m_stepState.m_dRandomPulseTime;
    ASSERT_GE(dPulse, 2.0);
    ASSERT_LE(dPulse, 4.0);
    PushRamp(0, 0, 600);
    EXPECT_EQ(RunAll(), 30);
    EXPECT_EQ(m_sink.m_nSounds, 1);
    for (int i = 0; i < 600; ++i) {
        const double t = i / 100.0;
        ASSERT_EQ(Stored(3, i), t > dPulse && t < dPulse + 0.2 ? STIMULUS_HIGH : STIMULUS_LOW) << i;
    }

    // The draws cover the range from 2 to 4 seconds.
    double dMin = 10.0, dMax = 0.0;
    for (int i = 0; i < 2000; ++i) {
        const double d = m_step.DrawRandomPulseTime();
        dMin = std::min(dMin, d);
        dMax = std::max(dMax, d);
    }
    EXPECT_GE(dMin, 2.0);
    EXPECT_LT(dMin, 2.05);
    EXPECT_LE(dMax, 4.0);
    EXPECT_GT(dMax, 3.95);
}

TEST_F(CaptureStepTest, SumChannelIsNotWaitedForAndHoldsTheSum) {
    Start({0, 1, 3}, 50.0f, 10, 100);
    m_state.m_bSumChannel = 1;
    m_state.m_nSumSourceA = 1;
    m_state.m_nSumSourceB = 3;
    m_state.m_nSumTarget = 0;
    PushRamp(1, 100, 10);
    PushRamp(3, 1000, 10);
    ASSERT_TRUE(m_step.ProcessBlock());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Stored(0, i), 1100.0 + 2 * i) << i;
}

TEST_F(CaptureStepTest, DewPointNeedsBothSourceChannels) {
    Start({0, 2, 3}, 50.0f, 10, 100);
    m_state.m_bWeatherSetUp = 1;
    Push(0, std::vector<double>(10, 2048.0)); // H = 2.5 V x 20 = 50
    Push(2, std::vector<double>(10, 1.0));
    Push(3, std::vector<double>(10, 2457.6)); // T = 3 V x 10 = 30
    ASSERT_TRUE(m_step.ProcessBlock());
    // (50 / 5 + (30 - 20)) x 4096 / 5; channel 4's count is taken as an integer (2457).
    const double dT = 2457 * 5.0 / 4096.0 * 10.0;
    EXPECT_NEAR(Stored(2, 0), (10.0 + dT - 20.0) * 4096.0 / 5.0, 1e-6);

    // Without channel 4 the device's values stay.
    Start({0, 2}, 50.0f, 10, 100);
    Push(0, std::vector<double>(10, 2048.0));
    Push(2, std::vector<double>(10, 5.0));
    ASSERT_TRUE(m_step.ProcessBlock());
    EXPECT_EQ(Stored(2, 0), 5.0);
}

TEST_F(CaptureStepTest, RemoteLogDownloadFillsTheStoreOnceAndEnds) {
    struct CCase {
        int nExpected;
        int nTotal;
        int nEnd;
    };
    for (const CCase c : {CCase{250, 1000, 250}, CCase{500, 300, 300}}) {
        m_sink = CRecordingSink();
        m_context.ResetChannelFifos();
        m_state.m_bRemoteLogLoading = 1;
        m_state.m_nRemoteLogSamples = c.nExpected;
        Start({0}, 10.0f, 100, c.nTotal);
        EXPECT_EQ(m_state.m_anChannelStart[0].load(), 0);
        PushRamp(0, 0, c.nExpected);
        RunAll();
        EXPECT_EQ(m_state.m_nSampleCount.load(), c.nEnd);
        for (int i = 0; i < c.nEnd; ++i)
            ASSERT_EQ(Stored(0, i), i);
        // A download never wraps, even when it fills the store.
        EXPECT_EQ(m_state.m_bStoreFromZero.load(), 1);
        for (int i = 0; i < c.nEnd; ++i)
            ASSERT_EQ(m_state.CaptureOrderSample(0, i), i);
        EXPECT_LE(m_state.m_anChannelStart[0].load(), c.nTotal);
        ASSERT_EQ(m_sink.m_aStops.size(), 1u);
        EXPECT_EQ(m_sink.m_aStops[0], ECaptureStopReason::RemoteLogComplete);
        EXPECT_EQ(m_sink.m_nBeeps, 0);
        m_state.m_nDrawState = DRAW_STOPPED;
        m_step.OnCaptureStopped();
        EXPECT_EQ(m_state.m_bRemoteLogLoading.load(), 0);
    }
}

TEST_F(CaptureStepTest, ConcurrentProducerLosesNothing) {
    // The decoder pushes in odd-sized pieces on another thread while the step
    // takes blocks; the timed capture ends with every sample in order.
    const int nTotal = 20000;
    Start({0, 3}, 32000.0f, 640, nTotal, true);
    std::thread producer([this] {
        for (int nNext = 0; nNext < 20000;) {
            const int n = std::min(37, 20000 - nNext);
            std::vector<double> v(n);
            for (int i = 0; i < n; ++i)
                v[i] = nNext + i;
            for (int ch : {0, 3}) {
                unsigned nDone = 0;
                while (nDone < static_cast<unsigned>(n))
                    nDone += m_context.m_aChannelFifo[ch].Push(v.data() + nDone, n - nDone);
            }
            nNext += n;
        }
    });
    for (long long nPolls = 0; m_sink.m_aStops.empty() && nPolls < 200000000LL; ++nPolls) {
        if (!m_step.ProcessBlock()) std::this_thread::yield();
    }
    producer.join();
    EXPECT_EQ(m_state.m_nSampleCount.load(), nTotal);
    ASSERT_EQ(m_sink.m_aStops.size(), 1u);
    for (int i = 0; i < nTotal; ++i) {
        ASSERT_EQ(Stored(0, i), i);
        ASSERT_EQ(Stored(3, i), i);
    }
}

TEST_F(CaptureStepTest, CaptureShorterThanOneBlock) {
    // One sample per hour for one second: two steps per channel, blocks of 5.
    Start({0}, 1.0f / 3600.0f, 5, 2);
    PushRamp(0, 0, 5);
    ASSERT_TRUE(m_step.ProcessBlock());
    EXPECT_EQ(m_state.m_nSampleCount.load(), 2);
    EXPECT_EQ(m_state.m_bStoreFromZero.load(), 0);
    EXPECT_EQ(m_state.CaptureOrderSample(0, 0), 3.0);
    EXPECT_EQ(m_state.CaptureOrderSample(0, 1), 4.0);
    EXPECT_EQ(Stored(0, 2), 0.0) << "nothing beyond the capture's steps";

    // Timed: the block is cut to the two samples the capture keeps.
    Start({0}, 1.0f / 3600.0f, 5, 2, true);
    PushRamp(0, 10, 5);
    ASSERT_TRUE(m_step.ProcessBlock());
    EXPECT_EQ(Stored(0, 0), 10.0);
    EXPECT_EQ(Stored(0, 1), 11.0);
    EXPECT_EQ(m_sink.m_aStops.back(), ECaptureStopReason::AutoStop);
}

} // namespace

TEST_F(CaptureStepTest, TheStepWorksWithTheSensorsTheCaptureStartedWith) {
    // Channel 2 counts drops. The GUI edits its channel record while the
    // capture runs (another thread, as a late sensor report would); every
    // block is still counted as the capture started.
    m_state.m_aChannelUnit[1].nSensorCode = DROP_COUNTER;
    Start({1}, 30.0f, 6, 6000);
    constexpr int BLOCKS = 400;
    std::atomic<bool> bDone{false};
    std::thread gui([&] {
        for (int i = 0; !bDone; ++i) {
            m_state.m_aChannelUnit[1].nSensorCode = i % 2 ? 1 : DROP_COUNTER;
            std::this_thread::yield();
        }
    });
    for (int nBlock = 0; nBlock < BLOCKS; ++nBlock) {
        // Two drops a block: high, low, high, low, high, high.
        Push(1, {3500, 100, 3600, 50, 3400, 3300});
        while (!m_step.ProcessBlock())
            std::this_thread::yield();
    }
    bDone = true;
    gui.join();
    EXPECT_EQ(m_stepState.m_anDropCount[1], 2 * BLOCKS);
    EXPECT_EQ(Stored(1, 6 * BLOCKS - 1), 2.0 * BLOCKS);
}

TEST_F(CaptureStepTest, ClearingTheStoreNeverMeetsAHalfStoredBlock) {
    // The reader stores blocks (each of one value) while the GUI clears the
    // store again and again: every block's steps end up either all cleared
    // or all of their block's value, never a mix.
    constexpr int TICK = 256, TOTAL = 64 * TICK, BLOCKS = 3000;
    Start({0, 2}, 2560.0f, TICK, TOTAL);
    std::atomic<bool> bDone{false};
    std::thread reader([&] {
        std::vector<double> block(TICK);
        for (int nBlock = 1; nBlock <= BLOCKS; ++nBlock) {
            std::fill(block.begin(), block.end(), static_cast<double>(nBlock));
            for (int ch : {0, 2})
                m_context.m_aChannelFifo[ch].Push(block.data(), TICK);
            // A block cleared out of the ring buffers is not waited for.
            for (int nTry = 0; nTry < 1000 && !m_step.ProcessBlock(); ++nTry)
                std::this_thread::yield();
        }
        bDone = true;
    });
    int nClears = 0;
    while (!bDone) {
        m_state.ClearCaptureStore(m_context);
        ++nClears;
        std::this_thread::yield();
    }
    reader.join();
    EXPECT_GT(nClears, 0);
    for (int ch : {0, 2}) {
        for (int nBlock = 0; nBlock < TOTAL / TICK; ++nBlock) {
            const double dFirst = Stored(ch, nBlock * TICK);
            for (int i = 1; i < TICK; ++i)
                ASSERT_EQ(Stored(ch, nBlock * TICK + i), dFirst) << "channel " << ch << " block " << nBlock;
        }
    }
}

// The end of a capture the step did not end itself (Stop, a lost link): the
// samples short of a block still go to the store, in capture order, and a
// wrapped store still ends with the newest one.
TEST_F(CaptureStepTest, TheLastPartFilledBlockIsStoredAtTheEnd) {
    struct CCase {
        const char* pszName;
        int nTotal;
        int nPushed; // per channel, channels 1 and 3
    };
    const CCase cases[] = {{"fills from step 0", 1000, 53}, {"wrapped", 100, 257}, {"whole blocks", 1000, 60}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        Start({0, 2}, 100.0f, 20, c.nTotal);
        PushRamp(0, 0, c.nPushed);
        PushRamp(2, 1000, c.nPushed);
        RunAll();
        EXPECT_EQ(m_step.StoreLastSamples(), c.nPushed % 20);
        const int nHeld = std::min(c.nPushed, c.nTotal);
        ASSERT_EQ(m_state.m_nSampleCount, nHeld);
        for (int i = 0; i < nHeld; ++i) {
            ASSERT_EQ(Stored(0, m_state.CaptureOrderStep(0, i)), c.nPushed - nHeld + i) << "sample " << i;
            ASSERT_EQ(Stored(2, m_state.CaptureOrderStep(2, i)), 1000 + c.nPushed - nHeld + i) << "sample " << i;
        }
        EXPECT_EQ(m_step.LostSamples(), 0);
        EXPECT_EQ(m_context.m_aChannelFifo[0].Count(), 0u);
        m_state.m_nDrawState = DRAW_STOPPED;
    }
}

// A capture that ends itself at its time keeps exactly its samples.
TEST_F(CaptureStepTest, ATimedCaptureStoresNothingAfterItsEnd) {
    Start({0}, 100.0f, 20, 40, true);
    PushRamp(0, 0, 53);
    RunAll();
    ASSERT_EQ(m_state.m_nSampleCount, 40);
    EXPECT_EQ(m_step.StoreLastSamples(), 0);
    EXPECT_EQ(m_state.m_nSampleCount, 40);
    EXPECT_EQ(m_step.LostSamples(), 0);
}

// Samples that reached a ring buffer but not the store are counted: refused
// by a full buffer, or thrown away with it. Half a round at the end is not.
TEST_F(CaptureStepTest, SamplesThatNeverReachTheStoreAreCounted) {
    Start({0, 2}, 100.0f, 20, 1000);
    PushRamp(0, 0, 30);
    PushRamp(2, 0, 30);
    RunAll();
    // The buffers are emptied under the capture (10 samples each).
    m_context.m_aChannelFifo[0].Reset();
    m_context.m_aChannelFifo[2].Reset();
    PushRamp(0, 100, 5);
    PushRamp(2, 100, 4); // the interface's last round was cut short
    EXPECT_EQ(m_step.StoreLastSamples(), 4);
    EXPECT_EQ(m_state.m_nSampleCount, 24);
    EXPECT_EQ(m_step.LostSamples(), 10);

    std::vector<double> aFull(CHANNEL_FIFO_SIZE + 7, 1.0);
    Start({0}, 100.0f, 20, 1000);
    Push(0, aFull); // 7 refused
    m_context.m_aChannelFifo[0].Reset(); // and the rest thrown away
    EXPECT_EQ(m_step.StoreLastSamples(), 0);
    EXPECT_EQ(m_step.LostSamples(), static_cast<long long>(CHANNEL_FIFO_SIZE) + 7);
}
