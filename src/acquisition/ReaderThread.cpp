/*
 * Runs a pass function in a loop on its own thread, with pause, stop and wake requests coordinated
 * through one mutex and condition variable. When a pause is requested, the thread parks between
 * passes, setting m_bParked and notifying so that Pause() can return once no pass is running.
 */
#include "acquisition/ReaderThread.h"

#include <unistd.h>

CReaderThread::~CReaderThread() { Stop(); }

void CReaderThread::Start(PassFn fnPass, bool bPaused) {
    Stop();
    m_fnPass = std::move(fnPass);
    m_bStop = false;
    m_bPauseRequested = bPaused;
    m_bParked = false;
    m_thread = std::thread([this] { Run(); });
}

void CReaderThread::Pause() {
    {
        std::lock_guard lock(m_mutex);
        m_bPauseRequested = true;
    }
    m_cv.notify_all();
    CallWakeHook();
    // Waiting on the reader thread itself would never end, since only that thread can park.
    if (!m_thread.joinable() || IsReaderThread()) return;
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [this] { return m_bParked.load() || m_bStop.load() || !m_bPauseRequested.load(); });
}

void CReaderThread::Resume() {
    {
        std::lock_guard lock(m_mutex);
        m_bPauseRequested = false;
    }
    m_cv.notify_all();
}

void CReaderThread::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_bStop = true;
    }
    m_cv.notify_all();
    CallWakeHook();
    if (m_thread.joinable() && !IsReaderThread()) m_thread.join();
}

void CReaderThread::SleepFor(std::chrono::microseconds duration) {
    std::unique_lock lock(m_mutex);
    m_cv.wait_for(lock, duration,
                  [this] { return m_bStop.load() || m_bPauseRequested.load() || m_bWakeRequested; });
    // The wake flag is cleared however the wait ended, so one Wake() cuts short one sleep.
    m_bWakeRequested = false;
}

void CReaderThread::Wake() {
    {
        std::lock_guard lock(m_mutex);
        m_bWakeRequested = true;
    }
    m_cv.notify_all();
    CallWakeHook();
}

void CReaderThread::Run() {
    m_nSystemThreadId = static_cast<long>(::gettid());
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            if (m_bPauseRequested && !m_bStop) {
                m_bParked = true;
                m_cv.notify_all();
                m_cv.wait(lock, [this] { return m_bStop.load() || !m_bPauseRequested.load(); });
                m_bParked = false;
            }
            if (m_bStop) break;
        }
        if (m_fnPass) m_fnPass(*this);
        ++m_nPasses;
    }
    std::lock_guard lock(m_mutex);
    // The thread is marked parked on exit, so a Pause() waiting at the same time returns.
    m_bParked = true;
    m_cv.notify_all();
}
