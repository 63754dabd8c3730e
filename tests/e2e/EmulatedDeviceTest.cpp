// The emulated interface on its own: which channels a set-up frame switches
// on, read from the bytes the host sends, and the samples it streams for them.
#include "EmulatedDevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The set-up frame as the host sends it: four pairs, the sign byte, the rate
// byte and the option byte.
std::vector<std::uint8_t> SetupFrame(const std::array<std::uint8_t, 8>& abPairs, std::uint8_t bRate,
                                     std::uint8_t bOption) {
    std::vector<std::uint8_t> f(20, 0);
    f[0] = 0xAA;
    f[1] = 0x11;
    f[2] = 0x01;
    for (std::size_t i = 0; i < 8; ++i)
        f[3 + i] = abPairs[i];
    f[11] = 1;
    f[13] = bRate;
    f[18] = bOption;
    f[19] = 0x55;
    return f;
}

// The samples of the channel-data frames in the device's output, in order.
std::vector<unsigned> StreamedCounts(const std::string& strOut) {
    std::vector<unsigned> anCounts;
    std::size_t i = 0;
    while (i + 3 < strOut.size()) {
        const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(strOut[k]); };
        if (b(i) != 0xAA) {
            ++i;
            continue;
        }
        const std::uint8_t bLen = b(i + 1), bCmd = b(i + 2);
        if (bCmd == 1) {
            const std::size_t nSamples = bLen + 1u;
            for (std::size_t s = 0; s < nSamples; ++s)
                anCounts.push_back((b(i + 3 + 2 * s) << 8) | b(i + 4 + 2 * s));
            i += 3 + 2 * nSamples + 1;
        } else if (bCmd == 5) {
            i += 5;
        } else {
            i += 4;
        }
    }
    return anCounts;
}

struct CActiveCase {
    const char* pszName;
    std::array<std::uint8_t, 8> abPairs;
    std::uint8_t bOption;
    std::vector<int> anStreamed; // channels (0-3) in the order of one round
};

class EmulatedDeviceChannels : public ::testing::TestWithParam<CActiveCase> {};

} // namespace

TEST_P(EmulatedDeviceChannels, StreamsTheChannelsWhosePairCarriesAnId) {
    const CActiveCase& c = GetParam();
    emu::CDeviceConfig config;
    // A constant of its own on each channel tells the channels apart.
    for (int ch = 0; ch < 4; ++ch) {
        config.aWave[ch].eKind = emu::EWave::Const;
        config.aWave[ch].dOffset = 100 * (ch + 1);
    }
    emu::CEmulatedDevice device(config);
    const std::vector<std::uint8_t> setup = SetupFrame(c.abPairs, 3 /* 100 samples/s */, c.bOption);
    device.Receive(setup.data(), setup.size(), 0.0);
    const std::uint8_t abStart[] = {0xAA, 0x01, 0x02, 0x55};
    device.Receive(abStart, sizeof abStart, 0.0);
    ASSERT_TRUE(device.Streaming());
    device.Tick(1.0); // a second's worth: 100 rounds

    const std::vector<unsigned> anCounts = StreamedCounts(device.Output());
    ASSERT_EQ(anCounts.size() % c.anStreamed.size(), 0u);
    ASSERT_GE(anCounts.size() / c.anStreamed.size(), 99u);
    for (std::size_t i = 0; i < anCounts.size(); ++i)
        ASSERT_EQ(anCounts[i], 100u * (c.anStreamed[i % c.anStreamed.size()] + 1)) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P(
    SetupFrames, EmulatedDeviceChannels,
    ::testing::Values(
        // Channels 1 and 2 with sensors, channels 3 and 4 named a group but no id.
        CActiveCase{"GroupWithoutId", {0x01, 0xA1, 0x01, 0xA2, 0x01, 0x00, 0x01, 0x00}, 0, {0, 1}},
        // An id on a channel whose group byte is 0 still counts.
        CActiveCase{"IdWithoutGroup", {0x01, 0xA1, 0x01, 0xA1, 0x00, 0x04, 0x00, 0x00}, 0, {0, 1, 2}},
        // The voltage/current pair with the voltage only.
        CActiveCase{"VoltageOnly", {0x01, 0xA1, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00}, 0, {0}},
        // The 3-axis sensor with X and the magnitude shown.
        CActiveCase{"AxisXAndMagnitude", {0x01, 0x01, 0x01, 0x00, 0x01, 0x00, 0x02, 0xA9}, 0, {0, 3}},
        // The internal temperature is channel 4 whatever its pair says.
        CActiveCase{"InternalTemperature", {0x01, 0x04, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00}, 4, {0, 3}},
        // A cart channel sends a value for each quantity its flags ask for.
        CActiveCase{"CartFlags", {0x0C, 0x05, 0x0C, 0x04, 0x00, 0x00, 0x00, 0x00}, 0, {0, 0, 1}},
        CActiveCase{"CartAllFourAndASensor", {0x0C, 0x0F, 0x00, 0x00, 0x01, 0x04, 0x00, 0x00}, 0, {0, 0, 0, 0, 2}},
        CActiveCase{"TwoCarts", {0x0C, 0x03, 0x0C, 0x0C, 0x00, 0x00, 0x00, 0x00}, 0, {0, 0, 1, 1}},
        // Bits above the four quantities ask for nothing.
        CActiveCase{"CartHighBits", {0x0C, 0xF1, 0x01, 0x04, 0x00, 0x00, 0x00, 0x00}, 0, {0, 1}}),
    [](const ::testing::TestParamInfo<CActiveCase>& info) { return std::string(info.param.pszName); });

TEST(EmulatedDeviceCart, ACartChannelSendsItsWavesNextSamplesOnePerQuantity) {
    emu::CDeviceConfig config;
    // A ramp that rises by one count a sample on the cart's channel 2, a
    // constant on channel 4.
    config.aWave[1] = {emu::EWave::Ramp, 500, 1000, 1500};
    config.aWave[3] = {emu::EWave::Const, 0, 1, 3000};
    emu::CEmulatedDevice device(config);
    // Force, acceleration and velocity of the cart on channel 2; a sensor on channel 4.
    const std::vector<std::uint8_t> setup =
        SetupFrame({0x00, 0x00, 0x0C, 0x0B, 0x00, 0x00, 0x01, 0x04}, 2 /* 50 samples/s */, 0);
    device.Receive(setup.data(), setup.size(), 0.0);
    const std::uint8_t abStart[] = {0xAA, 0x01, 0x02, 0x55};
    device.Receive(abStart, sizeof abStart, 0.0);
    ASSERT_TRUE(device.Streaming());
    device.Tick(1.0); // 50 rounds

    const std::vector<unsigned> anCounts = StreamedCounts(device.Output());
    ASSERT_EQ(anCounts.size() % 4, 0u);
    ASSERT_GE(anCounts.size() / 4, 49u);
    for (std::size_t r = 0; r < anCounts.size() / 4; ++r) {
        for (std::size_t q = 0; q < 3; ++q)
            ASSERT_EQ(anCounts[4 * r + q], 1000u + 3 * r + q) << "round " << r << " quantity " << q;
        ASSERT_EQ(anCounts[4 * r + 3], 3000u) << "round " << r;
    }
}

// With a single-sensor reply to send, the device answers the first status
// query with its identity reply and then the single-sensor reply (command 38,
// the id-resistor voltage high byte first), and answers nothing more until it
// has been unplugged; then it is the multi-channel interface again.
TEST(EmulatedDevice, SendsOneSingleSensorReplyAndGoesAway) {
    emu::CDeviceConfig config;
    config.aSensor[0] = {true, 0, 161, false};
    config.nSingleSensorReply = 4000;
    emu::CEmulatedDevice device(config);
    const std::uint8_t abQuery[] = {0xAA, 0x01, 0x08, 0x55};
    device.Receive(abQuery, sizeof abQuery, 0);
    const std::string strOut = device.Output();
    ASSERT_EQ(strOut.size(), 28u + 6u);
    EXPECT_EQ(strOut.substr(0, 5), std::string("\xAA\x19\x06\x01\xA1", 5));
    EXPECT_EQ(strOut.substr(28), std::string("\xAA\x03\x26\x0F\xA0\x55", 6));
    EXPECT_TRUE(device.GoingAway());

    device.Output().clear();
    device.Receive(abQuery, sizeof abQuery, 1);
    EXPECT_TRUE(device.Output().empty()) << "a device going away answers nothing";

    device.Disconnect();
    EXPECT_FALSE(device.GoingAway());
    device.Receive(abQuery, sizeof abQuery, 2);
    EXPECT_EQ(device.Output().size(), 28u) << "the identity reply alone";
}
