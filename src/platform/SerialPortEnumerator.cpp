/*
 * Supplies the system's serial ports to the port search. Each QSerialPortInfo becomes a plain
 * CSerialPortEntry, so the search needs no Qt types and tests can hand it a fixed list.
 */
#include "platform/SerialPortEnumerator.h"

#include <QSerialPortInfo>

namespace {

class CQtSerialPortEnumerator final : public ISerialPortEnumerator {
public:
    std::vector<CSerialPortEntry> Ports() override {
        std::vector<CSerialPortEntry> list;
        const auto ports = QSerialPortInfo::availablePorts();
        for (const QSerialPortInfo& info : ports) {
            CSerialPortEntry entry;
            entry.strPortName = info.systemLocation().toStdString();
            entry.bHasIds = info.hasVendorIdentifier() && info.hasProductIdentifier();
            entry.wVendorId = info.vendorIdentifier();
            entry.wProductId = info.productIdentifier();
            list.push_back(std::move(entry));
        }
        return list;
    }
};

} // namespace

ISerialPortEnumerator& RealSerialPortEnumerator() {
    // One enumerator serves the whole program and is built on first use.
    static CQtSerialPortEnumerator enumerator;
    return enumerator;
}
