#pragma once
// An outgoing TCP stream connection, behind a small interface so that the
// transfer logic runs against a fake in tests. The real one is a QTcpSocket
// on the GUI thread; every event arrives through the callbacks below, on that
// thread, from the event loop. Bytes the peer sends are read and dropped.
#include <QString>

#include <functional>
#include <memory>

class ITcpLink {
public:
    virtual ~ITcpLink() = default;

    /// The connection stands.
    std::function<void()> m_fnConnected;
    /// nBytes more of what was written went out to the network.
    std::function<void(long long nBytes)> m_fnBytesWritten;
    /// The connection is closed (after Close, or by the peer).
    std::function<void()> m_fnDisconnected;
    /// Something went wrong: the reason, in words.
    std::function<void(const QString& strReason)> m_fnError;

    /// Starts connecting to a host name or address.
    virtual void Connect(const QString& strHost, int nPort) = 0;
    /// Queues bytes to send; returns how many were taken, -1 on failure.
    virtual long long Write(const char* pData, long long nBytes) = 0;
    /// Bytes taken by Write that have not gone out yet.
    virtual long long BytesToWrite() const = 0;
    /// Bytes that went out and that the receiver has not acknowledged yet
    /// (0 when the system does not tell).
    virtual long long BytesUnacknowledged() const = 0;
    /// The receive window the receiver offered last, in bytes (-1 when the
    /// system does not tell): it opens again as the receiver reads.
    virtual long long ReceiverWindow() const = 0;
    /// Shuts our sending side once everything queued has gone out. Then
    /// m_fnDisconnected follows only when the receiver has acknowledged every
    /// byte and closed the connection in order; a reset, or a close before it
    /// had every byte, gives m_fnError.
    virtual void Close() = 0;
    /// Drops the connection at once; no callback follows.
    virtual void Abort() = 0;
};

/// The QTcpSocket connection.
std::unique_ptr<ITcpLink> MakeTcpLink();

/// Longest host name or address a server address may be.
constexpr int MAX_SERVER_ADDRESS_CHARS = 253;

/// True for an IPv4 or IPv6 address, or a host name (letters, digits and
/// '-' in dot-separated labels of 1 to 63 characters, at most 253 in all).
bool IsValidServerAddress(const QString& strAddress);
