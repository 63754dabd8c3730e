// The min/max envelopes against a plain scan of the same steps.
#include "graph/RangeEnvelope.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

std::vector<CSampleEntry> RandomSteps(std::mt19937& rng, int n) {
    std::vector<CSampleEntry> a(static_cast<std::size_t>(n));
    std::uniform_int_distribution<int> count(0, 4095);
    for (auto& e : a) e = {0, static_cast<double>(count(rng))};
    return a;
}

void ExpectSameAsScan(const CRangeEnvelope& env, const std::vector<CSampleEntry>& a, int nFirst, int nLast) {
    double lo = INF, hi = -INF, lo2 = INF, hi2 = -INF;
    env.Query(a.data(), nFirst, nLast, lo, hi);
    ScanRange(a.data(), nFirst, nLast, lo2, hi2);
    ASSERT_EQ(lo, lo2) << nFirst << ".." << nLast;
    ASSERT_EQ(hi, hi2) << nFirst << ".." << nLast;
}

} // namespace

TEST(RangeEnvelope, EqualsScanForRandomStretchesOfManySizes) {
    std::mt19937 rng(7);
    for (int n : {1, 31, 32, 33, 255, 256, 257, 5000, 70001}) {
        const auto a = RandomSteps(rng, n);
        CRangeEnvelope env;
        env.Build(a.data(), n);
        std::uniform_int_distribution<int> pos(0, n - 1);
        for (int k = 0; k < 300; ++k) {
            int x = pos(rng), y = pos(rng);
            if (x > y) std::swap(x, y);
            ExpectSameAsScan(env, a, x, y);
        }
        ExpectSameAsScan(env, a, 0, n - 1);
    }
}

TEST(RangeEnvelope, FollowsWritesAcrossTheWrapAndTheClearing) {
    std::mt19937 rng(11);
    const int n = 10000;
    auto a = RandomSteps(rng, n);
    CRangeEnvelope env;
    env.SetZero(n);
    for (auto& e : a) e.dSample = 0.0;
    // Blocks of 700 steps written round the ring, as a capture does.
    std::uniform_int_distribution<int> count(0, 4095);
    int nPos = 0;
    for (int block = 0; block < 40; ++block) {
        for (int i = 0; i < 700; ++i) a[static_cast<std::size_t>((nPos + i) % n)].dSample = count(rng);
        const int nEnd = nPos + 700;
        env.Update(a.data(), nPos, std::min(nEnd, n));
        if (nEnd > n) env.Update(a.data(), 0, nEnd - n);
        nPos = nEnd % n;
        std::uniform_int_distribution<int> pos(0, n - 1);
        for (int k = 0; k < 20; ++k) {
            int x = pos(rng), y = pos(rng);
            if (x > y) std::swap(x, y);
            ExpectSameAsScan(env, a, x, y);
        }
    }
    // Cleared: every stretch reads 0.
    for (auto& e : a) e.dSample = 0.0;
    env.SetZero(n);
    ExpectSameAsScan(env, a, 0, n - 1);
    ExpectSameAsScan(env, a, 123, 4567);
}

TEST(RangeEnvelope, CoversOnlyTheLengthItWasBuiltFor) {
    std::vector<CSampleEntry> a(100, CSampleEntry{0, 1.0});
    CRangeEnvelope env;
    EXPECT_FALSE(env.Covers(100));
    env.Build(a.data(), 100);
    EXPECT_TRUE(env.Covers(100));
    EXPECT_FALSE(env.Covers(99));
    env.Reset();
    EXPECT_FALSE(env.Covers(100));
    // A query on an envelope that covers nothing still answers, by scanning.
    double lo = INF, hi = -INF;
    env.Query(a.data(), 3, 50, lo, hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 1.0);
}
