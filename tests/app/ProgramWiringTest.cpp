// The program as main builds it, with no test double in place: every hook a
// built feature calls is installed by the program itself, the hooks of the
// features not built yet are not, and the commands that still do nothing are
// exactly those of the features not built yet.
#include "app/HostApp.h"

#include "GuiSupport.h"
#include "platform/Notifier.h"
#include "view/CommandIds.h"
#include "view/HostView.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

namespace {

struct CHook {
    const char* szName;
    std::function<bool(const CHostView&)> fnIsSet;
};
#define VIEW_HOOK(member)                                                                                    \
    CHook {                                                                                                  \
#member, [](const CHostView& v) { return static_cast<bool>(v.member); }                              \
    }

// Hooks the program installs itself: a built feature calls each of them.
const CHook kInstalled[] = {
    // Sensors.
    VIEW_HOOK(m_fnChooseSensor),
    VIEW_HOOK(m_fnRotarySetting),
    VIEW_HOOK(m_fnWeatherSetup),
    VIEW_HOOK(m_fnDropSetting),
    VIEW_HOOK(m_fnDropCalibration),
    VIEW_HOOK(m_fn3AxisSetup),
    VIEW_HOOK(m_fnCartSetting),
    VIEW_HOOK(m_fnViSensorSelect),
    VIEW_HOOK(m_fnZeroChannels),     // Zero Sensors
    VIEW_HOOK(m_fnEqualizeChannels), // Equalise Sensors
    VIEW_HOOK(m_fnSaveData),
    VIEW_HOOK(m_fnScaleSpecialValue),
    VIEW_HOOK(m_fnReleaseSpecialChannel),
    VIEW_HOOK(m_fnSensorSelectionDialog), // SENSOR SELECTION
    // The view's commands, modes and graph tools.
    VIEW_HOOK(m_fnCommandStateChanged),
    // The clock that paces a capture's repaints.
    VIEW_HOOK(m_fnFrameClockMs),
    VIEW_HOOK(m_fnConfirm),
    VIEW_HOOK(m_fnChooseTool),
    VIEW_HOOK(m_fnColorSettingDialog),
    VIEW_HOOK(m_fnAnnotationText),
    VIEW_HOOK(m_fnMarkPointDialog),
    VIEW_HOOK(m_fnFillToolContext),
    VIEW_HOOK(m_fnRateTimeDialog), // the sampling and time page of Duration/Sampling Rate
    VIEW_HOOK(m_afnTool[0]), // Input My Own Data Mode
    VIEW_HOOK(m_afnTool[1]), // Compute Speed(Photogate)
    VIEW_HOOK(m_afnTool[2]), // Color Setting
    VIEW_HOOK(m_afnTool[3]), // Newton's 3rd Law
    VIEW_HOOK(m_afnTool[4]), // Small resolution
    VIEW_HOOK(m_afnTool[5]), // Invert Data
    VIEW_HOOK(m_afnTool[6]), // Remote Log Setup
    VIEW_HOOK(m_afnTool[7]), // Remote Log Data
    // Display.
    VIEW_HOOK(m_painter.m_fnLayoutReady),
    VIEW_HOOK(m_painter.m_fnDrawTable),
    // The photogate table's results.
    VIEW_HOOK(m_fnPhotogateResults),
    // Analyses.
    VIEW_HOOK(m_fnChooseAnalysis),
    VIEW_HOOK(m_fnExitAnalysis),
    VIEW_HOOK(m_fnClearDerivedChannels),
    VIEW_HOOK(m_fnRedoDerivative),
    VIEW_HOOK(m_fnFindPhotogateEdges),
    VIEW_HOOK(m_fnRunStatistics),
    // Capture control.
    VIEW_HOOK(m_startExchange.m_fnAcknowledged),
    VIEW_HOOK(m_startExchange.m_fnFailed),
    VIEW_HOOK(m_startExchange.m_fnStopped),
    // Bluetooth and remote logging.
    VIEW_HOOK(m_fnRunBt4Select),
    VIEW_HOOK(m_fnRunBt2Select),
    VIEW_HOOK(m_fnRunBt4RateTime),
    VIEW_HOOK(m_fnRunRemLogSetup),
    VIEW_HOOK(m_fnRunRemLogLoad),
    VIEW_HOOK(m_bt4Select.m_fnEnsureClient),
    VIEW_HOOK(m_bt4Select.m_fnSubscribe),
    CHook{"m_btManager->m_fnOnPinRequest",
          [](const CHostView& v) {
              return v.m_btManager && static_cast<bool>(v.m_btManager->m_fnOnPinRequest);
          }},
    // Capture files.
    VIEW_HOOK(m_fnOpenFile),
    VIEW_HOOK(m_fnAskOpenFileName),
    VIEW_HOOK(m_fnAskSaveFileName),
    // Printing.
    VIEW_HOOK(m_fnPrintFile),
    VIEW_HOOK(m_fnBeforePrintDialog), // Personal Information (also Save For Printing)
    VIEW_HOOK(m_fnOpenPrintTarget),   // the print dialog, or the default printer
    VIEW_HOOK(m_fnPrintClock),
    // Open Special, Pocket Excel, sending a capture.
    VIEW_HOOK(m_fnChooseOpenSpecial),
    VIEW_HOOK(m_fnAskPocketExcelFileName),
    VIEW_HOOK(m_fnAskServerAddress),
    VIEW_HOOK(m_fnMakeTcpLink),
    // Sound generation, playback and the sound card.
    VIEW_HOOK(m_fnStopSoundGenerator),
    VIEW_HOOK(m_fnGenerateSoundDialog),
    VIEW_HOOK(m_fnMicSensorDialog),
    CHook{"m_pSoundPlayer", [](const CHostView& v) { return v.m_pSoundPlayer != nullptr; }},
    CHook{"m_pStimulusPlayer", [](const CHostView& v) { return v.m_pStimulusPlayer != nullptr; }},
    CHook{"m_pSoundInput", [](const CHostView& v) { return v.m_pSoundInput != nullptr; }},
    // The stimulus sound of the install folder, read ahead of its first use.
    CHook{"m_stimulusWav", [](const CHostView& v) { return !v.m_stimulusWav.isEmpty(); }},
    // The frame's toolbars.
    CHook{"ToolbarHost()", [](const CHostView& v) { return v.ToolbarHost() != nullptr; }},
};

// Hooks of features not built yet: the feature installs its hook and moves
// its line to the list above.
const std::vector<CHook> kNotYetInstalled = {};
#undef VIEW_HOOK

// Commands that still run only the do-nothing default because their feature
// is not built yet; a feature that gets built removes its line.
const std::vector<std::vector<int>> kUnbuiltCommands = {};

// Built as main builds it: no hook replaced.
struct CProgramFixture : ::testing::Test, CStartedProgram {
    CProgramFixture() : CStartedProgram(1024) {}
};

/// The name of a hook without its index ("m_afnTool[2]" -> "m_afnTool").
QString BaseName(const char* szName) {
    return QString::fromLatin1(szName).section(QLatin1Char('['), 0, 0);
}

} // namespace

TEST_F(CProgramFixture, EveryHookOfABuiltFeatureIsInstalledByTheProgram) {
    ASSERT_TRUE(m_bStarted);
    ASSERT_NE(m_app.ActiveView(), nullptr);
    for (const CHook& hook : kInstalled)
        EXPECT_TRUE(hook.fnIsSet(View())) << hook.szName << " is not installed by the program";
    for (const CHook& hook : kNotYetInstalled)
        EXPECT_FALSE(hook.fnIsSet(View()))
            << hook.szName << " is installed now: move it to the list of installed hooks";
}

// Every hook the view and the state it inherits declare is in one of the two
// lists, so a new hook cannot go unchecked.
TEST(ProgramWiring, EveryHookOfTheViewIsListed) {
    std::set<QString> listed;
    std::set<QString> tools;
    auto add = [&](const CHook& hook) {
        listed.insert(BaseName(hook.szName));
        if (BaseName(hook.szName) == "m_afnTool") tools.insert(QString::fromLatin1(hook.szName));
    };
    for (const CHook& hook : kInstalled)
        add(hook);
    for (const CHook& hook : kNotYetInstalled)
        add(hook);
    // Every entry of the tools list is in exactly one of the lists.
    EXPECT_EQ(tools.size(), 8u);
    const char* const aszHeaders[] = {
        "view/HostView.h",
        "acquisition/CaptureState.h",
        "acquisition/CaptureStep.h",
        "sensors/SensorChannelState.h",
        "sensors/SensorDefaults.h",
        "graph/ViewSettingsState.h",
        "graph/GraphToolState.h",
        "graph/GraphState.h",
        "bluetooth/BluetoothState.h",
        "files/CaptureFileState.h",
        "analysis/AnalysisState.h",
    };
    // A hook is a std::function member: its declaration ends with its name.
    const QRegularExpression declaration(
        QStringLiteral(R"(std::function<[^;]*?>\s*>?\s*(m_a?fn\w+)\s*[;{=])"));
    int nFound = 0;
    for (const char* szHeader : aszHeaders) {
        QFile file(QStringLiteral(NOVERASCOPE_SOURCE_DIR "/") + QString::fromLatin1(szHeader));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << szHeader;
        const QString strText = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& m : declaration.globalMatch(strText)) {
            ++nFound;
            EXPECT_TRUE(listed.count(m.captured(1)))
                << m.captured(1).toStdString() << " of " << szHeader << " is in neither list";
        }
    }
    // The view's own hooks were found (the scan itself works).
    EXPECT_GE(nFound, 30);
}

TEST_F(CProgramFixture, OnlyTheCommandsOfUnbuiltFeaturesDoNothing) {
    ASSERT_TRUE(m_bStarted);
    std::set<int> expected;
    for (const std::vector<int>& group : kUnbuiltCommands)
        expected.insert(group.begin(), group.end());
    const std::vector<int> anUnbuilt = View().UnbuiltCommandIds();
    EXPECT_EQ(std::set<int>(anUnbuilt.begin(), anUnbuilt.end()), expected);
    EXPECT_EQ(anUnbuilt.size(), expected.size());
    // Every command of the command map reaches a handler; the unbuilt ones
    // reach the do-nothing default and change nothing.
    for (const CCommandInfo& c : CommandTable()) {
        if (!c.szHandler || c.nId == ID_APP_ABOUT || c.nId == ID_DEFAULT_HELP) continue;
        EXPECT_TRUE(View().HasCommandHandler(c.nId)) << c.nId;
    }
    notifier.Clear();
    for (int nId : expected)
        EXPECT_TRUE(View().OnCommand(nId)) << nId;
    EXPECT_TRUE(notifier.Texts().empty());
    EXPECT_EQ(View().UnbuiltCommandIds(), anUnbuilt);
}

TEST_F(CProgramFixture, ACommandGetsOutOfTheListWhenItsHandlerIsInstalled) {
    ASSERT_TRUE(m_bStarted);
    int nRuns = 0;
    // Print without its printing is listed as not built.
    View().m_fnPrintFile = nullptr;
    std::vector<int> anUnbuilt = View().UnbuiltCommandIds();
    for (int nId : {ID_PRINT, ID_FILE_PRINT})
        EXPECT_EQ(std::count(anUnbuilt.begin(), anUnbuilt.end(), nId), 1) << nId;
    View().SetCommandHandler(ID_OPEN_SPECIAL, [&] { ++nRuns; });
    View().m_fnPrintFile = [&] {
        ++nRuns;
        return CPrintOutcome{};
    };
    anUnbuilt = View().UnbuiltCommandIds();
    for (int nId : {ID_OPEN_SPECIAL, ID_PRINT, ID_FILE_PRINT})
        EXPECT_EQ(std::count(anUnbuilt.begin(), anUnbuilt.end(), nId), 0) << nId;
    View().OnCommand(ID_OPEN_SPECIAL);
    View().OnCommand(ID_PRINT);
    EXPECT_EQ(nRuns, 2);
}

// The dialog hooks the program installs show the program's dialogs (tests
// elsewhere answer these hooks themselves); cancelling each gives "nothing
// chosen".
TEST_F(CProgramFixture, TheInstalledDialogHooksShowTheProgramsDialogs) {
    ASSERT_TRUE(m_bStarted);
    CHostView& v = View();
    struct CDialogHook {
        const char* szHook;
        const char* szDialog; // the dialog's class, or its title for a plain dialog
        std::function<void()> fnRun;
    };
    const CDialogHook kHooks[] = {
        {"m_fnConfirm", "CConfirmDialog", [&] { EXPECT_FALSE(v.m_fnConfirm(418)); }},
        {"m_fnChooseTool", "CDlgToolsMenu", [&] { EXPECT_EQ(v.m_fnChooseTool(), -1); }},
        {"m_fnAnnotationText", "CAnnoteDlg",
         [&] {
             QString strText;
             bool bDelete = true;
             EXPECT_FALSE(v.m_fnAnnotationText(strText, false, &bDelete));
             EXPECT_FALSE(bDelete);
         }},
        {"m_fnMarkPointDialog", "CMarkEnterPt",
         [&] {
             double dValue = 0.0;
             int nAxis = 0;
             EXPECT_FALSE(v.m_fnMarkPointDialog(CMarkPointRange{}, dValue, nAxis));
         }},
        {"m_fnColorSettingDialog", "GraphColorSetting",
         [&] {
             CGraphColorSet set;
             EXPECT_FALSE(v.m_fnColorSettingDialog(set));
         }},
        {"m_fnChooseAnalysis", "CDataAnalSel",
         [&] {
             int nIndex = 0;
             EXPECT_FALSE(v.m_fnChooseAnalysis(nIndex));
         }},
        {"m_fnChooseSensor", "CAutoIDSelect",
         [&] {
             EXPECT_EQ(v.m_fnChooseSensor(0, {"a", "b"}), -1);
         }},
        {"m_fnRotarySetting", "CDlgRMSetting",
         [&] {
             float fDiameter = 54.73f;
             EXPECT_FALSE(v.m_fnRotarySetting(fDiameter));
             EXPECT_FLOAT_EQ(fDiameter, 54.73f);
         }},
        {"m_fnWeatherSetup", "DlgWeatherSetup", [&] { EXPECT_FALSE(v.m_fnWeatherSetup()); }},
        {"m_fnDropSetting", "CDropSetting",
         [&] {
             int nSetting = 2;
             float fVolume = 0.05f;
             EXPECT_FALSE(v.m_fnDropSetting(nSetting, fVolume));
             EXPECT_EQ(nSetting, 2);
             EXPECT_FLOAT_EQ(fVolume, 0.05f);
         }},
        {"m_fnDropCalibration", "CDropCalib",
         [&] {
             float fVolume = 0.05f;
             EXPECT_FALSE(v.m_fnDropCalibration(fVolume));
             EXPECT_FLOAT_EQ(fVolume, 0.05f);
         }},
        {"m_fnZeroChannels", "CZeroChn",
         [&] {
             std::array<bool, CHANNEL_COUNT> abChecked{true, false, true, false};
             EXPECT_FALSE(v.m_fnZeroChannels(abChecked, {true, true, true, true}));
             EXPECT_EQ(abChecked, (std::array<bool, CHANNEL_COUNT>{true, false, true, false}));
         }},
        {"m_fnEqualizeChannels", "CEqualizeChn",
         [&] {
             std::array<bool, CHANNEL_COUNT> abChecked{true, true, false, false};
             EXPECT_FALSE(v.m_fnEqualizeChannels(abChecked, {true, true, true, true}, {3, 3, 0, 0}));
             EXPECT_EQ(abChecked, (std::array<bool, CHANNEL_COUNT>{true, true, false, false}));
         }},
        {"m_fnSensorSelectionDialog", "CSenSelProp",
         [&] {
             CSensorSelection sel;
             sel.CopyCatalogue(v.Catalogue());
             EXPECT_FALSE(v.m_fnSensorSelectionDialog(sel));
         }},
        {"m_fn3AxisSetup", "CDlg3Axis",
         [&] {
             std::array<BYTE, CHANNEL_COUNT> abChoice{1, 1, 1, 0};
             EXPECT_FALSE(v.m_fn3AxisSetup(abChoice));
             EXPECT_EQ(abChoice, (std::array<BYTE, CHANNEL_COUNT>{1, 1, 1, 0}));
         }},
        {"m_fnCartSetting", "DlgTKACart",
         [&] {
             std::array<BYTE, 8> abFlags{0, 0, 1, 0, 0, 0, 1, 0};
             EXPECT_FALSE(v.m_fnCartSetting(0, 1, abFlags));
             EXPECT_EQ(abFlags, (std::array<BYTE, 8>{0, 0, 1, 0, 0, 0, 1, 0}));
         }},
        {"m_fnViSensorSelect", "CDlgVISensorSelect",
         [&] {
             int nChoice = 1;
             EXPECT_FALSE(v.m_fnViSensorSelect(nChoice));
             EXPECT_EQ(nChoice, 1);
         }},
        {"m_fnAskOpenFileName", "QFileDialog",
         [&] { EXPECT_EQ(v.m_fnAskOpenFileName(m_install.Path()), ""); }},
        {"m_fnAskSaveFileName", "QFileDialog",
         [&] {
             int nType = 0;
             EXPECT_EQ(v.m_fnAskSaveFileName(m_install.File("run1"), nType), "");
         }},
        {"m_fnBeforePrintDialog", "CBeforePrintDlg",
         [&] {
             CPrintHeader header;
             header.astrPrintInfo = {"9B", "Ann", "c", "t"};
             EXPECT_FALSE(v.m_fnBeforePrintDialog(header));
             EXPECT_EQ(header.astrPrintInfo[PRINT_NAME], "Ann");
         }},
        {"m_fnOpenPrintTarget", "QPrintDialog", [&] { EXPECT_EQ(v.m_fnOpenPrintTarget(false), nullptr); }},
        {"m_fnChooseOpenSpecial", "COpenSpecial", [&] { EXPECT_FALSE(v.m_fnChooseOpenSpecial()); }},
        {"m_fnAskPocketExcelFileName", "QFileDialog",
         [&] { EXPECT_EQ(v.m_fnAskPocketExcelFileName(m_install.File("run1.pxl")), ""); }},
        {"m_fnAskServerAddress", "CServerAddDlg", [&] { EXPECT_FALSE(v.m_fnAskServerAddress("10.0.0.2")); }},
        {"m_fnRunBt4Select", "DlgBt4Select", [&] { EXPECT_FALSE(v.m_fnRunBt4Select()); }},
        {"m_fnRunBt2Select", "DlgBt2Select", [&] { EXPECT_FALSE(v.m_fnRunBt2Select()); }},
        {"m_fnRunBt4RateTime", "DlgBt4RateTime", [&] { EXPECT_FALSE(v.m_fnRunBt4RateTime()); }},
        {"m_fnRunRemLogSetup", "CRemLogSetupDlg",
         [&] {
             CRemLogSetupModel model(v);
             model.Open();
             v.m_fnRunRemLogSetup(model);
         }},
        {"m_fnGenerateSoundDialog", "CGenerateSoundDlg",
         [&] {
             Sound::CGenerateSoundModel model;
             model.m_strMode = Sound::ModeText(Sound::SOUND_MODE_SINE);
             EXPECT_FALSE(v.m_fnGenerateSoundDialog(model));
         }},
        {"m_fnMicSensorDialog", "CMicSelSensor",
         [&] {
             int nChoice = 1;
             v.m_fnMicSensorDialog(nChoice);
             EXPECT_EQ(nChoice, 1);
         }},
        {"m_fnRunRemLogLoad", "CRemLogLoadDlg",
         [&] {
             CRemLogLoadModel model(v);
             EXPECT_FALSE(v.m_fnRunRemLogLoad(model));
         }},
    };
    for (const CDialogHook& hook : kHooks) {
        SCOPED_TRACE(hook.szHook);
        QString strShown;
        QObject guard;
        QTimer::singleShot(0, &guard, [&] {
            auto* pDialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(pDialog, nullptr);
            const QString strClass = QString::fromLatin1(pDialog->metaObject()->className());
            strShown = strClass == "QDialog" ? pDialog->windowTitle() : strClass;
            pDialog->done(QDialog::Rejected);
        });
        hook.fnRun();
        EXPECT_EQ(strShown, hook.szDialog);
    }
}
