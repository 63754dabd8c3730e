#pragma once
// Capture files the suites write for the program to open.
#include "files/CaptureFile.h"
#include "sensors/SensorCodes.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

/// A capture with one channel on (ch, 0-based) holding the sensor code and
/// the samples, at the rate code over nDuration seconds.
inline CCaptureFileData OneChannelCapture(int ch, WORD nSensorCode, int nRateCode, int nDuration,
                                          std::vector<std::uint16_t> anSamples) {
    CCaptureFileData d;
    d.nChannelCombo = 0;
    d.abChannelOn[ch] = 1;
    d.anSensorCode[ch] = nSensorCode;
    d.nRateCode = nRateCode;
    d.nDuration = nDuration;
    d.nSampleCount = static_cast<int>(anSamples.size());
    d.anSamples[ch] = std::move(anSamples);
    return d;
}

/// The "Voltage (±10V)" sensor of the shipped set: count c reads
/// -10 V + 20 V x c / 4096.
constexpr WORD VOLTAGE_10V = 61;
inline double Voltage10V(int nCount) {
    return -10.0 + 20.0 * nCount / 4096.0;
}

/// Two voltage ramps at 1,000 samples/s over 5 s, as a capture of two
/// "Voltage (±10V)" sensors leaves them: channel 1 rises from count 0
/// (-10 V) to count 2820 (3.77 V), channel 2 runs 1024 counts (5 V) above it.
inline CCaptureFileData TwoVoltageRamps() {
    constexpr int RATE = 1000, SECONDS = 5, COUNT = RATE * SECONDS;
    CCaptureFileData d;
    d.nChannelCombo = 1;
    d.abChannelOn = {1, 1, 0, 0};
    d.anSensorCode = {VOLTAGE_10V, VOLTAGE_10V, 0, 0};
    d.nRateCode = RATE;
    d.nDuration = SECONDS;
    d.nSampleCount = COUNT;
    for (int i = 0; i < COUNT; ++i) {
        const auto c = static_cast<std::uint16_t>((2820 * i + (COUNT - 1) / 2) / (COUNT - 1));
        d.anSamples[0].push_back(c);
        d.anSamples[1].push_back(static_cast<std::uint16_t>(c + 1024));
    }
    d.nCurChannel = 0;
    d.xScale = CCaptureFileData::CRanges{{0, 0, 0, 0}, {5000, 5000, 5000, 5000}};
    d.yScale = CCaptureFileData::CRanges{{-10, -10, 0, 0}, {10, 10, 0, 0}};
    return d;
}

/// Saved after a regression of channel 3, whose line took channel 2: channel
/// 2 held an oxygen sensor (0 to 27 %) before, channel 3 holds the sensor
/// nCode3 in strUnit3 over fMin3 to fMax3.
inline void SetRegressionOfChannel3(CCaptureFileData& d, WORD nCode3, const QString& strUnit3, float fMin3,
                                    float fMax3) {
    constexpr WORD OXYGEN = 25;
    d.nChannelCombo = 2;
    d.abChannelOn = {0, 1, 1, 0};
    d.anSensorCode = {0, SENSOR_REGRESSION_LINE, nCode3, 0};
    d.nCurChannel = 2;
    // The state before the regression.
    d.dataAnalysis =
        CCaptureFileData::CDataAnalysis{.bOn = 1,
                                        .nRegressionLineChannel = 2,
                                        .nSavedChannelCombo = 2,
                                        .nSavedCurChannel = 2,
                                        .anSavedChannelOn = {0, 1, 1, 0},
                                        .adSavedYMin = {0, 0, fMin3, 0},
                                        .adSavedYMax = {0, 27, fMax3, 0},
                                        .astrSavedUnit = {"", "%", strUnit3, ""},
                                        .anSavedCode = {0, OXYGEN, nCode3, 0},
                                        .afSavedRange = {{{0, 0}, {0, 27}, {fMin3, fMax3}, {0, 0}}}};
    d.regression = CCaptureFileData::CRegression{1, 3};
}

/// An own-data file as the program saves a plotted table of six rows:
/// channel 1 the sensor column "Voltage (±10V)" (code 61, two decimals) with
/// 1.25, 3.5, 2.75, 6, 4.5 and 8 V, channel 2 the own column "Height" in cm
/// with 2, 4.5, 3, 7, 6 and 9. The store holds the values x 1000 after a
/// zero (sample k is row k) at the plot's 1000/s for 1 s, the X axis runs
/// from row 1 to row 6, markers are shown and no line.
constexpr WORD SIX_ROWS_VOLTAGE_CODE = 61;
inline CCaptureFileData SixRowsOwnData() {
    const std::array<std::vector<double>, 2> adRow = {std::vector<double>{1.25, 3.5, 2.75, 6, 4.5, 8},
                                                      std::vector<double>{2, 4.5, 3, 7, 6, 9}};
    CCaptureFileData d;
    d.nChannelCombo = 1;
    d.abChannelOn = {1, 1, 0, 0};
    d.anSensorCode = {SIX_ROWS_VOLTAGE_CODE, SENSOR_USER_CHANNEL, 0, 0};
    d.nRateCode = 1000;
    d.nDuration = 1;
    d.nSampleCount = 7;
    d.nCurChannel = 0;
    d.xScale = CCaptureFileData::CRanges{{1, 1, 1, 1}, {6, 6, 6, 6}};
    d.yScale = CCaptureFileData::CRanges{{-10, 2, 0, 0}, {10, 9, 0, 0}};
    d.astrOwnUnit = std::array<QString, CHANNEL_COUNT>{"V", "cm", "", ""};
    CCaptureFileData::COwnData o;
    o.bPlotted = 1;
    o.bConnect = 0;
    o.bShowMarkers = 1;
    o.anDecimals = {2, 4, 0, 0};
    o.astrName = {QString::fromUtf8("Voltage (±10V)"), "Height(cm)", "", ""};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        // Store entries 1 .. N: the rows, then the entry past the last row.
        o.adValues[ch].assign(7, 0.0);
        d.anSamples[ch].assign(7, 0);
        if (ch >= 2) continue;
        for (std::size_t k = 0; k < 6; ++k) {
            o.adValues[ch][k] = adRow[ch][k] * 1000.0;
            d.anSamples[ch][k + 1] = static_cast<std::uint16_t>(adRow[ch][k] * 1000.0);
        }
    }
    d.ownData = std::move(o);
    return d;
}
