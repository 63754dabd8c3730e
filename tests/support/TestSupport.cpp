#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

CTestDir::CTestDir() {
    m_dir.setAutoRemove(true);
}

QString CTestDir::File(const QString& strName) const {
    return QDir(m_dir.path()).filePath(strName);
}

QString CTestDir::Write(const QString& strName, const QByteArray& data) const {
    const QString strPath = File(strName);
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile f(strPath);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(data);
    return strPath;
}

QString CTestDir::WriteUtf16(const QString& strName, const QString& strText, bool bBom) const {
    QByteArray data;
    if (bBom) data.append("\xFF\xFE", 2);
    for (QChar c : strText) {
        const char16_t u = c.unicode();
        data.append(static_cast<char>(u & 0xFF));
        data.append(static_cast<char>(u >> 8));
    }
    return Write(strName, data);
}

namespace {
void SetOrUnset(const char* name, bool bHad, const QByteArray& value) {
    if (bHad)
        qputenv(name, value);
    else
        qunsetenv(name);
}
} // namespace

CTempHome::CTempHome() {
    m_bHadHome = qEnvironmentVariableIsSet("HOME");
    m_bHadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_bHadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_bHadDocs = qEnvironmentVariableIsSet("XDG_DOCUMENTS_DIR");
    m_oldHome = qgetenv("HOME");
    m_oldData = qgetenv("XDG_DATA_HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    m_oldDocs = qgetenv("XDG_DOCUMENTS_DIR");
    qputenv("HOME", m_dir.Path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_dir.Path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_dir.Path() + "/.config").toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (m_dir.Path() + "/Documents").toUtf8());
    QDir().mkpath(m_dir.Path() + "/Documents");
    QStandardPaths::setTestModeEnabled(false);
}

CTempHome::~CTempHome() {
    SetOrUnset("HOME", m_bHadHome, m_oldHome);
    SetOrUnset("XDG_DATA_HOME", m_bHadData, m_oldData);
    SetOrUnset("XDG_CONFIG_HOME", m_bHadConfig, m_oldConfig);
    SetOrUnset("XDG_DOCUMENTS_DIR", m_bHadDocs, m_oldDocs);
}

QString StagedInstallDir() {
    const QString strEnv = qEnvironmentVariable("NOVERASCOPE_TEST_DATADIR");
    return strEnv.isEmpty() ? QStringLiteral(NOVERASCOPE_STAGE_DATADIR) : strEnv;
}

bool CopyFolder(const QString& strFrom, const QString& strTo) {
    QDir from(strFrom);
    if (!from.exists() || !QDir().mkpath(strTo)) return false;
    bool bOk = true;
    for (const QFileInfo& fi : from.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString strTarget = QDir(strTo).filePath(fi.fileName());
        if (fi.isDir())
            bOk &= CopyFolder(fi.filePath(), strTarget);
        else
            bOk &= QFile::exists(strTarget) || QFile::copy(fi.filePath(), strTarget);
    }
    return bOk;
}

bool WaitFor(const std::function<bool()>& fnDone, int nMs) {
    QElapsedTimer timer;
    timer.start();
    while (!fnDone()) {
        if (timer.elapsed() > nMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}
