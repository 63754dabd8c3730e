/*
 * Tests for the command-line helpers. ParseCommandLine turns arguments into a shell command, a
 * file name, unknown switches and error text. FileNameOfPath takes a path's last component, and
 * LocalPathOfUrl turns file URLs into local paths that keep their bytes. Each test runs a table of
 * inputs through one function and checks the fields of its result; the tests share no state.
 */
#include "app/CommandLine.h"

#include "platform/SystemPath.h"

#include <gtest/gtest.h>

namespace {
// One row of the argument table: the arguments, and the command, file name and unknown switches
// ParseCommandLine must return for them.
struct CCommandLineCase {
    QStringList astrArgs;
    CCommandLineInfo::EShellCommand eCommand;
    QString strFile;
    QStringList astrUnknown;
};
} // namespace

TEST(CommandLineTest, ArgumentsTable) {
    using C = CCommandLineInfo;
    // The print switch is matched with a slash or a dash, in either case, before or after the
    // path. Empty arguments are passed over when looking for the path.
    const CCommandLineCase kCases[] = {
        {{}, C::FileNew, "", {}},
        {{"/home/ann/run1.tka"}, C::FileOpen, "/home/ann/run1.tka", {}},
        {{"run1.tka"}, C::FileOpen, "run1.tka", {}},
        {{"/p", "/home/ann/run1.tka"}, C::FilePrint, "/home/ann/run1.tka", {}},
        {{"/P", "run1.tka"}, C::FilePrint, "run1.tka", {}},
        {{"-p", "run1.tka"}, C::FilePrint, "run1.tka", {}},
        {{"run1.tka", "/p"}, C::FilePrint, "run1.tka", {}},
        // "/p" alone has nothing to print.
        {{"/p"}, C::FileNew, "", {}},
        // Only the first path counts; unknown switches are collected, not fatal.
        {{"a.tka", "b.tka"}, C::FileOpen, "a.tka", {}},
        {{"--verbose", "a.tka", "-x"}, C::FileOpen, "a.tka", {"--verbose", "-x"}},
        {{"", "a b.tka"}, C::FileOpen, "a b.tka", {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.astrArgs.join(' ').toStdString());
        const CCommandLineInfo info = ParseCommandLine(c.astrArgs);
        EXPECT_EQ(info.eShellCommand, c.eCommand);
        EXPECT_EQ(info.strFileName, c.strFile);
        EXPECT_EQ(info.astrUnknownSwitches, c.astrUnknown);
    }
}

// Both "/" and "\\" count as separators, so a trailing separator or an empty path gives an empty
// name.
TEST(CommandLineTest, FileNameIsTextAfterLastSeparator) {
    const struct {
        QString strPath, strName;
    } kCases[] = {
        {"/home/ann/run1.tka", "run1.tka"},
        {"C:\\Data\\run1.tka", "run1.tka"},
        {"dir\\sub/run1.tka", "run1.tka"},
        {"run1.tka", "run1.tka"},
        {"/home/ann/", ""},
        {"", ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(FileNameOfPath(c.strPath), c.strName) << c.strPath.toStdString();
}

// An empty strError means no error. An empty name is an error only when no non-empty path is
// given, so {"/p", "", "run1.tka"} gives no error.
TEST(CommandLineTest, PrintWithoutAFileIsAnError) {
    const struct {
        QStringList astrArgs;
        QString strError;
    } kCases[] = {
        {{"/p"}, "/p: no file to print was named (noverascope /p FILE)."},
        {{"-P", "--x"}, "/p: no file to print was named (noverascope /p FILE)."},
        {{"/p", ""}, "/p: the name of the file to print is empty."},
        {{"", "/p"}, "/p: the name of the file to print is empty."},
        // Not an error: a file to print, or no print at all.
        {{"/p", "", "run1.tka"}, ""},
        {{""}, ""},
        {{}, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.astrArgs.join('|').toStdString());
        EXPECT_EQ(ParseCommandLine(c.astrArgs).strError, c.strError);
    }
}

TEST(CommandLineTest, ADroppedFileKeepsTheBytesOfItsName) {
    // A file manager sends a name that is not UTF-8 percent-encoded, byte by byte.
    const QUrl url(QStringLiteral("file:///home/ann/caf%E9-latin1.tka"));
    const QString strPath = LocalPathOfUrl(url);
    // "%E9" stands for the single byte 0xE9, which is not UTF-8 on its own; the path must give
    // back that byte unchanged.
    EXPECT_EQ(SystemBytesOfPath(strPath), QByteArray("/home/ann/caf\xe9-latin1.tka"));
    EXPECT_EQ(LocalPathOfUrl(QUrl(QStringLiteral("file:///home/ann/run%201.tka"))), "/home/ann/run 1.tka");
    EXPECT_EQ(LocalPathOfUrl(QUrl::fromLocalFile(QString::fromUtf8("/tmp/\xc3\xa9t\xc3\xa9.tka"))),
              QString::fromUtf8("/tmp/\xc3\xa9t\xc3\xa9.tka"));
    // A URL that is not a file URL has no local path.
    EXPECT_TRUE(LocalPathOfUrl(QUrl(QStringLiteral("https://example.org/a.tka"))).isEmpty());
}
