#pragma once
// The view's display modes and the small view commands, without a window:
// which toolbar buttons each mode shows and hides, the mode captions, the
// brightness buttons, the Force(Sum) channel, the remote-log channel set-up
// and the texts of the four yes/no confirmations. The view's handlers
// (HostViewCommands.cpp) apply the results.
#include "platform/BasicTypes.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

/// Buttons to show and to hide, by command id, in the order they are applied.
struct CToolbarChange {
    std::vector<int> anShow;
    std::vector<int> anHide;
};

/// The display-mode flags the mode commands change.
struct CViewModeFlags {
    int bGraphMode = 1;
    int bMeterMode = 0;
    int bTableMode = 0;
    BYTE bPhotogateSpeed = 0;
    QString strModeCaption;
    /// Meter [0], Graph [1].
    std::array<BYTE, 2> abModeChecked{};
};

/// Which branch the Graph command takes.
enum EGraphCommandStep : int {
    GRAPHCMD_ENTER_GRAPH = 1,
    GRAPHCMD_PHOTOGATE = 2,
    GRAPHCMD_OWN_DATA = 3,
    GRAPHCMD_TABLE = 4,
};

namespace ViewModes {

EGraphCommandStep GraphCommandStep(const CViewModeFlags& flags, bool bOwnDataPlotted);
/// The buttons of a Graph command branch (none for the own-data branch).
CToolbarChange GraphCommandButtons(EGraphCommandStep eStep, bool bMicMode);
/// Applies a Graph command branch to the flags (the own-data branch changes nothing).
void ApplyGraphCommand(CViewModeFlags& flags, EGraphCommandStep eStep, bool bCapturing);
/// The Meter command: buttons by colour (true) or black-and-white display.
CToolbarChange MeterCommandButtons(bool bColorDisplay);
void ApplyMeterCommand(CViewModeFlags& flags);
/// The table's channels: the first two active ones, -1 where there is none.
std::array<int, 2> TableChannels(const std::array<bool, CHANNEL_COUNT>& abChannelOn, int* pnCount);

/// The brightness button of a level (1-5).
int BrightnessButton(int nLevel);
/// Brightness Control: show the current level's button, hide the other four.
CToolbarChange BrightnessButtons(int nLevel);
/// The level after a press: 1 .. 5, then 1 again.
int NextBrightness(int nLevel);

CToolbarChange SleepOnButtons();
CToolbarChange SleepOffButtons();

// --- Force(Sum) -------------------------------------------------------------------
struct CForceSumPlan {
    /// Empty when the channel can be made; else the message, and nothing changes.
    QString strError;
    int nSourceA = -1;
    int nSourceB = -1;
    int nTarget = -1;
};
/// Finds the two force sensors (codes 93 and 94) and a free channel.
CForceSumPlan PlanForceSum(const std::array<bool, CHANNEL_COUNT>& abChannelOn,
                           const std::array<int, CHANNEL_COUNT>& anSensorCode);

// --- Remote-log download ----------------------------------------------------------
struct CRemoteLogChannel {
    bool bFilled = false;
    /// The unit's sub-channel that fills it.
    int nSubChannel = 0;
};
struct CRemoteLogPlan {
    std::array<CRemoteLogChannel, CHANNEL_COUNT> aChannel{};
    /// The number of filled channels (m_nSpecialDivisor); 0 refuses the download.
    int nSpecialDivisor = 0;
    /// The first filled channel (selected afterwards).
    int nFirstChannel = -1;
    /// Samples each channel expects (the dialog's total / divisor).
    int nSamplesPerChannel = 0;
};
/// Which view channels a download fills: a weather unit's sub-channels 0-2 by
/// the bits 4, 5 and 6 of the mask, in order; any other unit channel 1 from
/// the chosen measurement, when the unit names one there (bChosenNamed).
CRemoteLogPlan PlanRemoteLogChannels(int nUnitCode, int nSubChannelMask, int nChosenSubChannel,
                                     bool bChosenNamed, int nTotalCount);

// --- Confirmations ----------------------------------------------------------------
enum EConfirmDialog : int {
    IDD_DNS_OPEN = 417,
    IDD_DNS_EXIT = 418,
    IDD_DATA_ANAL_EXIT = 419,
    IDD_DNS_SAVED = 420,
};
struct CConfirmText {
    QString strCaption;
    QString strText;
};
/// Caption and text of a confirmation (empty for an unknown template).
CConfirmText ConfirmDialogText(int nTemplate);

// --- Duration / Sampling Rate -----------------------------------------------------
/// Samples per block of the Bluetooth LE rates: a fifth of a second, at least 1.
int BleSamplesPerTick(double dRate);

} // namespace ViewModes
