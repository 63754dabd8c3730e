// The channel decoder: counts, round robin, digital modes, the low-pass
// filter, the pulse-rate detectors and the rate/time constraints.
#include "acquisition/ChannelDecoder.h"
#include "acquisition/AcquisitionContext.h"
#include "platform/Notifier.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <chrono>

#include <atomic>
#include <thread>
#include <vector>

namespace {
using Bytes = std::vector<BYTE>;

struct CDecoderFixture : ::testing::Test {
    CAcquisitionContext context;
    CChannelDecoder decoder;
    CRxBuffer rx;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};

    // Each test starts with empty channel ring buffers, so values left over from an earlier test
    // never show up in Drain.
    void SetUp() override { context.ResetChannelFifos(); }
    // Registers the four sensor codes, then starts the round robin at the first channel
    // SetChannelSensor reports active, or at 0 if none is. In these tests code 1 is what leaves a
    // channel unused. The default ab16 is all false, so every channel is 12-bit unless a test says
    // otherwise.
    void Setup(std::array<int, 4> codes, std::array<bool, 4> ab16 = {}, double dRate = 1000.0) {
        std::array<bool, 4> abActive{};
        int nFirst = -1;
        for (int ch = 0; ch < 4; ++ch) {
            abActive[ch] = decoder.SetChannelSensor(ch, codes[ch], ab16[ch]);
            if (abActive[ch] && nFirst < 0) nFirst = ch;
        }
        decoder.SetSampleRate(dRate, 60.0);
        decoder.PrepareCapture(nFirst < 0 ? 0 : nFirst, abActive, context.m_apChannelFifo);
    }
    void Analogue(const Bytes& bytes) {
        for (BYTE b : bytes)
            decoder.DecodeAnalogByte(rx, b);
    }
    // Splits a count into high byte then low byte, e.g. 0x1ABC gives 0x1A, 0xBC, which is the
    // order DecodeAnalogByte pairs them.
    void Pair(int nCount) { Analogue({static_cast<BYTE>(nCount >> 8), static_cast<BYTE>(nCount & 0xFF)}); }
    // Pops one value at a time until the buffer is empty, so the vector lists a channel's samples
    // in the order they were pushed.
    std::vector<double> Drain(int ch) {
        std::vector<double> v;
        double d[2] = {};
        while (context.m_aChannelFifo[ch].Pop(d, 1))
            v.push_back(d[0]);
        return v;
    }
};

// The same pair 0x1A, 0xBC is read two ways. On the 12-bit channel 0 the top nibble goes, leaving
// 0xABC = 2748. The 16-bit channel 1 keeps all of 0x1ABC = 6844. The two pairs alternate between
// the two active channels.
TEST_F(CDecoderFixture, TwelveAndSixteenBitCounts) {
    Setup({60, 80, 1, 1}, {false, true, false, false});
    Analogue({0x1A, 0xBC, 0x1A, 0xBC});
    EXPECT_EQ(Drain(0), std::vector<double>{2748});
    EXPECT_EQ(Drain(1), std::vector<double>{6844});
}

TEST_F(CDecoderFixture, RoundRobinOverEnabledChannels) {
    struct {
        std::array<int, 4> codes;
        BYTE bSum;
        int nSumTarget;
        std::vector<int> order; // channel of each of six pairs
    } cases[] = {
        {{60, 1, 60, 1}, 0, 0, {0, 2, 0, 2, 0, 2}},
        {{60, 60, 60, 60}, 0, 0, {0, 1, 2, 3, 0, 1}},
        {{60, 60, 60, 1}, 1, 1, {0, 2, 0, 2, 0, 2}}, // the sum target takes no device samples
        {{60, 11, 60, 60}, 0, 0, {0, 2, 3, 0, 2, 3}},
    };
    // Pair i carries the value 100 + i, so each drained value shows which pair reached which
    // channel. Channels with code 1 or 11, and the sum target, are passed over.
    for (const auto& c : cases) {
        context.ResetChannelFifos();
        decoder.m_bSumChannel = c.bSum;
        decoder.m_nSumTarget = c.nSumTarget;
        Setup(c.codes);
        std::array<std::vector<double>, 4> expected;
        for (std::size_t i = 0; i < c.order.size(); ++i) {
            Pair(static_cast<int>(100 + i));
            expected[c.order[i]].push_back(static_cast<double>(100 + i));
        }
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(Drain(ch), expected[ch]) << "channel " << ch;
    }
}

// With no channel active, PushSample returns false and leaves the channel index as it was. A whole
// pair then reaches no buffer.
TEST_F(CDecoderFixture, RoundRobinWithNoQualifyingChannelReturns) {
    Setup({1, 1, 1, 1});
    int ch = 2;
    EXPECT_FALSE(decoder.PushSample(ch, 5));
    EXPECT_EQ(ch, 2);
    Pair(5);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Drain(i).empty());
}

// With 659 on channel 0, each pair starting 0x20 is dropped and the turn stays put. So 0x0100 =
// 256 goes to channel 0 and 0x0200 = 512 to channel 2. One zero lands in the unused buffer at
// index 1.
TEST_F(CDecoderFixture, EdgeVelocityPairsAndTheSecondOutput) {
    // Channel 1 carries 659: a pair beginning 0x20 is dropped without moving on.
    Setup({659, 1, 60, 1});
    Analogue({0x20, 0x05, 0x01, 0x00, 0x20, 0x05, 0x02, 0x00});
    EXPECT_EQ(Drain(0), std::vector<double>{256});
    EXPECT_EQ(Drain(2), std::vector<double>{512});
    EXPECT_EQ(Drain(1), std::vector<double>{0}) << "second output into the free channel 2";

    // Only channel 2 carries 659: the same pair is an ordinary sample.
    context.ResetChannelFifos();
    Setup({60, 659, 1, 1});
    Analogue({0x20, 0x05, 0x20, 0x05});
    EXPECT_EQ(Drain(0), std::vector<double>{5});
    EXPECT_EQ(Drain(1), std::vector<double>{5}) << "channel 2 holds its own samples: no extra zero";
}

// Four bytes, an even count, leave the pair index at 0: the bytes are still paired after the stop,
// but no pair becomes a sample.
TEST_F(CDecoderFixture, StoppedDecoderConsumesWithoutSamples) {
    Setup({60, 1, 1, 1});
    decoder.StopPassingSamples();
    Analogue({0x01, 0x02, 0x03, 0x04});
    EXPECT_TRUE(Drain(0).empty());
    EXPECT_EQ(rx.m_nPairIndex, 0);
}

// Code 53 runs channel 0 through the low-pass filter. Each of the 3000 equal pairs still yields
// one output, and the last output is the settled value. Both a 12-bit 4095 and a 16-bit 65535
// settle at 4095.
TEST_F(CDecoderFixture, LowPassFilterSettles) {
    struct {
        int nInput;
        bool b16;
        int nSettled;
    } cases[] = {{1000, false, 1016}, {4095, false, 4095}, {0, false, 0}, {65535, true, 4095}};
    for (const auto& c : cases) {
        context.ResetChannelFifos();
        Setup({53, 1, 1, 1}, {c.b16, false, false, false});
        for (int i = 0; i < 3000; ++i)
            Pair(c.nInput);
        const auto v = Drain(0);
        ASSERT_EQ(v.size(), 3000u);
        EXPECT_EQ(v.back(), c.nSettled) << c.nInput;
    }
}

// The digital entries are 1-based channel numbers, 0 for none; in mode 1, {2,0,0,0} fills index 1.
// Each set bit comes out as 4095 and each clear bit as 0. In mode 4 the byte 0xA5 gives every
// channel two samples. In mode 5 (nOther = 1), 0xA7 0x89 puts 0x789 on channel 1, and the nibble
// 0xA fills the listed channels as 4095, 0, 4095.
TEST_F(CDecoderFixture, DigitalModes) {
    struct {
        const char* pszName;
        int nMode;
        std::array<int, 4> digital;
        int nOther;
        Bytes bytes;
        std::array<std::vector<double>, 4> expected;
    } cases[] = {
        {"mode 4", 4, {1, 2, 3, 4}, 0, {0xA5}, {{{4095, 0}, {0, 4095}, {4095, 0}, {0, 4095}}}},
        {"mode 1", 1, {2, 0, 0, 0}, 0, {0x81}, {{{}, {4095, 0, 0, 0, 0, 0, 0, 4095}, {}, {}}}},
        {"mode 2", 2, {1, 3, 0, 0}, 0, {0xC3}, {{{4095, 0, 0, 4095}, {}, {4095, 0, 0, 4095}, {}}}},
        {"mode 3",
         3,
         {1, 2, 3, 0},
         0,
         {0xFF, 0x01},
         {{{4095, 4095, 4095, 0, 0}, {4095, 4095, 4095, 0, 0}, {4095, 4095, 0, 0, 0}, {}}}},
        {"mode 5", 5, {2, 3, 4, 0}, 1, {0xA7, 0x89}, {{{0x789}, {4095}, {0}, {4095}}}},
    };
    for (const auto& c : cases) {
        context.ResetChannelFifos();
        Setup({83, 83, 83, 83});
        ASSERT_TRUE(decoder.SetInputMode(c.nMode));
        decoder.SetDigitalChannels(c.digital);
        decoder.m_nDigitalInputs = c.nOther;
        // The earlier cases feed single bytes, so the pair index is reset; otherwise a case could
        // begin on a half pair left by the one before.
        rx.m_nPairIndex = 0;
        for (BYTE b : c.bytes)
            decoder.DecodeChannelData(rx, b);
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_EQ(Drain(ch), c.expected[ch]) << c.pszName << " channel " << ch + 1;
    }
    // The gate closed at capture stop: nothing more.
    decoder.StopPassingSamples();
    decoder.SetInputMode(4);
    decoder.DecodeChannelData(rx, 0xFF);
    for (int ch = 0; ch < 4; ++ch)
        EXPECT_TRUE(Drain(ch).empty());
}

// Modes 6 and 7 are refused. Each refusal keeps the previous mode (2) and posts exactly one
// message to the recording notifier.
TEST_F(CDecoderFixture, InputModesWithoutALayoutAreRefused) {
    decoder.SetInputMode(2);
    for (int nMode : {6, 7}) {
        notifier.Clear();
        EXPECT_FALSE(decoder.SetInputMode(nMode));
        EXPECT_EQ(decoder.m_nInputMode, 2);
        ASSERT_EQ(notifier.Texts().size(), 1u);
        EXPECT_EQ(
            notifier.Texts()[0],
            "Photogates cannot be used together with two or more other sensors.\nData capture aborted.");
    }
}

// Feeds a square wave: nPeriod samples per period, high for the first half.
std::vector<double> SquareWave(CChannelDecoder& dec, CAcquisitionContext& ctx, int nHigh, int nPeriod,
                               int nSamples, int nLowSamplesFirst = 0) {
    // Each sample is pushed to channel 0 and its output popped at once, so out[i] is the
    // detector's value after sample i. The low level is 100. With nPeriod 250 the signal is high
    // for 125 samples, starting after nLowSamplesFirst low samples.
    std::vector<double> out;
    for (int i = 0; i < nSamples; ++i) {
        const bool bHigh = i >= nLowSamplesFirst && ((i - nLowSamplesFirst) % nPeriod) < nPeriod / 2;
        int ch = 0;
        dec.PushSample(ch, bHigh ? nHigh : 100);
        double d[2] = {};
        ctx.m_aChannelFifo[0].Pop(d, 1);
        out.push_back(d[0]);
    }
    return out;
}

// The rising edges fall at samples 100, 350, 600 and so on. The first edge alone gives no rate.
// The second, at 350, gives 2000 at once, and that value holds to the end.
TEST_F(CDecoderFixture, EdgeRateDetector) {
    // 1000 samples/s, rising edges every 0.25 s, starting low for 0.1 s.
    Setup({606, 1, 1, 1});
    const auto v = SquareWave(decoder, context, 3000, 250, 3000, 100);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[349], 0) << "no rate before the second edge";
    EXPECT_EQ(v[350], 2000) << "timed from the first edge";
    EXPECT_EQ(v.back(), 2000);
}

// The pulse at samples 0 to 29 has no rising edge, so timing starts at 125. The second rising
// edge, at 375, gives the first rate. The maximum check shows the part pulse never produced a
// larger value.
TEST_F(CDecoderFixture, EdgeRateOfASignalHighAtTheStartIsTimedFromItsFirstRisingEdge) {
    // 1000 samples/s: the capture starts inside a pulse (high for 30
    // samples), then rising edges every 0.25 s from sample 125 on. The part
    // pulse at the start must not give a rate of its own.
    Setup({606, 1, 1, 1});
    std::vector<double> v;
    for (int i = 0; i < 3000; ++i) {
        const bool bHigh = i < 30 || (i >= 125 && (i - 125) % 250 < 125);
        int ch = 0;
        decoder.PushSample(ch, bHigh ? 3000 : 100);
        double d[2] = {};
        context.m_aChannelFifo[0].Pop(d, 1);
        v.push_back(d[0]);
    }
    EXPECT_EQ(v[374], 0) << "no rate before the second rising edge";
    EXPECT_EQ(v[375], 2000);
    EXPECT_EQ(*std::max_element(v.begin(), v.end()), 2000);
    EXPECT_EQ(v.back(), 2000);
}

// A period of 500 samples at 1000 samples/s is 2 edges per second. Edges fall at 50, 550 and so
// on. The last one is at sample 5550. flat[9000] is sample 15000, 9.45 s after that edge, so it
// still reads 1200. The last flat sample, 16019, is 10.469 s after it and has fallen to 0.
TEST_F(CDecoderFixture, BeatRateDetector) {
    Setup({607, 1, 1, 1});
    auto v = SquareWave(decoder, context, 2000, 500, 6000, 50);
    EXPECT_EQ(v[549], 0);
    EXPECT_EQ(v[550], 1200);
    EXPECT_EQ(v.back(), 1200) << "120 beats per minute x 10";
    // No edge for more than 10 s: the output falls to 0.
    std::vector<double> flat;
    for (int i = 0; i < 10020; ++i) {
        int ch = 0;
        decoder.PushSample(ch, 100);
        double d[2] = {};
        context.m_aChannelFifo[0].Pop(d, 1);
        flat.push_back(d[0]);
    }
    EXPECT_EQ(flat[9000], 1200);
    EXPECT_EQ(flat.back(), 0);
}

// The outputs start at 99, so a 99 in the expectations means the call left that output alone.
// Codes 606, 609 and 615 rewrite rate, code, seconds and index. 607 at 4000 and 300 s returns 1
// but changes nothing. 60 returns 0 and changes nothing.
TEST_F(CDecoderFixture, RateAndTimeConstraints) {
    struct {
        int nCode;
        float fRate;
        int nSeconds;
        int nResult;
        float fRateOut;
        BYTE nCodeOut;
        int nSecondsOut;
        BYTE nIndexOut;
    } cases[] = {
        {606, 100.0f, 10, 1, 1000.0f, 4, 60, 6}, {607, 4000.0f, 300, 1, 4000.0f, 99, 300, 99},
        {609, 1000.0f, 5, 1, 10.0f, 1, 60, 6},   {615, 1.0f, 600, 1, 10.0f, 1, 60, 6},
        {60, 100.0f, 10, 0, 100.0f, 99, 10, 99},
    };
    for (const auto& c : cases) {
        Setup({c.nCode, 1, 1, 1});
        float fRate = c.fRate;
        BYTE nCode = 99, nIndex = 99;
        int nSeconds = c.nSeconds;
        EXPECT_EQ(decoder.ApplySensorConstraints(0, fRate, nCode, nSeconds, nIndex), c.nResult) << c.nCode;
        EXPECT_EQ(fRate, c.fRateOut) << c.nCode;
        EXPECT_EQ(nCode, c.nCodeOut) << c.nCode;
        EXPECT_EQ(nSeconds, c.nSecondsOut) << c.nCode;
        EXPECT_EQ(nIndex, c.nIndexOut) << c.nCode;
    }
    // Channel 0 carries code 1, so the call reports 0 even though channel 1 holds a pulse-rate
    // sensor.
    Setup({1, 606, 1, 1});
    float fRate = 1;
    BYTE n1 = 0, n2 = 0;
    int nSeconds = 1;
    EXPECT_EQ(decoder.ApplySensorConstraints(0, fRate, n1, nSeconds, n2), 0) << "disabled channel";
}

TEST_F(CDecoderFixture, SixteenBitSensorsAndScaling) {
    for (int nCode : {80, 411, 620, 648, 1024})
        EXPECT_TRUE(decoder.Is16BitSensor(nCode)) << nCode;
    for (int nCode : {1, 53, 415, 1012, 624})
        EXPECT_FALSE(decoder.Is16BitSensor(nCode)) << nCode;
    // With m_bWireless set, 415 and 1012 count as 16-bit, though the loop above found them 12-bit.
    decoder.m_bWireless = 1;
    EXPECT_TRUE(decoder.Is16BitSensor(415));
    EXPECT_TRUE(decoder.Is16BitSensor(1012));

    // Only channels 0 and 1 (606, 607) rescale their values. The plain sensor on channel 2 passes
    // 1.5 through, and the unused channel 3 gives 0.
    Setup({606, 607, 60, 1});
    EXPECT_DOUBLE_EQ(decoder.ScaleSpecialValue(0, 12.20703125), 2.0);
    EXPECT_DOUBLE_EQ(decoder.ScaleSpecialValue(1, 0.0244140625), 2.0);
    EXPECT_DOUBLE_EQ(decoder.ScaleSpecialValue(2, 1.5), 1.5);
    EXPECT_DOUBLE_EQ(decoder.ScaleSpecialValue(3, 1.5), 0.0);
}
TEST_F(CDecoderFixture, CapturesAreSetUpWhileTheReaderDecodes) {
    // The reader decodes without pause (data frames keep arriving between
    // captures and are consumed) while the GUI stops, sets up and starts
    // capture after capture with other sensors. Channel 4 is never enabled,
    // so nothing may ever reach its ring buffer.
    std::atomic<bool> bDone{false};
    // The reader loops on pair 0x01, 0x23 in batches of 64 inside BeginBatch/EndBatch, while this
    // thread reconfigures the decoder underneath it.
    std::thread reader([&] {
        CRxBuffer rxReader;
        while (!bDone) {
            decoder.BeginBatch();
            for (int i = 0; i < 64; ++i) {
                decoder.DecodeAnalogByte(rxReader, 0x01);
                decoder.DecodeAnalogByte(rxReader, 0x23);
            }
            decoder.EndBatch();
        }
    });
    const std::array<std::array<int, 4>, 4> aCodes = {{
        {60, 1, 60, 1},    // two ordinary channels
        {53, 25, 1, 1},    // the low-pass filter on channel 1
        {606, 607, 60, 1}, // the pulse-rate detectors
        {659, 1, 1, 1},    // edge velocity with its second output on channel 2
    }};
    // The 200 captures cycle through the four code sets. They vary the 16-bit flags of channels 0
    // and 2 and switch between 1000 and 100 samples/s. Index 3 is code 1 and 12-bit in every set.
    for (int nCapture = 0; nCapture < 200; ++nCapture) {
        decoder.StopPassingSamples();
        Setup(aCodes[nCapture % aCodes.size()], {nCapture % 3 == 0, false, nCapture % 5 == 0, false},
              nCapture % 2 ? 1000.0 : 100.0);
        for (int i = 0; i < 50; ++i)
            std::this_thread::yield();
    }
    // On a loaded machine the reader may not have run inside any of those
    // short captures: the last one stays open until it has passed samples
    // (bounded, so a decoder that never passes any still ends the test).
    decoder.StopPassingSamples();
    Setup(aCodes[0]);
    // Count plus Dropped counts every push, even ones a full ring buffer threw away.
    const auto tGiveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (context.m_aChannelFifo[0].Count() + context.m_aChannelFifo[0].Dropped() == 0 &&
           std::chrono::steady_clock::now() < tGiveUp)
        std::this_thread::yield();
    bDone = true;
    reader.join();
    EXPECT_GT(context.m_aChannelFifo[0].Count() + context.m_aChannelFifo[0].Dropped(), 0u);
    // No set makes index 3 active, so any value in its buffer would mean a sample went to a
    // channel that is not part of the capture.
    EXPECT_EQ(context.m_aChannelFifo[3].Count(), 0u);
    EXPECT_EQ(context.m_aChannelFifo[3].Dropped(), 0u);

    // The last set-up holds as it was made.
    context.ResetChannelFifos();
    // The reader has joined, so this check is single-threaded. Pairs alternate between channels 0
    // and 2 in the order fed.
    Setup({60, 1, 60, 1});
    Analogue({0x01, 0x23, 0x04, 0x56, 0x07, 0x89, 0x0A, 0xBC});
    EXPECT_EQ(Drain(0), (std::vector<double>{0x123, 0x789}));
    EXPECT_EQ(Drain(2), (std::vector<double>{0x456, 0xABC}));
}
} // namespace
