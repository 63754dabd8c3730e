/*
 * Provides the sound generator's text lists and its two dialog models, plus small helpers for
 * playback and recording. Mode names come from consecutive string ids starting at
 * IDS_SOUND_MODE_FIRST. Each frequency entry's Hz value is read from the leading digits of its
 * text. CGenerateSoundModel is prepared by Start and hands its harmonic levels to the harmonics
 * dialog through HarmonicsDialog. HarmonicsClosed folds that dialog's result back in, and Done
 * computes m_nFrequency at the end.
 */
#include "analysis/SoundGenerator.h"

#include "resources/StringTable.h"

#include <algorithm>
#include <cmath>

namespace Sound {

namespace {

constexpr int IDS_SOUND_MODE_FIRST = 20350;
/// The frequency list's string ids, in list order.
constexpr std::array<int, FREQUENCY_COUNT> FREQUENCY_STRING_IDS{
    20320, 20321, 20322, 20323, 20324, 20325, 20326, 20327, 20336, 20337, 20338,
    20339, 20340, 20328, 20334, 20329, 20335, 20330, 20331, 20332, 20333};

} // namespace

// Any out-of-range mode gives an empty string.
QString ModeText(int nMode) {
    if (nMode < 0 || nMode >= SOUND_MODE_COUNT) return {};
    return LoadString(IDS_SOUND_MODE_FIRST + nMode);
}

QStringList ModeTexts() {
    QStringList a;
    for (int i = 0; i < SOUND_MODE_COUNT; ++i)
        a << ModeText(i);
    return a;
}

// Matches against the loaded texts, so the caller must pass the same strings; -1 when nothing
// matches.
int ModeIndex(const QString& strMode) {
    for (int i = 0; i < SOUND_MODE_COUNT; ++i)
        if (ModeText(i) == strMode) return i;
    return -1;
}

QStringList FrequencyTexts() {
    QStringList a;
    for (int nId : FREQUENCY_STRING_IDS)
        a << LoadString(nId);
    return a;
}

// Reads decimal digits up to the first non-digit, e.g. a text "2500 Hz" gives 2500. A bad index,
// or a text that does not start with a digit, gives 0.
int FrequencyOfEntry(int nIndex) {
    if (nIndex < 0 || nIndex >= FREQUENCY_COUNT) return 0;
    const QString str = LoadString(FREQUENCY_STRING_IDS[static_cast<std::size_t>(nIndex)]);
    int n = 0;
    for (QChar c : str) {
        if (!c.isDigit()) break;
        n = n * 10 + c.digitValue();
    }
    return n;
}

// --- Harmonics dialog ----------------------------------------------------------------

void CGenerateSoundHGModel::Step(int nRow, int nAmount) {
    // An invalid row is ignored; each level stays within 0 to 100.
    if (nRow < 0 || nRow >= HARMONIC_COUNT) return;
    int& n = m_anLevel[static_cast<std::size_t>(nRow)];
    n = std::clamp(n + nAmount, 0, 100);
}

void CGenerateSoundHGModel::Preset(int nPreset) {
    if (nPreset < 0 || nPreset >= static_cast<int>(HARMONICS_PRESETS.size())) return;
    m_anLevel = HARMONICS_PRESETS[static_cast<std::size_t>(nPreset)];
}

// Returns true only for a valid non-harmonics mode, which also clears m_bOn. HarmonicsClosed later
// reads both fields.
bool CGenerateSoundHGModel::SelectMode(int nMode) {
    if (nMode < 0 || nMode >= SOUND_MODE_COUNT) return false;
    m_nModeIndex = nMode;
    if (nMode == SOUND_MODE_HARMONICS) return false;
    m_bOn = 0;
    return true;
}

// --- Generator dialog --------------------------------------------------------------------

bool CGenerateSoundModel::Start() {
    // The list is always reset to the 1000 Hz entry, so the user controls are enabled below only
    // if that entry is the user-input one.
    m_nFrequencyIndex = FREQUENCY_1000_HZ;
    m_nUserFrequency = std::clamp(m_nUserFrequency, USER_FREQUENCY_MIN, USER_FREQUENCY_MAX);
    // A harmonics index is kept; any other index is replaced from m_strMode, falling back to sine
    // when the text is not found.
    if (m_nModeIndex != SOUND_MODE_HARMONICS) {
        const int n = ModeIndex(m_strMode);
        m_nModeIndex = n < 0 ? SOUND_MODE_SINE : n;
    }
    // The frequency list is enabled by comparing texts, not by m_nModeIndex.
    m_bFrequencyListEnabled = m_strMode == ModeText(SOUND_MODE_SINE);
    m_bUserControlsEnabled = m_nFrequencyIndex == FREQUENCY_USER_INPUT;
    // Returns true only when starting in harmonics; m_bStartInHarmonics then reaches the harmonics
    // dialog as m_bModeLocked.
    if (m_nModeIndex != SOUND_MODE_HARMONICS) return false;
    m_strMode = ModeText(SOUND_MODE_HARMONICS);
    m_bStartInHarmonics = true;
    return true;
}

void CGenerateSoundModel::StepUserFrequency(int nAmount) {
    m_nUserFrequency = std::clamp(m_nUserFrequency + nAmount, USER_FREQUENCY_MIN, USER_FREQUENCY_MAX);
}

void CGenerateSoundModel::SelectFrequency(int nIndex) {
    if (nIndex < 0 || nIndex >= FREQUENCY_COUNT) return;
    m_nFrequencyIndex = nIndex;
    m_bUserControlsEnabled = nIndex == FREQUENCY_USER_INPUT;
}

bool CGenerateSoundModel::SelectMode(int nMode) {
    if (nMode < 0 || nMode >= SOUND_MODE_COUNT) return false;
    m_nModeIndex = nMode;
    m_strMode = ModeText(nMode);
    // Any valid mode switches the generator on.
    m_bGeneratorOn = 1;
    switch (nMode) {
    case SOUND_MODE_SINE:
        m_bFrequencyListEnabled = true;
        m_bUserControlsEnabled = m_nFrequencyIndex == FREQUENCY_USER_INPUT;
        return false;
    case SOUND_MODE_PULSE:
        m_bFrequencyListEnabled = false;
        m_bUserControlsEnabled = false;
        m_nFrequencyIndex = FREQUENCY_2500_HZ;
        return false;
    case SOUND_MODE_HARMONICS:
        // Harmonics leaves the list flags and the frequency index unchanged.
        return true;
    // All remaining modes use the 1000 Hz entry with both controls disabled.
    default:
        m_bFrequencyListEnabled = false;
        m_bUserControlsEnabled = false;
        m_nFrequencyIndex = FREQUENCY_1000_HZ;
        return false;
    }
}

CGenerateSoundHGModel CGenerateSoundModel::HarmonicsDialog() const {
    CGenerateSoundHGModel hg;
    hg.m_anLevel = m_anHarmonicLevel;
    hg.m_bModeLocked = m_bStartInHarmonics;
    return hg;
}

// True when the harmonics dialog's outcome is final: it was on (levels copied, generator on) or
// left in harmonics mode while off (generator off).
bool CGenerateSoundModel::HarmonicsClosed(const CGenerateSoundHGModel& hg) {
    if (hg.m_bOn) {
        m_anHarmonicLevel = hg.m_anLevel;
        m_bGeneratorOn = 1;
        return true;
    }
    if (hg.m_nModeIndex == SOUND_MODE_HARMONICS) {
        m_bGeneratorOn = 0;
        return true;
    }
    // Another mode was chosen there: this dialog shows it and stays open.
    m_bStartInHarmonics = false;
    // The lock is cleared first so a later HarmonicsDialog is not locked; SelectMode also switches
    // the generator on.
    SelectMode(hg.m_nModeIndex);
    return false;
}

void CGenerateSoundModel::Done() {
    // Done reads the final selection, so it must be called after the last SelectFrequency or
    // SelectMode.
    m_nFrequency =
        m_nFrequencyIndex == FREQUENCY_USER_INPUT ? m_nUserFrequency : FrequencyOfEntry(m_nFrequencyIndex);
}

// --- Stimulus, play cursor, recorded samples -------------------------------------------------

int StimulusChannel(const std::array<bool, CHANNEL_COUNT>& abOn) {
    // Returns the first channel that is off, searching onward from the first one that is on. For
    // example, {on, on, off, off} gives 2. No channel on gives 0, and all channels on give -1.
    int nStart = 0;
    while (nStart < CHANNEL_COUNT && !abOn[static_cast<std::size_t>(nStart)])
        ++nStart;
    if (nStart == CHANNEL_COUNT) return 0;
    for (int k = 1; k <= 3; ++k) {
        const int ch = (nStart + k) % CHANNEL_COUNT;
        if (!abOn[static_cast<std::size_t>(ch)]) return ch;
    }
    return -1;
}

int PlayCursorPeriodMs(int nDuration, double dPlayRate) {
    if (!(dPlayRate > 0.0)) return 1;
    // The period is 90 % of the duration in ms divided by the rate, e.g. 5 s at rate 1.0 gives
    // 4500 ms. It is capped at 1e9 before truncation so the int conversion cannot overflow, and it
    // is at least 1. A non-positive or NaN rate gives 1.
    const double d = static_cast<double>(static_cast<float>(nDuration)) * 0.9 * 1000.0 / dPlayRate;
    return std::max(1, static_cast<int>(std::trunc(std::min(d, 1e9))));
}

int PlayCursorX(int nTicks, double dPlayRate, int nXPointCount) {
    // A non-positive or NaN rate places the cursor at the end. Otherwise the result is truncated,
    // e.g. 2 ticks at rate 4 over 1000 points gives 500.
    if (!(dPlayRate > 0.0)) return nXPointCount;
    return static_cast<int>(nTicks / dPlayRate * nXPointCount);
}

// Only the first channel's little-endian 16-bit sample of each frame is passed on. A partial frame
// waits in m_carry for the next call; with 2 channels (4-byte frames), 10 bytes give 2 samples and
// carry 2 bytes.
void CMicSampleSplitter::Push(const QByteArray& data, int nChannels,
                              const std::function<void(double)>& fnSample) {
    // A channel count below 1 is treated as 1.
    nChannels = std::max(1, nChannels);
    if (nChannels != m_nChannels) {
        // A new layout cannot continue the old one's partial frame.
        m_carry.clear();
        m_nChannels = nChannels;
    }
    const int nFrame = 2 * nChannels;
    QByteArray bytes = m_carry + data;
    const qsizetype nWhole = bytes.size() - bytes.size() % nFrame;
    for (qsizetype i = 0; i < nWhole; i += nFrame) {
        const auto n =
            static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8));
        fnSample(static_cast<double>(n));
    }
    m_carry = bytes.mid(nWhole);
}

} // namespace Sound
