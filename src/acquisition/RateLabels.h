#pragma once
// The rate and time list positions of a loaded capture: from a file's rate
// code and duration to the device rate code and the capture-time position.
#include "acquisition/CaptureState.h"

/// The capture-time text of a duration ("1 Sec", "5 Secs", "1 Min", "2 Mins",
/// "1 Hour", "2 Hours", else "%d Day" with the whole hours).
QString DurationLabel(int nSeconds);

/// Sets m_nDeviceRateCode from the rate code (60000 .. 60002 the slow codes,
/// else the rate text with that leading number) and m_nTimeIndex from the
/// duration's text; what has no match stays as it was.
void SetRateCodeAndTimeLabel(CCaptureState& state, int nRateCode, int nSeconds);
