// The view's Open Special, Pocket Excel, text export and transfer commands. Building the
// combined capture, writing the workbook and sending the file live in
// src/files; the dialogs in src/files/ui. This file forwards.
#include "view/HostView.h"

#include "files/CaptureFile.h"
#include "files/PocketExcel.h"
#include "files/TextExport.h"
#include "files/ui/FileToolDialogs.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "view/CommandIds.h"

#include <QDate>
#include <QFile>
#include <QTemporaryFile>
#include <QTimer>

namespace {
constexpr int OPEN_SPECIAL_STRETCHES = 5;
} // namespace

void CHostView::InitFileTools() {
    SetCommandHandler(ID_OPEN_SPECIAL, [this] { OnOpenSpecial(); });
    SetCommandHandler(ID_CONVERT_TO_POCKET_EXCEL, [this] { OnConvertToPocketExcel(); });
    SetCommandHandler(ID_SET_SERVER_ADDRESS, [this] { OnSetServerAddress(); });
    SetCommandHandler(ID_SEND_GRAPH_VIA_WLAN, [this] { OnSendGraphViaWlan(); });
    m_fnChooseOpenSpecial = [this] {
        return RunOpenSpecialDialog(this, m_pCatalogue, m_aSampleStore.Capacity(), m_strDataFolder);
    };
    m_fnAskPocketExcelFileName = [this](const QString& strProposed) {
        return AskPocketExcelFileName(this, strProposed);
    };
    m_fnAskServerAddress = [this](const QString& strAddress) { return AskServerAddress(this, strAddress); };
    m_fnMakeTcpLink = [] { return MakeTcpLink(); };
    m_pTransfer = std::make_unique<CFileTransfer>();
    m_pTransfer->m_fnMakeLink = [this] { return m_fnMakeTcpLink ? m_fnMakeTcpLink() : MakeTcpLink(); };
    m_pTransfer->m_fnProgress = [this](long long nSent, long long nTotal) {
        if (m_pTransferProgress) m_pTransferProgress->SetProgress(nSent, nTotal);
    };
    // The end is shown once the socket's own signal has returned.
    m_pTransfer->m_fnFinished = [this](const CTransferOutcome& outcome) {
        QTimer::singleShot(0, this, [this, outcome] { OnTransferFinished(outcome); });
    };
}

// --- Open Special ----------------------------------------------------------------------------

void CHostView::OnOpenSpecial() {
    if (TransferRunning()) {
        WhenTransferIdle([this] { OnOpenSpecial(); });
        return;
    }
    // The store must not change under a running capture.
    if (m_bCapturing || IsCaptureChanging()) {
        WhenCaptureIdle([this] { OnOpenSpecial(); });
        return;
    }
    // The combined capture replaces the one on screen: unsaved data is asked
    // about first, as Open does.
    if (!m_bDataSaved && Notifier().Ask(FileMsg::OpenNotSaved, ENotifyButtons::YesNo,
                                        ENotifyIcon::Question) == ENotifyAnswer::No) {
        update();
        OnFileSaveAs();
        return;
    }
    const std::optional<COpenSpecialChoice> choice =
        m_fnChooseOpenSpecial ? m_fnChooseOpenSpecial() : std::nullopt;
    if (!choice) {
        update();
        return;
    }
    // Every chosen channel is read and checked before the view changes; a
    // fresh capture-file object carries them, so nothing of the capture on
    // screen (its analyses, offsets or ranges) rides into the combined file.
    auto pData = std::make_unique<CCaptureFileData>();
    QString strError;
    if (!BuildOpenSpecialCapture(*choice, m_aSampleStore.Capacity(), *pData, strError)) {
        if (!strError.isEmpty()) Notifier().ShowMessage(strError, ENotifyIcon::Error);
        update();
        return;
    }
    const QString strTemp = JoinPath(m_strDataFolder, QStringLiteral("\\temp.tka"));
    if (!WriteCaptureFileData(strTemp, *pData, nullptr, strError)) {
        Notifier().ShowMessage(strError, ENotifyIcon::Error);
        update();
        return;
    }
    pData.reset();

    const QString strOldFile = m_strCurrentFile;
    const QString strOldName = m_strFileName;
    m_strCurrentFile = strTemp;
    m_strFileName = FileNamePart(strTemp);
    m_bOpenResetPending = 1;
    const bool bLoaded = LoadCaptureFile();
    m_bOpenResetPending = 0;
    if (!bLoaded) {
        m_strCurrentFile = strOldFile;
        m_strFileName = strOldName;
        update();
        return;
    }
    m_strSettledFile = m_strCurrentFile;
    m_strSettledName = m_strFileName;
    for (int i = 0; i < OPEN_SPECIAL_STRETCHES; ++i)
        StretchGraph();
    update();
}

// --- Pocket Excel ------------------------------------------------------------------------------

void CHostView::OnConvertToPocketExcel() {
    // A running capture stops first; the export follows its end.
    WhenCaptureIdle([this] {
        QString strProposed = m_strCurrentFile.isEmpty()
                                  ? JoinPath(m_strDataFolder, QStringLiteral("filename"))
                                  : m_strCurrentFile;
        // The capture's own name, as a workbook: never the capture file itself.
        if (!FileExtension(strProposed).isEmpty()) strProposed.truncate(strProposed.lastIndexOf('.'));
        strProposed += QStringLiteral(".pxl");
        const QString strPath =
            m_fnAskPocketExcelFileName ? m_fnAskPocketExcelFileName(strProposed) : QString();
        if (strPath.isEmpty()) return;
        m_strCurrentFile = strPath;
        WritePocketExcelFile();
    });
}

bool CHostView::WritePocketExcelFile() {
    const CPocketExcelInput in = CollectPocketExcel(*this);
    bool bCutShort = false;
    QString strError;
    if (!WritePocketExcelFileData(m_strCurrentFile, in, bCutShort, strError)) {
        Notifier().ShowMessage(strError, ENotifyIcon::Error);
        return false;
    }
    if (bCutShort)
        Notifier().ShowMessage(FileMsg::PocketExcelTooMuch, ENotifyIcon::Information,
                               FileMsg::PocketExcelTooMuchCaption);
    return true;
}

// --- Save As a text file ---------------------------------------------------------------------

bool CHostView::WriteTextExport() {
    const CTextExportInput in = CollectTextExport(*this, QDate::currentDate());
    QString strError;
    if (!WriteTextExportFile(m_strCurrentFile, in, strError)) {
        Notifier().ShowMessage(strError, ENotifyIcon::Error);
        return false;
    }
    return true;
}

// --- Sending a capture -------------------------------------------------------------------------

void CHostView::OnSetServerAddress() {
    const std::optional<QString> answer =
        m_fnAskServerAddress ? m_fnAskServerAddress(m_strServerAddress) : std::nullopt;
    if (answer) {
        const QString strAddress = answer->trimmed();
        if (IsValidServerAddress(strAddress)) {
            // Kept while the program runs; nothing is written to disk.
            m_strServerAddress = strAddress;
            m_AddressList.prepend(strAddress);
        } else {
            Notifier().ShowMessage(
                FileMsg::ServerAddressInvalid.arg(strAddress.left(MAX_SERVER_ADDRESS_CHARS + 1)),
                ENotifyIcon::Error);
        }
    }
    update();
}

void CHostView::OnSendGraphViaWlan() {
    if (TransferRunning()) return; // its progress is on screen
    if (m_strServerAddress.isEmpty()) {
        Notifier().ShowMessage(FileMsg::TransferNoAddress, ENotifyIcon::Error);
        return;
    }
    // A running capture stops first; the send follows its end.
    WhenCaptureIdle([this] {
        if (TransferRunning()) return;
        // The file to send lies in the program's private temporary folder,
        // readable by this user only, and goes when the transfer ends.
        QTemporaryFile temp(JoinPath(TempDir(), QStringLiteral("send-XXXXXX.tka")));
        temp.setAutoRemove(false);
        if (!temp.open()) {
            Notifier().ShowMessage(FileMsg::TransferSourceError + QLatin1Char('\n') + temp.errorString(),
                                   ENotifyIcon::Error);
            return;
        }
        m_strSendFile = temp.fileName();
        temp.close();
        const QString strOldFile = m_strCurrentFile;
        m_strCurrentFile = m_strSendFile;
        const bool bWritten = WriteCaptureFile();
        m_strCurrentFile = strOldFile;
        QFile::setPermissions(m_strSendFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!bWritten) {
            QFile::remove(m_strSendFile);
            return;
        }
        SendFileToServer();
    });
}

void CHostView::SendFileToServer() {
    m_pTransfer->m_nConnectTimeoutMs = m_nTransferConnectTimeoutMs;
    m_pTransfer->m_nStallTimeoutMs = m_nTransferStallTimeoutMs;
    auto* pDlg = new CTransferProgressDlg(this, m_strServerAddress);
    pDlg->setAttribute(Qt::WA_DeleteOnClose);
    pDlg->m_fnCancel = [this] { m_pTransfer->Cancel(); };
    m_pTransferProgress = pDlg;
    pDlg->show();
    m_pTransfer->Start(m_strSendFile, m_strServerAddress, m_nTransferPort, true);
}

void CHostView::OnTransferFinished(const CTransferOutcome& outcome) {
    if (CTransferProgressDlg* pDlg = m_pTransferProgress) {
        m_pTransferProgress = nullptr;
        pDlg->m_fnCancel = nullptr;
        pDlg->close();
    }
    if (outcome.eStatus == CTransferOutcome::Sent)
        Notifier().ShowMessage(outcome.strMessage, ENotifyIcon::Information);
    else if (outcome.eStatus == CTransferOutcome::Failed)
        Notifier().ShowMessage(outcome.strMessage, ENotifyIcon::Error);
    update();
    // What waited for the transfer runs now, in order.
    std::vector<std::function<void()>> afn;
    afn.swap(m_vecTransferWaiters);
    for (auto& fn : afn)
        fn();
}

bool CHostView::TransferRunning() const {
    return m_pTransfer && m_pTransfer->IsRunning();
}

void CHostView::WhenTransferIdle(std::function<void()> fn) {
    if (!TransferRunning()) {
        fn();
        return;
    }
    m_vecTransferWaiters.push_back(std::move(fn));
}

void CHostView::CancelTransfer() {
    m_vecTransferWaiters.clear();
    if (m_pTransfer) m_pTransfer->Cancel();
}
