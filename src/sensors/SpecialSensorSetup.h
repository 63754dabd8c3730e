#pragma once
// The choices of the special sensors' set-up dialogs, without the widgets:
// which boxes of the accelerometer set-up may be used, whether the reported
// sensors are the voltage/current pair, and the channels of the weather
// sensors. The dialogs in sensors/ui show these states.
#include "platform/BasicTypes.h"

#include <array>

// --- 3-axis accelerometer ------------------------------------------------------

/// The accelerometer set-up's boxes: X, Y, Z and Magnitude, in that order.
enum E3AxisBox : int { AXIS_BOX_X = 0, AXIS_BOX_Y = 1, AXIS_BOX_Z = 2, AXIS_BOX_MAGNITUDE = 3 };

struct C3AxisDialogState {
    std::array<bool, 4> abChecked{};
    bool bMagnitudeEnabled = true;
    bool bOkEnabled = true;
};

/// The boxes after a click (or at start): without any of X, Y and Z the
/// magnitude has nothing to measure, so it is unchecked and disabled and the
/// choice cannot be confirmed; with one of them both are enabled.
C3AxisDialogState ThreeAxisDialogState(const std::array<bool, 4>& abChecked);

// --- Voltage/current sensor pair ---------------------------------------------------

/// Catalogue codes of the voltage and current sensors that form the pair.
constexpr int SENSOR_VI_VOLTAGE = 61;
constexpr int SENSOR_VI_CURRENT = 62;

/// The reported sensors are the voltage/current pair: the pair's voltage
/// sensor on channel 1 and its current sensor on channel 2 (the codes the
/// catalogue gives the reported group and id of each channel).
bool IsViSensorPair(int nCodeChannel1, int nCodeChannel2);
