// The text export's exact bytes.
#include "files/TextExport.h"
#include "TestSupport.h"
#include "files/FileMessages.h"

#include <QFile>

#include <gtest/gtest.h>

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
