#pragma once
// The text export: the shown capture as tab-separated UTF-16 text that a
// spreadsheet opens, with a short block of headings and one row per sample.
#include "platform/BasicTypes.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>

struct CTextExportInput {
    std::array<bool, CHANNEL_COUNT> abChannelOn{};
    std::array<QString, CHANNEL_COUNT> astrSensorName;
    std::array<QString, CHANNEL_COUNT> astrUnit;
    std::array<int, CHANNEL_COUNT> anDecimals{};
    float fSampleRate = 1000.0f;
    int nRateCode = 1000;
    int nTimeIndex = 0;
    int nSampleCount = 0;
    /// The day of the export, written on every row.
    QDate date;
    /// The physical value of sample i (capture order) of channel ch.
    std::function<double(int ch, int i)> fnValue;
};

/// The capture-time text of a time index ("1 Sec" .. "2 Days"); empty outside 0-20.
QString CaptureTimeText(int nTimeIndex);

/// The export's bytes (byte-order mark included).
QByteArray TextExportBytes(const CTextExportInput& input);

/// Writes the export to strPath through a temporary file in the same folder.
/// On failure returns false with the message in strError.
bool WriteTextExportFile(const QString& strPath, const CTextExportInput& input, QString& strError);
