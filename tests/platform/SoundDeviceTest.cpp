/*
 * Checks that ParseWavHeader accepts only the WAV headers it supports and fills in the format it
 * reads, and that a sound input with no device refuses to start and gives a reason. Header builds
 * each file with the same eight data bytes, so every accepted case must report an nDataBytes of 8.
 * A refused case checks only the result, because the format is not required to be filled in.
 */
#include "platform/SoundDevice.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

QByteArray Header(int nChannels, int nRate, int nBits, int nFormat, QByteArray extraChunk = {}) {
    return WavFile(nChannels, nRate, nBits, nFormat, QByteArray(8, '\1'), extraChunk);
}

} // namespace

TEST(SoundDeviceTest, WavHeaderIsReadOrRefused) {
    // A LIST chunk whose size field is 3 but which is followed by a padding byte: it adds 4 + 4 +
    // 3 + 1 = 12 bytes, so the data starts at 44 + 12 = 56.
    const QByteArray list = QByteArray("LIST") + QByteArray("\x03\0\0\0abc\0", 8);
    const struct {
        QByteArray wav;
        bool bOk;
        int nChannels;
        int nRate;
        qsizetype nOffset;
    } kCases[] = {
        {Header(1, 44100, 16, 1), true, 1, 44100, 44},   {Header(2, 10, 16, 1), true, 2, 10, 44},
        {Header(2, 500, 16, 1, list), true, 2, 500, 56}, // an odd-sized chunk is padded
        {Header(1, 44100, 8, 1), false, 0, 0, 0},        // 8-bit
        {Header(1, 44100, 16, 3), false, 0, 0, 0},       // not PCM
        {Header(3, 44100, 16, 1), false, 0, 0, 0},       {Header(1, 44100, 16, 1).left(30), false, 0, 0, 0},
        {QByteArray("RIFX....WAVE"), false, 0, 0, 0},    {QByteArray(), false, 0, 0, 0},
    };
    for (const auto& c : kCases) {
        CWavFormat f;
        // The hex dump names the failing case, since the input bytes are not printable.
        ASSERT_EQ(ParseWavHeader(c.wav, f), c.bOk) << c.wav.toHex().toStdString();
        if (!c.bOk) continue;
        EXPECT_EQ(f.nChannels, c.nChannels);
        EXPECT_EQ(f.nRate, c.nRate);
        EXPECT_EQ(f.nDataOffset, c.nOffset);
        EXPECT_EQ(f.nDataBytes, 8);
    }
}

// The test only runs where no input device exists. Stop is still called after the refused Start,
// so stopping an input that never started is exercised too.
TEST(SoundDeviceTest, AnInputWithoutDeviceRefusesToStartWithAReason) {
    auto pInput = CreateSoundInput();
    if (pInput->HasDevice()) GTEST_SKIP() << "this machine has a sound input";
    QString strError;
    EXPECT_FALSE(pInput->Start(44100, strError));
    EXPECT_FALSE(strError.isEmpty());
    pInput->Stop();
}
