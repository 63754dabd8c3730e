#pragma once
// The vendor-USB side of the interface behind a small interface of our own,
// so that tests can put a fake in place of libusb. The device has one
// endpoint pair: 0x81 in and 0x01 out.
#include "platform/BasicTypes.h"

#include <memory>

enum class EUsbResult {
    Ok,
    /// The time ran out; the transferred count says what got through before.
    Timeout,
    /// The device is gone (unplugged).
    NoDevice,
    Error,
};

/// One opened device with its interface claimed.
class IUsbDevice {
public:
    virtual ~IUsbDevice() = default;
    /// One transfer on the endpoint (bit 7 set: in). nTransferred receives
    /// the bytes moved, also when the result is a time-out.
    virtual EUsbResult Transfer(BYTE bEndpoint, BYTE* pData, int nLength, int& nTransferred,
                                unsigned nTimeoutMs) = 0;
};

class IUsbBackend {
public:
    virtual ~IUsbBackend() = default;
    /// Initialises the library; false when it cannot be used.
    virtual bool Init() = 0;
    /// Number of attached devices with these ids.
    virtual int DeviceCount(WORD wVendorId, WORD wProductId) = 0;
    /// Opens the first device with these ids and claims its interface 0.
    virtual std::shared_ptr<IUsbDevice> Open(WORD wVendorId, WORD wProductId) = 0;
};

/// The process-wide libusb-1.0 back end.
IUsbBackend& RealUsbBackend();
