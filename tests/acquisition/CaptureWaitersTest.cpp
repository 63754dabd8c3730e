#include "acquisition/CaptureWaiters.h"

#include <gtest/gtest.h>

#include <string>

// Idle waiters run once each, in order; one that starts a capture leaves the
// rest for that capture's end.
TEST(CaptureWaiters, IdleWaitersRunOnceInOrderUntilOneStartsACapture) {
    CCaptureWaiters waiters;
    std::string strRun;
    bool bIdle = true;
    waiters.WaitForIdle([&] { strRun += 'a'; });
    waiters.WaitForIdle([&] {
        strRun += 'b';
        bIdle = false; // starts a capture of its own
    });
    waiters.WaitForIdle([&] { strRun += 'c'; });
    EXPECT_TRUE(waiters.RunIdle([&] { return bIdle; }));
    EXPECT_EQ(strRun, "ab");
    EXPECT_TRUE(waiters.HasIdleWaiters());
    // Not idle: nothing runs.
    EXPECT_FALSE(waiters.RunIdle([&] { return bIdle; }));
    bIdle = true;
    EXPECT_TRUE(waiters.RunIdle([&] { return bIdle; }));
    EXPECT_EQ(strRun, "abc");
    EXPECT_FALSE(waiters.HasIdleWaiters());
    EXPECT_FALSE(waiters.RunIdle([&] { return bIdle; }));
}

// A waiter added while the waiters run waits its turn behind them.
TEST(CaptureWaiters, AWaiterAddedWhileRunningRunsAfterTheOthers) {
    CCaptureWaiters waiters;
    std::string strRun;
    waiters.WaitForIdle([&] {
        strRun += 'a';
        waiters.WaitForIdle([&] { strRun += 'c'; });
    });
    waiters.WaitForIdle([&] { strRun += 'b'; });
    waiters.RunIdle([] { return true; });
    EXPECT_EQ(strRun, "abc");
}

TEST(CaptureWaiters, StartWaitersHearTheAnswerOnce) {
    CCaptureWaiters waiters;
    int nTrue = 0, nFalse = 0;
    waiters.WaitForStart([&](bool b) { ++(b ? nTrue : nFalse); });
    waiters.WaitForStart([&](bool b) { ++(b ? nTrue : nFalse); });
    waiters.RunStarted(false);
    EXPECT_EQ(nFalse, 2);
    waiters.RunStarted(true);
    EXPECT_EQ(nTrue, 0);
    EXPECT_FALSE(waiters.HasStartWaiters());
}
