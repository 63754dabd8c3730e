#pragma once
// The LE units' wire formats and the tables around them, as pure functions:
// GATT identities, command words, report and packet decoding, the rate and
// time lists of the selection dialogs, the serial link's device-name filter,
// and the remote-logging packets.
#include "platform/BasicTypes.h"
#include "platform/Bluetooth.h"

#include <QBluetoothUuid>
#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// --- GATT identities and command words ----------------------------------------
const QBluetoothUuid& BleServiceUuid();
const QBluetoothUuid& BleCommandCharUuid();
const QBluetoothUuid& BleDataCharUuid();

constexpr WORD BLE_CMD_STOP = 0x0000;
constexpr WORD BLE_CMD_FETCH_LOG = 0xA3A3;
constexpr WORD BLE_CMD_START_FLAG = 0x8000;
/// LE unit addresses that the selection lists (their printed text begins with it).
inline const QString BLE_ADDRESS_PREFIX = QStringLiteral("0E7C");
constexpr int BLE_MAX_FOUND = 100;
constexpr int BLE_SCAN_SECONDS = 10;

/// Unit codes of the multi-channel units.
constexpr int BLE_UNIT_CART = 5000;
constexpr int BLE_UNIT_PHOTOGATES = 5001;
constexpr int BLE_UNIT_FORCE_MOTION = 5003;
constexpr int BLE_UNIT_WEATHER = 5005;
constexpr int BLE_UNIT_MAGNETIC = 5008;

/// The low byte of the start word for a rate (0 while hand-entered data is read).
int BleRateCode(int nRate, bool bOwnDataDialog);
/// The alignment queue length for a rate: every rate gets one, from 1 at
/// 1 sample/s, bounded by the queue's room.
int BleQueueLimit(int nRate, int nCapacity);
/// BLE_CMD_CONFIG from the entries of rows 0 to 3 (0 where no channel uses
/// the row). An entry above 15 would spill into the next row's nibble: the
/// word is refused (nothing).
std::optional<WORD> BleConfigWord(const std::array<int, 4>& anEntry);
/// BLE_CMD_START for a unit kind, the rows its active channels use (bit r
/// for row r, rows 0 to 8) and the rate code.
WORD BleStartWord(int nUnitKind, unsigned nRowsUsed, int nRateCode);

/// The unit kind after an identification report of nLength bytes (12, 18 or
/// 24) with unit code nUnitCode; nKind is the kind before.
int BleKindFromReport(int nLength, int nUnitCode, int nKind);
/// The 16-bit words of a notification, low byte first (an odd last byte is dropped).
std::vector<int> BleWords(const QByteArray& data);

/// The samples of one two-photogate word: (map position, value) in order.
/// With one photogate every bit from bit 15 down goes to position 0; with
/// two, bits 15, 13 .. 1 go to nFirst and bits 14, 12 .. 0 to the other.
std::vector<std::pair<int, int>> SplitPhotogateWord(int nWord, bool bBoth, int nFirst);

// --- Rate and time lists of the LE units ------------------------------------------
constexpr int BLE_RATE_COUNT = 11;
constexpr int BLE_DURATION_COUNT = 15;
extern const std::array<int, BLE_RATE_COUNT> g_anBleRateTable;
extern const std::array<int, BLE_RATE_COUNT> g_anBleDurationCount;
extern const std::array<int, BLE_DURATION_COUNT> g_anBleDurationTable;
extern const std::array<int, BLE_DURATION_COUNT> g_anBleDurationShown;
QString BleRateEntryText(int nPosition);
QString BleTimeEntryText(int nPosition);

// --- Serial link ------------------------------------------------------------------
/// The paired devices listed for the serial link: two capital letters and two digits.
bool IsInterfaceDeviceName(const QString& strName);
/// An LE unit's address is listed when its text begins with BLE_ADDRESS_PREFIX.
bool IsLeUnitAddress(BtAddress nAddress);

// --- Remote logging ---------------------------------------------------------------
constexpr int REMLOG_SAMPLE_LIMIT = 15000;
constexpr int REMLOG_REPLY_SIZE = 14;
constexpr int REMLOG_RATE_POSITIONS = 4;
/// The rates the logger takes, by rate position.
constexpr std::array<int, REMLOG_RATE_POSITIONS> REMLOG_RATES = {1, 10, 50, 100};
constexpr int REMLOG_TIME_COUNT = 17;
constexpr int REMLOG_TIME_DEFAULT = 12;

QByteArray BuildRemLogSetupPacket(int nRatePosition, int nSeconds, int nChannelByte);
QByteArray RemLogInfoRequest();
/// Whether rate x seconds x channels stays within the logger's store.
bool RemLogWithinLimit(int nRate, int nSeconds, int nChannels);

struct CRemLogInfo {
    int nRatePosition = 0;
    int nSeconds = 0;
    int nSamples = 0;
    std::array<int, 4> anMeasure{};
};
/// Decodes an information reply. Replies shorter than 14 bytes, without the
/// A3 A3 mark or with a rate position outside 0 to 3 are refused.
std::optional<CRemLogInfo> DecodeRemLogInfo(const QByteArray& data);
/// The rate text of a rate position 0 to 3 ("1 Samples/s" ...).
QString RemLogRateText(int nRatePosition);
/// The capture-time text of a number of seconds (empty when it is none of the list's).
QString RemLogTimeText(int nSeconds);
