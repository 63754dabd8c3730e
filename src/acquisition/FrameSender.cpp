/*
 * Each Send method builds one frame with a Build helper and hands it to Send, which writes it to
 * exactly one pipe and returns the route taken. In BLE mode no frames go out for the set-up, start
 * and stop requests: start and stop use the units' own command instead, and the set-up frame is
 * skipped.
 */
#include "acquisition/FrameSender.h"

#include "acquisition/CaptureState.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"

void IFrameLinks::OnRfcommWriteError(int nError) {
    // The cast to unsigned prints negative codes in two's complement, so -1 shows as FFFFFFFF.
    Notifier().ShowMessage(Msg::RfcommWriteError.arg(QString::asprintf("%.8X", static_cast<unsigned>(nError))),
                           ENotifyIcon::None);
}

EFrameRoute CFrameSender::Send(const std::vector<BYTE>& frame, bool bMayUseDeviceLink,
                               const QString& strLinkError) {
    // With no links or an empty frame nothing is written and the route is None.
    if (!m_pLinks || frame.empty()) return EFrameRoute::None;
    // The Bluetooth serial link wins even when bMayUseDeviceLink is false, so the identify request
    // and upload frames also use it.
    if (m_state.m_bRfcommLink) {
        const int nError = m_pLinks->WriteRfcomm(frame.data(), frame.size());
        if (nError != 0) m_pLinks->OnRfcommWriteError(nError);
        return EFrameRoute::Rfcomm;
    }
    if (bMayUseDeviceLink && m_state.m_bLinkOpen) {
        // An empty strLinkError stores nothing, so the identify request sent from the parser's
        // thread never writes m_strLinkError.
        if (!m_pLinks->WriteDeviceLink(frame.data(), frame.size()) && !strLinkError.isEmpty())
            m_state.m_strLinkError = strLinkError;
        return EFrameRoute::DeviceLink;
    }
    // The result of WriteUsbPort is ignored, so a failed write here leaves no trace.
    m_pLinks->WriteUsbPort(frame.data(), frame.size(), USB_WRITE_TIMEOUT_MS);
    return EFrameRoute::UsbPort;
}

bool CFrameSender::SendSetupFrame(const CSetupFrameParams& params) {
    if (m_state.m_bBleMode) return false;
    const std::vector<BYTE> frame = BuildSetupFrame(params);
    if (frame.empty()) return false;
    Send(frame, true, Msg::LinkErrorSetup);
    return true;
}

bool CFrameSender::SendSetupFrame() {
    return SendSetupFrame(SetupParamsFromState(m_state));
}

void CFrameSender::SendStartCommand() {
    if (m_state.m_bBleMode) {
        if (m_pLinks) m_pLinks->SendBleCommand(true);
        return;
    }
    Send(BuildStartFrame(), true, Msg::LinkErrorStart);
}

void CFrameSender::SendStopCommand() {
    if (m_state.m_bBleMode) {
        if (m_pLinks) m_pLinks->SendBleCommand(false);
        return;
    }
    Send(BuildStopFrame(), true, Msg::LinkErrorStop);
}

// Passing false keeps this frame off the device link: without Bluetooth serial it goes to the
// vendor USB port.
void CFrameSender::SendIdentifyRequest() {
    Send(BuildIdentifyFrame(), false, QString());
}

void CFrameSender::SendQueryStatus() {
    Send(BuildQueryStatusFrame(), true, Msg::LinkErrorQueryStatus);
}

void CFrameSender::SendLoggerReset() {
    Send(BuildLoggerResetFrame(), true, Msg::LinkErrorLoggerReset);
}

void CFrameSender::StartUvfUpload(int nTableVersion, int nRecordCount) {
    Send(BuildUvfBeginFrame(nTableVersion, nRecordCount), false, QString());
}

void CFrameSender::SendUvfChunk(BYTE nChunkIndex, const BYTE* pData, std::size_t nData) {
    Send(BuildUvfChunkFrame(nChunkIndex, pData, nData), false, QString());
}
