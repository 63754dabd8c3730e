/*
 * Moves bytes from the Bluetooth serial link into the frame parser, and runs the paired-device
 * dialog's connect logic. QueueAndParseRfcommBytes appends each data event to a bounded queue in
 * CBluetoothState. Unless a parse is already running, it drains that queue into the parser's
 * receive record one piece at a time. CBt2SelectModel is opened on a radio and a client and lists
 * the paired devices whose names pass IsInterfaceDeviceName. Connect goes through ConnectSelected,
 * and every outcome lands in OnRfCommConnect, which closes with OK, refuses an unsecured link, or
 * retries up to MAX_RETRIES. Each change of text is announced through m_fnChanged.
 */
#include "bluetooth/RfcommLink.h"

#include "acquisition/FrameParser.h"
#include "bluetooth/BleProtocol.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"

#include <algorithm>
#include <cstring>

std::size_t QueueAndParseRfcommBytes(CBluetoothState& bt, CFrameParser& parser, const BYTE* pData,
                                     std::size_t nLength) {
    // Null or empty input queues nothing and reports nothing dropped.
    if (!pData || nLength == 0) return 0;
    // The min keeps the subtraction from wrapping. For example, with a limit of 262144 and 262000
    // bytes queued, room is 144, so a 200-byte event keeps 144 bytes and returns 56.
    const std::size_t nRoom = RFCOMM_QUEUE_LIMIT - std::min(RFCOMM_QUEUE_LIMIT, bt.m_abRfcommQueue.size());
    const std::size_t nTake = std::min(nRoom, nLength);
    bt.m_abRfcommQueue.insert(bt.m_abRfcommQueue.end(), pData, pData + nTake);
    // A parse that is running (a nested event loop delivered these bytes)
    // takes them after the ones it has.
    if (bt.m_bRfcommParsing) return nLength - nTake;
    // The flag is set before parsing, so a nested call made during ParseReceivedBytes only
    // appends. The loop runs until the queue is empty, so it also parses those appended bytes.
    bt.m_bRfcommParsing = true;
    while (!bt.m_abRfcommQueue.empty()) {
        CRxBuffer& rx = parser.RxBuffer();
        const std::size_t n = std::min(bt.m_abRfcommQueue.size(), CRxBuffer::DATA_SIZE);
        std::memcpy(rx.m_abData.data(), bt.m_abRfcommQueue.data(), n);
        rx.m_nEnd = static_cast<int>(n);
        rx.m_nReadPos = 0;
        // The piece is erased before parsing, so bytes queued by a nested call land after the rest
        // of this queue and order is kept.
        bt.m_abRfcommQueue.erase(bt.m_abRfcommQueue.begin(),
                                 bt.m_abRfcommQueue.begin() + static_cast<long>(n));
        parser.ParseReceivedBytes();
    }
    bt.m_bRfcommParsing = false;
    // Reports the bytes dropped even when this call did the parsing.
    return nLength - nTake;
}

QString CBt2SelectModel::NotSecureText(const QString& strName) {
    return Msg::RfcommNotAuthenticated
        .arg(strName);
}

// Resets the retry, connecting and switch state. When already connected, the status names
// m_strSelectedName from the earlier connect.
void CBt2SelectModel::Open(IBluetoothRadio* pRadio, IRfcommClient* pClient, bool bConnected) {
    m_pRadio = pRadio;
    m_pClient = pClient;
    m_bConnected = bConnected;
    m_bSwitch = false;
    m_nRetry = 0;
    m_nConnecting = 0;
    m_bButtonsEnabled = true;
    m_strConnectText = bConnected ? UiText::Disconnect : UiText::Connect;
    m_strStatus = bConnected ? UiText::ConnectedToDevice.arg(m_strSelectedName)
                             : UiText::NotConnect;
    m_anAddress.clear();
    m_astrName.clear();
    std::vector<BtAddress> paired;
    // A nonzero result from PairedDevices leaves the list empty. Names failing
    // IsInterfaceDeviceName are skipped, so list rows index m_anAddress and m_astrName alike. At
    // most MAX_DEVICES are listed.
    if (m_pRadio && m_pRadio->PairedDevices(paired) == 0) {
        for (BtAddress n : paired) {
            if (static_cast<int>(m_anAddress.size()) >= MAX_DEVICES) break;
            const QString strName = m_pRadio->RemoteName(n);
            if (!IsInterfaceDeviceName(strName)) continue;
            m_anAddress.push_back(n);
            m_astrName.push_back(strName);
        }
    }
    Changed();
}

void CBt2SelectModel::OnConnectButton(int nSelection) {
    // While connected, the same button disconnects. The texts change only when OnRfCommDisconnect
    // is called.
    if (m_bConnected) {
        if (m_pClient) m_pClient->Disconnect();
        return;
    }
    // A row of -1 (nothing chosen) or past the list is ignored.
    if (nSelection < 0 || nSelection >= static_cast<int>(m_anAddress.size())) return;
    m_nSelected = nSelection;
    m_strSelectedName = m_astrName[static_cast<std::size_t>(nSelection)];
    m_nRetry = 0;
    // The buttons stay disabled until OnRfCommConnect succeeds or gives up.
    m_bButtonsEnabled = false;
    m_strStatus = UiText::ConnectingToDevice.arg(m_strSelectedName);
    Changed();
    ConnectSelected();
}

void CBt2SelectModel::ConnectSelected() {
    // The device is the one picked in the list, by its address: two devices
    // of the same name are told apart.
    if (!m_pClient || m_nSelected < 0 || m_nSelected >= static_cast<int>(m_anAddress.size())) {
        // A missing client or a bad selection goes through the error path. Since NO_RADIO is
        // neither 0 nor LINK_NOT_SECURE, it is retried, failing the same way, until the failure
        // message shows.
        OnRfCommConnect(BtError::NO_RADIO);
        return;
    }
    m_nConnecting = m_anAddress[static_cast<std::size_t>(m_nSelected)];
    m_pClient->SetRemoteAddress(m_nConnecting);
    m_pClient->SetSecurity(true, true);
    m_pClient->SetTimeout(CONNECT_TIMEOUT_MS);
    // A nonzero return is a failure handled at once. Zero means the outcome must be reported
    // through OnRfCommConnect later.
    if (const int e = m_pClient->Connect()) OnRfCommConnect(e);
}

void CBt2SelectModel::OnRfCommConnect(int nError) {
    if (nError == 0) {
        m_nConnecting = 0;
        m_bConnected = true;
        m_bButtonsEnabled = true;
        m_strConnectText = UiText::Disconnect;
        m_strStatus = UiText::ConnectedToDevice.arg(m_strSelectedName);
        Changed();
        if (m_fnClose) m_fnClose(true);
        return;
    }
    if (nError == BtError::LINK_NOT_SECURE) {
        // The device answered but the link is not authenticated and
        // encrypted: trying again gives the same link. Refused, with why.
        m_nConnecting = 0;
        Notifier().ShowMessage(NotSecureText(m_strSelectedName), ENotifyIcon::Warning);
        m_strStatus = UiText::ConnectFailed;
        m_bButtonsEnabled = true;
        m_nRetry = 0;
        Changed();
        return;
    }
    // With MAX_RETRIES 3, errors one to three reconnect and the fourth ends with the message, so
    // the attempts total four.
    ++m_nRetry;
    if (m_nRetry <= MAX_RETRIES) {
        m_strStatus = UiText::ConnectRetrying.arg(m_nRetry);
        Changed();
        ConnectSelected();
        return;
    }
    m_nConnecting = 0;
    // The error code is shown as eight hex digits.
    Notifier().ShowMessage(
        Msg::RfcommWriteError.arg(QString::asprintf("%.8X", static_cast<unsigned>(nError))),
        ENotifyIcon::None);
    m_strStatus = UiText::ConnectFailed;
    m_bButtonsEnabled = true;
    m_nRetry = 0;
    Changed();
}

// Does not close the dialog; it only restores the Connect texts and the buttons.
void CBt2SelectModel::OnRfCommDisconnect() {
    m_bConnected = false;
    m_bButtonsEnabled = true;
    m_strConnectText = UiText::Connect;
    m_strStatus = UiText::NotConnect;
    Changed();
}

void CBt2SelectModel::OnBluetooth40() {
    // The dialog closes with OK, and m_bSwitch lets the caller tell a switch to LE from a connect.
    m_bSwitch = true;
    if (m_fnClose) m_fnClose(true);
}

void CBt2SelectModel::OnCloseButton() {
    m_nConnecting = 0;
    if (m_fnClose) m_fnClose(false);
}
