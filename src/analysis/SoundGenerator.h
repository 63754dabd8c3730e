#pragma once
// The sound generator's choices without a window: the modes and the
// frequency list, the rules of the generator dialog and of the harmonics
// dialog, the choice of the channel that records a stimulus, the play
// cursor's steps and the sound card's recorded bytes split into channel 1's
// samples.
#include "acquisition/ChannelTypes.h"
#include "resources/StringTable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace Sound {

enum ESoundMode : int {
    SOUND_MODE_SINE = 0,
    SOUND_MODE_PULSE = 1,
    SOUND_MODE_PLAYBACK = 2,
    SOUND_MODE_RANDOM_PULSE = 3,
    SOUND_MODE_PULSE_TRAIN = 4,
    SOUND_MODE_HARMONICS = 5,
    SOUND_MODE_COUNT = 6,
};

/// The mode's text ("Sine Output" ... "Harmonics Generator"), and back (-1 unknown).
QString ModeText(int nMode);
QStringList ModeTexts();
int ModeIndex(const QString& strMode);

constexpr int FREQUENCY_COUNT = 21;
constexpr int FREQUENCY_USER_INPUT = 20;
constexpr int FREQUENCY_1000_HZ = 15;
constexpr int FREQUENCY_2500_HZ = 18;
constexpr int USER_FREQUENCY_MIN = 10;
constexpr int USER_FREQUENCY_MAX = 4000;
/// The frequency list's texts ("10 Hz" ... "3000 Hz", "User Input").
QStringList FrequencyTexts();
/// The number at the start of an entry's text (0 for "User Input").
int FrequencyOfEntry(int nIndex);

constexpr int HARMONIC_COUNT = 6;
using CHarmonicLevels = std::array<int, HARMONIC_COUNT>;
/// "Sound A", "Sound B", "Sound C".
constexpr std::array<CHarmonicLevels, 3> HARMONICS_PRESETS{{
    {51, 17, 44, 40, 35, 22},
    {36, 84, 50, 7, 13, 19},
    {100, 38, 58, 14, 0, 0},
}};

/// CGenerateSoundHGDlg's state: six levels, its own mode list.
class CGenerateSoundHGModel {
public:
    CHarmonicLevels m_anLevel{100, 0, 0, 0, 0, 0};
    int m_bOn = 0;
    int m_nModeIndex = SOUND_MODE_HARMONICS;
    /// Opened from the generator dialog's start: the mode list is disabled.
    bool m_bModeLocked = false;

    /// A step button: row 0-5 changes by nAmount (+10, -10, +1, -1), kept in 0-100.
    void Step(int nRow, int nAmount);
    void Preset(int nPreset);
    /// A mode chosen in its own list; true when it closes the dialog (like "Off").
    bool SelectMode(int nMode);
};

/// CGenerateSoundDlg's state and rules.
class CGenerateSoundModel {
public:
    QString m_strMode;
    int m_bGeneratorOn = 0;
    int m_nUserFrequency = 1000;
    int m_nFrequencyIndex = FREQUENCY_1000_HZ;
    int m_nFrequency = 1000;
    CHarmonicLevels m_anHarmonicLevel{100, 0, 0, 0, 0, 0};
    int m_nModeIndex = SOUND_MODE_SINE;
    bool m_bStartInHarmonics = false;

    /// The dialog opens: 1000 Hz chosen, the mode from its text (or the
    /// harmonics mode when m_nModeIndex says so). True when the harmonics
    /// dialog opens at once.
    bool Start();
    bool FrequencyListEnabled() const { return m_bFrequencyListEnabled; }
    bool UserControlsEnabled() const { return m_bUserControlsEnabled; }
    /// +10, -10, +100, -100 on the user frequency (10 to 4000).
    void StepUserFrequency(int nAmount);
    void SelectFrequency(int nIndex);
    /// A mode chosen in the list: the generator goes on. True when the
    /// harmonics dialog is to be shown.
    bool SelectMode(int nMode);
    /// The harmonics dialog has closed: true when the generator dialog closes
    /// with "Done" too (On, or Off in the harmonics mode); otherwise its mode
    /// list shows the mode chosen there.
    bool HarmonicsClosed(const CGenerateSoundHGModel& hg);
    /// The harmonics dialog as this dialog opens it.
    CGenerateSoundHGModel HarmonicsDialog() const;
    /// "Done": the chosen frequency is taken.
    void Done();

private:
    bool m_bFrequencyListEnabled = true;
    bool m_bUserControlsEnabled = false;
};

/// The channel (0-3) for a stimulus: from the first active channel (channel
/// 1 when none is) up to three steps on, cyclically, the first inactive one;
/// -1 when all four are active.
int StimulusChannel(const std::array<bool, CHANNEL_COUNT>& abOn);

/// The play cursor's timer period (ms) for a capture of nDuration seconds.
int PlayCursorPeriodMs(int nDuration, double dPlayRate);
/// The cursor's column after nTicks ticks.
int PlayCursorX(int nTicks, double dPlayRate, int nXPointCount);

/// Splits what the sound card recorded into channel 1's samples: the left
/// channel (or the only one) of each whole 16-bit frame. A frame cut across
/// two deliveries is completed by the next one.
class CMicSampleSplitter {
public:
    /// Calls fnSample for each left sample of the whole frames in data.
    void Push(const QByteArray& data, int nChannels, const std::function<void(double)>& fnSample);
    /// Drops a partial frame (the input was stopped or restarted).
    void Reset() { m_carry.clear(); }
    int CarriedBytes() const { return static_cast<int>(m_carry.size()); }

private:
    QByteArray m_carry;
    int m_nChannels = 2;
};

} // namespace Sound
