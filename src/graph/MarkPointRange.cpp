#include "graph/MarkPointRange.h"

#include "resources/StringTable.h"

#include <algorithm>
#include <tuple>

namespace {
QString Format(const char* szFormat, bool bLeadingBlank) {
    return bLeadingBlank ? QString::fromLatin1(szFormat) : QString::fromLatin1(szFormat + 1);
}

bool SmallY(const CMarkPointRange& r) {
    return r.dYMin > -10.0 && r.dYMin < 10.0 && r.dYMax > -10.0 && r.dYMax < 10.0;
}

/// The decimals the range text shows an axis's ends with.
int ShownDecimals(const CMarkPointRange& r, int nAxis) {
    if (nAxis == 1) return SmallY(r) ? 4 : 3;
    switch (r.eXKind) {
    case EMarkXKind::Chn1VsChn2:
        return 1;
    case EMarkXKind::OwnData:
        return 0;
    case EMarkXKind::Time:
        break;
    }
    return 2;
}

/// A value as the range text shows it.
double AsShown(double d, int nDecimals) {
    return QString::asprintf("%.*f", nDecimals, d).toDouble();
}

/// The range's ends in the unit a value is typed in (seconds in time mode).
std::pair<double, double> TypedEnds(const CMarkPointRange& r, int nAxis) {
    if (nAxis == 1) return {r.dYMin, r.dYMax};
    if (r.eXKind == EMarkXKind::Time) return {r.dXMin / 1000.0, r.dXMax / 1000.0};
    return {r.dXMin, r.dXMax};
}
} // namespace

QString MarkPointRangeText(const CMarkPointRange& r, int nAxis, bool bLeadingBlank) {
    const QByteArray range = UiText::MarkRange.toLatin1(), to = UiText::MarkRangeTo.toLatin1();
    if (nAxis == 1) {
        const bool bSmall = SmallY(r);
        const QString strFormat =
            Format(bSmall ? " %s: %.4f  %s  %.4f  %s" : " %s: %.3f  %s  %.3f  %s", bLeadingBlank);
        return QString::asprintf(strFormat.toLatin1().constData(), range.constData(), r.dYMin, to.constData(),
                                 r.dYMax, r.strYUnit.toUtf8().constData());
    }
    switch (r.eXKind) {
    case EMarkXKind::Chn1VsChn2:
        return QString::asprintf(Format(" %s: %.1f  %s  %.1f  %s", bLeadingBlank).toLatin1().constData(),
                                 range.constData(), r.dXMin, to.constData(), r.dXMax,
                                 r.strXUnit.toUtf8().constData());
    case EMarkXKind::OwnData:
        // Own data are typed by row number.
        return QString::asprintf(Format(" %s: %.0f  %s  %.0f", bLeadingBlank).toLatin1().constData(),
                                 range.constData(), r.dXMin, to.constData(), r.dXMax);
    case EMarkXKind::Time:
        break;
    }
    return QString::asprintf(Format(" %s: %.2f  %s  %.2f  s", bLeadingBlank).toLatin1().constData(),
                             range.constData(), r.dXMin / 1000.0, to.constData(), r.dXMax / 1000.0);
}

bool MarkPointValueInRange(const CMarkPointRange& r, int nAxis, double dValue) {
    const int nDecimals = ShownDecimals(r, nAxis);
    const auto [dLow, dHigh] = TypedEnds(r, nAxis);
    // Inside the exact range, or up to an end as the text rounds it.
    return dValue >= std::min(dLow, AsShown(dLow, nDecimals)) &&
           dValue <= std::max(dHigh, AsShown(dHigh, nDecimals));
}

double MarkPointValueOnRange(const CMarkPointRange& r, int nAxis, double dValue) {
    const auto [dLow, dHigh] = TypedEnds(r, nAxis);
    return std::clamp(dValue, std::min(dLow, dHigh), std::max(dLow, dHigh));
}

std::optional<std::pair<int, int>> PixelExtent(const int* pnY, std::size_t nSize, int nCount) {
    const std::size_t n = std::min<std::size_t>(nSize, static_cast<std::size_t>(std::max(0, nCount)));
    if (!pnY || n == 0) return std::nullopt;
    const auto [lo, hi] = std::minmax_element(pnY, pnY + n);
    return std::pair{*lo, *hi};
}

std::pair<double, double> ValueRangeOfPixels(std::pair<int, int> extent,
                                             const std::function<double(int)>& fnPixelToValue) {
    const double a = fnPixelToValue(extent.first), b = fnPixelToValue(extent.second);
    return {std::min(a, b), std::max(a, b)};
}

std::optional<CMarkPointRange> MakeMarkPointRange(const CMarkPointInput& in) {
    const std::optional<std::pair<int, int>> extent = PixelExtent(in.pnTraceY, in.nTraceSize, in.nTraceCount);
    if (in.bXYMode ? !extent : in.nSampleCount < 1) return std::nullopt;
    CMarkPointRange r;
    r.nChannel = in.nChannel + 1;
    r.strYUnit = in.strYUnit;
    r.dXMin = in.dXMin;
    r.dXMax = in.dXMax;
    if (in.bXYMode) {
        r.eXKind = EMarkXKind::Chn1VsChn2;
        r.strXUnit = in.strXUnit;
    } else if (in.bOwnData) {
        // Sample 0 is the plot's zero; the table's rows are samples 1 to n.
        r.eXKind = EMarkXKind::OwnData;
        r.dXMin = 1.0;
        r.dXMax = std::max(1, in.nSampleCount - 1);
    } else if (in.dSampleRate > 0.0) {
        // No time past the last captured sample: its value would only repeat
        // the last one. A window wholly past the samples offers them all.
        const double dLast = 1000.0 * (in.nSampleCount - 1) / in.dSampleRate;
        r.dXMax = std::min(r.dXMax, dLast);
        if (r.dXMin > r.dXMax) {
            r.dXMin = 0.0;
            r.dXMax = dLast;
        }
    }
    if (in.bOwnData && !in.bXYMode && in.oOwnDataY) {
        // The rows' own values: the plot's pixels would widen them.
        std::tie(r.dYMin, r.dYMax) = *in.oOwnDataY;
    } else if (extent && in.fnPixelToValue) {
        std::tie(r.dYMin, r.dYMax) = ValueRangeOfPixels(*extent, in.fnPixelToValue);
    } else {
        r.dYMin = std::min(in.dAxisYMin, in.dAxisYMax);
        r.dYMax = std::max(in.dAxisYMin, in.dAxisYMax);
    }
    return r;
}
