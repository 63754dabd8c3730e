#pragma once
// The fuzz targets: one entry point per reader of bytes from outside the
// program. Each takes one input and returns 0, as libFuzzer's
// LLVMFuzzerTestOneInput does; a broken promise of the reader aborts. The
// same functions serve the libFuzzer programs (scripts/fuzz) and the replay
// of the seed corpora in the test suite.
#include <cstddef>
#include <cstdint>
#include <span>

using FuzzEntryFn = int (*)(const std::uint8_t* pData, std::size_t nSize);

/// The frame parser with the channel decoder and the capture step behind it.
int FuzzFrame(const std::uint8_t* pData, std::size_t nSize);
/// The capture-file readers (.tka in all four magics and .vqd), in memory and from a file.
int FuzzCaptureFile(const std::uint8_t* pData, std::size_t nSize);
/// The sensor-definition readers (uvf, sensors, groups, AutoID, AUTOIDLOAD).
int FuzzSensorDefinitions(const std::uint8_t* pData, std::size_t nSize);
/// The colour-setting reader (colorsetting.txt).
int FuzzColorSetting(const std::uint8_t* pData, std::size_t nSize);
/// The Bluetooth LE units' notifications: samples, identification reports
/// and remote-logger replies.
int FuzzBleReports(const std::uint8_t* pData, std::size_t nSize);

struct CFuzzTarget {
    const char* pszName; ///< the corpus folder's and the fuzz program's name
    FuzzEntryFn fn;
};

/// Every target, by name.
std::span<const CFuzzTarget> FuzzTargets();
