/*
 * Derives the drop counter's setting limits and calibration result, and steps CDropCalibration
 * through its states. OnStartStop and Finish start or stop the view's capture through
 * IDropCalibrationCapture. OnTimer, polled and also called right after each start or stop, moves
 * the state on as the capture settles and takes the newest drop count. OnUpdate only works once
 * the capture is at rest.
 */
#include "sensors/DropCalibration.h"

#include "resources/StringTable.h"
#include "sensors/KeypadEdit.h"
#include "sensors/SensorCodes.h"

#include <algorithm>

namespace {
constexpr int DROP_SETTING_LAST = 6;
// The maximum volumes are strings whose IDs follow this base, one for each setting index 0-6.
constexpr int DROP_SETTING_STRING = 20300;
} // namespace

int ClampDropSetting(int nSetting) {
    return std::clamp(nSetting, 0, DROP_SETTING_LAST);
}

int DropMaxVolume(int nSetting) {
    // A string that is not an integer gives 0, as QString::toInt does.
    return LoadString(DROP_SETTING_STRING + ClampDropSetting(nSetting)).toInt();
}

std::optional<float> DropVolumePerDrop(float fTotalVolume, int nDrops) {
    // The negated comparison also rejects a NaN total. E.g. 5 ml over 100 drops gives 0.05 ml.
    if (!(fTotalVolume > 0.0f) || nDrops <= 0) return std::nullopt;
    return fTotalVolume / static_cast<float>(nDrops);
}

std::optional<int> LatestDropCount(const CSampleStore& store, const std::array<int, 4>& anCode,
                                   int nSampleCount, int nTotalSamples) {
    if (nSampleCount <= 0 || nTotalSamples <= 0) return std::nullopt;
    // The newest sample's step in a ring of min(nTotalSamples, capacity) steps; e.g. with 1000
    // steps and 2500 samples it is 499. With several drop-counter channels, the last one wins.
    const int nStep = (nSampleCount - 1) % std::min(nTotalSamples, store.Capacity());
    std::optional<int> nDrops;
    for (int ch = 0; ch < 4; ++ch)
        if (anCode[ch] == SENSOR_DROP_COUNTER) nDrops = static_cast<int>(store.Sample(ch, nStep));
    return nDrops;
}

int FirstDropCounterChannel(const std::array<bool, 4>& abOn, const std::array<int, 4>& anCode) {
    for (int ch = 0; ch < 4; ++ch)
        if (abOn[ch] && anCode[ch] == SENSOR_DROP_COUNTER) return ch;
    return -1;
}

QString CDropCalibration::OnStartStop() {
    switch (m_eState) {
    case EDropCalState::Idle:
    case EDropCalState::Stopped:
    case EDropCalState::Updated:
        // START: counting anew.
        m_nDrops = 0;
        m_eState = EDropCalState::Starting;
        m_capture.StartCapture();
        // Polled at once, so a start that completes or fails immediately is seen without waiting
        // for the timer.
        OnTimer();
        return {};
    case EDropCalState::Starting:
        return {};
    case EDropCalState::Counting:
        // The newest count is taken first, so STOP is judged on it; with no drop counted, the
        // capture keeps running.
        OnTimer();
        if (m_nDrops == 0) return Msg::DropsZero;
        m_capture.StopCapture();
        m_eState = EDropCalState::Stopping;
        OnTimer();
        return {};
    case EDropCalState::Stopping:
        return {};
    }
    return {};
}

void CDropCalibration::OnTimer() {
    if (m_eState == EDropCalState::Starting) {
        if (m_capture.IsCapturing() && !m_capture.IsCaptureChanging())
            m_eState = EDropCalState::Counting;
        else if (!m_capture.IsCapturing() && !m_capture.IsCaptureChanging())
            m_eState = EDropCalState::Idle; // the start failed
    }
    if (m_eState != EDropCalState::Counting && m_eState != EDropCalState::Stopping) return;
    if (const std::optional<int> nDrops = m_capture.LatestDropCount()) m_nDrops = *nDrops;
    // The stop has ended, or the capture ended without STOP (the link went,
    // the time ran out).
    if (!m_capture.IsCapturing() && !m_capture.IsCaptureChanging()) m_eState = EDropCalState::Stopped;
}

QString CDropCalibration::OnUpdate(const QString& strTotalVolume) {
    // Refused while a capture is busy, so the drop count used is final.
    if (m_eState == EDropCalState::Starting || m_eState == EDropCalState::Counting ||
        m_eState == EDropCalState::Stopping)
        return Msg::DropStopCalibrationFirst;
    const std::optional<double> dTotal = ParseKeypadValue(strTotalVolume);
    if (!dTotal || !(*dTotal > 0.0)) return Msg::DropTotalVolumeZero;
    const std::optional<float> fVolume = DropVolumePerDrop(static_cast<float>(*dTotal), m_nDrops);
    if (!fVolume) return Msg::DropsZero;
    m_fVolumePerDrop = *fVolume;
    m_eState = EDropCalState::Updated;
    return {};
}

void CDropCalibration::Finish() {
    // A capture that is still starting is stopped too. The state goes to Stopped without waiting
    // for the stop to end.
    if (m_capture.IsCapturing() || m_capture.IsCaptureChanging()) m_capture.StopCapture();
    if (m_eState == EDropCalState::Starting || m_eState == EDropCalState::Counting ||
        m_eState == EDropCalState::Stopping)
        m_eState = EDropCalState::Stopped;
}
