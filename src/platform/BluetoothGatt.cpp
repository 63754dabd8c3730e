/*
 * Pure helpers that turn a characteristic's property flags into the write mode or the CCCD value
 * to use, and map Qt's service errors onto the program's BtError codes, with std::nullopt when a
 * property is absent.
 */
#include "platform/BluetoothGatt.h"

#include "platform/Bluetooth.h"

std::optional<QLowEnergyService::WriteMode>
GattWriteMode(QLowEnergyCharacteristic::PropertyTypes properties) {
    // Write is tested first, so a characteristic that offers both write types is written with
    // response.
    if (properties.testFlag(QLowEnergyCharacteristic::Write)) return QLowEnergyService::WriteWithResponse;
    if (properties.testFlag(QLowEnergyCharacteristic::WriteNoResponse))
        return QLowEnergyService::WriteWithoutResponse;
    return std::nullopt;
}

std::optional<QByteArray> GattSubscribeValue(QLowEnergyCharacteristic::PropertyTypes properties) {
    // Notify wins over Indicate: a characteristic offering both is subscribed for notifications.
    if (properties.testFlag(QLowEnergyCharacteristic::Notify))
        return QLowEnergyCharacteristic::CCCDEnableNotification;
    if (properties.testFlag(QLowEnergyCharacteristic::Indicate))
        return QLowEnergyCharacteristic::CCCDEnableIndication;
    return std::nullopt;
}

int GattErrorCode(QLowEnergyService::ServiceError eError) {
    switch (eError) {
    case QLowEnergyService::NoError:
        return BtError::NONE;
    case QLowEnergyService::OperationError:
        return BtError::GATT_OPERATION;
    case QLowEnergyService::CharacteristicWriteError:
        return BtError::GATT_CHARACTERISTIC_WRITE;
    case QLowEnergyService::DescriptorWriteError:
        return BtError::GATT_DESCRIPTOR_WRITE;
    case QLowEnergyService::CharacteristicReadError:
        return BtError::GATT_CHARACTERISTIC_READ;
    case QLowEnergyService::DescriptorReadError:
        return BtError::GATT_DESCRIPTOR_READ;
    // UnknownError leaves the switch and shares the GATT_UNKNOWN fallback with any enum value not
    // listed here.
    case QLowEnergyService::UnknownError:
        break;
    }
    return BtError::GATT_UNKNOWN;
}
