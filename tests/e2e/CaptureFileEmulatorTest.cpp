// A capture made against the device emulator, saved through Save As and
// opened again through the program's command line, gives the same samples,
// channels and settings.
#include "view/HostView.h"

#include "EmulatorProcess.h"
#include "TestSupport.h"
#include "acquisition/RateTables.h"
#include "app/HostApp.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

namespace {
constexpr int STORE_STEPS = 100000;
constexpr int WAIT_MS = 8000;
constexpr int SENSOR_CODE = 25;
constexpr int REPORTED_SENSOR_ID = 161;
} // namespace

TEST(CaptureFileEmulator, ACaptureSavedAndReopenedFromTheCommandLineIsTheSame) {
    CTempHome home;
    CTestDir install;
    CopyFolder(StagedInstallDir(), install.Path());
    CEmulatorSurroundings surroundings{install.Path()};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CTestDir out;
    const QString strPath = out.File("ramp.tka");

    // What was captured, kept to compare with.
    std::vector<std::vector<double>> aSamples(CHANNEL_COUNT);
    int nCount = 0;
    {
        QStringList args;
        for (int ch : {1, 3})
            args << "--sensor" << QString("%1:0:%2").arg(ch).arg(REPORTED_SENSOR_ID) << "--wave"
                 << QString("%1:ramp:1000:53:2048").arg(ch);
        CEmulatorProcess emulator(args, surroundings.LinkPath());
        ASSERT_FALSE(emulator.WaitForPort(WAIT_MS).isEmpty());
        CSensorCatalogue catalogue;
        auto pView = std::make_unique<CHostView>(nullptr, STORE_STEPS);
        pView->SetSensorCatalogue(&catalogue);
        catalogue.LoadSensorDefinitions(54);
        pView->OnInitialUpdate();
        ASSERT_EQ(pView->m_bDisconnected, 0);
        CHostView& v = *pView;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            v.m_anSensorGroup[ch] = -1;
        for (int ch : {0, 2}) {
            v.m_abChannelRange[ch] = REPORTED_SENSOR_ID;
            v.m_abChannelOn[ch] = 1;
            v.m_aChannelUnit[ch].nSensorCode = SENSOR_CODE;
            v.m_anIdentifiedCode[ch] = SENSOR_CODE;
            v.m_anSensorGroup[ch] = 0;
        }
        v.m_nChannelCombo = 3;
        v.m_nRateCode = 100;
        v.m_fSampleRate = 100.0f;
        v.m_nDeviceRateCode = *DeviceCodeForSampleRate(100.0f);
        v.m_nDuration = 10;
        v.m_nTimeIndex = 4;
        v.m_nSamplesPerTick = SamplesPerTickForRate(100.0f);
        ASSERT_TRUE(v.SetTotalSamples(STORE_STEPS));
        v.ApplyCaptureSettings();
        v.ToggleCapture();
        ASSERT_TRUE(WaitFor([&] { return v.m_bCapturing != 0; }, WAIT_MS));
        ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount >= 120; }, WAIT_MS));
        v.ToggleCapture();
        ASSERT_TRUE(WaitFor([&] { return v.m_nDrawState == DRAW_STOPPED && !v.m_bCapturing; }, WAIT_MS));
        EXPECT_EQ(v.m_bDataSaved, 0);

        nCount = v.m_nSampleCount;
        for (int ch : {0, 2})
            for (int i = 0; i < nCount; ++i)
                aSamples[ch].push_back(v.CaptureOrderSample(ch, i));
        v.m_fnAskSaveFileName = [&](const QString&, int& nType) {
            nType = 0;
            return out.File("ramp");
        };
        v.OnFileSaveAs();
        ASSERT_TRUE(QFileInfo::exists(strPath));
        EXPECT_EQ(v.m_bDataSaved, 1);
    }

    // The program started with the file on its command line (no interface now).
    notifier.Clear();
    CHostApp app;
    app.m_nStoreCapacity = STORE_STEPS;
    ASSERT_TRUE(app.InitInstance({strPath}));
    CHostView& r = *app.ActiveView();
    EXPECT_EQ(r.m_bLastOpenFailed, 0);
    EXPECT_EQ(r.m_strCurrentFile, strPath);
    EXPECT_EQ(r.m_nSampleCount, nCount);
    EXPECT_EQ(r.ActiveChannelCount(), 2);
    EXPECT_EQ(r.m_abChannelOn[0], 1);
    EXPECT_EQ(r.m_abChannelOn[2], 1);
    EXPECT_EQ(r.m_aChannelUnit[0].nSensorCode, SENSOR_CODE);
    EXPECT_EQ(r.m_aChannelUnit[2].nSensorCode, SENSOR_CODE);
    EXPECT_EQ(r.m_nRateCode, 100);
    EXPECT_EQ(r.m_fSampleRate, 100.0f);
    EXPECT_EQ(r.m_nDuration, 10);
    for (int ch : {0, 2})
        for (int i = 0; i < nCount; ++i)
            ASSERT_EQ(r.CaptureOrderSample(ch, i), aSamples[ch][i]) << ch << " " << i;
    for (const QString& str : notifier.Texts())
        EXPECT_FALSE(str.contains("ramp.tka")) << str.toStdString();
}
