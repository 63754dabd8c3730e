/*
 * Turns bytes from the interface into per-channel samples in the channel FIFOs, deriving edge and
 * beat rates on the way. CChannelDecoder::DecodeChannelData picks the byte layout by input mode:
 * analog byte pairs go to the qualifying channels in turn, while the one-bit modes expand each bit
 * into a two-byte sample for a digital channel; both paths end in PushToFifo.
 * CSpecialSensorProcessor keeps its own copy of each channel's sensor code and turns edge and beat
 * rate counts into filtered rates with a hysteresis detector and a moving window. The set-up is
 * written with relaxed atomics and handed over by PrepareCapture, which configures first and opens
 * the decoder and digital gates last with release stores; StopPassingSamples closes both gates
 * again.
 */
#include "acquisition/ChannelDecoder.h"

#include "platform/Notifier.h"
#include "resources/StringTable.h"

#include <algorithm>
#include <cmath>

namespace {
bool ValidChannel(int ch) {
    return ch >= 0 && ch < 4;
}

bool IsEdgeVelocity(int nCode) {
    return nCode == DecoderCode::EDGE_VELOCITY || nCode == DecoderCode::EDGE_VELOCITY_2;
}

// The set-up as the data path reads it: no ordering of its own (the gates
// order it), so a plain load.
template <typename T> T Get(const std::atomic<T>& a) {
    return a.load(std::memory_order_relaxed);
}
template <typename T> void Put(std::atomic<T>& a, T v) {
    a.store(v, std::memory_order_relaxed);
}

// Device rate codes and time indexes the constraints use (the rate and time
// tables give 1000 samples/s code 4, 10 samples/s code 1, and 60 s index 6).
constexpr BYTE RATE_CODE_1000 = 4;
constexpr BYTE RATE_CODE_10 = 1;
constexpr BYTE TIME_INDEX_60S = 6;

// Edge detector thresholds (raw counts) with hysteresis.
constexpr int EDGE_HIGH = 2049, EDGE_LOW = 818;
// Between a low and a high threshold the detector keeps its previous level, so noise near one
// threshold does not toggle it.
constexpr int BEAT_HIGH = 1001, BEAT_LOW = 399;
} // namespace

// ---------------------------------------------------------------------------
// CSpecialSensorProcessor

CSpecialSensorProcessor::CSpecialSensorProcessor() = default;

// Zeroing each sample count makes the next ProcessSample on that channel restart its detector and
// window, since DetectEdges and WindowFilter test for count 0; a disabled channel also loses its
// sensor code.
void CSpecialSensorProcessor::SetEnables(const std::array<bool, 4>& abEnabled) {
    for (int ch = 0; ch < 4; ++ch) {
        Put(m_abEnabled[ch], abEnabled[ch]);
        Put(m_anSampleCount[ch], 0);
        if (!abEnabled[ch]) Put(m_anSensorCode[ch], static_cast<int>(DecoderCode::NONE));
    }
}

// The channel is enabled exactly when the code is not NONE; unlike SetEnables, this leaves the
// sample count as it is.
void CSpecialSensorProcessor::SetChannelSensor(int ch, int nCode, bool b16Bit) {
    if (!ValidChannel(ch)) return;
    Put(m_anSensorCode[ch], nCode);
    Put(m_ab16Bit[ch], b16Bit ? 1 : 0);
    Put(m_abEnabled[ch], nCode != DecoderCode::NONE);
}

// A non-positive rate gives period 0, and DetectEdges then sees elapsed time 0 and times no rate.
void CSpecialSensorProcessor::SetSampleRate(double dRate, double dSeconds) {
    Put(m_dSampleRate, dRate);
    Put(m_dSamplePeriod, dRate > 0.0 ? 1.0 / dRate : 0.0);
    Put(m_dDuration, dSeconds);
}

// A bad or disabled channel gives 0 and is not counted. Edge and beat rate channels return the
// detector's filtered rate, with the count clamped so the int conversion cannot overflow; other
// codes pass the count through.
double CSpecialSensorProcessor::ProcessSample(int ch, double dCount) {
    if (!ValidChannel(ch) || !Get(m_abEnabled[ch])) return 0.0;
    double dResult = dCount;
    const int nCode = Get(m_anSensorCode[ch]);
    if (nCode == DecoderCode::EDGE_RATE || nCode == DecoderCode::BEAT_RATE)
        dResult = DetectEdges(ch, static_cast<int>(std::clamp(dCount, -1.0e9, 1.0e9)),
                              nCode == DecoderCode::BEAT_RATE);
    // Only the decoding thread counts, so no read-modify-write is needed.
    Put(m_anSampleCount[ch], Get(m_anSampleCount[ch]) + 1);
    return dResult;
}

// Counts samples since the last timed rising edge and converts them to seconds. For example, at
// 1000 samples/s, edge rate rising edges 250 samples apart give 0.25 s and 500 / 0.25 = 2000; beat
// edges 1000 samples apart give 1 s, so 60 per minute, stored as 600.
int CSpecialSensorProcessor::DetectEdges(int ch, int nCount, bool bBeat) {
    CDetector& d = bBeat ? m_aBeat[ch] : m_aEdge[ch];
    // On the first sample of a capture the detector starts from a fresh state.
    if (Get(m_anSampleCount[ch]) == 0) d = CDetector();
    const double dSampleRate = Get(m_dSampleRate);

    ++d.nElapsed;
    const int nHigh = bBeat ? BEAT_HIGH : EDGE_HIGH;
    const int nLow = bBeat ? BEAT_LOW : EDGE_LOW;
    if (nCount >= nHigh)
        d.bLevel = true;
    else if (nCount <= nLow)
        d.bLevel = false;
    else
        d.bLevel = d.bPrevLevel;

    // Elapsed time from the sample count, so that whole periods come out exact.
    const double dElapsed = dSampleRate > 0.0 ? static_cast<double>(d.nElapsed) / dSampleRate : 0.0;
    if (!d.bArmed) {
        if (d.bLevel) {
            // The first high level arms the detector. After a low level it is
            // the first rising edge and the first rate is timed from here; a
            // signal that is high from the capture start is timed from its
            // first rising edge instead, so no rate comes from a part pulse.
            d.bArmed = true;
            // Before arming, nElapsed counts every sample from the first, so a value above 1 means
            // an earlier sample was not high and this is a true rising edge.
            d.bTimed = d.nElapsed > 1;
            d.bPrevLevel = true;
            d.nElapsed = 0;
        }
    } else if (!d.bPrevLevel && d.bLevel && !d.bTimed) {
        d.bTimed = true;
        d.nElapsed = 0;
    } else if (!d.bPrevLevel && d.bLevel && dElapsed > 0.0) {
        d.dRate = bBeat ? std::min(60.0 / dElapsed, 200.0) * 10.0 : 500.0 / dElapsed;
        d.nElapsed = 0;
        d.bNewValue = true;
    }
    // With no beat for more than 10 s the beat rate drops to 0; at 1000 samples/s that happens
    // from the 10001st sample on, and a zero enters the window on each such sample.
    if (bBeat && d.nElapsed > 0 && static_cast<double>(d.nElapsed) / std::max(dSampleRate, 1e-9) > 10.0) {
        d.dRate = 0.0;
        d.bNewValue = true;
    }
    d.bPrevLevel = d.bLevel;
    // The cap keeps the int conversion in range.
    const int nRate = static_cast<int>(std::min(d.dRate, 2.0e9));
    const int nResult = WindowFilter(ch, d, nRate, bBeat);
    // The flag is cleared so that the window takes each new rate once; samples in between repeat
    // the last output.
    d.bNewValue = false;
    return nResult;
}

// Feeds the window only when the detector has a new value, and otherwise returns the last output.
// A full sorted (beat) window outputs the mean of sorted positions 4 to 7; otherwise the output is
// the rounded running mean.
int CSpecialSensorProcessor::WindowFilter(int ch, CDetector& d, int nValue, bool bSorted) {
    // At capture start the window is emptied and the output is seeded with the current value.
    if (Get(m_anSampleCount[ch]) == 0) {
        d.nFill = 0;
        d.nWriteIndex = 0;
        d.nSum = 0;
        d.fOutput = static_cast<float>(nValue);
    }
    if (d.bNewValue) {
        // Once the window is full, the value about to be overwritten leaves the sum first.
        if (d.nFill == WINDOW) d.nSum -= d.anWindow[d.nWriteIndex];
        d.anWindow[d.nWriteIndex] = nValue;
        if (bSorted) {
            // Ascending copy of all ten slots, by insertion.
            for (int i = 0; i < WINDOW; ++i) {
                const int v = d.anWindow[i];
                int j = i;
                while (j > 0 && d.anSorted[j - 1] > v) {
                    d.anSorted[j] = d.anSorted[j - 1];
                    --j;
                }
                d.anSorted[j] = v;
            }
        }
        d.nWriteIndex = (d.nWriteIndex + 1) % WINDOW;
        d.nSum += nValue;
        if (d.nFill < WINDOW) ++d.nFill;
        if (bSorted && d.nFill == WINDOW) {
            const std::int64_t nMid =
                static_cast<std::int64_t>(d.anSorted[4]) + d.anSorted[5] + d.anSorted[6] + d.anSorted[7];
            // Shifting by 2 divides the four middle values by 4, for example 590 + 600 + 600 + 610
            // = 2400 gives 600.
            d.fOutput = static_cast<float>(nMid >> 2);
        } else {
            // Adding 0.5 makes the int conversion round: a sum of 25 over 10 values gives 2.5 +
            // 0.5, which is 3.
            d.fOutput = static_cast<float>(d.nSum) / static_cast<float>(d.nFill) + 0.5f;
        }
    }
    return static_cast<int>(d.fOutput);
}

// Returns 1 when the channel's sensor constrains the capture and may change the arguments, else 0.
// Edge and beat rate sensors are raised to at least 1000 samples/s and 60 s. Codes 609 and 613 to
// 617 are forced to 10 samples/s for 60 s, and these values are also kept in the m_nConstraint
// members.
int CSpecialSensorProcessor::ApplyRateTimeConstraints(int ch, float& fRate, BYTE& nRateCode, int& nSeconds,
                                                      BYTE& nTimeIndex) {
    if (!ValidChannel(ch) || !Get(m_abEnabled[ch])) return 0;
    const int nCode = Get(m_anSensorCode[ch]);
    if (nCode == DecoderCode::EDGE_RATE || nCode == DecoderCode::BEAT_RATE) {
        // The rate and its device code change together, so the two keep matching.
        if (fRate < 1000.0f) {
            fRate = 1000.0f;
            nRateCode = RATE_CODE_1000;
        }
        if (nSeconds < 60) {
            nSeconds = 60;
            nTimeIndex = TIME_INDEX_60S;
        }
        return 1;
    }
    if (nCode == 609 || (nCode >= 613 && nCode <= 617)) {
        fRate = 10.0f;
        nRateCode = RATE_CODE_10;
        nSeconds = 60;
        nTimeIndex = TIME_INDEX_60S;
        m_fConstraintRate = fRate;
        m_nConstraintRateCode = nRateCode;
        m_nConstraintSeconds = nSeconds;
        m_nConstraintTimeIndex = nTimeIndex;
        return 1;
    }
    return 0;
}

// A disabled or invalid channel gives 0. For example, a beat rate value of 12.20703125 divided by
// 0.01220703125 gives 1000.
double CSpecialSensorProcessor::ScaleValue(int ch, double dVolts) const {
    if (!ValidChannel(ch) || !Get(m_abEnabled[ch])) return 0.0;
    const int nCode = Get(m_anSensorCode[ch]);
    if (nCode == DecoderCode::EDGE_RATE) return dVolts / 6.103515625;
    if (nCode == DecoderCode::BEAT_RATE) return dVolts / 0.01220703125;
    return dVolts;
}

// ---------------------------------------------------------------------------
// CChannelDecoder

CChannelDecoder::CChannelDecoder() = default;

// The listed codes are 16-bit on every unit; 415, 581 and 1010 to 1017 are 16-bit only on wireless
// or single-sensor units.
bool CChannelDecoder::Is16BitSensor(int nCode) const {
    switch (nCode) {
    case 80:
    case 81:
    case 87:
    case 88:
    case 409:
    case 410:
    case 411:
    case 574:
    case 595:
    case 600:
    case 601:
    case 602:
    case 603:
    case 608:
    case 610:
    case 611:
    case 612:
    case 618:
    case 619:
    case 620:
    case 621:
    case 622:
    case 623:
    case 625:
    case 626:
    case 628:
    case 635:
    case 636:
    case 648:
    case 1002:
    case 1003:
    case 1004:
    case 1022:
    case 1023:
    case 1024:
        return true;
    default:
        break;
    }
    if (m_bWireless || m_bSingleSensor)
        return nCode == 415 || nCode == 581 || (nCode >= 1010 && nCode <= 1017);
    return false;
}

void CChannelDecoder::SetActiveChannels(bool b1, bool b2, bool b3, bool b4) {
    SetActiveChannels(std::array<bool, 4>{b1, b2, b3, b4});
}

// Also resets the processor's counts, and asks FilterSample to clear its history on the next
// sample. Any edge-velocity channel sends its second output to channel index 1; this method only
// ever sets that routing.
void CChannelDecoder::SetActiveChannels(const std::array<bool, 4>& abActive) {
    for (int ch = 0; ch < 4; ++ch)
        Put(m_abEnabled[ch], abActive[ch]);
    m_processor.SetEnables(abActive);
    for (int ch = 0; ch < 4; ++ch)
        if (IsEdgeVelocity(Get(m_anSensorCode[ch]))) Put(m_nSecondOutputChannel, 1);
    Put(m_bFilterReset, 1);
}

// Keeps the decoder's and the processor's copies of the set-up in step; returns whether the
// channel is now enabled.
bool CChannelDecoder::SetChannelSensor(int ch, int nCode, bool b16Bit) {
    if (!ValidChannel(ch)) return false;
    const bool bEnabled = nCode != DecoderCode::NONE;
    Put(m_anSensorCode[ch], nCode);
    Put(m_ab16Bit[ch], b16Bit ? 1 : 0);
    Put(m_abEnabled[ch], bEnabled);
    m_processor.SetChannelSensor(ch, nCode, b16Bit);
    return bEnabled;
}

void CChannelDecoder::SetChannelFifos(const std::array<CChannelFifo*, 4>& apFifo) {
    for (int ch = 0; ch < 4; ++ch)
        Put(m_apFifo[ch], apFifo[ch]);
}

// Uses period 0 for a non-positive rate, the same as the processor.
void CChannelDecoder::SetSampleRate(double dRate, double dSeconds) {
    Put(m_dSamplePeriod, dRate > 0.0 ? 1.0 / dRate : 0.0);
    Put(m_dDuration, dSeconds);
    m_processor.SetSampleRate(dRate, dSeconds);
}

// Returns 0 for an invalid or disabled channel without touching the arguments.
int CChannelDecoder::ApplySensorConstraints(int ch, float& fRate, BYTE& nRateCode, int& nSeconds,
                                            BYTE& nTimeIndex) {
    if (!ValidChannel(ch) || !Get(m_abEnabled[ch])) return 0;
    return m_processor.ApplyRateTimeConstraints(ch, fRate, nRateCode, nSeconds, nTimeIndex);
}

double CChannelDecoder::ScaleSpecialValue(int ch, double dVolts) const {
    return m_processor.ScaleValue(ch, dVolts);
}

// An unsupported mode keeps the current one and shows an error; returns false.
bool CChannelDecoder::SetInputMode(int nMode) {
    if (!IsInputModeSupported(nMode)) {
        Notifier().ShowMessage(Msg::DigitalModeUnsupported, ENotifyIcon::Error);
        return false;
    }
    m_nInputMode = nMode;
    return true;
}

void CChannelDecoder::PrepareCapture(int nFirstChannel, const std::array<bool, 4>& abActive,
                                     const std::array<CChannelFifo*, 4>& apFifo) {
    // An out-of-range first channel falls back to 0.
    m_nRxChannel.store(ValidChannel(nFirstChannel) ? nFirstChannel : 0);
    SetActiveChannels(abActive);
    SetChannelFifos(apFifo);
    // Opening the gates hands the whole set-up to the decoding thread.
    m_bDecoderFlag.store(0, std::memory_order_release);
    m_bDigitalSamplesOff.store(0, std::memory_order_release);
}

// With both gates closed, bytes are still consumed, but neither the analog nor the digital path
// pushes samples.
void CChannelDecoder::StopPassingSamples() {
    m_bDigitalSamplesOff = 1;
    m_bDecoderFlag = 1;
}

// With m_bBatch set the value goes through Stage, and PublishSamples later calls Publish on each
// FIFO; a channel without a FIFO gets nothing.
void CChannelDecoder::PushToFifo(int ch, double dValue) {
    if (!ValidChannel(ch)) return;
    CChannelFifo* pFifo = Get(m_apFifo[ch]);
    if (!pFifo) return;
    if (m_bBatch)
        pFifo->Stage(dValue);
    else
        pFifo->Push(dValue);
}

void CChannelDecoder::PublishSamples() {
    for (const auto& fifo : m_apFifo)
        if (CChannelFifo* pFifo = Get(fifo)) pFifo->Publish();
}

// A sum target is skipped while the sum channel is on, as is any channel without device samples.
bool CChannelDecoder::Qualifies(int ch) const {
    return Get(m_abEnabled[ch]) && Get(m_anSensorCode[ch]) != DecoderCode::NO_DEVICE_SAMPLES &&
           !(Get(m_bSumChannel) && ch == Get(m_nSumTarget));
}

// ch is in and out: the sample goes to ch, then ch moves to the next qualifying channel. For
// example, with channels 0 and 2 qualifying, 0 steps past 1 to 2. If no other channel qualifies,
// ch stays where it is (the fourth step reaches ch itself). Returns whether ch was enabled.
bool CChannelDecoder::PushSample(int& ch, double dCount) {
    if (!ValidChannel(ch)) ch = 0;
    const bool bEnabled = Get(m_abEnabled[ch]);
    if (bEnabled) {
        PushToFifo(ch, m_processor.ProcessSample(ch, dCount));
        // Edge-velocity sensors have a second output; it goes to its channel
        // only when that channel does not carry samples of its own.
        const int nSecond = Get(m_nSecondOutputChannel);
        if (IsEdgeVelocity(Get(m_anSensorCode[ch])) && ValidChannel(nSecond) && !Get(m_abEnabled[nSecond]))
            PushToFifo(nSecond, 0.0);
    }
    // Next channel that takes device samples; one pass at most.
    for (int i = 1; i <= 4; ++i) {
        // Masking with 3 wraps channel 3 + 1 back to 0.
        const int nNext = (ch + i) & 3;
        if (Qualifies(nNext)) {
            ch = nNext;
            break;
        }
    }
    return bEnabled;
}

// Only edge and beat rate channels go through the detector here; a 0 tells DecodeTwoByteSample to
// push the raw count itself. The rotation of ch stays local.
int CChannelDecoder::PushSpecialSample(int ch, double dCount) {
    if (!ValidChannel(ch)) return 0;
    const int nCode = Get(m_anSensorCode[ch]);
    if (nCode != DecoderCode::EDGE_RATE && nCode != DecoderCode::BEAT_RATE) return 0;
    PushSample(ch, dCount);
    return 1;
}

// A fixed-point second-order recursive filter per channel: the input is scaled by 16, and the last
// two inputs and outputs alternate between two slots by a phase bit.
int CChannelDecoder::FilterSample(int ch, int nCount) {
    // The reset asked for by SetActiveChannels runs here, on the thread that owns the filter
    // history.
    if (Get(m_bFilterReset)) {
        for (auto& a : m_anFilterX)
            a = {0, 0};
        for (auto& a : m_anFilterY)
            a = {0, 0};
        m_anFilterPhase = {};
        Put(m_bFilterReset, 0);
    }
    if (!ValidChannel(ch)) return nCount;
    // 64-bit arithmetic: a 16-bit count times the coefficients does not fit 32 bits.
    const std::int64_t x = static_cast<std::int64_t>(nCount) * 16;
    // The phase slot holds the sample from two steps back and is overwritten with the newest, so
    // the other slot is the older one next time.
    const int nOld = m_anFilterPhase[ch];
    const int nPrev = nOld ^ 1;
    const std::int64_t x2 = m_anFilterX[ch][nOld], y2 = m_anFilterY[ch][nOld];
    const std::int64_t x1 = m_anFilterX[ch][nPrev], y1 = m_anFilterY[ch][nPrev];
    const std::int64_t s = y1 * 15657 + ((x1 * 15849 + (x + x2) * 7925) >> 10) - y2 * 7495;
    std::int64_t y = s >> 13;
    // The clamp keeps y within 16 bits, so the result after the shift is 0 to 4095.
    if (y < 0) y = 0;
    if (y >= 65536) y = 65535;
    m_anFilterX[ch][nOld] = x;
    m_anFilterY[ch][nOld] = y;
    m_anFilterPhase[ch] = nPrev;
    return static_cast<int>(y >> 4);
}

// Returns 0 after the first byte of a pair, 1 after the second, and -1 (with the index reset) for
// a bad pair index. A 12-bit channel drops the top nibble: 0x3A, 0x10 gives 0xA10 = 2576.
int CChannelDecoder::DecodeAnalogByte(CRxBuffer& rx, BYTE b) {
    if (rx.m_nPairIndex < 0 || rx.m_nPairIndex >= static_cast<int>(CRxBuffer::PAIR_SIZE)) {
        Notifier().ShowMessage(Msg::ChannelDecodeError, ENotifyIcon::None);
        rx.m_nPairIndex = 0;
        return -1;
    }
    rx.m_abPair[rx.m_nPairIndex++] = b;
    if (rx.m_nPairIndex < 2) return 0;
    rx.m_nPairIndex = 0;
    // With the gate closed the pair is consumed without a sample, and the channel does not
    // advance.
    if (!m_bDecoderFlag.load(std::memory_order_acquire)) {
        int ch = m_nRxChannel.load(std::memory_order_relaxed);
        if (!ValidChannel(ch)) ch = 0;
        const BYTE nFirst = rx.m_abPair[0], nSecond = rx.m_abPair[1];
        const int nCount = ((Get(m_ab16Bit[ch]) ? nFirst : (nFirst & 0x0F)) << 8) + nSecond;
        // Channel 1's sensor decides how every pair is treated.
        const int nCode1 = Get(m_anSensorCode[0]);
        if (nCode1 == DecoderCode::LOWPASS)
            PushSample(ch, FilterSample(ch, nCount));
        else if (IsEdgeVelocity(nCode1)) {
            // Pairs starting with 0x20 are dropped and do not advance the channel.
            if (nFirst != 0x20) PushSample(ch, nCount);
        } else
            PushSample(ch, nCount);
        // Saved for the next pair, because PushSample has moved ch on.
        m_nRxChannel.store(ch, std::memory_order_relaxed);
    }
    return 1;
}

// The channel sits in bits 4 to 6 of the first byte, numbered from 1: 0x3F gives 3 - 1 = 2. Values
// 0 and 5 to 7 fall outside the channels and are dropped.
void CChannelDecoder::DecodeTwoByteSample(const BYTE* pPair) {
    const int ch = ((pPair[0] >> 4) & 7) - 1;
    if (!ValidChannel(ch)) return;
    m_nRxChannel.store(ch, std::memory_order_relaxed);
    const int nCount = ((Get(m_ab16Bit[ch]) ? pPair[0] : (pPair[0] & 0x0F)) << 8) + pPair[1];
    const int nCode = Get(m_anSensorCode[ch]);
    // These codes skip the detector; edge and beat rate go through it; any other code is pushed
    // raw.
    if (nCode == DecoderCode::PHOTOGATE || nCode == DecoderCode::EDGE_DISTANCE ||
        nCode == DecoderCode::EDGE_VELOCITY_2) {
        PushToFifo(ch, nCount);
        return;
    }
    if (!PushSpecialSample(ch, nCount)) PushToFifo(ch, nCount);
}

// On a 12-bit channel a set bit becomes count 4095 and a clear bit becomes 0.
void CChannelDecoder::EmitBit(int nDigital, bool bSet) {
    // nDigital: a channel number 1 to 4; anything else has no channel.
    if (nDigital < 1 || nDigital > 4 || m_bDigitalSamplesOff.load(std::memory_order_acquire)) return;
    const BYTE abPair[2] = {static_cast<BYTE>((nDigital << 4) | (bSet ? 0x0F : 0x00)),
                            static_cast<BYTE>(bSet ? 0xFF : 0x00)};
    DecodeTwoByteSample(abPair);
}

int CChannelDecoder::ChannelDataTarget(int nExpected) const {
    if (m_nInputMode == 0 || m_nInputMode == 5) return nExpected;
    return 2 * nExpected; // one-bit modes count bytes: two per sample slot of the frame
}

// Modes 1, 2 and 4 spread the byte's bits, most significant first, over one, two or four digital
// channel ids in turn; mode 3 alternates between two byte layouts; mode 5 takes pairs that hold an
// analog sample and digital bits. Returns the analog decoder's result in mode 0, and otherwise 0
// while a pair is incomplete and 1 when a byte is done.
int CChannelDecoder::DecodeChannelData(CRxBuffer& rx, BYTE b) {
    const auto& D = m_anDigitalChannelId;
    auto bit = [b](int n) { return ((b >> n) & 1) != 0; };
    switch (m_nInputMode) {
    case 0:
        return DecodeAnalogByte(rx, b);
    case 1:
        for (int n = 7; n >= 0; --n)
            EmitBit(D[0], bit(n));
        return 1;
    case 2:
        // For example, bit 7 goes to D[0], bit 6 to D[1], bit 5 to D[0], and so on.
        for (int n = 7; n >= 0; --n)
            EmitBit(D[(7 - n) & 1], bit(n));
        return 1;
    case 3: {
        // Two bytes carry five samples of each of three channels.
        static constexpr int FIRST[8] = {0, 1, 2, 0, 1, 2, 0, 1};
        // Across both bytes each of the three channels gets five bits: FIRST gives 3, 3 and 2,
        // SECOND gives 2, 2 and 3; bit 0 of the second byte is unused.
        static constexpr int SECOND[7] = {2, 0, 1, 2, 0, 1, 2};
        // m_nPairIndex serves here as the byte phase.
        if (rx.m_nPairIndex == 0) {
            for (int n = 7; n >= 0; --n)
                EmitBit(D[FIRST[7 - n]], bit(n));
            rx.m_nPairIndex = 1;
        } else {
            for (int n = 7; n >= 1; --n)
                EmitBit(D[SECOND[7 - n]], bit(n));
            rx.m_nPairIndex = 0;
        }
        return 1;
    }
    case 4:
        for (int n = 7; n >= 0; --n)
            EmitBit(D[(7 - n) & 3], bit(n));
        return 1;
    case 5: {
        // A pair index left out of range by another mode restarts at the first byte.
        if (rx.m_nPairIndex < 0 || rx.m_nPairIndex > 1) rx.m_nPairIndex = 0;
        rx.m_abPair[rx.m_nPairIndex++] = b;
        if (rx.m_nPairIndex < 2) return 0;
        rx.m_nPairIndex = 0;
        const BYTE b0 = rx.m_abPair[0], b1 = rx.m_abPair[1];
        if (!m_bDigitalSamplesOff.load(std::memory_order_acquire)) {
            if (m_nDigitalInputs >= 1 && m_nDigitalInputs <= 4) {
                // The analog part is the low nibble of the first byte plus the second byte, tagged
                // with channel m_nDigitalInputs.
                const BYTE abPair[2] = {static_cast<BYTE>((m_nDigitalInputs << 4) | (b0 & 0x0F)), b1};
                DecodeTwoByteSample(abPair);
            }
            // Bits 7, 6 and 5 carry the digital inputs; bit 4 of the first byte is not read.
            if (D[2] > 0) EmitBit(D[2], (b0 & 0x80) != 0);
            if (D[1] > 0) EmitBit(D[1], (b0 & 0x40) != 0);
            if (D[0] > 0) EmitBit(D[0], (b0 & 0x20) != 0);
        }
        return 1;
    }
    default:
        // No payload layout: the bytes are consumed without samples.
        return 1;
    }
}
