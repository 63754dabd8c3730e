// The sound commands through the view: the generator's toolbar steps and
// files, playing once under the play cursor, the sound card as channel 1,
// and the stimulus sound. The sound card is the fakes'; the view's reader
// thread is real.
#include "view/HostView.h"

#include "TestSupport.h"
#include "analysis/SoundWav.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "platform/testing/FakeSound.h"
#include "sensors/SensorCodes.h"
#include "view/CommandIds.h"
#include "view/ToolbarHost.h"

#include <QCoreApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <set>

using namespace Sound;

namespace {
// The sound-card tests pass this store size to MakeView; their 5 s capture at 44100 samples/s
// counts 220500 samples on channel 1, which stays below it.
constexpr int MIC_STORE = 262144;

// An id counts as visible unless it is in m_hidden, so ids the view never touched read as shown.
class CButtons : public IToolbarHost {
public:
    // Hiding twice, or showing an id that was never hidden, leaves the set unchanged, so only the
    // last call for each id counts.
    void HideButton(int nCommandId, bool bHide) override {
        if (bHide)
            m_hidden.insert(nCommandId);
        else
            m_hidden.erase(nCommandId);
    }
    bool IsButtonVisible(int nCommandId) const override { return m_hidden.count(nCommandId) == 0; }
    // Before the view calls HideButton, Play, Pause, Mic Off and Speaker On start hidden and every
    // other button shows; the mode loop restores this by assigning a fresh CButtons between
    // passes.
    std::set<int> m_hidden{ID_PLAY_SOUND, ID_PAUSE_SOUND, ID_MIC_OFF, ID_SPEAKER_ON};
};

// Each test gets its own install folder and TMPDIR, so files the view writes, such as sound.wav,
// land in folders of this test; both settings are restored afterwards.
struct CSoundViewFixture : ::testing::Test {
    // The old install folder and TMPDIR are copied before the constructor body changes them, so
    // the destructor can put them back.
    CSoundViewFixture() : m_strOldInstall(g_strInstallDir), m_oldTmp(qgetenv("TMPDIR")) {
        SetInstallDir(m_install.Path());
        // sound.wav of this test only.
        qputenv("TMPDIR", m_tmp.Path().toUtf8());
    }
    ~CSoundViewFixture() override {
        // The view is destroyed here, while the install folder and TMPDIR still point at this
        // test's folders; member destruction would only run after the settings below are restored.
        m_pView.reset();
        SetInstallDir(m_strOldInstall);
        // An unset TMPDIR reads back as empty, so it is unset again rather than left set to an
        // empty string.
        if (m_oldTmp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
    }
    // Builds a new view with fake sound devices and this fixture's toolbar, destroying any earlier
    // view; the view owns the fakes, and the raw pointers below let a test drive them.
    CHostView& MakeView(int nStore = 4096) {
        m_pView = std::make_unique<CHostView>(nullptr, nStore, 1);
        CHostView& v = *m_pView;
        auto pPlayer = std::make_unique<CFakeSoundPlayer>();
        auto pStimulus = std::make_unique<CFakeSoundPlayer>();
        auto pInput = std::make_unique<CFakeSoundInput>();
        // The raw pointers are taken before std::move empties the unique_ptrs; they stay valid
        // only while m_pView holds this view.
        m_pPlayer = pPlayer.get();
        m_pStimulus = pStimulus.get();
        m_pInput = pInput.get();
        v.SetSoundDevices(std::move(pPlayer), std::move(pStimulus), std::move(pInput));
        v.SetToolbarHost(&m_buttons);
        // OnInitialUpdate starts the link watchdog timer; killing it means the watchdog runs only
        // when a test calls OnLinkWatchdog.
        v.OnInitialUpdate();
        v.KillTimer(TIMER_LINK_WATCHDOG);
        // Unsaved data is not saved when a command clears the graph.
        v.m_fnConfirm = [](int) { return false; };
        // Notices raised during start-up are dropped, so each test counts only the notices its own
        // commands cause.
        notifier.Clear();
        return v;
    }
    // The generator dialog answered as the user would.
    void AnswerGenerator(std::function<void(CGenerateSoundModel&)> fnUser) {
        m_pView->m_fnGenerateSoundDialog = [fnUser](CGenerateSoundModel& m) {
            m.Start();
            fnUser(m);
            m.Done();
            return true;
        };
    }
    // A stopped 5 s capture at 10 samples/s on channel 2.
    void RecordFiveSeconds(CHostView& v) {
        // Index 1 is channel 2. 10 samples/s for 5 s gives the 50 samples set below, 1024 at even
        // indexes and 3072 at odd ones; the count and DRAW_STOPPED make it a finished capture.
        v.m_abChannelOn[1] = 1;
        v.m_nCurChannel = 1;
        v.m_fSampleRate = 10.0f;
        v.m_nDuration = 5;
        // An ASSERT inside a helper returns only from the helper, so a test that calls it goes on
        // running after a failure here.
        ASSERT_TRUE(v.SetTotalSamples(50));
        v.m_bStoreFromZero = 1;
        for (int i = 0; i < 50; ++i)
            v.m_aSampleStore.SetSample(1, i, i % 2 ? 3072.0 : 1024.0);
        v.m_nSampleCount = 50;
        v.m_nDrawState = DRAW_STOPPED;
    }
    /// The generator off and silent: only Speaker Off of the sound buttons shows.
    void ExpectGeneratorOff(const CHostView& v) {
        EXPECT_EQ(v.m_bGeneratorOn, 0);
        EXPECT_FALSE(m_pPlayer->m_bPlaying);
        EXPECT_TRUE(m_buttons.IsButtonVisible(ID_SPEAKER_OFF));
        EXPECT_FALSE(m_buttons.IsButtonVisible(ID_SPEAKER_ON));
        EXPECT_FALSE(m_buttons.IsButtonVisible(ID_PLAY_SOUND));
        EXPECT_FALSE(m_buttons.IsButtonVisible(ID_PAUSE_SOUND));
    }
    // Builds nCount interleaved 16-bit little-endian stereo frames of 4 bytes each, with left
    // sample k % 30000 and the right one its negation, so the left channel of frame k reads back
    // as k % 30000; frame 30001, for example, is left 1, right -1, bytes 01 00 FF FF.
    static QByteArray Stereo(int nFrom, int nCount) {
        QByteArray a;
        for (int k = nFrom; k < nFrom + nCount; ++k)
            for (int s : {k % 30000, -(k % 30000)}) {
                a.append(static_cast<char>(s & 0xFF));
                a.append(static_cast<char>((s >> 8) & 0xFF));
            }
        return a;
    }

    CTempHome m_home;
    CTestDir m_install;
    CTestDir m_tmp;
    QString m_strOldInstall;
    QByteArray m_oldTmp;
    CRecordingNotifier notifier;
    // Declared after notifier, so it is built after the notifier and destroyed before it.
    CScopedNotifier scoped{&notifier};
    CButtons m_buttons;
    std::unique_ptr<CHostView> m_pView;
    // The device fakes belong to m_pView; these pointers stay null until MakeView, and each later
    // MakeView sets them again.
    CFakeSoundPlayer* m_pPlayer = nullptr;
    CFakeSoundPlayer* m_pStimulus = nullptr;
    CFakeSoundInput* m_pInput = nullptr;
};
} // namespace

// Starting from the user frequency of 1000, five steps of -100 and six of -10 give 1000 - 500 - 60
// = 440 Hz.
TEST_F(CSoundViewFixture, SpeakerOffPlaysALooped440HzToneAndPauseStopsIt) {
    CHostView& v = MakeView();
    AnswerGenerator([](CGenerateSoundModel& m) {
        m.m_bGeneratorOn = 1;
        m.SelectFrequency(FREQUENCY_USER_INPUT);
        for (int i = 0; i < 5; ++i)
            m.StepUserFrequency(-100);
        for (int i = 0; i < 6; ++i)
            m.StepUserFrequency(-10);
    });
    ASSERT_TRUE(v.OnCommand(ID_SPEAKER_OFF));
    EXPECT_TRUE(notifier.Texts().empty());
    ASSERT_EQ(m_pPlayer->m_aPlays.size(), 1u);
    EXPECT_TRUE(m_pPlayer->m_aPlays[0].bLoop);
    EXPECT_EQ(m_pPlayer->m_aPlays[0].wav,
              SoundWav::WavBytes(1, 44100, SoundWav::ToneSamples(440, 10, false)));
    // 882044 bytes are a 44-byte header plus 44100 × 10 × 2 data bytes.
    EXPECT_EQ(m_pPlayer->m_aPlays[0].wav.size(), 882044);
    EXPECT_EQ(v.m_nSoundFrequency, 440);
    EXPECT_EQ(v.m_bGeneratorOn, 1);
    EXPECT_EQ(v.m_bCanPlaySound, 1);
    // sound.wav is in this user's private temporary folder.
    EXPECT_TRUE(QFile::exists(JoinPath(TempDir(), "sound.wav")));
    EXPECT_TRUE(TempDir().startsWith(m_tmp.Path()));
    EXPECT_TRUE(m_buttons.IsButtonVisible(ID_PAUSE_SOUND));
    EXPECT_FALSE(m_buttons.IsButtonVisible(ID_PLAY_SOUND));
    EXPECT_TRUE(m_buttons.IsButtonVisible(ID_SPEAKER_ON));
    EXPECT_FALSE(m_buttons.IsButtonVisible(ID_SPEAKER_OFF));
    EXPECT_FALSE(v.m_bPlaying); // a loop has no cursor

    // Pause stops the fake player and swaps the Pause button for Play.
    ASSERT_TRUE(v.OnCommand(ID_PAUSE_SOUND));
    EXPECT_FALSE(m_pPlayer->m_bPlaying);
    EXPECT_TRUE(m_buttons.IsButtonVisible(ID_PLAY_SOUND));
    EXPECT_FALSE(m_buttons.IsButtonVisible(ID_PAUSE_SOUND));

    // Clear leaves a playing generator alone; Turn Mic Off turns it off.
    ASSERT_TRUE(v.OnCommand(ID_PLAY_SOUND));
    EXPECT_TRUE(m_pPlayer->m_bPlaying);
    v.OnClearLoggedGraph();
    EXPECT_EQ(v.m_bGeneratorOn, 1);
    EXPECT_TRUE(m_pPlayer->m_bPlaying);
    ASSERT_TRUE(v.OnCommand(ID_MIC_OFF));
    ExpectGeneratorOff(v);
}

// Pulse mode's loop is ToneSamples at 2500 with its third argument true, where the sine test used
// 440 and false.
TEST_F(CSoundViewFixture, PulsesAndHarmonicsWriteTheirFiles) {
    CHostView& v = MakeView();
    AnswerGenerator([](CGenerateSoundModel& m) { m.SelectMode(SOUND_MODE_PULSE); });
    ASSERT_TRUE(v.OnCommand(ID_GENERATE_SOUND));
    ASSERT_EQ(m_pPlayer->m_aPlays.size(), 1u);
    EXPECT_EQ(m_pPlayer->m_aPlays[0].wav,
              SoundWav::WavBytes(1, 44100, SoundWav::ToneSamples(2500, 10, true)));

    // Harmonics mode goes through its sub-dialog: only if SelectMode accepts the mode is preset 0
    // loaded, switched on and handed back through HarmonicsClosed, which is what m_anSoundSettings
    // is then compared with.
    v.m_fnGenerateSoundDialog = [](CGenerateSoundModel& m) {
        m.Start();
        if (m.SelectMode(SOUND_MODE_HARMONICS)) {
            CGenerateSoundHGModel hg = m.HarmonicsDialog();
            hg.Preset(0);
            hg.m_bOn = 1;
            m.HarmonicsClosed(hg);
        }
        m.Done();
        return true;
    };
    ASSERT_TRUE(v.OnCommand(ID_SPEAKER_ON));
    ASSERT_EQ(m_pPlayer->m_aPlays.size(), 2u);
    EXPECT_TRUE(m_pPlayer->m_aPlays[1].bLoop);
    EXPECT_EQ(m_pPlayer->m_aPlays[1].wav,
              SoundWav::WavBytes(1, 44100, SoundWav::HarmonicsSamples(HARMONICS_PRESETS[0])));
    EXPECT_EQ(v.m_anSoundSettings, HARMONICS_PRESETS[0]);
    // The next dialog opens in the harmonics mode.
    int nModeSeen = -1;
    // This dialog only records the mode it opens in and cancels by returning false, so the command
    // makes no new play.
    v.m_fnGenerateSoundDialog = [&nModeSeen](CGenerateSoundModel& m) {
        nModeSeen = m.m_nModeIndex;
        return false;
    };
    // The result is not checked, since the dialog was cancelled.
    v.OnCommand(ID_SPEAKER_ON);
    EXPECT_EQ(nModeSeen, SOUND_MODE_HARMONICS);
}

TEST_F(CSoundViewFixture, PlaybackPlaysOnceUnderTheCursorWithTheReaderPaused) {
    CHostView& v = MakeView();
    RecordFiveSeconds(v);
    AnswerGenerator([](CGenerateSoundModel& m) { m.SelectMode(SOUND_MODE_PLAYBACK); });
    // In playback mode Speaker Off only shows Play; nothing sounds until Play is pressed.
    ASSERT_TRUE(v.OnCommand(ID_SPEAKER_OFF));
    EXPECT_TRUE(m_buttons.IsButtonVisible(ID_PLAY_SOUND));
    EXPECT_TRUE(m_pPlayer->m_aPlays.empty());

    // With 1000 x points over 50 samples, each tick moves the cursor 20, so after tick 49 it
    // stands at 980 and tick 50 ends the play.
    v.m_nXPointCount = 1000;
    ASSERT_TRUE(v.OnCommand(ID_PLAY_SOUND));
    ASSERT_EQ(m_pPlayer->m_aPlays.size(), 1u);
    EXPECT_FALSE(m_pPlayer->m_aPlays[0].bLoop);
    // The graph as sound: 50 stereo frames at 10/s, full scale.
    const QByteArray& wav = m_pPlayer->m_aPlays[0].wav;
    // The data is 50 frames × 2 channels × 2 bytes = 200 bytes after the 44-byte header; bytes 24
    // to 27 of a WAV header hold the sample rate little-endian, so a 10 in byte 24 is the
    // capture's 10 samples/s.
    ASSERT_EQ(wav.size(), 44 + 200);
    EXPECT_EQ(static_cast<uint8_t>(wav[24]), 10);
    EXPECT_TRUE(v.m_readerThread.IsPaused());
    EXPECT_EQ(v.m_bReaderSuspended, 1);
    EXPECT_EQ(v.m_bPlaying, 1);
    EXPECT_TRUE(v.IsTimerActive(TIMER_PLAY_CURSOR));
    // The toolbar stays as it was.
    EXPECT_TRUE(m_buttons.IsButtonVisible(ID_PLAY_SOUND));
    EXPECT_FALSE(m_buttons.IsButtonVisible(ID_PAUSE_SOUND));
    // While it plays the link watchdog does nothing.
    const int nMissed = v.m_nLinkMissed;
    v.OnLinkWatchdog();
    EXPECT_EQ(v.m_nLinkMissed, nMissed);

    for (int nTick = 1; nTick < 50; ++nTick) {
        v.OnTimer(TIMER_PLAY_CURSOR);
        ASSERT_EQ(v.m_nPlayCursorX, nTick * 20) << nTick;
        ASSERT_EQ(v.m_bPlaying, 1);
    }
    // The 50th tick, one tick per sample, ends the play and stops its timer.
    v.OnTimer(TIMER_PLAY_CURSOR);
    EXPECT_EQ(v.m_bPlaying, 0);
    EXPECT_FALSE(v.IsTimerActive(TIMER_PLAY_CURSOR));
}

TEST_F(CSoundViewFixture, APlayThatFailsOrBreaksOffEndsTheCursor) {
    CHostView& v = MakeView();
    RecordFiveSeconds(v);
    // Converting the graph enables Play as a single, unlooped play.
    v.OnCommand(ID_CONVERT_GRAPH_TO_SOUND);
    EXPECT_EQ(v.m_bCanPlaySound, 1);
    EXPECT_EQ(v.m_bSoundLoop, 0);
    // The fake refuses the next play; the view then shows one notice and starts no cursor.
    m_pPlayer->m_bFailPlay = true;
    v.OnCommand(ID_PLAY_SOUND);
    EXPECT_EQ(v.m_bPlaying, 0);
    EXPECT_FALSE(v.IsTimerActive(TIMER_PLAY_CURSOR));
    EXPECT_EQ(notifier.Texts().size(), 1u);

    m_pPlayer->m_bFailPlay = false;
    v.OnCommand(ID_PLAY_SOUND);
    ASSERT_EQ(v.m_bPlaying, 1);
    // Finish makes the fake end its play as a device would, and the view must drop the cursor and
    // its timer.
    m_pPlayer->Finish();
    EXPECT_EQ(v.m_bPlaying, 0);
    EXPECT_FALSE(v.IsTimerActive(TIMER_PLAY_CURSOR));
}

TEST_F(CSoundViewFixture, WithoutASoundDeviceTheGeneratorEndsOffAndTheNextSpeakerOnTriesAgain) {
    CHostView& v = MakeView();
    AnswerGenerator([](CGenerateSoundModel& m) { m.m_bGeneratorOn = 1; });
    // The generator's tone, its Play after a Pause, and the playback mode's
    // Play: each that cannot sound says why and leaves the generator off.
    enum EHow { SpeakerOn, PlayAfterPause, Playback };
    // The three ways share the checks after the branches; each pass starts with no notices and a
    // working player.
    for (EHow eHow : {SpeakerOn, PlayAfterPause, Playback}) {
        SCOPED_TRACE(static_cast<int>(eHow));
        notifier.Clear();
        m_pPlayer->m_bFailPlay = false;
        // Before its Play can fail, Playback needs a finished capture and the playback mode.
        if (eHow == Playback) {
            RecordFiveSeconds(v);
            AnswerGenerator([](CGenerateSoundModel& m) { m.SelectMode(SOUND_MODE_PLAYBACK); });
            ASSERT_TRUE(v.OnCommand(ID_SPEAKER_OFF));
            m_pPlayer->m_bFailPlay = true;
            ASSERT_TRUE(v.OnCommand(ID_PLAY_SOUND));
        } else if (eHow == PlayAfterPause) {
            // The tone starts while the device works; the refusal hits only the Play that follows
            // Pause.
            ASSERT_TRUE(v.OnCommand(ID_SPEAKER_OFF));
            ASSERT_TRUE(v.OnCommand(ID_PAUSE_SOUND));
            m_pPlayer->m_bFailPlay = true;
            ASSERT_TRUE(v.OnCommand(ID_PLAY_SOUND));
        } else {
            m_pPlayer->m_bFailPlay = true;
            ASSERT_TRUE(v.OnCommand(ID_SPEAKER_OFF));
        }
        ASSERT_EQ(notifier.Texts(), std::vector<QString>{"fake player refused"});
        ExpectGeneratorOff(v);
        EXPECT_EQ(v.m_bPlaying, 0);
        // Playback is the last way, and the retry below applies only to the generator's tone.
        if (eHow == Playback) break;
        // The device is there now: the next Speaker On plays.
        AnswerGenerator([](CGenerateSoundModel& m) { m.m_bGeneratorOn = 1; });
        m_pPlayer->m_bFailPlay = false;
        // Counting plays before the command shows that this Speaker On adds exactly one play.
        const std::size_t nPlays = m_pPlayer->m_aPlays.size();
        ASSERT_TRUE(v.OnCommand(ID_SPEAKER_OFF));
        ASSERT_EQ(m_pPlayer->m_aPlays.size(), nPlays + 1);
        EXPECT_TRUE(m_pPlayer->m_bPlaying);
        EXPECT_EQ(v.m_bGeneratorOn, 1);
        EXPECT_TRUE(m_buttons.IsButtonVisible(ID_SPEAKER_ON));
        EXPECT_TRUE(m_buttons.IsButtonVisible(ID_PAUSE_SOUND));
        ASSERT_TRUE(v.OnCommand(ID_MIC_OFF)); // the generator off again
    }
}

TEST_F(CSoundViewFixture, PlaybackAndStimulusModesStopALoopedToneAndShowOneOfPlayAndPause) {
    for (int nMode : {SOUND_MODE_PLAYBACK, SOUND_MODE_RANDOM_PULSE, SOUND_MODE_PULSE_TRAIN}) {
        SCOPED_TRACE(nMode);
        // m_buttons outlives each view, so it is put back to its starting state before the new
        // view is made.
        m_buttons = CButtons();
        // MakeView destroys the previous pass's view and sets the fake pointers again.
        CHostView& v = MakeView();
        RecordFiveSeconds(v);
        AnswerGenerator([](CGenerateSoundModel& m) { m.m_bGeneratorOn = 1; });
        ASSERT_TRUE(v.OnCommand(ID_SPEAKER_OFF));
        ASSERT_TRUE(m_pPlayer->m_bPlaying);
        ASSERT_TRUE(m_buttons.IsButtonVisible(ID_PAUSE_SOUND));
        AnswerGenerator([nMode](CGenerateSoundModel& m) { m.SelectMode(nMode); });
        ASSERT_TRUE(v.OnCommand(ID_SPEAKER_ON));
        EXPECT_FALSE(m_pPlayer->m_bPlaying); // the tone has stopped
        EXPECT_FALSE(m_buttons.IsButtonVisible(ID_PAUSE_SOUND));
        // Only the playback mode shows Play; the stimulus modes show neither Play nor Pause.
        EXPECT_EQ(m_buttons.IsButtonVisible(ID_PLAY_SOUND), nMode == SOUND_MODE_PLAYBACK);
        EXPECT_EQ(v.m_bGeneratorOn, 1);
        if (nMode != SOUND_MODE_PLAYBACK) continue;
        // Play plays the capture once, and the toolbar stays as it was.
        v.m_nXPointCount = 1000;
        ASSERT_TRUE(v.OnCommand(ID_PLAY_SOUND));
        ASSERT_FALSE(m_pPlayer->m_aPlays.empty());
        EXPECT_FALSE(m_pPlayer->m_aPlays.back().bLoop);
        EXPECT_TRUE(m_buttons.IsButtonVisible(ID_PLAY_SOUND));
        EXPECT_FALSE(m_buttons.IsButtonVisible(ID_PAUSE_SOUND));
    }
}

TEST_F(CSoundViewFixture, AGraphBelowOneSamplePerSecondIsRefusedAndPlayStaysOff) {
    CHostView& v = MakeView();
    RecordFiveSeconds(v);
    // At 0.1 samples/s the conversion is refused with one notice, and Play stays unavailable.
    v.m_fSampleRate = 0.1f;
    v.OnCommand(ID_CONVERT_GRAPH_TO_SOUND);
    EXPECT_EQ(v.m_bCanPlaySound, 0);
    EXPECT_EQ(notifier.Texts().size(), 1u);
}

TEST_F(CSoundViewFixture, WithoutAnInputDeviceTurnMicOnSaysSoAndChangesNothing) {
    CHostView& v = MakeView();
    // The fake reports no input device; channel 3 is switched on beforehand to show that Mic On
    // leaves it alone.
    m_pInput->m_bHasDevice = false;
    v.m_abChannelOn[2] = 1;
    bool bAsked = false;
    // bAsked shows the sensor dialog is never opened when there is no device.
    v.m_fnMicSensorDialog = [&bAsked](int&) { bAsked = true; };
    ASSERT_TRUE(v.OnCommand(ID_MIC_ON));
    ASSERT_EQ(notifier.Texts(), std::vector<QString>{Text::NoInputDevice});
    EXPECT_FALSE(bAsked);
    EXPECT_EQ(v.m_bMicMode, 0);
    EXPECT_EQ(v.m_abChannelOn[2], 1);
    EXPECT_TRUE(m_buttons.IsButtonVisible(ID_MIC_ON));
}

TEST_F(CSoundViewFixture, TheSoundCardRecordsTheLeftSamplesAsChannel1) {
    CHostView& v = MakeView(MIC_STORE);
    // Choosing 0 in the sensor dialog picks the sound-card sensor; in the next test, 1 picks the
    // stethoscope.
    v.m_fnMicSensorDialog = [](int& n) { n = 0; };
    ASSERT_TRUE(v.OnCommand(ID_MIC_ON));
    EXPECT_EQ(v.m_bMicMode, 1);
    EXPECT_EQ(v.m_strSensorName[0], "Sound Sensor (Sound Card)");
    EXPECT_EQ(v.m_aChannelUnit[0].nSensorCode, SENSOR_SOUND_CARD);
    EXPECT_EQ(v.m_adYMin[0], -2.5);
    EXPECT_EQ(v.m_adYMax[0], 2.5);
    // 220500 is 44100 samples/s × 5 s.
    EXPECT_EQ(v.m_nTotalSamples, 220500);
    EXPECT_EQ(v.m_nSamplesPerTick, 8820);
    EXPECT_EQ(v.m_bSensorSelectEnabled, 0);
    EXPECT_TRUE(m_buttons.IsButtonVisible(ID_MIC_OFF));
    EXPECT_FALSE(m_buttons.IsButtonVisible(ID_MIC_ON));
    // Refused while a capture runs: the one producer of channel 1's ring.
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_EQ(v.m_bCapturing, 1);
    EXPECT_TRUE(m_pInput->m_bRunning);
    EXPECT_EQ(m_pInput->m_nRate, 44100);
    v.OnCommand(ID_MIC_OFF);
    EXPECT_EQ(v.m_bMicMode, 1);
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{Text::StopCaptureFirst});

    // 5 s in odd-sized pieces, stereo then mono.
    const QByteArray stereo = Stereo(0, 150000);
    const int kChunks[] = {1, 3, 35279, 4001, 7, 35280};
    qsizetype nPos = 0;
    for (int i = 0; nPos < stereo.size(); ++i) {
        const int n = kChunks[i % 6];
        // The second argument is the channel count: 2 here, 1 for the mono pieces.
        m_pInput->Deliver(stereo.mid(nPos, n), 2);
        nPos += n;
    }
    // Mono frames 150000 to 220499 carry the same k % 30000 pattern in 141000 bytes, sent in
    // odd-sized 17641-byte pieces with a shorter last one.
    QByteArray mono;
    for (int k = 150000; k < 220500; ++k) {
        const int s = k % 30000;
        mono.append(static_cast<char>(s & 0xFF));
        mono.append(static_cast<char>((s >> 8) & 0xFF));
    }
    for (qsizetype i = 0; i < mono.size(); i += 17641)
        m_pInput->Deliver(mono.mid(i, 17641), 1);
    // The reader thread hands samples to the GUI thread, so events are processed while waiting for
    // all 220500.
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return v.m_nSampleCount >= 220500;
    }));
    EXPECT_EQ(v.m_nSampleCount, 220500);
    // The indexes sit at the start, either side of the 8820-sample tick, either side of the
    // stereo-to-mono switch and at the end; each must equal its frame's left sample.
    for (int i : {0, 1, 8819, 8820, 149999, 150000, 220499})
        EXPECT_EQ(v.CaptureOrderSample(0, i), i % 30000) << i;

    // The interface going away does not end a sound-card capture.
    v.m_bLinkLost = 1;
    v.OnLinkWatchdog();
    EXPECT_EQ(v.m_bCapturing, 1);

    // A second Start Capture stops the running capture and the fake input.
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    EXPECT_EQ(v.m_bCapturing, 0);
    EXPECT_EQ(v.m_nDrawState, DRAW_STOPPED);
    EXPECT_FALSE(m_pInput->m_bRunning);

    // Turn Mic Off gives channel 1 back.
    ASSERT_TRUE(v.OnCommand(ID_MIC_OFF));
    EXPECT_EQ(v.m_bMicMode, 0);
    EXPECT_EQ(v.m_strSensorName[0], "No Sensor");
    EXPECT_EQ(v.m_abChannelOn[0], 0);
    // 1000 is the total the view has when it is constructed.
    EXPECT_EQ(v.m_nTotalSamples, 1000);
    EXPECT_EQ(v.m_bSensorSelectEnabled, 1);
    EXPECT_TRUE(m_buttons.IsButtonVisible(ID_MIC_ON));
}

TEST_F(CSoundViewFixture, AFailedInputStartIsNoCapture) {
    CHostView& v = MakeView(MIC_STORE);
    v.m_fnMicSensorDialog = [](int& n) { n = 1; };
    v.OnCommand(ID_MIC_ON);
    EXPECT_EQ(v.m_strSensorName[0], "Stethoscope");
    EXPECT_EQ(v.m_aChannelUnit[0].nSensorCode, SENSOR_STETHOSCOPE);
    // The fake input fails to start, so the view shows one notice captioned System Error and does
    // not capture.
    m_pInput->m_bFailStart = true;
    v.OnCommand(ID_START_CAPTURE);
    EXPECT_EQ(v.m_bCapturing, 0);
    ASSERT_EQ(notifier.Entries().size(), 1u);
    EXPECT_EQ(notifier.Entries()[0].strCaption, "System Error");
    // Bytes that still arrive go nowhere.
    m_pInput->m_bRunning = true;
    m_pInput->Deliver(Stereo(0, 100));
    EXPECT_EQ(v.m_acq.m_aChannelFifo[0].Count(), 0u);
}

TEST_F(CSoundViewFixture, TheStimulusSoundIsPlayedOnTheGuiThreadFromMemory) {
    CHostView& v = MakeView();
    const QByteArray ding = SoundWav::WavBytes(1, 44100, SoundWav::ToneSamples(880, 1, true));
    // PreloadStimulusSound reads the file from the install folder; removing it afterwards shows
    // the play comes from the preloaded bytes.
    m_install.Write("xpding.wav", ding);
    v.PreloadStimulusSound();
    QFile::remove(m_install.File("xpding.wav"));
    // PlayStimulusSound runs on a second thread and returns without playing; the play reaches the
    // stimulus fake only once the GUI thread processes events.
    std::thread reader([&v] { v.PlayStimulusSound(); });
    reader.join();
    EXPECT_TRUE(m_pStimulus->m_aPlays.empty()); // not on the reader's thread
    ASSERT_TRUE(WaitFor([&] {
        QCoreApplication::processEvents();
        return !m_pStimulus->m_aPlays.empty();
    }));
    EXPECT_EQ(m_pStimulus->m_aPlays[0].wav, ding);
    EXPECT_FALSE(m_pStimulus->m_aPlays[0].bLoop);
    // The stimulus has its own device, so the generator's player stays untouched.
    EXPECT_TRUE(m_pPlayer->m_aPlays.empty());
}

TEST_F(CSoundViewFixture, StimulusChannelIsSetUpOrRefused) {
    CHostView& v = MakeView();
    // With channels 1 and 2 on, the pulse train takes the first free one, index 2, set up as a
    // pulse-train sensor with y maximum 5.0 on a 5 s run without auto stop.
    v.m_nInputMode = 1;
    v.m_abChannelOn[0] = 1;
    v.m_abChannelOn[1] = 1;
    AnswerGenerator([](CGenerateSoundModel& m) { m.SelectMode(SOUND_MODE_PULSE_TRAIN); });
    v.OnCommand(ID_SPEAKER_OFF);
    EXPECT_EQ(v.m_abStimulusSound[STIMULUS_PULSE_TRAIN], 1);
    EXPECT_EQ(v.m_anStimulusChannel[STIMULUS_PULSE_TRAIN], 2);
    EXPECT_EQ(v.m_abChannelOn[2], 1);
    EXPECT_EQ(v.m_aChannelUnit[2].nSensorCode, SENSOR_PULSE_TRAIN);
    EXPECT_EQ(v.m_strSensorName[2], "Pulse Train");
    EXPECT_EQ(v.m_adYMax[2], 5.0);
    EXPECT_EQ(v.m_nDuration, 5);
    EXPECT_EQ(v.m_bAutoStop, 0);
    EXPECT_FALSE(m_buttons.IsButtonVisible(ID_PLAY_SOUND));

    // Choosing again removes the old stimulus first; with all four in use
    // there is no channel for it.
    v.m_abChannelOn[3] = 1;
    // Choosing random pulse first frees the pulse train's channel 3; with channel 4 now on, that
    // is the only free channel, so it is taken again, this time with auto stop on.
    AnswerGenerator([](CGenerateSoundModel& m) { m.SelectMode(SOUND_MODE_RANDOM_PULSE); });
    v.OnCommand(ID_SPEAKER_OFF);
    EXPECT_EQ(v.m_abChannelOn[2], 1); // the freed channel 3 is taken again
    EXPECT_EQ(v.m_abStimulusSound[STIMULUS_RANDOM_PULSE], 1);
    EXPECT_EQ(v.m_abStimulusSound[STIMULUS_PULSE_TRAIN], 0);
    EXPECT_EQ(v.m_bAutoStop, 1);
    notifier.Clear();
    // Clearing the flag by hand leaves channel 3 on with no stimulus recorded to remove, so all
    // four channels stay taken and the pulse train is refused with one notice.
    v.m_abStimulusSound[STIMULUS_RANDOM_PULSE] = 0;
    AnswerGenerator([](CGenerateSoundModel& m) { m.SelectMode(SOUND_MODE_PULSE_TRAIN); });
    v.OnCommand(ID_SPEAKER_OFF);
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{Text::NoFreeStimulusChannel});
    EXPECT_EQ(v.m_abStimulusSound[STIMULUS_PULSE_TRAIN], 0);
}

TEST(SoundInstallTest, TheShippedDingIsAShortAudibleMonoWav) {
    QFile file(JoinPath(StagedInstallDir(), "xpding.wav"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray wav = file.readAll();
    CWavFormat format;
    // The staged ding must parse as mono, 44100 Hz and 16-bit; fewer than 44100 data bytes means
    // under 44100 / 2 / 44100 = 0.5 s.
    ASSERT_TRUE(ParseWavHeader(wav, format));
    EXPECT_EQ(format.nChannels, 1);
    EXPECT_EQ(format.nRate, 44100);
    EXPECT_EQ(format.nBits, 16);
    // Under half a second, and not silent.
    EXPECT_GT(format.nDataBytes, 0);
    EXPECT_LT(format.nDataBytes, 44100);
    int nPeak = 0;
    // Each step reads one little-endian signed 16-bit sample; the i + 1 bound stops before a lone
    // trailing byte.
    for (qsizetype i = format.nDataOffset; i + 1 < format.nDataOffset + format.nDataBytes; i += 2) {
        const auto n =
            static_cast<int16_t>(static_cast<uint8_t>(wav[i]) | (static_cast<uint8_t>(wav[i + 1]) << 8));
        nPeak = std::max(nPeak, std::abs(static_cast<int>(n)));
    }
    EXPECT_GT(nPeak, 8000);
}
