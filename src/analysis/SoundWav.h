#pragma once
// The sound files the generator and the playback use: a tone or short
// decaying pulses, 440 Hz with its harmonics, and the captured graph turned
// into sound. All are PCM WAV files with signed 16-bit little-endian samples
// behind the usual 44-byte header. The samples are made here without any
// sound device, so they can be checked value by value.
#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class CCaptureState;

namespace SoundWav {

constexpr int TONE_RATE = 44100;
constexpr int HARMONICS_SECONDS = 10;
constexpr int HARMONIC_COUNT = 6;
/// Peak of the tone, the pulses and each harmonic.
constexpr double TONE_AMPLITUDE = 16000.0;
/// 2 pi as the generator has always taken it.
constexpr double TWO_PI = 6.283185307;
/// Samples of one pulse; the rest of each second is silent.
constexpr int PULSE_SAMPLES = 160;
/// The pulse's decay: e^(-j / PULSE_DECAY).
constexpr double PULSE_DECAY = 53.0;

/// The one way a computed value becomes a 16-bit sample: truncated toward
/// zero and held inside -32768 .. 32767; NaN gives 0.
int16_t SaturateSample(double dValue);

/// Mono samples at 44100/s: nSeconds of a continuous tone of nFrequency Hz,
/// or (bPulse) one 160-sample decaying pulse at the start of each second.
std::vector<int16_t> ToneSamples(int nFrequency, int nSeconds, bool bPulse);
/// Ten seconds of 440 Hz and its harmonics 2 to 6 at the given levels (percent).
std::vector<int16_t> HarmonicsSamples(const std::array<int, HARMONIC_COUNT>& anLevel);

/// The whole file: header and interleaved samples.
QByteArray WavBytes(int nChannels, int nRate, const std::vector<int16_t>& anSamples);

/// The graph as sound. bSoundChannel: channel 1 holds sound-card samples and
/// is taken as they are, scaled to the full range; otherwise avRaw are raw
/// 12-bit counts around 2048. Each value becomes one stereo frame (the same
/// sample left and right).
std::vector<int16_t> GraphSamples(const std::vector<double>& avValue, bool bSoundChannel);

/// What the graph writer needs of the capture.
struct CGraphSource {
    /// The sampling rate as a whole number (frames per second of the file).
    int nRate = 0;
    /// The values in capture order, one per recorded sample.
    std::vector<double> avValue;
    bool bSoundChannel = false;
};
/// Reads the recorded samples of the capture in capture order: channel 1
/// when it carries a sound-card sensor, else the selected channel nChannel.
CGraphSource GraphSource(const CCaptureState& state, int nChannel);

/// Result of building or writing a sound file: ok, or why not.
struct CSoundResult {
    bool bOk = false;
    QString strError;
};
/// The graph file's bytes; refused (with a reason) below 1 sample/s or
/// without a recorded sample.
CSoundResult GraphWavBytes(const CGraphSource& source, QByteArray& data);

/// Writes data to strPath whole: into a temporary file beside it, then
/// renamed over it. On failure the old file stays as it was.
CSoundResult WriteWholeFile(const QString& strPath, const QByteArray& data);

/// sound.wav in the program's private temporary folder.
QString SoundFilePath();

} // namespace SoundWav
