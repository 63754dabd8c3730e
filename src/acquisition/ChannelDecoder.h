#pragma once
// The channel decoder: turns the payload of the interface's data frames into
// raw counts and deals them out, round robin, to the enabled channels' ring
// buffers. It low-pass filters sensor 53, passes the pulse sensors 606 and 607
// through the special-sensor processor (which turns a pulse train into a
// rate), and decodes the one-bit samples of the photogate (digital) input
// modes.
//
// Decoding runs on whichever thread runs the frame parser; the set-up calls
// run on the GUI thread between captures. Everything the data path reads of
// the set-up is held in atomics, read without ordering on the per-sample path
// (plain loads on the machines this runs on), so a set-up call never races
// with a byte being decoded. The set-up as a whole is handed over by the two
// gates: capture start opens them with release after setting everything up,
// and the data path looks at them with acquire before it uses the set-up.
#include "acquisition/CBuffer.h"
#include "acquisition/RxBuffer.h"
#include "platform/BasicTypes.h"

#include <array>
#include <atomic>
#include <cstdint>

class CSampleStore;

/// Sensor codes the decoder treats specially.
namespace DecoderCode {
constexpr int NONE = 1;
constexpr int NO_DEVICE_SAMPLES = 11;
constexpr int LOWPASS = 53;
constexpr int PHOTOGATE = 83;
constexpr int EDGE_DISTANCE = 573;
constexpr int EDGE_RATE = 606;
constexpr int BEAT_RATE = 607;
constexpr int EDGE_VELOCITY = 659;
constexpr int EDGE_VELOCITY_2 = 684;
} // namespace DecoderCode

class CSpecialSensorProcessor {
public:
    static constexpr int WINDOW = 10;

    CSpecialSensorProcessor();

    /// Enabled flags; sample counters back to 0; code 1 for every channel that is off.
    void SetEnables(const std::array<bool, 4>& abEnabled);
    void SetChannelSensor(int ch, int nCode, bool b16Bit);
    void SetSampleRate(double dRate, double dSeconds);
    /// One raw count of a channel through its detector (606, 607); other codes
    /// pass unchanged; a disabled channel gives 0.
    double ProcessSample(int ch, double dCount);
    /// Minimum rate and time of sensors 606/607, fixed rate and time of 609
    /// and 613 to 617. Returns 1 when a constraint applied.
    int ApplyRateTimeConstraints(int ch, float& fRate, BYTE& nRateCode, int& nSeconds, BYTE& nTimeIndex);
    double ScaleValue(int ch, double dVolts) const;

    int SensorCode(int ch) const { return m_anSensorCode[ch].load(std::memory_order_relaxed); }

    // Results of the last fixed-rate constraint.
    float m_fConstraintRate = 0.0f;
    BYTE m_nConstraintRateCode = 0;
    int m_nConstraintSeconds = 0;
    BYTE m_nConstraintTimeIndex = 0;

private:
    struct CDetector {
        bool bLevel = true, bPrevLevel = true, bArmed = false, bNewValue = false;
        // Whether the time since the last rising edge is being measured; false
        // while the signal has been high since the capture started.
        bool bTimed = false;
        std::int64_t nElapsed = 0; // samples since the last edge
        double dRate = 0.0;
        std::array<int, WINDOW> anWindow{};
        std::array<int, WINDOW> anSorted{};
        int nWriteIndex = 0, nFill = 0;
        std::int64_t nSum = 0;
        float fOutput = 0.0f;
    };
    int DetectEdges(int ch, int nCount, bool bBeat);
    int WindowFilter(int ch, CDetector& d, int nValue, bool bSorted);

    // Set up on the GUI thread, read by the decoding thread.
    std::array<std::atomic<int>, 4> m_anSensorCode{1, 1, 1, 1};
    std::array<std::atomic<int>, 4> m_ab16Bit{};
    std::array<std::atomic<bool>, 4> m_abEnabled{};
    /// Counted up by the decoding thread, set back to 0 by SetEnables.
    std::array<std::atomic<int>, 4> m_anSampleCount{};
    std::atomic<double> m_dSamplePeriod{0.001};
    std::atomic<double> m_dSampleRate{1000.0};
    std::atomic<double> m_dDuration{0.0};
    // The decoding thread's own.
    std::array<CDetector, 4> m_aEdge;
    std::array<CDetector, 4> m_aBeat;
};

class CChannelDecoder {
public:
    CChannelDecoder();

    bool Is16BitSensor(int nCode) const;

    // --- Set-up (GUI thread, between captures) -----------------------------
    void SetActiveChannels(bool b1, bool b2, bool b3, bool b4);
    void SetActiveChannels(const std::array<bool, 4>& abActive);
    /// Returns the channel's enabled flag (code != 1).
    bool SetChannelSensor(int ch, int nCode, bool b16Bit);
    void SetChannelFifos(const std::array<CChannelFifo*, 4>& apFifo);
    void SetSampleRate(double dRate, double dSeconds);
    void SetChannelRange(int, double, double) {}
    int ApplySensorConstraints(int ch, float& fRate, BYTE& nRateCode, int& nSeconds, BYTE& nTimeIndex);
    double ScaleSpecialValue(int ch, double dVolts) const;
    int GetSpecialChannel() const { return 0; }
    int PostProcessStore(CSampleStore&, int) { return 0; }
    /// Sets the photogate input mode (0 analogue, 1 to 5 digital layouts).
    /// Modes without a payload layout (6 and 7: photogates with two or three
    /// analogue channels) are refused with a message; the mode then stays as
    /// it was and the caller must not start the capture.
    bool SetInputMode(int nMode);
    static bool IsInputModeSupported(int nMode) { return nMode >= 0 && nMode <= 5; }

    /// Capture start: current channel, enable flags, ring buffers, gates open.
    void PrepareCapture(int nFirstChannel, const std::array<bool, 4>& abActive,
                        const std::array<CChannelFifo*, 4>& apFifo);
    /// Capture stop: bytes still arriving are consumed without producing samples.
    void StopPassingSamples();

    /// The parser's batches (parser thread): between BeginBatch and
    /// PublishSamples the samples are staged in the ring buffers and handed to
    /// the consumer together; outside a batch each sample is handed over at once.
    void BeginBatch() { m_bBatch = true; }
    /// Hands the staged samples over; the batch goes on until EndBatch.
    void PublishSamples();
    void EndBatch() {
        PublishSamples();
        m_bBatch = false;
    }

    // --- Data path (parser thread) -----------------------------------------
    /// One payload byte of an analogue data frame. Returns 1 when a two-byte
    /// sample completed, 0 while one is pending, -1 on a decoding error (the
    /// message is shown and the pair buffer emptied).
    int DecodeAnalogByte(CRxBuffer& rx, BYTE b);
    /// One payload byte of REPLY_CHANNEL_DATA in the current input mode.
    /// Returns the counting units it completed (samples in mode 0, byte
    /// groups in mode 5, bytes otherwise), or -1 on a decoding error.
    int DecodeChannelData(CRxBuffer& rx, BYTE b);
    /// Counting units that complete a data frame of nExpected samples.
    int ChannelDataTarget(int nExpected) const;
    /// A two-byte sample of the digital modes (channel in the high nibble).
    void DecodeTwoByteSample(const BYTE* pPair);
    /// Pushes one raw count for the current channel and moves the current
    /// channel on; returns whether the channel was enabled.
    bool PushSample(int& ch, double dCount);
    /// 606 and 607 go through PushSample (returns 1); other codes return 0.
    int PushSpecialSample(int ch, double dCount);
    /// The sensor-53 low-pass filter.
    int FilterSample(int ch, int nCount);

    CSpecialSensorProcessor& Processor() { return m_processor; }
    int SensorCode(int ch) const { return m_anSensorCode[ch].load(std::memory_order_relaxed); }
    bool Enabled(int ch) const { return m_abEnabled[ch].load(std::memory_order_relaxed); }

    // State shared with the view and the parser, under the names it knows.
    std::atomic<int> m_nRxChannel{0};
    // Set by the view between captures, read by the decoder on the reader thread.
    std::atomic<int> m_nInputMode{0};
    std::array<std::atomic<int>, 4> m_anDigitalChannelId{};
    std::atomic<int> m_nDigitalInputs{0};
    /// Sets the four photogate channel numbers (1-4, 0 none) of the digital modes.
    void SetDigitalChannels(const std::array<int, 4>& anChannelId) {
        for (int i = 0; i < 4; ++i)
            m_anDigitalChannelId[i] = anChannelId[i];
    }
    /// The gates: closed (1) while no capture runs.
    std::atomic<BYTE> m_bDecoderFlag{1};
    std::atomic<BYTE> m_bDigitalSamplesOff{0};
    // Written by the Tools settings on the GUI thread, read per sample.
    std::atomic<BYTE> m_bSumChannel{0};
    std::atomic<int> m_nSumSourceA{0}, m_nSumSourceB{0};
    std::atomic<int> m_nSumTarget{0};
    std::atomic<BYTE> m_bWireless{0};
    std::atomic<BYTE> m_bSingleSensor{0};
    std::atomic<int> m_nSecondOutputChannel{-1};

private:
    bool Qualifies(int ch) const;
    void PushToFifo(int ch, double dValue);
    void EmitBit(int nDigital, bool bSet);

    // The decoding thread's own.
    bool m_bBatch = false;
    // Set up on the GUI thread, read by the decoding thread.
    std::atomic<int> m_bFilterReset{1};
    std::array<std::atomic<int>, 4> m_anSensorCode{1, 1, 1, 1};
    std::array<std::atomic<int>, 4> m_ab16Bit{};
    std::array<std::atomic<bool>, 4> m_abEnabled{};
    std::array<std::atomic<CChannelFifo*>, 4> m_apFifo{};
    std::atomic<double> m_dSamplePeriod{0.001};
    std::atomic<double> m_dDuration{0.0};
    CSpecialSensorProcessor m_processor;
    // Low-pass history (the decoding thread's own): two inputs and two
    // outputs per channel, and the phase bit that tells which slot holds the
    // older pair.
    std::array<std::array<std::int64_t, 2>, 4> m_anFilterX{};
    std::array<std::array<std::int64_t, 2>, 4> m_anFilterY{};
    std::array<int, 4> m_anFilterPhase{};
};
