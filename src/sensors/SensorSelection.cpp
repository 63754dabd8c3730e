/*
 * Builds the per-channel sensor choice shown to the user and writes it back to the capture state.
 * OpenSensorSelection copies the catalogue into flat lists, fills each channel from the capture
 * state and keeps a snapshot of that opening state. SelectEntry, ClickCheck and SetInternalTemp
 * then edit m_aChannel. Accept turns each channel's entry into group, id, serial and list
 * position. SensorSelectionChanged compares the result with the snapshot, and
 * TakeOverSensorSelection stores it. In unit mode each channel has its own list instead of the
 * shared one: OpenUnitSelection fills these lists, and TakeOverUnitSelection writes each chosen
 * entry back as a byte with 0x80 set.
 */
#include "sensors/SensorSelection.h"

#include "platform/Notifier.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorIdentification.h"

#include <algorithm>

namespace {

// Entries returns this for a channel outside 0..CHANNEL_COUNT-1, so callers always get a valid,
// empty list. It has static lifetime because Entries returns a reference to it.
const std::vector<CSensorSelEntry> NO_ENTRIES;

/// The serial a channel showing the edge-velocity sensor is given, and the id it shows.
constexpr int EDGE_VELOCITY_SHOWN_ID = 205;
constexpr int EDGE_VELOCITY_SHOWN_SERIAL = 99;

// A group-2 or group-3 record at HEADING_ID is a heading line. CopyCatalogue lists it as not
// selectable, so SelectEntry steps past it and EntryOf never returns it.
bool IsHeading(int nGroup, int nId) {
    return (nGroup == 2 || nGroup == 3) && nId == CSensorSelection::HEADING_ID;
}

} // namespace

// --- The lists -------------------------------------------------------------------------

void CSensorSelection::CopyCatalogue(const CSensorCatalogue& cat) {
    // Each list is cleared first, so opening the selection again does not append to the copy from
    // the last opening.
    m_SensorInfo.clear();
    for (const CSensorStruct& rec : cat.m_SensorList)
        m_SensorInfo.push_back({rec.nGroup, rec.nId, rec.strName, rec.nCode});
    // Only the serial is kept, and the index matters: position k serves code k + 1. FindUvfSerial
    // depends on this.
    m_CoefInfo.clear();
    for (const CCoefStruct& coef : cat.m_CoefList)
        m_CoefInfo.push_back({coef.nSerial});
    m_GroupInfo.clear();
    for (const CGroupText& group : cat.m_GroupList)
        m_GroupInfo.push_back({group.strName});

    // "No Sensor", then groups 1, 2 and 3, each in list order. An id the
    // channel's id byte cannot hold is not offered.
    m_aEntries.clear();
    // Entry 0 is always "No Sensor". EntryOf, SelectEntry, ClickCheck and Accept all treat entry 0
    // as no sensor.
    m_aEntries.push_back({0, 0, Msg::NoSensorName, true});
    // Example: a group-2 record with id 5 is listed after every group-1 entry, in catalogue order
    // within group 2. Groups above LISTED_GROUPS and ids outside 1..MAX_CHANNEL_ID are never
    // listed.
    for (int nGroup = 1; nGroup <= LISTED_GROUPS; ++nGroup)
        for (const CSensorInfo& info : m_SensorInfo)
            if (info.nGroup == nGroup && info.nId >= 1 && info.nId <= MAX_CHANNEL_ID)
                m_aEntries.push_back({nGroup, info.nId, info.strName, !IsHeading(nGroup, info.nId)});
}

void CSensorSelection::SetUnitLists(const std::array<QStringList, CHANNEL_COUNT>& astrNames, int nChannels) {
    m_bUnitMode = true;
    // The clamp keeps a bad count from indexing past the arrays. Channels at or above the count
    // get empty lists, so ChannelListEnabled reports them as disabled.
    m_nUnitChannels = std::clamp(nChannels, 0, CHANNEL_COUNT);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        m_aUnitEntries[ch].clear();
        if (ch >= m_nUnitChannels) continue;
        for (const QString& strName : astrNames[ch])
            m_aUnitEntries[ch].push_back({0, 0, strName, true});
    }
}

const std::vector<CSensorSelEntry>& CSensorSelection::Entries(int ch) const {
    if (ch < 0 || ch >= CHANNEL_COUNT) return NO_ENTRIES;
    return m_bUnitMode ? m_aUnitEntries[ch] : m_aEntries;
}

QStringList CSensorSelection::EntryNames(int ch) const {
    QStringList astr;
    for (const CSensorSelEntry& e : Entries(ch))
        astr << e.strName;
    return astr;
}

bool CSensorSelection::IsSelectable(int ch, int nEntry) const {
    const auto& entries = Entries(ch);
    return nEntry >= 0 && nEntry < static_cast<int>(entries.size()) && entries[nEntry].bSelectable;
}

// Returns 0 (No Sensor) both for id 0 and when no selectable entry matches, so an unlisted pair
// shows as No Sensor. The search starts at 1 to skip that entry.
int CSensorSelection::EntryOf(int nGroup, int nId) const {
    if (nId == 0) return 0;
    for (std::size_t i = 1; i < m_aEntries.size(); ++i)
        if (m_aEntries[i].nGroup == nGroup && m_aEntries[i].nId == nId && m_aEntries[i].bSelectable)
            return static_cast<int>(i);
    return 0;
}

void CSensorSelection::SelectChannelEntries() {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        CSelChannel& c = m_aChannel[ch];
        if (m_bUnitMode) {
            const int nCount = static_cast<int>(m_aUnitEntries[ch].size());
            // The low nibble of the stored id picks the entry and is capped at the last one.
            // Example: 0x81 gives entry 1, but with a single entry it gives 0. An empty list gives
            // -1.
            c.nEntry = nCount > 0 ? std::min(c.nId & 0x0F, nCount - 1) : -1;
        } else {
            c.nEntry = EntryOf(c.nGroup, c.nId);
        }
    }
    // The internal temperature takes the last channel, which is then shown as No Sensor.
    if (!m_bUnitMode && m_bInternalTemp) m_aChannel[CHANNEL_COUNT - 1].nEntry = 0;
}

// --- The user's actions ------------------------------------------------------------------

void CSensorSelection::SelectEntry(int ch, int nEntry) {
    const int nCount = static_cast<int>(Entries(ch).size());
    // The request is ignored when the index is out of range or the list is disabled. That covers
    // the last channel under internal temperature and a unit channel without entries.
    if (nEntry < 0 || nEntry >= nCount || !ChannelListEnabled(ch)) return;
    // A group's heading line is no sensor: the selection moves on to the next entry.
    while (nEntry < nCount && !IsSelectable(ch, nEntry))
        ++nEntry;
    if (nEntry >= nCount) return;
    CSelChannel& c = m_aChannel[ch];
    c.nEntry = nEntry;
    // In the main list, choosing No Sensor returns the channel to automatic. Any other entry is a
    // hand choice; HandleSensorChange keeps it only while the channel reports the same id.
    c.nCheck = (!m_bUnitMode && nEntry == 0) ? SEL_CHECK_AUTO : SEL_CHECK_USER;
}

void CSensorSelection::ClickCheck(int ch) {
    if (ch < 0 || ch >= CHANNEL_COUNT) return;
    CSelChannel& c = m_aChannel[ch];
    if (m_bUnitMode) {
        if (ch < m_nUnitChannels) c.nCheck = c.nCheck == SEL_CHECK_OFF ? SEL_CHECK_USER : SEL_CHECK_OFF;
        return;
    }
    // A channel showing No Sensor always stays automatic. Otherwise the check toggles between off
    // and user, and an automatic check goes to off.
    if (c.nEntry == 0)
        c.nCheck = SEL_CHECK_AUTO;
    else
        c.nCheck = c.nCheck == SEL_CHECK_OFF ? SEL_CHECK_USER : SEL_CHECK_OFF;
}

void CSensorSelection::SetInternalTemp(bool bOn) {
    // Ignored in the small edition and in unit mode. Turning the option on forces the last channel
    // to automatic No Sensor; turning it off leaves that channel as it is.
    if (m_bInternalTempDisabled || m_bUnitMode) return;
    m_bInternalTemp = bOn;
    if (bOn) {
        CSelChannel& c = m_aChannel[CHANNEL_COUNT - 1];
        c.nEntry = 0;
        c.nCheck = SEL_CHECK_AUTO;
    }
}

bool CSensorSelection::ChannelListEnabled(int ch) const {
    if (ch < 0 || ch >= CHANNEL_COUNT) return false;
    if (m_bUnitMode) return ch < m_nUnitChannels && !m_aUnitEntries[ch].empty();
    return !(ch == CHANNEL_COUNT - 1 && m_bInternalTemp);
}

bool CSensorSelection::Accept() {
    if (m_bUnitMode) return true;
    // Accept works on a copy, so when a serial is missing it returns false after the message and
    // m_aChannel is left unchanged.
    std::array<CSelChannel, CHANNEL_COUNT> aChosen = m_aChannel;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        CSelChannel& c = aChosen[ch];
        // An entry that is not selectable, such as -1 or a heading line, is taken as No Sensor.
        const int nEntry = IsSelectable(ch, c.nEntry) ? c.nEntry : 0;
        const CSensorSelEntry& e = m_aEntries[static_cast<std::size_t>(nEntry)];
        c.nEntry = nEntry;
        // No Sensor is stored with group 1.
        c.nGroup = e.nId == 0 ? 1 : e.nGroup;
        c.nId = e.nId;
        c.strListText = e.strName;
        c.strName = e.nId == 0 ? Msg::NoSensorName : e.strName;
        // This fails when no record has the pair, or when the record's code has no calibration
        // position.
        if (!FindUvfSerial(c.nGroup, c.nId, c.nSerial)) {
            Notifier().ShowMessage(Msg::SelectionSerialNotInUvf, ENotifyIcon::Error);
            return false;
        }
        c.nPosition = FindSensorIndex(c.nGroup, c.nId);
    }
    m_aChannel = aChosen;
    return true;
}

std::array<BYTE, CHANNEL_COUNT> CSensorSelection::UnitChannelBytes() const {
    std::array<BYTE, CHANNEL_COUNT> ab{};
    for (int ch = 0; ch < std::min(m_nUnitChannels, CHANNEL_COUNT); ++ch) {
        const int nCount = static_cast<int>(m_aUnitEntries[ch].size());
        if (nCount == 0 || m_aChannel[ch].nCheck == SEL_CHECK_OFF) continue;
        // Example: entry 1 becomes 0x81. A channel that is off or has no entries keeps 0.
        // OpenUnitSelection reads bit 0x80 as "channel on".
        ab[ch] = static_cast<BYTE>(0x80 + std::clamp(m_aChannel[ch].nEntry, 0, nCount - 1));
    }
    return ab;
}

// --- Look-ups ------------------------------------------------------------------------

bool CSensorSelection::FindUvfSerial(int nGroup, int nId, int& nSerial) const {
    nSerial = 0;
    if (nId == 0) return true;
    for (const CSensorInfo& info : m_SensorInfo) {
        if (info.nGroup != nGroup || info.nId != nId) continue;
        // Code 7 reads m_CoefInfo[6]. Only the first record with this group and id is used.
        const int nPosition = info.nCode - 1;
        if (nPosition < 0 || nPosition >= static_cast<int>(m_CoefInfo.size())) return false;
        nSerial = m_CoefInfo[static_cast<std::size_t>(nPosition)].nSerial;
        return true;
    }
    return false;
}

int CSensorSelection::FindSensorIndex(int nGroup, int nId) const {
    if (nId == 0) return 0;
    for (std::size_t i = 0; i < m_SensorInfo.size(); ++i)
        if (m_SensorInfo[i].nGroup == nGroup && m_SensorInfo[i].nId == nId) return static_cast<int>(i);
    // When nothing is found, the result is the list size, one past the last position.
    return static_cast<int>(m_SensorInfo.size());
}

// --- The view's channels ------------------------------------------------------------------

void OpenSensorSelection(CSensorSelection& sel, const CSensorCatalogue& cat, const CCaptureState& st,
                         const CSensorSetupState& setup, bool bSmallEdition) {
    sel.CopyCatalogue(cat);
    sel.m_bUnitMode = false;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        sel.m_aChannel[ch] = {};
        // The capture state stores groups 0-based; the selection uses 1-based groups.
        sel.m_aChannel[ch].nGroup = st.m_anSensorGroup[ch] + 1;
        sel.m_aChannel[ch].strListText = st.m_strGroupName[ch];
    }
    // The sensor of view channel nFrom; a channel that is off shows its remembered sensor.
    auto show = [&](CSelChannel& c, int nFrom) {
        // A channel that is off shows the id and name saved when it was switched off, which
        // TakeOverSensorSelection writes only for off channels.
        const bool bOff = st.m_anChannelOption[nFrom] == SEL_CHECK_OFF;
        c.nId = bOff ? setup.m_abChannelRangeOff[nFrom] : st.m_abChannelRange[nFrom];
        c.strName = bOff ? st.m_strSensorNameEx[nFrom] : st.m_strSensorName[nFrom];
        c.nPosition = st.m_anSensorIndex[nFrom];
        c.nSerial = st.m_anUvfSerial[nFrom];
        // The reported group follows the device; a sensor chosen from another
        // group is found by its list position.
        if (const CSensorStruct* pRec = cat.SensorAt(c.nPosition); pRec && c.nId != 0 && pRec->nId == c.nId)
            c.nGroup = pRec->nGroup;
    };
    auto noSensor = [](CSelChannel& c) {
        c.nId = 0;
        c.strName = Msg::NoSensorName;
        c.nPosition = 0;
        c.nSerial = 0;
    };
    // With the weather set-up, selection channel 1 shows view channel 3 and selection channel 2
    // shows view channel 2. Channels 3 and 4 are shown empty and off.
    if (st.m_bWeatherSetUp) {
        show(sel.m_aChannel[0], 2);
        sel.m_aChannel[0].nCheck = st.m_anChannelOption[0];
        show(sel.m_aChannel[1], 1);
        sel.m_aChannel[1].nCheck = st.m_anChannelOption[1];
        for (int ch : {2, 3}) {
            noSensor(sel.m_aChannel[ch]);
            sel.m_aChannel[ch].nCheck = SEL_CHECK_OFF;
        }
    } else {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            show(sel.m_aChannel[ch], ch);
            sel.m_aChannel[ch].nCheck = st.m_anChannelOption[ch];
        }
        if (st.m_nSetupOption) noSensor(sel.m_aChannel[CHANNEL_COUNT - 1]);
    }
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const int nCode = st.m_aChannelUnit[ch].nSensorCode;
        // Edge-velocity channels always show as automatic No Sensor with the fixed id and serial,
        // whatever the set-up above gave them.
        if (nCode != SENSOR_EDGE_VELOCITY && nCode != SENSOR_EDGE_VELOCITY_2) continue;
        CSelChannel& c = sel.m_aChannel[ch];
        c.nId = EDGE_VELOCITY_SHOWN_ID;
        c.strName = Msg::NoSensorName;
        c.nPosition = 0;
        c.nSerial = EDGE_VELOCITY_SHOWN_SERIAL;
        c.nCheck = SEL_CHECK_AUTO;
    }
    sel.m_bInternalTempDisabled = bSmallEdition;
    sel.m_bInternalTemp = !bSmallEdition && st.m_nSetupOption != 0 && !st.m_bWeatherSetUp;
    sel.SelectChannelEntries();
    // This snapshot is what SensorSelectionChanged compares against.
    sel.m_aOpened = sel.m_aChannel;
    sel.m_bInternalTempOpened = sel.m_bInternalTemp;
}

bool SensorSelectionChanged(const CSensorSelection& sel, const CCaptureState& st) {
    if (sel.m_bInternalTemp != sel.m_bInternalTempOpened) return true;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const CSelChannel& c = sel.m_aChannel[ch];
        const CSelChannel& o = sel.m_aOpened[ch];
        if (c.nGroup != o.nGroup || c.nId != o.nId || c.nCheck != o.nCheck) return true;
        // A channel also counts as changed when its id differs from what the device reports now,
        // even if the user touched nothing.
        if (c.nId != st.m_anDeviceSensorId[ch]) return true;
    }
    return false;
}

void TakeOverSensorSelection(const CSensorSelection& sel, CCaptureState& st, CSensorSetupState& setup) {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const CSelChannel& c = sel.m_aChannel[ch];
        st.m_anSensorGroup[ch] = c.nGroup - 1;
        st.m_anChannelOption[ch] = c.nCheck;
    }
    st.m_nSetupOption = sel.m_bInternalTemp ? 1 : 0;
    st.m_bWeatherSetUp = 0;
    setup.m_bWeatherMode = 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const CSelChannel& c = sel.m_aChannel[ch];
        // A channel that is on gets the full sensor. A channel that is off only updates the
        // remembered id and name, so its active range and name stay as they were.
        if (c.nCheck != SEL_CHECK_OFF) {
            st.m_abChannelRange[ch] = static_cast<BYTE>(c.nId);
            st.m_strSensorName[ch] = c.strName;
            st.m_anSensorIndex[ch] = static_cast<WORD>(c.nPosition);
            st.m_anUvfSerial[ch] = static_cast<WORD>(c.nSerial);
        } else {
            setup.m_abChannelRangeOff[ch] = static_cast<BYTE>(c.nId);
            st.m_strSensorNameEx[ch] = c.strName;
        }
        // A hand choice remembers the id the device reports now. HandleSensorChange keeps the
        // choice while that id is reported; -1 means no hand choice.
        setup.m_anChoiceReportedId[ch] = c.nCheck == SEL_CHECK_USER ? st.m_anDeviceSensorId[ch].load() : -1;
        st.m_anHandChoiceGroup[ch] = c.nGroup - 1;
        st.m_anHandChoiceId[ch] = c.nCheck == SEL_CHECK_USER ? c.nId : 0;
        st.m_strGroupName[ch] = c.strListText;
    }
}

void OpenUnitSelection(CSensorSelection& sel, CCaptureState& st, const CSensorChannelState& ss,
                       const CSensorSetupState& setup, bool bFirstTime) {
    const int nUnit = setup.m_anSpecialSensor[0];
    int nChannels = std::clamp(setup.m_anSpecialSensor[1], 0, CHANNEL_COUNT);
    std::array<QStringList, CHANNEL_COUNT> astrNames;
    for (int ch = 0; ch < nChannels; ++ch) {
        // Unit 0 (weather) has one name per channel. Unit 1 (magnetic) has two ranges per axis,
        // added only when both codes lie within the magnetic range.
        if (nUnit == 0) {
            astrNames[ch] << ss.WirelessName(SENSOR_WIRELESS_WEATHER_FIRST + ch);
        } else if (nUnit == 1) {
            // Each axis of the magnetic unit in its two ranges.
            const int nCode = SENSOR_WIRELESS_MAGNETIC_FIRST + 2 * ch;
            if (nCode + 1 <= SENSOR_WIRELESS_MAGNETIC_LAST)
                astrNames[ch] << ss.WirelessName(nCode) << ss.WirelessName(nCode + 1);
        }
        // Names that WirelessName gave as empty are dropped. A list that ends up empty disables
        // its channel.
        astrNames[ch].removeAll(QString());
    }
    if (bFirstTime)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            st.m_abChannelRange[ch] = ch < nChannels ? 0x80 : 0;
    // The whole selection is reset, so no main-list state from an earlier opening carries over.
    sel = CSensorSelection{};
    sel.SetUnitLists(astrNames, nChannels);
    sel.m_bInternalTempDisabled = true;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        CSelChannel& c = sel.m_aChannel[ch];
        c.nId = st.m_abChannelRange[ch];
        c.nCheck = (ch < sel.m_nUnitChannels && (c.nId & 0x80)) ? SEL_CHECK_USER : SEL_CHECK_OFF;
    }
    sel.SelectChannelEntries();
    sel.m_aOpened = sel.m_aChannel;
}

void TakeOverUnitSelection(const CSensorSelection& sel, CCaptureState& st) {
    const std::array<BYTE, CHANNEL_COUNT> ab = sel.UnitChannelBytes();
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        st.m_abChannelRange[ch] = ab[ch];
        // A channel with a selection is marked 16-bit. A zero byte leaves that flag as it was.
        if (ab[ch]) st.m_ab16BitChannel[ch] = 1;
    }
}

