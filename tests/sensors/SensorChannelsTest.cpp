/*
 * Checks how catalogue records are assigned to channels of a CCaptureState, how calibration
 * coefficients are loaded into CSensorChannelState, and how user-channel records may be edited.
 * Each test starts from the fixture's five-record catalogue and three coefficient records and
 * calls one of the free functions. It then reads back the channel unit info, sensor index,
 * coefficients or catalogue entries. Messages raised through the notifier are captured by
 * installing a CRecordingNotifier for the test's scope.
 */
#include "sensors/SensorChannels.h"
#include "platform/Notifier.h"
#include "sensors/SensorCodes.h"
#include "resources/StringTable.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a catalogue record from plain ints, narrowing group, id, code and decimals to 16 bits, so
// the fixture can list each record on one line.
CSensorStruct Sensor(int nGroup, int nId, int nCode, const QString& strUnit, int nDecimals, float fMin,
                     float fMax, const QString& strName) {
    CSensorStruct rec;
    rec.nGroup = static_cast<std::int16_t>(nGroup);
    rec.nId = static_cast<std::int16_t>(nId);
    rec.nCode = static_cast<std::int16_t>(nCode);
    rec.strUnit = strUnit;
    rec.nDecimals = static_cast<std::int16_t>(nDecimals);
    rec.fMin = fMin;
    rec.fMax = fMax;
    rec.strName = strName;
    return rec;
}

class SensorChannelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Positions 0 to 4 here are the record positions passed to the functions under test: 573
        // and 659 are the edge records, 100 the drop counter and 650 the user-channel record.
        m_cat.m_SensorList = {
            Sensor(1, 1, 3, "C", 1, -20, 110, "Temperature"),
            Sensor(1, 2, 573, "x", 0, 5, 6, "Edges"),
            Sensor(1, 3, 659, "x", 0, 5, 6, "Velocity"),
            Sensor(1, 4, 100, "ml", 2, 0, 1, "Drop Counter"),
            Sensor(4, 1, 650, "-", 2, 0, 5, "My Own Data 1"),
        };
        // Coefficient record n carries serial 10+n and slope n, so record 2 is recognisable by
        // serial 12 and slope 2.
        for (int n = 1; n <= 3; ++n) {
            CCoefStruct coef;
            coef.nRecord = n;
            coef.nSerial = static_cast<std::int16_t>(10 + n);
            coef.fSlope = static_cast<float>(n);
            m_cat.m_CoefList.push_back(coef);
        }
    }
    CSensorCatalogue m_cat;
    CCaptureState m_state{16};
    CSensorChannelState m_sensors;
};

TEST_F(SensorChannelsTest, SetChannelSensorRecordCopiesTheRecord) {
    SetChannelSensorRecord(m_cat, m_state, m_sensors, 1, 0);
    // u is a reference into the state, so the last check reads the same object after the rejected
    // calls: position 99, position -1 and channel 9.
    const CChannelUnitInfo& u = m_state.m_aChannelUnit[1];
    EXPECT_EQ(u.nSensorCode, 3);
    EXPECT_EQ(u.strUnit, "C");
    EXPECT_EQ(u.nDecimals, 1);
    EXPECT_FLOAT_EQ(u.fMin, -20.0f);
    EXPECT_FLOAT_EQ(u.fMax, 110.0f);
    // A position outside the list changes nothing.
    SetChannelSensorRecord(m_cat, m_state, m_sensors, 1, 99);
    SetChannelSensorRecord(m_cat, m_state, m_sensors, 1, -1);
    SetChannelSensorRecord(m_cat, m_state, m_sensors, 9, 0);
    EXPECT_EQ(u.nSensorCode, 3);
}

TEST_F(SensorChannelsTest, EdgeCodesTakeTheirFixedUnits) {
    // The edge distance record's maximum follows the cart scale, 200 times the scale: 0.01 gives
    // 2.0 here and 0.0075 gives 1.5 in the by-code test. Its unit and decimals come from the fixed
    // rule, not from the catalogue's x and 0.
    m_state.m_fCartScale = 0.01f;
    SetChannelSensorRecord(m_cat, m_state, m_sensors, 0, 1);
    EXPECT_EQ(m_state.m_aChannelUnit[0].nSensorCode, 573);
    EXPECT_EQ(m_state.m_aChannelUnit[0].strUnit, "m");
    EXPECT_EQ(m_state.m_aChannelUnit[0].nDecimals, 2);
    EXPECT_FLOAT_EQ(m_state.m_aChannelUnit[0].fMax, 2.0f);

    int nReleased = -1;
    // The hook records which channel is released. Assigning the velocity record leaves it at -1,
    // and only replacing that record with the temperature record reports channel 2.
    m_sensors.m_fnReleaseSpecialChannel = [&](int ch) { nReleased = ch; };
    SetChannelSensorRecord(m_cat, m_state, m_sensors, 2, 2);
    EXPECT_EQ(m_state.m_aChannelUnit[2].strUnit, "m/s");
    EXPECT_EQ(m_state.m_aChannelUnit[2].nDecimals, 3);
    EXPECT_FLOAT_EQ(m_state.m_aChannelUnit[2].fMin, 0.0f);
    EXPECT_FLOAT_EQ(m_state.m_aChannelUnit[2].fMax, 10.0f);
    EXPECT_EQ(nReleased, -1);
    SetChannelSensorRecord(m_cat, m_state, m_sensors, 2, 0);
    EXPECT_EQ(nReleased, 2);
}

TEST_F(SensorChannelsTest, ThreeAxisChannelFourGetsG) {
    // Position 99 is outside the list, yet channel 3 still gets unit g once the 3-axis flag is
    // set.
    m_state.m_b3AxisSensor = 1;
    SetChannelSensorRecord(m_cat, m_state, m_sensors, 3, 99);
    EXPECT_EQ(m_state.m_aChannelUnit[3].strUnit, "g");
}

TEST_F(SensorChannelsTest, SetChannelSensorByCode) {
    // The code is looked up in the catalogue and its position is stored in m_anSensorIndex: code 3
    // is position 0 and code 100 is position 3.
    ASSERT_TRUE(SetChannelSensorByCode(m_cat, m_state, m_sensors, 2, 3));
    EXPECT_EQ(m_state.m_anSensorIndex[2], 0);
    EXPECT_EQ(m_state.m_aChannelUnit[2].strUnit, "C");

    // With drop setting 5 the drop counter's maximum becomes 150 instead of the catalogue's 1.
    m_sensors.m_nDropSetting = 5;
    ASSERT_TRUE(SetChannelSensorByCode(m_cat, m_state, m_sensors, 1, 100));
    EXPECT_EQ(m_state.m_anSensorIndex[1], 3);
    EXPECT_FLOAT_EQ(m_state.m_aChannelUnit[1].fMax, 150.0f);

    m_state.m_fCartScale = 0.0075f;
    ASSERT_TRUE(SetChannelSensorByCode(m_cat, m_state, m_sensors, 0, 573));
    EXPECT_FLOAT_EQ(m_state.m_aChannelUnit[0].fMax, 1.5f);

    // An unknown code returns false and leaves channel 3's index at its default 0.
    EXPECT_FALSE(SetChannelSensorByCode(m_cat, m_state, m_sensors, 3, 4242));
    EXPECT_EQ(m_state.m_anSensorIndex[3], 0);
}

TEST_F(SensorChannelsTest, LoadChannelCalibrationByCode) {
    // The last argument selects a coefficient record by nRecord, so 2 copies serial 12 and slope
    // 2. Record numbers 4 and 0 match nothing, return false and keep the earlier copy.
    EXPECT_TRUE(LoadChannelCalibration(m_cat, m_sensors, 1, 2));
    EXPECT_EQ(m_sensors.m_aChannelCoef[1].nSerial, 12);
    EXPECT_FLOAT_EQ(m_sensors.m_aChannelCoef[1].fSlope, 2.0f);
    EXPECT_FALSE(LoadChannelCalibration(m_cat, m_sensors, 1, 4));
    EXPECT_FALSE(LoadChannelCalibration(m_cat, m_sensors, 1, 0));
    EXPECT_EQ(m_sensors.m_aChannelCoef[1].nSerial, 12);
}

TEST_F(SensorChannelsTest, SetChannelParametersChangesOnlyUserChannelRecords) {
    // The scoped guard routes notifier messages into the recording notifier until the test ends,
    // so Texts() lists each message in order.
    CRecordingNotifier notifier;
    CScopedNotifier guard(&notifier);
    // The channel's current code 650 matches record 4's code, so the edit succeeds without any
    // message.
    m_state.m_aChannelUnit[0].nSensorCode = 650;
    ASSERT_TRUE(SetChannelParameters(m_cat, m_state, 0, 4, "Height", "cm", 1, 200, 0, false));
    EXPECT_EQ(m_cat.m_SensorList[4].strName, "Height");
    EXPECT_EQ(m_cat.m_SensorList[4].strUnit, "cm");
    EXPECT_FLOAT_EQ(m_cat.m_SensorList[4].fMax, 200.0f);
    EXPECT_TRUE(notifier.Texts().empty());

    // Code mismatch without a Bluetooth device: the set-up error.
    m_state.m_aChannelUnit[1].nSensorCode = 3;
    EXPECT_FALSE(SetChannelParameters(m_cat, m_state, 1, 4, "X", "y", 1, 1, 0, false));
    // A real sensor's record is never changed, not even with a Bluetooth device.
    EXPECT_FALSE(SetChannelParameters(m_cat, m_state, 1, 0, "X", "y", 1, 1, 0, true));
    EXPECT_EQ(m_cat.m_SensorList[0].strName, "Temperature");
    // Each rejection posts SetParaError filled with the channel, the channel's code and the
    // record's code: 650 for the mismatch and 3 for the real sensor.
    EXPECT_EQ(notifier.Texts(), (std::vector<QString>{Msg::SetParaError.arg(1).arg(3).arg(650),
                                                      Msg::SetParaError.arg(1).arg(3).arg(3)}));
    // With a Bluetooth device the user-channel record may be set from any channel.
    EXPECT_TRUE(
        SetChannelParameters(m_cat, m_state, 1, 4, QString(80, QChar(u'n')), "abcdefghijkl", 1, 1, 0, true));
    // The 80-character name is cut to 59 characters and the 12-character unit to 9.
    EXPECT_EQ(m_cat.m_SensorList[4].strName.size(), 59);
    EXPECT_EQ(m_cat.m_SensorList[4].strUnit, "abcdefghi");
    // Position 17 is past the end of the list and fails even with a Bluetooth device.
    EXPECT_FALSE(SetChannelParameters(m_cat, m_state, 1, 17, "X", "y", 1, 1, 0, true));
}

TEST_F(SensorChannelsTest, SetChannelParametersLeavesTheFirstDerivativeAlone) {
    // Own channels are 650 to 653; 654 is the first derivative's record.
    CRecordingNotifier notifier;
    CScopedNotifier guard(&notifier);
    m_cat.m_SensorList.push_back(Sensor(11, 6, 654, "V/s", 2, -5, 5, "1st Derivative"));
    m_cat.m_SensorList.push_back(Sensor(11, 5, 653, "U", 2, 0, 5, "My Own Data 4"));
    // The derivative record sits at position 5 and the own record 653 at position 6.
    const int nDerivative = static_cast<int>(m_cat.m_SensorList.size()) - 2;
    m_state.m_aChannelUnit[0].nSensorCode = 654;
    // The channel's code matches the record, yet the first derivative's record is refused and its
    // name stays.
    EXPECT_FALSE(SetChannelParameters(m_cat, m_state, 0, nDerivative, "Height", "cm", 1, 200, 0, false));
    EXPECT_EQ(m_cat.m_SensorList[static_cast<std::size_t>(nDerivative)].strName, "1st Derivative");
    m_state.m_aChannelUnit[0].nSensorCode = 653;
    EXPECT_TRUE(SetChannelParameters(m_cat, m_state, 0, nDerivative + 1, "Height", "cm", 1, 200, 0, false));
}

TEST(ChannelRangeByte, LargeIdsDoNotWrap) {
    BYTE b = 7;
    // 255 is accepted and written. 681 and -1 are refused and leave the previous byte untouched
    // rather than wrapping.
    EXPECT_TRUE(ToChannelRangeByte(255, b));
    EXPECT_EQ(b, 255);
    EXPECT_FALSE(ToChannelRangeByte(681, b));
    EXPECT_FALSE(ToChannelRangeByte(-1, b));
    EXPECT_EQ(b, 255);
}

} // namespace
