// The view's file commands: Save As and Open through the command-line path,
// the not-saved prompt, damaged files that leave the capture on screen, the
// loader's rebuild of the channels, Quick Setting and the document's copy of
// the capture settings.
#include "view/HostView.h"

#include "TestSupport.h"
#include "app/HostApp.h"
#include "files/CaptureFile.h"
#include "files/FileMessages.h"
#include "graph/Color.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "sensors/SensorCodes.h"
#include "view/CommandIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int TEMPERATURE = 3; // "Temperature (-20 to 110°C)" of the shipped set

struct CViewFilesFixture : ::testing::Test {
    CViewFilesFixture() {
        m_strOldInstall = g_strInstallDir;
        SetInstallDir(StagedInstallDir());
        CHostApp::m_bPrintOnStart = 0;
        CRecordingNotifier quiet;
        CScopedNotifier guard(&quiet);
        m_pView = std::make_unique<CHostView>(nullptr, 1 << 16);
        m_pView->SetSensorCatalogue(&m_catalogue);
        m_catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
        m_pView->m_strDataFolder = m_dir.Path();
        m_pView->m_fnAskSaveFileName = [this](const QString& strProposed, int& nType) {
            m_astrProposed << strProposed;
            nType = m_nSaveType;
            return m_strSaveAnswer;
        };
        m_pView->m_fnAskOpenFileName = [this](const QString& strProposed) {
            m_astrProposed << strProposed;
            return m_strOpenAnswer;
        };
    }
    ~CViewFilesFixture() override {
        m_pView.reset();
        SetInstallDir(m_strOldInstall);
    }

    // A stopped capture: channel 1 temperature, channel 3 code 56, 20 samples at 100/s.
    void MakeCapture(int nRate = 100, int nCode3 = 25) {
        CHostView& v = *m_pView;
        v.m_abChannelOn[0] = 1;
        v.m_aChannelUnit[0].nSensorCode = TEMPERATURE;
        v.m_abChannelOn[2] = 1;
        v.m_aChannelUnit[2].nSensorCode = static_cast<WORD>(nCode3);
        v.m_nChannelCombo = 3;
        v.m_nRateCode = nRate;
        v.m_fSampleRate = static_cast<float>(nRate);
        v.m_nDuration = 10;
        v.m_nSampleCount = 20;
        v.m_bStoreFromZero = 1;
        v.m_nDrawState = DRAW_STOPPED;
        for (int i = 0; i < 20; ++i) {
            v.m_aSampleStore.SetSample(0, i, 1000 + 7 * i);
            v.m_aSampleStore.SetSample(2, i, 3000 - 11 * i);
        }
        v.m_nCurChannel = 2;
        v.m_bDataSaved = 0;
    }

    void OpenFromCommandLine(const QString& strPath) {
        m_pView->m_bOpenFromCommandLine = 1;
        m_pView->m_strCurrentFile = strPath;
        m_pView->m_strFileName = QFileInfo(strPath).fileName();
        m_pView->OnFileOpen();
        m_pView->m_bOpenFromCommandLine = 0;
    }

    void ExpectTheCapture() {
        const CHostView& v = *m_pView;
        EXPECT_EQ(v.ActiveChannelCount(), 2);
        EXPECT_EQ(v.m_abChannelOn[0], 1);
        EXPECT_EQ(v.m_abChannelOn[2], 1);
        EXPECT_EQ(v.m_nSampleCount, 20);
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(v.CaptureOrderSample(0, i), 1000 + 7 * i);
            EXPECT_EQ(v.CaptureOrderSample(2, i), 3000 - 11 * i);
        }
    }

    CTempHome m_home;
    CTestDir m_dir;
    QString m_strOldInstall;
    CSensorCatalogue m_catalogue;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::unique_ptr<CHostView> m_pView;
    QStringList m_astrProposed;
    QString m_strSaveAnswer;
    QString m_strOpenAnswer;
    int m_nSaveType = 0;
};

} // namespace

TEST_F(CViewFilesFixture, SaveAsThenOpenGivesTheSameCapture) {
    MakeCapture();
    m_strSaveAnswer = m_dir.File("run.1/cooling"); // a folder with a dot; the name has no extension
    QDir().mkpath(m_dir.File("run.1"));
    m_pView->OnFileSaveAs();
    EXPECT_EQ(m_astrProposed, QStringList{m_dir.File("filename")});
    const QString strPath = m_dir.File("run.1/cooling.tka");
    ASSERT_TRUE(QFileInfo::exists(strPath));
    EXPECT_EQ(m_pView->m_strCurrentFile, strPath);
    EXPECT_EQ(m_pView->m_bDataSaved, 1);
    EXPECT_TRUE(notifier.Texts().empty());

    // Something else on screen, then the file again from the command line.
    m_pView->ResetChannels();
    m_pView->m_aSampleStore.ZeroSamples(0, 100);
    OpenFromCommandLine(strPath);
    EXPECT_EQ(m_pView->m_bLastOpenFailed, 0);
    ExpectTheCapture();
    const CHostView& v = *m_pView;
    EXPECT_EQ(v.m_nRateCode, 100);
    EXPECT_EQ(v.m_nDuration, 10);
    EXPECT_EQ(v.m_nCurChannel, 2);
    EXPECT_EQ(v.m_strSensorName[0], QStringLiteral("Temperature (-20 to 110°C)"));
    EXPECT_EQ(v.m_aChannelUnit[0].strUnit, QStringLiteral("°C"));
    EXPECT_EQ(v.m_anChannelOption[0], 1);
    EXPECT_EQ(v.m_anChannelOption[1], 2);
    EXPECT_EQ(v.m_nSamplesPerTick, 20);
    EXPECT_EQ(v.m_strStatusText, "cooling.tka");
    EXPECT_TRUE(v.IsTimerActive(TIMER_CLEAR_STATUS));
    EXPECT_EQ(v.m_nDrawState, DRAW_STOPPED);
    EXPECT_EQ(v.m_bStoreFromZero, 1);
    EXPECT_EQ(v.m_adXMax[0], 10000.0);
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST_F(CViewFilesFixture, ADamagedFileLeavesTheCaptureOnScreen) {
    MakeCapture();
    m_strSaveAnswer = m_dir.File("current.tka");
    m_pView->OnFileSaveAs();
    m_pView->m_bDataSaved = 0;
    struct CCase {
        const char* pszName;
        QByteArray bytes;
        QString strStart;
    };
    const QByteArray good = [] {
        CCaptureFileData d;
        d.nChannelCombo = 0;
        d.abChannelOn[1] = 1;
        d.anSensorCode[1] = 25;
        d.nSampleCount = 4;
        d.anSamples[1] = {1, 2, 3, 4};
        return CaptureFileBytes(d);
    }();
    const CCase kCases[] = {
        {"bad magic", QByteArray("XKRBF4") + good.mid(6), FileMsg::HeaderError},
        {"cut samples", good.left(40), "The file is damaged"},
        {"no such file", QByteArray(), FileMsg::TkaNotFound},
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        notifier.Clear();
        const QString strPath =
            c.bytes.isEmpty() ? m_dir.File("missing.tka") : m_dir.Write("bad.tka", c.bytes);
        // The not-saved prompt (answered Yes), then the file's message.
        notifier.QueueAnswer(ENotifyAnswer::Yes);
        OpenFromCommandLine(strPath);
        EXPECT_EQ(m_pView->m_bLastOpenFailed, 1);
        ASSERT_EQ(notifier.Entries().size(), 2u);
        EXPECT_EQ(notifier.Entries()[0].strText, FileMsg::OpenNotSaved);
        const CRecordingNotifier::CEntry e = notifier.Entries()[1];
        EXPECT_TRUE(e.strText.contains(c.strStart)) << e.strText.toStdString();
        EXPECT_TRUE(e.strText.contains(strPath));
        EXPECT_EQ(e.eIcon, ENotifyIcon::Error);
        ExpectTheCapture();
        EXPECT_EQ(m_pView->m_strCurrentFile, m_dir.File("current.tka"));
        EXPECT_EQ(m_pView->m_bDataSaved, 0);
    }
}

TEST_F(CViewFilesFixture, TheNotSavedPrompt) {
    MakeCapture();
    m_strSaveAnswer.clear(); // Save As cancelled
    notifier.QueueAnswer(ENotifyAnswer::No);
    m_strOpenAnswer = m_dir.File("never.tka");
    m_pView->OnFileOpen();
    ASSERT_EQ(notifier.Texts().size(), 1u);
    EXPECT_EQ(notifier.Texts()[0], "Data Not Saved,\nOpen File Anyway?");
    // Save As ran (and was cancelled): nothing opened, the data still not saved.
    EXPECT_EQ(m_astrProposed.size(), 1);
    EXPECT_EQ(m_pView->m_bDataSaved, 0);
    ExpectTheCapture();

    // Yes: the dialog, then the file; a cancelled dialog leaves everything.
    notifier.Clear();
    m_astrProposed.clear();
    notifier.QueueAnswer(ENotifyAnswer::Yes);
    m_strOpenAnswer.clear();
    m_pView->m_strCurrentFile.clear();
    m_pView->OnCommand(ID_OPEN_FILE);
    EXPECT_EQ(m_astrProposed, QStringList{m_dir.Path()});
    EXPECT_EQ(m_pView->m_bOpenCancelled, 1);
    EXPECT_EQ(m_pView->m_bDataSaved, 0);
    ExpectTheCapture();
}

TEST_F(CViewFilesFixture, SaveAsCases) {
    // No active channel.
    m_pView->OnFileSaveAs();
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{"No sensor is selected.\nData capture aborted."});

    MakeCapture();
    notifier.Clear();
    const QString strExisting = m_dir.Write("run2.tka", "keep");
    m_strSaveAnswer = m_dir.File("run2");
    notifier.QueueAnswer(ENotifyAnswer::No);
    m_pView->OnFileSaveAs();
    EXPECT_EQ(notifier.Texts(),
              std::vector<QString>{strExisting + " already exists. \nDo you want to replace it?"});
    QFile f(strExisting);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "keep");
    EXPECT_EQ(m_pView->m_bDataSaved, 0);

    // The proposal drops the extension of the current file.
    m_astrProposed.clear();
    m_pView->m_strCurrentFile = m_dir.File("run.1/run1.tka");
    m_strSaveAnswer = m_dir.File("export");
    m_nSaveType = 1;
    notifier.Clear();
    m_pView->OnFileSaveAs();
    EXPECT_EQ(m_astrProposed, QStringList{m_dir.File("run.1/run1")});
    EXPECT_TRUE(QFileInfo::exists(m_dir.File("export.csv")));
    EXPECT_EQ(m_pView->m_bDataSaved, 0); // the text export does not count as saved
    EXPECT_TRUE(notifier.Texts().empty());

    // Into a folder that does not exist: reported, still not saved.
    m_nSaveType = 0;
    m_strSaveAnswer = m_dir.File("no such folder/run3.tka");
    m_pView->OnFileSaveAs();
    ASSERT_EQ(notifier.Texts().size(), 1u);
    EXPECT_EQ(notifier.Texts()[0], "Cannot save run3.tka.\nFile may be read only!");
    EXPECT_EQ(m_pView->m_bDataSaved, 0);
}

TEST_F(CViewFilesFixture, ThePathIsJudgedByItsExtension) {
    MakeCapture();
    m_strSaveAnswer = m_dir.File("a.b/run1");
    QDir().mkpath(m_dir.File("a.b"));
    m_pView->OnFileSaveAs();
    ASSERT_TRUE(QFileInfo::exists(m_dir.File("a.b/run1.tka")));
    m_pView->ResetChannels();
    // Opened without its extension, in a folder with a dot.
    OpenFromCommandLine(m_dir.File("a.b/run1"));
    EXPECT_EQ(m_pView->m_strCurrentFile, m_dir.File("a.b/run1.tka"));
    ExpectTheCapture();
}

TEST_F(CViewFilesFixture, MedianAndMicrophoneChannelsAfterLoading) {
    struct CCase {
        int nRate;
        int nCode3;
        bool bMessage;
        int nBlock;
    };
    for (const CCase& c : {CCase{20, 56, true, 1}, CCase{1000, 56, false, 20}}) {
        SCOPED_TRACE(c.nRate);
        notifier.Clear();
        MakeCapture(c.nRate, c.nCode3);
        m_strSaveAnswer = m_dir.File("median");
        QFile::remove(m_dir.File("median.tka"));
        m_pView->OnFileSaveAs();
        notifier.Clear();
        OpenFromCommandLine(m_dir.File("median.tka"));
        EXPECT_EQ(m_pView->m_abMedian[2], 1);
        EXPECT_EQ(m_pView->m_nMedianBlock, c.nBlock);
        EXPECT_EQ(!notifier.Texts().empty() &&
                      notifier.Texts()[0] == "Cannot go median because sampling rate less than 50!",
                  c.bMessage);
    }

    CCaptureFileData d;
    d.nChannelCombo = 0;
    d.abChannelOn[0] = 1;
    d.anSensorCode[0] = SENSOR_SOUND_CARD;
    d.nDuration = 2;
    d.nSampleCount = 2;
    d.anSamples[0] = {5, 6};
    const QString strPath = m_dir.Write("mic.tka", CaptureFileBytes(d));
    OpenFromCommandLine(strPath);
    EXPECT_EQ(m_pView->m_fSampleRate, 44100.0f);
    EXPECT_EQ(m_pView->m_bMicMode, 1);
    EXPECT_EQ(m_pView->m_nSamplesPerTick, 8820);
    EXPECT_EQ(m_pView->m_strSensorName[0], "Sound Sensor (Sound Card)");
}

TEST_F(CViewFilesFixture, QuickSettingRemembersTheFile) {
    MakeCapture();
    m_pView->m_bDataSaved = 1;
    m_strSaveAnswer = m_dir.File("quick");
    m_pView->OnFileSaveAs();
    m_astrProposed.clear();
    m_strOpenAnswer.clear();
    m_pView->OnQuickSetting();
    EXPECT_EQ(m_astrProposed, QStringList{MakeInstallPath("QND Bio")});
    EXPECT_EQ(m_pView->m_bQuickSettingKnown, 0);

    m_strOpenAnswer = m_dir.File("quick.tka");
    m_pView->OnCommand(ID_QUICK_SETTING);
    EXPECT_EQ(m_pView->m_bQuickSettingKnown, 1);
    EXPECT_EQ(m_pView->m_strQuickSettingFile, m_dir.File("quick.tka"));
    EXPECT_TRUE(m_pView->m_strCurrentFile.isEmpty());
    ExpectTheCapture();
    m_astrProposed.clear();
    m_pView->OnQuickSetting();
    EXPECT_EQ(m_astrProposed, QStringList{m_dir.File("quick.tka")});
}

TEST_F(CViewFilesFixture, TheDocumentKeepsACopyOfTheCaptureSettings) {
    CDocumentCaptureSettings doc;
    m_pView->SetDocumentCaptureSettings(&doc);
    m_pView->m_anSensorIndex = {4, 0, 9, 0};
    m_pView->m_fSampleRate = 500.0f;
    m_pView->m_nDuration = 30;
    m_pView->m_nDeviceRateCode = 12;
    m_pView->m_nTimeIndex = 5;
    m_pView->ApplyCaptureSettings();
    EXPECT_EQ(doc.anSensorIndex, (std::array<WORD, 4>{4, 0, 9, 0}));
    EXPECT_EQ(doc.nRate, 500);
    EXPECT_EQ(doc.nSeconds, 30);
    EXPECT_EQ(doc.nDeviceRateCode, 12);
    EXPECT_EQ(doc.nTimeIndex, 5);
    m_pView->SetDocumentCaptureSettings(nullptr);
}

TEST_F(CViewFilesFixture, TheShippedSampleFileIsCopiedOnTheFirstStartAndOpens) {
    const QString strData = PrepareDataFolder();
    ASSERT_FALSE(strData.isEmpty());
    const QString strSample = JoinPath(strData, "filename.tka");
    ASSERT_TRUE(QFileInfo::exists(strSample));
    OpenFromCommandLine(strSample);
    EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts()[0].toStdString();
    const CHostView& v = *m_pView;
    EXPECT_EQ(v.m_nSampleCount, 600);
    EXPECT_EQ(v.m_nRateCode, 1);
    EXPECT_EQ(v.m_strSensorName[0], QStringLiteral("Temperature (-20 to 110°C)"));
    // Hot water cooling towards the room's temperature.
    const double dFirst = m_pView->ConvertVoltsToValue(0, v.CaptureOrderSample(0, 0) * 5.0 / 4096.0);
    const double dLast = m_pView->ConvertVoltsToValue(0, v.CaptureOrderSample(0, 599) * 5.0 / 4096.0);
    EXPECT_NEAR(dFirst, 82.0, 1.0);
    EXPECT_NEAR(dLast, 37.9, 1.0);
    EXPECT_EQ(v.m_strPrintInfo[3], "Cooling curve");
}

TEST_F(CViewFilesFixture, TheExtensionChoosesTheReader) {
    MakeCapture();
    m_pView->m_bDataSaved = 1;
    m_strSaveAnswer = m_dir.File("run1.tka");
    m_pView->OnFileSaveAs();
    ASSERT_TRUE(QFile::copy(m_dir.File("run1.tka"), m_dir.File("RUN2.TKA")));
    ASSERT_TRUE(QFile::copy(m_dir.File("run1.tka"), m_dir.File("run3.vqd")));
    m_pView->KillTimer(TIMER_CLEAR_STATUS);
    OpenFromCommandLine(m_dir.File("RUN2.TKA"));
    ExpectTheCapture();
    EXPECT_TRUE(m_pView->IsTimerActive(TIMER_CLEAR_STATUS));

    // The .vqd reader: same samples here (small positive values), and no status timer.
    m_pView->KillTimer(TIMER_CLEAR_STATUS);
    OpenFromCommandLine(m_dir.File("run3.vqd"));
    EXPECT_EQ(m_pView->m_bLastOpenFailed, 0);
    ExpectTheCapture();
    EXPECT_FALSE(m_pView->IsTimerActive(TIMER_CLEAR_STATUS));
    EXPECT_TRUE(notifier.Texts().empty() || notifier.Texts().back().contains("section"));
}

namespace {

// A file made by the writer: 10 s at 100 samples/s of a slow sine on a
// temperature sensor (channel 1), its Y range the sensor's display range.
QByteArray SineFile() {
    CCaptureFileData d;
    d.nChannelCombo = 0;
    d.abChannelOn[0] = 1;
    d.anSensorCode[0] = TEMPERATURE;
    d.nRateCode = 100;
    d.nDuration = 10;
    d.nSampleCount = 1000;
    for (int i = 0; i < 1000; ++i)
        d.anSamples[0].push_back(static_cast<std::uint16_t>(2048 + 1200 * std::sin(2 * M_PI * i / 400.0)));
    d.nCurChannel = 0;
    d.xScale = CCaptureFileData::CRanges{{0, 0, 0, 0}, {10000, 10000, 10000, 10000}};
    d.yScale = CCaptureFileData::CRanges{{-20, 0, 0, 0}, {110, 0, 0, 0}};
    return CaptureFileBytes(d);
}

QImage RenderView(CHostView& view) {
    QImage image(QSize(1600, 900), QImage::Format_RGB32);
    image.fill(Qt::black);
    // The first paint lays the plot out, the second draws what follows it.
    for (int k = 0; k < 2; ++k) {
        QPainter painter(&image);
        view.RenderView(painter, image.size(), image.size());
    }
    return image;
}

bool ColourAround(const QImage& image, int x, int y, COLORREF cr, int d = 3) {
    const QColor c = ColorRefToQColor(cr);
    for (int yy = y - d; yy <= y + d; ++yy)
        for (int xx = x - d; xx <= x + d; ++xx) {
            if (!image.rect().contains(xx, yy)) continue;
            const QRgb p = image.pixel(xx, yy);
            if (std::abs(qRed(p) - c.red()) + std::abs(qGreen(p) - c.green()) + std::abs(qBlue(p) - c.blue()) <= 40)
                return true;
        }
    return false;
}

} // namespace

TEST_F(CViewFilesFixture, ALoadedFileIsShown) {
    CHostView& v = *m_pView;
    RenderView(v); // a view that has been painted once, as on screen
    const QString strPath = m_dir.Write("sine.tka", SineFile());
    OpenFromCommandLine(strPath);
    ASSERT_EQ(v.m_bLastOpenFailed, 0);
    EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts()[0].toStdString();
    const QImage image = RenderView(v);
    image.save(m_dir.File("loaded.png"));

    // The time axis spans the file's 10 s; graph mode, the title names the sensor.
    ASSERT_FALSE(v.m_vecAxes.empty());
    EXPECT_EQ(v.m_vecAxes[0].m_dMin, 0.0);
    EXPECT_EQ(v.m_vecAxes[0].m_dMax, 10000.0);
    EXPECT_EQ(v.m_axisY[0].m_dMin, -20.0);
    EXPECT_EQ(v.m_axisY[0].m_dMax, 110.0);
    EXPECT_EQ(v.m_bGraphMode, 1);
    EXPECT_EQ(v.m_bMeterMode, 0);
    const CGraphLabel& title = v.m_aLabel[LABEL_CHANNEL_TITLE];
    EXPECT_EQ(title.m_bVisible, 1);
    EXPECT_TRUE(title.m_strText.contains(QStringLiteral("Temperature (-20 to 110°C)")))
        << title.m_strText.toStdString();
    EXPECT_EQ(v.m_aLabel[LABEL_CHANNEL_TITLE + 1].m_bVisible, 0);
    EXPECT_EQ(v.m_aMeter[0].GetTitle().isEmpty(), false);

    // The trace is drawn where the samples map to.
    const CRect rc = v.m_rcPlot;
    ASSERT_GT(rc.Width(), 800);
    int nHits = 0, nProbes = 0;
    for (int col = 30; col < v.m_nXPointCount - 30; col += 61) {
        const int i = static_cast<int>(col * v.m_fSamplesPerPoint);
        if (i >= 1000) break;
        ++nProbes;
        const double dValue = v.ConvertVoltsToValue(0, v.CaptureOrderSample(0, i) * 5.0 / 4096.0);
        if (ColourAround(image, rc.left + col, v.m_axisY[0].ValueToPixel(dValue).y, v.m_clrChannel[0])) ++nHits;
    }
    EXPECT_GT(nProbes, 10);
    EXPECT_EQ(nHits, nProbes);
}

TEST_F(CViewFilesFixture, SaveAndReloadKeepTheGraphAndTheMeasurement) {
    CHostView& v = *m_pView;
    RenderView(v);
    OpenFromCommandLine(m_dir.Write("sine.tka", SineFile()));
    ASSERT_EQ(v.m_bLastOpenFailed, 0);
    RenderView(v);
    const auto adXMin = v.m_adXMin, adXMax = v.m_adXMax;
    const auto aPoints = v.m_aPlotPoints[0];
    const int nPoints = v.m_anPointCount[0];
    ASSERT_GT(nPoints, 100);

    // Two measurement points and a box, placed as the tools place them.
    const CRect rc = v.m_rcPlot;
    v.m_bHideMeasureMarks = 0;
    v.m_nCursorMode = 3;
    v.m_rcCursor = {rc.top + 100, rc.top + 300, rc.left + 200, rc.left + 600};
    v.m_bBoxSelect = {0, 1};
    v.m_anBoxSelect = {rc.left + 150, rc.left + 700};
    const auto rcCursor = v.m_rcCursor;
    const auto anBox = v.m_anBoxSelect;

    m_strSaveAnswer = m_dir.File("again.tka");
    v.OnFileSaveAs();
    ASSERT_EQ(v.m_bLastSaveDone, 1);
    v.ResetChannels();
    v.m_aSampleStore.ZeroSamples(0, 1000);
    v.m_rcCursor = {};
    v.m_anBoxSelect = {};
    OpenFromCommandLine(m_dir.File("again.tka"));
    ASSERT_EQ(v.m_bLastOpenFailed, 0);
    RenderView(v);
    EXPECT_EQ(v.m_adXMin, adXMin);
    EXPECT_EQ(v.m_adXMax, adXMax);
    EXPECT_EQ(v.m_anPointCount[0], nPoints);
    EXPECT_TRUE(std::equal(aPoints.begin(), aPoints.begin() + nPoints, v.m_aPlotPoints[0].begin()));
    // The measurement comes back at its pixels, with its read-out in place of the titles.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(v.m_rcCursor[k], rcCursor[k], 1) << k;
    EXPECT_EQ(v.m_nCursorMode, 3);
    EXPECT_EQ(v.m_bHideMeasureMarks, 0);
    EXPECT_NEAR(v.m_anBoxSelect[0], anBox[0], 1);
    EXPECT_NEAR(v.m_anBoxSelect[1], anBox[1], 1);
    EXPECT_EQ(v.CursorLabel().m_bVisible, 1);
    EXPECT_TRUE(v.CursorLabel().m_strText.contains(QStringLiteral("- Time diff: "))) << v.CursorLabel().m_strText.toStdString();
    EXPECT_EQ(v.m_aLabel[LABEL_CHANNEL_TITLE].m_bVisible, 0);
}

TEST_F(CViewFilesFixture, AFileLoadedBeforeTheFirstPaintPlacesItsPointsThen) {
    CHostView& v = *m_pView;
    RenderView(v);
    OpenFromCommandLine(m_dir.Write("sine.tka", SineFile()));
    RenderView(v);
    v.m_bHideMeasureMarks = 0;
    v.m_nCursorMode = 1;
    v.m_rcCursor = {v.m_rcPlot.top + 50, 0, v.m_rcPlot.left + 80, 0};
    const auto rcCursor = v.m_rcCursor;
    m_strSaveAnswer = m_dir.File("first.tka");
    v.OnFileSaveAs();

    // A new view (as at start-up) opens the file before it is painted.
    CRecordingNotifier quiet;
    CScopedNotifier guard(&quiet);
    CHostView fresh(nullptr, 1 << 16);
    fresh.SetSensorCatalogue(&m_catalogue);
    fresh.m_bOpenFromCommandLine = 1;
    fresh.m_strCurrentFile = m_dir.File("first.tka");
    fresh.OnFileOpen();
    ASSERT_EQ(fresh.m_bLastOpenFailed, 0);
    RenderView(fresh);
    EXPECT_NEAR(fresh.m_rcCursor[0], rcCursor[0], 1);
    EXPECT_NEAR(fresh.m_rcCursor[2], rcCursor[2], 1);
    EXPECT_TRUE(fresh.CursorLabel().m_strText.startsWith(QStringLiteral("\nCH 1\nx= ")))
        << fresh.CursorLabel().m_strText.toStdString();
}
