// Mutated frame streams: random bit flips, truncations, insertions and random
// LEN/CMD bytes, fed in random pieces. The parser must always return having
// consumed every byte, never overfill a ring buffer, finish any frame within
// the longest frame a LEN byte can describe, and then parse a valid frame.
// Run under the sanitizers, this also proves no read or write out of bounds.
#include "acquisition/AcquisitionContext.h"
#include "acquisition/CaptureState.h"
#include "acquisition/ChannelDecoder.h"
#include "acquisition/Frame.h"
#include "acquisition/FrameParser.h"
#include "platform/Notifier.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {
using Bytes = std::vector<BYTE>;

class CRandomSink : public IFrameParserSink {
public:
    explicit CRandomSink(std::mt19937& rng) : m_rng(rng) {}
    int SensorIdFromVoltage(int) override {
        static const int VALUES[] = {-1, 0, 0x0105, 0x0FFF, 0x7FFFFFFF, -5, 0x1E63, 0xF00};
        return VALUES[m_rng() % 8];
    }
    void OnIdentityReplyEnd() override { ++m_nEnds; }
    std::mt19937& m_rng;
    int m_nEnds = 0;
};

Bytes ValidStream(std::mt19937& rng) {
    Bytes s;
    const int nFrames = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < nFrames; ++i) {
        switch (rng() % 8) {
        case 0: { // channel data
            const int nLen = static_cast<int>(rng() % 40);
            s.insert(s.end(), {0xAA, static_cast<BYTE>(nLen), REPLY_CHANNEL_DATA});
            for (int k = 0; k < 2 * (nLen + 1); ++k)
                s.push_back(static_cast<BYTE>(rng()));
            s.push_back(0x55);
            break;
        }
        case 1: { // data block
            const int nLen = 2 + 2 * static_cast<int>(rng() % 20);
            s.insert(s.end(), {0xAA, static_cast<BYTE>(nLen), REPLY_DATA_BLOCK});
            for (int k = 0; k < nLen - 2; ++k)
                s.push_back(static_cast<BYTE>(rng()));
            s.push_back(0x55);
            break;
        }
        case 2: { // sensor ids
            s.insert(s.end(), {0xAA, 25, REPLY_SENSOR_IDS});
            for (int k = 0; k < 24; ++k)
                s.push_back(static_cast<BYTE>(rng() % 40));
            s.push_back(0x55);
            break;
        }
        case 3:
            s.insert(s.end(), {0xAA, 0x03, REPLY_SINGLE_SENSOR_ID, static_cast<BYTE>(rng() % 30),
                               static_cast<BYTE>(rng()), 0x55});
            break;
        case 4:
            s.insert(s.end(), {0xAA, 0x02, REPLY_SETUP_ACK, 0x00, 0x55});
            break;
        case 5:
            s.insert(s.end(), {0xAA, 0x02, REPLY_BATTERY_LOW, 0x00, 0x55});
            break;
        case 6:
            s.insert(s.end(), {0xAA, 0x01, static_cast<BYTE>(2 + rng() % 3), 0x55});
            break;
        default:
            s.push_back(static_cast<BYTE>(rng())); // stray byte
            break;
        }
    }
    return s;
}

void Mutate(Bytes& s, std::mt19937& rng) {
    const int nMutations = 1 + static_cast<int>(rng() % 4);
    for (int m = 0; m < nMutations && !s.empty(); ++m) {
        const std::size_t nPos = rng() % s.size();
        switch (rng() % 6) {
        case 0:
            s[nPos] ^= static_cast<BYTE>(1u << (rng() % 8));
            break;
        case 1:
            s.resize(nPos); // truncated: the port vanished mid-frame
            break;
        case 2: {
            const int n = 1 + static_cast<int>(rng() % 8);
            for (int i = 0; i < n; ++i)
                s.insert(s.begin() + nPos, static_cast<BYTE>(rng()));
            break;
        }
        case 3: // random LEN after a sync byte
            if (s[nPos] == 0xAA && nPos + 1 < s.size())
                s[nPos + 1] = static_cast<BYTE>(rng());
            else
                s[nPos] = static_cast<BYTE>(rng());
            break;
        case 4: // random CMD after a sync byte
            if (s[nPos] == 0xAA && nPos + 2 < s.size())
                s[nPos + 2] = static_cast<BYTE>(rng());
            else
                s[nPos] = 0xAA;
            break;
        default:
            s.erase(s.begin() + nPos);
            break;
        }
    }
}

TEST(ParserMutation, HundredThousandMutatedStreams) {
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    std::mt19937 rng(20261214u);
    CCaptureState state(64);
    CAcquisitionContext context;
    CChannelDecoder decoder;
    CRandomSink sink(rng);
    CFrameParser parser(state, decoder, &sink);

    // A data frame longer than any that LEN can describe, plus its end byte.
    const Bytes filler(2 * 256 + 8, 0x00);
    const Bytes ack = {0xAA, 0x02, REPLY_SETUP_ACK, 0x00, 0x55};
    static const int CODES[] = {1, 60, 53, 80, 83, 573, 606, 607, 659, 684, 11};

    const int INPUTS = 100000;
    for (int nInput = 0; nInput < INPUTS; ++nInput) {
        if (nInput % 64 == 0) {
            // A new channel set-up now and then, as between captures.
            std::array<bool, 4> abActive{};
            for (int ch = 0; ch < 4; ++ch) {
                const int nCode = CODES[rng() % 11];
                abActive[ch] = decoder.SetChannelSensor(ch, nCode, (rng() & 3) == 0);
                decoder.m_anDigitalChannelId[ch] = static_cast<int>(rng() % 6) - 1;
            }
            decoder.m_nDigitalInputs = static_cast<int>(rng() % 6) - 1;
            decoder.m_nInputMode = static_cast<int>(rng() % 8);
            decoder.m_bSumChannel = rng() & 1;
            decoder.m_nSumTarget = static_cast<int>(rng() % 4);
            decoder.SetSampleRate((rng() & 1) ? 1000.0 : 32000.0, 60.0);
            decoder.PrepareCapture(static_cast<int>(rng() % 4), abActive, context.m_apChannelFifo);
            parser.SetLinkMode(static_cast<int>(rng() % 3));
            state.m_bLinkOpen = rng() & 1;
            state.m_bRfcommLink = (rng() % 4) == 0;
            state.m_nSamplesPerHidFrame = static_cast<int>(rng() % 40) - 5;
            state.m_nUvfUploadState = rng() & 1;
            context.ResetChannelFifos();
        }
        Bytes s = ValidStream(rng);
        Mutate(s, rng);
        for (std::size_t i = 0; i < s.size();) {
            const std::size_t n = std::min<std::size_t>(1 + rng() % 64, s.size() - i);
            parser.Feed(s.data() + i, n);
            ASSERT_EQ(parser.RxBuffer().m_nReadPos, parser.RxBuffer().m_nEnd);
            i += n;
        }
        for (const auto& f : context.m_aChannelFifo)
            ASSERT_LE(f.Count(), CChannelFifo::Capacity());

        // Every frame is bounded: after the longest possible frame the parser
        // waits for a sync byte, and a valid frame is understood.
        parser.Feed(filler.data(), filler.size());
        ASSERT_EQ(parser.RxState(), CFrameParser::RX_SYNC) << "input " << nInput;
        state.m_bStartAcked = 0;
        parser.Feed(ack.data(), ack.size());
        ASSERT_EQ(state.m_bStartAcked.load(), 1) << "input " << nInput;
    }

    // Finally a plain analogue capture decodes exactly.
    for (int ch = 0; ch < 4; ++ch)
        decoder.SetChannelSensor(ch, ch == 0 ? 60 : 1, false);
    decoder.m_nInputMode = 0;
    decoder.m_bSumChannel = 0;
    decoder.PrepareCapture(0, {true, false, false, false}, context.m_apChannelFifo);
    context.ResetChannelFifos();
    parser.SetLinkMode(LINK_MODE_COM);
    const Bytes data = {0xAA, 0x01, REPLY_CHANNEL_DATA, 0x1A, 0xBC, 0x00, 0x07, 0x55};
    parser.Feed(data.data(), data.size());
    double d[4];
    ASSERT_EQ(context.m_aChannelFifo[0].Pop(d, 2), 2u);
    EXPECT_EQ(d[0], 2748);
    EXPECT_EQ(d[2], 7);
    EXPECT_TRUE(notifier.Texts().empty());
}
} // namespace
