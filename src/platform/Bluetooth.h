#pragma once
// Bluetooth behind small interfaces: the manager with its radios, a radio's
// paired devices and LE discovery, the RFCOMM (Serial Port Profile) client
// and the GATT client of one LE unit. The real ones sit on Qt Bluetooth and,
// for the paired-device list, on BlueZ over D-Bus (BluetoothQt.cpp); tests use
// the fakes in platform/testing/FakeBluetooth.h.
//
// Every event is a callback run on the GUI thread. Operations return an error
// code: 0 on success. Addresses are 48-bit numbers in the low bits of a quint64.
#include "platform/BasicTypes.h"

#include <QBluetoothUuid>
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

using BtAddress = quint64;

/// Error codes of our own (the kit's codes are opaque numbers to the program).
namespace BtError {
constexpr int NONE = 0;
constexpr int NO_RADIO = 0x00050001;
constexpr int NOT_CONNECTED = 0x00050002;
constexpr int TIMEOUT = 0x00050003;
constexpr int SERVICE_NOT_FOUND = 0x00050004;
constexpr int WRITE_FAILED = 0x00050005;
constexpr int CONNECT_FAILED = 0x00050006;
constexpr int DISCOVERY_FAILED = 0x00050007;
constexpr int PAIRED_LIST_FAILED = 0x00050008;
constexpr int BUSY = 0x00050009;
/// The characteristic takes no writes, or offers no notifications.
constexpr int GATT_NOT_WRITABLE = 0x0005000A;
constexpr int GATT_NOT_NOTIFYING = 0x0005000B;
/// The serial link came up without the authentication and encryption asked for.
constexpr int LINK_NOT_SECURE = 0x0005000C;
/// The unit refused an operation (Qt's service errors, reported later).
constexpr int GATT_OPERATION = 0x00051001;
constexpr int GATT_CHARACTERISTIC_WRITE = 0x00051002;
constexpr int GATT_DESCRIPTOR_WRITE = 0x00051003;
constexpr int GATT_UNKNOWN = 0x00051004;
constexpr int GATT_CHARACTERISTIC_READ = 0x00051005;
constexpr int GATT_DESCRIPTOR_READ = 0x00051006;
} // namespace BtError

/// The Serial Port Profile client.
class IRfcommClient {
public:
    virtual ~IRfcommClient() = default;
    virtual void SetRemoteAddress(BtAddress nAddress) = 0;
    /// Authentication and encryption asked of the link.
    virtual void SetSecurity(bool bAuthenticate, bool bEncrypt) = 0;
    virtual void SetTimeout(int nMs) = 0;
    /// Starts a connect; the outcome comes through m_fnOnConnect. Returns an
    /// error code when the connect cannot even start.
    virtual int Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    /// Writes the bytes; returns 0 when all were written.
    virtual int Write(const BYTE* pData, std::size_t nLength) = 0;

    std::function<void(int nError)> m_fnOnConnect;
    std::function<void()> m_fnOnDisconnect;
    std::function<void(const BYTE* pData, std::size_t nLength)> m_fnOnData;
};

/// The GATT client of one LE unit. Connect reports success only once the
/// service asked for is known, so the reads below answer from it at once.
class IGattClient {
public:
    virtual ~IGattClient() = default;
    virtual void SetAddress(BtAddress nAddress) = 0;
    virtual BtAddress Address() const = 0;
    /// The one service a connect resolves, with its characteristics; the
    /// unit's other services are not looked into (a null UUID: every one).
    virtual void SetService(const QBluetoothUuid& service) = 0;
    /// Starts a connect (authentication and encryption asked for); the
    /// outcome comes through m_fnOnConnect.
    virtual int Connect() = 0;
    virtual void Disconnect() = 0;
    virtual bool IsConnected() const = 0;
    virtual int ReadServices(std::vector<QBluetoothUuid>& aServices) = 0;
    virtual int ReadCharacteristics(const QBluetoothUuid& service, std::vector<QBluetoothUuid>& aChars) = 0;
    virtual int ReadDescriptorCount(const QBluetoothUuid& service, const QBluetoothUuid& characteristic,
                                    int& nCount) = 0;
    /// Turns the characteristic's notifications on. A refusal the unit
    /// sends later comes through m_fnOnError.
    virtual int Subscribe(const QBluetoothUuid& service, const QBluetoothUuid& characteristic) = 0;
    /// Writes with or without response, as the characteristic's properties
    /// say. A refusal the unit sends later comes through m_fnOnError.
    virtual int WriteCharacteristic(const QBluetoothUuid& service, const QBluetoothUuid& characteristic,
                                    const QByteArray& data) = 0;

    std::function<void(int nError)> m_fnOnConnect;
    std::function<void()> m_fnOnDisconnect;
    /// A write or a subscription failed after its call had returned (error code).
    std::function<void(int nError)> m_fnOnError;
    /// A notification, with the characteristic it came from.
    std::function<void(const QBluetoothUuid& characteristic, const QByteArray& data)>
        m_fnOnCharacteristicChanged;
};

/// One radio (adapter).
class IBluetoothRadio {
public:
    virtual ~IBluetoothRadio() = default;
    virtual bool IsUsable() const = 0;
    /// The addresses of the devices paired with this radio.
    virtual int PairedDevices(std::vector<BtAddress>& aAddresses) = 0;
    virtual QString RemoteName(BtAddress nAddress) = 0;
    /// An LE discovery of nSeconds; devices come through m_fnOnDeviceFound.
    virtual int StartLeDiscovery(int nSeconds) = 0;
    virtual std::unique_ptr<IRfcommClient> CreateRfcommClient() = 0;
    virtual std::unique_ptr<IGattClient> CreateGattClient() = 0;

    std::function<void(BtAddress nAddress)> m_fnOnDeviceFound;
    std::function<void()> m_fnOnDiscoveringStarted;
    std::function<void(int nError)> m_fnOnDiscoveringCompleted;
};

/// The radios of this computer.
class IBluetoothManager {
public:
    virtual ~IBluetoothManager() = default;
    virtual int RadioCount() = 0;
    virtual IBluetoothRadio* Radio(int nIndex) = 0;
    /// A device asks for a legacy PIN: the handler fills the text and returns
    /// true to answer, false to leave the request to the system's agent.
    std::function<bool(BtAddress nAddress, QString& strPin)> m_fnOnPinRequest;
};

/// The manager on Qt Bluetooth and BlueZ.
std::unique_ptr<IBluetoothManager> CreateBluetoothManager();

/// "%.4X%.8X": the upper 16 and the lower 32 bits of an address.
QString BtAddressText(BtAddress nAddress);
/// The 12 hexadecimal digits read back (0 when the text is not one).
BtAddress BtAddressFromText(const QString& strText);
