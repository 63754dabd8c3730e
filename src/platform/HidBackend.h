#pragma once
// The HID side of the device link sits behind this small interface so that
// tests can put a fake device in place of hidapi. The real implementation
// uses hidapi's hidraw back end: reports go out as 65 bytes whose first byte
// is the report id 0, and come in as the 64 data bytes of the report.
#include "platform/BasicTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

/// One HID interface found by an enumeration.
struct CHidDeviceInfo {
    std::string strPath;
    WORD wVendorId = 0;
    WORD wProductId = 0;
};

/// One open HID interface.
class IHidDevice {
public:
    virtual ~IHidDevice() = default;
    /// Reads one input report into pBuf, waiting at most nTimeoutMs.
    /// Returns the bytes read, 0 when nothing arrived in time, -1 on an error
    /// (the device is gone).
    virtual int Read(BYTE* pBuf, std::size_t nSize, int nTimeoutMs) = 0;
    /// Writes one output report (report id first). Returns the bytes
    /// written or -1 on an error.
    virtual int Write(const BYTE* pData, std::size_t nSize) = 0;
};

class IHidBackend {
public:
    virtual ~IHidBackend() = default;
    /// Initialises the library; false when HID access is not available.
    virtual bool Init() = 0;
    /// The interfaces that carry the given vendor and product id.
    virtual std::vector<CHidDeviceInfo> Enumerate(WORD wVendorId, WORD wProductId) = 0;
    /// Opens an interface by path; nullptr when it cannot be opened.
    virtual std::unique_ptr<IHidDevice> Open(const std::string& strPath) = 0;
};

/// The process-wide hidapi back end (hid_init once, hid_exit at exit).
IHidBackend& RealHidBackend();
