#include "platform/TcpLink.h"

#include "resources/StringTable.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStringList>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

/// How often the end of a transfer is looked at: the receiver's close and
/// what it has acknowledged.
constexpr int CLOSING_POLL_MS = 50;

QString ReasonOf(int nErrno) {
    if (nErrno == ECONNRESET || nErrno == EPIPE)
        return Msg::ReceiverClosedEarly;
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

class CQtTcpLink : public ITcpLink {
public:
    CQtTcpLink() : m_pSocket(new QTcpSocket) {
        QTcpSocket* p = m_pSocket;
        QObject::connect(p, &QTcpSocket::connected, p, [this] {
            if (m_fnConnected) m_fnConnected();
        });
        QObject::connect(p, &QTcpSocket::bytesWritten, p, [this](qint64 n) {
            if (m_fnBytesWritten) m_fnBytesWritten(n);
        });
        QObject::connect(p, &QTcpSocket::disconnected, p, [this] {
            if (m_fnDisconnected) m_fnDisconnected();
        });
        QObject::connect(p, &QTcpSocket::errorOccurred, p, [this, p](QAbstractSocket::SocketError) {
            if (m_fnError) m_fnError(p->errorString());
        });
        // The receiver has nothing to say; whatever it sends is read in small
        // pieces and dropped, so it can never fill memory.
        QObject::connect(p, &QTcpSocket::readyRead, p, [p] {
            char buf[512];
            while (p->read(buf, sizeof buf) > 0) {
            }
        });
        QObject::connect(&m_poll, &QTimer::timeout, [this] { PollEnd(); });
    }
    ~CQtTcpLink() override {
        ReleaseEnd();
        // The socket may be inside one of its own signals: it goes once the
        // event loop is back.
        m_pSocket->disconnect();
        m_pSocket->abort();
        m_pSocket->deleteLater();
    }

    void Connect(const QString& strHost, int nPort) override {
        m_pSocket->connectToHost(strHost, static_cast<quint16>(nPort));
    }
    long long Write(const char* pData, long long nBytes) override { return m_pSocket->write(pData, nBytes); }
    long long BytesToWrite() const override { return m_pSocket->bytesToWrite(); }
    long long BytesUnacknowledged() const override {
        const int fd = Descriptor();
        int n = 0;
        if (fd < 0 || ::ioctl(fd, SIOCOUTQ, &n) != 0) return 0;
        return std::max(0, n);
    }
    long long ReceiverWindow() const override {
        const int fd = Descriptor();
        tcp_info info{};
        socklen_t nLength = sizeof info;
        if (fd < 0 || ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &nLength) != 0 ||
            nLength < offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd)
            return -1;
        return info.tcpi_snd_wnd;
    }
    void Close() override {
        if (m_pSocket->state() != QAbstractSocket::ConnectedState) {
            if (m_fnError) m_fnError(Msg::ConnectionGoneEarly);
            return;
        }
        m_pSocket->flush();
        // The end of the transfer is watched on a descriptor of our own: Qt
        // reports a reset like an orderly close, and both must be told apart.
        // Only our sending side is shut: the receiver sees the end of the
        // file, takes what is still on its way and closes; until then its
        // bytes are read and dropped.
        const int fd = ::fcntl(static_cast<int>(m_pSocket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
        if (fd < 0 || ::shutdown(fd, SHUT_WR) != 0) {
            const int nErrno = errno;
            if (fd >= 0) ::close(fd);
            if (m_fnError) m_fnError(ReasonOf(nErrno));
            return;
        }
        // Qt lets go of its descriptor; the connection stays on ours.
        m_pSocket->disconnect();
        m_pSocket->abort();
        m_fdEnd = fd;
        m_bPeerClosed = false;
        m_pEndNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        QObject::connect(m_pEndNotifier.get(), &QSocketNotifier::activated, [this] { ReadEnd(); });
        m_poll.start(CLOSING_POLL_MS);
    }
    void Abort() override {
        ReleaseEnd();
        m_pSocket->disconnect();
        m_pSocket->abort();
    }

private:
    int Descriptor() const {
        if (m_fdEnd >= 0) return m_fdEnd;
        return m_pSocket->state() == QAbstractSocket::ConnectedState
                   ? static_cast<int>(m_pSocket->socketDescriptor())
                   : -1;
    }
    /// What the receiver sends after our end was shut: dropped, up to its close.
    void ReadEnd() {
        char buf[4096];
        // A bounded share of the event loop per call; the notifier calls again.
        for (int n = 0; n < 64 && m_fdEnd >= 0; ++n) {
            const ssize_t nRead = ::recv(m_fdEnd, buf, sizeof buf, MSG_DONTWAIT);
            if (nRead > 0) continue;
            if (nRead == 0) {
                m_bPeerClosed = true;
                m_pEndNotifier->setEnabled(false);
                PollEnd();
                return;
            }
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) EndWithError(errno);
            return;
        }
    }
    /// A pending error ends the transfer; the receiver's close ends it well
    /// once it has acknowledged every byte (bytes it refused end in a reset).
    void PollEnd() {
        if (m_fdEnd < 0) return;
        int nError = 0;
        socklen_t nLength = sizeof nError;
        if (::getsockopt(m_fdEnd, SOL_SOCKET, SO_ERROR, &nError, &nLength) == 0 && nError != 0) {
            EndWithError(nError);
            return;
        }
        if (!m_bPeerClosed || BytesUnacknowledged() > 0) return;
        ReleaseEnd();
        if (m_fnDisconnected) m_fnDisconnected();
    }
    void EndWithError(int nErrno) {
        ReleaseEnd();
        if (m_fnError) m_fnError(ReasonOf(nErrno));
    }
    void ReleaseEnd() {
        m_poll.stop();
        if (m_pEndNotifier) {
            // It may be inside its own signal: it goes once the event loop is back.
            m_pEndNotifier->setEnabled(false);
            m_pEndNotifier.release()->deleteLater();
        }
        if (m_fdEnd >= 0) ::close(m_fdEnd);
        m_fdEnd = -1;
    }

    QTcpSocket* m_pSocket;
    /// Our own descriptor of the connection once our end is shut (-1 before).
    int m_fdEnd = -1;
    bool m_bPeerClosed = false;
    std::unique_ptr<QSocketNotifier> m_pEndNotifier;
    QTimer m_poll;
};

bool IsHostLabel(const QString& str) {
    if (str.isEmpty() || str.size() > 63 || str.startsWith('-') || str.endsWith('-')) return false;
    for (QChar c : str) {
        const char16_t u = c.unicode();
        const bool bOk =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
        if (!bOk) return false;
    }
    return true;
}

} // namespace

std::unique_ptr<ITcpLink> MakeTcpLink() {
    return std::make_unique<CQtTcpLink>();
}

bool IsValidServerAddress(const QString& strAddress) {
    if (strAddress.isEmpty() || strAddress.size() > MAX_SERVER_ADDRESS_CHARS) return false;
    // An IPv6 address has colons; an IPv4 address is four dotted numbers
    // (the shorthands "10.1" or "0x0a.1.2.3" are not taken as addresses).
    static const QRegularExpression reIPv4(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,3}){3}$"));
    if (strAddress.contains(':') || reIPv4.match(strAddress).hasMatch()) {
        QHostAddress address;
        // Only plain addresses: no scope, no sub-net, no broadcast or any-address.
        return !strAddress.contains('%') && !strAddress.contains('/') && address.setAddress(strAddress) &&
               address != QHostAddress::Broadcast && address != QHostAddress::AnyIPv4 &&
               address != QHostAddress::AnyIPv6;
    }
    QString strName = strAddress;
    if (strName.endsWith('.')) strName.chop(1);
    const QStringList astrLabels = strName.split('.');
    for (const QString& strLabel : astrLabels)
        if (!IsHostLabel(strLabel)) return false;
    // A name whose last label is a number is a mistyped address ("192.168.1.300").
    bool bNumber = false;
    astrLabels.constLast().toInt(&bNumber);
    return !bNumber;
}
