// Print and Save For Printing through the view's own wiring: the page-header
// dialog, the printer (a PDF here), the page's texts and traces, and a view
// that looks the same after printing as before.
#include "view/HostView.h"

#include "GuiSupport.h"
#include "PrintedPageSupport.h"
#include "files/CaptureFile.h"
#include "graph/Color.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "view/CommandIds.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int TEMPERATURE = 3; // "Temperature (-20 to 110°C)" of the shipped set
const QSize CLIENT(1600, 900);

// 10 s at 100 samples/s: a slow sine on channel 1 and a ramp on channel 2.
QByteArray TwoChannelFile() {
    CCaptureFileData d;
    d.nChannelCombo = 1;
    d.abChannelOn[0] = 1;
    d.abChannelOn[1] = 1;
    d.anSensorCode[0] = TEMPERATURE;
    d.anSensorCode[1] = TEMPERATURE;
    d.nRateCode = 100;
    d.nDuration = 10;
    d.nSampleCount = 1000;
    for (int i = 0; i < 1000; ++i) {
        d.anSamples[0].push_back(static_cast<std::uint16_t>(2048 + 1200 * std::sin(2 * M_PI * i / 400.0)));
        d.anSamples[1].push_back(static_cast<std::uint16_t>(800 + 2 * i));
    }
    d.nCurChannel = 0;
    d.xScale = CCaptureFileData::CRanges{{0, 0, 0, 0}, {10000, 10000, 10000, 10000}};
    d.yScale = CCaptureFileData::CRanges{{-20, -20, 0, 0}, {110, 110, 0, 0}};
    return CaptureFileBytes(d);
}

// Painted as the widget paints itself: the client area scaled for the screen.
QImage Render(CHostView& view) {
    QImage image(CLIENT, QImage::Format_RGB32);
    image.fill(Qt::black);
    const QSize sizeScreen = QGuiApplication::primaryScreen()->size();
    for (int k = 0; k < 2; ++k) {
        QPainter painter(&image);
        view.RenderView(painter, image.size(), sizeScreen);
    }
    return image;
}

bool ColourAround(const QImage& image, int x, int y, COLORREF cr, int d) {
    const QColor c = ColorRefToQColor(cr);
    for (int yy = y - d; yy <= y + d; ++yy)
        for (int xx = x - d; xx <= x + d; ++xx) {
            if (!image.rect().contains(xx, yy)) continue;
            const QRgb p = image.pixel(xx, yy);
            if (std::abs(qRed(p) - c.red()) + std::abs(qGreen(p) - c.green()) +
                    std::abs(qBlue(p) - c.blue()) <=
                30)
                return true;
        }
    return false;
}

/// Runs a poppler tool on a file; its standard output.
QString RunTool(const QString& strTool, const QStringList& astrArgs) {
    const QString strProgram = QStandardPaths::findExecutable(strTool);
    EXPECT_FALSE(strProgram.isEmpty())
        << strTool.toStdString() << " is missing (poppler-utils, scripts/deps.sh)";
    if (strProgram.isEmpty()) return {};
    QProcess process;
    process.start(strProgram, astrArgs);
    EXPECT_TRUE(process.waitForFinished(60000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct CViewPrintFixture : ::testing::Test, CCatalogueView {
    CViewPrintFixture() : CCatalogueView(1 << 16) {
        m_pView->m_strDataFolder = m_dir.Path();
        m_pView->resize(CLIENT);
        // The dialogs are answered here; the printer is a PDF file.
        m_pView->m_fnBeforePrintDialog = [this](CPrintHeader& header) {
            ++m_nHeaderAsked;
            m_headerShown = header;
            if (!m_bHeaderOk) return false;
            header = m_headerAnswer;
            return true;
        };
        m_pView->m_fnOpenPrintTarget = [this](bool bFromCommandLine) -> std::unique_ptr<CPrintTarget> {
            ++m_nTargetAsked;
            EXPECT_FALSE(bFromCommandLine);
            if (m_strPdf.isEmpty()) return nullptr;
            return MakePdfFileTarget(m_strPdf);
        };
        m_pView->m_fnPrintClock = [] { return QDateTime(QDate(2024, 3, 7), QTime(9, 5)); };
        m_headerAnswer.astrPrintInfo = {"9B", "Ann Lee", "Left on the bench overnight", "Cooling water"};
        m_strPdf = m_dir.File("page.pdf");
    }
    ~CViewPrintFixture() override { m_pView.reset(); }

    void Load() {
        const QString strPath = m_dir.Write("two.tka", TwoChannelFile());
        CHostView& v = *m_pView;
        OpenFromCommandLine(strPath);
        ASSERT_EQ(v.m_bLastOpenFailed, 0);
        Render(v);
        notifier.Clear();
    }

    CTestDir m_dir;
    CPrintHeader m_headerAnswer;
    CPrintHeader m_headerShown;
    bool m_bHeaderOk = true;
    int m_nHeaderAsked = 0;
    int m_nTargetAsked = 0;
    QString m_strPdf;
};

} // namespace

TEST_F(CViewPrintFixture, PrintAsksForTheHeaderAndWritesOnePage) {
    Load();
    CHostView& v = *m_pView;
    v.m_strPrintInfo = {"8A", "old name", "", "old title"};
    ASSERT_TRUE(v.OnCommand(ID_PRINT));
    // The dialog is preset from the view and its answer taken back.
    EXPECT_EQ(m_nHeaderAsked, 1);
    EXPECT_EQ(m_headerShown.astrPrintInfo[PRINT_NAME], "old name");
    EXPECT_EQ(v.m_strPrintInfo, m_headerAnswer.astrPrintInfo);
    EXPECT_EQ(v.m_bPrintInfo, 1);
    ASSERT_EQ(v.m_lastPrint.eResult, CPrintOutcome::WrotePdf) << v.m_lastPrint.strReason.toStdString();
    EXPECT_EQ(v.m_lastPrint.strPdfPath, m_strPdf);
    EXPECT_TRUE(notifier.Texts().empty());

    EXPECT_TRUE(RunTool("pdfinfo", {m_strPdf}).contains(QRegularExpression("Pages:\\s+1\\n")));
    const QString strText = RunTool("pdftotext", {m_strPdf, "-"});
    for (const QString& str :
         {QStringLiteral("Cooling water"), QStringLiteral("Name : Ann Lee"), QStringLiteral("Class : 9B"),
          QStringLiteral("Left on the bench overnight"), QStringLiteral("Thursday, March 7, 2024"),
          QStringLiteral("9:05 AM"), QStringLiteral("CH 1: ") + v.m_strSensorName[0],
          QStringLiteral("CH 2: ") + v.m_strSensorName[1]})
        EXPECT_TRUE(strText.contains(str)) << str.toStdString() << " not in\n" << strText.toStdString();
    EXPECT_FALSE(v.m_strSensorName[1].isEmpty());
    // The Print button of the toolbar does the same.
    QFile::remove(m_strPdf);
    ASSERT_TRUE(v.OnCommand(ID_FILE_PRINT));
    EXPECT_EQ(v.m_lastPrint.eResult, CPrintOutcome::WrotePdf);
    EXPECT_TRUE(QFile::exists(m_strPdf));
}

// Print from the toolbar into a PDF file: on the page, each trace sits where
// the page's own Y axis says its samples are, as on the screen.
TEST_F(CViewPrintFixture, APrintedTraceSitsWhereItsPrintedAxisSays) {
    CHostView& v = *m_pView;
    OpenFromCommandLine(m_dir.Write("ramps.tka", CaptureFileBytes(TwoVoltageRamps())));
    ASSERT_EQ(v.m_bLastOpenFailed, 0);
    Render(v);
    notifier.Clear();
    ASSERT_TRUE(v.OnCommand(ID_FILE_PRINT));
    ASSERT_EQ(v.m_lastPrint.eResult, CPrintOutcome::WrotePdf) << v.m_lastPrint.strReason.toStdString();
    PrintedPage::ExpectTheRampsOnTheirPrintedAxis(m_strPdf);
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST_F(CViewPrintFixture, CancelPrintsNothing) {
    Load();
    CHostView& v = *m_pView;
    // The header dialog cancelled: no printer is asked for, the texts stay.
    m_bHeaderOk = false;
    v.OnCommand(ID_PRINT);
    EXPECT_EQ(v.m_lastPrint.eResult, CPrintOutcome::Cancelled);
    EXPECT_EQ(m_nTargetAsked, 0);
    EXPECT_EQ(v.m_bPrintInfo, 0);
    // The print dialog cancelled: the header is kept, nothing written.
    m_bHeaderOk = true;
    m_strPdf.clear();
    v.OnCommand(ID_PRINT);
    EXPECT_EQ(v.m_lastPrint.eResult, CPrintOutcome::Cancelled);
    EXPECT_EQ(m_nTargetAsked, 1);
    EXPECT_EQ(v.m_strPrintInfo, m_headerAnswer.astrPrintInfo);
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST_F(CViewPrintFixture, APageThatCannotBeWrittenSaysWhere) {
    Load();
    m_strPdf = m_dir.File("no such folder/page.pdf");
    m_pView->OnCommand(ID_PRINT);
    EXPECT_EQ(m_pView->m_lastPrint.eResult, CPrintOutcome::Failed);
    ASSERT_EQ(notifier.Texts().size(), 1u);
    EXPECT_TRUE(notifier.Texts()[0].startsWith(FileMsg::PrintFailed.arg(m_strPdf, QString()).trimmed()))
        << notifier.Texts()[0].toStdString();
}

TEST_F(CViewPrintFixture, TheViewLooksTheSameAfterPrinting) {
    Load();
    CHostView& v = *m_pView;
    m_headerAnswer.bBlackWhite = 1;
    m_headerAnswer.bShowGrid = 1;
    for (const bool bMeter : {false, true}) {
        SCOPED_TRACE(bMeter ? "meter mode" : "graph mode");
        v.SetMeterMode(bMeter);
        const QImage before = Render(v);
        const COLORREF clrGrid = CGraphAxis::m_clrGrid;
        const int nGridWidth = CGraphAxis::m_nGridWidth;
        const CRect rcPlot = v.m_rcPlot;
        const auto aPoints = v.m_aPlotPoints[1];
        const int nLineWidth = v.m_vecSeries.empty() ? 0 : v.m_vecSeries[0].m_nLineWidth;
        v.OnCommand(ID_PRINT);
        ASSERT_EQ(v.m_lastPrint.eResult, CPrintOutcome::WrotePdf);
        EXPECT_EQ(v.m_bMeterMode, bMeter ? 1 : 0);
        EXPECT_EQ(v.m_bThickLines, 0);
        EXPECT_EQ(CGraphAxis::m_clrGrid, clrGrid);
        EXPECT_EQ(CGraphAxis::m_nGridWidth, nGridWidth);
        EXPECT_EQ(v.m_rcPlot, rcPlot);
        EXPECT_EQ(v.m_aPlotPoints[1], aPoints);
        if (!v.m_vecSeries.empty()) {
            EXPECT_EQ(v.m_vecSeries[0].m_nLineWidth, nLineWidth);
        }
        EXPECT_TRUE(Render(v) == before);
    }
}

// The page drawn into an image: legend sample lines and traces in black,
// greys and widths, or in the channels' colours.
TEST_F(CViewPrintFixture, BlackAndWhitePageAndColourPage) {
    Load();
    CHostView& v = *m_pView;
    const int W = 2480, H = 3508; // A4 at 300 dpi
    // The graph is printed from meter mode too.
    for (const auto& [bBw, bMeter] : {std::pair{true, false}, std::pair{false, true}}) {
        SCOPED_TRACE(bBw ? "black and white" : "colour, from meter mode");
        v.SetMeterMode(bMeter);
        const QSize sizeClient = v.LayOutGraphForPrint();
        ASSERT_EQ(sizeClient, CLIENT);
        CPrintHeader header;
        header.bBlackWhite = bBw ? 1 : 0;
        QImage page(W, H, QImage::Format_RGB32);
        page.fill(Qt::white);
        CPrintPage print(v, v, v, v);
        {
            QPainter painter(&page);
            print.Render(painter, W, H, 300, sizeClient, header, QDateTime(QDate(2024, 3, 7), QTime(0, 0)));
        }
        const double s = print.Scale();
        EXPECT_EQ(s, 1.0); // min(trunc(0.5 x 3508 / 900), trunc(0.9 x 2480 / 1600))
        EXPECT_EQ(print.HeaderHeight(), H / 4);
        // The sample lines right of the legend of channels 1 and 2; the
        // bands of the inactive channels 3 and 4 stay empty.
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            const PrintPage::CBand band = PrintPage::LegendBand(ch, H);
            const int m = (band.nTop + band.nBottom) / 2;
            const COLORREF cr = bBw && ch < 2 ? PrintPage::BlackWhiteLegendPen(ch, s).cr : 0xFFFFFF;
            // A sample line runs unbroken along the band's middle; legend
            // text alone leaves gaps.
            int nLine = 0;
            for (int x = W - 100 - 40; x < W - 100 - 8; ++x)
                nLine += cr != 0xFFFFFF && ColourAround(page, x, m, cr, 0) ? 1 : 0;
            bool bGap = false;
            for (int x = W - 100 - 40; x < W - 100 - 8; ++x)
                bGap = bGap || page.pixel(x, m) == qRgb(255, 255, 255);
            EXPECT_EQ(nLine, cr != 0xFFFFFF ? 32 : 0) << ch;
            EXPECT_EQ(bGap, cr == 0xFFFFFF) << ch;
        }
        // Channel 2's trace (a ramp): each screen point's value, where the
        // printed Y axis puts that value, at the point's column scaled.
        int nHits = 0, nProbes = 0;
        const int nLeft = print.GraphLeft();
        const int nTraceWidth = bBw ? 4 : 1;
        CGraphAxis& axisScreen = v.m_axisY[static_cast<std::size_t>(v.m_bSeparateY ? 1 : v.m_nCurChannel)];
        CGraphAxis axisPage = print.PageGraph().m_axisY[static_cast<std::size_t>(v.m_nCurChannel)];
        for (int k = 40; k < 2 * v.m_nXPointCount - 40; k += 97) {
            const int y = v.m_aPlotPoints[1][static_cast<std::size_t>(k)];
            if (y == 0) continue;
            ++nProbes;
            const int x =
                nLeft + static_cast<int>(std::lround(s * (v.m_rcPlot.left + v.m_aPointIndex[1][k])));
            const int yPage = axisPage.ValueToPixel(axisScreen.PixelToValue(y)).y;
            if (ColourAround(page, x, yPage, bBw ? 0xC0C0C0 : v.m_clrChannel[1], nTraceWidth / 2 + 2))
                ++nHits;
        }
        EXPECT_GT(nProbes, 10);
        EXPECT_EQ(nHits, nProbes);
    }
}

TEST_F(CViewPrintFixture, EveryPrintedTextIsLegibleAndTheChannelTitlesDoNotOverlap) {
    // Four channels, so four titles in the plot, printed on A4 at 600 dpi
    // and at 300 dpi.
    CCaptureFileData d;
    d.nChannelCombo = 11;
    d.nRateCode = 100;
    d.nDuration = 10;
    d.nSampleCount = 1000;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        d.abChannelOn[ch] = 1;
        d.anSensorCode[ch] = TEMPERATURE;
        for (int i = 0; i < 1000; ++i)
            d.anSamples[ch].push_back(static_cast<std::uint16_t>(1000 + 500 * ch + i));
    }
    CHostView& v = *m_pView;
    v.m_bOpenFromCommandLine = 1;
    v.m_strCurrentFile = m_dir.Write("four.tka", CaptureFileBytes(d));
    v.OnFileOpen();
    v.m_bOpenFromCommandLine = 0;
    ASSERT_EQ(v.m_bLastOpenFailed, 0);
    Render(v);
    for (const int nDpi : {600, 300}) {
        SCOPED_TRACE(nDpi);
        const int W = 8 * nDpi + nDpi / 4, H = 11 * nDpi + nDpi * 7 / 10; // A4
        const QSize sizeClient = v.LayOutGraphForPrint();
        QImage page(W, H, QImage::Format_RGB32);
        page.fill(Qt::white);
        CPrintPage print(v, v, v, v);
        {
            QPainter painter(&page);
            print.Render(painter, W, H, nDpi, sizeClient, m_headerAnswer,
                         QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
        }
        const int nLegible = static_cast<int>(std::ceil(7.0 * nDpi / 72));
        const CGraphState& g = print.PageGraph();
        auto expectLegible = [&](const CFont& font, const char* pszWhat) {
            EXPECT_GE(PixelSizeForCellHeight(font.GetLogFont().lfHeight), nLegible) << pszWhat;
        };
        const CGraphAxis& axisY = g.m_axisY[static_cast<std::size_t>(v.m_nCurChannel)];
        expectLegible(axisY.m_fontTitle, "Y axis title");
        expectLegible(axisY.m_fontTick, "Y axis ticks");
        for (const CGraphAxis& axis : g.m_vecAxes) {
            expectLegible(axis.m_fontTitle, "X axis title");
            expectLegible(axis.m_fontTick, "X axis ticks");
        }
        // The four titles, one under the other, each as high as its text prints.
        std::vector<CRect> arcTitles;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            const CGraphLabel& title = g.m_aLabel[static_cast<std::size_t>(LABEL_CHANNEL_TITLE + ch)];
            ASSERT_TRUE(title.m_bVisible) << ch;
            expectLegible(title.m_font, "channel title");
            const QFontMetrics fm(title.m_font.ToQFont(), &page);
            EXPECT_GE(title.m_rect.Height(), fm.height()) << ch;
            arcTitles.push_back(title.m_rect);
        }
        std::sort(arcTitles.begin(), arcTitles.end(),
                  [](const CRect& a, const CRect& b) { return a.top < b.top; });
        for (std::size_t k = 1; k < arcTitles.size(); ++k)
            EXPECT_LE(arcTitles[k - 1].bottom, arcTitles[k].top) << k;
        // The first title keeps its place at the top of the plot.
        EXPECT_EQ(arcTitles[0].top,
                  print.HeaderHeight() + static_cast<int>(std::lround(
                                             print.Scale() * v.m_aLabel[LABEL_CHANNEL_TITLE].m_rect.top)));
    }
}

TEST_F(CViewPrintFixture, SaveForPrintingAsksForTheHeaderPlainSaveAsDoesNot) {
    Load();
    CHostView& v = *m_pView;
    const QString strPath = m_dir.File("printed.tka");
    v.m_fnAskSaveFileName = AnswerSaveAs(strPath);
    struct CCase {
        const char* szName;
        int nCommand;
        bool bOk;
        int nAsked;
        QString strTitle;
    };
    const CCase kCases[] = {
        {"Save File", ID_SAVE_FILE, true, 1, "Cooling water"},
        {"Save For Printing, cancelled", ID_SAVE_FOR_PRINTING, false, 1, "before"},
        {"Save As", ID_FILE_SAVE_AS, true, 0, "before"},
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.szName);
        QFile::remove(strPath);
        v.m_strPrintInfo = {"c", "n", "m", "before"};
        v.m_bPrintInfo = 1;
        m_nHeaderAsked = 0;
        m_bHeaderOk = c.bOk;
        v.OnCommand(c.nCommand);
        EXPECT_EQ(m_nHeaderAsked, c.nAsked);
        EXPECT_EQ(v.m_strPrintInfo[PRINT_TITLE], c.strTitle);
        // The file is written in every case, with the texts the view holds.
        ASSERT_TRUE(QFile::exists(strPath));
        auto pData = std::make_unique<CCaptureFileData>();
        QString strError;
        ASSERT_TRUE(ReadCaptureFileData(strPath, false, 1 << 16, *pData, strError)) << strError.toStdString();
        ASSERT_TRUE(pData->astrPrintInfo.has_value());
        EXPECT_EQ((*pData->astrPrintInfo)[PRINT_TITLE], c.strTitle);
    }
}

// Print during a capture: the command returns with the stop under way; the
// header is asked for and the page printed once the stop has ended.
TEST_F(CViewPrintFixture, PrintDuringACaptureFollowsTheStop) {
    Load();
    CHostView& v = *m_pView;
    v.m_bDisconnected = 0;
    v.ToggleCapture();
    ASSERT_EQ(v.m_startExchange.Phase(), CStartExchange::WAIT_SETUP_ACK);
    v.m_bStartAcked = 1;
    v.m_startExchange.OnTimer();
    ASSERT_EQ(v.m_bCapturing, 1);

    ASSERT_TRUE(v.OnCommand(ID_PRINT));
    EXPECT_EQ(v.m_lastPrint.eResult, CPrintOutcome::Deferred);
    EXPECT_EQ(m_nHeaderAsked, 0);
    ASSERT_TRUE(WaitFor([&] { return v.m_startExchange.Phase() == CStartExchange::WAIT_STOP; }));
    v.m_startExchange.OnTimer();
    ASSERT_TRUE(WaitFor([&] { return m_nHeaderAsked == 1; }));
    EXPECT_EQ(v.m_bCapturing, 0);
    EXPECT_EQ(v.m_lastPrint.eResult, CPrintOutcome::WrotePdf);
    EXPECT_TRUE(QFile::exists(m_strPdf));
}
