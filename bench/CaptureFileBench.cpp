// Saving and loading a full capture (4 channels x 12,000,000 samples) beside
// the disk's own speed for a file of the same size written and read with
// plain buffered I/O in the same run. Figures are bytes of the file per second.
#include "acquisition/CaptureState.h"
#include "files/CaptureFile.h"
#include "files/CaptureFileApply.h"
#include "sensors/SensorChannelState.h"
#include "sensors/SensorDefaults.h"
#include "graph/GraphState.h"
#include "graph/ViewSettingsState.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// The smoke run of the test suite (NOVERASCOPE_BENCH_SMOKE set) uses a small capture.
const int SAMPLES =
    qEnvironmentVariableIsSet("NOVERASCOPE_BENCH_SMOKE") ? 100000 : CSampleStore::DEFAULT_CAPACITY;

struct CBenchView : CCaptureState,
                    CSensorChannelState,
                    CSensorSetupState,
                    CViewSettingsState,
                    CCaptureFileState,
                    CGraphState,
                    CAnalysisState {
    CBenchView() : CCaptureState(SAMPLES) {}
    CGraphLabel& CursorLabel() { return m_aLabel[LABEL_MEASURE]; }
    CGraphLabel& ResultLabel() { return m_aLabel[LABEL_ANALYSIS]; }
    /// The loader's view of it.
    CCaptureFileViewOf<CBenchView> fileView{*this};
};

class CNullSink : public ICaptureFileApplySink {
public:
    bool Is16BitSensor(int) override { return false; }
    void SetDecoderChannelSensor(int, int, bool) override {}
    void SetChannelYAxisRange(int, double, double) override {}
    void SetOwnDataPlotted(bool) override {}
    void ResetOwnDataTable() override {}
    void HideChannelTitles() override {}
};

struct CFixture {
    CFixture() {
        pView = std::make_unique<CBenchView>();
        CBenchView& v = *pView;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            v.m_abChannelOn[ch] = 1;
            v.m_aChannelUnit[ch].nSensorCode = 25;
            CSampleEntry* p = v.m_aSampleStore.Channel(ch);
            for (int i = 0; i < SAMPLES; ++i)
                p[i].dSample = (i * 7 + ch * 13) % 4096;
        }
        v.m_nChannelCombo = 11;
        v.m_nSampleCount = SAMPLES;
        v.m_bStoreFromZero = 1;
        strPath = dir.filePath("full.tka");
        strPlain = dir.filePath("plain.bin");
        QString strError;
        CaptureFile::CStoreSampleSource source(v);
        WriteCaptureFileData(strPath, CaptureFile::CollectCaptureFile(v.fileView), &source, strError);
    }
    QTemporaryDir dir{QDir::currentPath() + "/nv-bench-XXXXXX"};
    std::unique_ptr<CBenchView> pView;
    QString strPath, strPlain;
};

CFixture& Fixture() {
    static CFixture f;
    return f;
}

qint64 FileBytes() {
    return 26 + 16 + 8LL * SAMPLES + 200;
}

void BM_SaveFullCapture(benchmark::State& state) {
    CFixture& f = Fixture();
    for (auto _ : state) {
        const CCaptureFileData d = CaptureFile::CollectCaptureFile(f.pView->fileView);
        CaptureFile::CStoreSampleSource source(*f.pView);
        QString strError;
        if (!WriteCaptureFileData(f.strPath, d, &source, strError)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(f.strPath).size());
}

void BM_LoadFullCapture(benchmark::State& state) {
    CFixture& f = Fixture();
    CNullSink sink;
    for (auto _ : state) {
        auto pData = std::make_unique<CCaptureFileData>();
        QString strError;
        if (!ReadCaptureFileData(f.strPath, false, SAMPLES, *pData, strError))
            state.SkipWithError("read failed");
        CaptureFile::ApplyCaptureFile(*pData, f.pView->fileView, sink);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(f.strPath).size());
}

// The read-and-check half of a load: header and sections (the samples stay
// in the file until the store is filled).
void BM_ReadAndCheckFullCapture(benchmark::State& state) {
    CFixture& f = Fixture();
    for (auto _ : state) {
        auto pData = std::make_unique<CCaptureFileData>();
        QString strError;
        if (!ReadCaptureFileData(f.strPath, false, SAMPLES, *pData, strError))
            state.SkipWithError("read failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(f.strPath).size());
}

// The disk's own speed: the same number of bytes in 1 MB buffered writes,
// flushed to the disk as the save does, and read back.
void BM_DiskPlainWrite(benchmark::State& state) {
    CFixture& f = Fixture();
    const QByteArray name = QFile::encodeName(f.strPlain);
    std::vector<char> buf(1 << 20, 'x');
    for (auto _ : state) {
        FILE* fp = std::fopen(name.constData(), "wb");
        for (qint64 n = 0; n < FileBytes(); n += static_cast<qint64>(buf.size()))
            std::fwrite(buf.data(), 1,
                        static_cast<std::size_t>(std::min<qint64>(buf.size(), FileBytes() - n)), fp);
        std::fflush(fp);
        ::fdatasync(fileno(fp));
        std::fclose(fp);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes());
}

void BM_DiskPlainRead(benchmark::State& state) {
    CFixture& f = Fixture();
    const QByteArray name = QFile::encodeName(f.strPlain);
    std::vector<char> buf(1 << 20);
    for (auto _ : state) {
        FILE* fp = std::fopen(name.constData(), "rb");
        qint64 nTotal = 0;
        std::size_t n;
        while (fp && (n = std::fread(buf.data(), 1, buf.size(), fp)) > 0)
            nTotal += static_cast<qint64>(n);
        if (fp) std::fclose(fp);
        benchmark::DoNotOptimize(nTotal);
    }
    state.SetBytesProcessed(state.iterations() * FileBytes());
}

// The floor of a load: only filling the store's 4 x N steps from 16-bit
// values already in memory (the load writes 8 bytes of store per file byte).
void BM_StoreFillOnly(benchmark::State& state) {
    CFixture& f = Fixture();
    std::vector<std::uint16_t> values(static_cast<std::size_t>(SAMPLES) * CHANNEL_COUNT);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = static_cast<std::uint16_t>(i % 4096);
    for (auto _ : state) {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            CSampleEntry* p = f.pView->m_aSampleStore.Channel(ch);
            const std::uint16_t* q = values.data() + static_cast<std::size_t>(ch) * SAMPLES;
            for (int i = 0; i < SAMPLES; ++i)
                p[i].dSample = q[i];
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * FileBytes());
}

} // namespace

BENCHMARK(BM_StoreFillOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DiskPlainWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SaveFullCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DiskPlainRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReadAndCheckFullCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LoadFullCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
