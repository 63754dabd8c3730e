/*
 * Registers a file extension with the user's desktop by writing a MIME package, a desktop entry
 * and the program icon under the user's data folder, then starting the tools that rebuild the
 * matching caches. A file is written only when its bytes differ from what is already there, and a
 * shared flag records whether anything was written. When nothing changed and a cache already
 * exists, its refresh is skipped. CDesktopCacheRefresher starts the tools, kills any that outlive
 * its time limit and lets a caller wait on one shared deadline.
 */
#include "app/FileAssociation.h"

#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/SystemPath.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

namespace {
QString DataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool WriteFileAtomically(const QString& strPath, const QByteArray& data, bool& bChanged) {
    {
        QFile existing;
        QString strWhy;
        // An existing file with the same bytes is left alone and bChanged is not touched, so an
        // unchanged registration writes nothing.
        if (OpenRegularFile(existing, strPath, strWhy) && existing.size() == data.size() &&
            existing.readAll() == data)
            return true;
    }
    // bChanged is only ever set, never cleared, so one flag passed through several calls ends true
    // when any of them wrote.
    bChanged = true;
    if (!QDir().mkpath(QFileInfo(strPath).absolutePath())) return false;
    // QSaveFile replaces the target only when committed, and FinishSaveFile is told whether every
    // byte was written.
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QString strError;
    return FinishSaveFile(file, file.write(data) == data.size(), strError);
}

QString XmlEscaped(const QString& s) {
    return s.toHtmlEscaped();
}
} // namespace

// Escapes in two layers. First the argument is quoted as the Exec key expects: a backslash goes
// before '"', '`', '$' and '\\', and '%' is doubled. Then the whole quoted text gets the
// string-value escapes. For example, /a$b becomes "/a\$b" after the first loop and "/a\\$b" after
// the second.
QString DesktopExecArgument(const QString& strArg) {
    QString strQuoted = QStringLiteral("\"");
    for (QChar c : strArg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') strQuoted += '\\';
        if (c == '%') strQuoted += '%';
        strQuoted += c;
    }
    strQuoted += '"';
    // The Exec value is a string value: its own escapes come on top.
    QString strValue;
    for (QChar c : strQuoted) {
        if (c == '\\')
            strValue += QLatin1String("\\\\");
        else if (c == '\n')
            strValue += QLatin1String("\\n");
        else if (c == '\t')
            strValue += QLatin1String("\\t");
        else if (c == '\r')
            strValue += QLatin1String("\\r");
        else
            strValue += c;
    }
    return strValue;
}

QString MimePackageText(const QString& strExtension) {
    QString strExt = strExtension;
    // A leading dot is dropped, so ".abc" and "abc" both give the glob "*.abc".
    if (strExt.startsWith('.')) strExt.remove(0, 1);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>vKorin TKA Document</comment>\n"
                          "    <glob pattern=\"*.%2\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(TKA_MIME_TYPE, XmlEscaped(strExt));
}

QString DesktopEntryText(const QString& strProgramPath) {
    const QString strProgram = DesktopExecArgument(strProgramPath);
    // The launcher replaces %f with the opened file; the Print action puts "/p" before it, which
    // ParseCommandLine takes as a request to print that file.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Noverascope\n"
                          "Comment=Data logging for science with the vKorin TKA\n"
                          "Exec=%1 %f\n"
                          "Icon=noverascope\n"
                          "Terminal=false\n"
                          "Categories=Education;Science;\n"
                          "MimeType=%2;\n"
                          "Actions=Print;\n"
                          "\n"
                          "[Desktop Action Print]\n"
                          "Name=Print\n"
                          "Exec=%1 /p %f\n")
        .arg(strProgram, TKA_MIME_TYPE);
}

QString MimePackagePath() {
    return JoinPath(DataHome(), QStringLiteral("mime/packages/noverascope-tka.xml"));
}
QString DesktopEntryPath() {
    return JoinPath(DataHome(), QStringLiteral("applications/noverascope.desktop"));
}
QString DesktopIconPath() {
    return JoinPath(DataHome(), QStringLiteral("icons/hicolor/scalable/apps/noverascope.svg"));
}

bool RegisterFileType(const QString& strExtension, const QString& strProgramPath, bool* pbChanged) {
    bool bChanged = false;
    if (pbChanged) *pbChanged = false;
    // Without a writable data folder, nothing is written and the result is false.
    if (DataHome().isEmpty()) return false;
    bool bOk = WriteFileAtomically(MimePackagePath(), MimePackageText(strExtension).toUtf8(), bChanged);
    // The write comes before "&& bOk" so every file is attempted even after an earlier one failed;
    // the result is true only when all three succeed.
    bOk = WriteFileAtomically(DesktopEntryPath(), DesktopEntryText(strProgramPath).toUtf8(), bChanged) && bOk;
    QFile icon(QStringLiteral(":/icons/noverascope.svg"));
    // The icon is copied from the compiled-in resource; if that cannot be opened, no icon is
    // written and the result is false.
    bOk = icon.open(QIODevice::ReadOnly) &&
          WriteFileAtomically(DesktopIconPath(), icon.readAll(), bChanged) && bOk;
    if (pbChanged) *pbChanged = bChanged;
    return bOk;
}

QString MimeCachePath() {
    return JoinPath(DataHome(), QStringLiteral("mime/mime.cache"));
}
QString DesktopCachePath() {
    return JoinPath(DataHome(), QStringLiteral("applications/mimeinfo.cache"));
}

std::vector<CCacheRefresh> DesktopCacheRefreshes(bool bChanged) {
    std::vector<CCacheRefresh> aRefresh;
    if (DataHome().isEmpty()) return aRefresh;
    const struct {
        const char* szTool;
        QString strCache;
    } kCaches[] = {
        {"update-mime-database", MimeCachePath()},
        {"update-desktop-database", DesktopCachePath()},
    };
    for (const auto& c : kCaches) {
        // A cache is refreshed when a file changed or when the cache does not exist yet; a tool
        // that is not found on the search path is skipped.
        if (!bChanged && QFileInfo::exists(c.strCache)) continue;
        const QString strProgram = QStandardPaths::findExecutable(QString::fromLatin1(c.szTool));
        if (strProgram.isEmpty()) continue;
        // Each tool gets the folder holding its cache as its only argument.
        aRefresh.push_back({strProgram, {QFileInfo(c.strCache).absolutePath()}});
    }
    return aRefresh;
}

CDesktopCacheRefresher::CDesktopCacheRefresher(const std::vector<CCacheRefresh>& aRefresh, int nTimeLimitMs,
                                               QObject* pParent)
    : QObject(pParent) {
    for (const CCacheRefresh& refresh : aRefresh) {
        auto pProcess = std::make_unique<QProcess>();
        // A tool's error output goes to the program's own error stream, and its standard output is
        // discarded.
        pProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        pProcess->setStandardOutputFile(QProcess::nullDevice());
        QProcess* p = pProcess.get();
        // A tool that hangs is ended; nothing waits for it.
        auto* pTimer = new QTimer(this);
        pTimer->setSingleShot(true);
        connect(pTimer, &QTimer::timeout, p, [p] {
            if (p->state() != QProcess::NotRunning) p->kill();
        });
        connect(p, &QProcess::finished, pTimer, &QTimer::stop);
        p->start(refresh.strProgram, refresh.astrArgs);
        pTimer->start(nTimeLimitMs);
        // The processes have no Qt parent; the unique pointers in m_apProcess own them.
        m_apProcess.push_back(std::move(pProcess));
    }
}

CDesktopCacheRefresher::~CDesktopCacheRefresher() {
    // Processes still running at destruction are killed and given up to one second each to end.
    for (auto& pProcess : m_apProcess) {
        if (pProcess->state() == QProcess::NotRunning) continue;
        pProcess->kill();
        pProcess->waitForFinished(1000);
    }
}

bool CDesktopCacheRefresher::WaitForFinished(int nMs) {
    // One deadline covers all processes, so each wait gets only the time left, at least 1 ms; the
    // first process still running when its wait runs out makes the result false.
    const QDeadlineTimer deadline(nMs);
    for (auto& pProcess : m_apProcess)
        if (pProcess->state() != QProcess::NotRunning &&
            !pProcess->waitForFinished(static_cast<int>(std::max<qint64>(1, deadline.remainingTime()))))
            return false;
    return true;
}
