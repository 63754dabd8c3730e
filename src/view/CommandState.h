#pragma once
// The view's commands without a window: the whole command table (every
// command of the two toolbars, the accelerators and the menu resource) and
// the enable and check rules that decide the state of its buttons and
// actions. The main frame turns the table into QActions (command id in
// QAction::data) and applies ComputeCommandState after each state change.
#include "platform/BasicTypes.h"

#include <array>
#include <map>
#include <optional>
#include <span>

/// Where a command can come from.
enum ECommandSource : unsigned {
    CMDSRC_CAPTURE_TOOLBAR = 1u << 0,
    CMDSRC_MAIN_TOOLBAR = 1u << 1,
    CMDSRC_MENU = 1u << 2,
    CMDSRC_ACCELERATOR = 1u << 3,
    CMDSRC_NONE = 0,
};

struct CCommandInfo {
    int nId;
    /// The prompt or menu text ("&&" is one ampersand, as in menus).
    const char16_t* szText;
    unsigned uSources;
    /// The handler's name (for the command map's documentation and tests).
    const char* szHandler;
};

/// Every command of the view's command map, the frame's and the
/// application's, in the order of the command map.
std::span<const CCommandInfo> CommandTable();
/// The entry of a command, or nullptr.
const CCommandInfo* FindCommand(int nId);
/// Menu items that nothing handles (always disabled).
std::span<const int> UnhandledCommands();

/// What the enable and check rules read.
struct CCommandStateInput {
    BYTE bDataAnalysis = 0;
    BYTE bCanConvertToSound = 0;
    BYTE bCanPlaySound = 0;
    std::array<bool, CHANNEL_COUNT> abChannelOn{};
    /// Move [0], Zoom Out [1], Zoom In [2].
    std::array<BYTE, 3> abToolEnabled{};
    BYTE bSensorSelectEnabled = 0;
    int nMouseTool = 0;
    BYTE bCreateAnnotation = 0;
    BYTE bShowXYValues = 0;
    BYTE bEditAnnotation = 0;
    int nAnnotationCount = 0;
    int nChannelCombo = -1;
    BYTE bDataComparison = 0;
    BYTE bEqualizeOn = 0;
    BYTE bSeparateX = 0;
    BYTE bSeparateY = 0;
    /// The interface is connected (not m_bDisconnected).
    bool bConnected = false;
    int bXYMode = 0;
    /// Meter [0], Graph [1].
    std::array<BYTE, 2> abModeChecked{};

    bool operator==(const CCommandStateInput&) const = default;
};

struct CCommandUi {
    bool bEnabled = true;
    /// Set for the commands that carry a check mark.
    std::optional<bool> bChecked;
};

struct CCommandStateResult {
    /// The commands that have a rule; every other command is enabled.
    std::map<int, CCommandUi> states;
    /// The three tool flags after their update rules (each is cleared unless
    /// its tool is the current one); the view stores them back.
    BYTE bCreateAnnotation = 0;
    BYTE bShowXYValues = 0;
    BYTE bEditAnnotation = 0;
};

CCommandStateResult ComputeCommandState(const CCommandStateInput& in);
/// The state of one command under a result (enabled and unchecked when it has no rule).
CCommandUi CommandUi(const CCommandStateResult& result, int nId);
