/*
 * Emulates the wired interface behind its framed byte protocol: Receive assembles SYNC, LEN, body,
 * END frames from bytes in any chunking and HandleFrame answers each by command, queuing reply
 * frames in m_strOut through QueueFrame. A set-up frame fills the values per channel and the rate
 * byte, which StartStream needs before it will stream; Tick then emits data frames when
 * SecondsToNextFrame says one is due, with samples drawn from each channel's CWave through
 * SampleCount. A single-sensor reply sets m_bGoingAway, which silences HandleFrame until
 * Disconnect clears it together with the receive state and pending output.
 */
#include "EmulatedDevice.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

namespace emu {

namespace {

// Every frame starts with SYNC and ends with END.
constexpr std::uint8_t SYNC = 0xAA;
constexpr std::uint8_t END = 0x55;

// Host commands.
constexpr std::uint8_t HOST_SETUP = 0x01;
constexpr std::uint8_t HOST_START = 0x02;
constexpr std::uint8_t HOST_STOP = 0x03;
constexpr std::uint8_t HOST_UVF_CHUNK = 0x04;
constexpr std::uint8_t HOST_UVF_BEGIN = 0x05;
constexpr std::uint8_t HOST_IDENTIFY = 0x07;
constexpr std::uint8_t HOST_STATUS = 0x08;
constexpr std::uint8_t HOST_LOGGER_RESET = 0xFF;

// Device replies.
constexpr std::uint8_t DEV_CHANNEL_DATA = 1;
constexpr std::uint8_t DEV_UVF_NEXT_CHUNK = 2;
constexpr std::uint8_t DEV_STOP_ACK = 3;
constexpr std::uint8_t DEV_SETUP_ACK = 5;
constexpr std::uint8_t DEV_SENSOR_IDS = 6;
constexpr std::uint8_t DEV_BATTERY_LOW = 13;
constexpr std::uint8_t DEV_SINGLE_SENSOR_ID = 38;

constexpr std::size_t SETUP_PAYLOAD = 16;
// The set-up payload's option byte and its internal-temperature option.
constexpr std::size_t SETUP_OPTION_BYTE = 15;
constexpr std::uint8_t SETUP_OPTION_INTERNAL_TEMPERATURE = 4;
// A pair whose group byte names the cart unit: its second byte has a bit for
// each quantity (force, acceleration, distance, velocity) the unit measures.
constexpr std::uint8_t SETUP_CART_GROUP = 0x0C;
constexpr std::uint8_t CART_QUANTITY_BITS = 0x0F;
constexpr std::size_t IDENTITY_PAYLOAD = 24;
// Data frames put the sample count minus one in LEN, while other replies put the command byte plus
// payload bytes there: identity uses 25, the set-up ack 2.
constexpr int MAX_SAMPLES_PER_FRAME = 256; // LEN is one byte: LEN + 1 samples
constexpr double FRAME_SPACING_S = 0.02;   // at high rates one frame carries about this much

// A received frame in hex, as it stood on the line.
std::string Hex(std::uint8_t bLen, const std::vector<std::uint8_t>& body, std::uint8_t bEnd) {
    std::string s = "AA";
    char sz[4];
    std::snprintf(sz, sizeof sz, " %02X", bLen);
    s += sz;
    for (std::uint8_t b : body) {
        std::snprintf(sz, sizeof sz, " %02X", b);
        s += sz;
    }
    std::snprintf(sz, sizeof sz, " %02X", bEnd);
    return s + sz;
}

} // namespace

long WaveValue(const CWave& wave, long long n) {
    // A period of zero or less counts as 1, so every sample has phase 0.
    const long long nPeriod = wave.nPeriod > 0 ? wave.nPeriod : 1;
    const long long nPhase = n % nPeriod;
    switch (wave.eKind) {
    case EWave::Sine:
        return std::lround(wave.dOffset +
                           wave.dAmplitude * std::sin(2.0 * M_PI * static_cast<double>(nPhase) /
                                                      static_cast<double>(nPeriod)));
    // Offset 2000, amplitude 1000 and period 4 give 1000, 1500, 2000 and 2500, then start again.
    case EWave::Ramp:
        // From offset - amplitude up towards offset + amplitude, once per period.
        return std::lround(wave.dOffset - wave.dAmplitude +
                           2.0 * wave.dAmplitude * static_cast<double>(nPhase) /
                               static_cast<double>(nPeriod));
    // The first half of each period is high: with period 4, phases 0 and 1 give offset +
    // amplitude, and 2 and 3 offset - amplitude.
    case EWave::Square:
        return std::lround(nPhase < nPeriod / 2 ? wave.dOffset + wave.dAmplitude
                                                : wave.dOffset - wave.dAmplitude);
    case EWave::Const:
        break;
    }
    return std::lround(wave.dOffset);
}

unsigned SampleCount(const CWave& wave, bool b16Bit, long long n) {
    // Values are clamped to the count range: a wave value of -3 sends 0, and 5000 sends 4095 on a
    // 12-bit sensor but 5000 on a 16-bit one.
    const long nMax = b16Bit ? 0xFFFF : 0x0FFF;
    return static_cast<unsigned>(std::clamp<long>(WaveValue(wave, n), 0, nMax));
}

double RateOfRateByte(std::uint8_t bRate) {
    if (bRate & 0x80) {
        // Slow rates: one sample per 10 s, minute, 10 minutes, hour.
        static const double adSlow[4] = {0.1, 1.0 / 60, 1.0 / 600, 1.0 / 3600};
        const int nCode = bRate & 0x7F;
        return nCode < 4 ? adSlow[nCode] : 0;
    }
    // Indexes 0 to 11 rise with the rate and 12 gives 500; bytes of 13 or more give 0, which
    // StartStream refuses.
    static const double adRate[13] = {1,     10,    50,    100,   1000,  4000, 8000,
                                      10000, 16000, 20000, 24000, 32000, 500};
    return bRate < 13 ? adRate[bRate] : 0;
}

CEmulatedDevice::CEmulatedDevice(const CDeviceConfig& config, LogFn fnLog)
    : m_config(config), m_fnLog(std::move(fnLog)) {}

// The receive state lives in members, so a frame split over several writes is still assembled;
// states 0 to 3 wait for SYNC, take LEN, collect LEN body bytes and expect END.
void CEmulatedDevice::Receive(const std::uint8_t* pData, std::size_t nCount, double dNow) {
    for (std::size_t i = 0; i < nCount; ++i) {
        const std::uint8_t b = pData[i];
        switch (m_nRxState) {
        case 0:
            if (b == SYNC) m_nRxState = 1;
            break;
        case 1:
            // A LEN of 0 is rejected here, so an accepted body always has the command byte read at
            // m_rxBody[0].
            if (b == 0) { // no command byte: not a frame
                m_nRxState = 0;
                break;
            }
            m_bRxLen = b;
            m_rxBody.clear();
            m_nRxState = 2;
            break;
        case 2:
            m_rxBody.push_back(b);
            if (m_rxBody.size() == m_bRxLen) m_nRxState = 3;
            break;
        default:
            m_nRxState = 0;
            if (b != END) {
                Log("dropped a frame without its end byte: " + Hex(m_bRxLen, m_rxBody, b));
                // A SYNC where END was expected starts the next frame instead of being lost.
                if (b == SYNC) m_nRxState = 1;
                break;
            }
            Log("rx " + Hex(m_bRxLen, m_rxBody, b));
            HandleFrame(m_rxBody[0], std::vector<std::uint8_t>(m_rxBody.begin() + 1, m_rxBody.end()), dNow);
            break;
        }
    }
}

void CEmulatedDevice::QueueFrame(std::uint8_t bLen, std::uint8_t bCmd,
                                 const std::vector<std::uint8_t>& payload) {
    m_strOut.push_back(static_cast<char>(SYNC));
    m_strOut.push_back(static_cast<char>(bLen));
    m_strOut.push_back(static_cast<char>(bCmd));
    for (std::uint8_t b : payload)
        m_strOut.push_back(static_cast<char>(b));
    m_strOut.push_back(static_cast<char>(END));
}

void CEmulatedDevice::QueueIdentity() {
    std::vector<std::uint8_t> payload(IDENTITY_PAYLOAD, 0);
    for (int ch = 0; ch < 4; ++ch) {
        const CSensorSlot& s = m_config.aSensor[static_cast<std::size_t>(ch)];
        if (!s.bPresent) continue;
        // Each present channel fills its pair with group + 1 and id; absent channels leave both
        // bytes 0.
        payload[static_cast<std::size_t>(2 * ch)] = static_cast<std::uint8_t>(s.nGroup + 1);
        payload[static_cast<std::size_t>(2 * ch + 1)] = static_cast<std::uint8_t>(s.nId);
    }
    payload[15] = 4; // replies of this identification round
    payload[17] = static_cast<std::uint8_t>(m_config.nUvfVersion);
    payload[18] = static_cast<std::uint8_t>(m_config.nDeviceType & 0x0F);
    QueueFrame(static_cast<std::uint8_t>(IDENTITY_PAYLOAD + 1), DEV_SENSOR_IDS, payload);
    if (m_config.bBatteryLow) QueueFrame(2, DEV_BATTERY_LOW, {0});
    // The single-sensor reply goes out at most once, since Disconnect does not clear
    // m_bSingleSensorSent; the going-away flag makes HandleFrame ignore every later frame.
    if (m_config.nSingleSensorReply >= 0 && !m_bSingleSensorSent) {
        // LEN 3: the command and a 16-bit id-resistor voltage, high byte first.
        const auto nMilliVolts = static_cast<unsigned>(m_config.nSingleSensorReply);
        QueueFrame(
            3, DEV_SINGLE_SENSOR_ID,
            {static_cast<std::uint8_t>(nMilliVolts >> 8), static_cast<std::uint8_t>(nMilliVolts & 0xFF)});
        Log("single-sensor reply queued (" + std::to_string(nMilliVolts) + " mV); the device goes away");
        m_bSingleSensorSent = true;
        m_bGoingAway = true;
    }
}

int CEmulatedDevice::ValuesPerRound() const {
    int n = 0;
    for (int nValues : m_anValues)
        n += nValues;
    return n;
}

void CEmulatedDevice::HandleFrame(std::uint8_t bCmd, const std::vector<std::uint8_t>& payload, double dNow) {
    // After a single-sensor reply nothing is answered until Disconnect.
    if (m_bGoingAway) {
        Log("going away: the frame is not answered");
        return;
    }
    switch (bCmd) {
    case HOST_SETUP:
        if (payload.size() < SETUP_PAYLOAD) {
            Log("set-up frame too short, ignored");
            return;
        }
        // A channel is on when its pair carries an id (second byte non-zero):
        // the host puts 0 there for a channel it does not use, whatever the
        // group byte says; it sends one value a round. A cart pair's second
        // byte holds the quantities the cart measures: the channel sends one
        // value a round for each. Option 4 adds the internal temperature as
        // channel 4.
        for (std::size_t ch = 0; ch < 4; ++ch) {
            // A cart pair {0x0C, 0x05} gives popcount(5) = 2 values a round; a pair {3, 0} gives
            // none.
            const std::uint8_t bGroup = payload[2 * ch], bSecond = payload[2 * ch + 1];
            if (bGroup == SETUP_CART_GROUP)
                m_anValues[ch] = std::popcount(static_cast<unsigned>(bSecond & CART_QUANTITY_BITS));
            else
                m_anValues[ch] = bSecond != 0 ? 1 : 0;
        }
        // Internal temperature only fills channel 4 when its pair left it off; a channel already
        // on keeps its count.
        if ((payload[SETUP_OPTION_BYTE] & SETUP_OPTION_INTERNAL_TEMPERATURE) && m_anValues[3] == 0)
            m_anValues[3] = 1;
        // The rate byte is decoded only when the stream starts, by RateOfRateByte.
        m_bRateByte = payload[10];
        m_bSetupSeen = true;
        if (!m_config.bNoAck) QueueFrame(2, DEV_SETUP_ACK, {0});
        return;
    case HOST_START:
        StartStream(dNow);
        return;
    case HOST_STOP:
        m_bStreaming = false;
        QueueFrame(1, DEV_STOP_ACK, {});
        return;
    case HOST_IDENTIFY:
    case HOST_STATUS:
        QueueIdentity();
        return;
    case HOST_UVF_BEGIN: {
        if (payload.size() < 2) {
            Log("sensor-table upload start too short, ignored");
            return;
        }
        // Chunks hold 10 values, rounded up: payload[1] = 3 means 12 values and 2 chunks, while 0
        // asks for none.
        const int nValues = 4 * payload[1];
        m_nUvfChunksWanted = (nValues + 9) / 10;
        m_nUvfChunksSeen = 0;
        if (m_nUvfChunksWanted > 0) QueueFrame(1, DEV_UVF_NEXT_CHUNK, {});
        return;
    }
    case HOST_UVF_CHUNK:
        if (m_nUvfChunksSeen >= m_nUvfChunksWanted) {
            Log("sensor-table chunk without an upload, ignored");
            return;
        }
        ++m_nUvfChunksSeen;
        // Each chunk but the last asks for the next one; the last is only logged.
        if (m_nUvfChunksSeen < m_nUvfChunksWanted)
            QueueFrame(1, DEV_UVF_NEXT_CHUNK, {});
        else
            Log("sensor-table upload complete");
        return;
    // Logger reset stops streaming and forgets the set-up and any upload, with no reply frame.
    case HOST_LOGGER_RESET:
        m_bStreaming = false;
        m_bSetupSeen = false;
        m_nUvfChunksWanted = m_nUvfChunksSeen = 0;
        return;
    default:
        Log("unknown command ignored");
        return;
    }
}

void CEmulatedDevice::StartStream(double dNow) {
    const int nValues = ValuesPerRound();
    // dClockScale scales the decoded rate, so the emulated clock can run faster or slower than the
    // rate byte says.
    const double dRate = RateOfRateByte(m_bRateByte) * m_config.dClockScale;
    if (!m_bSetupSeen || nValues == 0 || dRate <= 0) {
        Log("start without a usable set-up, nothing streamed");
        m_bStreaming = false;
        return;
    }
    m_dRate = dRate;
    // Several rounds per frame at high rates; never a frame of one sample,
    // because LEN 0 would announce none.
    const long long nMin = nValues == 1 ? 2 : 1;
    const long long nMax = MAX_SAMPLES_PER_FRAME / nValues;
    // Rounds per frame cover about FRAME_SPACING_S: 1000 per second with 2 values gives 20 rounds,
    // capped at 128; 10 per second with one value gives 0, raised to 2 so LEN is 1.
    m_nRoundsPerFrame = std::clamp<long long>(static_cast<long long>(dRate * FRAME_SPACING_S), nMin, nMax);
    m_nRoundsSent = 0;
    m_anSample.fill(0);
    m_dStreamStart = dNow;
    m_bStreaming = true;
}

double CEmulatedDevice::SecondsToNextFrame(double dNow) const {
    // Without a stream the wait is an hour.
    if (!m_bStreaming || StreamEnded()) return 3600;
    // A frame is due when its last round is: at 100 per second with 2 rounds a frame, the first is
    // due 0.01 s after the start.
    const double dDue = m_dStreamStart + static_cast<double>(m_nRoundsSent + m_nRoundsPerFrame - 1) / m_dRate;
    return std::max(0.0, dDue - dNow);
}

void CEmulatedDevice::Tick(double dNow) {
    // The loop catches up on every frame already due, but stops once m_strOut reaches
    // OUTPUT_LIMIT.
    while (m_bStreaming && !StreamEnded() && m_strOut.size() < OUTPUT_LIMIT && SecondsToNextFrame(dNow) <= 0) {
        std::vector<std::uint8_t> payload;
        for (long long r = 0; r < m_nRoundsPerFrame; ++r) {
            // A cart channel's values, one per quantity, are its wave's next samples.
            for (std::size_t ch = 0; ch < 4; ++ch) {
                for (int v = 0; v < m_anValues[ch]; ++v) {
                    // Each value takes the channel's next sample, so a cart channel's values in
                    // one round are consecutive samples of its wave; words go high byte first.
                    const unsigned nCount =
                        SampleCount(m_config.aWave[ch], m_config.aSensor[ch].b16Bit, m_anSample[ch]++);
                    payload.push_back(static_cast<std::uint8_t>(nCount >> 8));
                    payload.push_back(static_cast<std::uint8_t>(nCount & 0xFF));
                }
            }
        }
        Log("data frame: samples " + std::to_string(m_nRoundsSent) + " to " +
            std::to_string(m_nRoundsSent + m_nRoundsPerFrame - 1) + " a channel queued");
        m_nRoundsSent += m_nRoundsPerFrame;
        // LEN is the sample count minus one: 2 rounds of 2 values are 4 samples and LEN 3.
        QueueFrame(static_cast<std::uint8_t>(payload.size() / 2 - 1), DEV_CHANNEL_DATA, payload);
        if (StreamEnded()) Log("stream ended after " + std::to_string(m_nRoundsSent) + " samples a channel");
    }
}

void CEmulatedDevice::Disconnect() {
    // Output, receive state, streaming and any upload are dropped; the set-up values are kept and
    // a sent single-sensor reply stays sent.
    m_bGoingAway = false;
    m_strOut.clear();
    m_bStreaming = false;
    m_nRxState = 0;
    m_nUvfChunksWanted = m_nUvfChunksSeen = 0;
}

} // namespace emu
