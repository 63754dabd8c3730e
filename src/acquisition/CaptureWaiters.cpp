/*
 * Drains the queued capture callbacks: idle waiters one at a time while the capture stays idle,
 * start waiters all at once with the answer.
 */
#include "acquisition/CaptureWaiters.h"

bool CCaptureWaiters::RunIdle(const std::function<bool()>& fnStillIdle) {
    bool bRan = false;
    while (!m_afnIdle.empty() && fnStillIdle()) {
        FnIdle fn = std::move(m_afnIdle.front());
        m_afnIdle.erase(m_afnIdle.begin());
        bRan = true;
        if (fn) fn();
    }
    return bRan;
}

void CCaptureWaiters::RunStarted(bool bAcknowledged) {
    std::vector<FnStarted> afn;
    // Swapped out first, so a start waiter that queues another leaves it for the next answer.
    afn.swap(m_afnStarted);
    for (const FnStarted& fn : afn)
        if (fn) fn(bAcknowledged);
}

void CCaptureWaiters::Clear() {
    m_afnIdle.clear();
    m_afnStarted.clear();
}
