#pragma once
// Stand-ins for the Bluetooth interfaces: a manager with scripted radios,
// paired devices with names, LE discovery driven by the test, and RFCOMM and
// GATT clients whose connects answer from a script. Everything a client
// writes is recorded and can be handed to a peer (the device emulator's
// engines) through m_fnPeer.
#include "platform/Bluetooth.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

class CFakeRfcommClient : public IRfcommClient {
public:
    struct CScript {
        /// Outcomes of the next connects (0 success); empty: success.
        std::deque<int> connectResults;
        int nConnectCalls = 0;
        BtAddress nLastAddress = 0;
        bool bAuthenticate = false;
        bool bEncrypt = false;
        int nWriteError = 0;
        std::vector<std::vector<BYTE>> written;
        CFakeRfcommClient* pLive = nullptr;
        /// Receives every write (a peer answering through Deliver).
        std::function<void(const BYTE*, std::size_t)> fnPeer;
        /// Connect outcomes are delivered by the test (DeliverConnect) rather than at once.
        bool bDeferConnect = false;
    };
    explicit CFakeRfcommClient(CScript& script) : m_script(script) { m_script.pLive = this; }
    ~CFakeRfcommClient() override {
        if (m_script.pLive == this) m_script.pLive = nullptr;
    }

    void SetRemoteAddress(BtAddress n) override { m_nAddress = n; }
    void SetSecurity(bool bAuth, bool bEncrypt) override {
        m_script.bAuthenticate = bAuth;
        m_script.bEncrypt = bEncrypt;
    }
    void SetTimeout(int) override {}
    int Connect() override {
        ++m_script.nConnectCalls;
        m_script.nLastAddress = m_nAddress;
        if (!m_script.bDeferConnect) DeliverConnect();
        return 0;
    }
    void DeliverConnect() {
        int nResult = 0;
        if (!m_script.connectResults.empty()) {
            nResult = m_script.connectResults.front();
            m_script.connectResults.pop_front();
        }
        m_bConnected = nResult == 0;
        if (m_fnOnConnect) m_fnOnConnect(nResult);
    }
    void Disconnect() override {
        if (!m_bConnected) return;
        m_bConnected = false;
        if (m_fnOnDisconnect) m_fnOnDisconnect();
    }
    bool IsConnected() const override { return m_bConnected; }
    int Write(const BYTE* p, std::size_t n) override {
        if (m_script.nWriteError) return m_script.nWriteError;
        if (!m_bConnected) return BtError::NOT_CONNECTED;
        m_script.written.emplace_back(p, p + n);
        if (m_script.fnPeer) m_script.fnPeer(p, n);
        return 0;
    }
    /// Bytes from the peer, as one data event.
    void Deliver(const std::vector<BYTE>& data) {
        if (m_fnOnData) m_fnOnData(data.data(), data.size());
    }

private:
    CScript& m_script;
    BtAddress m_nAddress = 0;
    bool m_bConnected = false;
};

class CFakeGattClient : public IGattClient {
public:
    struct CUnit {
        std::vector<QBluetoothUuid> services;
        std::map<QBluetoothUuid, std::vector<QBluetoothUuid>> chars;
        std::map<QBluetoothUuid, int> descriptors; // per characteristic (default 1)
        int nConnectResult = 0;
        int nWriteError = 0;
        /// The service the program asked the connect to resolve (null: every one).
        QBluetoothUuid askedService;
        std::vector<QByteArray> written;
        std::vector<QBluetoothUuid> subscribed;
        /// Receives every write: the emulated unit answers through Notify.
        std::function<void(const QByteArray&)> fnPeer;
    };
    explicit CFakeGattClient(std::map<BtAddress, CUnit>& units) : m_units(units) {}

    void SetAddress(BtAddress n) override { m_nAddress = n; }
    BtAddress Address() const override { return m_nAddress; }
    void SetService(const QBluetoothUuid& service) override { m_service = service; }
    int Connect() override {
        ++m_nConnectCalls;
        auto it = m_units.find(m_nAddress);
        if (it != m_units.end()) it->second.askedService = m_service;
        const int nResult = it == m_units.end() ? BtError::CONNECT_FAILED : it->second.nConnectResult;
        m_bConnected = nResult == 0;
        if (m_fnOnConnect) m_fnOnConnect(nResult);
        return 0;
    }
    void Disconnect() override {
        const bool bWas = m_bConnected;
        m_bConnected = false;
        if (bWas && m_fnOnDisconnect) m_fnOnDisconnect();
    }
    bool IsConnected() const override { return m_bConnected; }
    int ReadServices(std::vector<QBluetoothUuid>& a) override {
        a.clear();
        if (!Unit()) return BtError::NOT_CONNECTED;
        // As the real client: only the service asked for is resolved.
        for (const QBluetoothUuid& s : Unit()->services)
            if (m_service.isNull() || s == m_service) a.push_back(s);
        return 0;
    }
    int ReadCharacteristics(const QBluetoothUuid& s, std::vector<QBluetoothUuid>& a) override {
        a.clear();
        if (!Unit()) return BtError::NOT_CONNECTED;
        a = Unit()->chars[s];
        return 0;
    }
    int ReadDescriptorCount(const QBluetoothUuid&, const QBluetoothUuid& c, int& n) override {
        if (!Unit()) return BtError::NOT_CONNECTED;
        auto it = Unit()->descriptors.find(c);
        n = it == Unit()->descriptors.end() ? 1 : it->second;
        return 0;
    }
    int Subscribe(const QBluetoothUuid&, const QBluetoothUuid& c) override {
        if (!Unit()) return BtError::NOT_CONNECTED;
        Unit()->subscribed.push_back(c);
        return 0;
    }
    int WriteCharacteristic(const QBluetoothUuid&, const QBluetoothUuid&, const QByteArray& d) override {
        if (!Unit()) return BtError::NOT_CONNECTED;
        if (Unit()->nWriteError) return Unit()->nWriteError;
        Unit()->written.push_back(d);
        if (Unit()->fnPeer) Unit()->fnPeer(d);
        return 0;
    }
    /// The unit refuses a write or a subscription after its call returned.
    void FailLater(int nError) {
        if (m_bConnected && m_fnOnError) m_fnOnError(nError);
    }
    /// A notification from the characteristic the program subscribed to last.
    void Notify(const QByteArray& d) {
        auto it = m_units.find(m_nAddress);
        const QBluetoothUuid ch = it == m_units.end() || it->second.subscribed.empty()
                                      ? QBluetoothUuid()
                                      : it->second.subscribed.back();
        NotifyFrom(ch, d);
    }
    /// A notification from any characteristic of the unit.
    void NotifyFrom(const QBluetoothUuid& characteristic, const QByteArray& d) {
        if (m_bConnected && m_fnOnCharacteristicChanged) m_fnOnCharacteristicChanged(characteristic, d);
    }
    int m_nConnectCalls = 0;

private:
    CUnit* Unit() {
        if (!m_bConnected) return nullptr;
        auto it = m_units.find(m_nAddress);
        return it == m_units.end() ? nullptr : &it->second;
    }
    std::map<BtAddress, CUnit>& m_units;
    BtAddress m_nAddress = 0;
    QBluetoothUuid m_service;
    bool m_bConnected = false;
};

class CFakeBluetoothRadio : public IBluetoothRadio {
public:
    bool bUsable = true;
    int nPairedError = 0;
    std::vector<BtAddress> paired;
    std::map<BtAddress, QString> names;
    int nDiscoveryError = 0;
    int nDiscoveries = 0;
    CFakeRfcommClient::CScript rfcomm;
    std::map<BtAddress, CFakeGattClient::CUnit> units;
    std::vector<CFakeGattClient*> gattClients;

    bool IsUsable() const override { return bUsable; }
    int PairedDevices(std::vector<BtAddress>& a) override {
        a = nPairedError ? std::vector<BtAddress>{} : paired;
        return nPairedError;
    }
    QString RemoteName(BtAddress n) override {
        auto it = names.find(n);
        return it == names.end() ? QString() : it->second;
    }
    int StartLeDiscovery(int) override {
        ++nDiscoveries;
        if (nDiscoveryError) return nDiscoveryError;
        if (m_fnOnDiscoveringStarted) m_fnOnDiscoveringStarted();
        return 0;
    }
    void Find(BtAddress n) {
        if (m_fnOnDeviceFound) m_fnOnDeviceFound(n);
    }
    void CompleteDiscovery() {
        if (m_fnOnDiscoveringCompleted) m_fnOnDiscoveringCompleted(0);
    }
    std::unique_ptr<IRfcommClient> CreateRfcommClient() override {
        return std::make_unique<CFakeRfcommClient>(rfcomm);
    }
    std::unique_ptr<IGattClient> CreateGattClient() override {
        auto p = std::make_unique<CFakeGattClient>(units);
        gattClients.push_back(p.get());
        return p;
    }
    CFakeGattClient* GattClientFor(BtAddress n) {
        for (auto* p : gattClients)
            if (p->Address() == n && p->IsConnected()) return p;
        return nullptr;
    }
};

class CFakeBluetoothManager : public IBluetoothManager {
public:
    std::vector<std::unique_ptr<CFakeBluetoothRadio>> radios;
    int RadioCount() override { return static_cast<int>(radios.size()); }
    IBluetoothRadio* Radio(int i) override {
        return i >= 0 && i < RadioCount() ? radios[static_cast<std::size_t>(i)].get() : nullptr;
    }
    CFakeBluetoothRadio* AddRadio() {
        radios.push_back(std::make_unique<CFakeBluetoothRadio>());
        return radios.back().get();
    }
    /// A device asks for a PIN; returns the PIN given, or an empty text when left to the system.
    QString RequestPin(BtAddress n) {
        QString str;
        if (m_fnOnPinRequest && m_fnOnPinRequest(n, str)) return str;
        return QString();
    }
};
