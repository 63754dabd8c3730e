#pragma once
// A device stream for the benchmarks: data frames of 256 two-byte samples
// (LEN 255), as the virtual COM port carries them, with random 12-bit counts.
#include "acquisition/Frame.h"

#include <random>
#include <vector>

inline std::vector<BYTE> RecordedStream(int nFrames) {
    std::mt19937 rng(7);
    std::vector<BYTE> s;
    for (int f = 0; f < nFrames; ++f) {
        s.insert(s.end(), {FRAME_SYNC, 255, REPLY_CHANNEL_DATA});
        for (int i = 0; i < 256; ++i) {
            const int nCount = static_cast<int>(rng() % 4096);
            s.push_back(static_cast<BYTE>(nCount >> 8));
            s.push_back(static_cast<BYTE>(nCount & 0xFF));
        }
        s.push_back(FRAME_END);
    }
    return s;
}
