/*
 * Checks the version file two ways. ReadVersionLines fills three strings from it, and the About
 * dialog shows those strings in its three line fields. The install folder is redirected with
 * CScopedInstallDir, and messages go to a scoped recording notifier. That way a missing file can
 * be checked as a message while the dialog still opens.
 */
#include "app/AboutDlg.h"

#include "TestSupport.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

namespace {
// Longer than 49 characters, to check the cut.
const QString kLong = QStringLiteral("Version 5.0.1 of the program for the classroom and laboratory");
} // namespace

// Each case writes Version.txt anew, as UTF-16 or as UTF-8 bytes. It reads into an array prefilled
// with "x", "y", "z", so missing lines must come back empty rather than keep the old text. Both CR
// LF and LF end lines, lines past the third are ignored, and non-Latin text survives.
TEST(AboutDlgTest, ReadsUpToThreeLinesCutTo49Characters) {
    const struct {
        const char* szName;
        QString strText;
        bool bUtf16;
        std::array<QString, 3> astrExpected;
    } kCases[] = {
        {"three lines",
         "Version 5.0\r\nTable 54\r\n2026-12-01\r\n",
         true,
         {"Version 5.0", "Table 54", "2026-12-01"}},
        {"long line cut", kLong + "\r\nTable 54\r\nDate\r\n", true, {kLong.left(49), "Table 54", "Date"}},
        {"one line", "Version 5.0", true, {"Version 5.0", "", ""}},
        {"more lines", "a\nb\nc\nd\n", true, {"a", "b", "c"}},
        {"non-latin",
         QString::fromUtf16(u"Versión 5 – Ω\r\n"),
         true,
         {QString::fromUtf16(u"Versión 5 – Ω"), "", ""}},
        {"empty file", "", true, {"", "", ""}},
        {"utf-8 file", "Version 5.0\nTable 54\n", false, {"Version 5.0", "Table 54", ""}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        CTestDir dir;
        const QString strPath = c.bUtf16 ? dir.WriteUtf16("Version.txt", c.strText)
                                         : dir.Write("Version.txt", c.strText.toUtf8());
        std::array<QString, 3> astrLines{"x", "y", "z"};
        ASSERT_TRUE(ReadVersionLines(strPath, astrLines));
        EXPECT_EQ(astrLines, c.astrExpected);
    }
}

TEST(AboutDlgTest, DialogShowsTheLinesOfTheInstallFoldersVersionFile) {
    CTestDir dir;
    dir.WriteUtf16("Version.txt", kLong + "\r\nTable 54\r\n");
    CScopedInstallDir install(dir.Path());
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);

    CAboutDlg dlg;
    dlg.show();
    EXPECT_EQ(dlg.LineText(CAboutDlg::IDC_VERSION), kLong.left(49));
    EXPECT_EQ(dlg.LineText(CAboutDlg::IDC_TABLE_VERSION), "Table 54");
    // The file has only two lines, so the date field stays empty.
    EXPECT_EQ(dlg.LineText(CAboutDlg::IDC_DATE), "");
    EXPECT_TRUE(notifier.Texts().empty());
    EXPECT_TRUE(dlg.windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST(AboutDlgTest, MissingVersionFileIsReportedAndTheDialogStillOpens) {
    CTestDir dir;
    CScopedInstallDir install(dir.Path());
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);

    CAboutDlg dlg;
    dlg.show();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(notifier.Texts().size(), 1u);
    // The one message is the only effect. The dialog shows with all three fields empty.
    EXPECT_EQ(notifier.Texts()[0], "Can not open Version.txt");
    for (int nId : {CAboutDlg::IDC_VERSION, CAboutDlg::IDC_TABLE_VERSION, CAboutDlg::IDC_DATE})
        EXPECT_EQ(dlg.LineText(nId), "");
}

TEST(AboutDlgTest, ShippedVersionFileHasThreeLines) {
    std::array<QString, 3> astrLines;
    // Reads the version file staged with the install rather than a test file, and all three of its
    // lines must be present.
    ASSERT_TRUE(ReadVersionLines(StagedInstallDir() + "/Version.txt", astrLines));
    for (const QString& s : astrLines)
        EXPECT_FALSE(s.isEmpty());
}
