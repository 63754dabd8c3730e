/*
 * Fits least-squares lines to display values and turns them into moving-window slopes, which the
 * derivative routines write from one display channel into the next. FirstDerivative and
 * SecondDerivative record the variant in the analysis state's flags, clamp the count, pick a
 * window through DifferentiationWindow and run MovingSlope or MovingSlopeXY on the caller's
 * arrays. The kinematics first derivative is then passed through SmoothDerivativeSpikes, which
 * finds peak-and-dip pairs and rebuilds the spans around them from lines fitted by
 * FitLineUniformStep. The returned record tells the caller which channel, unit and title changed.
 */
#include "analysis/Differentiation.h"

#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Abscissas are the absolute index times the step, so the intercept lies at index 0, not at
// nStart. Example: values 1, 3, 5 at k = 0..2 with step 1 give mean x 1, deviations -1, 0, 1, a
// sum of d times v of 4 and a sum of d squared of 2, so the slope is 2 and the intercept (9 - 2 x
// 3) / 3 = 1.
void FitLineUniformStep(float fStep, const double* pValues, int nStart, int nEnd, float& fIntercept,
                        float& fSlope) {
    fIntercept = 0.0f;
    fSlope = 0.0f;
    if (!pValues || nStart >= nEnd) return;
    const int n = nEnd - nStart + 1;
    double dSumX = 0.0, dSumV = 0.0;
    for (int k = nStart; k <= nEnd; ++k) {
        dSumX += static_cast<double>(k) * fStep;
        dSumV += pValues[k];
    }
    const double dMeanX = dSumX / n;
    double dSdv = 0.0, dSdd = 0.0;
    for (int k = nStart; k <= nEnd; ++k) {
        // Deviations are rounded to float before use; since they sum to zero in exact arithmetic,
        // weighting the raw values gives the same numerator as centring the values too.
        const float d = static_cast<float>(static_cast<double>(k) * fStep - dMeanX);
        dSdv += static_cast<double>(d) * pValues[k];
        dSdd += static_cast<double>(d) * d;
    }
    // When every deviation is zero as a float (as with a zero step), slope and intercept stay 0.
    if (dSdd == 0.0) return;
    const double dSlope = dSdv / dSdd;
    fSlope = static_cast<float>(dSlope);
    // This is the mean value minus the slope times the mean abscissa, written with the sums.
    fIntercept = static_cast<float>((dSumV - dSlope * dSumX) / n);
}

void FitLinePairs(const double* pY, const double* pX, int nStart, int nEnd, float& fIntercept,
                  float& fSlope) {
    fIntercept = 0.0f;
    fSlope = 0.0f;
    if (!pY || !pX || nStart >= nEnd) return;
    const int n = nEnd - nStart + 1;
    double dSumX = 0.0, dSumY = 0.0;
    for (int k = nStart; k <= nEnd; ++k) {
        dSumX += pX[k];
        dSumY += pY[k];
    }
    const double dMeanX = dSumX / n;
    double dSey = 0.0, dSee = 0.0;
    for (int k = nStart; k <= nEnd; ++k) {
        const float e = static_cast<float>(pX[k] - dMeanX);
        dSey += static_cast<double>(e) * pY[k];
        dSee += static_cast<double>(e) * e;
    }
    // Every x the same: no slope can be told, so none is claimed.
    const double dSlope = dSee == 0.0 ? 0.0 : dSey / dSee;
    fSlope = static_cast<float>(dSlope);
    // With slope 0 (every x equal) the intercept is the mean of y: y 2 and 4 at x 7 give 3.
    fIntercept = static_cast<float>((dSumY - dSlope * dSumX) / n);
}

namespace {

/// The window of display index i: centred for odd widths, trailing for even ones.
void WindowAt(int i, int nCount, int nWindow, int& nStart, int& nEnd) {
    // Example: width 5 at i = 1 of 100 values gives h = 2 and the window 0..3, cut at the start.
    if (nWindow % 2 != 0) {
        const int h = (nWindow - 1) / 2;
        nStart = std::max(0, i - h);
        nEnd = std::min(nCount - 1, i + h);
    } else {
        // An even width w takes the w/2 values before i and i itself: width 2 at i = 5 gives 4..5,
        // the neighbour difference divided by the step; at i = 0 it gives 0..0, whose fitted slope
        // is 0.
        const int h = nWindow / 2;
        nStart = std::max(0, i - h);
        nEnd = i;
    }
}

} // namespace

void MovingSlope(float fStep, const double* pIn, double* pOut, int nCount, int nWindow) {
    // Null arrays, no values or a window below 1 leave pOut untouched.
    if (!pIn || !pOut || nCount <= 0 || nWindow < 1) return;
    // Every result is computed before any is written: input and output may be one array.
    std::vector<double> adResult(static_cast<std::size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        int nStart, nEnd;
        WindowAt(i, nCount, nWindow, nStart, nEnd);
        float fIntercept, fSlope;
        FitLineUniformStep(fStep, pIn, nStart, nEnd, fIntercept, fSlope);
        // Each result is the float slope widened back to double; the intercept is not used.
        adResult[static_cast<std::size_t>(i)] = fSlope;
    }
    std::copy(adResult.begin(), adResult.end(), pOut);
}

void MovingSlopeXY(const double* pY, const double* pX, double* pOut, int nCount, int nWindow) {
    if (!pY || !pX || !pOut || nCount <= 0 || nWindow < 1) return;
    std::vector<double> adResult(static_cast<std::size_t>(nCount));
    for (int i = 0; i < nCount; ++i) {
        int nStart, nEnd;
        WindowAt(i, nCount, nWindow, nStart, nEnd);
        float fIntercept, fSlope;
        FitLinePairs(pY, pX, nStart, nEnd, fIntercept, fSlope);
        adResult[static_cast<std::size_t>(i)] = fSlope;
    }
    std::copy(adResult.begin(), adResult.end(), pOut);
}

namespace {

// The clean-up fits its lines at this nominal step; the line grows by
// slope x step per value, so the step cancels out.
constexpr float CLEANUP_STEP = 0.02f;

/// D[first + t] becomes the line value at its ends and the mean of both inside.
void BlendLine(double* pD, int nFirst, int n, double dStart, double dIncrement) {
    for (int t = 0; t < n; ++t) {
        const double dLine = dStart + t * dIncrement;
        double& d = pD[nFirst + t];
        // The first three values (t 0..2) and the last two take the line: with n = 8, t 0, 1, 2, 6
        // and 7 become line values and t 3..5 the mean.
        d = (t <= 2 || t >= n - 2) ? dLine : (d + dLine) / 2.0;
    }
}

// Walks back from p - 1 over positive values to the first value at or below 0, stopping at index 1
// at the latest unless it starts at 0. Only if some walked value exceeded 0.8 is D[s..p+1]
// replaced by a line rising from 0 with the slope fitted over D[s..p-1].
void RunStartTreatment(double* pD, int p) {
    int j = p - 1;
    bool bAbove = false;
    for (;;) {
        if (static_cast<float>(pD[j]) > 0.8f) bAbove = true;
        if (static_cast<float>(pD[j]) <= 0.0f || j <= 1) break;
        --j;
    }
    const int s = j;
    if (!bAbove) return;
    float fIntercept, fSlope;
    FitLineUniformStep(CLEANUP_STEP, pD, s, p - 1, fIntercept, fSlope);
    // The blend covers p + 2 - s values, so it also writes D[p] and D[p+1], two past the fitted
    // part; these last two are pure line.
    BlendLine(pD, s, p + 2 - s, 0.0, static_cast<double>(fSlope) * CLEANUP_STEP);
}

} // namespace

void ReplaceSpanByFittedLine(double* pD, int nCount, int a, int b, bool bCentred) {
    if (!pD || a < 0 || b >= nCount || a > b) return;
    const int n = b - a + 1;
    // A centred span needs at least seven values, since its fit drops two at each end: n = 7 fits
    // D[a+2..a+4].
    if (bCentred && n <= 6) return;
    float fIntercept, fSlope;
    // Uncentred spans fit D[a..b-2], dropping only the last two, and their line starts at 0.
    FitLineUniformStep(CLEANUP_STEP, pD, bCentred ? a + 2 : a, b - 2, fIntercept, fSlope);
    const double s = fSlope;
    double dStart = 0.0;
    if (bCentred) {
        // The centred line crosses zero at the span's middle: n = 7 starts three steps of slope
        // below 0 and reaches 0 at t = 3; n = 8 starts at -0.08 s plus half a step (0.01 s), so
        // -0.07 s, and passes 0 halfway between t = 3 and t = 4.
        dStart = -(n / 2) * s * CLEANUP_STEP;
        if (n % 2 == 0) dStart += s * 0.01;
    }
    BlendLine(pD, a, n, dStart, s * CLEANUP_STEP);
}

void SmoothDerivativeSpikes(double* pD, int nCount, float fSampleRate, bool bMedianOn) {
    // At least nine values are needed: the scan reads up to D[k + 6] for k up to nCount - 8, and
    // RunStartTreatment writes up to D[p + 1].
    if (!pD || nCount - 8 < 1) return;
    // T is the largest gap, in display values, from the last mark for a peak to count as part of
    // the same run: at 1000 samples/s it is 25 with the median on and 500 without.
    const float T = bMedianOn ? fSampleRate / 40.0f : fSampleRate / 2.0f;
    auto F = [pD](int i) { return static_cast<float>(pD[i]); };
    int m = -1;
    bool bFirstPeak = true;
    for (int k = 1; k <= nCount - 8;) {
        // A peak is a value above 0.5 in magnitude that is not below either neighbour, compared in
        // float.
        const bool bPeak = std::fabs(F(k)) > 0.5f && F(k) >= F(k - 1) && F(k) >= F(k + 1);
        if (!bPeak) {
            ++k;
            continue;
        }
        int p = -1, nNewMark = -1;
        // The peak needs a local dip within k+2..k+5; only whether the first dip is at k+2
        // matters: there it gives p = k and mark k+1, any later dip p = k+1 and mark k+2.
        for (int j = k + 2; j <= k + 5; ++j) {
            if (F(j - 1) >= F(j) && F(j) <= F(j + 1)) {
                p = j == k + 2 ? k : k + 1;
                nNewMark = j == k + 2 ? k + 1 : k + 2;
                break;
            }
        }
        if (p < 0) {
            ++k;
            continue;
        }
        // The first peak, or one more than T values after the last mark, starts a new run; a
        // nearer one has the span from the last mark to p rebuilt as a centred line.
        if (bFirstPeak || static_cast<float>(p - m) > T) {
            RunStartTreatment(pD, p);
            bFirstPeak = false;
        } else {
            ReplaceSpanByFittedLine(pD, nCount, m, p, true);
        }
        m = nNewMark;
        // The scan resumes three values on, past the peak and its mark.
        k += 3;
    }
}

double DisplayValueStep(float fSampleRate, int nMedianBlock) {
    // Zero, negative or NaN rates give the 0.02 s default.
    if (!(fSampleRate > 0.0f)) return 0.02;
    const int b = nMedianBlock / 5;
    // Example: 1000 samples/s and median block 50 give b = 10 and 5 x 10 / 1000 = 0.05 s.
    if (b >= 1) return 5.0 * b / fSampleRate; // median of five blocks of b samples
    // At 1000 samples/s the step is 20, so 400 samples and 0.4 s; at 80 samples/s the step
    // truncates to 1, so each sample is a value, 0.0125 s.
    const int nStep = fSampleRate > 50.0f ? static_cast<int>(fSampleRate / 50.0f) : 1;
    const int nSamples = nStep == 1 ? 1 : nStep * 20;
    return nSamples / static_cast<double>(fSampleRate);
}

// Odd widths are centred and even ones trail (WindowAt): the kinematics second derivative's 2 is a
// neighbour difference, and the plain Ch1 vs Ch2 first derivative uses 21.
int DifferentiationWindow(EDiffVariant eVariant, bool bSecond, bool bXYMode) {
    switch (eVariant) {
    case DIFF_PLAIN:
        return bSecond ? 5 : (bXYMode ? 21 : 5);
    case DIFF_SLOW:
        return 11;
    case DIFF_KINEMATICS:
        return bSecond ? 2 : 3;
    }
    // A value outside the three variants gets 5.
    return 5;
}

QString FirstDerivativeUnit(const QString& strUnit1) {
    return strUnit1 + QStringLiteral(" /s");
}

QString FirstDerivativeUnitXY(const QString& strUnit1, const QString& strUnit2) {
    return strUnit1 + QStringLiteral(" / ") + strUnit2;
}

QString SecondDerivativeUnit(const QString& strUnit1) {
    return strUnit1 + QStringLiteral(" /s\u00B2");
}

std::pair<double, double> SecondDerivativeRange(EDiffVariant eVariant, double dExtentMin, double dExtentMax) {
    if (eVariant == DIFF_KINEMATICS && dExtentMax > 8.0) return {-230.0, 90.0};
    return {dExtentMin, dExtentMax};
}

void SetDifferentiationFlags(CAnalysisState& st, EDiffVariant eVariant, bool bSecond) {
    // The first derivative sets its shown flag and the flag of its variant, clears its other two
    // and leaves every second-derivative flag as it is; the second derivative also clears the
    // first's shown flag.
    auto& f = st.m_abDifferentiation;
    if (!bSecond) {
        f[DIFF_FLAG_FIRST_SHOWN] = 1;
        f[DIFF_FLAG_FIRST_KINEMATICS] = eVariant == DIFF_KINEMATICS;
        f[DIFF_FLAG_FIRST_SLOW] = eVariant == DIFF_SLOW;
        f[DIFF_FLAG_FIRST_PLAIN] = eVariant == DIFF_PLAIN;
    } else {
        f[DIFF_FLAG_FIRST_SHOWN] = 0;
        f[DIFF_FLAG_SECOND_KINEMATICS] = eVariant == DIFF_KINEMATICS;
        f[DIFF_FLAG_SECOND_SHOWN] = 1;
        f[DIFF_FLAG_SECOND_SLOW] = eVariant == DIFF_SLOW;
        f[DIFF_FLAG_SECOND_PLAIN] = eVariant == DIFF_PLAIN;
    }
}

CDerivativeResult FirstDerivative(CAnalysisState& st, const CDerivativeInput& in) {
    CDerivativeResult r;
    // The flags are written even when nothing can be computed (a null array or no values).
    SetDifferentiationFlags(st, in.eVariant, false);
    r.nSensorCode = SENSOR_FIRST_DERIVATIVE;
    r.strTitle = AnalysisText::FirstDifferentiationTitle;
    // The count is clamped to 0..30000 so no display array is read past its length.
    const int nCount = std::clamp(in.nCount, 0, DISPLAY_VALUE_COUNT);
    const int nWindow = DifferentiationWindow(in.eVariant, false, in.bXYMode);
    if (!in.bXYMode) {
        r.nTarget = 1;
        r.nChannelCombo = 1;
        r.nCurChannel = 1;
        r.strUnit = FirstDerivativeUnit(in.strUnit1);
        if (in.apDisplay[0] && in.apDisplay[1] && nCount > 0) {
            // Channel 1's values become their slope per second in channel 2's array; the step is
            // narrowed to float for the fit.
            MovingSlope(static_cast<float>(in.dStep), in.apDisplay[0], in.apDisplay[1], nCount, nWindow);
            // Only the kinematics variant cleans spikes, in place on the result.
            if (in.eVariant == DIFF_KINEMATICS)
                SmoothDerivativeSpikes(in.apDisplay[1], nCount, in.fSampleRate, in.bMedianOn);
            r.bComputed = true;
        }
    } else {
        r.nTarget = 2;
        r.nChannelCombo = 4;
        r.nCurChannel = 2;
        r.strUnit = FirstDerivativeUnitXY(in.strUnit1, in.strUnit2);
        if (in.apDisplay[0] && in.apDisplay[1] && in.apDisplay[2] && nCount > 0) {
            // The slope of channel 1 against channel 2 per window goes to channel 3; these fits do
            // not use dStep.
            MovingSlopeXY(in.apDisplay[0], in.apDisplay[1], in.apDisplay[2], nCount, nWindow);
            r.bComputed = true;
        }
    }
    return r;
}

CDerivativeResult SecondDerivative(CAnalysisState& st, const CDerivativeInput& in) {
    CDerivativeResult r;
    // The record is returned as constructed: nTarget -1, bComputed false and the flags untouched.
    if (in.bXYMode) return r; // no second derivative against channel 2
    SetDifferentiationFlags(st, in.eVariant, true);
    r.nTarget = 2;
    r.nSwitchOff = 1;
    r.nChannelCombo = 3;
    r.nCurChannel = 2;
    r.nSensorCode = SENSOR_SECOND_DERIVATIVE;
    r.strUnit = SecondDerivativeUnit(in.strUnit1);
    r.strTitle = AnalysisText::SecondDifferentiationTitle;
    const int nCount = std::clamp(in.nCount, 0, DISPLAY_VALUE_COUNT);
    if (in.apDisplay[1] && in.apDisplay[2] && nCount > 0) {
        // Channel 2's values are differentiated again into channel 3 with the variant's
        // second-derivative window.
        MovingSlope(static_cast<float>(in.dStep), in.apDisplay[1], in.apDisplay[2], nCount,
                    DifferentiationWindow(in.eVariant, true, false));
        r.bComputed = true;
    }
    return r;
}
