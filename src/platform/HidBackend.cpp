/*
 * Wraps hidapi behind IHidBackend and IHidDevice. RealHidBackend hands out one function-local
 * static back end. Its Enumerate and Open both call Init first, so hid_init has run before any
 * other hidapi call, and a once flag guards it. Open wraps the handle from hid_open_path in a
 * CHidapiDevice, whose Read and Write pass straight through to hidapi.
 */
#include "platform/HidBackend.h"

#include <hidapi/hidapi.h>

#include <mutex>

namespace {

class CHidapiDevice final : public IHidDevice {
public:
    explicit CHidapiDevice(hid_device* pDevice) : m_pDevice(pDevice) {}
    // The device owns the handle, and copying is deleted, so hid_close runs exactly once for each
    // opened device.
    ~CHidapiDevice() override { hid_close(m_pDevice); }
    CHidapiDevice(const CHidapiDevice&) = delete;
    CHidapiDevice& operator=(const CHidapiDevice&) = delete;

    int Read(BYTE* pBuf, std::size_t nSize, int nTimeoutMs) override {
        return hid_read_timeout(m_pDevice, pBuf, nSize, nTimeoutMs);
    }
    int Write(const BYTE* pData, std::size_t nSize) override { return hid_write(m_pDevice, pData, nSize); }

private:
    hid_device* m_pDevice;
};

// hid_init runs once per process; hid_exit when the process ends.
class CHidapiBackend final : public IHidBackend {
public:
    ~CHidapiBackend() override {
        // This runs when the function-local static is destroyed at process exit, and only if
        // hid_init succeeded.
        if (m_bInitialised) hid_exit();
    }

    bool Init() override {
        // A failed hid_init is remembered and never retried: every later Init, Enumerate and Open
        // then fails.
        std::call_once(m_once, [this] { m_bInitialised = hid_init() == 0; });
        return m_bInitialised;
    }

    std::vector<CHidDeviceInfo> Enumerate(WORD wVendorId, WORD wProductId) override {
        std::vector<CHidDeviceInfo> list;
        if (!Init()) return list;
        hid_device_info* pFirst = hid_enumerate(wVendorId, wProductId);
        for (hid_device_info* p = pFirst; p != nullptr; p = p->next) {
            // Entries without a path are skipped, because a device can only be opened again by its
            // path.
            if (p->path == nullptr) continue;
            list.push_back({p->path, p->vendor_id, p->product_id});
        }
        // The path is copied into a std::string before the list is freed, so the returned entries
        // do not point into freed memory.
        hid_free_enumeration(pFirst);
        return list;
    }

    std::unique_ptr<IHidDevice> Open(const std::string& strPath) override {
        if (!Init()) return nullptr;
        hid_device* pDevice = hid_open_path(strPath.c_str());
        if (pDevice == nullptr) return nullptr;
        return std::make_unique<CHidapiDevice>(pDevice);
    }

private:
    std::once_flag m_once;
    bool m_bInitialised = false;
};

} // namespace

IHidBackend& RealHidBackend() {
    static CHidapiBackend backend;
    return backend;
}
