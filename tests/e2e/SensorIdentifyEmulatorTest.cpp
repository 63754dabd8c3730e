// Sensor identification from end to end: the device emulator reports four
// sensors; the view, connected through the real serial link, asks for the
// identities with its watchdog, checks the interface's table version, names
// every channel (the ambiguous one through the choice hook) and applies the
// sensors' defaults.
#include "view/HostView.h"

#include "EmulatorFixture.h"
#include "TestSupport.h"
#include "app/HostApp.h"
#include "platform/DeviceLink.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "sensors/SensorCodes.h"
#include "sensors/ui/DlgWeatherSetup.h"

#include "DialogEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

constexpr int WAIT_MS = 10000; // bound of every wait

class SensorIdentifyEmulator : public CStagedEmulatorTest {};

TEST_F(SensorIdentifyEmulator, FourReportedSensorsAreNamedAndTheirDefaultsApplied) {
    // Device groups from 0: catalogue group 1 ids 4, 12, 161 and group 2 id 2.
    m_pEmulator = std::make_unique<CEmulatorProcess>(
        QStringList{"--sensor", "1:0:4", "--sensor", "2:0:12", "--sensor", "3:0:161", "--sensor", "4:1:2"},
        m_strLink);
    ASSERT_FALSE(m_pEmulator->WaitForPort(WAIT_MS).isEmpty());

    // The start-up order: the view, the catalogue with its AutoID table, the
    // document's load of the set, the initial update.
    m_pView = std::make_unique<CHostView>(nullptr, 1 << 20);
    CHostView& view = *m_pView;
    view.SetSensorCatalogue(&m_catalogue);
    m_catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
    int nAsked = 0;
    view.m_fnChooseSensor = [&](int ch, const QStringList& astrNames) {
        ++nAsked;
        EXPECT_EQ(ch, 0);
        EXPECT_EQ(astrNames.size(), 2);
        return 0;
    };
    view.OnInitialUpdate();
    ASSERT_EQ(view.m_bDisconnected, 0);
    // Nothing is marked by hand: the identity reply's table version (the
    // default set's) makes the identification due.
    ASSERT_EQ(view.m_bIdentifyPending, 0);

    ASSERT_TRUE(WaitFor([&] {
        return view.m_abChannelOn[0] && view.m_abChannelOn[1] && view.m_abChannelOn[2] &&
               view.m_abChannelOn[3];
    }));
    const struct {
        QString strName;
        QString strUnit;
        double dMin, dMax;
    } kExpected[] = {
        {"Temperature (-20 to 110°C)", "°C", -20, 110},
        {"Current (±5A)", "A", -5, 5},
        {"Voltage (±10V)", "V", -10, 10},
        {"Temperature (Weather, -40 to 85°C)", "°C", -40, 85},
    };
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(view.m_strSensorName[ch], kExpected[ch].strName);
        EXPECT_EQ(view.m_aChannelUnit[ch].strUnit, kExpected[ch].strUnit);
        EXPECT_DOUBLE_EQ(view.m_adYMin[ch], kExpected[ch].dMin);
        EXPECT_DOUBLE_EQ(view.m_adYMax[ch], kExpected[ch].dMax);
    }
    EXPECT_EQ(nAsked, 1);
    EXPECT_EQ(view.m_bIdentifyPending, 1);
    EXPECT_EQ(view.m_nDeviceUvfVersion, UVF_FOLDER_DEFAULT);
    EXPECT_TRUE(notifier.Texts().empty());
    // Rate and time: at least each sensor's lowest, within the four-channel limit.
    EXPECT_GE(view.m_fSampleRate, 10.0f);
    EXPECT_LE(view.m_fSampleRate, 1000.0f);
    EXPECT_GE(view.m_nDuration, 60);
    EXPECT_EQ(view.m_nTotalSamples, static_cast<int>(view.m_fSampleRate * view.m_nDuration));

    // The watchdog keeps asking; the same sensors are not identified again.
    const int nAskedBefore = nAsked;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50); // two more watchdog seconds
    EXPECT_EQ(nAsked, nAskedBefore);
}

TEST_F(SensorIdentifyEmulator, UnsupportedTableVersionIsReportedAndNothingIdentified) {
    m_pEmulator = std::make_unique<CEmulatorProcess>(
        QStringList{"--sensor", "1:0:12", "--sensor", "2:0:161", "--uvf-version", "60"}, m_strLink);
    ASSERT_FALSE(m_pEmulator->WaitForPort(WAIT_MS).isEmpty());
    m_pView = std::make_unique<CHostView>(nullptr, 1 << 20);
    CHostView& view = *m_pView;
    view.SetSensorCatalogue(&m_catalogue);
    m_catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
    view.OnInitialUpdate();
    ASSERT_EQ(view.m_bDisconnected, 0);

    const QString strMessage =
        QStringLiteral("Your TKA UVF version (60) is not supported, please contact your administrator");
    ASSERT_TRUE(WaitFor([&] { return !notifier.Texts().empty(); }));
    EXPECT_EQ(notifier.Texts()[0], strMessage);
    EXPECT_EQ(view.m_bIdentifyPending, 0);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        EXPECT_EQ(view.m_abChannelOn[ch], 0) << ch;
    EXPECT_EQ(view.m_nUvfFolderVersion, UVF_FOLDER_DEFAULT);
}

} // namespace

// The weather unit reported on channel 1 (device group 1, id 7): its wiring
// is confirmed in the program's own dialog, then its channels are assigned
// and shown on the meters; the watchdog's later reports change nothing.
TEST_F(SensorIdentifyEmulator, TheWeatherUnitIsSetUpInItsDialog) {
    m_pEmulator = std::make_unique<CEmulatorProcess>(QStringList{"--sensor", "1:1:7"}, m_strLink);
    ASSERT_FALSE(m_pEmulator->WaitForPort(WAIT_MS).isEmpty());
    m_pView = std::make_unique<CHostView>(nullptr, 1 << 20);
    CHostView& view = *m_pView;
    view.SetSensorCatalogue(&m_catalogue);
    m_catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
    int nDialogs = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* pDlg = qobject_cast<DlgWeatherSetup*>(QApplication::activeModalWidget());
        if (!pDlg) return;
        ++nDialogs;
        DialogEvents::Click(pDlg->DoneButton());
    });
    answer.start(5);
    view.OnInitialUpdate();
    ASSERT_EQ(view.m_bDisconnected, 0);
    ASSERT_TRUE(
        WaitFor([&] { return view.m_aChannelUnit[3].nSensorCode == SENSOR_INTERNAL_TEMPERATURE; }, WAIT_MS));
    const int kCodes[] = {SENSOR_WEATHER_TEMPERATURE, SENSOR_WEATHER_HUMIDITY, SENSOR_WEATHER,
                          SENSOR_INTERNAL_TEMPERATURE};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        EXPECT_EQ(view.m_aChannelUnit[ch].nSensorCode, kCodes[ch]) << ch;
        EXPECT_EQ(view.m_abChannelOn[ch], 1) << ch;
    }
    EXPECT_EQ(view.m_bMeterMode, 1);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 2500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50); // two more watchdog seconds
    EXPECT_EQ(nDialogs, 1);
    EXPECT_EQ(view.m_aChannelUnit[0].nSensorCode, SENSOR_WEATHER_TEMPERATURE);
}
