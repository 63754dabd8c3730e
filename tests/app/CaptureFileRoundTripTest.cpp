// Opening a capture file and saving it again gives back the counts it read,
// for every sensor code: also for edge distance and the edge velocities,
// whose store holds the value itself and whose file keeps value x 5000. The
// file is opened as the user opens it (named on the command line, or with
// Open and its dialog) and saved with Save As and its dialog.
#include "app/HostApp.h"

#include "CaptureFileSupport.h"
#include "GuiSupport.h"
#include "TestSupport.h"
#include "files/CaptureFile.h"
#include "platform/Notifier.h"
#include "view/CommandIds.h"
#include "view/HostView.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <gtest/gtest.h>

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
