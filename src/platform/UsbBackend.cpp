/*
 * Puts libusb-1.0 behind the IUsbBackend and IUsbDevice interfaces. RealUsbBackend hands out one
 * process-wide CLibusbBackend, whose library context is created on first use by Init; DeviceCount
 * and Open call Init themselves. Open walks the device list and takes the first matching device it
 * can open and claim interface 0 on. It also records whether endpoints 0x81 and 0x01 are interrupt
 * endpoints. The returned CLibusbDevice picks interrupt or bulk transfer per call from that
 * record, and it releases the interface and closes the handle when the last shared owner lets go.
 */
#include "platform/UsbBackend.h"

#include <libusb-1.0/libusb.h>

#include <mutex>

namespace {

// Only success, time-out and a vanished device are told apart; every other libusb code becomes
// Error.
EUsbResult ToResult(int nError) {
    switch (nError) {
    case LIBUSB_SUCCESS:
        return EUsbResult::Ok;
    case LIBUSB_ERROR_TIMEOUT:
        return EUsbResult::Timeout;
    case LIBUSB_ERROR_NO_DEVICE:
        return EUsbResult::NoDevice;
    default:
        return EUsbResult::Error;
    }
}

// A device whose descriptor cannot be read counts as not matching, so it is neither counted nor
// opened.
bool Matches(libusb_device* pDevice, WORD wVendorId, WORD wProductId) {
    libusb_device_descriptor desc{};
    if (libusb_get_device_descriptor(pDevice, &desc) != 0) return false;
    return desc.idVendor == wVendorId && desc.idProduct == wProductId;
}

class CLibusbDevice final : public IUsbDevice {
public:
    CLibusbDevice(libusb_device_handle* pHandle, bool bInterruptIn, bool bInterruptOut)
        : m_pHandle(pHandle), m_bInterruptIn(bInterruptIn), m_bInterruptOut(bInterruptOut) {}
    ~CLibusbDevice() override {
        libusb_release_interface(m_pHandle, 0);
        libusb_close(m_pHandle);
    }
    CLibusbDevice(const CLibusbDevice&) = delete;
    CLibusbDevice& operator=(const CLibusbDevice&) = delete;

    EUsbResult Transfer(BYTE bEndpoint, BYTE* pData, int nLength, int& nTransferred,
                        unsigned nTimeoutMs) override {
        nTransferred = 0;
        // Bit 7 of the endpoint address is the direction: 0x81 has it set and takes
        // m_bInterruptIn, while 0x01 takes m_bInterruptOut. A flag left false sends the transfer
        // as bulk.
        const bool bInterrupt = (bEndpoint & 0x80) ? m_bInterruptIn : m_bInterruptOut;
        const int r =
            bInterrupt
                ? libusb_interrupt_transfer(m_pHandle, bEndpoint, pData, nLength, &nTransferred, nTimeoutMs)
                : libusb_bulk_transfer(m_pHandle, bEndpoint, pData, nLength, &nTransferred, nTimeoutMs);
        return ToResult(r);
    }

private:
    libusb_device_handle* m_pHandle;
    bool m_bInterruptIn;
    bool m_bInterruptOut;
};

class CLibusbBackend final : public IUsbBackend {
public:
    ~CLibusbBackend() override {
        if (m_pContext != nullptr) libusb_exit(m_pContext);
    }

    bool Init() override {
        // call_once makes the first Init the only attempt: when libusb_init fails, m_pContext
        // stays null and every later Init returns false without trying again.
        std::call_once(m_once, [this] {
            if (libusb_init(&m_pContext) != 0) m_pContext = nullptr;
        });
        return m_pContext != nullptr;
    }

    int DeviceCount(WORD wVendorId, WORD wProductId) override {
        if (!Init()) return 0;
        libusb_device** ppList = nullptr;
        // On failure nCount is a negative libusb error, so the loop does not run and the result is
        // 0.
        const ssize_t nCount = libusb_get_device_list(m_pContext, &ppList);
        int nFound = 0;
        for (ssize_t i = 0; i < nCount; ++i)
            if (Matches(ppList[i], wVendorId, wProductId)) ++nFound;
        if (ppList != nullptr) libusb_free_device_list(ppList, 1);
        return nFound;
    }

    std::shared_ptr<IUsbDevice> Open(WORD wVendorId, WORD wProductId) override {
        if (!Init()) return nullptr;
        libusb_device** ppList = nullptr;
        const ssize_t nCount = libusb_get_device_list(m_pContext, &ppList);
        std::shared_ptr<IUsbDevice> pResult;
        for (ssize_t i = 0; i < nCount && !pResult; ++i) {
            if (!Matches(ppList[i], wVendorId, wProductId)) continue;
            libusb_device_handle* pHandle = nullptr;
            if (libusb_open(ppList[i], &pHandle) != 0) continue;
            libusb_set_auto_detach_kernel_driver(pHandle, 1);
            // A matching device that refuses the claim is closed, and the search goes on with the
            // next match.
            if (libusb_claim_interface(pHandle, 0) != 0) {
                libusb_close(pHandle);
                continue;
            }
            bool bInterruptIn = false, bInterruptOut = false;
            EndpointTypes(ppList[i], bInterruptIn, bInterruptOut);
            pResult = std::make_shared<CLibusbDevice>(pHandle, bInterruptIn, bInterruptOut);
        }
        // The 1 unreferences the listed devices; an opened handle holds its own reference to its
        // device.
        if (ppList != nullptr) libusb_free_device_list(ppList, 1);
        return pResult;
    }

private:
    // Whether endpoint 1 in and out of interface 0 are interrupt endpoints
    // (otherwise bulk).
    static void EndpointTypes(libusb_device* pDevice, bool& bInterruptIn, bool& bInterruptOut) {
        libusb_config_descriptor* pConfig = nullptr;
        // When the active configuration cannot be read, both flags stay false and every transfer
        // goes as bulk.
        if (libusb_get_active_config_descriptor(pDevice, &pConfig) != 0 || pConfig == nullptr) return;
        if (pConfig->bNumInterfaces > 0 && pConfig->interface[0].num_altsetting > 0) {
            const libusb_interface_descriptor& alt = pConfig->interface[0].altsetting[0];
            for (int i = 0; i < alt.bNumEndpoints; ++i) {
                const libusb_endpoint_descriptor& ep = alt.endpoint[i];
                const bool bInterrupt =
                    (ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) == LIBUSB_TRANSFER_TYPE_INTERRUPT;
                if (ep.bEndpointAddress == 0x81) bInterruptIn = bInterrupt;
                if (ep.bEndpointAddress == 0x01) bInterruptOut = bInterrupt;
            }
        }
        libusb_free_config_descriptor(pConfig);
    }

    std::once_flag m_once;
    libusb_context* m_pContext = nullptr;
};

} // namespace

IUsbBackend& RealUsbBackend() {
    // Created on the first call and destroyed at program exit, when its destructor calls
    // libusb_exit if a context was made.
    static CLibusbBackend backend;
    return backend;
}
