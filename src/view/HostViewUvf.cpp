// The interface's sensor-table version and the table upload.
//
// Every identity reply carries the table version of the interface. The view
// compares it with the definition folder it has loaded: the same version
// makes the reported sensors ready to be identified, an older folder is
// loaded when the interface uses one, and interfaces that take their table
// from the computer (vendor USB and Bluetooth serial) get the id-voltage
// table of the default folder in 20-byte chunks, one per chunk request.
//
// A link that sends only bytes the parser cannot make frames of is reported
// here too, once per connection.
//
// The parser reports on its own thread; the check, the reload and the whole
// upload run on the GUI thread, which is the only thread that reads the
// catalogue besides the reader's voltage look-up (which never waits for a
// reload, see SensorIdFromVoltage).
#include "view/HostView.h"

#include "platform/Notifier.h"
#include "resources/StringTable.h"

#include <QTimer>

#include <algorithm>

namespace {

/// Device types whose table is checked against the loaded folder (as is any
/// interface on the HID or COM device link).
bool ChecksLoadedFolder(int nDeviceType) {
    return nDeviceType == 2 || nDeviceType == 3 || nDeviceType == 6;
}
/// The small edition, which is not warned about a table mismatch.
constexpr int DEVICE_TYPE_VETU = 1;
/// Oldest definition folder the program can load for an interface.
constexpr int UVF_FOLDER_OLDEST = 45;
constexpr int UVF_VALUES_PER_CHUNK = static_cast<int>(UVF_CHUNK_DATA_SIZE / 2);

} // namespace

// --- Parser side ----------------------------------------------------------------------

void CHostView::OnCheckUvfVersion(int nDeviceType, int nMode, int nTableVersion) {
    // Queued ahead of the identification that the end of the same reply
    // posts, so that identification sees the check's outcome.
    PostToGui([this, nDeviceType, nMode, nTableVersion] {
        CheckUvfVersion(nDeviceType, nMode, nTableVersion, &m_bIdentifyPending, &m_nUvfUploadState);
    });
}

void CHostView::OnUvfNextChunk() {
    PostToGui([this] {
        if (m_nUvfUploadState != 0) SendUvfChunk();
    });
}

void CHostView::OnLinkUnusable() {
    // Whatever sends those bytes goes on sending them: one message for the
    // connection (a new one may be another device).
    PostToGui([this] {
        if (m_bLinkUnusableShown) return;
        m_bLinkUnusableShown = true;
        Notifier().ShowMessage(Msg::LinkUnusable, ENotifyIcon::Warning);
    });
}

// --- Version check ------------------------------------------------------------------------

BYTE CHostView::CheckUvfVersion(int nDeviceType, int nFlag, int nTableVersion,
                                std::atomic<BYTE>* pbIdentifyPending, std::atomic<int>* pnUploadState) {
    // A check that arrives while a reload shows one of its messages is
    // skipped; the interface reports its version again with its next reply.
    if (m_bCatalogueReloading) return *pbIdentifyPending;

    const int v = nTableVersion;
    if (ChecksLoadedFolder(nDeviceType) || m_bLinkOpen) {
        if (v == m_nUvfFolderVersion) {
            *pbIdentifyPending = 1;
        } else if (v == 0) {
            // No table reported: nothing to do.
        } else if (v >= UVF_FOLDER_OLDEST && v <= UVF_FOLDER_DEFAULT) {
            // An older folder, or back to the default one after an older
            // interface was connected.
            ReloadSensorFolder(v);
            *pbIdentifyPending = 1;
        } else if (!m_bUvfUnsupportedShown) {
            // Once per connection: the interface repeats its version with every reply.
            m_bUvfUnsupportedShown = true;
            ShowUvfMessage(Msg::UvfVersionNotSupported.arg(v), ENotifyIcon::None);
        }
        return *pbIdentifyPending;
    }

    // The vendor USB port or the Bluetooth serial link: the interface takes
    // the default folder's table from the computer.
    if (v >= UVF_FOLDER_OLDEST) {
        if (nFlag == 1) {
            if (!*pbIdentifyPending) {
                ReloadSensorFolder(UVF_FOLDER_DEFAULT);
                PostToGui([this] { OnStartUvfUpload(); });
                *pnUploadState = 1;
                *pbIdentifyPending = 1;
            }
        } else if (*pnUploadState != 1) {
            ReloadSensorFolder(UVF_FOLDER_DEFAULT);
            StartUvfUpload();
        }
    } else if (nFlag == 1 && !*pbIdentifyPending) {
        *pbIdentifyPending = 1;
        if (v != m_pCatalogue->m_anAutoIdVersion[0] && nDeviceType != DEVICE_TYPE_VETU)
            ShowUvfMessage(Msg::UvfFileMismatch, ENotifyIcon::Error);
    }
    return *pbIdentifyPending;
}

void CHostView::ShowUvfMessage(const QString& strText, ENotifyIcon eIcon) {
    // The interface reports its version with every reply, about once a
    // second; while the box waits for OK its event loop runs the checks of
    // those replies, which would stack one more box each.
    if (m_bUvfMessageOpen) return;
    m_bUvfMessageOpen = true;
    Notifier().ShowMessage(strText, eIcon);
    m_bUvfMessageOpen = false;
}

void CHostView::ReloadSensorFolder(int nSet) {
    // The readers report missing or damaged files in message boxes, whose
    // event loop may run queued work meanwhile: identification waits until
    // the folder is read whole.
    const BYTE bWasPending = m_bIdentifyPending;
    m_bIdentifyPending = 0;
    m_bCatalogueReloading = true;
    {
        std::lock_guard<std::mutex> lock(m_catalogueMutex);
        LoadAutoIdFile(nSet);
        m_pCatalogue->ReloadSensorDefinitions(nSet);
    }
    m_nUvfFolderVersion = nSet;
    m_bCatalogueReloading = false;
    m_bIdentifyPending = bWasPending;
}

// --- Upload -----------------------------------------------------------------------------

void CHostView::OnStartUvfUpload() {
    // A disconnection since the request was queued has dropped it; the
    // watchdog asks again when it finds the interface.
    if (m_nUvfUploadState == 1) StartUvfUpload();
}

void CHostView::StartUvfUpload() {
    if (m_pUvfEndTimer) m_pUvfEndTimer->stop();
    const bool bLoaded = m_pCatalogue->LoadAutoIdLoadTable() != 0 && m_pCatalogue->m_nAutoIdLoadCount > 0;
    if (!bLoaded) {
        // Nothing to send: the upload is no longer wanted, so identification
        // is not held back by it.
        AbandonUvfUpload();
        Notifier().ShowMessage(Msg::CannotLoadUvfToBuffer, ENotifyIcon::None);
        return;
    }
    m_pAutoIdLoad = m_pCatalogue->m_pAutoIdLoad;
    m_nAutoIdLoadCount = m_pCatalogue->m_nAutoIdLoadCount;
    m_nAutoIdLoadVersion = m_pCatalogue->m_nAutoIdLoadVersion;

    m_bUvfUploading = 1;
    m_nUvfUploadState = 1;
    m_anUvfUpload = {0, 0};
    m_sender.StartUvfUpload(m_nAutoIdLoadVersion, m_nAutoIdLoadCount);
    RestartUvfStallTimer();
}

void CHostView::RestartUvfStallTimer() {
    if (!m_pUvfStallTimer) {
        m_pUvfStallTimer = std::make_unique<QTimer>();
        m_pUvfStallTimer->setSingleShot(true);
        connect(m_pUvfStallTimer.get(), &QTimer::timeout, this, [this] {
            // The interface stopped asking for chunks: the upload is given up,
            // so identification is no longer held back by it.
            if (m_bUvfUploading && !IsUvfEndPending()) AbandonUvfUpload();
        });
    }
    m_pUvfStallTimer->start(m_nUvfStallMs);
}

void CHostView::ForgetDeviceTable() {
    m_nDeviceUvfVersion = 0;
    m_bUvfUnsupportedShown = false;
    m_bLinkUnusableShown = false;
}

void CHostView::SendUvfChunk() {
    const int nTotal = std::min(4 * m_nAutoIdLoadCount, static_cast<int>(m_pAutoIdLoad.size()));
    // A request after the last chunk (or before the table is loaded) has
    // nothing left to carry.
    if (!m_bUvfUploading || m_anUvfUpload[1] >= nTotal) return;

    std::array<BYTE, UVF_CHUNK_DATA_SIZE> abData{};
    bool bLast = false;
    for (int i = 0; i < UVF_VALUES_PER_CHUNK && !bLast; ++i) {
        const int nValue = m_pAutoIdLoad[static_cast<std::size_t>(m_anUvfUpload[1])];
        abData[static_cast<std::size_t>(2 * i)] = static_cast<BYTE>(nValue & 0xFF);
        abData[static_cast<std::size_t>(2 * i + 1)] = static_cast<BYTE>((nValue >> 8) & 0xFF);
        bLast = ++m_anUvfUpload[1] >= nTotal;
    }
    const BYTE nIndex = static_cast<BYTE>(m_anUvfUpload[0]++ & 0xFF);
    m_sender.SendUvfChunk(nIndex, abData.data(), abData.size());

    if (!bLast) RestartUvfStallTimer();
    if (bLast) {
        if (m_pUvfStallTimer) m_pUvfStallTimer->stop();
        if (!m_pUvfEndTimer) {
            m_pUvfEndTimer = std::make_unique<QTimer>();
            m_pUvfEndTimer->setSingleShot(true);
            connect(m_pUvfEndTimer.get(), &QTimer::timeout, this, [this] { FinishUvfUpload(); });
        }
        m_pUvfEndTimer->start(UVF_UPLOAD_END_MS);
    }
}

bool CHostView::IsUvfEndPending() const {
    return m_pUvfEndTimer && m_pUvfEndTimer->isActive();
}

void CHostView::FinishUvfUpload() {
    if (m_pUvfEndTimer) m_pUvfEndTimer->stop();
    if (m_pUvfStallTimer) m_pUvfStallTimer->stop();
    m_nUvfUploadState = 0;
    m_bUvfUploading = 0;
    m_pAutoIdLoad.clear();
    m_pAutoIdLoad.shrink_to_fit();
    m_nAutoIdLoadCount = 0;
}

void CHostView::AbandonUvfUpload() {
    FinishUvfUpload();
    m_anUvfUpload = {0, 0};
}
