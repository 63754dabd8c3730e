#pragma once
#include <bit>
#include <cstdint>
// The one way a computed value becomes a stored count: the integer part
// (toward zero), saturated to the count range the caller names. NaN has a
// defined result (the lower end), so no computed value can wrap or become
// undefined on its way into the sample store.

/// Integer part of v, saturated to [nMin, nMax]; NaN gives nMin.
constexpr int SaturateToCount(double v, int nMin, int nMax) {
    if (!(v == v)) return nMin; // NaN
    if (v <= static_cast<double>(nMin)) return nMin;
    if (v >= static_cast<double>(nMax)) return nMax;
    return static_cast<int>(v); // truncation toward zero
}

/// SaturateToCount(v, 0, nMax) written as two selections, which long loops
/// can work out several values at a time: the same count for every v.
inline int SaturateToUnsignedCount(double v, int nMax) {
    const double dMax = nMax;
    v = v > 0.0 ? v : 0.0; // NaN becomes 0 here, as does everything at or below 0
    v = v < dMax ? v : dMax;
    return static_cast<int>(v);
}

/// Count ranges used by the analyses.
constexpr int COUNT_12BIT_MAX = 4095;
constexpr int COUNT_16BIT_MAX = 65535;

/// A stored raw sample read as an unsigned 16-bit count.
constexpr int RawCount16(double dSample) {
    return SaturateToCount(dSample, 0, COUNT_16BIT_MAX);
}

/// A stored sample that is a whole count in 0..65535 (as a count table looks
/// it up; -0.0 counts as 0), else -1 (fractions, negative values, larger
/// values, infinities, NaN). Adding 2^52 puts a whole count into the low bits
/// of the sum exactly and rounds any fraction away, so one addition, one
/// subtraction and two compares tell it without a branch per case.
inline int WholeCount16(double dSample) {
    constexpr double TWO_52 = 4503599627370496.0;
    const double t = dSample + TWO_52;
    const std::uint64_t n = std::bit_cast<std::uint64_t>(t) - std::bit_cast<std::uint64_t>(TWO_52);
    return n < 65536u && t - TWO_52 == dSample ? static_cast<int>(n) : -1;
}
