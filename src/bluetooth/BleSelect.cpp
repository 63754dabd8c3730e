/*
 * CBt4SelectModel backs the LE unit selection dialog. It keeps the list of units found by a scan,
 * and it connects a chosen unit into a free slot of the shared Bluetooth state m_bt through that
 * slot's GATT client. It also maps the connected units' measurements, each a (slot, row, entry),
 * to channels in m_aAssign. Open must come first: it stores the radio, lists the units already
 * connected and starts a scan; results then arrive through OnDeviceFound and
 * OnDiscoveringCompleted, and a connect ends in OnGattConnect. CBt4RateTimeModel keeps a rate
 * position and a time position in the LE tables, and the times offered are limited by the rate.
 */
#include "bluetooth/BleSelect.h"

#include "bluetooth/BleProtocol.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"

#include <algorithm>

namespace {
// The error code is printed as eight upper-case hex digits, so error 5 reads 00000005.
QString ErrorText(int e) {
    return Msg::RfcommWriteError.arg(QString::asprintf("%.8X", static_cast<unsigned>(e)));
}
} // namespace

int CBt4SelectModel::SlotOfAddress(BtAddress n) const {
    // A free slot has address 0, so looking up 0 would match a free slot. It is answered with -1
    // instead.
    if (n == 0) return -1;
    for (int s = 0; s < BLE_SLOT_COUNT; ++s)
        if (m_bt.m_aBleSlot[static_cast<std::size_t>(s)].m_nAddress == n) return s;
    return -1;
}

// An address that is not in the found list gives an empty name.
QString CBt4SelectModel::FoundName(BtAddress n) const {
    for (const CFound& f : m_aFound)
        if (f.nAddress == n) return f.strName;
    return QString();
}

void CBt4SelectModel::Open(IBluetoothRadio* pRadio) {
    m_pRadio = pRadio;
    m_bSwitch = false;
    // Every slot may pre-assign its measurements once after each Open.
    m_abPreAssignPending.fill(true);
    m_aFound.clear();
    // Connected units are listed first, with their known names, so the erase in OnRefresh keeps
    // them on the list.
    for (const CBleSensorSlot& slot : m_bt.m_aBleSlot)
        if (slot.m_bConnected) m_aFound.push_back({slot.m_nAddress, slot.m_strUnitName});
    OnRefresh();
}

void CBt4SelectModel::OnRefresh() {
    // The list starts again after the units already connected.
    m_aFound.erase(std::remove_if(m_aFound.begin(), m_aFound.end(),
                                  [this](const CFound& f) { return SlotOfAddress(f.nAddress) < 0; }),
                   m_aFound.end());
    // Without a radio the scan fails with the no-radio code, the same way a start that fails does.
    const int e = m_pRadio ? m_pRadio->StartLeDiscovery(BLE_SCAN_SECONDS) : BtError::NO_RADIO;
    if (e) {
        Notifier().ShowMessage(Msg::BleScanFailed
                                   .arg(QString::asprintf("%.8X", static_cast<unsigned>(e))),
                               ENotifyIcon::None);
        // After a failure, Refresh stays usable for another try and the status text is left
        // unchanged.
        m_bRefreshEnabled = true;
        Changed();
        return;
    }
    // Refresh stays disabled until OnDiscoveringCompleted reports the end of the scan.
    m_strStatus = UiText::Scanning;
    m_bRefreshEnabled = false;
    Changed();
}

void CBt4SelectModel::OnDeviceFound(BtAddress n) {
    // Addresses whose text does not start with BLE_ADDRESS_PREFIX are ignored.
    if (!IsLeUnitAddress(n)) return;
    const QString strName = m_pRadio ? m_pRadio->RemoteName(n) : QString();
    // A unit seen again is listed once; a name it gives later (its scan
    // response) is taken, also by the slot that holds it.
    for (CFound& f : m_aFound)
        if (f.nAddress == n) {
            // An empty or unchanged name leaves the entry as it is, so a repeated sighting causes
            // no Changed().
            if (strName.isEmpty() || strName == f.strName) return;
            f.strName = strName;
            if (const int s = SlotOfAddress(n); s >= 0)
                m_bt.m_aBleSlot[static_cast<std::size_t>(s)].m_strUnitName = strName;
            Changed();
            return;
        }
    // New units beyond 100 entries are dropped, but units already listed still take name updates
    // above.
    if (static_cast<int>(m_aFound.size()) >= BLE_MAX_FOUND) return;
    m_aFound.push_back({n, strName});
    Changed();
}

void CBt4SelectModel::OnDiscoveringCompleted() {
    m_strStatus = UiText::ScanComplete;
    m_bRefreshEnabled = true;
    Changed();
}

// Lines come in the order that AddressOfLine reads them. The found list comes first, each marked
// connected when a slot holds its address, followed by each connected slot that is missing from
// the found list.
std::vector<QString> CBt4SelectModel::DeviceLines() const {
    std::vector<QString> lines;
    for (const CFound& f : m_aFound) {
        QString s = BtAddressText(f.nAddress);
        if (SlotOfAddress(f.nAddress) >= 0) s += UiText::ListedConnected;
        lines.push_back(s);
    }
    for (const CBleSensorSlot& slot : m_bt.m_aBleSlot) {
        if (!slot.m_nAddress || !slot.m_bConnected) continue;
        bool bListed = false;
        for (const CFound& f : m_aFound)
            bListed = bListed || f.nAddress == slot.m_nAddress;
        if (!bListed) lines.push_back(BtAddressText(slot.m_nAddress) + UiText::ListedConnected);
    }
    return lines;
}

BtAddress CBt4SelectModel::AddressOfLine(int nLine) const {
    if (nLine < 0) return 0;
    if (nLine < static_cast<int>(m_aFound.size())) return m_aFound[static_cast<std::size_t>(nLine)].nAddress;
    int k = static_cast<int>(m_aFound.size());
    for (const CBleSensorSlot& slot : m_bt.m_aBleSlot) {
        if (!slot.m_nAddress || !slot.m_bConnected) continue;
        bool bListed = false;
        for (const CFound& f : m_aFound)
            bListed = bListed || f.nAddress == slot.m_nAddress;
        if (bListed) continue;
        if (k++ == nLine) return slot.m_nAddress;
    }
    return 0;
}

// The button toggles: a line whose unit already holds a slot frees that slot, and any other line
// connects into the first free slot.
void CBt4SelectModel::OnConnectButton(int nLine) {
    const BtAddress n = AddressOfLine(nLine);
    if (n == 0) {
        Notifier().ShowMessage(Msg::BleSelectDevice, ENotifyIcon::None);
        return;
    }
    const int nHeld = SlotOfAddress(n);
    if (nHeld >= 0) {
        OnUnitGone(nHeld);
        return;
    }
    int nFree = -1;
    for (int s = 0; s < BLE_SLOT_COUNT && nFree < 0; ++s)
        if (m_bt.m_aBleSlot[static_cast<std::size_t>(s)].m_nAddress == 0) nFree = s;
    if (nFree < 0) {
        Notifier().ShowMessage(Msg::BleTooManyDevices, ENotifyIcon::None);
        return;
    }
    CBleSensorSlot& slot = m_bt.m_aBleSlot[static_cast<std::size_t>(nFree)];
    // A slot without a GATT client asks the owner to create one through m_fnEnsureClient. If there
    // is still none, the no-radio error is shown and the slot stays free.
    if (!slot.m_pGattClient && m_fnEnsureClient) m_fnEnsureClient(nFree);
    if (!slot.m_pGattClient) {
        Notifier().ShowMessage(ErrorText(BtError::NO_RADIO), ENotifyIcon::None);
        return;
    }
    // The slot is claimed before the connect starts, so it no longer counts as free while the
    // connect is under way.
    slot.m_nAddress = n;
    slot.m_pGattClient->SetAddress(n);
    // The connect waits for the unit's own service only.
    slot.m_pGattClient->SetService(BleServiceUuid());
    // m_nBtPinAddress marks the unit being connected, and OnGattConnect clears it.
    m_bt.m_nBtPinAddress = n;
    m_strStatus = UiText::Connecting;
    m_bConnectEnabled = false;
    Changed();
    // A non-zero result from Connect() is finished at once through OnGattConnect with that error.
    if (const int e = slot.m_pGattClient->Connect()) OnGattConnect(nFree, e);
}

void CBt4SelectModel::OnGattConnect(int nSlot, int nError) {
    if (nSlot < 0 || nSlot >= BLE_SLOT_COUNT) return;
    CBleSensorSlot& slot = m_bt.m_aBleSlot[static_cast<std::size_t>(nSlot)];
    // The pin address is cleared only when it belongs to this slot's unit, so a mark set for
    // another unit stays.
    if (slot.m_nAddress == m_bt.m_nBtPinAddress) m_bt.m_nBtPinAddress = 0;
    // Connect is enabled again whether or not the attempt worked.
    m_bConnectEnabled = true;
    if (nError != 0) {
        // The slot is free again for another try.
        slot.Reset();
        m_strStatus = UiText::ConnectFailed;
        Changed();
        Notifier().ShowMessage(ErrorText(nError), ENotifyIcon::None);
        return;
    }
    // A unit connected here has not yet been asked for its selection. It takes the name its scan
    // gave, which is empty when it was not in the found list.
    m_strStatus = UiText::ConnectSuccess;
    slot.m_bConnected = 1;
    slot.m_bSelectionAsked = 0;
    slot.m_strUnitName = FoundName(slot.m_nAddress);
    // m_fnSubscribe is called only after a successful connect, with the slot index.
    if (m_fnSubscribe) m_fnSubscribe(nSlot);
    Changed();
}

// Frees the slot, drops its channel assignments and sets every channel mapped to it to -1, so no
// channel keeps pointing at the freed slot.
void CBt4SelectModel::OnUnitGone(int nSlot) {
    if (nSlot < 0 || nSlot >= BLE_SLOT_COUNT) return;
    m_bt.m_aBleSlot[static_cast<std::size_t>(nSlot)].Reset();
    DropAssignmentsOfSlot(nSlot);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (m_bt.m_anBleUnitOfChannel[static_cast<std::size_t>(ch)] == nSlot)
            m_bt.m_anBleUnitOfChannel[static_cast<std::size_t>(ch)] = -1;
    Changed();
}

// Each later channel moves down one and the last one becomes empty, closing the gap. With channels
// 0, 1 and 2 assigned, removing 1 moves the old 2 into 1 and leaves 2 empty.
void CBt4SelectModel::RemoveAssignment(int nChannel) {
    for (int ch = nChannel; ch + 1 < CHANNEL_COUNT; ++ch)
        m_aAssign[static_cast<std::size_t>(ch)] = m_aAssign[static_cast<std::size_t>(ch + 1)];
    m_aAssign[CHANNEL_COUNT - 1].reset();
}

void CBt4SelectModel::DropAssignmentsOfSlot(int nSlot) {
    // Walking from the last channel down means the entries a removal shifts have already been
    // checked, so none is skipped.
    for (int ch = CHANNEL_COUNT - 1; ch >= 0; --ch)
        if (m_aAssign[static_cast<std::size_t>(ch)] &&
            m_aAssign[static_cast<std::size_t>(ch)]->nSlot == nSlot)
            RemoveAssignment(ch);
}

// Lists every non-empty measurement name of the connected slots, in slot, row, entry order.
// MeasureLines and OnSensorListClick use the same order, so a line index picks the same
// measurement in both.
std::vector<CBt4SelectModel::CMeasure> CBt4SelectModel::Measures() const {
    std::vector<CMeasure> out;
    for (int s = 0; s < BLE_SLOT_COUNT; ++s) {
        const CBleSensorSlot& slot = m_bt.m_aBleSlot[static_cast<std::size_t>(s)];
        if (!slot.m_bConnected) continue;
        for (int r = 0; r < BLE_TABLE_ROWS; ++r)
            for (int e = 0; e < BLE_TABLE_ENTRIES; ++e) {
                const QString& str =
                    slot.m_astrName[static_cast<std::size_t>(r)][static_cast<std::size_t>(e)];
                if (!str.isEmpty()) out.push_back({{s, r, e}, str});
            }
    }
    return out;
}

std::vector<QString> CBt4SelectModel::MeasureLines() const {
    std::vector<QString> lines;
    for (const CMeasure& m : Measures()) {
        int nChannel = -1;
        // The first channel that holds this measurement labels the line, counted from 1, so an
        // assignment in channel 0 shows as "CH 1: name". Unassigned names are indented instead.
        for (int ch = 0; ch < CHANNEL_COUNT && nChannel < 0; ++ch)
            if (m_aAssign[static_cast<std::size_t>(ch)] == m.key) nChannel = ch;
        lines.push_back(nChannel >= 0 ? QStringLiteral("CH %1: %2").arg(nChannel + 1).arg(m.strName)
                                      : QStringLiteral("         %1").arg(m.strName));
    }
    return lines;
}

// A click toggles the measurement. An assigned measurement is removed and the channels after it
// shift down; otherwise the measurement takes the lowest empty channel.
void CBt4SelectModel::OnSensorListClick(int nLine) {
    const std::vector<CMeasure> list = Measures();
    if (nLine < 0 || nLine >= static_cast<int>(list.size())) return;
    const CBleAssignment key = list[static_cast<std::size_t>(nLine)].key;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (m_aAssign[static_cast<std::size_t>(ch)] == key) {
            RemoveAssignment(ch);
            Changed();
            return;
        }
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (!m_aAssign[static_cast<std::size_t>(ch)]) {
            m_aAssign[static_cast<std::size_t>(ch)] = key;
            Changed();
            return;
        }
    // When every channel is taken, the click only shows a message.
    Notifier().ShowMessage(Msg::BleNoFreeChannel, ENotifyIcon::None);
}

void CBt4SelectModel::PreAssignFromUnit(int nSlot) {
    // Pre-assignment runs only while the selection dialog is open (m_bBtSelectOpen), and at most
    // once per slot after each Open.
    if (nSlot < 0 || nSlot >= BLE_SLOT_COUNT || !m_bt.m_bBtSelectOpen) return;
    if (!m_abPreAssignPending[static_cast<std::size_t>(nSlot)]) return;
    const CBleSensorSlot& slot = m_bt.m_aBleSlot[static_cast<std::size_t>(nSlot)];
    bool bAny = false;
    // The first entry of row r goes to channel r and replaces whatever channel r held. A row with
    // no name leaves its channel as it was.
    for (int r = 0; r < 4; ++r)
        if (!slot.m_astrName[static_cast<std::size_t>(r)][0].isEmpty()) {
            m_aAssign[static_cast<std::size_t>(r)] = CBleAssignment{nSlot, r, 0};
            bAny = true;
        }
    // The pending flag is cleared only once some name was found, so a call made before the unit
    // has sent its names is retried on the next call.
    if (bAny) {
        m_abPreAssignPending[static_cast<std::size_t>(nSlot)] = false;
        Changed();
    }
}

// Clearing the open flag first makes later PreAssignFromUnit calls return without touching the
// assignments.
bool CBt4SelectModel::OnOK() {
    m_bt.m_bBtSelectOpen = 0;
    // Assignments whose measurement is gone (the unit's names changed) are dropped.
    for (int ch = CHANNEL_COUNT - 1; ch >= 0; --ch) {
        // The walk runs from the last channel down, so removals do not skip entries, and the range
        // checks come before the slot and name indexing.
        const auto& a = m_aAssign[static_cast<std::size_t>(ch)];
        if (!a) continue;
        const bool bValid =
            a->nSlot >= 0 && a->nSlot < BLE_SLOT_COUNT && a->nRow >= 0 && a->nRow < BLE_TABLE_ROWS &&
            a->nEntry >= 0 && a->nEntry < BLE_TABLE_ENTRIES &&
            m_bt.m_aBleSlot[static_cast<std::size_t>(a->nSlot)].m_bConnected &&
            !m_bt.m_aBleSlot[static_cast<std::size_t>(a->nSlot)]
                 .m_astrName[static_cast<std::size_t>(a->nRow)][static_cast<std::size_t>(a->nEntry)]
                 .isEmpty();
        if (!bValid) RemoveAssignment(ch);
    }
    // Returns true when at least one channel still has an assignment, and false when none is left.
    for (const auto& a : m_aAssign)
        if (a) return true;
    return false;
}

// --- Rate and time ---------------------------------------------------------------

void CBt4RateTimeModel::Open(int nRate, int nSeconds, bool bAutoStop) {
    // A rate not in the table leaves position 0 (1 sample/s). The rate position is set before the
    // time lookup because TimeCount depends on it, and a duration not offered at that rate leaves
    // time position 0.
    m_nRatePosition = 0;
    for (int i = 0; i < BLE_RATE_COUNT; ++i)
        if (g_anBleRateTable[static_cast<std::size_t>(i)] == nRate) m_nRatePosition = i;
    m_nTimePosition = 0;
    for (int i = 0; i < TimeCount(); ++i)
        if (g_anBleDurationTable[static_cast<std::size_t>(i)] == nSeconds) m_nTimePosition = i;
    m_bAutoStop = bAutoStop;
}

// The clamp keeps the table index in range even when the position has been set outside it.
int CBt4RateTimeModel::TimeCount() const {
    return g_anBleDurationCount[static_cast<std::size_t>(std::clamp(m_nRatePosition, 0, BLE_RATE_COUNT - 1))];
}

void CBt4RateTimeModel::OnRateSelChange(int nRatePosition) {
    m_nRatePosition = std::clamp(nRatePosition, 0, BLE_RATE_COUNT - 1);
    // A time no longer offered at the new rate drops to the last one offered. For example, 3600 s
    // (position 14) at 1 sample/s becomes 10 s (position 3) when 1000 samples/s is chosen.
    m_nTimePosition = std::min(m_nTimePosition, TimeCount() - 1);
}

int CBt4RateTimeModel::Rate() const {
    return g_anBleRateTable[static_cast<std::size_t>(std::clamp(m_nRatePosition, 0, BLE_RATE_COUNT - 1))];
}

// The position is clamped to the times offered at the current rate, so Seconds never returns a
// duration that the rate does not allow.
int CBt4RateTimeModel::Seconds() const {
    return g_anBleDurationTable[static_cast<std::size_t>(std::clamp(m_nTimePosition, 0, TimeCount() - 1))];
}
