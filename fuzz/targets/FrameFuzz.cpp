// The bytes of the interface: the frame parser, the channel decoder behind it
// and the capture step that moves the decoded samples into the store. The
// input's first bytes set up the decoder, the link and the capture as the
// view would (any sensor codes, input modes, sum channel, link modes); the
// rest is the byte stream, handed over in reads split at points drawn from
// the input's seed, through each of the ways the program reads: the reader
// thread's receive record, the USB pipe's Feed and the Bluetooth serial
// link's queue.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "acquisition/AcquisitionContext.h"
#include "acquisition/CaptureState.h"
#include "acquisition/CaptureStep.h"
#include "acquisition/ChannelDecoder.h"
#include "acquisition/Frame.h"
#include "acquisition/FrameParser.h"
#include "bluetooth/BluetoothState.h"
#include "bluetooth/RfcommLink.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int STORE_CAPACITY = 1024;

class CFuzzParserSink : public IFrameParserSink {
public:
    int SensorIdFromVoltage(int nMilliVolts) override {
        // Anything a catalogue could answer, the nonsense included.
        static constexpr int VALUES[] = {-1, 0, 0x0105, 0x0FFF, 0x7FFFFFFF, -5, 0x1E63, 0xF00};
        return VALUES[static_cast<unsigned>(nMilliVolts) % 8];
    }
};

class CFuzzStepSink : public ICaptureStepSink {
public:
    void BlockStored() override {}
    void RequestStopCapture(ECaptureStopReason) override { m_bStopAsked = true; }
    void Beep() override {}
    void PlayStimulusSound() override {}
    bool m_bStopAsked = false;
};

// Sensor codes the decoder and the capture step treat on their own ways, and
// some plain ones.
constexpr int CODES[] = {1, 11, 53, 54, 60, 80, 83, 100, 161, 573, 606, 607, 609, 613, 659, 684};
constexpr int RATES[] = {1, 10, 50, 100, 1000, 10000, 32000, 100000};
constexpr int TOTALS[] = {2, 7, 100, 1000, STORE_CAPACITY - 1, STORE_CAPACITY};
constexpr int TICKS[] = {1, 2, 5, 20, 100, 333};

// What stays for the whole run: the ring buffers are large.
struct CShared {
    CAcquisitionContext context;
    CBluetoothState bt;
};

} // namespace

int FuzzFrame(const std::uint8_t* pData, std::size_t nSize) {
    FuzzSupport::QuietNotifier();
    static CShared* pShared = new CShared;
    CAcquisitionContext& context = pShared->context;
    CBluetoothState& bt = pShared->bt;
    context.ResetChannelFifos();
    bt.m_abRfcommQueue.clear();
    bt.m_bRfcommParsing = false;

    CFuzzInput in(pData, nSize);
    CCaptureState state(STORE_CAPACITY);
    CCaptureStepState stepState;
    CFuzzStepSink stepSink;
    CCaptureStep step(state, stepState, context, stepSink, [](int, double dVolts) { return dVolts * 10.0; });
    step.SeedRandom(1);
    auto pDecoder = std::make_unique<CChannelDecoder>();
    CChannelDecoder& decoder = *pDecoder;
    CFuzzParserSink parserSink;
    auto pParser = std::make_unique<CFrameParser>(state, decoder, &parserSink);
    CFrameParser& parser = *pParser;

    // --- The set-up, as the view makes it between captures ------------------
    const int nActiveMask = in.Byte();
    std::array<bool, 4> abActive{};
    std::array<int, 4> anDigital{};
    for (int ch = 0; ch < 4; ++ch) {
        const std::uint8_t b = in.Byte();
        const int nCode = (b & 0x80) ? in.Word() : CODES[b % std::size(CODES)];
        const bool b16Bit = (b & 0x40) != 0;
        const bool bEnabled = decoder.SetChannelSensor(ch, nCode, b16Bit);
        abActive[ch] = bEnabled && (nActiveMask & (1 << ch)) != 0;
        state.m_abChannelOn[ch] = abActive[ch] ? 1 : 0;
        state.m_aChannelUnit[ch].nSensorCode = static_cast<WORD>(nCode);
        state.m_ab16BitChannel[ch] = b16Bit ? 1 : 0;
        anDigital[ch] = in.Pick(6) - 1;
        state.m_abZeroOn[ch] = (nActiveMask >> 4) & 1;
        state.m_abZeroPending[ch] = (nActiveMask >> 5) & 1;
        state.m_abEqualizeChannel[ch] = (b >> 5) & 1;
    }
    decoder.SetDigitalChannels(anDigital);
    decoder.m_nDigitalInputs = in.Pick(6) - 1;
    if (!decoder.SetInputMode(in.Pick(8))) decoder.SetInputMode(0);
    const std::uint8_t nSum = in.Byte();
    decoder.m_bSumChannel = nSum & 1;
    decoder.m_nSumSourceA = (nSum >> 1) & 3;
    decoder.m_nSumSourceB = (nSum >> 3) & 3;
    decoder.m_nSumTarget = (nSum >> 5) & 3;
    state.m_bSumChannel = decoder.m_bSumChannel.load();
    state.m_nSumSourceA = decoder.m_nSumSourceA.load();
    state.m_nSumSourceB = decoder.m_nSumSourceB.load();
    state.m_nSumTarget = decoder.m_nSumTarget.load();
    const std::uint8_t nFlags = in.Byte();
    decoder.m_bWireless = nFlags & 1;
    decoder.m_bSingleSensor = (nFlags >> 1) & 1;
    decoder.m_nSecondOutputChannel = in.Pick(5) - 1;
    const int nRate = RATES[in.Pick(static_cast<int>(std::size(RATES)))];
    decoder.SetSampleRate(nRate, 60.0);
    state.m_fSampleRate = static_cast<float>(nRate);

    const std::uint8_t nLink = in.Byte();
    parser.SetLinkMode(nLink % 3);
    state.m_bLinkOpen = (nLink >> 2) & 1;
    const bool bRfcomm = (nLink >> 3) & 1;
    state.m_bRfcommLink = bRfcomm ? 1 : 0;
    state.m_nUvfUploadState = (nLink >> 4) & 1;
    state.m_nSamplesPerHidFrame = in.Pick(40) - 5;

    // The capture step's part: a running capture (or none), its length and
    // tick, timed stop, zeroing, equalising, a remote-log download, stimuli.
    const std::uint8_t nCapture = in.Byte();
    const bool bRunning = (nCapture & 1) == 0;
    state.m_bAutoStop = (nCapture >> 1) & 1;
    state.m_bZeroing = (nCapture >> 2) & 1;
    state.m_bBleZeroing = (nCapture >> 3) & 1;
    state.m_bEqualizeOn = (nCapture >> 4) & 1;
    state.m_bRemoteLogLoading = (nCapture >> 5) & 1;
    state.m_bWeatherSetUp = (nCapture >> 6) & 1;
    state.m_nRemoteLogSamples = in.Word();
    FUZZ_CHECK(state.SetTotalSamples(TOTALS[in.Pick(static_cast<int>(std::size(TOTALS)))]));
    state.m_nSamplesPerTick = TICKS[in.Pick(static_cast<int>(std::size(TICKS)))];
    const std::uint8_t nStimulus = in.Byte();
    stepState.m_abStimulusSound[0] = nStimulus & 1;
    stepState.m_abStimulusSound[1] = (nStimulus >> 1) & 1;
    stepState.m_anStimulusChannel[0] = (nStimulus >> 2) & 3;
    stepState.m_anStimulusChannel[1] = (nStimulus >> 4) & 3;
    state.m_fCartScale = (nStimulus & 0x40) ? 0.0f : 0.0075f;
    const std::uint32_t nSeed = in.Dword();

    // Capture start, in the view's order.
    state.ClearCaptureStore(context);
    state.m_nSampleCount = 0;
    state.m_bStoreFromZero = 1;
    step.PrepareCapture();
    int nFirst = 0;
    for (int ch = 0; ch < 4; ++ch)
        if (abActive[ch] && !(state.m_bSumChannel && state.m_nSumTarget == ch)) {
            nFirst = ch;
            break;
        }
    decoder.PrepareCapture(nFirst, abActive, context.m_apChannelFifo);
    if (bRunning) {
        state.m_bCapturing = 1;
        state.m_nDrawState = DRAW_RUNNING;
    }

    // --- The stream, in reads split at random points ----------------------------
    std::mt19937 rng(nSeed);
    const std::uint8_t* pStream = in.Rest();
    const std::size_t nStream = in.RestSize();
    for (std::size_t i = 0; i < nStream;) {
        const std::size_t n = std::min<std::size_t>(1 + rng() % 97, nStream - i);
        const unsigned nWay = rng() % 16;
        if (nWay == 0) parser.RequestReset();
        if (bRfcomm && nWay < 6) {
            FUZZ_CHECK(QueueAndParseRfcommBytes(bt, parser, pStream + i, n) == 0);
            FUZZ_CHECK(bt.m_abRfcommQueue.empty());
        } else if (nWay < 11) {
            // The reader thread: the read lands in the receive record.
            CRxBuffer& rx = parser.RxBuffer();
            std::memcpy(rx.m_abData.data(), pStream + i, n);
            rx.m_nReadPos = 0;
            rx.m_nEnd = static_cast<int>(n);
            parser.ParseReceivedBytes();
        } else {
            parser.Feed(pStream + i, n);
        }
        FUZZ_CHECK(parser.RxBuffer().m_nReadPos == parser.RxBuffer().m_nEnd);
        FUZZ_CHECK(parser.RxState() >= CFrameParser::RX_SYNC && parser.RxState() <= CFrameParser::RX_END);
        for (const auto& f : context.m_aChannelFifo)
            FUZZ_CHECK(f.Count() <= CChannelFifo::Capacity());
        // The reader's pass ends with the capture step, as often as blocks are due.
        while (step.ProcessBlock()) {
        }
        FUZZ_CHECK(state.m_nSampleCount >= 0 && state.m_nSampleCount <= state.m_nTotalSamples);
        // A channel's start lies one tick before step 0 until its first block.
        for (int ch = 0; ch < 4; ++ch)
            FUZZ_CHECK(state.m_anChannelStart[ch] >= -state.m_nSamplesPerTick &&
                       state.m_anChannelStart[ch] <= state.m_nTotalSamples);
        if (stepSink.m_bStopAsked) {
            // The GUI's stop: the capture ends, bytes still arriving are consumed.
            stepSink.m_bStopAsked = false;
            state.m_bCapturing = 0;
            state.m_nDrawState = DRAW_STOPPED;
            decoder.StopPassingSamples();
            step.OnCaptureStopped();
        }
        i += n;
    }
    // Every capture order position reads inside the store.
    for (int ch = 0; ch < 4; ++ch)
        for (int k = 0; k < state.m_nSampleCount; ++k) {
            const int nStep = state.CaptureOrderStep(ch, k);
            FUZZ_CHECK(nStep >= 0 && nStep < state.m_aSampleStore.Capacity());
        }

    // No input stalls the parser: after the longest frame a LEN byte can
    // describe it waits for a sync byte, and a valid frame is understood.
    static const std::vector<BYTE> filler(2 * 256 + 8, 0x00);
    static const std::vector<BYTE> ack = {FRAME_SYNC, 0x02, REPLY_SETUP_ACK, 0x00, FRAME_END};
    parser.Feed(filler.data(), filler.size());
    FUZZ_CHECK(parser.RxState() == CFrameParser::RX_SYNC);
    state.m_bStartAcked = 0;
    parser.Feed(ack.data(), ack.size());
    FUZZ_CHECK(state.m_bStartAcked == 1);
    return 0;
}
