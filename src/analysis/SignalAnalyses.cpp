#include "analysis/SignalAnalyses.h"

#include "acquisition/SampleStore.h"
#include "analysis/CountConversion.h"
#include "analysis/CountValueTable.h"
#include "analysis/StoreCounts.h"
#include "analysis/StoreMap.h"
#include "platform/TaskThreads.h"
#include "sensors/SensorCodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

int FirstInactiveChannel(const std::array<int, CHANNEL_COUNT>& abOn) {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (!abOn[ch]) return ch;
    return -1;
}

// --- Instantaneous frequency ---------------------------------------------------------

namespace {

constexpr int MID_LEVEL = 2048;

/// The rounding of a filtered value to a 12-bit count about the mid level:
/// to the nearest count (the integer part would bias the signal by half a
/// count and shift every measured frequency), saturated, NaN to 0.
inline int RoundedCount(float v) {
    return SaturateToUnsignedCount(v + MID_LEVEL + 0.5, COUNT_12BIT_MAX);
}

/// What the band filter carries from one sample to the next besides the
/// input counts: the last two outputs of the high-pass section, their counts
/// (the low-pass input) and the last two outputs of the low-pass section.
struct CFilterState {
    float y1 = 0, y2 = 0, u1 = 0, u2 = 0, v1 = 0, v2 = 0;
    bool operator==(const CFilterState& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

/// The band filter over samples [kFrom, kTo) of a channel's counts (kFrom at
/// least 5): each sample goes through the high-pass section, is rounded to a
/// count, and that count goes through the low-pass section, exactly as two
/// passes over the target would take it. The counts go to pOut[k - kFrom].
///
/// Each section is y = b0 x + b1 x1 + b2 x2 - a1 y1 - a2 y2 in single
/// precision, evaluated left to right. Only "- a1 y1 - a2 y2" depends on the
/// previous output; the rest is worked out for a run of samples at a time
/// (where the compiler can use vector instructions), and the two sections'
/// recurrences run side by side over neighbouring runs, so that neither
/// waits for the other. Every value is rounded as in the plain sample loop.
class CBandFilterSpan {
public:
    static constexpr int RUN = 512;

    static void Run(const std::uint16_t* pIn, int kFrom, int kTo, std::uint16_t* pOut, CFilterState& st) {
        if (kTo <= kFrom) return;
        CBandFilterSpan f(pIn, kFrom, kTo, pOut, st);
        f.Sweep();
        st = f.m_st;
    }

private:
    CBandFilterSpan(const std::uint16_t* pIn, int kFrom, int kTo, std::uint16_t* pOut, const CFilterState& st)
        : m_pIn(pIn), m_kFrom(kFrom), m_kTo(kTo), m_pOut(pOut), m_st(st) {
        m_afX[0] = static_cast<float>(pIn[kFrom - 2] - MID_LEVEL);
        m_afX[1] = static_cast<float>(pIn[kFrom - 1] - MID_LEVEL);
        m_afU[0] = st.u2;
        m_afU[1] = st.u1;
    }

    void Sweep() {
        int nPending = 0; // low-pass values of the previous run still to be worked out
        for (int k = m_kFrom; k < m_kTo;) {
            const int n = std::min(RUN, m_kTo - k);
            ReadRun(k, n);
            // The high-pass recurrence of this run beside the low-pass
            // recurrence of the previous one.
            const int nBoth = std::min(n, nPending);
            HighAndLow(nBoth);
            High(nBoth, n);
            Low(nBoth, nPending);
            WriteRun(k - nPending, nPending);
            LowInput(n);
            nPending = n;
            k += n;
        }
        Low(0, nPending);
        WriteRun(m_kTo - nPending, nPending);
        m_st.u2 = m_afU[0];
        m_st.u1 = m_afU[1];
    }

    /// Samples k .. k+n-1 and the high-pass input part b0 x + b1 x1 + b2 x2.
    void ReadRun(int k, int n) {
        float* x = m_afX.data() + 2; // x[-2], x[-1]: the two samples before
        for (int i = 0; i < n; ++i)
            x[i] = static_cast<float>(m_pIn[k + i] - MID_LEVEL);
        const CBiquad& f = BAND_FILTER_HIGH_PASS;
        for (int i = 0; i < n; ++i)
            m_afW[i] = f.b0 * x[i] + f.b1 * x[i - 1] + f.b2 * x[i - 2];
        m_afX[0] = x[n - 2];
        m_afX[1] = x[n - 1];
    }

    void HighAndLow(int n) {
        const CBiquad& f = BAND_FILTER_HIGH_PASS;
        const CBiquad& g = BAND_FILTER_LOW_PASS;
        float y1 = m_st.y1, y2 = m_st.y2, v1 = m_st.v1, v2 = m_st.v2;
        for (int i = 0; i < n; ++i) {
            const float y = m_afW[i] - f.a1 * y1 - f.a2 * y2;
            y2 = y1;
            y1 = y;
            m_afY[i] = y;
            const float v = m_afZ[i] - g.a1 * v1 - g.a2 * v2;
            v2 = v1;
            v1 = v;
            m_afV[i] = v;
        }
        m_st.y1 = y1, m_st.y2 = y2, m_st.v1 = v1, m_st.v2 = v2;
    }
    void High(int nFrom, int nTo) {
        const CBiquad& f = BAND_FILTER_HIGH_PASS;
        float y1 = m_st.y1, y2 = m_st.y2;
        for (int i = nFrom; i < nTo; ++i) {
            const float y = m_afW[i] - f.a1 * y1 - f.a2 * y2;
            y2 = y1;
            y1 = y;
            m_afY[i] = y;
        }
        m_st.y1 = y1, m_st.y2 = y2;
    }
    void Low(int nFrom, int nTo) {
        const CBiquad& g = BAND_FILTER_LOW_PASS;
        float v1 = m_st.v1, v2 = m_st.v2;
        for (int i = nFrom; i < nTo; ++i) {
            const float v = m_afZ[i] - g.a1 * v1 - g.a2 * v2;
            v2 = v1;
            v1 = v;
            m_afV[i] = v;
        }
        m_st.v1 = v1, m_st.v2 = v2;
    }
    /// The high-pass output of the run just read as counts, and the low-pass
    /// input part b0 u + b1 u1 + b2 u2 of them. Plain loops of one kind each,
    /// which the compiler works out several values at a time.
    void LowInput(int n) {
        float* u = m_afU.data() + 2;
        std::array<int, RUN> an;
        for (int i = 0; i < n; ++i)
            an[i] = RoundedCount(m_afY[i]);
        for (int i = 0; i < n; ++i)
            u[i] = static_cast<float>(an[i] - MID_LEVEL);
        const CBiquad& g = BAND_FILTER_LOW_PASS;
        for (int i = 0; i < n; ++i)
            m_afZ[i] = g.b0 * u[i] + g.b1 * u[i - 1] + g.b2 * u[i - 2];
        m_afU[0] = u[n - 2];
        m_afU[1] = u[n - 1];
    }
    /// The low-pass output of the previous run as counts, samples k .. k+n-1.
    void WriteRun(int k, int n) {
        std::uint16_t* pOut = m_pOut + (k - m_kFrom);
        for (int i = 0; i < n; ++i)
            pOut[i] = static_cast<std::uint16_t>(RoundedCount(m_afV[i]));
    }

    const std::uint16_t* m_pIn;
    int m_kFrom, m_kTo;
    std::uint16_t* m_pOut;
    CFilterState m_st;
    std::array<float, RUN + 2> m_afX{}, m_afU{};
    std::array<float, RUN> m_afW{}, m_afY{}, m_afZ{}, m_afV{};
};

/// How often a piece of the filter notes its state.
constexpr int FILTER_CHECK = 2048;

/// One piece of the filter, samples [kFrom, kTo), filtered from a guessed
/// state on another thread: its state before kFrom + m x FILTER_CHECK is noted.
struct CFilterPiece {
    int kFrom = 0, kTo = 0;
    std::vector<CFilterState> aCheck;
    CFilterState end;

    void Run(const std::uint16_t* pIn, std::uint16_t* pOut, int nLeadIn) {
        // The lead-in settles the state: the filter forgets where it started
        // (its poles lie well inside the unit circle), so after it the state
        // is, in practice, bit for bit the one the whole sweep arrives with.
        // The lead-in's counts are not kept.
        CFilterState st;
        const int kLead = std::max(5, kFrom - nLeadIn);
        std::vector<std::uint16_t> anLead(static_cast<std::size_t>(std::max(1, kFrom - kLead)));
        CBandFilterSpan::Run(pIn, kLead, kFrom, anLead.data(), st);
        for (int k = kFrom; k < kTo; k += FILTER_CHECK) {
            aCheck.push_back(st);
            const int kEnd = std::min(kTo, k + FILTER_CHECK);
            CBandFilterSpan::Run(pIn, k, kEnd, pOut + k, st);
        }
        end = st;
    }
};

} // namespace

void BandFilterCounts(const std::uint16_t* pIn, std::uint16_t* pOut, int n, int nPieces, int nLeadIn) {
    // The first five samples are copied as they are, by both passes.
    for (int k = 0; k < std::min(n, 5); ++k)
        pOut[k] = pIn[k];
    if (n <= 5) return;
    // Samples 3 and 4 seed the input and the output history of both sections.
    CFilterState seed;
    seed.y1 = seed.u1 = seed.v1 = static_cast<float>(pIn[4] - MID_LEVEL);
    seed.y2 = seed.u2 = seed.v2 = static_cast<float>(pIn[3] - MID_LEVEL);
    nPieces = std::clamp(nPieces, 1, std::max(1, (n - 5) / (2 * FILTER_CHECK)));
    nLeadIn = std::max(0, nLeadIn);
    auto Begin = [n, nPieces](int i) {
        return 5 + static_cast<int>(static_cast<long long>(n - 5) * i / nPieces);
    };
    // The first piece starts from the seed, the others from a guess, all at once.
    std::vector<CFilterPiece> aPiece(static_cast<std::size_t>(nPieces));
    for (int i = 0; i < nPieces; ++i) {
        aPiece[i].kFrom = Begin(i);
        aPiece[i].kTo = Begin(i + 1);
    }
    CFilterState st = seed;
    RunOnThreads(nPieces, [&](int i) {
        if (i == 0)
            CBandFilterSpan::Run(pIn, aPiece[0].kFrom, aPiece[0].kTo, pOut + aPiece[0].kFrom, st);
        else
            aPiece[static_cast<std::size_t>(i)].Run(pIn, pOut, nLeadIn);
    });
    // Each piece counts from the first noted state that equals the true one
    // (the state the filter arrives with from the samples before); before
    // it, its samples are filtered again from the true state. A piece whose
    // state never matched is thus filtered again whole: the counts are those
    // of one sweep from the seed, whatever the signal.
    for (int i = 1; i < nPieces; ++i) {
        const CFilterPiece& p = aPiece[static_cast<std::size_t>(i)];
        bool bMatched = false;
        int m = 0;
        for (int k = p.kFrom; k < p.kTo; k += FILTER_CHECK, ++m) {
            if (p.aCheck[static_cast<std::size_t>(m)] == st) {
                bMatched = true;
                break;
            }
            const int kEnd = std::min(p.kTo, k + FILTER_CHECK);
            CBandFilterSpan::Run(pIn, k, kEnd, pOut + k, st);
        }
        if (bMatched) st = p.end;
    }
}

namespace {

/// Counts into the steps of samples 0 .. n-1 of channel ch: by several
/// threads, or in sample order when the samples come round the store again
/// (a later sample's count then ends in the step, as a plain loop leaves it).
void StoreCounts(CSampleStore& store, const CStoreMap& map, int ch, const std::uint16_t* pCounts, int n) {
    if (n > map.WrapLength()) {
        CStoreWalk<CSampleEntry> w(store.Channel(ch), map, ch, 0);
        for (int k = 0; k < n; ++k, w.Next())
            (*w).dSample = pCounts[k];
        return;
    }
    WriteSteps(store, map, ch, 0, n, [pCounts](CSampleEntry* p, int k, int nLength) {
        for (int i = 0; i < nLength; ++i)
            p[i].dSample = pCounts[k + i];
    });
}

bool ValidChannels(int a, int b) {
    return a >= 0 && a < CHANNEL_COUNT && b >= 0 && b < CHANNEL_COUNT && a != b;
}

/// The band filter of a whole channel runs in as many pieces as its reading does.
int FilterPieces(int n) {
    return PieceCount(n);
}

} // namespace

void BandFilterChannel(CSampleStore& store, const CStoreMap& map, int nSource, int nTarget,
                       int nSampleCount) {
    if (!ValidChannels(nSource, nTarget) || nSampleCount <= 0 || !map.Covers(store, nSampleCount)) return;
    CCountArray anIn = MakeCountArray(nSampleCount), anOut = MakeCountArray(nSampleCount);
    ReadRawCounts(store, map, nSource, 0, nSampleCount, anIn.get());
    BandFilterCounts(anIn.get(), anOut.get(), nSampleCount, FilterPieces(nSampleCount));
    StoreCounts(store, map, nTarget, anOut.get(), nSampleCount);
}

namespace {

/// Whether the signal crosses the mid level between counts p and q (from
/// below, from above, or leaving it).
inline bool IsCrossing(int p, int q) {
    return ((p < MID_LEVEL) & (MID_LEVEL < q)) | ((p > MID_LEVEL) & (MID_LEVEL > q)) |
           ((p == MID_LEVEL) & (q != MID_LEVEL));
}

/// Where the crossing between sample k - 1 (count p) and k (count q) lies.
inline double CrossingPosition(int k, int p, int q) {
    if (p < MID_LEVEL) return k + static_cast<double>(MID_LEVEL - p) / (q - p);
    if (p > MID_LEVEL) return k + static_cast<double>(p - MID_LEVEL) / (p - q);
    return k;
}

} // namespace

int FrequencyCount(double dFrequency) {
    return SaturateToCount((dFrequency - 1000.0) * 250.0 + MID_LEVEL, 0, COUNT_12BIT_MAX);
}

int BlockFrequencyCount(int nCrossings, double dFirst, double dLast, int nRate) {
    // Fewer than two crossings, or two at one place, measure no frequency.
    if (nCrossings < 2 || !(dLast > dFirst) || nRate <= 0) return 0;
    return FrequencyCount((nCrossings - 1) * static_cast<double>(nRate) / (2.0 * (dLast - dFirst)));
}

CFrequencyResult InstantaneousFrequency(CSampleStore& store, const CStoreMap& map, int nSource, int nTarget,
                                        int nSampleCount, float fSampleRate) {
    CFrequencyResult res;
    if (!ValidChannels(nSource, nTarget) || nSampleCount <= 0 || !map.Covers(store, nSampleCount)) return res;
    const int N = nSampleCount;
    const int r = static_cast<int>(fSampleRate);
    // The filtered counts are measured and overwritten in the array of
    // counts, which then goes into the store. A block reads its samples
    // before it writes them and later blocks read only later samples, so
    // each sample is read as the filter left it, as in the store.
    CCountArray anIn = MakeCountArray(N), anOut = MakeCountArray(N);
    ReadRawCounts(store, map, nSource, 0, N, anIn.get());
    BandFilterCounts(anIn.get(), anOut.get(), N, FilterPieces(N));
    anIn.reset();
    std::uint16_t* pCounts = anOut.get();
    // More samples than the store's length (the positions come round
    // again): the blocks read and write the store itself, where a later
    // sample's filtered count is what an earlier one reads.
    const bool bRoundAgain = N > map.WrapLength();
    if (bRoundAgain) StoreCounts(store, map, nTarget, pCounts, N);
    auto Read = [&](int k) {
        return bRoundAgain ? RawCount16(store.Sample(nTarget, map.Position(nTarget, k))) : int{pCounts[k]};
    };
    auto WriteRun = [&](int nFrom, int nLast, auto fnValue) {
        if (bRoundAgain) {
            CStoreWalk<CSampleEntry> w(store.Channel(nTarget), map, nTarget, nFrom);
            for (int i = nFrom; i <= nLast; ++i, w.Next())
                (*w).dSample = SaturateToCount(fnValue(i), 0, COUNT_12BIT_MAX);
        } else {
            for (int i = nFrom; i <= nLast; ++i)
                pCounts[i] = static_cast<std::uint16_t>(SaturateToUnsignedCount(fnValue(i), COUNT_12BIT_MAX));
        }
    };

    int nRead = 101; // running count of samples read
    double dCarried = 0.0;
    bool bFirstBlock = true;
    int b = 101, E = 999, d = 0;
    while (b < N) {
        if (++nRead >= N) break; // the block's first read: nothing more is written
        int p = Read(b);
        int nCrossings = 0;
        double dFirst = 0.0, dLast = 0.0;
        // Each read counts one more; the block stops at the first k where the
        // running count reaches N or k does (the count lags the sample index
        // by one per block, so the index itself is checked too: nothing past
        // the captured samples is read). Both grow with k, so that k is known
        // before the block is read.
        const int nReadBefore = nRead;
        const int kStop = std::max(b + 1, std::min(N - nReadBefore + b, N));
        const bool bStopped = kStop < E;
        const int kEnd = bStopped ? kStop : E;
        nRead = nReadBefore + (bStopped ? kStop - b : E - 1 - b);
        int k = b + 1;
        if (bRoundAgain) {
            for (; k < kEnd; ++k) {
                const int q = Read(k);
                if (IsCrossing(p, q)) {
                    const double dPos = CrossingPosition(k, p, q);
                    if (nCrossings == 0) dFirst = dPos;
                    dLast = dPos;
                    ++nCrossings;
                }
                p = q;
            }
        } else {
            // Only the number of crossings and the first and last one's
            // positions count: the crossings are counted in one plain loop
            // (several samples at a time), and the two ends are looked for.
            const std::uint16_t* c = pCounts;
            for (int j = b + 1; j < kEnd; ++j)
                nCrossings += IsCrossing(c[j - 1], c[j]);
            if (nCrossings > 0) {
                int j = b + 1;
                while (!IsCrossing(c[j - 1], c[j]))
                    ++j;
                dFirst = CrossingPosition(j, c[j - 1], c[j]);
                j = kEnd - 1;
                while (!IsCrossing(c[j - 1], c[j]))
                    --j;
                dLast = CrossingPosition(j, c[j - 1], c[j]);
            }
            k = kEnd;
        }
        const int m = BlockFrequencyCount(nCrossings, dFirst, dLast, r);
        const int nLast = std::min(k, N - 1);
        if (bFirstBlock) {
            WriteRun(0, nLast, [m](int) { return static_cast<double>(m); });
            dCarried = m;
        } else if (nLast >= d) {
            const double dStep = k > d ? (m - dCarried) / (k - d) : 0.0;
            const double dFrom = dCarried;
            const int nStart = d;
            WriteRun(d, nLast, [=](int i) { return dFrom + (i - nStart) * dStep; });
            dCarried = m + dStep;
        }
        ++res.nBlocks;
        if (bStopped) break;
        bFirstBlock = false;
        b = E + 1;
        E = b + 999;
        d = b;
    }
    // The samples after the last block keep the filtered signal.
    if (!bRoundAgain) StoreCounts(store, map, nTarget, pCounts, N);
    return res;
}

// --- Rotary motion speed -----------------------------------------------------------------

ERotaryMode RotaryModeOfCode(int nCode) {
    if (nCode == SENSOR_ROTARY_ANGLE || nCode == SENSOR_ROTARY_ANGLE_2) return ERotaryMode::Angular;
    if (nCode == SENSOR_ROTARY_DISTANCE || nCode == SENSOR_ROTARY_DISTANCE_2) return ERotaryMode::Linear;
    return ERotaryMode::None;
}

int RotarySourceChannel(const std::array<int, CHANNEL_COUNT>& anCodes) {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (RotaryModeOfCode(anCodes[ch]) != ERotaryMode::None) return ch;
    return -1;
}

namespace {

inline int VelocityCountOf(double w, bool bAngular) {
    const double dCount = bAngular ? (w + 120.0) * 40000.0 / 240.0 : (w + 5.0) * 40000.0 / 10.0;
    return SaturateToCount(dCount, 0, 40000);
}

/// A segment of the rotary pass (see WriteSegment).
struct CVelocitySegment {
    int nFrom, nLast, nFlat, nBase;
    double dFrom, dStep;
};

/// Where a segment of the rotary pass ends and the velocity it ends on: the
/// segment starts where the one before ends, from that one's velocity.
struct CSegmentEnd {
    double V;
    int nLast;
};

/// The segment that ends at g after the one that ends at gBefore; the first
/// (bFirst) starts at sample 0 from 0 and stays flat up to sample nM.
CVelocitySegment SegmentOf(bool bFirst, int nM, const CSegmentEnd& gBefore, const CSegmentEnd& g) {
    const int i = g.nLast;
    const double V = g.V;
    if (bFirst) {
        const double Vp = 0.0;
        const double dStep = i > nM ? (V - Vp) / (i - nM) : 0.0;
        return {0, i, nM, nM, Vp, dStep};
    }
    const int Ls = gBefore.nLast;
    const double Vp = gBefore.V;
    const double dStep = i > Ls ? (V - Vp) / (i - Ls) : 0.0;
    return {Ls, i, Ls - 1, Ls, Vp, dStep};
}

/// Segment ends noted before their counts are written: a few batches a pass.
std::size_t SegmentBatch(int n) {
    return static_cast<std::size_t>(std::max(1024, n / 64));
}

/// Writes the velocity counts of a segment, samples nFrom .. nLast: dFrom up
/// to sample nFlat, after it dFrom + (j - nBase) x dStep.
void WriteSegment(CSampleStore& store, const CStoreMap& map, int nTarget, bool bAngular,
                  const CVelocitySegment& g) {
    // The segment's steps were read moments before; they are still in the cache.
    CStoreWalk<CSampleEntry> w(store.Channel(nTarget), map, nTarget, g.nFrom);
    for (int j = g.nFrom; j <= g.nLast; ++j, w.Next())
        (*w).dSample = VelocityCountOf(j <= g.nFlat ? g.dFrom : g.dFrom + (j - g.nBase) * g.dStep, bAngular);
}

} // namespace

int VelocityCount(double w, ERotaryMode eMode) {
    return VelocityCountOf(w, eMode == ERotaryMode::Angular);
}

namespace {

/// The rotary pass over N samples: fnValueAt(i) is sample i's value,
/// fnEnd(i, V, nM) notes that a segment ends at sample i on velocity V (nM:
/// where the first segment's flat part ends). The running state stays in
/// locals; r / n for the short steps between changes is looked up (the same
/// quotient the division gives).
template <bool bAngular, class FValueAt, class FEnd>
void RotaryPass(int N, double r, int nMaxGap, FValueAt&& fnValueAt, FEnd&& fnEnd) {
    constexpr int RATE_STEPS = 64;
    std::array<double, RATE_STEPS> adRate{};
    for (int n = 1; n < RATE_STEPS; ++n)
        adRate[static_cast<std::size_t>(n)] = r / n;
    double xp = 0.0, dSum = 0.0, Vp = 0.0;
    int cp = 0, Ls = 0, M = 0, nSteps = 0;
    bool bFirstSegment = true;

    if (N <= 0) return;
    if (N == 1) fnEnd(0, 0.0, 0);
    xp = fnValueAt(0);
    // An infinite reading (a damaged file) turns nothing.
    if constexpr (bAngular)
        if (std::isinf(xp)) xp = 0.0;
    // The inner loop runs on to the sample that ends a segment and calls
    // nothing, so the running state stays in registers.
    for (int i = 1; i < N; ++i) {
        double V = 0.0;
        bool bEnd = false;
        for (; i < N; ++i) {
            double x = fnValueAt(i);
            if constexpr (bAngular)
                if (std::isinf(x)) x = xp;
            if (x == xp) {
                if (i == N - 1) {
                    V = Vp;
                    bEnd = true;
                    break;
                }
                continue;
            }
            if constexpr (bAngular) {
                // The shorter way round: a step across 0/360 degrees is a small turn.
                // A step of a million turns or more (only a damaged reading makes
                // one) is first brought within a turn, so that the loops below end.
                if (std::abs(x - xp) > 360.0e6) x = xp + std::remainder(x - xp, 360.0);
                while (x - xp > 180.0)
                    x -= 360.0;
                while (x - xp < -180.0)
                    x += 360.0;
            }
            if (bFirstSegment && M == 0) M = i - 1;
            const int nDelta = i - cp;
            double dVelocity =
                (nDelta < RATE_STEPS ? adRate[static_cast<std::size_t>(nDelta)] : r / nDelta) * (x - xp);
            if constexpr (bAngular) {
                dVelocity *= 0.01746;
                if (x >= 360.0)
                    x -= 360.0;
                else if (x <= -360.0)
                    x += 360.0;
            } else {
                dVelocity *= 0.001;
            }
            xp = x;
            cp = i;
            dSum += dVelocity;
            ++nSteps;
            if ((nSteps >= 5 && i - Ls > 10) || i == N - 1 || nDelta > nMaxGap) {
                V = i == N - 1 ? Vp : dSum / nSteps;
                bEnd = true;
                break;
            }
        }
        if (!bEnd) break;
        fnEnd(i, V, M);
        Vp = V;
        nSteps = 0;
        dSum = 0.0;
        Ls = i;
        bFirstSegment = false;
    }
}

template <class FValueAt, class FEnd>
void RotaryPass(int N, double r, int nMaxGap, bool bAngular, FValueAt&& fnValueAt, FEnd&& fnEnd) {
    if (bAngular)
        RotaryPass<true>(N, r, nMaxGap, fnValueAt, fnEnd);
    else
        RotaryPass<false>(N, r, nMaxGap, fnValueAt, fnEnd);
}

/// Segment ends noted one after another, handed a batch at a time to a few
/// threads that write their counts into the store (or into an array of
/// counts) while the pass goes on. Each segment ends on the sample the next
/// one starts on, which the next one writes (as it would overwrite it), so
/// no two threads write one sample.
class CSegmentWriter {
public:
    /// pOut: the array the counts go into; nullptr: straight into the store
    /// (every sample has a step of its own).
    CSegmentWriter(CSampleStore& store, const CStoreMap& map, int nTarget, bool bAngular, std::uint16_t* pOut,
                   int N)
        : m_store(store), m_map(map), m_nTarget(nTarget), m_bAngular(bAngular), m_pOut(pOut),
          m_nBatch(SegmentBatch(N)), m_nThreads(PieceCount(N)) {
        m_noting.aEnd.reserve(m_nBatch);
        m_writing.aEnd.reserve(m_nBatch);
    }
    CSegmentWriter(const CSegmentWriter&) = delete;
    CSegmentWriter& operator=(const CSegmentWriter&) = delete;
    ~CSegmentWriter() {
        if (m_writer.joinable()) m_writer.join();
    }

    void Note(int i, double V, int nM) {
        // A full batch is handed over when another segment follows it, so
        // the last segment is always written with its last sample.
        if (m_noting.aEnd.size() == m_nBatch) HandOver();
        if (m_bNoFirst) {
            m_bNoFirst = false;
            m_noting.bFirst = true;
            m_nM = nM;
        }
        m_noting.aEnd.push_back({V, i});
    }

    /// Writes what is left, the last segment with its last sample.
    void Finish() {
        if (m_writer.joinable()) m_writer.join();
        Write(m_noting, true, m_nThreads);
    }

private:
    struct CBatch {
        std::vector<CSegmentEnd> aEnd;
        CSegmentEnd before{}; ///< the end before the batch's first
        bool bFirst = false;  ///< the batch starts with the first segment
    };

    void HandOver() {
        if (m_writer.joinable()) m_writer.join();
        std::swap(m_noting, m_writing);
        m_noting.aEnd.clear();
        m_noting.before = m_writing.aEnd.back();
        m_noting.bFirst = false;
        const int nWriters = std::max(1, m_nThreads - 1); // the pass keeps a core
        try {
            m_writer = std::thread([this, nWriters] { Write(m_writing, false, nWriters); });
        } catch (const std::system_error&) {
            Write(m_writing, false, nWriters);
        }
    }

    void Write(const CBatch& batch, bool bLast, int nThreads) const {
        const std::size_t nCount = batch.aEnd.size();
        if (nCount == 0) return;
        const int nTasks = static_cast<int>(std::min<std::size_t>(std::max(1, nThreads), nCount));
        RunOnThreads(nTasks, [&](int t) {
            const std::size_t a = nCount * t / nTasks, b = nCount * (t + 1) / nTasks;
            if (a == b) return;
            // The task's segments follow each other: one walk through their steps.
            std::optional<CStoreWalk<CSampleEntry>> w;
            for (std::size_t k = a; k < b; ++k) {
                const bool bFirst = batch.bFirst && k == 0;
                const CVelocitySegment g =
                    SegmentOf(bFirst, m_nM, k == 0 ? batch.before : batch.aEnd[k - 1], batch.aEnd[k]);
                const int nEnd = bLast && k + 1 == nCount ? g.nLast + 1 : g.nLast;
                if (!m_pOut && !w) w.emplace(m_store.Channel(m_nTarget), m_map, m_nTarget, g.nFrom);
                for (int j = g.nFrom; j < nEnd; ++j) {
                    const int nVelocity = VelocityCountOf(
                        j <= g.nFlat ? g.dFrom : g.dFrom + (j - g.nBase) * g.dStep, m_bAngular);
                    if (m_pOut) {
                        m_pOut[j] = static_cast<std::uint16_t>(nVelocity);
                    } else {
                        (**w).dSample = nVelocity;
                        w->Next();
                    }
                }
            }
        });
    }

    CSampleStore& m_store;
    const CStoreMap& m_map;
    int m_nTarget;
    bool m_bAngular;
    std::uint16_t* m_pOut;
    std::size_t m_nBatch;
    int m_nThreads;
    CBatch m_noting, m_writing;
    bool m_bNoFirst = true;
    int m_nM = 0;
    std::thread m_writer;
};

} // namespace

bool RotaryMotionSpeed(CSampleStore& store, const CStoreMap& map, int nSource, int nTarget, int nSampleCount,
                       float fSampleRate, ERotaryMode eMode,
                       const std::function<double(double dSample)>& fnValue) {
    if (!ValidChannels(nSource, nTarget) || eMode == ERotaryMode::None || !fnValue || nSampleCount <= 0 ||
        !map.Covers(store, nSampleCount) || !(fSampleRate > 0.0f))
        return false;
    const bool bAngular = eMode == ERotaryMode::Angular;
    const int N = nSampleCount;
    const double r = fSampleRate;
    const int nMaxGap = static_cast<int>(fSampleRate / 20.0f);
    const bool bTable = N >= CCountValueTable::MIN_SAMPLES;
    const CCountValueTable value(fnValue, bTable);

    // A full capture of whole counts: the pass reads an array of the counts
    // and notes its segments; a few threads write their counts meanwhile,
    // straight into the store while every sample has a step of its own, else
    // into an array that then goes into the store in order.
    CCountArray anIn = value.Values() ? ReadWholeCountArray(store, map, nSource, N) : nullptr;
    if (anIn) {
        const std::uint16_t* pIn = anIn.get();
        const double* pValue = value.Values();
        const bool bDirect = N <= map.WrapLength();
        CCountArray anOut;
        if (!bDirect) anOut = MakeCountArray(N);
        CSegmentWriter writer(store, map, nTarget, bAngular, anOut.get(), N);
        RotaryPass(
            N, r, nMaxGap, bAngular, [pIn, pValue](int i) { return pValue[pIn[i]]; },
            [&writer](int i, double V, int nM) { writer.Note(i, V, nM); });
        writer.Finish();
        if (!bDirect) StoreCounts(store, map, nTarget, anOut.get(), N);
        return true;
    }
    CStoreWalk<const CSampleEntry> src(store.Channel(nSource), map, nSource, 0);
    bool bFirst = true;
    CSegmentEnd gBefore{};
    RotaryPass(
        N, r, nMaxGap, bAngular,
        [&src, &value](int i) {
            if (i > 0) src.Next();
            return value(src.Sample());
        },
        [&](int i, double V, int nM) {
            const CSegmentEnd g{V, i};
            WriteSegment(store, map, nTarget, bAngular, SegmentOf(bFirst, nM, gBefore, g));
            bFirst = false;
            gBefore = g;
        });
    return true;
}

// --- Photogate timing -------------------------------------------------------------------

bool FindPhotogateEdges(CAnalysisState& st, const std::array<int, CHANNEL_COUNT>& abOn,
                        const std::array<int, CHANNEL_COUNT>& anCodes, const CSampleStore& store,
                        const CStoreMap& map, int nSampleCount, float fSampleRate,
                        const CPhotogateSettings& set,
                        const std::function<double(int ch, double dSample)>& fnValue) {
    std::array<int, 2> anGate{};
    int nGates = 0;
    for (int ch = 0; ch < CHANNEL_COUNT && nGates < 2; ++ch)
        if (abOn[ch] == 1 && anCodes[ch] == SENSOR_PHOTOGATE) anGate[nGates++] = ch;
    st.m_nPhotogateChannels = static_cast<short>(nGates);
    if (nGates == 0) return false;

    constexpr int MAX = CPhotogateEvents::MAX_EVENTS;
    for (int j = 0; j < nGates; ++j) {
        const int ch = anGate[j];
        CPhotogateEvents& ev = st.m_aPhotogateEvents[j];
        // Each gate starts from an empty work table: nothing of the other gate is read.
        st.m_afPhotogateWork.fill(0.0f);
        int nRise = 0, nFall = 0;
        if (fnValue && nSampleCount > 1 && fSampleRate > 0.0f && map.Covers(store, nSampleCount)) {
            const bool bTable = nSampleCount >= CCountValueTable::MIN_SAMPLES;
            const CCountValueTable value([&](double d) { return fnValue(ch, d); }, bTable);
            const double dRate = fSampleRate;
            auto Time = [dRate](int k) { return static_cast<float>(k / dRate); };
            auto Scan = [&](auto&& fnValueAt) {
                double e = fnValueAt(0);
                for (int k = 1; k < nSampleCount; ++k) {
                    const double h = fnValueAt(k);
                    if (h - e > 3.0)
                        st.m_afPhotogateWork[nRise++] = Time(k);
                    else if (e - h > 3.0)
                        st.m_afPhotogateWork[MAX + nFall++] = Time(k);
                    if (nRise == MAX || nFall == MAX) break;
                    e = h;
                }
            };
            // A full capture of whole counts is read as an array of counts first.
            CCountArray anIn = value.Values() ? ReadWholeCountArray(store, map, ch, nSampleCount) : nullptr;
            if (anIn) {
                const std::uint16_t* pIn = anIn.get();
                const double* pValue = value.Values();
                Scan([pIn, pValue](int k) { return pValue[pIn[k]]; });
            } else {
                CStoreWalk<const CSampleEntry> w(store.Channel(ch), map, ch, 0);
                Scan([&w, &value](int k) {
                    if (k > 0) w.Next();
                    return value(w.Sample());
                });
            }
        }
        // First dip only: one event. All dips: a high dip counts the pairs of
        // steps, a low dip every falling step (a dip still open at the end
        // counts, its rising time reads as the empty entry, 0 s). A count of
        // 0 keeps the speeds and times as they were.
        const int nCount = set.bFirstDipOnly ? 1 : set.bDipHigh ? std::min(nRise, nFall) : nFall;
        ev.nCount = static_cast<short>(nCount);
        for (int b = 0; b < nCount; ++b) {
            const float fRise = st.m_afPhotogateWork[b], fFall = st.m_afPhotogateWork[MAX + b];
            // A duration of 0 (first dip only on a gate without steps) gives no speed.
            const float fDuration = std::fabs(fFall - fRise);
            ev.afSpeed[b] = fDuration > 0.0f ? set.fWidthMm / (fDuration * 1000.0f) : 0.0f;
            ev.afTime[b] = (fRise + fFall) / 2.0f;
        }
    }
    return true;
}
