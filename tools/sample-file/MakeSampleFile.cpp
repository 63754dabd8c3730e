// Writes the sample capture file shipped in the install folder's Data folder:
// a cup of hot water cooling in the room, taken by the temperature sensor of
// the shipped sensor set at one sample per second for ten minutes. The file
// is written by the program's own capture-file writer.
//
//   noverascope-make-sample <install folder with uvf54> <output file>
#include "acquisition/CaptureState.h"
#include "files/CaptureFile.h"
#include "platform/Paths.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorChannelState.h"
#include "sensors/SensorChannels.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorConversion.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <cstdio>

namespace {
constexpr int TEMPERATURE_CODE = 3; // "Temperature (-20 to 110°C)"
constexpr int CHANNEL = 0;
constexpr int SECONDS = 600;
constexpr double ROOM = 24.0;
constexpr double START = 82.0;
constexpr double TIME_CONSTANT = 420.0; // s

// The count whose value lies nearest to the temperature.
std::uint16_t CountFor(CCaptureState& state, CSensorChannelState& sensors, double dValue) {
    int nBest = 0;
    double dBest = 1e300;
    for (int n = 0; n < 4096; ++n) {
        const double d = std::fabs(ConvertVoltsToValue(state, sensors, CHANNEL, n * 5.0 / 4096.0) - dValue);
        if (d < dBest) {
            dBest = d;
            nBest = n;
        }
    }
    return static_cast<std::uint16_t>(nBest);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <install folder> <output file>\n", argv[0]);
        return 2;
    }
    SetInstallDir(QString::fromLocal8Bit(argv[1]));
    CSensorCatalogue catalogue;
    catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
    CCaptureState state(16);
    CSensorChannelState sensors;
    state.m_abChannelOn[CHANNEL] = 1;
    if (!SetChannelSensorByCode(catalogue, state, sensors, CHANNEL, TEMPERATURE_CODE) ||
        !LoadChannelCalibration(catalogue, sensors, CHANNEL, TEMPERATURE_CODE)) {
        std::fprintf(stderr, "the sensor set has no temperature sensor %d\n", TEMPERATURE_CODE);
        return 1;
    }

    CCaptureFileData d;
    d.nChannelCombo = 0;
    d.abChannelOn[CHANNEL] = 1;
    d.anSensorCode[CHANNEL] = TEMPERATURE_CODE;
    d.nRateCode = 1;
    d.nDuration = SECONDS;
    d.nSampleCount = SECONDS;
    // A small, repeatable wobble of the reading on top of Newton's cooling.
    auto& samples = d.anSamples[CHANNEL];
    for (int i = 0; i < SECONDS; ++i) {
        const double t = ROOM + (START - ROOM) * std::exp(-i / TIME_CONSTANT) + 0.05 * std::sin(i * 0.7);
        samples.push_back(CountFor(state, sensors, t));
    }
    d.strVersion = QStringLiteral("0709001");
    d.astrPrintInfo = std::array<QString, 4>{QStringLiteral("Physics"), QString(),
                                             QStringLiteral("Hot water in a cup cooling in the room."),
                                             QStringLiteral("Cooling curve")};
    d.nCurChannel = CHANNEL;
    CCaptureFileData::CRanges x;
    x.adMin.fill(0.0);
    x.adMax.fill(SECONDS * 1000.0);
    d.xScale = x;
    CCaptureFileData::CRanges y;
    y.adMin.fill(0.0);
    y.adMax.fill(5.0);
    y.adMin[CHANNEL] = 20.0;
    y.adMax[CHANNEL] = 90.0;
    d.yScale = y;
    d.nGraphMeter = 1;
    d.nDeviceType = 2;

    const QString strOut = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(QFileInfo(strOut).absolutePath());
    QString strError;
    if (!WriteCaptureFileData(strOut, d, nullptr, strError)) {
        std::fprintf(stderr, "%s\n", qPrintable(strError));
        return 1;
    }
    return 0;
}
