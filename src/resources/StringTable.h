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

// The file commands.
namespace FileMsg {
inline const QString TkaNotFound = QStringLiteral(" File (*.tka) does not exist or corrupted! ");
inline const QString VqdNotFound = QStringLiteral(" File (*.vqd) does not exist or corrupted! ");
inline const QString HeaderError = QStringLiteral("VKRBFJ header error");
/// %1: the file's path. A file that does not begin as a capture file does.
inline const QString NotCaptureFile = QStringLiteral(
    "%1\nThis is not a capture file, so it cannot be opened. Open a .tka or .vqd file saved by this "
    "program; a text export (.csv) opens in a spreadsheet.");
inline const QString DataHeaderError = QStringLiteral("data header error");
/// %s: the file's name.
inline const QString CannotSave = QStringLiteral("Cannot save %s.\nFile may be read only!");
inline const QString OpenNotSaved = QStringLiteral("Data Not Saved,\nOpen File Anyway?");
inline const QString& NoSensorSelected = Msg::NoSensorSelected;
inline const QString AlreadyExists = QStringLiteral(" already exists. \nDo you want to replace it?");
inline const QString& MedianRateTooLow = Msg::MedianRateTooLow;
/// %1: 0 to 3.
inline const QString GroupMissing = QStringLiteral("Cannot find group in the sensor group list for chn %1!");
/// %1 the file's path, %2 the channel (1-4), %3 the sensor code.
inline const QString SensorMissing =
    QStringLiteral("%1\nThe sensor of channel %2 (code %3) is not in the sensor list. Nothing was loaded.");
inline const QString OpenFilter = QStringLiteral("TKA File (*.tka;*.vqd) |*.tka;*.vqd||");
inline const QString SaveFilter = QStringLiteral("Captured Data (*.tka)|*.tka|Text Export (*.csv)|*.csv||");

// Messages for damaged files and failed writes. %1 is the file's path.
inline const QString Damaged = QStringLiteral("%1\nThe file is damaged (%2). Nothing was loaded.");
inline const QString CutShort =
    QStringLiteral("%1\nThe file ends inside a section; the sections before it were loaded.");
inline const QString EndsAfterSamples = QStringLiteral(
    "%1\nThe file ends right after its samples: the settings saved after them (scales, titles, "
    "measurements) are missing, and the samples are shown with the default settings.");
/// %1 the count the file gives, %2 where its samples end.
inline const QString WrongSampleCount =
    QStringLiteral("its sample count says %1 samples per channel, but its samples end after %2");
inline const QString UnknownSection =
    QStringLiteral("%1\nThe file holds a section this program does not know; it was skipped.");
inline const QString ChangedWhileReading = QStringLiteral(
    "%1\nThe file changed while it was being loaded; samples it no longer held are shown as 0.");
inline const QString WriteFailed = QStringLiteral("Cannot save %1.\n%2");
inline const QString Saturated = QStringLiteral(
    "%1\n%2 sample(s) did not fit into 16 bits and were saved as the nearest value that fits.");
inline const QString ExportFailed = QStringLiteral("Cannot export %1.\n%2");
/// %1 the printer or the PDF file, %2 the reason.
inline const QString PrintFailed = QStringLiteral("The page was not printed on %1.\n%2");

// Pocket Excel export.
inline const QString PocketExcelFilter = QStringLiteral("Pocket Excel Files (*.pxl)|*.pxl||");
inline const QString PocketExcelTooMuch = QStringLiteral("Only the first 16380 data are stored!");
inline const QString PocketExcelTooMuchCaption = QStringLiteral("Too much data");

// Open Special.
inline const QString OpenSpecialHeaderError = QStringLiteral("VKRBFX header error");
inline const QString OpenSpecialNotSame = QStringLiteral("Sample rate and duration not the same!");
inline const QString NoSensor = QStringLiteral("No Sensor");
inline const QString OpenSpecialFilter = QStringLiteral("TKA File (*.tka)|*.tka||");

// Sending a capture to a receiver.
inline const QString ServerAddressCaption = QStringLiteral("Set Server Address");
inline const QString ServerAddressPrompt = QStringLiteral("Enter IP Address please...");
inline const QString ServerAddressPlainText =
    QStringLiteral("The capture goes to this computer as it is, unencrypted, with the name, class and "
                   "comments entered for printing: anyone on the network between can read it.");
/// %1 the address as typed.
inline const QString ServerAddressInvalid = QStringLiteral(
    "\"%1\" is not an address.\nEnter an IPv4 or IPv6 address or a host name (at most 253 characters).");
inline const QString TransferTimeOut = QStringLiteral("Send file time out, please try again.");
inline const QString TransferSourceError = QStringLiteral("Something wrong with opening source file");
inline const QString TransferFinish = QStringLiteral("Transfer finish");
/// %1 the address, %2 the reason.
inline const QString TransferFailed = QStringLiteral("The capture was not sent to %1: %2.");
inline const QString TransferNoAddress =
    QStringLiteral("No server address is set.\nSet Server IP Address first.");
/// %1 the address.
inline const QString TransferProgress = QStringLiteral("Sending the capture to %1 ...");
} // namespace FileMsg

// The analyses: the selection dialog, the derived channels' titles and the
// analyses' messages.
namespace AnalysisText {
// The analysis list is numbered: IDS_ANALYSIS_FIRST + the analysis index.
// The selection dialog.
inline const QString DialogCaption = QStringLiteral("Data Analysis Mode");
inline const QString FunctionSelection = QStringLiteral("Function Selection");
inline const QString Done = QStringLiteral("Done");
inline const QString Cancel = QStringLiteral("Cancel");

// Derived channel titles.
inline const QString FirstDifferentiationTitle = QStringLiteral(" First Differentiation");
inline const QString SecondDifferentiationTitle = QStringLiteral(" Second Differentiation");
inline const QString FrequencyTitle = QStringLiteral("Frequency");
inline const QString VelocityTimeTitle = QStringLiteral("CH - Velocity Time");

// Messages.
inline const QString MedianRateTooLowForXYDifferentiation =
    QStringLiteral("Cannot go median for differentiation in Ch1 vs Ch2 because sampling rate less than 50!");
inline const QString TooFewPointsForRegression =
    QStringLiteral("At least two points are needed for a best straight line.\nPlease select a wider region.");
inline const QString TooFewPointsForStatistics =
    QStringLiteral("At least two points are needed for statistics.\nPlease select a wider region.");
inline const QString NoScaleForIntegration =
    QStringLiteral("The area cannot be computed: the channel's range gives no scale.");
inline const QString EmptyRegionForIntegration =
    QStringLiteral("The area cannot be computed: the selected region holds fewer than two samples.");
} // namespace AnalysisText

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
    IDS_ANALYSIS_FIRST = 20600, // the seven analysis names, 20600 to 20606, by analysis index
    IDS_TOOL_FIRST = 20700, // the eight Tools texts, 20700 to 20707
};
