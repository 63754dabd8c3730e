// A derivative and a best straight line made from a capture of the device
// emulator, saved, and the program started again with the file on its
// command line, or printing it from there: the channels keep the titles and
// units the analyses gave them, on screen, in the text export and on the
// printed page, and the export writes the derived values with the decimals
// the screen shows them with, as it does before the file was saved.
#include "view/HostView.h"

#include "EmulatorProcess.h"
#include "GuiSupport.h"
#include "app/HostApp.h"
#include "files/PrintPage.h"
#include "platform/Notifier.h"
#include "sensors/SensorCodes.h"
#include "view/CommandIds.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>

namespace {

constexpr int STORE_STEPS = 100000;
constexpr int WAIT_MS = 8000;
/// The emulator's channel 1 reports "Voltage (±10V)" (group 0, id 161):
/// -10 V + 4 x volts, 20/4096 V a count, shown with 2 decimals.
constexpr int VOLTAGE_ID = 161;
/// A ramp of one count a sample: at 1000 samples/s 1000 x 20/4096 =
/// 4.8828125 V/s, which the statistics show as "4.883 V /s".
const QStringList RAMP = {"--sensor", QString("1:0:%1").arg(VOLTAGE_ID), "--wave", "1:ramp:2000:4000:2048"};

/// What the screen names: the title label of every active channel and its unit.
struct CShownNames {
    std::array<QString, CHANNEL_COUNT> astrTitle;
    std::array<QString, CHANNEL_COUNT> astrUnit;
    bool operator==(const CShownNames&) const = default;
};

CShownNames Shown(CHostView& v) {
    CShownNames s;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!v.m_abChannelOn[ch]) continue;
        const CGraphLabel& label = v.m_aLabel[LABEL_CHANNEL_TITLE + ch];
        s.astrTitle[ch] = label.m_bVisible ? label.m_strText : QStringLiteral("(hidden)");
        s.astrUnit[ch] = v.m_aChannelUnit[ch].strUnit;
    }
    return s;
}

std::ostream& operator<<(std::ostream& os, const CShownNames& s) {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        os << "[" << s.astrTitle[ch].toStdString() << " | " << s.astrUnit[ch].toStdString() << "] ";
    return os;
}

/// The text export written through Save File, as its lines.
QStringList ExportThroughSaveFile(CHostView& v, const QString& strPath) {
    v.m_fnBeforePrintDialog = [](CPrintHeader&) { return true; };
    v.m_fnAskSaveFileName = AnswerSaveAs(strPath, 1);
    EXPECT_TRUE(v.OnCommand(ID_SAVE_FILE));
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << strPath.toStdString();
    const QByteArray bytes = file.readAll();
    const QString strText =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    return strText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

/// The text of a printed page as read back from its PDF: white space run
/// together, ligatures undone.
QString PdfText(const QString& strPdf) {
    const QString strTool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    EXPECT_FALSE(strTool.isEmpty()) << "pdftotext is missing (poppler-utils, scripts/deps.sh)";
    QProcess process;
    process.start(strTool, {strPdf, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput()).replace(QChar(0xFB00), "ff").simplified();
}

/// The printed page's text: Print, with the page going to a PDF file.
QString PrintedText(CHostView& v, const QString& strPdf) {
    v.m_fnBeforePrintDialog = [](CPrintHeader&) { return true; };
    v.m_fnOpenPrintTarget = [strPdf](bool) { return MakePdfFileTarget(strPdf); };
    EXPECT_TRUE(v.OnCommand(ID_PRINT));
    EXPECT_EQ(v.m_lastPrint.eResult, CPrintOutcome::WrotePdf) << v.m_lastPrint.strReason.toStdString();
    return PdfText(strPdf);
}

/// The value fields of the rows of an export, by column (0 the first value column).
QStringList Column(const QStringList& lines, int nColumn) {
    QStringList astr;
    const qsizetype nHeading = lines.indexOf(QRegularExpression(QStringLiteral("^Date\t.*")));
    for (qsizetype k = nHeading + 1; nHeading >= 0 && k < lines.size(); ++k)
        astr << lines[k].split(QLatin1Char('\t')).value(2 + nColumn);
    return astr;
}

} // namespace

TEST(DerivedChannelEmulator, AReopenedDerivativeAndBestLineKeepTheirNamesUnitsAndDecimals) {
    CTempHome home;
    CEmulatorSurroundings surroundings{StagedInstallDir()};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CTestDir out;
    const QString strFile = out.File("ramp.tka");

    // What the analyses showed before the file was saved.
    CShownNames made;
    QStringList madeExport;
    {
        CEmulatorProcess emulator(RAMP, surroundings.LinkPath());
        ASSERT_FALSE(emulator.WaitForPort(WAIT_MS).isEmpty());
        CHostApp app;
        app.m_nStoreCapacity = STORE_STEPS;
        ASSERT_TRUE(app.InitInstance({}));
        CHostView& v = *app.ActiveView();
        ASSERT_EQ(v.m_bDisconnected, 0);
        ASSERT_TRUE(WaitFor([&] { return v.m_abChannelOn[0] != 0; }, WAIT_MS)) << "the sensor is identified";
        ASSERT_EQ(v.m_aChannelUnit[0].strUnit, "V");
        ASSERT_EQ(v.m_fSampleRate, 1000.0f);

        ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
        ASSERT_TRUE(WaitFor([&] { return v.m_bCapturing != 0; }, WAIT_MS));
        ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount >= 1000; }, WAIT_MS));
        ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
        ASSERT_TRUE(WaitFor([&] { return v.m_nDrawState == DRAW_STOPPED && !v.m_bCapturing; }, WAIT_MS));
        RunEventsFor(200);

        // Differentiation: channel 2 shows the derivative of channel 1 and is
        // selected; Linear Regression then fits the derivative, its line on
        // channel 3.
        ChooseInTheNextAnalysisDialog(ANALYSIS_DIFFERENTIATION);
        ASSERT_TRUE(v.OnCommand(ID_ANALYSIS_SELECTION));
        ASSERT_EQ(v.m_aChannelUnit[1].nSensorCode, SENSOR_FIRST_DERIVATIVE);
        ChooseInTheNextAnalysisDialog(ANALYSIS_LINEAR_REGRESSION);
        ASSERT_TRUE(v.OnCommand(ID_ANALYSIS_SELECTION));
        ASSERT_EQ(v.m_aChannelUnit[2].nSensorCode, SENSOR_REGRESSION_LINE);
        RunEventsFor(200);
        made = Shown(v);
        madeExport = ExportThroughSaveFile(v, out.File("made.csv"));
        v.m_fnAskSaveFileName = AnswerSaveAs(out.File("ramp"));
        ASSERT_TRUE(v.OnCommand(ID_SAVE_FILE));
        ASSERT_TRUE(QFile::exists(strFile));
    }

    // The derivative is "%s /s" of channel 1's unit, titled " First
    // Differentiation" (" CH" and "  %s"); the line takes the unit and the
    // title of the channel it fits, the derivative (" CHx" and "%d: %s ", the
    // first of the channels with codes 650 to 660).
    const CShownNames expected{{"", " CH   First Differentiation", " CHx1:  First Differentiation ", ""},
                               {"", "V /s", "V /s", ""}};
    EXPECT_EQ(made, expected);

    // Printed from the command line (/p): with no printer the page goes to
    // ramp.pdf beside the file. The line is on it, named as on screen.
    {
        const QByteArray oldCups = qgetenv("CUPS_SERVER");
        const bool bHadCups = qEnvironmentVariableIsSet("CUPS_SERVER");
        qputenv("CUPS_SERVER", "/nonexistent/cups.sock");
        CHostApp print;
        print.m_nStoreCapacity = STORE_STEPS;
        QStringList astrOut;
        print.m_fnWriteOutput = [&](const QString& str) { astrOut << str; };
        EXPECT_FALSE(print.InitInstance({"/p", strFile}));
        if (bHadCups)
            qputenv("CUPS_SERVER", oldCups);
        else
            qunsetenv("CUPS_SERVER");
        ASSERT_EQ(astrOut, QStringList{out.File("ramp.pdf")});
        const QString strPage = PdfText(out.File("ramp.pdf"));
        EXPECT_TRUE(strPage.contains("CH 2: First Differentiation CH 3: First Differentiation"))
            << strPage.toStdString();
        EXPECT_FALSE(strPage.contains("m/s")) << strPage.toStdString();
    }

    // The program started again with the file on its command line (no
    // interface now); the line is fitted again once the window is painted.
    notifier.Clear();
    CHostApp app;
    app.m_nStoreCapacity = STORE_STEPS;
    ASSERT_TRUE(app.InitInstance({strFile}));
    CHostView& r = *app.ActiveView();
    ASSERT_EQ(r.m_bLastOpenFailed, 0);
    ASSERT_TRUE(WaitFor([&] { return r.m_nRegressionLineChannel == 3 && r.m_bLinearRegression; }, WAIT_MS));
    RunEventsFor(200);
    EXPECT_EQ(Shown(r), expected);

    // The text export: the same sensors and units, and the derivative and
    // the line with the decimals the screen shows, 4.883 V/s.
    const QStringList reopenedExport = ExportThroughSaveFile(r, out.File("reopened.csv"));
    for (const QStringList* pLines : std::array<const QStringList*, 2>{&madeExport, &reopenedExport}) {
        SCOPED_TRACE(pLines == &madeExport ? "before saving" : "reopened");
        const QStringList& lines = *pLines;
        ASSERT_GE(lines.size(), 8 + 900);
        EXPECT_EQ(lines[1].toStdString(), "CH 2- First Differentiation");
        EXPECT_EQ(lines[2].toStdString(), "CH 3- First Differentiation");
        EXPECT_EQ(lines[7].toStdString(), "Date\tTime (s)\tV /s\tV /s");
        // The rows away from the capture's ends, where the slope is the ramp's.
        for (int nColumn : {0, 1}) {
            const QStringList astr = Column(lines, nColumn);
            std::set<std::string> written;
            for (qsizetype i = 100; i < astr.size() - 100; ++i)
                written.insert(astr[i].toStdString());
            EXPECT_EQ(written, std::set<std::string>{"4.883"}) << "column " << nColumn;
        }
    }

    // Statistics of the selected derivative show its values so.
    r.m_aLabel[LABEL_MEASURE].m_bVisible = 0;
    ASSERT_EQ(r.m_nCurChannel, 1);
    ASSERT_TRUE(r.OnCommand(ID_STATISTICS));
    EXPECT_TRUE(r.m_aLabel[LABEL_MEASURE].m_strText.startsWith("Mean: 4.883 V /s\n"))
        << r.m_aLabel[LABEL_MEASURE].m_strText.toStdString();

    // The printed page's legend names the channels as the screen does.
    const QString strPage = PrintedText(r, out.File("page.pdf"));
    EXPECT_TRUE(strPage.contains("CH 2: First Differentiation CH 3: First Differentiation"))
        << strPage.toStdString();
    EXPECT_FALSE(strPage.contains("m/s")) << strPage.toStdString();
    for (const QString& str : notifier.Texts())
        EXPECT_FALSE(str.contains("ramp.tka")) << str.toStdString();
}
