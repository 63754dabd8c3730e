// The connected LE units: subscription, command words, notifications by
// state and slot, and the alignment of samples across channels.
#include "bluetooth/BleUnits.h"

#include "acquisition/CaptureState.h"
#include "platform/Notifier.h"
#include "platform/testing/FakeBluetooth.h"

#include <gtest/gtest.h>

namespace {

// Tests CBleUnits, which handles the notifications and command writes of connected LE units and
// feeds the capture through a sink. The fixture gives two fake units a generic service ahead of
// the LE service. Connect subscribes a unit in a slot, and Assign points a channel at a slot, row
// and entry in the shared CBluetoothState and CCaptureState. Tests feed packets to
// OnGattCharacteristicChanged and read what reached CSink and which words the fake recorded as
// written. In capture tests BeginCapture, which writes the start words and sets the queue limit,
// runs before the test sets m_bCapturing.
constexpr BtAddress UNIT_A = 0x0E7C00000001ull;
constexpr BtAddress UNIT_B = 0x0E7C00000002ull;

// Each value becomes two bytes, low byte first, the layout the unit's words use.
QByteArray Words(std::initializer_list<int> a) {
    QByteArray d;
    for (int w : a) {
        d.append(static_cast<char>(w & 0xFF));
        d.append(static_cast<char>((w >> 8) & 0xFF));
    }
    return d;
}

// Reads back the first word of a command write, low byte first; the write needs at least two
// bytes.
int WordOf(const QByteArray& d) {
    return static_cast<BYTE>(d[0]) | (static_cast<BYTE>(d[1]) << 8);
}

// Records each call for the tests to inspect.
class CSink : public IBleUnitSink {
public:
    void PushBleSample(int ch, int v) override { pushed.emplace_back(ch, v); }
    void IdentifyBleUnitSensors(int s) override { identified.push_back(s); }
    void OnRemLogReply(int s, const QByteArray& d) override { replies.emplace_back(s, d); }
    // Only code 999 counts as 16-bit, which the zero-reference test uses for its second channel.
    bool Is16BitCode(int c) const override { return c == 999; }
    bool OwnDataDialogRunning() const override { return bDialog; }
    bool OwnDataReadingWanted() const override { return bWanted; }
    // A conversion that shows which channel it was asked for.
    double ChannelValueFromVolts(int ch, double dVolts) override { return 10.0 * ch + dVolts; }
    void TakeOwnDataValues(const std::array<double, CHANNEL_COUNT>& a) override {
        taken.push_back(a);
        bWanted = false; // as the view: one row per reading
    }
    bool bDialog = false;
    bool bWanted = false;
    std::vector<std::array<double, CHANNEL_COUNT>> taken;
    std::vector<std::pair<int, int>> pushed;
    std::vector<int> identified;
    std::vector<std::pair<int, QByteArray>> replies;
};

class BleUnits : public ::testing::Test {
protected:
    // The LE service is listed second, after a generic one, with its data characteristic first;
    // one test reverses the two characteristics.
    BleUnits() {
        for (BtAddress n : {UNIT_A, UNIT_B}) {
            auto& u = radio.units[n];
            u.services = {QBluetoothUuid(QStringLiteral("{00001800-0000-1000-8000-00805F9B34FB}")),
                          BleServiceUuid()};
            u.chars[BleServiceUuid()] = {BleDataCharUuid(), BleCommandCharUuid()};
        }
        // Notifications are handled only in BLE mode; one test clears this flag to check.
        cap.m_bBleMode = 1;
    }
    // Connects a unit into a slot and subscribes it.
    void Connect(int s, BtAddress n) {
        auto& slot = bt.m_aBleSlot[static_cast<std::size_t>(s)];
        slot.m_pGattClient = radio.CreateGattClient();
        slot.m_pGattClient->SetAddress(n);
        slot.m_nAddress = n;
        slot.m_pGattClient->Connect();
        slot.m_bConnected = 1;
        ASSERT_TRUE(units.SubscribeGattSensor(s));
    }
    // The row goes to m_anBleSubChannel and the entry to m_anBleSubCode; a unit's row entries are
    // what SendBleConfigWords packs.
    void Assign(int ch, int s, int row, int entry) {
        cap.m_abChannelOn[static_cast<std::size_t>(ch)] = 1;
        bt.m_anBleUnitOfChannel[static_cast<std::size_t>(ch)] = s;
        bt.m_anBleSubChannel[static_cast<std::size_t>(ch)] = row;
        bt.m_anBleSubCode[static_cast<std::size_t>(ch)] = entry;
    }
    /// Plain units: A in slot 0 for channel 1, B in slot 1 for channel
    /// nChannelOfB + 1.
    void TwoPlainUnits(int nChannelOfB) {
        Connect(0, UNIT_A);
        Connect(1, UNIT_B);
        bt.m_aBleSlot[0].m_nUnitKind = bt.m_aBleSlot[1].m_nUnitKind = BLE_KIND_PLAIN;
        Assign(0, 0, 0, 0);
        Assign(nChannelOfB, 1, 0, 0);
    }
    // Lists every write to a unit in order, each read back as a word.
    std::vector<int> WrittenWords(BtAddress n) {
        std::vector<int> a;
        for (const QByteArray& d : radio.units[n].written)
            a.push_back(WordOf(d));
        return a;
    }

    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CFakeBluetoothRadio radio;
    CBluetoothState bt;
    CCaptureState cap{1000};
    CSink sink;
    // Declared after bt, cap and sink, so it is built after all three.
    CBleUnits units{bt, cap, sink};
};

TEST_F(BleUnits, SubscribesTheDataCharacteristicAndKeepsHandlesPerSlot) {
    Connect(0, UNIT_A);
    // The second unit lists its characteristics the other way round.
    radio.units[UNIT_B].chars[BleServiceUuid()] = {BleCommandCharUuid(), BleDataCharUuid()};
    Connect(1, UNIT_B);
    EXPECT_EQ(radio.units[UNIT_A].subscribed, std::vector<QBluetoothUuid>{BleDataCharUuid()});
    // Both slots find the command characteristic whichever order it is listed in.
    EXPECT_EQ(bt.m_aBleSlot[0].m_commandChar, BleCommandCharUuid());
    EXPECT_EQ(bt.m_aBleSlot[1].m_commandChar, BleCommandCharUuid());
    // 0 means the write went through, and each write lands on its own slot's unit.
    EXPECT_EQ(units.WriteBleCommand(0, 0x1234), 0);
    EXPECT_EQ(units.WriteBleCommand(1, 0x5678), 0);
    EXPECT_EQ(radio.units[UNIT_A].written.back(), Words({0x1234}));
    EXPECT_EQ(radio.units[UNIT_B].written.back(), Words({0x5678}));
}

TEST_F(BleUnits, AUnitWithoutDescriptorIsReportedNotSilentlyIdle) {
    // With no descriptor on the data characteristic, subscribing fails.
    radio.units[UNIT_A].descriptors[BleDataCharUuid()] = 0;
    auto& slot = bt.m_aBleSlot[0];
    slot.m_pGattClient = radio.CreateGattClient();
    slot.m_pGattClient->SetAddress(UNIT_A);
    slot.m_pGattClient->Connect();
    slot.m_bConnected = 1;
    slot.m_strUnitName = "Unit A";
    EXPECT_FALSE(units.SubscribeGattSensor(0));
    EXPECT_TRUE(radio.units[UNIT_A].subscribed.empty());
    ASSERT_EQ(notifier.Texts().size(), 1u);
    // Exactly one message is shown, naming the unit.
    EXPECT_EQ(notifier.Texts()[0], CBleUnits::NoNotificationsText("Unit A"));
}

TEST_F(BleUnits, WriteErrorsShowTheCode) {
    Connect(0, UNIT_A);
    // A write error on the fake makes WriteBleCommand return nonzero, and the message shows the
    // error as eight hex digits.
    radio.units[UNIT_A].nWriteError = 0x80070005;
    EXPECT_NE(units.WriteBleCommand(0, 1), 0);
    EXPECT_EQ(notifier.Texts().back(), "Error: 0x80070005");
}

TEST_F(BleUnits, RefusalsTheUnitSendsLaterShowTheirCode) {
    Connect(0, UNIT_A);
    ASSERT_EQ(bt.m_aBleSlot[0].m_bSubscribed, 1);
    // A refused characteristic write shows its code but keeps the subscription.
    units.OnGattError(0, BtError::GATT_CHARACTERISTIC_WRITE);
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{"Error: 0x00051002"});
    EXPECT_EQ(bt.m_aBleSlot[0].m_bSubscribed, 1);
    // The subscription refused: the unit sends nothing.
    units.OnGattError(0, BtError::GATT_DESCRIPTOR_WRITE);
    EXPECT_EQ(notifier.Texts().back(), "Error: 0x00051003");
    EXPECT_EQ(bt.m_aBleSlot[0].m_bSubscribed, 0);
    // A free slot or no error: nothing.
    units.OnGattError(2, BtError::GATT_OPERATION);
    units.OnGattError(0, 0);
    EXPECT_EQ(notifier.Texts().size(), 2u);
}

TEST_F(BleUnits, StartWordsConfigWordsAndStop) {
    Connect(0, UNIT_A);
    Connect(1, UNIT_B);
    bt.m_aBleSlot[0].m_nUnitKind = BLE_KIND_PLAIN;
    bt.m_aBleSlot[1].m_nUnitKind = BLE_KIND_PLAIN;
    // m_nRateCode holds the rate 100 here, which BleRateCode turns into code 3 for the start word.
    cap.m_nRateCode = 100;
    Assign(0, 0, 0, 2); // channels 1 and 3 on unit A, rows 0 and 1
    Assign(2, 0, 1, 5);
    units.BeginCapture();
    // The config word goes first: entry 2 of row 0 in the lowest four bits and entry 5 of row 1
    // above it, giving 0x0052. Then comes the start word for rows 0 and 1 at code 3, 0x8303.
    EXPECT_EQ(WrittenWords(UNIT_A), (std::vector<int>{0x0052, 0x8000 + 0x100 + 0x200 + 3}));
    EXPECT_TRUE(WrittenWords(UNIT_B).empty()); // no channel of its own
    // Row 0 feeds channel 0 and row 1 feeds channel 2; unused rows map to -1.
    EXPECT_EQ(bt.m_aBleSlot[0].m_anChannelMap, (std::array<int, 4>{0, 2, -1, -1}));
    // The limit at 100 samples/s is 20, as BleQueueLimit gives.
    EXPECT_EQ(bt.m_nBleQueueLimit, 20);
    units.EndCapture();
    // Stopping writes 0x0000 to unit A and then resends its config word.
    EXPECT_EQ(WrittenWords(UNIT_A), (std::vector<int>{0x0052, 0x8303, 0x0000, 0x0052}));
    EXPECT_EQ(WrittenWords(UNIT_B), (std::vector<int>{0x0000})); // stop goes to every unit
}

TEST_F(BleUnits, ConfigEntryAboveFifteenIsNotSent) {
    Connect(0, UNIT_A);
    // Entry 16 does not fit in four bits, so no config word is written at all.
    Assign(0, 0, 0, 16);
    units.SendBleConfigWords();
    EXPECT_TRUE(WrittenWords(UNIT_A).empty());
}

TEST_F(BleUnits, ReportsDecodeByLengthAndCode) {
    Connect(0, UNIT_A);
    // The fifth word is the raw temperature, taken as raw x 0.152 - 412.915 and truncated: 3000
    // gives 43 and 2800 gives 12.
    const struct {
        QByteArray data;
        int nKind;
        int nTemperature;
    } cases[] = {
        {Words({0, 0, 0, 0, 3000, 5001}), BLE_KIND_PHOTOGATES, static_cast<int>(3000 * 0.152 - 412.915)},
        {Words({100, 200, 0, 0, 3000, 7}), BLE_KIND_SHORT, static_cast<int>(3000 * 0.152 - 412.915)},
        {Words({100, 200, 0, 0, 2800, 7, 11, 12, 13}), BLE_KIND_PLAIN,
         static_cast<int>(2800 * 0.152 - 412.915)},
        {Words({1, 2, 3, 4, 3000, 5003, 0, 0, 0, 0, 0, 0}), BLE_KIND_FORCE_MOTION,
         static_cast<int>(3000 * 0.152 - 412.915)},
    };
    // Outside a capture, each report sets the kind from its length and the sixth word. 12 bytes
    // with 5001 give photogates, 12 and 18 bytes with code 7 give short and plain, and 24 bytes
    // with 5003 give force motion.
    for (const auto& c : cases) {
        units.OnGattCharacteristicChanged(0, BleDataCharUuid(), c.data);
        EXPECT_EQ(bt.m_aBleSlot[0].m_nUnitKind, c.nKind);
        EXPECT_EQ(bt.m_aBleSlot[0].m_nTemperature, c.nTemperature);
    }
    // The three words after the sixth in the 18-byte report are kept as extras.
    EXPECT_EQ(bt.m_aBleSlot[0].m_anExtra, (std::array<int, 3>{11, 12, 13}));
    // Each report asks the sink to identify the unit's sensors: four reports make four requests.
    EXPECT_EQ(sink.identified.size(), 4u);
}

TEST_F(BleUnits, RawZeroReferencesAndRowsWithinTheReport) {
    Connect(0, UNIT_A);
    Assign(0, 0, 0, 0);
    Assign(1, 0, 1, 0);
    Assign(2, 0, 7, 0); // a row the report has no value for: nothing read
    // Code 999 is 16-bit for the sink; the other codes are not.
    cap.m_anIdentifiedCode = {54, 999, 25, 0};
    bt.m_afBleRawZero[2] = 123;
    units.OnGattCharacteristicChanged(0, BleDataCharUuid(), Words({4000, 40000, 0, 0, 3000, 7}));
    // Channel 0's zero is its raw 4000 less 3686, which is 314. Channel 1, on a 16-bit code, uses
    // 32768, so 40000 gives 7232. Channel 2's row 7 is not in the report, so its 123 stays.
    EXPECT_EQ(bt.m_afBleRawZero[0], 4000 - 3686);
    EXPECT_EQ(bt.m_afBleRawZero[1], 40000 - 32768);
    EXPECT_EQ(bt.m_afBleRawZero[2], 123);
}

TEST_F(BleUnits, PacketsOfReportLengthWhileCapturingAreSamples) {
    Connect(0, UNIT_A);
    bt.m_aBleSlot[0].m_nUnitKind = BLE_KIND_PLAIN;
    cap.m_nRateCode = 100;
    Assign(0, 0, 0, 0);
    units.BeginCapture();
    cap.m_bCapturing = 1;
    // While capturing, packets of 6, 9, 12 and 5 words are all samples, even at report lengths: 32
    // samples and no identification.
    for (int nWords : {6, 9, 12, 5}) {
        std::vector<int> w(static_cast<std::size_t>(nWords), 7);
        QByteArray d;
        for (int x : w)
            d += Words({x});
        units.OnGattCharacteristicChanged(0, BleDataCharUuid(), d);
    }
    EXPECT_EQ(sink.pushed.size(), 32u);
    EXPECT_TRUE(sink.identified.empty());
}

TEST_F(BleUnits, NotificationsOnlyFromConnectedSlotsInBleMode) {
    Connect(0, UNIT_A);
    // Slot 1 is free and slot 7 is out of range, so both are ignored, as is slot 0 once BLE mode
    // is off.
    units.OnGattCharacteristicChanged(1, BleDataCharUuid(), Words({0, 0, 0, 0, 3000, 7})); // free slot
    units.OnGattCharacteristicChanged(7, BleDataCharUuid(), Words({0, 0, 0, 0, 3000, 7}));
    cap.m_bBleMode = 0;
    units.OnGattCharacteristicChanged(0, BleDataCharUuid(), Words({0, 0, 0, 0, 3000, 7}));
    EXPECT_TRUE(sink.identified.empty());
}

TEST_F(BleUnits, OnlyTheDataCharacteristicFeedsReportsAndSamples) {
    Connect(0, UNIT_A);
    const QBluetoothUuid battery(QStringLiteral("{00002A19-0000-1000-8000-00805F9B34FB}"));
    const QByteArray report = Words({0, 0, 0, 0, 3000, 5001});
    // The command, battery and null characteristics carry the same report, and none of them is
    // decoded.
    for (const QBluetoothUuid& other : {BleCommandCharUuid(), battery, QBluetoothUuid()})
        units.OnGattCharacteristicChanged(0, other, report);
    EXPECT_TRUE(sink.identified.empty());
    units.OnGattCharacteristicChanged(0, BleDataCharUuid(), report);
    EXPECT_EQ(sink.identified, std::vector<int>{0});

    // With one unit assigned, each sample is pushed as soon as it arrives.
    cap.m_nRateCode = 1;
    Assign(0, 0, 0, 0);
    units.BeginCapture();
    cap.m_bCapturing = 1;
    bt.m_aBleSlot[0].m_nUnitKind = BLE_KIND_PLAIN;
    units.OnGattCharacteristicChanged(0, battery, Words({55}));
    units.OnGattCharacteristicChanged(0, BleCommandCharUuid(), Words({66}));
    EXPECT_TRUE(sink.pushed.empty());
    // Through the unit's client, as the program binds it.
    bt.m_aBleSlot[0].m_pGattClient->m_fnOnCharacteristicChanged =
        [this](const QBluetoothUuid& c, const QByteArray& d) { units.OnGattCharacteristicChanged(0, c, d); };
    auto* pClient = static_cast<CFakeGattClient*>(bt.m_aBleSlot[0].m_pGattClient.get());
    // The battery notification through the client is ignored, while Notify is taken as data and
    // pushes 88 to channel 0.
    pClient->NotifyFrom(battery, Words({77}));
    EXPECT_TRUE(sink.pushed.empty());
    pClient->Notify(Words({88}));
    EXPECT_EQ(sink.pushed, (std::vector<std::pair<int, int>>{{0, 88}}));
}

TEST_F(BleUnits, PhotogatePackets) {
    Connect(0, UNIT_A);
    bt.m_aBleSlot[0].m_nUnitKind = BLE_KIND_PHOTOGATES;
    cap.m_nRateCode = 1000;
    Assign(0, 0, 0, 0);
    units.BeginCapture();
    bt.m_aBleSlot[0].m_nUnitKind = BLE_KIND_PHOTOGATES;
    cap.m_bCapturing = 1;
    // The word splits into 16 samples, bit 15 first, all on channel 0 as with one photogate.
    units.OnGattCharacteristicChanged(0, BleDataCharUuid(), Words({0xAAAA}));
    ASSERT_EQ(sink.pushed.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(sink.pushed[i], std::make_pair(0, i % 2 == 0 ? 4095 : 0));
}

TEST_F(BleUnits, AlignmentPairsTwoUnitsAtOneHundred) {
    TwoPlainUnits(1);
    cap.m_nRateCode = 100;
    units.BeginCapture();
    cap.m_bCapturing = 1;
    QByteArray a, b;
    for (int i = 0; i < 10; ++i) {
        a += Words({100 + i});
        b += Words({200 + i});
    }
    // Unit A's ten values wait in their queue while channel 1 has none.
    units.OnGattCharacteristicChanged(0, BleDataCharUuid(), a);
    EXPECT_TRUE(sink.pushed.empty());
    units.OnGattCharacteristicChanged(1, BleDataCharUuid(), b);
    // Once B's values arrive, pairs are pushed channel 0 first, oldest first.
    ASSERT_EQ(sink.pushed.size(), 20u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(sink.pushed[static_cast<std::size_t>(2 * i)], std::make_pair(0, 100 + i));
        EXPECT_EQ(sink.pushed[static_cast<std::size_t>(2 * i + 1)], std::make_pair(1, 200 + i));
    }
}

TEST_F(BleUnits, AnOwnDataReadingTakesTheFirstAlignedValuesOnce) {
    // Only while the dialog runs and waits for its reading; the samples are
    // pushed as in any capture.
    const struct {
        bool bDialog, bWanted;
        std::size_t nTaken;
    } kCases[] = {{true, true, 1}, {true, false, 0}, {false, true, 0}};
    TwoPlainUnits(2);
    cap.m_nRateCode = 100;
    // Only the first case, with the dialog running and a reading wanted, takes a row.
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.bDialog << c.bWanted);
        sink.bDialog = c.bDialog;
        sink.bWanted = c.bWanted;
        sink.taken.clear();
        sink.pushed.clear();
        units.BeginCapture();
        cap.m_bCapturing = 1;
        units.OnGattCharacteristicChanged(0, BleDataCharUuid(), Words({1000, 1100}));
        EXPECT_TRUE(sink.taken.empty()); // channel 3 has nothing yet
        // B's values on channel 2 complete two aligned pairs, so 4 samples are pushed. Only the
        // first pair is taken, because the sink stops wanting after one.
        units.OnGattCharacteristicChanged(1, BleDataCharUuid(), Words({2048, 4095}));
        EXPECT_EQ(sink.pushed.size(), 4u);
        ASSERT_EQ(sink.taken.size(), c.nTaken);
        if (c.nTaken) {
            // count x 5/4096 volts, then the channel's conversion; no sensor: 0.
            const std::array<double, CHANNEL_COUNT> adExpected{1000 * 5.0 / 4096, 0.0, 20.0 + 2.5, 0.0};
            for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
                EXPECT_DOUBLE_EQ(sink.taken[0][static_cast<std::size_t>(ch)],
                                 adExpected[static_cast<std::size_t>(ch)])
                    << ch;
        }
        // Each case restarts from BeginCapture, and the next pass sets capturing again.
        cap.m_bCapturing = 0;
    }
}

TEST_F(BleUnits, PacketsOfAFifthOfASecondFromTwoUnitsLoseNothing) {
    // Units send about five packets a second: at 100 samples/s 20 words, the
    // queue's limit. The first unit's whole packet waits for the second's.
    TwoPlainUnits(1);
    cap.m_nRateCode = 100;
    units.BeginCapture();
    cap.m_bCapturing = 1;
    // Three rounds of 20 words per unit give 60 pairs, pushed in order with none dropped at the
    // limit of 20.
    for (int nPacket = 0; nPacket < 3; ++nPacket) {
        QByteArray a, b;
        for (int i = 0; i < 20; ++i) {
            a += Words({1000 + 20 * nPacket + i});
            b += Words({2000 + 20 * nPacket + i});
        }
        units.OnGattCharacteristicChanged(0, BleDataCharUuid(), a);
        units.OnGattCharacteristicChanged(1, BleDataCharUuid(), b);
    }
    ASSERT_EQ(sink.pushed.size(), 120u);
    for (int i = 0; i < 60; ++i) {
        EXPECT_EQ(sink.pushed[static_cast<std::size_t>(2 * i)], std::make_pair(0, 1000 + i));
        EXPECT_EQ(sink.pushed[static_cast<std::size_t>(2 * i + 1)], std::make_pair(1, 2000 + i));
    }
}

TEST_F(BleUnits, AlignmentQueuesKeepTheirLimitAtSeveralRates) {
    TwoPlainUnits(1);
    const struct {
        int nRate, nKept;
    } cases[] = {{1, 1}, {10, 2}, {100, 20}, {1000, 200}, {16000, 200}};
    // Unit A alone sends 250 words, and its queue keeps the newest up to the limit. B's single
    // value therefore pairs with 250 - kept: at 100 samples/s, with 20 kept, that is 230.
    for (const auto& c : cases) {
        cap.m_nRateCode = c.nRate;
        units.BeginCapture();
        cap.m_bCapturing = 1;
        sink.pushed.clear();
        QByteArray a;
        for (int i = 0; i < 250; ++i)
            a += Words({i});
        units.OnGattCharacteristicChanged(0, BleDataCharUuid(), a);
        EXPECT_EQ(bt.BleQueueCount(0), c.nKept) << c.nRate;
        // The newest values are the ones kept.
        EXPECT_EQ(bt.m_anBleQueue[0].back(), 249);
        units.OnGattCharacteristicChanged(1, BleDataCharUuid(), Words({7}));
        ASSERT_EQ(sink.pushed.size(), 2u) << c.nRate;
        EXPECT_EQ(sink.pushed[0].second, 250 - c.nKept);
    }
}

TEST_F(BleUnits, LoggerReplyOnlyWhenExpectedFromItsSlotAndFlagSurvivesOthers) {
    Connect(0, UNIT_A);
    Connect(1, UNIT_B);
    // The same bytes as the info reply the protocol tests decode.
    const QByteArray reply = QByteArray::fromHex("a3a302003c00b80b000005000000");
    // No reply is expected yet, so this one is ignored.
    units.OnGattCharacteristicChanged(0, BleDataCharUuid(), reply); // not asked for
    EXPECT_TRUE(sink.replies.empty());
    bt.m_bRemLogReplyExpected = 1;
    bt.m_nRemLogSlot = 0;
    // Slot 0 is the expected slot, so a reply from slot 1 is ignored.
    units.OnGattCharacteristicChanged(1, BleDataCharUuid(), reply);                        // another unit
    // Seven words make 14 bytes, the reply's length, yet this is not taken as a reply and the flag
    // stays set.
    units.OnGattCharacteristicChanged(0, BleDataCharUuid(), Words({1, 2, 3, 4, 5, 6, 7})); // unrelated
    EXPECT_TRUE(sink.replies.empty());
    EXPECT_EQ(bt.m_bRemLogReplyExpected, 1);
    units.OnGattCharacteristicChanged(0, BleDataCharUuid(), reply);
    ASSERT_EQ(sink.replies.size(), 1u);
    // The accepted reply clears the flag, so later replies are ignored as at the start.
    EXPECT_EQ(bt.m_bRemLogReplyExpected, 0);
}

TEST_F(BleUnits, DownloadPacketsSetAtLeastOneSamplePerTick) {
    Connect(0, UNIT_A);
    Assign(0, 0, 0, 0);
    cap.m_bRemoteLogLoading = 1;
    cap.m_nRateCode = 1;
    units.BeginCapture();
    // During a logger download, BeginCapture writes no start word.
    EXPECT_TRUE(WrittenWords(UNIT_A).empty()); // no start word during a download
    cap.m_bCapturing = 1;
    units.OnGattCharacteristicChanged(0, BleDataCharUuid(), Words({5}));
    // Samples per tick follow the packet's word count: 1 word gives 1, and 10 words give 10.
    EXPECT_EQ(cap.m_nSamplesPerTick, 1);
    units.OnGattCharacteristicChanged(0, BleDataCharUuid(), Words({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(cap.m_nSamplesPerTick, 10);
    units.EndCapture();
    // EndCapture writes no stop word during the download either.
    EXPECT_TRUE(WrittenWords(UNIT_A).empty());
}

} // namespace
