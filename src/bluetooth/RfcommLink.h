#pragma once
// The Bluetooth serial link: the received bytes' way to the frame parser, and
// the paired-device dialog's logic (list, connect with retries, disconnect).
#include "bluetooth/BluetoothState.h"
#include "resources/StringTable.h"

#include <QString>

#include <functional>
#include <vector>

class CFrameParser;

/// Queues the bytes of one data event and parses the queue unless a parse
/// already runs (which then takes them too), in pieces that fit the receive
/// record. Pending bytes are bounded by RFCOMM_QUEUE_LIMIT; returns the
/// number of bytes dropped because the queue was full.
std::size_t QueueAndParseRfcommBytes(CBluetoothState& bt, CFrameParser& parser, const BYTE* pData,
                                     std::size_t nLength);
constexpr std::size_t RFCOMM_QUEUE_LIMIT = 4 * 65536;

/// The logic of the paired-device dialog. The view keeps one; the dialog
/// widget shows its texts and forwards its buttons.
class CBt2SelectModel {
public:
    static constexpr int MAX_DEVICES = 1000;
    static constexpr int MAX_RETRIES = 3;
    static constexpr int CONNECT_TIMEOUT_MS = 10000;

    /// Opens on the radio and client (either may be null: nothing listed).
    void Open(IBluetoothRadio* pRadio, IRfcommClient* pClient, bool bConnected);
    void OnConnectButton(int nSelection);
    void OnBluetooth40();
    void OnCloseButton();
    void OnRfCommConnect(int nError);
    void OnRfCommDisconnect();
    /// Shown when a link comes up without the authentication and encryption asked for.
    static QString NotSecureText(const QString& strName);

    const std::vector<QString>& Names() const { return m_astrName; }
    const std::vector<BtAddress>& Addresses() const { return m_anAddress; }
    QString m_strStatus;
    QString m_strConnectText = UiText::Connect;
    bool m_bButtonsEnabled = true;
    bool m_bConnected = false;
    bool m_bSwitch = false;
    QString m_strSelectedName;
    int m_nSelected = -1;
    int m_nRetry = 0;
    /// The unit being connected (for the PIN): set while a connect runs.
    BtAddress m_nConnecting = 0;

    /// Closes the dialog: true for OK.
    std::function<void(bool bOk)> m_fnClose;
    /// The texts changed.
    std::function<void()> m_fnChanged;

private:
    void ConnectSelected();
    void Changed() {
        if (m_fnChanged) m_fnChanged();
    }
    IBluetoothRadio* m_pRadio = nullptr;
    IRfcommClient* m_pClient = nullptr;
    std::vector<BtAddress> m_anAddress;
    std::vector<QString> m_astrName;
};
