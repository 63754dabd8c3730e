#pragma once
// The texts of the sensor catalogue, identification and conversion. They
// extend the program's Msg:: texts and are used exactly as written.
#include <QString>

namespace Msg {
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
} // namespace Msg
