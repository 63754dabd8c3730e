// The sound commands of the view: the generator dialog and its toolbar
// steps, playing sound.wav (looped, or once under the play cursor), the
// stimulus channel, and the sound card as channel 1's input. The sounds are
// made in analysis/SoundWav, the rules are analysis/SoundGenerator's, and the
// sound card is platform/SoundDevice; this file runs them in order.
#include "view/HostView.h"

#include "analysis/SoundChannels.h"
#include "analysis/SoundWav.h"
#include "analysis/ui/GenerateSoundDlg.h"
#include "analysis/ui/MicSelSensor.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "sensors/SensorCodes.h"
#include "view/CommandIds.h"

#include <QFile>

#include <ctime>
#include <random>

using namespace Sound;

namespace {
// Length of the tone file written for sine and pulse modes; that file is then played with the loop
// flag set, so this sets the file's size rather than how long the tone sounds.
constexpr int TONE_SECONDS = 10;
// Height of the channel-title rectangle placed at the plot's top left when the sound card becomes
// channel 1.
constexpr int MIC_TITLE_HEIGHT = 22;
} // namespace

// Installs the sound devices before any handler that uses them, then the dialogs as callables, so
// the command handlers reach the dialogs only through these members.
void CHostView::InitSound() {
    // One player for sound.wav, a second one for the stimulus, and the sound card input that feeds
    // channel 1.
    SetSoundDevices(CreateSoundPlayer(), CreateSoundPlayer(), CreateSoundInput());
    // The dialog edits the model it is given; OnGenerateSound treats a false return as a cancel
    // and changes nothing.
    m_fnGenerateSoundDialog = [this](CGenerateSoundModel& model) {
        return CGenerateSoundDlg::Run(model, this);
    };
    m_fnMicSensorDialog = [this](int& nChoice) { CMicSelSensor::Choose(nChoice, this); };
    m_fnStopSoundGenerator = [this] { StopSoundGenerator(); };
    PreloadStimulusSound();
    // Speaker On and Speaker Off do not switch the generator directly: all three commands open the
    // generator dialog.
    for (int nId : {ID_GENERATE_SOUND, ID_SPEAKER_ON, ID_SPEAKER_OFF})
        SetCommandHandler(nId, [this] { OnGenerateSound(); });
    SetCommandHandler(ID_CONVERT_GRAPH_TO_SOUND, [this] { OnConvertGraphToSound(); });
    SetCommandHandler(ID_PLAY_SOUND, [this] { OnPlaySound(); });
    SetCommandHandler(ID_PAUSE_SOUND, [this] { OnPauseSound(); });
    SetCommandHandler(ID_MIC_ON, [this] { OnTurnMicOn(); });
    SetCommandHandler(ID_MIC_OFF, [this] { OnTurnMicOff(); });
}

// The three pointers must be non-null: callbacks are set on the player and the input here without
// checks, and OnPlaySound and the mic commands use them unchecked. The old input is stopped before
// it is replaced. The stimulus player gets no finished callback.
void CHostView::SetSoundDevices(std::unique_ptr<ISoundPlayer> pPlayer,
                                std::unique_ptr<ISoundPlayer> pStimulusPlayer,
                                std::unique_ptr<ISoundInput> pInput) {
    if (m_pSoundInput) m_pSoundInput->Stop();
    m_pSoundPlayer = std::move(pPlayer);
    m_pStimulusPlayer = std::move(pStimulusPlayer);
    m_pSoundInput = std::move(pInput);
    // A sound played once that ends (or breaks off) ends its cursor too.
    m_pSoundPlayer->m_fnFinished = [this] {
        // The guard lets the callback fire harmlessly for a looped sound, or after the cursor
        // timer has already ended the play.
        if (!m_bPlaying) return;
        m_bPlaying = 0;
        KillTimer(TIMER_PLAY_CURSOR);
        update();
    };
    // The input hands every chunk on; OnMicData drops it unless mic mode is on and a capture runs.
    m_pSoundInput->m_fnData = [this](const QByteArray& data, int nChannels) { OnMicData(data, nChannels); };
}

void CHostView::PreloadStimulusSound() {
    // The stimulus file is read once here; a missing or unreadable file leaves m_stimulusWav
    // empty.
    QFile file(MakeInstallPath(QStringLiteral("\\xpding.wav")));
    m_stimulusWav = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// --- Sound files --------------------------------------------------------------------------

namespace {
// All three generators write to the same sound file path, so each write replaces the last one; a
// failure shows its own warning and returns false.
bool WriteSoundFile(const QByteArray& data) {
    const SoundWav::CSoundResult r = SoundWav::WriteWholeFile(SoundWav::SoundFilePath(), data);
    if (!r.bOk) Notifier().ShowMessage(r.strError, ENotifyIcon::Warning, Text::SoundCaption);
    return r.bOk;
}
} // namespace

// Mono at TONE_RATE, at m_nSoundFrequency, shaped as pulses when m_bSoundPulse is set. A failed
// write clears m_bCanPlaySound.
bool CHostView::WriteToneWav(int nSeconds) {
    const bool bOk = WriteSoundFile(SoundWav::WavBytes(
        1, SoundWav::TONE_RATE, SoundWav::ToneSamples(m_nSoundFrequency, nSeconds, m_bSoundPulse != 0)));
    if (!bOk) m_bCanPlaySound = 0;
    return bOk;
}

bool CHostView::WriteHarmonicsWav() {
    const bool bOk = WriteSoundFile(
        SoundWav::WavBytes(1, SoundWav::TONE_RATE, SoundWav::HarmonicsSamples(m_anSoundSettings)));
    if (!bOk) m_bCanPlaySound = 0;
    return bOk;
}

// There are two failure points, building the bytes and writing them; each one shows exactly one
// warning (the write's comes from WriteSoundFile).
bool CHostView::WriteGraphWav() {
    QByteArray data;
    const SoundWav::CSoundResult r =
        SoundWav::GraphWavBytes(SoundWav::GraphSource(*this, m_nCurChannel), data);
    const bool bOk = r.bOk ? WriteSoundFile(data) : false;
    if (!r.bOk) Notifier().ShowMessage(r.strError, ENotifyIcon::Warning, Text::SoundCaption);
    if (!bOk) m_bCanPlaySound = 0;
    return bOk;
}

// --- Generator ----------------------------------------------------------------------------

void CHostView::OnGenerateSound() {
    // The dialog works on a copy of the current settings, so a cancel leaves the view untouched.
    CGenerateSoundModel model;
    model.m_strMode = m_strSoundMode;
    model.m_bGeneratorOn = m_bGeneratorOn;
    model.m_nUserFrequency = m_nSoundUserFreq;
    model.m_nFrequencyIndex = m_nSoundFreqIndex;
    model.m_anHarmonicLevel = m_anSoundSettings;
    // The flag is set after a harmonics choice, so the dialog reopens in harmonics mode. The flag
    // is cleared here and is set again only if harmonics is chosen again.
    if (m_bSoundHarmonics) {
        model.m_nModeIndex = SOUND_MODE_HARMONICS;
        m_bSoundHarmonics = 0;
    }
    if (!m_fnGenerateSoundDialog || !m_fnGenerateSoundDialog(model)) return;

    // Read after the dialog closes, so a capture started in the meantime still counts.
    const bool bBusy = m_bCapturing || IsCaptureChanging();
    // The harmonics branch neither checks bBusy nor removes stimulus channels; it only writes and
    // loops a sound.
    if (model.m_nModeIndex == SOUND_MODE_HARMONICS) {
        m_bGeneratorOn = model.m_bGeneratorOn ? 1 : 0;
        // Set before the write; a failed write clears it again.
        m_bCanPlaySound = 1;
        if (!m_bGeneratorOn) {
            ShowGeneratorOff();
            return;
        }
        // While the generator runs, the Speaker On button is the one shown; ShowGeneratorOff swaps
        // the two back.
        HideToolbarButton(ID_SPEAKER_ON, false);
        HideToolbarButton(ID_SPEAKER_OFF, true);
        m_anSoundSettings = model.m_anHarmonicLevel;
        m_bSoundHarmonics = 1;
        m_bSoundLoop = 1;
        if (!WriteHarmonicsWav()) return;
        HideToolbarButton(ID_NO_COMMAND, false);
        OnPlaySound();
        return;
    }

    // Harmonics is picked by m_nModeIndex above; every other mode is picked from the mode string.
    const int nMode = ModeIndex(model.m_strMode);
    // A capture records one set of channels: the playback file and a
    // stimulus are set up only while none runs.
    if (bBusy && model.m_bGeneratorOn &&
        (nMode == SOUND_MODE_PLAYBACK || nMode == SOUND_MODE_RANDOM_PULSE ||
         nMode == SOUND_MODE_PULSE_TRAIN)) {
        Notifier().ShowMessage(Text::StopCaptureFirst, ENotifyIcon::Warning, Text::SoundCaption);
        return;
    }
    // Settings are committed only after the busy check, so a refused choice keeps the previous
    // ones.
    m_nSoundFrequency = model.m_nFrequency;
    m_strSoundMode = model.m_strMode;
    m_bGeneratorOn = model.m_bGeneratorOn ? 1 : 0;
    m_nSoundUserFreq = model.m_nUserFrequency;
    m_nSoundFreqIndex = model.m_nFrequencyIndex;
    m_bCanPlaySound = 1;
    // The stimulus of an earlier choice goes (not from under a running capture).
    if (!bBusy) {
        bool bRemoved = false;
        // Both stimulus slots are cleared; the range check keeps an out-of-range stored channel
        // from indexing m_abChannelOn.
        for (int k = 0; k < 2; ++k) {
            if (!m_abStimulusSound[k]) continue;
            const int ch = m_anStimulusChannel[k];
            if (ch >= 0 && ch < CHANNEL_COUNT) m_abChannelOn[ch] = 0;
            bRemoved = true;
        }
        m_abStimulusSound[0] = 0;
        m_abStimulusSound[1] = 0;
        // Legends are laid out again only when a stimulus channel actually went.
        if (bRemoved) LayoutChannelLegends();
    }
    // Even when switching off, the new settings are kept and an old stimulus is removed first.
    if (!m_bGeneratorOn) {
        ShowGeneratorOff();
        return;
    }
    HideToolbarButton(ID_SPEAKER_ON, false);
    HideToolbarButton(ID_SPEAKER_OFF, true);
    switch (nMode) {
    case SOUND_MODE_SINE:
    case SOUND_MODE_PULSE:
        m_bSoundLoop = 1;
        m_bSoundPulse = nMode == SOUND_MODE_PULSE ? 1 : 0;
        if (!WriteToneWav(TONE_SECONDS)) return;
        HideToolbarButton(ID_NO_COMMAND, false);
        OnPlaySound();
        break;
    // The graph's sound is written but not played here; the Play button is shown instead.
    case SOUND_MODE_PLAYBACK:
        // The capture's sound takes over: a looped tone stops, and Play
        // takes the place of Pause.
        StopLoopedTone();
        m_bSoundLoop = 0;
        if (!WriteGraphWav()) return;
        HideToolbarButton(ID_PLAY_SOUND, false);
        break;
    case SOUND_MODE_RANDOM_PULSE:
    case SOUND_MODE_PULSE_TRAIN:
        // The stimulus sounds during the capture only: no tone goes on under it.
        StopLoopedTone();
        HideToolbarButton(ID_PLAY_SOUND, true);
        HideToolbarButton(ID_NO_COMMAND, false);
        // Without an input mode above zero only the toolbar changes, and no stimulus channel is
        // set up.
        if (m_nInputMode > 0)
            SetUpStimulus(nMode == SOUND_MODE_RANDOM_PULSE ? STIMULUS_RANDOM_PULSE : STIMULUS_PULSE_TRAIN);
        break;
    default:
        break;
    }
}

// m_bGeneratorOn is left alone; callers set it. Only the main player is stopped.
void CHostView::ShowGeneratorOff() {
    HideToolbarButton(ID_SPEAKER_ON, true);
    HideToolbarButton(ID_SPEAKER_OFF, false);
    HideToolbarButton(ID_PAUSE_SOUND, true);
    HideToolbarButton(ID_PLAY_SOUND, true);
    HideToolbarButton(ID_NO_COMMAND, false);
    if (m_pSoundPlayer) m_pSoundPlayer->Stop();
}

// A sound played once keeps playing; only a looped tone is stopped.
void CHostView::StopLoopedTone() {
    if (m_bSoundLoop && m_pSoundPlayer) m_pSoundPlayer->Stop();
    HideToolbarButton(ID_PAUSE_SOUND, true);
}

// The guard makes repeated calls do nothing after the first one.
void CHostView::StopSoundGenerator() {
    if (!m_bGeneratorOn) return;
    m_bGeneratorOn = 0;
    ShowGeneratorOff();
}

// Returns false with no state changed when StimulusChannel finds no free channel in the on-mask.
// Otherwise it records the channel under nKind, sets up that channel, and redraws the axes and
// graph.
bool CHostView::SetUpStimulus(int nKind) {
    std::array<bool, CHANNEL_COUNT> abOn{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        abOn[ch] = m_abChannelOn[ch] != 0;
    const int ch = StimulusChannel(abOn);
    if (ch < 0) {
        // Recording the stimulus over a channel in use would mix two signals.
        Notifier().ShowMessage(Text::NoFreeStimulusChannel, ENotifyIcon::Warning, Text::SoundCaption);
        return false;
    }
    if (nKind == STIMULUS_RANDOM_PULSE) {
        m_bSoundLoop = 1;
        m_bSoundPulse = 1;
    }
    m_anStimulusChannel[nKind] = ch;
    m_abStimulusSound[nKind] = 1;
    if (nKind == STIMULUS_RANDOM_PULSE) {
        // Seeds std::rand with the current second, so two setups within the same second get the
        // same pulse sequence.
        std::srand(static_cast<unsigned>(std::time(nullptr)));
        m_bAutoStop = 1;
    } else {
        // A pulse train starts with its timer at zero and inactive, and without auto stop.
        m_fStimulusTime = 0.0f;
        m_bStimulusActive = 0;
        m_bAutoStop = 0;
    }
    SetUpStimulusChannel(*this, *this, *this, nKind, ch);
    LayoutChannelLegends();
    // The axis is set after SetUpStimulusChannel, from the limits stored for that channel at that
    // point.
    m_axisY[ch].SetRange(m_adYMin[ch], m_adYMax[ch]);
    if (!m_bXYMode) UpdateXRange();
    RebuildGraph();
    return true;
}

// The same graph-to-file step as playback mode, without the generator; m_bSoundLoop = 0 makes the
// next Play run once under the cursor.
void CHostView::OnConvertGraphToSound() {
    if (m_bCapturing || IsCaptureChanging()) {
        Notifier().ShowMessage(Text::StopCaptureFirst, ENotifyIcon::Warning, Text::SoundCaption);
        return;
    }
    if (!WriteGraphWav()) return;
    m_bCanPlaySound = 1;
    m_bSoundLoop = 0;
}

// --- Playing ---------------------------------------------------------------------------------

void CHostView::OnPlaySound() {
    // Any sound and any running cursor end first, so two plays never overlap.
    m_pSoundPlayer->Stop();
    if (m_bPlaying) {
        m_bPlaying = 0;
        KillTimer(TIMER_PLAY_CURSOR);
        update();
    }
    const bool bLoop = m_bSoundLoop != 0;
    // Playing once pauses the reader, which a running capture needs.
    if (!bLoop && (m_bCapturing || IsCaptureChanging())) {
        Notifier().ShowMessage(Text::StopCaptureFirst, ENotifyIcon::Warning, Text::SoundCaption);
        return;
    }
    // The file is read fresh on every Play; an unreadable file and an empty one get the same
    // message.
    QFile file(SoundWav::SoundFilePath());
    const QByteArray wav = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (wav.isEmpty()) {
        Notifier().ShowMessage(Text::NoSoundFile, ENotifyIcon::Warning, Text::SoundCaption);
        return;
    }
    QString strError;
    if (bLoop) {
        // A looped play uses no cursor and leaves the reader alone; Pause replaces Play on the
        // toolbar.
        if (!m_pSoundPlayer->Play(wav, true, strError)) {
            Notifier().ShowMessage(strError, ENotifyIcon::Warning, Text::SoundCaption);
            // Nothing sounds, so the generator is off; the next Speaker On
            // looks for a sound device again.
            StopSoundGenerator();
            return;
        }
        HideToolbarButton(ID_PAUSE_SOUND, false);
        HideToolbarButton(ID_PLAY_SOUND, true);
        return;
    }
    // The reader is paused only if it runs, and m_bReaderSuspended records that the view paused
    // it.
    if (!m_readerThread.IsPaused()) {
        m_readerThread.Pause();
        m_bReaderSuspended = 1;
    }
    // The cursor restarts at the left edge; the timer period comes from m_nDuration and
    // m_dPlayRate.
    m_nPlayTicks = 0;
    m_nPlayCursorX = 0;
    m_bPlaying = 1;
    SetTimer(TIMER_PLAY_CURSOR, PlayCursorPeriodMs(m_nDuration, m_dPlayRate));
    if (!m_pSoundPlayer->Play(wav, false, strError)) {
        // Nothing plays: no cursor, and the link watchdog works again.
        m_bPlaying = 0;
        KillTimer(TIMER_PLAY_CURSOR);
        Notifier().ShowMessage(strError, ENotifyIcon::Warning, Text::SoundCaption);
        StopSoundGenerator();
    }
    update();
}

// Only the player stops; the finished callback ends a cursor that is still running.
void CHostView::OnPauseSound() {
    m_pSoundPlayer->Stop();
    HideToolbarButton(ID_PLAY_SOUND, false);
    HideToolbarButton(ID_PAUSE_SOUND, true);
}

// PlayCursorX maps the tick count to a point index. The first index at or past m_nXPointCount ends
// the play without being stored, so the drawn cursor stays on the last valid point.
void CHostView::OnPlayCursorTimer() {
    ++m_nPlayTicks;
    const int x = PlayCursorX(m_nPlayTicks, m_dPlayRate, m_nXPointCount);
    if (x >= m_nXPointCount) {
        m_bPlaying = 0;
        KillTimer(TIMER_PLAY_CURSOR);
    } else {
        m_nPlayCursorX = x;
    }
    update();
}

// --- Sound card as channel 1 -----------------------------------------------------------------

void CHostView::OnTurnMicOn() {
    if (m_bCapturing || IsCaptureChanging()) {
        Notifier().ShowMessage(Text::StopCaptureFirst, ENotifyIcon::Warning, Text::SoundCaption);
        return;
    }
    // The input device is checked before anything changes, so a missing card leaves channel 1 as
    // it was.
    if (!m_pSoundInput->HasDevice()) {
        Notifier().ShowMessage(Text::NoInputDevice, ENotifyIcon::Warning, m_strErrorCaption);
        return;
    }
    // The logged graph is cleared before channel 1 switches source, so no interface samples stay
    // under sound-card ones.
    OnClearLoggedGraph();
    HideToolbarButton(ID_MIC_OFF, false);
    HideToolbarButton(ID_MIC_ON, true);

    // Without a dialog, the previous m_nMicSensorChoice is used.
    if (m_fnMicSensorDialog) m_fnMicSensorDialog(m_nMicSensorChoice);
    SetUpMicChannel(*this, *this, *this, m_nMicSensorChoice);
    m_axisY[0].SetRange(m_adYMin[0], m_adYMax[0]);
    UpdateXRange();
    RebuildGraph();
    // The title takes the left half of the plot: for a plot from x=40 that is 800 wide, the rect
    // spans 40 to 440 and is MIC_TITLE_HEIGHT tall.
    CGraphLabel& title = m_aLabel[LABEL_CHANNEL_TITLE];
    title.m_rect = CRect(m_rcPlot.left, m_rcPlot.top, m_rcPlot.left + m_rcPlot.Width() / 2,
                         m_rcPlot.top + MIC_TITLE_HEIGHT);
    UpdateChannelTitles();
    update();
}

void CHostView::OnTurnMicOff() {
    if (m_bCapturing || IsCaptureChanging()) {
        Notifier().ShowMessage(Text::StopCaptureFirst, ENotifyIcon::Warning, Text::SoundCaption);
        return;
    }
    // Switching the mic off also stops the generator.
    StopSoundGenerator();
    OnClearLoggedGraph();
    HideToolbarButton(ID_MIC_ON, false);
    HideToolbarButton(ID_MIC_OFF, true);
    // The selected channel is read before SetDownMicChannel, and both its axis and channel 1's are
    // reset afterwards.
    const int nSel = std::clamp(m_nCurChannel, 0, CHANNEL_COUNT - 1);
    SetDownMicChannel(*this, *this);
    m_axisY[0].SetRange(m_adYMin[0], m_adYMax[0]);
    m_axisY[nSel].SetRange(m_adYMin[nSel], m_adYMax[nSel]);
    UpdateXRange();
    RebuildGraph();
}

// On failure the start is undone: the tools are enabled again, the capture step is stopped and the
// start waiters hear false. On success the reader resumes and the capture is marked running.
void CHostView::StartMicCapture() {
    // The same fresh store as a start over the interface.
    PrepareStoreForCapture();
    m_micSplitter.Reset();
    QString strError;
    if (!m_pSoundInput->Start(MIC_SAMPLE_RATE, strError)) {
        // Nothing records: this is no running capture.
        m_abToolEnabled = {1, 1, 1};
        Notifier().ShowMessage(strError, ENotifyIcon::Warning, m_strErrorCaption);
        m_captureStep.OnCaptureStopped();
        m_captureWaiters.RunStarted(false);
        update();
        return;
    }
    SetCaptureCaption(true);
    m_readerThread.Resume();
    m_bReaderSuspended = 0;
    m_bMicRecording = true;
    MarkCaptureRunning();
}

void CHostView::StopMicCapture() {
    // The input stops before the flag and the splitter, so no chunk arrives after the reset.
    m_pSoundInput->Stop();
    m_bMicRecording = false;
    // A part of a frame left over belongs to no sample.
    m_micSplitter.Reset();
    FinishCaptureStop();
}

void CHostView::OnMicData(const QByteArray& data, int nChannels) {
    // Chunks that arrive outside a sound-card capture are dropped.
    if (!m_bMicMode || !m_bCapturing) return;
    std::vector<double> av;
    // At most one value per two bytes, which is enough room for any split of this chunk.
    av.reserve(static_cast<std::size_t>(data.size() / 2));
    m_micSplitter.Push(data, nChannels, [&av](double d) { av.push_back(d); });
    // A chunk that completed no frame queues nothing and leaves the reader asleep.
    if (av.empty()) return;
    // The GUI thread is this ring buffer's one producer while the sound card records.
    m_acq.m_aChannelFifo[0].Push(av.data(), static_cast<unsigned>(av.size()));
    m_readerThread.Wake();
}
