// A capture made against the device emulator, saved through Save As and
// opened again through the program's command line, gives the same samples,
// channels and settings.
#include "view/HostView.h"

#include "EmulatorProcess.h"
#include "GuiSupport.h"
#include "acquisition/RateTables.h"
#include "app/HostApp.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "view/CommandIds.h"
#include "view/ViewModes.h"
#include "files/CaptureFile.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <array>
#include <optional>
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
        v.m_fnAskSaveFileName = AnswerSaveAs(out.File("ramp"));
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

namespace {

/// What the view shows of a capture: its samples, channels and titles.
struct CShownCapture {
    int nSampleCount = 0;
    std::array<std::vector<double>, CHANNEL_COUNT> aSamples;
    std::array<BYTE, CHANNEL_COUNT> abOn{};
    std::array<int, CHANNEL_COUNT> anCode{};
    std::array<QString, CHANNEL_COUNT> astrName;
    std::array<QString, CHANNEL_COUNT> astrTitle;
    std::array<BYTE, CHANNEL_COUNT> abTitleShown{};
    bool operator==(const CShownCapture&) const = default;
};

CShownCapture Shown(CHostView& v) {
    CShownCapture s;
    s.nSampleCount = v.m_nSampleCount;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        s.abOn[ch] = v.m_abChannelOn[ch];
        s.anCode[ch] = v.m_aChannelUnit[ch].nSensorCode;
        s.astrName[ch] = v.m_strSensorName[ch];
        s.astrTitle[ch] = v.m_aLabel[LABEL_CHANNEL_TITLE + ch].m_strText;
        s.abTitleShown[ch] = v.m_aLabel[LABEL_CHANNEL_TITLE + ch].m_bVisible;
        if (v.m_abChannelOn[ch])
            for (int i = 0; i < v.m_nSampleCount; ++i)
                s.aSamples[ch].push_back(v.CaptureOrderSample(ch, i));
    }
    return s;
}

/// Lets nReplies more identity replies of the emulator reach the view: each
/// answers a status query, and the watchdog asks again only after the view
/// has taken the reply before.
bool LetRepliesArrive(const CEmulatorProcess& emulator, int nReplies) {
    const std::size_t nBefore = emulator.FrameTimes("AA 01 08").size();
    if (!WaitFor([&] { return emulator.FrameTimes("AA 01 08").size() >= nBefore + nReplies + 1; }, WAIT_MS))
        return false;
    WaitFor([] { return false; }, 300); // the last reply's identification, had it been posted
    return true;
}

} // namespace

// The bundled cooling curve (a temperature sensor on channel 1) opened while
// the interface reports two voltage sensors: the file stays on screen, whole,
// reply after reply, whether it came from the command line or from Open.
// The plugged-in sensors apply at the next capture.
TEST(CaptureFileEmulator, AFileOpenedWithOtherSensorsPluggedInKeepsItsSamplesAndTitles) {
    CTempHome home;
    CEmulatorSurroundings surroundings{StagedInstallDir()};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    const QString strFile = JoinPath(StagedInstallDir(), QStringLiteral("Data/filename.tka"));
    ASSERT_TRUE(QFileInfo::exists(strFile));
    CEmulatorProcess emulator({"--sensor", "1:0:161", "--sensor", "2:0:161"}, surroundings.LinkPath());
    ASSERT_FALSE(emulator.WaitForPort(WAIT_MS).isEmpty());

    CHostApp app;
    app.m_nStoreCapacity = STORE_STEPS;
    ASSERT_TRUE(app.InitInstance({strFile}));
    CHostView& v = *app.ActiveView();
    ASSERT_EQ(v.m_bDisconnected, 0);
    ASSERT_EQ(v.m_bLastOpenFailed, 0);
    // The file as the load left it: 600 s of temperature at one sample a second.
    const CShownCapture loaded = Shown(v);
    ASSERT_EQ(loaded.nSampleCount, 600);
    EXPECT_EQ(loaded.abOn, (std::array<BYTE, CHANNEL_COUNT>{1, 0, 0, 0}));
    EXPECT_EQ(loaded.astrName[0], "Temperature (-20 to 110°C)");
    EXPECT_EQ(loaded.astrTitle[0], " CH1: Temperature (-20 to 110°C) ");
    EXPECT_EQ(loaded.abTitleShown[0], 1);

    ASSERT_TRUE(LetRepliesArrive(emulator, 3));
    EXPECT_EQ(Shown(v), loaded) << "opened from the command line";
    EXPECT_EQ(v.m_bDataSaved, 1);

    // The same file again through Open (its file dialog answered here).
    v.m_fnAskOpenFileName = [&](const QString&) { return strFile; };
    ASSERT_TRUE(v.OnCommand(ID_OPEN_FILE));
    ASSERT_EQ(v.m_bLastOpenFailed, 0);
    EXPECT_EQ(Shown(v), loaded);
    ASSERT_TRUE(LetRepliesArrive(emulator, 3));
    EXPECT_EQ(Shown(v), loaded) << "opened from Open";
    // Defaults of an identification made before the load, arriving after it.
    v.OnSensorIdentified();
    EXPECT_EQ(Shown(v), loaded) << "defaults asked for before the load";
    for (const QString& str : notifier.Texts())
        ADD_FAILURE() << str.toStdString();

    // Start: the plugged-in sensors are identified and captured.
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return v.m_bCapturing != 0; }, WAIT_MS));
    EXPECT_EQ(v.m_abChannelOn[0], 1);
    EXPECT_EQ(v.m_abChannelOn[1], 1);
    EXPECT_EQ(v.m_strSensorName[0], "Voltage (±10V)");
    EXPECT_EQ(v.m_strSensorName[1], "Voltage (±10V)");
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return !v.m_bCapturing && !v.IsCaptureChanging(); }, WAIT_MS));
}

// A capture, then Sensors Selection with a channel changed: "Data Not
// Saved,\nSave?" comes while the capture is still on screen, and its save
// writes the capture the user saw.
TEST(CaptureFileEmulator, SavingFromTheSensorSelectionsQuestionWritesTheCapture) {
    CTempHome home;
    CEmulatorSurroundings surroundings{StagedInstallDir()};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CTestDir out;
    CEmulatorProcess emulator({"--sensor", "1:0:161", "--wave", "1:ramp:1000:53:2048"}, surroundings.LinkPath());
    ASSERT_FALSE(emulator.WaitForPort(WAIT_MS).isEmpty());
    CHostApp app;
    app.m_nStoreCapacity = STORE_STEPS;
    ASSERT_TRUE(app.InitInstance({}));
    CHostView& v = *app.ActiveView();
    ASSERT_EQ(v.m_bDisconnected, 0);
    ASSERT_TRUE(WaitFor([&] { return v.m_abChannelOn[0] != 0; }, WAIT_MS)) << "the sensor is identified";

    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return v.m_bCapturing != 0; }, WAIT_MS));
    ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount >= 20; }, WAIT_MS));
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return v.m_nDrawState == DRAW_STOPPED && !v.m_bCapturing; }, WAIT_MS));
    ASSERT_EQ(v.m_bDataSaved, 0);
    const CShownCapture captured = Shown(v);
    ASSERT_GE(captured.nSampleCount, 20);

    // Channel 2 gets the current sensor; the question is answered Yes and
    // the save's file dialog names the file.
    v.m_fnSensorSelectionDialog = [](CSensorSelection& sel) {
        sel.SelectEntry(1, sel.EntryOf(1, 12));
        return sel.Accept();
    };
    int nAsked = 0;
    std::optional<CShownCapture> atQuestion;
    v.m_fnConfirm = [&](int nTemplate) {
        EXPECT_EQ(nTemplate, ViewModes::IDD_DNS_SAVED);
        ++nAsked;
        atQuestion = Shown(v);
        return true;
    };
    v.m_fnAskSaveFileName = AnswerSaveAs(out.File("before-the-change"));
    ASSERT_TRUE(v.OnCommand(ID_SENSORS_SELECTION));
    EXPECT_EQ(nAsked, 1);
    ASSERT_TRUE(atQuestion.has_value());
    EXPECT_EQ(*atQuestion, captured) << "the capture is still on screen when the question comes";
    EXPECT_EQ(v.m_strSensorName[1], "Current (±5A)") << "the choice is taken over after the save";

    CCaptureFileData data;
    QString strError;
    ASSERT_TRUE(ReadCaptureFileData(out.File("before-the-change.tka"), false, STORE_STEPS, data, strError))
        << strError.toStdString();
    ASSERT_EQ(data.nSampleCount, captured.nSampleCount);
    EXPECT_EQ(data.abChannelOn[0], 1);
    EXPECT_EQ(data.abChannelOn[1], 0);
    std::vector<std::uint16_t> anSaved(static_cast<std::size_t>(data.nSampleCount));
    ASSERT_TRUE(data.ReadSamplesFromFile(0, 0, data.nSampleCount, anSaved.data()));
    for (std::size_t i = 0; i < anSaved.size(); ++i)
        ASSERT_EQ(anSaved[i], captured.aSamples[0][i]) << i;
    for (const QString& str : notifier.Texts())
        ADD_FAILURE() << str.toStdString();
}
