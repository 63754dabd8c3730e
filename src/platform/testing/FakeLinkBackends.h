#pragma once
// Stand-ins for hidapi, libusb and the serial port list, for tests of the
// device links and of the code that drives them. Everything is in memory and
// scripted by the test; every call is counted so a test can check that
// nothing was left open.
#include "platform/HidBackend.h"
#include "platform/SerialPortEnumerator.h"
#include "platform/UsbBackend.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

/// A HID back end with a list of interfaces. Reports to read are queued per
/// backend; every written report is recorded.
class CFakeHidBackend : public IHidBackend {
public:
    struct CState {
        std::mutex mutex;
        std::deque<std::vector<BYTE>> readQueue; // an empty entry means a read error
        std::vector<std::vector<BYTE>> written;
        int nFailWriteAt = -1; // index of the report whose write fails (-1: none)
        int nOpen = 0;         // opens not yet closed
        int nOpenCalls = 0;
        int nEnumerations = 0;
        std::condition_variable cvQueued;
    };

    class CDevice : public IHidDevice {
    public:
        explicit CDevice(CState& state) : m_state(state) {}
        ~CDevice() override {
            std::lock_guard lock(m_state.mutex);
            --m_state.nOpen;
        }
        int Read(BYTE* pBuf, std::size_t nSize, int nTimeoutMs) override {
            std::unique_lock lock(m_state.mutex);
            // Nothing queued: wait as a device would, so that a reader does not spin.
            if (m_state.readQueue.empty() && nTimeoutMs > 0)
                m_state.cvQueued.wait_for(lock, std::chrono::milliseconds(std::min(nTimeoutMs, 20)));
            if (m_state.readQueue.empty()) return 0;
            std::vector<BYTE> report = std::move(m_state.readQueue.front());
            m_state.readQueue.pop_front();
            if (report.empty()) return -1;
            const std::size_t n = std::min(nSize, report.size());
            std::memcpy(pBuf, report.data(), n);
            return static_cast<int>(n);
        }
        int Write(const BYTE* pData, std::size_t nSize) override {
            std::lock_guard lock(m_state.mutex);
            const int nIndex = static_cast<int>(m_state.written.size());
            m_state.written.emplace_back(pData, pData + nSize);
            if (nIndex == m_state.nFailWriteAt) return -1;
            return static_cast<int>(nSize);
        }

    private:
        CState& m_state;
    };

    bool bInitOk = true;
    std::vector<CHidDeviceInfo> devices;
    std::vector<std::string> unopenable; // paths whose open fails
    CState state;

    bool Init() override { return bInitOk; }
    std::vector<CHidDeviceInfo> Enumerate(WORD wVendorId, WORD wProductId) override {
        {
            std::lock_guard lock(state.mutex);
            ++state.nEnumerations;
        }
        std::vector<CHidDeviceInfo> list;
        for (const auto& d : devices)
            if (d.wVendorId == wVendorId && d.wProductId == wProductId) list.push_back(d);
        return list;
    }
    std::unique_ptr<IHidDevice> Open(const std::string& strPath) override {
        std::lock_guard lock(state.mutex);
        ++state.nOpenCalls;
        if (std::find(unopenable.begin(), unopenable.end(), strPath) != unopenable.end()) return nullptr;
        ++state.nOpen;
        return std::make_unique<CDevice>(state);
    }
    void QueueReport(std::vector<BYTE> report) {
        {
            std::lock_guard lock(state.mutex);
            state.readQueue.push_back(std::move(report));
        }
        state.cvQueued.notify_all();
    }
    int Enumerations() {
        std::lock_guard lock(state.mutex);
        return state.nEnumerations;
    }
    void QueueReadError() { QueueReport({}); }
    int OpenCount() {
        std::lock_guard lock(state.mutex);
        return state.nOpen;
    }
};

/// A fixed serial port list.
class CFakeSerialPortEnumerator : public ISerialPortEnumerator {
public:
    std::vector<CSerialPortEntry> ports;
    std::atomic<int> nListings{0};
    std::vector<CSerialPortEntry> Ports() override {
        ++nListings;
        return ports;
    }
};

/// A libusb stand-in: device counts per product id, and one scripted device.
class CFakeUsbBackend : public IUsbBackend {
public:
    struct CTransferScript {
        EUsbResult eResult = EUsbResult::Ok;
        std::vector<BYTE> data; // bytes handed over by an in transfer
        int nTransferred = -1;  // for out transfers: bytes reported as sent (-1: all)
    };
    struct CState {
        std::mutex mutex;
        std::deque<CTransferScript> reads;  // empty: time-out without bytes
        std::deque<CTransferScript> writes; // empty: success
        std::vector<std::vector<BYTE>> written;
        std::vector<unsigned> readTimeouts;
        int nOpen = 0;
        std::vector<WORD> openedProducts;
        std::condition_variable cvQueued;
    };

    class CDevice : public IUsbDevice {
    public:
        explicit CDevice(CState& state) : m_state(state) {}
        ~CDevice() override {
            std::lock_guard lock(m_state.mutex);
            --m_state.nOpen;
        }
        EUsbResult Transfer(BYTE bEndpoint, BYTE* pData, int nLength, int& nTransferred,
                            unsigned nTimeoutMs) override {
            std::unique_lock lock(m_state.mutex);
            nTransferred = 0;
            if (bEndpoint & 0x80) {
                m_state.readTimeouts.push_back(nTimeoutMs);
                if (m_state.reads.empty())
                    m_state.cvQueued.wait_for(lock, std::chrono::milliseconds(std::min(nTimeoutMs, 20u)));
                if (m_state.reads.empty()) return EUsbResult::Timeout;
                CTransferScript s = std::move(m_state.reads.front());
                m_state.reads.pop_front();
                const int n = std::min<int>(nLength, static_cast<int>(s.data.size()));
                if (n > 0) std::memcpy(pData, s.data.data(), static_cast<size_t>(n));
                nTransferred = n;
                return s.eResult;
            }
            m_state.written.emplace_back(pData, pData + nLength);
            if (m_state.writes.empty()) {
                nTransferred = nLength;
                return EUsbResult::Ok;
            }
            CTransferScript s = std::move(m_state.writes.front());
            m_state.writes.pop_front();
            nTransferred = s.nTransferred < 0 ? nLength : s.nTransferred;
            return s.eResult;
        }

    private:
        CState& m_state;
    };

    bool bInitOk = true;
    std::map<WORD, int> deviceCount; // product id -> attached devices
    bool bOpenFails = false;
    CState state;

    bool Init() override { return bInitOk; }
    std::atomic<int> nDeviceCounts{0};
    int DeviceCount(WORD wVendorId, WORD wProductId) override {
        ++nDeviceCounts;
        if (wVendorId != 0x04D8) return 0;
        auto it = deviceCount.find(wProductId);
        return it == deviceCount.end() ? 0 : it->second;
    }
    std::shared_ptr<IUsbDevice> Open(WORD wVendorId, WORD wProductId) override {
        if (bOpenFails || DeviceCount(wVendorId, wProductId) == 0) return nullptr;
        std::lock_guard lock(state.mutex);
        ++state.nOpen;
        state.openedProducts.push_back(wProductId);
        return std::make_shared<CDevice>(state);
    }
    int OpenCount() {
        std::lock_guard lock(state.mutex);
        return state.nOpen;
    }
    /// Queues the bytes of one in transfer (or, with NoDevice, an unplug).
    void QueueRead(std::vector<BYTE> data, EUsbResult eResult = EUsbResult::Ok) {
        {
            std::lock_guard lock(state.mutex);
            CTransferScript s;
            s.eResult = eResult;
            s.data = std::move(data);
            state.reads.push_back(std::move(s));
        }
        state.cvQueued.notify_all();
    }
};
