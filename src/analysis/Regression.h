#pragma once
// The best straight line and the statistics of a region of the graph. Both
// work on the screen-point pairs (per screen column the X value in ms and the
// value); the Ch1-vs-Ch2 line is fitted to every stored sample pair instead.
// The view gathers the pairs and the region, calls these and shows the texts.
#include "acquisition/ChannelTypes.h"
#include "platform/BasicTypes.h"

#include <QString>

#include <array>
#include <functional>

class CSampleStore;
struct CStoreMap;

/// One screen-point pair: X value (ms) and value, as in m_afPointTime[ch].
using CPointPairs = const float (*)[2];

/// A region of screen points [nStart, nEnd) and the box positions it came from.
struct CPointRegion {
    int nStart = 0;
    int nEnd = 0;
    /// The box positions, defaulted to the plot edges when both were 0 and
    /// cut to the plot (the view stores them back into m_anBoxSelect).
    int nBoxLeft = 0;
    int nBoxRight = 0;
};

/// The region of the box selection (pixel positions; 0 and 0 = none: the
/// whole plot), cut to the plot and to nPoints screen points.
CPointRegion PlotRegion(int nBox0, int nBox1, int nPlotLeft, int nPlotRight, int nPoints);

struct CRegressionFit {
    /// At least two pairs were fitted.
    bool bValid = false;
    int nCount = 0;
    float fSlope = 0.0f;
    float fIntercept = 0.0f;
    /// Always a number in [0, 1]: 1 when the line passes every point (a flat
    /// channel), 0 when the x values give no line (all x equal, y varying).
    double dR2 = 0.0;
};

/// Least-squares line over pairs [nStart, nEnd).
CRegressionFit FitRegressionLine(CPointPairs pPairs, int nStart, int nEnd);

/// The factor the label shows the slope per millisecond with, by the visible X span in ms.
double RegressionSlopeScale(double dXSpanMs);
/// The label text: the equation and "\n  R² = ..." (C locale).
QString RegressionLabelText(const CRegressionFit& fit, double dXSpanMs);

/// The line's value at each of nPoints screen points: at the X value of the
/// source pairs (time mode) or evenly over [dXMin, dXMax] (pPairs null: Ch1 vs Ch2).
void RegressionLineValues(const CRegressionFit& fit, CPointPairs pPairs, int nPoints, double dXMin,
                          double dXMax, float (*pOutPairs)[2]);

/// Time mode: where the line of source channel w (1-based) goes.
struct CRegressionChannelPlan {
    bool bValid = false;
    int nLineChannel = 0; ///< 1-based
    std::array<int, CHANNEL_COUNT> abChannelOn{};
    int nChannelCombo = 0;
    int nSelected = 0; ///< 1-based
};
CRegressionChannelPlan RegressionChannelPlan(int w);

/// Ch1 vs Ch2: the line of channel 1's value against channel 2's over every
/// stored sample (no table of pairs is built; the store is read twice).
/// fnValue(ch, stored sample) gives the converted value (the view's
/// ConvertVoltsToValue of count x 5 / 4096). Own data (bOwnData): entries
/// 1 .. N-1, each the stored number / 1000.
CRegressionFit FitRegressionXY(const CSampleStore& store, const CStoreMap& map, int nSampleCount,
                               bool bOwnData, const std::function<double(int ch, double dSample)>& fnValue);

// --- Statistics ------------------------------------------------------------------

struct CStatistics {
    bool bValid = false;
    int nCount = 0;
    double dMean = 0.0;
    double dStdDev = 0.0;
    double dMax = 0.0;
    double dMin = 0.0;
    /// |time of the last point - time of the first| in ms.
    double dTimeDiffMs = 0.0;
};

/// Statistics end position: capped at plot left + series points / 2.
int StatisticsEndCap(int nBoxRight, int nPlotLeft, int nSeriesPoints);
/// Mean, population standard deviation (two passes in double), extremes and
/// time span of the values of pairs [s, e). Fewer than two: not valid.
CStatistics ComputeStatistics(CPointPairs pPairs, int s, int e);
/// Acceleration (m/s²) of a photogate velocity channel over pairs [s, e): the
/// least-squares slope of value against time (ms) x 1000. False when it has no slope.
bool PhotogateAcceleration(CPointPairs pPairs, int s, int e, double& dAccel);
/// The statistics label text (C locale); pAccel: the acceleration when one was computed.
QString StatisticsText(const CStatistics& st, const QString& strUnit, const double* pAccel);
