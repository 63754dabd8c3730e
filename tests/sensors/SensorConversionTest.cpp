/*
 * Drives ConvertVoltsToValue, ConvertByCalibration and UpdateChannelFormulaKind on channel 0
 * through table-driven cases. Each CConversionCase holds a setup lambda that adjusts a freshly
 * reset CCaptureState and CSensorChannelState, an input in converter counts, and the value
 * expected back. Run turns the count into volts with Volts, converts it and compares with a
 * relative tolerance. The reset makes the default conversion an identity, so each case's setup
 * alone explains its result. A last test checks the wireless sensor lookup tables kept in
 * CSensorChannelState.
 */
#include "sensors/SensorConversion.h"
#include "acquisition/CaptureState.h"
#include "sensors/SensorCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Maps a converter count to volts as count*5/4096, so 2048 gives 2.5 V and 1638.4 gives exactly
// 2.0 V.
double Volts(double count) {
    return count * 5.0 / 4096.0;
}

struct CConversionCase {
    const char* pszName;
    // Mutates the fresh objects before conversion; it receives both so a case can set capture
    // flags as well as calibration coefficients.
    std::function<void(CCaptureState&, CSensorChannelState&)> setUp;
    double dCount;
    double dExpected;
};

/// Channel 1 with a wide range and a plain linear calibration; each case
/// changes what it tests.
class SensorConversionTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    // The wide range keeps clamping out of the way. Polynomial type with offset 0, slope 1 and a
    // -1 to 6 V linear interval makes the default result equal the input volts, e.g. 2048 counts
    // give 2.5.
    void Reset() {
        m_state = std::make_unique<CCaptureState>(16);
        m_sensors = std::make_unique<CSensorChannelState>();
        m_state->m_nDeviceType = 1;
        CChannelUnitInfo& unit = m_state->m_aChannelUnit[0];
        unit.fMin = -1e6f;
        unit.fMax = 1e6f;
        CChannelCoef& coef = m_sensors->m_aChannelCoef[0];
        coef.nCalType = CALIBRATION_POLYNOMIAL;
        coef.fLinLow = -1.0f;
        coef.fLinHigh = 6.0f;
        coef.fOffset = 0.0f;
        coef.fSlope = 1.0f;
    }
    void Run(const CConversionCase* pCases, size_t nCases) {
        for (size_t i = 0; i < nCases; ++i) {
            const CConversionCase& c = pCases[i];
            SCOPED_TRACE(c.pszName);
            // Each case starts from Reset, so no flag set by an earlier case carries into the
            // next.
            Reset();
            c.setUp(*m_state, *m_sensors);
            const double v = ConvertVoltsToValue(*m_state, *m_sensors, 0, Volts(c.dCount));
            // The tolerance is 1e-6 of the expected value but never below 1e-6 absolute, so
            // results at or near zero are still checked closely.
            EXPECT_NEAR(v, c.dExpected, 1e-6 * std::max(1.0, std::fabs(c.dExpected)));
        }
    }
    CChannelUnitInfo& Unit(CCaptureState& s) { return s.m_aChannelUnit[0]; }

    std::unique_ptr<CCaptureState> m_state;
    std::unique_ptr<CSensorChannelState> m_sensors;
};

void Code(CCaptureState& s, int nCode) {
    s.m_aChannelUnit[0].nSensorCode = static_cast<WORD>(nCode);
}
void Range(CCaptureState& s, float fMin, float fMax) {
    s.m_aChannelUnit[0].fMin = fMin;
    s.m_aChannelUnit[0].fMax = fMax;
}

TEST_F(SensorConversionTest, WirelessFamilies) {
    // Wireless cart force, code 1001, reads 0 at mid count 2048 and is clamped at 100 for count
    // 4000, or -100 when inverted. Humidity 1024 and pressure 1023 expect count/100: 5000 gives 50
    // and 7000 gives 70.
    const CConversionCase cases[] = {
        {"cart force at mid count", [](auto& s, auto&) { Code(s, 1001); }, 2048, 0.0},
        {"cart force clamped", [](auto& s, auto&) { Code(s, 1001); }, 4000, 100.0},
        {"cart force inverted", [](auto& s, auto&) { Code(s, 1001), s.m_abChannelInverted[0] = 1; }, 4000,
         -100.0},
        {"found by identified code",
         [](auto& s, auto&) {
             // With no code set, the identified code 1009 picks the wireless entry.
             Code(s, 0);
             s.m_anIdentifiedCode[0] = 1009;
         },
         411 + 3274.0 * 0.75, 25.0},
        {"cart zeroed in wireless mode: counts first",
         [](auto& s, auto&) {
             Code(s, 1001);
             // In wireless mode the zero offset of 1639 is taken off the count first, 2048 - 1639
             // = 409, which the case expects to read -100.
             s.m_bBleMode = 1;
             s.m_abZeroOn[0] = 1;
             s.m_afZeroOffset[0] = 1639.0f;
         },
         2048, -100.0 + 0.0},
        {"cart zeroed outside wireless mode: value after",
         [](auto& s, auto&) {
             Code(s, 1001);
             // Outside wireless mode the offset is subtracted from the converted value: 0 - 2.5.
             s.m_abZeroOn[0] = 1;
             s.m_afZeroOffset[0] = 2.5f;
         },
         2048, -2.5},
        {"motion zeroed outside wireless mode: nothing",
         [](auto& s, auto&) {
             Code(s, 1010);
             // For motion code 1010 the zero offset is not applied outside wireless mode, so full
             // count 65535 reads 156.8 as if unzeroed.
             s.m_abZeroOn[0] = 1;
             s.m_afZeroOffset[0] = 2.5f;
         },
         65535, 156.8},
        {"weather humidity", [](auto& s, auto&) { Code(s, 1024); }, 5000, 50.0},
        {"weather pressure", [](auto& s, auto&) { Code(s, 1023); }, 7000, 70.0},
        {"photogate volts", [](auto& s, auto&) { Code(s, 1006); }, 4095, 5.0},
        {"magnetic 50 gauss", [](auto& s, auto&) { Code(s, 1036); }, 4095, 50.0},
    };
    Run(cases, std::size(cases));
}

TEST_F(SensorConversionTest, CodesWithTheirOwnRule) {
    // These codes bypass the calibration. Edge codes 573 and 659 return the count itself. Own-data
    // rows with m_bOwnDataPlotted expect count/1000, so 5000 gives 5.0. The 3-axis codes 610 to
    // 612 read 0 at count 1650 and clamp at -6.
    const CConversionCase cases[] = {
        {"edge distance: the count is the value", [](auto& s, auto&) { Code(s, 573); }, 123, 123.0},
        {"edge velocity inverted", [](auto& s, auto&) { Code(s, 659), s.m_abChannelInverted[0] = 1; }, 7,
         -7.0},
        {"own data", [](auto& s, auto&) { Code(s, 650), s.m_bOwnDataPlotted = 1; }, 5000, 5.0},
        // A reading in the table carries its channel's inversion already.
        {"own data: an inverted sensor column's reading is not inverted again",
         [](auto& s, auto&) { Code(s, 93), s.m_bOwnDataPlotted = 1, s.m_abChannelInverted[0] = 1; }, -4290,
         -4.29},
        {"own data: a typed own column on an inverted channel is inverted once",
         [](auto& s, auto&) { Code(s, 651), s.m_bOwnDataPlotted = 1, s.m_abChannelInverted[0] = 1; }, 5000,
         -5.0},
        {"3-axis centre", [](auto& s, auto&) { Code(s, 610); }, 1650, 0.0},
        {"3-axis clamped below", [](auto& s, auto&) { Code(s, 611); }, 100, -6.0},
        {"3-axis zero offset", [](auto& s, auto&) { Code(s, 612), s.m_afZeroOffset[0] = 0.5f; }, 2886, 5.5},
        {"exponential",
         [](auto& s, auto& ss) {
             // Code 618 is exponential in the count, not the volts: exp(0.001*1000 + 0.5) =
             // exp(1.5).
             Code(s, 618);
             ss.m_aChannelCoef[0].fSlope = 0.001f;
             ss.m_aChannelCoef[0].fOffset = 0.5f;
         },
         1000, std::exp(0.001f * 1000.0 + 0.5f)},
        {"area",
         [](auto& s, auto&) {
             // Count 2000 lies midway between reference counts 1000 and 3000, so it maps to the
             // middle of the 0 to 10 range, 5.0.
             Code(s, 669);
             Range(s, 0, 10);
             s.m_anTwoPointA[0] = 3000;
             s.m_anTwoPointB[0] = 1000;
         },
         2000, 5.0},
        {"area with equal reference counts",
         [](auto& s, auto&) {
             // With equal reference counts the result is the range minimum, 2.0.
             Code(s, 669);
             Range(s, 2, 10);
             s.m_anTwoPointA[0] = 1000;
             s.m_anTwoPointB[0] = 1000;
         },
         2000, 2.0},
        {"angular velocity", [](auto& s, auto&) { Code(s, 671); }, 30000, 60.0},
        {"linear velocity", [](auto& s, auto&) { Code(s, 672); }, 40000, 5.0},
        {"frequency at 1000 Hz", [](auto& s, auto&) { Code(s, 994); }, 2048, 1000.0},
        {"frequency inverse of its storage", [](auto& s, auto&) { Code(s, 994); },
         (1003.5 - 1000) * 250 + 2048, 1003.5},
        {"drop counter", [](auto& s, auto&) { Code(s, 100), s.m_afDropVolume[0] = 0.05f; }, 20, 20 * 0.05f},
        {"edge rate", [](auto& s, auto&) { Code(s, 606); }, 5000, 1.0},
        {"beat rate", [](auto& s, auto&) { Code(s, 607); }, 1200, 120.0},
        {"beat rate from the decoder",
         [](auto& s, auto& ss) {
             // When m_fnScaleSpecialValue is set, its return value replaces the beat-rate result:
             // 77 rather than 120.
             Code(s, 607);
             ss.m_fnScaleSpecialValue = [](int, double) { return 77.0; };
         },
         1200, 77.0},
        {"sound card negative", [](auto& s, auto&) { Code(s, 640); }, 32768, -2.5 * 32768 / 32767},
        {"stethoscope positive", [](auto& s, auto&) { Code(s, 644); }, 16384, 2.5 * 16384 / 32767},
        {"weather volts", [](auto& s, auto&) { Code(s, 592); }, 2048, 2.5},
        {"pulse train volts", [](auto& s, auto&) { Code(s, 658); }, 4095, Volts(4095)},
        {"internal temperature", [](auto& s, auto&) { Code(s, 660); }, 819.2, 66.0 - 52.9712},
        {"wireless mode takes the zero off in counts first",
         [](auto& s, auto&) {
             // In wireless mode the zero offset comes off the count before the edge rule: 1100 -
             // 100 = 1000.
             Code(s, 573);
             s.m_bBleMode = 1;
             s.m_afZeroOffset[0] = 100.0f;
         },
         1100, 1000.0},
    };
    // Frequency code 994 reads 1000 + (count - 2048)/250 Hz, so count 2048 is 1000 Hz. The drop
    // counter multiplies the count by m_afDropVolume: 20*0.05 = 1. Sound card 640 reads count
    // 32768 as -2.5*32768/32767, while stethoscope 644 reads 16384 as +2.5*16384/32767.
    Run(cases, std::size(cases));
}

TEST_F(SensorConversionTest, CalibrationTypes) {
    // Returns a setup that only sets a plain linear calibration; at 2.0 V, offset 1 and slope 2
    // give 1 + 2*2 = 5.
    auto linear = [](float fOffset, float fSlope) {
        return [=](CCaptureState&, CSensorChannelState& ss) {
            ss.m_aChannelCoef[0].fOffset = fOffset;
            ss.m_aChannelCoef[0].fSlope = fSlope;
        };
    };
    auto polynomial = [](auto& s, auto& ss) {
        Code(s, 3);
        CChannelCoef& c = ss.m_aChannelCoef[0];
        // The empty linear interval forces the polynomial, whose afA[i] multiplies volts to the
        // power i: at 2.0 V, 1 + 2*2 + 3*4 + 0.5*2^6 = 49.
        c.fLinLow = c.fLinHigh = 0.0f;
        c.afA = {1, 2, 3, 0, 0, 0, 0.5f};
    };
    const CConversionCase cases[] = {
        {"type 1 linear", linear(1.0f, 2.0f), 1638.4, 5.0},
        {"type 1 polynomial outside the linear interval", polynomial, 1638.4, 1 + 4 + 12 + 0.5 * 64},
        {"type 1 linear interval is open",
         [](auto&, auto& ss) {
             CChannelCoef& c = ss.m_aChannelCoef[0];
             // 2.0 V sits exactly on fLinLow, so the open interval excludes it and the constant
             // polynomial 9 applies.
             c.fLinLow = 2.0f;
             c.afA = {9, 0, 0, 0, 0, 0, 0};
         },
         1638.4, 9.0},
        {"type 1 on a 16-bit channel",
         [](auto& s, auto& ss) {
             Code(s, 623);
             // On a 16-bit channel the calibration works on counts: (33768 - 32768)*0.5 = 500.
             s.m_ab16BitChannel[0] = 1;
             ss.m_aChannelCoef[0].fOffset = 32768;
             ss.m_aChannelCoef[0].fSlope = 0.5f;
         },
         33768, 500.0},
        {"rotary distance at the nominal disc",
         [](auto& s, auto& ss) {
             Code(s, 81);
             s.m_ab16BitChannel[0] = 1;
             ss.m_aChannelCoef[0].fOffset = 32768;
             ss.m_aChannelCoef[0].fSlope = 0.1f;
         },
         33768, 1000 * 0.1f},
        {"rotary distance with twice the disc",
         [](auto& s, auto& ss) {
             Code(s, 88);
             s.m_ab16BitChannel[0] = 1;
             // Rotary distance is scaled by m_fDiscDiameter/54.73, here 2, which doubles 100 to
             // 200.
             s.m_fDiscDiameter = 109.46f;
             ss.m_aChannelCoef[0].fOffset = 32768;
             ss.m_aChannelCoef[0].fSlope = 0.1f;
         },
         33768, 1000 * (109.46f / 54.73) * 0.1f},
        {"636 adds the offset",
         [](auto& s, auto& ss) {
             Code(s, 636);
             // Code 636 computes count*slope + offset: 100*0.5 + 10 = 60.
             s.m_ab16BitChannel[0] = 1;
             ss.m_aChannelCoef[0].fOffset = 10;
             ss.m_aChannelCoef[0].fSlope = 0.5f;
         },
         100, 60.0},
        {"574 adds the offset only with a unit",
         [](auto& s, auto& ss) {
             Code(s, 574);
             s.m_ab16BitChannel[0] = 1;
             // Code 574 follows 636's rule only with m_bSpecialSensor set. Without it the offset
             // is subtracted first: (100 - 10)*0.5 = 45.
             s.m_bSpecialSensor = 1;
             ss.m_aChannelCoef[0].fOffset = 10;
             ss.m_aChannelCoef[0].fSlope = 0.5f;
         },
         100, 60.0},
        {"574 without a unit subtracts it",
         [](auto& s, auto& ss) {
             Code(s, 574);
             s.m_ab16BitChannel[0] = 1;
             ss.m_aChannelCoef[0].fOffset = 10;
             ss.m_aChannelCoef[0].fSlope = 0.5f;
         },
         100, 45.0},
        {"type 2",
         [](auto&, auto& ss) {
             // Type 2 is exp(offset + slope*volts), here exp(0.5 + 0.25*2.0) at 2.0 V.
             ss.m_aChannelCoef[0].nCalType = 2;
             ss.m_aChannelCoef[0].fOffset = 0.5f;
             ss.m_aChannelCoef[0].fSlope = 0.25f;
         },
         1638.4, std::exp(0.5 + 0.25 * 2.0)},
        {"type 3",
         [](auto&, auto& ss) {
             ss.m_aChannelCoef[0].nCalType = 3;
             // Type 3 is a0 + a1*ln(volts - a2). With a2 = 3, above the 2.0 V input, the log
             // argument is held at 1e-13 instead.
             ss.m_aChannelCoef[0].afA = {90, 15, 0.5f, 0, 0, 0, 0};
         },
         1638.4, 90 + 15 * std::log(1.5)},
        {"type 3 at or below a2",
         [](auto&, auto& ss) {
             ss.m_aChannelCoef[0].nCalType = 3;
             ss.m_aChannelCoef[0].afA = {90, 15, 3, 0, 0, 0, 0};
         },
         1638.4, 90 + 15 * std::log(1e-13)},
        {"unknown type", [](auto&, auto& ss) { ss.m_aChannelCoef[0].nCalType = 0; }, 1638.4, 0.0},
        {"range-scaled on edition 2",
         [](auto& s, auto&) {
             // On device type 2, code 54 scales counts across its range, so full count 4095 reads
             // the maximum 110. Device type 1, and wireless mode on device type 3, fall back to
             // the calibration.
             Code(s, 54);
             Range(s, -20, 110);
             s.m_nDeviceType = 2;
         },
         4095, 110.0},
        {"range-scaled code on edition 1 uses its calibration",
         [](auto& s, auto&) {
             Code(s, 54);
             Range(s, -20, 110);
         },
         2048, 2.5},
        {"range-scaled code in wireless mode uses its calibration",
         [](auto& s, auto&) {
             Code(s, 60);
             Range(s, -20, 110);
             s.m_nDeviceType = 3;
             s.m_bBleMode = 1;
         },
         2048, 2.5},
    };
    Run(cases, std::size(cases));
}

TEST_F(SensorConversionTest, ClampZeroEqualiseSumSignInversion) {
    // These cases layer on the identity default. Results are clamped to the range and negated
    // after clamping, so inverted results stay in [-max, -min]. The zero offset is subtracted even
    // without m_abZeroOn. The equalise offset applies only with m_nEqualizeState at 1.
    const CConversionCase cases[] = {
        {"clamped to the range", [](auto& s, auto&) { Range(s, 0, 2); }, 4095, 2.0},
        {"inverted results lie in [-max, -min]",
         [](auto& s, auto&) {
             // Count 0 converts to 0 V, is clamped up to 1 and is then negated to -1.
             Range(s, 1, 2);
             s.m_abChannelInverted[0] = 1;
         },
         0, -1.0},
        {"zero offset applies whatever the flag", [](auto& s, auto&) { s.m_afZeroOffset[0] = 0.5f; }, 2048,
         2.0},
        {"no zero offset in wireless mode after the calibration",
         [](auto& s, auto&) {
             // The 819.2-count offset (1 V) is removed from the count only, so 2867.2 counts
             // convert to 2.5 rather than 1.5.
             s.m_bBleMode = 1;
             s.m_afZeroOffset[0] = 819.2f;
         },
         2048 + 819.2, 2.5},
        {"equalised",
         [](auto& s, auto&) {
             s.m_bEqualizeOn = 1;
             s.m_nEqualizeState = 1;
             s.m_afEqualizeOffset[0] = 0.25f;
         },
         2048, 2.25},
        {"equalise offset waits for its state",
         [](auto& s, auto&) {
             s.m_bEqualizeOn = 1;
             s.m_afEqualizeOffset[0] = 0.25f;
         },
         2048, 2.5},
        {"force on the second sum source is negated",
         [](auto& s, auto&) {
             // Force code 93 on the channel named as second sum source comes back negated; code 95
             // in the same place does not.
             Code(s, 93);
             s.m_bSumChannel = 1;
             s.m_nSumSourceB = 0;
         },
         2048, -2.5},
        {"other codes on the second sum source are not",
         [](auto& s, auto&) {
             Code(s, 95);
             s.m_bSumChannel = 1;
             s.m_nSumSourceB = 0;
         },
         2048, 2.5},
    };
    Run(cases, std::size(cases));
}

TEST_F(SensorConversionTest, ChannelOutsideTheSetConvertsToZero) {
    // Channels 4 and -1 lie outside the set and give 0, as does channel 9 for
    // ConvertByCalibration. The formula-kind call with channel 7 only has to return.
    EXPECT_EQ(ConvertVoltsToValue(*m_state, *m_sensors, 4, 1.0), 0.0);
    EXPECT_EQ(ConvertVoltsToValue(*m_state, *m_sensors, -1, 1.0), 0.0);
    EXPECT_EQ(ConvertByCalibration(*m_state, *m_sensors, 9, 1.0), 0.0);
    UpdateChannelFormulaKind(*m_state, *m_sensors, 7, 1.0);
}

TEST_F(SensorConversionTest, ConvertByCalibrationIgnoresZeroAndUnitVariants) {
    // ConvertByCalibration ignores zero offset and inversion and returns the bare calibration, 2.5
    // for 2.5 V. For code 636 it uses (count - offset)*slope = 45, not the full conversion's 60,
    // yet still clamps to a 0 to 20 range, giving 20.
    m_state->m_afZeroOffset[0] = 1.0f;
    m_state->m_abChannelInverted[0] = 1;
    EXPECT_DOUBLE_EQ(ConvertByCalibration(*m_state, *m_sensors, 0, 2.5), 2.5);
    Code(*m_state, 636);
    m_state->m_ab16BitChannel[0] = 1;
    m_sensors->m_aChannelCoef[0].fOffset = 10;
    m_sensors->m_aChannelCoef[0].fSlope = 0.5f;
    EXPECT_NEAR(ConvertByCalibration(*m_state, *m_sensors, 0, Volts(100)), 45.0, 1e-9);
    Range(*m_state, 0, 20);
    EXPECT_NEAR(ConvertByCalibration(*m_state, *m_sensors, 0, Volts(100)), 20.0, 1e-9);
}

TEST_F(SensorConversionTest, FormulaKinds) {
    struct CCase {
        const char* pszName;
        int nCode, nDeviceType, nType;
        bool b16Bit;
        double dVolts;
        int nExpected;
    } cases[] = {
        {"range scaled", 54, 2, 1, false, 1.0, FORMULA_RANGE_SCALED},
        {"range-scaled code on edition 1", 54, 1, 1, false, 1.0, FORMULA_LINEAR},
        {"linear", 3, 1, 1, false, 1.0, FORMULA_LINEAR},
        {"polynomial outside", 3, 1, 1, false, 6.0, FORMULA_POLYNOMIAL},
        {"raw rotary", 81, 1, 1, true, 1.0, FORMULA_RAW_ROTARY},
        {"raw linear", 80, 1, 1, true, 1.0, FORMULA_RAW_LINEAR},
        {"exponential", 3, 1, 2, false, 1.0, FORMULA_EXPONENTIAL},
        {"logarithmic", 3, 1, 3, false, 1.0, FORMULA_LOGARITHMIC},
        {"other type keeps the kind", 3, 1, 0, false, 1.0, 99},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        Reset();
        // Presetting 99 shows which inputs leave the kind untouched, such as calibration type 0.
        // In the polynomial row, 6.0 V lands on fLinHigh, outside the open interval.
        m_state->m_anFormulaKind[0] = 99;
        Code(*m_state, c.nCode);
        m_state->m_nDeviceType = c.nDeviceType;
        m_state->m_ab16BitChannel[0] = c.b16Bit;
        m_sensors->m_aChannelCoef[0].nCalType = static_cast<std::int16_t>(c.nType);
        UpdateChannelFormulaKind(*m_state, *m_sensors, 0, c.dVolts);
        EXPECT_EQ(m_state->m_anFormulaKind[0], c.nExpected);
    }
}

TEST(WirelessTable, HoldsTheTwentyFiveSensors) {
    CSensorChannelState ss;
    int nFamily = -1, nEntry = -1;
    // FindWirelessEntry reports the family and the position within it: 1023 is the weather
    // family's entry 1. 1007, although inside the 1000 to 1039 span, is not found.
    ASSERT_TRUE(ss.FindWirelessEntry(1023, nFamily, nEntry));
    EXPECT_EQ(nFamily, WIRELESS_WEATHER);
    EXPECT_EQ(nEntry, 1);
    EXPECT_FALSE(ss.FindWirelessEntry(1007, nFamily, nEntry));
    EXPECT_EQ(ss.WirelessUnit(1013), QString::fromUtf8("\u00ba/s"));
    EXPECT_EQ(ss.WirelessUnit(1022), QString::fromUtf8("\u00b0C"));
    EXPECT_EQ(ss.WirelessName(1002), "Acceleration");
    EXPECT_EQ(ss.WirelessName(1038), QString::fromUtf8("Magnetic Field Z (\u00b150 Gauss)"));
    EXPECT_EQ(ss.m_strWirelessSensorName[4], "Force"); // the cart's names twice
    EXPECT_EQ(ss.m_strWirelessSensorName[28], QString::fromUtf8("Relative Humidity (0 to 100%RH)"));
    // Slopes are stored per table position: position 0 holds 200/3278 and position 26 holds
    // 125/12500.
    EXPECT_FLOAT_EQ(ss.m_afWirelessSlope[0], 200.0f / 3278.0f);
    EXPECT_FLOAT_EQ(ss.m_afWirelessSlope[26], 125.0f / 12500.0f);
    // Counting the codes from 1000 to 1039 must give WIRELESS_SENSOR_COUNT, and WirelessTableIndex
    // must be non-negative for exactly those codes.
    int nCodes = 0;
    for (int nCode = 1000; nCode < 1040; ++nCode)
        nCodes += IsWirelessSensorCode(nCode);
    EXPECT_EQ(nCodes, CSensorChannelState::WIRELESS_SENSOR_COUNT);
    for (int nCode = 1000; nCode < 1040; ++nCode)
        EXPECT_EQ(ss.WirelessTableIndex(nCode) >= 0, IsWirelessSensorCode(nCode)) << nCode;
}

} // namespace
