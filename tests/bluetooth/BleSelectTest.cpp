// The LE selection dialog's logic (found list, slots, assignments) and the
// LE rate and time lists.
#include "bluetooth/BleSelect.h"

#include "bluetooth/BleProtocol.h"

#include "platform/Notifier.h"
#include "platform/testing/FakeBluetooth.h"

#include <gtest/gtest.h>

namespace {

// Drives CBt4SelectModel through a fake radio whose callbacks the fixture wires to the model.
// Discovery results, connect results and subscriptions therefore follow the model's own paths,
// while the recording notifier captures every message. The model and CBluetoothState share the
// slots, so tests check both the model's lists and the slots. LE builds addresses numbered by n
// under the 0x0E7C prefix that the address filter accepts. The last test checks CBt4RateTimeModel
// on its own, without the fixture.
constexpr BtAddress LE(unsigned n) {
    return 0x0E7C00000000ull + n;
}

// Members are built in declaration order: the notifier comes before its scope guard, and bt before
// model, which is built from it.
class Bt4Select : public ::testing::Test {
protected:
    Bt4Select() {
        // Each call makes a new client for slot s and binds its connect result, with s captured,
        // to OnGattConnect. The result therefore reaches the model for the slot that asked.
        model.m_fnEnsureClient = [this](int s) {
            auto& slot = bt.m_aBleSlot[static_cast<std::size_t>(s)];
            slot.m_pGattClient = radio.CreateGattClient();
            slot.m_pGattClient->m_fnOnConnect = [this, s](int e) { model.OnGattConnect(s, e); };
        };
        // Subscribing only records the slot, so tests can check which slots got that far and in
        // what order.
        model.m_fnSubscribe = [this](int s) { subscribed.push_back(s); };
        radio.m_fnOnDeviceFound = [this](BtAddress n) { model.OnDeviceFound(n); };
        radio.m_fnOnDiscoveringCompleted = [this](int) { model.OnDiscoveringCompleted(); };
        // All six fake units share the name Unit, so only their addresses tell them apart.
        for (unsigned n = 1; n <= 6; ++n) {
            radio.units[LE(n)];
            radio.names[LE(n)] = "Unit";
        }
        // Marks the dialog open, which OnOK without an assignment is checked to clear.
        bt.m_bBtSelectOpen = 1;
    }
    // Names a unit's measurements as identification would.
    void Name(int s, int r, int e, const QString& str) {
        bt.m_aBleSlot[static_cast<std::size_t>(s)]
            .m_astrName[static_cast<std::size_t>(r)][static_cast<std::size_t>(e)] = str;
    }
    // Matches the end of each line, because assigned lines carry a channel prefix and unassigned
    // ones leading spaces. Returns -1 when no line matches.
    int LineOf(const QString& str) {
        const auto lines = model.MeasureLines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].endsWith(str)) return static_cast<int>(i);
        return -1;
    }

    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CFakeBluetoothRadio radio;
    CBluetoothState bt;
    CBt4SelectModel model{bt};
    std::vector<int> subscribed;
};

TEST_F(Bt4Select, ScanListsPrefixedAddressesOnceAndAtMostOneHundred) {
    model.Open(&radio);
    // Open starts exactly one discovery, and refresh stays disabled until discovery completes.
    EXPECT_EQ(radio.nDiscoveries, 1);
    EXPECT_EQ(model.m_strStatus, "Scanning...");
    EXPECT_FALSE(model.m_bRefreshEnabled);
    radio.Find(0x0E7C01A2B3C4ull);
    radio.Find(0x00E7C1A2B3C4ull);
    // The repeated address is listed once and the 0x00E7 address not at all. Of the 120 units
    // found next, only enough to reach 100 entries are kept.
    radio.Find(0x0E7C01A2B3C4ull);
    EXPECT_EQ(model.DeviceLines(), std::vector<QString>{"0E7C01A2B3C4"});
    for (unsigned n = 0; n < 120; ++n)
        radio.Find(LE(1000 + n));
    EXPECT_EQ(model.m_aFound.size(), 100u);
    radio.CompleteDiscovery();
    EXPECT_EQ(model.m_strStatus, "Scan complete");
    EXPECT_TRUE(model.m_bRefreshEnabled);
}

TEST_F(Bt4Select, ANameThatArrivesLaterIsTakenAndANamelessUnitShowsItsAddress) {
    radio.names[LE(1)].clear();
    radio.names[LE(2)].clear();
    model.Open(&radio);
    radio.Find(LE(1));
    radio.Find(LE(2));
    ASSERT_EQ(model.m_aFound.size(), 2u);
    EXPECT_TRUE(model.m_aFound[0].strName.isEmpty());
    // Unit 2 is connected before its name is known: it is shown by its address.
    model.OnConnectButton(1);
    ASSERT_EQ(bt.m_aBleSlot[0].m_nAddress, LE(2));
    EXPECT_EQ(bt.m_aBleSlot[0].ShownName(), "0E7C00000002");
    // The scan responses bring the names.
    radio.names[LE(1)] = "Unit One";
    radio.names[LE(2)] = "Unit Two";
    // Finding the same addresses again updates the listed name and the connected slot's unit name
    // without adding entries.
    radio.Find(LE(1));
    radio.Find(LE(2));
    EXPECT_EQ(model.m_aFound.size(), 2u);
    EXPECT_EQ(model.m_aFound[0].strName, "Unit One");
    EXPECT_EQ(bt.m_aBleSlot[0].m_strUnitName, "Unit Two");
    EXPECT_EQ(bt.m_aBleSlot[0].ShownName(), "Unit Two");
    // A later report without a name keeps the one known.
    radio.names[LE(1)].clear();
    radio.Find(LE(1));
    EXPECT_EQ(model.m_aFound[0].strName, "Unit One");
}

TEST(BleSensorSlot, ASelectionRequestOncePerConnection) {
    // A request is granted only while the slot is connected, and only once per connection.
    CBleSensorSlot slot;
    EXPECT_FALSE(slot.TakeSelectionRequest()); // not connected
    slot.m_bConnected = 1;
    EXPECT_TRUE(slot.TakeSelectionRequest());
    EXPECT_FALSE(slot.TakeSelectionRequest());
    EXPECT_FALSE(slot.TakeSelectionRequest());
    // A new connection may ask again.
    slot.Reset();
    slot.m_bConnected = 1;
    EXPECT_TRUE(slot.TakeSelectionRequest());
}

TEST_F(Bt4Select, DiscoveryErrorIsShown) {
    radio.nDiscoveryError = 0x1F;
    model.Open(&radio);
    // The error code is shown as eight hex digits.
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{"Error starting discovering: 0x0000001F"});
}

TEST_F(Bt4Select, ConnectsIntoFourSlotsByAddress) {
    model.Open(&radio);
    for (unsigned n = 1; n <= 5; ++n)
        radio.Find(LE(n));
    model.OnConnectButton(-1);
    EXPECT_EQ(notifier.Texts().back(), "Please select device");
    for (int line = 0; line < 4; ++line)
        model.OnConnectButton(line);
    EXPECT_EQ(subscribed, (std::vector<int>{0, 1, 2, 3}));
    // Units of the same name each have their own slot.
    for (int s = 0; s < 4; ++s) {
        EXPECT_EQ(bt.m_aBleSlot[static_cast<std::size_t>(s)].m_nAddress, LE(static_cast<unsigned>(s + 1)));
        EXPECT_EQ(bt.m_aBleSlot[static_cast<std::size_t>(s)].m_strUnitName, "Unit");
    }
    // A connected unit's line gains the suffix " - Connected".
    EXPECT_EQ(model.DeviceLines()[0], "0E7C00000001 - Connected");
    // A fifth connect is refused because all four slots are taken, and the status keeps the last
    // success.
    model.OnConnectButton(4);
    EXPECT_EQ(notifier.Texts().back(), "Max Connect Device Count is 4");
    EXPECT_EQ(model.m_strStatus, "Connect success");
}

TEST_F(Bt4Select, AConnectResolvesOnlyTheUnitsOwnService) {
    model.Open(&radio);
    radio.Find(LE(1));
    model.OnConnectButton(0);
    // The fake records the service the client resolved, which must be the LE service.
    EXPECT_EQ(radio.units[LE(1)].askedService, BleServiceUuid());
}

TEST_F(Bt4Select, AFailedConnectFreesTheSlotAndShowsTheCode) {
    // The fake's connect result 0x2A makes the connect fail. The slot is emptied again, nothing is
    // subscribed, and the connect button is enabled for another try.
    radio.units[LE(1)].nConnectResult = 0x2A;
    model.Open(&radio);
    radio.Find(LE(1));
    model.OnConnectButton(0);
    EXPECT_EQ(notifier.Texts().back(), "Error: 0x0000002A");
    EXPECT_EQ(bt.m_aBleSlot[0].m_nAddress, 0u);
    EXPECT_EQ(bt.m_aBleSlot[0].m_bConnected, 0);
    EXPECT_TRUE(subscribed.empty());
    EXPECT_TRUE(model.m_bConnectEnabled);
}

TEST_F(Bt4Select, AssignmentsMoveUpWhenOneIsRemoved) {
    model.Open(&radio);
    radio.Find(LE(1));
    model.OnConnectButton(0);
    // Slot 0 gets rows 0 to 4 named A to E, each at entry 0.
    Name(0, 0, 0, "A");
    Name(0, 1, 0, "B");
    Name(0, 2, 0, "C");
    Name(0, 3, 0, "D");
    Name(0, 4, 0, "E");
    for (const char* psz : {"A", "B", "C"})
        model.OnSensorListClick(LineOf(psz));
    // Clicking B again frees its channel, so C moves up from the third channel to the second and
    // the third is left empty. Assignments read as slot, row, entry, C being row 2.
    model.OnSensorListClick(LineOf("B"));
    EXPECT_EQ(model.m_aAssign[0], (CBleAssignment{0, 0, 0}));
    EXPECT_EQ(model.m_aAssign[1], (CBleAssignment{0, 2, 0}));
    EXPECT_FALSE(model.m_aAssign[2].has_value());
    EXPECT_EQ(model.MeasureLines()[0], "CH 1: A");
    // An unassigned line shows spaces in place of the channel prefix.
    EXPECT_EQ(model.MeasureLines()[1], "         B");
    // B and D fill the third and fourth channels, so E finds none: there are four channels in all.
    for (const char* psz : {"B", "D", "E"})
        model.OnSensorListClick(LineOf(psz));
    EXPECT_EQ(notifier.Texts().back(), "No Free Channel");
}

TEST_F(Bt4Select, SameNamesOnTwoUnitsAreTwoMeasurementsAndDisconnectDropsAssignments) {
    model.Open(&radio);
    radio.Find(LE(1));
    radio.Find(LE(2));
    model.OnConnectButton(0);
    model.OnConnectButton(1);
    // The same name on two units gives two lines, 0 and 1, each assigned with its own slot.
    Name(0, 0, 0, "Unit - Temperature");
    Name(1, 0, 0, "Unit - Temperature");
    model.OnSensorListClick(0);
    model.OnSensorListClick(1);
    EXPECT_EQ(model.m_aAssign[0], (CBleAssignment{0, 0, 0}));
    EXPECT_EQ(model.m_aAssign[1], (CBleAssignment{1, 0, 0}));
    // Pressing connect on a connected line disconnects it. The slot is cleared, and unit 1's
    // assignment moves up into the first channel.
    model.OnConnectButton(0); // disconnects the first unit
    EXPECT_EQ(bt.m_aBleSlot[0].m_nAddress, 0u);
    EXPECT_EQ(model.m_aAssign[0], (CBleAssignment{1, 0, 0}));
    EXPECT_FALSE(model.m_aAssign[1].has_value());
}

TEST_F(Bt4Select, OkWithoutAssignmentIsCancel) {
    model.Open(&radio);
    // With nothing assigned, OnOK returns false and closes the dialog as a cancel would.
    EXPECT_FALSE(model.OnOK());
    EXPECT_EQ(bt.m_bBtSelectOpen, 0);
}

TEST_F(Bt4Select, PlainUnitPreAssignsOncePerOpening) {
    model.Open(&radio);
    radio.Find(LE(1));
    model.OnConnectButton(0);
    Name(0, 0, 0, "X");
    Name(0, 2, 0, "Z");
    // Rows that have a name go to the channel of the same number, so rows 0 and 2 land in channels
    // 0 and 2.
    model.PreAssignFromUnit(0);
    EXPECT_EQ(model.m_aAssign[0], (CBleAssignment{0, 0, 0}));
    EXPECT_EQ(model.m_aAssign[2], (CBleAssignment{0, 2, 0}));
    // Clicking X frees its channel, and a second pre-assignment in the same opening leaves it
    // free.
    model.OnSensorListClick(LineOf("X"));
    model.PreAssignFromUnit(0);
    EXPECT_NE(model.m_aAssign[0], (CBleAssignment{0, 0, 0}));
}

TEST(Bt4RateTime, TimeListFollowsTheRate) {
    CBt4RateTimeModel m;
    // 100 and 600 are found at positions 3 and 10, and 11 times are offered at that rate.
    m.Open(100, 600, true);
    EXPECT_EQ(m.m_nRatePosition, 3);
    EXPECT_EQ(m.m_nTimePosition, 10);
    EXPECT_EQ(m.TimeCount(), 11);
    m.OnRateSelChange(6); // 1000 samples/s allows four times
    // The chosen 600 s is not among the four times for 1000 samples/s, and 10 s results.
    EXPECT_EQ(m.Seconds(), 10);
    EXPECT_EQ(m.Rate(), 1000);
    m.Open(7, 7, false); // neither in the lists: the first entries
    EXPECT_EQ(m.Rate(), 1);
    EXPECT_EQ(m.Seconds(), 1);
    // The third argument of Open sets the auto-stop flag.
    EXPECT_FALSE(m.m_bAutoStop);
}

} // namespace
