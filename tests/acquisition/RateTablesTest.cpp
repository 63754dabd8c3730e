/*
 * Tests the tables that turn sample rates and capture times into device codes, table indexes and
 * display texts, and the helpers built on them: default rate and time chosen from sensor codes,
 * rate limits by device type, link and sensors, and minimum rate and time. The fixture's notifier
 * records each message the helpers post while m_scope lives, so a test can check both the state it
 * gets back and the messages, or their absence. Each CCaptureState is built with the same store
 * size, which bounds how many samples a rate and time may need.
 */
#include "acquisition/RateTables.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Store size for every capture state here: RaisedRateThatOverflowsTheStoreIsRefused relies on 8000
// samples/s for 30 s (240,000) being more than this.
constexpr int STORE = 100000;

class RateTablesTest : public ::testing::Test {
protected:
    CRecordingNotifier m_notifier;
    // Declared after m_notifier so the notifier exists before the scope takes its address; members
    // are built in declaration order.
    CScopedNotifier m_scope{&m_notifier};
    CCaptureState m_state{STORE};

    // Sets all three per-channel fields because SetDefaultRateAndTime reads the identified code
    // and LimitSampleRate reads the unit's sensor code, as the per-case loops below show; a code
    // of 0 turns the channel off.
    void SetChannels(const std::array<int, CHANNEL_COUNT>& codes) {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            m_state.m_abChannelOn[ch] = codes[ch] != 0;
            m_state.m_anIdentifiedCode[ch] = codes[ch];
            m_state.m_aChannelUnit[ch].nSensorCode = static_cast<WORD>(codes[ch]);
        }
    }
};

// Each rate-table entry's device code gives the text of that entry's rate; slow-rate codes have
// their own texts, and a device code with no entry, such as 13, gives empty text.
TEST_F(RateTablesTest, RateTextsFollowTheDeviceCodes) {
    for (int i = 0; i < RATE_TABLE_SIZE; ++i)
        EXPECT_EQ(RateText(g_anRateDeviceCode[i]), QString("%1 Samples/s").arg(g_anRateTable[i])) << i;
    EXPECT_EQ(SlowRateText(0), "1 Data Per 10 Secs");
    EXPECT_EQ(SlowRateText(3), "1 Data Per 1 Hour");
    EXPECT_TRUE(RateText(13).isEmpty());
}

TEST_F(RateTablesTest, TimeTextsGiveTheSecondsOfTheTable) {
    // The number of each text times its unit is the table's seconds.
    for (int i = 0; i < DURATION_TABLE_SIZE; ++i) {
        const QString text = TimeText(i);
        // The first space-separated word is the count; the unit word picks the multiplier, so "2
        // Days" gives 2 * 86400 = 172800 seconds and "1 Sec" stays 1.
        int nSeconds = text.section(' ', 0, 0).toInt();
        if (text.contains("Min"))
            nSeconds *= 60;
        else if (text.contains("Hour"))
            nSeconds *= 3600;
        else if (text.contains("Day"))
            nSeconds *= 86400;
        EXPECT_EQ(nSeconds, g_anDurationTable[i]) << text.toStdString();
        // Each table duration maps back to its own index.
        EXPECT_EQ(DurationToIndex(g_anDurationTable[i]), i);
    }
    EXPECT_EQ(TimeText(0), "1 Sec");
    EXPECT_EQ(TimeText(20), "2 Days");
    // Exact table values post no message.
    EXPECT_TRUE(m_notifier.Texts().empty());
}

TEST_F(RateTablesTest, LookupsAndTheirFailures) {
    // Device codes do not follow rate order: 500 samples/s maps to 12 while 32000 maps to 11.
    EXPECT_EQ(RateToDeviceCode(500), std::optional<BYTE>(12));
    EXPECT_EQ(RateToDeviceCode(32000), std::optional<BYTE>(11));
    EXPECT_TRUE(m_notifier.Texts().empty());

    // 250 is not a table rate, and 45 s is not a table time; DurationToIndex then returns 0 and
    // each failure posts one error, in call order, which is why exactly two entries are expected.
    EXPECT_FALSE(RateToDeviceCode(250).has_value());
    EXPECT_EQ(DurationToIndex(60), 6);
    EXPECT_EQ(DurationToIndex(86400), 19);
    EXPECT_EQ(DurationToIndex(45), 0);
    const auto entries = m_notifier.Entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].strText, "Unable to get sampling rate index");
    EXPECT_EQ(entries[0].eIcon, ENotifyIcon::Error);
    EXPECT_EQ(entries[1].strText, "Unable to get sampling time index");
    EXPECT_EQ(entries[1].eIcon, ENotifyIcon::Error);
}

TEST_F(RateTablesTest, SlowRatesAndSampleCounts) {
    for (int i = 0; i < SLOW_RATE_COUNT; ++i) {
        // Every slow rate code maps to a fractional rate and back, and its device code is its
        // offset from RATE_CODE_PER_10_SECS.
        const float fRate = SampleRateForRateCode(RATE_CODE_PER_10_SECS + i);
        EXPECT_EQ(RateCodeForSampleRate(fRate), RATE_CODE_PER_10_SECS + i);
        EXPECT_EQ(DeviceCodeForSampleRate(fRate), std::optional<BYTE>(i));
    }
    EXPECT_EQ(RateCodeForSampleRate(500.0f), 500);
    // A rate of one per 10 minutes is 1/600 samples/s, so 3600 s gives 6 samples; 0.1 samples/s
    // over 600 s gives 60.
    EXPECT_EQ(SamplesForRateAndTime(SampleRateForRateCode(RATE_CODE_PER_10_MINS), 3600), 6);
    EXPECT_EQ(SamplesForRateAndTime(SampleRateForRateCode(RATE_CODE_PER_MINUTE), 600), 10);
    EXPECT_EQ(SamplesForRateAndTime(0.1f, 600), 60);
    // 32000 samples/s for two days does not fit in 32 bits.
    EXPECT_EQ(SamplesForRateAndTime(32000.0f, 172800), 5529600000LL);
    // The cases match a fifth of the rate, never below 1: 10 gives 2, 32000 gives 6400, and one
    // sample an hour still gives 1.
    EXPECT_EQ(SamplesPerTickForRate(1.0f), 1);
    EXPECT_EQ(SamplesPerTickForRate(1.0f / 3600.0f), 1);
    EXPECT_EQ(SamplesPerTickForRate(10.0f), 2);
    EXPECT_EQ(SamplesPerTickForRate(32000.0f), 6400);
}

// One default-selection case: sensor codes per channel (0 means off), the expected rate, seconds,
// time index, samples per tick and median flags.
struct CDefaultCase {
    std::array<int, CHANNEL_COUNT> codes;
    int nRate;
    int nSeconds;
    int nTimeIndex;
    int nTick;
    std::array<BYTE, CHANNEL_COUNT> abMedian;
};

TEST_F(RateTablesTest, DefaultRateAndTimeFromTheSensors) {
    const std::vector<CDefaultCase> cases = {
        {{83, 606, 0, 0}, 100, 5, 2, 20, {}},            // two-channel cap
        {{574, 0, 0, 0}, 1, 1800, 14, 1, {}},            // slow sensor: one sample per step
        {{1005, 1006, 0, 0}, 1000, 5, 2, 200, {}},       // these may run fast on two channels
        {{56, 0, 0, 0}, 1000, 10, 4, 200, {1, 0, 0, 0}}, // median sensor
        {{51, 54, 100, 0}, 100, 5, 2, 20, {}},           // three channels
        {{0, 0, 0, 9999}, 10, 60, 6, 2, {}},             // unknown code
        {{83, 0, 0, 0}, 1000, 5, 2, 200, {}},            // one channel at most 1000
    };
    for (const auto& c : cases) {
        // A fresh state per case keeps one case's results out of the next; only the identified
        // codes are set here.
        CCaptureState state(STORE);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            state.m_abChannelOn[ch] = c.codes[ch] != 0;
            state.m_anIdentifiedCode[ch] = c.codes[ch];
        }
        CMedianFlags abMedian{};
        EXPECT_TRUE(SetDefaultRateAndTime(state, abMedian));
        EXPECT_EQ(state.m_nRateCode, c.nRate);
        EXPECT_EQ(state.m_fSampleRate.load(), static_cast<float>(c.nRate));
        EXPECT_EQ(state.m_nDeviceRateCode, *FindRateDeviceCode(c.nRate));
        EXPECT_EQ(state.m_nDuration, c.nSeconds);
        EXPECT_EQ(state.m_nTimeIndex, c.nTimeIndex);
        // Total samples is rate times seconds, e.g. 100 * 5 = 500 for the two-channel cap.
        EXPECT_EQ(state.m_nTotalSamples.load(), c.nRate * c.nSeconds);
        EXPECT_EQ(state.m_nSamplesPerTick.load(), c.nTick);
        EXPECT_EQ(abMedian, c.abMedian);
    }
    // No case posts a message, not even the unknown code 9999.
    EXPECT_TRUE(m_notifier.Texts().empty());
}

TEST_F(RateTablesTest, DefaultsNeedAnActiveChannelAndSetTheMedianBlock) {
    m_state.m_nRateCode = 4000;
    CMedianFlags abMedian{};
    // With no channel on, the call fails and leaves the rate code at 4000.
    EXPECT_FALSE(SetDefaultRateAndTime(m_state, abMedian));
    EXPECT_EQ(m_state.m_nRateCode, 4000);

    SetChannels({56, 0, 0, 0});
    ASSERT_TRUE(SetDefaultRateAndTime(m_state, abMedian));
    // Sensor 56 gets a 1000 samples/s default, a median flag on channel 0 and a block of 20.
    EXPECT_EQ(m_state.m_nMedianBlock, 20);

    // Too slow for the median: a message and a block of 1.
    m_state.m_fSampleRate = 10.0f;
    // At 10 samples/s the samples per tick are recomputed to 2, and the block falls back to 1 with
    // one message.
    UpdateMedianBlock(m_state, abMedian);
    EXPECT_EQ(m_state.m_nSamplesPerTick.load(), 2);
    EXPECT_EQ(m_state.m_nMedianBlock, 1);
    ASSERT_EQ(m_notifier.Texts().size(), 1u);
    EXPECT_EQ(m_notifier.Texts()[0], "Cannot go median because sampling rate less than 50!");

    // No median during a remote-log download.
    m_notifier.Clear();
    m_state.m_nMedianBlock = 7;
    m_state.m_bRemoteLogLoading = 1;
    // While a remote log loads the median block is left as it was; the return value is not checked
    // here.
    SetDefaultRateAndTime(m_state, abMedian);
    EXPECT_EQ(m_state.m_nMedianBlock, 7);
}

// One limit case: device type, link, sensor codes, the voltage/current flag, a digital flag for
// channel index 2, the starting rate and the rate expected after the limit.
struct CLimitCase {
    const char* name;
    int nDeviceType;
    CRateLimitLink link;
    std::array<int, CHANNEL_COUNT> codes;
    BYTE bViSensor;
    BYTE bDigital;
    float fRate;
    float fExpected;
};

// A limit can raise the rate as well as lower it: a voltage/current sensor takes 10 to 4000 on
// device type 2 but not on type 1, and a lone edge sensor (659) keeps 32000.
TEST_F(RateTablesTest, RateLimits) {
    const std::vector<CLimitCase> cases = {
        {"small edition on HID, three channels", 1, {true, -1}, {51, 52, 53, 0}, 0, 0, 1000, 100},
        {"small edition on HID, one channel", 1, {true, -1}, {51, 0, 0, 0}, 0, 0, 4000, 1000},
        {"small edition on COM, three channels", 1, {false, -1}, {51, 52, 53, 0}, 0, 0, 8000, 4000},
        {"kind-1 USB, two channels", 2, {false, 1}, {51, 52, 0, 0}, 0, 0, 8000, 4000},
        {"kind-1 USB, one channel", 2, {false, 1}, {51, 0, 0, 0}, 0, 0, 32000, 10000},
        {"other device, one channel", 2, {true, -1}, {51, 0, 0, 0}, 0, 0, 32000, 16000},
        {"other device, four channels", 2, {true, -1}, {51, 52, 53, 61}, 0, 0, 4000, 1000},
        {"under the limit", 2, {true, -1}, {51, 52, 0, 0}, 0, 0, 100, 100},
        {"voltage/current sensor", 2, {true, -1}, {51, 52, 0, 0}, 1, 0, 10, 4000},
        {"voltage/current on the small edition", 1, {true, -1}, {51, 52, 0, 0}, 1, 0, 10, 10},
        {"digital input flagged", 2, {true, -1}, {51, 0, 0, 0}, 0, 1, 10, 8000},
        {"one photogate", 2, {true, -1}, {83, 0, 0, 0}, 0, 0, 32000, 10000},
        {"two photogates", 2, {true, -1}, {83, 83, 0, 0}, 0, 0, 32000, 4000},
        {"edge sensor alone", 2, {true, -1}, {659, 0, 0, 0}, 0, 0, 32000, 32000},
        {"photogate with an analogue channel", 2, {true, -1}, {83, 51, 0, 0}, 0, 0, 4000, 1000},
    };
    for (const auto& c : cases) {
        CCaptureState state(STORE);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            state.m_abChannelOn[ch] = c.codes[ch] != 0;
            state.m_aChannelUnit[ch].nSensorCode = static_cast<WORD>(c.codes[ch]);
        }
        state.m_nDeviceType = c.nDeviceType;
        state.m_bViSensor = c.bViSensor;
        // The digital flag always goes on index 2 whatever channels are on; the case that sets it
        // takes 10 to 8000.
        state.m_abDigitalChannel[2] = c.bDigital;
        state.m_fSampleRate = c.fRate;
        state.m_nRateCode = static_cast<int>(c.fRate);
        // A 5 s time makes the expected total rate * 5, e.g. 4000 * 5 = 20000, inside the store.
        state.m_nDuration = 5;
        const bool bChanged = LimitSampleRate(state, c.link);
        EXPECT_EQ(state.m_fSampleRate.load(), c.fExpected) << c.name;
        // The call reports a change exactly when the rate moved; only then are the rate code,
        // device code and total checked.
        EXPECT_EQ(bChanged, c.fExpected != c.fRate) << c.name;
        if (bChanged) {
            EXPECT_EQ(state.m_nRateCode, static_cast<int>(c.fExpected)) << c.name;
            EXPECT_EQ(state.m_nDeviceRateCode, *FindRateDeviceCode(static_cast<int>(c.fExpected))) << c.name;
            EXPECT_EQ(state.m_nTotalSamples.load(), static_cast<int>(c.fExpected) * 5) << c.name;
        }
    }
}

TEST_F(RateTablesTest, RaisedRateThatOverflowsTheStoreIsRefused) {
    // 8000 samples/s for 30 s needs more than this store holds.
    SetChannels({51, 0, 0, 0});
    // The digital flag raises 10 samples/s to 8000; 8000 * 30 = 240,000 exceeds the 100,000 store,
    // so the call reports a change but the total stays 300 and one message is posted.
    m_state.m_abDigitalChannel[0] = 1;
    m_state.m_fSampleRate = 10.0f;
    m_state.m_nDuration = 30;
    m_state.m_nTotalSamples = 300;
    EXPECT_TRUE(LimitSampleRate(m_state, {}));
    EXPECT_EQ(m_state.m_nTotalSamples.load(), 300);
    ASSERT_EQ(m_notifier.Texts().size(), 1u);
    EXPECT_TRUE(m_notifier.Texts()[0].startsWith("The chosen sampling rate and time need 240,000 samples"));
}

TEST_F(RateTablesTest, SmallEditionLimitRows) {
    // Indexes 1 and 3 match the one- and three-channel small-edition cases in RateLimits: 1000 and
    // 100 on HID, 4000 for three channels on COM.
    const int anHid[] = {1000, 1000, 500, 100, 100};
    const int anOther[] = {16000, 16000, 8000, 4000, 4000};
    for (int n = 0; n <= 4; ++n) {
        EXPECT_EQ(LimitSampleRateSerial(n, true), anHid[n]) << n;
        EXPECT_EQ(LimitSampleRateSerial(n, false), anOther[n]) << n;
    }
}

TEST_F(RateTablesTest, EnforceMinimumRateAndTime) {
    m_state.m_fSampleRate = 10.0f;
    m_state.m_nDuration = 1;
    // 10 samples/s is below 50, so the rate becomes 50 (device code 2); 1 s is below 30, so the
    // time becomes 30 (index 5).
    EnforceMinRateAndDuration(m_state, 50.0f, 50.0f, 30, 30);
    EXPECT_EQ(m_state.m_fSampleRate.load(), 50.0f);
    EXPECT_EQ(m_state.m_nDeviceRateCode, 2);
    EXPECT_EQ(m_state.m_nDuration, 30);
    EXPECT_EQ(m_state.m_nTimeIndex, 5);

    // Already high enough: nothing changes.
    EnforceMinRateAndDuration(m_state, 8.0f, 8000.0f, 5, 5);
    EXPECT_EQ(m_state.m_fSampleRate.load(), 50.0f);
    EXPECT_EQ(m_state.m_nDuration, 30);

    // A new rate without a device code is refused.
    EnforceMinRateAndDuration(m_state, 100.0f, 250.0f, 0, 0);
    EXPECT_EQ(m_state.m_fSampleRate.load(), 50.0f);
    EXPECT_EQ(m_state.m_nDeviceRateCode, 2);
    ASSERT_EQ(m_notifier.Texts().size(), 1u);
    EXPECT_EQ(m_notifier.Texts()[0], "Unable to get sampling rate index");
}

} // namespace
