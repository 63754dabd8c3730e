/*
 * Tests the WAV builder. WavBytes puts a 44-byte header in front of 16-bit samples from
 * ToneSamples, HarmonicsSamples or GraphSamples. The tests read the header fields and
 * little-endian samples back at fixed offsets. GraphSource takes a channel's recorded values and
 * rate from a CCaptureState. GraphWavBytes turns those into a stereo file, or refuses when the
 * rate is below one sample per second. WriteWholeFile writes bytes to a path, and SaturateSample's
 * clamping is checked separately.
 */
#include "analysis/SoundWav.h"

#include "TestSupport.h"
#include "acquisition/CaptureState.h"
#include "platform/Paths.h"
#include "sensors/SensorCodes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace SoundWav;

namespace {

// Reads the nIndex-th two-byte little-endian sample after the 44-byte header; in stereo data index
// 2i is the left and 2i+1 the right value. Each byte is cast to uint8_t first so that a negative
// char cannot sign-extend into the high byte: bytes 0xEA, 0x03 give 0x03EA = 1002.
int16_t SampleAt(const QByteArray& a, int nIndex) {
    const int n = 44 + 2 * nIndex;
    return static_cast<int16_t>(static_cast<uint8_t>(a[n]) | (static_cast<uint8_t>(a[n + 1]) << 8));
}

// Builds a little-endian 32-bit field by starting at the highest byte (n+3) and shifting left 8
// bits per step, so bytes 0x01, 0x02, 0x00, 0x00 give 0x0201 = 513.
uint32_t U32At(const QByteArray& a, int n) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(a[n + i]);
    return v;
}

// Two-byte little-endian header field, as read at offsets 22 (channels) and 32 (block size) below.
uint16_t U16At(const QByteArray& a, int n) {
    return static_cast<uint16_t>(static_cast<uint8_t>(a[n]) | (static_cast<uint8_t>(a[n + 1]) << 8));
}

} // namespace

// 88244 bytes is the 44-byte header plus 88200 data bytes, that is 44100 two-byte mono samples for
// one second. Sample 25 lies near a quarter period of 440 Hz (44100 / 440 / 4 ≈ 25) and holds
// 15999.
TEST(SoundWavTest, OneSecondOf440HzHasTheKnownHeaderAndSamples) {
    const QByteArray a = WavBytes(1, TONE_RATE, ToneSamples(440, 1, false));
    ASSERT_EQ(a.size(), 88244);
    const unsigned char kHeader[44] = {0x52, 0x49, 0x46, 0x46, 0xac, 0x58, 0x01, 0x00, 0x57, 0x41, 0x56,
                                       0x45, 0x66, 0x6d, 0x74, 0x20, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00,
                                       0x01, 0x00, 0x44, 0xac, 0x00, 0x00, 0x88, 0x58, 0x01, 0x00, 0x02,
                                       0x00, 0x10, 0x00, 0x64, 0x61, 0x74, 0x61, 0x88, 0x58, 0x01, 0x00};
    // Each mismatch names its byte index, so a failure points at the header field that differs.
    for (int i = 0; i < 44; ++i)
        EXPECT_EQ(static_cast<unsigned char>(a[i]), kHeader[i]) << "header byte " << i;
    // Pairs of sample index and expected value, read back with SampleAt.
    const struct {
        int nIndex;
        int nValue;
    } kSamples[] = {{0, 0}, {1, 1002}, {2, 2000}, {3, 2991}, {25, 15999}};
    for (const auto& s : kSamples)
        EXPECT_EQ(SampleAt(a, s.nIndex), s.nValue) << "sample " << s.nIndex;
}

// 882044 = 44 + 10 × 88200 for ten seconds. At 1000 Hz a period is 44.1 samples, so samples 11 and
// 33 fall near the quarter and three-quarter points, at +15999 and −15999. The pulse case still
// fills a full second of data.
TEST(SoundWavTest, TonesAndPulsesHaveTheKnownSamples) {
    const struct {
        int nFrequency;
        int nSeconds;
        bool bPulse;
        int nBytes;
        std::vector<std::pair<int, int>> aSamples;
    } kCases[] = {
        {1000, 10, false, 882044, {{0, 0}, {1, 2271}, {11, 15999}, {33, -15999}}},
        {2500, 1, true, 88244, {{0, 0}, {1, 5475}, {2, 10070}, {3, 13252}, {159, 68}}},
    };
    for (const auto& c : kCases) {
        const QByteArray a = WavBytes(1, TONE_RATE, ToneSamples(c.nFrequency, c.nSeconds, c.bPulse));
        ASSERT_EQ(a.size(), c.nBytes) << c.nFrequency;
        // Offset 40 is the data chunk's length in the WAV layout: two bytes for each of 44100
        // samples per second.
        EXPECT_EQ(U32At(a, 40), static_cast<uint32_t>(c.nSeconds * 88200));
        for (const auto& [nIndex, nValue] : c.aSamples)
            EXPECT_EQ(SampleAt(a, nIndex), nValue) << c.nFrequency << " Hz sample " << nIndex;
    }
    // After each pulse the rest of its second is silent.
    const std::vector<int16_t> an = ToneSamples(2500, 2, true);
    // Sample 159 of the pulse is still 68, and from 160 up to the end of the first second (44099)
    // every sample must be zero. The next second's pulse repeats the first, so its step 44101 =
    // 44100 + 1 equals sample 1's 5475.
    for (int j = 160; j < 44100; ++j)
        ASSERT_EQ(an[j], 0) << j;
    EXPECT_EQ(an[44101], 5475); // the next second's pulse
}

// Each case gives six harmonic levels and the first four expected samples. One level of 100 alone
// is the plain fundamental, and all-zero levels must give silence.
TEST(SoundWavTest, HarmonicsMixTheirLevels) {
    const struct {
        std::array<int, 6> anLevel;
        std::array<int, 4> anFirst;
    } kCases[] = {
        {{100, 0, 0, 0, 0, 0}, {0, 167, 333, 498}},
        {{51, 17, 44, 40, 35, 22}, {0, 1129, 2174, 3060}}, // "Sound A"
        {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : kCases) {
        const std::vector<int16_t> an = HarmonicsSamples(c.anLevel);
        // 441000 samples at 44100 per second is ten seconds, matching 882000 data bytes below.
        ASSERT_EQ(an.size(), 441000u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(an[i], c.anFirst[i]) << c.anLevel[0] << " sample " << i;
        const QByteArray a = WavBytes(1, TONE_RATE, an);
        EXPECT_EQ(U32At(a, 40), 882000u);
    }
    // Silence is checked over the whole buffer, not only the first four samples.
    for (int16_t n : HarmonicsSamples({0, 0, 0, 0, 0, 0}))
        ASSERT_EQ(n, 0);
}

// Fractions truncate toward zero (1.9 → 1, −1.9 → −1), values beyond the int16 range clamp to
// 32767 or −32768, NaN becomes 0 and +infinity 32767.
TEST(SoundWavTest, SaturationKeepsTheSignAndMapsNaNToZero) {
    const struct {
        double d;
        int n;
    } kCases[] = {{0.0, 0},
                  {1.9, 1},
                  {-1.9, -1},
                  {32767.9, 32767},
                  {32768.0, 32767},
                  {1e12, 32767},
                  {-32768.0, -32768},
                  {-40000.0, -32768},
                  {std::numeric_limits<double>::quiet_NaN(), 0},
                  {std::numeric_limits<double>::infinity(), 32767}};
    for (const auto& c : kCases)
        EXPECT_EQ(SaturateSample(c.d), c.n) << c.d;
}

// Each input value becomes the same left and right sample. For a graph channel 2048 maps to 0 and
// 3072 / 1024 reach the two limits exactly. For a sound channel 16000 reaches +32767 and −8000
// becomes −16384, half the negative limit. A flat or all-zero channel gives zeros and does not
// divide by a zero range.
TEST(SoundWavTest, GraphSamplesStretchToFullScaleWithoutWrapping) {
    const struct {
        std::vector<double> av;
        bool bSound;
        std::vector<int> an;
    } kCases[] = {
        {{2048, 3072, 1024}, false, {0, 32767, -32768}},
        {{0, 16000, -8000}, true, {0, 32767, -16384}},
        {{2048, 2048}, false, {0, 0}}, // a flat channel: scale 1
        {{0, 0}, true, {0, 0}},
    };
    for (const auto& c : kCases) {
        const std::vector<int16_t> an = GraphSamples(c.av, c.bSound);
        // Two int16 values (left, right) per input value.
        ASSERT_EQ(an.size(), 2 * c.av.size());
        for (std::size_t i = 0; i < c.an.size(); ++i) {
            EXPECT_EQ(an[2 * i], c.an[i]) << "left " << i;
            EXPECT_EQ(an[2 * i + 1], c.an[i]) << "right " << i;
        }
    }
}

// A 10 samples/s capture of 20 samples, stored from zero with channel 1 selected. Steps 0 and 1
// sit above and below 2048 and the rest at 2048, so the scaled output is known.
TEST(SoundWavTest, GraphFileTakesOnlyTheRecordedSamplesAtTheCaptureRate) {
    CCaptureState state(64);
    state.m_fSampleRate = 10.0f;
    ASSERT_TRUE(state.SetTotalSamples(20));
    state.m_bStoreFromZero = 1;
    state.m_nCurChannel = 1;
    for (int i = 0; i < 20; ++i)
        state.m_aSampleStore.SetSample(1, i, 2048.0);
    state.m_aSampleStore.SetSample(1, 0, 3072.0);
    state.m_aSampleStore.SetSample(1, 1, 1024.0);
    // Stopped early: 4 of 20 samples recorded; the unwritten rest stays out.
    state.m_nSampleCount = 4;
    for (int i = 4; i < 20; ++i)
        state.m_aSampleStore.SetSample(1, i, 0.0);

    // Channel 1 has no sound-card sensor here, so the source is a graph channel and its rate is
    // the capture rate as a whole number.
    const CGraphSource src = GraphSource(state, 1);
    EXPECT_FALSE(src.bSoundChannel);
    EXPECT_EQ(src.nRate, 10);
    ASSERT_EQ(src.avValue.size(), 4u);
    QByteArray a;
    ASSERT_TRUE(GraphWavBytes(src, a).bOk);
    // 4 frames × 2 channels × 2 bytes = 16 data bytes after the 44-byte header.
    ASSERT_EQ(a.size(), 44 + 16);
    EXPECT_EQ(U16At(a, 22), 2);   // channels
    EXPECT_EQ(U32At(a, 24), 10u); // R
    EXPECT_EQ(U32At(a, 28), 40u); // 4R
    EXPECT_EQ(U16At(a, 32), 4);   // block
    EXPECT_EQ(U32At(a, 40), 16u); // 4T
    // The RIFF size at offset 4 is the file length minus 8: 60 − 8 = 52 = 36 + 16.
    EXPECT_EQ(U32At(a, 4), 36u + 16u);
    // 3072 → +32767, 1024 → −32768, 2048 → 0, each written to both channels.
    const int kExpected[] = {32767, -32768, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(SampleAt(a, 2 * i), kExpected[i]) << i;
        EXPECT_EQ(SampleAt(a, 2 * i + 1), kExpected[i]) << i;
    }

    // A sound-card channel 1 is taken whichever channel is selected.
    state.m_aChannelUnit[0].nSensorCode = SENSOR_STETHOSCOPE;
    // Store channel 0 belongs to the unit given the stethoscope code. Its first step is changed so
    // the value taken can be told apart from channel 1's.
    state.m_aSampleStore.SetSample(0, 0, -8000.0);
    // Asking for channel 1 now yields channel 0's values and marks the source as sound.
    EXPECT_TRUE(GraphSource(state, 1).bSoundChannel);
    EXPECT_EQ(GraphSource(state, 1).avValue.front(), -8000.0);

    // Below one sample per second there is no sound file.
    state.m_fSampleRate = 0.1f;
    // On refusal the output array is left empty and the result carries an error text.
    QByteArray b;
    const CSoundResult r = GraphWavBytes(GraphSource(state, 1), b);
    EXPECT_FALSE(r.bOk);
    EXPECT_FALSE(r.strError.isEmpty());
    EXPECT_TRUE(b.isEmpty());
}

// The second write must leave exactly "second", with no leftover bytes of "first". A path in a
// folder that does not exist fails with an error message instead of creating the folder.
TEST(SoundWavTest, WholeFileWriteReplacesOrKeepsTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath("sound.wav");
    ASSERT_TRUE(WriteWholeFile(strPath, QByteArray("first")).bOk);
    ASSERT_TRUE(WriteWholeFile(strPath, QByteArray("second")).bOk);
    QFile f(strPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("second"));
    f.close();
    // A folder that does not exist: reported, nothing written.
    const CSoundResult r = WriteWholeFile(dir.filePath("missing/sound.wav"), QByteArray("x"));
    EXPECT_FALSE(r.bOk);
    EXPECT_FALSE(r.strError.isEmpty());
    // sound.wav lives in the private temporary folder.
    EXPECT_EQ(QFileInfo(SoundFilePath()).fileName(), QStringLiteral("sound.wav"));
    // SoundFilePath lies directly inside TempDir: its parent folder equals TempDir's absolute
    // path.
    EXPECT_EQ(QFileInfo(SoundFilePath()).absolutePath(), QFileInfo(TempDir()).absoluteFilePath());
}
