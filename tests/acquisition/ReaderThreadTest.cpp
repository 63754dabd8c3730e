/*
 * Tests CReaderThread, which runs a caller's pass function over and over on its own thread until
 * Stop. Each test counts passes in an atomic and polls with WaitFor from the test thread. It then
 * drives Pause, Resume, Wake and Stop and checks that the count freezes or moves again. SleepFor
 * inside a pass is the wait these calls can cut short.
 */
#include "acquisition/ReaderThread.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;

TEST(ReaderThread, RunsPassesUntilStopped) {
    std::atomic<int> n{0};
    CReaderThread t;
    t.Start([&](CReaderThread& self) {
        ++n;
        self.SleepFor(100us);
    });
    // More than ten passes shows the thread loops rather than running the pass once.
    EXPECT_TRUE(WaitFor([&] { return n > 10; }));
    t.Stop();
    EXPECT_FALSE(t.IsRunning());
    // Once Stop returns no pass may run, so the count must not move across 5 ms, which is about
    // fifty 100 µs passes.
    const int nAfter = n;
    std::this_thread::sleep_for(5ms);
    EXPECT_EQ(n, nAfter);
}

TEST(ReaderThread, PauseParksAfterThePassAndResumeContinues) {
    std::atomic<int> n{0};
    std::atomic<bool> inPass{false};
    CReaderThread t;
    t.Start([&](CReaderThread& self) {
        inPass = true;
        ++n;
        self.SleepFor(50ms); // a long wait on the link wakes at once on Pause
        inPass = false;
    });
    ASSERT_TRUE(WaitFor([&] { return n > 0; }));
    // Pause returns with the thread already parked, and inPass being false shows that it parks
    // between passes, never inside one.
    t.Pause();
    EXPECT_TRUE(t.IsParked());
    EXPECT_FALSE(inPass);
    const int nPaused = n;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(n, nPaused);
    t.Resume();
    EXPECT_TRUE(WaitFor([&] { return n > nPaused; }));
    t.Stop();
}

TEST(ReaderThread, StartsPausedAndStopsWhilePaused) {
    std::atomic<int> n{0};
    CReaderThread t;
    // The second argument starts the thread parked, so the pass never runs before Stop.
    t.Start([&](CReaderThread&) { ++n; }, true);
    ASSERT_TRUE(WaitFor([&] { return t.IsParked(); }));
    EXPECT_EQ(n, 0);
    t.Stop();
    // A second Stop on a stopped thread is allowed and changes nothing.
    t.Stop();
    EXPECT_EQ(n, 0);
}

TEST(ReaderThread, WakeEndsALongWaitAndPauseAndStopCallTheWakeHook) {
    std::atomic<int> n{0};
    std::atomic<int> nHook{0};
    CReaderThread t;
    t.SetWakeHook([&] { ++nHook; });
    t.Start([&](CReaderThread& self) {
        ++n;
        self.SleepFor(std::chrono::hours(1)); // as a pass that waits on a silent link
    });
    ASSERT_TRUE(WaitFor([&] { return n == 1; }));
    const int nHook0 = nHook;
    // Without the wake, the pass would sit in its one-hour wait and n would stay at 1.
    t.Wake();
    EXPECT_TRUE(WaitFor([&] { return n >= 2; })) << "a wake ends the wait";
    EXPECT_EQ(nHook, nHook0 + 1);
    // Pause and Stop each call the wake hook once more, which is how they reach a pass blocked in
    // its wait.
    t.Pause();
    EXPECT_TRUE(t.IsParked());
    EXPECT_EQ(nHook, nHook0 + 2);
    t.Stop();
    EXPECT_EQ(nHook, nHook0 + 3);
    EXPECT_FALSE(t.IsRunning());
}
