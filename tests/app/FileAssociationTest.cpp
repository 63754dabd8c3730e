/*
 * Tests the registration of the .tka file type with the desktop: how DesktopExecArgument quotes a
 * program path for an Exec line, the MIME package, desktop entry and icon written under the user's
 * data folder, and that RegisterFileType reports failure when a folder cannot be made or the disk
 * is full. When a file changed or a cache is missing, it also decides which cache tools run. Each
 * test works in a CTempHome, and the paths it checks are derived from that home.
 */
#include "app/FileAssociation.h"

#include "TestSupport.h"
#include "app/HostApp.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {
// An unopenable or missing file reads as an empty string, which then fails the contains checks and
// the comparisons.
QString ReadText(const QString& strPath) {
    QFile f(strPath);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Undoes the desktop entry rules independently: first the string escapes of
// the value, then the quoting of one Exec argument.
QString DecodeExecArgument(const QString& strValue) {
    // First pass: a backslash before n, t or r gives that control character, and before any other
    // character gives the character itself, so "\\\\" becomes "\\"; a lone trailing backslash is
    // kept.
    QString strUnescaped;
    for (int i = 0; i < strValue.size(); ++i) {
        if (strValue[i] == '\\' && i + 1 < strValue.size()) {
            const QChar c = strValue[++i];
            strUnescaped += c == 'n' ? QChar('\n') : c == 't' ? QChar('\t') : c == 'r' ? QChar('\r') : c;
        } else {
            strUnescaped += strValue[i];
        }
    }
    // An argument not quoted as a whole yields a marker that can never equal a path, so the
    // round-trip check fails.
    if (strUnescaped.size() < 2 || !strUnescaped.startsWith('"') || !strUnescaped.endsWith('"'))
        return "<unquoted>";
    QString strArg;
    // Second pass, between the quotes: a backslash takes the next character literally, '%' skips
    // the next one, and a bare '"', '`' or '$' is rejected; for example, "/opt/a\\\\b/x" becomes
    // /opt/a\\b/x after the first pass and /opt/a\b/x after this one.
    for (int i = 1; i < strUnescaped.size() - 1; ++i) {
        QChar c = strUnescaped[i];
        if (c == '\\')
            c = strUnescaped[++i];
        else if (c == '%')
            ++i; // "%%" is one '%'
        else if (c == '"' || c == '`' || c == '$')
            return "<unescaped reserved character>";
        strArg += c;
    }
    return strArg;
}
} // namespace

TEST(FileAssociationTest, ExecArgumentQuotingFollowsDesktopEntryRules) {
    const struct {
        QString strPath, strExpected;
    } kCases[] = {
        {"/usr/bin/noverascope", R"("/usr/bin/noverascope")"},
        {"/opt/My Apps/noverascope", R"("/opt/My Apps/noverascope")"},
        {R"(/opt/a"b/x)", R"("/opt/a\\"b/x")"},
        {"/opt/$HOME/x", R"("/opt/\\$HOME/x")"},
        {"/opt/`id`/x", R"("/opt/\\`id\\`/x")"},
        {R"(/opt/a\b/x)", R"("/opt/a\\\\b/x")"},
        {"/opt/100%/x", R"("/opt/100%%/x")"},
    };
    // Each path must give exactly the expected quoted text and must decode back to itself.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.strPath.toStdString());
        const QString strQuoted = DesktopExecArgument(c.strPath);
        EXPECT_EQ(strQuoted, c.strExpected);
        EXPECT_EQ(DecodeExecArgument(strQuoted), c.strPath);
    }
    // Control characters survive as string escapes.
    const QString strOdd = QStringLiteral("/tmp/a\tb\nc");
    // A desktop entry value is one line, so the newline must reach the file as an escape, never as
    // a raw character.
    EXPECT_FALSE(DesktopExecArgument(strOdd).contains('\n'));
    EXPECT_EQ(DecodeExecArgument(DesktopExecArgument(strOdd)), strOdd);
}

TEST(FileAssociationTest, WritesMimeTypeDesktopEntryAndIconUnderTheUsersDataFolder) {
    CTempHome home;
    // A path with a blank, which the Exec line must keep inside one quoted argument.
    const QString strProgram = QStringLiteral("/opt/Nova Scope/bin/noverascope");
    ASSERT_TRUE(RegisterFileType(QStringLiteral(".tka"), strProgram));

    const QString strDataHome = home.Path() + "/.local/share";
    EXPECT_EQ(MimePackagePath(), strDataHome + "/mime/packages/noverascope-tka.xml");
    EXPECT_EQ(DesktopEntryPath(), strDataHome + "/applications/noverascope.desktop");

    const QString strMime = ReadText(MimePackagePath());
    EXPECT_TRUE(strMime.contains(R"(<mime-type type="application/x-noverascope-tka">)"));
    EXPECT_TRUE(strMime.contains(R"(<glob pattern="*.tka"/>)"));

    const QString strEntry = ReadText(DesktopEntryPath());
    // The Exec line of the main entry and of the Print action both hold the quoted path, then %f,
    // with /p before it for printing.
    EXPECT_TRUE(strEntry.contains("\nExec=\"/opt/Nova Scope/bin/noverascope\" %f\n"))
        << strEntry.toStdString();
    EXPECT_TRUE(strEntry.contains(
        "\n[Desktop Action Print]\nName=Print\nExec=\"/opt/Nova Scope/bin/noverascope\" /p %f\n"))
        << strEntry.toStdString();
    EXPECT_TRUE(strEntry.contains("\nMimeType=application/x-noverascope-tka;\n"));
    EXPECT_TRUE(strEntry.contains("\nActions=Print;\n"));
    EXPECT_TRUE(strEntry.contains("\nIcon=noverascope\n"));
    EXPECT_TRUE(strEntry.startsWith("[Desktop Entry]\nType=Application\n"));
    EXPECT_TRUE(ReadText(DesktopIconPath()).startsWith("<svg"));

    // Written again at every start: a changed program path replaces the old one.
    ASSERT_TRUE(RegisterFileType(QStringLiteral(".tka"), QStringLiteral("/usr/bin/noverascope")));
    EXPECT_TRUE(ReadText(DesktopEntryPath()).contains("\nExec=\"/usr/bin/noverascope\" %f\n"));
    EXPECT_FALSE(ReadText(DesktopEntryPath()).contains("Nova Scope"));
}

TEST(FileAssociationTest, UnwritableDataFolderReportsFailure) {
    CTempHome home;
    // A file where the data folder's "applications" folder should be.
    CTestDir dir;
    // The data folder points to a test folder in which a plain file named "applications" blocks
    // the folder the desktop entry needs.
    qputenv("XDG_DATA_HOME", dir.Path().toUtf8());
    dir.Write("applications", "not a folder");
    EXPECT_FALSE(RegisterFileType(QStringLiteral(".tka"), QStringLiteral("/usr/bin/noverascope")));
    // The MIME package is written before the desktop entry, and it stays after the entry fails.
    EXPECT_TRUE(QFile::exists(dir.File("mime/packages/noverascope-tka.xml")));
}

TEST(FileAssociationTest, AFullDiskKeepsTheOldFilesAndReportsFailure) {
    CTempHome home;
    ASSERT_TRUE(RegisterFileType(QStringLiteral(".tka"), QStringLiteral("/usr/bin/noverascope")));
    const QByteArray oldEntry = ReadText(DesktopEntryPath()).toUtf8();
    const QByteArray oldMime = ReadText(MimePackagePath()).toUtf8();
    // The old package is over 100 bytes, so rewriting it cannot fit under the limit below.
    ASSERT_GT(oldMime.size(), 100);
    bool bOk = true;
    {
        // Room for 100 bytes: every file stays in its write buffer until the end.
        CFileSizeLimit limit(100);
        ASSERT_TRUE(limit.Active());
        bOk = RegisterFileType(QStringLiteral(".tka"), QStringLiteral("/opt/elsewhere/noverascope"));
    }
    EXPECT_FALSE(bOk);
    EXPECT_EQ(ReadText(DesktopEntryPath()).toUtf8(), oldEntry);
    EXPECT_EQ(ReadText(MimePackagePath()).toUtf8(), oldMime);
    // Each folder must hold only its final file, with no temporary or partial copy left behind;
    // hidden and system entries are listed so that dot-files count too.
    for (const QString& strPath : {DesktopEntryPath(), MimePackagePath()}) {
        const QFileInfo info(strPath);
        EXPECT_EQ(info.dir().entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{info.fileName()});
    }
}

namespace {
/// The desktop's view of the caches: the type of *.tka and the entries of the type.
QString GlobOfTka() {
    // globs2 lines take the form weight:type:glob, so section 1 of the line for "*.tka" is the
    // type the desktop gives those files.
    for (const QString& strLine :
         ReadText(JoinPath(QFileInfo(MimeCachePath()).absolutePath(), "globs2")).split('\n'))
        if (strLine.endsWith(":*.tka")) return strLine.section(':', 1, 1);
    return {};
}
QString EntriesOfType() {
    for (const QString& strLine : ReadText(DesktopCachePath()).split('\n'))
        if (strLine.startsWith(TKA_MIME_TYPE + "=")) return strLine.section('=', 1);
    return {};
}
} // namespace

TEST(FileAssociationTest, TheCachesAreRefreshedWhenAFileChangedOrACacheIsMissing) {
    CTempHome home;
    bool bChanged = false;
    // The first registration writes every file, so it must report a change.
    ASSERT_TRUE(RegisterFileType(QStringLiteral(".tka"), QStringLiteral("/usr/bin/noverascope"), &bChanged));
    EXPECT_TRUE(bChanged);
    const std::vector<CCacheRefresh> aRefresh = DesktopCacheRefreshes(bChanged);
    ASSERT_EQ(aRefresh.size(), 2u) << "update-mime-database and update-desktop-database (scripts/deps.sh)";
    {
        // Both tools are run and waited for, up to 60 s, before the caches are read.
        CDesktopCacheRefresher refresher(aRefresh);
        EXPECT_EQ(refresher.Started(), 2);
        ASSERT_TRUE(refresher.WaitForFinished(60000));
    }
    EXPECT_EQ(GlobOfTka(), TKA_MIME_TYPE);
    EXPECT_EQ(EntriesOfType(), "noverascope.desktop;");

    struct CCase {
        const char* szName;
        QString strProgram;
        bool bRemoveDesktopCache;
        bool bChanged;
        std::vector<QString> astrTools;
    };
    // The cases run in order on the same home, each on the state the one before left: unchanged
    // files give no tool, a removed desktop cache gives only its own tool, and a new program path
    // gives both.
    const CCase kCases[] = {
        {"unchanged", "/usr/bin/noverascope", false, false, {}},
        {"a cache missing", "/usr/bin/noverascope", true, false, {"update-desktop-database"}},
        {"another program path",
         "/opt/x/noverascope",
         false,
         true,
         {"update-mime-database", "update-desktop-database"}},
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.szName);
        if (c.bRemoveDesktopCache) QFile::remove(DesktopCachePath());
        ASSERT_TRUE(RegisterFileType(QStringLiteral(".tka"), c.strProgram, &bChanged));
        EXPECT_EQ(bChanged, c.bChanged);
        std::vector<QString> astrTools;
        // Only the tools' file names are compared, so the test does not depend on where they are
        // installed.
        for (const CCacheRefresh& r : DesktopCacheRefreshes(bChanged))
            astrTools.push_back(QFileInfo(r.strProgram).fileName());
        EXPECT_EQ(astrTools, c.astrTools);
        // Each case's refresh finishes before the next case changes the files.
        CDesktopCacheRefresher(DesktopCacheRefreshes(bChanged)).WaitForFinished(60000);
    }
}

TEST(FileAssociationTest, TheProgramsStartRefreshesTheCachesOnceAndTheyTakeEffect) {
    CTempHome home;
    // The install folder is switched to the staged one for the two starts and set back afterwards.
    const QString strOldInstall = g_strInstallDir;
    SetInstallDir(StagedInstallDir());
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    // Two starts in the same home: the first changes the files and runs both tools, the second
    // finds nothing to do.
    for (int nStart = 0; nStart < 2; ++nStart) {
        SCOPED_TRACE(nStart == 0 ? "first start" : "second start");
        CHostApp app;
        app.m_nStoreCapacity = 1024;
        app.m_strProgramPath = QStringLiteral("/usr/bin/noverascope");
        ASSERT_TRUE(app.InitInstance({}));
        if (nStart == 0) {
            ASSERT_NE(app.CacheRefresher(), nullptr);
            EXPECT_EQ(app.CacheRefresher()->Started(), 2);
            ASSERT_TRUE(app.CacheRefresher()->WaitForFinished(60000));
        } else {
            // Nothing changed and both caches are there: nothing runs.
            EXPECT_EQ(app.CacheRefresher(), nullptr);
        }
        EXPECT_EQ(GlobOfTka(), TKA_MIME_TYPE);
        EXPECT_EQ(EntriesOfType(), "noverascope.desktop;");
    }
    SetInstallDir(strOldInstall);
}
