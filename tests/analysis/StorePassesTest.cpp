// The analyses that read the whole store walk its steps in one pass; their
// results must equal, bit for bit, the plain sample-by-sample computation
// that looks every step up through the store map. The references below are
// that plain computation; each case runs both on the same store (filled from
// zero, wrapped, and with more samples than the store's length) and compares
// every written step and every returned number exactly.
#include "acquisition/SampleStore.h"
#include "analysis/CountConversion.h"
#include "analysis/Integration.h"
#include "analysis/Regression.h"
#include "analysis/SignalAnalyses.h"
#include "analysis/StoreCounts.h"
#include "analysis/StoreMap.h"
#include "sensors/SensorCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

namespace {

// --- References: every step through CStoreMap::Position ------------------------------

constexpr int MID = 2048;

// Every reference reads counts through this map position and RawCount16, so it converts odd values
// (fractions, out-of-range, NaN) the same way the analyses do.
int RefRead(const CSampleStore& s, const CStoreMap& m, int ch, int k) {
    return RawCount16(s.Sample(ch, m.Position(ch, k)));
}

// Copies the first min(n, 5) counts unchanged. From step 5 on it runs a high-pass biquad on the
// count minus MID, turns that back into a count limited to 0..COUNT_12BIT_MAX, and feeds the
// result to a low-pass biquad, which is clamped the same way. The arithmetic is float, because the
// result is compared bit for bit.
void RefBandFilter(CSampleStore& s, const CStoreMap& m, int from, int to, int n) {
    for (int k = 0; k < std::min(n, 5); ++k)
        s.SetSample(to, m.Position(to, k), RefRead(s, m, from, k));
    // With five or fewer samples only the copy happens.
    if (n <= 5) return;
    const CBiquad& f = BAND_FILTER_HIGH_PASS;
    const CBiquad& g = BAND_FILTER_LOW_PASS;
    const float s4 = static_cast<float>(RefRead(s, m, from, 4) - MID);
    const float s3 = static_cast<float>(RefRead(s, m, from, 3) - MID);
    // Both stages start as if the input had stood at steps 3 and 4 all along, rather than at zero,
    // which limits the start-up swing.
    float x1 = s4, x2 = s3, y1 = s4, y2 = s3, u1 = s4, u2 = s3, v1 = s4, v2 = s3;
    for (int k = 5; k < n; ++k) {
        const float x = static_cast<float>(RefRead(s, m, from, k) - MID);
        const float y = f.b0 * x + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        // The high-pass output is clamped to a count before the low-pass sees it, so the second
        // stage filters clamped counts, not the raw float.
        const float u = static_cast<float>(SaturateToCount(y + MID + 0.5, 0, COUNT_12BIT_MAX) - MID);
        const float v = g.b0 * u + g.b1 * u1 + g.b2 * u2 - g.a1 * v1 - g.a2 * v2;
        u2 = u1, u1 = u, v2 = v1, v1 = v;
        s.SetSample(to, m.Position(to, k), SaturateToCount(v + MID + 0.5, 0, COUNT_12BIT_MAX));
    }
}

// Band-filters from into to, then overwrites to with a frequency count per block. The first block
// runs from step 101 to 998 and later blocks span 1000 steps (b = E + 1, E = b + 999). Returns the
// number of blocks begun.
int RefFrequency(CSampleStore& s, const CStoreMap& m, int from, int to, int N, float fRate) {
    RefBandFilter(s, m, from, to, N);
    const int r = static_cast<int>(fRate);
    auto Write = [&](int k, double v) {
        s.SetSample(to, m.Position(to, k), SaturateToCount(v, 0, COUNT_12BIT_MAX));
    };
    // nRead counts each step read, starting from the first block start at 101, and ends the pass
    // when it reaches N. The test k >= N guards the index itself.
    int nBlocks = 0, nRead = 101, b = 101, E = 999, d = 0;
    double dCarried = 0.0;
    bool bFirst = true;
    while (b < N) {
        if (++nRead >= N) break;
        int p = RefRead(s, m, to, b), nCross = 0, k = b + 1;
        double dFirst = 0.0, dLast = 0.0;
        bool bStopped = false;
        // The loop stops before step E, so E is never read and the next block starts at E + 1.
        for (; k < E; ++k) {
            if (++nRead >= N || k >= N) {
                bStopped = true;
                break;
            }
            const int q = RefRead(s, m, to, k);
            double dPos = -1.0;
            // Crossing positions are interpolated past the earlier step: with p = 2000, q = 2100
            // at k = 500 the crossing lies at 500 + 48 / 100 = 500.48. A step that leaves MID
            // counts at k itself, while a step landing on MID does not.
            if (p < MID && MID < q)
                dPos = k + static_cast<double>(MID - p) / (q - p);
            else if (p > MID && MID > q)
                dPos = k + static_cast<double>(p - MID) / (p - q);
            else if (p == MID && q != MID)
                dPos = k;
            // Positions are never negative, so −1 marks a step without a crossing.
            if (dPos >= 0.0) {
                if (nCross == 0) dFirst = dPos;
                dLast = dPos;
                ++nCross;
            }
            p = q;
        }
        // The block's count comes from the number of crossings, the first and last crossing and
        // the whole-number rate.
        const int mc = BlockFrequencyCount(nCross, dFirst, dLast, r);
        const int nLast = std::min(k, N - 1);
        // The first block writes its count from step 0, covering the 101 lead steps, through its
        // last step.
        if (bFirst) {
            for (int i = 0; i <= nLast; ++i)
                Write(i, mc);
            dCarried = mc;
        } else if (nLast >= d) {
            const double dStep = k > d ? (mc - dCarried) / (k - d) : 0.0;
            for (int i = d; i <= nLast; ++i)
                Write(i, dCarried + (i - d) * dStep);
            dCarried = mc + dStep;
        }
        ++nBlocks;
        // A block cut by the end of the data is still counted, and the pass ends there.
        if (bStopped) break;
        bFirst = false;
        b = E + 1;
        E = b + 999;
        d = b;
    }
    return nBlocks;
}

// Steps where the converted position does not change are skipped. An angular position is unwrapped
// to within ±180 of the previous one. Each change gives a velocity of rate ÷ steps since the last
// change × the difference. A segment's velocities are averaged and written as a ramp from the
// previous segment's value.
void RefRotary(CSampleStore& s, const CStoreMap& m, int from, int to, int N, float fRate, ERotaryMode eMode,
               const std::function<double(double)>& fnValue) {
    const bool bAngular = eMode == ERotaryMode::Angular;
    const double r = fRate;
    // The longest still gap inside one segment: 50 steps at 1000 samples/s, 500 at 10000.
    const int nMaxGap = static_cast<int>(fRate / 20.0f);
    auto Write = [&](int k, double w) { s.SetSample(to, m.Position(to, k), VelocityCount(w, eMode)); };
    // cp is the step of the last change, Ls the segment's first step, M the step before the first
    // change, and Vp the last segment's velocity.
    double xp = 0.0, dSum = 0.0, Vp = 0.0;
    int cp = 0, Ls = 0, M = 0, nSteps = 0;
    bool bFirstSegment = true;
    // Writes steps Ls..i. The first segment holds Vp up to M, then ramps to V; later segments ramp
    // from Vp at Ls to V at i. Step Ls is written by two segments, both times with the same value
    // Vp.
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
    // A single sample gets one velocity of 0; the loop below writes nothing for step 0.
    if (N == 1) Write(0, 0.0);
    for (int i = 0; i < N; ++i) {
        double x = fnValue(s.Sample(from, m.Position(from, i)));
        if (i == 0) {
            xp = x;
            continue;
        }
        // An unchanged last step still closes the open segment, holding the previous velocity.
        if (x == xp) {
            if (i == N - 1) EndSegment(i, Vp);
            continue;
        }
        // For example, previous 350 and now 10: 10 − 350 = −340 < −180, so x becomes 370, a change
        // of +20.
        if (bAngular) {
            while (x - xp > 180.0)
                x -= 360.0;
            while (x - xp < -180.0)
                x += 360.0;
        }
        // M is set once, at the first change of the first segment.
        if (bFirstSegment && M == 0) M = i - 1;
        const int nDelta = i - cp;
        // A change after a still stretch is spread over the whole gap: rate 1000 and a change of
        // 0.9 after 3 steps gives 1000 / 3 × 0.9 = 300 before the unit factor.
        double dVelocity = r / nDelta * (x - xp);
        if (bAngular) {
            dVelocity *= 0.01746;
            // The angle is folded back by one turn once it reaches ±360, so it stays bounded.
            // Later differences are unwrapped again, so no jump appears.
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
        // A segment ends after at least five changes spanning more than 10 steps, at the last
        // step, or after a gap longer than nMaxGap. At the last step it ends at Vp rather than the
        // average.
        if ((nSteps >= 5 && i - Ls > 10) || i == N - 1 || nDelta > nMaxGap)
            EndSegment(i, i == N - 1 ? Vp : dSum / nSteps);
    }
}

// Sums, over consecutive pairs in [nStart, nEnd), the pair's halved count mapped linearly so that
// count nB gives fMin and nA gives fMax. The sum is divided by the rate. The output channel copies
// the counts but puts nZ on every fourth step of the range and on every step outside it.
double RefArea(CSampleStore& s, const CStoreMap& m, int from, int to, int N, float fRate,
               const CTwoPointScale& sc, float fMin, float fMax, int nStart, int nEnd) {
    const double dScale = (static_cast<double>(fMax) - fMin) / (sc.nA - sc.nB);
    double dArea = 0.0;
    int nPrev = 0;
    for (int j = 0; j < nEnd - nStart; ++j) {
        const int c = RefRead(s, m, from, nStart + j);
        // Step nStart has no predecessor, so m steps give m − 1 terms. The half-sum uses >> 1, so
        // 3 + 4 gives 3.
        if (j >= 1) dArea += (((c + nPrev) >> 1) - sc.nB) * dScale + fMin;
        s.SetSample(to, m.Position(to, nStart + j), j % 4 != 0 ? c : sc.nZ);
        nPrev = c;
    }
    for (int k = 0; k < nStart; ++k)
        s.SetSample(to, m.Position(to, k), sc.nZ);
    for (int k = nEnd; k < N; ++k)
        s.SetSample(to, m.Position(to, k), sc.nZ);
    // The per-step sum becomes a per-second area, e.g. divided by 250.
    return dArea / fRate;
}

// x comes from channel 1 and y from channel 0, each converted by fnValue and rounded to float. One
// pass takes the means and a second the sums of products.
CRegressionFit RefRegressionXY(const CSampleStore& s, const CStoreMap& m, int n,
                               const std::function<double(int, double)>& fnValue) {
    auto pair = [&](int k) {
        return std::pair<float, float>(static_cast<float>(fnValue(1, s.Sample(1, m.Position(1, k)))),
                                       static_cast<float>(fnValue(0, s.Sample(0, m.Position(0, k)))));
    };
    double dSumX = 0.0, dSumY = 0.0;
    for (int i = 0; i < n; ++i) {
        const auto [x, y] = pair(i);
        dSumX += x;
        dSumY += y;
    }
    const double dMeanX = dSumX / n, dMeanY = dSumY / n;
    double dSxyH = 0.0, dShh = 0.0, dSyy = 0.0, dSxy = 0.0, dSxx = 0.0;
    for (int i = 0; i < n; ++i) {
        const auto [x, y] = pair(i);
        // The slope uses float deviations and float products (y × h, h × h) added to double sums,
        // while R² uses double deviations. Changing either precision would alter the bits
        // compared.
        const float h = static_cast<float>(x - dMeanX);
        dSxyH += y * h;
        dShh += h * h;
        const double dy = y - dMeanY, dx = x - dMeanX;
        dSyy += dy * dy;
        dSxy += dy * dx;
        dSxx += dx * dx;
    }
    CRegressionFit fit;
    fit.bValid = true;
    fit.nCount = n;
    fit.fSlope = static_cast<float>(dShh > 0.0 ? dSxyH / dShh : 0.0);
    fit.fIntercept = static_cast<float>((dSumY - static_cast<double>(fit.fSlope) * dSumX) / n);
    // R² is 1 when y never varies and 0 when only x is constant; otherwise it is clamped to [0,
    // 1].
    fit.dR2 = dSyy == 0.0 ? 1.0 : dSxx == 0.0 ? 0.0 : std::clamp(dSxy * dSxy / (dSyy * dSxx), 0.0, 1.0);
    return fit;
}

/// The rising and the falling step times of a gate channel.
void RefGateTimes(const CSampleStore& s, const CStoreMap& m, int ch, int n, float fRate,
                  const std::function<double(double)>& fnValue, std::vector<float>& afRise,
                  std::vector<float>& afFall) {
    // The search stops as soon as either list holds MAX_EVENTS times, matching the event store's
    // capacity.
    constexpr std::size_t MAX = CPhotogateEvents::MAX_EVENTS;
    double e = fnValue(s.Sample(ch, m.Position(ch, 0)));
    for (int k = 1; k < n; ++k) {
        const double h = fnValue(s.Sample(ch, m.Position(ch, k)));
        const float t = static_cast<float>(k / static_cast<double>(fRate));
        // Only consecutive steps are compared, with a jump of more than 3.0 counting as an edge. A
        // NaN step gives no edge, and neither does the step after it, since e takes the NaN.
        if (h - e > 3.0)
            afRise.push_back(t);
        else if (e - h > 3.0)
            afFall.push_back(t);
        if (afRise.size() == MAX || afFall.size() == MAX) break;
        e = h;
    }
}

// --- The cases -----------------------------------------------------------------------------

bool Same(double a, double b) {
    // Compares bits, so equal NaNs match and 0.0 differs from −0.0, where == would treat both
    // cases the other way.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

/// Where the samples lie: from zero, wrapped at a store length below the
/// capacity (each channel starting elsewhere), and round the store more than once.
struct CMapCase {
    const char* szName;
    CStoreMap map;
    int nSamples;
};

// In the wrapped layout each channel starts elsewhere, one of them at −5 and one 40 steps before
// the end. In round again, nTotalSamples is a quarter of the capacity while the capture fills the
// whole capacity, so positions go round more than once.
std::vector<CMapCase> MapCases(int nCapacity) {
    CStoreMap zero;
    CStoreMap wrapped;
    wrapped.bStoreFromZero = false;
    wrapped.anChannelStart = {nCapacity / 3, 17, nCapacity - 40, -5};
    wrapped.nSamplesPerTick = 25;
    wrapped.nTotalSamples = nCapacity - 3;
    CStoreMap round = wrapped;
    round.nTotalSamples = nCapacity / 4;
    return {{"from zero", zero, nCapacity},
            {"from zero, part", zero, nCapacity / 2 + 7},
            {"wrapped", wrapped, nCapacity - 3},
            {"round again", round, nCapacity}};
}

/// Channel 0 a drifting tone in counts with noise, channel 1 noisy counts;
/// with bOdd a few steps that are no whole 16-bit count (fractions, below 0,
/// above 65535, NaN), as a channel holding values would have.
void Fill(CSampleStore& s, bool bOdd, unsigned nSeed) {
    // A fixed seed makes each fill reproducible, so a failure repeats.
    std::mt19937 rng(nSeed);
    std::uniform_int_distribution<int> noise(-40, 40), count(0, 4095);
    const int n = s.Capacity();
    for (int k = 0; k < n; ++k) {
        // The tone drifts about 1000 ± 3 Hz at 10000 samples/s, about ten steps a period. floor
        // keeps it whole before the integer noise is added.
        const double dFreq = 1000.0 + 3.0 * std::sin(k * 1e-4);
        s.SetSample(0, k,
                    std::floor(2048.0 + 900.0 * std::sin(2.0 * std::numbers::pi * dFreq * k / 10000.0)) +
                        noise(rng));
        s.SetSample(1, k, count(rng));
        // Channels 2 and 3 hold constants; the passes overwrite them as outputs.
        s.SetSample(2, k, 1234.0);
        s.SetSample(3, k, 4321.0);
    }
    if (!bOdd) return;
    // Sixty odd values are spread over channels 0 and 1 at random steps, cycling through this
    // list.
    const double kOdd[] = {0.5, -3.0, 70000.25, std::numeric_limits<double>::quiet_NaN(), 65535.0, 4095.75};
    for (int i = 0; i < 60; ++i) {
        const int k = static_cast<int>(rng() % static_cast<unsigned>(n));
        s.SetSample(i % 2, k, kOdd[i % 6]);
    }
}

// All four channels are copied in raw store order, so both stores start identical, odd values
// included.
void Copy(const CSampleStore& from, CSampleStore& to) {
    for (int ch = 0; ch < 4; ++ch)
        for (int k = 0; k < from.Capacity(); ++k)
            to.SetSample(ch, k, from.Sample(ch, k));
}

// Reports only the first five differing steps (nDiffer++ < 5), but the final check counts every
// difference.
void ExpectSameStores(const CSampleStore& a, const CSampleStore& b, const char* szWhat) {
    int nDiffer = 0;
    for (int ch = 0; ch < 4; ++ch)
        for (int k = 0; k < a.Capacity(); ++k)
            if (!Same(a.Sample(ch, k), b.Sample(ch, k)) && nDiffer++ < 5)
                ADD_FAILURE() << szWhat << ": channel " << ch << " step " << k << ": " << a.Sample(ch, k)
                              << " != " << b.Sample(ch, k);
    EXPECT_EQ(nDiffer, 0) << szWhat;
}

/// Two stores of one size: below the count tables' threshold and above it.
class StorePassesTest : public ::testing::TestWithParam<int> {};

// Each channel gets its own conversion; channel 1 takes the square root of the magnitude, so
// negative counts give no NaN.
double Value(int ch, double d) {
    return ch == 0 ? d * 0.125 - 3.0 : std::sqrt(std::fabs(d)) + d / 7.0;
}

} // namespace

// Frequency and band filter run on both copies for every fill and layout; the whole stores must
// match, not just the block counts. In the short runs, 3 and 6 begin no block. 102 also begins
// none, since nRead reaches N at once. 103 reads step 101 and stops at 102, one block cut short.
TEST_P(StorePassesTest, FrequencyEqualsThePlainComputation) {
    const int nCap = GetParam();
    for (bool bOdd : {false, true})
        for (const CMapCase& c : MapCases(nCap)) {
            SCOPED_TRACE(c.szName);
            CSampleStore a(nCap), b(nCap);
            Fill(a, bOdd, 11);
            Copy(a, b);
            const CFrequencyResult r = InstantaneousFrequency(a, c.map, 0, 3, c.nSamples, 10000.0f);
            EXPECT_EQ(r.nBlocks, RefFrequency(b, c.map, 0, 3, c.nSamples, 10000.0f));
            ExpectSameStores(a, b, "frequency");
            BandFilterChannel(a, c.map, 1, 2, c.nSamples);
            RefBandFilter(b, c.map, 1, 2, c.nSamples);
            ExpectSameStores(a, b, "band filter");
        }
    // Short captures: no block, one block cut short, a few blocks.
    for (int n : {3, 6, 102, 103, 1500, 2999}) {
        CSampleStore a(nCap), b(nCap);
        Fill(a, false, 5);
        Copy(a, b);
        EXPECT_EQ(InstantaneousFrequency(a, CStoreMap{}, 0, 1, n, 10000.0f).nBlocks,
                  RefFrequency(b, CStoreMap{}, 0, 1, n, 10000.0f));
        ExpectSameStores(a, b, "short frequency");
    }
}

// Within each 97-step period only steps 0..9 change and steps 10..96 repeat step 9. At 1000
// samples/s, where nMaxGap is 50, each 87-step still stretch closes a segment. At 10000 samples/s,
// where nMaxGap is 500, periods 97 and 397 stay inside one segment, while 997 exceeds the gap.
TEST_P(StorePassesTest, RotarySpeedEqualsThePlainComputation) {
    const int nCap = GetParam();
    for (ERotaryMode eMode : {ERotaryMode::Angular, ERotaryMode::Linear})
        for (bool bOdd : {false, true})
            for (const CMapCase& c : MapCases(nCap)) {
                SCOPED_TRACE(c.szName);
                CSampleStore a(nCap), b(nCap);
                Fill(a, bOdd, 23);
                // Channel 1 mostly holds still, so that segments of every length occur.
                for (int k = 0; k < nCap; ++k)
                    if (k % 97 > 9) a.SetSample(1, k, a.Sample(1, k - k % 97 + 9));
                Copy(a, b);
                auto fn = [](double d) { return d * 0.09; };
                ASSERT_TRUE(RotaryMotionSpeed(a, c.map, 1, 2, c.nSamples, 1000.0f, eMode, fn));
                RefRotary(b, c.map, 1, 2, c.nSamples, 1000.0f, eMode, fn);
                ExpectSameStores(a, b, "rotary");
            }
    // At 10,000 samples/s a segment goes on over a still part of up to 500
    // samples: steps of every length between changes inside one segment.
    for (ERotaryMode eMode : {ERotaryMode::Angular, ERotaryMode::Linear})
        for (int nPeriod : {97, 397, 997})
            for (const CMapCase& c : MapCases(nCap)) {
                SCOPED_TRACE(c.szName);
                CSampleStore a(nCap), b(nCap);
                Fill(a, false, 29);
                for (int k = 0; k < nCap; ++k)
                    if (k % nPeriod > 9) a.SetSample(1, k, a.Sample(1, k - k % nPeriod + 9));
                Copy(a, b);
                auto fn = [](double d) { return d * 0.09; };
                ASSERT_TRUE(RotaryMotionSpeed(a, c.map, 1, 2, c.nSamples, 10000.0f, eMode, fn));
                RefRotary(b, c.map, 1, 2, c.nSamples, 10000.0f, eMode, fn);
                ExpectSameStores(a, b, "rotary at 10,000 samples/s");
            }
}

// Two ranges: the whole capture and an inner part from nSamples / 5 to nSamples − 11. The fill
// includes odd values, and the area is compared bit for bit.
TEST_P(StorePassesTest, AreaEqualsThePlainComputation) {
    const int nCap = GetParam();
    const CTwoPointScale sc = TwoPointScale(FORMULA_RANGE_SCALED, -2.0f, 5.0f, 0, 0, 54.73f, 0, 0);
    ASSERT_TRUE(sc.bValid);
    for (const CMapCase& c : MapCases(nCap)) {
        SCOPED_TRACE(c.szName);
        for (CSampleRange r : {CSampleRange{0, c.nSamples}, CSampleRange{c.nSamples / 5, c.nSamples - 11}}) {
            CSampleStore a(nCap), b(nCap);
            Fill(a, true, 31);
            Copy(a, b);
            const CAreaResult res =
                ComputeAreaChannel(a, c.map, 0, 2, c.nSamples, 250.0f, sc, -2.0f, 5.0f, r, "V");
            ASSERT_TRUE(res.bOk);
            EXPECT_TRUE(Same(res.dArea,
                             RefArea(b, c.map, 0, 2, c.nSamples, 250.0f, sc, -2.0f, 5.0f, r.nStart, r.nEnd)));
            ExpectSameStores(a, b, "area");
        }
    }
}

// Two of every three steps of channel 1 are set to half of channel 0's count, and the third keeps
// its random count. The fit is thus good but not perfect, which the checks of R² strictly inside
// (0, 1) confirm.
TEST_P(StorePassesTest, ChannelOneAgainstTwoEqualsThePlainFit) {
    const int nCap = GetParam();
    for (bool bOdd : {false, true})
        for (const CMapCase& c : MapCases(nCap)) {
            SCOPED_TRACE(c.szName);
            CSampleStore s(nCap);
            Fill(s, bOdd, 47);
            // Channel 1 follows channel 0's tone, with noise: a fit with an R² inside (0, 1).
            for (int k = 0; k < nCap; ++k) {
                if (k % 3 != 0) s.SetSample(1, k, RawCount16(s.Sample(0, k) * 0.5));
                for (int ch : {0, 1})
                    if (std::isnan(s.Sample(ch, k)))
                        s.SetSample(ch, k, 7.5); // a NaN would make every sum NaN
            }
            const CRegressionFit f = FitRegressionXY(s, c.map, c.nSamples, false, Value);
            const CRegressionFit g = RefRegressionXY(s, c.map, c.nSamples, Value);
            EXPECT_EQ(f.nCount, g.nCount);
            EXPECT_TRUE(Same(f.fSlope, g.fSlope)) << f.fSlope << " " << g.fSlope;
            EXPECT_TRUE(Same(f.fIntercept, g.fIntercept)) << f.fIntercept << " " << g.fIntercept;
            EXPECT_TRUE(Same(f.dR2, g.dR2)) << f.dR2 << " " << g.dR2;
            EXPECT_GT(g.dR2, 0.0);
            EXPECT_LT(g.dR2, 1.0);
        }
}

// Channel 2 reads 4000 for the first 40 of every 300 steps and 100 otherwise. The NaN at 1500
// replaces a rising edge, so that dip yields a fall with no rise. Event i pairs rise i with fall
// i: its time is their midpoint and its speed is fWidthMm over their difference × 1000.
TEST_P(StorePassesTest, PhotogateStepsEqualThePlainSearch) {
    const int nCap = GetParam();
    for (const CMapCase& c : MapCases(nCap)) {
        SCOPED_TRACE(c.szName);
        CSampleStore s(nCap);
        Fill(s, true, 53);
        // Channel 2: a gate blocked in short dips every 300 samples.
        for (int k = 0; k < nCap; ++k)
            s.SetSample(2, k, k % 300 < 40 ? 4000.0 : 100.0);
        // A few steps that are no whole count.
        s.SetSample(2, 1500, std::numeric_limits<double>::quiet_NaN());
        s.SetSample(2, 2010, 100.5);
        s.SetSample(2, 3020, 3999.75);
        auto fn = [](double d) { return d / 100.0; };
        CAnalysisState st;
        CPhotogateSettings set;
        set.bFirstDipOnly = false;
        set.bDipHigh = true;
        ASSERT_TRUE(FindPhotogateEdges(st, {0, 0, 1, 0}, {0, 0, 83, 0}, s, c.map, c.nSamples, 1000.0f, set,
                                       [&](int, double d) { return fn(d); }));
        std::vector<float> afRise, afFall;
        RefGateTimes(s, c.map, 2, c.nSamples, 1000.0f, fn, afRise, afFall);
        const int nCount = static_cast<int>(std::min(afRise.size(), afFall.size()));
        ASSERT_GT(nCount, 3);
        const CPhotogateEvents& ev = st.m_aPhotogateEvents[0];
        ASSERT_EQ(ev.nCount, nCount);
        for (int i = 0; i < nCount; ++i) {
            EXPECT_EQ(ev.afTime[i], (afRise[i] + afFall[i]) / 2.0f) << i;
            EXPECT_EQ(ev.afSpeed[i], set.fWidthMm / (std::fabs(afFall[i] - afRise[i]) * 1000.0f)) << i;
        }
    }
}

// Splitting into 2, 3 or 4 pieces, with each lead-in, must reproduce the one-piece sweep, which is
// itself checked against RefBandFilter. 50001 does not divide by 2 or 4, so the pieces are uneven.
// The output is filled with 0xBEEF first, so an unwritten step shows up as a difference.
TEST(BandFilterPiecesTest, PiecesGiveTheCountsOfOneSweep) {
    // Tones with noise, silence, full-range noise, steps: the pieces' states
    // meet the sweep's after their lead-in (or, with none, a few checks
    // later, or never: then they are filtered again), and every count equals
    // the sweep's.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> noise(-30, 30), full(0, 65535);
    const int kSizes[] = {20000, 50001};
    for (int n : kSizes) {
        std::vector<std::vector<std::uint16_t>> aSignals(5, std::vector<std::uint16_t>(n));
        for (int k = 0; k < n; ++k) {
            aSignals[0][k] = static_cast<std::uint16_t>(
                2048 + std::lround(900.0 * std::sin(2.0 * std::numbers::pi * 0.1003 * k)) + noise(rng));
            aSignals[1][k] = 2048;
            aSignals[2][k] = static_cast<std::uint16_t>(full(rng));
            // A square step between 100 and 4000 every 777 samples.
            aSignals[3][k] = (k / 777) % 2 ? 4000 : 100;
            aSignals[4][k] = 0;
        }
        for (std::size_t sig = 0; sig < aSignals.size(); ++sig) {
            const std::vector<std::uint16_t>& in = aSignals[sig];
            // The sweep, checked against the filter written sample by sample on a store.
            std::vector<std::uint16_t> sweep(n);
            BandFilterCounts(in.data(), sweep.data(), n, 1);
            CSampleStore ref(n);
            for (int k = 0; k < n; ++k)
                ref.SetSample(0, k, in[k]);
            RefBandFilter(ref, CStoreMap{}, 0, 1, n);
            for (int k = 0; k < n; ++k)
                ASSERT_EQ(sweep[k], ref.Sample(1, k)) << "signal " << sig << " at " << k;
            for (int nPieces : {2, 3, 4})
                for (int nLeadIn : {BAND_FILTER_LEAD_IN, 0, 7}) {
                    std::vector<std::uint16_t> out(n, 0xBEEF);
                    BandFilterCounts(in.data(), out.data(), n, nPieces, nLeadIn);
                    int nDiffer = 0;
                    for (int k = 0; k < n; ++k)
                        nDiffer += out[k] != sweep[k];
                    EXPECT_EQ(nDiffer, 0) << "signal " << sig << ", n " << n << ", " << nPieces
                                          << " pieces, lead-in " << nLeadIn;
                }
        }
    }
}

// PieceCount(N) > 1 makes the reads and writes go through several pieces. Channel 0 holds k mod
// 65536 plus 70000 and −2. ReadRawCounts must match RawCount16 at each mapped position.
TEST(StoreCountsTest, ThreadsReadAndWriteTheStepsOfTheMap) {
    // Large enough for several pieces on several threads.
    constexpr int N = 600000;
    ASSERT_GT(PieceCount(N), 1);
    for (const CMapCase& c : MapCases(N)) {
        SCOPED_TRACE(c.szName);
        CSampleStore s(N);
        for (int k = 0; k < N; ++k)
            s.SetSample(0, k, k % 65536);
        s.SetSample(0, 4321, 70000.0);
        s.SetSample(0, 5432, -2.0);
        std::vector<std::uint16_t> an(c.nSamples);
        ReadRawCounts(s, c.map, 0, 0, c.nSamples, an.data());
        for (int k = 0; k < c.nSamples; ++k)
            ASSERT_EQ(an[k], RawCount16(s.Sample(0, c.map.Position(0, k)))) << k;
        // A part of the channel that holds whole counts only, and the whole one.
        const int nFrom = c.map.bStoreFromZero ? 6000 : 0;
        const int nTo = std::min(c.nSamples, nFrom + 300000);
        std::vector<std::uint16_t> anWhole(c.nSamples);
        bool bExpected = true;
        for (int k = nFrom; k < nTo; ++k)
            bExpected = bExpected && WholeCount16(s.Sample(0, c.map.Position(0, k))) >= 0;
        const bool bWhole = ReadWholeCounts(s, c.map, 0, nFrom, nTo, anWhole.data());
        EXPECT_EQ(bWhole, bExpected);
        for (int k = 0; bWhole && k < nTo - nFrom; ++k)
            ASSERT_EQ(anWhole[k], s.Sample(0, c.map.Position(0, k + nFrom))) << k;
        // The whole capture includes the odd values, so the whole-count read must fail.
        EXPECT_FALSE(ReadWholeCounts(s, c.map, 0, 0, c.nSamples, anWhole.data()));
        // When the capture exceeds the wrap length, positions repeat and a position keeps only the
        // last k written, so this check is skipped.
        if (c.nSamples > c.map.WrapLength()) continue; // written in sample order instead
        // The callback gets a run of entries, the step of its first entry and the run's length.
        // Steps before 100 stay 0, as in a fresh store.
        WriteSteps(s, c.map, 1, 100, c.nSamples, [](CSampleEntry* p, int k, int nLength) {
            for (int i = 0; i < nLength; ++i)
                p[i].dSample = k + i;
        });
        for (int k = 0; k < c.nSamples; ++k)
            ASSERT_EQ(s.Sample(1, c.map.Position(1, k)), k < 100 ? 0.0 : k) << k;
    }
}

// 600000 samples in the wrapped layout make each pass split into pieces. The rotary pass writes
// channel 0, which the linear pass then reads, so their order matters.
TEST(StorePassesLargeTest, PassesInPiecesEqualThePlainComputation) {
    constexpr int N = 600000;
    const CMapCase c = MapCases(N)[2]; // wrapped
    CSampleStore a(N), b(N);
    Fill(a, false, 3);
    Copy(a, b);
    EXPECT_EQ(InstantaneousFrequency(a, c.map, 0, 3, c.nSamples, 10000.0f).nBlocks,
              RefFrequency(b, c.map, 0, 3, c.nSamples, 10000.0f));
    const CTwoPointScale sc = TwoPointScale(FORMULA_RANGE_SCALED, -2.0f, 5.0f, 0, 0, 54.73f, 0, 0);
    const CAreaResult res =
        ComputeAreaChannel(a, c.map, 1, 2, c.nSamples, 250.0f, sc, -2.0f, 5.0f, {77, N - 99}, "V");
    EXPECT_TRUE(Same(res.dArea, RefArea(b, c.map, 1, 2, c.nSamples, 250.0f, sc, -2.0f, 5.0f, 77, N - 99)));
    ExpectSameStores(a, b, "frequency and area in pieces");
    // Rotary speed: segments of every length, written in batches by several threads.
    for (int k = 0; k < N; ++k)
        if (k % 97 > 9) a.SetSample(1, k, a.Sample(1, k - k % 97 + 9));
    Copy(a, b);
    auto fn = [](double d) { return d * 0.09; };
    ASSERT_TRUE(RotaryMotionSpeed(a, c.map, 1, 0, c.nSamples, 1000.0f, ERotaryMode::Angular, fn));
    RefRotary(b, c.map, 1, 0, c.nSamples, 1000.0f, ERotaryMode::Angular, fn);
    ExpectSameStores(a, b, "rotary speed in pieces");
    // A distance that changes at every sample: a segment every few samples, several batches.
    ASSERT_TRUE(RotaryMotionSpeed(a, c.map, 0, 2, c.nSamples, 1000.0f, ERotaryMode::Linear, fn));
    RefRotary(b, c.map, 0, 2, c.nSamples, 1000.0f, ERotaryMode::Linear, fn);
    ExpectSameStores(a, b, "linear speed in pieces");
    // Ch1 vs Ch2 over pairs of counts, each sum on a thread of its own.
    for (int k = 0; k < N; ++k)
        a.SetSample(1, k, RawCount16(a.Sample(0, k) * 0.5 + (k % 7)));
    const CRegressionFit f = FitRegressionXY(a, c.map, c.nSamples, false, Value);
    const CRegressionFit g = RefRegressionXY(a, c.map, c.nSamples, Value);
    EXPECT_TRUE(Same(f.fSlope, g.fSlope)) << f.fSlope << " " << g.fSlope;
    EXPECT_TRUE(Same(f.fIntercept, g.fIntercept)) << f.fIntercept << " " << g.fIntercept;
    EXPECT_TRUE(Same(f.dR2, g.dR2)) << f.dR2 << " " << g.dR2;
}

// A walk of 2500 steps over 1000 entries wraps at least twice. Each step must land where
// CStoreMap::Position puts it.
TEST(StoreWalkTest, StepsFollowThePositionsOfTheMap) {
    for (const CMapCase& c : MapCases(1000)) {
        SCOPED_TRACE(c.szName);
        CSampleStore s(1000);
        for (int ch = 0; ch < 4; ++ch)
            for (int k0 : {0, 1, 333, 999}) {
                CStoreWalk<const CSampleEntry> w(s.Channel(ch), c.map, ch, k0);
                for (int k = k0; k < k0 + 2500; ++k, w.Next())
                    ASSERT_EQ(w.Position(), c.map.Position(ch, k)) << ch << " " << k;
            }
    }
}

// Below 65,536 samples every sample is converted; from there on through the count tables.
INSTANTIATE_TEST_SUITE_P(Sizes, StorePassesTest, ::testing::Values(4000, 70000));
