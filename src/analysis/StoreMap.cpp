#include "analysis/StoreMap.h"

#include "acquisition/CaptureState.h"
#include "acquisition/SampleStore.h"

// Takes one snapshot of the capture state's atomics, so later Position calls all use the same
// values.
CStoreMap CStoreMap::From(const CCaptureState& st) {
    CStoreMap map;
    map.bStoreFromZero = st.m_bStoreFromZero.load() != 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        map.anChannelStart[ch] = st.m_anChannelStart[ch].load();
    map.nSamplesPerTick = st.m_nSamplesPerTick.load();
    map.nTotalSamples = st.m_nTotalSamples.load();
    return map;
}

bool CStoreMap::Covers(const CSampleStore& store, int n) const {
    if (n < 0 || n > store.Capacity()) return false;
    // While the store wraps, the wrap length must lie in 1..capacity, since Position returns steps
    // below it.
    if (!bStoreFromZero && (nTotalSamples <= 0 || nTotalSamples > store.Capacity())) return false;
    return true;
}
