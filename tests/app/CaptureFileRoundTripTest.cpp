// Opening a capture file and saving it again gives back the counts it read,
// for every sensor code: also for edge distance and the edge velocities,
// whose store holds the value itself and whose file keeps value x 5000. The
// file is opened as the user opens it (named on the command line, or with
// Open and its dialog) and saved with Save As and its dialog. A best
// straight line shown on such a channel while the file is saved costs the
// channel none of its samples.
#include "app/HostApp.h"

#include "CaptureFileSupport.h"
#include "GuiSupport.h"
#include "TestSupport.h"
#include "analysis/AnalysisState.h"
#include "files/CaptureFile.h"
#include "platform/Notifier.h"
#include "view/CommandIds.h"
#include "view/HostView.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <array>

namespace {

constexpr int SAMPLES = 500;
constexpr int STORE = 4096;
// The header of a file with one channel entry: magic, combination, entry,
// rate, time, "data", count.
constexpr qsizetype SAMPLES_AT = 6 + 4 + 4 + 4 + 4 + 4 + 4;

/// The four sample blocks of a one-channel file as the program writes it.
QByteArray SampleBlocks(const QByteArray& file) {
    return file.mid(SAMPLES_AT, 4 * 2 * SAMPLES);
}

/// Counts 0 to 249, then counts spread over the whole 16-bit range.
std::vector<std::uint16_t> Counts() {
    std::vector<std::uint16_t> an(SAMPLES);
    for (int i = 0; i < SAMPLES; ++i)
        an[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i < 250 ? i : (i * 257 + 13) % 65536);
    return an;
}

void WaitWhileLoading(CHostView& v) {
    for (int i = 0; i < 60000 && v.IsLoadingFile(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
}

} // namespace

TEST(CaptureFileRoundTrip, OpenThenSaveAsGivesBackTheCountsRead) {
    CTempHome home;
    CTestInstall install{CTestInstall::Staged};
    CTestDir files;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    // Edge distance and the two edge velocities keep value x 5000; the
    // others keep the count itself.
    const WORD kCodes[] = {573, 659, 684, 3, 25, 56, 100, 575};
    for (WORD nCode : kCodes) {
        for (bool bCommandLine : {true, false}) {
            SCOPED_TRACE(testing::Message() << "code " << nCode << (bCommandLine ? ", command line" : ", Open"));
            const QString strIn = files.Write(QStringLiteral("in-%1.tka").arg(nCode),
                                              CaptureFileBytes(OneChannelCapture(0, nCode, 100, 5, Counts())));
            const QString strOut = files.File(QStringLiteral("out-%1-%2.tka").arg(nCode).arg(bCommandLine));
            notifier.Clear();
            CFileDialogAnswerer dialogs;
            CHostApp app;
            app.m_nStoreCapacity = STORE;
            ASSERT_TRUE(app.InitInstance(bCommandLine ? QStringList{strIn} : QStringList{}));
            CHostView& v = *app.ActiveView();
            if (!bCommandLine) {
                dialogs.QueueAnswer(strIn);
                v.OnCommand(ID_FILE_OPEN);
            }
            WaitWhileLoading(v);
            ASSERT_EQ(v.m_nSampleCount, SAMPLES);
            dialogs.QueueAnswer(strOut);
            v.OnCommand(ID_FILE_SAVE_AS);
            ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(strOut); }));
            EXPECT_EQ(dialogs.Shown(), bCommandLine ? 1 : 2);
            const QByteArray in = ReadFileBytes(strIn);
            const QByteArray out = ReadFileBytes(strOut);
            EXPECT_EQ(out.left(SAMPLES_AT), in.left(SAMPLES_AT)); // channel, code, rate, time, count
            const QByteArray inBlocks = SampleBlocks(in);
            const QByteArray outBlocks = SampleBlocks(out);
            ASSERT_EQ(outBlocks.size(), inBlocks.size());
            int nChanged = 0;
            QString strFirst;
            for (int i = 0; i < SAMPLES; ++i) {
                auto at = [i](const QByteArray& b) {
                    return static_cast<std::uint8_t>(b[2 * i]) | static_cast<std::uint8_t>(b[2 * i + 1]) << 8;
                };
                if (at(inBlocks) == at(outBlocks)) continue;
                if (nChanged++ == 0) strFirst = QStringLiteral("%1 -> %2").arg(at(inBlocks)).arg(at(outBlocks));
            }
            EXPECT_EQ(nChanged, 0) << "first: " << strFirst.toStdString();
            EXPECT_EQ(outBlocks, inBlocks);
            // No message names either file (none is due; a lost count would
            // have been no message at all).
            for (const QString& str : notifier.Texts())
                EXPECT_FALSE(str.contains(strIn) || str.contains(strOut)) << str.toStdString();
        }
    }
}

// Two channels of a file opened from the command line with no interface, a
// best straight line of the selected one chosen in the analysis dialog: the
// line is shown on the other channel, which holds a capture. Saved with Save
// As, opened again from the command line and the analysis left, every
// channel holds every sample it was opened with, whatever its sensor: edge
// distance (573) and the edge velocities (659, 684) keep value x 5000 in
// the file, a voltage (61) its count.
TEST(CaptureFileRoundTrip, ABestLineKeepsTheCaptureOfTheChannelItIsShownOn) {
    CTempHome home;
    CTestInstall install{CTestInstall::Staged};
    CTestDir files;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    constexpr int N = 1000;
    struct CCase {
        const char* pszName;
        std::array<WORD, CHANNEL_COUNT> anCode; // 0: channel off
        int nSelected;                          // 0-based, as the file selects it
        int nLineChannel;                       // 1-based, where the line is shown
    };
    const CCase kCases[] = {
        {"distance, line on a velocity", {573, 659, 0, 0}, 0, 2},
        {"distance, line on a second velocity", {573, 684, 0, 0}, 0, 2},
        {"velocity, line on a distance", {659, 573, 0, 0}, 0, 2},
        {"velocity on channel 2, line on a distance on channel 3", {0, 659, 573, 0}, 1, 3},
        {"distance on channel 4, line on a velocity on channel 3", {0, 0, 684, 573}, 3, 3},
        {"voltages", {VOLTAGE_10V, VOLTAGE_10V, 0, 0}, 0, 2},
    };
    // Channel 2 counts 1024 .. 2023; the others run their own ways.
    auto count = [](int ch, int i) {
        switch (ch) {
        case 0:
            return 3000 - i;
        case 1:
            return 1024 + i;
        case 2:
            return 200 + 3 * i;
        default:
            return 4000 - 2 * i;
        }
    };
    for (const CCase& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CCaptureFileData d;
        std::array<int, CHANNEL_COUNT> anOn{};
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            if (c.anCode[ch] == 0) continue;
            anOn[ch] = 1;
            d.abChannelOn[ch] = 1;
            d.anSensorCode[ch] = c.anCode[ch];
            for (int i = 0; i < N; ++i)
                d.anSamples[ch].push_back(static_cast<std::uint16_t>(count(ch, i)));
        }
        d.nChannelCombo = ChannelComboCode(anOn);
        d.nRateCode = 100;
        d.nDuration = 10;
        d.nSampleCount = N;
        d.nCurChannel = c.nSelected;
        d.xScale = CCaptureFileData::CRanges{{0, 0, 0, 0}, {10000, 10000, 10000, 10000}};
        CCaptureFileData::CRanges y;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            const bool bVolts = c.anCode[ch] == VOLTAGE_10V;
            y.adMin[ch] = bVolts ? -10.0 : 0.0;
            y.adMax[ch] = bVolts ? 10.0 : 1.0;
        }
        d.yScale = y;
        const QString strIn =
            files.Write(QStringLiteral("two-%1.tka").arg(c.anCode[c.nLineChannel - 1]), CaptureFileBytes(d));
        const QString strOut =
            files.File(QStringLiteral("line-%1%2.tka").arg(c.nSelected).arg(c.nLineChannel));
        QFile::remove(strOut);
        {
            CFileDialogAnswerer dialogs;
            CHostApp app;
            app.m_nStoreCapacity = STORE;
            ASSERT_TRUE(app.InitInstance({strIn}));
            CHostView& v = *app.ActiveView();
            WaitWhileLoading(v);
            RunEventsFor(200);
            ASSERT_EQ(v.m_nSampleCount, N);
            ASSERT_EQ(v.m_nCurChannel, c.nSelected);
            ChooseInTheNextAnalysisDialog(ANALYSIS_LINEAR_REGRESSION);
            ASSERT_TRUE(v.OnCommand(ID_ANALYSIS_SELECTION));
            RunEventsFor(100);
            ASSERT_EQ(v.m_nRegressionLineChannel, c.nLineChannel);
            ASSERT_EQ(v.m_aChannelUnit[c.nLineChannel - 1].nSensorCode, SENSOR_REGRESSION_LINE);
            dialogs.QueueAnswer(strOut);
            v.OnCommand(ID_FILE_SAVE_AS);
            ASSERT_TRUE(WaitFor([&] { return QFileInfo::exists(strOut); }));
        }

        CHostApp app;
        app.m_nStoreCapacity = STORE;
        ASSERT_TRUE(app.InitInstance({strOut}));
        CHostView& r = *app.ActiveView();
        WaitWhileLoading(r);
        RunEventsFor(200);
        ASSERT_TRUE(
            WaitFor([&] { return r.m_bLinearRegression && r.m_nRegressionLineChannel == c.nLineChannel; }));
        ASSERT_TRUE(r.OnCommand(ID_EXIT_ANALYSIS));
        ASSERT_EQ(r.m_nSampleCount, N);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            SCOPED_TRACE(testing::Message() << "CH " << ch + 1);
            ASSERT_EQ(r.m_abChannelOn[ch], c.anCode[ch] != 0 ? 1 : 0);
            if (c.anCode[ch] == 0) continue;
            ASSERT_EQ(r.m_aChannelUnit[ch].nSensorCode, c.anCode[ch]);
            const double dScale = c.anCode[ch] == VOLTAGE_10V ? 1.0 : 5000.0;
            int nWrong = 0;
            QString strFirst;
            for (int i = 0; i < N; ++i) {
                const double dExpected = count(ch, i) / dScale;
                const double dGot = r.CaptureOrderSample(ch, i);
                if (dGot == dExpected) continue;
                if (nWrong++ == 0)
                    strFirst = QStringLiteral("sample %1: %2, not %3").arg(i).arg(dGot).arg(dExpected);
            }
            EXPECT_EQ(nWrong, 0) << "first: " << strFirst.toStdString();
        }
    }
}
