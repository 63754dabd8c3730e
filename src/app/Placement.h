#pragma once
#include <QRect>

/// Where the main window goes on a screen: its work area (the screen less
/// any panel or taskbar). A screen at most 600 pixels high is used whole, so
/// that nothing of the graph is lost to a panel. When the work area is empty
/// or lies outside the screen, the whole screen is used.
QRect MainWindowPlacement(const QRect& rcScreen, const QRect& rcWorkArea);
