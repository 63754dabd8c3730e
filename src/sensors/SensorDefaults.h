#pragma once
// Applying the sensors' defaults: once the channels' sensors are known, each
// channel gets its unit, range and calibration, the rate and capture time are
// raised to what the sensors need, the decoder learns the photogate layout and
// the 16-bit channels, and the display is set up again. The order is fixed
// here; what needs the decoder, the link or the display goes through
// ISensorDefaultsView, which the view implements.
#include "acquisition/CaptureState.h"
#include "acquisition/RateTables.h"
#include "platform/BasicTypes.h"
#include "resources/StringTable.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorChannelState.h"

#include <QString>

#include <array>

/// The sensor set-up state of the view beyond the capture state: display
/// median and trace mode per channel, the photogate input layout, the
/// multi-channel unit and the identification bookkeeping.
class CSensorSetupState {
public:
    /// Per-channel display median.
    CMedianFlags m_abMedian{};
    /// Per-channel trace-mode drawing.
    std::array<BYTE, CHANNEL_COUNT> m_abTraceMode{};
    /// Decoder input mode: 0 analogue, 1-4 photogates only, 5-7 photogates
    /// with one to three analogue channels.
    int m_nInputMode = 0;
    /// Channel numbers (1-4) of the photogate channels, in channel order.
    std::array<int, CHANNEL_COUNT> m_anDigitalChannelId{};
    /// The analogue channel's number in the one-analogue photogate mode.
    int m_nDigitalInputs = 0;
    /// Active channels that are not photogates.
    int m_nDigitalBit = 0;
    /// The weather unit is in use: identification is suspended.
    BYTE m_bWeatherMode = 0;
    /// Multi-channel unit: [0] the unit's index (0 weather), [1] its channel count.
    std::array<int, 2> m_anSpecialSensor{};
    /// The channel's wireless-unit assignment has been applied.
    std::array<BYTE, CHANNEL_COUNT> m_abChannelChanged{};
    /// The channel reports a sensor that the catalogue does not know; it is
    /// treated as empty until it reports something else.
    std::array<BYTE, CHANNEL_COUNT> m_abSensorUnknown{};
    /// The (group, id) last reported as unknown per channel (packed; -1 none),
    /// so that one unknown sensor is reported once.
    std::array<int, CHANNEL_COUNT> m_anUnknownReported{-1, -1, -1, -1};
    /// The id and name of the sensor of a channel the user switched off,
    /// brought back when the channel is switched on again.
    std::array<BYTE, CHANNEL_COUNT> m_abChannelRangeOff{};
    /// The id a channel reported when the user chose its sensor by hand; the
    /// choice stands until the channel reports another id (-1: no choice).
    std::array<int, CHANNEL_COUNT> m_anChoiceReportedId{-1, -1, -1, -1};
};

/// What applying the defaults needs from the view and the decoder.
class ISensorDefaultsView {
public:
    virtual ~ISensorDefaultsView() = default;
    /// The channel's Y axis takes its range (m_adYMin / m_adYMax are set by the caller's view).
    virtual void SetChannelYRange(int nChannel, double dMin, double dMax) = 0;
    /// The decoder's photogate input mode. Returns false when the decoder refuses it.
    virtual bool SetDecoderInputMode(int nMode, const std::array<int, CHANNEL_COUNT>& anDigitalChannelId,
                                     int nDigitalInputs) = 0;
    virtual void ShowChannelTitle(int nChannel, bool bVisible) = 0;
    /// The decoder's 16-bit flag for a sensor code.
    virtual bool Is16BitSensor(int nCode) const = 0;
    virtual void SetDecoderChannelSensor(int nChannel, int nCode, bool b16Bit) = 0;
    /// The decoder's own limits for its special codes; returns 1 when it applied one.
    virtual int ApplyDecoderSensorConstraints(int nChannel, float& fRate, BYTE& nRateCode, int& nSeconds,
                                              BYTE& nTimeIndex) = 0;
    /// The upper rate limits of the device edition and the link in use.
    virtual void LimitSampleRate() = 0;
    virtual void SetDecoderSampleRate(float fRate, int nSeconds) = 0;
    /// All four channels carry hand-entered data.
    virtual bool AllChannelsOwnData() const = 0;
    virtual void SendSetupFrame() = 0;
    /// The display part of the defaults: ring buffers emptied, meters and
    /// titles, X ranges for the capture time, zoom, mouse tool and
    /// measurement reset, then a repaint.
    virtual void RebuildDisplayForDefaults() = 0;
    /// ApplyCaptureSettings of the capture settings (after ApplyChannelSensors).
    virtual void ApplyCaptureSettings() = 0;
    /// Empties the four ring buffers.
    virtual void ResetChannelFifos() = 0;
    /// The Bluetooth LE selection dialog is open.
    virtual bool IsBleSelectDialogOpen() const = 0;
    /// The rotary-motion sensor's disc diameter in mm (CDlgRMSetting, shown
    /// with fDiameter): true on "Done", fDiameter then holding the new one.
    virtual bool RunRotarySetting(float& fDiameter) = 0;
    /// Axes, points and series again after a channel's range changed.
    virtual void RebuildGraph() = 0;
    /// The weather unit's wiring (DlgWeatherSetup): true once "DONE" closed it.
    virtual bool RunWeatherSetup() = 0;
    /// The meter display, with the dials set up for the channels.
    virtual void ShowMeterDisplay() = 0;
    /// Posts the sensors-identified message, so that the defaults are applied
    /// again once the current message is done.
    virtual void PostSensorIdentified() = 0;
    /// The drop counter's setting (CDropSetting, shown with the setting index
    /// and the volume per drop): nSetting and fVolumePerDrop get the dialog's
    /// values; true when the user chose to calibrate ("Yes").
    virtual bool RunDropSetting(int& nSetting, float& fVolumePerDrop) = 0;
    /// The drop counter's calibration (CDropCalib): true on "Done",
    /// fVolumePerDrop then the calibrated volume.
    virtual bool RunDropCalibration(float& fVolumePerDrop) = 0;
};

/// The lowest rate and capture time a sensor code needs.
struct CSensorMinimum {
    float fLowestRate = 10.0f; ///< a rate below this ...
    float fNewRate = 10.0f;    ///< ... becomes this
    int nLowestSeconds = 60;   ///< a capture time below this becomes it
    bool bMedian = false;      ///< the channel's display median is switched on
    bool bAutoStop = false;    ///< the capture stops by itself ("Stop after")
};

/// The lowest rate and time of a sensor code on a device edition.
CSensorMinimum SensorMinimumFor(int nCode, int nDeviceType);

/// Whether a sensor with that calibration serial draws in trace mode.
bool IsTraceModeSerial(int nSerial);

/// The photogate layout of the active channels: the input mode, the photogate
/// channel numbers and the analogue channels.
struct CPhotogateLayout {
    int nInputMode = 0;
    std::array<int, CHANNEL_COUNT> anDigitalChannelId{};
    int nDigitalInputs = 0;
    int nAnalogueChannels = 0;
};
CPhotogateLayout PhotogateLayoutFor(const std::array<bool, CHANNEL_COUNT>& abOn,
                                    const std::array<int, CHANNEL_COUNT>& anCode);

/// The rotary distance channel spans -limit to +limit for a disc of that
/// diameter (mm): 1000 for the 54.73 mm disc, in proportion for others.
float RotaryDistanceLimit(float fDiscDiameter);

/// The name, unit and range of the device's internal temperature on channel 4.
inline const QString INTERNAL_TEMPERATURE_NAME = UiText::InternalTemperatureName;

/// The weather unit's channels once its wiring is confirmed: temperature on
/// channel 1, humidity on channel 2, the unit itself on channel 3 (chosen by
/// hand, with their serials) and the internal temperature on channel 4.
void AssignWeatherChannels(const CSensorCatalogue& catalogue, CCaptureState& state);

/// The drop counter's set-up for a channel: the setting and, when asked
/// for, the calibration; the channel's volume per drop, the setting index
/// and the channel's maximum volume are taken from them.
void SetUpDropCounter(CCaptureState& state, CSensorChannelState& sensors, ISensorDefaultsView& view,
                      int nChannel);

/// Applies the catalogue sensors' defaults to the channels, the capture
/// settings, the decoder and the display.
void ApplySensorDefaults(const CSensorCatalogue& catalogue, CCaptureState& state,
                         CSensorChannelState& sensors, CSensorSetupState& setup, ISensorDefaultsView& view);

/// The lighter set-up of built-in wireless sensors and multi-channel units:
/// the identified codes and names go into the channels, then the capture
/// settings are applied.
void ApplyChannelSensors(const CSensorCatalogue& catalogue, CCaptureState& state,
                         CSensorChannelState& sensors, CSensorSetupState& setup, ISensorDefaultsView& view);
