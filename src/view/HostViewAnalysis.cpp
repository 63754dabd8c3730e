// The analyses' entry points in the view: the analysis list, the
// differentiation steppers, Linear Regression, Statistics, Integration, the
// frequency, the rotary speed, the photogate events, data-analysis mode and
// Exit Analysis. The computations are in src/analysis; each handler here
// gathers its input from the view, calls them and rebuilds the display.
//
// The store analyses (area, frequency, rotary speed) and the Ch1-vs-Ch2
// regression read every stored sample: they read the channels into arrays of
// counts with a few threads, work through them in order and write the result
// back the same way (analysis/StoreCounts), which keeps a full capture of
// 12,000,000 samples to a short wait on the GUI thread. They never run while
// a capture runs, since they write the store the reader fills.
#include "view/HostView.h"

#include "analysis/AnalysisRuns.h"
#include "analysis/Differentiation.h"
#include "analysis/Integration.h"
#include "analysis/Regression.h"
#include "analysis/StoreMap.h"
#include "analysis/ui/DataAnalSel.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"
#include "sensors/SensorConversion.h"
#include "view/CommandIds.h"

#include <algorithm>
#include <cmath>

namespace {


// Views the flat array as its CPointPairs type without copying: floats 2*i and 2*i+1 form point i,
// and elsewhere here index 2*i+1 is read as the point's value.
CPointPairs Pairs(const std::array<float, 2 * MAX_SCREEN_COLUMNS>& af) {
    return reinterpret_cast<CPointPairs>(af.data());
}

// The writable view of the same layout: out[i][0] and out[i][1] land on floats 2*i and 2*i+1 of
// the array, so a result written through it is read back by Pairs.
float (*OutPairs(std::array<float, 2 * MAX_SCREEN_COLUMNS>& af))[2] {
    return reinterpret_cast<float (*)[2]>(af.data());
}

/// A range an axis can show: a flat extent is widened around its value.
std::pair<double, double> ShowableRange(double dMin, double dMax) {
    // An extent with a non-finite end, such as one left unset when there were no values, falls
    // back to 0..1 so the axis still gets a usable range.
    if (!std::isfinite(dMin) || !std::isfinite(dMax)) return {0.0, 1.0};
    if (dMax - dMin > 1e-9) return {dMin, dMax};
    // The pad is a tenth of the value but at least 1: a flat 50 shows as 45..55, a flat 0 as
    // -1..1, and a flat -200 as -220..-180.
    const double dPad = std::max(1.0, std::fabs(dMin) * 0.1);
    return {dMin - dPad, dMax + dPad};
}

} // namespace

// --- Set-up ---------------------------------------------------------------------------------

void CHostView::InitAnalysis() {
    // The chooser starts from the index passed in and writes the chosen one back; a false return
    // means the choice was cancelled (see OnAnalysisSelection).
    m_fnChooseAnalysis = [this](int& nIndex) { return CDataAnalSel::Choose(nIndex, this); };
    // Two pairs of command ids share a handler: both regression commands run OnLinearRegression
    // and both statistics commands run OnStatistics.
    const std::pair<int, void (CHostView::*)()> commands[] = {
        {ID_ANALYSIS_SELECTION, &CHostView::OnAnalysisSelection},
        {ID_EXIT_ANALYSIS, &CHostView::OnExitAnalysis},
        {ID_LINEAR_REGRESSION, &CHostView::OnLinearRegression},
        {ID_BEST_STRAIGHT_LINE, &CHostView::OnLinearRegression},
        {ID_STATISTICS, &CHostView::OnStatistics},
        {ID_STATISTICS_MENU, &CHostView::OnStatistics},
    };
    // Each handler captures the view and the member pointer, so calling it runs that member on
    // this view.
    for (const auto& [nId, pfn] : commands)
        SetCommandHandler(nId, [this, pfn] { (this->*pfn)(); });
    m_fnExitAnalysis = [this] { OnExitAnalysis(); };
    m_fnClearDerivedChannels = [this] { ClearDerivedChannels(); };
    m_fnRedoDerivative = [this] { RedoDerivative(); };
    m_fnFindPhotogateEdges = [this] { return FindPhotogateEdges(); };
    // The photogate table shows the events the photogate timing found (or a
    // capture file brought).
    m_fnPhotogateResults = [this](std::array<TableView::CPhotogateGate, 2>& aGate) {
        // No more gates are filled than the table has room for, and a negative channel count fills
        // none; the return value tells the caller how many entries are valid.
        const int nGates = std::clamp<int>(m_nPhotogateChannels, 0, static_cast<int>(aGate.size()));
        for (int g = 0; g < nGates; ++g) {
            const CPhotogateEvents& ev = m_aPhotogateEvents[static_cast<std::size_t>(g)];
            aGate[static_cast<std::size_t>(g)] =
                TableView::PhotogateGateFrom(ev.nCount, ev.afSpeed, ev.afTime);
        }
        return nGates;
    };
    m_fnRunStatistics = [this] { OnStatistics(); };
}

// Copies the per-channel state that Exit Analysis puts back (on flag, unit, Y range, title)
// together with the channel combination and the current channel.
CAnalysisChannelState CHostView::AnalysisChannelSnapshot() const {
    CAnalysisChannelState s;
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        s.abChannelOn[i] = m_abChannelOn[i];
        s.aChannelUnit[i] = m_aChannelUnit[i];
        s.adYMin[i] = m_adYMin[i];
        s.adYMax[i] = m_adYMax[i];
        s.astrTitle[i] = m_strSensorName[i];
    }
    s.nChannelCombo = m_nChannelCombo;
    s.nCurChannel = m_nCurChannel;
    return s;
}

// True only while no capture runs and the first or second derivative flag is set.
bool CHostView::DerivativeShown() const {
    // During a capture the display values are the capture's own.
    return !m_bCapturing &&
           (m_abDifferentiation[DIFF_FLAG_FIRST_SHOWN] != 0 || m_abDifferentiation[DIFF_FLAG_SECOND_SHOWN] != 0);
}

// Keeps the unit's float range, the view's double range and the axis in step; the derived channels
// below set their range only through this.
void CHostView::SetChannelRange(int ch, double dMin, double dMax) {
    m_aChannelUnit[ch].fMin = static_cast<float>(dMin);
    m_aChannelUnit[ch].fMax = static_cast<float>(dMax);
    m_adYMin[ch] = dMin;
    m_adYMax[ch] = dMax;
    m_axisY[ch].SetRange(dMin, dMax);
}

// UpdateYRange works on m_nCurChannel, so each other channel that is on is made current in turn.
// On return the current channel is nSelected, whatever it was before the call.
void CHostView::UpdateOtherYRanges(int nSelected) {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!m_abChannelOn[ch] || ch == nSelected) continue;
        m_nCurChannel = ch;
        UpdateYRange();
    }
    m_nCurChannel = nSelected;
}

// Screen points come first because the time arrays, graph series, legends, titles and meters are
// all built from them; the command-state callback then lets menus follow the new channels.
void CHostView::RebuildAfterAnalysis() {
    CalcScreenPoints();
    BuildTimeArrays();
    SetupGraphSeries();
    LayoutChannelLegends();
    UpdateChannelTitles();
    SetupMeters();
    update();
    if (m_fnCommandStateChanged) m_fnCommandStateChanged();
}

// --- Analysis Selection ----------------------------------------------------------------------

void CHostView::OnAnalysisSelection() {
    // Nothing is chosen while a capture blocks analyses; the dialog opens on the last analysis
    // used.
    if (CaptureBlocksAnalysis()) return;
    int nIndex = m_nLastAnalysis;
    if (!m_fnChooseAnalysis || !m_fnChooseAnalysis(nIndex)) return;
    const CAnalysisSelectionPlan plan =
        PlanAnalysisSelection(*this, nIndex, m_bXYMode != 0, m_abChannelOn[0] != 0, m_fSampleRate);
    switch (plan.eAction) {
    case EAnalysisAction::Differentiation:
        // The rate message does not stop the step: the differentiation still runs after it is
        // shown.
        if (plan.bRateMessage)
            Notifier().ShowMessage(AnalysisText::MedianRateTooLowForXYDifferentiation, ENotifyIcon::Error);
        // Both X-Y channels get their display values rebuilt with the plan's block size before the
        // derivative reads them.
        if (plan.bRebuildXYMedian) {
            m_nMedianBlock = plan.nMedianBlock;
            BuildMedianValues(0);
            BuildMedianValues(1);
        }
        StepDifferentiationVariant(plan.eVariant);
        break;
    case EAnalysisAction::LinearRegression:
        OnLinearRegression();
        break;
    case EAnalysisAction::RotarySpeed:
        RotaryMotionSpeed();
        break;
    case EAnalysisAction::Integration:
        Integrate();
        break;
    case EAnalysisAction::Frequency:
        InstantaneousFrequency();
        break;
    default:
        break;
    }
}

// --- Differentiation -------------------------------------------------------------------------

void CHostView::StepDifferentiation() {
    StepDifferentiationVariant(DIFF_PLAIN);
}
void CHostView::StepDifferentiationSlow() {
    StepDifferentiationVariant(DIFF_SLOW);
}
void CHostView::StepDifferentiationKinematics() {
    StepDifferentiationVariant(DIFF_KINEMATICS);
}

void CHostView::StepDifferentiationVariant(EDiffVariant eVariant) {
    if (CaptureBlocksAnalysis()) return;
    // The shared stepper decides whether the next step is the first derivative, the second, or
    // nothing; the variant only picks how that step is computed.
    switch (::StepDifferentiation(*this)) {
    case EDiffStep::First:
        FirstDerivativeVariant(eVariant);
        break;
    case EDiffStep::Second:
        SecondDerivativeVariant(eVariant);
        break;
    case EDiffStep::None:
        break;
    }
}

void CHostView::FirstDifferentiation() {
    FirstDerivativeVariant(DIFF_PLAIN);
}
void CHostView::FirstDifferentiationSlow() {
    FirstDerivativeVariant(DIFF_SLOW);
}
void CHostView::FirstDifferentiationKinematics() {
    FirstDerivativeVariant(DIFF_KINEMATICS);
}
void CHostView::SecondDifferentiation() {
    SecondDerivativeVariant(DIFF_PLAIN);
}
void CHostView::SecondDifferentiationSlow() {
    SecondDerivativeVariant(DIFF_SLOW);
}
void CHostView::SecondDifferentiationKinematics() {
    SecondDerivativeVariant(DIFF_KINEMATICS);
}

namespace {
/// The input of a derivative: the display arrays (every one at least as long
/// as the values to differentiate) and the real spacing of the values.
CDerivativeInput DerivativeInput(CHostView& v, EDiffVariant eVariant) {
    CDerivativeInput in;
    in.eVariant = eVariant;
    in.bXYMode = v.m_bXYMode != 0;
    // The count is kept within 0..DISPLAY_VALUE_COUNT. Display arrays shorter than the count are
    // padded with zeros, and longer ones are left as they are.
    const int n = std::clamp(v.m_nDownscaleCount, 0, DISPLAY_VALUE_COUNT);
    in.nCount = n;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        auto& ad = v.m_adDisplay[ch];
        if (static_cast<int>(ad.size()) < n) ad.resize(static_cast<std::size_t>(n), 0.0);
        in.apDisplay[ch] = ad.data();
    }
    // The spacing follows from the sample rate and the median block, since each display value
    // stands for one block of samples.
    in.dStep = DisplayValueStep(v.m_fSampleRate, v.m_nMedianBlock);
    in.fSampleRate = v.m_fSampleRate;
    in.bMedianOn = v.m_bMedianOn != 0;
    in.strUnit1 = v.m_aChannelUnit[0].strUnit;
    in.strUnit2 = v.m_aChannelUnit[1].strUnit;
    return in;
}

/// The derived channel takes its values, flags, unit, code and title.
void ApplyDerivative(CHostView& v, const CDerivativeResult& r, int nCount) {
    // Trims the target's display values to the input count, marks the channel on and median-drawn,
    // and forces separate Y axes.
    const int t = r.nTarget;
    v.m_adDisplay[t].resize(static_cast<std::size_t>(nCount));
    v.m_abChannelOn[t] = 1;
    v.m_abMedian[t] = 1;
    v.m_nChannelCombo = r.nChannelCombo;
    v.m_nCurChannel = r.nCurChannel;
    v.m_bSeparateY = 1;
    // The whole unit: the capture file cuts it where its field needs that.
    v.m_aChannelUnit[t].strUnit = r.strUnit;
    v.m_aChannelUnit[t].nSensorCode = r.nSensorCode;
    v.m_strSensorName[t] = r.strTitle;
}
} // namespace

void CHostView::FirstDerivativeVariant(EDiffVariant eVariant) {
    // The block gives about 50 display values per second: 1000 Hz gives blocks of 20, 75 Hz gives
    // 1 (75/50 truncates to 1), and rates under 50 Hz give 1.
    if (!m_bXYMode && !m_abMedian[0]) {
        // Channel 1 is drawn from the store: its display values are built now.
        m_nMedianBlock = m_fSampleRate < 50.0f ? 1 : static_cast<int>(m_fSampleRate / 50.0f);
        BuildMedianValues(0);
    }
    const CDerivativeInput in = DerivativeInput(*this, eVariant);
    const CDerivativeResult r = ::FirstDerivative(*this, in);
    // A negative target means no derivative was made, so nothing in the view is changed and
    // nothing is rebuilt.
    if (r.nTarget < 0) return;
    ApplyDerivative(*this, r, in.nCount);
    const int t = r.nTarget;
    if (m_bXYMode) {
        // Ch1 vs Ch2: the derivative's own range only; the zoom and the
        // ranges of channels 1 and 2 stay as they are (also while loading).
        CalcVisibleYExtent();
        // The range comes from the extent CalcVisibleYExtent just computed, widened by
        // ShowableRange if it is flat.
        const auto [dMin, dMax] = ShowableRange(m_adAutoscaleExtent[0], m_adAutoscaleExtent[1]);
        SetChannelRange(t, dMin, dMax);
    } else if (!m_bAnalysisLocked) {
        CalcVisibleYExtent();
        const auto [dMin, dMax] = ShowableRange(m_adAutoscaleExtent[0], m_adAutoscaleExtent[1]);
        SetChannelRange(t, dMin, dMax);
        // The zoom is reset and the other channels are re-ranged; UpdateOtherYRanges leaves the
        // derivative channel current.
        m_nZoomLevel = 0;
        UpdateOtherYRanges(t);
    }
    if (m_bXYMode) {
        // The X-Y derivative's points: its value on channel 3's axis against channel 2's value.
        const int n = in.nCount;
        // Both arrays are sized to the count and zeroed first, so without axes the points stay at
        // 0. Y comes from channel 3's axis and X from the first axis's mapping of channel 2's
        // values.
        m_anXYDerivY.assign(static_cast<std::size_t>(n), 0);
        m_anXYDerivX.assign(static_cast<std::size_t>(n), 0);
        if (!m_vecAxes.empty()) {
            for (int i = 0; i < n; ++i) {
                m_anXYDerivY[i] = m_axisY[2].ValueToPixel(m_adDisplay[2][i]).y;
                m_anXYDerivX[i] = m_vecAxes[0].ValueToPixel(m_adDisplay[1][i]).x;
            }
        }
    }
    RebuildAfterAnalysis();
}

void CHostView::SecondDerivativeVariant(EDiffVariant eVariant) {
    const CDerivativeInput in = DerivativeInput(*this, eVariant);
    const CDerivativeResult r = ::SecondDerivative(*this, in);
    // Ch1 vs Ch2 has no second derivative: the first one stays as it is.
    if (r.nTarget < 0) return;
    // Switches off the channel the result names, which can be the first derivative's channel,
    // before the second derivative's values are applied.
    if (r.nSwitchOff >= 0) m_abChannelOn[r.nSwitchOff] = 0;
    ApplyDerivative(*this, r, in.nCount);
    if (!m_bAnalysisLocked) {
        CalcVisibleYExtent();
        // The variant shapes the range from the visible extent before ShowableRange widens a flat
        // result.
        const auto [dLow, dHigh] = SecondDerivativeRange(eVariant, m_adAutoscaleExtent[0], m_adAutoscaleExtent[1]);
        const auto [dMin, dMax] = ShowableRange(dLow, dHigh);
        SetChannelRange(r.nTarget, dMin, dMax);
    }
    RebuildAfterAnalysis();
}

void CHostView::ClearDerivedChannels() {
    auto& f = m_abDifferentiation;
    // The first derivative's channel is found by its sensor code: in X-Y mode it is always index
    // 2, and otherwise index 1 is checked before index 2.
    if (f[DIFF_FLAG_FIRST_SHOWN]) {
        f[DIFF_FLAG_FIRST_SHOWN] = 0;
        m_bSeparateY = 1;
        m_nAnalysisCount = 0;
        int nOff = -1;
        if (m_bXYMode)
            nOff = 2;
        else if (m_aChannelUnit[1].nSensorCode == SENSOR_FIRST_DERIVATIVE)
            nOff = 1;
        else if (m_aChannelUnit[2].nSensorCode == SENSOR_FIRST_DERIVATIVE)
            nOff = 2;
        if (nOff >= 0) {
            m_abChannelOn[nOff] = 0;
            m_abMedian[nOff] = 0;
        }
        m_nCurChannel = 0;
        // m_nDerivativeCleared records what RedoDerivative must rebuild: 1 for the first
        // derivative, 2 for both. max keeps a 2 already recorded from falling back to 1.
        m_nDerivativeCleared = std::max(m_nDerivativeCleared, 1);
    }
    if (f[DIFF_FLAG_SECOND_SHOWN]) {
        // The second derivative always occupies index 2, so that channel goes off and the channel
        // combination is reset.
        m_abChannelOn[2] = 0;
        m_abMedian[2] = 0;
        f[DIFF_FLAG_SECOND_SHOWN] = 0;
        m_nAnalysisCount = 0;
        m_nCurChannel = 0;
        m_nChannelCombo = 0;
        m_nDerivativeCleared = 2;
    }
}

void CHostView::RedoDerivative() {
    if (CaptureBlocksAnalysis()) return;
    // A second derivative needs the first, so bSecond implies bFirst. The record is zeroed before
    // the work so a later call does not rebuild the same derivatives again.
    const bool bSecond = m_abDifferentiation[DIFF_FLAG_SECOND_SHOWN] != 0 || m_nDerivativeCleared == 2;
    const bool bFirst = bSecond || m_abDifferentiation[DIFF_FLAG_FIRST_SHOWN] != 0 || m_nDerivativeCleared == 1;
    m_nDerivativeCleared = 0;
    if (!bFirst) return;
    const CDiffVariants v = VariantsFromFlags(m_abDifferentiation);
    FirstDerivativeVariant(v.eFirst);
    m_nAnalysisCount = 1;
    // In X-Y mode only the first derivative is rebuilt, since Ch1 vs Ch2 has no second derivative.
    if (bSecond && !m_bXYMode) {
        SecondDerivativeVariant(v.eSecond);
        m_nAnalysisCount = 2;
    }
}

// --- Data-analysis mode -----------------------------------------------------------------------

void CHostView::SaveAnalysisState(bool bAlways) {
    // Once data-analysis mode is on, a further save without bAlways is skipped, so the state saved
    // on entering the mode stays the one Exit Analysis returns to.
    if (m_bDataAnalysis && !bAlways) return;
    ::SaveAnalysisState(*this, AnalysisChannelSnapshot(), bAlways);
}

void CHostView::OnExitAnalysis() {
    CAnalysisChannelState cur = AnalysisChannelSnapshot();
    // The shared exit fills cur with the state to restore and returns the Y-axis range of each
    // channel.
    const CYAxisRanges axes = ::ExitAnalysis(*this, cur, m_bSeparateY != 0);
    m_aLabel[LABEL_ANALYSIS].m_bVisible = 0;
    m_aLabel[LABEL_MEASURE].m_bVisible = 0;
    // The velocity display ends with the mode it belongs to: a flag left on
    // would make the next Clear leave the analysis a second time, putting
    // back the channels saved before the velocity over whatever came since
    // and stopping there, so that Clear would clear nothing.
    m_bVelocityTime = 0;
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        m_abChannelOn[i] = cur.abChannelOn[i];
        m_aChannelUnit[i].strUnit = cur.aChannelUnit[i].strUnit;
        m_aChannelUnit[i].nSensorCode = cur.aChannelUnit[i].nSensorCode;
        m_aChannelUnit[i].fMin = cur.aChannelUnit[i].fMin;
        m_aChannelUnit[i].fMax = cur.aChannelUnit[i].fMax;
        m_adYMin[i] = cur.adYMin[i];
        m_adYMax[i] = cur.adYMax[i];
        m_strSensorName[i] = cur.astrTitle[i];
        m_axisY[i].SetRange(axes.adMin[i], axes.adMax[i]);
    }
    m_nChannelCombo = cur.nChannelCombo;
    m_nCurChannel = cur.nCurChannel;
    // The titles stay, but for those a best straight line took: a derived
    // channel goes because its active flag is put back.
    UpdateChannelTitles();
    // These are the same rebuild steps as RebuildAfterAnalysis, except that the titles are updated
    // before the screen points.
    CalcScreenPoints();
    BuildTimeArrays();
    SetupGraphSeries();
    LayoutChannelLegends();
    SetupMeters();
    update();
    if (m_fnCommandStateChanged) m_fnCommandStateChanged();
}

void CHostView::ResetAnalysesForCapture() {
    // Leaving the analysis first restores the saved channels, and only then are the derived
    // channels cleared from that state.
    if (m_bDataAnalysis) OnExitAnalysis();
    ClearDerivedChannels();
    // Zeroing the record means that after a new capture, RedoDerivative has nothing to rebuild.
    m_nDerivativeCleared = 0;
    if (m_bIntegration) {
        m_bIntegration = 0;
        // Both stored indexes are clamped to a valid channel: the area channel is switched off and
        // the integrated channel becomes current again.
        const int t = std::clamp<int>(m_nIntegrationChannel, 0, CHANNEL_COUNT - 1);
        m_abChannelOn[t] = 0;
        m_nCurChannel = std::clamp<int>(m_nIntegrationIndex, 0, CHANNEL_COUNT - 1);
    }
    m_nAnalysisCount = 0;
    m_aLabel[LABEL_ANALYSIS].m_bVisible = 0;
    m_aLabel[LABEL_MEASURE].m_bVisible = 0;
}

// --- Linear regression ---------------------------------------------------------------------------

void CHostView::OnLinearRegression() {
    if (CaptureBlocksAnalysis()) return;
    bool bAny = false;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        bAny = bAny || m_abChannelOn[ch] != 0;
    // With no channel on there is nothing to fit, and the view is left untouched.
    if (!bAny) return;
    // The channel state is saved before any change below, so Exit Analysis can put it back.
    SaveAnalysisState();
    const CPointRegion reg =
        PlotRegion(m_anBoxSelect[0], m_anBoxSelect[1], m_rcPlot.left, m_rcPlot.right, m_nXPointCount);
    m_anBoxSelect = {reg.nBoxLeft, reg.nBoxRight};
    const int sel = std::clamp(m_nCurChannel, 0, CHANNEL_COUNT - 1);
    const double dXSpan = m_adXMax[sel] - m_adXMin[sel];

    CRegressionOutcome out;
    int nLine = 0; // 0-based line channel
    if (m_bXYMode) {
        const CStoreMap map = CStoreMap::From(*this);
        // Store counts are turned into volts before the channel conversion: a count of 2048
        // becomes 2048*5/4096 = 2.5 V.
        auto fnValue = [this](int ch, double dSample) { return ConvertVoltsToValue(ch, dSample * 5.0 / 4096.0); };
        const CRegressionFit fit =
            FitRegressionXY(m_aSampleStore, map, m_nSampleCount, m_bOwnDataPlotted != 0, fnValue);
        // The fitted line's points are written into channel 3's point array, which then serves as
        // the line channel.
        out = RunRegressionXY(*this, fit, m_nXPointCount, m_adXMin[0], m_adXMax[0], dXSpan, OutPairs(m_afPointTime[2]));
        if (!out.bOk) {
            Notifier().ShowMessage(out.strMessage, ENotifyIcon::Error);
            return;
        }
        nLine = 2;
        m_strSensorName[2] = LineChannelTitle(*this, 2, m_strSensorName[2], m_strSensorName[0]);
        // Both fields are 1-based channel numbers: the line is on channel 3 and the analysed
        // channel is channel 1.
        m_nRegressionLineChannel = 3;
        m_nRegressionChannel = 1;
        m_abChannelOn[0] = m_abChannelOn[1] = m_abChannelOn[2] = 1;
        m_abChannelOn[3] = 0;
        m_nChannelCombo = 4;
        m_aChannelUnit[2].strUnit = m_aChannelUnit[0].strUnit;
        SetChannelRange(2, m_adYMin[0], m_adYMax[0]);
        m_aChannelUnit[2].nSensorCode = SENSOR_REGRESSION_LINE;
        m_nCurChannel = 2;
    } else {
        const int w = RegressionSourceChannel(*this, m_bRegressionFromFile, sel);
        const CRegressionChannelPlan plan = RegressionChannelPlan(w);
        if (!plan.bValid) return;
        // The source w and the plan's channel numbers are 1-based, so 1 is subtracted for the
        // array indexes.
        nLine = plan.nLineChannel - 1;
        // Only the columns that hold captured samples are fitted: past the
        // end of a capture stopped before its time the columns hold nothing
        // of it. The line itself spans the whole plot.
        CPointRegion regData = reg;
        // Each column takes two point entries, so 1200 points cover 600 columns. With 800 columns,
        // a region of 100..700 is fitted as 100..600, and a start of 650 is pulled to 600, which
        // leaves the region empty.
        const int nDataColumns = std::clamp(m_anPointCount[w - 1] / 2, 0, std::max(0, m_nXPointCount));
        regData.nEnd = std::min(reg.nEnd, nDataColumns);
        regData.nStart = std::min(reg.nStart, regData.nEnd);
        out = RunRegressionTime(*this, Pairs(m_afPointTime[w - 1]), regData, m_nXPointCount, dXSpan,
                                OutPairs(m_afPointTime[nLine]));
        if (!out.bOk) {
            Notifier().ShowMessage(out.strMessage, ENotifyIcon::Error);
            return;
        }
        const int src = w - 1;
        m_strSensorName[nLine] = LineChannelTitle(*this, nLine, m_strSensorName[nLine], m_strSensorName[src]);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            m_abChannelOn[ch] = plan.abChannelOn[ch];
        m_nChannelCombo = plan.nChannelCombo;
        m_nCurChannel = plan.nSelected - 1;
        m_nRegressionLineChannel = plan.nLineChannel;
        m_aChannelUnit[nLine].strUnit = m_aChannelUnit[src].strUnit;
        SetChannelRange(nLine, m_adYMin[src], m_adYMax[src]);
        m_aChannelUnit[nLine].nSensorCode = SENSOR_REGRESSION_LINE;
        m_abMedian[nLine] = 0;
    }

    // The line's screen points on the analysed channel's axis.
    const int nAxis = std::clamp(m_nRegressionChannel - 1, 0, CHANNEL_COUNT - 1);
    const int nPoints = std::clamp(out.nLinePoints, 0, MAX_SCREEN_COLUMNS);
    for (int i = 0; i < nPoints; ++i) {
        // Each column holds two plot entries, so both get the line's pixel and the same column
        // index, giving one flat point per column.
        const int y = m_axisY[nAxis].ValueToPixel(m_afPointTime[nLine][2 * i + 1]).y;
        m_aPlotPoints[nLine][2 * i] = m_aPlotPoints[nLine][2 * i + 1] = y;
        m_aPointIndex[nLine][2 * i] = m_aPointIndex[nLine][2 * i + 1] = i;
    }
    CGraphLabel& label = m_aLabel[LABEL_ANALYSIS];
    label.m_strText = out.strLabel;
    label.m_bVisible = 1;

    // The mode flag makes the next box selection leave this analysis first and stops
    // SaveAnalysisState from overwriting the saved state.
    m_bDataAnalysis = 1;
    BuildTimeArrays();
    SetupGraphSeries();
    LayoutChannelLegends();
    UpdateChannelTitles();
    update();
    if (m_fnCommandStateChanged) m_fnCommandStateChanged();
}

// --- Statistics ------------------------------------------------------------------------------------

void CHostView::OnStatistics() {
    CStatisticsInput in;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        in.abOn[ch] = m_abChannelOn[ch];
        in.anCodes[ch] = m_aChannelUnit[ch].nSensorCode;
        in.apPairs[ch] = Pairs(m_afPointTime[ch]);
    }
    const int sel = std::clamp(m_nCurChannel, 0, CHANNEL_COUNT - 1);
    in.nSelected = sel;
    in.nBox0 = m_anBoxSelect[0];
    in.nBox1 = m_anBoxSelect[1];
    in.nPlotLeft = m_rcPlot.left;
    in.nPlotRight = m_rcPlot.right;
    in.nSeriesPoints = m_anSeriesPoints[sel];
    // -1 is passed in X-Y mode or when own data is plotted, in place of the selected channel's
    // point count.
    in.nDataPoints = m_bXYMode || m_bOwnDataPlotted ? -1 : m_anPointCount[sel];
    in.nXPointCount = m_nXPointCount;
    in.strUnit = m_aChannelUnit[sel].strUnit;
    const CStatisticsOutcome out = RunStatistics(*this, in);
    if (!out.bRun) return;
    // The box is updated from the outcome even when the statistics then fail with a message.
    m_anBoxSelect = {out.nBoxLeft, out.nBoxRight};
    if (!out.bOk) {
        Notifier().ShowMessage(out.strMessage, ENotifyIcon::Error);
        return;
    }
    // The channel titles are hidden so the measurement label, drawn in the selected channel's
    // colour, stands alone.
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        m_aLabel[LABEL_CHANNEL_TITLE + i].m_bVisible = 0;
    CGraphLabel& label = m_aLabel[LABEL_MEASURE];
    label.m_crText = m_clrChannel[sel];
    label.m_strText = out.strText;
    label.m_bVisible = 1;
    if (out.bAcceleration) m_aLabel[LABEL_ANALYSIS].m_bVisible = 1;
    update();
}

void CHostView::OnBoxSelectionEnd() {
    // Leaving the analysis first means the statistics measure the restored channels rather than a
    // regression line.
    if (m_bDataAnalysis) OnExitAnalysis();
    // A box over an empty graph has nothing to tell.
    if (m_nSampleCount > 0 && m_nXPointCount > 0) OnStatistics();
}

// --- Integration ----------------------------------------------------------------------------------

void CHostView::Integrate() {
    if (CaptureBlocksAnalysis()) return;
    const int sel = std::clamp(m_nCurChannel, 0, CHANNEL_COUNT - 1);
    const CStoreMap map = CStoreMap::From(*this);
    // Only when the store map covers the stored samples is the first sample of the selected
    // channel read, converted to volts (count*5/4096) and used to update the channel's formula
    // kind.
    if (m_nSampleCount > 0 && map.Covers(m_aSampleStore, m_nSampleCount))
        UpdateChannelFormulaKind(*this, *this, sel, m_aSampleStore.Sample(sel, map.Position(sel, 0)) * 5.0 / 4096.0);

    CIntegrationInput in;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        in.abOn[ch] = m_abChannelOn[ch];
    in.nSelected = sel;
    in.nFormulaKind = m_anFormulaKind[sel];
    in.fMin = m_aChannelUnit[sel].fMin;
    in.fMax = m_aChannelUnit[sel].fMax;
    in.fOffset = m_aChannelCoef[sel].afA[0];
    in.fSlope = m_aChannelCoef[sel].afA[1];
    in.fDiscDiameter = m_fDiscDiameter;
    in.nCurrentA = m_anTwoPointA[sel];
    in.nCurrentB = m_anTwoPointB[sel];
    in.fSampleRate = m_fSampleRate;
    in.dXMinMs = m_adXMin[sel];
    in.dXMaxMs = m_adXMax[sel];
    in.bBoxSelect = m_bBoxSelect[1] != 0;
    in.nBox0 = m_anBoxSelect[0];
    in.nBox1 = m_anBoxSelect[1];
    in.nPlotLeft = m_rcPlot.left;
    in.nPlotRight = m_rcPlot.right;
    in.nSampleCount = m_nSampleCount;
    in.strUnit = m_aChannelUnit[sel].strUnit;
    const CIntegrationOutcome out = RunIntegration(*this, m_aSampleStore, map, in);
    // A false bRun means the integration did not run, and the view is left unchanged.
    if (!out.bRun) return;
    if (!out.area.bOk) {
        Notifier().ShowMessage(out.area.strMessage, ENotifyIcon::Error);
        return;
    }
    const int t = out.nTarget;
    // Both the source and the area channel take the two-point values the integration returned.
    m_anTwoPointA[sel] = m_anTwoPointA[t] = out.scale.nA;
    m_anTwoPointB[sel] = m_anTwoPointB[t] = out.scale.nB;
    m_aChannelUnit[t].fMin = m_aChannelUnit[sel].fMin;
    m_aChannelUnit[t].fMax = m_aChannelUnit[sel].fMax;
    m_adYMin[t] = m_adYMin[sel];
    m_adYMax[t] = m_adYMax[sel];
    m_axisY[t].SetRange(m_adYMin[sel], m_adYMax[sel]);
    m_abChannelOn[t] = 1;
    m_abMedian[t] = 0;
    m_abTraceMode[t] = 0;
    m_aChannelUnit[t].strUnit = out.area.strUnit;
    m_aChannelUnit[t].nSensorCode = SENSOR_AREA;
    m_aChannelUnit[t].nDecimals = m_aChannelUnit[sel].nDecimals;
    m_strSensorName[t] = out.area.strTitle;
    // The integration writes its result into the store, so the pipeline is told that the store has
    // changed.
    m_pipeline.InvalidateStore();
    LayoutChannelLegends();
    UpdateChannelTitles();
    // With the zoom reset, UpdateOtherYRanges re-ranges every other channel that is on and leaves
    // sel current; UpdateYRange then ranges sel itself.
    m_nZoomLevel = 0;
    UpdateOtherYRanges(sel);
    UpdateYRange();
    RebuildAfterAnalysis();
}
