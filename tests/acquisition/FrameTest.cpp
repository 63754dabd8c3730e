// The bytes of every frame the program sends, the link each goes to, the
// samples per HID data frame, and the timer-driven start and stop exchange.
#include "acquisition/Frame.h"
#include "acquisition/CaptureState.h"
#include "acquisition/ChannelDecoder.h"
#include "acquisition/FrameParser.h"
#include "acquisition/FrameSender.h"
#include "acquisition/StartExchange.h"
#include "platform/Notifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
using Bytes = std::vector<BYTE>;

struct CFixedFrameCase {
    const char* pszName;
    std::function<Bytes()> fnBuild;
    Bytes expected;
};

TEST(FrameBytes, FixedFramesAreByteExact) {
    const BYTE abChunk[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    // Every frame is 0xAA, a length byte, the command, its payload and 0x55. The length counts the
    // command and payload: 1 for start, 0x16 = 22 for a chunk (command, index, 20 data bytes). The
    // upload-begin frame keeps only the low byte of each argument: 0x136 gives 0x36 and 0x2A7
    // gives 0xA7.
    const CFixedFrameCase cases[] = {
        {"start", BuildStartFrame, {0xAA, 0x01, 0x02, 0x55}},
        {"stop", BuildStopFrame, {0xAA, 0x01, 0x03, 0x55}},
        {"identify", BuildIdentifyFrame, {0xAA, 0x02, 0x07, 0x00, 0x55}},
        {"query status", BuildQueryStatusFrame, {0xAA, 0x01, 0x08, 0x55}},
        {"logger reset", BuildLoggerResetFrame, {0xAA, 0x01, 0xFF, 0x55}},
        {"uvf begin (low bytes)",
         [] { return BuildUvfBeginFrame(0x136, 0x2A7); },
         {0xAA, 0x03, 0x05, 0x36, 0xA7, 0x55}},
        {"uvf chunk",
         [&] { return BuildUvfChunkFrame(9, abChunk, 20); },
         {0xAA, 0x16, 0x04, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 0x55}},
        {"uvf chunk, short data padded",
         [&] { return BuildUvfChunkFrame(1, abChunk, 3); },
         {0xAA, 0x16, 0x04, 1, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x55}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fnBuild(), c.expected) << c.pszName;
}

// Rate code 4 is the value the expected payloads show at offset 10 (frame byte 13) unless a case
// changes it.
CSetupFrameParams Params(std::array<int, 4> codes, std::array<int, 4> groups = {},
                         std::array<BYTE, 4> ranges = {}) {
    CSetupFrameParams p;
    p.anSensorCode = codes;
    p.anSensorGroup = groups;
    p.abChannelRange = ranges;
    p.nDeviceRateCode = 4;
    p.fSampleRate = 1000.0f;
    return p;
}

struct CSetupCase {
    const char* pszName;
    CSetupFrameParams params;
    // Frame offsets 3..18 (the 16 payload bytes).
    std::array<BYTE, 16> payload;
};

// Payload bytes 0 to 7 are four (group + 1, range) pairs, so groups {2,5,0,0} give 3, 6, 1, 1.
// Byte 10 is the rate code and byte 15 the set-up option. In the payloads shown, byte 8 is 1
// outside single-sensor mode.
TEST(FrameBytes, SetupFramePayloadRules) {
    std::vector<CSetupCase> cases;
    cases.push_back({"group + 1 and range per channel",
                     Params({60, 61, 1, 1}, {2, 5, 0, 0}, {7, 8, 0, 0}),
                     {3, 7, 6, 8, 1, 0, 1, 0, 1, 0, 4, 0, 0, 0, 0, 0}});
    // 650 and 659 send 1, 0 whatever their group and range; 573 and 684 send 1, 0x40.
    cases.push_back({"derived codes and edge sensors",
                     Params({650, 659, 573, 684}, {9, 9, 9, 9}, {5, 5, 5, 5}),
                     {1, 0, 1, 0, 1, 0x40, 1, 0x40, 1, 0, 4, 0, 0, 0, 0, 0}});
    {
        CSetupFrameParams p = Params({60, 60, 60, 60});
        p.bSpecialSensor = 1;
        // The low nibble moves to the high nibble: 0x81 gives 0x10 and 0x93 gives 0x30. The top
        // bits of channels 1 and 3 become bits 0 and 2 of byte 8: 0b101 = 0x05.
        p.abChannelRange = {0x81, 0x02, 0x93, 0x04};
        cases.push_back({"single-sensor mode: range in the high nibble, sign bits",
                         p,
                         {0x10, 0, 0x20, 0, 0x30, 0, 0x40, 0, 0x05, 0, 4, 0, 0, 0, 0, 0}});
    }
    {
        CSetupFrameParams p = Params({60, 60, 1, 1});
        p.bViSensor = 1;
        cases.push_back({"VI sensor", p, {1, 0xA1, 1, 0xA2, 1, 0, 1, 0, 1, 0, 4, 0, 0, 0, 0, 0}});
        p.nViSelection = 1;
        cases.push_back(
            {"VI choice 1 blanks channel 2", p, {1, 0xA1, 1, 0, 1, 0, 1, 0, 1, 0, 4, 0, 0, 0, 0, 0}});
        p.nViSelection = 2;
        cases.push_back(
            {"VI choice 2 blanks channel 1", p, {1, 0, 1, 0xA2, 1, 0, 1, 0, 1, 0, 4, 0, 0, 0, 0, 0}});
    }
    {
        CSetupFrameParams p = Params({60, 60, 60, 60});
        p.b3AxisSensor = 1;
        p.ab3AxisChoice = {1, 0, 1, 1};
        cases.push_back({"3-axis", p, {1, 1, 1, 0, 1, 3, 2, 0xA9, 1, 0, 4, 0, 0, 0, 0, 0}});
    }
    {
        CSetupFrameParams p = Params({60, 60, 60, 60}, {1, 1, 1, 1}, {3, 3, 3, 3});
        p.nSetupSpecial1 = 2;
        p.nSetupSpecial2 = 0;
        // The first four entries are the quantities of the cart on the channel nSetupSpecial1
        // names, the last four those of the cart on nSetupSpecial2. Each pair becomes 0x0C and a
        // bitmask: {0,1,0,0} gives 0x02 on channel 0 and {1,0,1,1} gives 0x0D on channel 2. The
        // rate byte becomes 2.
        p.abChannelSetup = {1, 0, 1, 1, 0, 1, 0, 0};
        cases.push_back(
            {"cart channels; rate byte 2", p, {0x0C, 0x02, 2, 3, 0x0C, 0x0D, 2, 3, 1, 0, 2, 0, 0, 0, 0, 0}});
    }
    {
        CSetupFrameParams p = Params({60, 1, 1, 1}, {0, 0, 0, 0});
        p.nDeviceRateCode = 1;
        p.fSampleRate = 0.1f;
        // Rate code 1 at 0.1 samples/s shows as 0x81, and set-up option 3 shows as 4 at payload
        // byte 15.
        p.nSetupOption = 3;
        cases.push_back(
            {"slow rate less 0x80, set-up option", p, {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0x81, 0, 0, 0, 0, 4}});
    }
    for (const auto& c : cases) {
        const Bytes f = BuildSetupFrame(c.params);
        ASSERT_EQ(f.size(), 20u) << c.pszName;
        EXPECT_EQ(f[0], 0xAA);
        EXPECT_EQ(f[1], 0x11);
        EXPECT_EQ(f[2], 0x01);
        EXPECT_EQ(f[19], 0x55);
        EXPECT_EQ(Bytes(f.begin() + 3, f.begin() + 19), Bytes(c.payload.begin(), c.payload.end()))
            << c.pszName;
    }
}

TEST(FrameBytes, SetupFrameWithAllChannelsUnusedIsNotBuilt) {
    // All codes 1, or only 650, 659 and 655, give no frame; 660 on channel 4 is enough for one.
    EXPECT_TRUE(BuildSetupFrame(Params({1, 1, 1, 1})).empty());
    EXPECT_TRUE(BuildSetupFrame(Params({650, 659, 1, 655})).empty());
    EXPECT_FALSE(BuildSetupFrame(Params({650, 659, 1, 660})).empty());
    CSetupFrameParams p = Params({1, 1, 1, 1});
    p.bSpecialSensor = 1;
    EXPECT_FALSE(BuildSetupFrame(p).empty()) << "single-sensor mode always sends";
}

TEST(FrameBytes, AChannelThatTakesNoSamplesAsksForNone) {
    // Channel 2 off (its sensor kept), channel 4 the sum of two others.
    CSetupFrameParams p = Params({60, 61, 60, 60}, {0, 0, 0, 0}, {4, 12, 4, 0});
    p.abInUse = {true, false, true, false};
    const Bytes f = BuildSetupFrame(p);
    ASSERT_EQ(f.size(), 20u);
    EXPECT_EQ(Bytes(f.begin() + 3, f.begin() + 11), (Bytes{1, 4, 1, 0, 1, 4, 1, 0}));
    EXPECT_EQ(ValuesPerRoundBySetup(f), (std::array<int, 4>{1, 0, 1, 0}));
    // The internal temperature is channel 4's value whatever its pair says,
    // and is asked for only while channel 4 takes samples.
    p.nSetupOption = 1;
    // Option 1 puts 4 in frame byte 18 only while channel 4 is in use. Then channel 4 counts one
    // value a round although its range byte is 0.
    EXPECT_EQ(BuildSetupFrame(p)[18], 0);
    EXPECT_EQ(ValuesPerRoundBySetup(BuildSetupFrame(p)), (std::array<int, 4>{1, 0, 1, 0}));
    p.abInUse[3] = true;
    EXPECT_EQ(BuildSetupFrame(p)[18], 4);
    EXPECT_EQ(ValuesPerRoundBySetup(BuildSetupFrame(p)), (std::array<int, 4>{1, 0, 1, 1}));
    // An empty frame asks for no values on any channel.
    EXPECT_EQ(ValuesPerRoundBySetup({}), (std::array<int, 4>{}));
}

struct CLeftEmptyCase {
    const char* pszName;
    std::function<void(CCaptureState&)> fnSetUp;
    std::array<bool, 4> abEmptyDealtInTurn; // the decoder deals the stream in turn
    std::array<bool, 4> abEmptyOtherwise;   // a digital input mode
};

// A channel that is on but that the set-up frame asks no value for has
// nothing to capture: the decoder, dealing the stream to the channels in
// turn, would give it the others' values.
TEST(FrameBytes, AChannelOnThatTheFrameAsksNothingForIsLeftEmpty) {
    const std::array<bool, 4> NONE{};
    const CLeftEmptyCase cases[] = {
        {"a derivative on channel 2",
         [](CCaptureState& st) { st.m_aChannelUnit[1].nSensorCode = 654; },
         {false, true, false, false},
         NONE},
        {"a best line on channel 3",
         [](CCaptureState& st) { st.m_aChannelUnit[2].nSensorCode = 656; },
         {false, false, true, false},
         NONE},
        {"an area on channel 2",
         [](CCaptureState& st) { st.m_aChannelUnit[1].nSensorCode = 669; },
         {false, true, false, false},
         NONE},
        {"a sensor its channel does not report",
         [](CCaptureState& st) { st.m_aChannelUnit[1].nSensorCode = 61; },
         {false, true, false, false},
         NONE},
        {"own-data columns only",
         [](CCaptureState& st) {
             st.m_aChannelUnit[0].nSensorCode = 650;
             st.m_abChannelRange[0] = 10;
             st.m_aChannelUnit[1].nSensorCode = 651;
             st.m_abChannelRange[1] = 10;
         },
         {true, true, false, false},
         NONE},
        {"the internal temperature",
         [](CCaptureState& st) {
             st.m_aChannelUnit[3].nSensorCode = 660;
             st.m_nSetupOption = 1;
         },
         NONE, NONE},
        {"a sensor chosen for an empty channel",
         [](CCaptureState& st) {
             st.m_aChannelUnit[2].nSensorCode = 61;
             st.m_abChannelRange[2] = 4;
         },
         NONE, NONE},
        {"the sum channel",
         [](CCaptureState& st) {
             st.m_aChannelUnit[3].nSensorCode = 61;
             st.m_bSumChannel = 1;
             st.m_nSumTarget = 3;
         },
         NONE, NONE},
        {"a cart's quantities and a sensor not there",
         [](CCaptureState& st) {
             st.m_aChannelUnit[0].nSensorCode = 1001;
             st.m_aChannelUnit[1].nSensorCode = 1003;
             st.m_aChannelUnit[2].nSensorCode = 61;
             st.m_nSetupSpecial1 = 0;
             st.m_abChannelSetup = {1, 0, 1, 0, 0, 0, 0, 0};
         },
         {false, false, true, false},
         {false, false, true, false}},
        {"Bluetooth LE mode",
         [](CCaptureState& st) {
             st.m_aChannelUnit[1].nSensorCode = 654;
             st.m_bBleMode = 1;
         },
         NONE, NONE},
        {"single-sensor mode",
         [](CCaptureState& st) {
             st.m_aChannelUnit[1].nSensorCode = 654;
             st.m_bSpecialSensor = 1;
         },
         NONE, NONE},
    };
    // Channel 1 starts as code 61 in group 0 with range 0xA1; the others are code 1 in group -1. A
    // channel is on whenever its code is not 1. The two calls differ only in whether the decoder
    // deals values in turn; in the cases shown they disagree only where a digital mode still
    // leaves the channel empty.
    for (const auto& c : cases) {
        // Channel 1 a voltage sensor the interface reports; every channel
        // the case sets a code for is on.
        CCaptureState st(16);
        for (int ch = 0; ch < 4; ++ch) {
            st.m_aChannelUnit[ch].nSensorCode = ch == 0 ? 61 : 1;
            st.m_anSensorGroup[ch] = ch == 0 ? 0 : -1;
        }
        st.m_abChannelRange = {0xA1, 0, 0, 0};
        c.fnSetUp(st);
        for (int ch = 0; ch < 4; ++ch)
            st.m_abChannelOn[ch] = st.m_aChannelUnit[ch].nSensorCode != 1 ? 1 : 0;
        EXPECT_EQ(ChannelsLeftEmptyBySetup(st, true), c.abEmptyDealtInTurn) << c.pszName;
        EXPECT_EQ(ChannelsLeftEmptyBySetup(st, false), c.abEmptyOtherwise) << c.pszName;
        // What is left is dealt as the interface sends it.
        for (int ch = 0; ch < 4; ++ch)
            if (c.abEmptyDealtInTurn[ch]) st.m_abChannelOn[ch] = 0;
        EXPECT_EQ(ChannelMisdealtBySetup(st), -1) << c.pszName;
    }
}

struct CCartSetupCase {
    const char* pszName;
    std::array<int, 4> anCodes;
    std::array<int, 4> anGroups; // reported, from 0 (-1 nothing)
    std::array<BYTE, 4> abRanges;
    int nCart1, nCart2;
    std::array<BYTE, 8> abQuantities;
    std::array<bool, 4> abInUse;
    Bytes pairs;                       // frame offsets 3 to 10
    std::array<int, 4> anValues;       // the device's values a round per channel
    std::array<bool, 4> abFed;         // channels the decoder has values for
};

// Each case's quantities form the cart pair 0x0C plus a bitmask, e.g. {1,0,1,0} gives 0x05. The
// values per round count the cart's quantities on its own channel: 2 for that mask, 4 for all
// four. A channel a quantity fills gets a value although its own pair asks for none.
TEST(FrameBytes, TheCartsOwnChannelsAskForItsQuantitiesAndTheOthersForTheirSensors) {
    const CCartSetupCase cases[] = {
        // Force and distance of the cart on channel 1; channel 2 shows the
        // distance and reports nothing: group -1 + 1, range 0.
        {"one cart, two quantities",
         {1001, 1003, 1, 1}, {11, -1, -1, -1}, {0, 0, 0, 0}, 0, -1,
         {1, 0, 1, 0, 0, 0, 0, 0}, {true, true, false, false},
         {0x0C, 0x05, 0, 0, 0, 0, 0, 0}, {2, 0, 0, 0}, {true, true, false, false}},
        {"one cart, all four",
         {1001, 1002, 1003, 1004}, {11, -1, -1, -1}, {0, 0, 0, 0}, 0, -1,
         {1, 1, 1, 1, 0, 0, 0, 0}, {true, true, true, true},
         {0x0C, 0x0F, 0, 0, 0, 0, 0, 0}, {4, 0, 0, 0}, {true, true, true, true}},
        {"two carts",
         {1001, 1003, 1001, 1003}, {11, 11, -1, -1}, {0, 0, 0, 0}, 0, 1,
         {1, 0, 1, 0, 1, 0, 1, 0}, {true, true, true, true},
         {0x0C, 0x05, 0x0C, 0x05, 0, 0, 0, 0}, {2, 2, 0, 0}, {true, true, true, true}},
        // The cart on channel 2 measures velocity, which channel 1 shows; the
        // cart's own channel is off and still asks the cart.
        {"cart on channel 2",
         {1004, 1, 1, 1}, {-1, 11, -1, -1}, {0, 0, 0, 0}, 1, -1,
         {0, 0, 0, 1, 0, 0, 0, 0}, {true, false, false, false},
         {0, 0, 0x0C, 0x08, 0, 0, 0, 0}, {0, 1, 0, 0}, {true, false, false, false}},
        // A channel the cart's quantity fills takes the cart's value: its own
        // pair, whatever sensor it reports, asks for nothing.
        {"quantity on a channel with a sensor of its own",
         {1001, 1003, 1, 1}, {11, 0, -1, -1}, {0, 5, 0, 0}, 0, -1,
         {1, 0, 1, 0, 0, 0, 0, 0}, {true, true, false, false},
         {0x0C, 0x05, 0x01, 0x00, 0, 0, 0, 0}, {2, 0, 0, 0}, {true, true, false, false}},
        // The voltage sensor identified on channel 2 before the cart came to
        // channel 1, and still there.
        {"a cart after a voltage sensor on the next channel",
         {1001, 1003, 1, 1}, {11, 0, -1, -1}, {1, 0xA1, 0, 0}, 0, -1,
         {1, 0, 1, 0, 0, 0, 0, 0}, {true, true, false, false},
         {0x0C, 0x05, 0x01, 0x00, 0, 0, 0, 0}, {2, 0, 0, 0}, {true, true, false, false}},
        // The voltage sensor on channel 1, the cart on channel 2.
        {"a cart after a voltage sensor on the channel before",
         {1001, 1003, 1, 1}, {0, 11, -1, -1}, {0xA1, 1, 0, 0}, 1, -1,
         {1, 0, 1, 0, 0, 0, 0, 0}, {true, true, false, false},
         {0x01, 0x00, 0x0C, 0x05, 0, 0, 0, 0}, {0, 2, 0, 0}, {true, true, false, false}},
        // The voltage sensor unplugged before the cart came: channel 2
        // reports nothing and keeps the voltage sensor's id.
        {"a cart after a voltage sensor that went",
         {1001, 1003, 1, 1}, {11, -1, -1, -1}, {1, 0xA1, 0, 0}, 0, -1,
         {1, 0, 1, 0, 0, 0, 0, 0}, {true, true, false, false},
         {0x0C, 0x05, 0x00, 0x00, 0, 0, 0, 0}, {2, 0, 0, 0}, {true, true, false, false}},
    };
    for (const auto& c : cases) {
        CSetupFrameParams p = Params(c.anCodes, c.anGroups, c.abRanges);
        p.nSetupSpecial1 = c.nCart1;
        p.nSetupSpecial2 = c.nCart2;
        p.abChannelSetup = c.abQuantities;
        p.abInUse = c.abInUse;
        const Bytes f = BuildSetupFrame(p);
        ASSERT_EQ(f.size(), 20u) << c.pszName;
        EXPECT_EQ(Bytes(f.begin() + 3, f.begin() + 11), c.pairs) << c.pszName;
        // Rate byte 2 replaces the rate code 4 from Params in every case here.
        EXPECT_EQ(f[13], 2) << c.pszName << ": the cart's rate byte";
        EXPECT_EQ(ValuesPerRoundBySetup(f), c.anValues) << c.pszName;
        EXPECT_EQ(ChannelsFedBySetup(f, c.anCodes), c.abFed) << c.pszName;
        EXPECT_EQ(ChannelMisdealtBySetup(f, c.anCodes, c.abFed), -1) << c.pszName;
    }
}

struct CMisdealCase {
    const char* pszName;
    Bytes pairs;                  // frame offsets 3 to 10
    BYTE bOption;                 // frame offset 18
    std::array<int, 4> anCodes;   // the channels' sensor codes
    std::array<bool, 4> abDealt;  // the channels the decoder deals to
    int nChannel;                 // the channel named (0-3), -1 none
};

TEST(FrameBytes, AChannelThatWouldTakeAValueNotItsOwnIsNamed) {
    const int F = 1001, D = 1003, V = 60;
    const CMisdealCase cases[] = {
        {"two sensors", {1, 0xA1, 1, 0xA1, 0, 0, 0, 0}, 0, {V, V, 1, 1}, {true, true, false, false}, -1},
        {"a sensor off asks for nothing", {1, 0xA1, 1, 0, 1, 4, 0, 0}, 0, {V, V, V, 1},
         {true, false, true, false}, -1},
        {"the internal temperature", {1, 0xA1, 0, 0, 0, 0, 0, 0}, 4, {V, 1, 1, 660}, {true, false, false, true}, -1},
        {"a cart and a sensor after its quantities", {0x0C, 0x05, 0, 0, 1, 0xA1, 0, 0}, 0, {F, D, V, 1},
         {true, true, true, false}, -1},
        {"two carts", {0x0C, 0x05, 0x0C, 0x05, 0, 0, 0, 0}, 0, {F, D, F, D}, {true, true, true, true}, -1},
        // The device sends three values a round, the decoder deals two.
        {"a cart quantity's channel asks for its sensor", {0x0C, 0x05, 0x01, 0xA1, 0, 0, 0, 0}, 0,
         {F, D, 1, 1}, {true, true, false, false}, 1},
        {"the channel before the cart asks for its sensor", {0x01, 0xA1, 0x0C, 0x05, 0, 0, 0, 0}, 0,
         {F, D, 1, 1}, {true, true, false, false}, 0},
        {"a sensor that went keeps its id", {0x0C, 0x05, 0x00, 0xA1, 0, 0, 0, 0}, 0, {F, D, 1, 1},
         {true, true, false, false}, 1},
        // Fewer values than channels.
        {"a channel on whose pair asks for nothing", {1, 0xA1, 1, 0, 0, 0, 0, 0}, 0, {V, V, 1, 1},
         {true, true, false, false}, 1},
        {"more cart quantities than the cart sends", {0x0C, 0x01, 0, 0, 0, 0, 0, 0}, 0, {F, D, 1, 1},
         {true, true, false, false}, 1},
        // A pair asking for a value no channel takes.
        {"a channel off that asks", {1, 0xA1, 1, 0xA1, 0, 0, 0, 0}, 0, {V, V, 1, 1}, {true, false, false, false}, 1},
        // As many values as channels, each on the wrong one.
        {"a cart after the sensors it lands on", {0, 0, 1, 0xA1, 0x0C, 0x01, 0, 0}, 0, {F, V, 1, 1},
         {true, true, false, false}, 0},
    };
    for (const auto& c : cases) {
        // The frame is built by hand so pair layouts the builder would not make can be tested.
        // Byte 11 is 1, the rate byte is 2 and byte 18 is the case's option.
        Bytes f(20, 0);
        f[0] = 0xAA;
        f[1] = 0x11;
        f[2] = 0x01;
        std::copy(c.pairs.begin(), c.pairs.end(), f.begin() + 3);
        f[11] = 1;
        f[13] = 2;
        f[18] = c.bOption;
        f[19] = 0x55;
        EXPECT_EQ(ChannelMisdealtBySetup(f, c.anCodes, c.abDealt), c.nChannel) << c.pszName;
    }
    // With no frame there is nothing to misdeal, so the result is -1.
    EXPECT_EQ(ChannelMisdealtBySetup(Bytes{}, {60, 1, 1, 1}, {true, false, false, false}), -1)
        << "no frame is sent";
}

TEST(FrameBytes, AHandChosenSensorKeepsItsGroupWhateverTheChannelReports) {
    CCaptureState st(16);
    for (int ch = 0; ch < 4; ++ch) {
        st.m_aChannelUnit[ch].nSensorCode = 60;
        st.m_abChannelOn[ch] = 1;
        st.m_anSensorGroup[ch] = 0;
    }
    st.m_abChannelRange = {0xA1, 0xA1, 4, 0};
    st.m_abChannelOn[3] = 0;
    st.m_aChannelUnit[3].nSensorCode = 1;
    // Channel 3 was chosen by hand from group 2 (from 0: 1) while it reported
    // nothing; the interface's next reply gives it group -1 again.
    st.m_anChannelOption[2] = 1;
    st.m_anHandChoiceGroup[2] = 1;
    st.m_anHandChoiceId[2] = 4;
    st.m_anSensorGroup[2] = -1;
    st.m_anSensorGroup[3] = -1;
    Bytes f = BuildSetupFrame(SetupParamsFromState(st));
    ASSERT_EQ(f.size(), 20u);
    EXPECT_EQ(Bytes(f.begin() + 3, f.begin() + 11), (Bytes{1, 0xA1, 1, 0xA1, 2, 4, 0, 0}));
    // Another sensor on the channel since: its reported group goes out.
    st.m_abChannelRange[2] = 7;
    f = BuildSetupFrame(SetupParamsFromState(st));
    EXPECT_EQ(f[7], 0);
    EXPECT_EQ(f[8], 7);
}

// With code 4 the count is the largest multiple of the active channels not above 30: four channels
// give 28. The other codes shown give a fixed count per active channel (code 3: 4 each, code 2: 2
// each).
TEST(FrameBytes, SamplesPerHidFrame) {
    struct {
        int nCode;
        std::array<bool, 4> abActive;
        int nExpected;
    } cases[] = {
        {4, {true, true, true, false}, 30},
        {4, {true, true, true, true}, 28},
        {4, {true, false, false, false}, 30},
        {4, {true, true, false, false}, 30},
        {0, {true, true, true, true}, 4},
        {1, {true, false, false, false}, 1},
        {2, {true, true, true, false}, 6},
        {3, {true, true, false, false}, 8},
        {3, {false, false, true, false}, 4},
        {11, {false, false, false, false}, 30}, // no active channel counts as one
    };
    for (const auto& c : cases)
        EXPECT_EQ(SamplesPerHidFrame(c.nCode, c.abActive), c.nExpected) << c.nCode;
}

// A fake set of links that records every write.
class CFakeLinks : public IFrameLinks {
public:
    struct CWrite {
        EFrameRoute eRoute;
        Bytes data;
        unsigned nTimeout;
    };
    // Returns m_nRfcommError; a test sets it nonzero to make the write fail.
    int WriteRfcomm(const BYTE* p, std::size_t n) override {
        m_writes.push_back({EFrameRoute::Rfcomm, Bytes(p, p + n), 0});
        return m_nRfcommError;
    }
    bool WriteDeviceLink(const BYTE* p, std::size_t n) override {
        m_writes.push_back({EFrameRoute::DeviceLink, Bytes(p, p + n), 0});
        return m_bDeviceOk;
    }
    int WriteUsbPort(const BYTE* p, std::size_t n, unsigned nTimeoutMs) override {
        m_writes.push_back({EFrameRoute::UsbPort, Bytes(p, p + n), nTimeoutMs});
        return 1;
    }
    // Records the start or stop flag as a single byte, 1 for start and 0 for stop.
    void SendBleCommand(bool bStart) override { m_writes.push_back({EFrameRoute::Ble, Bytes{bStart}, 0}); }

    std::vector<CWrite> m_writes;
    int m_nRfcommError = 0;
    bool m_bDeviceOk = true;
};

struct CSenderFixture : ::testing::Test {
    CCaptureState state{64};
    CFakeLinks links;
    CFrameSender sender{state, &links};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    // Channel 0 gets a used sensor (code 60, group 1) so there is a setup frame to send.
    void SetUp() override {
        state.m_aChannelUnit[0].nSensorCode = 60;
        state.m_anSensorGroup[0] = 1;
    }
};

TEST_F(CSenderFixture, LinkChoicePerFrame) {
    struct {
        const char* pszName;
        std::function<void()> fnSend;
        bool bMayUseDeviceLink;
    } frames[] = {
        {"setup", [&] { sender.SendSetupFrame(); }, true},
        {"start", [&] { sender.SendStartCommand(); }, true},
        {"stop", [&] { sender.SendStopCommand(); }, true},
        {"query", [&] { sender.SendQueryStatus(); }, true},
        {"reset", [&] { sender.SendLoggerReset(); }, true},
        {"identify", [&] { sender.SendIdentifyRequest(); }, false},
        {"uvf begin", [&] { sender.StartUvfUpload(54, 3); }, false},
        {"uvf chunk", [&] { sender.SendUvfChunk(0, nullptr, 0); }, false},
    };
    for (const auto& f : frames) {
        // Case 0 marks the Bluetooth serial link, case 1 an open device link, case 2 neither.
        // Identify and upload frames skip the device link and go to the USB port, which is written
        // with a 1000 ms timeout.
        for (int nCase = 0; nCase < 3; ++nCase) {
            state.m_bRfcommLink = nCase == 0;
            state.m_bLinkOpen = nCase == 1;
            links.m_writes.clear();
            f.fnSend();
            ASSERT_EQ(links.m_writes.size(), 1u) << f.pszName;
            EFrameRoute eExpected = nCase == 0                          ? EFrameRoute::Rfcomm
                                    : nCase == 1 && f.bMayUseDeviceLink ? EFrameRoute::DeviceLink
                                                                        : EFrameRoute::UsbPort;
            EXPECT_EQ(links.m_writes[0].eRoute, eExpected) << f.pszName << " case " << nCase;
            if (eExpected == EFrameRoute::UsbPort) {
                EXPECT_EQ(links.m_writes[0].nTimeout, 1000u);
            }
        }
    }
    // Both the Bluetooth serial link and the device link: Bluetooth wins.
    state.m_bRfcommLink = 1;
    state.m_bLinkOpen = 1;
    links.m_writes.clear();
    sender.SendStartCommand();
    EXPECT_EQ(links.m_writes.at(0).eRoute, EFrameRoute::Rfcomm);
}

TEST_F(CSenderFixture, DeviceLinkFailureTexts) {
    state.m_bLinkOpen = 1;
    links.m_bDeviceOk = false;
    const std::pair<std::function<void()>, QString> cases[] = {
        {[&] { sender.SendSetupFrame(); }, "Error Send Setup Info  !"},
        {[&] { sender.SendStartCommand(); }, "Error Send Start Info  !"},
        {[&] { sender.SendStopCommand(); }, "Error Send Stop Info  !"},
        {[&] { sender.SendLoggerReset(); }, "Error Send Logger Reset Info  !"},
        {[&] { sender.SendQueryStatus(); }, "Error Send Query Status  !"},
    };
    // A failed device-link write leaves its text in m_strLinkError rather than in a message box.
    for (const auto& c : cases) {
        state.m_strLinkError.clear();
        c.first();
        EXPECT_EQ(state.m_strLinkError, c.second);
    }
    EXPECT_TRUE(notifier.Texts().empty()) << "device-link failures are not shown in a box";
}

// The error code is shown as eight hex digits, 0x1A2B giving 0x00001A2B, and m_strLinkError stays
// empty.
TEST_F(CSenderFixture, RfcommFailureShowsTheCode) {
    state.m_bRfcommLink = 1;
    links.m_nRfcommError = 0x1A2B;
    sender.SendStopCommand();
    ASSERT_EQ(notifier.Texts().size(), 1u);
    EXPECT_EQ(notifier.Texts()[0], "Error: 0x00001A2B");
    EXPECT_TRUE(state.m_strLinkError.isEmpty());
}

TEST_F(CSenderFixture, BleModeSendsNoFrames) {
    state.m_bBleMode = 1;
    // In BLE mode the setup frame is refused and the start and stop commands become BLE writes, 1
    // then 0.
    EXPECT_FALSE(sender.SendSetupFrame());
    sender.SendStartCommand();
    sender.SendStopCommand();
    ASSERT_EQ(links.m_writes.size(), 2u);
    EXPECT_EQ(links.m_writes[0].eRoute, EFrameRoute::Ble);
    EXPECT_EQ(links.m_writes[0].data, Bytes{1});
    EXPECT_EQ(links.m_writes[1].data, Bytes{0});
}

struct CExchangeFixture : CSenderFixture {
    CChannelDecoder decoder;
    CFrameParser parser{state, decoder};
    CStartExchange exchange{state, sender, parser, decoder};
    int nAcked = 0, nFailed = 0, nStopped = 0;
    std::vector<EFrameRoute> startRoutesAtAck;
    // Channels 0 to 2 are on, so three channels are active. Over HID that makes BeginStart(true)
    // set 30 samples per HID frame.
    void SetUp() override {
        CSenderFixture::SetUp();
        state.m_abChannelOn[0] = 1;
        state.m_abChannelOn[1] = 1;
        state.m_abChannelOn[2] = 1;
        exchange.m_fnAcknowledged = [this] { ++nAcked; };
        exchange.m_fnFailed = [this] { ++nFailed; };
        exchange.m_fnStopped = [this] { ++nStopped; };
    }
    // Counts the writes whose third byte, the command, equals nCmd.
    int Count(BYTE nCmd) const {
        int n = 0;
        for (const auto& w : links.m_writes)
            if (w.data.size() > 2 && w.data[2] == nCmd) ++n;
        return n;
    }
};

// Each timer tick without an acknowledgement resends the setup frame and waits 300 ms more. The
// fifth timeout gives up: one failure, no start frame, back to IDLE.
TEST_F(CExchangeFixture, UnacknowledgedStartSendsFiveSetupFrames300msApartThenFails) {
    state.m_bLinkOpen = 1;
    exchange.BeginStart(true);
    EXPECT_EQ(state.m_nSamplesPerHidFrame.load(), 30);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Count(CMD_SETUP), i + 1);
        EXPECT_EQ(exchange.PendingDelayMs(), 300);
        EXPECT_EQ(nFailed, 0);
        exchange.OnTimer();
    }
    EXPECT_EQ(Count(CMD_SETUP), 5);
    EXPECT_EQ(nFailed, 1);
    EXPECT_EQ(nAcked, 0);
    EXPECT_EQ(Count(CMD_START), 0);
    EXPECT_EQ(exchange.Phase(), CStartExchange::IDLE);
}

TEST_F(CExchangeFixture, AcknowledgementFromTheParserStartsTheCapture) {
    exchange.BeginStart(false);
    exchange.OnTimer(); // no acknowledgement yet: one resend
    // Command 0x05 is the acknowledgement the parser passes on. The next timer tick then sends the
    // start frame.
    const Bytes ack = {0xAA, 0x02, 0x05, 0x00, 0x55};
    parser.Feed(ack.data(), ack.size());
    exchange.OnTimer();
    EXPECT_EQ(Count(CMD_SETUP), 2);
    EXPECT_EQ(nAcked, 1);
    ASSERT_EQ(Count(CMD_START), 1);
    EXPECT_EQ(links.m_writes.back().data, BuildStartFrame());
    EXPECT_EQ(state.m_nSamplesPerHidFrame.load(), 1) << "not over HID: left alone";
}

// Over the Bluetooth serial link the first timer tick counts as the acknowledgement, with only one
// setup frame sent.
TEST_F(CExchangeFixture, RfcommDoesNotAwaitTheAcknowledgement) {
    state.m_bRfcommLink = 1;
    exchange.BeginStart(false);
    EXPECT_EQ(nAcked, 0);
    exchange.OnTimer();
    EXPECT_EQ(Count(CMD_SETUP), 1);
    EXPECT_EQ(nAcked, 1);
    EXPECT_EQ(Count(CMD_START), 1);
}

// In BLE mode BeginStart sends only the BLE start command and acknowledges at once, leaving no
// timer pending (-1).
TEST_F(CExchangeFixture, BleModeCountsAsAcknowledgedAtOnce) {
    state.m_bBleMode = 1;
    exchange.BeginStart(false);
    EXPECT_EQ(nAcked, 1);
    EXPECT_EQ(exchange.PendingDelayMs(), -1);
    ASSERT_EQ(links.m_writes.size(), 1u);
    EXPECT_EQ(links.m_writes[0].eRoute, EFrameRoute::Ble);
}

TEST_F(CExchangeFixture, StopSendsStopPauses800msThenClosesTheDecoder) {
    decoder.PrepareCapture(0, {true, false, false, false}, {});
    exchange.BeginStop(true);
    EXPECT_EQ(Count(CMD_STOP), 1);
    // What the interface sends until the stop reaches it still counts.
    EXPECT_FALSE(decoder.m_bDecoderFlag.load());
    EXPECT_FALSE(decoder.m_bDigitalSamplesOff.load());
    EXPECT_EQ(exchange.PendingDelayMs(), 800);
    EXPECT_EQ(nStopped, 0);
    // A frame cut off by the stop leaves the parser mid-frame ...
    const Bytes partial = {0xAA, 0x05, 0x01, 0x12};
    parser.Feed(partial.data(), partial.size());
    exchange.OnTimer();
    EXPECT_EQ(nStopped, 1);
    EXPECT_TRUE(decoder.m_bDecoderFlag.load());
    EXPECT_TRUE(decoder.m_bDigitalSamplesOff.load());
    // ... and after the pause it waits for a sync byte again.
    const Bytes ack = {0xAA, 0x02, 0x05, 0x00, 0x55};
    parser.Feed(ack.data(), ack.size());
    EXPECT_EQ(state.m_bStartAcked.load(), 1);

    links.m_writes.clear();
    // With false, BeginStop sends no stop frame.
    exchange.BeginStop(false); // remote-log download: no stop frame
    EXPECT_EQ(Count(CMD_STOP), 0);
}
} // namespace
