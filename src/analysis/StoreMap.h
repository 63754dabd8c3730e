#pragma once
// Where sample k of a channel lies in the sample store: at k while the store
// is filled from zero, else k places after the channel's start plus one tick,
// wrapped at the store's length. The analyses that read or write the store
// take this small map instead of the whole capture state.
#include "acquisition/ChannelTypes.h"

#include <array>

class CCaptureState;
class CSampleStore;

struct CStoreMap {
    bool bStoreFromZero = true;
    std::array<int, CHANNEL_COUNT> anChannelStart{};
    int nSamplesPerTick = 0;
    /// The store's wrap length (m_nTotalSamples).
    int nTotalSamples = 0;

    /// Store step of sample k of channel ch (0-3), always inside [0, nTotalSamples).
    int Position(int ch, int k) const;

    /// The map of a capture state.
    static CStoreMap From(const CCaptureState& state);

    /// Whether n samples of every channel can be addressed in a store: the
    /// wrap length (when not filled from zero) and n lie inside its capacity.
    bool Covers(const CSampleStore& store, int n) const;
};
