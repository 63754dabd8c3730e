#pragma once
// Registers the capture-file type with the desktop, the freedesktop way: a
// shared-mime-info package for the extension and a desktop entry that opens
// such files with this program and offers a Print action ("/p").
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QProcess;

/// The MIME type of capture files.
inline const QString TKA_MIME_TYPE = QStringLiteral("application/x-noverascope-tka");

/// Quotes one argument of a desktop entry's Exec key and escapes it as the
/// key's string value: inside double quotes '"', '`', '$' and '\\' get a
/// backslash, '%' is doubled, and the string escapes (\\\\, \\n, \\t, \\r)
/// are applied on top.
QString DesktopExecArgument(const QString& strArg);

/// The mime package text for an extension such as ".tka".
QString MimePackageText(const QString& strExtension);
/// The desktop entry text for the program path.
QString DesktopEntryText(const QString& strProgramPath);

/// Writes the mime package, the desktop entry and the icon into the user's
/// XDG data folder (mime/packages, applications, icons). A file that holds
/// the right contents already is left alone; *pbChanged (when given) tells
/// whether any file was written anew. Failures leave what was there before.
/// Returns whether every file holds its contents.
bool RegisterFileType(const QString& strExtension, const QString& strProgramPath, bool* pbChanged = nullptr);

/// The paths RegisterFileType writes.
QString MimePackagePath();
QString DesktopEntryPath();
QString DesktopIconPath();
QString MimeCachePath();
QString DesktopCachePath();

/// One refresh of a desktop cache: the tool and its arguments.
struct CCacheRefresh {
    QString strProgram;
    QStringList astrArgs;
};

/// The refreshes due after RegisterFileType, so that the desktop knows the
/// type: update-mime-database over the data folder's mime folder and
/// update-desktop-database over its applications folder, each when a file
/// changed or its cache is missing, and only when the tool is installed.
std::vector<CCacheRefresh> DesktopCacheRefreshes(bool bChanged);

/// Runs the refreshes in the background; each is ended when it takes longer
/// than the time limit. Going away ends what still runs.
class CDesktopCacheRefresher : public QObject {
    Q_OBJECT
public:
    static constexpr int TIME_LIMIT_MS = 30000;
    explicit CDesktopCacheRefresher(const std::vector<CCacheRefresh>& aRefresh,
                                    int nTimeLimitMs = TIME_LIMIT_MS, QObject* pParent = nullptr);
    ~CDesktopCacheRefresher() override;
    /// The refreshes started.
    int Started() const { return static_cast<int>(m_apProcess.size()); }
    /// Waits at most nMs for every refresh to end (tests); true when all have.
    bool WaitForFinished(int nMs);

private:
    std::vector<std::unique_ptr<QProcess>> m_apProcess;
};
