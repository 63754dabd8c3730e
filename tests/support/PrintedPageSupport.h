#pragma once
// A printed page read as a person reads it: the PDF turned into pixels
// (pdftoppm, without smoothing, so every colour stays exact) and its words
// with their places (pdftotext). A trace's value is read from the rows of its
// pixels against the printed Y axis: the rows of its grid lines, each named
// by the tick label printed just above it.
#include "CaptureFileSupport.h"
#include "platform/BasicTypes.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace PrintedPage {

/// The resolution the pages are read at.
constexpr int DPI = 300;

/// Runs a poppler tool; false when it is missing or fails.
inline bool RunPoppler(const QString& strTool, const QStringList& astrArgs, QByteArray* pOut = nullptr) {
    const QString strProgram = QStandardPaths::findExecutable(strTool);
    if (strProgram.isEmpty()) return false;
    QProcess process;
    process.start(strProgram, astrArgs);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    if (pOut) *pOut = process.readAllStandardOutput();
    return true;
}

/// The first page of a PDF as an image at DPI, or a null image.
inline QImage Raster(const QString& strPdf) {
    const QString strBase = strPdf + QStringLiteral(".page");
    if (!RunPoppler(QStringLiteral("pdftoppm"),
                    {QStringLiteral("-r"), QString::number(DPI), QStringLiteral("-aa"), QStringLiteral("no"),
                     QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-f"), QStringLiteral("1"),
                     QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
                     QStringLiteral("-singlefile"), strPdf, strBase}))
        return {};
    QImage image(strBase + QStringLiteral(".png"));
    return image.convertToFormat(QImage::Format_RGB32);
}

struct CWord {
    QString strText;
    double dLeft = 0, dTop = 0, dRight = 0, dBottom = 0; // pixels at DPI
};

/// The words of the first page with their boxes, in pixels at DPI.
inline std::vector<CWord> Words(const QString& strPdf) {
    QByteArray out;
    std::vector<CWord> aWords;
    if (!RunPoppler(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                     QStringLiteral("1"), strPdf, QStringLiteral("-")},
                    &out))
        return aWords;
    static const QRegularExpression re(
        QStringLiteral("<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    const double k = DPI / 72.0;
    auto it = re.globalMatch(QString::fromUtf8(out));
    while (it.hasNext()) {
        const auto m = it.next();
        aWords.push_back({m.captured(5), m.captured(1).toDouble() * k, m.captured(2).toDouble() * k,
                          m.captured(3).toDouble() * k, m.captured(4).toDouble() * k});
    }
    return aWords;
}

/// The pixel has the colour (to the rounding of the PDF's colour values).
inline bool Is(QRgb p, COLORREF cr) {
    return std::abs(qRed(p) - static_cast<int>(cr & 0xFF)) <= 2 &&
           std::abs(qGreen(p) - static_cast<int>((cr >> 8) & 0xFF)) <= 2 &&
           std::abs(qBlue(p) - static_cast<int>((cr >> 16) & 0xFF)) <= 2;
}

/// The printed Y axis: value = dOffset + dSlope x row.
struct CAxisReading {
    int nGridLines = 0;
    int nPlotLeft = 0, nPlotRight = 0; // the columns the grid lines span
    int nTopGridRow = 0;
    double dOffset = 0, dSlope = 0;
    QString strWhy; // why nothing could be read
    double Value(double dRow) const { return dOffset + dSlope * dRow; }
};

/// Reads the Y axis: the rows that a grid line (colour crGrid) crosses for
/// more than half the plot, each paired with the number printed with two or
/// three decimals whose box ends just above it, left of the plot.
inline CAxisReading ReadYAxis(const QImage& page, const std::vector<CWord>& aWords, COLORREF crGrid) {
    CAxisReading axis;
    // Rows with grid colour across most of the page's widest such row (the
    // traces cross them); their first and last such pixels give the plot's columns.
    struct CRow {
        int y, nCount, x0, x1;
    };
    std::vector<CRow> aRows;
    int nWidest = 0;
    for (int y = 0; y < page.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        CRow row{y, 0, -1, -1};
        for (int x = 0; x < page.width(); ++x) {
            if (!Is(p[x], crGrid)) continue;
            ++row.nCount;
            if (row.x0 < 0) row.x0 = x;
            row.x1 = x;
        }
        if (row.nCount > 0) aRows.push_back(row);
        nWidest = std::max(nWidest, row.nCount);
    }
    // Grid lines: neighbouring rows of them, taken at their middle.
    std::vector<double> adRows;
    int nFrom = -1, nLast = -2;
    auto close = [&] {
        if (nFrom >= 0) adRows.push_back((nFrom + nLast) / 2.0);
    };
    axis.nPlotLeft = page.width();
    axis.nPlotRight = 0;
    for (const CRow& row : aRows) {
        if (row.nCount < nWidest * 3 / 4) continue;
        axis.nPlotLeft = std::min(axis.nPlotLeft, row.x0);
        axis.nPlotRight = std::max(axis.nPlotRight, row.x1);
        if (row.y != nLast + 1) {
            close();
            nFrom = row.y;
        }
        nLast = row.y;
    }
    close();
    if (adRows.size() < 3) {
        axis.strWhy = QStringLiteral("%1 grid lines").arg(adRows.size());
        return axis;
    }
    axis.nTopGridRow = static_cast<int>(adRows.front());
    // The tick labels: numbers with two or three decimals left of the plot.
    static const QRegularExpression reNumber(QStringLiteral("^[-\u2212]?\\d+\\.\\d{2,3}$"));
    std::vector<double> adX, adY;
    for (double dRow : adRows) {
        std::optional<double> value;
        double dBest = 1e9;
        for (const CWord& w : aWords) {
            if (!reNumber.match(w.strText).hasMatch() || (w.dLeft + w.dRight) / 2 > axis.nPlotLeft) continue;
            const double d = std::fabs(w.dBottom - dRow);
            if (d < dBest && d < (w.dBottom - w.dTop)) {
                dBest = d;
                QString str = w.strText;
                str.replace(QChar(0x2212), QLatin1Char('-'));
                value = str.toDouble();
            }
        }
        if (!value) continue;
        adX.push_back(dRow);
        adY.push_back(*value);
    }
    axis.nGridLines = static_cast<int>(adX.size());
    if (adX.size() < 3) {
        axis.strWhy = QStringLiteral("%1 grid lines with a label").arg(adX.size());
        return axis;
    }
    // Least squares through (row, value).
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    const double n = static_cast<double>(adX.size());
    for (std::size_t i = 0; i < adX.size(); ++i) {
        sx += adX[i];
        sy += adY[i];
        sxx += adX[i] * adX[i];
        sxy += adX[i] * adY[i];
    }
    axis.dSlope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    axis.dOffset = (sy - axis.dSlope * sx) / n;
    return axis;
}

/// Where a trace of one colour begins and ends inside the plot, below its
/// top grid line (the channel titles stand above it): the middle row of its
/// pixels in its first and last few columns, read as values on the axis.
struct CTraceEnds {
    bool bFound = false;
    int nFirstColumn = 0, nLastColumn = 0;
    double dFirst = 0, dLast = 0;
};

inline CTraceEnds ReadTraceEnds(const QImage& page, const CAxisReading& axis, COLORREF cr, int nBottomRow,
                                int nColumns = 3) {
    CTraceEnds ends;
    const int nTop = axis.nTopGridRow + 3;
    int xMin = page.width(), xMax = -1;
    for (int y = nTop; y <= nBottomRow && y < page.height(); ++y)
        for (int x = axis.nPlotLeft; x <= axis.nPlotRight; ++x)
            if (Is(page.pixel(x, y), cr)) {
                xMin = std::min(xMin, x);
                xMax = std::max(xMax, x);
            }
    if (xMax < 0) return ends;
    auto middleRow = [&](int x0, int x1) {
        double dSum = 0;
        int n = 0;
        for (int x = x0; x <= x1; ++x)
            for (int y = nTop; y <= nBottomRow && y < page.height(); ++y)
                if (Is(page.pixel(x, y), cr)) {
                    dSum += y;
                    ++n;
                }
        return n ? dSum / n : 0.0;
    };
    ends.bFound = true;
    ends.nFirstColumn = xMin;
    ends.nLastColumn = xMax;
    ends.dFirst = axis.Value(middleRow(xMin, xMin + nColumns - 1));
    ends.dLast = axis.Value(middleRow(xMax - nColumns + 1, xMax));
    return ends;
}

/// The colour page of TwoVoltageRamps(), read against its printed Y axis:
/// each channel's trace begins and ends at the values of its first and
/// last samples, within a tenth of a volt (less than 3 pixels at DPI).
inline void ExpectTheRampsOnTheirPrintedAxis(const QString& strPdf) {
    const QImage page = Raster(strPdf);
    ASSERT_FALSE(page.isNull()) << "pdftoppm could not read " << strPdf.toStdString()
                                << " (poppler-utils, scripts/deps.sh)";
    const std::vector<CWord> aWords = Words(strPdf);
    ASSERT_FALSE(aWords.empty()) << "pdftotext could not read " << strPdf.toStdString();
    constexpr COLORREF PRINTED_GRID = 0xFFFF00; // the page's grid colour in colour
    const CAxisReading axis = ReadYAxis(page, aWords, PRINTED_GRID);
    ASSERT_GE(axis.nGridLines, 6) << axis.strWhy.toStdString();
    // The axis reads the sensor's range, -10 V to 10 V, from its labels.
    const double dBottomRow = (-10.0 - axis.dOffset) / axis.dSlope;
    const double dTopRow = (10.0 - axis.dOffset) / axis.dSlope;
    ASSERT_GT(dBottomRow, dTopRow);
    const int nBottom = static_cast<int>(dBottomRow) + DPI / 50;
    SCOPED_TRACE(::testing::Message() << "the printed axis: " << axis.nGridLines << " labelled grid lines, value = "
                                      << axis.dOffset << " + " << axis.dSlope << " x row; -10 V at row "
                                      << dBottomRow << ", 10 V at row " << dTopRow << "; plot columns "
                                      << axis.nPlotLeft << " to " << axis.nPlotRight);
    constexpr double TOLERANCE = 0.1; // V
    const CCaptureFileData d = TwoVoltageRamps();
    const int nLast = d.nSampleCount - 1;
    const struct {
        int ch;
        COLORREF cr; // the default colours of channels 1 and 2
    } kCases[] = {{0, 0x00B400}, {1, 0x0000B4}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "channel " << c.ch + 1);
        const CTraceEnds ends = ReadTraceEnds(page, axis, c.cr, nBottom);
        ASSERT_TRUE(ends.bFound) << "no trace of the channel's colour in the plot";
        const double dFirst = Voltage10V(d.anSamples[c.ch][0]);
        const double dLast = Voltage10V(d.anSamples[c.ch][static_cast<std::size_t>(nLast)]);
        EXPECT_NEAR(ends.dFirst, dFirst, TOLERANCE) << "first column " << ends.nFirstColumn;
        EXPECT_NEAR(ends.dLast, dLast, TOLERANCE) << "last column " << ends.nLastColumn;
    }
}

} // namespace PrintedPage
