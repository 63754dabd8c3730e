#pragma once
// The program's texts. Numbered strings keep the numbers other code and the
// capture files know them by; messages that have no number are named
// constants, one row a text: NV_TEXT(Name, "text") makes the constant Name.
// Every text is used exactly as written here.
#include <QString>

#include <array>

/// The numbered string, or an empty string when the number is unknown.
QString LoadString(int nId);

#define NV_TEXT(name, text) inline const QString name = QStringLiteral(text);

// clang-format off

namespace Msg {
// Start-up and the view.
NV_TEXT(NotConnected, "vKorin TKA is not connected!\nPlease check connection status.")
NV_TEXT(NotConnectedCaptureAborted, "vKorin TKA is not connected!\nData capture aborted.")
NV_TEXT(CannotOpenVersionTxt, "Can not open Version.txt")
NV_TEXT(CannotOpenHelp, "Can not open the help file")
NV_TEXT(TooManySamples, "The chosen sampling rate and time need %1 samples per channel, but at most %2 can be stored.\nPlease choose a lower sampling rate or a shorter time.")
// The vendor USB driver could not be started.
NV_TEXT(CannotLoadUsbDriver, "Error: Can't Load mpusbapi.dll")
// Sampling rates, capture times and the capture step.
NV_TEXT(NoRateIndex, "Unable to get sampling rate index")
NV_TEXT(NoTimeIndex, "Unable to get sampling time index")
NV_TEXT(MedianRateTooLow, "Cannot go median because sampling rate less than 50!")
NV_TEXT(SensorZeroed, "Sensor zeroed!")
// Device frames: link write failures (kept in the view's link-error text) and decoding.
NV_TEXT(LinkErrorSetup, "Error Send Setup Info  !")
NV_TEXT(LinkErrorStart, "Error Send Start Info  !")
NV_TEXT(LinkErrorStop, "Error Send Stop Info  !")
NV_TEXT(LinkErrorLoggerReset, "Error Send Logger Reset Info  !")
NV_TEXT(LinkErrorQueryStatus, "Error Send Query Status  !")
/// Bluetooth serial write failure; %1 is the error code in eight upper-case hex digits.
NV_TEXT(RfcommWriteError, "Error: 0x%1")
NV_TEXT(ChannelDecodeError, "Error decoding channel data!!")
NV_TEXT(DigitalModeUnsupported, "Photogates cannot be used together with two or more other sensors.\nData capture aborted.")
// Capture control.
NV_TEXT(NoSensorSelected, "No sensor is selected.\nData capture aborted.")
/// %1 the channel (1-4) that the interface would not send its own values.
NV_TEXT(SetupMisdealsChannel, "The interface would not send CH %1 the values of its own sensor.\nCheck which sensor each channel shows, then press Start again.\nData capture aborted.")
NV_TEXT(BatteriesLow, "vKorin TKA batteries are low.\nPlease charge the batteries fully.")
NV_TEXT(StartNotAcknowledged, "USB communication has been interrupted,\nplease disconnect and reconnect")
NV_TEXT(StartNotAcknowledgedTka, " TKA ")
NV_TEXT(StartNotAcknowledgedVetu, " Vetu ")
NV_TEXT(StartNotAcknowledgedEnd, "again to reestablish communication.")
// The interface's sensor-table version and the table upload.
/// %1 is the table version the interface reported.
NV_TEXT(UvfVersionNotSupported, "Your TKA UVF version (%1) is not supported, please contact your administrator")
NV_TEXT(UvfFileMismatch, "vKorin TKA and PC UVF file mismatch!!\nMay get wrong sensor indication!\nUpgrade vKorim TKA firmware to solve this problem.")
NV_TEXT(CannotLoadUvfToBuffer, "Cannot load uvf file to buffer")
// The link sends bytes from which no frame of the interface comes.
NV_TEXT(LinkUnusable, "The connected device sends data that this program cannot read.\nCheck that it is a vKorin TKA, then disconnect it and connect it again.")

// The sensor catalogue, identification and conversion.
NV_TEXT(CannotOpenUvf, "Can not open uvf.txt")
NV_TEXT(CannotOpenUvfEx, "Can not open uvf_ex.txt")
NV_TEXT(CannotOpenSensors, "Can not open sensors.txt")
NV_TEXT(CannotOpenSensorsEx, "Can not open sensors_ex.txt")
NV_TEXT(CannotOpenGroups, "Can not open group.txt")
NV_TEXT(NoAutoIdLoad, "No AUTOIDLOAD.txt!!\nOperation Aborted.")
NV_TEXT(CannotOpenAutoId, "Cannot open AutoID.txt")
NV_TEXT(AutoIdVrFormatError, "VR format error in AutoID.txt")
NV_TEXT(SensorsUvfVersionMismatch, "Sensors.txt and UVF.txt version number do not match!")
NV_TEXT(AutoIdUvfVersionMismatch, "AutoID.txt and UVF.txt version number do not match!")
NV_TEXT(SerialNotInUvf, "Cannot find the sensor's serial number in the UVF file!!")
/// %1 channel (0-3), %2 the channel's code, %3 the record's code.
NV_TEXT(SetParaError, "Channel %1 Set Para Error %2 = %3")

// Damaged definition files: one message per file, the faults that follow
// it listed one a line (the first three of them) and how many more.
/// %1 the file's name, %2 the number of faults (more than one).
NV_TEXT(DefinitionFileFaults, "%1: %2 faults")
/// %1 the file's name.
NV_TEXT(DefinitionFileOneFault, "%1: 1 fault")
/// %1 the number of faults not listed.
NV_TEXT(DefinitionFileMoreFaults, "and %1 more")
// The faults. %1 is always the line number.
NV_TEXT(FaultBadVersionLine, "line %1: the version line \"VR\" is not valid")
/// %2 the position the record should serve (1-based code).
NV_TEXT(FaultBadCalibrationRecord, "line %1: calibration record %2 is incomplete or holds a field that is not a number; code %2 is shown as not in use")
/// %2 the record's number, %3 the number expected at its place.
NV_TEXT(FaultCalibrationRecordOutOfPlace, "line %1: calibration record %2 stands where record %3 was expected; it is ignored")
/// %2 first missing number, %3 last missing number.
NV_TEXT(FaultCalibrationRecordsMissing, "line %1: calibration records %2 to %3 are missing; their codes are shown as not in use")
/// %2 the record number, %3 the highest number allowed.
NV_TEXT(FaultCalibrationRecordOutOfRange, "line %1: calibration record number %2 is outside 1 to %3; it is ignored")
/// uvf.txt, when uvf_ex.txt begins after a gap: %1 first missing number,
/// %2 last missing number, %3 the first record of uvf_ex.txt.
NV_TEXT(FaultUvfEndMissing, "at its end: calibration records %1 to %2 are missing (uvf_ex.txt begins with record %3); their codes are shown as not in use")
NV_TEXT(FaultUvfNoRecords, "the file holds no calibration records")
/// uvf_ex.txt: %1 the first code it should serve.
NV_TEXT(FaultUvfExNoRecords, "the file holds no calibration records; codes %1 and above are shown as not in use")
NV_TEXT(FaultGroupNameNotText, "line %1: the group name holds characters that are not text")
NV_TEXT(FaultGroupsNoNames, "the file holds no group names")
/// %1 the number of group names, %2 the highest group the sensor records use.
NV_TEXT(FaultGroupsMissing, "the file names %1 groups; the sensor records use groups up to %2")
NV_TEXT(FaultBadSensorRecord, "line %1: the sensor record is incomplete or holds a field that is not a number; the line is ignored")
NV_TEXT(FaultBadAutoIdLine, "line %1: the line does not hold a group, an id and a count; it is ignored")
/// %2 group, %3 id.
NV_TEXT(FaultAutoIdOutOfRange, "line %1: group %2, id %3 lies outside groups 1 to 30 and ids 0 to 199; the line is ignored")
/// %2 the row count of the file, %3 the rows that are used.
NV_TEXT(FaultAutoIdLoadTooManyRows, "line %1: %2 rows are listed; only the first %3 are used")
NV_TEXT(FaultAutoIdLoadBadRow, "line %1: the row is missing or does not hold two numbers; reading stopped there")
// Definition files that are not read at all. %1 is the file's name.
NV_TEXT(NoByteOrderMark, "%1 is not a UTF-16 file with a byte-order mark. The file is not read.")
NV_TEXT(FileTooLarge, "%1 is too large to be a sensor-definition file. The file is not read.")
/// %2 what it is instead ("it is a named pipe (FIFO), not a file").
NV_TEXT(DefinitionNotAFile, "%1 is not a sensor-definition file: %2. The file is not read.")
NV_TEXT(AutoIdLoadBadHeader, "%1 has no valid row count line. Sensors cannot be identified by their id voltage.")
/// %1 the number of samples the ring buffers could not take during a capture.
NV_TEXT(SamplesDropped, "%1 samples arrived faster than they could be stored and are missing from this capture.")
/// %1 the number of samples per channel that the interface sent during a
/// capture and that are missing from it.
NV_TEXT(SamplesLost, "%1 samples per channel that the interface sent are missing from this capture.")
// The drop counter's set-up and calibration.
NV_TEXT(DropsZero, "No. of drops equal to zero!!")
NV_TEXT(DropTotalVolumeZero, "Total volume equal to zero!!")
NV_TEXT(DropStopCalibrationFirst, "Stop calibration first!!")
// Mark a Point with nothing drawn.
NV_TEXT(MarkPointNoTrace, "There is no trace to mark a point on.")
// Sensor identification and selection.
NV_TEXT(DataNotSavedSave, "Data Not Saved,\nSave?")
/// %1 channel (1-4), %2 group, %3 id.
NV_TEXT(UnknownSensorOnChannel, "CH %1: the sensor reported (group %2, id %3) is not in the sensor-definition file.\nThe channel is shown as \"No Sensor\".")
NV_TEXT(NoSensorName, "No Sensor")
NV_TEXT(SelectionSerialNotInUvf, "Cannot find the sensor's serial no. in the UVF file!!")
// Bluetooth, sound, files on disk, printing from the command line, zeroing,
// own data, tools and the dialogs' messages.
/// %1 the device.
NV_TEXT(RfcommNotAuthenticated, "The link to %1 is not authenticated and encrypted, so it was refused.\nPair the device with this computer, then connect again.")
/// %1 the error code in eight upper-case hex digits.
NV_TEXT(BleScanFailed, "Error starting discovering: 0x%1")
NV_TEXT(BleSelectDevice, "Please select device")
NV_TEXT(BleTooManyDevices, "Max Connect Device Count is 4")
NV_TEXT(BleNoFreeChannel, "No Free Channel")
/// %1 the unit.
NV_TEXT(BleNoNotifications, "%1 does not offer its data notifications: it cannot send data.")
/// %1 the file, %2 why.
NV_TEXT(ColorSettingWriteFailed, "Cannot save the colour settings to %1.\n%2")
NV_TEXT(FolderNotMade, "The folder %1 cannot be made.")
NV_TEXT(SoundNotPcmWav, "The sound file is not a 16-bit PCM WAV file.")
NV_TEXT(SoundNoOutputDevice, "No sound output device was found.")
NV_TEXT(SoundOutputNotStarted, "The sound output could not be started.")
NV_TEXT(SoundNoInputDevice, "No sound input device was found.")
NV_TEXT(SoundInputNotOpened, "The sound input could not be opened.")
NV_TEXT(ReceiverClosedEarly, "the receiver closed the connection before it had taken the whole file")
NV_TEXT(ConnectionGoneEarly, "the connection was gone before the file was complete")
NV_TEXT(NotAFileFifo, "it is a named pipe (FIFO), not a file")
NV_TEXT(NotAFileFolder, "it is a folder, not a file")
NV_TEXT(NotAFileDevice, "it is a device, not a file")
NV_TEXT(NotAFileSocket, "it is a socket, not a file")
NV_TEXT(NotARegularFile, "it is not a regular file")
NV_TEXT(NoSuchFile, "there is no such file")
/// %1 the system's reason.
NV_TEXT(MayNotBeRead, "it may not be read (%1)")
NV_TEXT(LinkLoop, "its path runs into a loop of symbolic links")
/// %1 the path's length in bytes, %2 the system's limit.
NV_TEXT(PathTooLong, "its path is %1 bytes long, more than the system's limit of %2")
/// %1 the system's limit.
NV_TEXT(NameTooLong, "a name in its path is longer than the system's limit of %1 bytes")
NV_TEXT(NotEveryByteWritten, "not every byte could be written")
NV_TEXT(EmptyFileName, "the file name is empty")
NV_TEXT(LargerThanBytes, "it is larger than %1 bytes")
NV_TEXT(FileNotCreated, "the file was not created")
NV_TEXT(NotOwnFile, "%1 is a link or not the user's own file")
NV_TEXT(HelpPageEmpty, "the page is empty")
NV_TEXT(PrintNameEmpty, "/p: the name of the file to print is empty.")
NV_TEXT(PrintNoFileNamed, "/p: no file to print was named (noverascope /p FILE).")
/// %1 the file.
NV_TEXT(PrintNotOpened, "%1 was not printed: it could not be opened.")
/// %1 the file, %2 the printer or PDF file, %3 the reason.
NV_TEXT(PrintNotPrintedOn, "%1 was not printed on %2: %3.")
NV_TEXT(PrintNoPrinter, "%1 was not printed: no printer could be used.")
/// Follows the sensor's name.
NV_TEXT(CannotBeZeroed, " cannot be zeroed!")
NV_TEXT(SensorZeroingFailed, "Sensor zeroing failed!")
NV_TEXT(SensorsNotSame, "Selected Sensors are not the SAME !!")
NV_TEXT(SystemErrorCaption, "System Error")
NV_TEXT(GraphSoundRateTooLow, "The graph cannot be played as sound below 1 sample/s.")
NV_TEXT(NoGraphForSound, "There is no recorded graph to turn into sound.")
NV_TEXT(SoundFileNotWritten, "The sound file %1 could not be written: %2")
NV_TEXT(OwnDataReplaceUnsaved, "The data on the screen have not been saved.\nReplace them with the table?")
NV_TEXT(OwnDataSaveAsCaptureFile,
        "A text export does not keep the table to be shown again: the table is saved as captured data (*.tka).\n"
        "Nothing was saved; the data on the screen and the table stay as they are.")
NV_TEXT(NoSensorIndex, "Error getting correct sensor index")
NV_TEXT(NoOwnDataReading, "No reading arrived from the sensors within 7.5 seconds.")
NV_TEXT(NoBluetoothDevice, "NO BLUETOOTH DEVICE")
NV_TEXT(RemoteLogNoChannel, "The chosen sub-channels fill no channel.\nPlease choose at least one sub-channel to download.")
NV_TEXT(DataComparisonOn, "Data comparison is ON!")
NV_TEXT(DataComparisonOff, "Data comparison is OFF!")
NV_TEXT(PointNotFound, "Cannot find the point")
NV_TEXT(NewtonNoFirstForce, "Can't open Newton mode(first Force Sensor not found)")
NV_TEXT(NewtonNoSecondForce, "Can't open Newton mode(sensod Force Sensor not found)")
NV_TEXT(NewtonNoFreeChannel, "Can't open Newton mode(free channel for sum value not found)")
NV_TEXT(OpenFileCaption, "Open File")
NV_TEXT(ExitCaption, "Exit")
NV_TEXT(ExitNotSaved, "Data Not Saved,\nExit Anyway?")
NV_TEXT(ExitAnalysisCaption, "Exit Data Analysis")
NV_TEXT(ExitAnalysis, "This will exit Data Analysis Mode.\nYour processed data will be lost\nDo you want to exit?")
NV_TEXT(MessageCaption, "Message")
NV_TEXT(EnterNumber, "Please enter a number.")
NV_TEXT(ValueOutOfRange, "Input Value is Out of Range!")
NV_TEXT(DeleteAnnotation, "Delete annotation?")
NV_TEXT(OwnDataNoChannel, "No channel found! this action will be terminated")
NV_TEXT(OwnDataTableFull, "The table is full: it holds at most %1 rows.\nNo row was added.")
NV_TEXT(OwnDataRowNotNumber, "Row %1 holds \"%2\", which is not a number. Please correct it.")
NV_TEXT(OwnDataConfirmClear, "Confirm Clear")
NV_TEXT(OwnDataClearCaption, "CLEAR DATA!!")
NV_TEXT(OwnDataSave, "Save Data")
NV_TEXT(OwnDataNotSavedCaption, "DATA NOT SAVED!!")
NV_TEXT(OwnDataCellNotNumber, "Row %1: \"%2\" is not a number. The cell keeps \"%3\".")
// Warnings the command line writes.
NV_TEXT(UnknownOption, "Ignoring unknown option")
NV_TEXT(CannotOpenFile, "Cannot open")
} // namespace Msg

// Status lines, captions, titles, legends and read-outs the program writes
// or draws itself.
namespace UiText {
/// Bluetooth connect button and status lines.
NV_TEXT(Connect, "Connect")
NV_TEXT(Disconnect, "Disconnect")
NV_TEXT(ConnectedToDevice, "Connected to Device:%1")
NV_TEXT(NotConnect, "Not Connect")
NV_TEXT(ConnectingToDevice, "Connecting to Device:%1")
NV_TEXT(ConnectFailed, "Connect Failed")
NV_TEXT(ConnectRetrying, "Connect Failed. Retrying...(%1/3)")
NV_TEXT(Scanning, "Scanning...")
NV_TEXT(ScanComplete, "Scan complete")
NV_TEXT(ListedConnected, " - Connected")
NV_TEXT(Connecting, "Connecting..")
NV_TEXT(ConnectSuccess, "Connect success")
/// Graph labels, axis titles and legends.
NV_TEXT(HoverLabelText, "Test test test\nTest test test")
NV_TEXT(TimeSeconds, "Time(s)")
NV_TEXT(AmplitudeVolts, "Ampl\nV")
NV_TEXT(Time, "Time")
NV_TEXT(ChannelPrefix, " CH")
NV_TEXT(UserChannelPrefix, " CHx")
NV_TEXT(DewPointLegend, " CH  - Dew Point (\u00B0C)")
/// %1 the channel, 1 to 4.
NV_TEXT(ChannelCaption, "CH %1")
NV_TEXT(DewPointTitle, "Dew Point")
NV_TEXT(BatteryLow, "vKorin QS battery is low!")
/// The table view.
NV_TEXT(SamplesLogged, "Samples Logged")
NV_TEXT(SampleHeader, "SAMPLE")
NV_TEXT(Dip, "Dip")
NV_TEXT(SpeedMetresPerSecond, "Speed(m/s)")
NV_TEXT(PhotogateAccelerationSameTime, "Acc. (2 Photogates): divide by zero (same time)")
/// Read-outs of the mouse tools.
NV_TEXT(ChannelDifference, "- Ch2 diff")
NV_TEXT(TimeDifference, "- Time diff")
NV_TEXT(AmplitudeDifference, "- Amplitude diff")
NV_TEXT(HeartRate, "Heart Rate")
NV_TEXT(BreathingRate, "Breathing Rate")
NV_TEXT(AverageTime, "- Av. Time")
NV_TEXT(Frequency, "- Frequency")
NV_TEXT(Channel1Short, "Chn 1")
NV_TEXT(Channel2Short, "Chn 2")
NV_TEXT(Amplitude, "Amplitude")
NV_TEXT(Note, "Note")
NV_TEXT(MeterChannel, " Channel")
NV_TEXT(ReadoutX, "\nx= ")
NV_TEXT(ReadoutY, "            y= ")
/// Capture durations; %1 the count.
NV_TEXT(DurationSec, "%1 Sec")
NV_TEXT(DurationSecs, "%1 Secs")
NV_TEXT(DurationMin, "%1 Min")
NV_TEXT(DurationMins, "%1 Mins")
NV_TEXT(DurationHour, "%1 Hour")
NV_TEXT(DurationHours, "%1 Hours")
NV_TEXT(DurationDay, "%1 Day")
/// Window titles.
NV_TEXT(MainTitle, "vKorin TKA")
NV_TEXT(HelpTitle, "vKorin TKA Help")
/// Channel names the program gives.
NV_TEXT(Area, "Area: ")
NV_TEXT(EdgeVelocityName, "Thời gian vận tốc")
NV_TEXT(InternalTemperatureName, "Internal Temperature (-40 to 125°C)")
NV_TEXT(MagnitudeName, "Magnitude")
NV_TEXT(SoundCardName, "Sound Sensor (Sound Card)")
NV_TEXT(StethoscopeName, "Stethoscope")
NV_TEXT(RandomPulseName, "Random pulse")
NV_TEXT(PulseTrainName, "Pulse Train")
NV_TEXT(ForceSumName, "Force(Sum)")
/// %1 the unit.
NV_TEXT(NoBleSensor, "%1 - NO SENSOR")
NV_TEXT(MicRate, "44100 Samples/s")
/// Pocket Excel column labels.
NV_TEXT(PocketExcelMilliseconds, "(ms)")
NV_TEXT(PocketExcelChannel, "Channel %1")
/// Open Special channel names; %1 the slot.
NV_TEXT(OpenSpecialChannel, "Ch%1: ")
/// The printed page.
NV_TEXT(PrintName, "Name")
NV_TEXT(PrintClass, "Class")
NV_TEXT(PrintComments, "Comments")
/// Statistics read-out.
NV_TEXT(Mean, "Mean: ")
NV_TEXT(StdDev, "Std Dev: ")
NV_TEXT(Max, "Max: ")
NV_TEXT(Min, "Min: ")
NV_TEXT(TimeDiffColon, "- Time diff: ")
NV_TEXT(TimeDiffBlank, "- Time diff ")
/// Mode captions.
NV_TEXT(ModeGraph, "GRAPHICAL MODE")
NV_TEXT(ModeGraphCapturing, "GRAPHICAL (CAPTURING...)")
NV_TEXT(ModeMeter, "METER MODE")
NV_TEXT(ModeMeterCapturing, "METER (CAPTURING...)")
NV_TEXT(ModeTable, "TABLE MODE")
NV_TEXT(ModePhotogate, "SPEED(PHOTOGATE)")
/// The table view's status line: "Samples Logged <count> ...Logging" or "...Done".
NV_TEXT(Logging, "Logging")
NV_TEXT(LoggingDone, "Done")
/// A printf format: the acceleration between two photogates in m/s (the "²" follows).
NV_TEXT(PhotogateAcceleration, "Acc. (2 Photogates):%.3f m/s")
// Mark a Point's range text: "Range: <from>  to  <to>".
NV_TEXT(MarkRange, "Range")
NV_TEXT(MarkRangeTo, "to")
// The printed page's date.
inline const std::array<QString, 7> Weekdays = {
    QStringLiteral("Monday"), QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
    QStringLiteral("Friday"), QStringLiteral("Saturday"), QStringLiteral("Sunday")};
inline const std::array<QString, 12> Months = {
    QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),     QStringLiteral("April"),
    QStringLiteral("May"),     QStringLiteral("June"),     QStringLiteral("July"),      QStringLiteral("August"),
    QStringLiteral("September"), QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
NV_TEXT(Am, "AM")
NV_TEXT(Pm, "PM")
} // namespace UiText

// The sound commands.
namespace Sound {
/// The sound commands' messages.
namespace Text {
NV_TEXT(StopCaptureFirst, "Please stop the data capture first.")
NV_TEXT(NoInputDevice, "No sound input (microphone) was found.\nConnect one and choose Turn Mic On again.")
NV_TEXT(NoFreeStimulusChannel, "All four channels are in use.\nSwitch one off to record the stimulus.")
NV_TEXT(NoSoundFile, "There is no sound to play yet.")
NV_TEXT(SoundCaption, "Sound Generation")
} // namespace Text
} // namespace Sound

// The file commands.
namespace FileMsg {
NV_TEXT(TkaNotFound, " File (*.tka) does not exist or corrupted! ")
NV_TEXT(VqdNotFound, " File (*.vqd) does not exist or corrupted! ")
NV_TEXT(HeaderError, "VKRBFJ header error")
/// %1: the file's path. A file that does not begin as a capture file does.
NV_TEXT(NotCaptureFile, "%1\nThis is not a capture file, so it cannot be opened. Open a .tka or .vqd file saved by this program; a text export (.csv) opens in a spreadsheet.")
NV_TEXT(DataHeaderError, "data header error")
/// %s: the file's name.
NV_TEXT(CannotSave, "Cannot save %s.\nFile may be read only!")
NV_TEXT(OpenNotSaved, "Data Not Saved,\nOpen File Anyway?")
inline const QString& NoSensorSelected = Msg::NoSensorSelected;
NV_TEXT(AlreadyExists, " already exists. \nDo you want to replace it?")
inline const QString& MedianRateTooLow = Msg::MedianRateTooLow;
/// %1: 0 to 3.
NV_TEXT(GroupMissing, "Cannot find group in the sensor group list for chn %1!")
/// %1 the file's path, %2 the channel (1-4), %3 the sensor code.
NV_TEXT(SensorMissing, "%1\nThe sensor of channel %2 (code %3) is not in the sensor list. Nothing was loaded.")
NV_TEXT(OpenFilter, "TKA File (*.tka;*.vqd) |*.tka;*.vqd||")
NV_TEXT(SaveFilter, "Captured Data (*.tka)|*.tka|Text Export (*.csv)|*.csv||")

// Messages for damaged files and failed writes. %1 is the file's path.
NV_TEXT(Damaged, "%1\nThe file is damaged (%2). Nothing was loaded.")
NV_TEXT(CutShort, "%1\nThe file ends inside a section; the sections before it were loaded.")
NV_TEXT(EndsAfterSamples, "%1\nThe file ends right after its samples: the settings saved after them (scales, titles, measurements) are missing, and the samples are shown with the default settings.")
/// %1 the count the file gives, %2 where its samples end.
NV_TEXT(WrongSampleCount, "its sample count says %1 samples per channel, but its samples end after %2")
/// %1 the file's path, %2 the first tag this program does not know.
NV_TEXT(UnknownSection, "%1\nThe file holds a section this program does not know (\"%2\"); it was skipped.")
/// %1 the file's path. A file of no bytes at all.
NV_TEXT(EmptyFile, "%1\nThe file is empty (0 bytes): it holds no capture. Nothing was loaded.")
/// %1 the file's path, %2 why the system would not open it.
NV_TEXT(CannotOpen, "%1\nThe file cannot be opened: %2.")
/// %1 the path saved to.
NV_TEXT(SaveOverFolder, "Cannot save %1.\nThere is a folder of that name; choose another name.")
/// %1 the path saved to, %2 its folder.
NV_TEXT(SaveFolderMissing, "Cannot save %1.\nThe folder %2 does not exist.")
NV_TEXT(ChangedWhileReading, "%1\nThe file changed while it was being loaded; samples it no longer held are shown as 0.")
/// Under the time axis while a long load stores its samples: the file's name, per cent done.
NV_TEXT(Loading, "Loading %1 ... %2 %")
NV_TEXT(WriteFailed, "Cannot save %1.\n%2")
NV_TEXT(Saturated, "%1\n%2 sample(s) did not fit into 16 bits and were saved as the nearest value that fits.")
NV_TEXT(ExportFailed, "Cannot export %1.\n%2")
/// %1 the printer or the PDF file, %2 the reason.
NV_TEXT(PrintFailed, "The page was not printed on %1.\n%2")

// Pocket Excel export.
NV_TEXT(PocketExcelFilter, "Pocket Excel Files (*.pxl)|*.pxl||")
NV_TEXT(PocketExcelTooMuch, "Only the first 16380 data are stored!")
NV_TEXT(PocketExcelTooMuchCaption, "Too much data")

// Open Special.
NV_TEXT(OpenSpecialHeaderError, "VKRBFX header error")
NV_TEXT(OpenSpecialNotSame, "Sample rate and duration not the same!")
NV_TEXT(NoSensor, "No Sensor")
NV_TEXT(OpenSpecialFilter, "TKA File (*.tka)|*.tka||")

// Sending a capture to a receiver.
NV_TEXT(ServerAddressCaption, "Set Server Address")
NV_TEXT(ServerAddressPrompt, "Enter IP Address please...")
NV_TEXT(ServerAddressPlainText, "The capture goes to this computer as it is, unencrypted, with the name, class and comments entered for printing: anyone on the network between can read it.")
/// %1 the address as typed.
NV_TEXT(ServerAddressInvalid, "\"%1\" is not an address.\nEnter an IPv4 or IPv6 address or a host name (at most 253 characters).")
NV_TEXT(TransferTimeOut, "Send file time out, please try again.")
NV_TEXT(TransferSourceError, "Something wrong with opening source file")
NV_TEXT(TransferFinish, "Transfer finish")
/// %1 the address, %2 the reason.
NV_TEXT(TransferFailed, "The capture was not sent to %1: %2.")
NV_TEXT(TransferNoAddress, "No server address is set.\nSet Server IP Address first.")
/// %1 the address.
NV_TEXT(TransferProgress, "Sending the capture to %1 ...")
// Reasons of the messages above.
/// What is damaged (the second argument of Damaged).
NV_TEXT(DamagedChannelCombination, "channel combination %1")
NV_TEXT(DamagedChannelIndex, "channel index %1")
NV_TEXT(DamagedRateCode, "rate code %1")
NV_TEXT(DamagedCaptureTime, "capture time %1 s")
NV_TEXT(DamagedSampleCount, "%1 samples per channel")
NV_TEXT(DamagedTextLength, "%1 text of %2 characters")
NV_TEXT(DamagedZoomLevel, "zoom level %1")
NV_TEXT(DamagedSelectedChannel, "selected channel %1")
NV_TEXT(DamagedDisplayValues, "%1 display values")
NV_TEXT(DamagedRegressionLineChannel, "regression line channel %1")
NV_TEXT(DamagedSavedChannelCombination, "saved channel combination %1")
NV_TEXT(DamagedSavedSelectedChannel, "saved selected channel %1")
NV_TEXT(DamagedRegressionChannel, "regression channel %1")
NV_TEXT(DamagedOwnDataRows, "%1 own-data rows")
NV_TEXT(DamagedPhotogateChannels, "%1 photogate channels")
NV_TEXT(DamagedPhotogateEvents, "%1 photogate events")
NV_TEXT(DamagedDiscDiameter, "disc diameter %1")
NV_TEXT(DamagedIntegratedChannel, "integrated channel %1")
NV_TEXT(DamagedCutShort, "it is cut short before the end of its samples")
NV_TEXT(DamagedTooLarge, "%1 bytes is more than a capture holds")
NV_TEXT(DamagedSections, "%1 bytes of sections")
NV_TEXT(DamagedNoChannel, "no channel %1")
/// %1 the first tag after the samples as read (a byte that is not printable
/// as \xNN), %2 the tag that belongs there.
NV_TEXT(DamagedFirstTag, "its first section's tag is spoilt: \"%1\" where \"%2\" belongs")
/// %1 the count the file gives, %2 the bytes found where its samples end by
/// that count (a byte that is not printable as \xNN).
NV_TEXT(DamagedNoSection, "where its sample count of %1 per channel ends the samples, no section begins: \"%2\" stands there")
/// %1 what is damaged, %2 the tag before it that this program does not know
/// (a byte that is not printable as \xNN).
NV_TEXT(DamagedAfterUnknownTag, "%1, read after the unknown section tag \"%2\"")
/// Reasons of TransferFailed and TransferTimeOut.
NV_TEXT(TransferNotTaken, "the connection did not take the data")
NV_TEXT(TransferReceiverClosed, "the receiver closed the connection")
NV_TEXT(TransferNoAnswer, ": no answer within %1 s")
NV_TEXT(TransferNothingOut, "nothing went out for %1 s")
NV_TEXT(TransferNothingTaken, "the receiver took nothing more for %1 s")
NV_TEXT(TransferNotClosed, "the receiver did not close the connection within %1 s")
/// Reasons of PrintFailed.
NV_TEXT(PrinterNotOpened, "the printer could not be opened")
NV_TEXT(PrinterRefused, "the printer refused the page")
} // namespace FileMsg

// The analyses: the selection dialog, the derived channels' titles and the
// analyses' messages.
namespace AnalysisText {
// The analysis list is numbered: IDS_ANALYSIS_FIRST + the analysis index.
// The selection dialog.
NV_TEXT(DialogCaption, "Data Analysis Mode")
NV_TEXT(FunctionSelection, "Function Selection")
NV_TEXT(Done, "Done")
NV_TEXT(Cancel, "Cancel")

// Derived channel titles.
NV_TEXT(FirstDifferentiationTitle, " First Differentiation")
NV_TEXT(SecondDifferentiationTitle, " Second Differentiation")
NV_TEXT(FrequencyTitle, "Frequency")
NV_TEXT(VelocityTimeTitle, "CH - Velocity Time")
/// Under the X axis while a long frequency or velocity calculation runs.
NV_TEXT(CalculatingFrequency, "Calculating the frequency ...")
NV_TEXT(CalculatingVelocity, "Calculating the velocity ...")

// Messages.
NV_TEXT(MedianRateTooLowForXYDifferentiation, "Cannot go median for differentiation in Ch1 vs Ch2 because sampling rate less than 50!")
NV_TEXT(TooFewPointsForRegression, "At least two points are needed for a best straight line.\nPlease select a wider region.")
NV_TEXT(TooFewPointsForStatistics, "At least two points are needed for statistics.\nPlease select a wider region.")
NV_TEXT(NoScaleForIntegration, "The area cannot be computed: the channel's range gives no scale.")
NV_TEXT(EmptyRegionForIntegration, "The area cannot be computed: the selected region holds fewer than two samples.")
} // namespace AnalysisText

// clang-format on

#undef NV_TEXT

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
