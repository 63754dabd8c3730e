#pragma once
// The program's texts. Numbered strings keep the numbers other code and the
// capture files know them by; messages that have no number are named
// constants. Every text is used exactly as written here.
#include <QString>

/// The numbered string, or an empty string when the number is unknown.
QString LoadString(int nId);

namespace Msg {
// Start-up and the view.
inline const QString NotConnected = QStringLiteral("vKorin TKA is not connected!\nPlease check connection status.");
inline const QString NotConnectedCaptureAborted = QStringLiteral("vKorin TKA is not connected!\nData capture aborted.");
inline const QString CannotOpenVersionTxt = QStringLiteral("Can not open Version.txt");
inline const QString CannotOpenHelp = QStringLiteral("Can not open the help file");
inline const QString TooManySamples =
    QStringLiteral("The chosen sampling rate and time need %1 samples per channel, but at most %2 can be "
                   "stored.\nPlease choose a lower sampling rate or a shorter time.");
// The vendor USB driver could not be started.
inline const QString CannotLoadUsbDriver = QStringLiteral("Error: Can't Load mpusbapi.dll");
// Sampling rates, capture times and the capture step.
inline const QString NoRateIndex = QStringLiteral("Unable to get sampling rate index");
inline const QString NoTimeIndex = QStringLiteral("Unable to get sampling time index");
inline const QString MedianRateTooLow = QStringLiteral("Cannot go median because sampling rate less than 50!");
inline const QString SensorZeroed = QStringLiteral("Sensor zeroed!");
// Device frames: link write failures (kept in the view's link-error text) and decoding.
inline const QString LinkErrorSetup = QStringLiteral("Error Send Setup Info  !");
inline const QString LinkErrorStart = QStringLiteral("Error Send Start Info  !");
inline const QString LinkErrorStop = QStringLiteral("Error Send Stop Info  !");
inline const QString LinkErrorLoggerReset = QStringLiteral("Error Send Logger Reset Info  !");
inline const QString LinkErrorQueryStatus = QStringLiteral("Error Send Query Status  !");
/// Bluetooth serial write failure; %1 is the error code in eight upper-case hex digits.
inline const QString RfcommWriteError = QStringLiteral("Error: 0x%1");
inline const QString ChannelDecodeError = QStringLiteral("Error decoding channel data!!");
inline const QString DigitalModeUnsupported =
    QStringLiteral("Photogates cannot be used together with two or more other sensors.\nData capture aborted.");
// Capture control.
inline const QString NoSensorSelected = QStringLiteral("No sensor is selected.\nData capture aborted.");
inline const QString BatteriesLow =
    QStringLiteral("vKorin TKA batteries are low.\nPlease charge the batteries fully.");
inline const QString StartNotAcknowledged =
    QStringLiteral("USB communication has been interrupted,\nplease disconnect and reconnect");
inline const QString StartNotAcknowledgedTka = QStringLiteral(" TKA ");
inline const QString StartNotAcknowledgedVetu = QStringLiteral(" Vetu ");
inline const QString StartNotAcknowledgedEnd = QStringLiteral("again to reestablish communication.");
// The interface's sensor-table version and the table upload.
/// %1 is the table version the interface reported.
inline const QString UvfVersionNotSupported =
    QStringLiteral("Your TKA UVF version (%1) is not supported, please contact your administrator");
inline const QString UvfFileMismatch = QStringLiteral("vKorin TKA and PC UVF file mismatch!!\nMay get wrong sensor "
                                                      "indication!\nUpgrade vKorim TKA firmware to solve this problem.");
inline const QString CannotLoadUvfToBuffer = QStringLiteral("Cannot load uvf file to buffer");
} // namespace Msg

// Numbered strings used by name.
enum EStringId : int {
    IDS_SOCKETS_INIT_FAILED = 104,
    IDS_GROUP_NAME_CH4 = 112,
    IDS_SENSOR_NAME_CH4 = 113,
    IDS_DOC_TEMPLATE = 128,
    IDS_GROUP_NAME_CH1 = 20008,
    IDS_GROUP_NAME_CH2 = 20019,
    IDS_GROUP_NAME_CH3 = 20030,
    IDS_SENSOR_NAME_CH1 = 20041,
    IDS_SENSOR_NAME_CH2 = 20069,
    IDS_SENSOR_NAME_CH3 = 20097,
    IDS_UNIT_VOLT = 20125,
    IDS_SINE_OUTPUT = 20350,
};
