#pragma once
// Sensor codes that the program treats specially, the formula kinds of the
// conversion, and small look-ups over those codes. Every other code is a
// catalogue sensor converted by its calibration record.
#include "platform/BasicTypes.h"

/// The sensor-definition set loaded at start-up (folder uvf54).
constexpr int UVF_FOLDER_DEFAULT = 54;

/// Device group (0-based) of the built-in wireless sensors and unit channels.
constexpr int SENSOR_GROUP_WIRELESS = 11;

enum ESensorCode : int {
    SENSOR_NONE = 0,
    SENSOR_LOWPASS_FILTERED = 53,
    SENSOR_ROTARY_ANGLE = 80,
    SENSOR_ROTARY_DISTANCE = 81,
    SENSOR_PHOTOGATE = 83,
    SENSOR_ROTARY_ANGLE_2 = 87,
    SENSOR_ROTARY_DISTANCE_2 = 88,
    SENSOR_FORCE_A = 93,
    SENSOR_FORCE_B = 94,
    SENSOR_DROP_COUNTER = 100,
    SENSOR_EDGE_DISTANCE = 573,
    SENSOR_WEATHER_TEMPERATURE = 577,
    SENSOR_WEATHER_HUMIDITY = 587,
    SENSOR_WEATHER = 592,
    SENSOR_EDGE_RATE = 606,
    SENSOR_BEAT_RATE = 607,
    SENSOR_ACCEL_X = 610,
    SENSOR_ACCEL_Y = 611,
    SENSOR_ACCEL_Z = 612,
    SENSOR_EXPONENTIAL_FIRST = 618,
    SENSOR_EXPONENTIAL_LAST = 621,
    SENSOR_SOUND_CARD = 640,
    SENSOR_STETHOSCOPE = 644,
    SENSOR_USER_CHANNEL = 650,
    SENSOR_USER_CHANNEL_LAST = 653, // own channels are 650 + their index; 654 is the first derivative
    SENSOR_FIRST_DERIVATIVE = 654,
    SENSOR_SECOND_DERIVATIVE = 655,
    SENSOR_REGRESSION_LINE = 656,
    SENSOR_RANDOM_PULSE = 657,
    SENSOR_PULSE_TRAIN = 658,
    SENSOR_EDGE_VELOCITY = 659,
    SENSOR_INTERNAL_TEMPERATURE = 660,
    SENSOR_AREA = 669,
    SENSOR_ANGULAR_VELOCITY = 671,
    SENSOR_LINEAR_VELOCITY = 672,
    SENSOR_3AXIS_MAGNITUDE = 681,
    SENSOR_EDGE_VELOCITY_2 = 684,
    SENSOR_FREQUENCY = 994,
    // Built-in wireless sensors (first and last code of each family).
    SENSOR_WIRELESS_CART_FIRST = 1001,
    SENSOR_WIRELESS_CART_LAST = 1004,
    SENSOR_WIRELESS_PHOTOGATE_FIRST = 1005,
    SENSOR_WIRELESS_PHOTOGATE_LAST = 1006,
    SENSOR_WIRELESS_MOTION_FIRST = 1008,
    SENSOR_WIRELESS_MOTION_LAST = 1017,
    SENSOR_WIRELESS_WEATHER_FIRST = 1022,
    SENSOR_WIRELESS_WEATHER_LAST = 1024,
    SENSOR_WIRELESS_MAGNETIC_FIRST = 1033,
    SENSOR_WIRELESS_MAGNETIC_LAST = 1038,
    // Multi-channel units reported in place of a sensor.
    SENSOR_UNIT_CART = 5000,
    SENSOR_UNIT_PHOTOGATE = 5001,
    SENSOR_UNIT_MOTION = 5003,
    SENSOR_UNIT_WEATHER = 5005,
    SENSOR_UNIT_MAGNETIC = 5008,
};

/// Which formula a channel's conversion uses (m_anFormulaKind).
enum EFormulaKind : int {
    FORMULA_LINEAR = 0,
    FORMULA_RANGE_SCALED = 1,
    FORMULA_RAW_LINEAR = 2,
    FORMULA_RAW_ROTARY = 3,
    FORMULA_POLYNOMIAL = 4,
    FORMULA_EXPONENTIAL = 5,
    FORMULA_LOGARITHMIC = 6,
};

/// Calibration types of a calibration record.
enum ECalibrationType : int {
    CALIBRATION_POLYNOMIAL = 1,
    CALIBRATION_EXPONENTIAL = 2,
    CALIBRATION_LOGARITHMIC = 3,
};

/// A channel showing an analysis's result (the derivatives, the fitted
/// line, the area, the rotary speeds, the frequency) rather than a sensor
/// the device measures.
constexpr bool IsAnalysisResultCode(int nCode) {
    switch (nCode) {
    case SENSOR_FIRST_DERIVATIVE:
    case SENSOR_SECOND_DERIVATIVE:
    case SENSOR_REGRESSION_LINE:
    case SENSOR_AREA:
    case SENSOR_ANGULAR_VELOCITY:
    case SENSOR_LINEAR_VELOCITY:
    case SENSOR_FREQUENCY:
        return true;
    default:
        return false;
    }
}

/// One of the cart's quantities (Force, Acceleration, Distance, Velocity).
constexpr bool IsCartQuantityCode(int nCode) {
    return nCode >= SENSOR_WIRELESS_CART_FIRST && nCode <= SENSOR_WIRELESS_CART_LAST;
}

/// A code of one of the built-in wireless sensor families.
constexpr bool IsWirelessSensorCode(int nCode) {
    return (nCode >= SENSOR_WIRELESS_CART_FIRST && nCode <= SENSOR_WIRELESS_PHOTOGATE_LAST) ||
           (nCode >= SENSOR_WIRELESS_MOTION_FIRST && nCode <= SENSOR_WIRELESS_MOTION_LAST) ||
           (nCode >= SENSOR_WIRELESS_WEATHER_FIRST && nCode <= SENSOR_WIRELESS_WEATHER_LAST) ||
           (nCode >= SENSOR_WIRELESS_MAGNETIC_FIRST && nCode <= SENSOR_WIRELESS_MAGNETIC_LAST);
}

/// Codes that device editions 2 and 3 convert by scaling the count over the
/// sensor's range instead of by the calibration record.
constexpr bool IsRangeScaledCode(int nCode) {
    switch (nCode) {
    case 54:
    case 60:
    case 63:
    case 165:
    case 308:
    case 323:
    case 326:
    case 577:
    case 579:
    case 580:
    case 581:
    case 587:
    case 599:
    case 604:
    case 624:
        return true;
    default:
        return false;
    }
}

/// Codes whose store holds the value itself (edge distance and velocities).
constexpr bool IsEdgeValueCode(int nCode) {
    return nCode == SENSOR_EDGE_DISTANCE || nCode == SENSOR_EDGE_VELOCITY || nCode == SENSOR_EDGE_VELOCITY_2;
}

/// Device editions that convert the range-scaled codes by their range.
constexpr bool IsRangeScalingEdition(int nDeviceType) {
    return nDeviceType == 2 || nDeviceType == 3;
}

/// The per-channel "applied sensor id" byte (m_abChannelRange) holds ids 0 to
/// 255 only. Returns false (and leaves bOut alone) for an id that does not
/// fit, so that a larger id can never wrap into another sensor's id.
constexpr bool ToChannelRangeByte(int nId, BYTE& bOut) {
    if (nId < 0 || nId > 255) return false;
    bOut = static_cast<BYTE>(nId);
    return true;
}
