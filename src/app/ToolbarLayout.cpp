/*
 * Holds the two toolbars' button tables in the order the buttons stand on the bar. They are handed
 * out as spans over static arrays that live for the whole program, so callers can keep the spans.
 * Each entry ties a command id to its tooltip, its icon base name and whether it starts hidden.
 * The icon's resource path is built from the base name when it is asked for.
 */
#include "app/ToolbarLayout.h"

#include "view/CommandIds.h"

namespace {
// Main toolbar. Some commands come in pairs with different start states, such as Speaker Off shown
// and Speaker On hidden, or Turn Mic off hidden and Turn Mic On shown. The ID_NO_COMMAND entry
// holds a blank place with no tooltip, and an empty tooltip means the button has none.
const CToolbarButton kMainButtons[] = {
    {ID_SAVE_FILE, u"Save File", "save", false},
    {ID_OPEN_FILE, u"Open File", "open", false},
    {ID_SPEAKER_OFF, u"Speaker Off", "speaker_off", false},
    {ID_SPEAKER_ON, u"Speaker On", "speaker_on", true},
    {ID_BRIGHTNESS_CONTROL, u"Brightness Control", "brightness", false},
    {ID_TOOLS_SETTINGS, u"Settings", "settings", false},
    {ID_TOGGLE_CHN1_VS_CHN2, u"Ch1 vs Ch2", "ch1_vs_ch2", false},
    {ID_MARK_A_POINT, u"Mark a Point", "mark_point", false},
    {ID_STATISTICS, u"Statistics", "statistics", false},
    {ID_ANALYSIS_SELECTION, u"Analysis Selection", "analysis", false},
    {ID_ZERO_SENSORS, u"Zero Sensors", "zero", false},
    {ID_EQUALIZE_SENSOR, u"Equaliize Sensors", "equalize", false},
    {ID_NO_COMMAND, u"", "blank", false},
    {ID_BLACK_WHITE, u"Black & White", "black_white", true},
    {ID_SHOW_COLOR, u"Show Color", "show_color", true},
    {ID_SLEEP_ON, u"Sleep On", "sleep_on", true},
    {ID_SLEEP_OFF, u"Sleep Off", "sleep_off", true},
    {ID_PLAY_SOUND, u"Sound Play", "sound_play", true},
    {ID_PAUSE_SOUND, u"Sound Pause", "sound_pause", true},
    {ID_OPEN_SPECIAL, u"Open Special", "open_special", false},
    {ID_MIC_OFF, u"Turn Mic off", "mic_off", true},
    {ID_MIC_ON, u"Turn Mic On", "mic_on", false},
    {ID_PRINT, u"Print", "print", false},
    {ID_CLOSE, u"Close", "close", false},
    {ID_APP_ABOUT, u"About", "about", false},
    {ID_SELECT_BLUETOOTH_DEVICE, u"", "bluetooth", false},
};

// Capture toolbar. The five brightness buttons have no tooltip and start hidden, like the three
// scroll buttons at the end.
const CToolbarButton kCaptureButtons[] = {
    {ID_START_CAPTURE, u"Start/Stop Data Capture", "start_stop", false},
    {ID_SENSORS_SELECTION, u"Sensors Selection", "sensors", false},
    {ID_DURATION_SAMPLING_RATE, u"Duration/Sampling Rate", "duration", false},
    {ID_STRETCH_GRAPH, u"Stretch", "stretch", false},
    {ID_ZOOM_IN, u"Zoom In", "zoom_in", false},
    {ID_ZOOM_OUT, u"Zoom Out", "zoom_out", false},
    {ID_MOVE_GRAPH, u"Move", "move", false},
    {ID_MEASUREMENT, u" 2 points /Box Select", "measure", false},
    {ID_METER_VIEW, u"Meter View", "meter", false},
    {ID_GRAPH_VIEW, u"Graph View", "graph", false},
    {ID_CLEAR_LOGGED_GRAPH, u"Clear", "clear", false},
    {ID_BRIGHTNESS_1, u"", "brightness_1", true},
    {ID_BRIGHTNESS_2, u"", "brightness_2", true},
    {ID_BRIGHTNESS_3, u"", "brightness_3", true},
    {ID_BRIGHTNESS_4, u"", "brightness_4", true},
    {ID_BRIGHTNESS_5, u"", "brightness_5", true},
    {ID_SCROLL_RIGHT, u"Scroll Right", "scroll_right", true},
    {ID_SCROLL_UP, u"Scroll Up", "scroll_up", true},
    {ID_SCROLL_DOWN, u"Scroll Down", "scroll_down", true},
};
} // namespace

// The arrays have static storage, so the returned span stays valid for as long as the program
// runs.
std::span<const CToolbarButton> MainToolbarButtons() {
    return kMainButtons;
}
std::span<const CToolbarButton> CaptureToolbarButtons() {
    return kCaptureButtons;
}

// An icon base name "save" gives ":/icons/save.svg". szIcon is read as Latin-1 bytes.
QString ToolbarIconPath(const CToolbarButton& button) {
    return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(button.szIcon));
}
