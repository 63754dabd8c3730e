#pragma once
// The interface device as seen from its own side of the USB serial line:
// it takes the host's command frames, answers them and streams channel data
// while a capture runs. It knows nothing about ports or time sources: the
// caller hands it received bytes and the current time and sends what it
// queues in Output().
//
// Frames in both directions: 0xAA, LEN, CMD, payload, 0x55. Host frames
// carry LEN = bytes from CMD to the last payload byte. The device's
// channel-data frame carries LEN + 1 two-byte samples (high byte first),
// dealt round robin to the channels the set-up frame switched on: those whose
// pair has a non-zero id byte, and channel 4 with the internal-temperature
// option. A cart pair (group byte 0x0C) switches its channel on for as many
// values a round as its second byte has quantity bits (bits 0 to 3: force,
// acceleration, distance, velocity); they are the next samples of the
// channel's wave, in that order.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace emu {

enum class EWave { Sine, Ramp, Square, Const };

struct CWave {
    EWave eKind = EWave::Sine;
    double dAmplitude = 1000;
    long nPeriod = 100; // samples
    double dOffset = 2048;
};

struct CSensorSlot {
    bool bPresent = false;
    int nGroup = 0; // device group (0-based); the reply carries group + 1
    int nId = 0;
    bool b16Bit = false;
};

struct CDeviceConfig {
    std::array<CSensorSlot, 4> aSensor{};
    std::array<CWave, 4> aWave{};
    bool bBatteryLow = false;
    bool bNoAck = false;
    double dClockScale = 1.0;
    /// Samples a channel after which a capture's stream ends (whole data
    /// frames; the last one may go past it); < 0: no end.
    long long nStreamLimit = -1;
    int nUvfVersion = 54;
    int nDeviceType = 0;
    /// The id-resistor voltage (mV, 0 to 65535) of one single-sensor reply
    /// sent after the first identity reply, after which the device answers
    /// nothing more until it is unplugged; < 0: none.
    long nSingleSensorReply = -1;
};

/// The n-th sample (from 0) of a wave, before clamping.
long WaveValue(const CWave& wave, long long n);
/// The count the device sends for the n-th sample of a channel.
unsigned SampleCount(const CWave& wave, bool b16Bit, long long n);
/// Samples per second of a set-up frame's rate byte (0 when unknown).
double RateOfRateByte(std::uint8_t bRate);

class CEmulatedDevice {
public:
    using LogFn = std::function<void(const std::string&)>;

    explicit CEmulatedDevice(const CDeviceConfig& config, LogFn fnLog = {});

    /// Bytes from the host.
    void Receive(const std::uint8_t* pData, std::size_t nCount, double dNow);
    /// Queues the data frames that are due by dNow.
    void Tick(double dNow);
    /// Seconds until the next data frame falls due (a large value when idle).
    double SecondsToNextFrame(double dNow) const;
    /// The host went away (port closed or unplugged): forget the capture and
    /// anything not yet sent.
    void Disconnect();
    /// The sensors plugged in now: the next identity reply reports them.
    void SetSensors(const std::array<CSensorSlot, 4>& aSensor) { m_config.aSensor = aSensor; }

    std::string& Output() { return m_strOut; }
    bool Streaming() const { return m_bStreaming; }
    /// Samples a channel queued by the current (or last) capture's stream.
    long long SamplesQueued() const { return m_nRoundsSent; }
    /// The single-sensor reply has been queued and the device waits to be unplugged.
    bool GoingAway() const { return m_bGoingAway; }

    /// Output above this size holds back new data frames (nothing is lost:
    /// the stream only falls behind the clock).
    static constexpr std::size_t OUTPUT_LIMIT = 32768;

private:
    void HandleFrame(std::uint8_t bCmd, const std::vector<std::uint8_t>& payload, double dNow);
    void QueueFrame(std::uint8_t bLen, std::uint8_t bCmd, const std::vector<std::uint8_t>& payload);
    void QueueIdentity();
    void StartStream(double dNow);
    int ValuesPerRound() const;
    bool StreamEnded() const { return m_config.nStreamLimit >= 0 && m_nRoundsSent >= m_config.nStreamLimit; }
    void Log(const std::string& strText) const {
        if (m_fnLog) m_fnLog(strText);
    }

    CDeviceConfig m_config;
    LogFn m_fnLog;
    std::string m_strOut;

    // Host frame being received.
    int m_nRxState = 0; // 0 sync, 1 LEN, 2 body, 3 end byte
    std::uint8_t m_bRxLen = 0;
    std::vector<std::uint8_t> m_rxBody;

    // Last set-up.
    bool m_bSetupSeen = false;
    std::array<int, 4> m_anValues{}; // values per round of each channel
    std::uint8_t m_bRateByte = 0;

    // Stream.
    bool m_bStreaming = false;
    double m_dStreamStart = 0;
    double m_dRate = 0; // rounds per second (each channel's values once)
    long long m_nRoundsPerFrame = 1;
    long long m_nRoundsSent = 0;
    std::array<long long, 4> m_anSample{}; // next sample index per channel

    // Sensor-table upload.
    int m_nUvfChunksWanted = 0;
    int m_nUvfChunksSeen = 0;

    // The one single-sensor reply.
    bool m_bSingleSensorSent = false;
    bool m_bGoingAway = false;
};

} // namespace emu
