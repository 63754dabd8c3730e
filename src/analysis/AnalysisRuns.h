#pragma once
// The analyses as the view's handlers run them: each takes what the handler
// gathers from the view (screen-point pairs, box selection, plot edges,
// channel flags and records, the store) and returns what it must show or
// set, so that the handler only forwards and rebuilds.
#include "analysis/AnalysisState.h"
#include "analysis/Integration.h"
#include "analysis/Regression.h"

#include <QString>

#include <array>

// --- Statistics --------------------------------------------------------------------

struct CStatisticsInput {
    std::array<int, CHANNEL_COUNT> abOn{};
    std::array<int, CHANNEL_COUNT> anCodes{};
    /// m_afPointTime of each channel.
    std::array<CPointPairs, CHANNEL_COUNT> apPairs{};
    int nSelected = 0; ///< 0-based
    int nBox0 = 0, nBox1 = 0;
    int nPlotLeft = 0, nPlotRight = 0;
    /// m_anSeriesPoints of the selected channel.
    int nSeriesPoints = 0;
    /// m_anPointCount of the selected channel: twice the columns that hold
    /// its values (-1: the series alone, as in Ch1-vs-Ch2 mode and for own data).
    int nDataPoints = -1;
    int nXPointCount = 0;
    QString strUnit;
};

struct CStatisticsOutcome {
    /// Some channel is active (else nothing happens at all).
    bool bRun = false;
    /// The statistics were computed (else strMessage says why).
    bool bOk = false;
    QString strMessage;
    /// Label 1's text.
    QString strText;
    /// Box positions to store back (defaulted and capped).
    int nBoxLeft = 0, nBoxRight = 0;
    /// A photogate acceleration was computed: label 0 is shown too.
    bool bAcceleration = false;
    double dAcceleration = 0.0;
};

/// Statistics of the selected channel over the box (or the whole plot). On
/// success sets the statistics flag m_abDifferentiation[3] and m_nRegressionChannel.
CStatisticsOutcome RunStatistics(CAnalysisState& st, const CStatisticsInput& in);

// --- Linear regression ---------------------------------------------------------------

/// The analysed channel w (1-based) of a time-mode regression: the channel a
/// capture file named (used once: bRegressionFromFile is cleared), else the
/// selected channel + 1. A file's channel outside 1..4 is not used.
int RegressionSourceChannel(CAnalysisState& st, BYTE& bRegressionFromFile, int nSelected);

struct CRegressionOutcome {
    bool bOk = false;
    QString strMessage;
    CRegressionFit fit;
    /// Label 0's text.
    QString strLabel;
    /// Points of the line written into the output pairs.
    int nLinePoints = 0;
};

/// Time mode: fits the source channel's pairs over the region and writes the
/// line's value at every screen point into pOutLinePairs (the line channel's
/// m_afPointTime). dXSpanMs: the selected channel's visible X span.
/// On success sets m_bLinearRegression.
CRegressionOutcome RunRegressionTime(CAnalysisState& st, CPointPairs pSourcePairs, const CPointRegion& region,
                                     int nXPointCount, double dXSpanMs, float (*pOutLinePairs)[2]);
/// Ch1 vs Ch2: writes the line of a fit (FitRegressionXY) over [dXMin, dXMax]
/// at nXPointCount points. On success sets m_bLinearRegression.
CRegressionOutcome RunRegressionXY(CAnalysisState& st, const CRegressionFit& fit, int nXPointCount,
                                   double dXMin, double dXMax, double dXSpanMs, float (*pOutLinePairs)[2]);

// --- Integration ------------------------------------------------------------------------

struct CIntegrationInput {
    std::array<int, CHANNEL_COUNT> abOn{};
    int nSelected = 0; ///< 0-based source channel
    /// The source's formula kind, refreshed from its first stored sample.
    int nFormulaKind = 0;
    float fMin = 0.0f, fMax = 0.0f;      ///< the source record's range
    float fOffset = 0.0f, fSlope = 0.0f; ///< its calibration offset and slope
    float fDiscDiameter = 54.73f;
    int nCurrentA = 0, nCurrentB = 0; ///< its m_anTwoPointA / B
    float fSampleRate = 0.0f;
    double dXMinMs = 0.0, dXMaxMs = 0.0; ///< the selected channel's X range
    bool bBoxSelect = false;             ///< m_bBoxSelect[1]
    int nBox0 = 0, nBox1 = 0;
    int nPlotLeft = 0, nPlotRight = 0;
    int nSampleCount = 0;
    QString strUnit;
};

struct CIntegrationOutcome {
    /// Something was attempted (a channel active, no area shown, a free target).
    bool bRun = false;
    int nTarget = -1;
    CTwoPointScale scale;
    CAreaResult area;
};

/// Integration: chooses the target, builds the two-point scale and writes the
/// area channel. On success sets m_bIntegration, m_nIntegrationIndex,
/// m_nIntegrationChannel and m_fIntegrationArea. A refusal (area.strMessage)
/// changes nothing.
CIntegrationOutcome RunIntegration(CAnalysisState& st, CSampleStore& store, const CStoreMap& map,
                                   const CIntegrationInput& in);
