// The remote-logging dialogs' logic: settings with the logger's limit, the
// information reply and what it shows.
#include "bluetooth/RemoteLog.h"

#include "platform/Notifier.h"

#include <gtest/gtest.h>

namespace {

class RemoteLog : public ::testing::Test {
protected:
    // Slot 1 is the only connected unit in every test here. Its four names sit in three
    // measurement groups, and the setup model keeps the text after " - ": group 0 gives
    // Temperature and Pressure.
    RemoteLog() {
        auto& slot = bt.m_aBleSlot[1];
        slot.m_bConnected = 1;
        slot.m_strUnitName = "Logger";
        slot.m_nUnitCode = 7;
        slot.m_astrName[0][0] = "Logger 0123 - Temperature";
        slot.m_astrName[0][1] = "Logger 0123 - Pressure";
        slot.m_astrName[1][0] = "Logger 0123 - Light";
        slot.m_astrName[2][0] = "Logger 0123 - Sound";
    }
    // Each call returns a writer that records the slot and bytes in call order and reports 0,
    // which the models take as a write that went through.
    FnBleWrite Writer() {
        return [this](int s, const QByteArray& d) {
            written.emplace_back(s, d);
            return 0;
        };
    }
    CRecordingNotifier notifier;
    // Declared after notifier, so the recorder is installed only once it exists and is removed
    // before it is destroyed.
    CScopedNotifier scoped{&notifier};
    CBluetoothState bt;
    std::vector<std::pair<int, QByteArray>> written;
};

TEST_F(RemoteLog, SetupFillsFromTheChosenUnit) {
    CRemLogSetupModel m(bt);
    m.Open();
    EXPECT_EQ(m.m_anUnits, std::vector<int>{1});
    EXPECT_EQ(m.m_astrUnitNames, std::vector<QString>{"Logger"});
    EXPECT_EQ(m.m_astrNames[0], (std::vector<QString>{"Temperature", "Pressure"}));
    // One name in each of groups 0, 1 and 2 gives three checked channels; the fourth channel has
    // no name and stays unchecked.
    EXPECT_EQ(m.m_abChecked, (std::array<bool, 4>{true, true, true, false}));
    EXPECT_EQ(m.m_nChecked, 3);
    // Position 12 is the default time, which the setup dialog shows as "15 Mins" and sends as 900
    // seconds.
    EXPECT_EQ(m.m_nTimePosition, 12);
    EXPECT_EQ(m.m_strSetText, "Send Settings");
}

TEST_F(RemoteLog, LastCheckedChannelStaysChecked) {
    CRemLogSetupModel m(bt);
    m.Open();
    m.Toggle(1);
    m.Toggle(2);
    // Channel 0 is now the only checked channel, so this toggle is refused and the count cannot
    // drop to zero.
    m.Toggle(0);
    EXPECT_EQ(m.m_abChecked, (std::array<bool, 4>{true, false, false, false}));
    EXPECT_EQ(m.m_nChecked, 1);
}

TEST_F(RemoteLog, SetRespectsTheLimitAndSendsThePacket) {
    CRemLogSetupModel m(bt);
    m.Open();
    m.m_nRatePosition = 3;           // 100 samples/s
    m.m_nTimePosition = 6;           // 60 s
    // Worked limit: 100 samples/s × 60 s × 3 channels = 18000, over 15000, so nothing is written
    // and the notice names the limit.
    EXPECT_FALSE(m.OnSet(Writer())); // 3 channels: 18000
    EXPECT_EQ(notifier.Texts(),
              std::vector<QString>{
                  "15000 samples limit reached\nPlease lower the sampling rate or the capture duration"});
    EXPECT_TRUE(written.empty());
    // After the toggle, 100 × 60 × 2 = 12000 fits under the limit.
    m.Toggle(2); // 2 channels: 12000
    m.m_nChannel1Selection = 1;
    EXPECT_TRUE(m.OnSet(Writer()));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].first, 1);
    // The arguments are the rate position, the seconds (60 for time position 6) and the channel-1
    // selection.
    EXPECT_EQ(written[0].second, BuildRemLogSetupPacket(3, 60, 1));
    EXPECT_EQ(m.m_strSetText, "Settings Sent");
    // Settings were sent, so closing asks nothing.
    EXPECT_TRUE(m.OnDone());
}

TEST_F(RemoteLog, WeatherUnitSelectsItsChannelsByBits) {
    bt.m_aBleSlot[1].m_nUnitCode = BLE_UNIT_WEATHER;
    CRemLogSetupModel m(bt);
    m.Open();
    m.m_nRatePosition = 0;
    m.Toggle(1);
    ASSERT_TRUE(m.OnSet(Writer()));
    EXPECT_EQ(static_cast<BYTE>(written[0].second[10]), 0x10 | 0x40);
    // Only channels 0 and 2 stay checked. They are numbered 0 and 1 in the map, and each unchecked
    // channel gets -1.
    EXPECT_EQ(bt.m_aBleSlot[1].m_anChannelMap, (std::array<int, 4>{0, -1, 1, -1}));
}

TEST_F(RemoteLog, DoneWithoutSendingAsks) {
    CRemLogSetupModel m(bt);
    m.Open();
    // The answer is queued before the call, because the question is asked and answered inside
    // OnDone.
    notifier.QueueAnswer(ENotifyAnswer::No);
    EXPECT_FALSE(m.OnDone());
    EXPECT_EQ(notifier.Texts().back(), "Settings not sent yet!\n Confirm Exit?");
    notifier.QueueAnswer(ENotifyAnswer::Yes);
    EXPECT_TRUE(m.OnDone());
}

TEST_F(RemoteLog, LoadAsksAndShowsTheReply) {
    CRemLogLoadModel m(bt);
    m.Open(Writer());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].second, RemLogInfoRequest());
    // The flag and slot let the unit's reply reach this model.
    EXPECT_EQ(bt.m_bRemLogReplyExpected, 1);
    EXPECT_EQ(bt.m_nRemLogSlot, 1);
    m.OnLogInfo(QByteArray::fromHex("a3a302003c00b80b000001000000"));
    EXPECT_TRUE(m.m_bLoadEnabled);
    EXPECT_EQ(m.m_astrChannel[0], "Pressure");
    EXPECT_EQ(m.m_strRate, "50 Samples/s");
    EXPECT_EQ(m.m_strTime, "1 Min");
    // 3000 samples agrees with 50 samples/s for one minute.
    EXPECT_EQ(m.m_info->nSamples, 3000);
}

TEST_F(RemoteLog, LoadAsksTheUnitChosenInTheDeviceList) {
    auto& other = bt.m_aBleSlot[3];
    other.m_bConnected = 1;
    // This unit has no name, so it is listed by its address as twelve hex digits.
    other.m_nAddress = 0x0E7C00000003ull; // no name: listed by its address
    other.m_nUnitCode = 7;
    other.m_astrName[0][0] = "Light 00003 - Light";
    CRemLogLoadModel m(bt);
    m.Open(Writer());
    EXPECT_EQ(m.m_astrUnitNames, (std::vector<QString>{"Logger", "0E7C00000003"}));
    ASSERT_EQ(written.size(), 1u);
    // Open asks the first unit in the list, which is slot 1.
    EXPECT_EQ(written[0].first, 1);
    m.OnLogInfo(QByteArray::fromHex("a3a302003c00b80b000001000000"));
    EXPECT_TRUE(m.m_bLoadEnabled);
    // The second unit is chosen: it is asked, and the first one's reply is gone.
    m.SelectUnit(1);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1], std::make_pair(3, RemLogInfoRequest()));
    EXPECT_EQ(bt.m_nRemLogSlot, 3);
    EXPECT_EQ(bt.m_bRemLogReplyExpected, 1);
    EXPECT_FALSE(m.m_bLoadEnabled);
    EXPECT_TRUE(m.m_astrChannel[0].isEmpty());
    EXPECT_EQ(m.Slot(), 3);
    m.OnLogInfo(QByteArray::fromHex("a3a302003c00b80b000000000000"));
    EXPECT_EQ(m.m_astrChannel[0], "Light");
    // Choosing the same unit again asks nothing more; a position past the list is ignored.
    m.SelectUnit(1);
    m.SelectUnit(5);
    EXPECT_EQ(written.size(), 2u);
}

// Each refused reply clears loading. The cases are no samples, an entry with no name, an entry
// past the names, and a reply cut short.
TEST_F(RemoteLog, LoadRefusesEmptyUnnamedAndShortReplies) {
    CRemLogLoadModel m(bt);
    m.Open(Writer());
    m.OnLogInfo(QByteArray::fromHex("a3a302003c000000000000000000")); // nothing logged
    EXPECT_FALSE(m.m_bLoadEnabled);
    m.OnLogInfo(QByteArray::fromHex("a3a302003c00b80b000005000000")); // entry 5 has no name
    EXPECT_FALSE(m.m_bLoadEnabled);
    m.OnLogInfo(QByteArray::fromHex("a3a302003c00b80b000028000000")); // entry 40
    EXPECT_FALSE(m.m_bLoadEnabled);
    m.OnLogInfo(QByteArray::fromHex("a3a302003c00b80b0000"));
    EXPECT_FALSE(m.m_bLoadEnabled);
    // Seconds none of the list's: no time text, and still loadable.
    m.OnLogInfo(QByteArray::fromHex("a3a303003d00b80b000000000000"));
    EXPECT_TRUE(m.m_bLoadEnabled);
    EXPECT_EQ(m.m_strTime, "");
    EXPECT_EQ(m.m_strRate, "100 Samples/s");
}

} // namespace
