// The GATT client's choices from a characteristic's properties, and the codes
// of the unit's refusals.
#include "platform/BluetoothGatt.h"
#include "platform/Bluetooth.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using P = QLowEnergyCharacteristic;

TEST(BluetoothGatt, WriteTypeFollowsTheProperties) {
    // A Write property gives a write with response, even when WriteNoResponse is also present.
    // WriteNoResponse alone gives a write without response. WriteSigned alone, or no write
    // property, gives nullopt.
    const struct {
        QLowEnergyCharacteristic::PropertyTypes props;
        std::optional<QLowEnergyService::WriteMode> mode;
    } cases[] = {
        {P::Write, QLowEnergyService::WriteWithResponse},
        {P::WriteNoResponse, QLowEnergyService::WriteWithoutResponse},
        {P::Write | P::WriteNoResponse, QLowEnergyService::WriteWithResponse},
        {P::Read | P::Notify | P::WriteNoResponse, QLowEnergyService::WriteWithoutResponse},
        {P::WriteSigned, std::nullopt},
        {P::Read | P::Notify, std::nullopt},
        {P::Unknown, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GattWriteMode(c.props), c.mode) << static_cast<int>(c.props);
}

TEST(BluetoothGatt, SubscriptionValueFollowsTheProperties) {
    const struct {
        QLowEnergyCharacteristic::PropertyTypes props;
        std::optional<QByteArray> value;
    } cases[] = {
        {P::Notify, QByteArray::fromHex("0100")},
        {P::Indicate, QByteArray::fromHex("0200")},
        {P::Notify | P::Indicate, QByteArray::fromHex("0100")},
        {P::Read | P::Write, std::nullopt},
        {P::Unknown, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GattSubscribeValue(c.props), c.value) << static_cast<int>(c.props);
}

// Each listed error maps to its expected code. The set having as many entries as there are cases
// proves that all the codes differ, and only NoError maps to 0.
TEST(BluetoothGatt, EveryServiceErrorHasItsOwnCode) {
    const struct {
        QLowEnergyService::ServiceError e;
        int nCode;
    } cases[] = {
        {QLowEnergyService::NoError, 0},
        {QLowEnergyService::OperationError, BtError::GATT_OPERATION},
        {QLowEnergyService::CharacteristicWriteError, BtError::GATT_CHARACTERISTIC_WRITE},
        {QLowEnergyService::DescriptorWriteError, BtError::GATT_DESCRIPTOR_WRITE},
        {QLowEnergyService::UnknownError, BtError::GATT_UNKNOWN},
        {QLowEnergyService::CharacteristicReadError, BtError::GATT_CHARACTERISTIC_READ},
        {QLowEnergyService::DescriptorReadError, BtError::GATT_DESCRIPTOR_READ},
    };
    std::set<int> codes;
    for (const auto& c : cases) {
        EXPECT_EQ(GattErrorCode(c.e), c.nCode) << static_cast<int>(c.e);
        codes.insert(GattErrorCode(c.e));
    }
    EXPECT_EQ(codes.size(), std::size(cases));
    EXPECT_EQ(codes.count(0), 1u);
}

} // namespace
