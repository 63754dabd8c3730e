#pragma once
// The area under a channel: the target channel choice, the two-point scale
// that the area channel's counts are converted back with, the sample range of
// the visible window or the box, and the computation that writes the hatched
// area channel into the sample store.
#include "acquisition/ChannelTypes.h"

#include <QString>

#include <array>

class CSampleStore;
struct CStoreMap;

/// The first inactive channel among the three after the selected one (cyclic),
/// or -1 when all three are active. Channels 0-based.
int IntegrationTarget(int nSelected, const std::array<int, CHANNEL_COUNT>& abOn);

/// The raw counts that stand for the range maximum (A) and minimum (B), and
/// the count of the value 0 (Z, kept between them).
struct CTwoPointScale {
    /// The scale can turn counts into values (A != B, max != min, slope != 0).
    bool bValid = false;
    int nA = 0;
    int nB = 0;
    int nZ = 0;
};

/// The two-point scale of a channel from its formula kind and range; kinds
/// without their own rule keep nCurrentA / nCurrentB. Counts saturate to the
/// 16-bit range.
CTwoPointScale TwoPointScale(int nFormulaKind, float fMin, float fMax, float fOffset, float fSlope,
                             float fDiscDiameter, int nCurrentA, int nCurrentB);

/// The samples [start, end) of the integration: the selected channel's X
/// window in ms (at fRate samples/s), or the part of it under the box when a
/// box selection exists. The box is cut to the plot and mapped onto the
/// whole window; only the result is cut to the captured samples.
struct CSampleRange {
    int nStart = 0;
    int nEnd = 0;
};
CSampleRange IntegrationSampleRange(float fRate, double dXMinMs, double dXMaxMs, bool bBoxSelect, int nBox0,
                                    int nBox1, int nPlotLeft, int nPlotRight, int nSampleCount);

struct CAreaResult {
    bool bOk = false;
    /// Why nothing was computed (empty when bOk).
    QString strMessage;
    double dArea = 0.0;
    /// "%s * s" of the source unit.
    QString strUnit;
    /// "Area: " + the area + " " + unit.
    QString strTitle;
};

/// The area channel's unit and title for an area (six decimals when |area| < 0.005).
QString AreaUnit(const QString& strSourceUnit);
QString AreaTitle(double dArea, const QString& strAreaUnit);

/// Integrates channel nSource over the samples [range) by the trapezoid rule on
/// its raw counts and writes the area channel nTarget: its counts inside the
/// range (every fourth the zero level: the hatching) and Z outside. Refuses a
/// degenerate scale or fewer than two samples, writing nothing.
CAreaResult ComputeAreaChannel(CSampleStore& store, const CStoreMap& map, int nSource, int nTarget,
                               int nSampleCount, float fRate, const CTwoPointScale& scale, float fMin,
                               float fMax, CSampleRange range, const QString& strSourceUnit);
