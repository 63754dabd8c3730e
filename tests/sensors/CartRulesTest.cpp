/*
 * Tests the cart dialog rules. There are eight check boxes, four per group, in the order force,
 * acceleration, distance, velocity, and the first group's state is reflected in the second.
 * CartDialogStart builds the checked and enabled state from saved flags, CartDialogClick returns
 * the state after one click, and CartDialogFlags turns a state back into flags. Separate tests
 * cover the channel codes for the checked quantities, how the group channels are found, and how
 * codes are written into a capture's channels.
 */
#include "sensors/CartRules.h"

#include "sensors/SensorCodes.h"

#include <gtest/gtest.h>

namespace {
using Boxes = std::array<bool, CART_BOXES>;
using Flags = std::array<BYTE, CART_BOXES>;
// One-letter names keep the eight-box rows aligned.
constexpr bool T = true, F = false;
} // namespace

// With one group, the second group's boxes stay unchecked and disabled. With two groups, the
// second mirrors the first and at most two quantities are kept, as the case names show. With two
// checked, only those boxes stay enabled. With nothing checked, distance is chosen.
TEST(CartRulesTest, TheBoxesAtStart) {
    const struct {
        const char* szCase;
        Flags abFlags;
        bool bSecond;
        Boxes abChecked;
        Boxes abEnabled;
    } kCases[] = {
        {"one group, force", {1, 0, 0, 0, 0, 0, 0, 0}, F, {T, F, F, F, F, F, F, F}, {T, T, T, T, F, F, F, F}},
        {"one group, nothing: distance", {0, 0, 0, 0, 1, 1, 1, 1}, F, {F, F, T, F, F, F, F, F},
         {T, T, T, T, F, F, F, F}},
        {"one group, all four", {1, 1, 1, 1, 0, 0, 0, 0}, F, {T, T, T, T, F, F, F, F}, {T, T, T, T, F, F, F, F}},
        {"two groups, all four: distance and velocity", {1, 1, 1, 1, 1, 1, 1, 1}, T, {F, F, T, T, F, F, T, T},
         {F, F, T, T, F, F, T, T}},
        {"two groups, three: force and acceleration", {1, 1, 1, 0, 0, 0, 0, 0}, T, {T, T, F, F, T, T, F, F},
         {T, T, F, F, T, T, F, F}},
        {"two groups, three: acceleration and distance", {0, 1, 1, 1, 0, 0, 0, 0}, T, {F, T, T, F, F, T, T, F},
         {F, T, T, F, F, T, T, F}},
        {"two groups, three: force and distance", {1, 0, 1, 1, 0, 0, 0, 0}, T, {T, F, T, F, T, F, T, F},
         {T, F, T, F, T, F, T, F}},
        {"two groups, two", {1, 0, 0, 1, 0, 0, 0, 0}, T, {T, F, F, T, T, F, F, T}, {T, F, F, T, T, F, F, T}},
        {"two groups, one: the second follows the first", {1, 0, 0, 0, 0, 0, 0, 1}, T, {T, F, F, F, T, F, F, F},
         {T, T, T, T, T, T, T, T}},
        {"two groups, nothing: distance in both", {0, 0, 0, 0, 0, 0, 0, 0}, T, {F, F, T, F, F, F, T, F},
         {T, T, T, T, T, T, T, T}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szCase);
        const CCartDialogState st = CartDialogStart(c.abFlags, c.bSecond);
        EXPECT_EQ(st.abChecked, c.abChecked);
        EXPECT_EQ(st.abEnabled, c.abEnabled);
    }
}

// Checking force in the second group adds it to both groups, which makes two quantities and
// disables the rest. Unchecking distance leaves force alone, and every box is enabled again.
// Unchecking the last quantity brings back distance.
TEST(CartRulesTest, ClicksKeepBothGroupsAlikeAndAtMostTwoQuantities) {
    // Two groups, starting with Distance.
    CCartDialogState st = CartDialogStart({0, 0, 1, 0, 0, 0, 0, 0}, true);
    const struct {
        int nBox;
        bool bChecked;
        Boxes abChecked;
        Boxes abEnabled;
    } kSteps[] = {
        // Force in the second group: both groups measure force and distance, nothing else may be added.
        {4, T, {T, F, T, F, T, F, T, F}, {T, F, T, F, T, F, T, F}},
        // Distance off in the first group: force alone, everything may be chosen again.
        {2, F, {T, F, F, F, T, F, F, F}, {T, T, T, T, T, T, T, T}},
        // Velocity in the first group.
        {3, T, {T, F, F, T, T, F, F, T}, {T, F, F, T, T, F, F, T}},
        {3, F, {T, F, F, F, T, F, F, F}, {T, T, T, T, T, T, T, T}},
        // The last quantity off: distance in both.
        {4, F, {F, F, T, F, F, F, T, F}, {T, T, T, T, T, T, T, T}},
    };
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.nBox);
        st = CartDialogClick(st, s.nBox, s.bChecked);
        EXPECT_EQ(st.abChecked, s.abChecked);
        EXPECT_EQ(st.abEnabled, s.abEnabled);
    }

    // One group: all four may be chosen; the absent group's boxes do nothing.
    CCartDialogState one = CartDialogStart({0, 0, 1, 0, 0, 0, 0, 0}, false);
    // In one group, all four can be checked. A click on box 5 in the absent group changes nothing,
    // and the second half of the flags stays 0.
    for (int nBox : {0, 1, 3})
        one = CartDialogClick(one, nBox, true);
    one = CartDialogClick(one, 5, true);
    EXPECT_EQ(one.abChecked, (Boxes{T, T, T, T, F, F, F, F}));
    EXPECT_EQ(one.abEnabled, (Boxes{T, T, T, T, F, F, F, F}));
    EXPECT_EQ(CartDialogFlags(one), (Flags{1, 1, 1, 1, 0, 0, 0, 0}));
    one = CartDialogClick(one, 2, false);
    EXPECT_EQ(CartDialogFlags(one), (Flags{1, 1, 0, 1, 0, 0, 0, 0}));
}

// CartChannelCodes lists one code per checked quantity, in box order: 1001 to 1004 for boxes 0 to
// 3, first group first. At most four are kept: {1,1,1,0,1,1,0,0} gives 1001, 1002 and 1003, then
// 1001 from the second group, and the second group's 1002 is dropped.
TEST(CartRulesTest, TheChannelsCodesFollowTheCheckedQuantities) {
    const struct {
        const char* szCase;
        Flags abFlags;
        bool bSecond;
        std::vector<int> anCodes;
    } kCases[] = {
        {"velocity only", {0, 0, 0, 1, 0, 0, 0, 0}, false, {1004}},
        {"force and distance, two groups", {1, 0, 1, 0, 1, 0, 1, 0}, true, {1001, 1003, 1001, 1003}},
        {"all four, one group", {1, 1, 1, 1, 0, 0, 0, 0}, false, {1001, 1002, 1003, 1004}},
        {"one group ignores the second's flags", {0, 1, 0, 0, 1, 1, 1, 1}, false, {1002}},
        {"distance, two groups", {0, 0, 1, 0, 0, 0, 1, 0}, true, {1003, 1003}},
        {"at most four", {1, 1, 1, 0, 1, 1, 0, 0}, true, {1001, 1002, 1003, 1001}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szCase);
        EXPECT_EQ(CartChannelCodes(c.abFlags, c.bSecond), c.anCodes);
    }
}

// The result is the indexes of the first two channels whose group value is 11, with -1 for each
// one not found.
TEST(CartRulesTest, TheFirstTwoWirelessChannelsAreTheCartsGroups) {
    const struct {
        std::array<int, CHANNEL_COUNT> anGroup;
        std::array<int, 2> anChannel;
    } kCases[] = {
        {{11, 11, 0, 0}, {0, 1}},
        {{0, 11, 0, 11}, {1, 3}},
        {{11, 11, 11, 0}, {0, 1}},
        {{0, 0, 11, 0}, {2, -1}},
        {{0, 1, 2, 3}, {-1, -1}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CartChannelGroups(c.anGroup), c.anChannel);
}

// The codes fill channels 0 and 1 in order, and the remaining channels are switched off even
// though all started on. The returned array holds 0 for those channels. Names and units come from
// the wireless tables of ss, and both filled channels are marked 16-bit.
TEST(CartRulesTest, ChannelsTakeTheCartsQuantitiesInTurn) {
    CCaptureState st;
    CSensorChannelState ss;
    for (auto& bOn : st.m_abChannelOn)
        bOn = 1;
    const std::array<int, CHANNEL_COUNT> anCart = ApplyCartChannels(st, ss, {1004, 1001});
    EXPECT_EQ(anCart, (std::array<int, CHANNEL_COUNT>{1004, 1001, 0, 0}));
    const std::array<BYTE, CHANNEL_COUNT> abOn{1, 1, 0, 0};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        EXPECT_EQ(st.m_abChannelOn[ch], abOn[ch]) << ch;
    EXPECT_EQ(st.m_aChannelUnit[0].nSensorCode, 1004);
    EXPECT_EQ(st.m_aChannelUnit[1].nSensorCode, 1001);
    EXPECT_EQ(st.m_strSensorName[0], ss.WirelessName(1004));
    EXPECT_EQ(st.m_aChannelUnit[0].strUnit, ss.WirelessUnit(1004));
    EXPECT_EQ(st.m_ab16BitChannel[0], 1);
    EXPECT_EQ(st.m_ab16BitChannel[1], 1);
    // Force may be zeroed, velocity not.
    EXPECT_EQ(ss.m_aChannelCoef[0].nZeroable, 0);
    EXPECT_EQ(ss.m_aChannelCoef[1].nZeroable, 1);
}
