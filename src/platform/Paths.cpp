#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

QString g_strInstallDir;
std::string g_strInstallDirA;

QString DefaultInstallDir() {
    // A program started from the build tree uses the copy staged there.
    const QString strBuild = QStringLiteral(NOVERASCOPE_BUILD_DIR);
    const QString strApp = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (!strApp.isEmpty() && QDir::cleanPath(strApp).startsWith(QDir::cleanPath(strBuild) + '/'))
        return QStringLiteral(NOVERASCOPE_STAGE_DATADIR);
    return QStringLiteral(NOVERASCOPE_INSTALL_DATADIR);
}

void SetInstallDir(const QString& strDir) {
    g_strInstallDir = QDir::cleanPath(strDir);
    g_strInstallDirA = g_strInstallDir.toStdString();
}

QString JoinPath(const QString& strFolder, const QString& strName) {
    QString strRel = strName;
    strRel.replace('\\', '/');
    while (strRel.startsWith('/'))
        strRel.remove(0, 1);
    if (strRel.isEmpty()) return QDir::cleanPath(strFolder);
    if (strFolder.isEmpty()) return QDir::cleanPath(strRel);
    return QDir::cleanPath(strFolder + '/' + strRel);
}

QString MakeInstallPath(const QString& strName) {
    return JoinPath(g_strInstallDir, strName);
}

std::string MakeInstallPathA(const std::string& strName) {
    return JoinPath(QString::fromStdString(g_strInstallDirA), QString::fromStdString(strName)).toStdString();
}

namespace {
// The user's own cache folder, for when the one under the system's temporary
// folder cannot be used.
QString PrivateCacheTempDir() {
    const QString strDir =
        JoinPath(QStandardPaths::writableLocation(QStandardPaths::CacheLocation), QStringLiteral("tmp"));
    QDir().mkpath(strDir);
    ::chmod(QFile::encodeName(strDir).constData(), 0700);
    return strDir;
}
} // namespace

QString TempDir() {
    // A folder of our own under the system's temporary folder, owned by this
    // user and closed to everybody else; a foreign or linked entry of that
    // name is not used, nor is the shared folder itself when ours cannot be made.
    const QString strBase = QDir::tempPath();
    const QString strDir = JoinPath(strBase, QStringLiteral("noverascope-%1").arg(::getuid()));
    const QByteArray path = QFile::encodeName(strDir);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) return PrivateCacheTempDir();
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return PrivateCacheTempDir();
    if ((st.st_mode & 0077) != 0) ::chmod(path.constData(), 0700);
    return strDir;
}

QString MakeTempPath(const QString& strName) {
    return JoinPath(TempDir(), strName);
}

std::string MakeTempPathA(const std::string& strName) {
    return MakeTempPath(QString::fromStdString(strName)).toStdString();
}

QString DataFolderPath() {
    const QString strDocs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (strDocs.isEmpty()) return {};
    return JoinPath(strDocs, QStringLiteral("Kelvra/Noverascope_v50/Data"));
}

QString PrepareDataFolder() {
    const QString strData = DataFolderPath();
    if (strData.isEmpty()) return {};
    const QString strSample = JoinPath(strData, QStringLiteral("filename.tka"));
    if (QFileInfo::exists(strSample)) return strData;
    if (!QDir().mkpath(strData)) return {};
    const QString strSource = MakeInstallPath(QStringLiteral("Data/filename.tka"));
    if (QFileInfo::exists(strSource)) QFile::copy(strSource, strSample);
    return strData;
}
