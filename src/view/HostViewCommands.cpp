// The view's own commands: the command map's handlers, the command state,
// the display modes (graph, meter, table, photogate speed), Exit, Brightness,
// Sleep, Tools/Settings with the Force(Sum) channel and Duration/Sampling
// Rate. The rules themselves are in CommandState and ViewModes; this file
// applies them to the view.
#include "view/HostView.h"

#include "platform/Notifier.h"
#include "resources/StringTable.h"
#include "view/CommandIds.h"
#include "view/ToolbarHost.h"
#include "view/ViewModes.h"
#include "acquisition/RateTables.h"
#include "graph/ui/GraphColorSetting.h"
#include "sensors/ui/ChnSelProp.h"
#include "analysis/ui/DlgToolsMenu.h"
#include "analysis/ui/InvertData.h"
#include "graph/ui/AnnoteDlg.h"
#include "graph/ui/MarkEnterPt.h"
#include "view/ui/CommandDialogs.h"

#include <algorithm>

namespace {
/// Tools of the Tools/Settings list.
enum ETool : int {
    TOOL_INPUT_MY_OWN_DATA = 0,
    TOOL_COMPUTE_SPEED_PHOTOGATE = 1,
    TOOL_COLOR_SETTING = 2,
    TOOL_NEWTONS_THIRD_LAW = 3,
    TOOL_SMALL_RESOLUTION = 4,
    TOOL_INVERT_DATA = 5,
    TOOL_REMOTE_LOG_SETUP = 6,
    TOOL_REMOTE_LOG_DATA = 7,
};

CViewModeFlags ModeFlagsOf(const CHostView& v) {
    return {v.m_bGraphMode,      v.m_bMeterMode,     v.m_bTableMode,
            v.m_bPhotogateSpeed, v.m_strModeCaption, v.m_abModeChecked};
}

void StoreModeFlags(CHostView& v, const CViewModeFlags& f) {
    v.m_bGraphMode = f.bGraphMode;
    v.m_bMeterMode = f.bMeterMode;
    v.m_bTableMode = f.bTableMode;
    v.m_bPhotogateSpeed = f.bPhotogateSpeed;
    v.m_strModeCaption = f.strModeCaption;
    v.m_abModeChecked = f.abModeChecked;
}

/// After the channel set changed: the titles, the legends (and with them the
/// channel combination the commands read), the screen points, time arrays,
/// series and meters.
void RebuildChannelSet(CHostView& v) {
    v.UpdateChannelTitles();
    v.LayoutChannelLegends();
    v.CalcScreenPoints();
    v.BuildTimeArrays();
    v.SetupGraphSeries();
    v.SetupMeters();
    v.update();
    if (v.m_fnCommandStateChanged) v.m_fnCommandStateChanged();
}

std::array<bool, CHANNEL_COUNT> ActiveChannels(const CHostView& v) {
    std::array<bool, CHANNEL_COUNT> ab{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        ab[ch] = v.m_abChannelOn[ch] != 0;
    return ab;
}
} // namespace

void CHostView::SetDefaultCommandHandler(int nCommandId, std::function<void()> fnHandler) {
    if (!HasCommandHandler(nCommandId)) SetCommandHandler(nCommandId, std::move(fnHandler));
}

void CHostView::InitViewCommands() {
    m_fnConfirm = [this](int nTemplate) { return RunConfirmDialog(nTemplate, this); };
    m_fnChooseTool = [this] { return CDlgToolsMenu::Run(this); };
    m_fnColorSettingDialog = [this](CGraphColorSet& set) { return RunGraphColorSetting(this, set); };
    m_fnAnnotationText = [this](QString& s, bool bEdit, bool* pbDelete) {
        return CAnnoteDlg::Run(this, s, bEdit, pbDelete);
    };
    m_fnRateTimeDialog = [this](CRateTimeChoice& choice) {
        CRateTimeContext context = MakeRateTimeContext(
            m_bMicMode != 0, ActiveChannels(*this), m_abMedian, m_nChannelCombo, m_aSampleStore.Capacity());
        context.fnCaptureRate = [this](float fPicked) { return LimitedSampleRate(fPicked); };
        return CChnSelProp::Run(choice, context, this);
    };
    m_fnMarkPointDialog = [this](const CMarkPointRange& range, double& dValue, int& nAxis) {
        return CMarkEnterPt::Run(this, range, dValue, nAxis);
    };

    // The view's own commands.
    const std::pair<int, void (CHostView::*)()> own[] = {
        {ID_GRAPH_MODE, &CHostView::OnGraphMode},
        {ID_GRAPH_VIEW, &CHostView::OnGraphMode},
        {ID_METER_MODE, &CHostView::OnMeterMode},
        {ID_METER_VIEW, &CHostView::OnMeterMode},
        {ID_BRIGHTNESS_CONTROL, &CHostView::OnBrightnessControl},
        {ID_BRIGHTNESS_1, &CHostView::OnBrightnessButton},
        {ID_BRIGHTNESS_2, &CHostView::OnBrightnessButton},
        {ID_BRIGHTNESS_3, &CHostView::OnBrightnessButton},
        {ID_BRIGHTNESS_4, &CHostView::OnBrightnessButton},
        {ID_BRIGHTNESS_5, &CHostView::OnBrightnessButton},
        {ID_SLEEP_ON, &CHostView::OnSleepOn},
        {ID_SLEEP_OFF, &CHostView::OnSleepOff},
        {ID_TOOLS_SETTINGS, &CHostView::OnToolsSettings},
        {ID_DURATION_SAMPLING_RATE, &CHostView::OnDurationSamplingRate},
        {ID_CLEAR_LOGGED_GRAPH, &CHostView::OnClearLoggedGraph},
        {ID_NEW_GRAPH, &CHostView::OnClearLoggedGraph},
        {ID_ZOOM_IN, &CHostView::OnZoomIn},
        {ID_ZOOM_OUT, &CHostView::OnZoomOut},
        {ID_MOVE_GRAPH, &CHostView::OnMoveGraph},
        {ID_MEASUREMENT, &CHostView::OnMeasurement},
        {ID_DISPLAY_XY_VALUES, &CHostView::OnDisplayXYValues},
        {ID_CREATE_ANNOTATION, &CHostView::OnCreateAnnotation},
        {ID_EDIT_ANNOTATION, &CHostView::OnEditAnnotation},
        {ID_DATA_COMPARISON, &CHostView::OnDataComparison},
        {ID_SEPARATE_X_AXIS, &CHostView::OnSeparateXAxis},
        {ID_SEPARATE_Y_AXIS, &CHostView::OnSeparateYAxis},
        {ID_TOGGLE_GRAPH_VIEW, &CHostView::OnToggleGraphView},
        {ID_STRETCH_GRAPH, &CHostView::OnStretchGraph},
        {ID_SCROLL_UP, &CHostView::OnScrollUp},
        {ID_SCROLL_DOWN, &CHostView::OnScrollDown},
        {ID_SCROLL_RIGHT, &CHostView::OnScrollRight},
        {ID_TOGGLE_CHN1_VS_CHN2, &CHostView::OnToggleChn1VsChn2},
        {ID_CHN1_VS_CHN2, &CHostView::OnChn1VsChn2},
        {ID_CHN_VS_TIME, &CHostView::OnChnVsTime},
        {ID_MARK_A_POINT, &CHostView::OnMarkAPoint},
        {ID_MARK_A_POINT_MENU, &CHostView::OnMarkAPoint},
        {ID_BLACK_WHITE, &CHostView::OnShowBlackWhite},
        {ID_SHOW_COLOR, &CHostView::OnShowColor},
    };
    for (const auto& [nId, pfn] : own)
        SetDefaultCommandHandler(nId, [this, pfn] { (this->*pfn)(); });
    // Ctrl+S saves: the same as Save As.
    SetDefaultCommandHandler(ID_FILE_SAVE, [this] { OnCommand(ID_FILE_SAVE_AS); });

    // The tools the view runs itself.
    m_afnTool[TOOL_COLOR_SETTING] = [this] { OnColorSetting(); };
    m_afnTool[TOOL_NEWTONS_THIRD_LAW] = [this] { ToggleForceSum(); };
    m_afnTool[TOOL_INVERT_DATA] = [this] { OnInvertData(); };
    // The program never changes the system's display mode; the view already
    // lays itself out for the window it has.
    m_afnTool[TOOL_SMALL_RESOLUTION] = [] {};
    m_afnTool[TOOL_REMOTE_LOG_SETUP] = [this] { OnRemoteLogSetup(); };
    m_afnTool[TOOL_REMOTE_LOG_DATA] = [this] { OnRemoteLogData(); };

    // Commands whose handlers belong to parts of the program not built yet:
    // until those install theirs, the command exists, does nothing and is
    // listed by UnbuiltCommandIds.
    for (const CCommandInfo& c : CommandTable()) {
        if (!c.szHandler || HasCommandHandler(c.nId)) continue;
        if (c.nId == ID_APP_ABOUT || c.nId == ID_DEFAULT_HELP) continue; // the application's and the frame's
        SetCommandHandler(c.nId, [] {});
        m_setUnbuiltCommands.insert(c.nId);
    }
}

std::vector<int> CHostView::UnbuiltCommandIds() const {
    std::set<int> ids = m_setUnbuiltCommands;
    // Print hands over to the printing, which has nothing to run until it is built.
    if (!m_fnPrintFile)
        for (int nId : {static_cast<int>(ID_PRINT), static_cast<int>(ID_FILE_PRINT)})
            if (HasCommandHandler(nId)) ids.insert(nId);
    return {ids.begin(), ids.end()};
}

CCommandStateInput CHostView::CommandStateInput() const {
    CCommandStateInput in;
    in.bDataAnalysis = m_bDataAnalysis;
    in.bCanConvertToSound = m_bCanConvertToSound;
    in.bCanPlaySound = m_bCanPlaySound;
    in.abChannelOn = ActiveChannels(*this);
    in.abToolEnabled = m_abToolEnabled;
    in.bSensorSelectEnabled = m_bSensorSelectEnabled;
    in.nMouseTool = m_nMouseTool;
    in.bCreateAnnotation = m_bCreateAnnotation;
    in.bShowXYValues = m_bShowXYValues;
    in.bEditAnnotation = m_bEditAnnotation;
    in.nAnnotationCount = m_nAnnotationCount;
    in.nChannelCombo = m_nChannelCombo;
    in.bDataComparison = m_bDataComparison;
    in.bEqualizeOn = m_bEqualizeOn;
    in.bSeparateX = m_bSeparateX;
    in.bSeparateY = m_bSeparateY;
    in.bConnected = !m_bDisconnected;
    in.bXYMode = m_bXYMode;
    in.abModeChecked = m_abModeChecked;
    return in;
}

CCommandStateResult CHostView::UpdateCommandState() {
    CCommandStateResult r = ComputeCommandState(CommandStateInput());
    m_bCreateAnnotation = r.bCreateAnnotation;
    m_bShowXYValues = r.bShowXYValues;
    m_bEditAnnotation = r.bEditAnnotation;
    return r;
}

bool CHostView::Confirm(int nTemplate) {
    return m_fnConfirm ? m_fnConfirm(nTemplate) : false;
}

// --- Modes -------------------------------------------------------------------------------

void CHostView::OnGraphMode() {
    CViewModeFlags flags = ModeFlagsOf(*this);
    const EGraphCommandStep eStep = ViewModes::GraphCommandStep(flags, m_bOwnDataPlotted != 0);
    if (eStep == GRAPHCMD_OWN_DATA) {
        // The own-data table's dialog (hand-entered data); the mode stays.
        RunOwnDataDialog(false);
        return;
    }
    if (eStep == GRAPHCMD_PHOTOGATE && m_fnFindPhotogateEdges) m_fnFindPhotogateEdges();
    const CToolbarChange change = ViewModes::GraphCommandButtons(eStep, m_bMicMode != 0);
    for (int nId : change.anShow)
        HideToolbarButton(nId, false);
    for (int nId : change.anHide)
        HideToolbarButton(nId, true);
    ViewModes::ApplyGraphCommand(flags, eStep, m_bCapturing != 0);
    StoreModeFlags(*this, flags);
    if (eStep == GRAPHCMD_TABLE)
        m_anTableChannel = ViewModes::TableChannels(ActiveChannels(*this), &m_nTableChannelCount);
    if (eStep == GRAPHCMD_ENTER_GRAPH) m_bRedrawAll = 1;
    update();
}

void CHostView::OnMeterMode() {
    const CToolbarChange change = ViewModes::MeterCommandButtons(m_bMeterColor != 0);
    for (int nId : change.anHide)
        HideToolbarButton(nId, true);
    for (int nId : change.anShow)
        HideToolbarButton(nId, false);
    CViewModeFlags flags = ModeFlagsOf(*this);
    ViewModes::ApplyMeterCommand(flags);
    StoreModeFlags(*this, flags);
    // The dials take the channels' current names, units and ranges.
    SetupMeters();
    update();
}

void CHostView::OnToggleGraphView() {
    // Graph and table take turns as the Graph command switches them, so
    // exactly one mode stays on and the table gets its channels.
    update();
    OnGraphMode();
}

// --- Exit, brightness, sleep -----------------------------------------------------------------

void CHostView::OnAppExit() {
    if (!m_bDataSaved && !Confirm(ViewModes::IDD_DNS_EXIT)) {
        // "No": offer to save, and keep running whatever Save As does.
        update();
        OnCommand(ID_FILE_SAVE_AS);
        return;
    }
    // A transfer still running ends with the program.
    CancelTransfer();
    // Closing the main window ends the program; its teardown stops the reader.
    if (QWidget* pTop = window(); pTop && pTop != this) pTop->close();
}

void CHostView::OnBrightnessControl() {
    const CToolbarChange change = ViewModes::BrightnessButtons(m_nBrightness);
    for (int nId : change.anShow)
        HideToolbarButton(nId, false);
    for (int nId : change.anHide)
        HideToolbarButton(nId, true);
    SetTimer(TIMER_HIDE_BRIGHTNESS, 10000);
    m_nBrightness = ViewModes::NextBrightness(m_nBrightness);
}

void CHostView::OnBrightnessButton() {
    // The level buttons only show the level Brightness Control reached;
    // having a handler keeps them enabled.
}

void CHostView::OnSleepOn() {
    const CToolbarChange change = ViewModes::SleepOnButtons();
    HideToolbarButton(change.anHide.front(), true);
    HideToolbarButton(change.anShow.front(), false);
}

void CHostView::OnSleepOff() {
    const CToolbarChange change = ViewModes::SleepOffButtons();
    HideToolbarButton(change.anShow.front(), false);
    HideToolbarButton(change.anHide.front(), true);
}

// --- Tools/Settings ---------------------------------------------------------------------------

void CHostView::OnToolsSettings() {
    const int nTool = m_fnChooseTool ? m_fnChooseTool() : -1;
    if (nTool < 0) return;
    RunTool(nTool);
}

void CHostView::RunTool(int nTool) {
    if (nTool >= 0 && nTool < static_cast<int>(m_afnTool.size()) && m_afnTool[nTool]) m_afnTool[nTool]();
    if (QWidget* pTop = window(); pTop && pTop != this) pTop->update();
    update();
}

void CHostView::OnInvertData() {
    std::array<bool, CHANNEL_COUNT> abInverted{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        abInverted[ch] = m_abChannelInverted[ch] != 0;
    if (!CInvertData::Run(this, abInverted, ActiveChannels(*this))) return;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        m_abChannelInverted[ch] = abInverted[ch] ? 1 : 0;
    // The trace, its axis and the dials take the new sign now, not at the next capture.
    RebuildGraph();
}

void CHostView::ToggleForceSum() {
    if (m_bSumChannel) {
        m_bSumChannel = 0;
        m_decoder.m_bSumChannel = 0;
        const int nTarget = m_nSumTarget;
        if (nTarget >= 0 && nTarget < CHANNEL_COUNT) m_abChannelOn[nTarget] = 0;
        RebuildChannelSet(*this);
        return;
    }
    std::array<int, CHANNEL_COUNT> anCode{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        anCode[ch] = m_aChannelUnit[ch].nSensorCode;
    const ViewModes::CForceSumPlan plan = ViewModes::PlanForceSum(ActiveChannels(*this), anCode);
    if (!plan.strError.isEmpty()) {
        // Nothing changes.
        Notifier().ShowMessage(plan.strError, ENotifyIcon::Warning);
        return;
    }
    m_nSumSourceA = plan.nSourceA;
    m_nSumSourceB = plan.nSourceB;
    m_nSumTarget = plan.nTarget;
    m_bSumChannel = 1;
    CChannelUnitInfo& target = m_aChannelUnit[plan.nTarget];
    const CChannelUnitInfo& source = m_aChannelUnit[plan.nSourceA];
    target.nSensorCode = 1;
    target.SetUnit(QStringLiteral("N"));
    target.nDecimals = source.nDecimals;
    target.fMin = source.fMin;
    target.fMax = source.fMax;
    m_abChannelOn[plan.nTarget] = 1;
    m_decoder.m_bSumChannel = 1;
    m_decoder.m_nSumSourceA = plan.nSourceA;
    m_decoder.m_nSumSourceB = plan.nSourceB;
    m_decoder.m_nSumTarget = plan.nTarget;
    m_strSensorName[plan.nTarget] = UiText::ForceSumName;
    RebuildChannelSet(*this);
}

// --- Duration / Sampling Rate -------------------------------------------------------------------

void CHostView::OnDurationSamplingRate() {
    if (m_bCapturing && !IsCaptureChanging()) ToggleCapture();
    CRateTimeChoice choice;
    choice.fRate = m_fSampleRate;
    choice.nRateCode = m_nRateCode;
    choice.nDuration = m_nDuration;
    choice.nSamples = m_nTotalSamples;
    choice.nDeviceRateCode = m_nDeviceRateCode;
    choice.nTimeIndex = m_nTimeIndex;
    choice.bAutoStop = m_bAutoStop;
    // Own data shown, or left for a reading of the own-data table: the rate
    // and time in use are the plot's or the reading's, no one's choice; the
    // page shows the user's, which the next capture runs.
    if (m_keptCapture) {
        const COwnDataKeptCapture& k = *m_keptCapture;
        choice = {k.fSampleRate, k.nRateCode, k.nDuration, SamplesForRateAndTime(k.fSampleRate, k.nDuration),
                  k.nDeviceRateCode, k.nTimeIndex, k.bAutoStop};
    }
    if (m_bBleMode) {
        // The units' own rates and durations.
        OnBleRateTime();
        update();
        return;
    }
    // The page refuses captures longer than the store at the rate they will
    // run at; should one still come through, the store refuses it again and
    // nothing changes.
    if (m_fnRateTimeDialog && m_fnRateTimeDialog(choice) &&
        SetTotalSamples(SamplesForRateAndTime(LimitedSampleRate(choice.fRate), choice.nDuration))) {
        if (m_bXYMode) OnChnVsTime();
        m_fSampleRate = choice.fRate;
        m_nRateCode = choice.nRateCode;
        m_nDuration = choice.nDuration;
        m_nDeviceRateCode = static_cast<BYTE>(choice.nDeviceRateCode);
        m_nTimeIndex = static_cast<BYTE>(choice.nTimeIndex);
        m_bAutoStop = choice.bAutoStop;
        // A choice made while own data are shown is the one their end gives back.
        if (m_keptCapture)
            m_keptCapture = COwnDataKeptCapture{choice.fRate,    choice.nRateCode,  m_nDeviceRateCode,
                                                choice.nDuration, m_nTimeIndex, choice.bAutoStop};
        LimitSampleRate();
        if (!m_bDisconnected) m_sender.SendSetupFrame();
        m_bTimeChanged = 1;
        ::UpdateMedianBlock(*this, m_abMedian);
        OnClearLoggedGraph();
        ApplyCaptureSettings();
        m_nSampleCount = 0;
        m_bZoomActive = 0;
        m_nZoomLevel = -1;
        m_aLabel[LABEL_MEASURE].m_bVisible = 0;
        m_nMouseTool = 0;
        m_nCursorMode = 0;
        if (m_fSampleRate < 1.0f) {
            m_nTableFirstRow = 0;
            OnGraphMode();
        }
    }
    m_bRedrawAll = 1;
    update();
}
