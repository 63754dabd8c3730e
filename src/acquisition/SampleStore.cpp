/*
 * Keeps each channel's sample steps in one anonymous private mapping, sized for CHANNEL_COUNT
 * blocks of m_nCapacity entries and reserved without backing, so only written pages take memory.
 * ZeroSamples clears a range by handing whole pages back to the system and writing zeros only at
 * the partial ends. ResidentBytes uses mincore to report how much of one channel, or of the whole
 * store, is in memory. CopySamplesToStore writes values into every second double of its
 * destination.
 */
#include "acquisition/SampleStore.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

// At least two entries per channel are allocated, and a failed mapping throws std::bad_alloc.
CSampleStore::CSampleStore(int nCapacity) : m_nCapacity(std::max(2, nCapacity)) {
    m_nBytes = static_cast<std::size_t>(CHANNEL_COUNT) * static_cast<std::size_t>(m_nCapacity) * sizeof(CSampleEntry);
    void* p = ::mmap(nullptr, m_nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    // Written steps are committed in large pages where the system allows it:
    // a capture then takes one page fault per 2 MiB rather than one per 4 KiB.
    (void)::madvise(p, m_nBytes, MADV_HUGEPAGE);
    m_pSteps = static_cast<CSampleEntry*>(p);
}

CSampleStore::~CSampleStore() {
    if (m_pSteps) ::munmap(m_pSteps, m_nBytes);
}

namespace {
std::size_t PageSize() {
    static const std::size_t nPage = [] {
        const long n = ::sysconf(_SC_PAGESIZE);
        return n > 0 ? static_cast<std::size_t>(n) : std::size_t{4096};
    }();
    return nPage;
}
} // namespace

void CSampleStore::ZeroSamples(int ch, int n, int nFrom) {
    n = std::clamp(n, 0, m_nCapacity);
    // n is the end index and nFrom the start, both clamped, so ZeroSamples(ch, 100, 40) clears
    // entries 40 to 99.
    nFrom = std::clamp(nFrom, 0, n);
    if (ch < 0 || ch >= CHANNEL_COUNT || n == nFrom) return;
    CSampleEntry* p = Channel(ch) + nFrom;
    n -= nFrom;
    const std::size_t nPage = PageSize();
    const auto nBegin = reinterpret_cast<std::uintptr_t>(p);
    const auto nEnd = reinterpret_cast<std::uintptr_t>(p + n);
    // Whole pages inside [begin, end): given back, they read as zeros. The
    // reserved halves are zero in any case.
    const std::uintptr_t nFirstPage = (nBegin + nPage - 1) / nPage * nPage;
    // With 4096-byte pages and a range spanning addresses 4100 to 20000, the pages from 8192 up to
    // 16384 are given back.
    const std::uintptr_t nLastPage = nEnd / nPage * nPage;
    if (nFirstPage < nLastPage &&
        ::madvise(reinterpret_cast<void*>(nFirstPage), nLastPage - nFirstPage, MADV_DONTNEED) == 0) {
        // The part pages at both ends are shared with steps outside the range.
        const auto nHead = static_cast<int>((nFirstPage - nBegin) / sizeof(CSampleEntry));
        const auto nTail = static_cast<int>((nLastPage - nBegin) / sizeof(CSampleEntry));
        for (int i = 0; i < nHead; ++i) p[i].dSample = 0.0;
        for (int i = nTail; i < n; ++i) p[i].dSample = 0.0;
        return;
    }
    // When the range holds no whole page, or madvise failed, every entry is zeroed by hand.
    for (int i = 0; i < n; ++i) p[i].dSample = 0.0;
}

std::size_t CSampleStore::ResidentBytes(int ch) const {
    const std::size_t nPage = PageSize();
    auto nBegin = reinterpret_cast<std::uintptr_t>(m_pSteps);
    std::size_t nBytes = m_nBytes;
    if (ch >= 0 && ch < CHANNEL_COUNT) {
        nBegin = reinterpret_cast<std::uintptr_t>(Channel(ch));
        nBytes = static_cast<std::size_t>(m_nCapacity) * sizeof(CSampleEntry);
    }
    const std::uintptr_t nFirst = nBegin / nPage * nPage;
    const std::size_t nPages = (nBegin + nBytes - nFirst + nPage - 1) / nPage;
    std::vector<unsigned char> vec(nPages);
    // A failed query reports 0 bytes. Only the low bit of each result byte marks a resident page.
    if (::mincore(reinterpret_cast<void*>(nFirst), nPages * nPage, vec.data()) != 0) return 0;
    std::size_t nResident = 0;
    for (unsigned char c : vec) nResident += (c & 1) ? 1 : 0;
    return nResident * nPage;
}

void CopySamplesToStore(double* pDest, const double* pSource, int n) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        pDest[2 * i] = pSource[i];
        pDest[2 * i + 2] = pSource[i + 1];
        pDest[2 * i + 4] = pSource[i + 2];
        pDest[2 * i + 6] = pSource[i + 3];
    }
    for (; i < n; ++i) pDest[2 * i] = pSource[i];
}
