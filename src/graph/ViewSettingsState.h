#pragma once
// The view's own state that needs no window: display modes and command
// state, the mouse-tool and measurement flags, axis ranges, colours, the
// file and status texts, and the simple settings of the sound, drop-counter,
// photogate and own-data tools. CHostView inherits it, so the members keep the
// names the rest of the program knows them by.
//
// Only plain values live here. Objects that belong to a later piece of the
// program (meters, graph labels, dialogs, Bluetooth objects, sound buffers)
// are owned by that piece.
#include "graph/GraphToolState.h"
#include "platform/BasicTypes.h"
#include "resources/StringTable.h"

#include <QString>

#include <array>

/// The display mode the view found at construction, kept so that teardown
/// can put it back if the program ever changed it.
struct CDisplayMode {
    int nWidth = 0;
    int nHeight = 0;
    int nFrequency = 0;
};

/// The tools' state is part of the view settings: painting and the
/// screen points read it through them.
class CViewSettingsState : public CGraphToolState {
public:
    // --- Display modes and command state ------------------------------------
    int m_bGraphMode = 1;
    int m_bMeterMode = 0;
    int m_bTableMode = 0;
    BYTE m_bPhotogateSpeed = 0;
    QString m_strModeCaption = UiText::ModeGraph;
    /// Check marks of Meter [0] and Graph [1].
    std::array<BYTE, 2> m_abModeChecked{};
    int m_bXYMode = 0;
    std::array<int, 2> m_anTableChannel{};
    int m_nTableChannelCount = 0;
    int m_nTableFirstRow = 0;
    int m_nTableRowHeight = 38;
    int m_nBrightness = 1;
    /// Enable states of Move [0], Zoom Out [1] and Zoom In [2].
    std::array<BYTE, 3> m_abToolEnabled{};
    BYTE m_bSensorSelectEnabled = 0;
    BYTE m_bCanConvertToSound = 0;
    BYTE m_bCanPlaySound = 0;
    BYTE m_bRedrawAll = 1;

    // The mouse tools, the measurement, the box selection, the annotations,
    // the zoom level and the tool check flags are in CGraphToolState.
    BYTE m_bRegressionFromFile = 0;

    // --- Axis ranges and zoom -------------------------------------------------
    std::array<double, CHANNEL_COUNT> m_adXMin{};
    std::array<double, CHANNEL_COUNT> m_adXMax{};
    std::array<double, CHANNEL_COUNT> m_adYMin{};
    std::array<double, CHANNEL_COUNT> m_adYMax{};
    BYTE m_bSeparateX = 0;
    BYTE m_bSeparateY = 1;
    BYTE m_bDataComparison = 1;

    // --- Colours ----------------------------------------------------------------
    std::array<COLORREF, CHANNEL_COUNT> m_clrChannel{RGB(0, 180, 0), RGB(180, 0, 0), RGB(0, 0, 180),
                                                     RGB(0, 180, 180)};
    COLORREF m_clrGrid = RGB(220, 220, 255);
    int m_nLineWidth = 1;
    COLORREF m_clrBackground = RGB(255, 255, 255);
    COLORREF m_clrAxis = RGB(192, 192, 255);
    COLORREF m_clrFill = RGB(255, 255, 255);
    std::array<BYTE, 2> m_bShowGrid{1, 1};
    /// Colour display (as opposed to black and white).
    BYTE m_bMeterColor = 0;
    BYTE m_bThickLines = 0;
    BYTE m_bMedianOn = 0;

    // The analysis state (data-analysis mode, the differentiation counter and
    // flags, the regression and the area) is CAnalysisState's; painting and the
    // screen points read what they need of it through IGraphOwner.

    // --- Special sensors, drop counter, photogate -------------------------------
    BYTE m_bViDialogPending = 1;
    BYTE m_bPhotogateFirstDip = 1;
    BYTE m_bPhotogateDipHigh = 1;
    float m_fPhotogateWidth = 20.0f;

    // --- Own data -----------------------------------------------------------------
    BYTE m_bOwnDataShowMarkers = 1;
    BYTE m_bOwnDataConnect = 1;

    // --- Files, printing and status ---------------------------------------------
    QString m_strCurrentFile;
    QString m_strFileName;
    /// The current open request came from the command line or a drop: open
    /// m_strCurrentFile without a file dialog.
    BYTE m_bOpenFromCommandLine = 0;
    QString m_strDataFolder;
    QString m_strProgramVersion = QStringLiteral("0709001");
    QString m_strFileVersion = QStringLiteral("0705001");
    BYTE m_bFileAnnotations = 0;
    std::array<QString, 4> m_strFileAnnotation;
    std::array<int, 4> m_anFileAnnotationPos{};
    std::array<int, 4> m_anFileAnnotationValue{};
    BYTE m_bPrintInfo = 0;
    /// Page texts: [0] class, [1] name, [2] comments, [3] title.
    std::array<QString, 4> m_strPrintInfo;
    /// The page-header dialog's options: the printed axes add a dotted minor
    /// grid; the page is drawn in black, greys and line widths.
    int m_bPrintShowGrid = 0;
    int m_bPrintBlackWhite = 0;
    /// One line drawn under the X axis (the loaded file's name, for example).
    QString m_strStatusText;

    // --- Sound and microphone -----------------------------------------------------
    std::array<int, 6> m_anSoundSettings{100, 0, 0, 0, 0, 0};
    int m_nSoundUserFreq = 1000;
    int m_nSoundFreqIndex = 8;
    int m_nSoundFrequency = 0;
    QString m_strSoundMode;
    BYTE m_bGeneratorOn = 0;
    double m_dPlayRate = 50.0;
    BYTE m_bPlaying = 0;
    /// The play cursor's column in the plot (timer 11 moves it).
    int m_nPlayCursorX = 0;
    BYTE m_bMicMode = 0;

    // --- Bluetooth selection --------------------------------------------------------
    int m_nBtSelected = -1;

    // --- Display settings ------------------------------------------------------------
    CDisplayMode m_devMode;
    /// Set only by code that actually changed the display mode.
    BYTE m_bDisplayChanged = 0;
};
