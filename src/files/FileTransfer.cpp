/*
 * Sends one file over a connection as a small state machine: Start opens the file and the link and
 * waits for the connect, then each acknowledgement of written bytes calls Pump for the next
 * chunks, and a closed connection after the last byte ends the transfer as sent. One single-shot
 * timer watches each phase and is restarted only on progress, while a repeating timer polls the
 * receiver's acknowledgements. Every way out (failure, cancel, timeout, completion) passes through
 * Finish, which makes the state Idle, closes the file and fires the finished callback. Finish
 * keeps the ended link in m_pOldLink instead of destroying it.
 */
#include "files/FileTransfer.h"

#include "resources/StringTable.h"

#include <algorithm>
#include <array>

CFileTransfer::CFileTransfer() {
    // The stall timer fires once per start, while the progress timer stays repeating until Finish
    // stops it.
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { OnTimeout(); });
    QObject::connect(&m_progressTimer, &QTimer::timeout, [this] { CheckProgress(); });
}

CFileTransfer::~CFileTransfer() {
    // The callbacks are cleared first, so the Cancel below reports nothing to an owner that is
    // already being destroyed.
    m_fnFinished = nullptr;
    m_fnProgress = nullptr;
    Cancel();
}

// Returns true even when the file cannot be opened, since Finish has then already reported the
// failure through m_fnFinished; false means only that a transfer was running.
bool CFileTransfer::Start(const QString& strFile, const QString& strAddress, int nPort, bool bRemoveFile) {
    if (IsRunning()) return false;
    m_pOldLink.reset();
    m_strAddress = strAddress;
    m_bRemoveFile = bRemoveFile;
    m_nQueued = m_nSent = m_nTotal = m_nDelivered = 0;
    // -1 means no receiver window has been seen yet, so the first window read cannot count as
    // progress.
    m_nWindow = -1;
    m_file.setFileName(strFile);
    m_eState = EState::Connecting;
    if (!m_file.open(QIODevice::ReadOnly)) {
        Finish(CTransferOutcome::Failed, FileMsg::TransferSourceError + QLatin1Char('\n') + strFile);
        return true;
    }
    m_nTotal = m_file.size();
    m_pLink = m_fnMakeLink ? m_fnMakeLink() : MakeTcpLink();
    m_pLink->m_fnConnected = [this] { OnConnected(); };
    m_pLink->m_fnBytesWritten = [this](long long n) { OnBytesWritten(n); };
    m_pLink->m_fnDisconnected = [this] { OnDisconnected(); };
    m_pLink->m_fnError = [this](const QString& str) { OnError(str); };
    m_timer.start(m_nConnectTimeoutMs);
    m_pLink->Connect(strAddress, nPort);
    return true;
}

void CFileTransfer::Cancel() {
    if (!IsRunning()) return;
    if (m_pLink) m_pLink->Abort();
    Finish(CTransferOutcome::Cancelled, QString());
}

void CFileTransfer::OnConnected() {
    if (m_eState != EState::Connecting) return;
    m_eState = EState::Sending;
    m_timer.start(m_nStallTimeoutMs);
    // The poll interval is at least 1 ms, so a setting of 0 or below still makes the timer run.
    m_progressTimer.start(std::max(1, m_nProgressPollMs));
    if (m_fnProgress) m_fnProgress(0, m_nTotal);
    Pump();
}

void CFileTransfer::Pump() {
    std::array<char, TRANSFER_CHUNK_SIZE> buf;
    const long long nMaxInFlight = std::max<long long>(m_nMaxInFlight, TRANSFER_CHUNK_SIZE);
    // With the default 16 * 4096 = 65536, a new chunk is read only while queued minus sent is at
    // most 61440, which allows 16 chunks in flight; a limit under 4096 is raised to one chunk.
    while (m_eState == EState::Sending && m_nQueued - m_nSent + TRANSFER_CHUNK_SIZE <= nMaxInFlight) {
        const qint64 nRead = m_file.read(buf.data(), TRANSFER_CHUNK_SIZE);
        if (nRead < 0) {
            Fail(FileMsg::TransferFailed.arg(m_strAddress, m_file.errorString()));
            return;
        }
        if (nRead == 0) break;
        const long long nTaken = m_pLink->Write(buf.data(), nRead);
        if (nTaken < 0) {
            Fail(FileMsg::TransferFailed.arg(m_strAddress,
                                             FileMsg::TransferNotTaken));
            return;
        }
        m_nQueued += nTaken;
        // What the connection did not take is read again with the next chunk.
        if (nTaken < nRead && !m_file.seek(m_file.pos() - (nRead - nTaken))) {
            Fail(FileMsg::TransferFailed.arg(m_strAddress, m_file.errorString()));
            return;
        }
        // A link that takes nothing ends the loop instead of spinning; OnBytesWritten calls Pump
        // again later.
        if (nTaken == 0) break;
    }
    if (m_eState == EState::Sending && m_nSent >= m_nTotal && m_nQueued >= m_nTotal &&
        m_pLink->BytesToWrite() == 0) {
        // Every byte has gone out: the close tells the receiver the file is complete.
        m_eState = EState::Closing;
        m_timer.start(m_nStallTimeoutMs);
        m_pLink->Close();
    }
}

void CFileTransfer::OnBytesWritten(long long n) {
    if (m_eState != EState::Sending) return;
    // Restarting the stall timer here counts bytes taken by the system as progress even before the
    // receiver acknowledges them.
    m_nSent += n;
    m_timer.start(m_nStallTimeoutMs);
    CheckProgress();
    Pump();
}

bool CFileTransfer::CheckProgress() {
    if ((m_eState != EState::Sending && m_eState != EState::Closing) || !m_pLink) return false;
    // What the receiver has is what went out less what it has not
    // acknowledged: a small file fits whole into the system's buffers, so the
    // bytes sent out say nothing about the receiver.
    const long long nDelivered = std::clamp(m_nSent - m_pLink->BytesUnacknowledged(), m_nDelivered, m_nTotal);
    const long long nWindow = m_pLink->ReceiverWindow();
    // A stall is no progress: nothing more acknowledged and no room made by
    // the receiver's reading (its window opening), not the time since the last write.
    const bool bProgress = nDelivered > m_nDelivered || (nWindow > m_nWindow && m_nWindow >= 0);
    const bool bDeliveredChanged = nDelivered != m_nDelivered;
    m_nDelivered = nDelivered;
    if (nWindow >= 0) m_nWindow = nWindow;
    if (bProgress) m_timer.start(m_nStallTimeoutMs);
    if (bDeliveredChanged && m_fnProgress) m_fnProgress(m_nDelivered, m_nTotal);
    return bProgress;
}

void CFileTransfer::OnDisconnected() {
    if (m_eState == EState::Closing) {
        // The receiver acknowledged every byte and then closed in order.
        CheckProgress();
        Finish(CTransferOutcome::Sent, FileMsg::TransferFinish);
        return;
    }
    // A disconnect while connecting is reported like a connect timeout; one while Idle is ignored.
    if (m_eState == EState::Connecting)
        Fail(FileMsg::TransferTimeOut + QLatin1Char('\n') + m_strAddress);
    else if (m_eState == EState::Sending)
        Fail(FileMsg::TransferFailed.arg(m_strAddress, FileMsg::TransferReceiverClosed));
}

void CFileTransfer::OnError(const QString& strReason) {
    switch (m_eState) {
    case EState::Idle:
        return;
    case EState::Connecting:
        Fail(FileMsg::TransferTimeOut + QLatin1Char('\n') + m_strAddress + QStringLiteral(": ") + strReason);
        return;
    case EState::Sending:
    case EState::Closing:
        Fail(FileMsg::TransferFailed.arg(m_strAddress, strReason));
        return;
    }
}

void CFileTransfer::OnTimeout() {
    switch (m_eState) {
    case EState::Idle:
        return;
    case EState::Connecting:
        Fail(FileMsg::TransferTimeOut + QLatin1Char('\n') + m_strAddress +
             FileMsg::TransferNoAnswer.arg(m_nConnectTimeoutMs / 1000.0));
        return;
    case EState::Sending:
        // Acknowledgements that arrived since the last poll keep the transfer alive, and
        // CheckProgress restarts the timer in that case.
        if (CheckProgress()) return;
        Fail(FileMsg::TransferFailed.arg(
            m_strAddress, FileMsg::TransferNothingOut.arg(m_nStallTimeoutMs / 1000.0)));
        return;
    case EState::Closing:
        if (CheckProgress()) return;
        Fail(FileMsg::TransferFailed.arg(
            m_strAddress,
            m_nDelivered < m_nTotal
                ? FileMsg::TransferNothingTaken.arg(m_nStallTimeoutMs / 1000.0)
                : FileMsg::TransferNotClosed
                      .arg(m_nStallTimeoutMs / 1000.0)));
        return;
    }
}

void CFileTransfer::Fail(const QString& strMessage) {
    if (m_pLink) m_pLink->Abort();
    Finish(CTransferOutcome::Failed, strMessage);
}

void CFileTransfer::Finish(CTransferOutcome::EStatus eStatus, const QString& strMessage) {
    m_eState = EState::Idle;
    m_timer.stop();
    m_progressTimer.stop();
    m_pOldLink = std::move(m_pLink);
    m_file.close();
    if (m_bRemoveFile) QFile::remove(m_file.fileName());
    m_bRemoveFile = false;
    // The callback runs last, with the state already Idle, so IsRunning is false inside it.
    if (m_fnFinished) m_fnFinished(CTransferOutcome{eStatus, strMessage});
}
