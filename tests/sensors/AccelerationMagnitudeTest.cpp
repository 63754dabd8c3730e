// The 3-axis accelerometer's magnitude, shared by the screen points, the value
// table and the text export.
#include "sensors/AccelerationMagnitude.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

TEST(MagnitudeTest, ChosenAxesOnly) {
    const struct {
        std::array<BYTE, 4> abChoice;
        double dExpected;
    } kCases[] = {{{1, 1, 1, 0}, 13.0}, {{1, 1, 0, 0}, 5.0}, {{0, 0, 1, 1}, 12.0}, {{0, 0, 0, 1}, 0.0}};
    const std::array<double, 3> adValue{3.0, -4.0, 12.0};
    for (const auto& c : kCases) {
        std::vector<int> anRead;
        EXPECT_DOUBLE_EQ(GetAccelerationMagnitude(c.abChoice,
                                                  [&](int axis) {
                                                      anRead.push_back(axis);
                                                      return adValue[static_cast<std::size_t>(axis)];
                                                  }),
                         c.dExpected);
        // Only the chosen axes are read (channel 4 is never an axis).
        for (int axis : anRead)
            EXPECT_TRUE(axis < 3 && c.abChoice[static_cast<std::size_t>(axis)]) << axis;
    }
}
