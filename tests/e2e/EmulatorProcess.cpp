/*
 * Runs the device emulator as a child process for an end-to-end test and restores the test's
 * surroundings afterwards. The child gets the paths of a port file and a log file in this object's
 * own folder. WaitForPort polls the port file, Log and FrameTimes read the log, and Unplug sends
 * the child SIGUSR1. The destructor copies the log out when the test failed, then stops the child.
 * CPortOverride sets the serial-port environment variable for its lifetime, and
 * CEmulatorSurroundings adds a port link in its own folder and a swapped install folder.
 */
#include "EmulatorProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QDir>
#include <QRegularExpression>
#include <QThread>

#include <gtest/gtest.h>

#include "platform/Paths.h"
#include "platform/SerialPort.h"

#include <csignal>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// How long the destructor waits after SIGTERM before it sends SIGKILL.
constexpr int PROCESS_WAIT_MS = 5000;
}

CEmulatorProcess::CEmulatorProcess(const QStringList& args, const QString& strLink) {
    QStringList all = args;
    all << "--port-file" << m_dir.File("port") << "--log" << m_dir.File("emulator.log");
    if (!strLink.isEmpty()) all << "--link" << strLink;

    // Started with posix_spawn rather than QProcess: QProcess's child runs in
    // this process's memory until it execs and calls functions that
    // ThreadSanitizer intercepts there, which leaves the sanitizer's record of
    // the parent's locks broken (it then reports races that are none and
    // misses real ones). The C library's spawn does nothing of the kind.
    std::vector<QByteArray> aArgs;
    aArgs.emplace_back(NOVERASCOPE_EMULATOR);
    for (const QString& str : all)
        aArgs.push_back(str.toLocal8Bit());
    // argv points into the buffers of aArgs, so aArgs must outlive the spawn call; the trailing
    // nullptr ends the list.
    std::vector<char*> argv;
    for (QByteArray& a : aArgs)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout goes to /dev/null, while stderr stays shared with the test.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // If the spawn fails, m_pid stays -1: Unplug and the destructor then do nothing, and
    // WaitForPort returns an empty string once its time is up.
    if (::posix_spawn(&pid, NOVERASCOPE_EMULATOR, &actions, nullptr, argv.data(), environ) == 0) m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

CEmulatorProcess::~CEmulatorProcess() {
    KeepLogOfAFailedTest();
    if (m_pid <= 0) return;
    ::kill(m_pid, SIGTERM);
    QElapsedTimer timer;
    timer.start();
    int nStatus = 0;
    // Polls every 5 ms; waitpid reaps the child, so none is left as a zombie. An error return from
    // waitpid also ends the loop.
    while (::waitpid(m_pid, &nStatus, WNOHANG) == 0) {
        if (timer.elapsed() > PROCESS_WAIT_MS) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &nStatus, 0);
            break;
        }
        QThread::msleep(5);
    }
}

QString CEmulatorProcess::WaitForPort(int nMs) {
    QString strPath;
    WaitFor(
        [&] {
            QFile file(m_dir.File("port"));
            // A file that is missing, or still empty, keeps the wait going; trimmed drops the
            // trailing newline.
            if (file.open(QIODevice::ReadOnly)) strPath = QString::fromUtf8(file.readAll()).trimmed();
            return !strPath.isEmpty();
        },
        nMs);
    return strPath;
}

void CEmulatorProcess::KeepLogOfAFailedTest() const {
    if (!::testing::Test::HasFailure()) return;
    const ::testing::TestInfo* pInfo = ::testing::UnitTest::GetInstance()->current_test_info();
    QString strName = pInfo ? QString("%1.%2").arg(pInfo->test_suite_name(), pInfo->name()) : QString("test");
    // For example, "Suite.Case/1" becomes "Suite.Case_1".
    strName.replace(QRegularExpression("[^A-Za-z0-9_.-]"), "_");
    const QString strPath = QString("%1/noverascope-e2e-%2-%3.emulator.log")
                                .arg(QDir::tempPath(), strName)
                                .arg(QCoreApplication::applicationPid());
    QFile file(strPath);
    if (file.open(QIODevice::WriteOnly)) file.write(Log().toUtf8());
    std::printf("The emulator's log is kept in %s\n", strPath.toLocal8Bit().constData());
}

void CEmulatorProcess::Unplug() {
    if (m_pid > 0) ::kill(m_pid, SIGUSR1);
}

QString CEmulatorProcess::Log() const {
    QFile file(m_dir.File("emulator.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::vector<double> CEmulatorProcess::FrameTimes(const QString& strPrefix) const {
    std::vector<double> times;
    for (const QString& strLine : Log().split('\n')) {
        // Each log line reads "<seconds> rx <hex>": with prefix "AA", the line "1.25 rx AA19"
        // yields 1.25. Lines with no space, or with a space first, are skipped.
        const int nSpace = strLine.indexOf(' ');
        if (nSpace > 0 && strLine.mid(nSpace + 1).startsWith("rx " + strPrefix))
            times.push_back(strLine.left(nSpace).toDouble());
    }
    return times;
}

CPortOverride::CPortOverride(const QString& strPort) : m_old(qgetenv(SERIAL_PORT_ENV)) {
    qputenv(SERIAL_PORT_ENV, strPort.toUtf8());
}

CPortOverride::~CPortOverride() {
    // An old value that was unset or empty both end with the variable unset.
    if (m_old.isEmpty())
        qunsetenv(SERIAL_PORT_ENV);
    else
        qputenv(SERIAL_PORT_ENV, m_old);
}

CEmulatorSurroundings::CEmulatorSurroundings(const QString& strInstallDir)
    : m_strLink(m_dir.File("port-link")), m_strOldInstall(g_strInstallDir), m_port(m_strLink) {
    SetInstallDir(strInstallDir);
}

CEmulatorSurroundings::~CEmulatorSurroundings() {
    SetInstallDir(m_strOldInstall);
}
