/*
 * Opens the interface over USB HID when a matching device opens, else over the COM port, and sends
 * each Read and Write to the pipe named by m_nLinkMode. HID reads and writes use separate opens,
 * each behind its own mutex, so the reader thread and the GUI thread's writes do not wait on each
 * other. Read keeps the rest of a report that did not fit in m_abPending, and holds back a
 * device-gone result until the bytes already read are handed over. Close releases both pipes;
 * Connect searches again.
 */
#include "platform/DeviceLink.h"

#include "platform/HidBackend.h"

#include <algorithm>
#include <cstring>

CDeviceLink::CDeviceLink(IHidBackend* pHidBackend, ISerialPortEnumerator* pPortEnumerator)
    : m_pHidBackend(pHidBackend != nullptr ? pHidBackend : &RealHidBackend()), m_serialPort(pPortEnumerator) {
    // When Init fails the flag is 0, FindHidDevice never enumerates, and only the COM port can
    // open.
    m_bHidLibrary = m_pHidBackend->Init() ? 1 : 0;
}

CDeviceLink::~CDeviceLink() {
    Close();
}

void CDeviceLink::SetBackends(IHidBackend* pHidBackend, ISerialPortEnumerator* pPortEnumerator) {
    // The old back end's devices are released through Close before it is replaced.
    Close();
    m_pHidBackend = pHidBackend != nullptr ? pHidBackend : &RealHidBackend();
    m_bHidLibrary = m_pHidBackend->Init() ? 1 : 0;
    m_serialPort.SetEnumerator(pPortEnumerator);
}

bool CDeviceLink::IsOpen() const {
    // The mode survives Close, so after Close this asks the closed pipe, which answers false.
    switch (m_nLinkMode.load()) {
    case LINK_MODE_HID:
        return m_bHidFound.load() != 0;
    case LINK_MODE_COM:
        return m_serialPort.IsConnected();
    default:
        return false;
    }
}

bool CDeviceLink::Connect() {
    if (IsOpen()) return true;
    // Never opened, or closed after the device went away: release whatever
    // is left of the old connection and search afresh.
    Close();
    // HID is tried first; the COM port is opened only when no HID interface opened.
    if (FindHidDevice(HID_VENDOR_ID, HID_PRODUCT_ID)) {
        m_nLinkMode = LINK_MODE_HID;
        return true;
    }
    if (m_serialPort.Open()) {
        m_nLinkMode = LINK_MODE_COM;
        return true;
    }
    return false;
}

bool CDeviceLink::FindHidDevice(int nVendorId, int nProductId) {
    m_bHidFound = 0;
    if (!m_bHidLibrary) return false;
    // The entries are filtered on both ids again rather than relying on Enumerate's filter alone.
    for (const CHidDeviceInfo& info :
         m_pHidBackend->Enumerate(static_cast<WORD>(nVendorId), static_cast<WORD>(nProductId))) {
        if (info.wVendorId != nVendorId || info.wProductId != nProductId) continue;
        // One open for reading, one for writing; an interface that cannot be
        // opened both ways is passed over (its opens are released here).
        std::unique_ptr<IHidDevice> pRead = m_pHidBackend->Open(info.strPath);
        if (!pRead) continue;
        std::unique_ptr<IHidDevice> pWrite = m_pHidBackend->Open(info.strPath);
        if (!pWrite) continue;
        // Both locks are taken together, so neither thread sees one new handle beside an old one.
        // The pending bytes are dropped so data of an earlier device is never handed over.
        std::scoped_lock lock(m_mutexHidRead, m_mutexHidWrite);
        m_pHidRead = std::move(pRead);
        m_pHidWrite = std::move(pWrite);
        m_nPendingPos = m_nPendingEnd = 0;
        m_bGonePending = false;
        m_bHidFound = 1;
        return true;
    }
    return false;
}

WORD CDeviceLink::ReadHid(BYTE* pBuf, int nTimeoutMs) {
    std::lock_guard lock(m_mutexHidRead);
    if (!m_pHidRead || pBuf == nullptr) return 0;
    // hidraw hands over the report's data bytes without the report id.
    const int n = m_pHidRead->Read(pBuf, HID_REPORT_DATA_SIZE, nTimeoutMs);
    if (n < 0) return LINK_DEVICE_GONE;
    return static_cast<WORD>(std::min(n, HID_REPORT_DATA_SIZE));
}

bool CDeviceLink::WriteHid(const BYTE* pData, int nLength) {
    std::lock_guard lock(m_mutexHidWrite);
    if (!m_pHidWrite || nLength < 0 || (pData == nullptr && nLength > 0)) return false;
    bool bOk = true;
    // Example: 100 bytes go out as two reports, the first with 64 data bytes, the second with 36
    // plus 28 bytes of 0xFF. A length of 0 sends nothing and returns true. The loop stops after
    // the first failed report.
    for (int nPos = 0; bOk && nPos < nLength; nPos += HID_REPORT_DATA_SIZE) {
        BYTE abReport[HID_REPORT_SIZE];
        std::memset(abReport, 0xFF, sizeof abReport);
        abReport[0] = 0; // report id
        const int nChunk = std::min(HID_REPORT_DATA_SIZE, nLength - nPos);
        std::memcpy(abReport + 1, pData + nPos, static_cast<size_t>(nChunk));
        if (m_pHidWrite->Write(abReport, HID_REPORT_SIZE) != HID_REPORT_SIZE) bOk = false;
    }
    return bOk;
}

WORD CDeviceLink::Read(BYTE* pBuf, int nMax, int nTimeoutMs) {
    if (pBuf == nullptr || nMax <= 0) return 0;
    switch (m_nLinkMode.load()) {
    case LINK_MODE_HID: {
        {
            // First what is left of a report that did not fit last time.
            std::lock_guard lock(m_mutexHidRead);
            // A device-gone result held back by an earlier call is returned now, before any new
            // read.
            if (m_bGonePending) return LINK_DEVICE_GONE;
            if (m_nPendingPos < m_nPendingEnd) {
                const int n = std::min(nMax, m_nPendingEnd - m_nPendingPos);
                std::memcpy(pBuf, m_abPending + m_nPendingPos, static_cast<size_t>(n));
                m_nPendingPos += n;
                return static_cast<WORD>(n);
            }
        }
        // An unbounded or long wait is cut to one slice: -1 or 1000 gives 200 ms, while 5 stays 5.
        const int nWait = nTimeoutMs < 0 || nTimeoutMs > HID_WAIT_SLICE_MS ? HID_WAIT_SLICE_MS : nTimeoutMs;
        if (nMax >= HID_REPORT_DATA_SIZE) {
            // The first report may be waited for; those queued behind it are taken at once.
            WORD wCount = ReadHid(pBuf, nWait);
            if (wCount == LINK_DEVICE_GONE || wCount == 0) return wCount;
            int nTotal = wCount;
            // Another read happens only while a whole report still fits and the total stays below
            // 0xFFFF, so the count never equals LINK_DEVICE_GONE. With nMax 200: 64, then 128,
            // then 192, after which 8 bytes of room stop the loop.
            while (nMax - nTotal >= HID_REPORT_DATA_SIZE && nTotal <= 0xFFFE - HID_REPORT_DATA_SIZE) {
                wCount = ReadHid(pBuf + nTotal, 0);
                // A gone device is reported by the next read; these bytes are handed over first.
                if (wCount == LINK_DEVICE_GONE) {
                    std::lock_guard lock(m_mutexHidRead);
                    m_bGonePending = true;
                }
                if (wCount == LINK_DEVICE_GONE || wCount == 0) break;
                nTotal += wCount;
            }
            return static_cast<WORD>(nTotal);
        }
        // A buffer smaller than a report gets its first nMax bytes, and the rest is kept for later
        // calls. With nMax 10 and a 64-byte report, 10 bytes are returned and 54 are kept.
        BYTE abReport[HID_REPORT_DATA_SIZE];
        const WORD wCount = ReadHid(abReport, nWait);
        if (wCount == LINK_DEVICE_GONE || wCount == 0) return wCount;
        const int n = std::min<int>(nMax, wCount);
        std::memcpy(pBuf, abReport, static_cast<size_t>(n));
        std::lock_guard lock(m_mutexHidRead);
        std::memcpy(m_abPending, abReport + n, static_cast<size_t>(wCount - n));
        m_nPendingPos = 0;
        m_nPendingEnd = wCount - n;
        return static_cast<WORD>(n);
    }
    case LINK_MODE_COM:
        // The request is capped at 0xFFFE, so the count can never equal LINK_DEVICE_GONE.
        return static_cast<WORD>(m_serialPort.Read(pBuf, std::min(nMax, 0xFFFE), nTimeoutMs));
    default:
        return 0;
    }
}

bool CDeviceLink::Write(const BYTE* pData, int nLength) {
    switch (m_nLinkMode.load()) {
    case LINK_MODE_HID:
        return WriteHid(pData, nLength);
    case LINK_MODE_COM:
        return m_serialPort.Write(pData, nLength);
    default:
        return false;
    }
}

void CDeviceLink::Close() {
    m_serialPort.Close();
    // The found flag is cleared before the locks are taken, so IsOpen already reports closed while
    // a read may still hold its lock.
    m_bHidFound = 0;
    std::scoped_lock lock(m_mutexHidRead, m_mutexHidWrite);
    m_pHidRead.reset();
    m_pHidWrite.reset();
    m_nPendingPos = m_nPendingEnd = 0;
    m_bGonePending = false;
}
