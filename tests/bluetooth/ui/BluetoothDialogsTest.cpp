// The Bluetooth dialogs show their models' texts and forward their buttons.
#include "bluetooth/ui/BluetoothDialogs.h"

#include "platform/Notifier.h"
#include "platform/testing/FakeBluetooth.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {
/// Slot s holds a connected unit of that name whose first measurement is strFirst.
void ConnectUnit(CBluetoothState& bt, int s, const QString& strName, const QString& strFirst) {
    bt.m_aBleSlot[static_cast<std::size_t>(s)].m_bConnected = 1;
    bt.m_aBleSlot[static_cast<std::size_t>(s)].m_strUnitName = strName;
    bt.m_aBleSlot[static_cast<std::size_t>(s)].m_astrName[0][0] = strFirst;
}

// The connect is deferred, so the dialog can be seen mid-connect with Connect and Close disabled
// until DeliverConnect completes it.
TEST(BluetoothDialogs, PairedDeviceSelectConnectsTheSelectedDevice) {
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    CFakeBluetoothRadio radio;
    radio.paired = {7, 8};
    radio.names = {{7, "AB12"}, {8, "CD34"}};
    radio.rfcomm.bDeferConnect = true;
    auto client = radio.CreateRfcommClient();
    CBt2SelectModel model;
    client->m_fnOnConnect = [&](int e) { model.OnRfCommConnect(e); };
    model.Open(&radio, client.get(), false);
    DlgBt2Select dlg(model);
    ASSERT_EQ(dlg.m_pList->count(), 2);
    EXPECT_EQ(dlg.m_pStatus->text(), "Not Connect");
    // Row 1 is the second paired device, address 8.
    dlg.m_pList->setCurrentRow(1);
    dlg.m_pConnect->click();
    EXPECT_EQ(radio.rfcomm.nLastAddress, 8u);
    EXPECT_EQ(dlg.m_pStatus->text(), "Connecting to Device:CD34");
    EXPECT_FALSE(dlg.m_pConnect->isEnabled());
    EXPECT_FALSE(dlg.m_pClose->isEnabled());
    radio.rfcomm.pLive->DeliverConnect();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_pConnect->text(), "Disconnect");
}

TEST(BluetoothDialogs, RateAndTimeListFollowsTheRate) {
    CBt4RateTimeModel model;
    // 100 samples/s for 600 seconds shows "10 min", with manual stop checked because of the false.
    model.Open(100, 600, false);
    DlgBt4RateTime dlg(model);
    EXPECT_EQ(dlg.m_pRates->count(), 11);
    EXPECT_EQ(dlg.m_pTimes->count(), 11);
    EXPECT_EQ(dlg.m_pTimes->currentItem()->text(), "10 min");
    EXPECT_TRUE(dlg.m_pManual->isChecked());
    // Row 6 is 1000 samples/s. It leaves four times and moves the choice to "10 s", which accept
    // hands to the model.
    dlg.m_pRates->setCurrentRow(6);
    EXPECT_EQ(dlg.m_pTimes->count(), 4);
    EXPECT_EQ(dlg.m_pTimes->currentItem()->text(), "10 s");
    dlg.accept();
    EXPECT_EQ(model.Rate(), 1000);
    EXPECT_EQ(model.Seconds(), 10);
    EXPECT_FALSE(model.m_bAutoStop);
}

TEST(BluetoothDialogs, RemoteLogSetupSendsOnce) {
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    CBluetoothState bt;
    ConnectUnit(bt, 0, "Logger", "Logger 0123 - Temperature");
    CRemLogSetupModel model(bt);
    model.Open();
    std::vector<QByteArray> written;
    CRemLogSetupDlg dlg(model, [&](int, const QByteArray& d) {
        written.push_back(d);
        return 0;
    });
    EXPECT_EQ(dlg.m_pDevice->currentText(), "Logger");
    EXPECT_EQ(dlg.m_apList[0]->currentText(), "Temperature");
    EXPECT_EQ(dlg.m_pTime->currentText(), "15 Mins");
    EXPECT_EQ(dlg.m_pSet->text(), "Send Settings");
    dlg.m_pSet->click();
    ASSERT_EQ(written.size(), 1u);
    // This is the default setup: rate position 0, 900 seconds and channel selection 0. The button
    // is disabled afterwards, so settings go once.
    EXPECT_EQ(written[0], BuildRemLogSetupPacket(0, 900, 0));
    EXPECT_EQ(dlg.m_pSet->text(), "Settings Sent");
    EXPECT_FALSE(dlg.m_pSet->isEnabled());
}

TEST(BluetoothDialogs, RemoteLogLoadListsTheConnectedUnitsAndAsksTheOneChosen) {
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    CBluetoothState bt;
    ConnectUnit(bt, 0, "<b>Logger</b>", "Logger 0123 - Temperature");
    ConnectUnit(bt, 2, "Second", "Second 0123 - Light");
    CRemLogLoadModel model(bt);
    std::vector<int> asked;
    // The writer records only the slot each request goes to.
    model.Open([&](int s, const QByteArray&) {
        asked.push_back(s);
        return 0;
    });
    CRemLogLoadDlg dlg(model);
    ASSERT_EQ(dlg.m_pDevice->count(), 2);
    // A unit's name is shown as it stands.
    EXPECT_EQ(dlg.m_pDevice->itemText(0), "<b>Logger</b>");
    EXPECT_EQ(dlg.m_pDevice->itemText(1), "Second");
    EXPECT_EQ(dlg.m_pDevice->currentIndex(), 0);
    dlg.m_pDevice->setCurrentIndex(1);
    // Open asks slot 0; choosing the second row asks slot 2.
    EXPECT_EQ(asked, (std::vector<int>{0, 2}));
    // The reply goes to the model, and the dialog shows its channel name and enables loading.
    model.OnLogInfo(QByteArray::fromHex("a3a302003c00b80b000000000000"));
    EXPECT_EQ(dlg.m_apChannel[0]->text(), "Light");
    EXPECT_TRUE(dlg.m_pLoad->isEnabled());
}

TEST(BluetoothDialogs, UnitSelectShowsItsStatusAsPlainText) {
    CBluetoothState bt;
    CBt4SelectModel model(bt);
    DlgBt4Select dlg(model);
    // The status is shown as plain text, so a unit name containing markup is not rendered.
    EXPECT_EQ(dlg.m_pStatus->textFormat(), Qt::PlainText);
}

} // namespace
