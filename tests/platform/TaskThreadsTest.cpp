// Tasks run at once, one thread each, the first on the calling thread: every
// task runs exactly once and the call returns with all their work done, so
// the result is what running them one after another gives.
#include "platform/TaskThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <numeric>
#include <thread>
#include <vector>

namespace {

/// A task's own piece of work: the sum of the squares of its slice of a.
long long SliceSum(const std::vector<int>& a, int nTasks, int i) {
    const std::size_t n = a.size();
    const std::size_t b = n * static_cast<std::size_t>(i) / static_cast<std::size_t>(nTasks);
    const std::size_t e = n * static_cast<std::size_t>(i + 1) / static_cast<std::size_t>(nTasks);
    long long s = 0;
    for (std::size_t k = b; k < e; ++k)
        s += static_cast<long long>(a[k]) * a[k];
    return s;
}

} // namespace

TEST(TaskThreads, ResultsEqualASerialRunForAnyNumberOfTasks) {
    std::vector<int> a(100'003);
    std::iota(a.begin(), a.end(), -50'000);
    const int nCores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // One task, a few, and more tasks than the machine has cores.
    for (const int nTasks : {1, 2, 3, 5, 4 * nCores + 3}) {
        SCOPED_TRACE(nTasks);
        std::vector<long long> anSerial(static_cast<std::size_t>(nTasks));
        for (int i = 0; i < nTasks; ++i)
            anSerial[static_cast<std::size_t>(i)] = SliceSum(a, nTasks, i);

        std::vector<long long> anRun(static_cast<std::size_t>(nTasks), -1);
        std::vector<std::atomic<int>> anCalls(static_cast<std::size_t>(nTasks));
        RunOnThreads(nTasks, [&](int i) {
            ASSERT_GE(i, 0);
            ASSERT_LT(i, nTasks);
            anCalls[static_cast<std::size_t>(i)].fetch_add(1);
            anRun[static_cast<std::size_t>(i)] = SliceSum(a, nTasks, i);
        });
        EXPECT_EQ(anRun, anSerial);
        for (int i = 0; i < nTasks; ++i)
            EXPECT_EQ(anCalls[static_cast<std::size_t>(i)].load(), 1) << "task " << i;
        const long long nTotal = std::accumulate(anRun.begin(), anRun.end(), 0LL);
        EXPECT_EQ(nTotal, SliceSum(a, 1, 0));
    }
}

TEST(TaskThreads, NoTaskRunsNothing) {
    for (const int nTasks : {0, -1}) {
        int nCalls = 0;
        RunOnThreads(nTasks, [&](int) { ++nCalls; });
        EXPECT_EQ(nCalls, 0) << nTasks << " tasks";
    }
}

TEST(TaskThreads, OneTaskRunsOnTheCallingThread) {
    const auto caller = std::this_thread::get_id();
    std::vector<std::thread::id> aOn;
    RunOnThreads(1, [&](int i) {
        EXPECT_EQ(i, 0);
        aOn.push_back(std::this_thread::get_id());
    });
    ASSERT_EQ(aOn.size(), 1u);
    EXPECT_EQ(aOn[0], caller);
}

TEST(TaskThreads, TheFirstTaskRunsOnTheCallingThreadTheOthersBesideIt) {
    constexpr int TASKS = 4;
    const auto caller = std::this_thread::get_id();
    std::vector<std::thread::id> aOn(TASKS);
    RunOnThreads(TASKS, [&](int i) { aOn[static_cast<std::size_t>(i)] = std::this_thread::get_id(); });
    EXPECT_EQ(aOn[0], caller);
    for (int i = 1; i < TASKS; ++i)
        EXPECT_NE(aOn[static_cast<std::size_t>(i)], caller) << "task " << i;
}
