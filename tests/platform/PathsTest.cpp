/*
 * Checks the path helpers against a set install folder and a temporary home. Install paths join
 * the folder with a name whose leading slashes or backslashes are dropped and whose inner
 * backslashes become slashes. Temporary paths land in a folder only the user can enter, even when
 * the system temporary folder is unusable. PrepareDataFolder makes the data folder under the
 * home's Documents and copies the install folder's sample only when no copy is there.
 */
#include "platform/Paths.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(Paths, InstallPathsJoinToOneCleanPath) {
    SetInstallDir("/opt/nv/share");
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"\\Version.txt", "/opt/nv/share/Version.txt"},
        {"Version.txt", "/opt/nv/share/Version.txt"},
        {"\\uvf54\\uvf.txt", "/opt/nv/share/uvf54/uvf.txt"},
        {"/uvf54/sensors.txt", "/opt/nv/share/uvf54/sensors.txt"},
        {"\\\\TKA_help.html", "/opt/nv/share/TKA_help.html"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeInstallPath(c.name), c.expected) << c.name;
        // The narrow-string variant must agree on every case.
        EXPECT_EQ(MakeInstallPathA(c.name), c.expected) << c.name;
    }
    SetInstallDir("/opt/nv/share/");
    // A trailing slash on the set folder is dropped, so a join never yields a double slash.
    EXPECT_EQ(g_strInstallDir, "/opt/nv/share");
}

TEST(Paths, TempFolderIsPrivate) {
    const QString strTemp = MakeTempPath("\\sound.wav");
    EXPECT_TRUE(strTemp.endsWith("/sound.wav"));
    const QString strDir = QFileInfo(strTemp).absolutePath();
    EXPECT_NE(QDir::cleanPath(strDir), QDir::cleanPath(QDir::tempPath())) << "not the shared /tmp itself";
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(strDir).constData(), &st), 0);
    // No group or other permission bits are allowed: 0700 passes, 0755 fails.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_EQ(st.st_uid, ::getuid());
    // Given the name without a leading backslash, the narrow variant resolves to the same file.
    EXPECT_EQ(MakeTempPathA("sound.wav"), strTemp.toStdString());
}

TEST(Paths, TempFolderThatCannotBeMadeFallsBackToAPrivateOneNotTheSharedFolder) {
    CTempHome home;
    CTestDir dir;
    dir.Write("plain-file", "x");
    // A temporary folder below a plain file: nothing can be made inside it.
    const QByteArray oldTmp = qgetenv("TMPDIR");
    const bool bHadTmp = qEnvironmentVariableIsSet("TMPDIR");
    // TMPDIR names a regular file, so no folder can be made below what QDir::tempPath returns.
    qputenv("TMPDIR", QFile::encodeName(dir.Path() + "/plain-file"));
    // This is read while TMPDIR is still redirected, so it names the same folder MakeTempPath saw.
    const QString strShared = QDir::cleanPath(QDir::tempPath());
    const QString strDir = QFileInfo(MakeTempPath("sound.wav")).absolutePath();
    // TMPDIR is restored before the ASSERT below, which returns early on failure and would
    // otherwise leave it redirected for later tests.
    if (bHadTmp)
        qputenv("TMPDIR", oldTmp);
    else
        qunsetenv("TMPDIR");
    EXPECT_NE(QDir::cleanPath(strDir), strShared) << "not the shared temporary folder itself";
    // The fallback folder lies under the temporary home.
    EXPECT_TRUE(strDir.startsWith(home.Path() + "/")) << strDir.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(strDir).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0077, 0u);
}

TEST(Paths, FirstStartCreatesDataFolderAndCopiesTheSampleFile) {
    CTempHome home;
    CTestDir install;
    install.Write("Data/filename.tka", "sample");
    SetInstallDir(install.Path());

    const QString strData = PrepareDataFolder();
    EXPECT_EQ(strData, home.Path() + "/Documents/Kelvra/Noverascope_v50/Data");
    QFile f(strData + "/filename.tka");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "sample");
    f.close();

    // Later starts only find it; the user's copy is kept.
    QFile::remove(strData + "/filename.tka");
    CTestDir().Write("x", "");
    {
        QFile g(strData + "/filename.tka");
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write("mine");
    }
    // A later call finds the same folder and leaves the user's "mine" in place of the sample.
    EXPECT_EQ(PrepareDataFolder(), strData);
    QFile h(strData + "/filename.tka");
    ASSERT_TRUE(h.open(QIODevice::ReadOnly));
    EXPECT_EQ(h.readAll(), "mine");
}

TEST(Paths, DataFolderWithoutSampleFileInInstallFolder) {
    CTempHome home;
    CTestDir install;
    SetInstallDir(install.Path());
    const QString strData = PrepareDataFolder();
    EXPECT_TRUE(QFileInfo(strData).isDir());
    // Without a sample in the install folder, the data folder is still made.
    EXPECT_FALSE(QFileInfo::exists(strData + "/filename.tka"));
}
