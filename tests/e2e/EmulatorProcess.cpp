#include "EmulatorProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>

#include "app/HostApp.h"
#include "platform/Paths.h"
#include "platform/SerialPort.h"

#include <csignal>

namespace {
constexpr int PROCESS_WAIT_MS = 5000;
}

CEmulatorProcess::CEmulatorProcess(const QStringList& args, const QString& strLink) {
    QStringList all = args;
    all << "--port-file" << m_dir.File("port") << "--log" << m_dir.File("emulator.log");
    if (!strLink.isEmpty()) all << "--link" << strLink;
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(NOVERASCOPE_EMULATOR, all);
    m_process.waitForStarted(PROCESS_WAIT_MS);
}

CEmulatorProcess::~CEmulatorProcess() {
    m_process.terminate();
    if (!m_process.waitForFinished(PROCESS_WAIT_MS)) m_process.kill();
    m_process.waitForFinished(PROCESS_WAIT_MS);
}

QString CEmulatorProcess::WaitForPort(int nMs) {
    QString strPath;
    WaitFor(
        [&] {
            QFile file(m_dir.File("port"));
            if (file.open(QIODevice::ReadOnly)) strPath = QString::fromUtf8(file.readAll()).trimmed();
            return !strPath.isEmpty();
        },
        nMs);
    return strPath;
}

void CEmulatorProcess::Unplug() {
    ::kill(static_cast<pid_t>(m_process.processId()), SIGUSR1);
}

QString CEmulatorProcess::Log() const {
    QFile file(m_dir.File("emulator.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::vector<double> CEmulatorProcess::FrameTimes(const QString& strPrefix) const {
    std::vector<double> times;
    for (const QString& strLine : Log().split('\n')) {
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
    if (m_old.isEmpty())
        qunsetenv(SERIAL_PORT_ENV);
    else
        qputenv(SERIAL_PORT_ENV, m_old);
}

CEmulatorSurroundings::CEmulatorSurroundings(const QString& strInstallDir)
    : m_strLink(m_dir.File("port-link")), m_strOldInstall(g_strInstallDir), m_port(m_strLink) {
    SetInstallDir(strInstallDir);
    CHostApp::m_bPrintOnStart = 0;
}

CEmulatorSurroundings::~CEmulatorSurroundings() {
    SetInstallDir(m_strOldInstall);
}
