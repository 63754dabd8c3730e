// The min/max envelopes against a plain scan of the same steps.
#include "graph/RangeEnvelope.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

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

void ExpectRandomStretchesSameAsScan(std::mt19937& rng, const CRangeEnvelope& env, const std::vector<CSampleEntry>& a,
                                     int nCount) {
    const int n = static_cast<int>(a.size());
    std::uniform_int_distribution<int> pos(0, n - 1);
    for (int k = 0; k < nCount; ++k) {
        int x = pos(rng), y = pos(rng);
        if (x > y) std::swap(x, y);
        ExpectSameAsScan(env, a, x, y);
    }
}

// Minor page faults of the calling thread so far.
long ThreadPageFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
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

// A full store, cleared, then written again in part: what a second capture
// (or a capture stopped early) leaves. Every stretch, also those that reach
// from the newly written steps into the cleared ones, reads as the scan does.
TEST(RangeEnvelope, EqualsScanAfterAFullStoreIsClearedAndPartlyWrittenAgain) {
    struct CCase {
        const char* pszName;
        int nSteps;
        std::vector<std::pair<int, int>> aWrites; ///< [from, to) in the order written
    };
    const std::vector<CCase> aCases = {
        {"nothing written", 70001, {}},
        {"a capture's start", 70001, {{0, 700}, {700, 1400}, {1400, 2100}}},
        {"one partial block", 70001, {{0, 5}}},
        {"up to a level boundary", 65536, {{0, 32768}}},
        {"one step past it", 65536, {{0, 32769}}},
        {"a stretch in the middle", 70001, {{33000, 33100}}},
        {"two stretches far apart", 70001, {{100, 200}, {60000, 60050}}},
        {"the far one first", 70001, {{60000, 60050}, {100, 200}}},
        {"the last steps", 70001, {{69990, 70001}}},
        {"round the ring", 10000, {{0, 4000}, {4000, 8000}, {8000, 10000}, {0, 1500}}},
    };
    std::mt19937 rng(23);
    for (const CCase& c : aCases) {
        SCOPED_TRACE(c.pszName);
        const int n = c.nSteps;
        // The first capture fills the whole ring, block by block.
        auto a = RandomSteps(rng, n);
        CRangeEnvelope env;
        env.SetZero(n);
        for (int nFrom = 0; nFrom < n; nFrom += 777)
            env.Update(a.data(), nFrom, std::min(n, nFrom + 777));
        ExpectRandomStretchesSameAsScan(rng, env, a, 50);
        // Cleared.
        for (auto& e : a) e.dSample = 0.0;
        env.SetZero(n);
        ASSERT_TRUE(env.Covers(n));
        ExpectSameAsScan(env, a, 0, n - 1);
        // Written again in part, checked after every write.
        std::uniform_int_distribution<int> count(1, 4095);
        int nHigh = 0;
        for (const auto& [nFrom, nTo] : c.aWrites) {
            for (int i = nFrom; i < nTo; ++i) a[static_cast<std::size_t>(i)].dSample = count(rng);
            env.Update(a.data(), nFrom, nTo);
            nHigh = std::max(nHigh, nTo);
            ExpectRandomStretchesSameAsScan(rng, env, a, 200);
            ExpectSameAsScan(env, a, 0, n - 1);
            // Across the end of what was written, at several lengths.
            for (int d : {1, 31, 32, 33, 256, 2048, 20000}) {
                ExpectSameAsScan(env, a, std::max(0, nTo - d), std::min(n - 1, nTo + d));
                ExpectSameAsScan(env, a, std::max(0, nFrom - d), std::min(n - 1, nFrom + d));
                ExpectSameAsScan(env, a, nFrom, std::min(n - 1, nTo + d));
                ExpectSameAsScan(env, a, std::max(0, nFrom - d), nTo - 1);
            }
        }
        // A sample of the new capture below all zeros shows as the lowest value.
        if (nHigh > 0) {
            a[0].dSample = -5.0;
            env.Update(a.data(), 0, 1);
            ExpectSameAsScan(env, a, 0, n - 1);
            ExpectRandomStretchesSameAsScan(rng, env, a, 100);
        }
        // A rebuild from the store after all this agrees as well.
        env.Build(a.data(), n);
        ExpectRandomStretchesSameAsScan(rng, env, a, 100);
        // And a clear of a different length (the store's length changed).
        env.SetZero(n / 2);
        std::vector<CSampleEntry> aHalf(static_cast<std::size_t>(n / 2), CSampleEntry{0, 0.0});
        ExpectSameAsScan(env, aHalf, 0, n / 2 - 1);
        aHalf[static_cast<std::size_t>(n / 4)].dSample = 9.0;
        env.Update(aHalf.data(), n / 4, n / 4 + 1);
        ExpectRandomStretchesSameAsScan(rng, env, aHalf, 100);
    }
}

// Starting a capture clears the envelopes of a full store: that keeps their
// memory instead of writing zeros into fresh pages, so it takes no page
// faults, however large the store.
TEST(RangeEnvelope, ClearingAFullEnvelopeKeepsItsMemory) {
    const int n = 4000000;
    std::vector<CSampleEntry> a(static_cast<std::size_t>(n), CSampleEntry{0, 1.0});
    CRangeEnvelope env;
    env.SetZero(n);
    env.Update(a.data(), 0, n);
    const long nFaults = ThreadPageFaults();
    for (int k = 0; k < 4; ++k)
        env.SetZero(n);
    // The envelope of 4,000,000 steps is about 2 MB: fresh pages for it
    // would take hundreds of faults.
    EXPECT_LT(ThreadPageFaults() - nFaults, 20);
    for (auto& e : a) e.dSample = 0.0;
    ExpectSameAsScan(env, a, 0, n - 1);
}

// A capture started over a full store of another length (a file just opened,
// an earlier capture at another rate) clears the envelopes to the capture's
// length. Their memory stays: the capture that fills them again takes no
// fresh pages. What they give equals the scan, for every length that
// follows, shorter or longer.
TEST(RangeEnvelope, ClearingToAnotherLengthKeepsTheMemory) {
    const int nFull = 2000000;
    const std::vector<CSampleEntry> a(static_cast<std::size_t>(nFull), CSampleEntry{0, 1.0});
    CRangeEnvelope env;
    env.Build(a.data(), nFull);
    for (int n : {1500000, 500000, 1999999}) {
        std::vector<CSampleEntry> b(a.begin(), a.begin() + n);
        const long nFaults = ThreadPageFaults();
        env.SetZero(n);
        ASSERT_TRUE(env.Covers(n));
        env.Update(b.data(), 0, n);
        // Fresh pages for the entries (0.25 to 1 MB) would take hundreds of faults.
        EXPECT_LT(ThreadPageFaults() - nFaults, 20) << n;
        b[static_cast<std::size_t>(n / 3)].dSample = -5.0;
        env.Update(b.data(), n / 3, n / 3 + 1);
        std::mt19937 rng(static_cast<unsigned>(n));
        ExpectRandomStretchesSameAsScan(rng, env, b, 40);
        ExpectSameAsScan(env, b, 0, n - 1);
    }
    // Longer than ever before: the envelope grows and still equals the scan
    // of a store written in its second half only.
    const int nLonger = nFull + 100000;
    std::vector<CSampleEntry> d(static_cast<std::size_t>(nLonger), CSampleEntry{0, 3.0});
    env.SetZero(nLonger);
    env.Update(d.data(), nLonger / 2, nLonger);
    for (int i = 0; i < nLonger / 2; ++i) d[static_cast<std::size_t>(i)].dSample = 0.0;
    std::mt19937 rng(3);
    ExpectRandomStretchesSameAsScan(rng, env, d, 40);
}
