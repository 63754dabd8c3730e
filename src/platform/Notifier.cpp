/*
 * Keeps the process-wide notifier in an atomic pointer. While none is installed, it falls back to
 * a function-local silent CRecordingNotifier. It also implements the recording notifier, whose
 * members all take the one mutex. CScopedNotifier saves the current pointer on construction and
 * puts it back on destruction, so nested guards restore correctly only when destroyed in reverse
 * order of creation.
 */
#include "platform/Notifier.h"

#include <atomic>

namespace {
CRecordingNotifier& SilentNotifier() {
    static CRecordingNotifier s_silent;
    return s_silent;
}
std::atomic<INotifier*> g_pNotifier{nullptr};
} // namespace

INotifier& Notifier() {
    // The acquire load pairs with the release store in SetNotifier, so whatever the installing
    // thread wrote to the notifier is seen by the thread that loads it.
    INotifier* p = g_pNotifier.load(std::memory_order_acquire);
    return p ? *p : SilentNotifier();
}

void SetNotifier(INotifier* pNotifier) {
    g_pNotifier.store(pNotifier, std::memory_order_release);
}

void CRecordingNotifier::ShowMessage(const QString& strText, ENotifyIcon eIcon, const QString& strCaption) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back({strText, eIcon, false, strCaption});
}

ENotifyAnswer CRecordingNotifier::Ask(const QString& strText, ENotifyButtons, ENotifyIcon eIcon,
                                      const QString& strCaption) {
    std::lock_guard lock(m_mutex);
    m_entries.push_back({strText, eIcon, true, strCaption});
    // Each question consumes one queued answer. With Yes then No queued, three questions get Yes,
    // No and then m_eDefault.
    if (m_answers.empty()) return m_eDefault;
    ENotifyAnswer e = m_answers.front();
    m_answers.pop_front();
    return e;
}

void CRecordingNotifier::Beep() {
    std::lock_guard lock(m_mutex);
    ++m_nBeeps;
}

void CRecordingNotifier::QueueAnswer(ENotifyAnswer eAnswer) {
    std::lock_guard lock(m_mutex);
    m_answers.push_back(eAnswer);
}

void CRecordingNotifier::SetDefaultAnswer(ENotifyAnswer eAnswer) {
    std::lock_guard lock(m_mutex);
    m_eDefault = eAnswer;
}

std::vector<CRecordingNotifier::CEntry> CRecordingNotifier::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::vector<QString> CRecordingNotifier::Texts() const {
    std::lock_guard lock(m_mutex);
    std::vector<QString> v;
    for (const auto& e : m_entries)
        v.push_back(e.strText);
    return v;
}

int CRecordingNotifier::BeepCount() const {
    std::lock_guard lock(m_mutex);
    return m_nBeeps;
}

void CRecordingNotifier::Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
    m_answers.clear();
    // The default answer is left as set, so it survives Clear.
    m_nBeeps = 0;
}

CScopedNotifier::CScopedNotifier(INotifier* pNotifier) : m_pPrevious(g_pNotifier.load()) {
    SetNotifier(pNotifier);
}
CScopedNotifier::~CScopedNotifier() {
    SetNotifier(m_pPrevious);
}
