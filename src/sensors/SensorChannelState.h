#pragma once
// The sensor side of the view's channel state: each channel's calibration
// record and the built-in table of the Bluetooth LE wireless sensors, plus the
// few set-up values the conversion and the channel routines read. The view
// inherits it beside CCaptureState, so the members keep their known names.
#include "platform/BasicTypes.h"
#include "sensors/SensorRecords.h"

#include <QString>

#include <array>
#include <functional>

/// The five wireless sensor families, in the order the conversion tests them.
enum EWirelessFamily : int {
    WIRELESS_CART = 0,
    WIRELESS_MOTION = 1,
    WIRELESS_MAGNETIC = 2,
    WIRELESS_PHOTOGATE = 3,
    WIRELESS_WEATHER = 4,
    WIRELESS_FAMILY_COUNT = 5,
};

class CSensorChannelState {
public:
    static constexpr int WIRELESS_SENSOR_COUNT = 25;
    static constexpr int WIRELESS_NAME_COUNT = 29;

    CSensorChannelState();

    /// Calibration record of each channel's sensor.
    std::array<CChannelCoef, CHANNEL_COUNT> m_aChannelCoef{};

    // --- Built-in wireless sensors ---------------------------------------------
    std::array<CWirelessSensorSpec, WIRELESS_FAMILY_COUNT> m_aWirelessSensors{};
    /// Unit texts in table order: cart 0-3, motion 4-13, magnetic 14-19, photogate 20-21, weather 22-24.
    std::array<QString, WIRELESS_SENSOR_COUNT> m_szWirelessUnit;
    /// The cart's four names twice (0-7), then motion 8-17, magnetic 18-23,
    /// photogate 24-25 and weather 26-28.
    std::array<QString, WIRELESS_NAME_COUNT> m_strWirelessSensorName;
    /// Slopes: cart 0-3, motion 4-13, magnetic 14-19, photogate 24-25, weather 26-28.
    std::array<float, WIRELESS_NAME_COUNT> m_afWirelessSlope{};

    // --- Sensor set-up read by the channel routines ------------------------------
    /// Drop-counter setting: index into the maximum volumes 5 .. 200 ml.
    int m_nDropSetting = 3;

    /// Value of the edge-rate and beat-rate channels (606, 607) as the channel
    /// decoder scales it. Unset, the decoder's scaling of an enabled channel is used.
    std::function<double(int ch, double volts)> m_fnScaleSpecialValue;
    /// Called when a channel that carried an edge-velocity code (659, 684)
    /// receives another code, so that the decoder can release its special channel.
    std::function<void(int ch)> m_fnReleaseSpecialChannel;

    /// Finds a code in the wireless table: its family and entry. For a code
    /// outside every family returns false.
    bool FindWirelessEntry(int nCode, int& nFamily, int& nEntry) const;
    /// Position of a wireless code in the unit table (0-24), or -1.
    int WirelessTableIndex(int nCode) const;
    QString WirelessUnit(int nCode) const;
    QString WirelessName(int nCode) const;

    /// The drop counter's maximum volume (ml) for a setting index (5 .. 200);
    /// an index outside the list gives the nearest end.
    static int DropSettingMaxVolume(int nSetting);
};
