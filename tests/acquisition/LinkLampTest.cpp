// The link lamp of the watchdog, tick by tick: blinking red and white while
// the link is down, and the lost-link sign for a whole blink cycle when a lost
// link ends a capture, however soon the interface is back.
#include "acquisition/LinkLamp.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CTick {
    bool bDown;         ///< no interface found in this tick
    bool bEndedCapture; ///< a lost link ended a capture in this tick
    ELinkLamp eExpected;
};

struct CLampCase {
    const char* pszName;
    BYTE bBlink; ///< the blink phase before the first tick
    std::vector<CTick> ticks;
};

constexpr ELinkLamp UP = ELinkLamp::Up, RESTORED = ELinkLamp::Restored, RED = ELinkLamp::Down,
                    WHITE = ELinkLamp::Blink;

const CLampCase LAMP_CASES[] = {
    {"UnpluggedAndBackWithinTheTick",
     1,
     {{false, true, RED}, {false, false, WHITE}, {false, false, RESTORED}, {false, false, UP}}},
    {"UnpluggedAndBackWithinTheTickFromTheOtherPhase",
     0,
     {{false, true, RED}, {false, false, WHITE}, {false, false, RESTORED}}},
    {"BackOneTickAfterTheLoss", 1, {{true, true, RED}, {false, false, WHITE}, {false, false, RESTORED}}},
    {"UnpluggedForLonger",
     1,
     {{true, true, RED},
      {true, false, WHITE},
      {true, false, RED},
      {true, false, WHITE},
      {false, false, RESTORED}}},
    {"DisconnectedWithoutACapture",
     1,
     {{true, false, WHITE}, {true, false, RED}, {false, false, RESTORED}, {false, false, UP}}},
    {"AHealthyLink", 1, {{false, false, UP}, {false, false, UP}}},
};

class LinkLamp : public ::testing::TestWithParam<CLampCase> {};

} // namespace

TEST_P(LinkLamp, ShowsTickByTick) {
    const CLampCase& c = GetParam();
    CLinkLamp lamp;
    BYTE bBlink = c.bBlink;
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
        const CTick& t = c.ticks[i];
        EXPECT_EQ(lamp.Tick(t.bDown, t.bEndedCapture, bBlink), t.eExpected) << "tick " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Ticks, LinkLamp, ::testing::ValuesIn(LAMP_CASES),
                         [](const ::testing::TestParamInfo<CLampCase>& info) { return info.param.pszName; });

TEST(LinkLampStart, ACaptureStartEndsTheLostLinkSign) {
    CLinkLamp lamp;
    BYTE bBlink = 1;
    EXPECT_FALSE(lamp.OnCaptureStarted()) << "nothing to end";
    ASSERT_EQ(lamp.Tick(false, true, bBlink), ELinkLamp::Down);
    EXPECT_TRUE(lamp.IsHolding());
    EXPECT_TRUE(lamp.OnCaptureStarted());
    EXPECT_FALSE(lamp.IsHolding());
    EXPECT_EQ(lamp.Tick(false, false, bBlink), ELinkLamp::Up);
}
