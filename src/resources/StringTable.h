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

// The sensor catalogue, identification and conversion.
inline const QString CannotOpenUvf = QStringLiteral("Can not open uvf.txt");
inline const QString CannotOpenUvfEx = QStringLiteral("Can not open uvf_ex.txt");
inline const QString CannotOpenSensors = QStringLiteral("Can not open sensors.txt");
inline const QString CannotOpenSensorsEx = QStringLiteral("Can not open sensors_ex.txt");
inline const QString CannotOpenGroups = QStringLiteral("Can not open group.txt");
inline const QString NoAutoIdLoad = QStringLiteral("No AUTOIDLOAD.txt!!\nOperation Aborted.");
inline const QString CannotOpenAutoId = QStringLiteral("Cannot open AutoID.txt");
inline const QString AutoIdVrFormatError = QStringLiteral("VR format error in AutoID.txt");
inline const QString SensorsUvfVersionMismatch =
    QStringLiteral("Sensors.txt and UVF.txt version number do not match!");
inline const QString AutoIdUvfVersionMismatch =
    QStringLiteral("AutoID.txt and UVF.txt version number do not match!");
inline const QString SerialNotInUvf =
    QStringLiteral("Cannot find the sensor's serial number in the UVF file!!");
/// %1 channel (0-3), %2 the channel's code, %3 the record's code.
inline const QString SetParaError = QStringLiteral("Channel %1 Set Para Error %2 = %3");

// Damaged definition files. %1 is always the file's name.
/// %2 the line number.
inline const QString BadVersionLine = QStringLiteral("%1, line %2: the version line \"VR\" is not valid.");
/// %2 the position the record should serve (1-based code), %3 the line number.
inline const QString BadCalibrationRecord =
    QStringLiteral("%1, line %3: calibration record %2 is incomplete or holds a field that is not a number. "
                   "Code %2 is shown as not in use.");
/// %2 the record's number, %3 the number expected at its place, %4 the line number.
inline const QString CalibrationRecordOutOfPlace =
    QStringLiteral("%1, line %4: calibration record %2 stands where record %3 was expected. "
                   "The record is ignored.");
/// %2 first missing number, %3 last missing number, %4 the line number.
inline const QString CalibrationRecordsMissing = QStringLiteral(
    "%1, line %4: calibration records %2 to %3 are missing. Their codes are shown as not in use.");
/// %2 the record number, %3 the highest number allowed, %4 the line number.
inline const QString CalibrationRecordOutOfRange =
    QStringLiteral("%1, line %4: calibration record number %2 is outside 1 to %3. The record is ignored.");
/// %2 the line number.
inline const QString BadSensorRecord =
    QStringLiteral("%1, line %2: the sensor record is incomplete or holds a field that is not a number. "
                   "The line is ignored.");
inline const QString NoByteOrderMark =
    QStringLiteral("%1 is not a UTF-16 file with a byte-order mark. The file is not read.");
inline const QString FileTooLarge = QStringLiteral("%1 is too large to be a sensor-definition file. "
                                                   "The file is not read.");
/// %2 what it is instead ("it is a named pipe (FIFO), not a file").
inline const QString DefinitionNotAFile =
    QStringLiteral("%1 is not a sensor-definition file: %2. The file is not read.");
/// %2 the line number.
inline const QString BadAutoIdLine =
    QStringLiteral("%1, line %2: the line does not hold a group, an id and a count. The line is ignored.");
/// %2 group, %3 id, %4 the line number.
inline const QString AutoIdOutOfRange =
    QStringLiteral("%1, line %4: group %2, id %3 lies outside groups 1 to 30 and ids 0 to 199. "
                   "The line is ignored.");
inline const QString AutoIdLoadBadHeader =
    QStringLiteral("%1 has no valid row count line. Sensors cannot be identified by their id voltage.");
/// %2 the row count of the file, %3 the rows that are used.
inline const QString AutoIdLoadTooManyRows = QStringLiteral("%1 lists %2 rows; only the first %3 are used.");
/// %2 the line number.
inline const QString AutoIdLoadBadRow =
    QStringLiteral("%1, line %2: the row is missing or does not hold two numbers. Reading stopped there.");
/// %1 the number of samples the ring buffers could not take during a capture.
inline const QString SamplesDropped =
    QStringLiteral("%1 samples arrived faster than they could be stored and are missing from this capture.");
// The drop counter's set-up and calibration.
inline const QString DropsZero = QStringLiteral("No. of drops equal to zero!!");
inline const QString DropTotalVolumeZero = QStringLiteral("Total volume equal to zero!!");
inline const QString DropStopCalibrationFirst = QStringLiteral("Stop calibration first!!");
// Mark a Point with nothing drawn.
inline const QString MarkPointNoTrace = QStringLiteral("There is no trace to mark a point on.");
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
    IDS_TOOL_FIRST = 20700, // the eight Tools texts, 20700 to 20707
};
