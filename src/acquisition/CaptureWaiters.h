#pragma once
// Callers that wait for the capture: "stop, then tell me when idle" and
// "start, then tell me acknowledged or failed". The start and stop exchanges
// with the interface take timer steps; the view calls back here from their
// ends, so nobody waits in a nested event loop.
#include <functional>
#include <vector>

class CCaptureWaiters {
public:
    using FnIdle = std::function<void()>;
    using FnStarted = std::function<void(bool bAcknowledged)>;

    void WaitForIdle(FnIdle fn) { m_afnIdle.push_back(std::move(fn)); }
    void WaitForStart(FnStarted fn) { m_afnStarted.push_back(std::move(fn)); }
    bool HasIdleWaiters() const { return !m_afnIdle.empty(); }
    bool HasStartWaiters() const { return !m_afnStarted.empty(); }

    /// The capture is at rest: the waiters so far run once each, in the
    /// order they came. One that starts a capture of its own leaves the rest
    /// waiting for that capture's end.
    /// \return whether any ran.
    bool RunIdle(const std::function<bool()>& fnStillIdle);
    /// The start was answered: every start waiter runs once with the answer.
    void RunStarted(bool bAcknowledged);
    /// Forgets every waiter (the view goes away).
    void Clear();

private:
    std::vector<FnIdle> m_afnIdle;
    std::vector<FnStarted> m_afnStarted;
};
