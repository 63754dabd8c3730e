#pragma once
// The one conversion from raw counts to physical values. Callers pass the
// channel (0-3) and the count as volts (count x 5 / 4096); the conversion
// works on those volts or on the count computed back from them. It reads the
// channel state only, allocates nothing and runs per sample on the reader
// thread; the view's ConvertVoltsToValue(ch, volts) forwards here.
#include "acquisition/CaptureState.h"
#include "sensors/SensorChannelState.h"

/// The full conversion: wireless families, the specially treated codes, the
/// calibration, then clamp, zero, equalise, sum sign and inversion.
double ConvertVoltsToValue(const CCaptureState& state, const CSensorChannelState& sensors, int ch,
                           double volts);

/// The calibration alone (no wireless or unit variants), clamped to the
/// channel range; used while a capture file is loaded.
double ConvertByCalibration(const CCaptureState& state, const CSensorChannelState& sensors, int ch,
                            double volts);

/// Records in state.m_anFormulaKind[ch] which formula the channel uses at volts.
void UpdateChannelFormulaKind(CCaptureState& state, const CSensorChannelState& sensors, int ch, double volts);
