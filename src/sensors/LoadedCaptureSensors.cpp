/*
 * Tracks whether a loaded capture is shown and which sensor each channel last reported.
 */
#include "sensors/LoadedCaptureSensors.h"

void CLoadedCaptureSensors::OnCaptureLoaded() {
    m_bShown = true;
    m_bNoted = false;
    m_anNotedId.fill(0);
}

void CLoadedCaptureSensors::OnCaptureReplaced() {
    m_bShown = false;
    m_bNoted = false;
}

bool CLoadedCaptureSensors::KeepsReply(const CSensorReport& report) {
    if (!m_bShown) return false;
    bool bPluggedAfterLoad = false;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const int nId = report.anId[ch];
        if (nId == 0) continue; // unplugged: the sensor noted stays the channel's
        // Each nonzero ID is recorded even after a change is found, so later replies compare
        // against it.
        if (m_bNoted && nId != m_anNotedId[ch]) bPluggedAfterLoad = true;
        m_anNotedId[ch] = nId;
    }
    m_bNoted = true;
    return !bPluggedAfterLoad;
}
