#pragma once
// The view's state that a capture file carries and that no other part of the
// program holds yet: zoom levels, the Chn1-vs-Chn2 bookkeeping, measurement
// values, differentiation, the display arrays, data analysis and regression,
// own data, photogate events, integration, and the file commands' own flags.
// CHostView inherits it, so the members keep the names the rest of the program
// knows them by and a file round-trips every section before the parts that
// act on this state exist.
#include "analysis/AnalysisState.h"
#include "platform/BasicTypes.h"

#include <QString>

#include <array>

/// A graph label's part that a file carries: visible flag and text.
struct CFileLabel {
    BYTE m_bVisible = 0;
    QString m_strText;
};


class CCaptureFileState {
public:
    static constexpr int ZOOM_LEVELS = 10;
    static constexpr int DISPLAY_POINTS = 30000;
    static constexpr int OWN_DATA_ROWS = 500;
    static constexpr int PHOTOGATE_CHANNELS = 2;

    // --- Measurement --------------------------------------------------------------
    /// The two measurement points in axis units: [0] first X, [1] second X,
    /// [2] first Y, [3] second Y.
    std::array<float, 4> m_afCursorValue{};
    /// The two box edges as X-axis values.
    std::array<float, 2> m_afBoxSelectValue{};
    /// Box values came from the loaded file.
    BYTE m_bBoxFromFile = 0;

    // --- Own data ------------------------------------------------------------------------
    std::array<std::array<double, OWN_DATA_ROWS>, CHANNEL_COUNT> m_adOwnDataValues{};

    // --- Sensor calibration ------------------------------------------------------------------
    std::array<int, 3> m_anSensCal{};

    // --- Graph or meter, stretch -------------------------------------------------------------
    /// 1 graph mode, 0 meter mode (as written into and read from a file).
    int m_nGraphMeter = 0;
    /// The stretch step a file recorded.
    int m_nFileStretchStep = 0;

    // --- The file being read, and the file commands ----------------------------------------
    /// Sample layout (1 active channels only, 2 four slots) and text width of the file.
    int m_nFileLayout = 0;
    BYTE m_bFileWideText = 0;
    /// The file had a CHNSEL section.
    BYTE m_bFileChannelSelected = 0;
    /// The .vqd reader selected the first active channel itself.
    BYTE m_bFileSelectedFirstActive = 0;
    /// Per channel: the file carries the title, and the unit, of the
    /// derivative the channel shows after the load (the sections written
    /// beside a differentiation, or the channel state a regression saved).
    std::array<BYTE, CHANNEL_COUNT> m_abFileDerivedTitle{};
    std::array<BYTE, CHANNEL_COUNT> m_abFileDerivedUnit{};
    BYTE m_bQuickSetting = 0;
    QString m_strQuickSettingFile;
    BYTE m_bQuickSettingKnown = 0;
    BYTE m_bOpenCancelled = 0;
    BYTE m_bSaveForPrinting = 0;
};

/// The document's copy of the capture settings: the channels' sensor-list
/// positions and the rate, time, device rate code and time index last applied.
struct CDocumentCaptureSettings {
    std::array<WORD, CHANNEL_COUNT> anSensorIndex{};
    int nRate = 0;
    int nSeconds = 0;
    BYTE nDeviceRateCode = 0;
    BYTE nTimeIndex = 0;
};
