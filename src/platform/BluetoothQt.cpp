// The Bluetooth interfaces on Qt Bluetooth (BlueZ). Discovery and the GATT
// client are Qt's; the Serial Port Profile link is a kernel RFCOMM socket
// (RfcommSocket.cpp); the list of paired devices is read from BlueZ's object
// manager over the system D-Bus, with a bounded wait.
//
// No PIN agent is registered here: pairing is left to the system's agent.
#include "platform/Bluetooth.h"

#include "platform/BluetoothGatt.h"
#include "platform/RfcommSocket.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothDeviceInfo>
#include <QBluetoothHostInfo>
#include <QBluetoothLocalDevice>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QMap>
#include <QPointer>
#include <QTimer>

#include <map>

using BtInterfaceMap = QMap<QString, QVariantMap>;
using BtManagedObjects = QMap<QDBusObjectPath, BtInterfaceMap>;
// These declarations let QVariant and QDBusReply carry the two map types; BlueZObjects adds their
// D-Bus marshalling with qDBusRegisterMetaType before it calls, so GetManagedObjects' nested reply
// can be read as BtManagedObjects.
Q_DECLARE_METATYPE(BtInterfaceMap)
Q_DECLARE_METATYPE(BtManagedObjects)

QString BtAddressText(BtAddress nAddress) {
    // Writes the 48-bit address as 12 upper-case hex digits with no separators: the top 16 bits as
    // four digits, the low 32 bits as eight. Example: 0x0011223344AA gives "0011223344AA".
    return QString::asprintf("%.4X%.8X", static_cast<unsigned>((nAddress >> 32) & 0xFFFF),
                             static_cast<unsigned>(nAddress & 0xFFFFFFFFu));
}

BtAddress BtAddressFromText(const QString& strText) {
    // Only the 12-digit form BtAddressText produces is accepted; any other length or a non-hex
    // digit gives 0, which CQtGattClient::Connect refuses as no address.
    if (strText.size() != 12) return 0;
    bool bOk = false;
    const BtAddress n = strText.toULongLong(&bOk, 16);
    return bOk ? n : 0;
}

namespace {

// The wait PairedDevices allows for BlueZ's whole object list.
constexpr int DBUS_WAIT_MS = 3000;
/// A name looked up while a scan reports devices: a short wait.
constexpr int DBUS_NAME_WAIT_MS = 1000;

/// BlueZ's objects with their interfaces and properties (empty on failure).
BtManagedObjects BlueZObjects(int nWaitMs, bool* pOk = nullptr) {
    // pOk turns true only after a valid reply, so a caller can tell a failed call from BlueZ
    // having no objects: both return an empty map.
    if (pOk) *pOk = false;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return {};
    qDBusRegisterMetaType<BtInterfaceMap>();
    qDBusRegisterMetaType<BtManagedObjects>();
    const QDBusMessage msg = QDBusMessage::createMethodCall(
        QStringLiteral("org.bluez"), QStringLiteral("/"),
        QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
    // QDBus::Block waits for the reply up to nWaitMs without running the event loop; an error
    // reply or a time-out leaves the reply invalid.
    const QDBusReply<BtManagedObjects> reply = bus.call(msg, QDBus::Block, nWaitMs);
    if (!reply.isValid()) return {};
    if (pOk) *pOk = true;
    return reply.value();
}

/// The name BlueZ holds for a device (empty when it has none or is not reached).
QString BlueZDeviceName(BtAddress nAddress) {
    // Each lookup fetches all of BlueZ's objects afresh. Addresses are compared as integers
    // through QBluetoothAddress, so the case of the address text does not matter.
    const BtManagedObjects objects = BlueZObjects(DBUS_NAME_WAIT_MS);
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        const auto dev = it.value().find(QStringLiteral("org.bluez.Device1"));
        if (dev == it.value().cend()) continue;
        if (QBluetoothAddress(dev.value().value(QStringLiteral("Address")).toString()).toUInt64() != nAddress)
            continue;
        return dev.value().value(QStringLiteral("Name")).toString();
    }
    return QString();
}

// Bounds the whole connect, from connectToDevice through service and detail discovery; when it
// runs out the timer calls Fail(BtError::TIMEOUT).
constexpr int GATT_CONNECT_TIMEOUT_MS = 15000;

// One GATT connection at a time to m_nAddress. Connect only starts it. The outcome comes later
// through m_fnOnConnect: connected, then discoverServices, then DiscoverDetails, then each created
// service's details, and finally Succeed. A controller error, a disconnect, a service error or the
// timer during that path ends in Fail instead. After Succeed, notifications, service errors and a
// disconnect go to their own callbacks.
class CQtGattClient : public IGattClient {
public:
    explicit CQtGattClient(QBluetoothAddress local) : m_local(local) {
        m_timer.setSingleShot(true);
        // The timer's slot runs in m_ctx's context, and Fail ignores it unless a connect is in
        // progress, so a late time-out does nothing.
        QObject::connect(&m_timer, &QTimer::timeout, &m_ctx, [this] { Fail(BtError::TIMEOUT); });
    }
    // Drop disconnects the controller's signals from m_ctx before the members they reach are
    // destroyed.
    ~CQtGattClient() override { Drop(); }

    void SetAddress(BtAddress n) override { m_nAddress = n; }
    BtAddress Address() const override { return m_nAddress; }
    void SetService(const QBluetoothUuid& service) override { m_wanted = service; }

    int Connect() override {
        // Any earlier connection is torn down first, without calling m_fnOnDisconnect.
        Drop();
        if (m_nAddress == 0) return BtError::CONNECT_FAILED;
        // The device is described only by its address, with no name and no class, and marked as
        // Low Energy so the controller can be created for it.
        QBluetoothDeviceInfo info(QBluetoothAddress(m_nAddress), QString(), 0);
        info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
        m_pController = QLowEnergyController::createCentral(info, m_local);
        if (!m_pController) return BtError::CONNECT_FAILED;
        QObject::connect(m_pController, &QLowEnergyController::connected, &m_ctx,
                         [this] { m_pController->discoverServices(); });
        QObject::connect(m_pController, &QLowEnergyController::discoveryFinished, &m_ctx,
                         [this] { DiscoverDetails(); });
        QObject::connect(m_pController, &QLowEnergyController::errorOccurred, &m_ctx,
                         [this](QLowEnergyController::Error e) {
                             // The controller's error becomes CONNECT_FAILED plus its enum value
                             // times 0x100. For example, a value of 3 gives CONNECT_FAILED +
                             // 0x300.
                             Fail(BtError::CONNECT_FAILED + static_cast<int>(e) * 0x100);
                         });
        // While connecting, losing the link counts as a failed connect reported through
        // m_fnOnConnect. Afterwards it is reported once through m_fnOnDisconnect, and only if the
        // connect had completed.
        QObject::connect(m_pController, &QLowEnergyController::disconnected, &m_ctx, [this] {
            if (m_bConnecting) {
                Fail(BtError::CONNECT_FAILED);
                return;
            }
            const bool bWas = m_bConnected;
            m_bConnected = false;
            if (bWas && m_fnOnDisconnect) m_fnOnDisconnect();
        });
        // The flag is set before connectToDevice, so an error raised during that call still
        // reaches Fail and m_fnOnConnect.
        m_bConnecting = true;
        m_timer.start(GATT_CONNECT_TIMEOUT_MS);
        m_pController->connectToDevice();
        // 0 means only that the attempt has started; success or failure arrives through
        // m_fnOnConnect.
        return 0;
    }
    void Disconnect() override {
        // m_fnOnDisconnect fires only for a completed connection. A Disconnect during a connect
        // reports nothing through either callback, because Drop clears m_bConnecting first.
        const bool bWas = m_bConnected;
        Drop();
        if (bWas && m_fnOnDisconnect) m_fnOnDisconnect();
    }
    bool IsConnected() const override { return m_bConnected; }

    int ReadServices(std::vector<QBluetoothUuid>& a) override {
        a.clear();
        if (!m_bConnected) return BtError::NOT_CONNECTED;
        // The UUIDs come out in std::map key order, not discovery order. They are only the
        // services DiscoverDetails created, so when m_wanted is set there is at most one.
        for (const auto& [uuid, p] : m_services)
            a.push_back(uuid);
        return 0;
    }
    int ReadCharacteristics(const QBluetoothUuid& service, std::vector<QBluetoothUuid>& a) override {
        a.clear();
        QLowEnergyService* p = Service(service);
        if (!p) return BtError::SERVICE_NOT_FOUND;
        for (const QLowEnergyCharacteristic& c : p->characteristics())
            a.push_back(c.uuid());
        return 0;
    }
    int ReadDescriptorCount(const QBluetoothUuid& service, const QBluetoothUuid& ch, int& nCount) override {
        nCount = 0;
        QLowEnergyService* p = Service(service);
        if (!p) return BtError::SERVICE_NOT_FOUND;
        // Unlike Subscribe and WriteCharacteristic, ch is not checked for validity here.
        nCount = static_cast<int>(p->characteristic(ch).descriptors().size());
        return 0;
    }
    int Subscribe(const QBluetoothUuid& service, const QBluetoothUuid& ch) override {
        QLowEnergyService* p = Service(service);
        if (!p) return BtError::SERVICE_NOT_FOUND;
        // Writing needs the service's details to be discovered; otherwise the call is refused as
        // not connected.
        if (p->state() != QLowEnergyService::RemoteServiceDiscovered) return BtError::NOT_CONNECTED;
        const QLowEnergyCharacteristic c = p->characteristic(ch);
        if (!c.isValid()) return BtError::SERVICE_NOT_FOUND;
        const std::optional<QByteArray> value = GattSubscribeValue(c.properties());
        if (!value) return BtError::GATT_NOT_NOTIFYING;
        const QLowEnergyDescriptor d =
            c.descriptor(QBluetoothUuid::DescriptorType::ClientCharacteristicConfiguration);
        if (!d.isValid()) return BtError::SERVICE_NOT_FOUND;
        // The unit's answer to the descriptor write comes later: a refusal
        // through the service's error (m_fnOnError), else descriptorWritten.
        p->writeDescriptor(d, *value);
        return 0;
    }
    int WriteCharacteristic(const QBluetoothUuid& service, const QBluetoothUuid& ch,
                            const QByteArray& data) override {
        QLowEnergyService* p = Service(service);
        if (!p) return BtError::SERVICE_NOT_FOUND;
        if (p->state() != QLowEnergyService::RemoteServiceDiscovered) return BtError::NOT_CONNECTED;
        const QLowEnergyCharacteristic c = p->characteristic(ch);
        if (!c.isValid()) return BtError::WRITE_FAILED;
        const std::optional<QLowEnergyService::WriteMode> mode = GattWriteMode(c.properties());
        if (!mode) return BtError::GATT_NOT_WRITABLE;
        // With response the unit confirms (characteristicWritten) or refuses
        // (the service's error, through m_fnOnError).
        p->writeCharacteristic(c, data, *mode);
        return 0;
    }

private:
    // Returns null until Succeed has run, so every service-based call fails with SERVICE_NOT_FOUND
    // while a connect is still in progress.
    QLowEnergyService* Service(const QBluetoothUuid& uuid) const {
        if (!m_bConnected) return nullptr;
        auto it = m_services.find(uuid);
        return it == m_services.end() ? nullptr : it->second;
    }
    void DiscoverDetails() {
        const QList<QBluetoothUuid> list = m_pController->services();
        // m_nPending counts the services whose details are still being discovered; Succeed runs
        // when it falls back to 0.
        m_nPending = 0;
        for (const QBluetoothUuid& uuid : list) {
            // Only the unit's own service is looked into: another service
            // that cannot be resolved (one needing authentication, say) must
            // not hold up or fail the connect.
            if (!m_wanted.isNull() && uuid != m_wanted) continue;
            // The controller is the service's parent, so the service is deleted with it after
            // Drop. m_services only points at these objects and does not own them.
            QLowEnergyService* p = m_pController->createServiceObject(uuid, m_pController);
            if (!p) continue;
            m_services[uuid] = p;
            ++m_nPending;
            QObject::connect(p, &QLowEnergyService::stateChanged, &m_ctx,
                             [this](QLowEnergyService::ServiceState s) {
                                 // Only RemoteServiceDiscovered counts down. With three services
                                 // created, m_nPending starts at 3 and the third one discovered
                                 // brings it to 0, which calls Succeed.
                                 if (s == QLowEnergyService::RemoteServiceDiscovered && --m_nPending == 0)
                                     Succeed();
                             });
            QObject::connect(p, &QLowEnergyService::errorOccurred, &m_ctx,
                             [this](QLowEnergyService::ServiceError e) {
                                 // During a connect, a service error fails it. Afterwards,
                                 // refusals of Subscribe's descriptor write or of a characteristic
                                 // write arrive here and go to m_fnOnError.
                                 if (e == QLowEnergyService::NoError) return;
                                 if (m_bConnecting) {
                                     Fail(GattErrorCode(e));
                                     return;
                                 }
                                 if (m_bConnected && m_fnOnError) m_fnOnError(GattErrorCode(e));
                             });
            QObject::connect(p, &QLowEnergyService::characteristicChanged, &m_ctx,
                             [this](const QLowEnergyCharacteristic& c, const QByteArray& v) {
                                 // Changed values are forwarded only after Succeed, and only with
                                 // the characteristic's UUID, not the service's.
                                 if (m_bConnected && m_fnOnCharacteristicChanged)
                                     m_fnOnCharacteristicChanged(c.uuid(), v);
                             });
            // The values are not read: a characteristic that needs more
            // security to read would otherwise fail the discovery.
            p->discoverDetails(QLowEnergyService::SkipValueDiscovery);
        }
        // When no service was created (the wanted one is absent, or createServiceObject failed),
        // the connect succeeds at once with an empty service map.
        if (m_nPending == 0) Succeed();
    }
    void Succeed() {
        // Succeed and Fail act only during a connect, so a second outcome or a late signal is
        // ignored.
        if (!m_bConnecting) return;
        m_timer.stop();
        m_bConnecting = false;
        m_bConnected = true;
        if (m_fnOnConnect) m_fnOnConnect(0);
    }
    void Fail(int nError) {
        if (!m_bConnecting) return;
        // Drop runs before the callback, so the callback sees a closed client and may call Connect
        // again.
        Drop();
        if (m_fnOnConnect) m_fnOnConnect(nError);
    }
    // The controller's signals are disconnected from m_ctx before disconnectFromDevice, so the
    // disconnected signal this produces does not reach the handlers. deleteLater is used because
    // Drop can run inside one of the controller's own signals.
    void Drop() {
        m_timer.stop();
        m_bConnecting = m_bConnected = false;
        m_services.clear();
        if (m_pController) {
            QObject::disconnect(m_pController, nullptr, &m_ctx, nullptr);
            m_pController->disconnectFromDevice();
            m_pController->deleteLater();
            m_pController = nullptr;
        }
    }

    // The receiver of every signal connection the client makes, so disconnecting from it cuts the
    // controller off cleanly.
    QObject m_ctx;
    QTimer m_timer;
    QBluetoothAddress m_local;
    BtAddress m_nAddress = 0;
    // A null UUID makes DiscoverDetails look into every service.
    QBluetoothUuid m_wanted;
    QLowEnergyController* m_pController = nullptr;
    std::map<QBluetoothUuid, QLowEnergyService*> m_services;
    int m_nPending = 0;
    bool m_bConnecting = false;
    bool m_bConnected = false;
};

class CQtBluetoothRadio : public IBluetoothRadio {
public:
    explicit CQtBluetoothRadio(QBluetoothAddress address) : m_address(address) {}

    bool IsUsable() const override {
        QBluetoothLocalDevice dev(m_address);
        // A new QBluetoothLocalDevice is made for each call, so the power state is current. The
        // radio is usable when Qt knows the adapter and it is not powered off.
        return dev.isValid() && dev.hostMode() != QBluetoothLocalDevice::HostPoweredOff;
    }

    int PairedDevices(std::vector<BtAddress>& a) override {
        a.clear();
        bool bOk = false;
        const BtManagedObjects objects = BlueZObjects(DBUS_WAIT_MS, &bOk);
        if (!bOk) return BtError::PAIRED_LIST_FAILED;
        // The object path of this radio's adapter.
        QString strAdapter;
        for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
            // Finds the adapter object whose Address matches this radio's; devices are then
            // matched to it by object path.
            const auto ad = it.value().find(QStringLiteral("org.bluez.Adapter1"));
            if (ad != it.value().cend() &&
                QBluetoothAddress(ad.value().value(QStringLiteral("Address")).toString()) == m_address)
                strAdapter = it.key().path();
        }
        // The adapter went away: its devices are no longer this radio's.
        if (strAdapter.isEmpty()) return BtError::NO_RADIO;
        for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
            const auto dev = it.value().find(QStringLiteral("org.bluez.Device1"));
            if (dev == it.value().cend()) continue;
            const QVariantMap& props = dev.value();
            // Only paired devices of this adapter are listed, so a device paired through another
            // radio is skipped.
            if (!props.value(QStringLiteral("Paired")).toBool()) continue;
            if (props.value(QStringLiteral("Adapter")).value<QDBusObjectPath>().path() != strAdapter)
                continue;
            const QBluetoothAddress addr(props.value(QStringLiteral("Address")).toString());
            if (addr.isNull()) continue;
            a.push_back(addr.toUInt64());
            // The names are cached, even empty ones, so RemoteName can often answer without D-Bus.
            m_names[addr.toUInt64()] = props.value(QStringLiteral("Name")).toString();
        }
        return 0;
    }

    QString RemoteName(BtAddress n) override {
        auto it = m_names.find(n);
        // An empty cached name counts as unknown and leads to a BlueZ lookup.
        if (it != m_names.end() && !it->second.isEmpty()) return it->second;
        // A name the unit gave after it was first seen (its scan response)
        // reaches BlueZ's device record, but not Qt's report of the device:
        // it is read from BlueZ.
        const QString strName = BlueZDeviceName(n);
        // An empty result is not cached, so the next call asks BlueZ again.
        if (!strName.isEmpty()) m_names[n] = strName;
        return strName;
    }

    int StartLeDiscovery(int nSeconds) override {
        // The agent and its five signal connections are made on the first scan only and reused
        // afterwards.
        if (!m_pAgent) {
            m_pAgent = std::make_unique<QBluetoothDeviceDiscoveryAgent>(m_address);
            // A unit's name often comes in its scan response, after it was
            // first seen: BlueZ then reports the unit again or updates it.
            QObject::connect(m_pAgent.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, &m_ctx,
                             [this](const QBluetoothDeviceInfo& info) { TakeDevice(info); });
            QObject::connect(
                m_pAgent.get(), &QBluetoothDeviceDiscoveryAgent::deviceUpdated, &m_ctx,
                [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) { TakeDevice(info); });
            QObject::connect(m_pAgent.get(), &QBluetoothDeviceDiscoveryAgent::finished, &m_ctx, [this] {
                if (m_fnOnDiscoveringCompleted) m_fnOnDiscoveringCompleted(0);
            });
            // A cancelled scan is reported exactly like a finished one, with 0.
            QObject::connect(m_pAgent.get(), &QBluetoothDeviceDiscoveryAgent::canceled, &m_ctx, [this] {
                if (m_fnOnDiscoveringCompleted) m_fnOnDiscoveringCompleted(0);
            });
            QObject::connect(m_pAgent.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, &m_ctx,
                             [this](QBluetoothDeviceDiscoveryAgent::Error e) {
                                 // A scan error is reported as DISCOVERY_FAILED plus the agent's
                                 // error value times 0x100.
                                 if (m_fnOnDiscoveringCompleted)
                                     m_fnOnDiscoveringCompleted(BtError::DISCOVERY_FAILED +
                                                                static_cast<int>(e) * 0x100);
                             });
        }
        // Only one scan runs at a time; a second start while active gets BUSY, and the running
        // scan is left untouched.
        if (m_pAgent->isActive()) return BtError::BUSY;
        // Seconds become milliseconds: 10 gives 10000.
        m_pAgent->setLowEnergyDiscoveryTimeout(nSeconds * 1000);
        m_pAgent->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
        // A start that fails at once is returned as DISCOVERY_FAILED plus the error times 0x100,
        // and m_fnOnDiscoveringStarted is not called.
        if (m_pAgent->error() != QBluetoothDeviceDiscoveryAgent::NoError)
            return BtError::DISCOVERY_FAILED + static_cast<int>(m_pAgent->error()) * 0x100;
        if (m_fnOnDiscoveringStarted) m_fnOnDiscoveringStarted();
        return 0;
    }

    std::unique_ptr<IRfcommClient> CreateRfcommClient() override {
        // The serial link is a kernel socket: Qt's own socket on BlueZ's
        // D-Bus profile cannot set the link's security level.
        return CreateKernelRfcommClient(m_address.toUInt64());
    }
    std::unique_ptr<IGattClient> CreateGattClient() override {
        // Each call gives a new client that uses this radio's adapter as the local end.
        return std::make_unique<CQtGattClient>(m_address);
    }

private:
    void TakeDevice(const QBluetoothDeviceInfo& info) {
        // Qt's report is keyed by the numeric address, the same key PairedDevices and RemoteName
        // use.
        const BtAddress n = info.address().toUInt64();
        // A report without a name keeps the name already known.
        if (!info.name().isEmpty()) m_names[n] = info.name();
        if (m_fnOnDeviceFound) m_fnOnDeviceFound(n);
    }

    QObject m_ctx;
    QBluetoothAddress m_address;
    std::unique_ptr<QBluetoothDeviceDiscoveryAgent> m_pAgent;
    std::map<BtAddress, QString> m_names;
};

class CQtBluetoothManager : public IBluetoothManager {
public:
    int RadioCount() override {
        // Only RadioCount refreshes the list, so Radio sees new adapters only after RadioCount has
        // been called.
        Refresh();
        return static_cast<int>(m_radios.size());
    }
    IBluetoothRadio* Radio(int nIndex) override {
        // Indexes stay stable because radios are only ever appended.
        if (nIndex < 0 || nIndex >= static_cast<int>(m_radios.size())) return nullptr;
        return m_radios[static_cast<std::size_t>(nIndex)].second.get();
    }

private:
    void Refresh() {
        // Radios are kept once seen, so a radio handed out stays valid.
        for (const QBluetoothHostInfo& host : QBluetoothLocalDevice::allDevices()) {
            bool bKnown = false;
            for (const auto& [addr, p] : m_radios)
                bKnown = bKnown || addr == host.address();
            if (!bKnown)
                m_radios.emplace_back(host.address(), std::make_unique<CQtBluetoothRadio>(host.address()));
        }
    }
    // Radios are never removed, so a pointer returned by Radio stays valid as long as the manager
    // lives.
    std::vector<std::pair<QBluetoothAddress, std::unique_ptr<CQtBluetoothRadio>>> m_radios;
};

} // namespace

std::unique_ptr<IBluetoothManager> CreateBluetoothManager() {
    return std::make_unique<CQtBluetoothManager>();
}
