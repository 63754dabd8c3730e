// The LE units' words, reports and packets, the selection filters and the
// remote-logging packets, checked against tables of cases.
#include "bluetooth/BleProtocol.h"
#include "bluetooth/BluetoothState.h"

#include <gtest/gtest.h>

namespace {

// Checks the LE protocol helpers and the remote-logging packet helpers as free functions. Each
// test feeds a table or a few literal inputs and compares the result, streaming the failing input
// into the message. Bytes builds a QByteArray from a list of ints, one byte each, so expected
// packets and replies can be written as literal byte lists. No test shares state with another.
QByteArray Bytes(std::initializer_list<int> a) {
    QByteArray d;
    for (int b : a)
        d.append(static_cast<char>(b));
    return d;
}

// The bare lowercase spelling and the braced uppercase spelling parse to the same value, so either
// form compares equal to the helpers.
TEST(BleProtocol, UuidsCompareAsValuesWhateverTheirSpelling) {
    EXPECT_EQ(BleServiceUuid(), QBluetoothUuid(QStringLiteral("a5ebf74e-5df6-403f-95b4-022777b4c694")));
    EXPECT_EQ(BleCommandCharUuid(), QBluetoothUuid(QStringLiteral("{0A26718E-67A9-4A0A-ADF0-0F5B4E0255EB}")));
    EXPECT_EQ(BleDataCharUuid(), QBluetoothUuid(QStringLiteral("ee2510b7-4f9c-431d-8452-c7a654c4d9b4")));
    EXPECT_NE(BleDataCharUuid(), BleCommandCharUuid());
}

// Codes are not in rate order: 250 gives 13 and 500 gives 12, while 1000 gives 4. A rate outside
// the table, 20, gets 2, the same code as 50.
TEST(BleProtocol, RateCodes) {
    const struct {
        int nRate, nCode;
    } cases[] = {{1, 0},    {10, 1},   {50, 2},   {100, 3},   {250, 13},  {500, 12},
                 {1000, 4}, {4000, 5}, {8000, 6}, {10000, 7}, {16000, 8}, {20, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(BleRateCode(c.nRate, false), c.nCode) << c.nRate;
    // With the second argument true, 100 gives 0, although its code is otherwise 3.
    EXPECT_EQ(BleRateCode(100, true), 0);
}

// The cases fit the rate divided by five, at least 1 and at most 200. So 2 gives 1 rather than 0,
// and 4000 and 16000 stop at 200 as 1000 does.
TEST(BleProtocol, QueueLimitsForEveryRateWithinTheQueue) {
    const struct {
        int nRate, nLimit;
    } cases[] = {{1, 1},     {10, 2},     {50, 10},    {100, 20},    {250, 50},
                 {500, 100}, {1000, 200}, {4000, 200}, {16000, 200}, {2, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(BleQueueLimit(c.nRate, CBluetoothState::BLE_QUEUE_CAPACITY), c.nLimit) << c.nRate;
}

// Each of the four entries takes four bits, the first entry the lowest: 1, 2, 3, 4 give 0x4321,
// and 15 in the last place gives 0xF000. An entry of 16 in the first place or 39 in the third
// yields no word instead of spilling into a neighbour.
TEST(BleProtocol, ConfigWordPacksEntriesAndRefusesWideOnes) {
    EXPECT_EQ(BleConfigWord({1, 2, 3, 4}), 0x4321);
    EXPECT_EQ(BleConfigWord({0, 0, 0, 15}), 0xF000);
    EXPECT_EQ(BleConfigWord({0, 0, 0, 0}), 0x0000);
    EXPECT_FALSE(BleConfigWord({16, 0, 0, 0}).has_value());
    EXPECT_FALSE(BleConfigWord({0, 0, 39, 0}).has_value());
}

// Every word has bit 15 set and the rate code in its low bits. For plain, weather and magnetic
// units the rows mask lands shifted left by eight (0x7 gives 0x700). The short kind sets bit 8
// whatever the row, force motion turns mask 0x1F1 into 0x100 + 0x10F0, and an unknown kind adds no
// row bits.
TEST(BleProtocol, StartWordsPerKindRowsAndRate) {
    const struct {
        int nKind;
        unsigned nRows;
        int nRateCode;
        int nWord;
    } cases[] = {
        {BLE_KIND_PLAIN, 0x3, 3, 0x8000 + 0x100 + 0x200 + 3}, // rows 0 and 1 at 100 samples/s
        {BLE_KIND_WEATHER, 0x7, 0, 0x8700},
        {BLE_KIND_SHORT, 0x4, 1, 0x8101}, // bit 8 whatever the row
        {BLE_KIND_FORCE_MOTION, 0x1F1, 4, 0x8000 + 0x100 + 0x1000 + 0xF0 + 4},
        {BLE_KIND_UNKNOWN, 0x1, 2, 0x8002},
        {BLE_KIND_MAGNETIC, 0x8, 8, 0x8808},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BleStartWord(c.nKind, c.nRows, c.nRateCode), c.nWord) << c.nKind;
}

// Code 7 gives 1 at 12 bytes but 0 at 18 and 24. At 24 bytes a third argument of 4 does not carry
// over to code 7, which still gives 0.
TEST(BleProtocol, KindFromReportLengthAndCode) {
    const struct {
        int nLength, nCode, nBefore, nKind;
    } cases[] = {{12, 5000, -1, 2}, {12, 5001, -1, 4}, {12, 5005, -1, 5}, {18, 5008, -1, 8},
                 {12, 5002, 3, 3},  {12, 7, -1, 1},    {18, 7, -1, 0},    {24, 5000, -1, 2},
                 {24, 5003, -1, 3}, {24, 5001, 4, 4},  {24, 7, 4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(BleKindFromReport(c.nLength, c.nCode, c.nBefore), c.nKind) << c.nLength << " " << c.nCode;
}

// Two bytes make a word, low byte first: 0x34 0x12 give 0x1234. The fifth byte has no partner and
// is dropped.
TEST(BleProtocol, WordsAreLowByteFirst) {
    EXPECT_EQ(BleWords(Bytes({0x34, 0x12, 0xFF, 0x00, 0x07})), (std::vector<int>{0x1234, 0x00FF}));
}

TEST(BleProtocol, PhotogateBitsSplit) {
    // One photogate: 16 samples from bit 15 down, 0xAAAA alternates 4095 and 0.
    const auto one = SplitPhotogateWord(0xAAAA, false, 0);
    ASSERT_EQ(one.size(), 16u);
    // Sample i comes from bit 15 - i, so bit 15 of 0xAAAA, which is set, yields 4095 first.
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(one[static_cast<std::size_t>(i)].first, 0);
        EXPECT_EQ(one[static_cast<std::size_t>(i)].second, i % 2 == 0 ? 4095 : 0);
    }
    // Two: odd bits to the first position, even bits to the other, alternately.
    const auto two = SplitPhotogateWord(0xAAAA, true, 1);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(two[static_cast<std::size_t>(i)].first, i % 2 == 0 ? 1 : 0);
        EXPECT_EQ(two[static_cast<std::size_t>(i)].second, i % 2 == 0 ? 4095 : 0);
    }
}

// The rate text is singular only for 1, and the time entries switch from seconds to minutes at
// entry 5. The duration count at rate position 6 is 4, the four times the rate-and-time model
// offers at 1000 samples/s.
TEST(BleProtocol, RateAndTimeLists) {
    EXPECT_EQ(BleRateEntryText(0), "1 sample/s");
    EXPECT_EQ(BleRateEntryText(3), "100 samples/s");
    EXPECT_EQ(BleTimeEntryText(4), "30 s");
    EXPECT_EQ(BleTimeEntryText(5), "1 min");
    EXPECT_EQ(BleTimeEntryText(14), "60 min");
    EXPECT_EQ(g_anBleDurationCount[6], 4);
}

// Accepted names here are four characters, two upper-case letters and two digits. Lowercase, three
// or five characters and the empty name are refused.
TEST(BleProtocol, InterfaceNameFilter) {
    const struct {
        const char* psz;
        bool b;
    } cases[] = {{"AB12", true}, {"ab12", false}, {"AB123", false},
                 {"XY99", true}, {"A12", false},  {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsInterfaceDeviceName(QString::fromLatin1(c.psz)), c.b) << c.psz;
}

// The text keeps leading zeros to twelve upper-case hex digits. Of these two addresses only the
// one starting 0E7C counts as an LE unit; the other has the same digits shifted.
TEST(BleProtocol, AddressTextAndPrefixFilter) {
    EXPECT_EQ(BtAddressText(0x0E7C01A2B3C4ull), "0E7C01A2B3C4");
    EXPECT_EQ(BtAddressText(0x00E7C1A2B3C4ull), "00E7C1A2B3C4");
    EXPECT_TRUE(IsLeUnitAddress(0x0E7C01A2B3C4ull));
    EXPECT_FALSE(IsLeUnitAddress(0x00E7C1A2B3C4ull));
    EXPECT_EQ(BtAddressFromText("0E7C01A2B3C4"), 0x0E7C01A2B3C4ull);
    EXPECT_EQ(BtAddressFromText("000000000000"), 0u);
}

// The packet starts 0x00 0xA2, followed by each value low byte first. The 3 appears as 03 00, the
// 900 (0x0384) as 84 03, then four zero bytes, then 0x50 filled out to four bytes: 14 bytes in
// all.
TEST(RemoteLogProtocol, SetupPacketBytes) {
    const QByteArray p = BuildRemLogSetupPacket(3, 900, 0x50);
    EXPECT_EQ(p, Bytes({0x00, 0xA2, 0x03, 0x00, 0x84, 0x03, 0, 0, 0, 0, 0x50, 0, 0, 0}));
    EXPECT_EQ(RemLogInfoRequest(), Bytes({0x00, 0xA3}));
}

// The limit applies to the product of the three arguments, and 15000 itself is allowed.
TEST(RemoteLogProtocol, FifteenThousandSampleLimitAtItsBoundary) {
    EXPECT_TRUE(RemLogWithinLimit(100, 60, 2));  // 12000
    EXPECT_FALSE(RemLogWithinLimit(100, 60, 3)); // 18000
    EXPECT_TRUE(RemLogWithinLimit(50, 300, 1));  // 15000 exactly
    EXPECT_FALSE(RemLogWithinLimit(1, 15001, 1));
}

TEST(RemoteLogProtocol, InfoReplyDecoding) {
    // Two 0xA3 bytes lead, then the fields follow low byte first: 02 00 is position 2, 3C 00 is 60
    // seconds, B8 0B is 3000 samples. The first measurement entry is 5.
    const auto info =
        DecodeRemLogInfo(Bytes({0xA3, 0xA3, 0x02, 0x00, 0x3C, 0x00, 0xB8, 0x0B, 0, 0, 5, 0, 0, 0}));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->nRatePosition, 2);
    EXPECT_EQ(info->nSeconds, 60);
    EXPECT_EQ(info->nSamples, 3000);
    EXPECT_EQ(info->anMeasure[0], 5);
    EXPECT_EQ(RemLogRateText(info->nRatePosition), "50 Samples/s");
    EXPECT_EQ(RemLogTimeText(info->nSeconds), "1 Min");
    // Only listed durations have text: 60 seconds is "1 Min", while 61 gets an empty string.
    EXPECT_EQ(RemLogTimeText(61), "");
}

TEST(RemoteLogProtocol, BadRepliesAreRefused) {
    // Short, unmarked, or with a rate position the logger cannot have.
    EXPECT_FALSE(DecodeRemLogInfo(Bytes({0xA3, 0xA3, 0x02, 0x00, 0x3C, 0x00, 0xB8, 0x0B, 0, 0, 5, 0, 0})));
    EXPECT_FALSE(DecodeRemLogInfo(Bytes({0xA2, 0xA3, 0x02, 0x00, 0x3C, 0x00, 0xB8, 0x0B, 0, 0, 5, 0, 0, 0})));
    // Position 4 is refused as 0x0C is, while position 2 above was accepted.
    EXPECT_FALSE(DecodeRemLogInfo(Bytes({0xA3, 0xA3, 0x04, 0x00, 0x3C, 0x00, 0xB8, 0x0B, 0, 0, 5, 0, 0, 0})));
    EXPECT_FALSE(DecodeRemLogInfo(Bytes({0xA3, 0xA3, 0x0C, 0x00, 0x3C, 0x00, 0xB8, 0x0B, 0, 0, 5, 0, 0, 0})));
}

TEST(RemoteLogProtocol, RateTextsFollowTheRates) {
    // Each position names its own rate (500 samples/s has the last text number).
    EXPECT_EQ(RemLogRateText(0), "1 Samples/s");
    EXPECT_EQ(RemLogRateText(1), "10 Samples/s");
    EXPECT_EQ(RemLogRateText(3), "100 Samples/s");
    // Position 4 has no text, the same position the decoder refuses.
    EXPECT_EQ(RemLogRateText(4), "");
}

} // namespace
