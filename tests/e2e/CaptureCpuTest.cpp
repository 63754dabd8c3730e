// CPU used by the program while connected to the device emulator: idle, and
// during live captures at the highest rates. A measurement, not a check: it
// is disabled in the test run and started by hand through bench/capture_cpu.sh,
// which builds it without sanitizers. The figures are user plus system time
// of this process (the program's GUI and reader threads; the emulator is a
// separate process) over wall time.
#include "view/HostView.h"

#include "EmulatorProcess.h"
#include "TestSupport.h"
#include "acquisition/RateTables.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int WAIT_MS = 8000;

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Runs the event loop for the given time and returns the share of one core used.
double MeasureCpu(int nMs) {
    const double dCpu = CpuSeconds();
    QElapsedTimer timer;
    timer.start();
    RunEventsFor(nMs);
    return (CpuSeconds() - dCpu) / (static_cast<double>(timer.elapsed()) / 1000.0);
}

int MeasureMs() {
    const char* psz = std::getenv("NOVERASCOPE_CPU_SECONDS");
    const int n = psz ? std::atoi(psz) : 5;
    return (n > 0 ? n : 5) * 1000;
}

struct CCpuCase {
    const char* pszName;
    int nRate;     // 0: idle, no capture
    int nChannels; // active channels from channel 1
};

class CaptureCpu : public ::testing::TestWithParam<CCpuCase> {
protected:
    CaptureCpu() : m_strOldInstall(g_strInstallDir) { SetInstallDir(m_install.Path()); }
    ~CaptureCpu() override {
        m_pView.reset();
        m_pEmulator.reset();
        SetInstallDir(m_strOldInstall);
    }

    CTempHome m_home;
    CTestDir m_install;
    CTestDir m_dir;
    QString m_strOldInstall;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CPortOverride m_port{m_dir.File("port-link")};
    std::unique_ptr<CEmulatorProcess> m_pEmulator;
    std::unique_ptr<CHostView> m_pView;
};

} // namespace

TEST_P(CaptureCpu, DISABLED_ShareOfOneCore) {
    const CCpuCase& c = GetParam();
    if (c.nRate < 0) {
        // Nothing to connect to: the watchdog looks for the interface every second.
        m_pView = std::make_unique<CHostView>(nullptr, 1000, 1);
        m_pView->OnInitialUpdate();
        ASSERT_EQ(m_pView->m_bDisconnected, 1);
        RunEventsFor(1500);
        std::printf("CPU %-28s %6.2f %% of one core\n", c.pszName, 100.0 * MeasureCpu(MeasureMs()));
        return;
    }
    QStringList args;
    for (int ch = 1; ch <= 4; ++ch)
        args << "--sensor" << QString("%1:0:161").arg(ch);
    m_pEmulator = std::make_unique<CEmulatorProcess>(args, m_dir.File("port-link"));
    ASSERT_FALSE(m_pEmulator->WaitForPort(WAIT_MS).isEmpty());

    m_pView = std::make_unique<CHostView>(nullptr, 2000000, 1);
    CHostView& v = *m_pView;
    v.OnInitialUpdate();
    ASSERT_EQ(v.m_bDisconnected, 0);
    // Let the first identification round settle.
    RunEventsFor(1500);

    if (c.nRate > 0) {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            v.m_abChannelOn[ch] = ch < c.nChannels ? 1 : 0;
            v.m_anSensorGroup[ch] = ch < c.nChannels ? 0 : -1;
            v.m_aChannelUnit[ch].nSensorCode = ch < c.nChannels ? 25 : 1;
            v.m_anIdentifiedCode[ch] = v.m_aChannelUnit[ch].nSensorCode;
        }
        v.m_nRateCode = c.nRate;
        v.m_fSampleRate = static_cast<float>(c.nRate);
        v.m_nDeviceRateCode = *FindRateDeviceCode(c.nRate);
        v.m_nSamplesPerTick = SamplesPerTickForRate(v.m_fSampleRate);
        v.m_bAutoStop = 0;
        ASSERT_TRUE(v.SetTotalSamples(2000000));
        v.ApplyCaptureSettings();
        v.ToggleCapture();
        ASSERT_TRUE(WaitFor([&] { return v.m_bCapturing != 0; }, WAIT_MS));
        RunEventsFor(1000);
    }

    const int nStartCount = v.m_nSampleCount;
    const double dShare = MeasureCpu(MeasureMs());
    const int nStored = v.m_nSampleCount - nStartCount;
    std::printf("CPU %-28s %6.2f %% of one core (%d samples per channel stored while measured)\n", c.pszName,
                100.0 * dShare, nStored);
    RecordProperty("cpu_percent", std::to_string(100.0 * dShare));
    if (c.nRate > 0) {
        EXPECT_GT(nStored, 0);
        v.ToggleCapture();
        WaitFor([&] { return !v.m_bCapturing; }, WAIT_MS);
    }
}

INSTANTIATE_TEST_SUITE_P(Cpu, CaptureCpu,
                         ::testing::Values(CCpuCase{"IdleDisconnected", -1, 0},
                                           CCpuCase{"IdleConnected", 0, 0},
                                           CCpuCase{"Capture32000OneChannel", 32000, 1},
                                           CCpuCase{"Capture4000FourChannels", 4000, 4}),
                         [](const ::testing::TestParamInfo<CCpuCase>& info) {
                             return std::string(info.param.pszName);
                         });
