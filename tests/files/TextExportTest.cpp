// The text export: its exact bytes, and the rows of a view's capture and of
// its own data checked against values worked out here from the channels'
// calibrations, their decimals, the rate and the wrapped store.
#include "files/TextExport.h"
#include "FileTestView.h"
#include "TestSupport.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
QByteArray Utf16(const QString& str) {
    QByteArray b("\xFF\xFE", 2);
    for (QChar c : str) {
        b.append(static_cast<char>(c.unicode() & 0xFF));
        b.append(static_cast<char>(c.unicode() >> 8));
    }
    return b;
}

CTextExportInput SmallCapture() {
    CTextExportInput in;
    in.abChannelOn = {true, false, true, false};
    in.astrSensorName = {"Temperature (-10 to 110°C)", "x", "Voltage (±10V)", "y"};
    in.astrUnit = {"°C", "x", "V", "y"};
    in.anDecimals = {1, 0, 0, 0};
    in.fSampleRate = 10.0f;
    in.nRateCode = 10;
    in.nTimeIndex = 1;
    in.nSampleCount = 3;
    in.date = QDate(2024, 3, 7);
    in.fnValue = [](int ch, int i) { return ch == 0 ? 20.25 + i : -1.6 * i; };
    return in;
}
} // namespace

TEST(TextExport, ExactBytesOfASmallCapture) {
    const QString strExpected = QStringLiteral("***Sensor Selected***\r\n"
                                               "CH 1-Temperature (-10 to 110°C)\r\n"
                                               "CH 3-Voltage (±10V)\r\n"
                                               "***Sampling Rate***\r\n"
                                               "10 Samples/s\r\n"
                                               "***Capture Time***\r\n"
                                               "2 Secs\r\n"
                                               "Date\tTime (s)\t°C\tV\r\n"
                                               "7-3-2024\t0.000000\t20.2\t-0\r\n"
                                               "7-3-2024\t0.100000\t21.2\t-2\r\n"
                                               "7-3-2024\t0.200000\t22.2\t-3\r\n");
    const QByteArray bytes = TextExportBytes(SmallCapture());
    EXPECT_EQ(
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2)
            .toStdString(),
        strExpected.toStdString());
    EXPECT_EQ(bytes.toHex(), Utf16(strExpected).toHex());
}

TEST(TextExport, RateLinesAndEmptyCaptures) {
    struct CCase {
        float fRate;
        int nRateCode;
        const char* pszLine;
    };
    for (const CCase& c :
         {CCase{0.1f, 60000, "0.100000 Samples/s"}, CCase{1.0f / 60.0f, 60001, "0.016667 Samples/s"},
          CCase{1.0f / 3600.0f, 60003, "0.000278 Samples/s"}, CCase{1000.0f, 1000, "1000 Samples/s"}}) {
        CTextExportInput in = SmallCapture();
        in.fSampleRate = c.fRate;
        in.nRateCode = c.nRateCode;
        in.nSampleCount = 0;
        const QByteArray bytes = TextExportBytes(in);
        EXPECT_TRUE(bytes.contains(Utf16(QString::fromLatin1(c.pszLine) + "\r\n").mid(2))) << c.pszLine;
        EXPECT_TRUE(bytes.endsWith(Utf16("Date\tTime (s)\t°C\tV\r\n").mid(2)));
    }
}

TEST(TextExport, EverySampleGivesARowAndFailuresAreReported) {
    CTestDir dir;
    CTextExportInput in = SmallCapture();
    in.nSampleCount = 1000;
    in.fSampleRate = 1000.0f;
    QString strError;
    const QString strPath = dir.File("run1.csv");
    ASSERT_TRUE(WriteTextExportFile(strPath, in, strError));
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString str =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_EQ(str.count("7-3-2024\t"), 1000);
    EXPECT_TRUE(str.contains("\t0.999000\t"));

    EXPECT_FALSE(WriteTextExportFile(dir.File("no such folder/run1.csv"), in, strError));
    EXPECT_TRUE(strError.startsWith("Cannot export " + dir.File("no such folder/run1.csv")));
}

namespace {

QString Printf(const char* pszFormat, double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pszFormat, d);
    return QString::fromLatin1(buf);
}

// The lines of an export (its byte-order mark checked and dropped).
QStringList ExportLines(const QByteArray& bytes) {
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString str =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(str.endsWith("\r\n"));
    QStringList lines = str.split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// A raw count as stored in entry e of a channel.
double StoredCount(int ch, int e) {
    return ch == 0 ? 100.0 + 73.0 * e : 4000.0 - 61.0 * e;
}

} // namespace

TEST(TextExport, RowsOfAWrappedCaptureHoldTheConvertedValues) {
    auto pView = std::make_unique<CFileTestView>(4096);
    CFileTestView& v = *pView;
    v.m_nDeviceType = 1;
    // Channel 1: linear calibration, -20 + 26 x volts in -20 .. 110, two decimals.
    v.m_abChannelOn[0] = 1;
    v.m_aChannelUnit[0].nSensorCode = 54;
    v.m_aChannelUnit[0].fMin = -20.0f;
    v.m_aChannelUnit[0].fMax = 110.0f;
    v.m_aChannelUnit[0].nDecimals = 2;
    v.m_aChannelUnit[0].strUnit = QStringLiteral("°C");
    v.m_strSensorName[0] = QStringLiteral("Temperature");
    CChannelCoef& lin = v.m_aChannelCoef[0];
    lin.nCalType = 1;
    lin.fLinLow = -1.0f;
    lin.fLinHigh = 6.0f;
    lin.fOffset = -20.0f;
    lin.fSlope = 26.0f;
    // Channel 3: outside its linear interval, the polynomial 1 + 2 V + 0.5 V^2
    // in -100 .. 100; 5 decimals print as 4.
    v.m_abChannelOn[2] = 1;
    v.m_aChannelUnit[2].nSensorCode = 25;
    v.m_aChannelUnit[2].fMin = -100.0f;
    v.m_aChannelUnit[2].fMax = 100.0f;
    v.m_aChannelUnit[2].nDecimals = 5;
    v.m_aChannelUnit[2].strUnit = QStringLiteral("%");
    v.m_strSensorName[2] = QStringLiteral("Oxygen");
    CChannelCoef& poly = v.m_aChannelCoef[2];
    poly.nCalType = 1;
    poly.afA[0] = 1.0f;
    poly.afA[1] = 2.0f;
    poly.afA[2] = 0.5f;
    // 7 samples/s, a store of 50 steps that has wrapped: sample i of a
    // channel lies at step (samples per tick + channel start + i) mod 50.
    v.m_fSampleRate = 7.0f;
    v.m_nRateCode = 7;
    v.m_nTimeIndex = 4;
    v.m_nTotalSamples = 50;
    v.m_nSampleCount = 50;
    v.m_bStoreFromZero = 0;
    v.m_nSamplesPerTick = 10;
    v.m_anChannelStart[0] = 25;
    v.m_anChannelStart[2] = 3;
    for (int e = 0; e < 50; ++e) {
        v.m_aSampleStore.SetSample(0, e, StoredCount(0, e));
        v.m_aSampleStore.SetSample(2, e, StoredCount(2, e));
        v.m_aSampleStore.SetSample(1, e, 9999.0);
    }

    // The rows as worked out here: the conversion, clamped to the range,
    // rounded to single precision and printed with the channel's decimals.
    QStringList astrRows;
    for (int i = 0; i < 50; ++i) {
        const double dVolts1 = StoredCount(0, (10 + 25 + i) % 50) * 5.0 / 4096.0;
        const double dVolts3 = StoredCount(2, (10 + 3 + i) % 50) * 5.0 / 4096.0;
        const double d1 = std::clamp(-20.0 + 26.0 * dVolts1, -20.0, 110.0);
        const double d3 = std::clamp(1.0 + 2.0 * dVolts3 + 0.5 * dVolts3 * dVolts3, -100.0, 100.0);
        astrRows << QStringLiteral("5-11-2024\t") + Printf("%.6f", static_cast<float>(i) / 7.0f) +
                        QLatin1Char('\t') + Printf("%.2f", static_cast<float>(d1)) + QLatin1Char('\t') +
                        Printf("%.4f", static_cast<float>(d3));
    }

    // Numbers in the file never follow the user's locale.
    QStringList lines;
    {
        CScopedCommaLocale comma;
        lines = ExportLines(TextExportBytes(CollectTextExport(v, QDate(2024, 11, 5))));
    }
    ASSERT_EQ(lines.size(), 7 + 1 + 50);
    EXPECT_EQ(lines.mid(0, 8), (QStringList{"***Sensor Selected***", "CH 1-Temperature", "CH 3-Oxygen",
                                            "***Sampling Rate***", "7 Samples/s", "***Capture Time***",
                                            "10 Secs", QString::fromUtf8("Date\tTime (s)\t°C\t%")}));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(lines[8 + i], astrRows[i]) << i;
}

TEST(TextExport, OwnDataGiveTheTableRowsWithoutTheStoresPlaceholder) {
    auto pView = std::make_unique<CFileTestView>(4096);
    CFileTestView& v = *pView;
    // Three rows of a table: store entries 1 .. 3 hold the values x 1000,
    // entry 0 is the placeholder; one value per millisecond.
    v.m_bOwnDataPlotted = 1;
    v.m_abChannelOn[0] = 1;
    v.m_aChannelUnit[0].nSensorCode = 650;
    v.m_aChannelUnit[0].fMin = -1000.0f;
    v.m_aChannelUnit[0].fMax = 1000.0f;
    v.m_aChannelUnit[0].nDecimals = 1;
    v.m_aChannelUnit[0].strUnit = QStringLiteral("cm");
    v.m_strSensorName[0] = QStringLiteral("Height");
    v.m_fSampleRate = 1000.0f;
    v.m_nRateCode = 1000;
    v.m_nSampleCount = 4;
    v.m_bStoreFromZero = 1;
    const double adRow[] = {0.0, 12.5, -3.26, 7.0};
    for (int e = 0; e < 4; ++e)
        v.m_aSampleStore.SetSample(0, e, adRow[e] * 1000.0);
    const QStringList lines = ExportLines(TextExportBytes(CollectTextExport(v, QDate(2024, 3, 7))));
    ASSERT_EQ(lines.size(), 6 + 1 + 3);
    EXPECT_EQ(lines[6], "Date\tTime (s)\tcm");
    EXPECT_EQ(lines[7], "7-3-2024\t0.001000\t12.5");
    EXPECT_EQ(lines[8], "7-3-2024\t0.002000\t-3.3");
    EXPECT_EQ(lines[9], "7-3-2024\t0.003000\t7.0");
}

TEST(TextExport, TheThreeAxisMagnitudeIsWrittenAsTheScreenShowsIt) {
    auto pView = std::make_unique<CFileTestView>(4096);
    CFileTestView& v = *pView;
    // Axes X, Y and Z of the 3-axis sensor on channels 1 to 3, their
    // magnitude on channel 4 (nothing of it in the store).
    v.m_b3AxisSensor = 1;
    v.m_ab3AxisChoice = {1, 1, 1, 0};
    const int anCode[] = {SENSOR_ACCEL_X, SENSOR_ACCEL_Y, SENSOR_ACCEL_Z, SENSOR_3AXIS_MAGNITUDE};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        v.m_abChannelOn[ch] = 1;
        v.m_aChannelUnit[ch].nSensorCode = static_cast<WORD>(anCode[ch]);
        v.m_aChannelUnit[ch].fMin = ch == 3 ? 0.0f : -6.0f;
        v.m_aChannelUnit[ch].fMax = ch == 3 ? 11.0f : 6.0f;
        v.m_aChannelUnit[ch].nDecimals = 2;
        v.m_aChannelUnit[ch].strUnit = QStringLiteral("g");
    }
    v.m_fSampleRate = 100.0f;
    v.m_nRateCode = 100;
    v.m_nSampleCount = 3;
    v.m_bStoreFromZero = 1;
    // Counts 2062, 2268 and 2886 are 2, 3 and 6 g: a magnitude of 7 g.
    for (int e = 0; e < 3; ++e) {
        v.m_aSampleStore.SetSample(0, e, 2062.0);
        v.m_aSampleStore.SetSample(1, e, 2268.0);
        v.m_aSampleStore.SetSample(2, e, 2886.0);
    }
    const QStringList lines = ExportLines(TextExportBytes(CollectTextExport(v, QDate(2024, 3, 7))));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.last(), "7-3-2024\t0.020000\t2.00\t3.00\t6.00\t7.00");
}

// A derived channel's record keeps the decimals of what the channel held
// before (none after a file was opened): its values are written as the
// screen's read-outs show them, three decimals up to 10 in magnitude and two
// above, whatever the record says.
TEST(TextExport, DerivedChannelsAreWrittenWithTheDecimalsTheScreenShows) {
    auto pView = std::make_unique<CFileTestView>(4096);
    CFileTestView& v = *pView;
    const double adShown[] = {0.48828125, 4.8828125, 48.828125, -3.351, -0.0004, 10.0};
    const char* const aszWritten[] = {"0.488", "4.883", "48.83", "-3.351", "-0.000", "10.000"};
    constexpr int N = 6;
    // The first derivative on channel 2, one display value per sample.
    v.m_abChannelOn[1] = 1;
    v.m_aChannelUnit[1].nSensorCode = SENSOR_FIRST_DERIVATIVE;
    v.m_aChannelUnit[1].strUnit = QStringLiteral("V /s");
    v.m_aChannelUnit[1].nDecimals = 0;
    v.m_adDisplay[1].assign(std::begin(adShown), std::end(adShown));
    v.m_nDownscaleCount = N;
    v.m_fSampleRate = 50.0f;
    v.m_nRateCode = 50;
    v.m_nSampleCount = N;
    v.m_bStoreFromZero = 1;
    const QStringList lines = ExportLines(TextExportBytes(CollectTextExport(v, QDate(2024, 3, 7))));
    ASSERT_EQ(lines.size(), 6 + 1 + N);
    EXPECT_EQ(lines[6], "Date\tTime (s)\tV /s");
    for (int i = 0; i < N; ++i)
        EXPECT_EQ(lines[7 + i].split('\t').value(2).toStdString(), aszWritten[i]) << i;
}
