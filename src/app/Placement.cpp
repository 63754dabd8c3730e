/*
 * Uses the whole screen when it is small or the work area misses it, otherwise the work area
 * clipped to the screen.
 */
#include "app/Placement.h"

QRect MainWindowPlacement(const QRect& rcScreen, const QRect& rcWorkArea) {
    constexpr int SMALL_SCREEN_HEIGHT = 600;
    if (rcScreen.height() <= SMALL_SCREEN_HEIGHT) return rcScreen;
    const QRect rcWork = rcWorkArea.intersected(rcScreen);
    if (rcWork.isEmpty()) return rcScreen;
    return rcWork;
}
