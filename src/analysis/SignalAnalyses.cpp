#include "analysis/SignalAnalyses.h"

#include "acquisition/SampleStore.h"
#include "analysis/CountConversion.h"
#include "analysis/CountValueTable.h"
#include "analysis/StoreMap.h"
#include "sensors/SensorCodes.h"

#include <algorithm>
#include <cmath>
#include <vector>

int FirstInactiveChannel(const std::array<int, CHANNEL_COUNT>& abOn) {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (!abOn[ch]) return ch;
    return -1;
}

// --- Instantaneous frequency ---------------------------------------------------------

namespace {

constexpr int MID_LEVEL = 2048;

/// The two sections in one sweep: each sample goes through the high-pass
/// section, is stored as a count, and that count goes through the low-pass
/// section, exactly as two passes over the target would take it.
void FilterBothSections(CSampleStore& store, const CStoreMap& map, int nFrom, int nTo, int n) {
    auto Read = [&](int k) { return RawCount16(store.Sample(nFrom, map.Position(nFrom, k))); };
    // The first five samples are copied as they are, by both passes.
    for (int k = 0; k < std::min(n, 5); ++k)
        store.SetSample(nTo, map.Position(nTo, k), Read(k));
    if (n <= 5) return;
    const CBiquad& f = BAND_FILTER_HIGH_PASS;
    const CBiquad& g = BAND_FILTER_LOW_PASS;
    // Samples 3 and 4 seed the input and the output history of both sections.
    const float s4 = static_cast<float>(Read(4) - MID_LEVEL), s3 = static_cast<float>(Read(3) - MID_LEVEL);
    float x1 = s4, x2 = s3, y1 = s4, y2 = s3; // high-pass
    float u1 = s4, u2 = s3, v1 = s4, v2 = s3; // low-pass
    for (int k = 5; k < n; ++k) {
        const float x = static_cast<float>(Read(k) - MID_LEVEL);
        const float y = f.b0 * x + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        // Rounded to the nearest count: the integer part would bias the signal
        // by half a count and shift every measured frequency.
        const float u =
            static_cast<float>(SaturateToCount(y + MID_LEVEL + 0.5, 0, COUNT_12BIT_MAX) - MID_LEVEL);
        const float v = g.b0 * u + g.b1 * u1 + g.b2 * u2 - g.a1 * v1 - g.a2 * v2;
        u2 = u1;
        u1 = u;
        v2 = v1;
        v1 = v;
        store.SetSample(nTo, map.Position(nTo, k), SaturateToCount(v + MID_LEVEL + 0.5, 0, COUNT_12BIT_MAX));
    }
}

bool ValidChannels(int a, int b) {
    return a >= 0 && a < CHANNEL_COUNT && b >= 0 && b < CHANNEL_COUNT && a != b;
}

} // namespace

void BandFilterChannel(CSampleStore& store, const CStoreMap& map, int nSource, int nTarget,
                       int nSampleCount) {
    if (!ValidChannels(nSource, nTarget) || nSampleCount <= 0 || !map.Covers(store, nSampleCount)) return;
    FilterBothSections(store, map, nSource, nTarget, nSampleCount);
}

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
    BandFilterChannel(store, map, nSource, nTarget, nSampleCount);

    const int N = nSampleCount;
    const int r = static_cast<int>(fSampleRate);
    auto Read = [&](int k) { return RawCount16(store.Sample(nTarget, map.Position(nTarget, k))); };
    auto Write = [&](int k, double v) {
        store.SetSample(nTarget, map.Position(nTarget, k), SaturateToCount(v, 0, COUNT_12BIT_MAX));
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
        bool bStopped = false;
        int k = b + 1;
        for (; k < E; ++k) {
            // The running count lags the sample index by one per block, so the
            // index itself is checked too: nothing past the captured samples is read.
            if (++nRead >= N || k >= N) {
                bStopped = true;
                break;
            }
            const int q = Read(k);
            double dPos = -1.0;
            if (p < MID_LEVEL && MID_LEVEL < q)
                dPos = k + static_cast<double>(MID_LEVEL - p) / (q - p);
            else if (p > MID_LEVEL && MID_LEVEL > q)
                dPos = k + static_cast<double>(p - MID_LEVEL) / (p - q);
            else if (p == MID_LEVEL && q != MID_LEVEL)
                dPos = k;
            if (dPos >= 0.0) {
                if (nCrossings == 0) dFirst = dPos;
                dLast = dPos;
                ++nCrossings;
            }
            p = q;
        }
        const int m = BlockFrequencyCount(nCrossings, dFirst, dLast, r);
        const int nLast = std::min(k, N - 1);
        if (bFirstBlock) {
            for (int i = 0; i <= nLast; ++i)
                Write(i, m);
            dCarried = m;
        } else if (nLast >= d) {
            const double dStep = k > d ? (m - dCarried) / (k - d) : 0.0;
            for (int i = d; i <= nLast; ++i)
                Write(i, dCarried + (i - d) * dStep);
            dCarried = m + dStep;
        }
        ++res.nBlocks;
        if (bStopped) break;
        bFirstBlock = false;
        b = E + 1;
        E = b + 999;
        d = b;
    }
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

int VelocityCount(double w, ERotaryMode eMode) {
    const double dCount =
        eMode == ERotaryMode::Angular ? (w + 120.0) * 40000.0 / 240.0 : (w + 5.0) * 40000.0 / 10.0;
    return SaturateToCount(dCount, 0, 40000);
}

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
    auto Write = [&](int k, double w) {
        store.SetSample(nTarget, map.Position(nTarget, k), VelocityCount(w, eMode));
    };
    const CCountValueTable value(fnValue, N >= CCountValueTable::MIN_SAMPLES);

    double xp = 0.0, dSum = 0.0, Vp = 0.0;
    int cp = 0, Ls = 0, M = 0, nSteps = 0;
    bool bFirstSegment = true;
    auto EndSegment = [&](int i, double V) {
        if (bFirstSegment) {
            const double dStep = i > M ? (V - Vp) / (i - M) : 0.0;
            for (int j = Ls; j <= i; ++j)
                Write(j, j <= M ? Vp : Vp + (j - M) * dStep);
        } else {
            const double dStep = i > Ls ? (V - Vp) / (i - Ls) : 0.0;
            for (int j = Ls; j <= i; ++j)
                Write(j, Vp + (j - Ls) * dStep);
        }
        Vp = V;
        nSteps = 0;
        dSum = 0.0;
        Ls = i;
        bFirstSegment = false;
    };

    if (N == 1) Write(0, 0.0);
    for (int i = 0; i < N; ++i) {
        double x = value(store.Sample(nSource, map.Position(nSource, i)));
        if (i == 0) {
            xp = x;
            continue;
        }
        if (x == xp) {
            if (i == N - 1) EndSegment(i, Vp);
            continue;
        }
        if (bAngular) {
            // The shorter way round: a step across 0/360 degrees is a small turn.
            while (x - xp > 180.0)
                x -= 360.0;
            while (x - xp < -180.0)
                x += 360.0;
        }
        if (bFirstSegment && M == 0) M = i - 1;
        const int nDelta = i - cp;
        double dVelocity = r / nDelta * (x - xp);
        if (bAngular) {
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
        if ((nSteps >= 5 && i - Ls > 10) || i == N - 1 || nDelta > nMaxGap)
            EndSegment(i, i == N - 1 ? Vp : dSum / nSteps);
    }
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
            const CCountValueTable value([&](double d) { return fnValue(ch, d); },
                                         nSampleCount >= CCountValueTable::MIN_SAMPLES);
            auto At = [&](int k) { return value(store.Sample(ch, map.Position(ch, k))); };
            double e = At(0);
            for (int k = 1; k < nSampleCount; ++k) {
                const double h = At(k);
                const float t = static_cast<float>(k / static_cast<double>(fSampleRate));
                if (h - e > 3.0)
                    st.m_afPhotogateWork[nRise++] = t;
                else if (e - h > 3.0)
                    st.m_afPhotogateWork[MAX + nFall++] = t;
                if (nRise == MAX || nFall == MAX) break;
                e = h;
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
