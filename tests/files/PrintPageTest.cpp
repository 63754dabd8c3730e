// The rules of the printed page: the graph's scale, the date line in any
// locale, the legend bands, the black-and-white pens and where a print from
// the command line writes its PDF.
#include "files/PrintPage.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QPainter>

#include <gtest/gtest.h>

TEST(PrintPage, GraphScale) {
    const struct {
        const char* szName;
        int W, H, w, h;
        double dExpected;
    } kCases[] = {
        // A 600-dpi A4 page and a 1500 x 900 client: min(trunc(3.9), trunc(2.98)) = 2.
        {"A4 at 600 dpi", 4960, 7015, 1500, 900, 2.0},
        {"small client", 4960, 7015, 800, 600, 5.0},
        {"height decides", 4960, 7015, 1000, 1400, 2.0},
        // Wider than 0.9 W: the real factor that fits, not 0.
        {"too wide", 4960, 7015, 6000, 900, 0.9 * 4960 / 6000},
        {"too high", 4960, 7015, 1500, 8000, 0.5 * 7015 / 8000},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        const double s = PrintPage::GraphScale(c.W, c.H, c.w, c.h);
        EXPECT_DOUBLE_EQ(s, c.dExpected);
        EXPECT_GT(s, 0.0);
        // The graph always fits: at most 0.9 W wide and half the page high.
        EXPECT_LE(s * c.w, 0.9 * c.W + 1e-9);
        EXPECT_LE(s * c.h, 0.5 * c.H + 1e-9);
    }
}

TEST(PrintPage, DateTextIsEnglishInAnyLocale) {
    const struct {
        QDateTime when;
        const char* szExpected;
    } kCases[] = {
        {QDateTime(QDate(2024, 3, 7), QTime(9, 5)), "Thursday, March 7, 2024\n9:05 AM"},
        {QDateTime(QDate(2024, 3, 7), QTime(0, 0)), "Thursday, March 7, 2024\n12:00 AM"},
        {QDateTime(QDate(2024, 3, 7), QTime(12, 0)), "Thursday, March 7, 2024\n12:00 PM"},
        {QDateTime(QDate(2025, 12, 28), QTime(23, 59)), "Sunday, December 28, 2025\n11:59 PM"},
        {QDateTime(QDate(2023, 1, 2), QTime(13, 10)), "Monday, January 2, 2023\n1:10 PM"},
    };
    const QLocale old;
    for (const QLocale& locale :
         {QLocale(QLocale::English), QLocale(QLocale::German), QLocale(QLocale::Vietnamese)}) {
        QLocale::setDefault(locale);
        for (const auto& c : kCases) {
            SCOPED_TRACE(c.szExpected);
            EXPECT_EQ(PrintPage::DateText(c.when), QString::fromLatin1(c.szExpected));
        }
    }
    QLocale::setDefault(old);
}

TEST(PrintPage, LegendBandsOfAnA4Page) {
    // H = 7015: H/8 = 876, 5H/32 = 1096, 6H/32 = 1315, 7H/32 = 1534, H/4 = 1753.
    const int anEdges[] = {876, 1096, 1315, 1534, 1753};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        SCOPED_TRACE(ch);
        const PrintPage::CBand band = PrintPage::LegendBand(ch, 7015);
        EXPECT_EQ(band.nTop, anEdges[ch]);
        EXPECT_EQ(band.nBottom, anEdges[ch + 1]);
    }
}

TEST(PrintPage, BlackAndWhitePens) {
    const struct {
        int ch;
        double s;
        COLORREF cr;
        int nWidth;
        int nTraceFactor;
    } kCases[] = {
        {0, 2.0, 0x000000, 8, 4},  {1, 2.0, 0xC0C0C0, 8, 4}, {2, 2.0, 0x808080, 8, 4},
        {3, 2.0, 0x000000, 2, 1},  {3, 0.4, 0x000000, 1, 1}, // never thinner than a pixel
        {1, 3.0, 0xC0C0C0, 12, 4},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << "CH " << c.ch + 1 << " s " << c.s);
        const PrintPage::CPrintPen pen = PrintPage::BlackWhiteLegendPen(c.ch, c.s);
        EXPECT_EQ(pen.cr, c.cr);
        EXPECT_EQ(pen.nWidth, c.nWidth);
        const PrintPage::CBlackWhiteTrace trace = PrintPage::BlackWhiteTrace(c.ch);
        EXPECT_EQ(trace.cr, c.cr);
        EXPECT_EQ(trace.nWidthFactor, c.nTraceFactor);
    }
    EXPECT_EQ(PrintPage::GridColor(false), 0xFFFF00u);
    EXPECT_EQ(PrintPage::GridColor(true), 0x787800u);
}

TEST(PrintPage, PdfBesideTheCaptureOrInTheDataFolder) {
    CTestDir dir;
    CTestDir data;
    const QString strFile = dir.Write("run 1.tka", "x");
    EXPECT_EQ(PrintPage::PdfPathFor(strFile, data.Path()), dir.File("run 1.pdf"));
    // A folder that cannot take the PDF: the data folder does.
    EXPECT_EQ(PrintPage::PdfPathFor(dir.File("gone/run2.tka"), data.Path()), data.File("run2.pdf"));
    EXPECT_EQ(PrintPage::PdfPathFor(dir.File("gone/a.b.tka"), data.Path()), data.File("a.b.pdf"));
}

TEST(PrintPage, ATakenPdfNameGivesWayToTheNextFreeOne) {
    CTestDir dir;
    CTestDir outside;
    const QString strOutside = outside.Write("notes.txt", "not the user's PDF");
    const QString strOwn = dir.Write("own.pdf", "an old page of the user's");
    ASSERT_TRUE(QFile::link(strOutside, dir.File("linked.pdf")));
    ASSERT_TRUE(QFile::link(strOutside, dir.File("twice.pdf")));
    ASSERT_TRUE(QFile::link(strOutside, dir.File("twice-1.pdf")));
    ASSERT_TRUE(QDir().mkpath(dir.File("folder.pdf")));
    ASSERT_TRUE(QFile::link(dir.File("gone.txt"), dir.File("dangling.pdf")));
    const struct {
        const char* pszWanted;
        const char* pszUsed;
    } kCases[] = {
        {"new.pdf", "new.pdf"},         // free
        {"own.pdf", "own.pdf"},         // the user's own file is replaced
        {"linked.pdf", "linked-1.pdf"}, // a link is never written through
        {"twice.pdf", "twice-2.pdf"},
        {"folder.pdf", "folder-1.pdf"},
        {"dangling.pdf", "dangling-1.pdf"}, // a link to nothing would create its target
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszWanted);
        EXPECT_EQ(PrintPage::FreePdfPath(dir.File(c.pszWanted)), dir.File(c.pszUsed));
    }
    // Beside a capture, the same rule.
    ASSERT_TRUE(QFile::link(strOutside, dir.File("run 2.pdf")));
    EXPECT_EQ(PrintPage::PdfPathFor(dir.Write("run 2.tka", "x"), outside.Path()), dir.File("run 2-1.pdf"));
}

TEST(PrintPage, APdfTargetNeverWritesThroughALinkPlantedWhileItPrints) {
    CTestDir dir;
    CTestDir outside;
    const QString strOutside = outside.Write("notes.txt", "keep me");
    auto pTarget = MakePdfFileTarget(dir.File("page.pdf"));
    // The link appears after the name was chosen, while the page is drawn.
    const CPrintOutcome outcome = RunPrintJob(*pTarget, [&](QPainter& painter) {
        painter.drawLine(0, 0, 100, 100);
        ASSERT_TRUE(QFile::link(strOutside, dir.File("page.pdf")));
    });
    EXPECT_EQ(outcome.eResult, CPrintOutcome::WrotePdf) << outcome.strReason.toStdString();
    EXPECT_EQ(outcome.strPdfPath, dir.File("page-1.pdf"));
    EXPECT_EQ(ReadFileBytes(strOutside), QByteArray("keep me"));
    EXPECT_TRUE(ReadFileBytes(dir.File("page-1.pdf")).startsWith("%PDF-"));
}

TEST(PrintPage, AJobOnATargetThatCannotBeOpenedFailsWithItsReason) {
    CTestDir dir;
    auto pTarget = MakePdfFileTarget(dir.File("no such folder/page.pdf"));
    bool bDrawn = false;
    const CPrintOutcome outcome = RunPrintJob(*pTarget, [&](QPainter&) { bDrawn = true; });
    EXPECT_EQ(outcome.eResult, CPrintOutcome::Failed);
    EXPECT_FALSE(outcome.strReason.isEmpty());
    EXPECT_FALSE(bDrawn);
    EXPECT_FALSE(QFile::exists(dir.File("no such folder/page.pdf")));
}
