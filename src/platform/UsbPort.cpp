/*
 * Wraps a USB backend so that a device with one of two product ids can be opened, read and written
 * from different threads. LoadDriver must succeed first, or OpenPipes refuses. OpenPipes probes
 * the product ids in order, records the count and the kind it found, and stores the opened device
 * under m_mutex. Read and Write each take their own copy of that pointer through Device(), so
 * ClosePipes can drop the stored one while a transfer keeps the device alive. A transfer that
 * reports NoDevice sets the lost mark and closes the pipes, so the next Connect opens them afresh.
 */
#include "platform/UsbPort.h"

#include "platform/Notifier.h"
#include "platform/UsbBackend.h"
#include "resources/StringTable.h"

#include <climits>
#include <vector>

// A null backend falls back to the one RealUsbBackend returns, so a test can pass a fake while the
// program passes nothing.
CUSBPort::CUSBPort(IUsbBackend* pBackend) : m_pBackend(pBackend != nullptr ? pBackend : &RealUsbBackend()) {}

CUSBPort::~CUSBPort() {
    Close();
}

void CUSBPort::LoadDriver() {
    // Until Init succeeds, OpenPipes returns false at once.
    m_bDriverLoaded = m_pBackend->Init();
    if (!m_bDriverLoaded) Notifier().ShowMessage(Msg::CannotLoadUsbDriver, ENotifyIcon::None);
}

std::shared_ptr<IUsbDevice> CUSBPort::Device() const {
    // The copy is made under the lock, so a concurrent ClosePipes cannot swap the pointer halfway
    // through the copy.
    std::lock_guard lock(m_mutex);
    return m_pDevice;
}

bool CUSBPort::PipesOpen() const {
    return Device() != nullptr;
}

void CUSBPort::ClosePipes() {
    std::shared_ptr<IUsbDevice> pOld;
    {
        std::lock_guard lock(m_mutex);
        // The swap happens under the lock, but pOld is released after the lock ends, so a device
        // is never released while m_mutex is held.
        pOld.swap(m_pDevice);
    }
    // pOld is released here, or by the last transfer still using it.
}

bool CUSBPort::OpenPipes() {
    if (!m_bDriverLoaded) return false;
    int nKind = -1;
    // Index 0 is tried first, then index 1, stopping at the first that has devices; e.g. counts 0
    // then 2 give nKind 1 and m_dwDeviceCount 2. A negative count is stored as 0.
    for (int k = 0; k < 2 && nKind < 0; ++k) {
        const int nCount = m_pBackend->DeviceCount(USB_VENDOR_ID, USB_PRODUCT_ID[k]);
        m_dwDeviceCount = nCount > 0 ? static_cast<DWORD>(nCount) : 0;
        if (nCount > 0) nKind = k;
    }
    if (nKind < 0) {
        // Nothing attached: drop the pipes of a device that was unplugged.
        ClosePipes();
        return false;
    }
    // An already open device is kept, and m_nDeviceKind changes only when a new device is opened.
    if (PipesOpen()) return true;
    m_nDeviceKind = static_cast<BYTE>(nKind);
    std::shared_ptr<IUsbDevice> pDevice = m_pBackend->Open(USB_VENDOR_ID, USB_PRODUCT_ID[nKind]);
    if (!pDevice) return false;
    std::lock_guard lock(m_mutex);
    m_pDevice = std::move(pDevice);
    return true;
}

int CUSBPort::Connect() {
    const bool bOpen = OpenPipes();
    m_bNotConnected = bOpen ? 0 : 1;
    return bOpen ? USB_CONNECTED : USB_NOT_CONNECTED;
}

int CUSBPort::Reconnect() {
    ClosePipes();
    return Connect();
}

int CUSBPort::Read(BYTE* pBuf, DWORD& dwLength, DWORD dwTimeoutMs) {
    const DWORD dwWanted = dwLength;
    dwLength = 0;
    const std::shared_ptr<IUsbDevice> pDevice = Device();
    // The backend takes an int length, so a request over INT_MAX fails with dwLength 0.
    if (!pDevice || pBuf == nullptr || dwWanted == 0 || dwWanted > INT_MAX) return 0;
    int nGot = 0;
    const EUsbResult eResult =
        pDevice->Transfer(USB_ENDPOINT_IN, pBuf, static_cast<int>(dwWanted), nGot, dwTimeoutMs);
    if (eResult == EUsbResult::NoDevice) {
        m_bDeviceLost = 1;
        ClosePipes();
        return 0;
    }
    // Bytes that arrived before a time-out are handed over too.
    if (nGot < 0) nGot = 0;
    // Clamps the backend's count to 0..dwWanted, so dwLength never claims more than the buffer
    // holds.
    if (static_cast<DWORD>(nGot) > dwWanted) nGot = static_cast<int>(dwWanted);
    if (eResult != EUsbResult::Ok && eResult != EUsbResult::Timeout) return 0;
    // A time-out with no bytes is a failure. An Ok result with zero bytes leaves dwLength 0 and
    // returns 2.
    if (nGot == 0 && eResult != EUsbResult::Ok) return 0;
    dwLength = static_cast<DWORD>(nGot);
    // E.g. asking for 128 and getting 64 before the time-out returns 2; getting all 128 returns 1.
    return dwLength < dwWanted ? 2 : 1;
}

int CUSBPort::Write(const BYTE* pData, DWORD dwLength, DWORD dwTimeoutMs) {
    const std::shared_ptr<IUsbDevice> pDevice = Device();
    if (!pDevice || (pData == nullptr && dwLength > 0) || dwLength > INT_MAX) return 0;
    // libusb does not write from a const buffer.
    std::vector<BYTE> data(pData, pData + dwLength);
    int nSent = 0;
    const EUsbResult eResult =
        pDevice->Transfer(USB_ENDPOINT_OUT, data.data(), static_cast<int>(dwLength), nSent, dwTimeoutMs);
    if (eResult == EUsbResult::NoDevice) {
        m_bDeviceLost = 1;
        ClosePipes();
        return 0;
    }
    // A short write, where nSent is below dwLength, counts as a failure.
    return eResult == EUsbResult::Ok && static_cast<DWORD>(nSent) == dwLength ? 1 : 0;
}

void CUSBPort::Close() {
    ClosePipes();
}
