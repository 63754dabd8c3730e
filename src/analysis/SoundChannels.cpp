/*
 * Sets the capture and view settings for the sound features. SetUpMicChannel gives channel 0 alone
 * to the microphone for a 5 s capture at the mic rate with a symmetric ±2.5 range.
 * SetDownMicChannel returns channel 0 to no sensor with a 0 to 5 range, 1000 samples/s for 1 s.
 * SetUpStimulusChannel records a generator pulse on a chosen channel for 5 s at the current rate.
 * Both helpers keep the capture's unit limits and the view's axes in step.
 */
#include "analysis/SoundChannels.h"

#include "acquisition/CaptureState.h"
#include "acquisition/CaptureStep.h"
#include "analysis/SoundState.h"
#include "graph/ViewSettingsState.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorDefaults.h"

#include <algorithm>

namespace Sound {

namespace {
constexpr int SOUND_SECONDS = 5;
// Always set together with SOUND_SECONDS; SetDownMicChannel pairs its 1 s duration with index 0
// instead.
constexpr int SOUND_TIME_INDEX = 2;
constexpr double MIC_RANGE = 2.5;
constexpr double PLAIN_RANGE_MAX = 5.0;

// Writes the same limits to the capture's channel unit (narrowed to float) and to the view's Y
// axis, so the two never disagree.
void SetRange(CCaptureState& cap, CViewSettingsState& set, int ch, double dMin, double dMax) {
    cap.m_aChannelUnit[ch].fMin = static_cast<float>(dMin);
    cap.m_aChannelUnit[ch].fMax = static_cast<float>(dMax);
    set.m_adYMin[ch] = dMin;
    set.m_adYMax[ch] = dMax;
}

// Zoom is cleared (level -1) before every channel's X axis becomes 0 to dMs, so an old zoom cannot
// hide the new window.
void SetTimeWindow(CViewSettingsState& set, double dMs) {
    set.m_bZoomActive = 0;
    set.m_nZoomLevel = -1;
    set.m_adXMin.fill(0.0);
    set.m_adXMax.fill(dMs);
}
} // namespace

// Every setting is applied before SetTotalSamples, so the settings stay in place even when it
// refuses the length and false is returned.
bool SetUpMicChannel(CCaptureState& cap, CViewSettingsState& set, CSensorSetupState& setup, int nChoice) {
    set.m_bMicMode = 1;
    set.m_bSensorSelectEnabled = 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        cap.m_abChannelOn[ch] = ch == 0 ? 1 : 0;
    cap.m_abChannelRange.fill(0);
    cap.m_nChannelCombo = 0;
    cap.m_nCurChannel = 0;
    // Median and trace mode are turned off for channel 0 only.
    setup.m_abMedian[0] = 0;
    setup.m_abTraceMode[0] = 0;
    SetRange(cap, set, 0, -MIC_RANGE, MIC_RANGE);
    cap.m_aChannelUnit[0].SetUnit(QStringLiteral("V"));
    // Only nChoice 1 selects the stethoscope; any other value gives the sound card.
    const bool bStethoscope = nChoice == 1;
    cap.m_strSensorName[0] =
        bStethoscope ? UiText::StethoscopeName : UiText::SoundCardName;
    cap.m_aChannelUnit[0].nSensorCode =
        static_cast<WORD>(bStethoscope ? SENSOR_STETHOSCOPE : SENSOR_SOUND_CARD);
    cap.m_anSensorGroup[0] = 0;
    cap.m_nDuration = SOUND_SECONDS;
    cap.m_nTimeIndex = SOUND_TIME_INDEX;
    cap.m_fSampleRate = static_cast<float>(CSoundState::MIC_SAMPLE_RATE);
    cap.m_nSamplesPerTick = CSoundState::MIC_SAMPLES_PER_TICK;
    SetTimeWindow(set, SOUND_SECONDS * 1000.0);
    // The product is formed in long long, so rate times seconds cannot overflow int; at 44100
    // samples/s this is 220500 samples.
    return cap.SetTotalSamples(static_cast<long long>(CSoundState::MIC_SAMPLE_RATE) * SOUND_SECONDS);
}

void SetDownMicChannel(CCaptureState& cap, CViewSettingsState& set) {
    cap.m_abChannelOn[0] = 0;
    cap.m_strSensorName[0] = Msg::NoSensorName;
    cap.m_aChannelUnit[0].nSensorCode = 0;
    SetRange(cap, set, 0, 0.0, PLAIN_RANGE_MAX);
    // The clamp keeps the index inside the axis arrays even if m_nCurChannel is out of range.
    // After SetUpMicChannel it is 0, the same channel as above.
    const int nSel = std::clamp(cap.m_nCurChannel, 0, CHANNEL_COUNT - 1);
    set.m_adYMin[nSel] = 0.0;
    set.m_adYMax[nSel] = PLAIN_RANGE_MAX;
    set.m_bSensorSelectEnabled = 1;
    cap.m_nDuration = 1;
    cap.m_nTimeIndex = 0;
    cap.m_fSampleRate = 1000.0f;
    // The result is ignored here; 1000 samples at 1000 samples/s fill the 1 s capture.
    cap.SetTotalSamples(1000);
    cap.m_nSamplesPerTick = 200;
    set.m_adXMin.fill(0.0);
    set.m_adXMax.fill(1000.0);
    set.m_bMicMode = 0;
}

void SetUpStimulusChannel(CCaptureState& cap, CViewSettingsState& set, CSensorSetupState& setup, int nKind,
                          int ch) {
    // An out-of-range channel changes nothing.
    if (ch < 0 || ch >= CHANNEL_COUNT) return;
    // Any kind other than a random pulse becomes a pulse train.
    const bool bRandom = nKind == STIMULUS_RANDOM_PULSE;
    cap.m_nDuration = SOUND_SECONDS;
    cap.m_nTimeIndex = SOUND_TIME_INDEX;
    // The current sample rate is kept and the product is truncated, e.g. 1000 samples/s × 5 gives
    // 5000 samples.
    cap.SetTotalSamples(static_cast<long long>(cap.m_fSampleRate.load() * SOUND_SECONDS));
    cap.m_abChannelOn[ch] = 1;
    setup.m_abTraceMode[ch] = 0;
    cap.m_aChannelUnit[ch].SetUnit(QString());
    cap.m_aChannelUnit[ch].nSensorCode =
        static_cast<WORD>(bRandom ? SENSOR_RANDOM_PULSE : SENSOR_PULSE_TRAIN);
    cap.m_strSensorName[ch] = bRandom ? UiText::RandomPulseName : UiText::PulseTrainName;
    SetRange(cap, set, ch, 0.0, PLAIN_RANGE_MAX);
    // In XY mode the axes are left alone; only the time view gets the 5 s window.
    if (!set.m_bXYMode) SetTimeWindow(set, SOUND_SECONDS * 1000.0);
}

} // namespace Sound
