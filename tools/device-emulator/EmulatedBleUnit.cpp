/*
 * Implements the emulated BLE unit: Receive sorts each command write by its size and leading bytes
 * into logger set-up, logger info request, log download, stop, start and plain config word, and
 * Tick queues identification reports while idle or full sample packets while streaming. Both
 * methods take the current time from the caller and only append byte packets to m_packets, built
 * by QueueWords with each 16-bit word low byte first. The start word fixes the rate and row mask
 * and resets the round count that Tick measures against m_dStart.
 */
#include "EmulatedBleUnit.h"

#include <algorithm>
#include <cmath>

namespace emu {

// Rate codes are not in rate order: 12 gives 500 and 13 gives 250; any unknown code gives 0, which
// keeps Receive from streaming.
int BleRateOfCode(int nCode) {
    switch (nCode) {
    case 0:
        return 1;
    case 1:
        return 10;
    case 2:
        return 50;
    case 3:
        return 100;
    case 13:
        return 250;
    case 12:
        return 500;
    case 4:
        return 1000;
    case 5:
        return 4000;
    case 6:
        return 8000;
    case 7:
        return 10000;
    case 8:
        return 16000;
    default:
        return 0;
    }
}

void CEmulatedBleUnit::QueueWords(const std::vector<int>& words) {
    std::vector<std::uint8_t> p;
    p.reserve(words.size() * 2);
    for (int w : words) {
        p.push_back(static_cast<std::uint8_t>(w & 0xFF));
        p.push_back(static_cast<std::uint8_t>((w >> 8) & 0xFF));
    }
    m_packets.push_back(std::move(p));
}

void CEmulatedBleUnit::QueueReport() {
    // Nine words make the 18-byte report; words 6 to 8 are left 0.
    std::vector<int> w(9, 0);
    for (int r = 0; r < 4; ++r)
        w[static_cast<std::size_t>(r)] = m_config.anIdMilliVolts[static_cast<std::size_t>(r)];
    w[4] = m_config.nTemperatureWord;
    w[5] = m_config.nUnitCode;
    QueueWords(w);
}

void CEmulatedBleUnit::Receive(const std::uint8_t* p, std::size_t n, double dNow) {
    // A 14-byte write starting 00 A2 is the logger set-up; it is stored whole and LogSetup returns
    // it.
    if (n == 14 && p[0] == 0x00 && p[1] == 0xA2) {
        m_logSetup.assign(p, p + n);
        return;
    }
    if (n != 2) return;
    // Bytes 00 A3 give w = 0xA300 and A3 A3 gives 0xA3A3; both have bit 15 set, so they must be
    // tested before the start-word test below.
    const int w = p[0] | (p[1] << 8);
    if (p[0] == 0x00 && p[1] == 0xA3) {
        const std::uint8_t abInfo[14] = {0xA3,
                                         0xA3,
                                         static_cast<std::uint8_t>(m_config.nLogRatePosition & 0xFF),
                                         static_cast<std::uint8_t>(m_config.nLogRatePosition >> 8),
                                         static_cast<std::uint8_t>(m_config.nLogSeconds & 0xFF),
                                         static_cast<std::uint8_t>(m_config.nLogSeconds >> 8),
                                         static_cast<std::uint8_t>(m_config.nLogSamples & 0xFF),
                                         static_cast<std::uint8_t>(m_config.nLogSamples >> 8),
                                         0,
                                         0,
                                         static_cast<std::uint8_t>(m_config.nLogMeasure),
                                         0,
                                         0,
                                         0};
        m_packets.emplace_back(abInfo, abInfo + 14);
        return;
    }
    if (w == 0xA3A3) {
        // The whole log at once, in packets of ten samples; no reports
        // while it goes out.
        m_dNextReport = dNow + LOG_QUIET_SECONDS;
        const int nSend = m_config.nLogSamplesSent >= 0 ? m_config.nLogSamplesSent : m_config.nLogSamples;
        // For 25 samples this queues packets of 10, 10 and 5 words.
        for (int i = 0; i < nSend; i += LOG_WORDS_PER_PACKET) {
            std::vector<int> words;
            for (int k = i; k < std::min(nSend, i + LOG_WORDS_PER_PACKET); ++k)
                words.push_back(static_cast<int>(LogSample(k)));
            QueueWords(words);
        }
        return;
    }
    if (w == 0x0000) {
        m_bStreaming = false;
        return;
    }
    // Start word: low byte the rate code, bits 8 to 11 the row mask; 0x8303 gives code 3, 100 per
    // second, and rows 0 and 1. A zero rate or empty mask leaves streaming off.
    if (w & 0x8000) {
        m_nRate = BleRateOfCode(w & 0xFF);
        m_nRows = (static_cast<unsigned>(w) >> 8) & 0x0F;
        m_bStreaming = m_nRate > 0 && m_nRows != 0;
        m_dStart = dNow;
        m_nRoundsSent = 0;
        return;
    }
    // Any other two-byte write is kept as the config word.
    m_nConfigWord = w;
}

void CEmulatedBleUnit::Tick(double dNow) {
    if (!m_bStreaming) {
        if (m_config.dReportsPerSecond > 0 && dNow >= m_dNextReport) {
            QueueReport();
            m_dNextReport = dNow + 1.0 / m_config.dReportsPerSecond;
        }
        return;
    }
    // Rounds due since the start; the small epsilon keeps a product such as 0.3 s × 10 from
    // flooring to 2.
    const long long nDue = static_cast<long long>(std::floor((dNow - m_dStart) * m_nRate + 1e-9));
    // At 100 per second this is 20 rounds a packet; below 5 per second the division gives 0,
    // raised to 1.
    const long long nPerPacket = std::max<long long>(1, static_cast<long long>(m_nRate / PACKETS_PER_SECOND));
    // Only whole packets are queued; a partial packet waits for a later Tick.
    while (nDue - m_nRoundsSent >= nPerPacket) {
        std::vector<int> words;
        for (long long k = 0; k < nPerPacket; ++k) {
            for (int r = 0; r < 4; ++r)
                if (m_nRows & (1u << r)) words.push_back(static_cast<int>(Sample(r, m_nRoundsSent)));
            ++m_nRoundsSent;
        }
        QueueWords(words);
    }
}

} // namespace emu
