/*
 * Holds a static table of commands, each with an id, a label, bit flags for where it appears, and
 * a handler name or null. CommandTable exposes the table, FindCommand searches it, and
 * UnhandledCommands collects, once, the ids with a null handler. ComputeCommandState maps a
 * snapshot of the view's state to enabled and checked flags per id, then disables every unhandled
 * id last so that this wins over earlier rules. CommandUi reads one id's result and falls back to
 * a default-constructed CCommandUi for ids no rule touched.
 */
#include "view/CommandState.h"

#include "view/CommandIds.h"

#include <algorithm>
#include <vector>

namespace {

// Short names for the source flags, combined with | in the table; e.g. MENU | ACC marks an entry
// reached both from the menu and by a shortcut.
constexpr unsigned CAP = CMDSRC_CAPTURE_TOOLBAR;
constexpr unsigned MAIN = CMDSRC_MAIN_TOOLBAR;
constexpr unsigned MENU = CMDSRC_MENU;
constexpr unsigned ACC = CMDSRC_ACCELERATOR;

/// Menu items without a handler.
constexpr int ID_INPUT_MY_OWN_DATA_MENU = 32853;
// These ids are defined here for the table's entries that no handler serves.
constexpr int ID_DIFFERENTIATION = 32835;
constexpr int ID_DIFFERENTIATION_2 = 32836;
constexpr int ID_DIFFERENTIATION_SLOW = 32837;
constexpr int ID_DIFFERENTIATION_2_SLOW = 32838;

// Several ids share one handler, e.g. ID_METER_VIEW and ID_METER_MODE both name OnMeterMode.
// FindCommand returns the first entry with a matching id, so a repeated id would hide any later
// entry.
const CCommandInfo kCommands[] = {
    {ID_START_CAPTURE, u"Start/Stop Data Capture", CAP, "OnStartStopCapture"},
    {ID_SENSORS_SELECTION, u"Sensors Selection", CAP, "OnSensorsSelection"},
    {ID_DURATION_SAMPLING_RATE, u"Duration/Sampling Rate", CAP, "OnDurationSamplingRate"},
    {ID_STRETCH_GRAPH, u"Stretch", CAP, "OnStretchGraph"},
    {ID_ZOOM_IN, u"Zoom In", CAP, "OnZoomIn"},
    {ID_ZOOM_OUT, u"Zoom Out", CAP, "OnZoomOut"},
    {ID_MOVE_GRAPH, u"Move", CAP, "OnMoveGraph"},
    {ID_MEASUREMENT, u" 2 points /Box Select", CAP, "OnMeasurement"},
    {ID_METER_VIEW, u"Meter View", CAP, "OnMeterMode"},
    {ID_METER_MODE, u"Meter", MENU, "OnMeterMode"},
    {ID_GRAPH_VIEW, u"Graph View", CAP, "OnGraphMode"},
    {ID_GRAPH_MODE, u"Graph", MENU, "OnGraphMode"},
    {ID_CLEAR_LOGGED_GRAPH, u"Clear", CAP, "OnClearLoggedGraph"},
    {ID_NEW_GRAPH, u"&New\tCtrl+N", MENU | ACC, "OnClearLoggedGraph"},
    {ID_BRIGHTNESS_1, u"", CAP, "OnBrightnessButton"},
    {ID_BRIGHTNESS_2, u"", CAP, "OnBrightnessButton"},
    {ID_BRIGHTNESS_3, u"", CAP, "OnBrightnessButton"},
    {ID_BRIGHTNESS_4, u"", CAP, "OnBrightnessButton"},
    {ID_BRIGHTNESS_5, u"", CAP, "OnBrightnessButton"},
    {ID_SCROLL_RIGHT, u"Scroll Right", CAP, "OnScrollRight"},
    {ID_SCROLL_UP, u"Scroll Up", CAP, "OnScrollUp"},
    {ID_SCROLL_DOWN, u"Scroll Down", CAP, "OnScrollDown"},
    {ID_SAVE_FILE, u"Save File", MAIN, "OnSaveForPrinting"},
    {ID_SAVE_FOR_PRINTING, u"Save For Printing", MENU, "OnSaveForPrinting"},
    {ID_FILE_SAVE_AS, u"Save As...\tCtrl+S", MENU, "OnFileSaveAs"},
    {ID_FILE_SAVE, u"Save", ACC, "OnFileSaveAs"},
    {ID_OPEN_FILE, u"Open File", MAIN, "OnFileOpen"},
    {ID_FILE_OPEN, u"Open\tCtrl+O", MENU | ACC, "OnFileOpen"},
    {ID_QUICK_SETTING, u"Quick Setting", MENU, "OnQuickSetting"},
    {ID_OPEN_SPECIAL, u"Open Special", MAIN, "OnOpenSpecial"},
    {ID_CONVERT_TO_POCKET_EXCEL, u"Convert to Pocket Excel file", MENU, "OnConvertToPocketExcel"},
    {ID_PRINT, u"Print", MAIN, "OnFilePrint"},
    {ID_FILE_PRINT, u"Print", MENU, "OnFilePrint"},
    {ID_SET_SERVER_ADDRESS, u"Set Server IP Address", MENU, "OnSetServerAddress"},
    {ID_SEND_GRAPH_VIA_WLAN, u"Send Graph via WLAN", MENU, "OnSendGraphViaWlan"},
    {ID_CLOSE, u"Close", MAIN, "OnAppExit"},
    {ID_APP_EXIT, u"Exit", MENU, "OnAppExit"},
    {ID_BRIGHTNESS_CONTROL, u"Brightness Control", MAIN, "OnBrightnessControl"},
    {ID_TOOLS_SETTINGS, u"Settings", MAIN, "OnToolsSettings"},
    {ID_SLEEP_ON, u"Sleep On", MAIN, "OnSleepOn"},
    {ID_SLEEP_OFF, u"Sleep Off", MAIN, "OnSleepOff"},
    {ID_SPEAKER_OFF, u"Speaker Off", MAIN, "OnGenerateSound"},
    {ID_SPEAKER_ON, u"Speaker On", MAIN, "OnGenerateSound"},
    {ID_GENERATE_SOUND, u"Generate Sound Wave", MENU, "OnGenerateSound"},
    {ID_CONVERT_GRAPH_TO_SOUND, u"Convert Graph to Sound", MENU, "OnConvertGraphToSound"},
    {ID_PLAY_SOUND, u"Sound Play", MAIN | MENU, "OnPlaySound"},
    {ID_PAUSE_SOUND, u"Sound Pause", MAIN | MENU, "OnPauseSound"},
    {ID_MIC_ON, u"Turn Mic On", MAIN, "OnTurnMicOn"},
    {ID_MIC_OFF, u"Turn Mic off", MAIN, "OnTurnMicOff"},
    {ID_BLACK_WHITE, u"Black & White", MAIN, "OnShowBlackWhite"},
    {ID_SHOW_COLOR, u"Show Color", MAIN, "OnShowColor"},
    {ID_TOGGLE_CHN1_VS_CHN2, u"Ch1 vs Ch2", MAIN, "OnToggleChn1VsChn2"},
    {ID_CHN1_VS_CHN2, u"Chn1 vs Chn2", MENU, "OnChn1VsChn2"},
    {ID_CHN_VS_TIME, u"Chn vs Time", MENU, "OnChnVsTime"},
    {ID_MARK_A_POINT, u"Mark a Point", MAIN, "OnMarkAPoint"},
    {ID_MARK_A_POINT_MENU, u"Mark a point", MENU, "OnMarkAPoint"},
    {ID_DISPLAY_XY_VALUES, u"Display X && Y Values", MENU, "OnDisplayXYValues"},
    {ID_CREATE_ANNOTATION, u"Create Annotation", MENU, "OnCreateAnnotation"},
    {ID_EDIT_ANNOTATION, u"Edit Annotation", MENU, "OnEditAnnotation"},
    {ID_DATA_COMPARISON, u"Data Comparison", MENU, "OnDataComparison"},
    {ID_SEPARATE_X_AXIS, u"Separate X Axis", MENU, "OnSeparateXAxis"},
    {ID_SEPARATE_Y_AXIS, u"Separate Y Axis", MENU, "OnSeparateYAxis"},
    {ID_ZERO_SENSORS, u"Zero Sensors", MAIN, "OnZeroSensors"},
    {ID_ZERO_SENSOR, u"Zero Sensor", MENU, "OnZeroSensors"},
    {ID_EQUALIZE_SENSOR, u"Equaliize Sensors", MAIN, "OnSensorEqualization"},
    {ID_SENSOR_EQUALIZATION, u"Sensor Equalization", MENU, "OnSensorEqualization"},
    {ID_STATISTICS, u"Statistics", MAIN, "OnStatistics"},
    {ID_STATISTICS_MENU, u"Statistics", MENU, "OnStatistics"},
    {ID_BEST_STRAIGHT_LINE, u"Best Straight Line", MENU, "OnLinearRegression"},
    {ID_LINEAR_REGRESSION, u"Linear Regression", MENU, "OnLinearRegression"},
    {ID_ANALYSIS_SELECTION, u"Analysis Selection", MAIN, "OnAnalysisSelection"},
    {ID_EXIT_ANALYSIS, u"Exit Analysis", MENU, "OnExitAnalysis"},
    {ID_SELECT_BLUETOOTH_DEVICE, u"", MAIN, "OnSelectBluetoothDevice"},
    {ID_APP_ABOUT, u"About", MAIN | MENU, "OnAppAbout"},
    {ID_DEFAULT_HELP, u"&Help Topics", MENU | ACC, "OnHelpTopics"},
    {ID_TOGGLE_GRAPH_VIEW, u"", CMDSRC_NONE, "OnToggleGraphView"},
    // Menu items and the button that nothing handles.
    {ID_INPUT_MY_OWN_DATA_MENU, u"Input My Own Data...", MENU, nullptr},
    {ID_DIFFERENTIATION, u"Differentiation", MENU, nullptr},
    {ID_DIFFERENTIATION_2, u"2nd Differentiation", MENU, nullptr},
    {ID_DIFFERENTIATION_SLOW, u"Differentiation (Slow)", MENU, nullptr},
    {ID_DIFFERENTIATION_2_SLOW, u"2nd Differentiation (Slow)", MENU, nullptr},
    {ID_NO_COMMAND, u"", MAIN, nullptr},
};

} // namespace

// The span covers the whole static array, unhandled entries included, and stays valid for the
// program's lifetime.
std::span<const CCommandInfo> CommandTable() {
    return kCommands;
}

// A linear scan; it returns nullptr for an id that is not in the table.
const CCommandInfo* FindCommand(int nId) {
    for (const CCommandInfo& c : kCommands)
        if (c.nId == nId) return &c;
    return nullptr;
}

std::span<const int> UnhandledCommands() {
    // The entries of the table that no class handles.
    static const std::vector<int> anUnhandled = [] {
        // Built on the first call only, in table order: the six entries with a null handler.
        std::vector<int> an;
        for (const CCommandInfo& c : kCommands)
            if (!c.szHandler) an.push_back(c.nId);
        return an;
    }();
    // The span views a function-local static, so it stays valid after the call.
    return anUnhandled;
}

CCommandStateResult ComputeCommandState(const CCommandStateInput& in) {
    CCommandStateResult r;
    // True when at least one channel is on.
    const bool bAnyChannel =
        std::any_of(in.abChannelOn.begin(), in.abChannelOn.end(), [](bool b) { return b; });
    // These lambdas create map entries on demand, so only the ids named below, plus the unhandled
    // ones, get entries.
    auto enable = [&](int nId, bool bEnabled) { r.states[nId].bEnabled = bEnabled; };
    auto check = [&](int nId, bool bChecked) { r.states[nId].bChecked = bChecked; };

    enable(ID_EXIT_ANALYSIS, in.bDataAnalysis != 0);
    enable(ID_CONVERT_GRAPH_TO_SOUND, in.bCanConvertToSound != 0);
    enable(ID_PLAY_SOUND, in.bCanPlaySound != 0);
    enable(ID_DURATION_SAMPLING_RATE, bAnyChannel);
    // Tool slots 0, 1 and 2 map to Move, Zoom Out and Zoom In, in that order.
    enable(ID_MOVE_GRAPH, in.abToolEnabled[0] != 0);
    enable(ID_ZOOM_OUT, in.abToolEnabled[1] != 0);
    enable(ID_ZOOM_IN, in.abToolEnabled[2] != 0);
    enable(ID_SENSORS_SELECTION, in.bSensorSelectEnabled != 0);

    // The three tool toggles lose their check once their tool is gone.
    r.bCreateAnnotation = in.nMouseTool == 9 ? in.bCreateAnnotation : 0;
    r.bShowXYValues = in.nMouseTool == 8 ? in.bShowXYValues : 0;
    r.bEditAnnotation = in.nMouseTool == 10 ? in.bEditAnnotation : 0;
    // The cleared flags are returned in r for the caller to keep. E.g. with nMouseTool 8, only the
    // XY-values flag can stay set, and both annotation flags come back 0.
    check(ID_CREATE_ANNOTATION, r.bCreateAnnotation != 0);
    check(ID_DISPLAY_XY_VALUES, r.bShowXYValues != 0);
    // Editing needs at least one annotation, whatever the edit flag says.
    enable(ID_EDIT_ANNOTATION, in.nAnnotationCount != 0);
    check(ID_EDIT_ANNOTATION, r.bEditAnnotation != 0);

    enable(ID_DATA_COMPARISON, in.nChannelCombo != 0);
    check(ID_DATA_COMPARISON, in.bDataComparison != 0);
    // Equalization needs nChannelCombo to be neither 0 nor -1, while comparison and the separate
    // axes only need it nonzero; so -1 enables those three but not equalization.
    enable(ID_SENSOR_EQUALIZATION, in.nChannelCombo != -1 && in.nChannelCombo != 0);
    check(ID_SENSOR_EQUALIZATION, in.bEqualizeOn != 0);
    enable(ID_SEPARATE_X_AXIS, in.nChannelCombo != 0);
    check(ID_SEPARATE_X_AXIS, in.bSeparateX != 0);
    enable(ID_SEPARATE_Y_AXIS, in.nChannelCombo != 0);
    check(ID_SEPARATE_Y_AXIS, in.bSeparateY != 0);
    // Zeroing needs a channel on and a connection.
    enable(ID_ZERO_SENSOR, bAnyChannel && in.bConnected);
    // Ch1 vs Ch2 needs both of the first two channels on.
    enable(ID_CHN1_VS_CHN2, in.abChannelOn[0] && in.abChannelOn[1]);
    check(ID_CHN1_VS_CHN2, in.bXYMode != 0);
    // Exactly one of the two plot-mode checks is set, chosen by bXYMode.
    check(ID_CHN_VS_TIME, in.bXYMode == 0);
    // Mode slot 1 checks Graph and slot 0 checks Meter.
    check(ID_GRAPH_MODE, in.abModeChecked[1] != 0);
    check(ID_METER_MODE, in.abModeChecked[0] != 0);

    // The framework disables what nothing handles; every handled command
    // without a rule above (the brightness buttons among them) stays enabled.
    for (int nId : UnhandledCommands())
        enable(nId, false);
    return r;
}

// An id with no rule gets a default-constructed CCommandUi rather than an error.
CCommandUi CommandUi(const CCommandStateResult& result, int nId) {
    auto it = result.states.find(nId);
    return it == result.states.end() ? CCommandUi{} : it->second;
}
