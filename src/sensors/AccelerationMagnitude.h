#pragma once
// The 3-axis magnitude: the length of the acceleration vector of the 3-axis
// accelerometer at one sample, from the converted values of channels 1 to 3.
// The screen-point builder draws it on channel 4 (code 681), the value table
// and the text export show it; this is the one place the computation lives.
// Header only: it needs no store and no view, just the axis choice and a way
// to read an axis's value.
#include "platform/BasicTypes.h"

#include <array>
#include <cmath>

/// The square root of the sum of the squares of the chosen axes' values
/// (0 when no axis is chosen). fnValue(axis) gives the converted value of
/// channel axis + 1 at the sample; it is called for chosen axes only.
template <class FValue>
double GetAccelerationMagnitude(const std::array<BYTE, CHANNEL_COUNT>& abChoice, FValue&& fnValue) {
    double dSum = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        if (!abChoice[axis]) continue;
        const double v = fnValue(axis);
        dSum += v * v;
    }
    return std::sqrt(dSum);
}
