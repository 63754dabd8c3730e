// The view's Bluetooth entry points: the command without an adapter, the
// radio found when it appears, the PIN policy, the serial link's connection
// through the view, its write errors and its disconnection, and a logger's
// download started from the Tools list.
#include "view/HostView.h"

#include "analysis/ui/DlgToolsMenu.h"

#include "GuiSupport.h"
#include "bluetooth/ui/BluetoothDialogs.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "platform/testing/FakeBluetooth.h"
#include "sensors/SensorCodes.h"
#include "view/CommandIds.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class HostViewBluetooth : public ::testing::Test {
protected:
    HostViewBluetooth() { MakeView(); }
    ~HostViewBluetooth() override { m_pView.reset(); }
    CHostView& View() { return *m_pView; }

    /// A fresh view with a fake Bluetooth manager (no radio yet).
    void MakeView() {
        m_pView.reset();
        {
            CRecordingNotifier quiet;
            CScopedNotifier guard(&quiet);
            m_pView = std::make_unique<CHostView>(nullptr, 4096, 1);
        }
        auto manager = std::make_unique<CFakeBluetoothManager>();
        m_pManager = manager.get();
        View().SetBluetoothManager(std::move(manager));
    }

    /// A logging unit with the given unit code, found and connected in slot 0
    /// as the LE selection dialog does it; its unit-code report then fills
    /// the slot's tables. Returns the unit's fake GATT peer.
    CFakeGattClient::CUnit& ConnectLogger(int nUnitCode) {
        m_pRadio = m_pManager->AddRadio();
        auto& unit = m_pRadio->units[LOGGER];
        unit.services = {BleServiceUuid()};
        unit.chars[BleServiceUuid()] = {BleDataCharUuid(), BleCommandCharUuid()};
        m_pRadio->names[LOGGER] = "Logger";
        EXPECT_TRUE(View().EnsureBluetoothRadio());
        ConnectLoggerInTheDialog();
        EXPECT_EQ(View().m_aBleSlot[0].m_bConnected, 1);
        // The unit's report: five words, then its unit code.
        QByteArray report(12, '\0');
        report[10] = static_cast<char>(nUnitCode & 0xFF);
        report[11] = static_cast<char>(nUnitCode >> 8);
        Client()->Notify(report);
        EXPECT_EQ(View().m_aBleSlot[0].m_nUnitCode, nUnitCode);
        return unit;
    }
    /// The LE selection dialog open: the logger is found and Connect pressed.
    void ConnectLoggerInTheDialog() {
        View().m_bBtSelectOpen = 1;
        View().m_bt4Select.Open(m_pRadio);
        m_pRadio->Find(LOGGER);
        View().m_bt4Select.OnConnectButton(0);
        View().m_bBtSelectOpen = 0;
    }
    CFakeGattClient* Client() { return m_pRadio->GattClientFor(LOGGER); }

    /// The logger's information reply: 10 samples/s for 60 s, 600 samples,
    /// and the channel byte (a weather unit's channel bits, else the entry).
    static QByteArray LogInfoReply(int nChannelByte) {
        const BYTE ab[] = {0xA3, 0xA3, 1, 0, 60, 0, 0x58, 0x02, 0, 0, static_cast<BYTE>(nChannelByte),
                           0,    0,    0};
        return QByteArray(reinterpret_cast<const char*>(ab), sizeof ab);
    }

    /// A tool of the Tools list as the user runs it: its entry in the list,
    /// then fnAnswer deals with the tool's dialog once it shows. No hook of
    /// the view is replaced.
    template <class TDialog>
    void RunToolAsTheUser(const QString& strTool, const std::function<void(TDialog&)>& fnAnswer) {
        QObject guard; // ends the answering once the command has returned
        bool bListAnswered = false, bDialogAnswered = false;
        std::function<void()> answer = [&] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (auto* pList = qobject_cast<CDlgToolsMenu*>(pModal); pList && !bListAnswered) {
                bListAnswered = true;
                pList->List()->setCurrentIndex(pList->List()->findText(strTool));
                pList->RunButton()->click();
            } else if (auto* pDialog = qobject_cast<TDialog*>(pModal); pDialog && !bDialogAnswered) {
                bDialogAnswered = true;
                fnAnswer(*pDialog);
                return;
            }
            QTimer::singleShot(0, &guard, answer);
        };
        QTimer::singleShot(0, &guard, answer);
        View().OnCommand(ID_TOOLS_SETTINGS);
        EXPECT_TRUE(bListAnswered);
        EXPECT_TRUE(bDialogAnswered);
    }
    static QPushButton* Button(QWidget& dialog, const QString& strText) {
        for (QPushButton* pButton : dialog.findChildren<QPushButton*>())
            if (pButton->text() == strText) return pButton;
        ADD_FAILURE() << "no button " << strText.toStdString();
        return nullptr;
    }
    /// "Remote Log Data": in the load dialog the unit's reply arrives, then
    /// "Load Data" is pressed once it is enabled.
    void RunRemoteLogData(const QByteArray& reply) {
        RunToolAsTheUser<CRemLogLoadDlg>(QStringLiteral("Remote Log Data"), [&](CRemLogLoadDlg& dlg) {
            Client()->Notify(reply);
            QPushButton* pLoad = Button(dlg, QStringLiteral("Load Data"));
            if (pLoad && pLoad->isEnabled()) pLoad->click();
            if (dlg.isVisible()) dlg.reject();
        });
    }
    static int FetchWords(const CFakeGattClient::CUnit& unit) {
        int n = 0;
        for (const QByteArray& d : unit.written)
            n += d == QByteArray("\xA3\xA3", 2) ? 1 : 0;
        return n;
    }

    static constexpr BtAddress LOGGER = 0x0E7C00000C05ull;
    CTempHome m_home;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::unique_ptr<CHostView> m_pView;
    CFakeBluetoothManager* m_pManager = nullptr;
    CFakeBluetoothRadio* m_pRadio = nullptr;
};

TEST_F(HostViewBluetooth, WithoutAnAdapterTheCommandSaysSo) {
    // The real manager on a machine without an adapter, then the fake one.
    View().SetBluetoothManager(CreateBluetoothManager());
    int nDialogs = 0;
    View().m_fnRunBt4Select = [&] { return ++nDialogs, false; };
    EXPECT_TRUE(View().OnCommand(ID_SELECT_BLUETOOTH_DEVICE));
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{"NO BLUETOOTH DEVICE"});
    EXPECT_EQ(nDialogs, 0);
    EXPECT_EQ(View().m_bBtSelectOpen, 0);
}

TEST_F(HostViewBluetooth, TheRadioIsFoundWhenItAppears) {
    int nDialogs = 0;
    View().m_fnRunBt4Select = [&] { return ++nDialogs, false; };
    View().OnSelectBluetoothDevice();
    EXPECT_EQ(nDialogs, 0);
    CFakeBluetoothRadio* pRadio = m_pManager->AddRadio();
    pRadio->bUsable = false;
    m_pManager->AddRadio();
    View().OnSelectBluetoothDevice();
    EXPECT_EQ(nDialogs, 1);
    EXPECT_EQ(View().m_pBtRadio, m_pManager->Radio(1)); // the first usable one
    ASSERT_TRUE(View().m_rfcomm);
}

TEST_F(HostViewBluetooth, PinOnlyForTheUnitBeingConnectedFromTheDialog) {
    CFakeBluetoothRadio* pRadio = m_pManager->AddRadio();
    const BtAddress nUnit = 0x0E7C00000001ull;
    pRadio->units[nUnit];
    pRadio->units[nUnit].nConnectResult = 0x11;   // the connect fails after asking
    EXPECT_EQ(m_pManager->RequestPin(nUnit), ""); // nobody is connecting
    QString strDuring, strOther;
    View().m_fnRunBt4Select = [&] {
        pRadio->Find(nUnit);
        // The unit asks while the dialog's connect runs.
        pRadio->units[nUnit].fnPeer = nullptr;
        View().m_bt4Select.m_fnChanged = [&] {
            if (View().m_bt4Select.m_strStatus == "Connecting..") {
                strDuring = m_pManager->RequestPin(nUnit);
                strOther = m_pManager->RequestPin(0x0E7C00000002ull);
            }
        };
        View().m_bt4Select.OnConnectButton(0);
        View().m_bt4Select.m_fnChanged = nullptr;
        return false;
    };
    View().OnSelectBluetoothDevice();
    EXPECT_EQ(strDuring, "8062");
    EXPECT_EQ(strOther, "");
    EXPECT_EQ(m_pManager->RequestPin(nUnit), ""); // the connect is over
}

TEST_F(HostViewBluetooth, AUnitsLaterRefusalOfAWriteIsShown) {
    auto& unit = ConnectLogger(7);
    EXPECT_EQ(unit.askedService, BleServiceUuid());
    notifier.Clear();
    View().WriteBleCommand(0, BLE_CMD_STOP);
    EXPECT_TRUE(notifier.Texts().empty()); // the call itself went out
    Client()->FailLater(BtError::GATT_CHARACTERISTIC_WRITE);
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{"Error: 0x00051002"});
}

TEST_F(HostViewBluetooth, AnAmbiguousUnitReopensTheSelectionOncePerConnection) {
    // The unit's id voltages from 100 to 200 name group 1, id 4, which has several candidates.
    const QString strOldInstall = g_strInstallDir;
    SetInstallDir(StagedInstallDir());
    CSensorCatalogue catalogue;
    {
        CRecordingNotifier quiet;
        CScopedNotifier guard(&quiet);
        catalogue.LoadAutoIdFile(UVF_FOLDER_DEFAULT);
        catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
    }
    catalogue.m_pIdVoltageTable.fill(CIdVoltageRange{});
    catalogue.m_pIdVoltageTable[0] = {(1 << 8) | 4, 100, 200};
    View().SetSensorCatalogue(&catalogue);
    ConnectLogger(7);
    int nDialogs = 0;
    View().m_fnRunBt4Select = [&] { return ++nDialogs, false; };
    // Plain-unit reports (18 bytes, no unit code) whose voltages keep changing.
    auto report = [](int nVolts) {
        QByteArray d(18, '\0');
        d[0] = static_cast<char>(nVolts & 0xFF);
        d[1] = static_cast<char>(nVolts >> 8);
        return d;
    };
    for (int nVolts : {120, 150, 180, 130, 190}) {
        Client()->Notify(report(nVolts));
        QCoreApplication::processEvents();
    }
    EXPECT_GT(View().m_aBleSlot[0].m_astrName[0][1].size(), 0); // it was ambiguous
    EXPECT_EQ(nDialogs, 1);
    EXPECT_EQ(m_pRadio->nDiscoveries, 2); // the connect's scan and the one reopening

    // Once the unit has reconnected it may ask again.
    View().m_bt4Select.OnUnitGone(0);
    ConnectLoggerInTheDialog();
    ASSERT_EQ(View().m_aBleSlot[0].m_bConnected, 1);
    for (int nVolts : {120, 180, 120}) {
        Client()->Notify(report(nVolts));
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(nDialogs, 2);
    m_pView.reset(); // before the catalogue it uses
    SetInstallDir(strOldInstall);
}

TEST_F(HostViewBluetooth, SerialLinkThroughTheDialogsAndItsFaults) {
    CFakeBluetoothRadio* pRadio = m_pManager->AddRadio();
    pRadio->paired = {0x001122334455ull};
    pRadio->names[0x001122334455ull] = "AB12";
    ConnectFirstBluetoothSerial(View());
    EXPECT_EQ(View().m_bRfcommLink, 1);
    EXPECT_EQ(View().m_bDisconnected, 0);
    EXPECT_TRUE(View().IsBluetoothLinkShown());
    EXPECT_EQ(View().m_clrLinkIndicator, 0xC01010u);

    // Frames go over the link; a failing link shows its error once.
    View().m_sender.SendQueryStatus();
    EXPECT_EQ(pRadio->rfcomm.written.size(), 1u);
    pRadio->rfcomm.nWriteError = 0x42;
    View().m_sender.SendQueryStatus();
    View().m_sender.SendIdentifyRequest();
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{"Error: 0x00000042"});

    // The kit reports the link gone: the view stops using it.
    pRadio->rfcomm.pLive->Disconnect();
    EXPECT_EQ(View().m_bRfcommLink, 0);
    EXPECT_EQ(View().m_bDisconnected, 1);
}

// "Remote Log Setup" from the Tools list: the logger's settings dialog
// lists the unit's measurements, and "Set" sends them in one packet.
TEST_F(HostViewBluetooth, RemoteLogSetupSendsTheSettingsThroughTheProgramsDialog) {
    CFakeGattClient::CUnit& unit = ConnectLogger(SENSOR_UNIT_WEATHER);
    View().m_anBleUnitOfChannel[0] = 0;
    View().m_abChannelOn[0] = 1;
    unit.written.clear();
    RunToolAsTheUser<CRemLogSetupDlg>(QStringLiteral("Remote Log Setup"), [&](CRemLogSetupDlg& dlg) {
        if (QPushButton* pSet = Button(dlg, QStringLiteral("Send Settings"))) pSet->click();
        if (QPushButton* pDone = Button(dlg, QStringLiteral("Done"))) pDone->click();
    });
    // 1 sample/s for 15 minutes, the weather unit's three channels (bits 4 to 6).
    const BYTE abExpected[] = {0x00, 0xA2, 0, 0, 0x84, 0x03, 0, 0, 0, 0, 0x70, 0, 0, 0};
    ASSERT_EQ(unit.written.size(), 1u);
    EXPECT_EQ(unit.written[0], QByteArray(reinterpret_cast<const char*>(abExpected), sizeof abExpected));
    EXPECT_TRUE(notifier.Texts().empty());
}

// A weather unit's reply names its logged channels by bits 4 to 6 of its
// channel byte; a reply with none of them set would fill no channel. The
// download is refused with a message before anything changes.
TEST_F(HostViewBluetooth, RemoteLogRefusesADownloadThatFillsNoChannel) {
    CFakeGattClient::CUnit& unit = ConnectLogger(SENSOR_UNIT_WEATHER);
    // The user had chosen the unit's first measurement for channel 1.
    View().m_anBleUnitOfChannel[0] = 0;
    View().m_anIdentifiedCode[0] = 1022;
    View().m_abChannelOn[0] = 1;
    for (const int nChannelByte : {0x00, 0x0F, 0x80}) {
        SCOPED_TRACE(nChannelByte);
        notifier.Clear();
        unit.written.clear();
        RunRemoteLogData(LogInfoReply(nChannelByte));
        EXPECT_EQ(notifier.Texts(),
                  std::vector<QString>{"The chosen sub-channels fill no channel.\nPlease choose at least one "
                                       "sub-channel to download."});
        EXPECT_EQ(View().m_bRemoteLogLoading.load(), 0);
        EXPECT_EQ(View().m_bCapturing.load(), 0);
        EXPECT_FALSE(View().IsCaptureChanging());
        EXPECT_EQ(FetchWords(unit), 0);
        // Only the information request went to the unit.
        EXPECT_EQ(unit.written.size(), 1u);
        EXPECT_EQ(View().m_abChannelOn[0].load(), 1);
        EXPECT_EQ(View().m_anBleUnitOfChannel[0], 0);
        EXPECT_EQ(View().m_anIdentifiedCode[0], 1022);
    }
}

// The download fills the view's channels in order with the logged
// sub-channels (a weather unit) or channel 1 with the logged measurement
// (any other unit), divides the logged count among them and starts.
TEST_F(HostViewBluetooth, RemoteLogDownloadFillsTheChannelsInOrder) {
    const struct {
        const char* szName;
        int nUnitCode, nChannelByte;
        std::array<int, CHANNEL_COUNT> anCode; // identified code per view channel (0: empty)
        std::array<int, CHANNEL_COUNT> anRow;  // the unit's sub-channel (row) feeding it
        std::array<int, CHANNEL_COUNT> anEntry;
        int nDivisor, nSamplesPerChannel;
    } kCases[] = {
        // Temperature and dew point logged: channels 1 and 2, 300 samples each.
        {"weather 1 and 3",
         SENSOR_UNIT_WEATHER,
         0x50,
         {1022, 1024, 0, 0},
         {0, 2, 0, 0},
         {0, 0, 0, 0},
         2,
         300},
        {"weather 3 only", SENSOR_UNIT_WEATHER, 0x40, {1024, 0, 0, 0}, {2, 0, 0, 0}, {0, 0, 0, 0}, 1, 600},
        {"weather all", SENSOR_UNIT_WEATHER, 0x70, {1022, 1023, 1024, 0}, {0, 1, 2, 0}, {0, 0, 0, 0}, 3, 200},
        // The motion unit's second measurement of its first row.
        {"motion", SENSOR_UNIT_MOTION, 1, {1009, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, 1, 600},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        MakeView();
        notifier.Clear();
        CFakeGattClient::CUnit& unit = ConnectLogger(c.nUnitCode);
        // Channel 4 was in use before: the download empties it.
        View().m_abChannelOn[3] = 1;
        View().m_anIdentifiedCode[3] = 25;
        RunRemoteLogData(LogInfoReply(c.nChannelByte));
        EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();
        ASSERT_EQ(View().m_bRemoteLogLoading.load(), 1);
        EXPECT_EQ(View().m_bCapturing.load(), 1);
        EXPECT_EQ(View().m_nSpecialDivisor, c.nDivisor);
        EXPECT_EQ(View().m_nRemoteLogSamples.load(), c.nSamplesPerChannel);
        EXPECT_EQ(View().m_nCurChannel, 0);
        std::array<int, 4> anMap{-1, -1, -1, -1};
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            SCOPED_TRACE(ch);
            const auto u = static_cast<std::size_t>(ch);
            const bool bFilled = c.anCode[u] != 0;
            EXPECT_EQ(View().m_anIdentifiedCode[ch], c.anCode[u]);
            EXPECT_EQ(View().m_abChannelOn[ch].load(), bFilled ? 1 : 0);
            EXPECT_EQ(View().m_anBleUnitOfChannel[ch], bFilled ? 0 : -1);
            if (!bFilled) {
                EXPECT_TRUE(View().m_strIdentifiedName[ch].isEmpty());
                continue;
            }
            anMap[u] = ch;
            EXPECT_EQ(View().m_anBleSubChannel[ch], c.anRow[u]);
            EXPECT_EQ(View().m_anBleSubCode[ch], c.anEntry[u]);
            const QString& strName = View().m_aBleSlot[0].m_astrName[static_cast<std::size_t>(c.anRow[u])]
                                                                    [static_cast<std::size_t>(c.anEntry[u])];
            EXPECT_FALSE(strName.isEmpty());
            EXPECT_EQ(View().m_strIdentifiedName[ch], strName);
        }
        // The unit's words go to the filled channels in turn.
        EXPECT_EQ(View().m_aBleSlot[0].m_anChannelMap, anMap);
        // The fetch word is the last thing written to the unit.
        ASSERT_FALSE(unit.written.empty());
        EXPECT_EQ(unit.written.back(), QByteArray("\xA3\xA3", 2));
        EXPECT_EQ(FetchWords(unit), 1);
    }
}

} // namespace
