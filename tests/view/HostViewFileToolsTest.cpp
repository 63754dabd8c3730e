// The view's Open Special, Pocket Excel and transfer commands, run through
// their command ids: files the view saved itself combined into one capture,
// the not-saved question, a bad file that leaves the capture, the workbook's
// name and row limit, the address check, and a send to a receiver on this
// computer that gets exactly the bytes Save As writes.
#include "view/HostView.h"

#include "GuiSupport.h"
#include "files/CaptureFile.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"
#include "view/CommandIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

constexpr int TEMPERATURE = 3; // "Temperature (-20 to 110°C)" of the shipped set

struct CViewFileToolsFixture : ::testing::Test, CCatalogueView {
    CViewFileToolsFixture() : CCatalogueView(1 << 16) {
        m_pView->m_strDataFolder = m_dir.Path();
        m_pView->m_fnAskSaveFileName = [this](const QString&, int& nType) {
            nType = 0;
            ++m_nSaveAsked;
            return m_strSaveAnswer;
        };
        m_pView->m_fnAskOpenFileName = [this](const QString&) {
            ++m_nOpenAsked;
            return QString();
        };
        m_pView->m_fnChooseOpenSpecial = [this]() -> std::optional<COpenSpecialChoice> {
            ++m_nChoiceAsked;
            return m_choice;
        };
    }
    ~CViewFileToolsFixture() override { m_pView.reset(); }

    // A stopped capture of the given channels: sample i of channel ch is
    // nBase + 10 * ch + i.
    void MakeCapture(std::vector<std::pair<int, int>> aChannels, int nSamples, int nBase, int nRate = 100) {
        CHostView& v = *m_pView;
        v.ResetChannels();
        std::array<bool, CHANNEL_COUNT> abOn{};
        for (auto [ch, nCode] : aChannels) {
            v.m_abChannelOn[ch] = 1;
            v.m_aChannelUnit[ch].nSensorCode = static_cast<WORD>(nCode);
            abOn[ch] = true;
        }
        v.m_nChannelCombo = CGraphPipeline::ChannelCombination(abOn);
        v.m_nRateCode = nRate;
        v.m_fSampleRate = static_cast<float>(nRate);
        v.m_nDuration = 10;
        v.m_nSampleCount = nSamples;
        v.m_bStoreFromZero = 1;
        v.m_nDrawState = DRAW_STOPPED;
        for (auto [ch, nCode] : aChannels)
            for (int i = 0; i < nSamples; ++i)
                v.m_aSampleStore.SetSample(ch, i, nBase + 10 * ch + i);
        v.m_bDataSaved = 0;
    }
    QString SaveAs(const QString& strName) {
        m_strSaveAnswer = m_dir.File(strName);
        m_pView->OnFileSaveAs();
        EXPECT_TRUE(QFileInfo::exists(m_strSaveAnswer));
        return m_strSaveAnswer;
    }
    // Three files the view saved itself.
    void SaveThreeFiles() {
        MakeCapture({{0, TEMPERATURE}}, 300, 1000);
        m_astrFile[0] = SaveAs("a.tka");
        MakeCapture({{1, 25}, {2, TEMPERATURE}}, 250, 2000);
        m_astrFile[1] = SaveAs("b.tka");
        MakeCapture({{0, 56}, {3, TEMPERATURE}}, 280, 3000);
        m_astrFile[2] = SaveAs("c.tka");
    }

    CTestDir m_dir;
    QString m_strSaveAnswer;
    std::optional<COpenSpecialChoice> m_choice;
    std::array<QString, 3> m_astrFile;
    int m_nSaveAsked = 0;
    int m_nOpenAsked = 0;
    int m_nChoiceAsked = 0;
};

} // namespace

TEST_F(CViewFileToolsFixture, OpenSpecialCombinesChannelsOfThreeFiles) {
    SaveThreeFiles();
    // Something else on screen, with a zero offset and a stretch of its own.
    MakeCapture({{0, TEMPERATURE}, {1, TEMPERATURE}}, 50, 500);
    CHostView& v = *m_pView;
    v.m_abZeroOn[0] = 1;
    v.m_afZeroOffset[0] = 1.5f;
    v.m_bDataSaved = 1;
    COpenSpecialChoice choice;
    choice.astrPath = {m_astrFile[0], m_astrFile[1], m_astrFile[2], QString()};
    choice.anChannel = {0, 2, 3, -1};
    m_choice = choice;
    notifier.Clear();
    EXPECT_TRUE(v.OnCommand(ID_OPEN_SPECIAL));
    EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();
    const QString strTemp = m_dir.File("temp.tka");
    EXPECT_EQ(v.m_strCurrentFile, strTemp);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        EXPECT_EQ(v.m_abChannelOn[ch] != 0, ch < 3) << ch;
    EXPECT_EQ(v.m_aChannelUnit[0].nSensorCode, TEMPERATURE);
    EXPECT_EQ(v.m_aChannelUnit[1].nSensorCode, TEMPERATURE);
    EXPECT_EQ(v.m_aChannelUnit[2].nSensorCode, TEMPERATURE);
    EXPECT_EQ(v.m_nSampleCount, 250); // the shortest file
    for (int i : {0, 1, 249}) {
        EXPECT_EQ(v.CaptureOrderSample(0, i), 1000 + i);
        EXPECT_EQ(v.CaptureOrderSample(1, i), 2000 + 20 + i);
        EXPECT_EQ(v.CaptureOrderSample(2, i), 3000 + 30 + i);
    }
    // Five stretch steps go once round: the channels show their sensors'
    // whole range, and the next Stretch autoscales.
    EXPECT_EQ(v.m_nStretchStep, 1);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_DOUBLE_EQ(v.m_adYMin[ch], v.m_aChannelUnit[ch].fMin) << ch;
        EXPECT_DOUBLE_EQ(v.m_adYMax[ch], v.m_aChannelUnit[ch].fMax) << ch;
    }
    // The combined file holds nothing of the capture shown before.
    CCaptureFileData d;
    QString strError;
    ASSERT_TRUE(ReadCaptureFileData(strTemp, false, 1 << 16, d, strError)) << strError.toStdString();
    EXPECT_FALSE(d.zero.has_value());
    EXPECT_EQ(v.m_abZeroOn[0], 0);
    EXPECT_EQ(v.m_afZeroOffset[0], 0.0f);
}

TEST_F(CViewFileToolsFixture, OpenSpecialAsksAboutUnsavedDataAndABadFileChangesNothing) {
    SaveThreeFiles();
    MakeCapture({{0, TEMPERATURE}}, 40, 700);
    CHostView& v = *m_pView;
    v.m_strCurrentFile = m_dir.File("shown.tka");
    COpenSpecialChoice choice;
    choice.astrPath = {m_astrFile[0], m_dir.Write("bad.tka", "VKRBF4\x00\x00"), QString(), QString()};
    choice.anChannel = {0, 0, -1, -1};
    m_choice = choice;

    // "No" to the question: Save As comes first, and nothing is combined.
    notifier.Clear();
    notifier.QueueAnswer(ENotifyAnswer::No);
    m_strSaveAnswer.clear();
    const int nSaves = m_nSaveAsked;
    v.OnCommand(ID_OPEN_SPECIAL);
    ASSERT_EQ(notifier.Texts(), std::vector<QString>{FileMsg::OpenNotSaved});
    EXPECT_EQ(m_nSaveAsked, nSaves + 1);
    EXPECT_EQ(m_nChoiceAsked, 0);

    // "Yes": the choice, then the bad second file: its message, and the
    // capture, its path and its unsaved state stay.
    notifier.Clear();
    notifier.QueueAnswer(ENotifyAnswer::Yes);
    const QString strShown = v.m_strCurrentFile;
    v.OnCommand(ID_OPEN_SPECIAL);
    EXPECT_EQ(m_nChoiceAsked, 1);
    ASSERT_EQ(notifier.Texts().size(), 2u);
    EXPECT_TRUE(notifier.Texts()[1].contains("damaged")) << notifier.Texts()[1].toStdString();
    EXPECT_EQ(v.m_strCurrentFile, strShown);
    EXPECT_EQ(v.m_bDataSaved, 0);
    EXPECT_EQ(v.m_nSampleCount, 40);
    EXPECT_EQ(v.CaptureOrderSample(0, 39), 700 + 39);
    EXPECT_FALSE(QFileInfo::exists(m_dir.File("temp.tka")));
}

TEST_F(CViewFileToolsFixture, PocketExcelThroughItsCommand) {
    CHostView& v = *m_pView;
    QStringList astrProposed;
    QString strAnswer = m_dir.File("sheet.pxl");
    v.m_fnAskPocketExcelFileName = [&](const QString& strProposed) {
        astrProposed << strProposed;
        return strAnswer;
    };
    struct CCase {
        int nSamples;
        bool bMessage;
    };
    for (const CCase& c : {CCase{16380, false}, CCase{16381, true}}) {
        MakeCapture({{0, TEMPERATURE}}, c.nSamples, 100);
        v.m_strCurrentFile = m_dir.File("run.tka");
        notifier.Clear();
        v.OnCommand(ID_CONVERT_TO_POCKET_EXCEL);
        EXPECT_EQ(astrProposed.constLast(), m_dir.File("run.pxl")); // never the capture file itself
        EXPECT_EQ(v.m_strCurrentFile, strAnswer);
        EXPECT_TRUE(QFileInfo(strAnswer).size() > 16380 * 28);
        const auto entries = notifier.Entries();
        ASSERT_EQ(entries.size(), c.bMessage ? 1u : 0u);
        if (c.bMessage) {
            EXPECT_EQ(entries[0].strText, QStringLiteral("Only the first 16380 data are stored!"));
            EXPECT_EQ(entries[0].strCaption, QStringLiteral("Too much data"));
            EXPECT_EQ(entries[0].eIcon, ENotifyIcon::Information);
        }
    }
    // A folder that cannot take the file: a message, no file.
    strAnswer = m_dir.File("missing/sheet.pxl");
    notifier.Clear();
    v.OnCommand(ID_CONVERT_TO_POCKET_EXCEL);
    ASSERT_EQ(notifier.Texts().size(), 1u);
    EXPECT_TRUE(notifier.Texts()[0].contains(strAnswer));
}

TEST_F(CViewFileToolsFixture, ServerAddressesAreCheckedAndKeptInMemoryOnly) {
    CHostView& v = *m_pView;
    std::optional<QString> answer;
    QStringList astrShown;
    v.m_fnAskServerAddress = [&](const QString& strAddress) {
        astrShown << strAddress;
        return answer;
    };
    struct CCase {
        std::optional<QString> answer;
        QString strAfter;
        bool bMessage;
    };
    const CCase cases[] = {
        {QStringLiteral("192.168.1.20"), "192.168.1.20", false},
        {QStringLiteral(" lab-pc.school.example "), "lab-pc.school.example", false},
        {std::nullopt, "lab-pc.school.example", false},
        {QStringLiteral("192.168.1.300"), "lab-pc.school.example", true},
        {QString(300, 'a'), "lab-pc.school.example", true},
        {QString(), "lab-pc.school.example", true},
    };
    for (const CCase& c : cases) {
        answer = c.answer;
        notifier.Clear();
        v.OnCommand(ID_SET_SERVER_ADDRESS);
        EXPECT_EQ(v.m_strServerAddress, c.strAfter);
        EXPECT_EQ(notifier.Texts().size(), c.bMessage ? 1u : 0u);
    }
    EXPECT_EQ(astrShown[1], "192.168.1.20"); // the dialog starts with the current address
    EXPECT_EQ(v.m_AddressList, (QStringList{"lab-pc.school.example", "192.168.1.20"}));
    // Nothing is written beside the program.
    EXPECT_FALSE(QFileInfo::exists(MakeInstallPath("IPAdd.txt")));
}

TEST_F(CViewFileToolsFixture, ASendGivesTheReceiverExactlyTheBytesSaveAsWrites) {
    MakeCapture({{0, TEMPERATURE}, {2, 25}}, 5000, 1200);
    CHostView& v = *m_pView;
    const QString strSaved = SaveAs("saved.tka");
    QFile saved(strSaved);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray expected = saved.readAll();

    // The receiver on port 8000, where the program sends by default; on a
    // free port when another program holds 8000 here.
    EXPECT_EQ(v.m_nTransferPort, 8000);
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, TRANSFER_PORT)) {
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    }
    QByteArray received;
    bool bClosed = false;
    QFile::Permissions permissions;
    QString strSendFile;
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket* p = server.nextPendingConnection();
        strSendFile = v.m_strSendFile;
        permissions = QFileInfo(strSendFile).permissions();
        QObject::connect(p, &QTcpSocket::readyRead, [&, p] { received += p->readAll(); });
        QObject::connect(p, &QTcpSocket::disconnected, [&, p] {
            received += p->readAll();
            bClosed = true;
        });
    });
    v.m_nTransferPort = server.serverPort();
    v.m_fnAskServerAddress = [](const QString&) { return std::optional<QString>("127.0.0.1"); };
    v.OnCommand(ID_SET_SERVER_ADDRESS);
    notifier.Clear();
    v.OnCommand(ID_SEND_GRAPH_VIA_WLAN);
    EXPECT_TRUE(v.TransferRunning());
    // Open waits for the transfer.
    v.OnCommand(ID_FILE_OPEN);
    EXPECT_EQ(m_nOpenAsked, 0);
    ASSERT_TRUE(WaitFor([&] { return bClosed && !notifier.Texts().empty(); }));
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{QStringLiteral("Transfer finish")});
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_EQ(m_nOpenAsked, 1);
    // The file sent lay in the private temporary folder, for this user only, and is gone.
    EXPECT_TRUE(strSendFile.startsWith(TempDir() + "/")) << strSendFile.toStdString();
    EXPECT_EQ(permissions & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                              QFileDevice::WriteUser),
              QFile::Permissions());
    EXPECT_FALSE(QFileInfo::exists(strSendFile));
    // The capture on screen keeps its own path.
    EXPECT_EQ(v.m_strCurrentFile, strSaved);
}

TEST_F(CViewFileToolsFixture, SendFailuresNameTheAddressAndExitEndsATransfer) {
    MakeCapture({{0, TEMPERATURE}}, 100, 1200);
    CHostView& v = *m_pView;
    v.m_bDataSaved = 1;
    // No address yet.
    notifier.Clear();
    v.OnCommand(ID_SEND_GRAPH_VIA_WLAN);
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{FileMsg::TransferNoAddress});
    EXPECT_FALSE(v.TransferRunning());

    // Nobody listening.
    int nPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        nPort = probe.serverPort();
    }
    v.m_nTransferPort = nPort;
    v.m_strServerAddress = "127.0.0.1";
    notifier.Clear();
    v.OnCommand(ID_SEND_GRAPH_VIA_WLAN);
    ASSERT_TRUE(WaitFor([&] { return !notifier.Texts().empty(); }));
    ASSERT_EQ(notifier.Texts().size(), 1u);
    EXPECT_TRUE(notifier.Texts()[0].startsWith(FileMsg::TransferTimeOut + "\n127.0.0.1"));

    // A receiver that takes the connection and never reads: Exit ends the
    // transfer at once, and the file to send goes.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    v.m_nTransferPort = server.serverPort();
    notifier.Clear();
    v.OnCommand(ID_SEND_GRAPH_VIA_WLAN);
    ASSERT_TRUE(v.TransferRunning());
    const QString strSendFile = v.m_strSendFile;
    EXPECT_TRUE(QFileInfo::exists(strSendFile));
    v.OnCommand(ID_CLOSE);
    EXPECT_FALSE(v.TransferRunning());
    EXPECT_FALSE(QFileInfo::exists(strSendFile));
    WaitFor([] { return false; }, 50);
    EXPECT_TRUE(notifier.Texts().empty()); // cancelled: nothing to say
}
