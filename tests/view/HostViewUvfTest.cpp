// The interface's sensor-table version check and the table upload: which
// version marks the identification as due, which reloads another definition
// folder, which is refused with its message, which asks for the upload, and
// the byte-exact frames of the upload paced by the interface's requests.
#include "view/HostView.h"

#include "TestSupport.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using CFrame = std::vector<BYTE>;

/// Records the frames the view sends, per link.
class CRecordingLinks : public IFrameLinks {
public:
    int WriteRfcomm(const BYTE* p, std::size_t n) override {
        m_rfcomm.emplace_back(p, p + n);
        return 0;
    }
    bool WriteDeviceLink(const BYTE* p, std::size_t n) override {
        m_device.emplace_back(p, p + n);
        return true;
    }
    int WriteUsbPort(const BYTE* p, std::size_t n, unsigned) override {
        m_usb.emplace_back(p, p + n);
        return 1;
    }
    std::vector<CFrame> m_rfcomm, m_device, m_usb;
};

int CountFrames(const std::vector<CFrame>& frames, BYTE nCmd) {
    int n = 0;
    for (const CFrame& f : frames)
        if (f.size() > 2 && f[2] == nCmd) ++n;
    return n;
}

void ProcessQueued() {
    // The view's queued calls (a queued call may queue one more).
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

/// An install folder with the shipped set, which a test may change.
struct CUvfViewFixture : ::testing::Test {
    ~CUvfViewFixture() override { m_pView.reset(); }
    /// The view as start-up builds it, over the default set, writing to the recorder.
    CHostView& MakeView() {
        {
            CRecordingNotifier quiet;
            CScopedNotifier guard(&quiet);
            m_pView = std::make_unique<CHostView>(nullptr, 4096, 1);
            m_pView->SetSensorCatalogue(&m_catalogue);
            m_catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
        }
        m_pView->m_sender.SetLinks(&m_links);
        return *m_pView;
    }
    BYTE Check(int nType, int nFlag, int nVersion) {
        CHostView& v = *m_pView;
        return v.CheckUvfVersion(nType, nFlag, nVersion, &v.m_bIdentifyPending, &v.m_nUvfUploadState);
    }

    CTempHome m_home;
    CTestInstall m_install{CTestInstall::Staged};
    CSensorCatalogue m_catalogue;
    CRecordingLinks m_links;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::unique_ptr<CHostView> m_pView;
};

/// Runs a hook while its message box is open, as a box's own event loop runs
/// the checks of the replies that arrive meanwhile.
class CNestingNotifier : public CRecordingNotifier {
public:
    void ShowMessage(const QString& strText, ENotifyIcon eIcon, const QString& strCaption = {}) override {
        CRecordingNotifier::ShowMessage(strText, eIcon, strCaption);
        m_nMaxOpen = std::max(m_nMaxOpen, ++m_nOpen);
        if (m_fnWhileOpen) m_fnWhileOpen();
        --m_nOpen;
    }
    std::function<void()> m_fnWhileOpen;
    int m_nOpen = 0, m_nMaxOpen = 0;
};

// --- Interfaces checked against the loaded folder -----------------------------------

TEST_F(CUvfViewFixture, VersionOfTheLoadedFolderOrNoneOrAnUnsupportedOne) {
    const struct {
        int nType;
        bool bDeviceLink;
        int nVersion;
        BYTE bPending;
        QString strMessage;
    } kCases[] = {
        {2, false, 54, 1, {}},
        {3, false, 54, 1, {}},
        {6, false, 54, 1, {}},
        {0, true, 54, 1, {}}, // any interface on the HID or COM link
        {2, false, 0, 0, {}},
        {2, false, 60, 0, "Your TKA UVF version (60) is not supported, please contact your administrator"},
        {2, false, 30, 0, "Your TKA UVF version (30) is not supported, please contact your administrator"},
        {0, true, 44, 0, "Your TKA UVF version (44) is not supported, please contact your administrator"},
        {6, false, 255, 0, "Your TKA UVF version (255) is not supported, please contact your administrator"},
    };
    CHostView& view = MakeView();
    const std::size_t nSensors = m_catalogue.m_SensorList.size();
    ASSERT_GT(nSensors, 0u);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nVersion);
        SCOPED_TRACE(c.nType);
        notifier.Clear();
        view.m_bIdentifyPending = 0;
        view.ForgetDeviceTable(); // each case is a connection of its own
        view.m_bLinkOpen = c.bDeviceLink ? 1 : 0;
        EXPECT_EQ(Check(c.nType, 1, c.nVersion), c.bPending);
        EXPECT_EQ(view.m_bIdentifyPending, c.bPending);
        if (c.strMessage.isEmpty()) {
            EXPECT_TRUE(notifier.Texts().empty());
        } else {
            ASSERT_EQ(notifier.Texts(), std::vector<QString>{c.strMessage});
            EXPECT_EQ(notifier.Entries()[0].eIcon, ENotifyIcon::None);
        }
        // Nothing reloaded, nothing uploaded.
        EXPECT_EQ(view.m_nUvfFolderVersion, UVF_FOLDER_DEFAULT);
        EXPECT_EQ(m_catalogue.m_SensorList.size(), nSensors);
        EXPECT_EQ(view.m_nUvfUploadState, 0);
    }
    EXPECT_TRUE(m_links.m_usb.empty());
    EXPECT_TRUE(m_links.m_device.empty());
}

TEST_F(CUvfViewFixture, OlderFolderIsLoadedOnceThenOnlyMarked) {
    // Only the default folder is shipped: asking for folder 48 reports its
    // missing files and leaves the catalogue empty.
    CHostView& view = MakeView();
    EXPECT_EQ(Check(2, 1, 48), 1);
    EXPECT_EQ(view.m_nUvfFolderVersion, 48);
    const std::size_t nMessages = notifier.Texts().size();
    EXPECT_GT(nMessages, 0u);
    EXPECT_TRUE(m_catalogue.m_SensorList.empty());

    view.m_bIdentifyPending = 0;
    EXPECT_EQ(Check(2, 1, 48), 1);
    EXPECT_EQ(notifier.Texts().size(), nMessages); // not read again
    EXPECT_EQ(view.m_nUvfFolderVersion, 48);
}

TEST_F(CUvfViewFixture, OlderFolderIsReadFromItsOwnFolder) {
    CHostView& view = MakeView();
    // Folder 48 is a copy of the default set; the default folder is gone, so
    // a clean read can only have come from folder 48.
    ASSERT_TRUE(CopyFolder(m_install.File("uvf54"), m_install.File("uvf48")));
    ASSERT_TRUE(QDir(m_install.File("uvf54")).removeRecursively());
    EXPECT_EQ(Check(2, 1, 48), 1);
    EXPECT_TRUE(notifier.Texts().empty());
    EXPECT_FALSE(m_catalogue.m_SensorList.empty());
    EXPECT_FALSE(view.GetSensorName(1, 12).isEmpty());
    EXPECT_EQ(view.m_nUvfFolderVersion, 48);
}

TEST_F(CUvfViewFixture, DefaultFolderComesBackAfterAnOlderInterface) {
    CHostView& view = MakeView();
    ASSERT_TRUE(CopyFolder(m_install.File("uvf54"), m_install.File("uvf48")));
    Check(2, 1, 48);
    ASSERT_EQ(view.m_nUvfFolderVersion, 48);
    notifier.Clear();
    view.m_bIdentifyPending = 0;
    // An interface with the default table plugged in next.
    EXPECT_EQ(Check(2, 1, 54), 1);
    EXPECT_TRUE(notifier.Texts().empty());
    EXPECT_EQ(view.m_nUvfFolderVersion, UVF_FOLDER_DEFAULT);
    EXPECT_FALSE(m_catalogue.m_SensorList.empty());
}

// --- Interfaces that take their table from the computer ------------------------------

TEST_F(CUvfViewFixture, UploadIsRequestedOncePerConnection) {
    CHostView& view = MakeView();
    ASSERT_EQ(view.m_bLinkOpen, 0);
    ASSERT_EQ(view.m_bRfcommLink, 0);
    EXPECT_EQ(Check(0, 1, 50), 1);
    EXPECT_EQ(view.m_nUvfUploadState, 1);
    EXPECT_EQ(view.m_nUvfFolderVersion, UVF_FOLDER_DEFAULT);
    EXPECT_EQ(Check(0, 1, 50), 1); // the next reply of the same connection
    ProcessQueued();
    EXPECT_EQ(CountFrames(m_links.m_usb, CMD_UVF_BEGIN), 1);
    EXPECT_TRUE(m_links.m_device.empty());
    EXPECT_EQ(view.m_bUvfUploading, 1);
    EXPECT_TRUE(notifier.Texts().empty());

    // Unplugged (no interface here): the upload is dropped, the next
    // connection is checked again and asks for a new upload.
    ASSERT_FALSE(view.ConnectDevice());
    EXPECT_EQ(view.m_bIdentifyPending, 0);
    EXPECT_EQ(view.m_nUvfUploadState, 0);
    EXPECT_EQ(view.m_bUvfUploading, 0);
    Check(0, 1, 50);
    ProcessQueued();
    EXPECT_EQ(CountFrames(m_links.m_usb, CMD_UVF_BEGIN), 2);
}

TEST_F(CUvfViewFixture, UploadRequestDroppedByADisconnectionIsNotStarted) {
    CHostView& view = MakeView();
    Check(0, 1, 50);
    ASSERT_FALSE(view.ConnectDevice()); // before the queued start runs
    ProcessQueued();
    EXPECT_EQ(CountFrames(m_links.m_usb, CMD_UVF_BEGIN), 0);
    EXPECT_EQ(view.m_nUvfUploadState, 0);
}

TEST_F(CUvfViewFixture, WatchdogReconnectionStartsTheUploadAtOnceUnlessOneIsWanted) {
    CHostView& view = MakeView();
    EXPECT_EQ(Check(0, 0, 50), 0);
    EXPECT_EQ(CountFrames(m_links.m_usb, CMD_UVF_BEGIN), 1); // without a queued step
    EXPECT_EQ(view.m_nUvfUploadState, 1);
    Check(0, 0, 50);
    EXPECT_EQ(CountFrames(m_links.m_usb, CMD_UVF_BEGIN), 1);
    // Below the oldest folder the watchdog's check does nothing.
    view.AbandonUvfUpload();
    Check(0, 0, 44);
    EXPECT_EQ(CountFrames(m_links.m_usb, CMD_UVF_BEGIN), 1);
    EXPECT_EQ(view.m_bIdentifyPending, 0);
}

TEST_F(CUvfViewFixture, OldInterfaceTableMismatchIsReportedOncePerConnection) {
    const struct {
        int nType;
        int nVersion;
        bool bMessage;
    } kCases[] = {
        {0, 30, true}, {4, 44, true}, {0, 0, true}, {1, 30, false}, // the small edition is not warned
    };
    CHostView& view = MakeView();
    ASSERT_EQ(m_catalogue.m_anAutoIdVersion[0], 54);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nVersion);
        SCOPED_TRACE(c.nType);
        notifier.Clear();
        view.m_bIdentifyPending = 0;
        EXPECT_EQ(Check(c.nType, 1, c.nVersion), 1);
        if (c.bMessage) {
            ASSERT_EQ(notifier.Texts(), std::vector<QString>{Msg::UvfFileMismatch});
            EXPECT_EQ(notifier.Entries()[0].eIcon, ENotifyIcon::Error);
        } else {
            EXPECT_TRUE(notifier.Texts().empty());
        }
        Check(c.nType, 1, c.nVersion);
        EXPECT_EQ(notifier.Texts().size(), c.bMessage ? 1u : 0u);
        EXPECT_EQ(view.m_nUvfUploadState, 0);
    }
    EXPECT_TRUE(m_links.m_usb.empty());
    EXPECT_EQ(Msg::UvfFileMismatch,
              "vKorin TKA and PC UVF file mismatch!!\nMay get wrong sensor indication!\n"
              "Upgrade vKorim TKA firmware to solve this problem.");
}

TEST_F(CUvfViewFixture, UploadGoesOverTheBluetoothSerialLinkWhenInUse) {
    CHostView& view = MakeView();
    view.m_bRfcommLink = 1;
    view.m_bLinkOpen = 0;
    view.StartUvfUpload();
    view.SendUvfChunk();
    EXPECT_EQ(CountFrames(m_links.m_rfcomm, CMD_UVF_BEGIN), 1);
    EXPECT_EQ(CountFrames(m_links.m_rfcomm, CMD_UVF_CHUNK), 1);
    EXPECT_TRUE(m_links.m_usb.empty());
    view.m_bRfcommLink = 0;
}

// --- The upload frames ----------------------------------------------------------------------

/// An id-voltage file of three rows: 12 values in all, v(k) = 300 k + 7.
QByteArray ThreeRowTable() {
    auto v = [](int k) { return QByteArray::number(300 * k + 7); };
    QByteArray s = "VR 54 \r\n//Id-resistor voltages\r\n3\t\t//Total Index\r\n//Packed ID\tNominal mV\r\n";
    for (int r = 0; r < 3; ++r)
        s += v(2 * r) + "\t" + v(2 * r + 1) + "\r\n";
    s += "//Low mV\tHigh mV\r\n";
    for (int r = 3; r < 6; ++r)
        s += v(2 * r) + "\t" + v(2 * r + 1) + "\r\n";
    return s;
}

TEST_F(CUvfViewFixture, ThreeRecordTableGoesInTwoChunksAndEndsAfterTheWait) {
    CHostView& view = MakeView();
    m_install.Write("uvf54/AUTOIDLOAD.txt", ThreeRowTable());
    view.StartUvfUpload();
    ASSERT_TRUE(notifier.Texts().empty());
    ASSERT_EQ(m_links.m_usb.size(), 1u);
    EXPECT_EQ(m_links.m_usb[0], (CFrame{0xAA, 0x03, 0x05, 54, 3, 0x55}));
    EXPECT_EQ(view.m_bUvfUploading, 1);
    EXPECT_EQ(view.m_nUvfUploadState, 1);

    auto value = [](int k) { return 300 * k + 7; };
    view.SendUvfChunk();
    CFrame first{0xAA, 0x16, 0x04, 0};
    for (int k = 0; k < 10; ++k) {
        first.push_back(static_cast<BYTE>(value(k) & 0xFF));
        first.push_back(static_cast<BYTE>(value(k) >> 8));
    }
    first.push_back(0x55);
    ASSERT_EQ(m_links.m_usb.size(), 2u);
    EXPECT_EQ(m_links.m_usb[1], first);
    EXPECT_FALSE(view.IsUvfEndPending());

    view.SendUvfChunk();
    CFrame second{0xAA, 0x16, 0x04, 1};
    for (int k = 10; k < 12; ++k) {
        second.push_back(static_cast<BYTE>(value(k) & 0xFF));
        second.push_back(static_cast<BYTE>(value(k) >> 8));
    }
    second.insert(second.end(), 16, 0);
    second.push_back(0x55);
    ASSERT_EQ(m_links.m_usb.size(), 3u);
    EXPECT_EQ(m_links.m_usb[2], second);
    EXPECT_EQ(second.size(), 25u);

    // The last chunk went out: the upload ends after its wait.
    EXPECT_TRUE(view.IsUvfEndPending());
    EXPECT_EQ(view.m_nUvfUploadState, 1);
    // A further request meanwhile has nothing left to send.
    view.SendUvfChunk();
    EXPECT_EQ(m_links.m_usb.size(), 3u);

    view.FinishUvfUpload(); // the timer step
    EXPECT_EQ(view.m_nUvfUploadState, 0);
    EXPECT_EQ(view.m_bUvfUploading, 0);
    EXPECT_TRUE(view.m_pAutoIdLoad.empty());
    EXPECT_FALSE(view.IsUvfEndPending());
    EXPECT_TRUE(m_links.m_device.empty());
}

TEST_F(CUvfViewFixture, ChunkRequestsFromTheInterfacePaceTheUpload) {
    CHostView& view = MakeView();
    m_install.Write("uvf54/AUTOIDLOAD.txt", ThreeRowTable());
    const BYTE abRequest[] = {0xAA, 0x01, REPLY_UVF_NEXT_CHUNK, 0x55};
    // No upload wanted: a request does nothing.
    view.m_parser.Feed(abRequest, sizeof abRequest);
    ProcessQueued();
    EXPECT_TRUE(m_links.m_usb.empty());

    view.StartUvfUpload();
    for (int i = 0; i < 3; ++i) {
        view.m_parser.Feed(abRequest, sizeof abRequest);
        ProcessQueued();
    }
    ASSERT_EQ(m_links.m_usb.size(), 3u); // the start and two chunks, nothing for the third request
    EXPECT_EQ(m_links.m_usb[1][3], 0);
    EXPECT_EQ(m_links.m_usb[2][3], 1);
    EXPECT_TRUE(view.IsUvfEndPending());
}

TEST_F(CUvfViewFixture, TableThatCannotBeLoadedStartsNoUpload) {
    CHostView& view = MakeView();
    ASSERT_TRUE(QFile::remove(m_install.File("uvf54/AUTOIDLOAD.txt")));
    Check(0, 1, 50);
    ProcessQueued();
    const std::vector<QString> texts = notifier.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Cannot load uvf file to buffer");
    EXPECT_EQ(notifier.Entries().back().eIcon, ENotifyIcon::None);
    EXPECT_EQ(CountFrames(m_links.m_usb, CMD_UVF_BEGIN), 0);
    // Nothing is wanted any more, so identification is not held back.
    EXPECT_EQ(view.m_nUvfUploadState, 0);
    EXPECT_EQ(view.m_bUvfUploading, 0);
    EXPECT_EQ(view.m_bIdentifyPending, 1);
}

TEST_F(CUvfViewFixture, UnsupportedVersionMessageIsNotStackedWhileOpen) {
    CHostView& view = MakeView();
    CNestingNotifier nesting;
    CScopedNotifier guard(&nesting);
    int nNested = 0;
    nesting.m_fnWhileOpen = [&] {
        // Two more replies arrive while the box waits for OK.
        if (nNested++ < 2) Check(2, 1, 60);
    };
    Check(2, 1, 60);
    EXPECT_EQ(nesting.m_nMaxOpen, 1);
    EXPECT_EQ(nesting.Texts().size(), 1u);
    // Once per connection: the next reply is not reported again; the next
    // connection's is.
    nesting.m_fnWhileOpen = nullptr;
    Check(2, 1, 60);
    EXPECT_EQ(nesting.Texts().size(), 1u);
    ASSERT_FALSE(view.ConnectDevice());
    Check(2, 1, 60);
    EXPECT_EQ(nesting.Texts().size(), 2u);
    EXPECT_EQ(view.m_bIdentifyPending, 0);
}

// --- Faults of the upload mended here ------------------------------------------------------

/// An id-voltage file of n rows, v(k) = 100 k + 3.
QByteArray RowTable(int n) {
    auto v = [](int k) { return QByteArray::number(100 * k + 3); };
    QByteArray s = "VR 54 \r\n//Id-resistor voltages\r\n" + QByteArray::number(n) +
                   "\t\t//Total Index\r\n//Packed ID\tNominal mV\r\n";
    for (int r = 0; r < n; ++r)
        s += v(2 * r) + "\t" + v(2 * r + 1) + "\r\n";
    s += "//Low mV\tHigh mV\r\n";
    for (int r = n; r < 2 * n; ++r)
        s += v(2 * r) + "\t" + v(2 * r + 1) + "\r\n";
    return s;
}

TEST_F(CUvfViewFixture, FiveRecordTableFillsTwoChunksExactly) {
    CHostView& view = MakeView();
    m_install.Write("uvf54/AUTOIDLOAD.txt", RowTable(5));
    view.StartUvfUpload();
    EXPECT_EQ(m_links.m_usb[0], (CFrame{0xAA, 0x03, 0x05, 54, 5, 0x55}));
    view.SendUvfChunk();
    EXPECT_FALSE(view.IsUvfEndPending());
    view.SendUvfChunk();
    ASSERT_EQ(m_links.m_usb.size(), 3u);
    CFrame second{0xAA, 0x16, 0x04, 1};
    for (int k = 10; k < 20; ++k) {
        second.push_back(static_cast<BYTE>((100 * k + 3) & 0xFF));
        second.push_back(static_cast<BYTE>((100 * k + 3) >> 8));
    }
    second.push_back(0x55);
    EXPECT_EQ(m_links.m_usb[2], second);
    EXPECT_TRUE(view.IsUvfEndPending());
    view.SendUvfChunk();
    EXPECT_EQ(m_links.m_usb.size(), 3u);
}

TEST_F(CUvfViewFixture, ChunkRequestBeforeTheTableSendsNothing) {
    CHostView& view = MakeView();
    Check(0, 1, 50); // wanted, the queued start not run yet
    ASSERT_EQ(view.m_nUvfUploadState, 1);
    view.SendUvfChunk();
    EXPECT_TRUE(m_links.m_usb.empty());
}

TEST_F(CUvfViewFixture, AnUploadWithoutChunkRequestsIsAbandoned) {
    CHostView& view = MakeView();
    m_install.Write("uvf54/AUTOIDLOAD.txt", RowTable(5));
    view.m_nUvfStallMs = 20;
    view.StartUvfUpload();
    view.SendUvfChunk();
    ASSERT_EQ(view.m_bUvfUploading, 1);
    ASSERT_TRUE(WaitFor([&] { return view.m_bUvfUploading == 0; }, 5000));
    // Identification is no longer held back by it.
    EXPECT_EQ(view.m_nUvfUploadState, 0);
    EXPECT_TRUE(view.m_pAutoIdLoad.empty());
}

TEST_F(CUvfViewFixture, NativeVersionIsAlwaysAccepted) {
    CHostView& view = MakeView();
    ASSERT_TRUE(CopyFolder(m_install.File("uvf54"), m_install.File("uvf48")));
    EXPECT_EQ(Check(2, 1, 48), 1);
    ASSERT_EQ(view.m_nUvfFolderVersion, 48);
    view.m_bIdentifyPending = 0;
    EXPECT_EQ(Check(2, 1, 54), 1);
    EXPECT_EQ(view.m_nUvfFolderVersion, 54);
    view.m_bIdentifyPending = 0;
    EXPECT_EQ(Check(0, 1, 54), 1); // an interface that takes its table
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST_F(CUvfViewFixture, AReconnectionWaitsForTheNewInterfacesReply) {
    CHostView& view = MakeView();
    view.m_nDeviceUvfVersion = 50; // what the interface that went away said
    ASSERT_FALSE(view.ConnectDevice());
    EXPECT_EQ(view.m_nDeviceUvfVersion, 0);
    // The watchdog's check on finding an interface again starts nothing.
    Check(0, 0, view.m_nDeviceUvfVersion);
    EXPECT_TRUE(m_links.m_usb.empty());
    EXPECT_EQ(view.m_nUvfUploadState, 0);
}

TEST_F(CUvfViewFixture, TableRowCountIsBoundedBeforeReading) {
    CHostView& view = MakeView();
    m_install.Write("uvf54/AUTOIDLOAD.txt", RowTable(0));
    view.StartUvfUpload();
    EXPECT_EQ(notifier.Texts().back(), "Cannot load uvf file to buffer");
    EXPECT_TRUE(m_links.m_usb.empty());
    notifier.Clear();
    m_install.Write("uvf54/AUTOIDLOAD.txt", RowTable(120));
    view.StartUvfUpload();
    ASSERT_FALSE(m_links.m_usb.empty());
    EXPECT_EQ(m_links.m_usb.back()[4], 100); // at most 100 records go out
}

} // namespace
