/*
 * Drives the connected LE units through the shared Bluetooth and capture state.
 * SubscribeGattSensor locates a unit's service, command and data characteristics. BeginCapture
 * builds each slot's channel map, empties the alignment queues and then sends configuration and
 * start words. EndCapture sends stop words. Notifications from the data characteristic are split
 * by capture state: samples go through RouteSamples into AddBleSample, 12/18/24-byte idle packets
 * go to DecodeReport, and expected logger replies go to the sink. A round of samples reaches the
 * sink only when every active channel holds a new value.
 */
#include "bluetooth/BleUnits.h"

#include "acquisition/CaptureState.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"

#include <algorithm>
#include <cmath>

namespace {
bool ValidSlot(int n) {
    return n >= 0 && n < BLE_SLOT_COUNT;
}
// Zero references subtracted from a report's raw value in DecodeReport: the first is used for
// sensor code 54 outside 24-byte reports, the second for codes the sink calls 16-bit, the third
// for all others.
constexpr int ZERO_REF_54 = 3686;
constexpr int ZERO_REF_16BIT = 32768;
constexpr int ZERO_REF_12BIT = 2048;
constexpr int SENSOR_CODE_54 = 54;
} // namespace

QString CBleUnits::NoNotificationsText(const QString& strUnit) {
    return Msg::BleNoNotifications.arg(strUnit);
}

// The unsigned cast prints a negative code as its 32-bit two's complement, e.g. -1 shows as
// FFFFFFFF.
void CBleUnits::ShowError(int nError) const {
    Notifier().ShowMessage(
        Msg::RfcommWriteError.arg(QString::asprintf("%.8X", static_cast<unsigned>(nError))),
        ENotifyIcon::None);
}

bool CBleUnits::ChannelActive(int ch) const {
    return ch >= 0 && ch < CHANNEL_COUNT && m_cap.m_abChannelOn[static_cast<std::size_t>(ch)] != 0;
}

// A null pointer returns -1 at once, so free slots whose client is null can never match.
int CBleUnits::SlotOfClient(const IGattClient* p) const {
    if (!p) return -1;
    for (int i = 0; i < BLE_SLOT_COUNT; ++i)
        if (m_bt.m_aBleSlot[static_cast<std::size_t>(i)].m_pGattClient.get() == p) return i;
    return -1;
}

// Needs a connected client. Only the first service equal to BleServiceUuid is used. The data
// characteristic is subscribed only when reading its descriptors succeeds and returns at least
// one. A failed read of services or characteristics shows the error code and returns false.
bool CBleUnits::SubscribeGattSensor(int nSlot) {
    if (!ValidSlot(nSlot)) return false;
    CBleSensorSlot& slot = m_bt.m_aBleSlot[static_cast<std::size_t>(nSlot)];
    IGattClient* pClient = slot.m_pGattClient.get();
    if (!pClient || !pClient->IsConnected()) return false;
    std::vector<QBluetoothUuid> services;
    if (const int e = pClient->ReadServices(services)) {
        ShowError(e);
        return false;
    }
    // Cleared before the search, so a resubscribe that finds no usable data characteristic ends
    // unsubscribed and triggers the warning below.
    slot.m_bSubscribed = 0;
    for (const QBluetoothUuid& service : services) {
        if (service != BleServiceUuid()) continue;
        std::vector<QBluetoothUuid> chars;
        if (const int e = pClient->ReadCharacteristics(service, chars)) {
            ShowError(e);
            return false;
        }
        slot.m_service = service;
        for (std::size_t i = 0; i < chars.size(); ++i) {
            if (chars[i] == BleCommandCharUuid()) {
                slot.m_commandChar = chars[i];
                // These indices live in the shared state, so each subscribing slot overwrites the
                // previous slot's values.
                m_bt.m_nCommandCharIndex = static_cast<int>(i);
            } else if (chars[i] == BleDataCharUuid()) {
                slot.m_dataChar = chars[i];
                m_bt.m_nDataCharIndex = static_cast<int>(i);
                int nDescriptors = 0;
                if (pClient->ReadDescriptorCount(service, chars[i], nDescriptors) == 0 && nDescriptors > 0 &&
                    pClient->Subscribe(service, chars[i]) == 0) {
                    slot.m_bSubscribed = 1;
                    m_bt.m_bGattSubscribed = 1;
                }
            }
        }
        // Later services with the same UUID are ignored.
        break;
    }
    if (!slot.m_bSubscribed) {
        // Nothing would ever arrive from this unit: say so rather than sit idle.
        Notifier().ShowMessage(NoNotificationsText(slot.ShownName()), ENotifyIcon::Warning);
        return false;
    }
    return true;
}

// No write is attempted unless the slot is connected, has a client and has found its command
// characteristic; otherwise NOT_CONNECTED is returned, and it is shown too when bReportError is
// set.
int CBleUnits::WriteBlePacket(int nSlot, const QByteArray& data, bool bReportError) {
    if (!ValidSlot(nSlot)) return BtError::NOT_CONNECTED;
    CBleSensorSlot& slot = m_bt.m_aBleSlot[static_cast<std::size_t>(nSlot)];
    int e = BtError::NOT_CONNECTED;
    if (slot.m_bConnected && slot.m_pGattClient && !slot.m_commandChar.isNull())
        e = slot.m_pGattClient->WriteCharacteristic(slot.m_service, slot.m_commandChar, data);
    if (e && bReportError) ShowError(e);
    return e;
}

// Little-endian: 0x1234 goes out as the bytes 34 12.
int CBleUnits::WriteBleCommand(int nSlot, WORD nWord) {
    QByteArray data(2, '\0');
    data[0] = static_cast<char>(nWord & 0xFF);
    data[1] = static_cast<char>((nWord >> 8) & 0xFF);
    return WriteBlePacket(nSlot, data);
}

// For each connected slot, the sub-codes of its active channels are placed by their row (0 to 3).
// Rows outside that range are skipped, and a later channel on the same row overwrites an earlier
// one. Unused rows stay 0.
void CBleUnits::SendBleConfigWords() {
    for (int s = 0; s < BLE_SLOT_COUNT; ++s) {
        if (!m_bt.m_aBleSlot[static_cast<std::size_t>(s)].m_bConnected) continue;
        std::array<int, 4> anEntry{};
        bool bUsed = false;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            if (!ChannelActive(ch) || m_bt.m_anBleUnitOfChannel[static_cast<std::size_t>(ch)] != s) continue;
            bUsed = true;
            const int r = m_bt.m_anBleSubChannel[static_cast<std::size_t>(ch)];
            if (r >= 0 && r < 4)
                anEntry[static_cast<std::size_t>(r)] = m_bt.m_anBleSubCode[static_cast<std::size_t>(ch)];
        }
        if (!bUsed) continue;
        // An entry that does not fit its nibble is not sent at all.
        if (const std::optional<WORD> nWord = BleConfigWord(anEntry)) WriteBleCommand(s, *nWord);
    }
}

// The rate code is computed once for all slots. Stopping sends BLE_CMD_STOP to every connected
// slot, whether or not it feeds a channel.
void CBleUnits::SendBleStartWords(bool bStart) {
    const int nRateCode = BleRateCode(m_cap.m_nRateCode, m_sink.OwnDataDialogRunning());
    for (int s = 0; s < BLE_SLOT_COUNT; ++s) {
        const CBleSensorSlot& slot = m_bt.m_aBleSlot[static_cast<std::size_t>(s)];
        if (!slot.m_bConnected) continue;
        if (!bStart) {
            WriteBleCommand(s, BLE_CMD_STOP);
            continue;
        }
        // One bit per row, e.g. rows 0 and 2 give 0b101 = 5.
        unsigned nRows = 0;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            if (!ChannelActive(ch) || m_bt.m_anBleUnitOfChannel[static_cast<std::size_t>(ch)] != s) continue;
            const int r = m_bt.m_anBleSubChannel[static_cast<std::size_t>(ch)];
            if (r >= 0 && r < 9)
                nRows |= 1u << r;
            else
                nRows |= 0x200; // a row outside the table still counts as a user
        }
        // The mask keeps rows 0 to 8. A slot used only through out-of-range rows (nRows 0x200)
        // still gets a start word, with an empty row mask.
        if (nRows) WriteBleCommand(s, BleStartWord(slot.m_nUnitKind, nRows & 0x1FF, nRateCode));
    }
}

// Order: config words, then channel maps, queue reset, limit and counters, then start words last.
// During a log download no words are sent, and the maps take every channel assigned to the slot,
// active or not.
void CBleUnits::BeginCapture() {
    const bool bDownload = m_cap.m_bRemoteLogLoading != 0;
    if (!bDownload) SendBleConfigWords();
    for (int s = 0; s < BLE_SLOT_COUNT; ++s) {
        CBleSensorSlot& slot = m_bt.m_aBleSlot[static_cast<std::size_t>(s)];
        if (!slot.m_bConnected) continue;
        slot.m_anChannelMap = {-1, -1, -1, -1};
        int n = 0;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (m_bt.m_anBleUnitOfChannel[static_cast<std::size_t>(ch)] == s &&
                (ChannelActive(ch) || bDownload))
                slot.m_anChannelMap[static_cast<std::size_t>(n++)] = ch;
    }
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        m_bt.m_anBleQueue[static_cast<std::size_t>(ch)].clear();
        m_bt.m_abBleQueueNew[static_cast<std::size_t>(ch)] = 0;
    }
    // AddBleSample clamps this limit again to 1 through BLE_QUEUE_CAPACITY.
    m_bt.m_nBleQueueLimit = BleQueueLimit(m_cap.m_nRateCode, CBluetoothState::BLE_QUEUE_CAPACITY);
    m_bt.m_nRemLogReceived = 0;
    m_bt.m_nBleRoundsPushed = 0;
    if (!bDownload) SendBleStartWords(true);
}

// Nothing is sent during a log download. Otherwise the stop words go out first and then the config
// words.
void CBleUnits::EndCapture() {
    if (m_cap.m_bRemoteLogLoading) return;
    SendBleStartWords(false);
    SendBleConfigWords();
}

void CBleUnits::OnGattCharacteristicChanged(int nSlot, const QBluetoothUuid& characteristic,
                                            const QByteArray& data) {
    if (!m_cap.m_bBleMode || !ValidSlot(nSlot) || data.isEmpty()) return;
    const CBleSensorSlot& from = m_bt.m_aBleSlot[static_cast<std::size_t>(nSlot)];
    if (!from.m_bConnected) return;
    // Other characteristics (of this service or another) may notify too; they carry no samples.
    if (from.m_dataChar.isNull() || characteristic != from.m_dataChar) return;
    const int n = static_cast<int>(data.size());
    if (m_cap.m_bCapturing) {
        // While capturing every packet carries samples, whatever its length.
        const std::vector<int> words = BleWords(data);
        if (m_cap.m_bRemoteLogLoading) {
            // The max(1, ...) on the divisor prevents division by zero. With 20 words and a
            // divisor of 3 the result is 6, and a packet smaller than the divisor still gives 1.
            m_cap.m_nSamplesPerTick =
                std::max(1, static_cast<int>(words.size()) / std::max(1, m_sink.SpecialDivisor()));
            m_bt.m_nRemLogReceived += static_cast<long long>(words.size());
        }
        RouteSamples(nSlot, words);
        return;
    }
    if (n == 12 || n == 18 || n == 24) {
        DecodeReport(nSlot, data);
        return;
    }
    // A logger reply: only the one asked for, from the unit it was asked of.
    // Other notifications leave the expectation as it is.
    if (m_bt.m_bRemLogReplyExpected && nSlot == m_bt.m_nRemLogSlot && n >= 2 &&
        static_cast<BYTE>(data[0]) == 0xA3 && static_cast<BYTE>(data[1]) == 0xA3) {
        // Cleared before the sink runs, so a repeated reply is ignored unless the flag is set
        // again.
        m_bt.m_bRemLogReplyExpected = 0;
        m_sink.OnRemLogReply(nSlot, data);
    }
}

// Zero codes and errors for disconnected slots are ignored. Only a descriptor-write failure
// changes state.
void CBleUnits::OnGattError(int nSlot, int nError) {
    if (!ValidSlot(nSlot) || nError == 0) return;
    CBleSensorSlot& slot = m_bt.m_aBleSlot[static_cast<std::size_t>(nSlot)];
    if (!slot.m_bConnected) return;
    if (nError == BtError::GATT_DESCRIPTOR_WRITE) slot.m_bSubscribed = 0;
    ShowError(nError);
}

// Called only for 12-, 18- and 24-byte packets. Word 5 is the unit code, and a value in 5000 to
// 5999 marks the report as naming the unit by code.
void CBleUnits::DecodeReport(int nSlot, const QByteArray& data) {
    CBleSensorSlot& slot = m_bt.m_aBleSlot[static_cast<std::size_t>(nSlot)];
    const int n = static_cast<int>(data.size());
    const std::vector<int> w = BleWords(data);
    const int u = w[5];
    const bool bUnitCode = u >= 5000 && u <= 5999;
    slot.m_nUnitKind = BleKindFromReport(n, u, slot.m_nUnitKind);
    // Only a plain unit whose report is not a unit code offers its names for pre-assignment.
    if (!bUnitCode && slot.m_nUnitKind == BLE_KIND_PLAIN) m_sink.PreAssignFromUnit(nSlot);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!ChannelActive(ch) || m_bt.m_anBleUnitOfChannel[static_cast<std::size_t>(ch)] != nSlot) continue;
        const int r = m_bt.m_anBleSubChannel[static_cast<std::size_t>(ch)];
        // Only the four raw values of the report are measurements.
        if (r < 0 || r >= 4 || r >= static_cast<int>(w.size())) continue;
        const int c = m_cap.m_anIdentifiedCode[static_cast<std::size_t>(ch)];
        int nRef = ZERO_REF_12BIT;
        if (c == SENSOR_CODE_54 && n != 24)
            nRef = ZERO_REF_54;
        else if (m_sink.Is16BitCode(c))
            nRef = ZERO_REF_16BIT;
        // For example, a raw 2100 on a channel using the 12-bit reference stores 52.
        m_bt.m_afBleRawZero[static_cast<std::size_t>(ch)] =
            static_cast<float>(w[static_cast<std::size_t>(r)] - nRef);
    }
    // The int cast truncates toward zero: w[4] = 3000 gives 456 - 412.915 = 43.085, stored as 43.
    slot.m_nTemperature = static_cast<int>(w[4] * 0.152 - 412.915);
    slot.m_nUnitCode = u;
    // Only 18-byte reports refresh the extras; other lengths keep the previous values.
    if (n == 18)
        for (int i = 0; i < 3; ++i)
            slot.m_anExtra[static_cast<std::size_t>(i)] = w[static_cast<std::size_t>(6 + i)];
    slot.m_bReportIsUnitCode = bUnitCode ? 1 : 0;
    if (bUnitCode)
        slot.m_anReportValues = {u, 0, 0, 0};
    else
        slot.m_anReportValues = {w[0], w[1], w[2], w[3]};
    // Called last, after the slot holds the whole report.
    m_sink.IdentifyBleUnitSensors(nSlot);
}

void CBleUnits::RouteSamples(int nSlot, const std::vector<int>& words) {
    const CBleSensorSlot& slot = m_bt.m_aBleSlot[static_cast<std::size_t>(nSlot)];
    const auto& map = slot.m_anChannelMap;
    auto add = [&](int nPos, int nValue) {
        if (nPos < 0 || nPos >= 4) return;
        const int ch = map[static_cast<std::size_t>(nPos)];
        if (ch >= 0) AddBleSample(nValue, ch);
    };
    if (slot.m_nUnitKind == BLE_KIND_PHOTOGATES) {
        const bool b0 = map[0] >= 0;
        const bool bBoth = b0 && map[1] >= 0;
        if (!b0) return;
        // When both gates are mapped and the second channel's identified code is lower, nFirst
        // becomes 1. SplitPhotogateWord then decides which positions each word feeds.
        int nFirst = 0;
        if (bBoth && m_cap.m_anIdentifiedCode[static_cast<std::size_t>(map[1])] <
                         m_cap.m_anIdentifiedCode[static_cast<std::size_t>(map[0])])
            nFirst = 1;
        for (int w : words)
            for (const auto& [nPos, nValue] : SplitPhotogateWord(w, bBoth, nFirst))
                add(nPos, nValue);
        return;
    }
    // Every other kind, plain units included: the words go to the unit's own
    // channels in turn (stepping by the view's channel flags instead would
    // hand words to channels of other units, where they were lost).
    int nPos = 0;
    for (int w : words) {
        add(nPos, w);
        for (int i = 1; i <= 4; ++i)
            if (map[static_cast<std::size_t>((nPos + i) & 3)] >= 0) {
                nPos = (nPos + i) & 3;
                break;
            }
    }
}

void CBleUnits::AddBleSample(int nValue, int ch) {
    if (ch < 0 || ch >= CHANNEL_COUNT) return;
    auto& queue = m_bt.m_anBleQueue[static_cast<std::size_t>(ch)];
    const int nLimit = std::clamp(m_bt.m_nBleQueueLimit, 1, CBluetoothState::BLE_QUEUE_CAPACITY);
    // Room is made before the value goes in, so the queue holds up to its
    // limit: a unit's packet of a fifth of a second (the limit's length) then
    // waits whole for the other units' packets. Keeping one value less would
    // drop the first sample of every such packet, and at 1 sample/s (limit 1)
    // keep nothing at all.
    while (static_cast<int>(queue.size()) >= nLimit)
        queue.pop_front();
    queue.push_back(nValue);
    m_bt.m_abBleQueueNew[static_cast<std::size_t>(ch)] = 1;

    // A round is pushed only when every active channel has a new value. One missing value returns
    // early and leaves all queues as they are. With no active channel nothing is ever pushed.
    bool bAny = false;
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        if (!ChannelActive(i)) continue;
        bAny = true;
        if (!m_bt.m_abBleQueueNew[static_cast<std::size_t>(i)]) return;
    }
    if (!bAny) return;
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        if (ChannelActive(i)) m_sink.PushBleSample(i, m_bt.m_anBleQueue[static_cast<std::size_t>(i)].front());
    ++m_bt.m_nBleRoundsPushed;
    // A reading of the own-data dialog: the first aligned values are its row.
    if (m_sink.OwnDataDialogRunning() && m_sink.OwnDataReadingWanted()) {
        std::array<double, CHANNEL_COUNT> adValue{};
        for (int i = 0; i < CHANNEL_COUNT; ++i)
            if (ChannelActive(i))
                adValue[static_cast<std::size_t>(i)] = m_sink.ChannelValueFromVolts(
                    i, m_bt.m_anBleQueue[static_cast<std::size_t>(i)].front() * 5.0 / 4096.0);
        m_sink.TakeOwnDataValues(adValue);
    }
    // Every queue, active or not, loses its front. The new flag stays set while values remain, so
    // a backlog lets the next round go out without waiting.
    for (int i = 0; i < CHANNEL_COUNT; ++i) {
        auto& q = m_bt.m_anBleQueue[static_cast<std::size_t>(i)];
        if (!q.empty()) q.pop_front();
        m_bt.m_abBleQueueNew[static_cast<std::size_t>(i)] = q.empty() ? 0 : 1;
    }
}
