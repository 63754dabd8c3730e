/*
 * Converts one channel's sample, passed as volts, into a physical value. ConvertVoltsToValue
 * checks the built-in wireless families first, then the codes with fixed formulas, and then either
 * range scaling or the calibration record through ByCalibration. It ends by clamping and applying
 * the zero, equalise, sum sign and inversion. ConvertByCalibration takes only the calibration
 * path, with the variants off, and clamps the result. UpdateChannelFormulaKind makes the same
 * branch choices as the calibration path and records which formula applies.
 */
#include "sensors/SensorConversion.h"

#include "sensors/SensorCodes.h"

#include <cmath>

namespace {

// Multiplying volts by this recovers the count: for example, 2.5 V gives 2048.
constexpr double COUNTS_PER_VOLT = 819.2; // 4096 / 5
// Rotary distance is multiplied by diameter divided by this, so a disc of exactly this diameter
// gives a factor of 1.
constexpr double DISC_DIAMETER_NOMINAL = 54.73;

bool ValidChannel(int ch) {
    return ch >= 0 && ch < CHANNEL_COUNT;
}

/// Lower limit first, then the upper one.
double Clamp(double v, double fMin, double fMax) {
    // Because the upper limit is applied last, fMax wins whenever fMin exceeds fMax.
    if (v < fMin) v = fMin;
    if (v > fMax) v = fMax;
    return v;
}

// Both ends are inclusive.
bool InRange(int n, int nFirst, int nLast) {
    return n >= nFirst && n <= nLast;
}

// Links a wireless family to the inclusive code range that selects it.
struct CFamilyRange {
    EWirelessFamily eFamily;
    int nFirst, nLast;
};
// The order in which the wireless families are tested.
constexpr CFamilyRange FAMILY_TESTS[] = {
    {WIRELESS_CART, SENSOR_WIRELESS_CART_FIRST, SENSOR_WIRELESS_CART_LAST},
    {WIRELESS_MOTION, SENSOR_WIRELESS_MOTION_FIRST, SENSOR_WIRELESS_MOTION_LAST},
    {WIRELESS_MAGNETIC, SENSOR_WIRELESS_MAGNETIC_FIRST, SENSOR_WIRELESS_MAGNETIC_LAST},
    {WIRELESS_PHOTOGATE, SENSOR_WIRELESS_PHOTOGATE_FIRST, SENSOR_WIRELESS_PHOTOGATE_LAST},
    {WIRELESS_WEATHER, SENSOR_WIRELESS_WEATHER_FIRST, SENSOR_WIRELESS_WEATHER_LAST},
};

/// Calibration-type formulas. bVariants: the wireless/unit variants of the
/// 16-bit linear formula apply (not while a file is loaded).
double ByCalibration(const CChannelCoef& coef, int nCode, bool b16Bit, bool bVariants, bool bUnitOrWireless,
                     double fDiscDiameter, double volts, double count) {
    // A calibration type outside the three handled cases yields 0.
    switch (coef.nCalType) {
    case CALIBRATION_POLYNOMIAL:
        // 16-bit channels compute from the count, not from volts.
        if (b16Bit) {
            // Worked example: count 3000, offset 2048 and a 54.73 disc give 952 × 1 × slope.
            if (nCode == SENSOR_ROTARY_DISTANCE || nCode == SENSOR_ROTARY_DISTANCE_2)
                return (count - coef.fOffset) * (fDiscDiameter / DISC_DIAMETER_NOMINAL) * coef.fSlope;
            if (bVariants) {
                // For these codes the offset is added after scaling instead of being subtracted
                // from the count first; bUnitOrWireless widens the set from two codes to four.
                const bool bOffsetPlus = bUnitOrWireless
                                             ? (nCode == 574 || nCode == 581 || nCode == 636 || nCode == 648)
                                             : (nCode == 636 || nCode == 648);
                if (bOffsetPlus) return coef.fOffset + coef.fSlope * count;
            }
            return (count - coef.fOffset) * coef.fSlope;
        }
        // The interval is strict, so volts exactly at fLinLow or fLinHigh use the polynomial.
        if (coef.fLinLow < volts && volts < coef.fLinHigh) return coef.fOffset + coef.fSlope * volts;
        {
            double v = 0.0;
            // Horner's method for afA[0] + afA[1]·v + … + afA[6]·v⁶, which needs seven
            // coefficients.
            for (int i = 6; i >= 0; --i)
                v = v * volts + coef.afA[i];
            return v;
        }
    case CALIBRATION_EXPONENTIAL:
        return std::exp(coef.fOffset + coef.fSlope * volts);
    case CALIBRATION_LOGARITHMIC:
        // The floor of 1e-13 keeps the log finite when volts are at or below afA[2], giving a
        // large negative value instead of NaN or −inf.
        return coef.afA[1] * std::log(std::max(1e-13, volts - coef.afA[2])) + coef.afA[0];
    default:
        return 0.0;
    }
}

} // namespace

double ConvertVoltsToValue(const CCaptureState& st, const CSensorChannelState& ss, int ch, double volts) {
    // An invalid channel returns 0 before any per-channel array is indexed.
    if (!ValidChannel(ch)) return 0.0;
    // The sign is applied once, at the return of whichever path is taken.
    const double s = st.m_abChannelInverted[ch] ? -1.0 : 1.0;
    const int nId = st.m_anIdentifiedCode[ch];
    const CChannelUnitInfo& unit = st.m_aChannelUnit[ch];
    const int nCode = unit.nSensorCode;
    // The zero counts as active only when the flag is exactly 1.
    const bool bZeroed = st.m_abZeroOn[ch].load(std::memory_order_relaxed) == 1;
    const bool bBle = st.m_bBleMode.load(std::memory_order_relaxed) != 0;
    const float fZero = st.m_afZeroOffset[ch].load(std::memory_order_relaxed);
    double count = volts * COUNTS_PER_VOLT;

    // 1. Built-in wireless sensors: their own scale from the unit's counts.
    for (const CFamilyRange& fam : FAMILY_TESTS) {
        // A family matches on either the identified code or the unit code, and the first family in
        // FAMILY_TESTS order wins.
        if (!InRange(nId, fam.nFirst, fam.nLast) && !InRange(nCode, fam.nFirst, fam.nLast)) continue;
        const CWirelessSensorSpec& spec = ss.m_aWirelessSensors[fam.eFamily];
        // When no entry matches, e stays 0, so the first entry's scale is used.
        int e = 0;
        for (int i = 0; i < spec.nCount; ++i) {
            if (spec.anCode[i] == nId || spec.anCode[i] == nCode) {
                e = i;
                break;
            }
        }
        float c = static_cast<float>(count);
        // In BLE mode the zero is removed in counts before scaling; outside BLE only the cart
        // family is zeroed, and that happens after scaling.
        if (bZeroed && bBle) c -= fZero;
        float v = (c - spec.afRawLow[e]) * spec.afSlope[e] + spec.afMin[e];
        if (fam.eFamily == WIRELESS_CART && bZeroed && !bBle) v -= fZero;
        // Returns early, so wireless values skip the equalise and sum-sign steps.
        return Clamp(v, spec.afMin[e], spec.afMax[e]) * s;
    }

    // 2. Codes with their own rule. In wireless mode the zero is taken off in counts first.
    if (bBle) {
        // fZero is held in counts and is turned into volts here; count is then recomputed so both
        // stay consistent. For example, fZero 82 removes about 0.1 V.
        volts -= fZero * 5.0 / 4096.0;
        count = volts * COUNTS_PER_VOLT;
    }
    const CChannelCoef& coef = ss.m_aChannelCoef[ch];
    // Edge-value codes return the raw count, with only the sign applied.
    if (IsEdgeValueCode(nCode)) return count * s;
    // Own data are stored as the table holds them. A reading of a sensor
    // column was inverted when it was taken, so only typed own columns take
    // the channel's inversion here: every value is inverted once.
    if (st.m_bOwnDataPlotted.load(std::memory_order_relaxed))
        return nCode >= SENSOR_USER_CHANNEL && nCode <= SENSOR_USER_CHANNEL_LAST ? count / 1000.0 * s
                                                                                 : count / 1000.0;
    switch (nCode) {
    case SENSOR_ACCEL_X:
    case SENSOR_ACCEL_Y:
    case SENSOR_ACCEL_Z: {
        // Counts 414 to 2886 map linearly onto −6 to +6: 1650 gives 1236 / 2472 × 12 − 6 = 0.
        const double c = Clamp(count, 414.0, 2886.0);
        return ((c - 414.0) / 2472.0 * 12.0 - 6.0 - fZero) * s;
    }
    case SENSOR_AREA: {
        const int nA = st.m_anTwoPointA[ch];
        const int nB = st.m_anTwoPointB[ch];
        // Equal reference counts give no scale: the range minimum stands for every count.
        if (nA == nB) return unit.fMin * s;
        // Two-point line: count nB maps to fMin and nA maps to fMax.
        return ((unit.fMax - unit.fMin) * (count - nB) / (nA - nB) + unit.fMin) * s;
    }
    case SENSOR_ANGULAR_VELOCITY:
        // Counts 0 to 40000 map onto −120 to +120, so 20000 gives 0.
        return (count * 240.0 / 40000.0 - 120.0) * s;
    case SENSOR_LINEAR_VELOCITY:
        return (count * 10.0 / 40000.0 - 5.0) * s;
    case SENSOR_FREQUENCY:
        // Stored as (f - 1000) x 250 + 2048; read back with the exact inverse.
        return ((count - 2048.0) / 250.0 + 1000.0) * s;
    case SENSOR_DROP_COUNTER:
        return st.m_afDropVolume[ch] * count * s;
    case SENSOR_EDGE_RATE:
    case SENSOR_BEAT_RATE:
        // A scaling hook, if set, takes precedence over the fixed divisors.
        if (ss.m_fnScaleSpecialValue) return ss.m_fnScaleSpecialValue(ch, volts) * s;
        return (nCode == SENSOR_EDGE_RATE ? volts / 6.103515625 : volts / 0.01220703125) * s;
    case SENSOR_SOUND_CARD:
    case SENSOR_STETHOSCOPE: {
        double c = count;
        // Reinterprets the count as signed 16-bit: 65535 becomes −1, and full scale is ±2.5.
        if (c > 32767.0) c -= 65536.0;
        return c * 2.5 / 32767.0 * s;
    }
    case SENSOR_WEATHER:
    case SENSOR_RANDOM_PULSE:
    case SENSOR_PULSE_TRAIN:
        return volts * s;
    case SENSOR_INTERNAL_TEMPERATURE:
        return (volts * 66.0 - 52.9712) * s;
    default:
        // This exponential works on counts, unlike CALIBRATION_EXPONENTIAL, which works on volts.
        if (nCode >= SENSOR_EXPONENTIAL_FIRST && nCode <= SENSOR_EXPONENTIAL_LAST)
            return std::exp(coef.fSlope * count + coef.fOffset) * s;
        break;
    }

    double v;
    // Range scaling is never used in BLE mode.
    if (IsRangeScalingEdition(st.m_nDeviceType.load(std::memory_order_relaxed)) && !bBle &&
        IsRangeScaledCode(nCode)) {
        // 3. Range scaling of the device editions 2 and 3.
        v = (static_cast<double>(unit.fMax) - unit.fMin) * (volts * 4096.0 / 5.0 / 4095.0) + unit.fMin;
    } else {
        // 4. The calibration record.
        v = ByCalibration(coef, nCode, st.m_ab16BitChannel[ch] != 0, true, bBle || st.m_bSpecialSensor != 0,
                          st.m_fDiscDiameter, volts, count);
    }

    // 5. Clamp, zero, equalise, sum sign, inversion.
    v = Clamp(v, unit.fMin, unit.fMax);
    // In BLE mode the zero was already taken off at the volts stage.
    if (!bBle) v -= fZero;
    // The equalise offset applies only when equalising is on and its state has reached at least 1.
    if (st.m_bEqualizeOn.load(std::memory_order_relaxed) &&
        st.m_nEqualizeState.load(std::memory_order_relaxed) >= 1)
        v -= st.m_afEqualizeOffset[ch].load(std::memory_order_relaxed);
    // The sum channel's second force source is negated before the channel inversion.
    if ((nCode == SENSOR_FORCE_A || nCode == SENSOR_FORCE_B) &&
        st.m_bSumChannel.load(std::memory_order_relaxed) && ch == st.m_nSumSourceB)
        v = -v;
    return v * s;
}

// Has no wireless, special-code, zero or equalise handling; the variants and the unit/wireless
// flag are both off.
double ConvertByCalibration(const CCaptureState& st, const CSensorChannelState& ss, int ch, double volts) {
    if (!ValidChannel(ch)) return 0.0;
    const CChannelUnitInfo& unit = st.m_aChannelUnit[ch];
    const double v = ByCalibration(ss.m_aChannelCoef[ch], unit.nSensorCode, st.m_ab16BitChannel[ch] != 0,
                                   false, false, st.m_fDiscDiameter, volts, volts * COUNTS_PER_VOLT);
    return Clamp(v, unit.fMin, unit.fMax);
}

void UpdateChannelFormulaKind(CCaptureState& st, const CSensorChannelState& ss, int ch, double volts) {
    if (!ValidChannel(ch)) return;
    const int nCode = st.m_aChannelUnit[ch].nSensorCode;
    const CChannelCoef& coef = ss.m_aChannelCoef[ch];
    int& nKind = st.m_anFormulaKind[ch];
    // The range-scaling test here has no BLE condition.
    if (IsRangeScalingEdition(st.m_nDeviceType.load(std::memory_order_relaxed)) && IsRangeScaledCode(nCode)) {
        nKind = FORMULA_RANGE_SCALED;
        return;
    }
    switch (coef.nCalType) {
    case CALIBRATION_POLYNOMIAL:
        // 16-bit polynomial channels report the raw-count formulas; the offset-plus variants are
        // not recorded separately.
        if (st.m_ab16BitChannel[ch])
            nKind = (nCode == SENSOR_ROTARY_DISTANCE || nCode == SENSOR_ROTARY_DISTANCE_2)
                        ? FORMULA_RAW_ROTARY
                        : FORMULA_RAW_LINEAR;
        else
            nKind = (coef.fLinLow < volts && volts < coef.fLinHigh) ? FORMULA_LINEAR : FORMULA_POLYNOMIAL;
        break;
    case CALIBRATION_EXPONENTIAL:
        nKind = FORMULA_EXPONENTIAL;
        break;
    case CALIBRATION_LOGARITHMIC:
        nKind = FORMULA_LOGARITHMIC;
        break;
    // An unknown calibration type leaves the previous kind in place.
    default:
        break;
    }
}
