#pragma once
// Min/max envelopes over one channel of the sample store, so that the
// highest and lowest sample of any stretch of the store cost a few look-ups
// instead of a scan.
//
// Level 0 keeps the minimum and maximum of every block of 32 store steps;
// each further level keeps those of 8 blocks of the level below. A query
// reads at most one partial block of raw samples at each end and at most 7
// entries at each end of every level, so its cost does not grow with the
// length of the stretch. The result is exactly what a scan of the raw
// samples gives.
//
// The envelopes cover the store's ring (steps 0 .. length - 1, in store
// order, not capture order). Whoever writes steps calls Update for them;
// clearing the store calls SetZero or Reset.
//
// The envelope keeps its memory from one capture to the next, also when the
// next is shorter (a file or an earlier capture of another length). After SetZero
// it remembers only the stretch of blocks written since (one range of level-0
// blocks); entries outside it are stale and stand for the zeros the cleared
// store holds there, so clearing costs nothing however much was written
// before, and a capture writes each entry it reaches once.
#include "acquisition/SampleStore.h"

#include <memory>
#include <vector>

class CRangeEnvelope {
public:
    static constexpr int BASE_SHIFT = 5;  ///< level 0 blocks of 32 steps
    static constexpr int LEVEL_SHIFT = 3; ///< 8 blocks of a level make one of the next

    /// Forgets everything: the envelope covers nothing until Build.
    void Reset();
    /// The envelope covers nSteps steps that all hold 0.0 (a cleared store).
    void SetZero(int nSteps);
    /// Computes the envelope of steps 0 .. nSteps - 1 from the store.
    void Build(const CSampleEntry* pSteps, int nSteps);
    /// Recomputes the blocks that hold steps nFrom .. nTo - 1 (store order,
    /// nFrom < nTo <= Length()), after those steps were written.
    void Update(const CSampleEntry* pSteps, int nFrom, int nTo);

    /// Whether the envelope covers a ring of nSteps steps.
    bool Covers(int nSteps) const { return m_bValid && m_nSteps == nSteps; }
    int Length() const { return m_nSteps; }

    /// Folds the lowest and highest sample of steps nFirst .. nLast
    /// (inclusive, store order, no wrap) into dLow and dHigh.
    void Query(const CSampleEntry* pSteps, int nFirst, int nLast, double& dLow, double& dHigh) const;
    /// Asks the processor to fetch what Query(pSteps, nFirst, nLast) will
    /// read (the raw steps at both ends, the entries at both ends of each
    /// level), so that a query a few columns later finds it in the cache.
    void Prefetch(const CSampleEntry* pSteps, int nFirst, int nLast) const;

private:
    /// One entry of a level: the lowest and highest value of its steps.
    struct CEntry {
        double dMin;
        double dMax;
    };
    struct CLevel {
        /// Entries, not initialised: only those of the written stretch are read.
        std::unique_ptr<CEntry[]> pEntry;
        int nEntries = 0;
        /// Entries pEntry has room for (at least nEntries).
        int nCapacity = 0;
    };
    void Allocate(int nSteps);
    /// The entries of a level that hold written steps: [nFrom, nTo).
    void WrittenEntries(int nLevel, int& nFrom, int& nTo) const;
    void ComputeBase(const CSampleEntry* pSteps, int nBlockFrom, int nBlockTo);
    void ComputeLevel(int nLevel, int nBlockFrom, int nBlockTo);
    void QueryLevel(int nLevel, int nFrom, int nTo, double& dLow, double& dHigh) const;

    bool m_bValid = false;
    int m_nSteps = 0;
    /// Level-0 blocks [m_nWrittenFrom, m_nWrittenTo) hold what was written
    /// since the envelope was last zeroed; every step outside holds 0.0.
    int m_nWrittenFrom = 0;
    int m_nWrittenTo = 0;
    std::vector<CLevel> m_aLevel;
};

/// The plain scan the envelopes stand in for: lowest and highest sample of
/// steps nFirst .. nLast (inclusive) folded into dLow and dHigh.
void ScanRange(const CSampleEntry* pSteps, int nFirst, int nLast, double& dLow, double& dHigh);
