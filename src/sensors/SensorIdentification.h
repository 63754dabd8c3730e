#pragma once
// Sensor identification: the (group, id) pairs the interface reports per
// channel become sensors of the catalogue (name, list position, calibration
// serial). Ambiguous auto-ids are resolved with the user through the view's
// choice dialog; a pair the catalogue does not know leaves that one channel
// empty and is reported once. Runs on the GUI thread: the reader thread only
// takes a snapshot of the report and posts it.
#include "acquisition/CaptureState.h"
#include "resources/StringTable.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorChannelState.h"
#include "sensors/SensorDefaults.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

/// What the interface reported per channel: the 0-based group and the id
/// (0 = nothing attached), as the frame parser stored them.
struct CSensorReport {
    std::array<int, CHANNEL_COUNT> anGroup{};
    std::array<int, CHANNEL_COUNT> anId{};
};

/// What identification needs from the view. Every call is on the GUI thread.
class ISensorIdentifyView {
public:
    virtual ~ISensorIdentifyView() = default;
    /// Identification is suspended in microphone mode.
    virtual bool IsMicMode() const = 0;
    /// The choice dialog for an ambiguous auto-id: returns the chosen
    /// position in astrNames, or -1 when the dialog was closed without a choice.
    virtual int ChooseSensor(int nChannel, const QStringList& astrNames) = 0;
    /// Stimulus channels off, channel legends laid out, stimulus flags cleared.
    virtual void ResetStimulusForSensorChange() = 0;
    /// Saves the current data (Save As). Returns true only when it was saved.
    virtual bool SaveData() = 0;
    /// The four last shown values are cleared.
    virtual void ClearLastShownValues() = 0;
    /// The voltage/current pair has just been attached: its dialog is due.
    virtual void ViSensorAttached() {}
    /// The voltage/current pair's choice dialog, when it is pending.
    virtual void RunViSensorDialog() = 0;
    /// The 3-axis accelerometer's axis dialog.
    virtual void Run3AxisDialog() = 0;
    /// The cart set-up of the sensor selection (wireless channels not yet applied).
    virtual void RunCartSetting() = 0;
    /// The channel choice of a multi-channel unit (first time).
    virtual void SelectUnitChannels(bool bFirstTime) = 0;
    /// Queues OnSensorIdentified (the defaults) on the GUI thread.
    virtual void PostSensorIdentified() = 0;
    virtual void ApplySensorDefaults() = 0;
    virtual void ApplyChannelSensors() = 0;
};

/// Result of one identification.
enum class EIdentifyResult {
    Ignored,   ///< nothing pending, or identification suspended
    Unchanged, ///< the sensors did not change
    Abandoned, ///< a sensor without a calibration record stopped it (after its message)
    Applied,   ///< the defaults were posted or applied
};

/// Handles a sensor report. nKey 0: a reply of the interface (the defaults
/// are posted); non-zero: capture start (the defaults are applied at once).
EIdentifyResult HandleSensorChange(const CSensorCatalogue& catalogue, CCaptureState& state,
                                   CSensorSetupState& setup, ISensorIdentifyView& view, int nKey,
                                   const CSensorReport& report);

/// The names offered for an ambiguous auto-id: the first record of (group,
/// id + k) for k from 0 to count - 1, cut so that every id stays inside the
/// AutoID table and the channel's id byte.
QStringList AutoIdCandidates(const CSensorCatalogue& catalogue, int nGroup1, int nId, bool bSingleSensor);

/// The channels a multi-channel unit brings: the weather unit gives channels
/// 1-3 its three sensors, every other unit nothing. Fills the reported group
/// and id, the identified code and name of each channel and the unit's
/// index and channel count.
void SetUpMultiChannelUnit(CCaptureState& state, const CSensorChannelState& sensors, CSensorSetupState& setup,
                           int nUnitCode);

/// The report of a Bluetooth LE unit: a unit code or four sub-channel id voltages.
struct CBleUnitReport {
    int nUnitCode = 0;
    std::array<int, CHANNEL_COUNT> anVoltage{};
    /// The unit's kind: 0 names its sub-channels "CH1" ...
    int nUnitKind = 1;
    QString strUnitName;
};

/// One sensor a LE unit's sub-channel may carry.
struct CBleCandidate {
    int nGroup = 0; ///< 1-based
    int nId = 0;
    int nCode = 0;
    QString strName;
};

/// The candidate sensors of each sub-channel of a LE unit (at most seven
/// sub-channels). Returns whether the user must choose (an ambiguous auto-id).
bool BleUnitCandidates(const CSensorCatalogue& catalogue, const CSensorChannelState& sensors,
                       const CBleUnitReport& report, std::array<std::vector<CBleCandidate>, 7>& aCandidates);
