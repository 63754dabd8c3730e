#pragma once
// The link lamp as the link watchdog drives it, once a tick: up while the
// interface is reachable; blinking, red and white in turn, while it is not.
//
// A lost link that ends a capture shows the lost link for one whole blink
// cycle (red for a tick, then white for a tick), even when the interface is
// back by the time the watchdog looks: an interface unplugged and plugged in
// again within a second would otherwise stop the capture without any sign
// of why.
#include "platform/BasicTypes.h"

/// What the lamp shows after a tick.
enum class ELinkLamp {
    Up,       ///< the link's own colour (as before)
    Restored, ///< the link's own colour again after the lost-link colours
    Down,     ///< red: no link
    Blink,    ///< white: no link, the other half of the blink
};

class CLinkLamp {
public:
    /// Ticks the lost-link colours show after a lost link ended a capture.
    static constexpr int LOST_LINK_TICKS = 2;

    /// One watchdog tick. bDown: no interface is reachable now; bEndedCapture:
    /// a lost link ended a capture in this tick. bBlink is the view's blink
    /// phase (m_bLinkBlink: 1 shows white next), toggled with every blink.
    ELinkLamp Tick(bool bDown, bool bEndedCapture, BYTE& bBlink);
    /// A capture has started: the link is there, the lost-link sign of an
    /// ended capture is over. Returns whether that sign was showing (the lamp
    /// then takes the link's own colour at once).
    bool OnCaptureStarted();
    /// Whether the lost-link sign of an ended capture is still to be shown.
    bool IsHolding() const { return m_nHoldTicks > 0; }

private:
    int m_nHoldTicks = 0;
    bool m_bShownDown = false;
};
