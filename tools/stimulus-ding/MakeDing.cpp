// Writes the stimulus sound of the install folder (xpding.wav): a short
// bell-like ding, made and written by the program's own sound writer.
#include "analysis/SoundWav.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <xpding.wav>\n", argv[0]);
        return 2;
    }
    // 0.4 s: 1320 Hz with a quieter octave above, fading out.
    constexpr int nRate = SoundWav::TONE_RATE;
    constexpr int nSamples = nRate * 2 / 5;
    std::vector<int16_t> an(nSamples);
    for (int i = 0; i < nSamples; ++i) {
        const double t = static_cast<double>(i) / nRate;
        const double dEnvelope = std::exp(-t * 9.0) * std::min(1.0, i / 40.0);
        const double d =
            std::sin(SoundWav::TWO_PI * 1320.0 * t) + 0.35 * std::sin(SoundWav::TWO_PI * 2640.0 * t);
        an[static_cast<std::size_t>(i)] = SoundWav::SaturateSample(d * dEnvelope * 14000.0);
    }
    const SoundWav::CSoundResult r =
        SoundWav::WriteWholeFile(QString::fromLocal8Bit(argv[1]), SoundWav::WavBytes(1, nRate, an));
    if (!r.bOk) {
        std::fprintf(stderr, "%s\n", qPrintable(r.strError));
        return 1;
    }
    return 0;
}
