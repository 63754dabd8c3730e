/*
 * Tests the graph colour settings. They are written as one text line of seven fields: four channel
 * colours, the grid colour, the line width and the background colour. Colours carry a trailing l
 * and the width is a bare number. The tests cover the default line, round trips through a file and
 * through the data folder, and a parser that stops at the first bad field. They also cover how
 * failed writes are reported, and copying to and from a struct with the same members. Folder tests
 * run under CTempHome and record messages with a CRecordingNotifier installed through
 * CScopedNotifier.
 */
#include "graph/GraphColorSet.h"
#include "TestSupport.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

TEST(GraphColorSet, DefaultSetIsWrittenAsTheFileLine) {
    EXPECT_EQ(FormatColorSetting(CGraphColorSet{}),
              QStringLiteral("46080l 180l 11796480l 11842560l 16768220l 1 16777215l"));
}

TEST(GraphColorSet, FileRoundTrip) {
    CTestDir dir;
    CGraphColorSet set;
    // The channel colours include 0 and 0xFFFFFF, so both ends of the 24-bit range round-trip.
    set.m_clrChannel = {0x010203, 0xFFFFFF, 0, 0x808080};
    set.m_clrGrid = 0x00FF00;
    set.m_nLineWidth = 4;
    set.m_clrBackground = 0x101010;
    const QString strPath = dir.File("colorsetting.txt");
    ASSERT_TRUE(WriteColorSetting(strPath, set));
    QFile f(strPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file holds the single line with no line break.
    EXPECT_FALSE(f.readAll().contains('\n'));
    CGraphColorSet back;
    ASSERT_TRUE(ReadColorSetting(strPath, back));
    EXPECT_EQ(back, set);
    CGraphColorSet untouched;
    // A missing file returns false and leaves the target exactly as it was.
    EXPECT_FALSE(ReadColorSetting(dir.File("missing.txt"), untouched));
    EXPECT_EQ(untouched, CGraphColorSet{});
}

TEST(GraphColorSet, ParseTakesFieldsUntilOneFails) {
    struct Case {
        const char* line;
        int fields;
        CGraphColorSet expect;
    };
    const CGraphColorSet def;
    // with copies the defaults and changes only the fields a case names, so every other field must
    // come out at its default value.
    auto with = [&](auto fn) {
        CGraphColorSet s = def;
        fn(s);
        return s;
    };
    // ParseColorSetting returns how many fields it read, in order. Fields after the first bad one
    // keep their defaults. The width is clamped to 1..5: 99 becomes 5, and both -7 and 0 become 1.
    // A width too large to fit stops the reading at 5 fields, so the width keeps its default.
    const Case cases[] = {
        {"1l 2l 3l 4l 5l 3 6l", 7, with([](CGraphColorSet& s) {
             s.m_clrChannel = {1, 2, 3, 4};
             s.m_clrGrid = 5;
             s.m_nLineWidth = 3;
             s.m_clrBackground = 6;
         })},
        // Without the letters only the first colour is read.
        {"1 2 3 4 5 3 6", 1, with([](CGraphColorSet& s) { s.m_clrChannel[0] = 1; })},
        // The line width is bounded to 1 .. 5.
        {"1l 2l 3l 4l 5l 99 6l", 7, with([](CGraphColorSet& s) {
             s.m_clrChannel = {1, 2, 3, 4};
             s.m_clrGrid = 5;
             s.m_nLineWidth = 5;
             s.m_clrBackground = 6;
         })},
        {"1l 2l 3l 4l 5l -7 6l", 7, with([](CGraphColorSet& s) {
             s.m_clrChannel = {1, 2, 3, 4};
             s.m_clrGrid = 5;
             s.m_nLineWidth = 1;
             s.m_clrBackground = 6;
         })},
        {"1l 2l 3l 4l 5l 0", 6, with([](CGraphColorSet& s) {
             s.m_clrChannel = {1, 2, 3, 4};
             s.m_clrGrid = 5;
             s.m_nLineWidth = 1;
         })},
        // Signs and numbers that do not fit stop the reading.
        {"-5l 2l", 0, def},
        {"7l 99999999999l", 1, with([](CGraphColorSet& s) { s.m_clrChannel[0] = 7; })},
        {"1l 2l 3l 4l 5l 9999999999 6l", 5, with([](CGraphColorSet& s) {
             s.m_clrChannel = {1, 2, 3, 4};
             s.m_clrGrid = 5;
         })},
        {"", 0, def},
        {"garbage", 0, def},
        // The top byte of a colour is not part of it.
        {"4294967295l", 1, with([](CGraphColorSet& s) { s.m_clrChannel[0] = 0xFFFFFF; })},
    };
    for (const Case& c : cases) {
        CGraphColorSet set;
        EXPECT_EQ(ParseColorSetting(QString::fromLatin1(c.line), set), c.fields) << c.line;
        EXPECT_EQ(set, c.expect) << c.line;
    }
}

TEST(GraphColorSet, LoadAndSaveInTheDataFolder) {
    CTempHome home;
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    CGraphColorSet set;
    QString strFolder;
    // With no file present, LoadColorSettings leaves the defaults and reports the data folder in
    // strFolder.
    LoadColorSettings(set, strFolder);
    EXPECT_EQ(strFolder, DataFolderPath());
    EXPECT_EQ(set, CGraphColorSet{});

    set.m_nLineWidth = 2;
    set.m_clrGrid = 0x112233;
    ASSERT_TRUE(SaveColorSettings(set, strFolder));
    CGraphColorSet back;
    LoadColorSettings(back, strFolder);
    EXPECT_EQ(back, set);
    // A successful load and save produce no message.
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST(GraphColorSet, FailedWriteIsReported) {
    CTempHome home;
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    // A folder where the file should be: it cannot be written.
    const QString strPath = DataFolderPath() + "/colorsetting.txt";
    // A directory created at the file's own path makes the write fail, and the message carries the
    // system's reason.
    ASSERT_TRUE(QDir().mkpath(strPath));
    QString strFolder;
    EXPECT_FALSE(SaveColorSettings(CGraphColorSet{}, strFolder));
    ASSERT_EQ(notifier.Texts().size(), 1u);
    // The message says why.
    EXPECT_EQ(notifier.Texts()[0],
              QStringLiteral("Cannot save the colour settings to %1.\nFilename refers to a directory").arg(strPath));
    // WriteColorSetting returns false when the folders above the file are missing.
    EXPECT_FALSE(
        WriteColorSetting(QDir::tempPath() + "/no-such-folder-here/x/colorsetting.txt", CGraphColorSet{}));
}

TEST(GraphColorSet, AFullDiskKeepsTheOldSettingsAndSaysSo) {
    CTempHome home;
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    CGraphColorSet set;
    set.m_nLineWidth = 3;
    QString strFolder;
    ASSERT_TRUE(SaveColorSettings(set, strFolder));
    const QString strPath = strFolder + "/colorsetting.txt";
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray old = file.readAll();
    file.close();
    // The old line is longer than 20 bytes, so a 16-byte limit cannot hold the new one.
    ASSERT_GT(old.size(), 20);

    // Room for 16 bytes only: the whole line stays in the write buffer until the end.
    set.m_nLineWidth = 1;
    set.m_clrGrid = 0x445566;
    bool bSaved = true;
    {
        CFileSizeLimit limit(16);
        // Active confirms that the size limit actually took effect; without it the save might
        // succeed and the test would prove nothing.
        ASSERT_TRUE(limit.Active());
        bSaved = SaveColorSettings(set, strFolder);
    }
    EXPECT_FALSE(bSaved);
    ASSERT_EQ(notifier.Texts().size(), 1u);
    // The path in the message uses native separators.
    EXPECT_EQ(notifier.Texts()[0], QStringLiteral("Cannot save the colour settings to %1.\nFile too large")
                                       .arg(QDir::toNativeSeparators(strPath)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), old);
    // The old file stays byte for byte, and no other colorsetting file, hidden or not, is left in
    // the folder.
    const QStringList astrLeft = QDir(strFolder).entryList({"colorsetting*", ".colorsetting*"},
                                                           QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(astrLeft, QStringList{"colorsetting.txt"});
}

namespace {
// CHolder repeats the colour set's member names and types, so PutColorSet and GetColorSet can copy
// through it.
struct CHolder {
    std::array<COLORREF, CHANNEL_COUNT> m_clrChannel{};
    COLORREF m_clrGrid = 0;
    int m_nLineWidth = 0;
    COLORREF m_clrBackground = 0;
};
} // namespace

TEST(GraphColorSet, CopiedToAndFromAStateWithTheSameMembers) {
    CHolder holder;
    CGraphColorSet set;
    set.m_nLineWidth = 4;
    PutColorSet(holder, set);
    // The default second channel colour is 0x0000B4, which is 180, the second field of the default
    // line.
    EXPECT_EQ(holder.m_clrChannel[1], 0x0000B4u);
    EXPECT_EQ(GetColorSet(holder), set);
}
