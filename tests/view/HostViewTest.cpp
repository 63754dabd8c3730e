/*
 * Tests CHostView's core with no sound devices: the constructor's defaults, OnInitialUpdate
 * starting the reader thread and link watchdog, teardown, timers, posting work from another thread
 * to the GUI thread, command dispatch, and clearing buffers and channels. CViewFixture points the
 * install folder at a temporary one and routes notices to a recording notifier. Each test builds
 * its own view, and no test depends on another. Some views never get an initial update, so the
 * constructor alone has to leave them in a usable state.
 */
#include "view/HostView.h"

#include "TestSupport.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "view/CommandIds.h"
#include "view/ToolbarHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace {
// Store size of every view built in this file.
constexpr int SMALL_STORE = 4096;

// This toolbar records visible ids, unlike the sound tests' one, which records hidden ids: an id
// shows only after HideButton(id, false), and only Show Color starts visible.
class CFakeToolbarHost : public IToolbarHost {
public:
    void HideButton(int nCommandId, bool bHide) override {
        if (bHide)
            m_visible.erase(nCommandId);
        else
            m_visible.insert(nCommandId);
    }
    bool IsButtonVisible(int nCommandId) const override { return m_visible.count(nCommandId) != 0; }
    std::set<int> m_visible{ID_SHOW_COLOR};
};

struct CViewFixture : ::testing::Test {
    // Views live on the test's stack or in its unique_ptr, so they are gone before the destructor
    // puts the old install folder back.
    CViewFixture() {
        m_strOldInstall = g_strInstallDir;
        SetInstallDir(m_install.Path());
    }
    ~CViewFixture() override { SetInstallDir(m_strOldInstall); }

    CTempHome m_home;
    CTestDir m_install;
    QString m_strOldInstall;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
};
} // namespace

// The third constructor argument is left out here, unlike in the no-warning test.
TEST_F(CViewFixture, ConstructionSetsTheDefaults) {
    CHostView view(nullptr, SMALL_STORE);
    // A sample of every member group.
    EXPECT_EQ(view.m_fSampleRate, 1000.0f);
    EXPECT_EQ(view.m_nTotalSamples, 1000);
    EXPECT_EQ(view.m_nSamplesPerTick, 100);
    EXPECT_EQ(view.m_anChannelOption[3], 2);
    EXPECT_EQ(view.m_strSensorName[0], "No Sensor");
    EXPECT_EQ(view.m_strGroupName[3], "Group1(Noverascope)");
    EXPECT_EQ(view.m_nSetupSpecial1, -1);
    EXPECT_EQ(view.m_nDeviceType, 2);
    EXPECT_EQ(view.m_bDisconnected, 1);
    EXPECT_EQ(view.m_bGraphMode, 1);
    EXPECT_EQ(view.m_bMeterMode, 0);
    EXPECT_EQ(view.m_strModeCaption, "GRAPHICAL MODE");
    EXPECT_EQ(view.m_nTableRowHeight, 38);
    EXPECT_EQ(view.m_nBrightness, 1);
    EXPECT_EQ(view.m_bRedrawAll, 1);
    EXPECT_EQ(view.m_bDataSaved, 1);
    EXPECT_EQ(view.m_strProgramVersion, "0709001");
    EXPECT_EQ(view.m_strFileVersion, "0705001");
    EXPECT_EQ(view.m_bHideMeasureMarks, 1);
    EXPECT_EQ(view.m_nMarkerSize, 10);
    EXPECT_EQ(view.m_nZoomLevel, -1);
    EXPECT_EQ(view.m_bDataComparison, 1);
    EXPECT_EQ(view.m_bSeparateY, 1);
    EXPECT_FLOAT_EQ(view.m_fPhotogateWidth, 20.0f);
    EXPECT_FLOAT_EQ(view.m_fDiscDiameter, 54.73f);
    EXPECT_FLOAT_EQ(view.m_fCartScale, 0.0075f);
    EXPECT_FLOAT_EQ(view.m_afDropVolume[2], 0.04f);
    EXPECT_EQ(view.m_nDropSetting, 3);
    EXPECT_EQ(view.m_nStretchStep, 1);
    EXPECT_EQ(view.m_bViDialogPending, 1);
    EXPECT_EQ(view.m_b3AxisDialogPending, 1);
    EXPECT_EQ(view.m_anSoundSettings, (std::array<int, 6>{100, 0, 0, 0, 0, 0}));
    EXPECT_EQ(view.m_nSoundUserFreq, 1000);
    EXPECT_EQ(view.m_nSoundFreqIndex, 8);
    EXPECT_DOUBLE_EQ(view.m_dPlayRate, 50.0);
    EXPECT_EQ(view.m_nBtSelected, -1);
    EXPECT_EQ(view.m_clrChannel[1], RGB(180, 0, 0));
    EXPECT_EQ(view.m_clrGrid, RGB(220, 220, 255));
    EXPECT_EQ(view.m_clrAxis, RGB(192, 192, 255));
    EXPECT_EQ(view.m_clrBackground, RGB(255, 255, 255));
    EXPECT_EQ(view.m_bShowGrid, (std::array<BYTE, 2>{1, 1}));
    EXPECT_EQ(view.m_nSamplesPerHidFrame, 1);
    EXPECT_EQ(view.m_bDisplayChanged, 0);
    EXPECT_TRUE(view.m_aChannelUnit[0].strUnit.isEmpty());
    // The install folder stays where the test put it; the data folder exists.
    EXPECT_EQ(g_strInstallDir, m_install.Path());
    // The constructor creates the data folder under the temporary home.
    EXPECT_EQ(view.m_strDataFolder, m_home.Path() + "/Documents/Kelvra/Noverascope_v50/Data");
    EXPECT_TRUE(QFileInfo(view.m_strDataFolder).isDir());
    // Nothing runs before the initial update.
    EXPECT_FALSE(view.m_readerThread.IsRunning());
    EXPECT_TRUE(notifier.Entries().empty());
}

TEST_F(CViewFixture, InitialUpdateStartsReaderAndWatchdogAndWarnsOnce) {
    auto pView = std::make_unique<CHostView>(nullptr, SMALL_STORE);
    // OnInitialUpdate must flush the three values pushed into channel 2's FIFO before start-up.
    pView->m_acq.m_aChannelFifo[1].Push(std::array<double, 3>{1, 2, 3}.data(), 3);
    pView->OnInitialUpdate();

    EXPECT_EQ(pView->m_acq.m_aChannelFifo[1].Count(), 0u);
    EXPECT_TRUE(pView->m_readerThread.IsRunning());
    EXPECT_TRUE(pView->IsTimerActive(TIMER_LINK_WATCHDOG));
    // Exactly one notice is expected: the not-connected warning shown at start-up.
    ASSERT_EQ(notifier.Entries().size(), 1u);
    EXPECT_EQ(notifier.Entries()[0].strText, "vKorin TKA is not connected!\nPlease check connection status.");
    EXPECT_EQ(notifier.Entries()[0].eIcon, ENotifyIcon::Warning);
    EXPECT_FALSE(notifier.Entries()[0].bQuestion);
    EXPECT_EQ(pView->m_clrLinkIndicator, RGB(192, 16, 16));
    EXPECT_EQ(pView->m_adYMax[3], 5.0);
    EXPECT_EQ(pView->m_adXMax[0], 1000.0);
    EXPECT_EQ(pView->m_strSoundMode, "Sine Output");
    EXPECT_EQ(pView->m_nSoundFrequency, 1000);
    EXPECT_EQ(pView->m_abModeChecked, (std::array<BYTE, 2>{0, 1}));
    EXPECT_EQ(pView->m_abToolEnabled, (std::array<BYTE, 3>{1, 1, 1}));
    EXPECT_EQ(pView->m_bSensorSelectEnabled, 1);
    EXPECT_EQ(pView->m_bMeterColor, 1);
    EXPECT_EQ(pView->m_bLinkBlink, 1);

    // The reader really runs passes, then teardown ends it with everything intact.
    const auto nStart = pView->m_readerThread.PassCount();
    // A PassCount that rises by more than two shows the reader really loops; resetting the view
    // while it runs must end the thread and add no notice.
    ASSERT_TRUE(WaitFor([&] { return pView->m_readerThread.PassCount() > nStart + 2; }));
    pView.reset();
    EXPECT_EQ(notifier.Entries().size(), 1u);
}

TEST_F(CViewFixture, NoWarningWhenStartedToPrint) {
    // With the third argument 1 there is no warning, yet the link indicator is set to the same
    // red.
    CHostView view(nullptr, SMALL_STORE, 1);
    view.OnInitialUpdate();
    EXPECT_TRUE(notifier.Entries().empty());
    EXPECT_EQ(view.m_clrLinkIndicator, RGB(192, 16, 16));
}

TEST_F(CViewFixture, TeardownStopsReaderAndTimersAndIsRepeatable) {
    CHostView view(nullptr, SMALL_STORE);
    view.OnInitialUpdate();
    view.OnDestroy();
    EXPECT_FALSE(view.m_readerThread.IsRunning());
    EXPECT_FALSE(view.IsTimerActive(TIMER_LINK_WATCHDOG));
    EXPECT_EQ(view.m_bReaderSuspended, 1);
    // A second OnDestroy on a view already torn down must be harmless.
    view.OnDestroy();
}

TEST_F(CViewFixture, TimersTickUntilKilledEvenFromTheirOwnHandler) {
    struct CCountingView : CHostView {
        using CHostView::CHostView;
        // This handler kills timer 12 from inside itself, so timer 12 ticks exactly once while
        // timer 14 keeps ticking.
        void OnTimer(int nIdEvent) override {
            ++m_nTicks[nIdEvent];
            if (nIdEvent == 12) KillTimer(12);
        }
        std::map<int, int> m_nTicks;
    } view(nullptr, SMALL_STORE);
    view.SetTimer(12, 1);
    view.SetTimer(14, 1);
    ASSERT_TRUE(WaitFor([&] { return view.m_nTicks[14] >= 3; }));
    EXPECT_EQ(view.m_nTicks[12], 1);
    EXPECT_FALSE(view.IsTimerActive(12));
    EXPECT_TRUE(view.IsTimerActive(14));
    view.KillTimer(14);
    // Killing an id that was never set must do nothing.
    view.KillTimer(99); // never set
    EXPECT_FALSE(view.IsTimerActive(14));
}

TEST_F(CViewFixture, ReaderPostsWorkToTheGuiThread) {
    CHostView view(nullptr, SMALL_STORE);
    QThread* pRanOn = nullptr;
    // The posted work runs later on the application's main thread, not on the worker that posted
    // it.
    std::thread worker([&] { view.PostToGui([&] { pRanOn = QThread::currentThread(); }); });
    worker.join();
    ASSERT_TRUE(WaitFor([&] { return pRanOn != nullptr; }));
    EXPECT_EQ(pRanOn, QCoreApplication::instance()->thread());
}

TEST_F(CViewFixture, TheDisplaysAndAnalysesHooksAreInstalledByTheViewItself) {
    // Built as the program builds it: every hook that a built display or
    // analysis feature goes through is set, none is left for a test to fill.
    CHostView view(nullptr, SMALL_STORE);
    // Each hook must be set straight after construction, without OnInitialUpdate.
    EXPECT_TRUE(view.m_fnPhotogateResults);
    EXPECT_TRUE(view.m_fnFindPhotogateEdges);
    EXPECT_TRUE(view.m_fnExitAnalysis);
    EXPECT_TRUE(view.m_fnClearDerivedChannels);
    EXPECT_TRUE(view.m_fnRedoDerivative);
    EXPECT_TRUE(view.m_fnMarkPointDialog);
    EXPECT_TRUE(view.m_fnConfirm);
    EXPECT_TRUE(view.m_fnChooseTool);
    EXPECT_NE(view.m_pPlotMapping, nullptr);
}

TEST_F(CViewFixture, CommandsGoToTheirHandlers) {
    CHostView view(nullptr, SMALL_STORE);
    int nOpen = 0, nPrint = 0, nOther = 0;
    view.m_fnOpenFile = [&] { ++nOpen; };
    view.m_fnPrintFile = [&] {
        ++nPrint;
        return CPrintOutcome{};
    };
    EXPECT_TRUE(view.OnCommand(ID_OPEN_FILE));
    // ID_OPEN_FILE and ID_FILE_OPEN both reach m_fnOpenFile, hence nOpen of 2.
    EXPECT_TRUE(view.OnCommand(ID_FILE_OPEN));
    EXPECT_TRUE(view.OnCommand(ID_PRINT));
    // An id with no handler returns false; setting a null handler removes the handler again.
    EXPECT_FALSE(view.OnCommand(ID_NO_COMMAND));
    view.SetCommandHandler(ID_NO_COMMAND, [&] { ++nOther; });
    EXPECT_TRUE(view.OnCommand(ID_NO_COMMAND));
    view.SetCommandHandler(ID_NO_COMMAND, nullptr);
    EXPECT_FALSE(view.HasCommandHandler(ID_NO_COMMAND));
    EXPECT_EQ(nOpen, 2);
    EXPECT_EQ(nPrint, 1);
    EXPECT_EQ(nOther, 1);
}

TEST_F(CViewFixture, ClearCaptureBuffersEmptiesActiveChannelsOnly) {
    CHostView view(nullptr, SMALL_STORE);
    view.m_abChannelOn[0] = 1;
    view.m_nTotalSamples = 2000;
    for (int ch = 0; ch < 2; ++ch) {
        for (int i = 0; i < 2000; ++i)
            view.m_aSampleStore.SetSample(ch, i, 7.0);
        view.m_acq.m_aChannelFifo[ch].Push(std::array<double, 2>{1, 2}.data(), 2);
    }
    view.m_strStatusText = "run1.tka";
    view.m_nAnnotationCount = 3;

    // Only channel 1 is on, so only its FIFO and its stored samples are cleared; channel 2 keeps
    // its 2 FIFO values and its 7.0 samples.
    view.ClearCaptureBuffers();

    EXPECT_TRUE(view.m_strStatusText.isEmpty());
    EXPECT_EQ(view.m_nAnnotationCount, 0);
    EXPECT_EQ(view.m_acq.m_aChannelFifo[0].Count(), 0u);
    EXPECT_EQ(view.m_acq.m_aChannelFifo[1].Count(), 2u);
    EXPECT_EQ(view.m_aSampleStore.Sample(0, 0), 0.0);
    EXPECT_EQ(view.m_aSampleStore.Sample(0, 1999), 0.0);
    EXPECT_EQ(view.m_aSampleStore.Sample(0, 2000), 0.0); // never written
    EXPECT_EQ(view.m_aSampleStore.Sample(1, 1999), 7.0);
    // Every channel's start goes to -100, whether active or not.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        EXPECT_EQ(view.m_anChannelStart[ch], -100);
}

TEST_F(CViewFixture, ResetChannelsReturnsToTheEmptyChannelSet) {
    CHostView view(nullptr, SMALL_STORE);
    CFakeToolbarHost toolbars;
    view.SetToolbarHost(&toolbars);
    view.m_abChannelOn[2] = 1;
    view.m_anSensorGroup[2] = 4;
    view.m_strSensorName[2] = "Temperature";
    view.m_bHideMeasureMarks = 0;
    view.m_nCursorMode = 2;
    view.m_bBoxSelect = {1, 1};
    view.m_anBoxSelect = {10, 200};
    view.m_bAutoStop = 1;
    view.m_bGraphMode = 0;
    view.m_bEqualizeOn = 1;
    view.m_nAnalysisCount = 4;
    view.m_bZoomed = 1;
    view.m_bFileAnnotations = 1;
    view.m_strFileAnnotation[1] = "note";
    view.m_anFileAnnotationPos[1] = 5;
    view.m_bMeterColor = 0;

    // ResetChannels must undo each setting changed above and, through the toolbar host, show
    // Black/White and hide Show Color.
    view.ResetChannels();

    EXPECT_EQ(view.ActiveChannelCount(), 0);
    EXPECT_EQ(view.m_anSensorGroup[2], 0);
    EXPECT_EQ(view.m_strSensorName[2], "No Sensor");
    EXPECT_EQ(view.m_bHideMeasureMarks, 1);
    EXPECT_EQ(view.m_nCursorMode, 0);
    EXPECT_EQ(view.m_bBoxSelect, (std::array<BYTE, 2>{0, 0}));
    EXPECT_EQ(view.m_anBoxSelect, (std::array<int, 2>{0, 0}));
    EXPECT_EQ(view.m_bAutoStop, 0);
    EXPECT_EQ(view.m_bGraphMode, 1);
    EXPECT_EQ(view.m_bEqualizeOn, 0);
    EXPECT_EQ(view.m_nAnalysisCount, 0);
    EXPECT_EQ(view.m_bZoomed, 0);
    EXPECT_EQ(view.m_bFileAnnotations, 0);
    EXPECT_TRUE(view.m_strFileAnnotation[1].isEmpty());
    EXPECT_EQ(view.m_anFileAnnotationPos[1], 0);
    EXPECT_EQ(view.m_bMeterColor, 1);
    EXPECT_TRUE(toolbars.IsButtonVisible(ID_BLACK_WHITE));
    EXPECT_FALSE(toolbars.IsButtonVisible(ID_SHOW_COLOR));
}
