#pragma once
// The reader thread: a real thread that runs one pass of the reader after
// another for the program's life. Pausing is cooperative: the thread finishes
// its current pass, then waits until it is resumed or stopped. Stop() ends
// the thread and joins it; the owner stops it before freeing anything the
// passes use.
//
// A pass must not block for long: it waits on its link with a short time-out,
// or calls SleepFor(), which wakes at once when the thread is paused or stopped.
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

    /// Waits up to the given time; returns early when paused or stopped.
    void SleepFor(std::chrono::microseconds duration);

    /// True on the reader thread itself.
    bool IsReaderThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void Run();

    PassFn m_fnPass;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bPauseRequested{false};
    std::atomic<bool> m_bParked{false};
    std::atomic<unsigned long long> m_nPasses{0};
};
