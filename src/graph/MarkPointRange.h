#pragma once
// The range Mark a Point offers and checks: X from the selected channel's X
// range (seconds in time mode, as far as samples were captured; the X
// quantity in Chn1-vs-Chn2; rows for own data), Y from the lowest and highest
// value of the trace on screen (own data: of the rows' values). A value is
// checked against the ends as the dialog shows them.
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

/// What the X value means.
enum class EMarkXKind {
    Time,       // typed in seconds; the range is held in ms
    Chn1VsChn2, // channel 2's quantity
    OwnData,    // the table's rows, 1 to n
};

struct CMarkPointRange {
    int nChannel = 0; // 1 to 4
    EMarkXKind eXKind = EMarkXKind::Time;
    double dXMin = 0.0, dXMax = 0.0; // ms in time mode, rows for own data
    double dYMin = 0.0, dYMax = 0.0;
    QString strYUnit;
    QString strXUnit; // Chn1-vs-Chn2 only
};

/// The range line: " Range: ..." when the dialog opens (bLeadingBlank), the
/// same without the blank after the axis is chosen. nAxis 0 = X, 1 = Y.
QString MarkPointRangeText(const CMarkPointRange& range, int nAxis, bool bLeadingBlank);

/// Whether a typed value lies in the range, both ends included and taken at
/// the decimals the range text shows them with (time mode: seconds against
/// the range in ms). So an end typed back as shown is inside.
bool MarkPointValueInRange(const CMarkPointRange& range, int nAxis, double dValue);

/// A value MarkPointValueInRange accepts, moved onto the exact range: an end
/// typed as shown (rounded) becomes the end itself, so the point is found.
double MarkPointValueOnRange(const CMarkPointRange& range, int nAxis, double dValue);

/// The lowest and highest y pixel of the first nCount of the points (nCount
/// bounded by the array); nothing when there is no point.
std::optional<std::pair<int, int>> PixelExtent(const int* pnY, std::size_t nSize, int nCount);

/// The Y range from a trace's pixel extent: the top pixel gives the highest
/// value. fnPixelToValue maps a y pixel to the channel's value.
std::pair<double, double> ValueRangeOfPixels(std::pair<int, int> extent,
                                             const std::function<double(int)>& fnPixelToValue);

/// What the view hands over to build the range.
struct CMarkPointInput {
    int nChannel = 0; // the selected channel, 0 to 3
    bool bXYMode = false;
    bool bOwnData = false;
    double dXMin = 0.0, dXMax = 0.0; // the channel's X range
    int nSampleCount = 0;
    /// Samples per second of the capture: the last captured sample's time
    /// bounds X in time mode.
    double dSampleRate = 0.0;
    QString strYUnit, strXUnit;
    /// The trace's y pixels: the channel's screen points, or the X-Y points.
    const int* pnTraceY = nullptr;
    std::size_t nTraceSize = 0;
    int nTraceCount = 0;
    std::function<double(int)> fnPixelToValue;
    /// The channel's Y axis range, for a trace not laid out on screen yet.
    double dAxisYMin = 0.0, dAxisYMax = 0.0;
    /// Own data: the lowest and highest of the rows' values.
    std::optional<std::pair<double, double>> oOwnDataY;
};

/// The range of the dialog; nothing when there is no trace to mark a point on
/// (no sample, or no X-Y point in Chn1-vs-Chn2 mode). Own data give X as the
/// rows 1 to n and Y as the rows' values; in time mode X ends at the last
/// captured sample.
std::optional<CMarkPointRange> MakeMarkPointRange(const CMarkPointInput& in);
