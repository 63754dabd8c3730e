#pragma once
// The sound side of the view's state that the display settings do not hold
// already: how the generator's file is to be played, the play cursor's steps
// and the sound card's recording set-up. The view inherits it.
#include "resources/StringTable.h"

#include <QString>

#include <atomic>

class CSoundState {
public:
    /// The harmonics mode was used last (the generator dialog opens in it).
    int m_bSoundHarmonics = 0;
    /// The tone writer makes pulses instead of a continuous tone.
    int m_bSoundPulse = 0;
    /// sound.wav is played in a loop.
    int m_bSoundLoop = 0;
    /// Ticks of the play cursor's timer since the sound began.
    int m_nPlayTicks = 0;
    /// 0: the sound card records as the sound sensor; 1: as the stethoscope.
    int m_nMicSensorChoice = 0;
    /// The sound card's recording rate, and the samples of one 0.2 s block.
    static constexpr int MIC_SAMPLE_RATE = 44100;
    static constexpr int MIC_SAMPLES_PER_TICK = 8820;
    /// The sound card is recording (read by the reader thread).
    std::atomic<bool> m_bMicRecording{false};
    /// The caption of the sound card's error messages.
    QString m_strErrorCaption = Msg::SystemErrorCaption;
};
