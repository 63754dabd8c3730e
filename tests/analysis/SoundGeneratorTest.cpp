/*
 * Checks the sound generator's pure pieces: the mode and frequency label lists, the generator
 * dialog model's mode, frequency and enable rules, the clamped user frequency, and the harmonics
 * dialog model and how its close feeds back. It also covers stimulus channel choice, play-cursor
 * timing, and a splitter that pulls left-channel samples out of raw microphone bytes. The dialog
 * tests drive the models in dialog order: Start, then selections, then Done, whose result lands in
 * m_nFrequency.
 */
#include "analysis/SoundGenerator.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Sound;

TEST(SoundGeneratorTest, ListsHoldTheTextsInOrder) {
    const QStringList astrModes{"Sine Output",  "Pulse Output", "Playback Mode",
                                "Random Pulse", "Pulse Train",  "Harmonics Generator"};
    EXPECT_EQ(ModeTexts(), astrModes);
    const QStringList astrFreq{"10 Hz",  "20 Hz",   "50 Hz",   "80 Hz",   "100 Hz",  "150 Hz",  "200 Hz",
                               "250 Hz", "380 Hz",  "383 Hz",  "384 Hz",  "385 Hz",  "390 Hz",  "500 Hz",
                               "700 Hz", "1000 Hz", "1500 Hz", "2000 Hz", "2500 Hz", "3000 Hz", "User Input"};
    EXPECT_EQ(FrequencyTexts(), astrFreq);
    // Entries map to hertz in list order, so index 15 is the "1000 Hz" text and 18 the "2500 Hz"
    // text.
    EXPECT_EQ(FrequencyOfEntry(0), 10);
    EXPECT_EQ(FrequencyOfEntry(15), 1000);
    EXPECT_EQ(FrequencyOfEntry(18), 2500);
    EXPECT_EQ(ModeIndex("Pulse Train"), SOUND_MODE_PULSE_TRAIN);
    EXPECT_EQ(ModeIndex("nonsense"), -1);
}

TEST(SoundGeneratorTest, DialogEnablesAndSelectsByMode) {
    CGenerateSoundModel m;
    m.m_strMode = ModeText(SOUND_MODE_SINE);
    // In sine mode Start returns false and picks the 1000 Hz entry, with user controls off until
    // "User Input" is chosen.
    EXPECT_FALSE(m.Start());
    EXPECT_EQ(m.m_nFrequencyIndex, FREQUENCY_1000_HZ);
    EXPECT_TRUE(m.FrequencyListEnabled());
    EXPECT_FALSE(m.UserControlsEnabled());
    m.SelectFrequency(FREQUENCY_USER_INPUT);
    EXPECT_TRUE(m.UserControlsEnabled());
    // Sine again keeps the user controls while "User Input" is chosen.
    EXPECT_FALSE(m.SelectMode(SOUND_MODE_SINE));
    EXPECT_TRUE(m.UserControlsEnabled());
    EXPECT_TRUE(m.FrequencyListEnabled());

    const struct {
        int nMode;
        int nFrequencyIndex;
    } kCases[] = {{SOUND_MODE_PULSE, FREQUENCY_2500_HZ},
                  {SOUND_MODE_PLAYBACK, FREQUENCY_1000_HZ},
                  {SOUND_MODE_RANDOM_PULSE, FREQUENCY_1000_HZ},
                  {SOUND_MODE_PULSE_TRAIN, FREQUENCY_1000_HZ}};
    for (const auto& c : kCases) {
        // Index 3 and generator off are preset on each pass, so the checks prove each of these
        // modes forces its own entry and turns the generator on.
        m.SelectFrequency(3);
        m.m_bGeneratorOn = 0;
        EXPECT_FALSE(m.SelectMode(c.nMode));
        EXPECT_EQ(m.m_nFrequencyIndex, c.nFrequencyIndex) << c.nMode;
        EXPECT_FALSE(m.FrequencyListEnabled());
        EXPECT_FALSE(m.UserControlsEnabled());
        EXPECT_EQ(m.m_bGeneratorOn, 1);
        EXPECT_EQ(m.m_strMode, ModeText(c.nMode));
    }
    m.Done();
    EXPECT_EQ(m.m_nFrequency, 1000);
    m.SelectMode(SOUND_MODE_PULSE);
    m.Done();
    EXPECT_EQ(m.m_nFrequency, 2500);
    EXPECT_TRUE(m.SelectMode(SOUND_MODE_HARMONICS));
}

TEST(SoundGeneratorTest, UserFrequencyStaysBetween10And4000) {
    const struct {
        int nStart;
        int nStep;
        int nEnd;
    } kCases[] = {{4000, 10, 4000}, {15, -10, 10}, {3950, 100, 4000}, {50, -100, 10}, {1000, -100, 900}};
    for (const auto& c : kCases) {
        CGenerateSoundModel m;
        m.m_nUserFrequency = c.nStart;
        m.StepUserFrequency(c.nStep);
        EXPECT_EQ(m.m_nUserFrequency, c.nEnd) << c.nStart << " " << c.nStep;
    }
    // User Input, -100 five times and -10 six times: 440 Hz.
    CGenerateSoundModel m;
    m.m_strMode = ModeText(SOUND_MODE_SINE);
    m.Start();
    m.SelectFrequency(FREQUENCY_USER_INPUT);
    for (int i = 0; i < 5; ++i)
        m.StepUserFrequency(-100);
    for (int i = 0; i < 6; ++i)
        m.StepUserFrequency(-10);
    m.Done();
    // The expected 440 is 1000 - 5 × 100 - 6 × 10, so a new model's user frequency starts from
    // 1000.
    EXPECT_EQ(m.m_nFrequency, 440);
}

TEST(SoundGeneratorTest, HarmonicsDialogStepsPresetsAndCloses) {
    CGenerateSoundHGModel hg;
    hg.m_anLevel = {95, 5, 0, 100, 50, 0};
    hg.Step(0, 10);
    hg.Step(1, -10);
    hg.Step(2, 1);
    hg.Step(3, 1);
    hg.Step(4, -1);
    // Levels stay within 0 to 100: 95+10 stops at 100, 5-10 at 0, 100+1 stays 100, and 0+1 and
    // 50-1 move normally.
    EXPECT_EQ(hg.m_anLevel, (CHarmonicLevels{100, 0, 1, 100, 49, 0}));
    hg.Preset(1);
    EXPECT_EQ(hg.m_anLevel, (CHarmonicLevels{36, 84, 50, 7, 13, 19}));
    // The harmonics model's SelectMode returns true only when a mode other than harmonics is
    // picked.
    EXPECT_FALSE(hg.SelectMode(SOUND_MODE_HARMONICS));
    EXPECT_TRUE(hg.SelectMode(SOUND_MODE_PULSE));

    // On: the levels are taken and the generator dialog is done.
    CGenerateSoundModel m;
    m.m_strMode = ModeText(SOUND_MODE_SINE);
    m.m_nModeIndex = SOUND_MODE_HARMONICS;
    // Start returns true because the mode index is harmonics, even though m_strMode holds the sine
    // text.
    EXPECT_TRUE(m.Start());
    CGenerateSoundHGModel on = m.HarmonicsDialog();
    EXPECT_TRUE(on.m_bModeLocked);
    on.Preset(2);
    on.m_bOn = 1;
    // True means the generator dialog is done too; with on set, the preset's levels are copied
    // into the model.
    EXPECT_TRUE(m.HarmonicsClosed(on));
    EXPECT_EQ(m.m_anHarmonicLevel, HARMONICS_PRESETS[2]);
    EXPECT_EQ(m.m_bGeneratorOn, 1);
    // Off in the harmonics mode: done, generator off.
    CGenerateSoundHGModel off = m.HarmonicsDialog();
    EXPECT_TRUE(m.HarmonicsClosed(off));
    EXPECT_EQ(m.m_bGeneratorOn, 0);
    // Another mode chosen there: the generator dialog shows it and stays.
    CGenerateSoundHGModel other = m.HarmonicsDialog();
    other.SelectMode(SOUND_MODE_PULSE);
    // False keeps the generator dialog open, now on the pulse mode with its 2500 Hz entry.
    EXPECT_FALSE(m.HarmonicsClosed(other));
    EXPECT_EQ(m.m_nModeIndex, SOUND_MODE_PULSE);
    EXPECT_EQ(m.m_nFrequencyIndex, FREQUENCY_2500_HZ);
}

TEST(SoundGeneratorTest, StimulusTakesTheNextFreeChannel) {
    const struct {
        std::array<bool, 4> abOn;
        int nChannel;
    } kCases[] = {
        {{true, true, false, false}, 2},   {{false, true, false, true}, 2}, {{false, false, false, true}, 0},
        {{false, false, false, false}, 0}, {{true, true, true, false}, 3},  {{true, true, true, true}, -1},
    };
    // The answer is not simply the lowest free index: with channels 1 and 3 on it is 2, not 0;
    // with none on it is 0, and with all four on it is -1.
    for (const auto& c : kCases)
        EXPECT_EQ(StimulusChannel(c.abOn), c.nChannel);
}

TEST(SoundGeneratorTest, PlayCursorSteps) {
    EXPECT_EQ(PlayCursorPeriodMs(5, 50.0), 90);
    EXPECT_EQ(PlayCursorPeriodMs(1, 50.0), 18);
    EXPECT_EQ(PlayCursorX(1, 50.0, 1000), 20);
    // 25 × 999 / 50 is 499.5 and comes back as 499, not 500.
    EXPECT_EQ(PlayCursorX(25, 50.0, 999), 499);
    EXPECT_EQ(PlayCursorX(50, 50.0, 1000), 1000);
}

TEST(SoundGeneratorTest, SplitterKeepsTheLeftSamplesAcrossAnyChunks) {
    // L = k, R = -k for k = 1 .. 300, stereo.
    QByteArray stereo;
    for (int k = 1; k <= 300; ++k)
        for (int v : {k, -k}) {
            // Each value is written as a 16-bit little-endian pair, low byte first.
            stereo.append(static_cast<char>(v & 0xFF));
            stereo.append(static_cast<char>((v >> 8) & 0xFF));
        }
    // Chunks of 1, 3, 7 and 401 bytes split frames mid-sample, while 1200 is the whole buffer of
    // 300 four-byte frames.
    for (int nChunk : {1, 3, 7, 401, 1200}) {
        CMicSampleSplitter s;
        std::vector<double> av;
        for (qsizetype i = 0; i < stereo.size(); i += nChunk)
            s.Push(stereo.mid(i, nChunk), 2, [&av](double d) { av.push_back(d); });
        ASSERT_EQ(av.size(), 300u) << nChunk;
        for (int k = 1; k <= 300; ++k)
            ASSERT_EQ(av[k - 1], k) << nChunk;
        EXPECT_EQ(s.CarriedBytes(), 0);
    }
    // Mono: every sample is the left one; a partial frame waits, Reset drops it.
    CMicSampleSplitter s;
    std::vector<double> av;
    // The explicit size keeps the embedded zero byte; 05 00 gives 5 and the lone last byte is held
    // back.
    s.Push(QByteArray("\x05\x00\xfb", 3), 1, [&av](double d) { av.push_back(d); });
    EXPECT_EQ(av, (std::vector<double>{5}));
    EXPECT_EQ(s.CarriedBytes(), 1);
    // Reset drops the held byte, so the next pair decodes to 2 instead of joining it.
    s.Reset();
    s.Push(QByteArray("\x02\x00", 2), 1, [&av](double d) { av.push_back(d); });
    EXPECT_EQ(av, (std::vector<double>{5, 2}));
}
