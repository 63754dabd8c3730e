#include "graph/MeterSetup.h"

QString MeterTitle(const QString& s) { return s; }
void SetupMeters(std::array<CMeter, CHANNEL_COUNT>&, const CCaptureState&, const std::array<CGraphAxis, CHANNEL_COUNT>&, int) {}
void InitMeters(std::array<CMeter, CHANNEL_COUNT>&, bool) {}
void SetMeterColors(std::array<CMeter, CHANNEL_COUNT>&, bool) {}
