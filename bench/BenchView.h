#pragma once
// What the view benchmarks share: a notifier that answers nothing and the
// store size they fill (a small one for the test suite's smoke run).
#include "acquisition/SampleStore.h"
#include "platform/Notifier.h"

#include <cstdlib>

class CQuietNotifier : public INotifier {
public:
    void ShowMessage(const QString&, ENotifyIcon, const QString&) override {}
    ENotifyAnswer Ask(const QString&, ENotifyButtons, ENotifyIcon, const QString&) override {
        return ENotifyAnswer::Cancel;
    }
    void Beep() override {}
};

inline int StoreSteps() {
    return std::getenv("NOVERASCOPE_BENCH_SMOKE") ? 100000 : CSampleStore::DEFAULT_CAPACITY;
}
