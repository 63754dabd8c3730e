#pragma once
// The interface's virtual COM port: found by its USB vendor and product id
// (or named by the environment variable NOVERASCOPE_SERIAL_PORT), opened raw
// at 115200 baud, 8 data bits, no parity, one stop bit, no flow control, DTR
// and RTS off.
//
// Reads come from the reader thread and writes from the GUI thread at the
// same time: the port is a plain non-blocking descriptor, so the two never
// wait on each other. A read waits in poll() for at most the given time, or
// without limit (SERIAL_WAIT_FOREVER) until bytes arrive, the port goes away
// or another thread calls Wake(). Close() wakes a waiting read and waits until
// it has finished, so the descriptor is never closed under a caller.
#include "platform/BasicTypes.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>

class ISerialPortEnumerator;

/// USB ids of the interface's virtual COM port.
constexpr WORD SERIAL_VENDOR_ID = 0x04D8;
constexpr WORD SERIAL_PRODUCT_ID_A = 0x00DF;
constexpr WORD SERIAL_PRODUCT_ID_B = 0x000A;
/// Bytes one read asks for when the caller names no maximum.
constexpr int SERIAL_READ_SIZE = 256;
/// Default wait of a read for the first byte, in milliseconds.
constexpr int SERIAL_READ_WAIT_MS = 5;
/// Longest wait of a write for room in the port's output queue.
constexpr int SERIAL_WRITE_TIMEOUT_MS = 1000;
/// A read's time-out that waits until bytes arrive or the read is woken.
constexpr int SERIAL_WAIT_FOREVER = -1;
/// A read's result when the port has gone away.
constexpr int SERIAL_DEVICE_GONE = 0xFFFF;
/// Names one serial device to use in place of the search.
inline constexpr const char* SERIAL_PORT_ENV = "NOVERASCOPE_SERIAL_PORT";

class CSerialPort {
public:
    /// pEnumerator: the port list to search (the system's when null).
    explicit CSerialPort(ISerialPortEnumerator* pEnumerator = nullptr);
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    void SetEnumerator(ISerialPortEnumerator* pEnumerator);

    /// Finds the port and opens it; returns the connected flag.
    bool Open();
    /// Finds the port name: NOVERASCOPE_SERIAL_PORT when set, else the last
    /// listed port with one of the interface's USB ids.
    bool FindPort();
    /// Opens and configures the named device; on any failure the port stays closed.
    bool OpenPort(const std::string& strPortName);
    /// Reads up to nMax bytes (at most 65535), waiting up to nTimeoutMs for
    /// the first (SERIAL_WAIT_FOREVER: until they come or Wake() is called).
    /// Returns the count (0 when nothing came) or SERIAL_DEVICE_GONE when the
    /// port has vanished.
    int Read(BYTE* pBuf, int nMax = SERIAL_READ_SIZE, int nTimeoutMs = SERIAL_READ_WAIT_MS);
    /// Ends the wait of a read in progress (it returns 0), or of the next one.
    void Wake();
    /// Waits the given time without reading, or until Wake() is called (or
    /// was, since the last wait took it). The wake ends only the pause: a
    /// caller that pauses reads without waiting afterwards.
    void Pause(std::chrono::microseconds duration);
    /// Writes the whole buffer; false when any of it could not be written.
    bool Write(const BYTE* pData, int nCount);
    void Close();

    bool IsConnected() const { return m_bConnected.load(); }
    std::string PortName() const;

    /// Result of the last configuration call (0 success, else errno).
    int m_nLastResult = 0;
    /// Bytes written by the last write.
    std::atomic<DWORD> m_dwBytesWritten{0};

private:
    bool Configure(int fd);

    ISerialPortEnumerator* m_pEnumerator;
    /// Event that ends a read's wait; a closing port refuses to start a new wait.
    int m_hWake = -1;
    std::atomic<bool> m_bClosing{false};
    std::atomic<int> m_hPort{-1};
    std::atomic<bool> m_bConnected{false};
    mutable std::mutex m_mutexName;
    std::string m_strPortName;
    // Held by a read and by a write while they use the descriptor; Close takes both.
    std::mutex m_mutexRead;
    std::mutex m_mutexWrite;
};
