/*
 * Holds the logic of the remote-logger setup and load dialogs. Both capture the connected slots at
 * Open, and their unit index points into that list rather than at a slot. The setup model enables
 * rows from the unit's stored names and builds the setup packet from the chosen rate, duration and
 * rows. The load model sends an info request, marks a reply as expected from that slot, and fills
 * rate, time and channel names when OnLogInfo receives the decoded reply.
 */
#include "bluetooth/RemoteLog.h"

#include "acquisition/RateTables.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"

namespace {
// The number of leading characters RemLogMeasureName drops; a name no longer than this yields an
// empty string.
constexpr int NAME_PREFIX = 14;

std::vector<QString> UnitNames(const CBluetoothState& bt, const std::vector<int>& anSlots) {
    std::vector<QString> a;
    for (int s : anSlots)
        a.push_back(bt.m_aBleSlot[static_cast<std::size_t>(s)].ShownName());
    return a;
}

std::vector<int> ConnectedSlots(const CBluetoothState& bt) {
    std::vector<int> a;
    for (int s = 0; s < BLE_SLOT_COUNT; ++s)
        if (bt.m_aBleSlot[static_cast<std::size_t>(s)].m_bConnected) a.push_back(s);
    return a;
}
} // namespace

QString RemLogMeasureName(const QString& strName) {
    return strName.mid(NAME_PREFIX);
}

// A list position outside the captured list, as with no connected unit, gives -1.
int CRemLogSetupModel::Slot() const {
    return m_nUnit >= 0 && m_nUnit < static_cast<int>(m_anUnits.size())
               ? m_anUnits[static_cast<std::size_t>(m_nUnit)]
               : -1;
}

void CRemLogSetupModel::Open() {
    m_anUnits = ConnectedSlots(m_bt);
    m_astrUnitNames = UnitNames(m_bt, m_anUnits);
    m_nUnit = 0;
    m_bSent = false;
    m_strSetText = LoadString(IDS_REMLOG_SEND_SETTINGS);
    m_nRatePosition = 0;
    m_nTimePosition = REMLOG_TIME_DEFAULT;
    Fill();
}

void CRemLogSetupModel::SelectUnit(int n) {
    if (n < 0 || n >= static_cast<int>(m_anUnits.size())) return;
    m_nUnit = n;
    Fill();
}

// Rows 0 to 3 are enabled and pre-checked exactly when the unit names something in them;
// m_nChecked counts those rows.
void CRemLogSetupModel::Fill() {
    m_nChecked = 0;
    m_nChannel1Selection = 0;
    const int s = Slot();
    for (int r = 0; r < 4; ++r) {
        auto& names = m_astrNames[static_cast<std::size_t>(r)];
        names.clear();
        if (s >= 0) {
            const CBleSensorSlot& slot = m_bt.m_aBleSlot[static_cast<std::size_t>(s)];
            for (int e = 0; e < slot.NameCount(r); ++e)
                names.push_back(RemLogMeasureName(
                    slot.m_astrName[static_cast<std::size_t>(r)][static_cast<std::size_t>(e)]));
        }
        const bool bNames = !names.empty();
        m_abEnabled[static_cast<std::size_t>(r)] = bNames;
        m_abChecked[static_cast<std::size_t>(r)] = bNames;
        if (bNames) ++m_nChecked;
    }
}

// Disabled rows are ignored, and the last checked row cannot be unchecked, so the count never
// drops below 1 through this method.
void CRemLogSetupModel::Toggle(int ch) {
    if (ch < 0 || ch >= 4 || !m_abEnabled[static_cast<std::size_t>(ch)]) return;
    bool& b = m_abChecked[static_cast<std::size_t>(ch)];
    if (!b) {
        b = true;
        ++m_nChecked;
    } else if (m_nChecked > 1) {
        b = false;
        --m_nChecked;
    }
}

// Fails without writing when no unit is chosen, a position is out of table range, or the rate,
// duration and checked-row count exceed the limit.
bool CRemLogSetupModel::OnSet(const FnBleWrite& fnWrite) {
    const int s = Slot();
    if (s < 0 || m_nRatePosition < 0 || m_nRatePosition >= REMLOG_RATE_POSITIONS || m_nTimePosition < 0 ||
        m_nTimePosition >= REMLOG_TIME_COUNT)
        return false;
    const int nRate = REMLOG_RATES[static_cast<std::size_t>(m_nRatePosition)];
    const int nSeconds = g_anDurationTable[static_cast<std::size_t>(m_nTimePosition)];
    if (!RemLogWithinLimit(nRate, nSeconds, m_nChecked)) {
        Notifier().ShowMessage(LoadString(IDS_REMLOG_LIMIT), ENotifyIcon::None);
        return false;
    }
    CBleSensorSlot& slot = m_bt.m_aBleSlot[static_cast<std::size_t>(s)];
    const bool bWeather = slot.m_nUnitCode == BLE_UNIT_WEATHER;
    int nByte = m_nChannel1Selection;
    // For the weather unit, checked rows 0 to 2 set bits 4 to 6 (rows 0 and 2 give 0x50), and the
    // channel map receives their ordinals 0, 1 and so on.
    if (bWeather) {
        nByte = 0;
        int n = 0;
        slot.m_anChannelMap = {-1, -1, -1, -1};
        for (int k = 0; k < 3; ++k)
            if (m_abChecked[static_cast<std::size_t>(k)]) {
                nByte |= 1 << (4 + k);
                slot.m_anChannelMap[static_cast<std::size_t>(k)] = n++;
            }
    }
    // Marked as sent even when no write function is set.
    if (fnWrite) fnWrite(s, BuildRemLogSetupPacket(m_nRatePosition, nSeconds, nByte));
    m_bSent = true;
    m_strSetText = LoadString(IDS_REMLOG_SETTINGS_SENT);
    return true;
}

bool CRemLogSetupModel::OnDone() {
    if (m_bSent) return true;
    return Notifier().Ask(LoadString(IDS_REMLOG_NOT_SENT), ENotifyButtons::YesNo,
                          ENotifyIcon::Question) == ENotifyAnswer::Yes;
}

int CRemLogLoadModel::Slot() const {
    return m_nUnit >= 0 && m_nUnit < static_cast<int>(m_anUnits.size())
               ? m_anUnits[static_cast<std::size_t>(m_nUnit)]
               : -1;
}

// nListPosition is not checked. An out-of-range position makes Slot return -1, so Ask sends
// nothing.
void CRemLogLoadModel::Open(const FnBleWrite& fnWrite, int nListPosition) {
    m_fnWrite = fnWrite;
    m_anUnits = ConnectedSlots(m_bt);
    m_astrUnitNames = UnitNames(m_bt, m_anUnits);
    m_nUnit = nListPosition;
    Ask();
}

// Choosing the unit already shown does nothing, so no second request goes out.
void CRemLogLoadModel::SelectUnit(int nListPosition) {
    if (nListPosition < 0 || nListPosition >= static_cast<int>(m_anUnits.size()) || nListPosition == m_nUnit)
        return;
    m_nUnit = nListPosition;
    Ask();
    if (m_fnChanged) m_fnChanged();
}

void CRemLogLoadModel::Ask() {
    // What was shown belongs to the unit asked before.
    m_info.reset();
    m_astrChannel = {};
    m_strRate.clear();
    m_strTime.clear();
    m_bLoadEnabled = false;
    // Cleared first, so with no unit chosen no reply will be taken.
    m_bt.m_bRemLogReplyExpected = 0;
    const int s = Slot();
    if (s < 0) return;
    m_bt.m_nRemLogSlot = s;
    m_bt.m_bRemLogReplyExpected = 1;
    if (m_fnWrite) m_fnWrite(s, RemLogInfoRequest());
}

void CRemLogLoadModel::OnLogInfo(const QByteArray& data) {
    const int s = Slot();
    const std::optional<CRemLogInfo> info = DecodeRemLogInfo(data);
    // An undecodable reply or a missing unit leaves everything as it was. A log with no samples
    // shows its info but keeps loading disabled.
    if (s < 0 || !info) return;
    m_info = info;
    m_bLoadEnabled = false;
    m_astrChannel = {};
    if (info->nSamples < 1) {
        if (m_fnChanged) m_fnChanged();
        return;
    }
    const CBleSensorSlot& slot = m_bt.m_aBleSlot[static_cast<std::size_t>(s)];
    if (slot.m_nUnitCode == BLE_UNIT_WEATHER) {
        // The same bit layout as OnSet: bits 4 to 6 of the first measure name rows 0 to 2 by their
        // first entry.
        for (int k = 0; k < 3; ++k)
            if (info->anMeasure[0] & (1 << (4 + k)))
                m_astrChannel[static_cast<std::size_t>(k)] =
                    RemLogMeasureName(slot.m_astrName[static_cast<std::size_t>(k)][0]);
    } else {
        // The logged measurement must be one the unit has named.
        const int e = info->anMeasure[0];
        if (e < 0 || e >= BLE_TABLE_ENTRIES || slot.m_astrName[0][static_cast<std::size_t>(e)].isEmpty()) {
            m_info.reset();
            if (m_fnChanged) m_fnChanged();
            return;
        }
        m_astrChannel[0] = RemLogMeasureName(slot.m_astrName[0][static_cast<std::size_t>(e)]);
    }
    // Loading is enabled only after the logged channels have been named.
    m_strRate = RemLogRateText(info->nRatePosition);
    m_strTime = RemLogTimeText(info->nSeconds);
    m_bLoadEnabled = true;
    if (m_fnChanged) m_fnChanged();
}
