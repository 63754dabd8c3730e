/*
 * Fits least-squares lines and computes statistics over a chosen stretch of points, and formats
 * both for the plot. PlotRegion turns a box in pixels into point indices, and the fits and
 * statistics use pairs [start, end). FitRegressionXY fits channel 1 as x against channel 0 as y
 * straight from the sample store. Own data are read as stored values / 1000; other data are
 * converted through fnValue. For long captures it converts every count once and may spread the
 * sums over threads while keeping each sum's order of terms, so the result matches the single
 * loop.
 */
#include "analysis/Regression.h"

#include "acquisition/SampleStore.h"
#include "analysis/CountConversion.h"
#include "analysis/CountValueTable.h"
#include "analysis/StoreCounts.h"
#include "analysis/StoreMap.h"
#include "platform/TaskThreads.h"
#include "resources/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

CPointRegion PlotRegion(int nBox0, int nBox1, int nPlotLeft, int nPlotRight, int nPoints) {
    CPointRegion r;
    if (nPlotRight < nPlotLeft) std::swap(nPlotLeft, nPlotRight);
    // A box of 0, 0 means there is no box, and the whole plot is used.
    if (nBox0 == 0 && nBox1 == 0) {
        nBox0 = nPlotLeft;
        nBox1 = nPlotRight;
    }
    nBox0 = std::clamp(nBox0, nPlotLeft, nPlotRight);
    nBox1 = std::clamp(nBox1, nPlotLeft, nPlotRight);
    if (nBox1 < nBox0) std::swap(nBox0, nBox1);
    r.nBoxLeft = nBox0;
    r.nBoxRight = nBox1;
    const int nLimit = std::max(0, nPoints);
    // Indices are pixels from the plot's left edge, clamped to [0, nPoints]: left 50, box 80..130
    // and 60 points give 30..60.
    r.nStart = std::clamp(nBox0 - nPlotLeft, 0, nLimit);
    r.nEnd = std::clamp(nBox1 - nPlotLeft, 0, nLimit);
    return r;
}

namespace {

/// The least-squares fit, fed the pairs (x, y) as floats twice in the same
/// order: once for the sums, once about the means. Long loops copy it into a
/// local, so that the sums stay in registers.
struct CLineFit {
    void AddFirst(float x, float y) {
        dSumX += x;
        dSumY += y;
    }
    /// Between the two passes, over n pairs.
    void Means(int n) {
        dMeanX = dSumX / n;
        dMeanY = dSumY / n;
    }
    void AddSecond(float x, float y) {
        // h is rounded to float, so the slope comes from float products, while R² comes from the
        // double sums below.
        const float h = static_cast<float>(x - dMeanX);
        dSxyH += y * h;
        dShh += h * h;
        const double dy = y - dMeanY, dx = x - dMeanX;
        dSyy += dy * dy;
        dSxy += dy * dx;
        dSxx += dx * dx;
    }
    CRegressionFit Result(int n) const {
        CRegressionFit fit;
        fit.bValid = true;
        fit.nCount = n;
        // All x equal: no slope can be told; the line is the mean.
        const double dSlope = dShh > 0.0 ? dSxyH / dShh : 0.0;
        fit.fSlope = static_cast<float>(dSlope);
        // The intercept uses the float slope and the raw sums, which equals mean y minus slope
        // times mean x.
        fit.fIntercept = static_cast<float>((dSumY - static_cast<double>(fit.fSlope) * dSumX) / n);
        // If all y are equal, R² is 1. If all x are equal but y varies, R² is 0. Otherwise
        // rounding is clamped into [0, 1].
        if (dSyy == 0.0)
            fit.dR2 = 1.0; // the line passes every point
        else if (dSxx == 0.0)
            fit.dR2 = 0.0;
        else
            fit.dR2 = std::clamp(dSxy * dSxy / (dSyy * dSxx), 0.0, 1.0);
        return fit;
    }

    double dSumX = 0.0, dSumY = 0.0, dMeanX = 0.0, dMeanY = 0.0;
    double dSxyH = 0.0, dShh = 0.0, dSyy = 0.0, dSxy = 0.0, dSxx = 0.0;
};

/// The sums of the fit over n pairs given by pair(i) -> (x, y) as floats.
template <typename TPair> CLineFit FitPairsFit(int n, TPair pair) {
    CLineFit f;
    for (int i = 0; i < n; ++i) {
        const auto [x, y] = pair(i);
        f.AddFirst(x, y);
    }
    f.Means(n);
    for (int i = 0; i < n; ++i) {
        const auto [x, y] = pair(i);
        f.AddSecond(x, y);
    }
    return f;
}

/// The least-squares fit over n pairs given by pair(i) -> (x, y) as floats.
template <typename TPair> CRegressionFit FitPairs(int n, TPair pair) {
    // Fewer than two pairs give the default fit, which is not valid.
    if (n < 2) return {};
    return FitPairsFit(n, pair).Result(n);
}

/// Sum of fnTerm(k) over k = 0 .. n-1, in that order.
template <class FTerm> double SumInOrder(int n, FTerm&& fnTerm) {
    double dSum = 0.0;
    for (int k = 0; k < n; ++k)
        dSum += fnTerm(k);
    return dSum;
}

/// CLineFit over n pairs of counts (x: afX[pCx[k]], y: afY[pCy[k]]), each
/// sum on a thread of its own: every sum still adds its terms one by one in
/// the pairs' order, so the sums are those of the single loop, bit for bit.
/// The terms are looked up per count.
CLineFit FitCountsOnThreads(const float* afX, const float* afY, const std::uint16_t* pCx,
                            const std::uint16_t* pCy, int n) {
    CLineFit f;
    // Each thread writes a different member of f, and the means need both sums, so they are taken
    // only after both threads are done.
    RunOnThreads(2, [&](int i) {
        if (i == 0)
            f.dSumX = SumInOrder(n, [&](int k) { return afX[pCx[k]]; });
        else
            f.dSumY = SumInOrder(n, [&](int k) { return afY[pCy[k]]; });
    });
    f.Means(n);
    constexpr std::size_t COUNTS = 65536;
    // Every count's term is computed once, with the same float and double steps as AddSecond, so a
    // lookup gives exactly the term the single loop would add.
    std::vector<float> afH(COUNTS);
    std::vector<double> adHH(COUNTS), adDx(COUNTS), adDxx(COUNTS), adDy(COUNTS), adDyy(COUNTS);
    for (std::size_t c = 0; c < COUNTS; ++c) {
        const float h = static_cast<float>(afX[c] - f.dMeanX);
        afH[c] = h;
        adHH[c] = h * h;
        adDx[c] = afX[c] - f.dMeanX;
        adDxx[c] = adDx[c] * adDx[c];
        adDy[c] = afY[c] - f.dMeanY;
        adDyy[c] = adDy[c] * adDy[c];
    }
    // Five sums, one per thread, each into its own member.
    RunOnThreads(5, [&](int i) {
        switch (i) {
        case 0:
            f.dSxyH = SumInOrder(n, [&](int k) { return afY[pCy[k]] * afH[pCx[k]]; });
            break;
        case 1:
            f.dShh = SumInOrder(n, [&](int k) { return adHH[pCx[k]]; });
            break;
        case 2:
            f.dSyy = SumInOrder(n, [&](int k) { return adDyy[pCy[k]]; });
            break;
        case 3:
            f.dSxy = SumInOrder(n, [&](int k) { return adDy[pCy[k]] * adDx[pCx[k]]; });
            break;
        default:
            f.dSxx = SumInOrder(n, [&](int k) { return adDxx[pCx[k]]; });
            break;
        }
    });
    return f;
}

} // namespace

CRegressionFit FitRegressionLine(CPointPairs p, int nStart, int nEnd) {
    // Null pairs, a negative start or fewer than two points give the invalid default fit.
    if (!p || nStart < 0 || nEnd - nStart < 2) return {};
    return FitPairs(nEnd - nStart, [p, nStart](int i) {
        return std::pair<float, float>(p[nStart + i][0], p[nStart + i][1]);
    });
}

double RegressionSlopeScale(double dSpan) {
    // The slope is shown per the largest unit the span passes: a span of 90 000 gives 60000, so a
    // slope of 0.002 per x unit shows as 120.
    if (dSpan > 3600000.0) return 3600000.0;
    if (dSpan > 60000.0) return 60000.0;
    if (dSpan >= 1000.0) return 1000.0;
    return 1.0;
}

QString RegressionLabelText(const CRegressionFit& fit, double dXSpanMs) {
    const double dShown = static_cast<double>(fit.fSlope) * RegressionSlopeScale(dXSpanMs);
    const double dIntercept = fit.fIntercept;
    // A shown slope of 0.01 or less in size gets six decimals, so small slopes do not print as
    // 0.000.
    const bool bWide = std::fabs(dShown) > 0.01;
    QString s;
    // The intercept's sign is written as the operator: -2.5 prints as "x - 2.500".
    if (dIntercept >= 0.0)
        s = bWide ? QString::asprintf("  y = %.3f x + %.3f", dShown, dIntercept)
                  : QString::asprintf("  y = %.6f x + %.3f", dShown, dIntercept);
    else
        s = bWide ? QString::asprintf("  y = %.3f x - %.3f", dShown, -dIntercept)
                  : QString::asprintf("  y = %.6f x - %.3f", dShown, -dIntercept);
    return s + QString::asprintf("\n  R\u00B2 = %.6f", fit.dR2);
}

void RegressionLineValues(const CRegressionFit& fit, CPointPairs pPairs, int nPoints, double dXMin,
                          double dXMax, float (*pOut)[2]) {
    if (!pOut || nPoints <= 0) return;
    for (int i = 0; i < nPoints; ++i) {
        // Without pairs, x steps evenly from dXMin and stops short of dXMax: 0 to 10 over 5 points
        // gives 0, 2, 4, 6, 8.
        const double x = pPairs ? static_cast<double>(pPairs[i][0]) : dXMin + (dXMax - dXMin) * i / nPoints;
        pOut[i][0] = static_cast<float>(x);
        pOut[i][1] = static_cast<float>(static_cast<double>(fit.fSlope) * x + fit.fIntercept);
    }
}

CRegressionChannelPlan RegressionChannelPlan(int w) {
    CRegressionChannelPlan p;
    switch (w) {
    case 1:
        p = {true, 2, {1, 1, 0, 0}, 1, 1};
        break;
    case 2:
        p = {true, 3, {0, 1, 1, 0}, 2, 2};
        break;
    case 3:
        p = {true, 2, {0, 1, 1, 0}, 2, 3};
        break;
    case 4:
        p = {true, 3, {0, 0, 1, 1}, 7, 4};
        break;
    default:
        // Any w outside 1..4 returns the default plan.
        break;
    }
    return p;
}

CRegressionFit FitRegressionXY(const CSampleStore& store, const CStoreMap& map, int nSampleCount,
                               bool bOwnData, const std::function<double(int ch, double dSample)>& fnValue) {
    // Own data start at entry 1, so one fewer sample is fitted.
    const int nFirst = bOwnData ? 1 : 0;
    // Nothing is fitted when the map does not cover the samples, when fewer than two samples
    // remain, or when non-own data come without a conversion.
    if (!map.Covers(store, nSampleCount) || nSampleCount - nFirst < 2 || (!bOwnData && !fnValue)) return {};
    if (bOwnData) {
        // Own data: the store holds the numbers x 1000, from entry 0 on.
        return FitPairs(nSampleCount - nFirst, [&store](int i) {
            // x is channel 1 and y is channel 0, each divided by 1000.
            return std::pair<float, float>(static_cast<float>(store.Sample(1, i + 1) / 1000.0),
                                           static_cast<float>(store.Sample(0, i + 1) / 1000.0));
        });
    }
    const bool bTable = nSampleCount >= CCountValueTable::MIN_SAMPLES;
    const CCountValueTable y([&](double d) { return fnValue(0, d); }, bTable);
    const CCountValueTable x([&](double d) { return fnValue(1, d); }, bTable);
    const int N = nSampleCount;
    if (!bTable) {
        return FitPairs(N, [&](int k) {
            return std::pair<float, float>(static_cast<float>(x(store.Sample(1, map.Position(1, k)))),
                                           static_cast<float>(y(store.Sample(0, map.Position(0, k)))));
        });
    }
    // A full capture of whole counts: both channels are read into arrays of
    // counts (by several threads), and both passes read those. Either way
    // each pass sees the same floats in the same order.
    std::vector<float> afX(65536), afY(65536);
    // Every one of the 65536 counts is converted once per channel, as floats, for both passes to
    // look up.
    for (int c = 0; c < 65536; ++c) {
        afX[static_cast<std::size_t>(c)] = static_cast<float>(x(c));
        afY[static_cast<std::size_t>(c)] = static_cast<float>(y(c));
    }
    CCountArray anX = MakeCountArray(N), anY = MakeCountArray(N);
    // Both channels must give whole counts; otherwise both passes convert sample by sample.
    const bool bCounts =
        ReadWholeCounts(store, map, 1, 0, N, anX.get()) && ReadWholeCounts(store, map, 0, 0, N, anY.get());
    CLineFit f;
    if (bCounts) {
        const float* pX = afX.data();
        const float* pY = afY.data();
        const std::uint16_t* pCx = anX.get();
        const std::uint16_t* pCy = anY.get();
        // More than one piece sends the sums to threads; otherwise the two passes run here.
        if (PieceCount(N) > 1) {
            f = FitCountsOnThreads(pX, pY, pCx, pCy, N);
        } else {
            CLineFit g; // a local, so that the sums stay in registers
            for (int k = 0; k < N; ++k)
                g.AddFirst(pX[pCx[k]], pY[pCy[k]]);
            g.Means(N);
            for (int k = 0; k < N; ++k)
                g.AddSecond(pX[pCx[k]], pY[pCy[k]]);
            f = g;
        }
    } else {
        // The count arrays are released before the slower per-sample path.
        anX.reset();
        anY.reset();
        f = FitPairsFit(N, [&](int k) {
            return std::pair<float, float>(static_cast<float>(x(store.Sample(1, map.Position(1, k)))),
                                           static_cast<float>(y(store.Sample(0, map.Position(0, k)))));
        });
    }
    return f.Result(N);
}

int StatisticsEndCap(int nBoxRight, int nPlotLeft, int nSeriesPoints) {
    // The end is capped at the plot's left plus half the series' points: left 40, 200 points and
    // box right 200 give 140.
    return std::min(nBoxRight, nPlotLeft + std::max(0, nSeriesPoints) / 2);
}

CStatistics ComputeStatistics(CPointPairs p, int s, int e) {
    CStatistics st;
    if (!p || s < 0 || e - s < 2) return st;
    const int n = e - s;
    double dSum = 0.0;
    // Max and min start from the first point rather than from extreme values.
    st.dMax = st.dMin = p[s][1];
    for (int i = s; i < e; ++i) {
        const double v = p[i][1];
        dSum += v;
        st.dMax = std::max(st.dMax, v);
        st.dMin = std::min(st.dMin, v);
    }
    st.dMean = dSum / n;
    // Second pass about the mean: no cancellation for a small spread on a large level.
    double dSq = 0.0;
    for (int i = s; i < e; ++i) {
        const double d = p[i][1] - st.dMean;
        dSq += d * d;
    }
    // The spread is divided by n, not n - 1.
    st.dStdDev = std::sqrt(dSq / n);
    // The time span is the absolute x difference between the first and last point, whatever their
    // order.
    st.dTimeDiffMs = std::fabs(static_cast<double>(p[e - 1][0]) - p[s][0]);
    st.nCount = n;
    st.bValid = true;
    return st;
}

bool PhotogateAcceleration(CPointPairs p, int s, int e, double& dAccel) {
    if (!p || s < 0 || e - s < 2) return false;
    const int n = e - s;
    double dSumT = 0.0;
    for (int i = s; i < e; ++i)
        dSumT += p[i][0];
    const double dMeanT = dSumT / n;
    double dStv = 0.0, dStt = 0.0;
    for (int i = s; i < e; ++i) {
        // This is the least-squares slope of y against x about the mean x; the slope is then times
        // 1000, so 0.0098 gives 9.8.
        const float t = static_cast<float>(p[i][0] - dMeanT);
        dStv += static_cast<double>(t) * p[i][1];
        dStt += static_cast<double>(t) * t;
    }
    // If all x are equal, the function returns false and dAccel is left untouched.
    if (dStt == 0.0) return false;
    dAccel = dStv / dStt * 1000.0;
    return true;
}

namespace {

QString Num(double v, int nDecimals) {
    return QString::asprintf("%.*f", nDecimals, v);
}

} // namespace

QString StatisticsText(const CStatistics& st, const QString& U, const double* pAccel) {
    // Two decimals when |mean| > 10, otherwise three; the mean, spread, max and min all share
    // this.
    const int d = std::fabs(st.dMean) > 10.0 ? 2 : 3;
    QString s = UiText::Mean + Num(st.dMean, d) + QLatin1Char(' ') + U;
    if (pAccel)
        s += QStringLiteral("  a= ") + Num(*pAccel, 2) + QStringLiteral("m/s\u00B2 \n");
    else
        s += QLatin1Char('\n');
    s += UiText::StdDev + Num(st.dStdDev, d) + QLatin1Char(' ') + U + QLatin1Char('\n');
    s += UiText::Max + Num(st.dMax, d) + QLatin1Char(' ') + U + QStringLiteral(", ");
    s += UiText::Min + Num(st.dMin, d) + QLatin1Char(' ') + U + QLatin1Char('\n');
    const double t = st.dTimeDiffMs;
    // For example, 50 shows "50.00 ms", 250 shows "250 ms", 1500 shows "1.50 s", and 150000 shows
    // "150 s" with the other label.
    if (t < 100.0)
        s += UiText::TimeDiffColon + Num(t, 2) + QStringLiteral(" ms\n");
    else if (t < 1000.0)
        s += UiText::TimeDiffColon + Num(t, 0) + QStringLiteral(" ms\n");
    else if (t < 100000.0)
        s += UiText::TimeDiffColon + Num(t / 1000.0, 2) + QStringLiteral(" s\n");
    else
        s += UiText::TimeDiffBlank + Num(t / 1000.0, 0) + QStringLiteral(" s\n");
    return s;
}
