#pragma once
// The analysis side of the view's state: the analysis chosen last, the
// differentiation step counter and flags, the channel state saved on entering
// data-analysis mode, the regression, integration and photogate state. The
// view inherits it, so the members keep the names the rest of the program
// knows them by. Beside it the logic that needs no window: the analysis list,
// the steppers, saving the state and the headless part of Exit Analysis.
#include "acquisition/ChannelTypes.h"
#include "platform/BasicTypes.h"

#include <QString>

#include <array>
#include <optional>

/// Positions of the analysis list (the analysis index of m_nLastAnalysis).
enum EAnalysisIndex : int {
    ANALYSIS_DIFFERENTIATION = 0,
    ANALYSIS_DIFFERENTIATION_SLOW = 1,
    ANALYSIS_DIFFERENTIATION_KINEMATICS = 2,
    ANALYSIS_LINEAR_REGRESSION = 3,
    ANALYSIS_ROTARY_SPEED = 4,
    ANALYSIS_INTEGRATION = 5,
    ANALYSIS_INSTANTANEOUS_FREQUENCY = 6,
    ANALYSIS_COUNT = 7,
};

/// The three differentiation variants.
enum EDiffVariant : int { DIFF_PLAIN = 0, DIFF_SLOW = 1, DIFF_KINEMATICS = 2 };

/// Positions in m_abDifferentiation.
enum EDiffFlag : int {
    DIFF_FLAG_FIRST_SHOWN = 0,
    DIFF_FLAG_FIRST_KINEMATICS = 1,
    DIFF_FLAG_SECOND_KINEMATICS = 2,
    DIFF_FLAG_STATISTICS = 3,
    DIFF_FLAG_SECOND_SHOWN = 4,
    DIFF_FLAG_FIRST_SLOW = 5,
    DIFF_FLAG_SECOND_SLOW = 6,
    DIFF_FLAG_FIRST_PLAIN = 7,
    DIFF_FLAG_SECOND_PLAIN = 8,
    DIFF_FLAG_COUNT = 9,
};

/// One photogate's events: count, speeds (m/s) and times (s).
struct CPhotogateEvents {
    static constexpr int MAX_EVENTS = 100;
    short nCount = 0;
    std::array<float, MAX_EVENTS> afSpeed{};
    std::array<float, MAX_EVENTS> afTime{};
};

class CAnalysisState {
public:
    // --- Analysis selection and differentiation --------------------------------
    int m_nLastAnalysis = 0;
    /// 0: the next step computes the first derivative, 1: the second, 2 or more: nothing.
    int m_nAnalysisCount = 0;
    std::array<BYTE, DIFF_FLAG_COUNT> m_abDifferentiation{};
    /// Set while a capture file is loaded: re-run analyses keep the loaded ranges.
    BYTE m_bAnalysisLocked = 0;

    // --- Data-analysis mode and the saved channel state -------------------------
    BYTE m_bDataAnalysis = 0;
    std::array<int, CHANNEL_COUNT> m_anSavedChannelOn{};
    int m_nSavedChannelCombo = 0;
    int m_nSavedCurChannel = 0;
    std::array<QString, CHANNEL_COUNT> m_szSavedUnit;
    std::array<WORD, CHANNEL_COUNT> m_anSavedCode{};
    std::array<std::array<float, 2>, CHANNEL_COUNT> m_afSavedRange{};
    std::array<double, CHANNEL_COUNT> m_adSavedYMin{};
    std::array<double, CHANNEL_COUNT> m_adSavedYMax{};

    // --- Regression ---------------------------------------------------------------
    BYTE m_bLinearRegression = 0;
    /// 1-based channel analysed.
    int m_nRegressionChannel = 0;
    /// 1-based channel that shows the fitted line, 0 = none.
    int m_nRegressionLineChannel = 0;
    /// Channel read from a capture file, used once by the next regression.
    int m_nRegressionChannelFile = 0;
    /// The titles of channels before a best straight line took them
    /// (LineChannelTitle); Exit Analysis gives them back.
    std::array<std::optional<QString>, CHANNEL_COUNT> m_astrTitleBeforeLine;

    // --- Integration ----------------------------------------------------------------
    BYTE m_bIntegration = 0;
    short m_nIntegrationChannel = 0;
    short m_nIntegrationIndex = 0;
    float m_fIntegrationArea = 0.0f;

    // --- Rotary speed and photogates -----------------------------------------------
    BYTE m_bVelocityTime = 0;
    short m_nPhotogateChannels = 0;
    /// 0..99 rising-step times, 100..199 falling-step times (s) of the gate in work.
    std::array<float, 2 * CPhotogateEvents::MAX_EVENTS> m_afPhotogateWork{};
    std::array<CPhotogateEvents, 2> m_aPhotogateEvents{};
};

/// The text of an analysis index ("" outside the list).
QString AnalysisName(int nIndex);

/// Channel-combination code of four active flags (-1 none, 0 one, 1..11 the pairs and sets).
int ChannelComboCode(const std::array<int, CHANNEL_COUNT>& abOn);
/// A code the capture files and the legend layout know (-1 .. 11).
constexpr bool IsValidChannelCombo(int nCode) {
    return nCode >= -1 && nCode <= 11;
}

// --- Analysis selection ---------------------------------------------------------

enum class EAnalysisAction { None, Differentiation, LinearRegression, RotarySpeed, Integration, Frequency };

/// What choosing an entry of the analysis list does.
struct CAnalysisSelectionPlan {
    EAnalysisAction eAction = EAnalysisAction::None;
    EDiffVariant eVariant = DIFF_PLAIN;
    /// Ch1-vs-Ch2 differentiation: set m_nMedianBlock to nMedianBlock and
    /// rebuild the display values of channels 1 and 2 first.
    bool bRebuildXYMedian = false;
    int nMedianBlock = 0;
    /// Show the "rate below 50" message first.
    bool bRateMessage = false;
};

/// Stores nIndex into m_nLastAnalysis and tells what to run. bChannel1Active:
/// channel 1 is active (a time-mode differentiation needs it).
CAnalysisSelectionPlan PlanAnalysisSelection(CAnalysisState& st, int nIndex, bool bXYMode,
                                             bool bChannel1Active, float fSampleRate);

/// The step a differentiation stepper takes: the count runs 0 -> 1 -> 2.
enum class EDiffStep { None, First, Second };
EDiffStep StepDifferentiation(CAnalysisState& st);

/// The variants a capture file's DIFFER flags name: the first derivative's from
/// [7] / [5], the second's from [8] / [6] (kinematics when neither is set).
struct CDiffVariants {
    EDiffVariant eFirst = DIFF_KINEMATICS;
    EDiffVariant eSecond = DIFF_KINEMATICS;
};
CDiffVariants VariantsFromFlags(const std::array<BYTE, DIFF_FLAG_COUNT>& abFlags);

/// The derivatives a loaded capture file shows that the load computes again,
/// with their variants: in Ch1-vs-Ch2 mode the first derivative when its flag
/// is set and channel 3 holds it (code 654); in time mode, unless channel 1
/// is drawn median-filtered, both when the second derivative's flag is set and
/// channel 3 holds it (655), else the first when its flag is set and channel 2
/// holds it (654).
struct CLoadedDerivatives {
    bool bFirst = false;
    bool bSecond = false;
    CDiffVariants variants;
};
CLoadedDerivatives LoadedDerivatives(const std::array<BYTE, DIFF_FLAG_COUNT>& abFlags, bool bXYMode,
                                     bool bChannel1Median, const std::array<int, CHANNEL_COUNT>& anCodes);

// --- Saved channel state and Exit Analysis ------------------------------------------

/// The view's channel state that data-analysis mode saves and Exit restores.
struct CAnalysisChannelState {
    std::array<int, CHANNEL_COUNT> abChannelOn{};
    int nChannelCombo = -1;
    int nCurChannel = 0;
    std::array<CChannelUnitInfo, CHANNEL_COUNT> aChannelUnit{};
    std::array<double, CHANNEL_COUNT> adYMin{};
    std::array<double, CHANNEL_COUNT> adYMax{};
    /// The channel titles (m_strSensorName).
    std::array<QString, CHANNEL_COUNT> astrTitle;
};

/// Saves the channel state unless data-analysis mode is on (a later analysis
/// never overwrites the state saved on entering). bAlways: save even then
/// (Rotary speed, after it has left the mode).
void SaveAnalysisState(CAnalysisState& st, const CAnalysisChannelState& cur, bool bAlways = false);

/// Makes saved and file-loaded analysis state safe to use: active flags 0/1,
/// a combination code and channel indexes inside their ranges, finite ranges,
/// unit texts that fit the record, event counts inside their tables. Returns
/// whether anything had to be changed.
bool SanitizeAnalysisState(CAnalysisState& st);

/// The headless part of Exit Analysis: clears the regression and data-analysis
/// flags and writes the (range-checked) saved state into cur. Returns the range
/// each of the four Y axes gets: its own with Separate Y Axis, else the
/// selected channel's. The view hides labels 0 and 1 and rebuilds afterwards.
struct CYAxisRanges {
    std::array<double, CHANNEL_COUNT> adMin{};
    std::array<double, CHANNEL_COUNT> adMax{};
};
CYAxisRanges ExitAnalysis(CAnalysisState& st, CAnalysisChannelState& cur, bool bSeparateY);

/// The title of channel nLine (0-based) when it is to show the best straight
/// line of a channel titled strFitted: the fitted channel's title, whatever
/// the line's channel showed before. The title it had (strTitle) comes back
/// with Exit Analysis.
QString LineChannelTitle(CAnalysisState& st, int nLine, const QString& strTitle, const QString& strFitted);
