#pragma once
// The text export: the shown capture as tab-separated UTF-16 text that a
// spreadsheet opens, with a short block of headings and one row per sample.
#include "acquisition/CaptureState.h"
#include "platform/BasicTypes.h"
#include "sensors/SensorConversion.h"

#include <QDate>
#include <QString>

#include <algorithm>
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
    /// Own data are plotted: store entry 0 is the table's placeholder and the
    /// rows are the table's, samples 1 .. nSampleCount - 1. Otherwise every
    /// sample of the capture gives a row, sample 0 included.
    bool bOwnData = false;
    /// The day of the export, written on every row.
    QDate date;
    /// The physical value of sample i (capture order) of channel ch.
    std::function<double(int ch, int i)> fnValue;
};

/// The capture-time text of a time index ("1 Sec" .. "2 Days"); empty outside 0-20.
QString CaptureTimeText(int nTimeIndex);

/// The export's bytes (byte-order mark included).
QByteArray TextExportBytes(const CTextExportInput& input);

/// The export of what a view shows: its active channels, rate and time, and
/// each sample in capture order converted to its physical value. TView
/// inherits CCaptureState and CSensorChannelState (the view, or a test's
/// stand-in).
template <class TView> CTextExportInput CollectTextExport(const TView& v, const QDate& date) {
    CTextExportInput in;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        in.abChannelOn[ch] = v.m_abChannelOn[ch] != 0;
        in.astrSensorName[ch] = v.m_strSensorName[ch];
        in.astrUnit[ch] = v.m_aChannelUnit[ch].strUnit;
        in.anDecimals[ch] = v.m_aChannelUnit[ch].nDecimals;
    }
    in.fSampleRate = v.m_fSampleRate;
    in.nRateCode = v.m_nRateCode;
    in.nTimeIndex = v.m_nTimeIndex;
    in.nSampleCount = std::clamp<int>(v.m_nSampleCount, 0, v.m_aSampleStore.Capacity());
    in.bOwnData = v.m_bOwnDataPlotted != 0;
    in.date = date;
    const CCaptureState& state = v;
    const CSensorChannelState& sensors = v;
    in.fnValue = [&state, &sensors](int ch, int i) {
        return ConvertVoltsToValue(state, sensors, ch, state.CaptureOrderSample(ch, i) * 5.0 / 4096.0);
    };
    return in;
}

/// Writes the export to strPath through a temporary file in the same folder.
/// On failure returns false with the message in strError.
bool WriteTextExportFile(const QString& strPath, const CTextExportInput& input, QString& strError);
