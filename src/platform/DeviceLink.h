#pragma once
// The device link: the interface reached over USB HID (vendor 0x04D8,
// product 0x003C) or, when no such HID device is present, over its virtual
// COM port. The view keeps one (m_link); the reader thread reads from it and
// the GUI thread writes to it at the same time.
//
// HID reports are 64 data bytes. A write goes out as 65-byte reports whose
// first byte is the report id 0; the data are split into 64-byte pieces and
// a short last piece is filled with 0xFF. The read and write directions use
// two separate opens of the same interface, so neither waits on the other.
#include "platform/BasicTypes.h"
#include "platform/LinkMode.h"
#include "platform/SerialPort.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>

class IHidBackend;
class IHidDevice;
class ISerialPortEnumerator;

constexpr WORD HID_VENDOR_ID = 0x04D8;
constexpr WORD HID_PRODUCT_ID = 0x003C;
/// Data bytes of one HID report, and the report with its id byte in front.
constexpr int HID_REPORT_DATA_SIZE = 64;
constexpr int HID_REPORT_SIZE = 65;
/// A read's result when the device has gone away.
constexpr WORD LINK_DEVICE_GONE = 0xFFFF;
/// How long a read waits for data before it returns 0, in milliseconds.
constexpr int LINK_READ_WAIT_MS = 5;
/// A read's time-out that waits until data arrive or the read is woken (Wake).
constexpr int LINK_WAIT_FOREVER = -1;
/// hidapi's reads cannot be woken: a wait without limit on the HID link is
/// cut into slices this long, so a pause or a stop is seen within one.
constexpr int HID_WAIT_SLICE_MS = 200;

class CDeviceLink {
public:
    // Link modes: which pipe the link opened. The values are the ones the
    // frame code knows as ELinkMode.
    static constexpr int LINK_MODE_NONE = ::LINK_MODE_NONE;
    static constexpr int LINK_MODE_HID = ::LINK_MODE_HID;
    static constexpr int LINK_MODE_COM = ::LINK_MODE_COM;

    /// The back ends default to hidapi and the system's serial port list.
    explicit CDeviceLink(IHidBackend* pHidBackend = nullptr,
                         ISerialPortEnumerator* pPortEnumerator = nullptr);
    ~CDeviceLink();
    CDeviceLink(const CDeviceLink&) = delete;
    CDeviceLink& operator=(const CDeviceLink&) = delete;

    /// Replaces the back ends (tests); only while the link is closed.
    void SetBackends(IHidBackend* pHidBackend, ISerialPortEnumerator* pPortEnumerator);

    /// True at once while the link is open; otherwise searches for the HID
    /// device, then for the COM port, and returns whether one was opened.
    bool Connect();
    /// Looks for a HID interface with these ids and opens it.
    bool FindHidDevice(int nVendorId, int nProductId);
    /// Reads one report's data (up to 64 bytes), waiting at most nTimeoutMs.
    /// Returns the count, 0 when nothing came, LINK_DEVICE_GONE on an error.
    WORD ReadHid(BYTE* pBuf, int nTimeoutMs = LINK_READ_WAIT_MS);
    /// Sends the data as 65-byte reports; false when any report failed.
    bool WriteHid(const BYTE* pData, int nLength);
    /// Reads up to nMax bytes from the open link (0 when none is open),
    /// waiting up to nTimeoutMs for the first (LINK_WAIT_FOREVER: until they
    /// come or Wake() is called). On the HID link it hands over every report
    /// that has arrived, as far as they fit whole.
    WORD Read(BYTE* pBuf, int nMax, int nTimeoutMs = LINK_READ_WAIT_MS);
    /// Ends the wait of a read in progress on the COM port (it returns 0); a
    /// HID read ends at the end of its slice.
    void Wake() { m_serialPort.Wake(); }
    /// Waits the given time without reading, or until Wake() is called (on
    /// either link: the COM port's wake event serves both). The wake ends
    /// only the pause: a caller that pauses reads without waiting afterwards.
    void Pause(std::chrono::microseconds duration) { m_serialPort.Pause(duration); }
    bool Write(const BYTE* pData, int nLength);
    /// Closes the HID interface and the COM port. The link mode stays.
    void Close();

    int LinkMode() const { return m_nLinkMode.load(); }
    /// True while a HID interface or the COM port is open.
    bool IsOpen() const;
    CSerialPort& SerialPort() { return m_serialPort; }

    /// 1 when the HID library could be initialised.
    int m_bHidLibrary = 0;
    /// 1 after a successful HID search, until Close.
    std::atomic<int> m_bHidFound{0};

private:
    IHidBackend* m_pHidBackend;
    // The read and the write side of the HID interface, each behind its own lock.
    std::mutex m_mutexHidRead;
    std::mutex m_mutexHidWrite;
    std::unique_ptr<IHidDevice> m_pHidRead;
    std::unique_ptr<IHidDevice> m_pHidWrite;
    // Data of a report that did not fit the caller's buffer, handed over first next time.
    BYTE m_abPending[HID_REPORT_DATA_SIZE] = {};
    int m_nPendingPos = 0;
    int m_nPendingEnd = 0;
    // The device went away behind reports that were handed over first.
    bool m_bGonePending = false;
    CSerialPort m_serialPort;
    std::atomic<int> m_nLinkMode{LINK_MODE_NONE};
};
