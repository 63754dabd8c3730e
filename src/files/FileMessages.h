#pragma once
// The texts of the file commands.
#include <QString>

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
inline const QString NoSensorSelected = QStringLiteral("No sensor is selected.\nData capture aborted.");
inline const QString AlreadyExists = QStringLiteral(" already exists. \nDo you want to replace it?");
inline const QString MedianRateTooLow =
    QStringLiteral("Cannot go median because sampling rate less than 50!");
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
} // namespace FileMsg
