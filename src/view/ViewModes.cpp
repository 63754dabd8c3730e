/*
 * Works out, without touching any window, what the view's mode commands and small commands do:
 * which command ids to show and hide, the mode flags and caption to set, brightness levels, the
 * channels for a Force(Sum) and for a remote-log download, confirmation texts and the Bluetooth LE
 * block size. The Graph command takes two calls: GraphCommandStep picks a branch from the current
 * flags, then GraphCommandButtons and ApplyGraphCommand both take that branch. The step must be
 * picked before ApplyGraphCommand runs, because that call changes bGraphMode and so would change
 * the branch. The Meter command pairs MeterCommandButtons with ApplyMeterCommand in the same way.
 * Each function returns a plan or edits only the flags it is given; the caller applies the result.
 */
#include "view/ViewModes.h"

#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"
#include "view/CommandIds.h"

#include <algorithm>

namespace ViewModes {

namespace {
// The captions that the Apply functions copy into flags.strModeCaption.
const QString CAPTION_GRAPH = UiText::ModeGraph;
const QString CAPTION_GRAPH_CAPTURING = UiText::ModeGraphCapturing;
const QString CAPTION_METER = UiText::ModeMeter;
const QString CAPTION_TABLE = UiText::ModeTable;
const QString CAPTION_PHOTOGATE = UiText::ModePhotogate;
// Indexed by level minus one, so level 1 maps to ID_BRIGHTNESS_1 and level 5 to ID_BRIGHTNESS_5.
constexpr int BRIGHTNESS_IDS[5] = {ID_BRIGHTNESS_1, ID_BRIGHTNESS_2, ID_BRIGHTNESS_3, ID_BRIGHTNESS_4,
                                   ID_BRIGHTNESS_5};
} // namespace

// The tests run in order, so outside graph mode the result is always ENTER_GRAPH, whatever the
// other flags say. In graph mode with bPhotogateSpeed 0 and no own data plotted, the result is
// TABLE, which means a second Graph command moves from graph to table.
EGraphCommandStep GraphCommandStep(const CViewModeFlags& flags, bool bOwnDataPlotted) {
    if (!flags.bGraphMode) return GRAPHCMD_ENTER_GRAPH;
    if (flags.bPhotogateSpeed) return GRAPHCMD_PHOTOGATE;
    if (bOwnDataPlotted) return GRAPHCMD_OWN_DATA;
    return GRAPHCMD_TABLE;
}

// Each result lists the ids to show first and the ids to hide second, in that order. The own-data
// branch falls to the default case and changes no buttons.
CToolbarChange GraphCommandButtons(EGraphCommandStep eStep, bool bMicMode) {
    switch (eStep) {
    case GRAPHCMD_ENTER_GRAPH:
        // Entering graph mode shows only one of the two microphone buttons: ID_MIC_OFF while
        // bMicMode is set, otherwise ID_MIC_ON.
        return {{ID_STRETCH_GRAPH,
                 ID_ZOOM_IN,
                 ID_ZOOM_OUT,
                 ID_MOVE_GRAPH,
                 ID_MEASUREMENT,
                 ID_METER_VIEW,
                 ID_CLEAR_LOGGED_GRAPH,
                 ID_SENSORS_SELECTION,
                 ID_DURATION_SAMPLING_RATE,
                 ID_OPEN_FILE,
                 ID_TOGGLE_CHN1_VS_CHN2,
                 ID_STATISTICS,
                 ID_ZERO_SENSORS,
                 ID_EQUALIZE_SENSOR,
                 ID_OPEN_SPECIAL,
                 ID_PRINT,
                 ID_CLOSE,
                 ID_APP_ABOUT,
                 ID_SPEAKER_OFF,
                 ID_ANALYSIS_SELECTION,
                 ID_MARK_A_POINT,
                 ID_BRIGHTNESS_CONTROL,
                 ID_TOOLS_SETTINGS,
                 bMicMode ? ID_MIC_OFF : ID_MIC_ON},
                {ID_SCROLL_RIGHT, ID_SCROLL_UP, ID_SCROLL_DOWN, ID_BLACK_WHITE, ID_SHOW_COLOR, ID_SLEEP_ON,
                 ID_SLEEP_OFF}};
    // The photogate branch shows only the two vertical scroll buttons and hides nearly every other
    // command.
    case GRAPHCMD_PHOTOGATE:
        return {{ID_SCROLL_UP, ID_SCROLL_DOWN},
                {ID_SENSORS_SELECTION,
                 ID_DURATION_SAMPLING_RATE,
                 ID_STRETCH_GRAPH,
                 ID_ZOOM_IN,
                 ID_ZOOM_OUT,
                 ID_MOVE_GRAPH,
                 ID_MEASUREMENT,
                 ID_SCROLL_RIGHT,
                 ID_METER_VIEW,
                 ID_CLEAR_LOGGED_GRAPH,
                 ID_BRIGHTNESS_CONTROL,
                 ID_TOOLS_SETTINGS,
                 ID_PLAY_SOUND,
                 ID_SPEAKER_ON,
                 ID_SPEAKER_OFF,
                 ID_ANALYSIS_SELECTION,
                 ID_MARK_A_POINT,
                 ID_MIC_OFF,
                 ID_MIC_ON,
                 ID_SLEEP_ON,
                 ID_SLEEP_OFF,
                 ID_OPEN_FILE,
                 ID_TOGGLE_CHN1_VS_CHN2,
                 ID_STATISTICS,
                 ID_ZERO_SENSORS,
                 ID_EQUALIZE_SENSOR,
                 ID_OPEN_SPECIAL,
                 ID_PRINT,
                 ID_CLOSE,
                 ID_APP_ABOUT,
                 ID_BLACK_WHITE,
                 ID_SHOW_COLOR}};
    // The table branch shows scrolling and the file commands and hides the graph tools, the
    // analysis tools and the zero and equalise tools.
    case GRAPHCMD_TABLE:
        return {
            {ID_SCROLL_RIGHT, ID_SCROLL_UP, ID_SCROLL_DOWN, ID_CLEAR_LOGGED_GRAPH, ID_SLEEP_ON, ID_OPEN_FILE,
             ID_OPEN_SPECIAL, ID_PRINT, ID_CLOSE, ID_APP_ABOUT},
            {ID_STRETCH_GRAPH, ID_ZOOM_IN,      ID_ZOOM_OUT,        ID_MOVE_GRAPH,  ID_MEASUREMENT,
             ID_METER_VIEW,    ID_PLAY_SOUND,   ID_SPEAKER_ON,      ID_SPEAKER_OFF, ID_ANALYSIS_SELECTION,
             ID_MARK_A_POINT,  ID_MIC_OFF,      ID_MIC_ON,          ID_SLEEP_OFF,   ID_TOGGLE_CHN1_VS_CHN2,
             ID_STATISTICS,    ID_ZERO_SENSORS, ID_EQUALIZE_SENSOR, ID_BLACK_WHITE, ID_SHOW_COLOR}};
    default:
        return {};
    }
}

// The own-data branch and any unknown step leave the flags untouched. abModeChecked follows the
// Meter [0], Graph [1] order, so {0, 1} ticks Graph and {0, 0} ticks neither.
void ApplyGraphCommand(CViewModeFlags& flags, EGraphCommandStep eStep, bool bCapturing) {
    switch (eStep) {
    case GRAPHCMD_ENTER_GRAPH:
        // While a capture runs, the graph caption changes to its capturing form.
        flags.strModeCaption = bCapturing ? CAPTION_GRAPH_CAPTURING : CAPTION_GRAPH;
        flags.bGraphMode = 1;
        flags.bTableMode = 0;
        flags.bMeterMode = 0;
        flags.abModeChecked = {0, 1};
        break;
    // The photogate branch puts the view into table mode as well and differs from the table branch
    // only in its caption.
    case GRAPHCMD_PHOTOGATE:
        flags.strModeCaption = CAPTION_PHOTOGATE;
        flags.bGraphMode = 0;
        flags.bTableMode = 1;
        flags.bMeterMode = 0;
        flags.abModeChecked = {0, 0};
        break;
    case GRAPHCMD_TABLE:
        flags.strModeCaption = CAPTION_TABLE;
        flags.bGraphMode = 0;
        flags.bMeterMode = 0;
        flags.bTableMode = 1;
        flags.abModeChecked = {0, 0};
        break;
    default:
        break;
    }
}

// Along with the Graph button, only the colour toggle that leads away from the current display is
// shown: a colour display shows ID_BLACK_WHITE, and a black-and-white display shows ID_SHOW_COLOR.
CToolbarChange MeterCommandButtons(bool bColorDisplay) {
    return {{ID_GRAPH_VIEW, bColorDisplay ? ID_BLACK_WHITE : ID_SHOW_COLOR},
            {ID_STRETCH_GRAPH,
             ID_ZOOM_IN,
             ID_ZOOM_OUT,
             ID_MOVE_GRAPH,
             ID_MEASUREMENT,
             ID_METER_VIEW,
             ID_CLEAR_LOGGED_GRAPH,
             ID_ANALYSIS_SELECTION,
             ID_MARK_A_POINT,
             ID_MIC_OFF,
             ID_MIC_ON,
             ID_OPEN_FILE,
             ID_TOGGLE_CHN1_VS_CHN2,
             ID_STATISTICS,
             ID_ZERO_SENSORS,
             ID_EQUALIZE_SENSOR,
             ID_OPEN_SPECIAL,
             ID_PRINT,
             ID_CLOSE,
             ID_APP_ABOUT}};
}

void ApplyMeterCommand(CViewModeFlags& flags) {
    flags.strModeCaption = CAPTION_METER;
    flags.bGraphMode = 0;
    // Exactly one mode is on: the table (reachable through the menu command) goes too.
    flags.bTableMode = 0;
    flags.bMeterMode = 1;
    // Ticks Meter and unticks Graph.
    flags.abModeChecked = {1, 0};
}

// Takes channels in ascending order and stops after two. For example, with channels 1 and 3 on,
// the result is {1, 3} and the count is 2; with only channel 2 on, the result is {2, -1} and the
// count is 1. pnCount may be null.
std::array<int, 2> TableChannels(const std::array<bool, CHANNEL_COUNT>& abChannelOn, int* pnCount) {
    std::array<int, 2> an{-1, -1};
    int n = 0;
    for (int ch = 0; ch < CHANNEL_COUNT && n < 2; ++ch)
        if (abChannelOn[ch]) an[n++] = ch;
    if (pnCount) *pnCount = n;
    return an;
}

int BrightnessButton(int nLevel) {
    // Levels outside 1 to 5 are clamped, so 0 gives the level-1 button and 7 gives the level-5
    // button.
    return BRIGHTNESS_IDS[std::clamp(nLevel, 1, 5) - 1];
}

CToolbarChange BrightnessButtons(int nLevel) {
    CToolbarChange c;
    c.anShow.push_back(BrightnessButton(nLevel));
    for (int nId : BRIGHTNESS_IDS)
        if (nId != c.anShow.front()) c.anHide.push_back(nId);
    return c;
}

int NextBrightness(int nLevel) {
    // Wraps to 1 after 5 and also resets an out-of-range level to 1. For example, 3 gives 4, 5
    // gives 1 and 0 gives 1.
    return nLevel >= 5 || nLevel < 1 ? 1 : nLevel + 1;
}

CToolbarChange SleepOnButtons() {
    return {{ID_SLEEP_OFF}, {ID_SLEEP_ON}};
}

CToolbarChange SleepOffButtons() {
    return {{ID_SLEEP_ON}, {ID_SLEEP_OFF}};
}

// A channel that is on counts as a source only if its code is one of the two force codes; other
// channels that are on are skipped. The first two force channels become A and B, and the first
// channel that is off becomes the target.
CForceSumPlan PlanForceSum(const std::array<bool, CHANNEL_COUNT>& abChannelOn,
                           const std::array<int, CHANNEL_COUNT>& anSensorCode) {
    CForceSumPlan p;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (abChannelOn[ch]) {
            const bool bForce = anSensorCode[ch] == SENSOR_FORCE_A || anSensorCode[ch] == SENSOR_FORCE_B;
            if (!bForce) continue;
            if (p.nSourceA < 0)
                p.nSourceA = ch;
            else if (p.nSourceB < 0)
                p.nSourceB = ch;
        } else if (p.nTarget < 0) {
            p.nTarget = ch;
        }
    }
    // Errors are checked in order, so only the first missing piece is reported.
    if (p.nSourceA < 0)
        p.strError = Msg::NewtonNoFirstForce;
    else if (p.nSourceB < 0)
        p.strError = Msg::NewtonNoSecondForce;
    else if (p.nTarget < 0)
        p.strError = Msg::NewtonNoFreeChannel;
    return p;
}

CRemoteLogPlan PlanRemoteLogChannels(int nUnitCode, int nSubChannelMask, int nChosenSubChannel,
                                     bool bChosenNamed, int nTotalCount) {
    CRemoteLogPlan p;
    // For a weather unit, mask bits 4, 5 and 6 choose sub-channels 0, 1 and 2, and the chosen ones
    // fill view channels 0 upward with no gaps. For example, mask 0x50 (bits 4 and 6) fills
    // channel 0 from sub 0 and channel 1 from sub 2, giving a divisor of 2. With none of the three
    // bits set, the divisor is 0 and the first channel is -1.
    if (nUnitCode == SENSOR_UNIT_WEATHER) {
        int ch = 0;
        for (int nSub = 0; nSub < 3; ++nSub) {
            if (!(nSubChannelMask & (1 << (4 + nSub)))) continue;
            p.aChannel[ch] = CRemoteLogChannel{true, nSub};
            ++ch;
        }
        p.nSpecialDivisor = ch;
        p.nFirstChannel = ch > 0 ? 0 : -1;
    } else if (bChosenNamed) {
        p.aChannel[0] = CRemoteLogChannel{true, nChosenSubChannel};
        p.nSpecialDivisor = 1;
        p.nFirstChannel = 0;
    }
    // The total is split evenly with integer division, so 1001 samples over 2 channels gives 500
    // each. A divisor of 0 gives 0 samples rather than dividing by zero.
    p.nSamplesPerChannel = p.nSpecialDivisor > 0 ? nTotalCount / p.nSpecialDivisor : 0;
    return p;
}

// Maps the four template ids to a caption and a text. An unknown id returns both strings empty.
CConfirmText ConfirmDialogText(int nTemplate) {
    switch (nTemplate) {
    case IDD_DNS_OPEN:
        return {Msg::OpenFileCaption, FileMsg::OpenNotSaved};
    case IDD_DNS_EXIT:
        return {Msg::ExitCaption, Msg::ExitNotSaved};
    case IDD_DATA_ANAL_EXIT:
        return {Msg::ExitAnalysisCaption,
                Msg::ExitAnalysis};
    case IDD_DNS_SAVED:
        return {Msg::MessageCaption, Msg::DataNotSavedSave};
    default:
        return {};
    }
}

int BleSamplesPerTick(double dRate) {
    // A fifth of the rate, truncated, with a floor of 1. For example, 100 gives 20, 12 gives 2,
    // and 2 gives 1, because 0.4 truncates to 0 and is then raised to 1.
    return std::max(1, static_cast<int>(dRate * 0.2));
}

} // namespace ViewModes
