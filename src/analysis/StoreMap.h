#pragma once
// Where sample k of a channel lies in the sample store: at k while the store
// is filled from zero, else k places after the channel's start plus one tick,
// wrapped at the store's length. The analyses that read or write the store
// take this small map instead of the whole capture state.
#include "acquisition/ChannelTypes.h"

#include <array>
#include <cstddef>

class CCaptureState;
class CSampleStore;

struct CStoreMap {
    bool bStoreFromZero = true;
    std::array<int, CHANNEL_COUNT> anChannelStart{};
    int nSamplesPerTick = 0;
    /// The store's wrap length (m_nTotalSamples).
    int nTotalSamples = 0;

    /// Store step of sample k of channel ch (0-3), always inside [0, nTotalSamples).
    int Position(int ch, int k) const {
        if (bStoreFromZero || nTotalSamples <= 0) return k;
        const long long nTotal = nTotalSamples;
        long long n =
            (static_cast<long long>(anChannelStart[static_cast<std::size_t>(ch) & 3]) + nSamplesPerTick + k) %
            nTotal;
        if (n < 0) n += nTotal;
        return static_cast<int>(n);
    }

    /// The map of a capture state.
    static CStoreMap From(const CCaptureState& state);

    /// Whether n samples of every channel can be addressed in a store: the
    /// wrap length (when not filled from zero) and n lie inside its capacity.
    bool Covers(const CSampleStore& store, int n) const;
};
