#include "acquisition/ReadPace.h"

#include <algorithm>

std::chrono::microseconds CaptureReadSleep(const CCaptureReadPace& pace) {
    using std::chrono::microseconds;
    auto us = [](auto d) { return static_cast<double>(std::chrono::duration_cast<microseconds>(d).count()); };
    if (pace.nSamplesMissing == 0) return microseconds(0);
    double dSleep = us(CAPTURE_SLEEP_MAX);
    // Until shortly before the block is due.
    if (pace.nSamplesMissing > 0 && pace.dSampleRate > 0.0)
        dSleep = std::min(dSleep, pace.nSamplesMissing * 1e6 / pace.dSampleRate - us(BLOCK_DUE_LEAD));
    // No longer than the link's buffers allow.
    const double dBytesPerSecond = std::max(
        pace.dBytesPerSecond, std::max(pace.dSampleRate, 0.0) * std::max(pace.nChannels, 1) * LINK_BYTES_PER_SAMPLE);
    if (dBytesPerSecond > 0.0) dSleep = std::min(dSleep, LINK_GATHER_BYTES * 1e6 / dBytesPerSecond);
    if (dSleep < us(CAPTURE_SLEEP_MIN)) return microseconds(0);
    return microseconds(static_cast<long long>(dSleep));
}
