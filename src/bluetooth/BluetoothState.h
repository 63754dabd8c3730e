#pragma once
// The Bluetooth side of the view's state: the four LE unit slots, the
// per-channel LE assignment, the sample alignment queues, the serial link's
// receive queue and the remote-logging reply bookkeeping. The view inherits
// it, so the members keep their names; the logic beside it (BleUnits,
// RfcommLink, the selection and logging models) works on it headless.
//
// Everything here is used on the GUI thread only (Bluetooth events arrive
// there); the reader thread sees LE samples only through the ring buffers.
#include "acquisition/ChannelTypes.h"
#include "platform/BasicTypes.h"
#include "platform/Bluetooth.h"

#include <QBluetoothUuid>
#include <QString>

#include <array>
#include <deque>
#include <memory>
#include <vector>

/// The link indicator's colour while the interface or the LE units are
/// reached over Bluetooth (0x00BBGGRR: blue).
constexpr COLORREF LINK_LAMP_BLUETOOTH = 0xC01010;
/// The colour after an LE unit disconnected (red).
constexpr COLORREF LINK_LAMP_BLE_DOWN = 0x1010C0;

constexpr int BLE_SLOT_COUNT = 4;
constexpr int BLE_TABLE_ROWS = 20;
constexpr int BLE_TABLE_ENTRIES = 40;
/// Values of one LE unit's measurement tables.
enum EBleTable : int {
    BLE_TABLE_GROUP = 0,
    BLE_TABLE_ID = 1,
    BLE_TABLE_CODE = 2,
    BLE_TABLE_SPARE1,
    BLE_TABLE_SPARE2
};
constexpr int BLE_TABLE_COUNT = 5;

/// The unit kinds of a slot.
enum EBleUnitKind : int {
    BLE_KIND_UNKNOWN = -1,
    BLE_KIND_PLAIN = 0,
    BLE_KIND_SHORT = 1,
    BLE_KIND_CART = 2,
    BLE_KIND_FORCE_MOTION = 3,
    BLE_KIND_PHOTOGATES = 4,
    BLE_KIND_WEATHER = 5,
    BLE_KIND_MAGNETIC = 8
};

/// What the unit's GATT notifications are taken as, besides samples while capturing.
struct CBleSensorSlot {
    BYTE m_bConnected = 0;
    std::unique_ptr<IGattClient> m_pGattClient;
    /// The unit in this slot (0: free). Slots are found by address, never by name.
    BtAddress m_nAddress = 0;
    int m_nUnitKind = BLE_KIND_UNKNOWN;
    std::array<int, 4> m_anChannelMap{-1, -1, -1, -1};
    int m_nTemperature = 0;
    std::array<std::array<std::array<int, BLE_TABLE_ENTRIES>, BLE_TABLE_ROWS>, BLE_TABLE_COUNT> m_aanTable{};
    std::array<std::array<QString, BLE_TABLE_ENTRIES>, BLE_TABLE_ROWS> m_astrName;
    QString m_strUnitName;
    int m_nUnitCode = 0;
    std::array<int, 3> m_anExtra{};
    /// This unit's own command and data characteristics and its subscription.
    QBluetoothUuid m_service;
    QBluetoothUuid m_commandChar;
    QBluetoothUuid m_dataChar;
    BYTE m_bSubscribed = 0;
    /// Identification: identified once, and the four values last applied.
    BYTE m_bIdentified = 0;
    std::array<int, 4> m_anLastValues{};
    /// The last report (unit code or sub-channel values), for identification.
    std::array<int, 4> m_anReportValues{};
    /// The last report named the unit by its unit code (not by id voltages).
    BYTE m_bReportIsUnitCode = 0;
    /// The selection has been reopened for this unit since it connected.
    BYTE m_bSelectionAsked = 0;

    /// The unit's name as lists and messages show it: its address when it has none.
    QString ShownName() const;
    /// Whether a report of this unit may reopen the selection: once per connection.
    bool TakeSelectionRequest();

    /// Back to a free slot (the client object is kept for the next unit).
    void Reset();
    /// The number of names in a row (up to the first empty one).
    int NameCount(int nRow) const;
};

class CBluetoothState {
public:
    CBluetoothState();
    CBluetoothState(const CBluetoothState&) = delete;
    CBluetoothState& operator=(const CBluetoothState&) = delete;

    /// Resets the four slots (construction).
    void InitBleSlots();

    std::array<CBleSensorSlot, BLE_SLOT_COUNT> m_aBleSlot;

    // --- LE assignment per view channel ---------------------------------------
    /// The slot feeding the channel (-1 none), the row and the entry of its measurement.
    std::array<int, CHANNEL_COUNT> m_anBleUnitOfChannel{-1, -1, -1, -1};
    std::array<int, CHANNEL_COUNT> m_anBleSubChannel{};
    std::array<int, CHANNEL_COUNT> m_anBleSubCode{};
    std::array<float, CHANNEL_COUNT> m_afBleRawZero{};

    // --- Sample alignment -------------------------------------------------------
    /// Room of each alignment queue; the limit never exceeds it.
    static constexpr int BLE_QUEUE_CAPACITY = 200;
    std::array<std::deque<int>, CHANNEL_COUNT> m_anBleQueue;
    std::array<BYTE, CHANNEL_COUNT> m_abBleQueueNew{};
    int m_nBleQueueLimit = 20;
    int BleQueueCount(int ch) const {
        return static_cast<int>(m_anBleQueue[static_cast<std::size_t>(ch)].size());
    }

    // --- Link bookkeeping of the last subscribed unit (each slot keeps its own) --
    int m_nCommandCharIndex = -1;
    int m_nDataCharIndex = -1;
    BYTE m_bGattSubscribed = 0;

    // --- Selection and pairing ---------------------------------------------------
    BYTE m_bBtSelectOpen = 0;
    /// The PIN given to a unit that asks for one while the user connects it
    /// from the selection dialog; other PIN requests are left to the system.
    QString m_strBtPin = QStringLiteral("8062");
    /// The unit the dialog is connecting now (0: none).
    BtAddress m_nBtPinAddress = 0;

    // --- Serial link ---------------------------------------------------------------
    /// Bytes received and not yet parsed, and whether a parse runs.
    std::vector<BYTE> m_abRfcommQueue;
    bool m_bRfcommParsing = false;
    /// A write error has been shown for the current connection.
    BYTE m_bRfcommErrorShown = 0;

    // --- Remote logging --------------------------------------------------------------
    BYTE m_bRemLogReplyExpected = 0;
    /// The slot the reply is expected from.
    int m_nRemLogSlot = -1;
    /// Samples received during a log download (for its end and inactivity time-out).
    long long m_nRemLogReceived = 0;
    long long m_nRemLogLastActivity = 0;
    /// Aligned rounds pushed to the decoder since the capture started.
    long long m_nBleRoundsPushed = 0;
    /// Channels of a multi-channel unit's download (samples per tick divide by it).
    int m_nSpecialDivisor = 1;
};
