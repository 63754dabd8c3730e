// Calls posted from another thread run on the receiver's thread, in the order
// they were posted, and see what the posting thread wrote before it posted
// (the ThreadSanitizer run checks that no race is reported for it).
#include "platform/PostedCalls.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

TEST(PostedCalls, RunOnTheReceiversThreadInOrderWithWhatThePosterWrote) {
    CPostedCalls calls;
    constexpr int CALLS = 200;
    std::vector<int> aSeen;
    std::vector<bool> abOnReceiverThread;
    const auto receiverThread = std::this_thread::get_id();
    // The poster stays alive until every call has run, so nothing but the
    // hand-over itself orders its writes before the calls' reads.
    std::atomic<bool> bAllRun{false};
    std::thread poster([&] {
        for (int i = 0; i < CALLS; ++i) {
            // Data written by the poster only, then handed over with the call.
            auto pData = std::make_shared<std::vector<int>>(16, i);
            calls.Post([&, pData] {
                aSeen.push_back((*pData)[15]);
                abOnReceiverThread.push_back(std::this_thread::get_id() == receiverThread);
            });
        }
        while (!bAllRun)
            std::this_thread::yield();
    });
    const bool bDone = WaitFor([&] { return aSeen.size() == CALLS; }, 5000);
    bAllRun = true;
    poster.join();
    ASSERT_TRUE(bDone);
    for (int i = 0; i < CALLS; ++i) {
        EXPECT_EQ(aSeen[i], i);
        EXPECT_TRUE(abOnReceiverThread[i]) << i;
    }
}

TEST(PostedCalls, CallsForAReceiverThatIsGoneAreDropped) {
    int nRuns = 0;
    {
        CPostedCalls calls;
        calls.Post([&] { ++nRuns; });
    }
    WaitFor([] { return false; }, 50);
    EXPECT_EQ(nRuns, 0);
}
