#pragma once
// Sensor selection: the choices behind "SENSOR SELECTION". Each channel's
// list offers "No Sensor" and the sensors of groups 1 to 3; every entry
// carries its own (group, id), so a gap in a group's ids or an id the file
// places out of order names the right sensor. The dialog only shows this
// model and hands it every click; the view opens it from its channel state
// and takes the choices over on OK. The same model serves the sub-channels
// of a multi-channel unit and the cart's quantities.
#include "acquisition/CaptureState.h"
#include "platform/BasicTypes.h"
#include "resources/StringTable.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorChannelState.h"
#include "sensors/SensorDefaults.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

/// Selection copy of a sensor record.
struct CSensorInfo {
    int nGroup = 0; ///< 1-based
    int nId = 0;
    QString strName;
    int nCode = 0;
};
/// Selection copy of a calibration record: its serial.
struct CCoefInfo {
    int nSerial = 0;
};
/// Selection copy of a group name.
struct CGroupInfo {
    QString strName;
};

/// One entry of a channel's list.
struct CSensorSelEntry {
    int nGroup = 0; ///< 1-based; 0 for "No Sensor"
    int nId = 0;
    QString strName;
    bool bSelectable = true; ///< a group's heading line cannot be chosen
};

/// A channel's check: off (the sensor is remembered), chosen by the user, automatic.
enum ESelCheck : int { SEL_CHECK_OFF = 0, SEL_CHECK_USER = 1, SEL_CHECK_AUTO = 2 };

/// What the dialog holds per channel.
struct CSelChannel {
    int nGroup = 1; ///< 1-based
    int nId = 0;
    QString strName;
    int nPosition = 0; ///< position of the sensor in the catalogue's sensor list
    int nSerial = 0;
    int nCheck = SEL_CHECK_AUTO;
    QString strListText;
    int nEntry = 0; ///< the selected entry of the channel's list
};

class CSensorSelection {
public:
    /// The groups whose sensors the lists offer.
    static constexpr int LISTED_GROUPS = 3;
    /// The channel's id byte holds ids up to this.
    static constexpr int MAX_CHANNEL_ID = 255;
    /// Id 1 of groups 2 and 3 is the group's heading line.
    static constexpr int HEADING_ID = 1;

    // --- Selection copies -----------------------------------------------------
    std::vector<CSensorInfo> m_SensorInfo;
    std::vector<CCoefInfo> m_CoefInfo;
    std::vector<CGroupInfo> m_GroupInfo;

    std::array<CSelChannel, CHANNEL_COUNT> m_aChannel;
    bool m_bInternalTemp = false;
    bool m_bInternalTempDisabled = false;
    /// The channels and the internal temperature as the dialog opened.
    std::array<CSelChannel, CHANNEL_COUNT> m_aOpened;
    bool m_bInternalTempOpened = false;

    // --- Unit mode ----------------------------------------------------------------
    bool m_bUnitMode = false;
    int m_nUnitChannels = 0;

    /// Copies the catalogue's lists and builds the normal-mode list.
    void CopyCatalogue(const CSensorCatalogue& catalogue);
    /// Unit mode: channel ch lists astrNames[ch] (channels past the unit's count list nothing).
    void SetUnitLists(const std::array<QStringList, CHANNEL_COUNT>& astrNames, int nChannels);

    /// A channel's list.
    const std::vector<CSensorSelEntry>& Entries(int ch) const;
    QStringList EntryNames(int ch) const;
    bool IsSelectable(int ch, int nEntry) const;
    /// The normal-mode entry of (group, id); 0 ("No Sensor") when the list has none.
    int EntryOf(int nGroup, int nId) const;
    /// Every list selects the entry of its channel's (group, id); with the
    /// internal temperature, channel 4 shows "No Sensor".
    void SelectChannelEntries();

    // --- The user's actions ----------------------------------------------------------
    /// A selection in a channel's list: a heading moves on to the next entry;
    /// the channel becomes checked ("No Sensor": automatic).
    void SelectEntry(int ch, int nEntry);
    /// A click on a channel's check box.
    void ClickCheck(int ch);
    /// The internal-temperature box: on takes channel 4's list away ("No Sensor").
    void SetInternalTemp(bool bOn);
    bool ChannelListEnabled(int ch) const;

    /// OK: each channel's (group, id), serial and position from its entry.
    /// A chosen sensor without a calibration record is reported and nothing
    /// is taken (returns false, the dialog stays open).
    bool Accept();
    /// Unit mode OK: the channel bytes (128 + the selection when checked, else 0).
    std::array<BYTE, CHANNEL_COUNT> UnitChannelBytes() const;

    /// The serial of the first sensor copy with (group, id); 0 for id 0.
    /// Returns false (without a message) when there is no such sensor or no
    /// calibration record for it.
    bool FindUvfSerial(int nGroup, int nId, int& nSerial) const;
    /// 0 for id 0; else the position of the first copy with (group, id), or
    /// the number of copies when there is none.
    int FindSensorIndex(int nGroup, int nId) const;

private:
    std::vector<CSensorSelEntry> m_aEntries;
    std::array<std::vector<CSensorSelEntry>, CHANNEL_COUNT> m_aUnitEntries;
};

/// Fills the selection from the view's channels (the dialog's opening state).
/// bSmallEdition: the device has no internal temperature.
void OpenSensorSelection(CSensorSelection& sel, const CSensorCatalogue& catalogue, const CCaptureState& st,
                         const CSensorSetupState& setup, bool bSmallEdition);
/// Whether the choices differ from the channels' state (or from what the
/// device reports).
bool SensorSelectionChanged(const CSensorSelection& sel, const CCaptureState& st);
/// Takes the choices over into the channels. A channel the user chose by hand
/// remembers what it reported then, so that identification keeps the choice
/// until the channel reports another sensor.
void TakeOverSensorSelection(const CSensorSelection& sel, CCaptureState& st, CSensorSetupState& setup);

/// Unit mode: the unit's channel names (weather names for unit index 0,
/// magnetic names for index 1) and the opening state. bFirstTime: the unit's
/// channels start enabled, the rest off (written to the state).
void OpenUnitSelection(CSensorSelection& sel, CCaptureState& st, const CSensorChannelState& sensors,
                       const CSensorSetupState& setup, bool bFirstTime);
/// Unit mode OK: the channel bytes, and the 16-bit flag of every enabled channel.
void TakeOverUnitSelection(const CSensorSelection& sel, CCaptureState& st);

