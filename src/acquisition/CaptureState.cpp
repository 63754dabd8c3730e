/*
 * Holds the capture state's store-side logic: the constructor sizes the sample store and loads
 * each channel's default group and sensor names, SetTotalSamples keeps the wrap length between 2
 * and the store's capacity, and CaptureOrderStep maps a sample's age to its store step.
 * ClearCaptureStore empties the active channels' ring buffers and samples under the store lock and
 * rewinds every channel start so that the next block lands on step 0.
 */
#include "acquisition/CaptureState.h"

#include "acquisition/AcquisitionContext.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"

#include <QLocale>


namespace {
const int kGroupNameIds[CHANNEL_COUNT] = {IDS_GROUP_NAME_CH1, IDS_GROUP_NAME_CH2, IDS_GROUP_NAME_CH3, IDS_GROUP_NAME_CH4};
const int kSensorNameIds[CHANNEL_COUNT] = {IDS_SENSOR_NAME_CH1, IDS_SENSOR_NAME_CH2, IDS_SENSOR_NAME_CH3,
                                           IDS_SENSOR_NAME_CH4};
} // namespace

CCaptureState::CCaptureState(int nStoreCapacity) : m_aSampleStore(nStoreCapacity) {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        m_strGroupName[ch] = LoadString(kGroupNameIds[ch]);
        m_strSensorName[ch] = LoadString(kSensorNameIds[ch]);
    }
}

QString TooManySamplesText(long long nSamples, int nCapacity) {
    // Counts with thousands separators, whatever the user's locale.
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    return Msg::TooManySamples.arg(en.toString(nSamples), en.toString(nCapacity));
}

bool CCaptureState::SetTotalSamples(long long nSamples) {
    const int nCapacity = m_aSampleStore.Capacity();
    if (nSamples > nCapacity) {
        Notifier().ShowMessage(TooManySamplesText(nSamples, nCapacity), ENotifyIcon::Warning);
        return false;
    }
    // A count of 1, 0 or below becomes 2.
    m_nTotalSamples = nSamples < 2 ? 2 : static_cast<int>(nSamples);
    return true;
}

int CCaptureState::CaptureOrderStep(int ch, int i) const {
    // Until the ring has been filled, the oldest sample sits at step 0, so sample i is step i.
    if (m_bStoreFromZero) return i;
    const long long nTotal = m_nTotalSamples;
    // The start is the first step of the newest block, so start plus the block length is the
    // oldest sample once the ring is full: with 1000 total, 100 per block and start 900, i = 0
    // gives step 0.
    long long nStep = static_cast<long long>(m_nSamplesPerTick) + m_anChannelStart[ch] + i;
    nStep %= nTotal;
    // Covers a negative start, such as the -block-length a clear leaves behind.
    if (nStep < 0) nStep += nTotal;
    return static_cast<int>(nStep);
}

void CCaptureState::ClearCaptureStore(CAcquisitionContext& context) {
    // Not while the capture step stores a block (it pops the same ring
    // buffers and writes the same steps and positions).
    const auto lock = LockStore();
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!m_abChannelOn[ch]) continue;
        context.m_aChannelFifo[ch].Reset();
        // The first m_anClearKeeps[ch] steps are left as they are.
        m_aSampleStore.ZeroSamples(ch, m_nTotalSamples, m_anClearKeeps[ch]);
    }
    // A capture writes its first block at start plus block length, so -block-length puts it at
    // step 0; a download writes at the start itself, so it begins from 0.
    const int nStart = m_bRemoteLogLoading ? 0 : -m_nSamplesPerTick;
    for (auto& n : m_anChannelStart) n = nStart;
}

void CCaptureState::ResetChannelSet() {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        m_abChannelOn[ch] = 0;
        m_anSensorGroup[ch] = 0;
        m_abChannelRange[ch] = 0;
        m_anSensorIndex[ch] = 0;
        m_strGroupName[ch] = LoadString(kGroupNameIds[ch]);
        m_strSensorName[ch] = LoadString(kSensorNameIds[ch]);
    }
}

int CCaptureState::ActiveChannelCount() const {
    int n = 0;
    for (const auto& b : m_abChannelOn) n += b ? 1 : 0;
    return n;
}
