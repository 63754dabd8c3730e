/*
 * Builds the 16-bit sample vectors for a continuous tone, decaying pulses, 440 Hz harmonics and a
 * captured graph, and wraps any of them in a PCM WAV header with WavBytes. For the graph,
 * GraphSource copies one channel's recorded values out of the capture under the store's lock, and
 * GraphWavBytes checks the rate and the count before building stereo bytes from them.
 * WriteWholeFile then puts the bytes on disk through QSaveFile, and SoundFilePath names the file
 * to use.
 */
#include "analysis/SoundWav.h"

#include "acquisition/CaptureState.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace SoundWav {

namespace {

constexpr int WAV_HEADER_BYTES = 44;
constexpr int BITS_PER_SAMPLE = 16;
/// The graph's raw counts are centred on half of the 12-bit range.
constexpr int RAW_CENTRE = 2048;
/// A raw count's distance from the centre is spread over the 16-bit range.
constexpr int RAW_TO_SAMPLE = 16;
constexpr double SOUND_FULL_SCALE = 32768.0;

// Low byte first, as the WAV header and its samples are little-endian.
void PutU16(QByteArray& a, int nPos, unsigned v) {
    a[nPos] = static_cast<char>(v & 0xFF);
    a[nPos + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void PutU32(QByteArray& a, int nPos, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        a[nPos + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

/// Samples per period of a frequency, in single precision as the generator takes it.
double PeriodSamples(double dFrequency) {
    // The ratio is rounded through float. For example, 440 Hz gives about 100.227 samples per
    // period, kept at single precision.
    return static_cast<double>(static_cast<float>(TONE_RATE / dFrequency));
}

} // namespace

// Truncation comes before the limits: 1.7 gives 1, 32767.9 gives 32767, -40000 gives -32768, and
// infinity gives 32767.
int16_t SaturateSample(double dValue) {
    if (std::isnan(dValue)) return 0;
    const double d = std::trunc(dValue);
    if (d >= std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
    if (d <= std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(d);
}

std::vector<int16_t> ToneSamples(int nFrequency, int nSeconds, bool bPulse) {
    // Zero-filled, so every sample that is not written below stays silent; a negative nSeconds
    // gives an empty vector.
    std::vector<int16_t> an(static_cast<std::size_t>(std::max(nSeconds, 0)) * TONE_RATE, 0);
    // A frequency of zero or below returns silence of the full length and never divides by it.
    if (nFrequency <= 0) return an;
    const double dPeriod = PeriodSamples(nFrequency);
    if (!bPulse) {
        // The phase runs on the global index j, so the sine has no jump at a second's boundary.
        for (std::size_t j = 0; j < an.size(); ++j)
            an[j] = SaturateSample(std::sin(TWO_PI * static_cast<double>(j) / dPeriod) * TONE_AMPLITUDE);
        return an;
    }
    // Only the first 160 samples of each second are written. At j = 53 the pulse has fallen to
    // e^-1 (about 37 %) of its peak, and at j = 159 to about 5 %.
    for (int s = 0; s < nSeconds; ++s) {
        int16_t* p = an.data() + static_cast<std::size_t>(s) * TONE_RATE;
        for (int j = 0; j < PULSE_SAMPLES; ++j)
            p[j] =
                SaturateSample(std::sin(TWO_PI * j / dPeriod) * TONE_AMPLITUDE * std::exp(-j / PULSE_DECAY));
    }
    return an;
}

std::vector<int16_t> HarmonicsSamples(const std::array<int, HARMONIC_COUNT>& anLevel) {
    std::array<double, HARMONIC_COUNT> adPeriod{};
    for (int k = 0; k < HARMONIC_COUNT; ++k)
        adPeriod[k] = PeriodSamples(440.0 * (k + 1));
    std::vector<int16_t> an(static_cast<std::size_t>(TONE_RATE) * HARMONICS_SECONDS);
    for (std::size_t i = 0; i < an.size(); ++i) {
        int nSum = 0;
        for (int k = 0; k < HARMONIC_COUNT; ++k) {
            const int nLevel = std::clamp(anLevel[k], 0, 100);
            // Each harmonic is saturated on its own and then summed in an int; six peaks of 16000
            // fit easily.
            nSum += SaturateSample(std::sin(TWO_PI * static_cast<double>(i) / adPeriod[k]) * TONE_AMPLITUDE *
                                   nLevel / 100.0);
        }
        // The sum is divided by six with integer truncation. With levels {100, 0, 0, 0, 0, 0} the
        // peak is 16000 / 6, about 2666.
        an[i] = static_cast<int16_t>(nSum / HARMONIC_COUNT);
    }
    return an;
}

QByteArray WavBytes(int nChannels, int nRate, const std::vector<int16_t>& anSamples) {
    // Data bytes are two per sample. Stereo data holds two samples per frame in the vector.
    const std::uint32_t nData = static_cast<std::uint32_t>(anSamples.size() * 2);
    QByteArray a(WAV_HEADER_BYTES + static_cast<qsizetype>(nData), '\0');
    a.replace(0, 4, "RIFF");
    // The RIFF size is the file's length minus its first 8 bytes: 36 header bytes plus the data.
    PutU32(a, 4, 36 + nData);
    a.replace(8, 4, "WAVE");
    a.replace(12, 4, "fmt ");
    PutU32(a, 16, 16);
    PutU16(a, 20, 1);
    PutU16(a, 22, static_cast<unsigned>(nChannels));
    PutU32(a, 24, static_cast<std::uint32_t>(nRate));
    // Bytes per second and bytes per frame: stereo at 44100 gives 176400 and 4.
    PutU32(a, 28, static_cast<std::uint32_t>(nRate * nChannels * 2));
    PutU16(a, 32, static_cast<unsigned>(nChannels * 2));
    PutU16(a, 34, BITS_PER_SAMPLE);
    a.replace(36, 4, "data");
    PutU32(a, 40, nData);
    for (std::size_t i = 0; i < anSamples.size(); ++i)
        PutU16(a, WAV_HEADER_BYTES + static_cast<int>(2 * i), static_cast<std::uint16_t>(anSamples[i]));
    return a;
}

std::vector<int16_t> GraphSamples(const std::vector<double>& avValue, bool bSoundChannel) {
    std::vector<int16_t> an;
    an.reserve(avValue.size() * 2);
    auto push = [&an](double d) {
        const int16_t n = SaturateSample(d);
        an.push_back(n);
        an.push_back(n);
    };
    if (bSoundChannel) {
        // The stored sound samples, stretched so the loudest one reaches full scale.
        double dMax = 0.0;
        for (double d : avValue)
            dMax = std::max(dMax, std::fabs(static_cast<double>(SaturateSample(d))));
        // If the loudest sample is 8192 the scale is 4, and 8192 × 4 = 32768 saturates to 32767.
        // All-zero input keeps scale 1 and stays silent.
        const double dScale = dMax > 0.0 ? SOUND_FULL_SCALE / dMax : 1.0;
        for (double d : avValue)
            push(static_cast<double>(SaturateSample(d)) * dScale);
        return an;
    }
    // Raw counts: their distance from the centre, stretched the same way.
    int nMax = 0;
    for (double d : avValue) {
        const double dDist = std::isnan(d) ? 0.0 : std::fabs(d - RAW_CENTRE);
        // NaN distances count as 0, and the 1e9 cap keeps the int cast in range.
        nMax = std::max(nMax, static_cast<int>(std::min(dDist, 1e9)));
    }
    // The scale is 2048 / nMax, and RAW_TO_SAMPLE is 16, so the farthest count reaches ±32768
    // before saturation. For example, raw 2560 has distance 512, so the scale is 4 and the sample
    // is 512 × 16 × 4 = 32768. A NaN value becomes 0 through SaturateSample.
    const double dScale = nMax > 0 ? static_cast<double>(RAW_CENTRE) / nMax : 1.0;
    for (double d : avValue)
        push((d - RAW_CENTRE) * RAW_TO_SAMPLE * dScale);
    return an;
}

CGraphSource GraphSource(const CCaptureState& state, int nChannel) {
    CGraphSource src;
    const float fRate = state.m_fSampleRate.load();
    // The rate is truncated to whole frames per second. NaN, values below 1 and huge rates give 0,
    // which GraphWavBytes refuses.
    src.nRate = fRate >= 1.0f && fRate < 1e9f ? static_cast<int>(fRate) : 0;
    const int nCode = state.m_aChannelUnit[0].nSensorCode;
    src.bSoundChannel = nCode == SENSOR_SOUND_CARD || nCode == SENSOR_STETHOSCOPE;
    // A sound-card sensor on channel 1 forces channel 0; otherwise nChannel is clamped to 0-3.
    const int ch = src.bSoundChannel ? 0 : std::clamp(nChannel, 0, CHANNEL_COUNT - 1);
    // Only what was recorded: an early stop leaves the rest of the store unwritten.
    const int nCount = std::clamp(std::min(state.m_nSampleCount.load(), state.m_nTotalSamples.load()), 0,
                                  state.m_aSampleStore.Capacity());
    // The lock is held until return, covering the whole copy.
    auto lock = state.LockStore();
    src.avValue.reserve(static_cast<std::size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        src.avValue.push_back(state.CaptureOrderSample(ch, i));
    return src;
}

CSoundResult GraphWavBytes(const CGraphSource& source, QByteArray& data) {
    if (source.nRate < 1)
        return {false, Msg::GraphSoundRateTooLow};
    if (source.avValue.empty())
        return {false, Msg::NoGraphForSound};
    // The rate is checked first. Each value becomes one frame of two identical samples.
    data = WavBytes(2, source.nRate, GraphSamples(source.avValue, source.bSoundChannel));
    return {true, {}};
}

CSoundResult WriteWholeFile(const QString& strPath, const QByteArray& data) {
    QSaveFile file(strPath);
    QString strError;
    bool bWritten = file.open(QIODevice::WriteOnly);
    // A short write counts as a failure, just like a failed open.
    if (bWritten) bWritten = file.write(data) == data.size();
    if (FinishSaveFile(file, bWritten, strError)) return {true, {}};
    return {false, Msg::SoundFileNotWritten.arg(strPath, strError)};
}

QString SoundFilePath() {
    return MakeTempPath(QStringLiteral("\\sound.wav"));
}

} // namespace SoundWav
