// The view's Bluetooth entry points: the command without an adapter, the
// radio found when it appears, the PIN policy, the serial link's connection
// through the view, its write errors and its disconnection.
#include "view/HostView.h"

#include "TestSupport.h"
#include "app/HostApp.h"
#include "platform/Notifier.h"
#include "platform/testing/FakeBluetooth.h"
#include "view/CommandIds.h"

#include <gtest/gtest.h>

namespace {

class HostViewBluetooth : public ::testing::Test {
protected:
    HostViewBluetooth() {
        CHostApp::m_bPrintOnStart = 1;
        {
            CRecordingNotifier quiet;
            CScopedNotifier guard(&quiet);
            m_pView = std::make_unique<CHostView>(nullptr, 4096);
        }
        auto manager = std::make_unique<CFakeBluetoothManager>();
        m_pManager = manager.get();
        View().SetBluetoothManager(std::move(manager));
    }
    ~HostViewBluetooth() override {
        m_pView.reset();
        CHostApp::m_bPrintOnStart = 0;
    }
    CHostView& View() { return *m_pView; }

    CTempHome m_home;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::unique_ptr<CHostView> m_pView;
    CFakeBluetoothManager* m_pManager = nullptr;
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

TEST_F(HostViewBluetooth, SerialLinkThroughTheDialogsAndItsFaults) {
    CFakeBluetoothRadio* pRadio = m_pManager->AddRadio();
    pRadio->paired = {0x001122334455ull};
    pRadio->names[0x001122334455ull] = "AB12";
    View().m_fnRunBt4Select = [&] {
        View().m_bt4Select.m_bSwitch = true;
        return true;
    };
    View().m_fnRunBt2Select = [&] {
        View().m_bt2Select.OnConnectButton(0);
        return View().m_bt2Select.m_bConnected;
    };
    View().OnSelectBluetoothDevice();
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

} // namespace
