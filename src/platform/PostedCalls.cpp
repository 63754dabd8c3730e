#include "platform/PostedCalls.h"

#include <QCoreApplication>
#include <QEvent>

#include <utility>

#if defined(__SANITIZE_THREAD__)
#define NV_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define NV_THREAD_SANITIZER 1
#endif
#endif

#ifdef NV_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace {

QEvent::Type CallEventType() {
    static const auto eType = static_cast<QEvent::Type>(QEvent::registerEventType());
    return eType;
}

class CCallEvent : public QEvent {
public:
    explicit CCallEvent(std::function<void()> fn) : QEvent(CallEventType()), m_fn(std::move(fn)) {}
    std::function<void()> m_fn;
};

// Everything the posting thread wrote into the event happens before what the
// receiving thread does with it.
void HandOver([[maybe_unused]] void* pEvent) {
#ifdef NV_THREAD_SANITIZER
    __tsan_release(pEvent);
#endif
}

void TakeOver([[maybe_unused]] void* pEvent) {
#ifdef NV_THREAD_SANITIZER
    __tsan_acquire(pEvent);
#endif
}

} // namespace

void CPostedCalls::Post(std::function<void()> fn) {
    auto* pEvent = new CCallEvent(std::move(fn));
    HandOver(pEvent);
    QCoreApplication::postEvent(this, pEvent);
}

bool CPostedCalls::event(QEvent* pEvent) {
    // Before anything of the event is read, its type included.
    TakeOver(pEvent);
    if (pEvent->type() != CallEventType()) return QObject::event(pEvent);
    auto* pCall = static_cast<CCallEvent*>(pEvent);
    if (pCall->m_fn) pCall->m_fn();
    return true;
}
