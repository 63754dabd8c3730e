/*
 * Tests CRateTimeSelection, a page model that pairs a sampling rate with a capture time. Each test
 * opens a page from CRateTimeSettings and a CRateTimeContext. It then calls OnVerySlowChanged,
 * OnTimeSelChange and OnRateSelChange as the controls would; these keep the shown texts, the
 * positions and the rate list consistent. ReadSelection turns the texts into a rate code, a rate,
 * seconds and a sample count for Result. The context turns on the median, microphone and
 * store-capacity rules. Refusals go out through the notifier, which the fixture records.
 */
#include "sensors/RateTimeSelection.h"

#include "platform/Notifier.h"
#include "resources/StringTable.h"

#include "TestSupport.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Time list positions.
constexpr int T_1_SEC = 0, T_5_SECS = 2, T_1_MIN = 6, T_10_MINS = 11, T_15_MINS = 12, T_20_MINS = 13,
              T_1_HOUR = 15, T_2_HOURS = 16, T_5_HOURS = 17, T_1_DAYS = 19, T_2_DAYS = 20;

// A page opened at 100 samples/s for 10 seconds.
CRateTimeSelection OpenPage(CRateTimeContext context = {}) {
    // Time index 4 is the 10-second entry of the capture-time table. That matches the 10-second
    // duration and 100 × 10 = 1000 samples.
    CRateTimeSettings s;
    s.fRate = 100.0f;
    s.nRateCode = 100;
    s.nDuration = 10;
    s.nSamples = 1000;
    s.nDeviceRateCode = 3;
    s.nTimeIndex = 4;
    CRateTimeSelection page;
    page.Open(s, context);
    return page;
}

// Sends notifier messages to a recorder for the life of each test, so a test can check which
// messages a call raised.
struct CQuietFixture : ::testing::Test {
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
};

using RateTimeSelection = CQuietFixture;

TEST_F(RateTimeSelection, ReadSelectionTakesRateTimeAndSamplesFromTheTexts) {
    struct Case {
        bool bVerySlow;
        int nRatePosition;
        int nTimePosition;
        const char* pszRate;
        int nRateCode;
        float fRate;
        int nSeconds;
        long long nSamples;
        int nDeviceRateCode;
    };
    // Samples are rate × seconds: 0.1 × 600 = 60, 1/3600 × 18000 = 5, 500 × 5 = 2500. A very slow
    // position p reads as rate code 60000 + p.
    const Case kCases[] = {
        {true, 0, T_10_MINS, "1 Data Per 10 Secs", 60000, 0.1f, 600, 60, 0},
        {true, 3, T_5_HOURS, "1 Data Per 1 Hour", 60003, 1.0f / 3600.0f, 18000, 5, 3},
        {false, 4, T_5_SECS, "500 Samples/s", 500, 500.0f, 5, 2500, 12},
        {false, 5, T_1_SEC, "1000 Samples/s", 1000, 1000.0f, 1, 1000, 4},
        {false, 12, T_1_SEC, "32000 Samples/s", 32000, 32000.0f, 1, 32000, 11},
        {false, 1, T_1_HOUR, "10 Samples/s", 10, 10.0f, 3600, 36000, 1},
        {false, 0, T_1_DAYS, "1 Samples/s", 1, 1.0f, 86400, 86400, 0},
        {false, 0, T_2_DAYS, "1 Samples/s", 1, 1.0f, 172800, 172800, 0},
    };
    for (const Case& k : kCases) {
        CRateTimeSelection page = OpenPage();
        // Very slow mode is set first because it swaps the list that the rate position indexes.
        page.OnVerySlowChanged(k.bVerySlow);
        page.OnTimeSelChange(k.nTimePosition);
        page.OnRateSelChange(k.nRatePosition);
        EXPECT_EQ(page.m_strRateText, k.pszRate);
        ASSERT_TRUE(page.ReadSelection()) << k.pszRate;
        const CRateTimeSettings r = page.Result();
        EXPECT_EQ(r.nRateCode, k.nRateCode) << k.pszRate;
        EXPECT_FLOAT_EQ(r.fRate, k.fRate) << k.pszRate;
        EXPECT_EQ(r.nDuration, k.nSeconds) << k.pszRate;
        EXPECT_EQ(r.nSamples, k.nSamples) << k.pszRate;
        EXPECT_EQ(r.nDeviceRateCode, k.nDeviceRateCode) << k.pszRate;
        EXPECT_EQ(r.nTimeIndex, k.nTimePosition) << k.pszRate;
    }
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST_F(RateTimeSelection, VerySlowRatesRaiseTheTimeToTwoSamplesAtLeast) {
    struct Case {
        int nSlowPosition;
        int nChosenTime;
        int nTimeIndex;
        const char* pszTime;
        long long nSamples;
    };
    // In these cases each very slow rate has a least time: 3 Mins, 10 Mins, 20 Mins and 2 Hours. A
    // shorter time is raised to it, and a longer one such as 5 Hours is kept. At 1 Data Per 10
    // Secs, 180 s gives 18 samples.
    const Case kCases[] = {
        {0, T_1_MIN, 8, "3 Mins", 18},         {1, T_1_MIN, T_10_MINS, "10 Mins", 10},
        {2, T_1_SEC, T_20_MINS, "20 Mins", 2}, {2, T_15_MINS, T_20_MINS, "20 Mins", 2},
        {3, T_1_MIN, T_2_HOURS, "2 Hours", 2}, {3, T_5_HOURS, T_5_HOURS, "5 Hours", 5},
    };
    for (const Case& k : kCases) {
        CRateTimeSelection page = OpenPage();
        page.OnVerySlowChanged(true);
        page.OnRateSelChange(k.nSlowPosition);
        page.OnTimeSelChange(k.nChosenTime);
        EXPECT_EQ(page.m_nTimeIndex, k.nTimeIndex) << k.pszTime;
        EXPECT_EQ(page.m_strTimeText.toStdString(), k.pszTime);
        // The label shows the same raised time as the time control.
        EXPECT_EQ(page.m_strLabelText.toStdString(), k.pszTime);
        ASSERT_TRUE(page.ReadSelection());
        EXPECT_EQ(page.m_nSamples, k.nSamples) << k.pszTime;
    }
    // A slower rate chosen after the time raises the time too.
    CRateTimeSelection page = OpenPage();
    page.OnVerySlowChanged(true);
    page.OnRateSelChange(0);
    page.OnTimeSelChange(T_15_MINS);
    // 15 Mins at one sample per hour is below the 2 Hours least time for that rate, so the time
    // moves up.
    page.OnRateSelChange(3);
    EXPECT_EQ(page.m_strTimeText.toStdString(), "2 Hours");
}

TEST_F(RateTimeSelection, VerySlowBoxExchangesTheRateList) {
    CRateTimeSelection page = OpenPage();
    page.OnTimeSelChange(T_5_SECS);
    // There are 13 normal rates. Position 3 is 100 Samples/s, the rate the page opened with.
    ASSERT_EQ(page.RateList().size(), 13);
    EXPECT_EQ(page.RateList()[4], "500 Samples/s");
    EXPECT_EQ(page.RateList()[5], "1000 Samples/s");
    page.OnVerySlowChanged(true);
    EXPECT_EQ(page.RateList(), QStringList({"1 Data Per 10 Secs", "1 Data Per 1 Min", "1 Data Per 10 Mins",
                                            "1 Data Per 1 Hour"}));
    // Switching from 5 Secs selects 1 Data Per 1 Min and raises the time to the 10 Mins least time
    // for that rate.
    EXPECT_EQ(page.m_strRateText, "1 Data Per 1 Min");
    EXPECT_EQ(page.m_strTimeText, "10 Mins");
    page.OnTimeSelChange(T_1_HOUR);
    // Leaving very slow mode keeps the chosen 1 Hour and returns to 100 Samples/s.
    page.OnVerySlowChanged(false);
    EXPECT_EQ(page.RateList().size(), 13);
    EXPECT_EQ(page.m_strRateText, "100 Samples/s");
    EXPECT_EQ(page.RatePosition(), 3);
    EXPECT_EQ(page.m_strTimeText, "1 Hour");
}

TEST_F(RateTimeSelection, MedianRaisesSlowRates) {
    struct Case {
        bool bMedian;
        int nCombo;
        int nRatePosition;
        const char* pszRate;
    };
    // With the median on, a low rate is raised to a value that depends on the combo. Positions 0
    // and 1 become 1000 with combos -1 and 0. Positions 3 and 2 become 500 with combos 1 and 2.
    // 500 itself stays with combo 0. With the median off, 10 Samples/s is kept.
    const Case kCases[] = {
        {true, 0, 1, "1000 Samples/s"}, {true, -1, 0, "1000 Samples/s"}, {true, 1, 3, "500 Samples/s"},
        {true, 2, 2, "500 Samples/s"},  {false, 0, 1, "10 Samples/s"},   {true, 0, 4, "500 Samples/s"},
        {true, 1, 6, "4000 Samples/s"},
    };
    for (const Case& k : kCases) {
        CRateTimeContext context;
        context.bMedianOn = k.bMedian;
        context.nChannelCombo = k.nCombo;
        CRateTimeSelection page = OpenPage(context);
        page.OnRateSelChange(k.nRatePosition);
        EXPECT_EQ(page.m_strRateText, k.pszRate) << k.nRatePosition << " combo " << k.nCombo;
    }
    // Only channels that are on count.
    const std::array<BYTE, CHANNEL_COUNT> abMedian = {0, 1, 0, 0};
    // Channel 1 has its median byte set but is off in the first call. The median counts only once
    // channel 1 is also on.
    EXPECT_FALSE(MakeRateTimeContext(false, {true, false, false, false}, abMedian, 0, 100).bMedianOn);
    EXPECT_TRUE(MakeRateTimeContext(false, {true, true, false, false}, abMedian, 1, 100).bMedianOn);
}

TEST_F(RateTimeSelection, MicrophoneOffersOnlyItsOwnRate) {
    CRateTimeContext context;
    context.bMicMode = true;
    CRateTimeSelection page = OpenPage(context);
    // In microphone mode the list holds only 44100. Very slow mode is refused, and picking another
    // rate position leaves 44100. 1 second gives 44100 samples.
    EXPECT_EQ(page.RateList(), QStringList{"44100 Samples/s"});
    EXPECT_EQ(page.m_strRateText, "44100 Samples/s");
    page.OnVerySlowChanged(true);
    EXPECT_FALSE(page.m_bVerySlow);
    page.OnRateSelChange(3);
    EXPECT_EQ(page.m_strRateText, "44100 Samples/s");
    page.OnTimeSelChange(T_1_SEC);
    ASSERT_TRUE(page.ReadSelection());
    EXPECT_EQ(page.m_nRateCode, 44100);
    EXPECT_EQ(page.m_nSamples, 44100);
}

TEST_F(RateTimeSelection, OpenShowsTheCurrentSettings) {
    struct Case {
        int nRateCode;
        int nDeviceRateCode;
        int nTimeIndex;
        bool bVerySlow;
        const char* pszRate;
        int nRatePosition;
        const char* pszTime;
    };
    // Rate code 60002 opens in very slow mode at position 2, following the 60000 + position
    // coding. Time index 13 reads 20 Mins.
    const Case kCases[] = {
        {500, 12, 2, false, "500 Samples/s", 4, "5 Secs"},
        {16000, 8, 0, false, "16000 Samples/s", 9, "1 Sec"},
        {60002, 2, 13, true, "1 Data Per 10 Mins", 2, "20 Mins"},
    };
    for (const Case& k : kCases) {
        CRateTimeSettings s;
        s.nRateCode = k.nRateCode;
        s.nDeviceRateCode = k.nDeviceRateCode;
        s.nTimeIndex = k.nTimeIndex;
        s.bAutoStop = 1;
        CRateTimeSelection page;
        page.Open(s, {});
        EXPECT_EQ(page.m_bVerySlow, k.bVerySlow);
        EXPECT_EQ(page.m_strRateText, k.pszRate);
        EXPECT_EQ(page.RatePosition(), k.nRatePosition);
        EXPECT_EQ(page.RateList()[k.nRatePosition], k.pszRate);
        EXPECT_EQ(page.m_strTimeText, k.pszTime);
        EXPECT_EQ(page.m_strLabelText, k.pszTime);
        // The stop mode copies bAutoStop from the settings.
        EXPECT_EQ(page.m_nStopMode, 1);
    }
}

TEST_F(RateTimeSelection, CapturesLongerThanTheStoreAreRefused) {
    // Numbers are read the same whatever the user's locale.
    const QLocale oldLocale;
    // A German default locale would group digits with points, yet the expected messages use
    // commas, so the formatting ignores the default. The default is process-wide, so it is put
    // back at the end.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        int nRatePosition;
        int nTimePosition;
        bool bTaken;
        const char* pszSamples;
    };
    const Case kCases[] = {
        {8, T_20_MINS, true, nullptr},          // 10000 x 1200 = 12,000,000: just fits
        {9, T_15_MINS, false, "14,400,000"},    // 16000 x 900
        {11, T_2_DAYS, false, "4,147,200,000"}, // 24000 x 172800: negative in 32 bits
        {12, T_2_DAYS, false, "5,529,600,000"}, // 32000 x 172800: wraps to 1,234,632,704
    };
    for (const Case& k : kCases) {
        notifier.Clear();
        CRateTimeContext context;
        context.nStoreCapacity = 12000000;
        CRateTimeSelection page = OpenPage(context);
        page.OnTimeSelChange(k.nTimePosition);
        page.OnRateSelChange(k.nRatePosition);
        // A selection is refused when rate × seconds exceeds nStoreCapacity; a product equal to it
        // is taken. The messages report the full products, even those past 32 bits.
        EXPECT_EQ(page.ReadSelection(), k.bTaken) << k.nRatePosition;
        if (k.bTaken) {
            EXPECT_TRUE(notifier.Texts().empty());
            EXPECT_EQ(page.m_nSamples, 12000000);
        } else {
            ASSERT_EQ(notifier.Texts().size(), 1u);
            EXPECT_EQ(notifier.Texts()[0], Msg::TooManySamples.arg(k.pszSamples, "12,000,000"));
            // The page keeps what it had.
            EXPECT_EQ(page.m_nRateCode, 100);
            EXPECT_EQ(page.m_nSeconds, 10);
            EXPECT_EQ(page.m_nSamples, 1000);
        }
    }
    QLocale::setDefault(oldLocale);
}

TEST(RateTimeSelectionTexts, SecondsOfTheTimeTexts) {
    const std::pair<const char*, long long> kCases[] = {
        {"1 Sec", 1},        {"30 Secs", 30},   {"1 Min", 60},      {"10 Mins", 600}, {"1 Hour", 3600},
        {"10 Hours", 36000}, {"1 Days", 86400}, {"2 Days", 172800}, {"Hour", 0},
    };
    // "Hour" with no number reads as 0 seconds, and "1 Days" is accepted despite the plural.
    for (const auto& [pszText, nSeconds] : kCases)
        EXPECT_EQ(SecondsOfTimeText(pszText), nSeconds) << pszText;
    // Every listed time reads as its entry of the capture-time table.
    const QStringList astrTimes = CRateTimeSelection::TimeList();
    ASSERT_EQ(astrTimes.size(), 21);
    const long long anSeconds[] = {1,   2,   5,    6,    10,   30,   60,    120,   180,   240,   300,
                                   600, 900, 1200, 1800, 3600, 7200, 18000, 36000, 86400, 172800};
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(SecondsOfTimeText(astrTimes[i]), anSeconds[i]) << i;
}

} // namespace
