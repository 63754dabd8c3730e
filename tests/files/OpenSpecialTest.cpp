// Open Special: the choice of one channel per file (names, the channel list,
// files that do not match or do not read), and the combined capture built
// from the chosen channels alone.
#include "files/OpenSpecial.h"
#include "FileTestView.h"
#include "TestSupport.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorCodes.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int TEMPERATURE = 3; // "Temperature (-20 to 110°C)" of the shipped set

// Sample i of a file's slot.
std::uint16_t Value(int nFile, int nSlot, int i) {
    return static_cast<std::uint16_t>(1000 * nFile + 100 * nSlot + i);
}

struct COpenSpecialFixture : ::testing::Test {
    COpenSpecialFixture() {
        m_strOldInstall = g_strInstallDir;
        SetInstallDir(StagedInstallDir());
        m_catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
        notifier.Clear();
    }
    ~COpenSpecialFixture() override { SetInstallDir(m_strOldInstall); }

    // A file written as the program writes them (layout 2, four blocks).
    QString Write(const QString& strName, int nFile, std::vector<std::pair<int, int>> aSlots, int nSamples,
                  int nRate = 100, int nDuration = 20) {
        CCaptureFileData d;
        std::array<bool, CHANNEL_COUNT> abOn{};
        for (auto [nSlot, nCode] : aSlots) {
            d.abChannelOn[nSlot] = 1;
            d.anSensorCode[nSlot] = static_cast<WORD>(nCode);
            abOn[nSlot] = true;
        }
        d.nChannelCombo = Combo(abOn);
        d.nRateCode = nRate;
        d.nDuration = nDuration;
        d.nSampleCount = nSamples;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            d.anSamples[ch].resize(static_cast<std::size_t>(nSamples));
            for (int i = 0; i < nSamples; ++i)
                d.anSamples[ch][static_cast<std::size_t>(i)] = abOn[ch] ? Value(nFile, ch, i) : 0;
        }
        QString strError;
        const QString strPath = m_dir.File(strName);
        EXPECT_TRUE(WriteCaptureFileData(strPath, d, nullptr, strError)) << strError.toStdString();
        return strPath;
    }
    static int Combo(const std::array<bool, CHANNEL_COUNT>& abOn);

    COpenSpecialState State() {
        COpenSpecialState s(&m_catalogue, 1 << 16);
        s.m_fnChooseChannel = [this](const std::array<QString, CHANNEL_COUNT>& astrNames) {
            m_aAsked.push_back(astrNames);
            return m_nAnswer;
        };
        return s;
    }

    CTestDir m_dir;
    QString m_strOldInstall;
    CSensorCatalogue m_catalogue;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::vector<std::array<QString, CHANNEL_COUNT>> m_aAsked;
    int m_nAnswer = -1;
};

int COpenSpecialFixture::Combo(const std::array<bool, CHANNEL_COUNT>& abOn) {
    // The combination codes of the capture-file header.
    const int nMask = (abOn[0] ? 1 : 0) | (abOn[1] ? 2 : 0) | (abOn[2] ? 4 : 0) | (abOn[3] ? 8 : 0);
    switch (nMask) {
    case 1:
    case 2:
    case 4:
    case 8:
        return 0;
    case 3:
        return 1;
    case 5:
        return 2;
    case 9:
        return 3;
    case 6:
        return 5;
    case 10:
        return 6;
    case 12:
        return 7;
    case 7:
        return 4;
    case 11:
        return 8;
    case 13:
        return 9;
    case 14:
        return 10;
    case 15:
        return 11;
    default:
        return -1;
    }
}

QString TemperatureName() {
    return QStringLiteral("Temperature (-20 to 110°C)");
}

} // namespace

TEST_F(COpenSpecialFixture, ChoosingGraphsInOrder) {
    const QString strOne = Write("one.tka", 1, {{1, TEMPERATURE}}, 50);
    const QString strFour = Write("four.tka", 2, {{0, TEMPERATURE}, {1, 9999}, {3, TEMPERATURE}}, 50);
    COpenSpecialState s = State();
    EXPECT_EQ(s.m_abBrowseEnabled, (std::array<bool, 4>{true, false, false, false}));
    // Graph 2 cannot be chosen before graph 1.
    s.BrowseGraph(1, strOne);
    EXPECT_EQ(s.Choice().anChannel[1], -1);

    // A file with one channel: that channel, without asking.
    s.BrowseGraph(0, strOne);
    EXPECT_TRUE(m_aAsked.empty());
    EXPECT_EQ(s.Choice().anChannel[0], 1);
    EXPECT_EQ(s.m_strChannelText[0], QStringLiteral("Ch2: ") + TemperatureName());
    EXPECT_EQ(s.m_strPathText[0], strOne);
    EXPECT_TRUE(s.m_abBrowseEnabled[1]);
    EXPECT_FALSE(s.m_abBrowseEnabled[2]);

    // Several channels: the list names them; a code no record names, and an
    // absent slot, are "No Sensor".
    m_nAnswer = 3;
    s.BrowseGraph(1, strFour);
    ASSERT_EQ(m_aAsked.size(), 1u);
    EXPECT_EQ(m_aAsked[0],
              (std::array<QString, 4>{QStringLiteral("Ch1: ") + TemperatureName(), "No Sensor", "No Sensor",
                                      QStringLiteral("Ch4: ") + TemperatureName()}));
    EXPECT_EQ(s.Choice().anChannel[1], 3);
    EXPECT_EQ(s.m_strChannelText[1], QStringLiteral("Ch4: ") + TemperatureName());

    // A refused file leaves the graph's earlier choice whole.
    CFileBuilder bad;
    bad.Raw("VKRBFZ").I32(0).I16(0).I16(TEMPERATURE).I32(100).I32(20).Raw("data").I32(0);
    s.BrowseGraph(0, m_dir.Write("bad.tka", bad.Bytes()));
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{FileMsg::OpenSpecialHeaderError});
    notifier.Clear();
    EXPECT_EQ(s.Choice().astrPath[0], strOne);
    EXPECT_EQ(s.Choice().anChannel[0], 1);

    // Cancel in the channel list leaves the graph as it was.
    m_nAnswer = -1;
    s.BrowseGraph(2, strFour);
    EXPECT_EQ(s.Choice().anChannel[2], -1);
    EXPECT_FALSE(s.m_abBrowseEnabled[3]);
    EXPECT_TRUE(notifier.Texts().empty());
    s.Cancel();
    EXPECT_EQ(s.Choice().anChannel, (std::array<int, 4>{-1, -1, -1, -1}));
}

TEST_F(COpenSpecialFixture, FilesThatDoNotFitAreRefusedWithTheirMessage) {
    const QString strFirst = Write("first.tka", 1, {{0, TEMPERATURE}}, 40, 100, 20);
    CFileBuilder badMagic;
    badMagic.Raw("VKRBFZ").I32(0).I16(0).I16(TEMPERATURE).I32(100).I32(20).Raw("data").I32(0);
    CFileBuilder badData;
    badData.Raw("VKRBF4").I32(0).I16(0).I16(TEMPERATURE).I32(100).I32(20).Raw("dat!").I32(0);
    CFileBuilder badCombo;
    badCombo.Raw("VKRBF4").I32(12).I32(100).I32(20).Raw("data").I32(0);
    CFileBuilder badCount;
    badCount.Raw("VKRBF4").I32(0).I16(0).I16(TEMPERATURE).I32(100).I32(20).Raw("data").I32(-5);
    // Something that is not a file at all: refused like a damaged file, without waiting on it.
    CFifoWatch fifo(m_dir.File("pipe.tka"));
    ASSERT_TRUE(fifo.Made());
    struct CCase {
        QString strPath;
        QString strMessage; // empty: nothing said
    };
    const CCase cases[] = {
        {m_dir.File("pipe.tka"),
         FileMsg::Damaged.arg(m_dir.File("pipe.tka"), "it is a named pipe (FIFO), not a file")},
        {Write("shorter.tka", 2, {{0, TEMPERATURE}}, 40, 100, 10), FileMsg::OpenSpecialNotSame},
        {Write("faster.tka", 2, {{0, TEMPERATURE}}, 40, 1000, 20), FileMsg::OpenSpecialNotSame},
        {m_dir.Write("magic.tka", badMagic.Bytes()), FileMsg::OpenSpecialHeaderError},
        {m_dir.Write("data.tka", badData.Bytes()), FileMsg::DataHeaderError},
        {m_dir.Write("combo.tka", badCombo.Bytes()),
         FileMsg::Damaged.arg(m_dir.File("combo.tka"), "channel combination 12")},
        {m_dir.Write("count.tka", badCount.Bytes()),
         FileMsg::Damaged.arg(m_dir.File("count.tka"), "-5 samples per channel")},
        {m_dir.File("missing.tka"), QString()},
    };
    for (const CCase& c : cases) {
        COpenSpecialState s = State();
        s.BrowseGraph(0, strFirst);
        ASSERT_EQ(s.Choice().anChannel[0], 0);
        notifier.Clear();
        s.BrowseGraph(1, c.strPath);
        EXPECT_EQ(s.Choice().anChannel[1], -1) << c.strPath.toStdString();
        EXPECT_TRUE(s.m_strPathText[1].isEmpty());
        EXPECT_TRUE(s.m_strChannelText[1].isEmpty());
        EXPECT_FALSE(s.m_abBrowseEnabled[2]);
        const std::vector<QString> astrExpected =
            c.strMessage.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.strMessage};
        EXPECT_EQ(notifier.Texts(), astrExpected) << c.strPath.toStdString();
    }
    EXPECT_FALSE(fifo.SomeoneWaited());
}

TEST_F(COpenSpecialFixture, TheCombinedCaptureHoldsTheChosenChannels) {
    // Graph 1 from an older file with channels 2 and 3 only (blocks only for
    // those two), channel 3 chosen: channel 2's block is stepped over.
    CFileBuilder old;
    old.Raw("VKRBF3").I32(5).I16(1).I16(TEMPERATURE).I16(2).I16(659).I32(100).I32(20).Raw("data").I32(1000);
    for (int nSlot : {1, 2})
        for (int i = 0; i < 1000; ++i)
            old.I16(Value(7, nSlot, i));
    COpenSpecialChoice choice;
    choice.astrPath[0] = m_dir.Write("old.tka", old.Bytes());
    choice.anChannel[0] = 2;
    choice.astrPath[1] = Write("b.tka", 2, {{0, TEMPERATURE}, {3, 25}}, 800);
    choice.anChannel[1] = 3;
    choice.astrPath[3] = Write("d.tka", 3, {{1, TEMPERATURE}}, 900);
    choice.anChannel[3] = 1;
    CCaptureFileData d;
    QString strError;
    ASSERT_TRUE(BuildOpenSpecialCapture(choice, 1 << 16, d, strError)) << strError.toStdString();
    EXPECT_EQ(d.nSampleCount, 800);
    EXPECT_EQ(d.nRateCode, 100);
    EXPECT_EQ(d.nDuration, 20);
    EXPECT_EQ(d.abChannelOn, (std::array<BYTE, 4>{1, 1, 0, 1}));
    EXPECT_EQ(d.anSensorCode, (std::array<WORD, 4>{659, 25, 0, TEMPERATURE}));
    EXPECT_EQ(d.nChannelCombo, 8);
    for (int i : {0, 1, 799}) {
        EXPECT_EQ(d.SampleAt(0, i), Value(7, 2, i));
        EXPECT_EQ(d.SampleAt(1, i), Value(2, 3, i));
        EXPECT_EQ(d.SampleAt(3, i), Value(3, 1, i));
    }
    // A fresh object: nothing but the header and the blocks; the sections
    // are those of an empty capture, with the stretch step of one just cleared.
    CCaptureFileData empty;
    empty.nStretchStep = 0;
    EXPECT_EQ(CaptureFileSectionBytes(d), CaptureFileSectionBytes(empty));

    // A bad later file ends the whole build with its message.
    CFileBuilder badData;
    badData.Raw("VKRBF4").I32(0).I16(0).I16(TEMPERATURE).I32(100).I32(20).Raw("nope").I32(0);
    choice.astrPath[3] = m_dir.Write("bad.tka", badData.Bytes());
    EXPECT_FALSE(BuildOpenSpecialCapture(choice, 1 << 16, d, strError));
    EXPECT_EQ(strError, FileMsg::DataHeaderError);
    // A file gone since it was chosen, too.
    choice.astrPath[3] = m_dir.File("gone.tka");
    EXPECT_FALSE(BuildOpenSpecialCapture(choice, 1 << 16, d, strError));
    EXPECT_TRUE(strError.contains(m_dir.File("gone.tka")));
    // A channel the file does not hold.
    choice.astrPath[3] = Write("d2.tka", 3, {{1, TEMPERATURE}}, 900);
    choice.anChannel[3] = 2;
    EXPECT_FALSE(BuildOpenSpecialCapture(choice, 1 << 16, d, strError));
    // Nothing chosen builds nothing.
    EXPECT_FALSE(BuildOpenSpecialCapture(COpenSpecialChoice{}, 1 << 16, d, strError));
}
