// Writes a full capture file, as the program saves one, for measuring what
// opening it (and starting a capture over it) costs in the real program:
// 4 channels x 12,000,000 samples (20,000 samples/s for 600 s), a sine of its
// own frequency on each channel with a little noise on it (sensor code 25, an
// oxygen gas sensor of 0 to 27 %).
//   nv_full_capture PATH [SAMPLES]
#include "files/CaptureFile.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

class CSineSource : public ICaptureSampleSource {
public:
    void ReadSamples(int nSlot, bool, int nFirst, int nCount, std::uint16_t* pOut) override {
        const double dStep = 2.0 * M_PI * 0.02 * (nSlot + 1) / 20000.0; // 0.02 .. 0.08 Hz
        for (int i = 0; i < nCount; ++i) {
            const long long n = static_cast<long long>(nFirst) + i;
            const int nNoise = static_cast<int>((static_cast<std::uint64_t>(n) * 2654435761ULL >> 7) % 41) - 20;
            pOut[i] = static_cast<std::uint16_t>(2048 + std::lround(1800.0 * std::sin(dStep * static_cast<double>(n))) +
                                                 nNoise);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: nv_full_capture PATH [SAMPLES]\n");
        return 2;
    }
    const int nSamples = argc > 2 ? std::atoi(argv[2]) : CaptureFile::MAX_SAMPLES;
    if (nSamples <= 0 || nSamples > CaptureFile::MAX_SAMPLES) {
        std::fprintf(stderr, "nv_full_capture: SAMPLES is 1 .. %d\n", CaptureFile::MAX_SAMPLES);
        return 2;
    }
    CCaptureFileData d;
    d.nChannelCombo = 11; // channels 1-4
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        d.abChannelOn[ch] = 1;
        d.anSensorCode[ch] = 25;
    }
    d.nRateCode = 20000;
    d.nDuration = (nSamples + 19999) / 20000;
    d.nSampleCount = nSamples;
    // The axes as a saved capture has them: the whole run, the sensor's range.
    CCaptureFileData::CRanges x, y;
    x.adMax.fill(d.nDuration * 1000.0);
    y.adMax.fill(27.0);
    d.xScale = x;
    d.yScale = y;
    CSineSource source;
    QString strError;
    if (!WriteCaptureFileData(QString::fromLocal8Bit(argv[1]), d, &source, strError)) {
        std::fprintf(stderr, "nv_full_capture: %s\n", qPrintable(strError));
        return 1;
    }
    return 0;
}
