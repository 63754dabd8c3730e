#pragma once
// A notifier for runs that no one watches (benchmarks, fuzzing): messages and
// beeps go nowhere and nothing is kept, however many there are; every
// question gets the one answer given.
#include "platform/Notifier.h"

class CQuietNotifier : public INotifier {
public:
    explicit CQuietNotifier(ENotifyAnswer eAnswer) : m_eAnswer(eAnswer) {}
    void ShowMessage(const QString&, ENotifyIcon, const QString&) override {}
    ENotifyAnswer Ask(const QString&, ENotifyButtons, ENotifyIcon, const QString&) override {
        return m_eAnswer;
    }
    void Beep() override {}

private:
    ENotifyAnswer m_eAnswer;
};
