#include "graph/RangeEnvelope.h"

#include <algorithm>

namespace {

constexpr int BLOCK = 1 << CRangeEnvelope::BASE_SHIFT;
constexpr int FAN = 1 << CRangeEnvelope::LEVEL_SHIFT;

inline void Fold(double v, double& dLow, double& dHigh) {
    if (v < dLow) dLow = v;
    if (v > dHigh) dHigh = v;
}

} // namespace

void ScanRange(const CSampleEntry* pSteps, int nFirst, int nLast, double& dLow, double& dHigh) {
    // Folded in registers, as a choice rather than a jump: the same result as
    // Fold (a NaN changes neither bound), without a mispredicted branch per
    // turn of a trace or a store of the bounds per sample.
    double lo = dLow, hi = dHigh;
    for (int i = nFirst; i <= nLast; ++i) {
        const double v = pSteps[i].dSample;
        lo = v < lo ? v : lo;
        hi = v > hi ? v : hi;
    }
    dLow = lo;
    dHigh = hi;
}

void CRangeEnvelope::Reset() {
    // The memory stays for the next Build or SetZero of any length it holds.
    m_bValid = false;
    m_nWrittenFrom = m_nWrittenTo = 0;
}

void CRangeEnvelope::Allocate(int nSteps) {
    m_nSteps = std::max(0, nSteps);
    m_nWrittenFrom = m_nWrittenTo = 0;
    std::vector<int> anEntries;
    int nBlocks = (m_nSteps + BLOCK - 1) / BLOCK;
    while (nBlocks > 0) {
        anEntries.push_back(nBlocks);
        if (nBlocks == 1) break;
        nBlocks = (nBlocks + FAN - 1) / FAN;
    }
    // Levels keep their memory (and its pages) for any length they have
    // room for: a capture after a longer one, or after a file of another
    // length, frees nothing and takes no fresh pages. The entries' values do
    // not matter, none is read before it is written.
    m_aLevel.resize(anEntries.size());
    for (std::size_t l = 0; l < anEntries.size(); ++l) {
        CLevel& level = m_aLevel[l];
        if (level.nCapacity < anEntries[l]) {
            level.pEntry.reset(new CEntry[static_cast<std::size_t>(anEntries[l])]);
            level.nCapacity = anEntries[l];
        }
        level.nEntries = anEntries[l];
    }
}

void CRangeEnvelope::SetZero(int nSteps) {
    if (m_nSteps != nSteps || m_aLevel.empty()) Allocate(nSteps);
    // Nothing written yet: every step reads 0.0, whatever the entries hold.
    m_nWrittenFrom = m_nWrittenTo = 0;
    m_bValid = true;
}

void CRangeEnvelope::Build(const CSampleEntry* pSteps, int nSteps) {
    if (m_nSteps != nSteps || m_aLevel.empty()) Allocate(nSteps);
    m_nWrittenFrom = m_nWrittenTo = 0;
    m_bValid = true;
    if (m_aLevel.empty()) return;
    Update(pSteps, 0, m_nSteps);
}

void CRangeEnvelope::WrittenEntries(int nLevel, int& nFrom, int& nTo) const {
    if (m_nWrittenFrom >= m_nWrittenTo) {
        nFrom = nTo = 0;
        return;
    }
    const int nShift = nLevel * LEVEL_SHIFT;
    nFrom = m_nWrittenFrom >> nShift;
    nTo = ((m_nWrittenTo - 1) >> nShift) + 1;
}

void CRangeEnvelope::ComputeBase(const CSampleEntry* pSteps, int nBlockFrom, int nBlockTo) {
    CEntry* pEntry = m_aLevel[0].pEntry.get();
    for (int b = nBlockFrom; b < nBlockTo; ++b) {
        const int nFirst = b * BLOCK;
        const int nEnd = std::min(m_nSteps, nFirst + BLOCK);
        double dLow = pSteps[nFirst].dSample, dHigh = dLow;
        for (int i = nFirst + 1; i < nEnd; ++i)
            Fold(pSteps[i].dSample, dLow, dHigh);
        pEntry[b] = {dLow, dHigh};
    }
}

void CRangeEnvelope::ComputeLevel(int nLevel, int nBlockFrom, int nBlockTo) {
    const CEntry* pBelow = m_aLevel[static_cast<std::size_t>(nLevel - 1)].pEntry.get();
    CEntry* pEntry = m_aLevel[static_cast<std::size_t>(nLevel)].pEntry.get();
    // Entries below outside the written stretch are stale: their steps hold 0.0.
    int nValidFrom, nValidTo;
    WrittenEntries(nLevel - 1, nValidFrom, nValidTo);
    const int nBelow = m_aLevel[static_cast<std::size_t>(nLevel - 1)].nEntries;
    for (int b = nBlockFrom; b < nBlockTo; ++b) {
        const int nChildFrom = b * FAN, nChildTo = std::min(nBelow, b * FAN + FAN);
        const int nFirst = std::max(nValidFrom, nChildFrom);
        const int nEnd = std::min(nValidTo, nChildTo);
        double dLow = pBelow[nFirst].dMin;
        double dHigh = pBelow[nFirst].dMax;
        for (int i = nFirst + 1; i < nEnd; ++i) {
            Fold(pBelow[i].dMin, dLow, dHigh);
            Fold(pBelow[i].dMax, dLow, dHigh);
        }
        if (nFirst > nChildFrom || nEnd < nChildTo) Fold(0.0, dLow, dHigh);
        pEntry[b] = {dLow, dHigh};
    }
}

void CRangeEnvelope::Update(const CSampleEntry* pSteps, int nFrom, int nTo) {
    if (!m_bValid || m_aLevel.empty()) return;
    nFrom = std::max(0, nFrom);
    nTo = std::min(m_nSteps, nTo);
    if (nFrom >= nTo) return;
    int nBlockFrom = nFrom >> BASE_SHIFT;
    int nBlockTo = ((nTo - 1) >> BASE_SHIFT) + 1;

    // The written stretch grows to take these blocks in. Entries it gains
    // that this update does not compute (a gap between the stretch and these
    // blocks) stand for unwritten steps: they become zeros.
    const bool bFirst = m_nWrittenFrom >= m_nWrittenTo;
    for (std::size_t l = 0; l < m_aLevel.size() && !bFirst; ++l) {
        int nOldFrom, nOldTo;
        WrittenEntries(static_cast<int>(l), nOldFrom, nOldTo);
        const int nShift = static_cast<int>(l) * LEVEL_SHIFT;
        const int nComputeFrom = nBlockFrom >> nShift, nComputeTo = ((nBlockTo - 1) >> nShift) + 1;
        CEntry* pEntry = m_aLevel[l].pEntry.get();
        if (nComputeTo < nOldFrom) std::fill(pEntry + nComputeTo, pEntry + nOldFrom, CEntry{0.0, 0.0});
        if (nComputeFrom > nOldTo) std::fill(pEntry + nOldTo, pEntry + nComputeFrom, CEntry{0.0, 0.0});
    }
    m_nWrittenFrom = bFirst ? nBlockFrom : std::min(m_nWrittenFrom, nBlockFrom);
    m_nWrittenTo = bFirst ? nBlockTo : std::max(m_nWrittenTo, nBlockTo);

    ComputeBase(pSteps, nBlockFrom, nBlockTo);
    for (std::size_t l = 1; l < m_aLevel.size(); ++l) {
        nBlockFrom >>= LEVEL_SHIFT;
        nBlockTo = ((nBlockTo - 1) >> LEVEL_SHIFT) + 1;
        ComputeLevel(static_cast<int>(l), nBlockFrom, nBlockTo);
    }
}

void CRangeEnvelope::QueryLevel(int nLevel, int nFrom, int nTo, double& dLow, double& dHigh) const {
    // Whole entries nFrom .. nTo - 1 of this level.
    const int nLevels = static_cast<int>(m_aLevel.size());
    while (nFrom < nTo) {
        const CEntry* pEntry = m_aLevel[static_cast<std::size_t>(nLevel)].pEntry.get();
        const int nUpFrom = (nFrom + FAN - 1) >> LEVEL_SHIFT;
        const int nUpTo = nTo >> LEVEL_SHIFT;
        if (nLevel + 1 >= nLevels || nUpFrom >= nUpTo) {
            for (int i = nFrom; i < nTo; ++i) {
                Fold(pEntry[i].dMin, dLow, dHigh);
                Fold(pEntry[i].dMax, dLow, dHigh);
            }
            return;
        }
        for (int i = nFrom; i < (nUpFrom << LEVEL_SHIFT); ++i) {
            Fold(pEntry[i].dMin, dLow, dHigh);
            Fold(pEntry[i].dMax, dLow, dHigh);
        }
        for (int i = nUpTo << LEVEL_SHIFT; i < nTo; ++i) {
            Fold(pEntry[i].dMin, dLow, dHigh);
            Fold(pEntry[i].dMax, dLow, dHigh);
        }
        ++nLevel;
        nFrom = nUpFrom;
        nTo = nUpTo;
    }
}

void CRangeEnvelope::Query(const CSampleEntry* pSteps, int nFirst, int nLast, double& dLow,
                           double& dHigh) const {
    if (nFirst > nLast) return;
    const int nEnd = nLast + 1;
    if (!m_bValid || m_aLevel.empty() || nEnd > m_nSteps || nFirst < 0) {
        ScanRange(pSteps, nFirst, nLast, dLow, dHigh);
        return;
    }
    const int nBlockFrom = (nFirst + BLOCK - 1) >> BASE_SHIFT;
    const int nBlockTo = nEnd >> BASE_SHIFT;
    if (nBlockFrom >= nBlockTo) {
        ScanRange(pSteps, nFirst, nLast, dLow, dHigh);
        return;
    }
    ScanRange(pSteps, nFirst, (nBlockFrom << BASE_SHIFT) - 1, dLow, dHigh);
    ScanRange(pSteps, nBlockTo << BASE_SHIFT, nLast, dLow, dHigh);
    // Whole blocks outside the written stretch hold zeros.
    const int nWrittenFrom = std::max(nBlockFrom, m_nWrittenFrom);
    const int nWrittenTo = std::min(nBlockTo, m_nWrittenTo);
    if (nWrittenFrom >= nWrittenTo) {
        Fold(0.0, dLow, dHigh);
        return;
    }
    if (nWrittenFrom > nBlockFrom || nWrittenTo < nBlockTo) Fold(0.0, dLow, dHigh);
    QueryLevel(0, nWrittenFrom, nWrittenTo, dLow, dHigh);
}

void CRangeEnvelope::Prefetch(const CSampleEntry* pSteps, int nFirst, int nLast) const {
    if (nFirst > nLast || nFirst < 0 || nLast >= m_nSteps) return;
    // Four 16-byte steps or entries to a 64-byte cache line.
    constexpr int LINE = 4;
    const int nHeadEnd = std::min(nLast, nFirst + BLOCK - 1);
    for (int i = nFirst; i <= nHeadEnd; i += LINE)
        __builtin_prefetch(pSteps + i);
    __builtin_prefetch(pSteps + nHeadEnd);
    const int nTailFrom = std::max(nHeadEnd + 1, nLast - BLOCK + 1);
    for (int i = nTailFrom; i <= nLast; i += LINE)
        __builtin_prefetch(pSteps + i);
    if (nTailFrom <= nLast) __builtin_prefetch(pSteps + nLast);
    if (!m_bValid) return;
    int nFrom = nFirst >> BASE_SHIFT, nTo = nLast >> BASE_SHIFT;
    for (const CLevel& level : m_aLevel) {
        if (nFrom >= nTo) break;
        const CEntry* pEntry = level.pEntry.get();
        // At most FAN - 1 entries at each end: two lines.
        __builtin_prefetch(pEntry + nFrom);
        __builtin_prefetch(pEntry + std::min(nTo, nFrom + FAN - 1));
        __builtin_prefetch(pEntry + std::max(nFrom, nTo - FAN + 1));
        __builtin_prefetch(pEntry + nTo);
        nFrom >>= LEVEL_SHIFT;
        nTo >>= LEVEL_SHIFT;
    }
}
