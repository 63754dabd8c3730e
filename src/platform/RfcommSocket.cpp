/*
 * Implements an RFCOMM client on a non-blocking BlueZ socket driven by the Qt event loop. Connect
 * returns at once after starting a single-shot timeout and an SDP lookup for the Serial Port
 * channel. When the lookup finishes, the socket is opened, bound, secured and connected. The first
 * writable event checks the connect result and the security level, then reports through the
 * connect callback. After that, received bytes go to the data callback, and writes that do not fit
 * wait in a pending buffer, drained on writability.
 */
#include "platform/RfcommSocket.h"

#include <QBluetoothAddress>
#include <QBluetoothServiceDiscoveryAgent>
#include <QBluetoothServiceInfo>
#include <QBluetoothUuid>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

sockaddr_rc RfcommSocketAddress(BtAddress nAddress, std::uint8_t nChannel) {
    sockaddr_rc addr;
    std::memset(&addr, 0, sizeof addr);
    addr.rc_family = AF_BLUETOOTH;
    for (int i = 0; i < 6; ++i)
        addr.rc_bdaddr.b[i] = static_cast<std::uint8_t>((nAddress >> (8 * i)) & 0xFF);
    addr.rc_channel = nChannel;
    return addr;
}

bt_security RfcommSecurityOption(bool bAuthenticate, bool bEncrypt) {
    bt_security sec;
    std::memset(&sec, 0, sizeof sec);
    // Either flag alone already gives MEDIUM; only both false gives LOW.
    sec.level = bAuthenticate || bEncrypt ? BT_SECURITY_MEDIUM : BT_SECURITY_LOW;
    return sec;
}

bool RfcommSecurityHolds(int nLevelAsked, int nLevelRead) {
    // Higher BlueZ levels are stronger, so a level read at or above the one asked holds.
    return nLevelRead >= nLevelAsked;
}

int RfcommSetSecurity(int fd, const bt_security& security) {
    return ::setsockopt(fd, SOL_BLUETOOTH, BT_SECURITY, &security, sizeof security) == 0 ? 0 : errno;
}

int RfcommReadSecurity(int fd, int& nLevel) {
    bt_security sec;
    std::memset(&sec, 0, sizeof sec);
    socklen_t n = sizeof sec;
    if (::getsockopt(fd, SOL_BLUETOOTH, BT_SECURITY, &sec, &n) != 0) return errno;
    nLevel = sec.level;
    return 0;
}

namespace {

/// An errno as the program's code: the failure and the number.
int ErrnoCode(int nBase, int nErrno) {
    // The errno's low byte goes into the second byte: errno 111 adds 0x6F00 to the base.
    return nBase + (nErrno & 0xFF) * 0x100;
}

class CKernelRfcommClient : public IRfcommClient {
public:
    explicit CKernelRfcommClient(BtAddress nLocal) : m_nLocal(nLocal) {
        m_timer.setSingleShot(true);
        // The lambda's context is m_ctx, so it dies with this object; Fail ignores it unless a
        // connect is still in progress.
        QObject::connect(&m_timer, &QTimer::timeout, &m_ctx, [this] { Fail(BtError::TIMEOUT); });
    }
    ~CKernelRfcommClient() override { Close(); }

    void SetRemoteAddress(BtAddress n) override { m_nRemote = n; }
    void SetSecurity(bool bAuth, bool bEncrypt) override {
        m_security = RfcommSecurityOption(bAuth, bEncrypt);
    }
    void SetTimeout(int nMs) override { m_nTimeoutMs = nMs; }

    int Connect() override {
        Close();
        // Without a remote address nothing starts, and the error is returned directly rather than
        // through the connect callback.
        if (m_nRemote == 0) return BtError::CONNECT_FAILED;
        m_bConnecting = true;
        m_timer.start(m_nTimeoutMs);
        // The Serial Port service's channel, from the device's own records.
        m_pLookup = std::make_unique<QBluetoothServiceDiscoveryAgent>(QBluetoothAddress(m_nLocal));
        m_pLookup->setRemoteAddress(QBluetoothAddress(m_nRemote));
        m_pLookup->setUuidFilter(QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
        QObject::connect(m_pLookup.get(), &QBluetoothServiceDiscoveryAgent::serviceDiscovered, &m_ctx,
                         [this](const QBluetoothServiceInfo& info) {
                             // Only the first channel from 1 to 30 reported for the requested
                             // device is kept.
                             if (m_nChannel == 0 && info.device().address().toUInt64() == m_nRemote &&
                                 info.serverChannel() > 0 && info.serverChannel() <= 30)
                                 m_nChannel = static_cast<std::uint8_t>(info.serverChannel());
                         });
        QObject::connect(m_pLookup.get(), &QBluetoothServiceDiscoveryAgent::finished, &m_ctx,
                         [this] { QTimer::singleShot(0, &m_ctx, [this] { LookupDone(); }); });
        QObject::connect(m_pLookup.get(), &QBluetoothServiceDiscoveryAgent::errorOccurred, &m_ctx,
                         [this](QBluetoothServiceDiscoveryAgent::Error e) {
                             // The agent's error number rides in the second byte, as in ErrnoCode.
                             const int nCode = BtError::SERVICE_NOT_FOUND + static_cast<int>(e) * 0x100;
                             QTimer::singleShot(0, &m_ctx, [this, nCode] { Fail(nCode); });
                         });
        m_pLookup->start(QBluetoothServiceDiscoveryAgent::FullDiscovery);
        // Zero means only that the attempt started; the outcome arrives through the connect
        // callback.
        return 0;
    }

    void Disconnect() override {
        const bool bWas = m_bConnected;
        Close();
        // Only a link that was up reports a disconnect; cancelling a connect in progress calls no
        // callback.
        if (bWas && m_fnOnDisconnect) m_fnOnDisconnect();
    }

    bool IsConnected() const override { return m_bConnected; }

    int Write(const BYTE* pData, std::size_t nLength) override {
        if (!m_bConnected || m_fd < 0) return BtError::NOT_CONNECTED;
        // Once anything is pending, new data is only appended, so bytes leave in the order they
        // were written.
        if (!m_pending.empty()) {
            // Bytes are still waiting: these go after them, in order.
            m_pending.insert(m_pending.end(), pData, pData + nLength);
            return 0;
        }
        std::size_t nDone = 0;
        while (nDone < nLength) {
            const ssize_t n = ::send(m_fd, pData + nDone, nLength - nDone, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                nDone += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // A full send buffer ends the loop, and the unsent tail is kept for OnWritable.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            return ErrnoCode(BtError::WRITE_FAILED, errno);
        }
        if (nDone < nLength) {
            m_pending.assign(pData + nDone, pData + nLength);
            if (m_pWrite) m_pWrite->setEnabled(true);
        }
        return 0;
    }

private:
    void LookupDone() {
        // A lookup result arriving after a failure, or after the socket is already open, does
        // nothing.
        if (!m_bConnecting || m_fd >= 0) return;
        if (m_nChannel == 0) {
            Fail(BtError::SERVICE_NOT_FOUND);
            return;
        }
        Open();
    }

    void Open() {
        m_fd = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, BTPROTO_RFCOMM);
        if (m_fd < 0) {
            Fail(ErrnoCode(BtError::CONNECT_FAILED, errno));
            return;
        }
        // Through the chosen adapter, with the security level set before connect.
        const sockaddr_rc local = RfcommSocketAddress(m_nLocal, 0);
        // Binding to the local adapter's address with channel 0 makes the connection go through
        // that adapter.
        if (::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
            Fail(ErrnoCode(BtError::CONNECT_FAILED, errno));
            return;
        }
        if (const int e = RfcommSetSecurity(m_fd, m_security)) {
            Fail(ErrnoCode(BtError::CONNECT_FAILED, e));
            return;
        }
        const sockaddr_rc remote = RfcommSocketAddress(m_nRemote, m_nChannel);
        // EINPROGRESS is the normal result on a non-blocking socket; the outcome is read from
        // SO_ERROR once the socket turns writable.
        if (::connect(m_fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0 &&
            errno != EINPROGRESS) {
            Fail(ErrnoCode(BtError::CONNECT_FAILED, errno));
            return;
        }
        m_pWrite = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
        QObject::connect(m_pWrite.get(), &QSocketNotifier::activated, &m_ctx, [this] { OnWritable(); });
    }

    void OnWritable() {
        if (m_fd < 0) return;
        if (m_bConnecting) {
            int nError = 0;
            socklen_t n = sizeof nError;
            if (::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &nError, &n) != 0) nError = errno;
            if (nError != 0) {
                Fail(ErrnoCode(BtError::CONNECT_FAILED, nError));
                return;
            }
            // The level the link really has; a weaker one is refused.
            int nLevel = BT_SECURITY_SDP;
            // A failed read-back counts as insecure, and the link is refused like a weaker one.
            if (RfcommReadSecurity(m_fd, nLevel) != 0 || !RfcommSecurityHolds(m_security.level, nLevel)) {
                Fail(BtError::LINK_NOT_SECURE);
                return;
            }
            m_timer.stop();
            m_bConnecting = false;
            m_bConnected = true;
            // Writability is watched again only when Write leaves bytes pending.
            m_pWrite->setEnabled(false);
            m_pRead = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
            QObject::connect(m_pRead.get(), &QSocketNotifier::activated, &m_ctx, [this] { OnReadable(); });
            if (m_fnOnConnect) m_fnOnConnect(0);
            return;
        }
        // Bytes that did not fit before.
        while (!m_pending.empty()) {
            const ssize_t n = ::send(m_fd, m_pending.data(), m_pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                // Sent bytes are removed from the front; after a partial send, the remainder goes
                // on the next pass.
                m_pending.erase(m_pending.begin(), m_pending.begin() + n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            // Any other send failure is treated as the link being gone.
            Lost();
            return;
        }
        m_pWrite->setEnabled(false);
    }

    void OnReadable() {
        BYTE ab[4096];
        for (;;) {
            // The descriptor is checked on each pass, so a close during the data callback ends the
            // loop.
            if (m_fd < 0) return;
            const ssize_t n = ::recv(m_fd, ab, sizeof ab, MSG_DONTWAIT);
            if (n > 0) {
                if (m_fnOnData) m_fnOnData(ab, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            // End of stream or a link error: the device is gone.
            Lost();
            return;
        }
    }

    void Lost() {
        const bool bWas = m_bConnected;
        Close();
        if (bWas && m_fnOnDisconnect) m_fnOnDisconnect();
    }

    void Fail(int nError) {
        // Fail acts only while connecting, so a late timeout or lookup error after success or
        // Close is ignored.
        if (!m_bConnecting) return;
        Close();
        if (m_fnOnConnect) m_fnOnConnect(nError);
    }

    void Close() {
        m_timer.stop();
        m_bConnecting = m_bConnected = false;
        m_nChannel = 0;
        m_pending.clear();
        // The notifiers go before the descriptor they watch is closed.
        m_pRead.reset();
        m_pWrite.reset();
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (m_pLookup) {
            QObject::disconnect(m_pLookup.get(), nullptr, &m_ctx, nullptr);
            m_pLookup->stop();
            // Signals to m_ctx are cut first, and the agent is deleted later, because Close can
            // run while one of the agent's signals is being delivered.
            m_pLookup.release()->deleteLater();
        }
    }

    QObject m_ctx;
    QTimer m_timer;
    BtAddress m_nLocal = 0;
    BtAddress m_nRemote = 0;
    // Until SetSecurity is called, authentication and encryption are asked for, giving MEDIUM.
    bt_security m_security = RfcommSecurityOption(true, true);
    int m_nTimeoutMs = 10000;
    std::unique_ptr<QBluetoothServiceDiscoveryAgent> m_pLookup;
    std::uint8_t m_nChannel = 0;
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_pRead;
    std::unique_ptr<QSocketNotifier> m_pWrite;
    std::vector<BYTE> m_pending;
    bool m_bConnecting = false;
    bool m_bConnected = false;
};

} // namespace

std::unique_ptr<IRfcommClient> CreateKernelRfcommClient(BtAddress nLocal) {
    return std::make_unique<CKernelRfcommClient>(nLocal);
}
