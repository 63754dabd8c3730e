#pragma once
// A Bluetooth LE sensor unit as seen from its own side of the GATT link: it
// takes the host's command-characteristic writes and queues the packets it
// would notify on its data characteristic: identification reports while
// idle, sample packets at the chosen rate while streaming, the logger's
// information reply and its log. Like CEmulatedDevice it knows nothing about
// transports or clocks: the caller hands it writes and the current time.
//
// Packets (16-bit words, low byte first):
//  - report (18 bytes): words 0-3 the id voltages of rows 0-3 (or the unit
//    code's own report: word 5 the unit code), word 4 temperature, word 5
//    unit code, words 6-8 extra values;
//  - samples: for each round one word per row enabled by the start word;
//  - logger info (14 bytes): A3 A3, rate position, seconds, samples, 0, measures.
#include "EmulatedDevice.h"

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

namespace emu {

struct CBleUnitConfig {
    /// Id voltages of rows 0 to 3 in millivolts (0: nothing attached).
    std::array<int, 4> anIdMilliVolts{};
    int nUnitCode = 0;
    int nTemperatureWord = 3000;
    std::array<CWave, 4> aWave{};
    /// What the logger holds.
    int nLogRatePosition = 2;
    int nLogSeconds = 60;
    int nLogSamples = 0;
    /// Samples the log download actually sends (-1: all it announces).
    int nLogSamplesSent = -1;
    int nLogMeasure = 0;
    CWave logWave{};
    /// Identification reports per second while idle.
    double dReportsPerSecond = 1.0;
};

/// Samples per second of a start word's rate code (0 when unknown).
int BleRateOfCode(int nCode);

class CEmulatedBleUnit {
public:
    explicit CEmulatedBleUnit(const CBleUnitConfig& config) : m_config(config) {}

    /// One write to the command characteristic.
    void Receive(const std::uint8_t* pData, std::size_t nCount, double dNow);
    /// Queues the packets due by dNow.
    void Tick(double dNow);
    std::deque<std::vector<std::uint8_t>>& Packets() { return m_packets; }
    bool Streaming() const { return m_bStreaming; }
    /// The n-th sample (from 0) of a row while streaming.
    unsigned Sample(int nRow, long long n) const {
        return SampleCount(m_config.aWave[static_cast<std::size_t>(nRow)], false, n);
    }
    /// The n-th logged sample.
    unsigned LogSample(long long n) const { return SampleCount(m_config.logWave, false, n); }
    /// The last logger settings received (14 bytes), empty before any.
    const std::vector<std::uint8_t>& LogSetup() const { return m_logSetup; }
    int ConfigWord() const { return m_nConfigWord; }

    static constexpr double PACKETS_PER_SECOND = 5.0;
    static constexpr int LOG_WORDS_PER_PACKET = 10;
    /// Seconds without reports after a log download began.
    static constexpr double LOG_QUIET_SECONDS = 2.0;

private:
    void QueueReport();
    void QueueWords(const std::vector<int>& words);

    CBleUnitConfig m_config;
    std::deque<std::vector<std::uint8_t>> m_packets;
    bool m_bStreaming = false;
    int m_nRate = 0;
    unsigned m_nRows = 0;
    int m_nConfigWord = 0;
    double m_dStart = 0;
    long long m_nRoundsSent = 0;
    double m_dNextReport = 0;
    std::vector<std::uint8_t> m_logSetup;
};

} // namespace emu
