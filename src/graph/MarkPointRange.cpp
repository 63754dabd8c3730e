#include "graph/MarkPointRange.h"

#include <algorithm>
#include <tuple>

namespace {
QString Format(const char* szFormat, bool bLeadingBlank) {
    return bLeadingBlank ? QString::fromLatin1(szFormat) : QString::fromLatin1(szFormat + 1);
}
} // namespace

QString MarkPointRangeText(const CMarkPointRange& r, int nAxis, bool bLeadingBlank) {
    const QByteArray range = QByteArrayLiteral("Range"), to = QByteArrayLiteral("to");
    if (nAxis == 1) {
        const bool bSmall = r.dYMin > -10.0 && r.dYMin < 10.0 && r.dYMax > -10.0 && r.dYMax < 10.0;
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
    if (nAxis == 1) return dValue >= r.dYMin && dValue <= r.dYMax;
    const double d = r.eXKind == EMarkXKind::Time ? dValue * 1000.0 : dValue;
    return d >= r.dXMin && d <= r.dXMax;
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
    }
    if (extent && in.fnPixelToValue) {
        std::tie(r.dYMin, r.dYMax) = ValueRangeOfPixels(*extent, in.fnPixelToValue);
    } else {
        r.dYMin = std::min(in.dAxisYMin, in.dAxisYMax);
        r.dYMax = std::max(in.dAxisYMin, in.dAxisYMax);
    }
    return r;
}
