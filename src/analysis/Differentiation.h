#pragma once
// Differentiation of the display values: the moving least-squares slope in
// time mode and against channel 2 (Ch1 vs Ch2), the spike clean-up of the
// kinematics variant, the derived channels' units, titles and ranges, and the
// six first/second-derivative routines over a narrow input. The view gathers
// its display arrays, calls these and rebuilds its axes and screen points.
#include "analysis/AnalysisState.h"

#include <QString>

#include <array>
#include <utility>

/// Most display values a channel holds.
constexpr int DISPLAY_VALUE_COUNT = 30000;

/// Least-squares line through values[start..end] at abscissas k x step (k the
/// absolute index). start >= end gives intercept 0 and slope 0.
void FitLineUniformStep(float fStep, const double* pValues, int nStart, int nEnd, float& fIntercept,
                        float& fSlope);

/// Least-squares line of y against x over [start..end]; 0 and 0 for
/// start >= end, slope 0 when every x is the same.
void FitLinePairs(const double* pY, const double* pX, int nStart, int nEnd, float& fIntercept, float& fSlope);

/// Moving-window slope of pIn into pOut (which may be pIn): odd windows are
/// centred, even windows trail; windows are cut at the ends of the data.
void MovingSlope(float fStep, const double* pIn, double* pOut, int nCount, int nWindow);
/// The same with the slope of y against x per window.
void MovingSlopeXY(const double* pY, const double* pX, double* pOut, int nCount, int nWindow);

/// Replaces the span D[a..b] by (or blends it with) a fitted line.
void ReplaceSpanByFittedLine(double* pD, int nCount, int a, int b, bool bCentred);
/// The spike clean-up of the kinematics first derivative on D[0..N-1].
void SmoothDerivativeSpikes(double* pD, int nCount, float fSampleRate, bool bMedianOn);

/// The time between two display values, in seconds, as the display builds
/// them: the median of five over blocks of (median block / 5) samples, or one
/// value every (rate / 50) x 20 samples, or every sample at low rates.
double DisplayValueStep(float fSampleRate, int nMedianBlock);

/// Window of a variant (display values).
int DifferentiationWindow(EDiffVariant eVariant, bool bSecond, bool bXYMode);

/// Units of the derived channels, built without any length limit (the channel
/// record and the capture file cut them where their fields need it).
QString FirstDerivativeUnit(const QString& strUnit1);
QString FirstDerivativeUnitXY(const QString& strUnit1, const QString& strUnit2);
QString SecondDerivativeUnit(const QString& strUnit1);

/// The second derivative's Y range: the visible extent, except in the
/// kinematics variant when the extent's maximum is above 8: -230 .. 90.
std::pair<double, double> SecondDerivativeRange(EDiffVariant eVariant, double dExtentMin, double dExtentMax);

/// Writes the flags of a first or second derivative routine.
void SetDifferentiationFlags(CAnalysisState& st, EDiffVariant eVariant, bool bSecond);

/// The display values a derivative reads and writes.
struct CDerivativeInput {
    EDiffVariant eVariant = DIFF_PLAIN;
    bool bXYMode = false;
    /// Display arrays of the four channels (m_adDisplay), each DISPLAY_VALUE_COUNT long.
    std::array<double*, CHANNEL_COUNT> apDisplay{};
    /// Valid display values (m_nDownscaleCount).
    int nCount = 0;
    /// Seconds between display values (DisplayValueStep).
    double dStep = 0.02;
    float fSampleRate = 0.0f;
    /// m_bMedianOn (the spike clean-up's threshold).
    bool bMedianOn = false;
    /// Unit texts of channels 1 and 2.
    QString strUnit1, strUnit2;
};

/// What a derivative routine changed besides the display values and flags.
struct CDerivativeResult {
    /// Values were computed into the target channel.
    bool bComputed = false;
    /// 0-based channel that shows the derivative (-1: nothing changed but the flags).
    int nTarget = -1;
    /// 0-based channel to switch off (-1: none).
    int nSwitchOff = -1;
    int nChannelCombo = -1;
    /// 0-based selected channel afterwards.
    int nCurChannel = 0;
    WORD nSensorCode = 0;
    QString strUnit;
    QString strTitle;
};

/// First derivative: time mode channel 1 -> channel 2, Ch1 vs Ch2 dY/dX -> channel 3.
CDerivativeResult FirstDerivative(CAnalysisState& st, const CDerivativeInput& in);
/// Second derivative: channel 2 -> channel 3 with the variant given. In Ch1 vs
/// Ch2 mode there is none and nothing changes (not even the flags, so that the
/// first derivative shown stays what a capture file records).
CDerivativeResult SecondDerivative(CAnalysisState& st, const CDerivativeInput& in);
