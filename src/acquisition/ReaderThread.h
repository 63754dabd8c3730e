#pragma once
// The reader thread: a real thread that runs one pass of the reader after
// another for the program's life. Pausing is cooperative: the thread finishes
// its current pass, then waits until it is resumed or stopped. Stop() ends
// the thread and joins it; the owner stops it before freeing anything the
// passes use.
//
// A pass may block on its link for as long as nothing arrives, provided the
// wait ends when the wake hook is called: Pause(), Stop() and Wake() call it.
// SleepFor() likewise ends at once on a pause, a stop or a Wake().
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class CReaderThread {
public:
    using PassFn = std::function<void(CReaderThread&)>;

    CReaderThread() = default;
    ~CReaderThread();
    CReaderThread(const CReaderThread&) = delete;
    CReaderThread& operator=(const CReaderThread&) = delete;

    /// Starts the thread running pass after pass. bPaused starts it parked.
    void Start(PassFn fnPass, bool bPaused = false);
    /// Asks the thread to park after its current pass and waits until it has.
    void Pause();
    void Resume();
    /// Ends the thread and joins it. Safe to call twice or without Start.
    void Stop();

    bool IsRunning() const { return m_thread.joinable(); }
    bool IsPaused() const { return m_bPauseRequested.load(); }
    /// True while the thread is parked (not inside a pass).
    bool IsParked() const { return m_bParked.load(); }
    bool StopRequested() const { return m_bStop.load(); }
    /// Passes completed so far.
    unsigned long long PassCount() const { return m_nPasses.load(); }

    /// Waits up to the given time; returns early when paused, stopped or woken.
    void SleepFor(std::chrono::microseconds duration);
    /// Ends the current wait of a pass (SleepFor, or a link wait through the
    /// wake hook) so that the next pass looks at the state afresh.
    void Wake();
    /// Called by Pause, Stop and Wake to end a pass's wait on its link. Set
    /// before Start.
    void SetWakeHook(std::function<void()> fnWake) { m_fnWake = std::move(fnWake); }

    /// True on the reader thread itself.
    bool IsReaderThread() const { return std::this_thread::get_id() == m_thread.get_id(); }
    /// The system's id of the running thread (as /proc/self/task names it;
    /// 0 before it has started).
    long SystemThreadId() const { return m_nSystemThreadId.load(); }

private:
    void Run();

    void CallWakeHook() {
        if (m_fnWake) m_fnWake();
    }

    PassFn m_fnPass;
    std::function<void()> m_fnWake;
    bool m_bWakeRequested = false; // under m_mutex
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bPauseRequested{false};
    std::atomic<bool> m_bParked{false};
    std::atomic<unsigned long long> m_nPasses{0};
    std::atomic<long> m_nSystemThreadId{0};
};
