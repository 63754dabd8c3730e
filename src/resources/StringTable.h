#pragma once
// The program's texts. Numbered strings keep the numbers other code and the
// capture files know them by; messages that have no number are named
// constants. Every text is used exactly as written here.
#include <QString>

#include <array>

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
// Sensor identification and selection.
inline const QString DataNotSavedSave = QStringLiteral("Data Not Saved,\nSave?");
/// %1 channel (1-4), %2 group, %3 id.
inline const QString UnknownSensorOnChannel =
    QStringLiteral("CH %1: the sensor reported (group %2, id %3) is not in the sensor-definition file.\n"
                   "The channel is shown as \"No Sensor\".");
inline const QString NoSensorName = QStringLiteral("No Sensor");
inline const QString SelectionSerialNotInUvf =
    QStringLiteral("Cannot find the sensor's serial no. in the UVF file!!");
// Bluetooth, sound, files on disk, printing from the command line, zeroing,
// own data, tools and the dialogs' messages.
/// %1 the device.
inline const QString RfcommNotAuthenticated =
    QStringLiteral("The link to %1 is not authenticated and encrypted, so it was refused.\n"
    "Pair the device with this computer, then connect again.");
/// %1 the error code in eight upper-case hex digits.
inline const QString BleScanFailed = QStringLiteral("Error starting discovering: 0x%1");
inline const QString BleSelectDevice = QStringLiteral("Please select device");
inline const QString BleTooManyDevices = QStringLiteral("Max Connect Device Count is 4");
inline const QString BleNoFreeChannel = QStringLiteral("No Free Channel");
/// %1 the unit.
inline const QString BleNoNotifications =
    QStringLiteral("%1 does not offer its data notifications: it cannot send data.");
/// %1 the file, %2 why.
inline const QString ColorSettingWriteFailed = QStringLiteral("Cannot save the colour settings to %1.\n%2");
inline const QString FolderNotMade = QStringLiteral("The folder %1 cannot be made.");
inline const QString SoundNotPcmWav = QStringLiteral("The sound file is not a 16-bit PCM WAV file.");
inline const QString SoundNoOutputDevice = QStringLiteral("No sound output device was found.");
inline const QString SoundOutputNotStarted = QStringLiteral("The sound output could not be started.");
inline const QString SoundNoInputDevice = QStringLiteral("No sound input device was found.");
inline const QString SoundInputNotOpened = QStringLiteral("The sound input could not be opened.");
inline const QString ReceiverClosedEarly =
    QStringLiteral("the receiver closed the connection before it had taken the whole file");
inline const QString ConnectionGoneEarly = QStringLiteral("the connection was gone before the file was complete");
inline const QString NotAFileFifo = QStringLiteral("it is a named pipe (FIFO), not a file");
inline const QString NotAFileFolder = QStringLiteral("it is a folder, not a file");
inline const QString NotAFileDevice = QStringLiteral("it is a device, not a file");
inline const QString NotAFileSocket = QStringLiteral("it is a socket, not a file");
inline const QString NotARegularFile = QStringLiteral("it is not a regular file");
inline const QString NoSuchFile = QStringLiteral("there is no such file");
/// %1 the system's reason.
inline const QString MayNotBeRead = QStringLiteral("it may not be read (%1)");
inline const QString NotEveryByteWritten = QStringLiteral("not every byte could be written");
inline const QString EmptyFileName = QStringLiteral("the file name is empty");
inline const QString LargerThanBytes = QStringLiteral("it is larger than %1 bytes");
inline const QString FileNotCreated = QStringLiteral("the file was not created");
inline const QString NotOwnFile = QStringLiteral("%1 is a link or not the user's own file");
inline const QString HelpPageEmpty = QStringLiteral("the page is empty");
inline const QString PrintNameEmpty = QStringLiteral("/p: the name of the file to print is empty.");
inline const QString PrintNoFileNamed = QStringLiteral("/p: no file to print was named (noverascope /p FILE).");
/// %1 the file.
inline const QString PrintNotOpened = QStringLiteral("%1 was not printed: it could not be opened.");
/// %1 the file, %2 the printer or PDF file, %3 the reason.
inline const QString PrintNotPrintedOn = QStringLiteral("%1 was not printed on %2: %3.");
inline const QString PrintNoPrinter = QStringLiteral("%1 was not printed: no printer could be used.");
/// Follows the sensor's name.
inline const QString CannotBeZeroed = QStringLiteral(" cannot be zeroed!");
inline const QString SensorZeroingFailed = QStringLiteral("Sensor zeroing failed!");
inline const QString SensorsNotSame = QStringLiteral("Selected Sensors are not the SAME !!");
inline const QString SystemErrorCaption = QStringLiteral("System Error");
inline const QString GraphSoundRateTooLow =
    QStringLiteral("The graph cannot be played as sound below 1 sample/s.");
inline const QString NoGraphForSound = QStringLiteral("There is no recorded graph to turn into sound.");
inline const QString SoundFileNotWritten = QStringLiteral("The sound file %1 could not be written: %2");
inline const QString OwnDataReplaceUnsaved =
    QStringLiteral("The data on the screen have not been saved.\nReplace them with the table?");
inline const QString NoSensorIndex = QStringLiteral("Error getting correct sensor index");
inline const QString NoOwnDataReading = QStringLiteral("No reading arrived from the sensors within 7.5 seconds.");
inline const QString NoBluetoothDevice = QStringLiteral("NO BLUETOOTH DEVICE");
inline const QString RemoteLogNoChannel =
    QStringLiteral("The chosen sub-channels fill no channel.\nPlease choose at least one sub-channel to download.");
inline const QString DataComparisonOn = QStringLiteral("Data comparison is ON!");
inline const QString DataComparisonOff = QStringLiteral("Data comparison is OFF!");
inline const QString PointNotFound = QStringLiteral("Cannot find the point");
inline const QString NewtonNoFirstForce = QStringLiteral("Can't open Newton mode(first Force Sensor not found)");
inline const QString NewtonNoSecondForce = QStringLiteral("Can't open Newton mode(sensod Force Sensor not found)");
inline const QString NewtonNoFreeChannel =
    QStringLiteral("Can't open Newton mode(free channel for sum value not found)");
inline const QString OpenFileCaption = QStringLiteral("Open File");
inline const QString ExitCaption = QStringLiteral("Exit");
inline const QString ExitNotSaved = QStringLiteral("Data Not Saved,\nExit Anyway?");
inline const QString ExitAnalysisCaption = QStringLiteral("Exit Data Analysis");
inline const QString ExitAnalysis =
    QStringLiteral("This will exit Data Analysis Mode.\nYour processed data will be lost\nDo you "
    "want to exit?");
inline const QString MessageCaption = QStringLiteral("Message");
inline const QString EnterNumber = QStringLiteral("Please enter a number.");
inline const QString ValueOutOfRange = QStringLiteral("Input Value is Out of Range!");
inline const QString DeleteAnnotation = QStringLiteral("Delete annotation?");
inline const QString OwnDataNoChannel = QStringLiteral("No channel found! this action will be terminated");
inline const QString OwnDataTableFull =
    QStringLiteral("The table is full: it holds at most %1 rows.\nNo row was added.");
inline const QString OwnDataRowNotNumber =
    QStringLiteral("Row %1 holds \"%2\", which is not a number. Please correct it.");
inline const QString OwnDataConfirmClear = QStringLiteral("Confirm Clear");
inline const QString OwnDataClearCaption = QStringLiteral("CLEAR DATA!!");
inline const QString OwnDataSave = QStringLiteral("Save Data");
inline const QString OwnDataNotSavedCaption = QStringLiteral("DATA NOT SAVED!!");
inline const QString OwnDataCellNotNumber =
    QStringLiteral("Row %1: \"%2\" is not a number. The cell keeps \"%3\".");
// Warnings the command line writes.
inline const QString UnknownOption = QStringLiteral("Ignoring unknown option");
inline const QString CannotOpenFile = QStringLiteral("Cannot open");
} // namespace Msg

// Status lines, captions, titles, legends and read-outs the program writes
// or draws itself.
namespace UiText {
/// Bluetooth connect button and status lines.
inline const QString Connect = QStringLiteral("Connect");
inline const QString Disconnect = QStringLiteral("Disconnect");
inline const QString ConnectedToDevice = QStringLiteral("Connected to Device:%1");
inline const QString NotConnect = QStringLiteral("Not Connect");
inline const QString ConnectingToDevice = QStringLiteral("Connecting to Device:%1");
inline const QString ConnectFailed = QStringLiteral("Connect Failed");
inline const QString ConnectRetrying = QStringLiteral("Connect Failed. Retrying...(%1/3)");
inline const QString Scanning = QStringLiteral("Scanning...");
inline const QString ScanComplete = QStringLiteral("Scan complete");
inline const QString ListedConnected = QStringLiteral(" - Connected");
inline const QString Connecting = QStringLiteral("Connecting..");
inline const QString ConnectSuccess = QStringLiteral("Connect success");
/// Graph labels, axis titles and legends.
inline const QString HoverLabelText = QStringLiteral("Test test test\nTest test test");
inline const QString TimeSeconds = QStringLiteral("Time(s)");
inline const QString AmplitudeVolts = QStringLiteral("Ampl\nV");
inline const QString Time = QStringLiteral("Time");
inline const QString ChannelPrefix = QStringLiteral(" CH");
inline const QString UserChannelPrefix = QStringLiteral(" CHx");
inline const QString DewPointLegend = QStringLiteral(" CH  - Dew Point (\u00B0C)");
/// %1 the channel, 1 to 4.
inline const QString ChannelCaption = QStringLiteral("CH %1");
inline const QString DewPointTitle = QStringLiteral("Dew Point");
inline const QString BatteryLow = QStringLiteral("vKorin QS battery is low!");
/// The table view.
inline const QString SamplesLogged = QStringLiteral("Samples Logged");
inline const QString SampleHeader = QStringLiteral("SAMPLE");
inline const QString Dip = QStringLiteral("Dip");
inline const QString SpeedMetresPerSecond = QStringLiteral("Speed(m/s)");
inline const QString PhotogateAccelerationSameTime =
    QStringLiteral("Acc. (2 Photogates): divide by zero (same time)");
/// Read-outs of the mouse tools.
inline const QString ChannelDifference = QStringLiteral("- Ch2 diff");
inline const QString TimeDifference = QStringLiteral("- Time diff");
inline const QString AmplitudeDifference = QStringLiteral("- Amplitude diff");
inline const QString HeartRate = QStringLiteral("Heart Rate");
inline const QString BreathingRate = QStringLiteral("Breathing Rate");
inline const QString AverageTime = QStringLiteral("- Av. Time");
inline const QString Frequency = QStringLiteral("- Frequency");
inline const QString Channel1Short = QStringLiteral("Chn 1");
inline const QString Channel2Short = QStringLiteral("Chn 2");
inline const QString Amplitude = QStringLiteral("Amplitude");
inline const QString Note = QStringLiteral("Note");
inline const QString MeterChannel = QStringLiteral(" Channel");
inline const QString ReadoutX = QStringLiteral("\nx= ");
inline const QString ReadoutY = QStringLiteral("            y= ");
/// Capture durations; %1 the count.
inline const QString DurationSec = QStringLiteral("%1 Sec");
inline const QString DurationSecs = QStringLiteral("%1 Secs");
inline const QString DurationMin = QStringLiteral("%1 Min");
inline const QString DurationMins = QStringLiteral("%1 Mins");
inline const QString DurationHour = QStringLiteral("%1 Hour");
inline const QString DurationHours = QStringLiteral("%1 Hours");
inline const QString DurationDay = QStringLiteral("%1 Day");
/// Window titles.
inline const QString MainTitle = QStringLiteral("vKorin TKA");
inline const QString HelpTitle = QStringLiteral("vKorin TKA Help");
/// Channel names the program gives.
inline const QString Area = QStringLiteral("Area: ");
inline const QString EdgeVelocityName = QStringLiteral("Thời gian vận tốc");
inline const QString InternalTemperatureName = QStringLiteral("Internal Temperature (-40 to 125°C)");
inline const QString MagnitudeName = QStringLiteral("Magnitude");
inline const QString SoundCardName = QStringLiteral("Sound Sensor (Sound Card)");
inline const QString StethoscopeName = QStringLiteral("Stethoscope");
inline const QString RandomPulseName = QStringLiteral("Random pulse");
inline const QString PulseTrainName = QStringLiteral("Pulse Train");
inline const QString ForceSumName = QStringLiteral("Force(Sum)");
/// %1 the unit.
inline const QString NoBleSensor = QStringLiteral("%1 - NO SENSOR");
inline const QString MicRate = QStringLiteral("44100 Samples/s");
/// Pocket Excel column labels.
inline const QString PocketExcelMilliseconds = QStringLiteral("(ms)");
inline const QString PocketExcelChannel = QStringLiteral("Channel %1");
/// Open Special channel names; %1 the slot.
inline const QString OpenSpecialChannel = QStringLiteral("Ch%1: ");
/// The printed page.
inline const QString PrintName = QStringLiteral("Name");
inline const QString PrintClass = QStringLiteral("Class");
inline const QString PrintComments = QStringLiteral("Comments");
/// Statistics read-out.
inline const QString Mean = QStringLiteral("Mean: ");
inline const QString StdDev = QStringLiteral("Std Dev: ");
inline const QString Max = QStringLiteral("Max: ");
inline const QString Min = QStringLiteral("Min: ");
inline const QString TimeDiffColon = QStringLiteral("- Time diff: ");
inline const QString TimeDiffBlank = QStringLiteral("- Time diff ");
/// Mode captions.
inline const QString ModeGraph = QStringLiteral("GRAPHICAL MODE");
inline const QString ModeGraphCapturing = QStringLiteral("GRAPHICAL (CAPTURING...)");
inline const QString ModeMeter = QStringLiteral("METER MODE");
inline const QString ModeMeterCapturing = QStringLiteral("METER (CAPTURING...)");
inline const QString ModeTable = QStringLiteral("TABLE MODE");
inline const QString ModePhotogate = QStringLiteral("SPEED(PHOTOGATE)");
/// The table view's status line: "Samples Logged <count> ...Logging" or "...Done".
inline const QString Logging = QStringLiteral("Logging");
inline const QString LoggingDone = QStringLiteral("Done");
/// A printf format: the acceleration between two photogates in m/s (the "²" follows).
inline const QString PhotogateAcceleration = QStringLiteral("Acc. (2 Photogates):%.3f m/s");
// Mark a Point's range text: "Range: <from>  to  <to>".
inline const QString MarkRange = QStringLiteral("Range");
inline const QString MarkRangeTo = QStringLiteral("to");
// The printed page's date.
inline const std::array<QString, 7> Weekdays = {
    QStringLiteral("Monday"), QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
    QStringLiteral("Friday"), QStringLiteral("Saturday"), QStringLiteral("Sunday")};
inline const std::array<QString, 12> Months = {
    QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),     QStringLiteral("April"),
    QStringLiteral("May"),     QStringLiteral("June"),     QStringLiteral("July"),      QStringLiteral("August"),
    QStringLiteral("September"), QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
inline const QString Am = QStringLiteral("AM");
inline const QString Pm = QStringLiteral("PM");
} // namespace UiText

// The sound commands.
namespace Sound {
/// The sound commands' messages.
namespace Text {
inline const QString StopCaptureFirst = QStringLiteral("Please stop the data capture first.");
inline const QString NoInputDevice =
    QStringLiteral("No sound input (microphone) was found.\nConnect one and choose Turn Mic On again.");
inline const QString NoFreeStimulusChannel =
    QStringLiteral("All four channels are in use.\nSwitch one off to record the stimulus.");
inline const QString NoSoundFile = QStringLiteral("There is no sound to play yet.");
inline const QString SoundCaption = QStringLiteral("Sound Generation");
} // namespace Text
} // namespace Sound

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
/// Under the time axis while a long load stores its samples: the file's name, per cent done.
inline const QString Loading = QStringLiteral("Loading %1 ... %2 %");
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
// Reasons of the messages above.
/// What is damaged (the second argument of Damaged).
inline const QString DamagedChannelCombination = QStringLiteral("channel combination %1");
inline const QString DamagedChannelIndex = QStringLiteral("channel index %1");
inline const QString DamagedRateCode = QStringLiteral("rate code %1");
inline const QString DamagedCaptureTime = QStringLiteral("capture time %1 s");
inline const QString DamagedSampleCount = QStringLiteral("%1 samples per channel");
inline const QString DamagedTextLength = QStringLiteral("%1 text of %2 characters");
inline const QString DamagedZoomLevel = QStringLiteral("zoom level %1");
inline const QString DamagedSelectedChannel = QStringLiteral("selected channel %1");
inline const QString DamagedDisplayValues = QStringLiteral("%1 display values");
inline const QString DamagedRegressionLineChannel = QStringLiteral("regression line channel %1");
inline const QString DamagedSavedChannelCombination = QStringLiteral("saved channel combination %1");
inline const QString DamagedSavedSelectedChannel = QStringLiteral("saved selected channel %1");
inline const QString DamagedRegressionChannel = QStringLiteral("regression channel %1");
inline const QString DamagedOwnDataRows = QStringLiteral("%1 own-data rows");
inline const QString DamagedPhotogateChannels = QStringLiteral("%1 photogate channels");
inline const QString DamagedPhotogateEvents = QStringLiteral("%1 photogate events");
inline const QString DamagedDiscDiameter = QStringLiteral("disc diameter %1");
inline const QString DamagedIntegratedChannel = QStringLiteral("integrated channel %1");
inline const QString DamagedCutShort = QStringLiteral("it is cut short before the end of its samples");
inline const QString DamagedTooLarge = QStringLiteral("%1 bytes is more than a capture holds");
inline const QString DamagedSections = QStringLiteral("%1 bytes of sections");
inline const QString DamagedNoChannel = QStringLiteral("no channel %1");
/// Reasons of TransferFailed and TransferTimeOut.
inline const QString TransferNotTaken = QStringLiteral("the connection did not take the data");
inline const QString TransferReceiverClosed = QStringLiteral("the receiver closed the connection");
inline const QString TransferNoAnswer = QStringLiteral(": no answer within %1 s");
inline const QString TransferNothingOut = QStringLiteral("nothing went out for %1 s");
inline const QString TransferNothingTaken = QStringLiteral("the receiver took nothing more for %1 s");
inline const QString TransferNotClosed = QStringLiteral("the receiver did not close the connection within %1 s");
/// Reasons of PrintFailed.
inline const QString PrinterNotOpened = QStringLiteral("the printer could not be opened");
inline const QString PrinterRefused = QStringLiteral("the printer refused the page");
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
/// Under the X axis while a long frequency or velocity calculation runs.
inline const QString CalculatingFrequency = QStringLiteral("Calculating the frequency ...");
inline const QString CalculatingVelocity = QStringLiteral("Calculating the velocity ...");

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
    IDS_REMLOG_SEND_SETTINGS = 114,
    IDS_REMLOG_SETTINGS_SENT = 115,
    IDS_REMLOG_NOT_SENT = 116,
    IDS_REMLOG_LIMIT = 117,
    IDS_DOC_TEMPLATE = 128,
    IDS_GROUP_NAME_CH1 = 20008,
    IDS_GROUP_NAME_CH2 = 20019,
    IDS_GROUP_NAME_CH3 = 20030,
    IDS_SENSOR_NAME_CH1 = 20041,
    IDS_SENSOR_NAME_CH2 = 20069,
    IDS_SENSOR_NAME_CH3 = 20097,
    IDS_UNIT_VOLT = 20125,
    IDS_METER_CAPTION = 20153,
    IDS_TIME_FIRST = 20173, // the 21 capture times, 20173 to 20193, by time index
    IDS_SINE_OUTPUT = 20350,
    IDS_ANALYSIS_FIRST = 20600, // the seven analysis names, 20600 to 20606, by analysis index
    IDS_TOOL_FIRST = 20700, // the eight Tools texts, 20700 to 20707
};
