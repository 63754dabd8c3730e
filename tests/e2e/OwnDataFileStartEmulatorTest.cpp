// An own-data file named on the command line of a fresh start, with the
// interface connected: the program started as main starts it, against the
// device emulator reporting a voltage sensor on channel 1. The table is
// shown; the next capture runs the rate, time and stop mode the sampling
// page shows, not the plot's 1,000/s and 1 s, also after a reading taken
// in Input My Own Data.
#include "view/HostView.h"

#include "EmulatorProcess.h"
#include "GuiSupport.h"
#include "app/HostApp.h"
#include "sensors/ui/ChnSelProp.h"
#include "view/CommandIds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int WAIT_MS = 15000; // bound of every wait
/// The voltage sensor the emulator reports on channel 1 (device group 0).
constexpr int VOLTAGE_SENSOR_ID = 161;

/// What the sampling page shows: the rate and time as their lists name them
/// ("1000 Samples/s", "5 Secs"), and whether the capture stops by itself.
struct CPageShows {
    QString strRate;
    QString strTime;
    bool bStopAfter = false;
    bool bSeen = false;
};

/// Opens the sampling page as the toolbar does, reads it and leaves it with Cancel.
CPageShows ReadSamplingPage(CHostView& v) {
    CPageShows shows;
    QTimer drive;
    QObject::connect(&drive, &QTimer::timeout, [&] {
        auto* pPage = qobject_cast<CChnSelProp*>(QApplication::activeModalWidget());
        if (!pPage || !pPage->isVisible()) return;
        drive.stop();
        shows.strRate = pPage->RateCombo()->currentText();
        shows.strTime = pPage->TimeCombo()->currentText();
        shows.bStopAfter = pPage->StopAfterRadio()->isChecked();
        shows.bSeen = true;
        pPage->reject();
    });
    drive.start(5);
    v.OnCommand(ID_DURATION_SAMPLING_RATE);
    return shows;
}

/// The leading number of a list text ("1000 Samples/s" -> 1000, "5 Secs" -> 5).
int LeadingNumber(const QString& str) { return str.section(QLatin1Char(' '), 0, 0).toInt(); }

class OwnDataFileStartEmulator : public ::testing::Test {
protected:
    OwnDataFileStartEmulator() { CopyFolder(StagedInstallDir(), m_install.Path()); }
    ~OwnDataFileStartEmulator() override {
        m_pApp.reset();
        m_pEmulator.reset();
    }

    /// own.tka as Input My Own Data saves it, made by the program with the
    /// interface: the channel's sensor taken as the table's column, two
    /// readings, OK, then Save As. The program is closed afterwards.
    void MakeOwnDataFile(const QString& strPath) {
        CHostView* pView = StartProgram({});
        ASSERT_NE(pView, nullptr);
        CHostView& v = *pView;
        ASSERT_TRUE(WaitFor([&] { return v.m_abChannelOn[0] != 0; }, WAIT_MS));
        RunOwnDataThroughTools(v, [](CInputMyOwnData& dlg) {
            // "sensor": the selection opens over the dialog and is left as it is.
            QObject guard;
            std::function<void()> close = [&] {
                QWidget* pModal = QApplication::activeModalWidget();
                if (auto* pSelection = qobject_cast<QDialog*>(pModal); pSelection && pModal != &dlg) {
                    pSelection->reject();
                    return;
                }
                QTimer::singleShot(0, &guard, close);
            };
            QTimer::singleShot(0, &guard, close);
            dlg.Button(CInputMyOwnData::BTN_SENSOR)->click();
            for (int n = 1; n <= 2; ++n) {
                dlg.Button(CInputMyOwnData::BTN_START)->click();
                ASSERT_TRUE(WaitFor([&] { return dlg.Table().RowCount() == n && !dlg.ReadingPending(); }, WAIT_MS));
            }
            dlg.Button(CInputMyOwnData::BTN_OK)->click();
        });
        ASSERT_TRUE(WaitFor([&] { return v.m_bOwnDataPlotted != 0; }, WAIT_MS));
        v.m_fnAskSaveFileName = AnswerSaveAs(strPath);
        v.OnCommand(ID_FILE_SAVE_AS);
        ASSERT_EQ(v.m_bLastSaveDone, 1);
        m_pApp.reset();
    }

    /// Start, pressed as the user presses it, runs the rate and time the
    /// page showed: it fills the time, then (stopping by hand) a second
    /// more, with as many samples as the page's rate and time give; the page
    /// shows the same afterwards. Nothing is asked or said.
    void ExpectStartRuns(CHostView& v, const CPageShows& before) {
        const int nRate = LeadingNumber(before.strRate);
        const int nSeconds = LeadingNumber(before.strTime);
        notifier.Clear();
        ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
        ASSERT_TRUE(WaitFor([&] { return v.m_bCapturing && !v.IsCaptureChanging(); }, WAIT_MS))
            << (notifier.Texts().empty() ? std::string() : notifier.Texts().front().toStdString());
        ASSERT_EQ(v.m_bOwnDataPlotted.load(), 0);
        const int nSamples = nRate * nSeconds;
        ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount >= nSamples || !v.m_bCapturing; },
                            WAIT_MS + 2000 * nSeconds));
        WaitFor([] { return false; }, 1000);
        if (v.m_bCapturing) v.OnCommand(ID_START_CAPTURE);
        ASSERT_TRUE(WaitFor([&] { return !v.m_bCapturing && !v.IsCaptureChanging(); }, WAIT_MS));
        EXPECT_FLOAT_EQ(v.m_fSampleRate.load(), static_cast<float>(nRate));
        EXPECT_EQ(v.m_nDuration, nSeconds);
        EXPECT_EQ(v.m_bAutoStop.load() != 0, before.bStopAfter);
        EXPECT_EQ(v.m_nSampleCount.load(), nSamples)
            << "page: " << before.strRate.toStdString() << ", " << before.strTime.toStdString();

        // The page shows afterwards what the capture ran.
        const CPageShows after = ReadSamplingPage(v);
        EXPECT_EQ(after.strRate, before.strRate);
        EXPECT_EQ(after.strTime, before.strTime);
        EXPECT_EQ(after.bStopAfter, before.bStopAfter);
        EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();
    }

    void StartEmulator() {
        m_pEmulator = std::make_unique<CEmulatorProcess>(
            QStringList{"--sensor", QString("1:0:%1").arg(VOLTAGE_SENSOR_ID), "--wave", "1:const:0:1:2300"},
            m_surroundings.LinkPath());
        ASSERT_FALSE(m_pEmulator->WaitForPort(WAIT_MS).isEmpty());
    }

    /// The program started as main starts it, with these arguments.
    CHostView* StartProgram(const QStringList& astrArgs) {
        m_pApp = std::make_unique<CHostApp>();
        m_pApp->m_nStoreCapacity = 1 << 20;
        m_pApp->m_strProgramPath = QStringLiteral("/usr/bin/noverascope");
        if (!m_pApp->InitInstance(astrArgs)) return nullptr;
        return m_pApp->ActiveView();
    }

    CTempHome m_home;
    CTestDir m_install;
    CTestDir m_files;
    CEmulatorSurroundings m_surroundings{m_install.Path()};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::unique_ptr<CEmulatorProcess> m_pEmulator;
    std::unique_ptr<CHostApp> m_pApp;
};

} // namespace

TEST_F(OwnDataFileStartEmulator, StartRunsWhatTheSamplingPageShows) {
    const QString strFile = m_files.File("own.tka");
    ASSERT_NO_FATAL_FAILURE(StartEmulator());
    ASSERT_NO_FATAL_FAILURE(MakeOwnDataFile(strFile));
    notifier.Clear();
    CHostView* pView = StartProgram({strFile});
    ASSERT_NE(pView, nullptr);
    CHostView& v = *pView;
    ASSERT_EQ(v.m_bOwnDataPlotted.load(), 1);
    // The interface has named its sensor, and what follows from that is done.
    ASSERT_TRUE(WaitFor([&] { return v.m_anDeviceSensorId[0] == VOLTAGE_SENSOR_ID; }, WAIT_MS));
    WaitFor([] { return false; }, 500);
    ASSERT_EQ(v.m_bOwnDataPlotted.load(), 1);

    const CPageShows before = ReadSamplingPage(v);
    ASSERT_TRUE(before.bSeen);
    ASSERT_TRUE(before.strRate.endsWith("Samples/s")) << before.strRate.toStdString();
    ASSERT_TRUE(before.strTime.contains("Sec")) << before.strTime.toStdString();
    const int nRate = LeadingNumber(before.strRate);
    const int nSeconds = LeadingNumber(before.strTime);
    ASSERT_GT(nRate * nSeconds, 0);

    // Start: the own data are saved already, nothing is asked.
    ExpectStartRuns(v, before);
}

// The same start, then one reading in Input My Own Data (its start button),
// the dialog closed: a reading is no capture of the user's, and the page
// shows what it showed before it. Start runs what the page shows.
TEST_F(OwnDataFileStartEmulator, AfterAReadingStartRunsWhatTheSamplingPageShows) {
    const QString strFile = m_files.File("own.tka");
    ASSERT_NO_FATAL_FAILURE(StartEmulator());
    ASSERT_NO_FATAL_FAILURE(MakeOwnDataFile(strFile));
    notifier.Clear();
    CHostView* pView = StartProgram({strFile});
    ASSERT_NE(pView, nullptr);
    CHostView& v = *pView;
    ASSERT_EQ(v.m_bOwnDataPlotted.load(), 1);
    ASSERT_TRUE(WaitFor([&] { return v.m_anDeviceSensorId[0] == VOLTAGE_SENSOR_ID; }, WAIT_MS));
    WaitFor([] { return false; }, 500);
    const CPageShows before = ReadSamplingPage(v);
    ASSERT_TRUE(before.bSeen);

    RunOwnDataThroughTools(v, [&](CInputMyOwnData& dlg) {
        const int nRows = dlg.Table().RowCount();
        ASSERT_EQ(nRows, 2);
        dlg.Button(CInputMyOwnData::BTN_START)->click();
        ASSERT_TRUE(
            WaitFor([&] { return dlg.Table().RowCount() == nRows + 1 && !dlg.ReadingPending(); }, WAIT_MS));
    });
    ASSERT_FALSE(v.m_bCapturing);
    // What the reading's identification posts is done.
    WaitFor([] { return false; }, 500);
    EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();

    const CPageShows shown = ReadSamplingPage(v);
    ASSERT_TRUE(shown.bSeen);
    EXPECT_EQ(shown.strRate.toStdString(), before.strRate.toStdString());
    EXPECT_EQ(shown.strTime.toStdString(), before.strTime.toStdString());
    EXPECT_EQ(shown.bStopAfter, before.bStopAfter);
    ExpectStartRuns(v, shown);
}
