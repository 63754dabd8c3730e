/*
 * Checks two rules of the special-sensor setup: how the three-axis dialog state follows its four
 * check boxes, and which pair of codes counts as a voltage-current pair.
 */
#include "sensors/SpecialSensorSetup.h"

#include <gtest/gtest.h>

TEST(SpecialSensorSetupTest, MagnitudeAndOkNeedOneAxis) {
    const struct {
        std::array<bool, 4> abIn;
        std::array<bool, 4> abOut;
        bool bEnabled; // Magnitude and OK
    } kCases[] = {
        {{true, true, true, false}, {true, true, true, false}, true},
        {{true, true, true, true}, {true, true, true, true}, true},
        {{false, false, true, true}, {false, false, true, true}, true},
        {{false, true, false, false}, {false, true, false, false}, true},
        {{true, false, false, true}, {true, false, false, true}, true},
        {{false, false, false, true}, {false, false, false, false}, false},
        {{false, false, false, false}, {false, false, false, false}, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::PrintToString(c.abIn));
        // In these cases, when none of the first three boxes is checked, the fourth box is cleared
        // and both Magnitude and OK are disabled; otherwise the boxes come back unchanged.
        const C3AxisDialogState st = ThreeAxisDialogState(c.abIn);
        EXPECT_EQ(st.abChecked, c.abOut);
        EXPECT_EQ(st.bMagnitudeEnabled, c.bEnabled);
        EXPECT_EQ(st.bOkEnabled, c.bEnabled);
    }
}

TEST(SpecialSensorSetupTest, TheVoltageCurrentPairIsVoltageOnOneAndCurrentOnTwo) {
    const struct {
        int nCode1, nCode2;
        bool bPair;
    } kCases[] = {
        {61, 62, true}, {62, 61, false}, {61, 61, false}, {61, 0, false}, {0, 62, false}, {3, 62, false},
    };
    // Only 61 on the first code with 62 on the second is a pair; reversed, repeated or zero codes
    // are not.
    for (const auto& c : kCases)
        EXPECT_EQ(IsViSensorPair(c.nCode1, c.nCode2), c.bPair) << c.nCode1 << " " << c.nCode2;
}
