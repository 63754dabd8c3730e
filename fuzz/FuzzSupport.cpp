/*
 * Serves the fuzz targets with a static table of names and with helpers that set up process-wide
 * state on first use. The notifier and the scratch folder are function-local statics, so the first
 * call creates them and every later call returns the same ones, and the folder stays until the
 * process ends.
 */
#include "FuzzSupport.h"
#include "FuzzTargets.h"

#include "platform/testing/QuietNotifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <memory>

namespace {
// FuzzTargets hands out a view of this static array, so the span stays valid for the whole run.
constexpr std::array<CFuzzTarget, 5> TARGETS = {{
    {"frame", &FuzzFrame},
    {"capture_file", &FuzzCaptureFile},
    {"sensor_definitions", &FuzzSensorDefinitions},
    {"color_setting", &FuzzColorSetting},
    {"ble_reports", &FuzzBleReports},
}};
} // namespace

std::span<const CFuzzTarget> FuzzTargets() {
    return TARGETS;
}

namespace FuzzSupport {

void QuietNotifier() {
    static CQuietNotifier notifier(ENotifyAnswer::Ok);
    // The lambda runs only on the first call, so the notifier is installed once however often the
    // targets call this.
    static const bool bInstalled = [] {
        SetNotifier(&notifier);
        return true;
    }();
    (void)bInstalled;
}

const QString& ScratchDir() {
    // Memory-backed when the machine has such a folder: the file readers
    // are fuzzed millions of times.
    static const std::unique_ptr<QTemporaryDir> pDir = [] {
        const QString strBase = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                    ? QStringLiteral("/dev/shm")
                                    : QDir::tempPath();
        auto p = std::make_unique<QTemporaryDir>(strBase + QStringLiteral("/noverascope-fuzz-XXXXXX"));
        FUZZ_CHECK(p->isValid());
        return p;
    }();
    // Cached as a static so that the returned reference stays valid.
    static const QString strPath = pDir->path();
    return strPath;
}

void WriteFile(const QString& strPath, const std::uint8_t* pData, std::size_t nSize) {
    QFile file(strPath);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // An empty input leaves an empty file, because Truncate has already cleared it.
    if (nSize > 0)
        FUZZ_CHECK(file.write(reinterpret_cast<const char*>(pData), static_cast<qint64>(nSize)) ==
                   static_cast<qint64>(nSize));
    file.close();
}

QString SourceDataDir() {
    return QStringLiteral(NOVERASCOPE_SOURCE_DATADIR);
}

} // namespace FuzzSupport
