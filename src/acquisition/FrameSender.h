#pragma once
// Sends the device frames over the link in use. The links themselves belong
// to the view; the sender only sees them through IFrameLinks:
//  - the Bluetooth serial link when m_bRfcommLink is set,
//  - else the device link (HID or COM port) when m_bLinkOpen is set and the
//    frame may use it (the identify request and the sensor-table upload never
//    do),
//  - else the vendor USB port with a 1000 ms time-out.
// A failed device-link write leaves its text in m_strLinkError; a failed
// Bluetooth serial write is shown with the kit's error code; a failed vendor
// USB write is not reported. Runs on the GUI thread, except the identify
// request that ends an identity reply, which the parser sends from its own
// thread (it never touches m_strLinkError).
#include "acquisition/Frame.h"

#include <QString>

#include <cstddef>

class CCaptureState;

class IFrameLinks {
public:
    virtual ~IFrameLinks() = default;
    /// Bluetooth serial link; returns 0 on success, else the kit's error code.
    virtual int WriteRfcomm(const BYTE* pData, std::size_t nLength) = 0;
    /// The device link (HID or virtual COM port); returns whether it succeeded.
    virtual bool WriteDeviceLink(const BYTE* pData, std::size_t nLength) = 0;
    /// The vendor USB port; returns 1 on success, 0 on failure.
    virtual int WriteUsbPort(const BYTE* pData, std::size_t nLength, unsigned nTimeoutMs) = 0;
    /// Bluetooth LE mode: the units' own start or stop words instead of frames.
    virtual void SendBleCommand(bool /*bStart*/) {}
    /// A Bluetooth serial write failed with the kit's error code: shows "Error: 0x..." .
    virtual void OnRfcommWriteError(int nError);
};

/// Which pipe a frame went to.
enum class EFrameRoute { None, Rfcomm, DeviceLink, UsbPort, Ble };

class CFrameSender {
public:
    static constexpr unsigned USB_WRITE_TIMEOUT_MS = 1000;

    CFrameSender(CCaptureState& state, IFrameLinks* pLinks) : m_state(state), m_pLinks(pLinks) {}
    void SetLinks(IFrameLinks* pLinks) { m_pLinks = pLinks; }

    /// The set-up frame from the given parameters (nothing in BLE mode, nothing
    /// when all channels are unused). Returns whether a frame went out.
    bool SendSetupFrame(const CSetupFrameParams& params);
    /// The set-up frame from the capture state.
    bool SendSetupFrame();
    void SendStartCommand();
    void SendStopCommand();
    void SendIdentifyRequest();
    void SendQueryStatus();
    void SendLoggerReset();
    void StartUvfUpload(int nTableVersion, int nRecordCount);
    void SendUvfChunk(BYTE nChunkIndex, const BYTE* pData, std::size_t nData);

    /// Writes one frame over the link chosen by the rules above. strLinkError
    /// is stored when a device-link write fails (empty: nothing stored).
    /// Returns the route taken.
    EFrameRoute Send(const std::vector<BYTE>& frame, bool bMayUseDeviceLink, const QString& strLinkError);

private:
    CCaptureState& m_state;
    IFrameLinks* m_pLinks;
};
