#include "acquisition/SampleStore.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>

CSampleStore::CSampleStore(int nCapacity) : m_nCapacity(std::max(2, nCapacity)) {
    m_nBytes = static_cast<std::size_t>(CHANNEL_COUNT) * static_cast<std::size_t>(m_nCapacity) * sizeof(CSampleEntry);
    void* p = ::mmap(nullptr, m_nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    m_pSteps = static_cast<CSampleEntry*>(p);
}

CSampleStore::~CSampleStore() {
    if (m_pSteps) ::munmap(m_pSteps, m_nBytes);
}

void CSampleStore::ZeroSamples(int ch, int n) {
    n = std::clamp(n, 0, m_nCapacity);
    CSampleEntry* p = Channel(ch);
    for (int i = 0; i < n; ++i) p[i].dSample = 0.0;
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
