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
    for (int i = nFirst; i <= nLast; ++i)
        Fold(pSteps[i].dSample, dLow, dHigh);
}

void CRangeEnvelope::Reset() {
    m_bValid = false;
    m_nSteps = 0;
    m_aLevel.clear();
}

void CRangeEnvelope::Allocate(int nSteps) {
    m_nSteps = std::max(0, nSteps);
    m_aLevel.clear();
    int nBlocks = (m_nSteps + BLOCK - 1) / BLOCK;
    while (nBlocks > 0) {
        CLevel level;
        level.adMin.assign(static_cast<std::size_t>(nBlocks), 0.0);
        level.adMax.assign(static_cast<std::size_t>(nBlocks), 0.0);
        m_aLevel.push_back(std::move(level));
        if (nBlocks == 1) break;
        nBlocks = (nBlocks + FAN - 1) / FAN;
    }
}

void CRangeEnvelope::SetZero(int nSteps) {
    Allocate(nSteps);
    m_bValid = true;
}

void CRangeEnvelope::Build(const CSampleEntry* pSteps, int nSteps) {
    Allocate(nSteps);
    m_bValid = true;
    if (m_aLevel.empty()) return;
    Update(pSteps, 0, m_nSteps);
}

void CRangeEnvelope::ComputeBase(const CSampleEntry* pSteps, int nBlockFrom, int nBlockTo) {
    CLevel& level = m_aLevel[0];
    for (int b = nBlockFrom; b < nBlockTo; ++b) {
        const int nFirst = b * BLOCK;
        const int nEnd = std::min(m_nSteps, nFirst + BLOCK);
        double dLow = pSteps[nFirst].dSample, dHigh = dLow;
        for (int i = nFirst + 1; i < nEnd; ++i)
            Fold(pSteps[i].dSample, dLow, dHigh);
        level.adMin[static_cast<std::size_t>(b)] = dLow;
        level.adMax[static_cast<std::size_t>(b)] = dHigh;
    }
}

void CRangeEnvelope::ComputeLevel(int nLevel, int nBlockFrom, int nBlockTo) {
    const CLevel& below = m_aLevel[static_cast<std::size_t>(nLevel - 1)];
    CLevel& level = m_aLevel[static_cast<std::size_t>(nLevel)];
    const int nBelow = static_cast<int>(below.adMin.size());
    for (int b = nBlockFrom; b < nBlockTo; ++b) {
        const int nFirst = b * FAN;
        const int nEnd = std::min(nBelow, nFirst + FAN);
        double dLow = below.adMin[static_cast<std::size_t>(nFirst)];
        double dHigh = below.adMax[static_cast<std::size_t>(nFirst)];
        for (int i = nFirst + 1; i < nEnd; ++i) {
            Fold(below.adMin[static_cast<std::size_t>(i)], dLow, dHigh);
            Fold(below.adMax[static_cast<std::size_t>(i)], dLow, dHigh);
        }
        level.adMin[static_cast<std::size_t>(b)] = dLow;
        level.adMax[static_cast<std::size_t>(b)] = dHigh;
    }
}

void CRangeEnvelope::Update(const CSampleEntry* pSteps, int nFrom, int nTo) {
    if (!m_bValid || m_aLevel.empty()) return;
    nFrom = std::max(0, nFrom);
    nTo = std::min(m_nSteps, nTo);
    if (nFrom >= nTo) return;
    int nBlockFrom = nFrom >> BASE_SHIFT;
    int nBlockTo = ((nTo - 1) >> BASE_SHIFT) + 1;
    ComputeBase(pSteps, nBlockFrom, nBlockTo);
    for (std::size_t l = 1; l < m_aLevel.size(); ++l) {
        nBlockFrom >>= LEVEL_SHIFT;
        nBlockTo = ((nBlockTo - 1) >> LEVEL_SHIFT) + 1;
        ComputeLevel(static_cast<int>(l), nBlockFrom, nBlockTo);
    }
}

void CRangeEnvelope::QueryLevel(int nLevel, int nFrom, int nTo, double& dLow, double& dHigh) const {
    // Whole entries nFrom .. nTo - 1 of this level.
    while (nFrom < nTo) {
        const CLevel& level = m_aLevel[static_cast<std::size_t>(nLevel)];
        const bool bTop = static_cast<std::size_t>(nLevel) + 1 >= m_aLevel.size();
        const int nUpFrom = (nFrom + FAN - 1) >> LEVEL_SHIFT;
        const int nUpTo = nTo >> LEVEL_SHIFT;
        if (bTop || nUpFrom >= nUpTo) {
            for (int i = nFrom; i < nTo; ++i) {
                Fold(level.adMin[static_cast<std::size_t>(i)], dLow, dHigh);
                Fold(level.adMax[static_cast<std::size_t>(i)], dLow, dHigh);
            }
            return;
        }
        for (int i = nFrom; i < (nUpFrom << LEVEL_SHIFT); ++i) {
            Fold(level.adMin[static_cast<std::size_t>(i)], dLow, dHigh);
            Fold(level.adMax[static_cast<std::size_t>(i)], dLow, dHigh);
        }
        for (int i = nUpTo << LEVEL_SHIFT; i < nTo; ++i) {
            Fold(level.adMin[static_cast<std::size_t>(i)], dLow, dHigh);
            Fold(level.adMax[static_cast<std::size_t>(i)], dLow, dHigh);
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
    QueryLevel(0, nBlockFrom, nBlockTo, dLow, dHigh);
}
