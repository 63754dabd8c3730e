// Start-up and the first capture from end to end: the program started as
// main starts it, against the device emulator on a pseudo-terminal, the
// interface reporting two voltage sensors.
#include "view/HostView.h"

#include "EmulatorProcess.h"
#include "GuiSupport.h"
#include "app/HostApp.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"
#include "view/CommandIds.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int STORE_STEPS = 100000;
constexpr int WAIT_MS = 10000; // bound of every wait
constexpr int RAMP_AMPLITUDE = 1000;
constexpr int RAMP_OFFSET = 2048;
constexpr long RAMP_PERIOD = 97;
/// The voltage sensor the emulator reports on channels 1 and 2 (device group 0).
constexpr int VOLTAGE_SENSOR_ID = 161;

// The emulator's ramp, as its usage text defines it.
double Ramp(long long n) {
    return static_cast<double>(std::lround(RAMP_OFFSET - RAMP_AMPLITUDE +
                                           2.0 * RAMP_AMPLITUDE * static_cast<double>(n % RAMP_PERIOD) /
                                               RAMP_PERIOD));
}

/// Waits for fnDone without running any event of the GUI thread: only the
/// reader thread goes on.
bool WaitWithoutEvents(const std::function<bool()>& fnDone) {
    QElapsedTimer timer;
    timer.start();
    while (!fnDone()) {
        if (timer.elapsed() > WAIT_MS) return false;
        QThread::msleep(2);
    }
    return true;
}

class StartupEmulator : public ::testing::Test {
protected:
    StartupEmulator() { CopyFolder(StagedInstallDir(), m_install.Path()); }
    ~StartupEmulator() override {
        while (!m_apApp.empty())
            m_apApp.pop_back();
        m_pEmulator.reset();
    }

    void StartEmulator(const std::vector<int>& anChannels = {1, 2}, const QStringList& astrMore = {}) {
        QStringList args = astrMore;
        for (int ch : anChannels)
            args << "--sensor" << QString("%1:0:%2").arg(ch).arg(VOLTAGE_SENSOR_ID) << "--wave"
                 << QString("%1:ramp:%2:%3:%4").arg(ch).arg(RAMP_AMPLITUDE).arg(RAMP_PERIOD).arg(RAMP_OFFSET);
        m_pEmulator = std::make_unique<CEmulatorProcess>(args, m_surroundings.LinkPath());
        ASSERT_FALSE(m_pEmulator->WaitForPort(WAIT_MS).isEmpty());
    }

    /// One more program, started as main starts it.
    CHostView* StartProgram() {
        m_apApp.push_back(std::make_unique<CHostApp>());
        CHostApp& app = *m_apApp.back();
        app.m_nStoreCapacity = STORE_STEPS;
        app.m_strProgramPath = QStringLiteral("/usr/bin/noverascope");
        if (!app.InitInstance({})) return nullptr;
        return app.ActiveView();
    }

    static bool Running(const CHostView& v) { return v.m_bCapturing && !v.IsCaptureChanging(); }
    static bool Stopped(const CHostView& v) {
        return !v.m_bCapturing && !v.IsCaptureChanging() && v.m_nDrawState == DRAW_STOPPED;
    }

    // Every stored sample of channels 1 and 2 is the emulator's sample of the
    // same index: nothing of the stream went elsewhere.
    static void ExpectBothChannelsHoldTheRamp(const CHostView& v) {
        const int nCount = v.m_nSampleCount;
        ASSERT_GT(nCount, 0);
        for (int ch : {0, 1})
            for (int i = 0; i < nCount; ++i)
                ASSERT_EQ(v.CaptureOrderSample(ch, i), Ramp(i)) << "channel " << ch + 1 << " sample " << i;
    }

    static std::string Texts(const CRecordingNotifier& n) {
        std::string str;
        for (const QString& s : n.Texts())
            str += "[" + s.toStdString() + "] ";
        return str;
    }

    CTempHome m_home;
    CTestDir m_install;
    CEmulatorSurroundings m_surroundings{m_install.Path()};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::unique_ptr<CEmulatorProcess> m_pEmulator;
    std::vector<std::unique_ptr<CHostApp>> m_apApp;
};

} // namespace

// A second program started on the interface the first one uses finds it
// taken and says so; it never reads from it, so every acknowledgement and
// every sample of the first one's capture reach the first one, while the
// second's watchdog looks for the interface every second.
TEST_F(StartupEmulator, ASecondProgramFindsTheInterfaceTakenAndTheFirstCapturesEverySample) {
    ASSERT_NO_FATAL_FAILURE(StartEmulator());
    CHostView* pFirst = StartProgram();
    ASSERT_NE(pFirst, nullptr);
    CHostView& a = *pFirst;
    ASSERT_EQ(a.m_bDisconnected, 0);
    ASSERT_TRUE(WaitFor([&] { return a.m_abChannelOn[0] && a.m_abChannelOn[1]; }, WAIT_MS))
        << "the first program identifies the two sensors";
    ASSERT_TRUE(notifier.Texts().empty()) << Texts(notifier);

    CHostView* pSecond = StartProgram();
    ASSERT_NE(pSecond, nullptr);
    CHostView& b = *pSecond;
    EXPECT_EQ(b.m_bDisconnected, 1) << "the interface is in use";
    EXPECT_EQ(b.m_bLinkOpen, 0);
    ASSERT_EQ(notifier.Texts(), std::vector<QString>{Msg::NotConnected});

    const std::size_t nSetupsBefore = m_pEmulator->FrameTimes("AA 11 01").size();
    ASSERT_TRUE(a.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return Running(a); }, WAIT_MS)) << Texts(notifier);
    // Two seconds of samples: the second program's watchdog has looked for
    // the interface meanwhile.
    ASSERT_TRUE(WaitFor([&] { return a.m_nSampleCount >= 2000; }, WAIT_MS)) << "samples " << a.m_nSampleCount;
    ASSERT_TRUE(a.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return Stopped(a); }, WAIT_MS));

    ExpectBothChannelsHoldTheRamp(a);
    // The first set-up frame's acknowledgement was seen: no resend.
    EXPECT_EQ(m_pEmulator->FrameTimes("AA 11 01").size(), nSetupsBefore + 1);
    EXPECT_EQ(b.m_bDisconnected, 1);
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{Msg::NotConnected});
}

// Start pressed when the interface's first identity reply has been
// identified but the sensors' defaults (queued behind the identification)
// have not been applied yet: the start applies them and captures the two
// sensors, rather than refusing with "No sensor is selected".
TEST_F(StartupEmulator, StartPressedBeforeTheIdentifiedSensorsDefaultsCapturesThem) {
    ASSERT_NO_FATAL_FAILURE(StartEmulator());
    CHostView* pView = StartProgram();
    ASSERT_NE(pView, nullptr);
    CHostView& v = *pView;
    ASSERT_EQ(v.m_bDisconnected, 0);

    // Nothing has run on the GUI thread since the start-up: the watchdog's
    // first tick sends the status query now.
    ASSERT_EQ(v.m_bQueryStatusDue, 1);
    v.OnTimer(TIMER_LINK_WATCHDOG);
    ASSERT_EQ(v.m_bQueryStatusDue, 0);
    // The reader takes the identity reply; the GUI thread runs nothing meanwhile.
    ASSERT_TRUE(WaitWithoutEvents([&] { return v.m_bQueryStatusDue == 1; }));
    ASSERT_EQ(v.m_anDeviceSensorId[0], VOLTAGE_SENSOR_ID);
    ASSERT_EQ(v.m_anDeviceSensorId[1], VOLTAGE_SENSOR_ID);

    // The GUI thread takes what the reply posted, the table check and the
    // identification, and nothing posted by them: the channels are named,
    // their defaults are queued.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(v.m_abChannelRange[0], VOLTAGE_SENSOR_ID);
    ASSERT_EQ(v.m_abChannelRange[1], VOLTAGE_SENSOR_ID);
    ASSERT_EQ(v.ActiveChannelCount(), 0) << "the defaults have not been applied yet";

    // Start, at this very moment.
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    EXPECT_TRUE(notifier.Texts().empty()) << Texts(notifier);
    ASSERT_TRUE(WaitFor([&] { return Running(v); }, WAIT_MS)) << Texts(notifier);
    EXPECT_EQ(v.m_abChannelOn[0], 1);
    EXPECT_EQ(v.m_abChannelOn[1], 1);
    EXPECT_EQ(v.m_abChannelOn[2], 0);
    EXPECT_EQ(v.m_abChannelOn[3], 0);
    ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount >= 2 * v.m_nSamplesPerTick; }, WAIT_MS));
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return Stopped(v); }, WAIT_MS));
    ExpectBothChannelsHoldTheRamp(v);
    EXPECT_TRUE(notifier.Texts().empty()) << Texts(notifier);
}

// An interface that answered with a voltage sensor sends one single-sensor
// reply (id-resistor voltage 4000 mV) and goes away; the interface plugged in
// next reports the voltage sensor on channel 1. What the single-sensor reply
// set went with its interface: Start sends the voltage sensor's set-up (its
// pair, group byte 1 and id 161, and the sign byte 1 of a multi-channel
// interface), the interface streams, and every sample is stored.
TEST_F(StartupEmulator, ASingleSensorReplyDoesNotOutliveItsInterface) {
    ASSERT_NO_FATAL_FAILURE(StartEmulator({1}, {"--single-sensor-reply", "4000", "--replug-after", "1"}));
    CHostView* pView = StartProgram();
    ASSERT_NE(pView, nullptr);
    CHostView& v = *pView;
    ASSERT_EQ(v.m_bDisconnected, 0);
    const QString strVoltage = QStringLiteral("Voltage (±10V)");

    // The single-sensor reply came, the interface went away and is back.
    ASSERT_TRUE(WaitFor([&] { return m_pEmulator->Log().contains("unplugged"); }, WAIT_MS))
        << m_pEmulator->Log().toStdString();
    // The new interface has answered the program's question for its sensors;
    // the channel's name and state below are then the new interface's, not
    // what the first one left.
    const auto answered = [&] {
        const QString strLog = m_pEmulator->Log();
        const qsizetype nAsked = strLog.indexOf("rx AA 01 08", strLog.indexOf("unplugged"));
        return nAsked >= 0 && strLog.indexOf("wrote", nAsked) >= 0;
    };
    ASSERT_TRUE(WaitFor(answered, 2 * WAIT_MS)) << "the program asks the new interface for its sensors";
    RunEventsFor(1000);
    ASSERT_TRUE(WaitFor([&] { return v.m_strSensorName[0] == strVoltage && v.m_abChannelOn[0]; }, WAIT_MS))
        << v.m_strSensorName[0].toStdString();

    const std::size_t nSetupsBefore = m_pEmulator->FrameTimes("AA 11 01").size();
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return Running(v); }, WAIT_MS)) << Texts(notifier);
    EXPECT_TRUE(WaitFor([&] { return v.m_nSampleCount >= 200; }, WAIT_MS)) << "samples " << v.m_nSampleCount;
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return Stopped(v); }, WAIT_MS));

    // The set-up frame of this capture: channel 1's pair and the sign byte.
    QStringList astrSetup;
    for (const QString& strLine : m_pEmulator->Log().split('\n')) {
        const int nAt = strLine.indexOf("rx AA 11 01");
        if (nAt >= 0) astrSetup.push_back(strLine.mid(nAt + 3));
    }
    ASSERT_GT(astrSetup.size(), static_cast<qsizetype>(nSetupsBefore));
    const QStringList astrBytes = astrSetup.back().split(' ');
    ASSERT_EQ(astrBytes.size(), 20);
    EXPECT_EQ(astrBytes[3], "01") << astrSetup.back().toStdString();
    EXPECT_EQ(astrBytes[4], "A1") << astrSetup.back().toStdString();
    EXPECT_EQ(astrBytes[11], "01") << astrSetup.back().toStdString();
    const int nCount = v.m_nSampleCount;
    ASSERT_GE(nCount, 200);
    for (int i = 0; i < nCount; ++i)
        ASSERT_EQ(v.CaptureOrderSample(0, i), Ramp(i)) << "sample " << i;
}
