#include "analysis/SignalAnalyses.h"

#include "acquisition/SampleStore.h"
#include "analysis/CountConversion.h"
#include "analysis/CountValueTable.h"
#include "analysis/StoreMap.h"
#include "sensors/SensorCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

TEST(CountConversionTest, SaturatesAndDefinesNaN) {
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double kInf = std::numeric_limits<double>::infinity();
    const struct {
        double v;
        int nExpected;
    } kCases[] = {{kNaN, 0},      {kInf, 4095}, {-kInf, 0}, {4095.9, 4095},
                  {4096.0, 4095}, {-0.5, 0},    {12.7, 12}, {1e300, 4095}};
    for (const auto& c : kCases)
        EXPECT_EQ(SaturateToCount(c.v, 0, COUNT_12BIT_MAX), c.nExpected) << c.v;
    EXPECT_EQ(SaturateToCount(-12.7, -100, 100), -12);
    EXPECT_EQ(RawCount16(70000.0), 65535);
}

TEST(StoreMapTest, PositionsWrapAtTheStoreLength) {
    CStoreMap map;
    map.bStoreFromZero = false;
    map.anChannelStart = {90, 0, -10, 0};
    map.nSamplesPerTick = 5;
    map.nTotalSamples = 100;
    EXPECT_EQ(map.Position(0, 0), 95);
    EXPECT_EQ(map.Position(0, 5), 0);
    EXPECT_EQ(map.Position(2, 0), 95);
    EXPECT_EQ(map.Position(1, 250), 55);
    CSampleStore store(100);
    EXPECT_TRUE(map.Covers(store, 100));
    EXPECT_FALSE(map.Covers(store, 101));
    map.nTotalSamples = 200;
    EXPECT_FALSE(map.Covers(store, 10));
}

// --- Instantaneous frequency ------------------------------------------------------------

namespace {

void Tone(CSampleStore& store, int ch, int n, double dFreq, double dRate) {
    for (int k = 0; k < n; ++k)
        store.SetSample(ch, k,
                        std::floor(2048.0 + 1000.0 * std::sin(2.0 * std::numbers::pi * dFreq * k / dRate)));
}

} // namespace

TEST(FrequencyTest, BlockCountTable) {
    const struct {
        int n;
        double dFirst, dLast;
        int nRate, nCount;
    } kCases[] = {
        {0, 0, 0, 10000, 0},         {1, 5.0, 5.0, 10000, 0}, // one crossing is no crossing
        {2, 7.0, 7.0, 10000, 0},     {201, 0.0, 1000.0, 10000, 2048},
        {3, 0.0, 10.0, 10000, 2048}, {2, 0.0, 1.0, 10000, 4095}, // clamped, never wrapped
        {2, 0.0, 1000.0, 1000, 0},                               // 0.5 Hz: below the range
    };
    for (const auto& c : kCases)
        EXPECT_EQ(BlockFrequencyCount(c.n, c.dFirst, c.dLast, c.nRate), c.nCount) << c.n;
}

TEST(FrequencyTest, TonesOf1000And1001Hz) {
    const struct {
        double dFreq;
        int nCount;
    } kCases[] = {{1000.0, 2048}, {1001.0, 2298}};
    for (const auto& c : kCases) {
        constexpr int N = 6000;
        CSampleStore store(N);
        Tone(store, 0, N, c.dFreq, 10000.0);
        const CFrequencyResult r = InstantaneousFrequency(store, CStoreMap{}, 0, 1, N, 10000.0f);
        EXPECT_GE(r.nBlocks, 5);
        for (int k : {0, 500, 999, 1999, 2999, 3999, 4999})
            EXPECT_NEAR(store.Sample(1, k), c.nCount, 1.0) << c.dFreq << " at " << k;
    }
}

TEST(FrequencyTest, FewSamplesKeepTheFilteredSignal) {
    constexpr int N = 102;
    CSampleStore store(N);
    Tone(store, 0, N, 1000.0, 10000.0);
    const CFrequencyResult r = InstantaneousFrequency(store, CStoreMap{}, 0, 2, N, 10000.0f);
    EXPECT_EQ(r.nBlocks, 0);
    // The first five samples are the source's counts; the rest filtered, inside 12 bits.
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(store.Sample(2, k), store.Sample(0, k));
    for (int k = 0; k < N; ++k) {
        EXPECT_GE(store.Sample(2, k), 0.0);
        EXPECT_LE(store.Sample(2, k), 4095.0);
    }
}

TEST(FrequencyTest, SilenceGivesTheNoCrossingCountAndLongCapturesStayInside) {
    // Beyond 65,535 samples block positions keep counting (no 16-bit positions).
    constexpr int N = 70500;
    CSampleStore store(N);
    for (int k = 0; k < N; ++k)
        store.SetSample(0, k, 2048);
    store.SetSample(1, N - 1, 77.0);
    const CFrequencyResult r = InstantaneousFrequency(store, CStoreMap{}, 0, 1, N, 10000.0f);
    EXPECT_EQ(r.nBlocks, 71);
    EXPECT_EQ(store.Sample(1, 66000), 0.0);
    EXPECT_EQ(store.Sample(1, N - 1), 0.0);
}

TEST(FrequencyTest, NothingPastTheCapturedSamplesIsRead) {
    // Silence for 20,500 samples; behind them in the target channel a pattern
    // full of crossings that a read past the end would count.
    constexpr int N = 20500;
    CSampleStore store(N + 200);
    for (int k = 0; k < N; ++k)
        store.SetSample(0, k, 2048);
    for (int k = N; k < N + 200; ++k)
        store.SetSample(1, k, k % 2 ? 4095.0 : 0.0);
    InstantaneousFrequency(store, CStoreMap{}, 0, 1, N, 10000.0f);
    for (int k = N - 600; k < N; ++k)
        EXPECT_EQ(store.Sample(1, k), 0.0) << k;
}

// --- Rotary motion speed ----------------------------------------------------------------

namespace {

std::vector<double> RunRotary(const std::vector<double>& adValues, ERotaryMode eMode, float fRate = 1000.0f) {
    const int N = static_cast<int>(adValues.size());
    CSampleStore store(std::max(N, 2));
    for (int k = 0; k < N; ++k)
        store.SetSample(0, k, adValues[k]);
    EXPECT_TRUE(RotaryMotionSpeed(store, CStoreMap{}, 0, 3, N, fRate, eMode, [](double d) { return d; }));
    std::vector<double> out(N);
    for (int k = 0; k < N; ++k)
        out[k] = store.Sample(3, k);
    return out;
}

} // namespace

TEST(RotaryTest, SourceAndModeByCode) {
    EXPECT_EQ(RotaryModeOfCode(SENSOR_ROTARY_ANGLE), ERotaryMode::Angular);
    EXPECT_EQ(RotaryModeOfCode(SENSOR_ROTARY_ANGLE_2), ERotaryMode::Angular);
    EXPECT_EQ(RotaryModeOfCode(SENSOR_ROTARY_DISTANCE), ERotaryMode::Linear);
    EXPECT_EQ(RotaryModeOfCode(SENSOR_ROTARY_DISTANCE_2), ERotaryMode::Linear);
    EXPECT_EQ(RotaryModeOfCode(83), ERotaryMode::None);
    EXPECT_EQ(RotarySourceChannel({1, 2, 88, 80}), 2);
    EXPECT_EQ(RotarySourceChannel({1, 2, 3, 4}), -1);
    EXPECT_EQ(FirstInactiveChannel({1, 1, 0, 0}), 2);
    EXPECT_EQ(FirstInactiveChannel({1, 1, 1, 1}), -1);
}

TEST(RotaryTest, ConstantAngleIsZeroSpeed) {
    const std::vector<double> out = RunRotary(std::vector<double>(500, 123.0), ERotaryMode::Angular);
    for (double d : out)
        EXPECT_EQ(d, 20000.0); // 0 rad/s
}

TEST(RotaryTest, WrapIsTakenTheShortWay) {
    // +2 degrees every 10 samples from 340, across 360: 100 x 2 x 0.01746 rad/s throughout.
    std::vector<double> a(400);
    for (int i = 0; i < 400; ++i)
        a[i] = std::fmod(340.0 + 2.0 * (i / 10), 360.0);
    const std::vector<double> out = RunRotary(a, ERotaryMode::Angular);
    const int nExpected = VelocityCount(100.0 * 2.0 * 0.01746, ERotaryMode::Angular);
    for (int k = 50; k < 400; ++k)
        EXPECT_NEAR(out[k], nExpected, 1.0) << k;
    // 350 -> 10 degrees between two changes: +20 degrees, not -340.
    std::vector<double> b(60, 350.0);
    for (int i = 30; i < 60; ++i)
        b[i] = 10.0;
    // At 100 samples/s the 30-sample pause ends the segment at the change.
    const std::vector<double> out2 = RunRotary(b, ERotaryMode::Angular, 100.0f);
    EXPECT_EQ(out2[30], VelocityCount(100.0 / 30.0 * 20.0 * 0.01746, ERotaryMode::Angular));
}

TEST(RotaryTest, DistanceIsNeverUnwrapped) {
    // +30 mm every 10 samples: 3 m/s (an angle rule would have added 360).
    std::vector<double> a(300);
    for (int i = 0; i < 300; ++i)
        a[i] = 30.0 * (i / 10);
    const std::vector<double> out = RunRotary(a, ERotaryMode::Linear);
    for (int k = 60; k < 300; ++k)
        EXPECT_NEAR(out[k], VelocityCount(3.0, ERotaryMode::Linear), 1.0) << k;
}

TEST(RotaryTest, VelocityCountsAreClampedAndShortRunsAreSafe) {
    EXPECT_EQ(VelocityCount(1e9, ERotaryMode::Angular), 40000);
    EXPECT_EQ(VelocityCount(-1e9, ERotaryMode::Linear), 0);
    EXPECT_EQ(VelocityCount(std::numeric_limits<double>::quiet_NaN(), ERotaryMode::Angular), 0);
    std::vector<double> fast(100);
    for (int i = 0; i < 100; ++i)
        fast[i] = (i % 2) * 170.0;
    for (double d : RunRotary(fast, ERotaryMode::Angular)) {
        EXPECT_GE(d, 0.0);
        EXPECT_LE(d, 40000.0);
    }
    for (int n : {1, 2, 3}) {
        std::vector<double> v(n);
        for (int i = 0; i < n; ++i)
            v[i] = 10.0 * i;
        for (double d : RunRotary(v, ERotaryMode::Angular))
            EXPECT_TRUE(std::isfinite(d));
    }
}

// --- Photogates ---------------------------------------------------------------------------

namespace {

/// Samples at 1000/s: high (5 V) inside the given [from, to) spans, else 0.
std::vector<double> Gate(int n, std::vector<std::pair<int, int>> spans, bool bStartHigh = false) {
    std::vector<double> v(n, bStartHigh ? 5.0 : 0.0);
    for (auto [a, b] : spans)
        for (int k = a; k < std::min(b, n); ++k)
            v[k] = bStartHigh ? 0.0 : 5.0;
    return v;
}

/// A store holding the channels' samples (the conversion is the identity).
struct CGateStore {
    CSampleStore store{1000};
    explicit CGateStore(const std::array<std::vector<double>, 4>& data) {
        for (int ch = 0; ch < 4; ++ch)
            for (int k = 0; k < static_cast<int>(data[ch].size()); ++k)
                store.SetSample(ch, k, data[ch][k]);
    }
    bool Find(CAnalysisState& st, std::array<int, 4> abOn, std::array<int, 4> anCodes,
              const CPhotogateSettings& set) {
        return FindPhotogateEdges(st, abOn, anCodes, store, CStoreMap{}, 1000, 1000.0f, set,
                                  [](int, double d) { return d; });
    }
};

} // namespace

TEST(PhotogateTest, SpeedsAndTimesPerGate) {
    const auto g0 = Gate(1000, {{100, 150}, {300, 320}, {500, 510}});
    const auto g1 = Gate(1000, {{200, 240}});
    const std::array<std::vector<double>, 4> data = {g0, {}, g1, {}};
    CAnalysisState st;
    CPhotogateSettings set;
    set.bFirstDipOnly = false;
    ASSERT_TRUE(CGateStore(data).Find(st, {1, 1, 1, 0}, {83, 1, 83, 83}, set));
    EXPECT_EQ(st.m_nPhotogateChannels, 2);
    const auto& e0 = st.m_aPhotogateEvents[0];
    ASSERT_EQ(e0.nCount, 3);
    EXPECT_NEAR(e0.afSpeed[0], 0.4f, 1e-5);
    EXPECT_NEAR(e0.afSpeed[1], 1.0f, 1e-5);
    EXPECT_NEAR(e0.afSpeed[2], 2.0f, 1e-4);
    EXPECT_NEAR(e0.afTime[0], 0.125f, 1e-6);
    EXPECT_NEAR(e0.afTime[2], 0.505f, 1e-6);
    ASSERT_EQ(st.m_aPhotogateEvents[1].nCount, 1);
    EXPECT_NEAR(st.m_aPhotogateEvents[1].afSpeed[0], 0.5f, 1e-5);
}

TEST(PhotogateTest, EventCounts) {
    const struct {
        std::vector<double> v;
        bool bFirstDip, bDipHigh;
        int nCount;
    } kCases[] = {
        {Gate(1000, {{100, 150}, {300, 320}}), true, true, 1},               // first dip only
        {Gate(1000, {{100, 150}, {300, 320}, {500, 2000}}), false, true, 2}, // 3 rising, 2 falling
        {Gate(1000, {{100, 150}, {300, 2000}}, true), false, false, 2},      // 2 falling, 1 rising
        {Gate(1000, {}), false, true, 0},                                    // no step: no event
        {Gate(1000, {}), false, false, 0},
    };
    for (const auto& c : kCases) {
        CAnalysisState st;
        st.m_afPhotogateWork.fill(0.5f); // stale entries must never be read
        CPhotogateSettings set;
        set.bFirstDipOnly = c.bFirstDip;
        set.bDipHigh = c.bDipHigh;
        ASSERT_TRUE(CGateStore({c.v, {}, {}, {}}).Find(st, {1, 0, 0, 0}, {83, 0, 0, 0}, set));
        const auto& e = st.m_aPhotogateEvents[0];
        EXPECT_EQ(e.nCount, c.nCount);
        for (int b = 0; b < e.nCount; ++b) {
            EXPECT_GT(e.afSpeed[b], 0.0f);
            EXPECT_LT(e.afTime[b], 1.0f);
        }
    }
}

TEST(PhotogateTest, SecondGateReadsNothingOfTheFirst) {
    const auto g0 = Gate(1000, {{100, 150}, {300, 320}, {500, 510}});
    const auto g1 = Gate(1000, {{100, 150}, {300, 2000}}, true); // falls at 100, 300; rises at 150
    const std::array<std::vector<double>, 4> data = {g0, g1, {}, {}};
    CAnalysisState st;
    CPhotogateSettings set;
    set.bFirstDipOnly = false;
    set.bDipHigh = false;
    ASSERT_TRUE(CGateStore(data).Find(st, {1, 1, 0, 0}, {83, 83, 0, 0}, set));
    const auto& e1 = st.m_aPhotogateEvents[1];
    ASSERT_EQ(e1.nCount, 2);
    EXPECT_NEAR(e1.afSpeed[0], 0.4f, 1e-5);
    // The second dip has no rising step of its own gate: its rising time is
    // the empty entry (0 s), never the first gate's 0.3 s.
    EXPECT_NEAR(e1.afSpeed[1], 20.0f / 300.0f, 1e-6);
    EXPECT_NEAR(e1.afTime[1], 0.15f, 1e-6);
}

TEST(PhotogateTest, NoActivePhotogateIsFalse) {
    CAnalysisState st;
    EXPECT_FALSE(CGateStore({}).Find(st, {0, 1, 1, 1}, {83, 1, 2, 3}, {}));
    EXPECT_EQ(st.m_nPhotogateChannels, 0);
}

namespace {

/// n samples starting at dStart; each (k, v) sets the level to v from sample k on.
std::vector<double> Levels(int n, double dStart, std::vector<std::pair<int, double>> aSteps) {
    std::vector<double> v(static_cast<std::size_t>(n), dStart);
    for (auto [k, d] : aSteps)
        for (int i = k; i < n; ++i)
            v[static_cast<std::size_t>(i)] = d;
    return v;
}

/// A dip every 20 samples: the level leaves dOpen at 10 + 20i and comes back at 20 + 20i.
std::vector<double> ManyDips(int nDips, double dOpen, double dBlocked) {
    std::vector<std::pair<int, double>> aSteps;
    for (int i = 0; i < nDips; ++i) {
        aSteps.push_back({10 + 20 * i, dBlocked});
        aSteps.push_back({20 + 20 * i, dOpen});
    }
    return Levels(20 * nDips + 100, dOpen, aSteps);
}

/// Runs the photogate timing over one gate on channel 1 (the conversion is the identity).
bool FindOneGate(CAnalysisState& st, const std::vector<double>& v, float fRate,
                 const CPhotogateSettings& set) {
    const int n = static_cast<int>(v.size());
    CSampleStore store(std::max(n, 1));
    for (int k = 0; k < n; ++k)
        store.SetSample(0, k, v[static_cast<std::size_t>(k)]);
    return FindPhotogateEdges(st, {1, 0, 0, 0}, {83, 0, 0, 0}, store, CStoreMap{}, n, fRate, set,
                              [](int, double d) { return d; });
}

} // namespace

TEST(PhotogateTest, DipsSpeedsAndTimesFollowTheStepRule) {
    // Object width 20 mm. A step is a change of more than 3 between two
    // neighbouring samples, at time k / rate. Event b pairs the b-th rising
    // with the b-th falling step: speed = 20 / (|fall - rise| x 1000) m/s,
    // time = (rise + fall) / 2. All dips: the smaller step count with dip
    // high, else the falling count; first dip: one event. A step missing from
    // the gate's own work table reads as 0 s.
    struct CEvent {
        int b;
        float fSpeed, fTime;
    };
    const struct {
        const char* szName;
        std::vector<double> v;
        float fRate;
        bool bFirstDip, bDipHigh;
        int nCount;
        std::vector<CEvent> aEvents;
    } kCases[] = {
        {"high dips",
         Levels(1000, 0, {{100, 5}, {150, 0}, {300, 5}, {320, 0}}),
         1000,
         false,
         true,
         2,
         {{0, 0.4f, 0.125f}, {1, 1.0f, 0.31f}}},
        // 3 rising, 2 falling: the open dip is no event.
        {"high dips, ends mid-dip",
         Levels(1000, 0, {{100, 5}, {150, 0}, {300, 5}, {320, 0}, {500, 5}}),
         1000,
         false,
         true,
         2,
         {{0, 0.4f, 0.125f}, {1, 1.0f, 0.31f}}},
        {"high dips, a lone fall", Levels(1000, 5, {{100, 0}}), 1000, false, true, 0, {}},
        {"low dips",
         Levels(1000, 5, {{100, 0}, {150, 5}, {300, 0}, {320, 5}}),
         1000,
         false,
         false,
         2,
         {{0, 0.4f, 0.125f}, {1, 1.0f, 0.31f}}},
        // 2 falling, 1 rising: two events, the second with no rising time (0 s).
        {"low dips, ends mid-dip",
         Levels(1000, 5, {{100, 0}, {150, 5}, {300, 0}}),
         1000,
         false,
         false,
         2,
         {{0, 0.4f, 0.125f}, {1, 20.0f / 300.0f, 0.15f}}},
        {"same signal, dip high",
         Levels(1000, 5, {{100, 0}, {150, 5}, {300, 0}}),
         1000,
         false,
         true,
         1,
         {{0, 0.4f, 0.125f}}},
        {"low dips, a lone fall", Levels(1000, 5, {{100, 0}}), 1000, false, false, 1, {{0, 0.2f, 0.05f}}},
        {"low dips, a lone rise", Levels(1000, 0, {{100, 5}}), 1000, false, false, 0, {}},
        // Starting inside a dip: rise 0.05 s pairs with fall 0.2 s.
        {"low dips, starts blocked",
         Levels(1000, 0, {{50, 5}, {200, 0}, {250, 5}}),
         1000,
         false,
         false,
         1,
         {{0, 20.0f / 150.0f, 0.125f}}},
        {"first dip of two",
         Levels(1000, 0, {{100, 5}, {150, 0}, {300, 5}, {320, 0}}),
         1000,
         true,
         true,
         1,
         {{0, 0.4f, 0.125f}}},
        {"first dip, low",
         Levels(1000, 5, {{100, 0}, {150, 5}, {300, 0}, {320, 5}}),
         1000,
         true,
         false,
         1,
         {{0, 0.4f, 0.125f}}},
        {"first dip, a lone fall", Levels(1000, 5, {{100, 0}}), 1000, true, false, 1, {{0, 0.2f, 0.05f}}},
        {"first dip, a lone rise", Levels(1000, 0, {{100, 5}}), 1000, true, true, 1, {{0, 0.2f, 0.05f}}},
        // Thresholds: a change of exactly 3 is no step, 3.25 is; a ramp of
        // small changes is none either.
        {"steps of 3", Levels(1000, 0, {{100, 3}, {150, 0}}), 1000, false, true, 0, {}},
        {"steps of 3.25",
         Levels(1000, 0, {{100, 3.25}, {150, 0}}),
         1000,
         false,
         true,
         1,
         {{0, 0.4f, 0.125f}}},
        {"falls of 3", Levels(1000, 5, {{100, 2}, {150, 5}}), 1000, false, false, 0, {}},
        {"falls of 3.25",
         Levels(1000, 5, {{100, 1.75}, {150, 5}}),
         1000,
         false,
         false,
         1,
         {{0, 0.4f, 0.125f}}},
        {"ramp",
         Levels(1000, 0, {{100, 2}, {101, 4}, {102, 6}, {150, 4}, {151, 2}, {152, 0}}),
         1000,
         false,
         true,
         0,
         {}},
        // Times follow the sample rate.
        {"500 per second",
         Levels(1000, 0, {{100, 5}, {150, 0}, {300, 5}, {320, 0}}),
         500,
         false,
         true,
         2,
         {{0, 0.2f, 0.25f}, {1, 0.5f, 0.62f}}},
        // The search stops at the 100th falling step (1.99 s): 100 falls,
        // 99 rises. The 100th dip has no rising time.
        {"150 low dips",
         ManyDips(150, 5, 0),
         1000,
         false,
         false,
         100,
         {{0, 2.0f, 0.015f}, {98, 2.0f, 1.975f}, {99, 20.0f / 1990.0f, 0.995f}}},
        {"150 high dips",
         ManyDips(150, 0, 5),
         1000,
         false,
         true,
         99,
         {{0, 2.0f, 0.015f}, {98, 2.0f, 1.975f}}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        CAnalysisState st;
        st.m_afPhotogateWork.fill(0.5f); // entries of an earlier run
        CPhotogateSettings set;
        set.bFirstDipOnly = c.bFirstDip;
        set.bDipHigh = c.bDipHigh;
        ASSERT_TRUE(FindOneGate(st, c.v, c.fRate, set));
        EXPECT_EQ(st.m_nPhotogateChannels, 1);
        const auto& e = st.m_aPhotogateEvents[0];
        EXPECT_EQ(e.nCount, c.nCount);
        if (e.nCount != c.nCount) continue;
        for (const CEvent& ev : c.aEvents) {
            EXPECT_NEAR(e.afSpeed[static_cast<std::size_t>(ev.b)], ev.fSpeed,
                        1e-4 * std::max(1.0f, ev.fSpeed))
                << "dip " << ev.b;
            EXPECT_NEAR(e.afTime[static_cast<std::size_t>(ev.b)], ev.fTime, 1e-5) << "dip " << ev.b;
        }
    }
}

TEST(PhotogateTest, FirstDipCountsOneEventOnEveryGate) {
    // First dip only: each gate gets exactly one event, also a gate without
    // any step (its times come from its empty work table: 0 s).
    const std::array<std::vector<double>, 4> data = {
        Gate(1000, {{100, 150}, {300, 320}}), Gate(1000, {}), {}, {}};
    for (bool bDipHigh : {true, false}) {
        CAnalysisState st;
        CPhotogateSettings set;
        set.bFirstDipOnly = true;
        set.bDipHigh = bDipHigh;
        ASSERT_TRUE(CGateStore(data).Find(st, {1, 1, 0, 0}, {83, 83, 0, 0}, set));
        EXPECT_EQ(st.m_nPhotogateChannels, 2);
        const auto& e0 = st.m_aPhotogateEvents[0];
        ASSERT_EQ(e0.nCount, 1);
        EXPECT_NEAR(e0.afSpeed[0], 0.4f, 1e-5);
        EXPECT_NEAR(e0.afTime[0], 0.125f, 1e-6);
        const auto& e1 = st.m_aPhotogateEvents[1];
        ASSERT_EQ(e1.nCount, 1);
        EXPECT_EQ(e1.afTime[0], 0.0f);
        EXPECT_TRUE(std::isfinite(e1.afSpeed[0]));
    }
}

TEST(PhotogateTest, ACountOfZeroLeavesTheTablesAsTheyWere) {
    const struct {
        const char* szName;
        std::vector<double> v;
        bool bDipHigh;
    } kCases[] = {
        {"flat, dip high", Gate(1000, {}), true},
        {"flat, dip low", Gate(1000, {}, true), false},
        {"lone fall, dip high", Levels(1000, 5, {{100, 0}}), true},
        {"lone rise, dip low", Levels(1000, 0, {{100, 5}}), false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        CAnalysisState st;
        st.m_nPhotogateChannels = 2;
        for (auto& ev : st.m_aPhotogateEvents) {
            ev.nCount = 3;
            ev.afSpeed.fill(7.0f);
            ev.afTime.fill(9.0f);
        }
        CPhotogateSettings set;
        set.bFirstDipOnly = false;
        set.bDipHigh = c.bDipHigh;
        ASSERT_TRUE(FindOneGate(st, c.v, 1000.0f, set));
        EXPECT_EQ(st.m_nPhotogateChannels, 1);
        const auto& e0 = st.m_aPhotogateEvents[0];
        EXPECT_EQ(e0.nCount, 0);
        for (int b = 0; b < CPhotogateEvents::MAX_EVENTS; ++b) {
            EXPECT_EQ(e0.afSpeed[static_cast<std::size_t>(b)], 7.0f);
            EXPECT_EQ(e0.afTime[static_cast<std::size_t>(b)], 9.0f);
        }
        // The second gate is not a photogate any more: its table stays too.
        EXPECT_EQ(st.m_aPhotogateEvents[1].nCount, 3);
        EXPECT_EQ(st.m_aPhotogateEvents[1].afSpeed[0], 7.0f);
    }
    // Events below a new, smaller count are replaced; the rest stay.
    CAnalysisState st;
    st.m_aPhotogateEvents[0].nCount = 3;
    st.m_aPhotogateEvents[0].afSpeed.fill(7.0f);
    st.m_aPhotogateEvents[0].afTime.fill(9.0f);
    CPhotogateSettings set;
    set.bFirstDipOnly = false;
    ASSERT_TRUE(FindOneGate(st, Levels(1000, 0, {{100, 5}, {150, 0}}), 1000.0f, set));
    const auto& e0 = st.m_aPhotogateEvents[0];
    EXPECT_EQ(e0.nCount, 1);
    EXPECT_NEAR(e0.afSpeed[0], 0.4f, 1e-5);
    EXPECT_EQ(e0.afSpeed[1], 7.0f);
    EXPECT_EQ(e0.afTime[2], 9.0f);
}

TEST(PhotogateTest, OddInputsStayInsideTheTables) {
    // Short or missing data, a zero rate, a count beyond the store and a
    // wrapped store: the counts stay inside 0 .. 100 and nothing is read
    // outside the store (the sanitizers check the reads).
    const auto v = ManyDips(150, 5, 0);
    const int nCap = static_cast<int>(v.size());
    CSampleStore store(nCap);
    for (int k = 0; k < nCap; ++k)
        store.SetSample(1, k, v[static_cast<std::size_t>(k)]);
    CStoreMap wrapped;
    wrapped.bStoreFromZero = false;
    wrapped.anChannelStart = {0, nCap - 5, 0, 0};
    wrapped.nSamplesPerTick = 3;
    wrapped.nTotalSamples = nCap;
    const struct {
        int nSamples;
        float fRate;
        CStoreMap map;
    } kCases[] = {{0, 1000, {}},        {1, 1000, {}},  {nCap, 0, {}},         {nCap, -5, {}},
                  {nCap + 1, 1000, {}}, {-3, 1000, {}}, {nCap, 1000, wrapped}, {nCap, 1e-30f, {}}};
    for (const auto& c : kCases)
        for (bool bFirstDip : {true, false})
            for (bool bDipHigh : {true, false}) {
                CAnalysisState st;
                CPhotogateSettings set;
                set.bFirstDipOnly = bFirstDip;
                set.bDipHigh = bDipHigh;
                ASSERT_TRUE(FindPhotogateEdges(st, {0, 1, 0, 0}, {0, 83, 0, 0}, store, c.map, c.nSamples,
                                               c.fRate, set, [](int, double d) { return d; }));
                const auto& e = st.m_aPhotogateEvents[0];
                EXPECT_GE(e.nCount, 0);
                EXPECT_LE(e.nCount, CPhotogateEvents::MAX_EVENTS);
                if (bFirstDip) {
                    EXPECT_EQ(e.nCount, 1);
                }
                for (int b = 0; b < e.nCount; ++b)
                    EXPECT_FALSE(std::isnan(e.afTime[static_cast<std::size_t>(b)]));
            }
}

TEST(CountValueTableTest, LooksUpWholeCountsAndConvertsTheRest) {
    int nCalls = 0;
    auto fn = [&nCalls](double d) {
        ++nCalls;
        return d * 2.0 + 0.5;
    };
    const CCountValueTable table(fn, true);
    EXPECT_EQ(nCalls, 65536);
    const double kCases[] = {0.0, 100.0, 65535.0, 100.25, -3.0, 70000.0};
    for (double d : kCases)
        EXPECT_EQ(table(d), d * 2.0 + 0.5) << d;
    EXPECT_EQ(nCalls, 65536 + 3); // only the three that are no whole 16-bit count
    EXPECT_TRUE(std::isnan(table(std::numeric_limits<double>::quiet_NaN())));
    const CCountValueTable none(fn, false);
    EXPECT_EQ(none(7.0), 14.5);
}

// A damaged reading (infinite, or many turns away) ends the pass like any
// other: the velocities stay counts inside the channel's range.
TEST(RotaryTest, ADamagedAngleReadingEndsThePass) {
    const double kInf = std::numeric_limits<double>::infinity();
    for (double dBad : {kInf, -kInf, 1e300, -1e30, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(dBad);
        for (int nAt : {0, 7, 39}) {
            std::vector<double> ad(40);
            for (int k = 0; k < 40; ++k)
                ad[k] = (k * 10) % 360;
            ad[static_cast<std::size_t>(nAt)] = dBad;
            for (double d : RunRotary(ad, ERotaryMode::Angular)) {
                EXPECT_GE(d, 0.0);
                EXPECT_LE(d, 40000.0);
            }
        }
    }
}
