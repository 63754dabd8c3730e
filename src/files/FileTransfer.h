#pragma once
// Sending a capture file to a receiver over TCP: the file's bytes in order,
// in chunks of 4096, with no header or trailer; then the connection is
// closed. It runs on the GUI thread from the event loop: the next chunks go
// out as the earlier ones leave (at most a few chunks wait in the socket),
// and timers end a connect or a send that does not move.
#include "platform/TcpLink.h"

#include <QFile>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

constexpr int TRANSFER_PORT = 8000;
constexpr int TRANSFER_CHUNK_SIZE = 4096;

struct CTransferOutcome {
    enum EStatus { Sent, Failed, Cancelled };
    EStatus eStatus = Failed;
    /// The message to show ("Transfer finish", or what went wrong and where).
    QString strMessage;
};

class CFileTransfer {
public:
    CFileTransfer();
    ~CFileTransfer();
    CFileTransfer(const CFileTransfer&) = delete;
    CFileTransfer& operator=(const CFileTransfer&) = delete;

    /// Makes the connection of each transfer (the program's QTcpSocket, or a test's fake).
    std::function<std::unique_ptr<ITcpLink>()> m_fnMakeLink;
    /// Bytes sent so far of the file's total.
    std::function<void(long long nSent, long long nTotal)> m_fnProgress;
    /// The end of a transfer, once.
    std::function<void(const CTransferOutcome&)> m_fnFinished;

    int m_nConnectTimeoutMs = 10000;
    /// A transfer that makes no progress for this long fails: no byte taken
    /// by the connection, none acknowledged by the receiver and no room made
    /// by its reading; so does a receiver that does not close within this
    /// time after it has every byte.
    int m_nStallTimeoutMs = 15000;
    /// How often the receiver's progress is looked at.
    int m_nProgressPollMs = 200;
    /// Bytes written to the socket and not gone out yet, at most.
    long long m_nMaxInFlight = 16 * TRANSFER_CHUNK_SIZE;

    /// Sends strFile to strAddress:nPort. bRemoveFile: the file is removed
    /// at the end, whatever the outcome. False when a transfer is running.
    bool Start(const QString& strFile, const QString& strAddress, int nPort, bool bRemoveFile);
    /// Ends a running transfer at once (Cancelled).
    void Cancel();
    bool IsRunning() const { return m_eState != EState::Idle; }

private:
    enum class EState { Idle, Connecting, Sending, Closing };
    void OnConnected();
    void OnBytesWritten(long long n);
    void OnDisconnected();
    void OnError(const QString& strReason);
    void OnTimeout();
    /// Looks at what the receiver has acknowledged; true (and the stall timer
    /// restarted) when it made progress.
    bool CheckProgress();
    /// Writes chunks while the bytes in flight allow.
    void Pump();
    void Fail(const QString& strMessage);
    void Finish(CTransferOutcome::EStatus eStatus, const QString& strMessage);

    EState m_eState = EState::Idle;
    std::unique_ptr<ITcpLink> m_pLink;
    /// The link of the transfer that ended: it may still be inside its own
    /// callback, so it goes at the next start or at the end.
    std::unique_ptr<ITcpLink> m_pOldLink;
    QFile m_file;
    bool m_bRemoveFile = false;
    QString m_strAddress;
    long long m_nTotal = 0;
    long long m_nQueued = 0;
    /// Bytes the connection has sent out (taken by the system).
    long long m_nSent = 0;
    /// Bytes the receiver has acknowledged, and the window it offered, as last seen.
    long long m_nDelivered = 0;
    long long m_nWindow = -1;
    QTimer m_timer;
    QTimer m_progressTimer;
};
