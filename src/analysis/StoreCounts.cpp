/*
 * Splits a sample range into a few contiguous pieces run on parallel threads, and uses them to
 * copy one channel's store steps into 16-bit count arrays or to fill the steps back. Each piece
 * starts its own CStoreWalk at its first sample and follows the store's wrap through ForRuns.
 */
#include "analysis/StoreCounts.h"

#include "acquisition/SampleStore.h"
#include "analysis/CountConversion.h"
#include "analysis/StoreMap.h"
#include "platform/TaskThreads.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

/// Below this many samples a pass is one piece: threads would cost more than they save.
constexpr int MIN_PIECE = 1 << 18;
/// The store is read and written by at most this many threads: memory, not
/// arithmetic, limits these loops, and a few cores already draw most of it.
constexpr int MAX_THREADS = 4;

} // namespace

CCountArray MakeCountArray(int n) {
    // At least one element, so n = 0 still gives a non-null array; the counts start uninitialised.
    return CCountArray(new std::uint16_t[static_cast<std::size_t>(std::max(n, 1))]);
}

int PieceCount(int n) {
    // hardware_concurrency may report 0, so the minimum is one core.
    const int nCores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // For example, 1,000,000 samples give 1,000,000 / 262144 = 3 pieces on three or more cores.
    // Fewer than 262144 samples give 1 piece, and no count gives more than 4.
    return std::clamp(n / MIN_PIECE, 1, std::min(MAX_THREADS, nCores));
}

void ForPieces(int n, const std::function<void(int nBegin, int nEnd)>& fn) {
    if (n <= 0) return;
    const int nPieces = PieceCount(n);
    if (nPieces == 1) {
        fn(0, n);
        return;
    }
    // Bounds are computed in 64 bits so n × i cannot overflow. For n = 1,000,000 in 3 pieces they
    // are 0, 333333, 666666 and 1000000: contiguous and covering all.
    auto Begin = [n, nPieces](int i) { return static_cast<int>(static_cast<long long>(n) * i / nPieces); };
    RunOnThreads(nPieces, [&fn, &Begin](int i) { fn(Begin(i), Begin(i + 1)); });
}

void ReadRawCounts(const CSampleStore& store, const CStoreMap& map, int ch, int nFrom, int nTo,
                   std::uint16_t* pOut) {
    ForPieces(nTo - nFrom, [&](int nBegin, int nEnd) {
        CStoreWalk<const CSampleEntry> w(store.Channel(ch), map, ch, nFrom + nBegin);
        w.ForRuns(nEnd - nBegin, [pOut, nBegin](const CSampleEntry* p, int i0, int nLength) {
            // Output indices are relative to nFrom, so pOut[0] holds sample nFrom.
            std::uint16_t* pTo = pOut + nBegin + i0;
            for (int i = 0; i < nLength; ++i)
                pTo[i] = static_cast<std::uint16_t>(SaturateToUnsignedCount(p[i].dSample, COUNT_16BIT_MAX));
        });
    });
}

bool ReadWholeCounts(const CSampleStore& store, const CStoreMap& map, int ch, int nFrom, int nTo,
                     std::uint16_t* pOut) {
    std::atomic<bool> bWhole{true};
    ForPieces(nTo - nFrom, [&](int nBegin, int nEnd) {
        bool bAll = true;
        CStoreWalk<const CSampleEntry> w(store.Channel(ch), map, ch, nFrom + nBegin);
        w.ForRuns(nEnd - nBegin, [pOut, nBegin, &bAll](const CSampleEntry* p, int i0, int nLength) {
            std::uint16_t* pTo = pOut + nBegin + i0;
            int nBad = 0;
            for (int i = 0; i < nLength; ++i) {
                const int c = WholeCount16(p[i].dSample);
                // WholeCount16 gives -1 for a value that is not a whole count. Valid counts
                // 0-65535 never set the sign bit, so one OR per sample replaces a branch.
                nBad |= c;
                pTo[i] = static_cast<std::uint16_t>(c);
            }
            if (nBad < 0) bAll = false; // -1 sets the sign bit
        });
        // Relaxed order is enough here, because ForPieces returns only after every piece has
        // finished.
        if (!bAll) bWhole.store(false, std::memory_order_relaxed);
    });
    return bWhole.load();
}

CCountArray ReadWholeCountArray(const CSampleStore& store, const CStoreMap& map, int ch, int n) {
    CCountArray an = MakeCountArray(n);
    if (!ReadWholeCounts(store, map, ch, 0, n, an.get())) an.reset();
    return an;
}

void WriteSteps(CSampleStore& store, const CStoreMap& map, int ch, int nFrom, int nTo,
                const std::function<void(CSampleEntry* pSteps, int k, int nLength)>& fnFill) {
    ForPieces(nTo - nFrom, [&](int nBegin, int nEnd) {
        CStoreWalk<CSampleEntry> w(store.Channel(ch), map, ch, nFrom + nBegin);
        w.ForRuns(nEnd - nBegin, [&fnFill, nFrom, nBegin](CSampleEntry* p, int i0, int nLength) {
            // k is the absolute sample index nFrom + nBegin + i0, not the offset within the piece.
            fnFill(p, nFrom + nBegin + i0, nLength);
        });
    });
}
