// The view's sensor side: a report taken on another thread is identified on
// the GUI thread, the choice dialog is answered through the view's hook, and
// the posted defaults give each channel its unit, range and rate.
#include "view/HostView.h"

#include "TestSupport.h"
#include "app/HostApp.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "sensors/SensorCodes.h"
#include "sensors/ui/AutoIDSelect.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

struct CViewSensorFixture : ::testing::Test {
    CViewSensorFixture() {
        m_strOldInstall = g_strInstallDir;
        SetInstallDir(StagedInstallDir());
        CHostApp::m_bPrintOnStart = 0;
        CRecordingNotifier quiet;
        CScopedNotifier guard(&quiet);
        m_pView = std::make_unique<CHostView>(nullptr, 1 << 20);
        m_pView->SetSensorCatalogue(&m_catalogue);
        m_catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
    }
    ~CViewSensorFixture() override {
        m_pView.reset();
        SetInstallDir(m_strOldInstall);
    }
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

    CTempHome m_home;
    QString m_strOldInstall;
    CSensorCatalogue m_catalogue;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::unique_ptr<CHostView> m_pView;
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

} // namespace
