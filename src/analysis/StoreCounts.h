#pragma once
// A channel's stored samples as 16-bit counts in a plain array (2 bytes a
// sample instead of a 16-byte store step), read and written by a few threads
// at once. The analyses that take every stored sample read the store into
// such an array, work through it in order on the calling thread, and write
// their result back the same way: each store step is touched once, by
// several cores, and the sequential work runs on compact data. The calling
// thread waits for the others, so the store is used exactly as before (no
// capture runs while an analysis does).
#include <cstdint>
#include <functional>
#include <memory>

class CSampleStore;
struct CSampleEntry;
struct CStoreMap;

/// An array of n counts (its pages are committed as they are first written).
using CCountArray = std::unique_ptr<std::uint16_t[]>;
CCountArray MakeCountArray(int n);

/// How many pieces ForPieces cuts n samples into (1 for small n).
int PieceCount(int n);

/// Runs fn(nBegin, nEnd) over pieces of [0, n) on up to a few threads (one
/// piece on the calling thread, see RunOnThreads) and returns when all are
/// done; a small n runs as one piece on the calling thread.
void ForPieces(int n, const std::function<void(int nBegin, int nEnd)>& fn);

/// Samples nFrom .. nTo-1 of channel ch as RawCount16 (saturated, NaN 0)
/// into pOut[0 ..].
void ReadRawCounts(const CSampleStore& store, const CStoreMap& map, int ch, int nFrom, int nTo,
                   std::uint16_t* pOut);

/// Samples nFrom .. nTo-1 of channel ch into pOut[0 ..] when every one is a
/// whole count 0..65535 (WholeCount16); false (pOut unspecified) when any is not.
bool ReadWholeCounts(const CSampleStore& store, const CStoreMap& map, int ch, int nFrom, int nTo,
                     std::uint16_t* pOut);

/// Samples 0 .. n-1 of channel ch as a new array when every one is a whole
/// count (ReadWholeCounts); null when any is not.
CCountArray ReadWholeCountArray(const CSampleStore& store, const CStoreMap& map, int ch, int n);
/// Writes the steps of samples [nFrom, nTo) of channel ch in pieces:
/// fnFill(pSteps, k, nLength) fills pSteps[0 .. nLength-1], the steps of
/// samples k .. k + nLength - 1. Pieces run on several threads; fnFill must
/// only write its own steps. Samples must not come round the store again
/// (nTo - nFrom at most the map's wrap length).
void WriteSteps(CSampleStore& store, const CStoreMap& map, int ch, int nFrom, int nTo,
                const std::function<void(CSampleEntry* pSteps, int k, int nLength)>& fnFill);
