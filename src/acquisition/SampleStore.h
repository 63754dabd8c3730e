#pragma once
// The sample store: per channel a ring of CSampleEntry steps into which the
// capture step moves blocks of raw counts, and from which display, meters,
// table, analyses and file writers read.
//
// The store is one anonymous mapping of 4 x capacity steps. Linux commits its
// pages only when they are first written, so the full 12,000,000-step store
// costs nothing until a capture fills it. Clearing gives whole pages back to
// the system (they read as zeros again) instead of writing zeros into them, so
// a clear costs nothing for steps never written and only written steps stay
// resident.
#include "platform/BasicTypes.h"

#include <cstddef>
#include <cstdint>

/// One step of the store: eight reserved bytes, then the sample.
struct CSampleEntry {
    std::uint64_t nReserved;
    double dSample;
};
static_assert(sizeof(CSampleEntry) == 16, "a store step is 16 bytes");

class CSampleStore {
public:
    /// Steps per channel of the program's store.
    static constexpr int DEFAULT_CAPACITY = 12000000;

    explicit CSampleStore(int nCapacity = DEFAULT_CAPACITY);
    ~CSampleStore();
    CSampleStore(const CSampleStore&) = delete;
    CSampleStore& operator=(const CSampleStore&) = delete;

    int Capacity() const { return m_nCapacity; }

    CSampleEntry* Channel(int ch) { return m_pSteps + static_cast<std::size_t>(ch) * m_nCapacity; }
    const CSampleEntry* Channel(int ch) const { return m_pSteps + static_cast<std::size_t>(ch) * m_nCapacity; }

    /// Address of the sample half of step 0 of a channel; sample i is at
    /// ChannelStore(ch) + 2 i (16 bytes apart).
    double* ChannelStore(int ch) { return &Channel(ch)->dSample; }

    double Sample(int ch, int nStep) const { return Channel(ch)[nStep].dSample; }
    void SetSample(int ch, int nStep, double d) { Channel(ch)[nStep].dSample = d; }

    /// Steps nFrom .. n-1 of a channel read 0.0 afterwards (both bounded by
    /// the capacity). The pages wholly inside the range are released; only
    /// the steps of the part pages at its ends are written. Other steps and
    /// other channels keep their values (and their pages).
    void ZeroSamples(int ch, int n, int nFrom = 0);
    /// Bytes of the store's pages that are resident now, of one channel's
    /// steps (or, with -1, of the whole store); for measurements.
    std::size_t ResidentBytes(int ch = -1) const;

private:
    int m_nCapacity;
    CSampleEntry* m_pSteps = nullptr;
    std::size_t m_nBytes = 0;
};

/// Copies n doubles into destination, destination + 16 bytes, + 32 bytes ...
/// (the sample halves of consecutive store steps).
void CopySamplesToStore(double* pDest, const double* pSource, int n);
