/*
 * Implements the LE units' wire formats as plain functions, together with the const tables that
 * the selection dialogs read. Command words are built from per-row config nibbles, row flag bits
 * and a rate code. Notifications are split into little-endian 16-bit words and, for photogates,
 * into one sample per bit. The rate and time tables are indexed by the list positions the dialogs
 * use, and g_anBleDurationCount limits the time list for each rate. The remote-logging helpers
 * build the setup and info packets and decode the 14-byte reply.
 */
#include "bluetooth/BleProtocol.h"

#include "acquisition/RateTables.h"
#include "bluetooth/BluetoothState.h"

#include <QRegularExpression>

#include <algorithm>

// Each identity is built once, on the first call, as a function-local static and returned by
// reference, so the reference stays valid for the program's life.
const QBluetoothUuid& BleServiceUuid() {
    static const QBluetoothUuid uuid(QStringLiteral("{A5EBF74E-5DF6-403F-95B4-022777B4C694}"));
    return uuid;
}
const QBluetoothUuid& BleCommandCharUuid() {
    static const QBluetoothUuid uuid(QStringLiteral("{0A26718E-67A9-4A0A-ADF0-0F5B4E0255EB}"));
    return uuid;
}
const QBluetoothUuid& BleDataCharUuid() {
    static const QBluetoothUuid uuid(QStringLiteral("{EE2510B7-4F9C-431D-8452-C7A654C4D9B4}"));
    return uuid;
}

// While the own-data dialog is in use the code is 0 whatever the rate. The listed rates map to
// fixed codes that do not rise with the rate (250 gives 13, 500 gives 12). Any rate not listed, 50
// among them, falls to the default code 2.
int BleRateCode(int nRate, bool bOwnDataDialog) {
    if (bOwnDataDialog) return 0;
    switch (nRate) {
    case 1:
        return 0;
    case 10:
        return 1;
    case 100:
        return 3;
    case 250:
        return 13;
    case 500:
        return 12;
    case 1000:
        return 4;
    case 4000:
        return 5;
    case 8000:
        return 6;
    case 10000:
        return 7;
    case 16000:
        return 8;
    default:
        return 2;
    }
}

int BleQueueLimit(int nRate, int nCapacity) {
    // A fifth of a second of samples (the units send about five packets a
    // second), one at 1 sample/s, never more than the queue holds.
    int n = 1;
    // The listed rates give a fifth of the rate, except 1 sample/s, which gives 1 instead of 0.
    switch (nRate) {
    case 1:
        n = 1;
        break;
    case 10:
        n = 2;
        break;
    case 50:
        n = 10;
        break;
    case 100:
        n = 20;
        break;
    case 250:
        n = 50;
        break;
    case 500:
        n = 100;
        break;
    case 1000:
        n = 200;
        break;
    // Other rates use the same fifth, with integer division: 4000 gives 800 and 16000 gives 3200.
    default:
        n = nRate / 5;
        break;
    }
    // The upper bound is at least 1, so std::clamp never gets an upper bound below its lower one.
    // With a capacity of 500, rate 4000 gives 500, and a capacity of 0 gives 1.
    return std::clamp(n, 1, std::max(1, nCapacity));
}

// Entry r goes into bits 4r to 4r+3, so the entries {1, 2, 0, 3} give 0x3021.
std::optional<WORD> BleConfigWord(const std::array<int, 4>& anEntry) {
    unsigned nWord = 0;
    for (int r = 0; r < 4; ++r) {
        const int e = anEntry[static_cast<std::size_t>(r)];
        // A negative entry is refused too, so a word is returned only when all four entries fit
        // their nibbles.
        if (e < 0 || e > 15) return std::nullopt;
        nWord |= static_cast<unsigned>(e) << (4 * r);
    }
    return static_cast<WORD>(nWord);
}

WORD BleStartWord(int nUnitKind, unsigned nRowsUsed, int nRateCode) {
    unsigned nBits = 0;
    switch (nUnitKind) {
    // These kinds flag each of rows 0 to 3 that they use in bits 8 to 11.
    case BLE_KIND_PLAIN:
    case BLE_KIND_CART:
    case BLE_KIND_FORCE_MOTION:
    case BLE_KIND_PHOTOGATES:
    case BLE_KIND_WEATHER:
    case BLE_KIND_MAGNETIC:
        for (int r = 0; r < 4; ++r)
            if (nRowsUsed & (1u << r)) nBits |= 1u << (8 + r);
        // The force-and-motion unit also has rows 4 to 8. Row 4 goes to bit 12, next to the bits
        // of rows 0 to 3, and rows 5 to 8 go to bits 4 to 7.
        if (nUnitKind == BLE_KIND_FORCE_MOTION) {
            static constexpr int anBit[5] = {12, 4, 5, 6, 7};
            for (int r = 4; r < 9; ++r)
                if (nRowsUsed & (1u << r)) nBits |= 1u << anBit[r - 4];
        }
        break;
    case BLE_KIND_SHORT:
        // The short unit has a single flag, bit 8, set when any row is used. Unknown kinds get no
        // row bits.
        if (nRowsUsed) nBits |= 1u << 8;
        break;
    default:
        break;
    }
    // The word is the start flag plus the row bits plus the rate code's low byte. A plain unit
    // using rows 0 and 2 at rate code 3 gives 0x8000 + 0x0100 + 0x0400 + 3 = 0x8503. The codes
    // BleRateCode returns are below 16, so they stay clear of bits 4 to 7, which force-and-motion
    // rows 5 to 8 use.
    return static_cast<WORD>(BLE_CMD_START_FLAG + nBits + static_cast<unsigned>(nRateCode & 0xFF));
}

int BleKindFromReport(int nLength, int nUnitCode, int nKind) {
    // Any code from 5000 to 5999 counts as a unit code. A unit code that is not handled below
    // keeps the kind held before.
    const bool bUnit = nUnitCode >= 5000 && nUnitCode <= 5999;
    // A 24-byte report picks out only the cart and the force-and-motion unit. A code outside the
    // unit range makes the unit plain.
    if (nLength == 24) {
        if (nUnitCode == BLE_UNIT_CART) return BLE_KIND_CART;
        if (nUnitCode == BLE_UNIT_FORCE_MOTION) return BLE_KIND_FORCE_MOTION;
        return bUnit ? nKind : BLE_KIND_PLAIN;
    }
    // Other lengths recognise the cart, photogates, weather and magnetic codes. In this branch the
    // force-and-motion code falls to the unit-range case and keeps the previous kind.
    switch (nUnitCode) {
    case BLE_UNIT_CART:
        return BLE_KIND_CART;
    case BLE_UNIT_PHOTOGATES:
        return BLE_KIND_PHOTOGATES;
    case BLE_UNIT_WEATHER:
        return BLE_KIND_WEATHER;
    case BLE_UNIT_MAGNETIC:
        return BLE_KIND_MAGNETIC;
    default:
        break;
    }
    if (bUnit) return nKind;
    // Without a unit code, a 12-byte report means the short unit and any other length means the
    // plain one.
    return nLength == 12 ? BLE_KIND_SHORT : BLE_KIND_PLAIN;
}

std::vector<int> BleWords(const QByteArray& data) {
    std::vector<int> words;
    words.reserve(static_cast<std::size_t>(data.size() / 2));
    // Each word needs both bytes of its pair, so 5 bytes give two words. The bytes 01 02 give
    // 0x0201. Each byte is cast to BYTE first, so a byte above 0x7F is not sign-extended from
    // char.
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        words.push_back(static_cast<BYTE>(data[i]) | (static_cast<BYTE>(data[i + 1]) << 8));
    return words;
}

// Always returns 16 pairs, starting with bit 15.
std::vector<std::pair<int, int>> SplitPhotogateWord(int nWord, bool bBoth, int nFirst) {
    std::vector<std::pair<int, int>> out;
    out.reserve(16);
    // nSecond is 1 when nFirst is 0, and 0 for any other nFirst.
    const int nSecond = nFirst == 0 ? 1 : 0;
    for (int bit = 15; bit >= 0; --bit) {
        // A set bit becomes the full value 4095 and a clear bit becomes 0. With one photogate, the
        // word 0x8001 gives (0, 4095), then fourteen (0, 0) pairs, then (0, 4095).
        const int nValue = ((nWord >> bit) & 1) ? 4095 : 0;
        // With two photogates the odd bits go to nFirst and the even bits to the other position,
        // so the two photogates' samples alternate.
        const int nPos = !bBoth ? 0 : ((bit & 1) ? nFirst : nSecond);
        out.emplace_back(nPos, nValue);
    }
    return out;
}

// The rates offered, indexed by rate position. BleRateEntryText and the rate/time model read the
// same positions.
const std::array<int, BLE_RATE_COUNT> g_anBleRateTable = {1,    10,   50,   100,   250,  500,
                                                          1000, 4000, 8000, 10000, 16000};
// For each rate position, how many leading entries of the duration table may be chosen: 15 (up to
// 3600 s) for 1 to 50 samples/s, 11 (up to 600 s) for 100 to 500, and 4 (up to 10 s) from 1000 up.
const std::array<int, BLE_RATE_COUNT> g_anBleDurationCount = {15, 15, 15, 11, 11, 11, 4, 4, 4, 4, 4};
// Durations in seconds, indexed by time position.
const std::array<int, BLE_DURATION_COUNT> g_anBleDurationTable = {1,   2,   5,   10,  30,   60,   120, 180,
                                                                  240, 300, 600, 900, 1200, 1800, 3600};
// The number shown for each duration: seconds for the first five positions and minutes from
// position 5 on, so 60 s shows as 1 and 3600 s shows as 60.
const std::array<int, BLE_DURATION_COUNT> g_anBleDurationShown = {1, 2, 5,  10, 30, 1,  2, 3,
                                                                  4, 5, 10, 15, 20, 30, 60};

// Position 0 (rate 1) is the only one with the singular unit, as in "1 sample/s" against "10
// samples/s". A position out of range gives an empty string.
QString BleRateEntryText(int n) {
    if (n < 0 || n >= BLE_RATE_COUNT) return QString();
    return QStringLiteral("%1 %2")
        .arg(g_anBleRateTable[static_cast<std::size_t>(n)])
        .arg(n == 0 ? QStringLiteral("sample/s") : QStringLiteral("samples/s"));
}

// Positions below 5 are shown in seconds and the rest in minutes: position 4 gives "30 s" and
// position 5 gives "1 min". A position out of range gives an empty string.
QString BleTimeEntryText(int n) {
    if (n < 0 || n >= BLE_DURATION_COUNT) return QString();
    return QStringLiteral("%1 %2")
        .arg(g_anBleDurationShown[static_cast<std::size_t>(n)])
        .arg(n < 5 ? QStringLiteral("s") : QStringLiteral("min"));
}

// The pattern is compiled once and anchored at both ends, so "AB12" matches while "ab12" and
// "AB123" do not.
bool IsInterfaceDeviceName(const QString& strName) {
    static const QRegularExpression re(QStringLiteral("^[A-Z][A-Z][0-9][0-9]$"));
    return re.match(strName).hasMatch();
}

// The check compares the address's printed text, so it depends on the format that BtAddressText
// produces.
bool IsLeUnitAddress(BtAddress nAddress) {
    return BtAddressText(nAddress).startsWith(BLE_ADDRESS_PREFIX);
}

// The packet is 14 bytes, all zero apart from these. Offset 1 holds the command byte 0xA2, offsets
// 2 and 3 the rate position, offsets 4 and 5 the seconds (each low byte first), and offset 10 the
// channel byte. For example, 300 seconds become the bytes 0x2C, 0x01, and any bits above the low
// 16 are dropped.
QByteArray BuildRemLogSetupPacket(int nRatePosition, int nSeconds, int nChannelByte) {
    QByteArray p(14, '\0');
    p[1] = static_cast<char>(0xA2);
    p[2] = static_cast<char>(nRatePosition & 0xFF);
    p[3] = static_cast<char>((nRatePosition >> 8) & 0xFF);
    p[4] = static_cast<char>(nSeconds & 0xFF);
    p[5] = static_cast<char>((nSeconds >> 8) & 0xFF);
    p[10] = static_cast<char>(nChannelByte & 0xFF);
    return p;
}

QByteArray RemLogInfoRequest() {
    // The length is passed explicitly because the data begins with a zero byte, which would
    // otherwise end the C string at once and give an empty array.
    return QByteArray("\x00\xA3", 2);
}

bool RemLogWithinLimit(int nRate, int nSeconds, int nChannels) {
    // The product is taken in long long so large inputs cannot overflow int. At 100 samples/s for
    // 60 s, 2 channels make 12000, which is within 15000, while 3 channels make 18000, which is
    // not.
    return static_cast<long long>(nRate) * nSeconds * nChannels <= REMLOG_SAMPLE_LIMIT;
}

std::optional<CRemLogInfo> DecodeRemLogInfo(const QByteArray& data) {
    // Checking the size first keeps the word reads below in range, since 14 bytes give 7 words.
    if (data.size() < REMLOG_REPLY_SIZE) return std::nullopt;
    const std::vector<int> w = BleWords(data);
    // Word 0 must read 0xA3A3, which means the reply starts with the bytes A3 A3.
    if (w[0] != 0xA3A3) return std::nullopt;
    CRemLogInfo info;
    // The words are unsigned 16-bit values, so these fields never come out negative.
    info.nRatePosition = w[1];
    info.nSeconds = w[2];
    info.nSamples = w[3];
    // The four measure bytes sit at offsets 10 to 13, after the three words.
    for (int i = 0; i < 4; ++i)
        info.anMeasure[static_cast<std::size_t>(i)] = static_cast<BYTE>(data[10 + i]);
    // Only a rate position from 0 to 3 is accepted, so the position can index REMLOG_RATES and the
    // rate text.
    if (info.nRatePosition < 0 || info.nRatePosition >= REMLOG_RATE_POSITIONS) return std::nullopt;
    return info;
}

QString RemLogRateText(int nRatePosition) {
    if (nRatePosition < 0 || nRatePosition >= REMLOG_RATE_POSITIONS) return QString();
    // The position goes through g_anRateDeviceCode to RateText. A position outside 0 to 3 gives an
    // empty string.
    return RateText(g_anRateDeviceCode[static_cast<std::size_t>(nRatePosition)]);
}

QString RemLogTimeText(int nSeconds) {
    // A duration that FindDurationIndex does not find gives an empty string.
    const std::optional<int> n = FindDurationIndex(nSeconds);
    return n ? TimeText(*n) : QString();
}
