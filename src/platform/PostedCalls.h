#pragma once
// Calls handed from any thread to the thread a receiver lives on (for the
// view: the GUI thread). Each call travels as a posted event and runs when
// that thread's event loop delivers it; calls for a receiver that is gone
// are dropped with it.
//
// Qt's event queue orders the hand-over, but ThreadSanitizer cannot see into
// Qt's own locks, so the hand-over is announced to it as well: the posting
// thread releases the event and the receiving thread acquires it before it
// looks at it. Without that, whatever a call carries would be reported as a
// race between the two threads.
#include <QObject>

#include <functional>

class CPostedCalls : public QObject {
public:
    using QObject::QObject;

    /// Runs fn on the receiver's thread, later. Safe from any thread.
    void Post(std::function<void()> fn);

protected:
    bool event(QEvent* pEvent) override;
};
