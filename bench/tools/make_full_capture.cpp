// Writes a full capture file (4 channels x 12,000,000 samples, the store's
// size) with the program's own writer, for measuring what opening it costs.
//
//   noverascope-make-full-capture PATH [SAMPLES]
#include "acquisition/CaptureState.h"
#include "files/CaptureFile.h"
#include "files/CaptureFileApply.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Gathers the state bases into one object, so that the file view and the store sample source in
// main both read the same capture from it.
struct CFullCapture : CCaptureState,
                      CSensorChannelState,
                      CSensorSetupState,
                      CViewSettingsState,
                      CCaptureFileState,
                      CGraphState,
                      CAnalysisState {
    // Only CCaptureState receives the sample count; every other base is default-constructed.
    explicit CFullCapture(int nSamples) : CCaptureState(nSamples) {}
    CGraphLabel& CursorLabel() { return m_aLabel[LABEL_MEASURE]; }
    CGraphLabel& ResultLabel() { return m_aLabel[LABEL_ANALYSIS]; }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH [SAMPLES]\n", argv[0]);
        return 2;
    }
    const int nSamples = argc > 2 ? std::atoi(argv[2]) : CSampleStore::DEFAULT_CAPACITY;
    auto pCapture = std::make_unique<CFullCapture>(nSamples);
    CFullCapture& v = *pCapture;
    // Four raw voltage channels at 10,000 samples/s for 20 minutes: slow sines.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        v.m_abChannelOn[ch] = 1;
        v.m_aChannelUnit[ch].nSensorCode = 25;
        CSampleEntry* p = v.m_aSampleStore.Channel(ch);
        // The values stay within 12 bits: for ch 1 and i 1, floor(2048 + 1500·sin(2e-5) + (7 + 1)
        // % 64) = floor(2056.03) = 2056.
        for (int i = 0; i < nSamples; ++i)
            p[i].dSample = std::floor(2048.0 + 1500.0 * std::sin(i * (ch + 1) * 1e-5) + (i * 7 + ch) % 64);
    }
    // Combo 11 together with all four channels switched on, as nv_full_capture writes it.
    v.m_nChannelCombo = 11;
    v.m_nRateCode = 10000;
    v.m_fSampleRate = 10000.0f;
    // Rounded up to whole seconds: 12,000,000 samples give 1200 and 10,001 give 2.
    v.m_nDuration = (nSamples + 9999) / 10000;
    v.m_nTotalSamples = nSamples;
    v.m_nSampleCount = nSamples;
    v.m_bStoreFromZero = 1;
    // The header and the sections come from the fields collected through the view, and the samples
    // are streamed from v's store by the source.
    CCaptureFileViewOf<CFullCapture> fileView(v);
    CaptureFile::CStoreSampleSource source(v);
    QString strError;
    if (!WriteCaptureFileData(QString::fromLocal8Bit(argv[1]), CaptureFile::CollectCaptureFile(fileView), &source,
                              strError)) {
        std::fprintf(stderr, "%s\n", qPrintable(strError));
        return 1;
    }
    return 0;
}
