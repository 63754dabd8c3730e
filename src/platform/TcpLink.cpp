#include "platform/TcpLink.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpSocket>

#include <sys/socket.h>

namespace {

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
        QObject::connect(p, &QTcpSocket::errorOccurred, p, [this, p](QAbstractSocket::SocketError e) {
            // After our end was shut the receiver's close is the expected end:
            // "disconnected" follows.
            if (m_bWriteShut && e == QAbstractSocket::RemoteHostClosedError) return;
            if (m_fnError) m_fnError(p->errorString());
        });
        // The receiver has nothing to say; whatever it sends is read in small
        // pieces and dropped, so it can never fill memory.
        QObject::connect(p, &QTcpSocket::readyRead, p, [p] {
            char buf[512];
            while (p->read(buf, sizeof buf) > 0) {
            }
        });
    }
    ~CQtTcpLink() override {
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
    void Close() override {
        if (m_pSocket->state() != QAbstractSocket::ConnectedState) {
            if (m_fnDisconnected) m_fnDisconnected();
            return;
        }
        // Only our sending side is shut: the receiver sees the end of the
        // file, takes what is still on its way and closes; until then its
        // bytes are read and dropped. Closing the whole socket at once would
        // reset the connection while the receiver's bytes lay unread here,
        // and a reset may throw away the end of the file at the receiver.
        m_pSocket->flush();
        m_bWriteShut = true;
        if (::shutdown(static_cast<int>(m_pSocket->socketDescriptor()), SHUT_WR) != 0)
            m_pSocket->disconnectFromHost();
    }
    void Abort() override {
        m_pSocket->disconnect();
        m_pSocket->abort();
    }

private:
    QTcpSocket* m_pSocket;
    bool m_bWriteShut = false;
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
