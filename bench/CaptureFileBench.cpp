// Saving and loading a full capture (4 channels x 12,000,000 samples) beside
// the disk's own speed for a file of the same size written and read with
// plain buffered I/O in the same run. Figures are bytes of the file per second.
// The reads pay what a user pays opening a file saved earlier: each timed read
// starts with the file out of the page cache (see DropFromPageCache); the
// *Cached variants read it from memory. BM_LoadFullCapture's "x_disk_read"
// is its time over BM_DiskPlainRead's, both cold.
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

#include <chrono>
#include <cstdio>
#include <fcntl.h>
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

// Makes the next read of the file come from the disk, not from memory: its
// dirty pages are written out first (fdatasync), then the kernel is told to
// drop its cached pages (posix_fadvise POSIX_FADV_DONTNEED, which drops only
// clean pages, hence the sync). Returns false when the file cannot be opened.
bool DropFromPageCache(const QString& strPath) {
    const int fd = ::open(QFile::encodeName(strPath).constData(), O_RDONLY);
    if (fd < 0) return false;
    ::fdatasync(fd);
    const bool bOk = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return bOk;
}

// The mean seconds of a cold plain read, once BM_DiskPlainRead has run.
double g_dColdDiskReadSeconds = 0.0;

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

void LoadFullCapture(benchmark::State& state, bool bCold) {
    CFixture& f = Fixture();
    CNullSink sink;
    double dSeconds = 0.0;
    for (auto _ : state) {
        if (bCold) {
            state.PauseTiming();
            if (!DropFromPageCache(f.strPath)) state.SkipWithError("cannot drop the file from the cache");
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        auto pData = std::make_unique<CCaptureFileData>();
        QString strError;
        if (!ReadCaptureFileData(f.strPath, false, SAMPLES, *pData, strError))
            state.SkipWithError("read failed");
        CaptureFile::ApplyCaptureFile(*pData, f.pView->fileView, sink);
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(f.strPath).size());
    if (bCold && g_dColdDiskReadSeconds > 0.0 && state.iterations() > 0)
        state.counters["x_disk_read"] =
            dSeconds / static_cast<double>(state.iterations()) / g_dColdDiskReadSeconds;
}

void BM_LoadFullCapture(benchmark::State& state) { LoadFullCapture(state, true); }
void BM_LoadFullCaptureCached(benchmark::State& state) { LoadFullCapture(state, false); }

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

void DiskPlainRead(benchmark::State& state, bool bCold) {
    CFixture& f = Fixture();
    const QByteArray name = QFile::encodeName(f.strPlain);
    std::vector<char> buf(1 << 20);
    double dSeconds = 0.0;
    for (auto _ : state) {
        if (bCold) {
            state.PauseTiming();
            if (!DropFromPageCache(f.strPlain)) state.SkipWithError("no file (run BM_DiskPlainWrite first)");
            state.ResumeTiming();
        }
        const auto t0 = std::chrono::steady_clock::now();
        FILE* fp = std::fopen(name.constData(), "rb");
        qint64 nTotal = 0;
        std::size_t n;
        while (fp && (n = std::fread(buf.data(), 1, buf.size(), fp)) > 0)
            nTotal += static_cast<qint64>(n);
        if (fp) std::fclose(fp);
        benchmark::DoNotOptimize(nTotal);
        dSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    state.SetBytesProcessed(state.iterations() * FileBytes());
    if (bCold && state.iterations() > 0) g_dColdDiskReadSeconds = dSeconds / static_cast<double>(state.iterations());
}

void BM_DiskPlainRead(benchmark::State& state) { DiskPlainRead(state, true); }
void BM_DiskPlainReadCached(benchmark::State& state) { DiskPlainRead(state, false); }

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
BENCHMARK(BM_DiskPlainReadCached)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ReadAndCheckFullCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LoadFullCapture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LoadFullCaptureCached)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
