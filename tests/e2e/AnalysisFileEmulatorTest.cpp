// Analyses made on a capture of the device emulator, saved through the
// program's save path and opened again, by Open (Ctrl+O) and from the
// command line as main gets it: the file keeps every captured channel, a
// best straight line fitted to a derivative comes back as it was made, a
// line takes no title from an earlier use of its channel, statistics over a
// derivative count only the points the derivative has, and the statistics
// of a box saved beside a best straight line are shown again.
#include "view/HostView.h"

#include "DialogEvents.h"
#include "EmulatorProcess.h"
#include "GuiSupport.h"
#include "analysis/ui/DataAnalSel.h"
#include "app/HostApp.h"
#include "files/CaptureFile.h"
#include "files/PrintPage.h"
#include "files/ui/BeforePrintDlg.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"
#include "sensors/ui/ChnSelProp.h"
#include "view/CommandIds.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>

namespace {

constexpr int STORE_STEPS = 100000;
constexpr int WAIT_MS = 8000;
/// "Voltage (±10V)" (group 0, id 161): -10 V + 20/4096 V a count.
constexpr int VOLTAGE_ID = 161;
constexpr double VOLTS_PER_COUNT = 20.0 / 4096.0;

QStringList VoltageSensor(int ch) {
    return {"--sensor", QString("%1:0:%2").arg(ch).arg(VOLTAGE_ID)};
}
/// A ramp of one count a sample from count 48 (channel 1), or of half a
/// count a sample from count 1048 (channel 2).
QStringList Ramp(int ch) {
    return {"--wave", ch == 1 ? QString("1:ramp:2000:4000:2048") : QString("2:ramp:1000:4000:2048")};
}

void RunAnalysis(CHostView& v, int nIndex) {
    ChooseInTheNextAnalysisDialog(nIndex);
    ASSERT_TRUE(v.OnCommand(ID_ANALYSIS_SELECTION));
    RunEventsFor(100);
}

/// The sampling and time page as the user works it: a rate and a time
/// from its lists, stopping at the end of the time, OK.
void ChooseRateAndTime(CHostView& v, const QString& strRate, const QString& strTime) {
    bool bRan = false;
    QTimer::singleShot(0, &v, [&] {
        bRan = true;
        auto* pDlg = qobject_cast<CChnSelProp*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr) << "no sampling page";
        // Through the lists' keys, as the user moves in them.
        for (auto [pCombo, strText] : {std::pair{pDlg->RateCombo(), strRate}, std::pair{pDlg->TimeCombo(), strTime}}) {
            DialogEvents::Key(pCombo, Qt::Key_Home);
            for (int n = 0; n < pCombo->count() && pCombo->currentText() != strText; ++n)
                DialogEvents::Key(pCombo, Qt::Key_Down);
            ASSERT_EQ(pCombo->currentText(), strText);
        }
        DialogEvents::Click(pDlg->StopAfterRadio());
        DialogEvents::Click(pDlg->OkButton());
        if (QWidget* pOpen = QApplication::activeModalWidget())
            if (auto* pModal = qobject_cast<QDialog*>(pOpen)) pModal->reject();
    });
    v.OnCommand(ID_DURATION_SAMPLING_RATE);
    ASSERT_TRUE(bRan);
}

/// A press and release in the Y-axis strip, left of the plot.
void ClickTheYAxis(CHostView& v) {
    const QPointF pt(v.m_rcPlot.left / 2.0, (v.m_rcPlot.top + v.m_rcPlot.bottom) / 2.0);
    const QPointF global = v.mapToGlobal(pt);
    QMouseEvent press(QEvent::MouseButtonPress, pt, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&v, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pt, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&v, &release);
    RunEventsFor(100);
}

/// The text export written through Save File, as its lines.
QStringList ExportThroughSaveFile(CHostView& v, const QString& strPath) {
    v.m_fnBeforePrintDialog = [](CPrintHeader&) { return true; };
    const auto fnOld = v.m_fnAskSaveFileName;
    v.m_fnAskSaveFileName = AnswerSaveAs(strPath, 1);
    EXPECT_TRUE(v.OnCommand(ID_SAVE_FILE));
    v.m_fnAskSaveFileName = fnOld;
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << strPath.toStdString();
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 2) return {};
    const QString strText =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    return strText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

/// The value fields of the rows of an export, by column (0 the first value column).
QStringList Column(const QStringList& lines, int nColumn) {
    QStringList astr;
    const qsizetype nHeading = lines.indexOf(QRegularExpression(QStringLiteral("^Date\t.*")));
    for (qsizetype k = nHeading + 1; nHeading >= 0 && k < lines.size(); ++k)
        astr << lines[k].split(QLatin1Char('\t')).value(2 + nColumn);
    return astr;
}

/// The text of a printed page as read back from its PDF: white space run
/// together, ligatures undone.
QString PrintedText(CHostView& v, const QString& strPdf) {
    v.m_fnBeforePrintDialog = [](CPrintHeader&) { return true; };
    v.m_fnOpenPrintTarget = [strPdf](bool) { return MakePdfFileTarget(strPdf); };
    EXPECT_TRUE(v.OnCommand(ID_PRINT));
    EXPECT_EQ(v.m_lastPrint.eResult, CPrintOutcome::WrotePdf) << v.m_lastPrint.strReason.toStdString();
    const QString strTool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    EXPECT_FALSE(strTool.isEmpty()) << "pdftotext is missing (poppler-utils, scripts/deps.sh)";
    QProcess process;
    process.start(strTool, {strPdf, QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput()).replace(QChar(0xFB00), "ff").simplified();
}

/// The program as main starts it, with the given command line; the window
/// has been painted.
std::unique_ptr<CHostApp> StartProgram(const QStringList& astrArgs) {
    auto pApp = std::make_unique<CHostApp>();
    pApp->m_nStoreCapacity = STORE_STEPS;
    EXPECT_TRUE(pApp->InitInstance(astrArgs));
    RunEventsFor(200);
    return pApp;
}

/// A capture of the emulator at the rate and time on the sampling page:
/// started, and stopped by hand after nStopAfter samples (0: it stops at the
/// end of its time).
void Capture(CHostView& v, int nStopAfter) {
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return v.m_bCapturing != 0; }, WAIT_MS));
    if (nStopAfter > 0) {
        ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount >= nStopAfter; }, WAIT_MS));
        ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    }
    ASSERT_TRUE(WaitFor([&] { return v.m_nDrawState == DRAW_STOPPED && !v.m_bCapturing && !v.IsCaptureChanging(); },
                        nStopAfter > 0 ? WAIT_MS : 4 * WAIT_MS));
    RunEventsFor(200);
}

/// The ways the user opens a saved file again: Open (Ctrl+O) in a program
/// started without a file, or the program started with the file on its
/// command line.
enum class EReopen { Open, CommandLine };

std::unique_ptr<CHostApp> Reopen(EReopen eHow, const QString& strFile) {
    if (eHow == EReopen::CommandLine) return StartProgram({strFile});
    auto pApp = StartProgram({});
    CFileDialogAnswerer files;
    files.QueueAnswer(strFile);
    EXPECT_TRUE(pApp->ActiveView()->OnCommand(ID_FILE_OPEN));
    EXPECT_EQ(files.Shown(), 1);
    RunEventsFor(200);
    return pApp;
}

const char* Name(EReopen eHow) {
    return eHow == EReopen::Open ? "Open" : "command line";
}

/// One event of the left button at view pixels.
void MouseAt(CHostView& v, QEvent::Type eType, int x, int y) {
    const QPointF pt(x, y);
    const Qt::MouseButtons buttons = eType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(eType, pt, v.mapToGlobal(pt),
                      eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&v, &event);
}

/// A box dragged with the measurement tool from x1 to x2 across the middle of the plot.
void DragABox(CHostView& v, int x1, int x2) {
    ASSERT_TRUE(v.OnCommand(ID_MEASUREMENT));
    const int y = (v.m_rcPlot.top + v.m_rcPlot.bottom) / 2;
    MouseAt(v, QEvent::MouseButtonPress, x1, y);
    MouseAt(v, QEvent::MouseMove, (x1 + x2) / 2, y + 10);
    MouseAt(v, QEvent::MouseMove, x2, y + 20);
    MouseAt(v, QEvent::MouseButtonRelease, x2, y + 20);
    RunEventsFor(100);
}

/// Save File as the user works it: the file dialog answered with strPath,
/// then the page header's dialog with OK.
void SaveFile(CHostView& v, const QString& strPath) {
    CFileDialogAnswerer files;
    files.QueueAnswer(strPath);
    int nHeaders = 0;
    QTimer header;
    header.setInterval(5);
    QObject::connect(&header, &QTimer::timeout, [&] {
        auto* pDlg = qobject_cast<CBeforePrintDlg*>(QApplication::activeModalWidget());
        if (!pDlg || !pDlg->isVisible()) return;
        ++nHeaders;
        DialogEvents::Click(pDlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    });
    header.start();
    ASSERT_TRUE(v.OnCommand(ID_SAVE_FILE));
    EXPECT_EQ(files.Shown(), 1);
    EXPECT_EQ(nHeaders, 1);
}

/// The window as it is painted.
QImage Painted(CHostView& v) {
    RunEventsFor(50);
    return v.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

/// The pixels of rc in which two paintings differ.
int DifferingPixels(const QImage& a, const QImage& b, const QRect& rc) {
    int n = 0;
    const QRect r = rc.intersected(a.rect()).intersected(b.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return n;
}

} // namespace

// Two voltage ramps captured, channel 2 selected by a click on the Y axis, a
// best straight line fitted to it and the file saved: channel 1, which the
// line's display hides, is in the file with its samples, and comes back when
// the analysis is left after the file is opened again.
TEST(AnalysisFileEmulator, SavingWithABestLineKeepsEveryCapturedChannel) {
    CTempHome home;
    CEmulatorSurroundings surroundings{StagedInstallDir()};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CTestDir out;
    const QString strFile = out.File("ramps.tka");

    QStringList made;
    {
        CEmulatorProcess emulator(VoltageSensor(1) + VoltageSensor(2) + Ramp(1) + Ramp(2), surroundings.LinkPath());
        ASSERT_FALSE(emulator.WaitForPort(WAIT_MS).isEmpty());
        auto pApp = StartProgram({});
        CHostView& v = *pApp->ActiveView();
        ASSERT_TRUE(WaitFor([&] { return v.m_abChannelOn[0] && v.m_abChannelOn[1]; }, WAIT_MS)) << "sensors";
        ASSERT_NO_FATAL_FAILURE(Capture(v, 1000));
        made = ExportThroughSaveFile(v, out.File("made.csv"));

        ASSERT_EQ(v.m_nCurChannel, 0);
        ClickTheYAxis(v);
        ASSERT_EQ(v.m_nCurChannel, 1) << "the click on the Y axis selects channel 2";
        ASSERT_NO_FATAL_FAILURE(RunAnalysis(v, ANALYSIS_LINEAR_REGRESSION));
        ASSERT_EQ(v.m_nRegressionLineChannel, 3);
        ASSERT_EQ(v.m_abChannelOn[0], 0) << "the line's display shows channels 2 and 3";

        CFileDialogAnswerer files;
        files.QueueAnswer(strFile);
        ASSERT_TRUE(v.OnCommand(ID_FILE_SAVE_AS));
        ASSERT_EQ(v.m_bLastSaveDone, 1);
    }

    // What was captured: channel 1 rises by one count a sample, channel 2 by
    // half a count.
    const QStringList madeCh1 = Column(made, 0), madeCh2 = Column(made, 1);
    ASSERT_GE(madeCh1.size(), 1000);
    for (qsizetype i = 1; i < madeCh1.size(); ++i)
        ASSERT_NEAR(madeCh1[i].toDouble(), madeCh1[0].toDouble() + i * VOLTS_PER_COUNT, 0.011) << "row " << i;

    for (EReopen eHow : {EReopen::CommandLine, EReopen::Open}) {
        SCOPED_TRACE(Name(eHow));
        notifier.Clear();
        auto pApp = Reopen(eHow, strFile);
        CHostView& r = *pApp->ActiveView();
        ASSERT_EQ(r.m_bLastOpenFailed, 0);
        ASSERT_TRUE(WaitFor([&] { return r.m_nRegressionLineChannel == 3 && r.m_bLinearRegression; }, WAIT_MS));
        ASSERT_TRUE(r.OnCommand(ID_EXIT_ANALYSIS));
        ASSERT_EQ(r.m_abChannelOn[0], 1);
        ASSERT_EQ(r.m_abChannelOn[1], 1);
        const QStringList reopened = ExportThroughSaveFile(r, out.File(QString("reopened-%1.csv").arg(int(eHow))));
        const QStringList ch1 = Column(reopened, 0), ch2 = Column(reopened, 1);
        ASSERT_EQ(ch1.size(), madeCh1.size());
        EXPECT_TRUE(ch1 == madeCh1) << "channel 1 reads " << ch1.value(0).toStdString() << " .. "
                                << ch1.value(ch1.size() - 1).toStdString();
        EXPECT_TRUE(ch2 == madeCh2) << "channel 2 reads " << ch2.value(0).toStdString();
    }
}

// A best straight line fitted to the derivative of a capture at the rate and
// time the user chose on the sampling page: opened again it shows the same
// line, over the derivative's whole time, with no message. The derivative's
// display values are one per display step (40 samples at 100/s, 20 at
// 1000/s), and their times follow that step after the file is opened again.
TEST(AnalysisFileEmulator, ABestLineOfADerivativeReopensAsItWasMade) {
    struct Case {
        const char* pszRate;
        const char* pszTime;
        int nSamples;
    };
    const Case kCases[] = {{"100 Samples/s", "10 Secs", 1000}, {"1000 Samples/s", "5 Secs", 5000}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.pszRate);
        CTempHome home;
        CEmulatorSurroundings surroundings{StagedInstallDir()};
        CRecordingNotifier notifier;
        CScopedNotifier scoped{&notifier};
        CTestDir out;
        const QString strFile = out.File("sine.tka");

        QString strMadeLabel;
        int nMadeColumns = 0;
        {
            // A sine of 2,000 samples a period: its derivative falls over the capture.
            CEmulatorProcess emulator(VoltageSensor(1) + QStringList{"--wave", "1:sine:1000:2000:2048"},
                                      surroundings.LinkPath());
            ASSERT_FALSE(emulator.WaitForPort(WAIT_MS).isEmpty());
            auto pApp = StartProgram({});
            CHostView& v = *pApp->ActiveView();
            ASSERT_TRUE(WaitFor([&] { return v.m_abChannelOn[0] != 0; }, WAIT_MS)) << "the sensor is identified";
            ASSERT_NO_FATAL_FAILURE(ChooseRateAndTime(v, c.pszRate, c.pszTime));
            ASSERT_NO_FATAL_FAILURE(Capture(v, 0));
            ASSERT_EQ(v.m_nSampleCount, c.nSamples);
            ASSERT_NO_FATAL_FAILURE(RunAnalysis(v, ANALYSIS_DIFFERENTIATION));
            ASSERT_EQ(v.m_aChannelUnit[1].nSensorCode, SENSOR_FIRST_DERIVATIVE);
            ASSERT_NO_FATAL_FAILURE(RunAnalysis(v, ANALYSIS_LINEAR_REGRESSION));
            ASSERT_EQ(v.m_nRegressionLineChannel, 3);
            strMadeLabel = v.m_aLabel[LABEL_ANALYSIS].m_strText;
            nMadeColumns = v.m_anPointCount[1] / 2;
            ASSERT_GT(nMadeColumns, v.m_nXPointCount * 9 / 10) << "the derivative spans the plot";
            ASSERT_TRUE(strMadeLabel.contains(QRegularExpression("y = -\\d+\\.\\d{3} x"))) << strMadeLabel.toStdString();
            CFileDialogAnswerer files;
            files.QueueAnswer(strFile);
            ASSERT_TRUE(v.OnCommand(ID_FILE_SAVE_AS));
            ASSERT_EQ(v.m_bLastSaveDone, 1);
        }

        for (EReopen eHow : {EReopen::Open, EReopen::CommandLine}) {
            SCOPED_TRACE(Name(eHow));
            notifier.Clear();
            auto pApp = Reopen(eHow, strFile);
            CHostView& r = *pApp->ActiveView();
            ASSERT_EQ(r.m_bLastOpenFailed, 0);
            ASSERT_TRUE(WaitFor([&] { return r.m_nRegressionLineChannel == 3 && r.m_bLinearRegression; }, WAIT_MS));
            RunEventsFor(200);
            EXPECT_EQ(r.m_aLabel[LABEL_ANALYSIS].m_strText.toStdString(), strMadeLabel.toStdString());
            EXPECT_EQ(r.m_anPointCount[1] / 2, nMadeColumns) << "the derivative's columns";
            // The fit finds the derivative's points (no interface is connected now, which is said).
            for (const QString& str : notifier.Texts())
                EXPECT_FALSE(str.contains("best straight line")) << str.toStdString();
        }
    }
}

// A voltage-only file opened from the command line; a best straight line
// fitted to it, with and without a differentiation before the file was
// opened again: the line is titled after the voltage it fits, on screen, in
// the text export and on the printed page, never after the derivative that
// its channel showed before.
TEST(AnalysisFileEmulator, ALineTakesNoTitleFromAnEarlierUseOfItsChannel) {
    CTempHome home;
    CEmulatorSurroundings surroundings{StagedInstallDir()};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CTestDir out;
    const QString strFile = out.File("volts.tka");
    {
        CEmulatorProcess emulator(VoltageSensor(1) + Ramp(1), surroundings.LinkPath());
        ASSERT_FALSE(emulator.WaitForPort(WAIT_MS).isEmpty());
        auto pApp = StartProgram({});
        CHostView& v = *pApp->ActiveView();
        ASSERT_TRUE(WaitFor([&] { return v.m_abChannelOn[0] != 0; }, WAIT_MS)) << "the sensor is identified";
        ASSERT_NO_FATAL_FAILURE(Capture(v, 1000));
        CFileDialogAnswerer files;
        files.QueueAnswer(strFile);
        ASSERT_TRUE(v.OnCommand(ID_FILE_SAVE_AS));
        ASSERT_EQ(v.m_bLastSaveDone, 1);
    }

    for (bool bDifferentiatedBefore : {false, true}) {
        SCOPED_TRACE(bDifferentiatedBefore ? "after a differentiation" : "fresh");
        auto pApp = StartProgram({strFile});
        CHostView& v = *pApp->ActiveView();
        ASSERT_EQ(v.m_bLastOpenFailed, 0);
        if (bDifferentiatedBefore) {
            ASSERT_NO_FATAL_FAILURE(RunAnalysis(v, ANALYSIS_DIFFERENTIATION));
            ASSERT_EQ(v.m_aChannelUnit[1].nSensorCode, SENSOR_FIRST_DERIVATIVE);
            CFileDialogAnswerer files;
            files.QueueAnswer(strFile);
            ASSERT_TRUE(v.OnCommand(ID_FILE_OPEN));
            ASSERT_EQ(files.Shown(), 1);
            RunEventsFor(200);
            ASSERT_EQ(v.m_abChannelOn[1], 0);
        }
        ASSERT_NO_FATAL_FAILURE(RunAnalysis(v, ANALYSIS_LINEAR_REGRESSION));
        ASSERT_EQ(v.m_nRegressionLineChannel, 2);
        EXPECT_EQ(v.m_aLabel[LABEL_CHANNEL_TITLE + 1].m_strText.toStdString(), " CHx1: Voltage (\u00B110V) ");
        EXPECT_EQ(v.m_aChannelUnit[1].strUnit.toStdString(), "V");

        const QStringList lines = ExportThroughSaveFile(v, out.File(QString("line-%1.csv").arg(bDifferentiatedBefore)));
        ASSERT_GE(lines.size(), 8);
        EXPECT_EQ(lines[1].toStdString(), "CH 1-Voltage (\u00B110V)");
        EXPECT_EQ(lines[2].toStdString(), "CH 2-Voltage (\u00B110V)");
        EXPECT_EQ(lines[7].toStdString(), "Date\tTime (s)\tV\tV");

        const QString strPage = PrintedText(v, out.File(QString("line-%1.pdf").arg(bDifferentiatedBefore)));
        EXPECT_TRUE(strPage.contains("CH 2: Voltage (\u00B110V)")) << strPage.toStdString();
        EXPECT_FALSE(strPage.contains("Differentiation")) << strPage.toStdString();

        // Saved and opened again, the line keeps that name.
        const QString strSaved = out.File(QString("line-%1.tka").arg(bDifferentiatedBefore));
        CFileDialogAnswerer files;
        files.QueueAnswer(strSaved);
        ASSERT_TRUE(v.OnCommand(ID_FILE_SAVE_AS));
        pApp.reset();
        auto pAgain = StartProgram({strSaved});
        CHostView& r = *pAgain->ActiveView();
        ASSERT_TRUE(WaitFor([&] { return r.m_nRegressionLineChannel == 2 && r.m_bLinearRegression; }, WAIT_MS));
        RunEventsFor(100);
        EXPECT_EQ(r.m_aLabel[LABEL_CHANNEL_TITLE + 1].m_strText.toStdString(), " CHx1: Voltage (\u00B110V) ");
    }
}

// Statistics over the derivative of a ramp of one count a sample at
// 1000 samples/s: every value of the derivative is 1000 x 20/4096 =
// 4.8828 V/s, so the mean, the maximum and the minimum are 4.883 and the
// standard deviation 0, live and in the file opened again.
TEST(AnalysisFileEmulator, StatisticsOfADerivativeCountOnlyItsPoints) {
    CTempHome home;
    CEmulatorSurroundings surroundings{StagedInstallDir()};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CTestDir out;
    const QString strFile = out.File("ramp.tka");
    const QString strExpected = QString::fromUtf8(
        "Mean: 4.883 V /s\nStd Dev: 0.000 V /s\nMax: 4.883 V /s, Min: 4.883 V /s\n");

    auto statistics = [](CHostView& v) {
        v.m_aLabel[LABEL_MEASURE].m_bVisible = 0;
        EXPECT_EQ(v.m_nCurChannel, 1);
        EXPECT_TRUE(v.OnCommand(ID_STATISTICS));
        return v.m_aLabel[LABEL_MEASURE].m_strText;
    };
    {
        CEmulatorProcess emulator(VoltageSensor(1) + Ramp(1), surroundings.LinkPath());
        ASSERT_FALSE(emulator.WaitForPort(WAIT_MS).isEmpty());
        auto pApp = StartProgram({});
        CHostView& v = *pApp->ActiveView();
        ASSERT_TRUE(WaitFor([&] { return v.m_abChannelOn[0] != 0; }, WAIT_MS)) << "the sensor is identified";
        ASSERT_NO_FATAL_FAILURE(Capture(v, 1000));
        ASSERT_NO_FATAL_FAILURE(RunAnalysis(v, ANALYSIS_DIFFERENTIATION));
        const QString strLive = statistics(v);
        EXPECT_TRUE(strLive.startsWith(strExpected)) << "live: " << strLive.toStdString();
        CFileDialogAnswerer files;
        files.QueueAnswer(strFile);
        ASSERT_TRUE(v.OnCommand(ID_FILE_SAVE_AS));
        ASSERT_EQ(v.m_bLastSaveDone, 1);
    }
    auto pApp = StartProgram({strFile});
    CHostView& r = *pApp->ActiveView();
    ASSERT_EQ(r.m_aChannelUnit[1].nSensorCode, SENSOR_FIRST_DERIVATIVE);
    const QString strReopened = statistics(r);
    EXPECT_TRUE(strReopened.startsWith(strExpected)) << "reopened: " << strReopened.toStdString();
}

// A capture, a box dragged with the measurement tool (its statistics shown),
// a best straight line chosen in the analysis dialog and the file saved with
// Save File: opened again, by Open and from the command line, the window
// shows what it showed when it was saved: the statistics with their text
// beside the line's result, the channel titles they stand in for hidden,
// and the statistics drawn.
TEST(AnalysisFileEmulator, TheStatisticsOfABoxSavedBesideABestLineComeBack) {
    CTempHome home;
    CEmulatorSurroundings surroundings{StagedInstallDir()};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CTestDir out;
    const QString strFile = out.File("box.tka");
    const std::array<int, 6> anLabels = {LABEL_ANALYSIS,          LABEL_MEASURE,
                                         LABEL_CHANNEL_TITLE,     LABEL_CHANNEL_TITLE + 1,
                                         LABEL_CHANNEL_TITLE + 2, LABEL_CHANNEL_TITLE + 3};

    QString strReadout, strResult;
    std::array<BYTE, 6> abMadeVisible{};
    {
        CEmulatorProcess emulator(VoltageSensor(1) + Ramp(1), surroundings.LinkPath());
        ASSERT_FALSE(emulator.WaitForPort(WAIT_MS).isEmpty());
        auto pApp = StartProgram({});
        CHostView& v = *pApp->ActiveView();
        ASSERT_TRUE(WaitFor([&] { return v.m_abChannelOn[0] != 0; }, WAIT_MS)) << "the sensor is identified";
        ASSERT_NO_FATAL_FAILURE(ChooseRateAndTime(v, "1000 Samples/s", "2 Secs"));
        ASSERT_NO_FATAL_FAILURE(Capture(v, 0));
        Painted(v);
        const int nWidth = v.m_rcPlot.right - v.m_rcPlot.left;
        ASSERT_GT(nWidth, 100);
        ASSERT_NO_FATAL_FAILURE(DragABox(v, v.m_rcPlot.left + nWidth / 4, v.m_rcPlot.left + nWidth / 2));
        ASSERT_EQ(v.m_bBoxSelect[1], 1) << "a box";
        ASSERT_EQ(v.m_aLabel[LABEL_MEASURE].m_bVisible, 1) << "the box's statistics";
        strReadout = v.m_aLabel[LABEL_MEASURE].m_strText;
        ASSERT_TRUE(strReadout.startsWith("Mean: ")) << strReadout.toStdString();
        ASSERT_NO_FATAL_FAILURE(RunAnalysis(v, ANALYSIS_LINEAR_REGRESSION));
        ASSERT_EQ(v.m_bLinearRegression, 1);
        strResult = v.m_aLabel[LABEL_ANALYSIS].m_strText;
        Painted(v);
        for (std::size_t k = 0; k < anLabels.size(); ++k)
            abMadeVisible[k] = v.m_aLabel[static_cast<std::size_t>(anLabels[k])].m_bVisible;
        ASSERT_EQ(abMadeVisible[1], 1) << "the statistics stay beside the line";
        ASSERT_EQ(v.m_aLabel[LABEL_MEASURE].m_strText, strReadout);
        ASSERT_NO_FATAL_FAILURE(SaveFile(v, strFile));
        ASSERT_EQ(v.m_bLastSaveDone, 1);
    }
    // The file holds the statistics.
    {
        CCaptureFileData d;
        QString strError;
        ASSERT_TRUE(ReadCaptureFileData(strFile, false, STORE_STEPS, d, strError)) << strError.toStdString();
        ASSERT_TRUE(d.cursorLabel.has_value());
        EXPECT_EQ(d.cursorLabel->m_bVisible, 1);
        EXPECT_EQ(d.cursorLabel->m_strText, strReadout);
    }

    for (EReopen eHow : {EReopen::Open, EReopen::CommandLine}) {
        SCOPED_TRACE(Name(eHow));
        auto pApp = Reopen(eHow, strFile);
        CHostView& r = *pApp->ActiveView();
        ASSERT_EQ(r.m_bLastOpenFailed, 0);
        ASSERT_TRUE(
            WaitFor([&] { return r.m_bLinearRegression && r.m_nRegressionLineChannel == 2; }, WAIT_MS));
        const QImage shown = Painted(r);
        EXPECT_EQ(r.m_aLabel[LABEL_ANALYSIS].m_strText.toStdString(), strResult.toStdString());
        for (std::size_t k = 0; k < anLabels.size(); ++k)
            EXPECT_EQ(r.m_aLabel[static_cast<std::size_t>(anLabels[k])].m_bVisible, abMadeVisible[k])
                << "label " << anLabels[k];
        CGraphLabel& readout = r.m_aLabel[LABEL_MEASURE];
        EXPECT_EQ(readout.m_strText.toStdString(), strReadout.toStdString());
        // Drawn: its place on the window changes when it is not shown.
        const QRect rc(readout.m_rect.left, readout.m_rect.top, readout.m_rect.right - readout.m_rect.left,
                       readout.m_rect.bottom - readout.m_rect.top);
        ASSERT_FALSE(rc.isEmpty());
        const BYTE bVisible = readout.m_bVisible;
        readout.m_bVisible = 0;
        r.update();
        const QImage without = Painted(r);
        readout.m_bVisible = bVisible;
        r.update();
        EXPECT_GT(DifferingPixels(shown, without, rc), 100) << "the statistics are drawn";
    }
}
