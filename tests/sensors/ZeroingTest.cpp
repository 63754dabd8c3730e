#include "sensors/Zeroing.h"

#include <gtest/gtest.h>

namespace {
using Bools = std::array<bool, CHANNEL_COUNT>;
using Channels = std::array<CZeroChannel, CHANNEL_COUNT>;

/// Channel 1 a zeroable force sensor, 2 a temperature sensor that cannot be
/// zeroed, 3 zeroable, 4 off; each with zeroing on and an old offset.
Channels FourChannels() {
    Channels a;
    a[0] = {true, true, "Force", true, 1.5f};
    a[1] = {true, false, "Temperature", true, 2.5f};
    a[2] = {true, true, "Pressure", false, 3.5f};
    a[3] = {false, true, "Voltage", true, 4.5f};
    return a;
}
} // namespace

TEST(Zeroing, ConnectedPlanPerChannel) {
    const CZeroPlan plan = PlanZeroing({true, true, false, true}, FourChannels(), true, false);
    EXPECT_TRUE(plan.bApply);
    // Checked and zeroable: on, offset kept until measured, measured by the run.
    EXPECT_TRUE(plan.abZeroOn[0]);
    EXPECT_FLOAT_EQ(plan.afOffset[0], 1.5f);
    EXPECT_TRUE(plan.abPending[0]);
    // Checked but not zeroable: message, off, offset 0.
    EXPECT_FALSE(plan.abZeroOn[1]);
    EXPECT_FLOAT_EQ(plan.afOffset[1], 0.0f);
    EXPECT_FALSE(plan.abPending[1]);
    // Unchecked: off, offset 0.
    EXPECT_FALSE(plan.abZeroOn[2]);
    EXPECT_FLOAT_EQ(plan.afOffset[2], 0.0f);
    EXPECT_FALSE(plan.abPending[2]);
    // Checked but off: off, offset 0.
    EXPECT_FALSE(plan.abZeroOn[3]);
    EXPECT_FLOAT_EQ(plan.afOffset[3], 0.0f);
    EXPECT_FALSE(plan.abPending[3]);
    ASSERT_EQ(plan.astrMessages.size(), 1u);
    EXPECT_EQ(plan.astrMessages[0], "Temperature cannot be zeroed!");
    EXPECT_TRUE(plan.bRunCapture);
}

TEST(Zeroing, NoBoxCheckedSwitchesZeroingOffAndRunsNoCapture) {
    const CZeroPlan plan = PlanZeroing({false, false, false, false}, FourChannels(), true, false);
    EXPECT_TRUE(plan.bApply);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        EXPECT_FALSE(plan.abZeroOn[ch]);
        EXPECT_FLOAT_EQ(plan.afOffset[ch], 0.0f);
        EXPECT_FALSE(plan.abPending[ch]);
    }
    EXPECT_FALSE(plan.bRunCapture);
    EXPECT_TRUE(plan.astrMessages.empty());
}

TEST(Zeroing, OnlyUnzeroableChecksRunNoCapture) {
    const CZeroPlan plan = PlanZeroing({false, true, false, false}, FourChannels(), true, false);
    EXPECT_FALSE(plan.bRunCapture);
    ASSERT_EQ(plan.astrMessages.size(), 1u);
}

TEST(Zeroing, WithoutInterface) {
    // Wireless sensor mode takes the boxes, with offsets 0, and runs nothing.
    const CZeroPlan wireless = PlanZeroing({true, false, true, false}, FourChannels(), false, true);
    EXPECT_TRUE(wireless.bApply);
    EXPECT_EQ(wireless.abZeroOn, (Bools{true, false, true, false}));
    for (float f : wireless.afOffset)
        EXPECT_FLOAT_EQ(f, 0.0f);
    EXPECT_FALSE(wireless.bRunCapture);
    EXPECT_TRUE(wireless.astrMessages.empty());
    // Otherwise nothing happens.
    const CZeroPlan none = PlanZeroing({true, false, true, false}, FourChannels(), false, false);
    EXPECT_FALSE(none.bApply);
    EXPECT_FALSE(none.bRunCapture);
    EXPECT_EQ(none.abZeroOn, (Bools{true, true, false, true}));
    EXPECT_FLOAT_EQ(none.afOffset[0], 1.5f);
}

TEST(Zeroing, EndOfARunPerChannel) {
    // Before the run: channel 1 zeroed at 1.5, channel 3 not zeroed at 3.5.
    const Channels before = FourChannels();
    // During the run channels 1 and 3 were pending; the run measured channel 1 (0.25).
    Channels now = before;
    now[0].fOffset = 0.25f;
    now[2].bZeroOn = true;
    now[2].fOffset = 0.75f;
    const struct {
        EZeroEnd eEnd;
        Bools abPendingLeft;
        bool bSucceeded;
        QString strMessage;
        std::array<bool, CHANNEL_COUNT> abZeroOn;
        std::array<float, CHANNEL_COUNT> afOffset;
    } kCases[] = {
        {EZeroEnd::Complete,
         {false, false, false, false},
         true,
         "Sensor zeroed!",
         {true, true, true, true},
         {0.25f, 2.5f, 0.75f, 4.5f}},
        // A failed run puts back the channels it did not measure.
        {EZeroEnd::Stopped,
         {false, false, true, false},
         false,
         "Sensor zeroing failed!",
         {true, true, false, true},
         {0.25f, 2.5f, 3.5f, 4.5f}},
        {EZeroEnd::LinkLost,
         {true, false, true, false},
         false,
         "Sensor zeroing failed!",
         {true, true, false, true},
         {1.5f, 2.5f, 3.5f, 4.5f}},
        {EZeroEnd::StartRefused,
         {true, false, true, false},
         false,
         "Sensor zeroing failed!",
         {true, true, false, true},
         {1.5f, 2.5f, 3.5f, 4.5f}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(static_cast<int>(c.eEnd));
        const CZeroResult r = FinishZeroing(c.eEnd, before, now, c.abPendingLeft);
        EXPECT_EQ(r.bSucceeded, c.bSucceeded);
        EXPECT_EQ(r.strMessage, c.strMessage);
        EXPECT_EQ(r.abZeroOn, c.abZeroOn);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            EXPECT_FLOAT_EQ(r.afOffset[ch], c.afOffset[ch]) << ch;
    }
}

TEST(Equalizing, SelectionRules) {
    const struct {
        Bools abChecked;
        std::array<int, CHANNEL_COUNT> anId;
        EEqualizeCheck eExpected;
    } kCases[] = {
        {{false, false, false, false}, {1, 2, 3, 4}, EEqualizeCheck::Accept},  // switches equalisation off
        {{false, true, false, false}, {1, 1, 1, 1}, EEqualizeCheck::StayOpen}, // one box cannot be confirmed
        {{true, false, true, false}, {7, 2, 7, 4}, EEqualizeCheck::Accept},
        {{true, true, true, true}, {7, 7, 7, 7}, EEqualizeCheck::Accept},
        {{true, true, false, false}, {7, 8, 7, 7}, EEqualizeCheck::NotSame},
        {{false, true, true, true}, {0, 5, 5, 6}, EEqualizeCheck::NotSame},
        {{true, false, false, true}, {3, 3, 3, 9}, EEqualizeCheck::NotSame},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CheckEqualizeSelection(c.abChecked, c.anId), c.eExpected);
    EXPECT_EQ(EqualizeNotSameText(), "Selected Sensors are not the SAME !!");
}
