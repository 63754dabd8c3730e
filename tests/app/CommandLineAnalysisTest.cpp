// Analyses of a capture file named on the command line, as the user works
// them on the painted window: the analysis list answered in its dialog, and
// real clicks on the Y-axis strip left of the plot. A click there leaves an
// analysis first and then selects the next channel in use; a best straight
// line is titled after the channel it fits, on screen, in the text export
// and on the printed page; a file saved afterwards records the channels as
// they are shown.
#include "app/HostApp.h"
#include "app/MainFrame.h"

#include "CaptureFileSupport.h"
#include "GuiSupport.h"
#include "TestSupport.h"
#include "files/CaptureFile.h"
#include "files/ui/BeforePrintDlg.h"
#include "platform/Notifier.h"
#include "sensors/SensorCodes.h"
#include "view/CommandIds.h"
#include "view/HostView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr WORD CURRENT_1A = 62; // "Current (±1A)", in A over -1 .. 1
const QString VOLTAGE_NAME = QString::fromUtf8("Voltage (±10V)");
const QString CURRENT_NAME = QString::fromUtf8("Current (±1A)");

/// "volts.tka": one "Voltage (±10V)" channel, a ramp at 100 samples/s over 10 s.
CCaptureFileData Volts() {
    std::vector<std::uint16_t> an;
    for (int i = 0; i < 1000; ++i)
        an.push_back(static_cast<std::uint16_t>(1000 + 2 * i));
    CCaptureFileData d = OneChannelCapture(0, VOLTAGE_10V, 100, 10, std::move(an));
    d.nCurChannel = 0;
    d.xScale = CCaptureFileData::CRanges{{0, 0, 0, 0}, {10000, 10000, 10000, 10000}};
    d.yScale = CCaptureFileData::CRanges{{-10, 0, 0, 0}, {10, 0, 0, 0}};
    return d;
}

/// Two channels at 50 samples/s over 10 s: a rising voltage on channel 1 and
/// a falling current on channel 2.
CCaptureFileData VoltsAndAmps() {
    CCaptureFileData d;
    d.nChannelCombo = 1;
    d.abChannelOn = {1, 1, 0, 0};
    d.anSensorCode = {VOLTAGE_10V, CURRENT_1A, 0, 0};
    d.nRateCode = 50;
    d.nDuration = 10;
    d.nSampleCount = 500;
    for (int i = 0; i < 500; ++i) {
        d.anSamples[0].push_back(static_cast<std::uint16_t>(1000 + 4 * i));
        d.anSamples[1].push_back(static_cast<std::uint16_t>(3500 - 5 * i));
    }
    d.nCurChannel = 0;
    d.xScale = CCaptureFileData::CRanges{{0, 0, 0, 0}, {10000, 10000, 10000, 10000}};
    d.yScale = CCaptureFileData::CRanges{{-10, -1, 0, 0}, {10, 1, 0, 0}};
    return d;
}

/// The window painted as the event loop paints it.
void Paint(CHostApp& app) {
    app.MainFrame()->grab();
    QCoreApplication::processEvents();
    app.MainFrame()->grab();
}

/// Analysis Selection, the analysis picked in its dialog, Done.
void RunAnalysis(CHostApp& app, int nIndex) {
    ChooseInTheNextAnalysisDialog(nIndex);
    ASSERT_TRUE(app.ActiveView()->OnCommand(ID_ANALYSIS_SELECTION));
    Paint(app);
}

/// A left click in the strip left of the plot, half-way down, then the paint.
void ClickTheYAxisStrip(CHostApp& app) {
    CHostView& v = *app.ActiveView();
    ASSERT_GT(v.m_rcPlot.left, 4) << "painted";
    const QPointF pt(v.m_rcPlot.left / 2.0, (v.m_rcPlot.top + v.m_rcPlot.bottom) / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, pt, v.mapToGlobal(pt), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&v, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pt, v.mapToGlobal(pt), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&v, &release);
    Paint(app);
}

/// Save As through its dialog, as a capture file or (strType) a text export.
void SaveAs(CHostView& v, const QString& strPath, const QString& strType = QString()) {
    CFileDialogAnswerer files;
    files.QueueAnswer(strPath, strType);
    ASSERT_TRUE(v.OnCommand(ID_FILE_SAVE_AS));
    ASSERT_EQ(files.Shown(), 1);
    ASSERT_TRUE(QFile::exists(strPath));
}

/// The text export's lines.
QStringList ExportLines(CHostView& v, const QString& strPath) {
    SaveAs(v, strPath, QStringLiteral("Text Export (*.csv)"));
    const QByteArray bytes = ReadFileBytes(strPath);
    if (bytes.size() < 2) return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                              (bytes.size() - 2) / 2)
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

/// Print, its dialogs answered as the user answers them: the page header
/// with OK, then the print dialog with Print (with no printer it writes the
/// PDF it proposes). The page's text as pdftotext reads it: blanks run
/// together, ligatures undone.
QString PrintedText(CHostView& v) {
    QObject guard;
    int nHeader = 0, nPrinter = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, &guard, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (!pModal || !pModal->isVisible()) return;
        if (auto* pHeader = qobject_cast<CBeforePrintDlg*>(pModal)) {
            ++nHeader;
            pHeader->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        } else if (auto* pPrint = qobject_cast<QPrintDialog*>(pModal)) {
            ++nPrinter;
            pPrint->accept();
        }
    });
    timer.start();
    EXPECT_TRUE(v.OnCommand(ID_PRINT));
    timer.stop();
    EXPECT_EQ(nHeader, 1);
    EXPECT_EQ(nPrinter, 1);
    EXPECT_EQ(v.m_lastPrint.eResult, CPrintOutcome::WrotePdf) << v.m_lastPrint.strReason.toStdString();
    const QString strTool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    EXPECT_FALSE(strTool.isEmpty()) << "pdftotext is missing (poppler-utils, scripts/deps.sh)";
    QProcess process;
    process.start(strTool, {v.m_lastPrint.strPdfPath, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput()).replace(QChar(0xFB00), "ff").simplified();
}

/// What the Y axis drawn beside the plot shows: its title and its ends.
struct CDrawnAxis {
    std::string strTitle;
    double dMin = 0.0, dMax = 0.0;
};
CDrawnAxis DrawnAxis(CHostView& v) {
    const CGraphAxis& axis = v.m_axisY[std::clamp(v.m_nCurChannel, 0, CHANNEL_COUNT - 1)];
    return {axis.m_strTitle.toStdString(), axis.m_dViewMin, axis.m_dViewMax};
}

struct CCommandLineAnalysis : ::testing::Test {
    // No printer: CUPS is pointed at a server that does not exist.
    CScopedEnv m_noCups{"CUPS_SERVER", "/nonexistent/cups.sock"};
    CTempHome m_home;
    CTestInstall m_install{CTestInstall::Staged};
    CTestDir m_files;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
};

} // namespace

// The steps of each case: D Differentiation, R Linear Regression, C a click
// on the Y-axis strip. The line's title is checked while it is shown; the
// selection after every click; after the last click the analysis is left,
// the axis drawn is the selected channel's and a saved file records that
// channel among the channels in use.
TEST_F(CCommandLineAnalysis, AClickOnTheYAxisLeavesTheAnalysisThenSelectsTheNextChannelInUse) {
    struct CCase {
        const char* pszName;
        CCaptureFileData file;
        const char* pszSteps;
        std::vector<int> anSelectedAfterClick; // 0-based, one per C
        int nLine;                             // 0-based channel of the line
        QString strFitted;                     // the title of the channel the line fits
        const char* pszUnits;                  // the export's column headings
        std::array<BYTE, CHANNEL_COUNT> abOnAtEnd;
        std::optional<CDrawnAxis> axisAtEnd; // the ends only where they are the sensor's
        const char* pszAxisTitleAtEnd;
    };
    const CCase kCases[] = {
        {"one channel",
         Volts(),
         "RCC",
         {0, 0},
         1,
         VOLTAGE_NAME,
         "Date\tTime (s)\tV\tV",
         {1, 0, 0, 0},
         CDrawnAxis{"", -10.0, 10.0},
         "1 \nV"},
        // Channel 2 selected first: its line goes on channel 3, and channel 1 is not shown with it.
        {"two channels at 50/s",
         VoltsAndAmps(),
         "CRCC",
         {1, 0, 1},
         2,
         CURRENT_NAME,
         "Date\tTime (s)\tA\tA",
         {1, 1, 0, 0},
         CDrawnAxis{"", -1.0, 1.0},
         "2 \nA"},
        // The click after the derivative selects the voltage; its line goes on
        // the derivative's channel, which comes back, selected, with the last click.
        {"with a derivative",
         Volts(),
         "DCRC",
         {0, 1},
         1,
         VOLTAGE_NAME,
         "Date\tTime (s)\tV\tV",
         {1, 1, 0, 0},
         std::nullopt,
         " \nV /s"},
    };
    int nCase = 0;
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        notifier.Clear();
        // Each case in a folder of its own: no save replaces a file.
        const QString strFolder = QStringLiteral("case%1/").arg(++nCase);
        const QString strFile = m_files.Write(strFolder + "volts.tka", CaptureFileBytes(c.file));
        CHostApp app;
        app.m_nStoreCapacity = 4096;
        ASSERT_TRUE(app.InitInstance({strFile}));
        CHostView& v = *app.ActiveView();
        app.MainFrame()->setGeometry(0, 0, 1366, 728);
        Paint(app);
        ASSERT_EQ(v.m_bLastOpenFailed, 0);

        std::size_t nClick = 0;
        for (const char* p = c.pszSteps; *p; ++p) {
            SCOPED_TRACE(testing::Message() << "step " << (p - c.pszSteps) << " " << *p);
            if (*p == 'D') {
                ASSERT_NO_FATAL_FAILURE(RunAnalysis(app, ANALYSIS_DIFFERENTIATION));
                ASSERT_EQ(v.m_aChannelUnit[1].nSensorCode, SENSOR_FIRST_DERIVATIVE);
            } else if (*p == 'R') {
                ASSERT_NO_FATAL_FAILURE(RunAnalysis(app, ANALYSIS_LINEAR_REGRESSION));
                ASSERT_EQ(v.m_nRegressionLineChannel, c.nLine + 1);
                // The line is titled after the channel it fits, on screen (a
                // channel of codes 650 to 660: " CHx" and its running number),
                // in the export and on the page.
                EXPECT_EQ(v.m_aLabel[LABEL_CHANNEL_TITLE + c.nLine].m_strText.toStdString(),
                          (" CHx1: " + c.strFitted + " ").toStdString());
                const QString strChannel = QStringLiteral("CH %1").arg(c.nLine + 1);
                const QStringList lines = ExportLines(v, m_files.File(strFolder + "line.csv"));
                EXPECT_TRUE(lines.contains(strChannel + "-" + c.strFitted))
                    << lines.mid(0, 8).join('|').toStdString();
                EXPECT_TRUE(lines.contains(c.pszUnits)) << lines.mid(0, 8).join('|').toStdString();
                const QString strPage = PrintedText(v);
                EXPECT_TRUE(strPage.contains(strChannel + ": " + c.strFitted)) << strPage.toStdString();
                EXPECT_FALSE(strPage.contains("Differentiation")) << strPage.toStdString();
                EXPECT_FALSE(strPage.contains("No Sensor")) << strPage.toStdString();
                Paint(app);
            } else {
                ASSERT_NO_FATAL_FAILURE(ClickTheYAxisStrip(app));
                ASSERT_LT(nClick, c.anSelectedAfterClick.size());
                EXPECT_EQ(v.m_nCurChannel, c.anSelectedAfterClick[nClick]) << "click " << nClick;
                EXPECT_EQ(v.m_bDataAnalysis, 0);
                ++nClick;
            }
        }

        // The analysis is left; the axis is the selected channel's.
        EXPECT_EQ(v.m_bLinearRegression, 0);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            EXPECT_EQ(v.m_abChannelOn[ch], c.abOnAtEnd[ch]) << "channel " << ch + 1;
        const CDrawnAxis axis = DrawnAxis(v);
        EXPECT_EQ(axis.strTitle, c.pszAxisTitleAtEnd);
        if (c.axisAtEnd) {
            EXPECT_DOUBLE_EQ(axis.dMin, c.axisAtEnd->dMin);
            EXPECT_DOUBLE_EQ(axis.dMax, c.axisAtEnd->dMax);
        }

        // A file saved now records the channel selected among those in use.
        const QString strSaved = m_files.File(strFolder + "saved.tka");
        ASSERT_NO_FATAL_FAILURE(SaveAs(v, strSaved));
        CCaptureFileData saved;
        QString strError;
        ASSERT_TRUE(ReadCaptureFileData(strSaved, false, 4096, saved, strError)) << strError.toStdString();
        EXPECT_EQ(saved.nCurChannel, c.anSelectedAfterClick.back());
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            EXPECT_EQ(saved.abChannelOn[ch], c.abOnAtEnd[ch]) << "channel " << ch + 1;
        // No interface here: the start-up's warning is the only message.
        for (const QString& str : notifier.Texts())
            EXPECT_TRUE(str.startsWith("vKorin TKA is not connected!")) << str.toStdString();
    }
}
