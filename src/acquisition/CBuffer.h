#pragma once
// The receive ring buffer between the frame parser/channel decoder (producer)
// and the capture step (consumer).
//
// One producer thread and one consumer thread may use a buffer at the same
// time: the write index belongs to the producer, the read index to the
// consumer, and both are published with release/acquire so that count and
// free space are always consistent. A producer that delivers values one by
// one may stage them and publish them once per batch (a data frame, a read),
// so that the indexes are not handed over for every value. Values that do not fit are not stored (the
// oldest held values are never overwritten) and are counted in Dropped(), so
// the capture step can report a decoder that outran it.
#include <atomic>
#include <cstddef>
#include <memory>
#include <new>

template <typename T, unsigned N, int nFlags = 0> class CCBuffer {
    static_assert(N > 0 && (N & (N - 1)) == 0, "capacity must be a power of two");

public:
    /// Distance between successive values written by Pop: one sample store
    /// step (16 bytes) for doubles, i.e. every second T.
    static constexpr unsigned POP_STRIDE = 16 / sizeof(T) > 0 ? 16 / sizeof(T) : 1;

    CCBuffer() {
        m_pBegin.reset(new (std::nothrow) T[N]());
        if (!m_pBegin) throw "Not allocated";
    }
    virtual ~CCBuffer() = default;
    CCBuffer(const CCBuffer&) = delete;
    CCBuffer& operator=(const CCBuffer&) = delete;

    static constexpr unsigned Capacity() { return N; }

    /// Stores up to n values and publishes them together with any staged
    /// ones; returns how many were taken (at most Free()).
    unsigned Push(const T* pValues, unsigned n) {
        if (!m_pBegin) throw "Not allocated";
        if (n == 0 || pValues == nullptr) return 0;
        const std::size_t w = m_nStaged.load(std::memory_order_relaxed);
        const std::size_t r = m_nRead.load(std::memory_order_acquire);
        const unsigned nFree = N - static_cast<unsigned>(w - r);
        unsigned nTake = n <= nFree ? n : nFree;
        if (nTake < n) CountDropped(n - nTake);
        if (nTake == 0) {
            Publish();
            return 0;
        }
        for (unsigned i = 0; i < nTake; ++i) m_pBegin[(w + i) & (N - 1)] = pValues[i];
        m_nStaged.store(w + nTake, std::memory_order_relaxed);
        m_nWrite.store(w + nTake, std::memory_order_release);
        return nTake;
    }

    /// Producer side: stores one value without making it visible to the
    /// consumer yet; Publish() (or the next Push) hands over everything staged
    /// at once. A value that does not fit is dropped and counted. The read
    /// index is looked at only when the space known from the last look is used up.
    bool Stage(T value) {
        const std::size_t w = m_nStaged.load(std::memory_order_relaxed);
        std::size_t r = m_nReadSeen.load(std::memory_order_relaxed);
        if (w - r >= N) {
            r = m_nRead.load(std::memory_order_acquire);
            m_nReadSeen.store(r, std::memory_order_relaxed);
            if (w - r >= N) {
                CountDropped(1);
                return false;
            }
        }
        m_pBegin[w & (N - 1)] = value;
        m_nStaged.store(w + 1, std::memory_order_relaxed);
        return true;
    }

    /// Producer side: makes the staged values visible to the consumer.
    void Publish() {
        const std::size_t w = m_nStaged.load(std::memory_order_relaxed);
        if (w != m_nWrite.load(std::memory_order_relaxed)) m_nWrite.store(w, std::memory_order_release);
    }

    unsigned Push(T value) { return Push(&value, 1); }

    /// Takes exactly n values, or nothing when fewer are held. Successive
    /// values are written POP_STRIDE elements apart (the sample halves of
    /// consecutive sample store steps).
    unsigned Pop(T* pDest, unsigned n) {
        if (!m_pBegin) throw "Not allocated";
        if (n == 0 || pDest == nullptr) return 0;
        const std::size_t r = m_nRead.load(std::memory_order_relaxed);
        const std::size_t w = m_nWrite.load(std::memory_order_acquire);
        const unsigned nCount = static_cast<unsigned>(w - r);
        if (nCount == 0 || n > nCount) return 0;
        for (unsigned i = 0; i < n; ++i) pDest[static_cast<std::size_t>(i) * POP_STRIDE] = m_pBegin[(r + i) & (N - 1)];
        m_nRead.store(r + n, std::memory_order_release);
        return n;
    }

    /// Empties the buffer (consumer side): read := write. Held values are
    /// discarded, storage is not touched.
    void Reset() { m_nRead.store(m_nWrite.load(std::memory_order_acquire), std::memory_order_release); }

    unsigned Count() const {
        const std::size_t r = m_nRead.load(std::memory_order_acquire);
        const std::size_t w = m_nWrite.load(std::memory_order_acquire);
        return static_cast<unsigned>(w - r);
    }
    unsigned Free() const { return N - Count(); }

    /// Values refused because the buffer was full, since the last TakeDropped.
    unsigned long long Dropped() const { return m_nDropped.load(std::memory_order_relaxed); }
    unsigned long long TakeDropped() { return m_nDropped.exchange(0, std::memory_order_relaxed); }
    /// Values handed to the buffer since it was built: those made visible to
    /// the consumer and those refused. Never goes back (not even on Reset), so
    /// the difference of two looks is what was offered in between.
    unsigned long long Offered() const {
        return m_nWrite.load(std::memory_order_acquire) + m_nDroppedTotal.load(std::memory_order_relaxed);
    }

private:
    void CountDropped(unsigned n) {
        m_nDropped.fetch_add(n, std::memory_order_relaxed);
        m_nDroppedTotal.fetch_add(n, std::memory_order_relaxed);
    }

    std::unique_ptr<T[]> m_pBegin;
    // Monotonic positions; the slot is position modulo N.
    alignas(64) std::atomic<std::size_t> m_nWrite{0};
    // Producer only: the position after the last staged value, and the read
    // position as last seen (the free space is at least N - (staged - seen)).
    std::atomic<std::size_t> m_nStaged{0};
    std::atomic<std::size_t> m_nReadSeen{0};
    alignas(64) std::atomic<std::size_t> m_nRead{0};
    std::atomic<unsigned long long> m_nDropped{0};
    std::atomic<unsigned long long> m_nDroppedTotal{0};
};

/// The ring buffer of one channel: 262,144 raw counts.
constexpr unsigned CHANNEL_FIFO_SIZE = 262144;
using CChannelFifo = CCBuffer<double, CHANNEL_FIFO_SIZE, 0>;
