// The view's file commands: Save As and Open through the command-line path,
// the not-saved prompt, damaged files that leave the capture on screen, the
// loader's rebuild of the channels, Quick Setting and the document's copy of
// the capture settings.
#include "view/HostView.h"

#include "GuiSupport.h"
#include "CaptureFileSupport.h"
#include "files/ByteStream.h"
#include "files/CaptureFile.h"
#include "files/CaptureFileLongLoad.h"
#include "graph/Color.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"
#include "view/CommandIds.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

constexpr int TEMPERATURE = 3; // "Temperature (-20 to 110°C)" of the shipped set

struct CViewFilesFixture : ::testing::Test, CCatalogueView {
    CViewFilesFixture() : CCatalogueView(1 << 16) {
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
    ~CViewFilesFixture() override { m_pView.reset(); }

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

    CTestDir m_dir;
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
        {"bad magic", QByteArray("VKRBF9") + good.mid(6), FileMsg::HeaderError},
        {"not a capture file", QByteArray("XKRBF4") + good.mid(6), "This is not a capture file"},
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

TEST_F(CViewFilesFixture, AfterATextExportOpenProposesOnlyACaptureFileAndSaysPlainlyWhatACsvIs) {
    MakeCapture();
    auto openCancelled = [this] {
        m_astrProposed.clear();
        m_strOpenAnswer.clear();
        if (!m_pView->m_bDataSaved) notifier.QueueAnswer(ENotifyAnswer::Yes);
        m_pView->OnCommand(ID_OPEN_FILE);
        return m_astrProposed;
    };
    // A text export alone: Open starts in its folder, with no file chosen.
    m_strSaveAnswer = m_dir.File("lesson");
    m_nSaveType = 1;
    m_pView->OnFileSaveAs();
    ASSERT_TRUE(QFileInfo::exists(m_dir.File("lesson.csv")));
    ASSERT_EQ(m_pView->m_strCurrentFile, m_dir.File("lesson.csv"));
    EXPECT_EQ(openCancelled(), QStringList{m_dir.Path()});
    // Saved as a capture file and exported again: Open proposes the capture file.
    m_nSaveType = 0;
    m_pView->OnFileSaveAs();
    m_nSaveType = 1;
    notifier.QueueAnswer(ENotifyAnswer::Yes); // lesson.csv is replaced
    m_pView->OnFileSaveAs();
    ASSERT_EQ(m_pView->m_strCurrentFile, m_dir.File("lesson.csv"));
    EXPECT_EQ(openCancelled(), QStringList{m_dir.File("lesson.tka")});
    // A capture file is proposed as it is.
    m_pView->m_strCurrentFile = m_dir.File("lesson.tka");
    EXPECT_EQ(openCancelled(), QStringList{m_dir.File("lesson.tka")});

    // The export opened all the same is named for what it is, and the capture stays.
    notifier.Clear();
    m_pView->m_bDataSaved = 1;
    OpenFromCommandLine(m_dir.File("lesson.csv"));
    EXPECT_EQ(m_pView->m_bLastOpenFailed, 1);
    ASSERT_EQ(notifier.Entries().size(), 1u);
    EXPECT_EQ(notifier.Entries()[0].strText, FileMsg::NotCaptureFile.arg(m_dir.File("lesson.csv")));
    EXPECT_FALSE(notifier.Entries()[0].strText.contains(FileMsg::HeaderError));
    EXPECT_EQ(notifier.Entries()[0].eIcon, ENotifyIcon::Error);
    ExpectTheCapture();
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
    EXPECT_EQ(notifier.Texts()[0], "Cannot save " + m_strSaveAnswer + ".\nThe folder " + m_dir.File("no such folder") +
                                       " does not exist.");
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

namespace {

// A .vqd file made here from its layout: the header of a capture file, signed
// 16-bit samples, print texts with two bytes before their characters, zoom
// windows and cursor times in seconds, and a selected channel that is not
// active. Channel 1 holds a stainless-steel temperature probe (code 54),
// whose values the file stores in place of counts; channel 3 the oxygen sensor.
QByteArray VqdFile() {
    CByteWriter w;
    auto text = [&w](const char* psz) {
        const QString str = QString::fromUtf8(psz);
        w.I32(static_cast<std::int32_t>(str.size()));
        w.U8('\r');
        w.U8('\n');
        w.Utf16(str);
    };
    w.Ascii("VKRBF4");
    w.I32(4); // three entries: channels 1 and 3, and one with an index no channel has
    w.I16(0);
    w.I16(54);
    w.I16(2);
    w.I16(25);
    w.I16(6);
    w.I16(30);
    w.I32(100); // samples/s
    w.I32(10);  // s
    w.Ascii("data");
    w.I32(20);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        for (int i = 0; i < 20; ++i)
            w.I16(static_cast<std::int16_t>(ch == 0 ? 40 + 3 * i : ch == 2 ? -5 - i : 0));
    w.Ascii("PRNINF");
    for (const char* psz : {"Cooling", "Ann", "7B", "Probe in water"})
        text(psz);
    w.Ascii("ZOOMIF");
    w.I32(1);
    for (int k = 0; k < 4; ++k)
        w.U8(k == 0 ? 1 : 0);
    for (int i = 0; i < 20; ++i)
        w.F64(i < 10 ? 0.25 * i : 10.0 - 0.5 * (i - 10));
    w.Ascii("CHNSEL");
    w.I32(1); // channel 2: not active
    w.Ascii("XSCALE");
    for (int i = 0; i < 8; ++i)
        w.F64(i < 4 ? 250.0 : 9750.0);
    w.Ascii("PADANA");
    w.U8(1);
    w.I32(2);
    w.I32(3);
    w.F64(4.0);
    w.F64(5.0);
    w.Ascii("CURSOR");
    w.U8(1);
    w.I32(1);
    w.F32(1.5f);  // first X, s
    w.F32(30.0f); // first Y
    w.F32(2.5f);  // second X, s
    w.F32(40.0f); // second Y
    w.Ascii("CAPSTP");
    w.I32(1);
    return QByteArray(reinterpret_cast<const char*>(w.Buffer().data()), static_cast<qsizetype>(w.Size()));
}

} // namespace

TEST_F(CViewFilesFixture, TheExtensionChoosesTheReader) {
    MakeCapture();
    m_pView->m_bDataSaved = 1;
    m_strSaveAnswer = m_dir.File("run1.tka");
    m_pView->OnFileSaveAs();
    ASSERT_TRUE(QFile::copy(m_dir.File("run1.tka"), m_dir.File("RUN2.TKA")));
    m_pView->KillTimer(TIMER_CLEAR_STATUS);
    OpenFromCommandLine(m_dir.File("RUN2.TKA"));
    ExpectTheCapture();
    EXPECT_TRUE(m_pView->IsTimerActive(TIMER_CLEAR_STATUS));

    // A .vqd file, read by its own reader.
    m_pView->KillTimer(TIMER_CLEAR_STATUS);
    notifier.Clear();
    OpenFromCommandLine(m_dir.Write("run3.vqd", VqdFile()));
    const CHostView& v = *m_pView;
    EXPECT_EQ(v.m_bLastOpenFailed, 0);
    EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts()[0].toStdString();
    EXPECT_FALSE(m_pView->IsTimerActive(TIMER_CLEAR_STATUS));
    EXPECT_EQ(v.ActiveChannelCount(), 2);
    EXPECT_EQ(v.m_abChannelOn[0], 1);
    EXPECT_EQ(v.m_abChannelOn[2], 1);
    EXPECT_EQ(v.m_nRateCode, 100);
    EXPECT_EQ(v.m_nSampleCount, 20);
    // The probe's stored values become counts over its display range, with
    // its calibration from the sensor set (-20 + 26 x volts in -20 .. 110 °C).
    const CCoefStruct* pCoef = m_catalogue.CalibrationForCode(54);
    ASSERT_NE(pCoef, nullptr);
    ASSERT_EQ(pCoef->nCalType, 1);
    EXPECT_EQ(v.m_aChannelUnit[0].fMin, -20.0f);
    EXPECT_EQ(v.m_aChannelUnit[0].fMax, 110.0f);
    for (int i = 0; i < 20; ++i) {
        const double dVolts = (40 + 3 * i) * 5.0 / 4096.0;
        const double dValue = std::clamp(pCoef->fOffset + pCoef->fSlope * dVolts, -20.0, 110.0);
        EXPECT_NEAR(v.m_aSampleStore.Sample(0, i), (dValue + 20.0) * 4096.0 / 130.0, 1e-6) << i;
    }
    // Other sensors keep their signed samples as read.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(v.m_aSampleStore.Sample(2, i), -5 - i) << i;
    // The print texts after their two bytes.
    EXPECT_EQ(v.m_strPrintInfo[3], "Cooling");
    EXPECT_EQ(v.m_strPrintInfo[1], "Ann");
    EXPECT_EQ(v.m_strPrintInfo[0], "7B");
    EXPECT_EQ(v.m_strPrintInfo[2], "Probe in water");
    // Zoom windows and cursor times in milliseconds.
    EXPECT_EQ(v.m_nZoomLevel, 1);
    EXPECT_EQ(v.m_adZoomXMin[1], 250.0);
    EXPECT_EQ(v.m_adZoomXMax[1], 9500.0);
    EXPECT_EQ(v.m_bHideMeasureMarks, 0);
    EXPECT_EQ(v.m_nCursorMode, 1);
    EXPECT_FLOAT_EQ(v.m_afCursorValue[0], 1500.0f);
    EXPECT_FLOAT_EQ(v.m_afCursorValue[1], 2500.0f);
    EXPECT_FLOAT_EQ(v.m_afCursorValue[2], 30.0f);
    // The selected channel was not active: the first active one is selected,
    // and every channel's Y range is its display range.
    EXPECT_EQ(v.m_nCurChannel, 0);
    EXPECT_EQ(v.m_adYMin[0], -20.0);
    EXPECT_EQ(v.m_adYMax[0], 110.0);
    EXPECT_EQ(v.m_adYMin[2], 0.0);
    EXPECT_EQ(v.m_adYMax[2], 27.0);
    EXPECT_EQ(v.m_bAutoStop, 1);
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

TEST_F(CViewFilesFixture, AFileSavedAtADeepZoomLevelOpens) {
    // Saved at level 12 (the second interface kind): opened at level 9, the
    // deepest window the file holds.
    CCaptureFileData d;
    d.nChannelCombo = 0;
    d.abChannelOn[0] = 1;
    d.anSensorCode[0] = TEMPERATURE;
    d.nRateCode = 100;
    d.nDuration = 10;
    d.nSampleCount = 1000;
    d.anSamples[0].assign(1000, 2000);
    CCaptureFileData::CZoom zoom;
    zoom.nLevel = 12;
    zoom.abState = {1, 0, 0, 0};
    for (int i = 0; i < CCaptureFileState::ZOOM_LEVELS; ++i) {
        zoom.adMin[i] = 200.0 * i;
        zoom.adMax[i] = 10000.0 - 200.0 * i;
    }
    d.zoom = zoom;
    d.nCurChannel = 0;
    d.xScale = CCaptureFileData::CRanges{{1800, 0, 0, 0}, {8200, 10000, 10000, 10000}};
    const QString strPath = m_dir.Write("deep.tka", CaptureFileBytes(d));
    ASSERT_TRUE(CaptureFileBytes(d).contains(QByteArray("ZOOM\n") + QByteArray::fromHex("0c000000")));
    OpenFromCommandLine(strPath);
    EXPECT_EQ(m_pView->m_bLastOpenFailed, 0);
    EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts()[0].toStdString();
    EXPECT_EQ(m_pView->m_nZoomLevel, 9);
    EXPECT_EQ(m_pView->m_adZoomXMin[9], 1800.0);
    EXPECT_EQ(m_pView->m_adZoomXMax[9], 8200.0);
    EXPECT_EQ(m_pView->m_nSampleCount, 1000);
}

// --- What the loader computes again --------------------------------------------------

namespace {

constexpr int OXYGEN = 25; // "Oxygen Gas (0 to 27%)" of the shipped set

// Two catalogue channels of n samples at the rate: channel 2 a ramp, channel
// 3 a slow wave; the file's Y ranges are the sensors' display ranges.
CCaptureFileData TwoChannelFile(int nRate, int n) {
    CCaptureFileData d;
    d.nRateCode = nRate;
    d.nDuration = std::max(1, n / nRate);
    d.nSampleCount = n;
    for (int i = 0; i < n; ++i) {
        d.anSamples[1].push_back(static_cast<std::uint16_t>(500 + (3000 * i) / n));
        d.anSamples[2].push_back(static_cast<std::uint16_t>(2048 + 1000 * std::sin(2 * M_PI * i / 250.0)));
    }
    d.yScale = CCaptureFileData::CRanges{{0, 0, -20, 0}, {0, 27, 110, 0}};
    return d;
}

} // namespace

TEST_F(CViewFilesFixture, ARegressionShownInAnalysisModeIsFittedAgainOnTheChannelsItWasMadeFrom) {
    // Saved after a regression of channel 3 whose line took channel 2, which
    // held an oxygen sensor before: the file has code 656 on channel 2 and
    // the state before the regression in its data-analysis section.
    CCaptureFileData d = TwoChannelFile(100, 1000);
    SetRegressionOfChannel3(d, TEMPERATURE, QString::fromUtf8("°C"), -20, 110);
    CHostView& v = *m_pView;
    RenderView(v);
    OpenFromCommandLine(m_dir.Write("regression.tka", CaptureFileBytes(d)));
    ASSERT_EQ(v.m_bLastOpenFailed, 0);

    // The line is fitted again on channel 3 into channel 2.
    EXPECT_EQ(v.m_bLinearRegression, 1);
    EXPECT_EQ(v.m_bDataAnalysis, 1);
    EXPECT_EQ(v.m_nRegressionChannel, 3);
    EXPECT_EQ(v.m_nRegressionLineChannel, 2);
    EXPECT_EQ(v.m_aChannelUnit[1].nSensorCode, SENSOR_REGRESSION_LINE);
    EXPECT_TRUE(v.m_aLabel[LABEL_ANALYSIS].m_bVisible);

    // Leaving the analysis gives back the oxygen sensor as the catalogue has it.
    v.OnCommand(ID_EXIT_ANALYSIS);
    QString strName;
    int nGroup0 = 0, nId = 0, nPosition = -1;
    ASSERT_TRUE(m_catalogue.FindSensorByCode(OXYGEN, strName, nGroup0, nId, nPosition));
    const CCoefStruct* pCoef = m_catalogue.CalibrationForCode(OXYGEN);
    ASSERT_NE(pCoef, nullptr);
    EXPECT_EQ(v.m_abChannelOn[1], 1);
    EXPECT_EQ(v.m_aChannelUnit[1].nSensorCode, OXYGEN);
    EXPECT_EQ(v.m_strSensorName[1], strName);
    EXPECT_EQ(v.m_aChannelCoef[1].nCalType, pCoef->nCalType);
    EXPECT_EQ(v.m_aChannelCoef[1].fOffset, pCoef->fOffset);
    EXPECT_EQ(v.m_aChannelCoef[1].fSlope, pCoef->fSlope);
    EXPECT_EQ(v.m_anSensorIndex[1], nPosition);
}

TEST_F(CViewFilesFixture, AChannelOneVersusTwoDerivativeIsComputedAgainInTheModeEnteredAgain) {
    // Channel 2 against channel 1 at 20 samples/s with the first derivative on
    // channel 3, as saved in Ch1-vs-Ch2 mode.
    CCaptureFileData d = TwoChannelFile(20, 600);
    d.anSamples[0] = d.anSamples[2];
    d.anSamples[2].assign(600, 0);
    d.nChannelCombo = 4;
    d.abChannelOn = {1, 1, 1, 0};
    d.anSensorCode = {TEMPERATURE, OXYGEN, SENSOR_FIRST_DERIVATIVE, 0};
    d.yScale = CCaptureFileData::CRanges{{-20, 0, -1, 0}, {110, 27, 1, 0}};
    CCaptureFileData::CXY xy;
    xy.bMode = 1;
    xy.anSaved = {1, 1, 0, 0, 1, 0};
    d.xy = xy;
    d.nCurChannel = 2;
    std::array<BYTE, 9> abDiff{};
    abDiff[DIFF_FLAG_FIRST_SHOWN] = 1;
    abDiff[DIFF_FLAG_FIRST_SLOW] = 1;
    d.abDifferentiation = abDiff;
    d.nStretchStep = 0;
    CHostView& v = *m_pView;
    RenderView(v);
    OpenFromCommandLine(m_dir.Write("xyderivative.tka", CaptureFileBytes(d)));
    ASSERT_EQ(v.m_bLastOpenFailed, 0);
    // Below 50 samples/s the median block is 1, and the user is told.
    ASSERT_EQ(notifier.Texts().size(), 1u);
    EXPECT_EQ(notifier.Texts()[0],
              "Cannot go median for differentiation in Ch1 vs Ch2 because sampling rate less than 50!");
    EXPECT_EQ(v.m_nMedianBlock, 1);
    EXPECT_EQ(v.m_bXYMode, 1);
    EXPECT_EQ(v.m_abChannelOn[2], 1);
    EXPECT_EQ(v.m_aChannelUnit[2].nSensorCode, SENSOR_FIRST_DERIVATIVE);
    EXPECT_EQ(v.m_abDifferentiation[DIFF_FLAG_FIRST_SHOWN], 1);
    EXPECT_EQ(v.m_abDifferentiation[DIFF_FLAG_FIRST_SLOW], 1); // the variant the file named
    EXPECT_EQ(v.m_nAnalysisCount, 1);
    // The derivative has a value for every display value of channels 1 and 2.
    EXPECT_GT(v.m_nDownscaleCount, 100);
    EXPECT_GE(static_cast<int>(v.m_adDisplay[2].size()), v.m_nDownscaleCount);
}

// A derivative's title and unit come from the file when it carries them
// (the writer adds them beside every differentiation); a file without them
// gets the fixed ones of the derivative's code. The derivative of a channel
// whose median is on is not computed again, so the names stay as loaded.
TEST_F(CViewFilesFixture, AReopenedDerivativeIsNamedAsItsFileSays) {
    constexpr int SPIROMETER = 68; // "Spirometer (±600 L/min)", median on by default
    struct CCase {
        const char* pszName;
        bool bNamed;
        const char* pszUnit;
    };
    const CCase kCases[] = {
        {"named", true, "L/min /s"},
        {"without names", false, "m/s"},
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // The spirometer on channel 1, its first derivative on channel 2.
        CCaptureFileData d = TwoChannelFile(100, 1000);
        d.anSamples[0] = d.anSamples[2];
        d.anSamples[2].assign(1000, 0);
        d.nChannelCombo = 1;
        d.abChannelOn = {1, 1, 0, 0};
        d.anSensorCode = {SPIROMETER, SENSOR_FIRST_DERIVATIVE, 0, 0};
        d.yScale = CCaptureFileData::CRanges{{-600, -100, 0, 0}, {600, 100, 0, 0}};
        std::array<BYTE, 9> abDiff{};
        abDiff[DIFF_FLAG_FIRST_SHOWN] = 1;
        abDiff[DIFF_FLAG_FIRST_PLAIN] = 1;
        d.abDifferentiation = abDiff;
        if (c.bNamed) {
            d.astrTitle = std::array<QString, CHANNEL_COUNT>{"Spirometer (±600 L/min)", " First Differentiation",
                                                             "No Sensor", "No Sensor"};
            d.astrUnit = std::array<QString, CHANNEL_COUNT>{"L/min", "L/min /s", "", ""};
        }
        CHostView& v = *m_pView;
        OpenFromCommandLine(m_dir.Write(QStringLiteral("derivative-%1.tka").arg(c.bNamed), CaptureFileBytes(d)));
        ASSERT_EQ(v.m_bLastOpenFailed, 0);
        ASSERT_EQ(v.m_abMedian[0], 1);
        ASSERT_EQ(v.m_aChannelUnit[1].nSensorCode, SENSOR_FIRST_DERIVATIVE);
        EXPECT_EQ(v.m_strSensorName[1].toStdString(), " First Differentiation");
        EXPECT_EQ(v.m_aChannelUnit[1].strUnit.toStdString(), c.pszUnit);
        EXPECT_EQ(v.m_aLabel[LABEL_CHANNEL_TITLE + 1].m_strText.toStdString(), " CH   First Differentiation");
    }
}

TEST_F(CViewFilesFixture, DerivativeFlagsWithoutTheirChannelComputeNothing) {
    // The first derivative's flag, but channel 2 holds the oxygen sensor.
    CCaptureFileData d = TwoChannelFile(100, 1000);
    d.anSamples[0] = d.anSamples[2];
    d.nChannelCombo = 1;
    d.abChannelOn = {1, 1, 0, 0};
    d.anSensorCode = {TEMPERATURE, OXYGEN, 0, 0};
    d.nCurChannel = 0;
    std::array<BYTE, 9> abDiff{};
    abDiff[DIFF_FLAG_FIRST_SHOWN] = 1;
    abDiff[DIFF_FLAG_FIRST_PLAIN] = 1;
    d.abDifferentiation = abDiff;
    CHostView& v = *m_pView;
    OpenFromCommandLine(m_dir.Write("flagsonly.tka", CaptureFileBytes(d)));
    ASSERT_EQ(v.m_bLastOpenFailed, 0);
    QString strName;
    int nGroup0 = 0, nId = 0, nPosition = -1;
    ASSERT_TRUE(m_catalogue.FindSensorByCode(OXYGEN, strName, nGroup0, nId, nPosition));
    EXPECT_EQ(v.m_aChannelUnit[1].nSensorCode, OXYGEN);
    EXPECT_EQ(v.m_strSensorName[1], strName);
    EXPECT_EQ(v.m_nAnalysisCount, 0);
    EXPECT_EQ(v.m_nCurChannel, 0);
}

TEST_F(CViewFilesFixture, ASensorBeyondTheSensorListIsRefusedAndTheCaptureStays) {
    MakeCapture();
    m_strSaveAnswer = m_dir.File("current.tka");
    m_pView->OnFileSaveAs();
    // Another capture, opened where the sensor list is empty: its channel's
    // list position lies beyond the list.
    CCaptureFileData d = TwoChannelFile(100, 1000);
    d.nChannelCombo = 0;
    d.abChannelOn = {0, 1, 0, 0};
    d.anSensorCode = {0, OXYGEN, 0, 0};
    const QString strPath = m_dir.Write("other.tka", CaptureFileBytes(d));
    CSensorCatalogue empty;
    m_pView->SetSensorCatalogue(&empty);
    notifier.Clear();
    OpenFromCommandLine(strPath);
    m_pView->SetSensorCatalogue(&m_catalogue);
    EXPECT_EQ(m_pView->m_bLastOpenFailed, 1);
    ASSERT_EQ(notifier.Texts().size(), 1u);
    EXPECT_EQ(notifier.Texts()[0], FileMsg::SensorMissing.arg(strPath).arg(2).arg(OXYGEN));
    EXPECT_EQ(notifier.Entries()[0].eIcon, ENotifyIcon::Error);
    ExpectTheCapture();
    EXPECT_EQ(m_pView->m_strCurrentFile, m_dir.File("current.tka"));
}

TEST_F(CViewFilesFixture, TheTextExportOfOwnDataHasNoPlaceholderRow) {
    // Own data of three rows: store entries 1 .. 3, entry 0 the table's placeholder.
    CHostView& v = *m_pView;
    v.m_abChannelOn[0] = 1;
    v.m_aChannelUnit[0].nSensorCode = 650;
    v.m_aChannelUnit[0].strUnit = QStringLiteral("cm");
    v.m_aChannelUnit[0].nDecimals = 2;
    v.m_aChannelUnit[0].fMin = -1000.0f;
    v.m_aChannelUnit[0].fMax = 1000.0f;
    v.m_strSensorName[0] = QStringLiteral("Height");
    v.m_nChannelCombo = 0;
    v.m_bOwnDataPlotted = 1;
    v.m_fSampleRate = 1000.0f;
    v.m_nRateCode = 1000;
    v.m_nSampleCount = 4;
    v.m_bStoreFromZero = 1;
    const double adRow[] = {0.0, 1.25, 2.5, -4.75};
    for (int e = 0; e < 4; ++e)
        v.m_aSampleStore.SetSample(0, e, adRow[e] * 1000.0);
    m_strSaveAnswer = m_dir.File("own");
    m_nSaveType = 1;
    v.OnFileSaveAs();
    QFile f(m_dir.File("own.csv"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString str =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    const QString strRows = str.mid(str.indexOf(QStringLiteral("Date\tTime (s)\tcm\r\n")) + 18);
    const QString strDate = QStringLiteral("%1-%2-%3")
                                .arg(QDate::currentDate().day())
                                .arg(QDate::currentDate().month())
                                .arg(QDate::currentDate().year());
    EXPECT_EQ(strRows.toStdString(), (strDate + "\t0.001000\t1.25\r\n" + strDate + "\t0.002000\t2.50\r\n" +
                                      strDate + "\t0.003000\t-4.75\r\n")
                                         .toStdString());
}

// --- A full disk ----------------------------------------------------------------------------

namespace {

struct CFullDiskCase {
    const char* pszWhat;
    int nType;      // 0 capture file, 1 text export
    int nSamples;   // of the capture saved
    int nRoomBytes; // room the disk has left for the new file
};

// Captures of 11.6 to 34 KB and exports of about 14 KB over an old file, with
// 4 to 32 KiB of room: the last buffered bytes are the ones that do not fit.
const CFullDiskCase FULL_DISK_CASES[] = {
    {"capture of 11.6 KB, 4 KiB free", 0, 1400, 4096}, {"capture of 11.6 KB, 8 KiB free", 0, 1400, 8192},
    {"capture of 34 KB, 16 KiB free", 0, 4200, 16384}, {"capture of 34 KB, 32 KiB free", 0, 4200, 32768},
    {"export of 14 KB, 4 KiB free", 1, 200, 4096},     {"export of 14 KB, 8 KiB free", 1, 200, 8192},
};

// A stopped capture of n samples at nRate samples/s over nDuration seconds
// on channels 1 (temperature) and 3: nBase + i % nPeriod1 and 3000 - i % nPeriod3.
void FillTwoChannels(CHostView& v, int nRate, int nDuration, int n, int nBase, int nPeriod1, int nPeriod3) {
    v.ResetChannels();
    v.m_abChannelOn[0] = 1;
    v.m_aChannelUnit[0].nSensorCode = TEMPERATURE;
    v.m_abChannelOn[2] = 1;
    v.m_aChannelUnit[2].nSensorCode = 25;
    v.m_nChannelCombo = 3;
    v.m_nRateCode = nRate;
    v.m_fSampleRate = static_cast<float>(nRate);
    v.m_nDuration = nDuration;
    v.m_nSampleCount = n;
    v.m_bStoreFromZero = 1;
    v.m_nDrawState = DRAW_STOPPED;
    for (int i = 0; i < n; ++i) {
        v.m_aSampleStore.SetSample(0, i, nBase + i % nPeriod1);
        v.m_aSampleStore.SetSample(2, i, 3000 - i % nPeriod3);
    }
}

// An unsaved capture of n samples of a minute at 100 samples/s.
void FillCapture(CHostView& v, int n) {
    FillTwoChannels(v, 100, 60, n, 1000, 2000, 1500);
    v.m_nTotalSamples = 6000;
    v.m_bDataSaved = 0;
}

} // namespace

/// Saves each case over an old file in a folder whose disk is nearly full
/// (fnMakeRoom prepares it and says whether it could) and checks that the old
/// file is whole, that the user is told, and that nothing else is left.
struct CFullDiskFixture : CViewFilesFixture {
    void SaveOverOldFile(const CFullDiskCase& c, const QString& strFolder, const QStringList& astrOthers,
                         const std::function<void()>& fnSave) {
        SCOPED_TRACE(c.pszWhat);
        const QString strOld = strFolder + (c.nType == 0 ? "/old.tka" : "/old.csv");
        QByteArray old(3000, '\0');
        for (int i = 0; i < old.size(); ++i)
            old[i] = static_cast<char>(i * 7 + 3);
        {
            QFile f(strOld);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(old), old.size());
        }
        FillCapture(*m_pView, c.nSamples);
        m_strSaveAnswer = strOld;
        m_nSaveType = c.nType;
        notifier.Clear();
        notifier.QueueAnswer(ENotifyAnswer::Yes); // replace the existing file
        fnSave();
        // Told: the question, then why nothing was saved.
        const std::vector<QString> texts = notifier.Texts();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], strOld + FileMsg::AlreadyExists);
        const QString strStart =
            (c.nType == 0 ? QStringLiteral("Cannot save ") : QStringLiteral("Cannot export ")) + strOld +
            QStringLiteral(".\n");
        EXPECT_TRUE(texts[1].startsWith(strStart)) << texts[1].toStdString();
        // ... and why: the system's reason, not "Unknown error".
        EXPECT_EQ(texts[1], strStart + m_strReason) << texts[1].toStdString();
        EXPECT_EQ(notifier.Entries()[1].eIcon, ENotifyIcon::Error);
        // The old file is whole, byte for byte, and nothing else was left behind.
        EXPECT_EQ(ReadFileBytes(strOld), old);
        QStringList astrExpected = astrOthers;
        astrExpected << QFileInfo(strOld).fileName();
        astrExpected.sort();
        EXPECT_EQ(QDir(strFolder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name),
                  astrExpected);
        EXPECT_EQ(m_pView->m_bDataSaved, 0);
        EXPECT_EQ(m_pView->m_bLastSaveDone, 0);
    }
    /// The reason the failed save must give.
    QString m_strReason;
};

TEST_F(CFullDiskFixture, SavingWhenWritesFailPastSomeBytesKeepsTheOldFileAndSaysSo) {
    // Writes past the room fail as they would on a full disk: the process's
    // file size limit, so no mount and no privilege are needed.
    m_strReason = QStringLiteral("File too large");
    int k = 0;
    for (const CFullDiskCase& c : FULL_DISK_CASES) {
        const QString strFolder = m_dir.File(QStringLiteral("limited%1").arg(k++));
        ASSERT_TRUE(QDir().mkpath(strFolder));
        SaveOverOldFile(c, strFolder, {}, [&] {
            CFileSizeLimit limit(c.nRoomBytes);
            ASSERT_TRUE(limit.Active());
            m_pView->OnFileSaveAs();
        });
    }
}

TEST_F(CFullDiskFixture, SavingOntoANearlyFullFilesystemKeepsTheOldFileAndSaysSo) {
    m_strReason = QStringLiteral("No space left on device");
    for (const CFullDiskCase& c : FULL_DISK_CASES) {
        CSmallFilesystem fs(64);
        if (!fs.Mounted()) GTEST_SKIP() << "a small filesystem cannot be mounted here";
        SaveOverOldFile(c, fs.Path(), {CSmallFilesystem::FillerName()}, [&] {
            ASSERT_TRUE(fs.LeaveFree(c.nRoomBytes)) << fs.FreeBytes();
            m_pView->OnFileSaveAs();
        });
    }
}

// --- A long load fills the store in steps ---------------------------------------------------

namespace {

// A view with a store large enough for a load in several steps, as main
// builds it but for the store's size, and a saved capture of two channels of
// that many samples.
struct CLongLoadFixture : CViewFilesFixture {
    static constexpr int SAMPLES = 1 << 20; // two channels: two steps of the event loop
    CLongLoadFixture() {
        CRecordingNotifier quiet;
        CScopedNotifier guard(&quiet);
        auto pView = std::make_unique<CHostView>(nullptr, SAMPLES);
        pView->SetSensorCatalogue(&m_catalogue);
        pView->m_strDataFolder = m_dir.Path();
        pView->m_fnAskSaveFileName = m_pView->m_fnAskSaveFileName;
        pView->m_fnAskOpenFileName = m_pView->m_fnAskOpenFileName;
        m_pView = std::move(pView);
    }
    // Saves a capture whose samples are nBase + (i % 1000) and 3000 - (i % 777).
    QString SaveLong(const QString& strName, int nBase) {
        CHostView& v = *m_pView;
        FillTwoChannels(v, 1000, 3600, SAMPLES, nBase, 1000, 777);
        m_strSaveAnswer = m_dir.File(strName);
        v.OnFileSaveAs();
        v.m_bDataSaved = 1;
        return m_dir.File(strName + QStringLiteral(".tka"));
    }
    // Runs the event loop until the load has ended.
    void FinishLoad() {
        for (int i = 0; i < 60000 && m_pView->IsLoadingFile(); ++i)
            WaitForEvents();
        ASSERT_FALSE(m_pView->IsLoadingFile());
    }
    // Turns the event loop once, waiting up to a few ms for a worker's post.
    static void WaitForEvents() {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The samples of SaveLong(.., nBase) are in the store, and nothing else.
    void ExpectLongCapture(int nBase) {
        const CHostView& v = *m_pView;
        EXPECT_EQ(v.ActiveChannelCount(), 2);
        EXPECT_EQ(v.m_nSampleCount, SAMPLES);
        int nWrong = 0;
        for (int i = 0; i < SAMPLES; ++i)
            nWrong += v.m_aSampleStore.Sample(0, i) != nBase + i % 1000 ||
                      v.m_aSampleStore.Sample(2, i) != 3000 - i % 777;
        EXPECT_EQ(nWrong, 0);
    }
};

} // namespace

// Open hands a long file to a worker thread and is back in the event loop at
// once: the file is neither read nor stored yet, the progress shows from 0 %,
// and it grows while the event loop turns, until the file is loaded.
TEST_F(CLongLoadFixture, ALongFileLoadsBesideTheEventLoopWithItsProgressShownFromTheStart) {
    const QString strPath = SaveLong(QStringLiteral("long"), 100);
    m_pView->ResetChannels();
    m_pView->m_strStatusText = QStringLiteral("before");
    notifier.Clear();
    OpenFromCommandLine(strPath);
    ASSERT_TRUE(m_pView->IsLoadingFile());
    EXPECT_EQ(m_pView->m_strStatusText, FileMsg::Loading.arg(QStringLiteral("long.tka")).arg(0));
    EXPECT_EQ(m_pView->ActiveChannelCount(), 0) << "nothing of the file is applied before it is checked";
    EXPECT_TRUE(notifier.Texts().empty());
    // The window answers meanwhile: a call posted now runs while the load goes on.
    bool bAnswered = false;
    QTimer::singleShot(0, [&] { bAnswered = true; });
    int nLastPercent = 0;
    for (int i = 0; i < 60000 && m_pView->IsLoadingFile(); ++i) {
        WaitForEvents();
        for (int n = 0; n <= 100; ++n)
            if (m_pView->m_strStatusText == FileMsg::Loading.arg(QStringLiteral("long.tka")).arg(n)) {
                EXPECT_GE(n, nLastPercent) << "the progress only grows";
                nLastPercent = n;
            }
    }
    ASSERT_FALSE(m_pView->IsLoadingFile());
    EXPECT_TRUE(bAnswered);
    EXPECT_EQ(m_pView->m_bLastOpenFailed, 0);
    EXPECT_EQ(m_pView->m_strStatusText, QStringLiteral("long.tka"));
    ExpectLongCapture(100);
    EXPECT_EQ(m_pView->m_strSensorName[0], QStringLiteral("Temperature (-20 to 110°C)"));
    EXPECT_TRUE(notifier.Texts().empty());
}

// A long file that the checks refuse gives the message the same file gives
// when it is loaded at once, after the window went on answering; the capture
// on screen, its path and the status line stay as they were.
TEST_F(CLongLoadFixture, ARefusedLongFileGivesItsMessageAndKeepsTheCapture) {
    const QString strGood = SaveLong(QStringLiteral("good"), 100);
    const QString strLong = SaveLong(QStringLiteral("cut"), 2000);
    {
        QFile f(strLong);
        ASSERT_TRUE(f.resize(f.size() - SAMPLES));
    }
    ASSERT_TRUE(CaptureFile::IsLongLoad(strLong));
    // The message the checks give for it, loaded at once.
    m_pView->m_strCurrentFile = strLong;
    m_pView->m_strFileName = QStringLiteral("cut.tka");
    notifier.Clear();
    ASSERT_FALSE(m_pView->LoadCaptureFile());
    ASSERT_EQ(notifier.Texts().size(), 1u);
    const QString strMessage = notifier.Texts()[0];
    EXPECT_TRUE(strMessage.contains(QStringLiteral("cut.tka"))) << strMessage.toStdString();

    m_pView->ResetChannels();
    OpenFromCommandLine(strGood);
    FinishLoad();
    ExpectLongCapture(100);
    m_pView->m_strStatusText = QStringLiteral("before");
    notifier.Clear();
    OpenFromCommandLine(strLong);
    EXPECT_TRUE(m_pView->IsLoadingFile());
    EXPECT_TRUE(notifier.Texts().empty()) << "the file is checked off the GUI thread";
    FinishLoad();
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{strMessage});
    ExpectLongCapture(100);
    EXPECT_EQ(m_pView->m_strCurrentFile, strGood);
    EXPECT_EQ(m_pView->m_strStatusText, QStringLiteral("before"));
    EXPECT_EQ(m_pView->m_bLastOpenFailed, 1);
}

// A second load writes its samples over the first one's without giving the
// store's pages back in between; what it does not write is cleared, and a
// clear after the load (Start, Clear) clears the whole store again.
TEST_F(CLongLoadFixture, ASecondLoadKeepsTheStoreMemoryAndAClearAfterItClearsAll) {
    const QString strFirst = SaveLong(QStringLiteral("first"), 100);
    const QString strSecond = SaveLong(QStringLiteral("second"), 2000);
    m_pView->ResetChannels();
    OpenFromCommandLine(strFirst);
    FinishLoad();
    ExpectLongCapture(100);
    const std::size_t nResident = m_pView->m_aSampleStore.ResidentBytes(0);
    EXPECT_GE(nResident, SAMPLES * sizeof(CSampleEntry));
    OpenFromCommandLine(strSecond);
    FinishLoad();
    ExpectLongCapture(2000);
    EXPECT_EQ(m_pView->m_anClearKeeps, (std::array<int, CHANNEL_COUNT>{})) << "kept only for the load's own clear";
    m_pView->ResetChannels();
    int nNotCleared = 0;
    for (int i = 0; i < SAMPLES; ++i)
        nNotCleared += m_pView->m_aSampleStore.Sample(0, i) != 0.0 || m_pView->m_aSampleStore.Sample(2, i) != 0.0;
    EXPECT_EQ(nNotCleared, 0);
}

// What is asked of the window while a file loads waits for the load and then
// happens as it would have after it: Start, a second Open (a good file and a
// bad one), a dropped file; closing the window ends the load with it.
TEST_F(CLongLoadFixture, WhatIsAskedDuringALoadWaitsForItsEnd) {
    const QString strFirst = SaveLong(QStringLiteral("first"), 100);
    const QString strSecond = SaveLong(QStringLiteral("second"), 2000);
    const QString strBad = m_dir.File("bad.tka");
    {
        QFile f(strBad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a capture file at all");
    }
    enum class EAsk { Start, OpenGood, OpenBad, Close };
    for (EAsk eAsk : {EAsk::Start, EAsk::OpenGood, EAsk::OpenBad, EAsk::Close}) {
        SCOPED_TRACE(static_cast<int>(eAsk));
        m_pView->ResetChannels();
        notifier.Clear();
        OpenFromCommandLine(strFirst);
        ASSERT_TRUE(m_pView->IsLoadingFile());
        switch (eAsk) {
        case EAsk::Start:
            m_pView->OnCommand(ID_START_CAPTURE);
            EXPECT_TRUE(notifier.Texts().empty()) << "Start waits for the load";
            FinishLoad();
            ExpectLongCapture(100);
            EXPECT_EQ(notifier.Texts(), std::vector<QString>{Msg::NotConnectedCaptureAborted});
            break;
        case EAsk::OpenGood:
        case EAsk::OpenBad:
            m_strOpenAnswer = eAsk == EAsk::OpenGood ? strSecond : strBad;
            m_astrProposed.clear();
            m_pView->OnCommand(ID_FILE_OPEN);
            EXPECT_TRUE(m_astrProposed.isEmpty()) << "the open dialog waits for the load";
            FinishLoad();
            EXPECT_EQ(m_astrProposed.size(), 1);
            FinishLoad(); // the second file's own steps
            ExpectLongCapture(eAsk == EAsk::OpenGood ? 2000 : 100);
            EXPECT_EQ(m_pView->m_strCurrentFile, eAsk == EAsk::OpenGood ? strSecond : strFirst);
            EXPECT_EQ(notifier.Texts().size(), eAsk == EAsk::OpenGood ? 0u : 1u) << "the bad file is refused, once";
            break;
        case EAsk::Close:
            m_pView.reset();
            QCoreApplication::processEvents();
            return;
        }
    }
}
