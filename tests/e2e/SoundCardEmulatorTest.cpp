// The sound card end to end: a private PulseAudio server with a null sink
// whose monitor is offered as a recording source. The generator's looped
// 1000 Hz tone plays into the sink, Turn Mic On records the source as
// channel 1, and channel 1 must then hold 1000 Hz. Without a pulseaudio
// program the test says so and is skipped.
#include "view/HostView.h"

#include "TestSupport.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "platform/SoundDevice.h"
#include "view/CommandIds.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A PulseAudio server of the test's own, on a socket in a private folder.
// Started with posix_spawn, as the device emulator is: QProcess's child runs
// in this process's memory until it execs and calls functions that
// ThreadSanitizer intercepts there, which breaks the sanitizer's record of
// this process's locks (it then reports races that are none).
class CPulseServer {
public:
    /// bStart false: the server starts only with Start(); its address is known before.
    explicit CPulseServer(bool bStart = true) {
        m_strSocket = m_dir.File(QStringLiteral("runtime/native"));
        if (bStart) Start();
    }
    void Start() {
        m_strProgram = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (m_strProgram.isEmpty()) {
            m_strWhy = QStringLiteral("no pulseaudio program on this machine");
            return;
        }
        QDir().mkpath(m_dir.File(QStringLiteral("runtime")));
        QDir().mkpath(m_dir.File(QStringLiteral("home")));
        std::vector<QByteArray> aEnv;
        for (char** p = environ; *p; ++p) {
            const QByteArray entry(*p);
            if (!entry.startsWith("HOME=") && !entry.startsWith("XDG_RUNTIME_DIR=") && !entry.startsWith("DISPLAY="))
                aEnv.push_back(entry);
        }
        aEnv.push_back("HOME=" + m_dir.File(QStringLiteral("home")).toLocal8Bit());
        aEnv.push_back("XDG_RUNTIME_DIR=" + m_dir.File(QStringLiteral("runtime")).toLocal8Bit());
        // No configuration script of the system's: only the modules named
        // here. Under root (as in CI) the daemon runs in user mode anyway.
        std::vector<QByteArray> aArgs = {
            m_strProgram.toLocal8Bit(), "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
            "--disable-shm=yes", "-L", "module-null-sink sink_name=nvsink", "-L",
            "module-remap-source source_name=nvmic master=nvsink.monitor", "-L",
            "module-native-protocol-unix auth-anonymous=1 socket=" + m_strSocket.toLocal8Bit()};
        auto fnPointers = [](std::vector<QByteArray>& a) {
            std::vector<char*> ap;
            for (QByteArray& b : a)
                ap.push_back(b.data());
            ap.push_back(nullptr);
            return ap;
        };
        std::vector<char*> argv = fnPointers(aArgs);
        std::vector<char*> envp = fnPointers(aEnv);
        const QByteArray log = m_dir.File(QStringLiteral("pulseaudio.log")).toLocal8Bit();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = -1;
        const int nError = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (nError == 0) m_pid = pid;
        if (m_pid <= 0 || !WaitFor([this] { return QFile::exists(m_strSocket) || !Alive(); }, 10000) ||
            !QFile::exists(m_strSocket)) {
            QFile file(QString::fromLocal8Bit(log));
            m_strWhy = QStringLiteral("pulseaudio did not start: ") +
                       (file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll())
                                                       : QString::fromLocal8Bit(std::strerror(nError)));
            return;
        }
        m_bRunning = true;
    }
    ~CPulseServer() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        if (!WaitFor([this] { return !Alive(); }, 5000)) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool Running() const { return m_bRunning; }
    QString Why() const { return m_strWhy; }
    QString Address() const { return QStringLiteral("unix:") + m_strSocket; }

private:
    /// Whether the server still runs (collects it once it has ended).
    bool Alive() {
        if (m_pid <= 0 || m_bReaped) return false;
        if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) m_bReaped = true;
        return !m_bReaped;
    }

    CTestDir m_dir;
    pid_t m_pid = -1;
    bool m_bReaped = false;
    QString m_strProgram, m_strSocket, m_strWhy;
    bool m_bRunning = false;
};

} // namespace

TEST(SoundCardEndToEndTest, ALoopedToneRecordedByTheMicrophoneReads1000Hz) {
    CPulseServer server;
    if (!server.Running()) GTEST_SKIP() << "skipped: " << server.Why().toStdString();
    // Everything that speaks to a sound server in this process speaks to ours.
    qputenv("PULSE_SERVER", server.Address().toUtf8());
    qputenv("PULSE_SOURCE", "nvmic");
    qputenv("PULSE_SINK", "nvsink");

    CTempHome home;
    CTestDir install;
    CTestDir tmp;
    const QString strOldInstall = g_strInstallDir;
    const QByteArray oldTmp = qgetenv("TMPDIR");
    SetInstallDir(install.Path());
    qputenv("TMPDIR", tmp.Path().toUtf8());
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    {
        CHostView v(nullptr, 262144, 1);
        v.OnInitialUpdate();
        v.KillTimer(TIMER_LINK_WATCHDOG);
        v.m_fnConfirm = [](int) { return false; };
        v.m_fnGenerateSoundDialog = [](Sound::CGenerateSoundModel& m) {
            m.Start();
            m.m_bGeneratorOn = 1;
            m.Done();
            return true;
        };
        v.m_fnMicSensorDialog = [](int& n) { n = 0; };
        ASSERT_TRUE(v.OnCommand(ID_SPEAKER_OFF));
        ASSERT_EQ(v.m_nSoundFrequency, 1000);
        ASSERT_TRUE(v.OnCommand(ID_MIC_ON));
        ASSERT_EQ(v.m_bMicMode, 1) << (notifier.Texts().empty() ? "" : notifier.Texts()[0].toStdString());
        ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
        ASSERT_EQ(v.m_bCapturing, 1) << (notifier.Texts().empty() ? "" : notifier.Texts()[0].toStdString());
        // A second and a half of sound, then the capture stops.
        ASSERT_TRUE(WaitFor(
            [&] {
                QCoreApplication::processEvents();
                return v.m_nSampleCount >= 66150;
            },
            20000))
            << v.m_nSampleCount;
        v.OnCommand(ID_START_CAPTURE);
        EXPECT_EQ(v.m_bCapturing, 0);
        v.OnCommand(ID_PAUSE_SOUND);

        // The tone's frequency from the rising zero crossings of the last second.
        const int nCount = v.m_nSampleCount;
        const int nFirst = nCount - 44100;
        int nCrossings = 0;
        int nFirstCrossing = -1;
        int nLastCrossing = -1;
        for (int i = nFirst + 1; i < nCount; ++i) {
            if (v.CaptureOrderSample(0, i - 1) < 0.0 && v.CaptureOrderSample(0, i) >= 0.0) {
                if (nFirstCrossing < 0) nFirstCrossing = i;
                nLastCrossing = i;
                ++nCrossings;
            }
        }
        ASSERT_GT(nCrossings, 10);
        const double dHz = (nCrossings - 1) * 44100.0 / (nLastCrossing - nFirstCrossing);
        EXPECT_NEAR(dHz, 1000.0, 10.0);
    }
    SetInstallDir(strOldInstall);
    if (oldTmp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", oldTmp);
    qunsetenv("PULSE_SERVER");
    qunsetenv("PULSE_SOURCE");
    qunsetenv("PULSE_SINK");
}

TEST(SoundCardEndToEndTest, ASoundServerStartedLaterIsFoundByTheNextPlay) {
    if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
        GTEST_SKIP() << "skipped: no pulseaudio program on this machine";
    CPulseServer server(false);
    // Everything that speaks to a sound server in this process speaks to
    // ours, which does not run yet.
    qputenv("PULSE_SERVER", server.Address().toUtf8());
    qputenv("PULSE_SINK", "nvsink");
    const QByteArray wav = WavFile(1, 44100, 16, 1, QByteArray(8820, '\0'));
    std::unique_ptr<ISoundPlayer> pPlayer = CreateSoundPlayer();
    QString strError;
    EXPECT_FALSE(pPlayer->Play(wav, true, strError));
    EXPECT_EQ(strError, "No sound output device was found.");
    EXPECT_FALSE(CreateSoundInput()->HasDevice());

    server.Start();
    if (!server.Running()) GTEST_SKIP() << "skipped: " << server.Why().toStdString();
    strError.clear();
    EXPECT_TRUE(pPlayer->Play(wav, true, strError)) << strError.toStdString();
    pPlayer->Stop();
}
