#pragma once
// Where sample k of a channel lies in the sample store: at k while the store
// is filled from zero, else k places after the channel's start plus one tick,
// wrapped at the store's length. The analyses that read or write the store
// take this small map instead of the whole capture state.
#include "acquisition/ChannelTypes.h"

#include <array>
#include <cstddef>
#include <limits>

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

    /// Where the steps of a channel wrap back to step 0: the store's length,
    /// or never while the store is filled from zero.
    int WrapLength() const {
        return bStoreFromZero || nTotalSamples <= 0 ? std::numeric_limits<int>::max() : nTotalSamples;
    }

    /// The map of a capture state.
    static CStoreMap From(const CCaptureState& state);

    /// Whether n samples of every channel can be addressed in a store: the
    /// wrap length (when not filled from zero) and n lie inside its capacity.
    bool Covers(const CSampleStore& store, int n) const;
};

/// Walks the steps of consecutive samples of one channel: sample k's step,
/// then sample k + 1's, ... with one increment and one compare per sample
/// instead of Position's division. TEntry is CSampleEntry or const CSampleEntry.
template <class TEntry> class CStoreWalk {
public:
    /// pChannel: the channel's step 0 (CSampleStore::Channel(ch)); starts at sample k.
    CStoreWalk(TEntry* pChannel, const CStoreMap& map, int ch, int k)
        : m_pChannel(pChannel), m_nPos(map.Position(ch, k)), m_nWrap(map.WrapLength()) {}

    TEntry& operator*() const { return m_pChannel[m_nPos]; }
    double Sample() const { return m_pChannel[m_nPos].dSample; }
    /// On to the next sample's step.
    void Next() {
        if (++m_nPos == m_nWrap) m_nPos = 0;
    }
    /// The current step's position in the store.
    int Position() const { return m_nPos; }
    /// How many steps from the current one on lie in one piece (before the wrap).
    int Run() const { return m_nWrap - m_nPos; }
    /// On by n steps, n at most Run().
    void Skip(int n) {
        m_nPos += n;
        if (m_nPos == m_nWrap) m_nPos = 0;
    }
    /// Calls fn(TEntry* pSteps, int i, int nLength) for the pieces in which the
    /// next n steps lie (i counts from 0), and moves on by n.
    template <class F> void ForRuns(int n, F&& fn) {
        for (int i = 0; i < n;) {
            const int nLength = n - i < Run() ? n - i : Run();
            fn(m_pChannel + m_nPos, i, nLength);
            Skip(nLength);
            i += nLength;
        }
    }

private:
    TEntry* m_pChannel;
    int m_nPos;
    int m_nWrap;
};
