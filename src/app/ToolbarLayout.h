#pragma once
// The buttons of the two toolbars, in the order they stand on the bar, with
// their tooltip texts, icons and whether they start hidden.
#include <QString>

#include <span>

struct CToolbarButton {
    int nCommandId;
    /// The tooltip; empty for buttons that have none.
    const char16_t* szTooltip;
    /// The icon's base name under :/icons.
    const char* szIcon;
    bool bHiddenAtStart;
};

/// The main toolbar (resource 185).
std::span<const CToolbarButton> MainToolbarButtons();
/// The capture toolbar (resource 406).
std::span<const CToolbarButton> CaptureToolbarButtons();

/// The resource path of a button's icon.
QString ToolbarIconPath(const CToolbarButton& button);
