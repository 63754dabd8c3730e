/*
 * Tick alternates Down and Blink while the link is down or hold ticks remain, then reports
 * Restored once before returning to Up.
 */
#include "acquisition/LinkLamp.h"

ELinkLamp CLinkLamp::Tick(bool bDown, bool bEndedCapture, BYTE& bBlink) {
    if (bEndedCapture) {
        // The sign starts red, whatever the blink phase was.
        m_nHoldTicks = LOST_LINK_TICKS;
        bBlink = 0;
    }
    if (bDown || m_nHoldTicks > 0) {
        const ELinkLamp eLamp = bBlink ? ELinkLamp::Blink : ELinkLamp::Down;
        bBlink = bBlink ? 0 : 1;
        // With LOST_LINK_TICKS 2 and the phase reset to 0, a capture-ending tick shows Down, the
        // next shows Blink, and the one after that shows Restored.
        if (m_nHoldTicks > 0) --m_nHoldTicks;
        m_bShownDown = true;
        return eLamp;
    }
    if (m_bShownDown) {
        m_bShownDown = false;
        return ELinkLamp::Restored;
    }
    return ELinkLamp::Up;
}

bool CLinkLamp::OnCaptureStarted() {
    if (m_nHoldTicks == 0) return false;
    m_nHoldTicks = 0;
    m_bShownDown = false;
    return true;
}
