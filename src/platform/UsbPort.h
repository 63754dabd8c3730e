#pragma once
// The interface reached through the vendor USB driver (libusb-1.0 here):
// devices 0x04D8/0xFE5F (kind 0) or, when none is attached, 0x04D8/0x01F6
// (kind 1), endpoint 1 in and out. The program keeps one for its life.
//
// The reader thread reads (up to 250 ms a time) while the GUI thread writes,
// reconnects and closes. Each call works on its own reference to the open
// device, so closing never pulls the device from under a transfer; the
// device is released when the last transfer using it has ended.
#include "platform/BasicTypes.h"

#include <atomic>
#include <memory>
#include <mutex>

class IUsbBackend;
class IUsbDevice;

constexpr WORD USB_VENDOR_ID = 0x04D8;
/// Product ids by device kind (index 0 is tried first).
constexpr WORD USB_PRODUCT_ID[2] = {0xFE5F, 0x01F6};
constexpr BYTE USB_ENDPOINT_IN = 0x81;
constexpr BYTE USB_ENDPOINT_OUT = 0x01;
/// What the reader asks for, and how long it waits.
constexpr DWORD USB_READ_SIZE = 128;
constexpr DWORD USB_READ_TIMEOUT_MS = 250;
/// Every sender's write time-out.
constexpr DWORD USB_WRITE_TIMEOUT_MS = 1000;
/// Results of Connect.
constexpr int USB_CONNECTED = 0;
constexpr int USB_NOT_CONNECTED = 4;

class CUSBPort {
public:
    /// pBackend: the USB library to use (libusb when null).
    explicit CUSBPort(IUsbBackend* pBackend = nullptr);
    ~CUSBPort();
    CUSBPort(const CUSBPort&) = delete;
    CUSBPort& operator=(const CUSBPort&) = delete;

    /// Starts the USB library; shows a message when it cannot be used.
    void LoadDriver();
    /// Opens the device's pipes; true when both are open.
    bool OpenPipes();
    /// USB_CONNECTED (0) when the pipes opened, else USB_NOT_CONNECTED (4).
    int Connect();
    /// Closes the pipes, then as Connect.
    int Reconnect();
    /// Reads up to dwLength bytes; dwLength becomes the count received.
    /// Returns 1 when the request was filled, 2 when fewer bytes came before
    /// the time-out, 0 on failure or when nothing came (dwLength 0).
    int Read(BYTE* pBuf, DWORD& dwLength, DWORD dwTimeoutMs);
    /// Writes the data; 1 on success, 0 on failure. A device that is gone
    /// closes both pipes so that the next Connect opens them afresh.
    int Write(const BYTE* pData, DWORD dwLength, DWORD dwTimeoutMs);
    void Close();

    bool PipesOpen() const;

    /// Takes the mark that a transfer found the device gone (since the last call).
    bool TakeDeviceLost() { return m_bDeviceLost.exchange(0) != 0; }

    /// 1 after a failed connect, 0 after a successful one.
    std::atomic<BYTE> m_bNotConnected{1};
    /// 0 for 0x04D8/0xFE5F, 1 for 0x04D8/0x01F6.
    std::atomic<BYTE> m_nDeviceKind{0};
    /// Result of the last device-count query.
    DWORD m_dwDeviceCount = 0;

private:
    std::shared_ptr<IUsbDevice> Device() const;
    void ClosePipes();

    IUsbBackend* m_pBackend;
    bool m_bDriverLoaded = false;
    /// Set when a transfer finds the device gone.
    std::atomic<BYTE> m_bDeviceLost{0};
    mutable std::mutex m_mutex;
    std::shared_ptr<IUsbDevice> m_pDevice; // both pipes: open together, closed together
};
