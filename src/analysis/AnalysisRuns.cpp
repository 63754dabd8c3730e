/*
 * Runs the statistics, linear-regression and integration analyses on inputs a handler has
 * gathered, computes them through the analysis helpers, and returns an outcome struct that the
 * handler shows. Each run leaves the analysis state untouched when it refuses or fails and sets
 * its flags only on success. The two regression runs share Finish for that last step.
 */
#include "analysis/AnalysisRuns.h"

#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"

#include <algorithm>

namespace {

bool AnyActive(const std::array<int, CHANNEL_COUNT>& abOn) {
    return std::any_of(abOn.begin(), abOn.end(), [](int b) { return b != 0; });
}

} // namespace

CStatisticsOutcome RunStatistics(CAnalysisState& st, const CStatisticsInput& in) {
    CStatisticsOutcome out;
    // If no channel is active or the selection lies outside the channel range, the outcome keeps
    // bRun false and nothing is changed.
    if (!AnyActive(in.abOn) || in.nSelected < 0 || in.nSelected >= CHANNEL_COUNT) return out;
    out.bRun = true;
    CPointRegion r = PlotRegion(in.nBox0, in.nBox1, in.nPlotLeft, in.nPlotRight, in.nXPointCount);
    // Only the columns that hold the channel's values: a derivative's display
    // values may end a column before the series of its samples does.
    const int nPoints = in.nDataPoints >= 0 ? std::min(in.nSeriesPoints, in.nDataPoints) : in.nSeriesPoints;
    // The box end is capped to the columns nPoints covers, but never left of the box start. With
    // 500 series points and 480 data points, nPoints is 480; with nDataPoints -1 it is 500.
    r.nBoxRight = std::max(r.nBoxLeft, StatisticsEndCap(r.nBoxRight, in.nPlotLeft, nPoints));
    out.nBoxLeft = r.nBoxLeft;
    out.nBoxRight = r.nBoxRight;
    const int s = r.nStart;
    // The end column lies between the start and the plot's point count. With start 10, a box end
    // 900 columns from the plot's left and 640 points, e is 640. When the point count is below the
    // start, e equals s and the range is empty.
    const int e = std::clamp(r.nBoxRight - in.nPlotLeft, s, std::max(s, in.nXPointCount));
    const CStatistics stats = ComputeStatistics(in.apPairs[in.nSelected], s, e);
    if (!stats.bValid) {
        out.strMessage = AnalysisText::TooFewPointsForStatistics;
        return out;
    }
    st.m_abDifferentiation[DIFF_FLAG_STATISTICS] = 1;
    st.m_nRegressionChannel = in.nSelected + 1;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (in.anCodes[ch] != SENSOR_EDGE_VELOCITY && in.anCodes[ch] != SENSOR_EDGE_VELOCITY_2) continue;
        double a = 0.0;
        // Only photogate edge-velocity channels contribute an acceleration, and they use the same
        // columns as the statistics.
        if (PhotogateAcceleration(in.apPairs[ch], s, std::min(e, in.nXPointCount), a)) {
            out.bAcceleration = true;
            out.dAcceleration = a; // the last such channel gives a
        }
    }
    out.strText = StatisticsText(stats, in.strUnit, out.bAcceleration ? &out.dAcceleration : nullptr);
    out.bOk = true;
    return out;
}

int RegressionSourceChannel(CAnalysisState& st, BYTE& bFromFile, int nSelected) {
    int w = nSelected + 1;
    if (bFromFile) {
        // The flag is cleared whatever the file's channel is, so an out-of-range file channel
        // falls back to the selection and is not tried again. With selection 1, a file channel of
        // 3 gives 3 and a file channel of 0 gives 2.
        bFromFile = 0;
        if (st.m_nRegressionChannelFile >= 1 && st.m_nRegressionChannelFile <= CHANNEL_COUNT)
            w = st.m_nRegressionChannelFile;
    }
    st.m_nRegressionChannel = w;
    return w;
}

namespace {

CRegressionOutcome Finish(CAnalysisState& st, const CRegressionFit& fit, double dXSpanMs) {
    CRegressionOutcome out;
    // The fit is handed back even when it is invalid, alongside the refusal message.
    out.fit = fit;
    if (!fit.bValid) {
        out.strMessage = AnalysisText::TooFewPointsForRegression;
        return out;
    }
    st.m_bLinearRegression = 1;
    out.strLabel = RegressionLabelText(fit, dXSpanMs);
    out.bOk = true;
    return out;
}

} // namespace

CRegressionOutcome RunRegressionTime(CAnalysisState& st, CPointPairs pSourcePairs, const CPointRegion& region,
                                     int nXPointCount, double dXSpanMs, float (*pOutLinePairs)[2]) {
    // A negative point count becomes 0 and the start is clamped to the end, so the fit range is
    // never reversed. Region 20..700 over 640 points fits 20..640, yet the line is written at all
    // 640 points.
    const int nPoints = std::max(0, nXPointCount);
    const int nEnd = std::min(region.nEnd, nPoints);
    CRegressionOutcome out =
        Finish(st, FitRegressionLine(pSourcePairs, std::min(region.nStart, nEnd), nEnd), dXSpanMs);
    if (out.bOk && pOutLinePairs) {
        RegressionLineValues(out.fit, pSourcePairs, nPoints, 0.0, 0.0, pOutLinePairs);
        out.nLinePoints = nPoints;
    }
    return out;
}

CRegressionOutcome RunRegressionXY(CAnalysisState& st, const CRegressionFit& fit, int nXPointCount,
                                   double dXMin, double dXMax, double dXSpanMs, float (*pOutLinePairs)[2]) {
    CRegressionOutcome out = Finish(st, fit, dXSpanMs);
    if (out.bOk && pOutLinePairs && nXPointCount > 0) {
        RegressionLineValues(out.fit, nullptr, nXPointCount, dXMin, dXMax, pOutLinePairs);
        out.nLinePoints = nXPointCount;
    }
    return out;
}

CIntegrationOutcome RunIntegration(CAnalysisState& st, CSampleStore& store, const CStoreMap& map,
                                   const CIntegrationInput& in) {
    CIntegrationOutcome out;
    // An area that is already shown blocks a new one, so its stored channel and area are not
    // overwritten.
    if (!AnyActive(in.abOn) || st.m_bIntegration) return out;
    out.nTarget = IntegrationTarget(in.nSelected, in.abOn);
    if (out.nTarget < 0) return out;
    out.bRun = true;
    out.scale = TwoPointScale(in.nFormulaKind, in.fMin, in.fMax, in.fOffset, in.fSlope, in.fDiscDiameter,
                              in.nCurrentA, in.nCurrentB);
    const CSampleRange range =
        IntegrationSampleRange(in.fSampleRate, in.dXMinMs, in.dXMaxMs, in.bBoxSelect, in.nBox0, in.nBox1,
                               in.nPlotLeft, in.nPlotRight, in.nSampleCount);
    out.area = ComputeAreaChannel(store, map, in.nSelected, out.nTarget, in.nSampleCount, in.fSampleRate,
                                  out.scale, in.fMin, in.fMax, range, in.strUnit);
    if (!out.area.bOk) return out;
    st.m_bIntegration = 1;
    st.m_nIntegrationIndex = static_cast<short>(in.nSelected);
    st.m_nIntegrationChannel = static_cast<short>(out.nTarget);
    st.m_fIntegrationArea = static_cast<float>(out.area.dArea);
    return out;
}
