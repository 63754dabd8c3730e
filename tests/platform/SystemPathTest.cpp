// Paths by their bytes, files that must be files, and new files that never
// go through a link.
#include "platform/SystemPath.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

// Each case's bytes go through PathFromSystemBytes and then SystemBytesOfPath, and must come back
// unchanged even when they are not valid UTF-8. ReadablePath is only the form used in messages. In
// these cases each byte that does not belong to a valid sequence shows as one replacement
// character: two bytes give two characters, three give three. An empty byte string maps to an
// empty path.
TEST(SystemPath, BytesComeBackAsTheyWere) {
    const struct {
        QByteArray bytes;
        QString strReadable; // as a message shows it
    } kCases[] = {
        {"/home/ann/run1.tka", "/home/ann/run1.tka"},
        {"/home/ann/caf\xc3\xa9.tka", QString::fromUtf8("/home/ann/caf\xc3\xa9.tka")},
        {"caf\xe9-latin1.tka", QString::fromUtf8("caf\xef\xbf\xbd-latin1.tka")},     // Latin-1 é
        {"\xff\xfe", QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbd")},                 // never UTF-8
        {"a\xe2\x82", QString::fromUtf8("a\xef\xbf\xbd\xef\xbf\xbd")},               // cut sequence
        {"\xc0\xaf", QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbd")},                 // overlong '/'
        {"\xed\xa0\x80", QString::fromUtf8("\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd")}, // encoded surrogate
        {"\xf0\x9f\x93\x88 graph", QString::fromUtf8("\xf0\x9f\x93\x88 graph")},     // outside the BMP
        {"", ""},
    };
    for (const auto& c : kCases) {
        // The hex form identifies the case when the bytes themselves cannot be printed.
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        const QString strPath = PathFromSystemBytes(c.bytes);
        EXPECT_EQ(SystemBytesOfPath(strPath), c.bytes);
        EXPECT_EQ(ReadablePath(strPath), c.strReadable);
    }
    // An ordinary text goes out as UTF-8.
    EXPECT_EQ(SystemBytesOfPath(QString::fromUtf8("\xc3\xa9t\xc3\xa9")), QByteArray("\xc3\xa9t\xc3\xa9"));
}

// The file name holds a byte that is not valid UTF-8. The file is created with fopen on those raw
// bytes, the name goes in as a program argument, and it is opened again from the resulting
// QString. This only works if that string still carries the original bytes.
TEST(SystemPath, ACaptureNamedInLatin1OpensByItsBytes) {
    CTestDir dir;
    const QByteArray path = QFile::encodeName(dir.Path()) + "/caf\xe9-latin1.tka";
    {
        FILE* pFile = std::fopen(path.constData(), "wb");
        ASSERT_NE(pFile, nullptr);
        std::fputs("VKRBF4", pFile);
        std::fclose(pFile);
    }
    const char* const argv[] = {"noverascope", "/p", path.constData()};
    // Of three argv entries, two strings come back: the program name is dropped, leaving "/p" and
    // the path.
    const QStringList astrArgs = ArgumentsFromSystem(3, argv);
    ASSERT_EQ(astrArgs.size(), 2);
    QFile file;
    QString strWhy;
    ASSERT_TRUE(OpenRegularFile(file, astrArgs[1], strWhy)) << strWhy.toStdString();
    EXPECT_EQ(file.readAll(), QByteArray("VKRBF4"));
    // Qt cannot remove a name that is not UTF-8: the test does.
    ::unlink(path.constData());
}

// A regular file, and a symbolic link to one, both open. A named pipe, a folder, a device, a
// missing name and an empty name are refused, each with its own failure kind and exact reason
// text.
TEST(SystemPath, OnlyRegularFilesAreOpenedAndNothingBlocks) {
    CTestDir dir;
    const QString strFile = dir.Write("run.tka", "x");
    CFifoWatch fifo(dir.File("pipe.tka"));
    ASSERT_TRUE(fifo.Made());
    ASSERT_TRUE(QDir().mkpath(dir.File("folder.tka")));
    ASSERT_EQ(::symlink(QFile::encodeName(strFile).constData(),
                        QFile::encodeName(dir.File("link.tka")).constData()),
              0);
    const struct {
        QString strPath;
        bool bOpens;
        EOpenFailure eFailure;
        QString strWhy;
    } kCases[] = {
        {strFile, true, EOpenFailure::None, {}},
        {dir.File("link.tka"), true, EOpenFailure::None, {}}, // reading through a link is fine
        {dir.File("pipe.tka"), false, EOpenFailure::NotAFile, "it is a named pipe (FIFO), not a file"},
        {dir.File("folder.tka"), false, EOpenFailure::NotAFile, "it is a folder, not a file"},
        {"/dev/null", false, EOpenFailure::NotAFile, "it is a device, not a file"},
        {dir.File("none.tka"), false, EOpenFailure::Missing, "there is no such file"},
        {"", false, EOpenFailure::Missing, "the file name is empty"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.strPath.toStdString());
        QFile file;
        QString strWhy;
        // The out value starts at None, so for the cases that open, the check passes whether the
        // call writes None or leaves it alone.
        EOpenFailure eFailure = EOpenFailure::None;
        EXPECT_EQ(OpenRegularFile(file, c.strPath, strWhy, &eFailure), c.bOpens);
        EXPECT_EQ(eFailure, c.eFailure);
        EXPECT_EQ(strWhy, c.strWhy);
        // A refused open must also leave the QFile closed.
        EXPECT_EQ(file.isOpen(), c.bOpens);
    }
    // The watch is asked only after every case has run. No case may have opened the pipe in a way
    // it counts as waiting.
    EXPECT_FALSE(fifo.SomeoneWaited());
}

// IsFreeForWriting rejects a symbolic link and a folder, but accepts an existing regular file and
// a name not yet taken. CSafeNewFile opens even for a link's name, but Commit then refuses with a
// reason, leaving the link and its target untouched. Onto an ordinary file, Commit replaces the
// whole content.
TEST(SystemPath, ANewFileNeverGoesThroughALink) {
    CTestDir dir;
    CTestDir outside;
    const QString strTarget = outside.Write("notes.txt", "the user's own notes");
    const QString strLink = dir.File("page.pdf");
    ASSERT_EQ(::symlink(QFile::encodeName(strTarget).constData(), QFile::encodeName(strLink).constData()), 0);
    const QString strOwn = dir.Write("own.pdf", "old page");

    EXPECT_FALSE(IsFreeForWriting(strLink));
    EXPECT_TRUE(IsFreeForWriting(strOwn));
    EXPECT_TRUE(IsFreeForWriting(dir.File("new.pdf")));
    EXPECT_FALSE(IsFreeForWriting(dir.Path())); // a folder

    // Onto the link: refused, the link and its target stay as they were.
    {
        CSafeNewFile file;
        QString strWhy;
        ASSERT_TRUE(file.Open(strLink, strWhy)) << strWhy.toStdString();
        file.File().write("new page");
        EXPECT_FALSE(file.Commit(strLink, strWhy));
        EXPECT_FALSE(strWhy.isEmpty());
    }
    QFile target(strTarget);
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("the user's own notes"));
    EXPECT_TRUE(QFileInfo(strLink).isSymLink());
    // Onto the user's own file: replaced whole; nothing else is left behind.
    {
        CSafeNewFile file;
        QString strWhy;
        ASSERT_TRUE(file.Open(strOwn, strWhy));
        file.File().write("new page");
        EXPECT_TRUE(file.Commit(strOwn, strWhy)) << strWhy.toStdString();
    }
    QFile own(strOwn);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), QByteArray("new page"));
    // The listing includes hidden and system entries, so a leftover temporary file would show.
    // new.pdf is absent, so asking IsFreeForWriting about it did not create it.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
              (QStringList{"own.pdf", "page.pdf"}));
}

// WriteFailureText takes an errno. A nonzero value yields the system's text for that errno, while
// 0 yields a fixed sentence about a short write. The file is open but has had no failure of its
// own.
TEST(SystemPath, AShortWriteSaysWhy) {
    CTestDir dir;
    QFile file(dir.File("x.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Qt's own "Unknown error" gives way to the errno of the failing call.
    EXPECT_EQ(WriteFailureText(file, ENOSPC), QStringLiteral("No space left on device"));
    EXPECT_EQ(WriteFailureText(file, EFBIG), QStringLiteral("File too large"));
    EXPECT_EQ(WriteFailureText(file, 0), QStringLiteral("not every byte could be written"));
}
