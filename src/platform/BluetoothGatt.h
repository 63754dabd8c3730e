#pragma once
// How the GATT client talks to a unit's characteristics, as pure functions:
// the write type a characteristic's properties allow, the value that turns
// its notifications on, and the error codes of Qt's service errors.
#include <QByteArray>
#include <QLowEnergyCharacteristic>
#include <QLowEnergyService>

#include <optional>

/// With response when the characteristic takes it, else without; nothing
/// when it cannot be written at all.
std::optional<QLowEnergyService::WriteMode> GattWriteMode(QLowEnergyCharacteristic::PropertyTypes properties);

/// The client configuration value that subscribes: notifications when the
/// characteristic offers them, else indications; nothing when it offers neither.
std::optional<QByteArray> GattSubscribeValue(QLowEnergyCharacteristic::PropertyTypes properties);

/// The program's error code of a service error (0 for none). Every error has
/// its own code, shown as "Error: 0x" with eight digits.
int GattErrorCode(QLowEnergyService::ServiceError eError);
