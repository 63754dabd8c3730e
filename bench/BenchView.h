#pragma once
// What the view benchmarks share: a notifier that answers nothing, the store
// size they fill (a small one for the test suite's smoke run) and the view
// as start-up makes it.
#include "view/HostView.h"

#include "acquisition/SampleStore.h"
#include "platform/testing/QuietNotifier.h"
#include "view/CommandIds.h"

#include <cstdlib>
#include <memory>

/// Questions are cancelled: a benchmark changes nothing it does not measure.
struct CBenchNotifier : CQuietNotifier {
    CBenchNotifier() : CQuietNotifier(ENotifyAnswer::Cancel) {}
};

inline int StoreSteps() {
    return std::getenv("NOVERASCOPE_BENCH_SMOKE") ? 100000 : CSampleStore::DEFAULT_CAPACITY;
}

/// The view as start-up makes it over a store of nSteps samples a channel,
/// with no interface looked for, and the watchdog's ticks stopped.
inline std::unique_ptr<CHostView> MakeBenchView(int nSteps) {
    setenv("NOVERASCOPE_SERIAL_PORT", "/nonexistent/noverascope-bench-port", 1);
    auto pView = std::make_unique<CHostView>(nullptr, nSteps, BYTE{1});
    pView->OnInitialUpdate();
    pView->KillTimer(TIMER_LINK_WATCHDOG);
    return pView;
}

/// Set for a capture at fRate samples/s that fills the whole store of nSteps.
inline void SetFullStoreRate(CHostView& v, int nSteps, float fRate, int nSamplesPerTick) {
    v.m_fSampleRate = fRate;
    v.m_nDuration = static_cast<int>(nSteps / fRate);
    v.SetTotalSamples(nSteps);
    v.m_nSamplesPerTick = nSamplesPerTick;
}

/// Channel ch reads fA1 units a volt (a linear calibration) over 0 to fMax,
/// with two decimals.
inline void SetLinearChannel(CHostView& v, int ch, float fMax, float fA1) {
    v.m_aChannelUnit[ch].fMin = 0.0f;
    v.m_aChannelUnit[ch].fMax = fMax;
    v.m_aChannelUnit[ch].nDecimals = 2;
    v.m_aChannelCoef[ch].nCalType = 1;
    v.m_aChannelCoef[ch].afA[1] = fA1;
}
