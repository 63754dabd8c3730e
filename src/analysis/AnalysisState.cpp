/*
 * Holds the analysis logic that needs no window and works on a CAnalysisState the caller owns. It
 * names and plans the chosen analysis, steps the differentiation count, decodes a capture file's
 * derivative flags, saves the channel state on entering data-analysis mode and restores it on
 * exit. SanitizeAnalysisState runs inside ExitAnalysis before the saved values are copied back, so
 * saved or file-loaded indexes and ranges are checked before they index anything.
 */
#include "analysis/AnalysisState.h"

#include "resources/StringTable.h"

#include <cmath>

QString AnalysisName(int nIndex) {
    if (nIndex < ANALYSIS_DIFFERENTIATION || nIndex > ANALYSIS_INSTANTANEOUS_FREQUENCY) return {};
    // The string id is the first analysis string plus the index, so the list order has to match
    // the order of the string table.
    return LoadString(IDS_ANALYSIS_FIRST + nIndex);
}

int ChannelComboCode(const std::array<int, CHANNEL_COUNT>& abOn) {
    int nMask = 0, nActive = 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (abOn[ch]) {
            nMask |= 1 << ch;
            ++nActive;
        }
    }
    // Zero or one active channel returns before the table is used, so its entries at masks 0, 1,
    // 2, 4 and 8 are never read. Channels 1 and 3 together give mask 5.
    if (nActive == 0) return -1;
    if (nActive == 1) return 0;
    // Indexed by the mask of active channels (bit 0 = channel 1).
    static constexpr int COMBO_BY_MASK[16] = {-1, 0, 0, 1, 0, 3, 2, 4, 0, 5, 6, 8, 7, 9, 10, 11};
    return COMBO_BY_MASK[nMask];
}

CAnalysisSelectionPlan PlanAnalysisSelection(CAnalysisState& st, int nIndex, bool bXYMode,
                                             bool bChannel1Active, float fSampleRate) {
    CAnalysisSelectionPlan plan;
    // The index is stored even when it lies outside the list; such an index then plans no action.
    st.m_nLastAnalysis = nIndex;
    switch (nIndex) {
    case ANALYSIS_DIFFERENTIATION:
    case ANALYSIS_DIFFERENTIATION_SLOW:
    case ANALYSIS_DIFFERENTIATION_KINEMATICS:
        // The cast holds because the first three list positions equal the three EDiffVariant
        // values.
        plan.eVariant = static_cast<EDiffVariant>(nIndex);
        if (bXYMode) {
            plan.eAction = EAnalysisAction::Differentiation;
            plan.bRebuildXYMedian = true;
            if (fSampleRate < 50.0f) {
                plan.bRateMessage = true;
                plan.nMedianBlock = 1;
            } else {
                // The block is the rate divided by 50 and truncated: a rate of 200 gives 4 and 75
                // gives 1. Below 50 the block is 1 and the rate message is requested.
                plan.nMedianBlock = static_cast<int>(fSampleRate / 50.0f);
            }
        } else if (bChannel1Active) {
            plan.eAction = EAnalysisAction::Differentiation;
        }
        break;
    case ANALYSIS_LINEAR_REGRESSION:
        plan.eAction = EAnalysisAction::LinearRegression;
        break;
    case ANALYSIS_ROTARY_SPEED:
        plan.eAction = EAnalysisAction::RotarySpeed;
        break;
    case ANALYSIS_INTEGRATION:
        plan.eAction = EAnalysisAction::Integration;
        break;
    case ANALYSIS_INSTANTANEOUS_FREQUENCY:
        plan.eAction = EAnalysisAction::Frequency;
        break;
    default:
        break;
    }
    return plan;
}

EDiffStep StepDifferentiation(CAnalysisState& st) {
    if (st.m_nAnalysisCount == 0) {
        st.m_nAnalysisCount = 1;
        return EDiffStep::First;
    }
    if (st.m_nAnalysisCount == 1) {
        st.m_nAnalysisCount = 2;
        return EDiffStep::Second;
    }
    // Any other count, including a negative one, is left unchanged.
    return EDiffStep::None;
}

CDiffVariants VariantsFromFlags(const std::array<BYTE, DIFF_FLAG_COUNT>& f) {
    CDiffVariants v;
    // The plain flag wins over the slow one. The kinematics flags are never read, so kinematics is
    // only the fallback.
    v.eFirst = f[DIFF_FLAG_FIRST_PLAIN] ? DIFF_PLAIN : f[DIFF_FLAG_FIRST_SLOW] ? DIFF_SLOW : DIFF_KINEMATICS;
    v.eSecond = f[DIFF_FLAG_SECOND_PLAIN]  ? DIFF_PLAIN
                : f[DIFF_FLAG_SECOND_SLOW] ? DIFF_SLOW
                                           : DIFF_KINEMATICS;
    return v;
}

CLoadedDerivatives LoadedDerivatives(const std::array<BYTE, DIFF_FLAG_COUNT>& f, bool bXYMode,
                                     bool bChannel1Median, const std::array<int, CHANNEL_COUNT>& anCodes) {
    // The derived codes (654 first, 655 second derivative).
    constexpr int FIRST = 654, SECOND = 655;
    CLoadedDerivatives r;
    r.variants = VariantsFromFlags(f);
    if (bXYMode) {
        r.bFirst = f[DIFF_FLAG_FIRST_SHOWN] && anCodes[2] == FIRST;
    } else if (!bChannel1Median) {
        // bSecond is set only together with bFirst; when channel 1 is median-filtered in time
        // mode, neither is set.
        if (f[DIFF_FLAG_SECOND_SHOWN] && anCodes[2] == SECOND)
            r.bFirst = r.bSecond = true;
        else
            r.bFirst = f[DIFF_FLAG_FIRST_SHOWN] && anCodes[1] == FIRST;
    }
    return r;
}

void SaveAnalysisState(CAnalysisState& st, const CAnalysisChannelState& cur, bool bAlways) {
    if (st.m_bDataAnalysis == 1 && !bAlways) return;
    // Only the saved-state fields are written; the title records and the analysis flags are left
    // alone.
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        st.m_anSavedChannelOn[i] = cur.abChannelOn[i];
    st.m_nSavedChannelCombo = cur.nChannelCombo;
    st.m_nSavedCurChannel = cur.nCurChannel;
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        const CChannelUnitInfo& u = cur.aChannelUnit[i];
        st.m_szSavedUnit[i] = u.strUnit;
        st.m_adSavedYMin[i] = cur.adYMin[i];
        st.m_adSavedYMax[i] = cur.adYMax[i];
        st.m_anSavedCode[i] = u.nSensorCode;
        st.m_afSavedRange[i] = {u.fMin, u.fMax};
    }
}

namespace {

template <typename T> bool SetIf(T& target, T value) {
    if (target == value) return false;
    target = value;
    return true;
}

bool FiniteOr(double& d, double dFallback) {
    // Returns whether d was replaced, so the result can feed the changed flag the same way SetIf
    // does.
    if (std::isfinite(d)) return false;
    d = std::isfinite(dFallback) ? dFallback : 0.0;
    return true;
}

} // namespace

bool SanitizeAnalysisState(CAnalysisState& st) {
    bool bChanged = false;
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        bChanged |= SetIf(st.m_anSavedChannelOn[i], st.m_anSavedChannelOn[i] ? 1 : 0);
    if (!IsValidChannelCombo(st.m_nSavedChannelCombo))
        bChanged |= SetIf(st.m_nSavedChannelCombo, ChannelComboCode(st.m_anSavedChannelOn));
    if (st.m_nSavedCurChannel < 0 || st.m_nSavedCurChannel >= CHANNEL_COUNT) {
        int nFirst = 0;
        // Walking downward leaves the lowest active index: flags {0,1,1,0} give 1, and no active
        // channel gives 0.
        for (int i = CHANNEL_COUNT - 1; i >= 0; --i)
            if (st.m_anSavedChannelOn[i]) nFirst = i;
        bChanged |= SetIf(st.m_nSavedCurChannel, nFirst);
    }
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        auto& r = st.m_afSavedRange[i];
        if (!std::isfinite(r[0])) bChanged |= SetIf(r[0], 0.0f);
        if (!std::isfinite(r[1])) bChanged |= SetIf(r[1], 5.0f);
        // The range was repaired just above, so a non-finite Y bound falls back to a finite range
        // end: a NaN minimum with range {0, 5} becomes 0.
        bChanged |= FiniteOr(st.m_adSavedYMin[i], r[0]);
        bChanged |= FiniteOr(st.m_adSavedYMax[i], r[1]);
        if (st.m_szSavedUnit[i].size() > CChannelUnitInfo::UNIT_CHARS - 1) {
            st.m_szSavedUnit[i].truncate(CChannelUnitInfo::UNIT_CHARS - 1);
            bChanged = true;
        }
    }
    // Regression channels are 1-based with 0 meaning none, so 0..CHANNEL_COUNT is accepted; the
    // integration channels below are 0-based and stop one short of that.
    if (st.m_nRegressionLineChannel < 0 || st.m_nRegressionLineChannel > CHANNEL_COUNT)
        bChanged |= SetIf(st.m_nRegressionLineChannel, 0);
    if (st.m_nRegressionChannel < 0 || st.m_nRegressionChannel > CHANNEL_COUNT)
        bChanged |= SetIf(st.m_nRegressionChannel, 0);
    if (st.m_nRegressionChannelFile < 0 || st.m_nRegressionChannelFile > CHANNEL_COUNT)
        bChanged |= SetIf(st.m_nRegressionChannelFile, 0);
    if (st.m_nIntegrationIndex < 0 || st.m_nIntegrationIndex >= CHANNEL_COUNT)
        bChanged |= SetIf<short>(st.m_nIntegrationIndex, 0);
    if (st.m_nIntegrationChannel < 0 || st.m_nIntegrationChannel >= CHANNEL_COUNT)
        bChanged |= SetIf<short>(st.m_nIntegrationChannel, 0);
    // The photogate count is clamped into 0..2, and each gate's event count into 0..MAX_EVENTS,
    // which is the size of its speed and time tables.
    if (st.m_nPhotogateChannels < 0 || st.m_nPhotogateChannels > 2)
        bChanged |= SetIf<short>(st.m_nPhotogateChannels, st.m_nPhotogateChannels < 0 ? 0 : 2);
    for (CPhotogateEvents& ev : st.m_aPhotogateEvents) {
        if (ev.nCount < 0) bChanged |= SetIf<short>(ev.nCount, 0);
        if (ev.nCount > CPhotogateEvents::MAX_EVENTS)
            bChanged |= SetIf<short>(ev.nCount, CPhotogateEvents::MAX_EVENTS);
    }
    return bChanged;
}

CYAxisRanges ExitAnalysis(CAnalysisState& st, CAnalysisChannelState& cur, bool bSeparateY) {
    // 1. The regression and the mode end; the view hides labels 0 and 1.
    st.m_nRegressionLineChannel = 0;
    st.m_bDataAnalysis = 0;
    st.m_bLinearRegression = 0;

    // The saved state may come from a capture file: check it before it indexes anything.
    SanitizeAnalysisState(st);

    // 2. Channel set.
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        cur.abChannelOn[i] = st.m_anSavedChannelOn[i];
    cur.nChannelCombo = st.m_nSavedChannelCombo;
    cur.nCurChannel = st.m_nSavedCurChannel;

    // 3. Records and Y ranges.
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        CChannelUnitInfo& u = cur.aChannelUnit[i];
        u.strUnit = st.m_szSavedUnit[i];
        cur.adYMin[i] = st.m_adSavedYMin[i];
        cur.adYMax[i] = st.m_adSavedYMax[i];
        u.nSensorCode = st.m_anSavedCode[i];
        u.fMin = st.m_afSavedRange[i][0];
        u.fMax = st.m_afSavedRange[i][1];
        // A title recorded by LineChannelTitle is put back and its record cleared, so the next
        // analysis records its channel's title afresh.
        if (st.m_astrTitleBeforeLine[i]) cur.astrTitle[i] = *st.m_astrTitleBeforeLine[i];
        st.m_astrTitleBeforeLine[i].reset();
    }
    CYAxisRanges axes;
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        // nCurChannel was range-checked during sanitising, so it can safely index the Y ranges;
        // without Separate Y Axis, all four axes take its range.
        const int k = bSeparateY ? i : cur.nCurChannel;
        axes.adMin[i] = cur.adYMin[k];
        axes.adMax[i] = cur.adYMax[k];
    }
    return axes;
}

QString LineChannelTitle(CAnalysisState& st, int nLine, const QString& strTitle, const QString& strFitted) {
    // A line index outside the channels records nothing and keeps the old title.
    if (nLine < 0 || nLine >= CHANNEL_COUNT) return strTitle;
    // A second line within the same analysis keeps the title from before the first.
    if (!st.m_astrTitleBeforeLine[nLine]) st.m_astrTitleBeforeLine[nLine] = strTitle;
    return strFitted;
}
