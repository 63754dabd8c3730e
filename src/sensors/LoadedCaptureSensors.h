#pragma once
// A capture loaded from a file stays on screen, whole, until the user
// replaces it (Start, Clear, another Open, Sensors Selection). The interface
// keeps reporting its plugged-in sensors meanwhile, and they differ from the
// file's: the file's channels would be renamed and its samples cleared by the
// defaults of sensors that were there all along. So while a loaded capture is
// shown, the interface's replies are only noted; the plugged-in sensors apply
// at the next capture start (which identifies them afresh). A sensor plugged
// in or swapped after the load is identified as usual.
#include "sensors/SensorIdentification.h"

#include <array>

class CLoadedCaptureSensors {
public:
    /// A capture was loaded from a file: the next reply is noted, not applied.
    void OnCaptureLoaded();
    /// The capture on screen was replaced or cleared: replies apply as usual.
    void OnCaptureReplaced();
    bool IsLoadedCaptureShown() const { return m_bShown; }

    /// Whether a reply of the interface (identification key 0) is kept away
    /// from the identification. The first reply after the load and every
    /// reply naming the same sensors are noted and kept away; a reply in
    /// which a channel names another sensor than the one noted goes on to
    /// the identification. A channel that reports nothing (0) is not such a
    /// change, as for every reply of the interface.
    bool KeepsReply(const CSensorReport& report);

private:
    bool m_bShown = false;
    bool m_bNoted = false;
    std::array<int, CHANNEL_COUNT> m_anNotedId{};
};
