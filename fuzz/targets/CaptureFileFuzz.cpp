// Capture files: the .tka reader (all four magics, both sample layouts) and
// the .vqd reader, each on the bytes in memory and on the same bytes in a
// file, where the sample blocks stay in the file. The first input byte
// chooses the reader and the store's size; the rest is the file. An accepted
// file has every sample of every block read back, and both ways of reading
// must agree on what the file holds.
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "files/CaptureFile.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <vector>

namespace {
constexpr int CAPACITIES[] = {16, 1000, 100000, CaptureFile::MAX_SAMPLES};
} // namespace

int FuzzCaptureFile(const std::uint8_t* pData, std::size_t nSize) {
    FuzzSupport::QuietNotifier();
    if (nSize < 1) return 0;
    const bool bVqd = (pData[0] & 1) != 0;
    const int nCapacity = CAPACITIES[(pData[0] >> 1) & 3];
    const QByteArray bytes(reinterpret_cast<const char*>(pData + 1), static_cast<qsizetype>(nSize - 1));
    const QString strPath =
        FuzzSupport::ScratchDir() + (bVqd ? QStringLiteral("/f.vqd") : QStringLiteral("/f.tka"));

    // In memory.
    CCaptureFileData mem;
    QString strMemError;
    const bool bMem = ParseCaptureFile(bytes, bVqd, nCapacity, strPath, mem, strMemError);
    FUZZ_CHECK(bMem == strMemError.isEmpty());

    // From the file.
    FuzzSupport::WriteFile(strPath, pData + 1, nSize - 1);
    CCaptureFileData file;
    QString strFileError;
    const bool bFile = ReadCaptureFileData(strPath, bVqd, nCapacity, file, strFileError);
    FUZZ_CHECK(bFile == strFileError.isEmpty());
    FUZZ_CHECK(bMem == bFile);
    if (!bMem) return 0;

    FUZZ_CHECK(mem.nSampleCount >= 0 && mem.nSampleCount <= nCapacity);
    FUZZ_CHECK(file.nSampleCount == mem.nSampleCount);
    FUZZ_CHECK(file.nFileLayout == mem.nFileLayout && file.bWideText == mem.bWideText);
    FUZZ_CHECK(file.abChannelOn == mem.abChannelOn && file.anSensorCode == mem.anSensorCode);
    FUZZ_CHECK(file.nUnknownTags == mem.nUnknownTags && file.bCutShort == mem.bCutShort);

    // Every sample of every block, both ways.
    std::vector<std::uint16_t> chunk;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        FUZZ_CHECK(mem.HasSamples(ch) == file.HasSamples(ch));
        if (!mem.HasSamples(ch)) continue;
        constexpr int CHUNK = 4096;
        for (int nFirst = 0; nFirst < mem.nSampleCount; nFirst += CHUNK) {
            const int n = std::min(CHUNK, mem.nSampleCount - nFirst);
            chunk.assign(static_cast<std::size_t>(n), 0xFFFF);
            FUZZ_CHECK(file.ReadSamplesFromFile(ch, nFirst, n, chunk.data()));
            for (int i = 0; i < n; ++i)
                FUZZ_CHECK(chunk[static_cast<std::size_t>(i)] == mem.SampleAt(ch, nFirst + i));
        }
    }
    // The sections' arrays hold what their counts promise.
    if (mem.ownData)
        for (const auto& v : mem.ownData->adValues)
            FUZZ_CHECK(static_cast<int>(v.size()) == mem.nSampleCount);
    if (mem.photogate) FUZZ_CHECK(mem.photogate->aEvents.size() <= 2);
    return 0;
}
