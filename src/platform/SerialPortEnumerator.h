#pragma once
// The list of serial ports the system offers, behind a small interface so
// that tests can give the COM search a fixed list. The real list comes from
// QSerialPortInfo (udev / sysfs on Linux).
#include "platform/BasicTypes.h"

#include <string>
#include <vector>

struct CSerialPortEntry {
    /// The device node, for example /dev/ttyACM0; may be empty.
    std::string strPortName;
    /// False when the port does not report USB vendor and product ids.
    bool bHasIds = false;
    WORD wVendorId = 0;
    WORD wProductId = 0;
};

class ISerialPortEnumerator {
public:
    virtual ~ISerialPortEnumerator() = default;
    /// The ports present now, in the system's order.
    virtual std::vector<CSerialPortEntry> Ports() = 0;
};

/// The system's serial ports through QSerialPortInfo.
ISerialPortEnumerator& RealSerialPortEnumerator();
