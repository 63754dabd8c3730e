#pragma once
// The text export: the shown capture as tab-separated UTF-16 text that a
// spreadsheet opens, with a short block of headings and one row per sample.
#include "acquisition/CaptureState.h"
#include "graph/ScreenPoints.h"
#include "platform/BasicTypes.h"
#include "sensors/AccelerationMagnitude.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorConversion.h"

#include <QDate>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

struct CTextExportInput {
    std::array<bool, CHANNEL_COUNT> abChannelOn{};
    std::array<QString, CHANNEL_COUNT> astrSensorName;
    std::array<QString, CHANNEL_COUNT> astrUnit;
    std::array<int, CHANNEL_COUNT> anDecimals{};
    /// The channel is a derived one: its values are written with the
    /// decimals the screen's read-outs show them with (ReadoutDecimals), not
    /// with anDecimals.
    std::array<bool, CHANNEL_COUNT> abReadoutDecimals{};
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

/// The decimals the screen's read-outs (the statistics, the X and Y values,
/// the amplitude difference) show a value with: two above 10 in magnitude,
/// three otherwise.
inline int ReadoutDecimals(double dValue) {
    return std::fabs(dValue) > 10.0 ? 2 : 3;
}

/// Whether a channel holds an analysis's result, whose record's decimals
/// are those of whatever the channel held before (a sensor's, or none after
/// a file was opened): the derivatives and the fitted line (not while own
/// data are plotted, whose channels share the codes 650 to 655), the area,
/// the rotary speeds and the frequency.
inline bool IsDerivedChannelCode(int nCode, bool bOwnData) {
    if (nCode == SENSOR_FIRST_DERIVATIVE || nCode == SENSOR_SECOND_DERIVATIVE) return !bOwnData;
    return IsAnalysisResultCode(nCode);
}

/// The capture-time text of a time index ("1 Sec" .. "2 Days"); empty outside 0-20.
QString CaptureTimeText(int nTimeIndex);

/// The export's bytes (byte-order mark included).
QByteArray TextExportBytes(const CTextExportInput& input);

/// The value a derived channel shows at capture-order sample i, for the
/// channels whose values are not counts in the store: the derivatives (654,
/// 655) take the display value the screen column of the sample shows, the
/// fitted line (656) its value on the line at the sample's time (or, in Ch1
/// vs Ch2, at channel 2's value), and channel 4 of the 3-axis sensor the
/// magnitude of the chosen axes. Returns false for every other channel:
/// its count in the store converts to its value. TView inherits the capture,
/// sensor, display, graph and analysis state (the view, or a test's stand-in).
template <class TView> bool DerivedChannelValue(const TView& v, int ch, int i, double& dValue) {
    const CCaptureState& state = v;
    const CSensorChannelState& sensors = v;
    auto fnConverted = [&](int c, int k) {
        return ConvertVoltsToValue(state, sensors, c, state.CaptureOrderSample(c, k) * 5.0 / 4096.0);
    };
    const int nCode = v.m_aChannelUnit[ch].nSensorCode;
    if (nCode == SENSOR_FIRST_DERIVATIVE || nCode == SENSOR_SECOND_DERIVATIVE) {
        const auto& ad = v.m_adDisplay[ch];
        const int n = std::min<int>(static_cast<int>(ad.size()), std::max(0, v.m_nDownscaleCount));
        if (n <= 0) return false;
        const int nPer = DisplayValueSamples(v.m_bMedianOn != 0, v.m_nMedianStep, v.m_nMedianBlock);
        dValue = ad[static_cast<std::size_t>(std::clamp(i / nPer, 0, n - 1))];
        return true;
    }
    if (nCode == SENSOR_REGRESSION_LINE && v.m_bLinearRegression && v.m_nRegressionLineChannel == ch + 1) {
        // The line through its first and last screen points.
        const int n = std::min(v.m_nXPointCount, MAX_SCREEN_COLUMNS);
        if (n < 2) return false;
        const auto& af = v.m_afPointTime[ch];
        const double x0 = af[0], y0 = af[1];
        const double x1 = af[2 * (n - 1)], y1 = af[2 * (n - 1) + 1];
        if (!(x1 != x0)) return false;
        const double x = v.m_bXYMode ? fnConverted(1, i) : 1000.0 * i / state.m_fSampleRate;
        dValue = y0 + (x - x0) * (y1 - y0) / (x1 - x0);
        return true;
    }
    if (state.m_b3AxisSensor && ch == 3) {
        dValue = GetAccelerationMagnitude(state.m_ab3AxisChoice, [&](int axis) { return fnConverted(axis, i); });
        return true;
    }
    return false;
}

/// The export of what a view shows: its active channels, rate and time, and
/// each sample in capture order converted to its physical value (derived
/// channels: the values they show, DerivedChannelValue). TView as above.
template <class TView> CTextExportInput CollectTextExport(const TView& v, const QDate& date) {
    CTextExportInput in;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        in.abChannelOn[ch] = v.m_abChannelOn[ch] != 0;
        in.astrSensorName[ch] = v.m_strSensorName[ch];
        in.astrUnit[ch] = v.m_aChannelUnit[ch].strUnit;
        in.anDecimals[ch] = v.m_aChannelUnit[ch].nDecimals;
        in.abReadoutDecimals[ch] = IsDerivedChannelCode(v.m_aChannelUnit[ch].nSensorCode, v.m_bOwnDataPlotted != 0);
    }
    in.fSampleRate = v.m_fSampleRate;
    in.nRateCode = v.m_nRateCode;
    in.nTimeIndex = v.m_nTimeIndex;
    in.nSampleCount = std::clamp<int>(v.m_nSampleCount, 0, v.m_aSampleStore.Capacity());
    in.bOwnData = v.m_bOwnDataPlotted != 0;
    in.date = date;
    const CCaptureState& state = v;
    const CSensorChannelState& sensors = v;
    in.fnValue = [&v, &state, &sensors](int ch, int i) {
        double dValue = 0.0;
        if (DerivedChannelValue(v, ch, i, dValue)) return dValue;
        return ConvertVoltsToValue(state, sensors, ch, state.CaptureOrderSample(ch, i) * 5.0 / 4096.0);
    };
    return in;
}

/// Writes the export to strPath through a temporary file in the same folder.
/// On failure returns false with the message in strError.
bool WriteTextExportFile(const QString& strPath, const CTextExportInput& input, QString& strError);
