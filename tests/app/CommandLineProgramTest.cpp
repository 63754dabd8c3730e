// The program itself, run from the command line as a script or the desktop's
// Print action runs it: "/p" with a named pipe, with nothing, with an empty
// name, with a name that is not UTF-8, and beside a planted link. Each run
// must end, with its status and its words on standard error.
#include "TestSupport.h"
#include "CaptureFileSupport.h"
#include "PrintedPageSupport.h"
#include "files/CaptureFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <unistd.h>

#ifdef NOVERASCOPE_PROGRAM

namespace {

struct CRun {
    bool bEnded = false;
    int nExit = -1;
    QByteArray out;
    QByteArray err;
};

/// Runs the program with arguments given as bytes, the way a shell passes
/// them (through bash, so that names that are not UTF-8 reach it unchanged).
CRun RunProgram(const std::vector<QByteArray>& args, int nTimeoutMs = 20000) {
    // Each argument goes to the shell hex-encoded and is turned back into
    // its bytes there with printf.
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CUPS_SERVER"), QStringLiteral("/nonexistent/cups.sock"));
    for (std::size_t i = 0; i < args.size(); ++i)
        env.insert(QStringLiteral("NV_ARG%1").arg(i + 1), QString::fromLatin1(args[i].toHex()));
    process.setProcessEnvironment(env);
    QByteArray decode;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const QByteArray n = QByteArray::number(static_cast<int>(i + 1));
        decode += "a" + n + "=$(printf \"$(echo \"$NV_ARG" + n + "\" | sed 's/../\\\\x&/g')\"; echo .); a" +
                  n + "=${a" + n + "%.}; ";
    }
    QByteArray exec = "exec \"$0\"";
    for (std::size_t i = 0; i < args.size(); ++i)
        exec += " \"$a" + QByteArray::number(static_cast<int>(i + 1)) + "\"";
    process.start(QStringLiteral("/bin/bash"), {QStringLiteral("-c"), QString::fromLatin1(decode + exec),
                                                QStringLiteral(NOVERASCOPE_PROGRAM)});
    CRun run;
    if (!process.waitForStarted(10000)) return run;
    run.bEnded = process.waitForFinished(nTimeoutMs);
    if (!run.bEnded) {
        process.kill();
        process.waitForFinished(5000);
    }
    run.nExit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray GoodCapture() {
    return CaptureFileBytes(OneChannelCapture(1, 3, 10, 60, {2000, 2010, 2020}));
}

bool WriteBytesPath(const QByteArray& path, const QByteArray& data) {
    FILE* pFile = std::fopen(path.constData(), "wb");
    if (!pFile) return false;
    const bool bOk = std::fwrite(data.constData(), 1, static_cast<size_t>(data.size()), pFile) ==
                     static_cast<size_t>(data.size());
    return std::fclose(pFile) == 0 && bOk;
}

QByteArray ReadBytesPath(const QByteArray& path) {
    QByteArray data;
    FILE* pFile = std::fopen(path.constData(), "rb");
    if (!pFile) return "<missing>";
    char buf[4096];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pFile)) > 0)
        data.append(buf, static_cast<qsizetype>(n));
    std::fclose(pFile);
    return data;
}

struct CProgramRuns : ::testing::Test {
    CTempHome m_home;
    CTestDir m_dir;
    QByteArray Dir() const { return QFile::encodeName(m_dir.Path()); }
};

} // namespace

TEST_F(CProgramRuns, PrintingSomethingThatIsNotAFileEndsWithStatus2) {
    CFifoWatch fifo(m_dir.File("pipe.tka"));
    ASSERT_TRUE(fifo.Made());
    ASSERT_TRUE(QDir().mkpath(m_dir.File("folder.tka")));
    const struct {
        const char* pszName;
        std::vector<QByteArray> args;
        QByteArray err; // on standard error
    } kCases[] = {
        {"a named pipe", {"/p", Dir() + "/pipe.tka"}, "it is a named pipe (FIFO), not a file"},
        {"a folder", {"/p", Dir() + "/folder.tka"}, "it is a folder, not a file"},
        {"no file", {"/p"}, "/p: no file to print was named"},
        {"an empty name", {"/p", ""}, "/p: the name of the file to print is empty."},
        {"an empty name first", {"", "/p"}, "/p: the name of the file to print is empty."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        const CRun run = RunProgram(c.args);
        ASSERT_TRUE(run.bEnded) << "still running after 20 s";
        EXPECT_EQ(run.nExit, 2) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_FALSE(fifo.SomeoneWaited());
}

TEST_F(CProgramRuns, ACaptureNamedInLatin1IsPrintedBesideItself) {
    const QByteArray strFile = Dir() + "/caf\xe9-latin1.tka";
    ASSERT_TRUE(WriteBytesPath(strFile, GoodCapture()));
    const CRun run = RunProgram({"/p", strFile});
    ASSERT_TRUE(run.bEnded);
    EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
    // The path printed is the PDF's own bytes, which a script can open.
    const QByteArray strPdf = Dir() + "/caf\xe9-latin1.pdf";
    EXPECT_EQ(run.out, strPdf + "\n");
    EXPECT_TRUE(ReadBytesPath(strPdf).startsWith("%PDF-"));
    // Qt cannot remove names that are not UTF-8: the test does.
    ::unlink(strPdf.constData());
    ::unlink(strFile.constData());
}

TEST_F(CProgramRuns, AnUnreadableLatin1NameIsNamedReadably) {
    // A missing file with a Latin-1 name: the message shows it with U+FFFD, not as mojibake bytes.
    const CRun run = RunProgram({"/p", Dir() + "/caf\xe9-gone.tka"});
    ASSERT_TRUE(run.bEnded);
    EXPECT_EQ(run.nExit, 2);
    EXPECT_TRUE(
        run.err.contains(Dir() + "/caf\xef\xbf\xbd-gone.tka was not printed: it could not be opened."))
        << run.err.toStdString();
}

TEST_F(CProgramRuns, APdfIsNeverWrittenThroughAPlantedLink) {
    CTestDir outside;
    const QByteArray precious = "someone else's file, which must stay as it is\n";
    const QByteArray strTarget = QFile::encodeName(outside.Write("precious.txt", precious));
    const QByteArray strCapture = Dir() + "/x.tka";
    ASSERT_TRUE(WriteBytesPath(strCapture, GoodCapture()));
    ASSERT_EQ(::symlink(strTarget.constData(), (Dir() + "/x.pdf").constData()), 0);
    // x-1.pdf is taken as well (a link to a folder); x-2.pdf is the next free name.
    ASSERT_EQ(::symlink(outside.Path().toUtf8().constData(), (Dir() + "/x-1.pdf").constData()), 0);

    const CRun run = RunProgram({"/p", strCapture});
    ASSERT_TRUE(run.bEnded);
    EXPECT_EQ(run.nExit, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, Dir() + "/x-2.pdf\n");
    EXPECT_TRUE(ReadBytesPath(Dir() + "/x-2.pdf").startsWith("%PDF-"));
    // The link's target, byte for byte, and the links themselves.
    EXPECT_EQ(ReadBytesPath(strTarget), precious);
    EXPECT_TRUE(QFileInfo(m_dir.File("x.pdf")).isSymLink());
    EXPECT_TRUE(QFileInfo(m_dir.File("x-1.pdf")).isSymLink());
    EXPECT_EQ(QDir(outside.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"precious.txt"});

    // A second print goes to the same free name again: it is the user's own PDF now.
    const CRun again = RunProgram({"/p", strCapture});
    EXPECT_EQ(again.nExit, 0);
    EXPECT_EQ(again.out, Dir() + "/x-2.pdf\n");
    EXPECT_EQ(ReadBytesPath(strTarget), precious);
}

// A capture printed from the command line: on the page, each trace sits
// where the page's own Y axis says its samples are.
TEST_F(CProgramRuns, APrintedTraceSitsWhereItsPrintedAxisSays) {
    const QByteArray strFile = QFile::encodeName(m_dir.Write("ramps.tka", CaptureFileBytes(TwoVoltageRamps())));
    const CRun run = RunProgram({"/p", strFile}, 60000);
    ASSERT_TRUE(run.bEnded);
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    const QString strPdf = QFile::decodeName(run.out.trimmed());
    ASSERT_TRUE(QFileInfo(strPdf).isFile()) << run.out.toStdString();
    PrintedPage::ExpectTheRampsOnTheirPrintedAxis(strPdf);
}

#endif
