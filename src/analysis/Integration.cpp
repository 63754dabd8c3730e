/*
 * Supports the integration analysis: IntegrationTarget picks a free channel for the area,
 * TwoPointScale turns a channel's formula and range into the counts of its range ends and of zero,
 * and IntegrationSampleRange maps the axis window or a drawn box to sample indices.
 * ComputeAreaChannel takes those results, sums the source channel's area over the range from the
 * sample store and writes counts into the target channel through the store map. It returns the
 * area, unit and title, or a message when no area can be computed.
 */
#include "analysis/Integration.h"

#include "acquisition/SampleStore.h"
#include "analysis/CountConversion.h"
#include "analysis/StoreCounts.h"
#include "analysis/StoreMap.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"

#include <algorithm>
#include <cmath>

// Looks at the channels after the selected one, wrapping round: with 4 channels and channel 2
// selected it checks 3, 0 and 1 and returns the first that is off; -1 if all are on or the
// selection is out of range.
int IntegrationTarget(int nSelected, const std::array<int, CHANNEL_COUNT>& abOn) {
    if (nSelected < 0 || nSelected >= CHANNEL_COUNT) return -1;
    for (int d = 1; d < CHANNEL_COUNT; ++d) {
        const int ch = (nSelected + d) % CHANNEL_COUNT;
        if (!abOn[ch]) return ch;
    }
    return -1;
}

CTwoPointScale TwoPointScale(int nKind, float fMin, float fMax, float fOffset, float fSlope, float fDisc,
                             int nCurA, int nCurB) {
    CTwoPointScale sc;
    // Counts are saturated to plus or minus 65535, so a huge quotient cannot overflow an int.
    auto Count = [](double v) { return SaturateToCount(v, -COUNT_16BIT_MAX, COUNT_16BIT_MAX); };
    const double dMax = fMax, dMin = fMin;
    bool bSlopeOk = true;
    // nA becomes the count of the range's maximum and nB that of its minimum.
    switch (nKind) {
    case FORMULA_RANGE_SCALED:
        sc.nA = 4095;
        sc.nB = 0;
        break;
    case FORMULA_LINEAR:
        bSlopeOk = fSlope != 0.0f;
        if (bSlopeOk) {
            sc.nA = Count((dMax - fOffset) / fSlope * 819.2);
            sc.nB = Count((dMin - fOffset) / fSlope * 819.2);
        }
        break;
    case FORMULA_RAW_LINEAR:
        bSlopeOk = fSlope != 0.0f;
        if (bSlopeOk) {
            sc.nA = Count(dMax / fSlope + fOffset);
            sc.nB = Count(dMin / fSlope + fOffset);
        }
        break;
    case FORMULA_RAW_ROTARY: {
        // The rotary factor must be nonzero as a whole, since both ends are divided by it.
        const double dFactor = fDisc / 54.73 * fSlope;
        bSlopeOk = dFactor != 0.0;
        if (bSlopeOk) {
            sc.nA = Count(dMax / dFactor + fOffset);
            sc.nB = Count(dMin / dFactor + fOffset);
        }
        break;
    }
    default:
        // Other formulas keep the counts the caller passes in.
        sc.nA = nCurA;
        sc.nB = nCurB;
        break;
    }
    // The scale fails on a zero slope or factor, a non-finite range, equal range ends or two ends
    // with the same count; nZ then stays as constructed.
    sc.bValid = bSlopeOk && std::isfinite(dMax) && std::isfinite(dMin) && dMax != dMin && sc.nA != sc.nB;
    if (!sc.bValid) return sc;
    // nZ is where the value 0 falls between the two counts: range -10..10 with counts 4095 and 0
    // gives 0.5 x 4095 = 2047.5, so 2047.
    const double dZ = -dMin / (dMax - dMin) * (sc.nA - sc.nB);
    sc.nZ = sc.nB + SaturateToCount(dZ, -2 * COUNT_16BIT_MAX, 2 * COUNT_16BIT_MAX);
    // A range that does not contain 0 is clamped to its nearer end: 5..10 with counts 4095 and 0
    // gives -4095, so nZ = 0 = nB.
    sc.nZ = std::clamp(sc.nZ, std::min(sc.nA, sc.nB), std::max(sc.nA, sc.nB));
    return sc;
}

CSampleRange IntegrationSampleRange(float fRate, double dXMinMs, double dXMaxMs, bool bBoxSelect, int nBox0,
                                    int nBox1, int nPlotLeft, int nPlotRight, int nSampleCount) {
    CSampleRange r;
    const int nCount = std::max(0, nSampleCount);
    // The window's samples as the axis shows them, whether or not they were
    // captured: the box is mapped onto the axis first and the result is cut
    // to the captured samples afterwards (a capture stopped early fills only
    // the left part of its axis).
    constexpr int LIMIT = 1 << 30;
    // Axis ends in milliseconds become sample indices, truncated and saturated to plus or minus
    // 2^30 so the products below cannot overflow.
    const double dPerMs = fRate / 1000.0;
    const long long lo = SaturateToCount(dPerMs * dXMinMs, -LIMIT, LIMIT);
    const long long hi = SaturateToCount(dPerMs * dXMaxMs, -LIMIT, LIMIT);
    long long nStart = lo, nEnd = hi;
    const int nWidth = nPlotRight - nPlotLeft;
    if (nBox0 == 0 && nBox1 == 0) {
        // No box positions: the whole plot.
        nBox0 = nPlotLeft;
        nBox1 = nPlotRight;
    }
    // The box is cut to the plot and taken as a fraction of its width, in either order: axis
    // 0..2000 ms at 1000 samples/s, plot 100..500 and box 300..200 give samples 100 x 2000 / 400 =
    // 500 to 1000.
    if (bBoxSelect && nWidth > 0) {
        const long long b0 = std::clamp(std::min(nBox0, nBox1), nPlotLeft, nPlotRight) - nPlotLeft;
        const long long b1 = std::clamp(std::max(nBox0, nBox1), nPlotLeft, nPlotRight) - nPlotLeft;
        nStart = lo + b0 * (hi - lo) / nWidth;
        nEnd = lo + b1 * (hi - lo) / nWidth;
    }
    // Only now is the range cut to the captured samples, so a box over the empty right part of a
    // capture stopped early gives an empty range.
    r.nStart = static_cast<int>(std::clamp<long long>(nStart, 0, nCount));
    r.nEnd = static_cast<int>(std::clamp<long long>(nEnd, 0, nCount));
    return r;
}

QString AreaUnit(const QString& strSourceUnit) {
    return strSourceUnit + QStringLiteral(" * s");
}

QString AreaTitle(double dArea, const QString& strAreaUnit) {
    // Areas below 0.005 in magnitude get six decimals, so 0.0012 shows as 0.001200 rather than
    // 0.001; larger ones get three.
    const QString strNum =
        std::fabs(dArea) < 0.005 ? QString::asprintf("%.6f", dArea) : QString::asprintf("%.3f", dArea);
    return UiText::Area + strNum + QLatin1Char(' ') + strAreaUnit;
}

CAreaResult ComputeAreaChannel(CSampleStore& store, const CStoreMap& map, int nSource, int nTarget,
                               int nSampleCount, float fRate, const CTwoPointScale& sc, float fMin,
                               float fMax, CSampleRange range, const QString& strSourceUnit) {
    CAreaResult res;
    // Each failure returns at once with only strMessage set; bOk is not set.
    if (!sc.bValid || fMax == fMin || !(fRate > 0.0f)) {
        res.strMessage = AnalysisText::NoScaleForIntegration;
        return res;
    }
    if (nSource < 0 || nSource >= CHANNEL_COUNT || nTarget < 0 || nTarget >= CHANNEL_COUNT ||
        nSource == nTarget || !map.Covers(store, nSampleCount)) {
        res.strMessage = AnalysisText::EmptyRegionForIntegration;
        return res;
    }
    const int nStart = std::clamp(range.nStart, 0, nSampleCount);
    const int nEnd = std::clamp(range.nEnd, 0, nSampleCount);
    // A trapezoid needs two samples, so fewer than two give no area.
    if (nEnd - nStart < 2) {
        res.strMessage = AnalysisText::EmptyRegionForIntegration;
        return res;
    }
    // Value per count between the two range ends: (count - nB) x dScale + fMin turns a count into
    // a value.
    const double dScale = (static_cast<double>(fMax) - fMin) / (sc.nA - sc.nB);
    double dArea = 0.0;
    if (nSampleCount > map.WrapLength()) {
        // The samples come round the store again: in sample order, so that
        // the last write to a step is the one a plain loop leaves.
        int nPrev = 0;
        // Both walks start at sample nStart and advance together, one step per sample.
        CStoreWalk<const CSampleEntry> src(store.Channel(nSource), map, nSource, nStart);
        CStoreWalk<CSampleEntry> dst(store.Channel(nTarget), map, nTarget, nStart);
        // Inside the range the target takes the source count, except at offsets 0, 4, 8 and so on
        // from nStart, which take the zero count nZ.
        for (int j = 0; j < nEnd - nStart; ++j, src.Next(), dst.Next()) {
            // Counts are unsigned 16-bit; their sum is formed in int, never in 16 bits.
            const int c = RawCount16(src.Sample());
            // Each step adds the value at the integer mean of two neighbouring counts: 100 and 103
            // give 203 >> 1 = 101.
            if (j >= 1) dArea += (((c + nPrev) >> 1) - sc.nB) * dScale + fMin;
            (*dst).dSample = j % 4 != 0 ? c : sc.nZ;
            nPrev = c;
        }
        auto FillZero = [&](int nFrom, int nTo) {
            CStoreWalk<CSampleEntry> w(store.Channel(nTarget), map, nTarget, nFrom);
            for (int k = nFrom; k < nTo; ++k, w.Next())
                (*w).dSample = sc.nZ;
        };
        // Samples before and after the range get nZ, so the target has a count for every sample.
        FillZero(0, nStart);
        FillZero(nEnd, nSampleCount);
    } else {
        // The range's counts in an array, summed in order; the area channel
        // is then written by several threads (each step once).
        const int n = nEnd - nStart;
        // ReadRawCounts fills n unsigned 16-bit counts, index 0 holding sample nStart.
        CCountArray anIn = MakeCountArray(n);
        ReadRawCounts(store, map, nSource, nStart, nEnd, anIn.get());
        const std::uint16_t* pIn = anIn.get();
        // The same sum as the walk: both counts are promoted to int before adding, so 65535 +
        // 65535 cannot wrap.
        for (int j = 1; j < n; ++j)
            dArea += (((pIn[j] + pIn[j - 1]) >> 1) - sc.nB) * dScale + fMin;
        const int nZ = sc.nZ;
        // WriteSteps is asked for samples 0..nSampleCount; the lambda gets a run of nLength
        // entries starting at sample k and chooses each entry by its sample index, with the same
        // rule as the walk.
        WriteSteps(store, map, nTarget, 0, nSampleCount,
                   [pIn, nStart, nEnd, nZ](CSampleEntry* p, int k, int nLength) {
                       for (int i = 0; i < nLength; ++i) {
                           const int j = k + i - nStart;
                           p[i].dSample = k + i >= nStart && k + i < nEnd && j % 4 != 0 ? pIn[j] : nZ;
                       }
                   });
    }
    // Each step is one sample period wide, so dividing by the rate gives value times seconds: 1000
    // steps of value 2 at 100 samples/s give 20.
    dArea /= fRate;
    res.bOk = true;
    res.dArea = dArea;
    res.strUnit = AreaUnit(strSourceUnit);
    res.strTitle = AreaTitle(dArea, res.strUnit);
    return res;
}
