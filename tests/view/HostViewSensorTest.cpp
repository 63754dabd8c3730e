// The view's sensor side: a report taken on another thread is identified on
// the GUI thread, the choice dialog is answered through the view's hook, and
// the posted defaults give each channel its unit, range and rate.
#include "view/HostView.h"

#include "DialogEvents.h"
#include "GuiSupport.h"
#include "acquisition/Frame.h"
#include "analysis/SoundGenerator.h"
#include "analysis/ui/InputMyOwnData.h"
#include "files/CaptureFile.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "platform/testing/FakeSound.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"
#include "sensors/SpecialSensorSetup.h"
#include "sensors/ui/AutoIDSelect.h"
#include "sensors/ui/Dlg3Axis.h"
#include "sensors/ui/DlgCompPGSetup.h"
#include "sensors/ui/DlgRMSetting.h"
#include "sensors/ui/DlgTKACart.h"
#include "sensors/ui/DlgVISensorSelect.h"
#include "sensors/ui/DlgWeatherSetup.h"
#include "sensors/ui/DropCalib.h"
#include "sensors/ui/DropSetting.h"
#include "sensors/ui/NumericKeypad.h"
#include "view/CommandIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

struct CViewSensorFixture : ::testing::Test, CCatalogueView {
    CViewSensorFixture() : CCatalogueView(1 << 20) {}
    /// The parser's side: the reported sensors, then the end of the reply, on another thread.
    void ReportFromReader(const std::array<std::pair<int, int>, 4>& sensors) {
        std::thread reader([&] {
            for (int ch = 0; ch < 4; ++ch) {
                m_pView->m_anSensorGroup[ch] = sensors[ch].first - 1;
                m_pView->m_anDeviceSensorId[ch] = sensors[ch].second;
            }
            m_pView->RequestSensorChange();
        });
        reader.join();
    }
};

TEST_F(CViewSensorFixture, ReportOnTheReaderIsIdentifiedAndItsDefaultsApplied) {
    CHostView& view = *m_pView;
    view.m_bIdentifyPending = 1;
    QStringList astrOffered;
    view.m_fnChooseSensor = [&](int ch, const QStringList& astrNames) {
        EXPECT_EQ(ch, 0);
        astrOffered = astrNames;
        return 1; // the Fahrenheit thermometer
    };
    ReportFromReader({{{1, 4}, {1, 12}, {1, 161}, {2, 2}}});
    ASSERT_TRUE(WaitFor([&] { return view.m_abChannelOn[3] == 1; }));

    const struct {
        QString strName;
        QString strUnit;
        float fMin, fMax;
    } kExpected[] = {
        {"Temperature (-4 to 230°F)", "°F", -4, 230},
        {"Current (±5A)", "A", -5, 5},
        {"Voltage (±10V)", "V", -10, 10},
        {"Temperature (Weather, -40 to 85°C)", "°C", -40, 85},
    };
    ASSERT_EQ(astrOffered.size(), 2);
    for (int ch = 0; ch < 4; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(view.m_strSensorName[ch], kExpected[ch].strName);
        EXPECT_EQ(view.m_aChannelUnit[ch].strUnit, kExpected[ch].strUnit);
        EXPECT_FLOAT_EQ(view.m_aChannelUnit[ch].fMin, kExpected[ch].fMin);
        EXPECT_DOUBLE_EQ(view.m_adYMax[ch], kExpected[ch].fMax);
        EXPECT_EQ(view.m_abChannelOn[ch], 1);
    }
    EXPECT_EQ(view.m_nCurChannel, 0);
    // Four analogue channels at their lowest common rate and time.
    EXPECT_GE(view.m_fSampleRate, 10.0f);
    EXPECT_GE(view.m_nDuration, 60);
    EXPECT_EQ(view.m_nTotalSamples, static_cast<int>(view.m_fSampleRate * view.m_nDuration));
}

// A photogate on channel 1 with the pulse-train stimulus on channel 2 and an
// unsaved capture; then the interface reports another sensor on channel 3.
// "Data Not Saved,\nSave?" comes before the stimulus channel is switched off,
// so its save writes the capture as it was shown.
TEST_F(CViewSensorFixture, SavingFromTheSensorChangeQuestionWritesTheCaptureAsShown) {
    CHostView& view = *m_pView;
    view.SetSoundDevices(std::make_unique<CFakeSoundPlayer>(), std::make_unique<CFakeSoundPlayer>(),
                         std::make_unique<CFakeSoundInput>());
    view.m_bIdentifyPending = 1;
    ReportFromReader({{{1, 64}, {1, 0}, {1, 0}, {1, 0}}});
    ASSERT_TRUE(WaitFor([&] { return view.m_abChannelOn[0] == 1; }));
    ASSERT_GT(view.m_nInputMode, 0) << "the photogate";
    view.m_fnGenerateSoundDialog = [](Sound::CGenerateSoundModel& m) {
        m.Start();
        m.SelectMode(Sound::SOUND_MODE_PULSE_TRAIN);
        m.Done();
        return true;
    };
    view.OnCommand(ID_SPEAKER_OFF);
    ASSERT_EQ(view.m_abStimulusSound[STIMULUS_PULSE_TRAIN], 1);
    const int nStimulus = view.m_anStimulusChannel[STIMULUS_PULSE_TRAIN];
    ASSERT_EQ(nStimulus, 1);
    ASSERT_EQ(view.m_abChannelOn[nStimulus], 1);

    // A stopped capture of 50 samples on both channels, not saved.
    constexpr int SAMPLES = 50;
    ASSERT_GE(view.m_nTotalSamples, SAMPLES);
    for (int i = 0; i < SAMPLES; ++i) {
        view.m_aSampleStore.SetSample(0, i, i % 7 < 3 ? 4000 : 100);
        view.m_aSampleStore.SetSample(nStimulus, i, i % 10 < 2 ? 3112.96 : 81.92);
    }
    view.m_nSampleCount = SAMPLES;
    view.m_bStoreFromZero = 1;
    view.m_nDrawState = DRAW_STOPPED;
    view.m_bDataSaved = 0;

    CTestDir out;
    view.m_fnAskSaveFileName = AnswerSaveAs(out.File("before-the-change"));
    notifier.Clear();
    notifier.QueueAnswer(ENotifyAnswer::Yes);
    ReportFromReader({{{1, 64}, {1, 0}, {1, 12}, {1, 0}}});
    ASSERT_TRUE(WaitFor([&] { return view.m_strSensorName[2] == "Current (±5A)"; }));
    ASSERT_EQ(notifier.Texts(), std::vector<QString>{"Data Not Saved,\nSave?"});

    CCaptureFileData data;
    QString strError;
    ASSERT_TRUE(ReadCaptureFileData(out.File("before-the-change.tka"), false, 1 << 20, data, strError))
        << strError.toStdString();
    ASSERT_EQ(data.nSampleCount, SAMPLES);
    EXPECT_EQ(data.abChannelOn[0], 1);
    EXPECT_EQ(data.abChannelOn[nStimulus], 1) << "the stimulus channel as it was shown";
    EXPECT_EQ(data.anSensorCode[nStimulus], SENSOR_PULSE_TRAIN);
    EXPECT_EQ(data.abChannelOn[2], 0);
    std::array<std::uint16_t, SAMPLES> anSaved{};
    ASSERT_TRUE(data.ReadSamplesFromFile(0, 0, SAMPLES, anSaved.data()));
    for (int i = 0; i < SAMPLES; ++i)
        ASSERT_EQ(anSaved[static_cast<std::size_t>(i)], i % 7 < 3 ? 4000 : 100) << i;
    // The stimulus ends with the sensor change.
    EXPECT_EQ(view.m_abStimulusSound[STIMULUS_PULSE_TRAIN], 0);
}

TEST_F(CViewSensorFixture, OwnDataPlottedKeepsTheChannels) {
    CHostView& view = *m_pView;
    view.m_bOwnDataPlotted = 1;
    view.m_abChannelRange = {12, 0, 0, 0};
    view.m_anSensorIndex[0] = static_cast<WORD>(m_catalogue.FindSensorIndex(1, 12));
    view.OnSensorIdentified();
    EXPECT_EQ(view.m_abChannelOn[0], 0);
    view.m_bOwnDataPlotted = 0;
    view.OnSensorIdentified();
    EXPECT_EQ(view.m_abChannelOn[0], 1);
    EXPECT_EQ(view.m_aChannelUnit[0].strUnit, "A");
}

// The own-data table's columns follow the sensors whenever their defaults
// are applied, but never while the table is being filled in or is plotted.
TEST_F(CViewSensorFixture, OwnDataColumnsFollowTheAppliedSensors) {
    CHostView& view = *m_pView;
    COwnDataTable& table = view.OwnDataDialog()->Table();
    view.m_abChannelRange = {12, 0, 0, 0};
    view.m_anSensorIndex[0] = static_cast<WORD>(m_catalogue.FindSensorIndex(1, 12));
    view.ApplySensorDefaults(0);
    ASSERT_GE(table.ChannelColumn(0), 0);
    EXPECT_EQ(table.Column(table.ChannelColumn(0)).nKind, view.m_aChannelUnit[0].nSensorCode);
    EXPECT_EQ(table.Column(table.ChannelColumn(0)).strUnit, "A");
    EXPECT_EQ(table.CountActiveColumns(), 1);

    // A row typed into the open dialog stays when the sensors change meanwhile.
    ASSERT_TRUE(table.AddReadingRow({0.5, 0.0, 0.0, 0.0}));
    view.m_bOwnDataDlgRunning = 1;
    view.ApplySensorDefaults(0);
    view.m_bOwnDataDlgRunning = 0;
    EXPECT_EQ(table.RowCount(), 1);
}

TEST_F(CViewSensorFixture, ConversionFollowsTheAppliedCalibration) {
    CHostView& view = *m_pView;
    view.m_abChannelRange = {161, 0, 0, 0};
    view.m_anSensorIndex[0] = static_cast<WORD>(m_catalogue.FindSensorIndex(1, 161));
    view.ApplySensorDefaults(0);
    // The view's conversion is the catalogue's conversion of the channel.
    for (double dVolts : {0.0, 1.25, 2.5, 4.99}) {
        const double dValue = view.ConvertVoltsToValue(0, dVolts);
        EXPECT_GE(dValue, -10.0);
        EXPECT_LE(dValue, 10.0);
    }
    EXPECT_LT(view.ConvertVoltsToValue(0, 0.5), view.ConvertVoltsToValue(0, 4.5));
}

TEST_F(CViewSensorFixture, RepliesWhileTheChoiceDialogIsOpenOpenNoSecondDialog) {
    // The interface answers every identify request, so further reports reach
    // the GUI thread while the choice dialog runs its own event loop.
    CHostView& view = *m_pView;
    view.m_bIdentifyPending = 1;
    int nDialogs = 0;
    int nOpen = 0, nMaxOpen = 0;
    view.m_fnChooseSensor = [&](int, const QStringList&) {
        ++nDialogs;
        nMaxOpen = std::max(nMaxOpen, ++nOpen);
        if (nDialogs == 1) {
            ReportFromReader({{{1, 4}, {0, 0}, {0, 0}, {0, 0}}});
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        --nOpen;
        return 0;
    };
    ReportFromReader({{{1, 4}, {0, 0}, {0, 0}, {0, 0}}});
    ASSERT_TRUE(WaitFor([&] { return view.m_abChannelOn[0] == 1; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(nMaxOpen, 1);
    EXPECT_EQ(nDialogs, 1);
    EXPECT_EQ(view.m_strSensorName[0], "Temperature (-20 to 110°C)");
}

// The same choice through the program's own hook: its dialog offers the
// sensors, and the one chosen there is applied.
TEST_F(CViewSensorFixture, SensorsSharingAnIdAreChosenInTheProgramsDialog) {
    CHostView& view = *m_pView;
    view.m_bIdentifyPending = 1;
    QStringList astrOffered;
    QObject guard; // ends the answering with the test
    std::function<void()> answer = [&] {
        auto* pDlg = qobject_cast<CAutoIDSelect*>(QApplication::activeModalWidget());
        if (!pDlg) {
            QTimer::singleShot(10, &guard, answer);
            return;
        }
        for (int i = 0; i < pDlg->SensorCombo()->count(); ++i)
            astrOffered << pDlg->SensorCombo()->itemText(i);
        pDlg->SensorCombo()->setCurrentIndex(1); // the Fahrenheit thermometer
        pDlg->findChild<QPushButton*>()->click();
    };
    QTimer::singleShot(0, &guard, answer);
    ReportFromReader({{{1, 4}, {0, 0}, {0, 0}, {0, 0}}});
    ASSERT_TRUE(WaitFor([&] { return view.m_abChannelOn[0] == 1; }));
    EXPECT_EQ(astrOffered.size(), 2);
    EXPECT_EQ(view.m_strSensorName[0], "Temperature (-4 to 230°F)");
    EXPECT_EQ(view.m_aChannelUnit[0].strUnit, "°F");
}

// A channel that stops carrying a photogate velocity sensor gives the
// decoder's second output back, through the hook the view installs.
TEST_F(CViewSensorFixture, LeavingPhotogateVelocityReleasesTheDecodersSecondOutput) {
    CHostView& view = *m_pView;
    QString strName;
    int nGroup0 = 0, nId = 0, nVelocity = -1, nOther = -1;
    ASSERT_TRUE(m_catalogue.FindSensorByCode(SENSOR_EDGE_VELOCITY, strName, nGroup0, nId, nVelocity));
    ASSERT_TRUE(m_catalogue.FindSensorByCode(25, strName, nGroup0, nId, nOther));
    view.SetChannelSensorRecord(1, nVelocity);
    view.m_decoder.SetChannelSensor(1, SENSOR_EDGE_VELOCITY, false);
    view.m_decoder.SetActiveChannels({false, true, false, false});
    ASSERT_EQ(view.m_decoder.m_nSecondOutputChannel, 1);
    view.SetChannelSensorRecord(1, nOther);
    EXPECT_EQ(view.m_aChannelUnit[1].nSensorCode, 25);
    EXPECT_EQ(view.m_decoder.m_nSecondOutputChannel, -1);
}

// The defaults of a rotary distance sensor ask for the disc diameter in the
// program's own dialog; the keypad entry sets the channel's range.
TEST_F(CViewSensorFixture, TheRotarySensorsDefaultsAskForTheDiscDiameter) {
    CHostView& view = *m_pView;
    const struct {
        const char* szKeys; ///< keypad keys after clearing the box; nullptr: Cancel
        float fDiameter;
        float fLimit;
    } kCases[] = {{"54.73", 54.73f, 1000.0f}, {"109.46", 109.46f, 2000.0f}, {nullptr, 109.46f, 2000.0f}};
    QString strName;
    int nGroup0 = 0, nId = 0, nPosition = 0;
    ASSERT_TRUE(m_catalogue.FindSensorByCode(SENSOR_ROTARY_DISTANCE, strName, nGroup0, nId, nPosition));
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szKeys ? c.szKeys : "Cancel");
        view.m_abChannelRange = {static_cast<BYTE>(nId), 0, 0, 0};
        view.m_anSensorIndex[0] = static_cast<WORD>(nPosition);
        QString strShown;
        BYTE bDialogOpen = 0;
        QTimer::singleShot(0, [&] {
            auto* pDlg = qobject_cast<CDlgRMSetting*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            strShown = pDlg->DiameterEdit()->text();
            bDialogOpen = view.m_bSensorDialogOpen;
            if (!c.szKeys) {
                DialogEvents::Click(pDlg->CancelButton());
                return;
            }
            for (int k = 0; k < 6; ++k)
                DialogEvents::Click(pDlg->Keypad()->KeyButton(QLatin1Char('<')));
            for (const char* p = c.szKeys; *p; ++p)
                DialogEvents::Click(pDlg->Keypad()->KeyButton(QLatin1Char(*p)));
            DialogEvents::Click(pDlg->DoneButton());
        });
        const float fBefore = view.m_fDiscDiameter;
        view.OnSensorIdentified();
        EXPECT_EQ(strShown, QString::asprintf("%.2f", fBefore));
        EXPECT_EQ(bDialogOpen, 1);
        EXPECT_EQ(view.m_bSensorDialogOpen, 0);
        EXPECT_EQ(view.m_aChannelUnit[0].nSensorCode, SENSOR_ROTARY_DISTANCE);
        EXPECT_FLOAT_EQ(view.m_fDiscDiameter, c.fDiameter);
        if (c.szKeys) {
            EXPECT_NEAR(view.m_aChannelUnit[0].fMin, -c.fLimit, 1e-3);
            EXPECT_NEAR(view.m_aChannelUnit[0].fMax, c.fLimit, 1e-3);
            EXPECT_NEAR(view.m_adYMin[0], -c.fLimit, 1e-3);
            EXPECT_NEAR(view.m_adYMax[0], c.fLimit, 1e-3);
        } else {
            // Cancel: the catalogue's range.
            EXPECT_FLOAT_EQ(view.m_aChannelUnit[0].fMax, m_catalogue.SensorAt(nPosition)->fMax);
        }
    }
}

// The weather unit reported on channel 1 (group 2, id 7) asks for its wiring
// in the program's own dialog; "DONE" gives the weather channels, shown on
// the meters, and reports on later never ask again.
TEST_F(CViewSensorFixture, TheWeatherUnitsDefaultsAskForItsWiringOnce) {
    CHostView& view = *m_pView;
    ASSERT_EQ(m_catalogue.SensorCodeFromGroupId(2, 7), SENSOR_WEATHER);
    int nDialogs = 0;
    bool bEscClosed = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* pDlg = qobject_cast<DlgWeatherSetup*>(QApplication::activeModalWidget());
        if (!pDlg) return;
        ++nDialogs;
        DialogEvents::Key(pDlg, Qt::Key_Escape);
        bEscClosed = !pDlg->isVisible();
        DialogEvents::Click(pDlg->DoneButton());
    });
    answer.start(5);
    view.m_bIdentifyPending = 1;
    ReportFromReader({{{2, 7}, {0, 0}, {0, 0}, {0, 0}}});
    ASSERT_TRUE(WaitFor([&] { return view.m_aChannelUnit[3].nSensorCode == SENSOR_INTERNAL_TEMPERATURE; }));
    EXPECT_EQ(nDialogs, 1);
    EXPECT_FALSE(bEscClosed);
    EXPECT_EQ(view.m_bWeatherSetUp.load(), 1);
    EXPECT_EQ(view.m_bWeatherMode, 1);
    EXPECT_EQ(view.m_bMeterMode, 1);
    const int kCodes[] = {577, 587, 592, 660};
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(view.m_aChannelUnit[ch].nSensorCode, kCodes[ch]) << ch;
        EXPECT_EQ(view.m_abChannelOn[ch], 1) << ch;
    }
    // Identification is suspended: another report changes nothing.
    view.m_bIdentifyPending = 1;
    ReportFromReader({{{2, 7}, {0, 0}, {0, 0}, {0, 0}}});
    QCoreApplication::processEvents();
    view.OnSensorIdentified();
    EXPECT_EQ(nDialogs, 1);
    EXPECT_EQ(view.m_aChannelUnit[0].nSensorCode, 577);
}

// The drop counter reported on channel 1 asks for its setting in the
// program's own dialog; "Yes" goes on to the calibration over the view's own
// capture. A start the interface does not acknowledge gives START back (with
// its message), and Cancel keeps the setting's volume per drop.
TEST_F(CViewSensorFixture, TheDropCountersDefaultsAskForItsSettingAndCalibration) {
    CHostView& view = *m_pView;
    ASSERT_EQ(m_catalogue.SensorCodeFromGroupId(1, 99), SENSOR_DROP_COUNTER);
    view.m_nDropSetting = 3;
    view.m_afDropVolume[0] = 0.04f;
    int nSettings = 0, nCalibrations = 0;
    bool bOpenFlag = false, bStartBack = false, bCancelBack = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (auto* pSetting = qobject_cast<CDropSetting*>(pModal)) {
            ++nSettings;
            bOpenFlag = view.m_bSensorDialogOpen != 0;
            pSetting->MaxVolumeList()->setFocus();
            DialogEvents::Key(pSetting->MaxVolumeList(), Qt::Key_Down); // 100 ml
            DialogEvents::Click(pSetting->YesButton());
        } else if (auto* pCalib = qobject_cast<CDropCalib*>(pModal)) {
            ++nCalibrations;
            DialogEvents::Click(pCalib->StartButton());
            EXPECT_TRUE(view.IsCaptureChanging());
            // The interface never answers the set-up frames.
            for (int k = 0; k < 10 && view.IsCaptureChanging(); ++k)
                view.m_startExchange.OnTimer();
            pCalib->Poll();
            bStartBack = pCalib->StartButton()->text() == "START" && pCalib->StartButton()->isEnabled();
            bCancelBack = pCalib->CancelButton()->isEnabled();
            DialogEvents::Click(pCalib->CancelButton());
        }
    });
    answer.start(5);
    view.m_bIdentifyPending = 1;
    ReportFromReader({{{1, 99}, {0, 0}, {0, 0}, {0, 0}}});
    ASSERT_TRUE(WaitFor([&] { return nCalibrations == 1 && view.m_bSensorDialogOpen == 0; }));
    answer.stop();
    EXPECT_EQ(nSettings, 1);
    EXPECT_TRUE(bOpenFlag);
    EXPECT_TRUE(bStartBack);
    EXPECT_TRUE(bCancelBack);
    bool bStartMessage = false;
    for (const QString& str : notifier.Texts())
        if (str.startsWith(Msg::StartNotAcknowledged)) bStartMessage = true;
    EXPECT_TRUE(bStartMessage);
    EXPECT_EQ(view.m_bCapturing, 0);
    EXPECT_FALSE(view.IsCaptureChanging());
    EXPECT_EQ(view.m_nDropSetting, 4);
    EXPECT_FLOAT_EQ(view.m_afDropVolume[0], 0.04f);
    EXPECT_EQ(view.m_aChannelUnit[0].nSensorCode, SENSOR_DROP_COUNTER);
    EXPECT_FLOAT_EQ(view.m_aChannelUnit[0].fMax, 100.0f);
    EXPECT_DOUBLE_EQ(view.m_adYMax[0], 100.0);
    EXPECT_EQ(view.m_abChannelOn[0], 1);
}

// Start identifies the sensors and applies their defaults first; a drop
// counter's calibration there may leave its capture's stop under way. Start
// then waits for it and starts, rather than doing nothing.
TEST_F(CViewSensorFixture, StartAfterADropCalibrationWaitsForItsStop) {
    CHostView& view = *m_pView;
    view.m_bDisconnected = 0;
    view.m_anSensorGroup[0] = 0;
    view.m_anDeviceSensorId[0] = 99;
    view.m_bIdentifyPending = 1;
    int nCalibrations = 0;
    view.m_fnDropSetting = [](int&, float&) { return true; };
    view.m_fnDropCalibration = [&](float&) {
        ++nCalibrations;
        // The calibration's capture is being stopped as the dialog closes.
        view.m_startExchange.BeginStop(true);
        return false;
    };
    view.OnCommand(ID_START_CAPTURE);
    EXPECT_EQ(nCalibrations, 1);
    EXPECT_EQ(view.m_aChannelUnit[0].nSensorCode, SENSOR_DROP_COUNTER);
    // No nested wait: the start follows the stop's end on the event loop.
    EXPECT_EQ(view.m_startExchange.Phase(), CStartExchange::WAIT_STOP);
    ASSERT_TRUE(WaitFor([&] { return view.m_startExchange.Phase() == CStartExchange::WAIT_SETUP_ACK; }));
    EXPECT_TRUE(view.IsTimerActive(TIMER_ELAPSED_CLOCK));
    EXPECT_TRUE(notifier.Texts().empty());
}

// A drop counter among the LE units' chosen measurements gets the same
// set-up as a plugged-in one, in the program's own setting dialog.
TEST_F(CViewSensorFixture, AnLeUnitsDropCounterIsSetUpWhenChosen) {
    CHostView& view = *m_pView;
    CBleSensorSlot& slot = view.m_aBleSlot[0];
    slot.m_aanTable[BLE_TABLE_GROUP][0][0] = 1;
    slot.m_aanTable[BLE_TABLE_ID][0][0] = 99;
    slot.m_astrName[0][0] = QStringLiteral("Drop Counter");
    view.m_bt4Select.m_aAssign[1] = CBleAssignment{0, 0, 0};
    view.m_nDropSetting = 3;
    int nSettings = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* pSetting = qobject_cast<CDropSetting*>(QApplication::activeModalWidget());
        if (!pSetting) return;
        ++nSettings;
        pSetting->VolumeEdit()->setText(QStringLiteral("0.045"));
        DialogEvents::Click(pSetting->NoButton());
    });
    answer.start(5);
    view.ApplyBleSelection();
    answer.stop();
    EXPECT_EQ(nSettings, 1);
    EXPECT_EQ(view.m_anIdentifiedCode[1], SENSOR_DROP_COUNTER);
    EXPECT_FLOAT_EQ(view.m_afDropVolume[1], 0.045f);
    EXPECT_EQ(view.m_nDropSetting, 3);
    EXPECT_FLOAT_EQ(view.m_aChannelUnit[1].fMax, 50.0f);
}

// Tools entry 1 as the program installed it: the photogate speed set-up,
// then the photogate speed view when the captured data has its edges.
TEST_F(CViewSensorFixture, ComputeSpeedPhotogateSetsUpAndShowsTheSpeedView) {
    CHostView& view = *m_pView;
    const struct {
        bool bDone;
        bool bEdges;
        bool bSpeedBefore;
        bool bSpeedAfter;
    } kCases[] = {
        {true, true, false, true},
        {true, false, true, false},
        {false, true, false, false}, // Cancel: nothing changes
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.bDone << c.bEdges);
        if (!view.m_bGraphMode) view.OnCommand(ID_GRAPH_MODE);
        ASSERT_EQ(view.m_bGraphMode, 1);
        view.m_bPhotogateSpeed = c.bSpeedBefore ? 1 : 0;
        view.m_fPhotogateWidth = 20.0f;
        view.m_bPhotogateFirstDip = 1;
        view.m_bPhotogateDipHigh = 1;
        int nEdgeSearches = 0;
        float fWidthSearched = 0.0f;
        view.m_fnFindPhotogateEdges = [&] {
            ++nEdgeSearches;
            fWidthSearched = view.m_fPhotogateWidth;
            return c.bEdges;
        };
        view.m_fnChooseTool = [] { return 1; };
        QString strShown;
        QTimer::singleShot(0, [&] {
            auto* pDlg = qobject_cast<CDlgCompPGSetup*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            strShown = pDlg->WidthEdit()->text();
            for (const char* p = "<<<<<35.5"; *p; ++p)
                DialogEvents::Click(pDlg->Keypad()->KeyButton(QLatin1Char(*p)));
            DialogEvents::Click(pDlg->AllDipsButton());
            DialogEvents::Click(pDlg->DipHighCheck());
            DialogEvents::Click(c.bDone ? pDlg->DoneButton() : pDlg->CancelButton());
        });
        view.OnCommand(ID_TOOLS_SETTINGS);
        EXPECT_EQ(strShown, "20.00");
        EXPECT_FLOAT_EQ(view.m_fPhotogateWidth, c.bDone ? 35.5f : 20.0f);
        EXPECT_EQ(view.m_bPhotogateFirstDip, c.bDone ? 0 : 1);
        EXPECT_EQ(view.m_bPhotogateDipHigh, c.bDone ? 0 : 1);
        EXPECT_EQ(view.m_bPhotogateSpeed, c.bSpeedAfter ? 1 : 0);
        if (c.bDone) {
            // The edges are looked for with the new width (and again by the speed view).
            EXPECT_GE(nEdgeSearches, 1);
            EXPECT_FLOAT_EQ(fWidthSearched, 35.5f);
        } else {
            EXPECT_EQ(nEdgeSearches, 0);
        }
        if (c.bSpeedAfter) {
            EXPECT_EQ(view.m_strModeCaption, "SPEED(PHOTOGATE)");
            EXPECT_EQ(view.m_bGraphMode, 0);
            EXPECT_EQ(view.m_bTableMode, 1);
        } else {
            EXPECT_EQ(view.m_bGraphMode, 1);
        }
    }
}

} // namespace

namespace {
/// The interface's identity reply as the parser receives it: a (group byte,
/// id) pair per channel, the reply count and the table version of the
/// default set.
std::vector<BYTE> SensorIdsReply(const std::array<BYTE, 8>& abPairs) {
    std::vector<BYTE> frame = {0xAA, 25, REPLY_SENSOR_IDS};
    std::vector<BYTE> payload(24, 0);
    std::copy(abPairs.begin(), abPairs.end(), payload.begin());
    payload[15] = 4;
    payload[17] = UVF_FOLDER_DEFAULT;
    payload[18] = 0x12;
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(0x55);
    return frame;
}
} // namespace

// The 3-axis accelerometer on channels 1 to 3: the reply marks it, and the
// identification asks in the program's own dialog which of its quantities
// are shown before the channels are named and their defaults applied.
TEST_F(CViewSensorFixture, TheAccelerometerIsSetUpInItsDialogWhenIdentified) {
    CHostView& view = *m_pView;
    std::array<bool, 4> abShown{};
    bool bMagnitudeEnabled = false;
    BYTE bDialogOpen = 0;
    int nDialogs = 0;
    QObject guard;
    std::function<void()> answer = [&] {
        auto* pDlg = qobject_cast<CDlg3Axis*>(QApplication::activeModalWidget());
        if (!pDlg) {
            QTimer::singleShot(10, &guard, answer);
            return;
        }
        ++nDialogs;
        for (int k = 0; k < 4; ++k)
            abShown[k] = pDlg->Box(k)->isChecked();
        bMagnitudeEnabled = pDlg->Box(AXIS_BOX_MAGNITUDE)->isEnabled();
        bDialogOpen = view.m_bSensorDialogOpen;
        DialogEvents::Click(pDlg->Box(AXIS_BOX_Y));         // Y not shown
        DialogEvents::Click(pDlg->Box(AXIS_BOX_MAGNITUDE)); // the magnitude shown
        DialogEvents::Click(pDlg->OkButton());
    };
    QTimer::singleShot(0, &guard, answer);
    const std::vector<BYTE> reply = SensorIdsReply({1, 1, 1, 2, 1, 3, 0, 0});
    view.m_parser.Feed(reply.data(), static_cast<int>(reply.size()));
    ASSERT_TRUE(WaitFor([&] { return view.m_abChannelOn[0] && view.m_abChannelOn[2]; }));

    EXPECT_EQ(nDialogs, 1);
    // The reply's choice: the three axes, no magnitude.
    EXPECT_EQ(abShown, (std::array<bool, 4>{true, true, true, false}));
    EXPECT_TRUE(bMagnitudeEnabled);
    EXPECT_EQ(bDialogOpen, 1);
    EXPECT_EQ(view.m_bSensorDialogOpen, 0);
    EXPECT_EQ(view.m_b3AxisSensor, 1);
    EXPECT_EQ(view.m_b3AxisDialogPending, 0);
    EXPECT_EQ(view.m_ab3AxisChoice, (std::array<BYTE, 4>{1, 0, 1, 1}));
    const int kCodes[] = {SENSOR_ACCEL_X, SENSOR_ACCEL_Y, SENSOR_ACCEL_Z};
    const char* const kszNames[] = {"3-Axis Acceleration X", "3-Axis Acceleration Y", "3-Axis Acceleration Z"};
    for (int ch = 0; ch < 3; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(view.m_aChannelUnit[ch].nSensorCode, kCodes[ch]);
        EXPECT_EQ(view.m_strSensorName[ch], kszNames[ch]);
    }
    // With the accelerometer only its own lowest rate and time apply.
    EXPECT_GE(view.m_fSampleRate, 50.0f);
    EXPECT_GE(view.m_nDuration, 30);

    // The next reply asks no more: the choice stands.
    const std::vector<BYTE> again = SensorIdsReply({1, 1, 1, 2, 1, 3, 0, 0});
    view.m_parser.Feed(again.data(), static_cast<int>(again.size()));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    EXPECT_EQ(nDialogs, 1);
    EXPECT_EQ(view.m_ab3AxisChoice, (std::array<BYTE, 4>{1, 0, 1, 1}));
}

// The cart unit's channels (the wireless group) are set up in the program's
// cart dialog when they are identified: the channels take the chosen
// quantities and the capture the cart's 50 samples/s in blocks of 10.
TEST_F(CViewSensorFixture, TheCartsChannelsAreSetUpInItsDialogWhenIdentified) {
    const struct {
        const char* szCase;
        std::array<std::pair<int, int>, 4> report; // (group byte, id)
        std::vector<int> anClicks;                 // boxes clicked, from Distance alone
        std::vector<int> anCodes;                  // channels 1.. in turn
        int nSecond;
    } kCases[] = {
        {"velocity only", {{{12, 1001}, {0, 0}, {0, 0}, {0, 0}}}, {3, 2}, {1004}, -1},
        {"force and distance, two groups", {{{12, 1001}, {12, 1002}, {0, 0}, {0, 0}}}, {0}, {1001, 1003, 1001, 1003}, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szCase);
        m_pView.reset();
        m_pView = std::make_unique<CHostView>(nullptr, 1 << 20);
        m_pView->SetSensorCatalogue(&m_catalogue);
        CHostView& view = *m_pView;
        view.m_bIdentifyPending = 1;
        QStringList astrTitles;
        int nDialogs = 0;
        QObject guard;
        std::function<void()> answer = [&] {
            auto* pDlg = qobject_cast<DlgTKACart*>(QApplication::activeModalWidget());
            if (!pDlg) {
                QTimer::singleShot(10, &guard, answer);
                return;
            }
            ++nDialogs;
            astrTitles = QStringList{pDlg->Group(0)->title(), pDlg->Group(1)->title()};
            for (int nBox : c.anClicks)
                DialogEvents::Click(pDlg->Box(nBox));
            DialogEvents::Click(pDlg->OkButton());
        };
        QTimer::singleShot(0, &guard, answer);
        ReportFromReader(c.report);
        ASSERT_TRUE(WaitFor([&] { return nDialogs == 1 && view.m_abChannelOn[0] == 1; }));
        EXPECT_EQ(astrTitles[0], "CH 1");
        EXPECT_EQ(astrTitles[1], c.nSecond < 0 ? QString("CH") : QString("CH %1").arg(c.nSecond + 1));
        EXPECT_EQ(view.m_nSetupSpecial1, 0);
        EXPECT_EQ(view.m_nSetupSpecial2, c.nSecond);
        for (int ch = 0; ch < 4; ++ch) {
            SCOPED_TRACE(ch);
            const bool bOn = ch < static_cast<int>(c.anCodes.size());
            EXPECT_EQ(view.m_abChannelOn[ch], bOn ? 1 : 0);
            if (bOn) {
                EXPECT_EQ(view.m_aChannelUnit[ch].nSensorCode, c.anCodes[ch]);
                EXPECT_EQ(view.m_ab16BitChannel[ch], 1);
            }
        }
        EXPECT_FLOAT_EQ(view.m_fSampleRate, 50.0f);
        EXPECT_EQ(view.m_nSamplesPerTick, 10);
        EXPECT_EQ(view.m_nTotalSamples, 250);
        // Applied: the next identical report asks no more.
        ReportFromReader(c.report);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        EXPECT_EQ(nDialogs, 1);
    }
}

// The pair's voltage sensor on channel 1 and its current sensor on channel 2
// make the voltage/current pair: the program's dialog asks which channels
// are measured, once. Other sensors there are no pair.
TEST_F(CViewSensorFixture, TheVoltageCurrentPairIsSetUpInItsDialogWhenIdentified) {
    const struct {
        const char* szCase;
        std::array<std::pair<int, int>, 4> report;
        bool bPair;
    } kCases[] = {
        {"voltage and current", {{{1, 161}, {1, 162}, {0, 0}, {0, 0}}}, true},
        {"two voltages", {{{1, 161}, {1, 161}, {0, 0}, {0, 0}}}, false},
        {"current and voltage", {{{1, 162}, {1, 161}, {0, 0}, {0, 0}}}, false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szCase);
        m_pView.reset();
        m_pView = std::make_unique<CHostView>(nullptr, 1 << 20);
        m_pView->SetSensorCatalogue(&m_catalogue);
        CHostView& view = *m_pView;
        view.m_bIdentifyPending = 1;
        int nDialogs = 0;
        int nShown = -1;
        QObject guard;
        std::function<void()> answer = [&] {
            auto* pDlg = qobject_cast<CDlgVISensorSelect*>(QApplication::activeModalWidget());
            if (!pDlg) {
                QTimer::singleShot(10, &guard, answer);
                return;
            }
            ++nDialogs;
            for (int k = 0; k < 3; ++k)
                if (pDlg->Radio(k)->isChecked()) nShown = k;
            DialogEvents::Click(pDlg->Radio(2)); // the current on channel 2 only
            DialogEvents::Click(pDlg->OkButton());
        };
        QTimer::singleShot(0, &guard, answer);
        ReportFromReader(c.report);
        // The pair with the current only measures on channel 2 alone.
        ASSERT_TRUE(WaitFor([&] { return view.m_abChannelOn[c.bPair ? 1 : 0] == 1; }));
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(view.m_bViSensor, c.bPair ? 1 : 0);
        EXPECT_EQ(nDialogs, c.bPair ? 1 : 0);
        if (c.bPair) {
            EXPECT_EQ(view.m_abChannelOn[0], 0);
            EXPECT_EQ(nShown, 0);
            EXPECT_EQ(view.m_nViSelection, 2);
            EXPECT_EQ(view.m_bViDialogPending, 0);
            // Asked once: a further change asks no more.
            ReportFromReader({{{1, 161}, {0, 0}, {0, 0}, {0, 0}}});
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
            EXPECT_EQ(nDialogs, 1);
            EXPECT_EQ(view.m_nViSelection, 2);
        } else {
            EXPECT_EQ(view.m_nViSelection, 0);
        }
    }
}
