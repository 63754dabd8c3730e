#pragma once
// The display state of the view: the screen points that the store-to-screen
// step builds from the sample store (two per pixel column and channel), the
// graph objects (labels, axes, series, meters), the painting layout that the
// mouse handlers read between paints, and the min/max envelopes that keep a
// rebuild's cost bounded by the column count. CHostView inherits it, so the
// members keep the names the rest of the program knows them by.
//
// Everything here is read and written on the GUI thread only: the reader
// thread stores blocks and publishes their count; the screen points are
// rebuilt from that on the GUI thread, so a paint never sees a half-built
// array.
#include "graph/DCEx.h"
#include "graph/GraphAxis.h"
#include "graph/GraphDataSeries.h"
#include "graph/GraphLabel.h"
#include "graph/Meter.h"
#include "graph/RangeEnvelope.h"
#include "platform/BasicTypes.h"

#include <array>
#include <vector>

/// Screen columns the point arrays hold (two points per column).
constexpr int MAX_SCREEN_COLUMNS = 10000;
constexpr int MAX_SCREEN_POINTS = 2 * MAX_SCREEN_COLUMNS + 2;
/// Zero points kept after the last one: the trace's end test looks a few
/// points ahead of the one it draws.
constexpr int SCREEN_POINT_PADDING = 16;
/// The number of median display values the original arrays held; the display
/// values now grow as far as the capture needs.
constexpr int MEDIAN_DISPLAY_RESERVE = 30000;
/// Battery level shown when no interface reports one.
constexpr int BATTERY_LEVEL_UNKNOWN = -1;

using CPointRow = std::array<int, MAX_SCREEN_POINTS + SCREEN_POINT_PADDING>;

class CGraphState {
public:
    /// Labels with their roles and drawing order, axes oriented, meters captioned.
    CGraphState();
    CGraphState(const CGraphState&) = delete;
    CGraphState& operator=(const CGraphState&) = delete;

    // --- Screen and display arrays -----------------------------------------
    /// y pixel of each screen point: column i owns points 2i (high) and 2i + 1 (low).
    std::array<CPointRow, CHANNEL_COUNT> m_aPlotPoints{};
    /// x of each screen point as an offset from the plot's left edge (j / 2).
    std::array<CPointRow, CHANNEL_COUNT> m_aPointIndex{};
    /// Per column: [2i] its X value (ms or sample number), [2i + 1] its mean value.
    std::array<std::array<float, 2 * MAX_SCREEN_COLUMNS>, CHANNEL_COUNT> m_afPointTime{};
    /// Display values of a median channel (converted), as many as the capture needs.
    std::array<std::vector<double>, CHANNEL_COUNT> m_adDisplay;
    /// Screen columns along the X axis (set by painting, bounded by the arrays).
    int m_nXPointCount = 0;
    std::array<int, CHANNEL_COUNT> m_anTracePixelMin{};
    std::array<int, CHANNEL_COUNT> m_anTracePixelMax{};
    std::array<int, CHANNEL_COUNT> m_anSeriesPoints{};
    /// Screen points built per channel (0 after clearing).
    std::array<int, CHANNEL_COUNT> m_anPointCount{};
    float m_fSamplesPerPoint = 1.0f;
    /// Lowest and highest value seen in the visible window.
    std::array<double, 2> m_adAutoscaleExtent{4095.0, 0.0};
    /// Twice the selected window's length over the block length.
    int m_nTraceRatio = 0;
    /// Median decimation step (slow rates) and the display values of the last build.
    int m_nMedianStep = 1;
    int m_nDownscaleCount = 0;

    // --- Chn1-vs-Chn2 (X-Y) arrays -------------------------------------------
    /// Per X-Y point: y pixel of channel 1's value and x pixel of channel 2's.
    std::vector<int> m_anXYPointY;
    std::vector<int> m_anXYPointX;
    int m_nXYPointCount = 0;
    /// The X-Y derivative's points (m_nDownscaleCount of them, set by the analysis).
    std::vector<int> m_anXYDerivY;
    std::vector<int> m_anXYDerivX;
    int m_nXYSampleCount = 0;
    int m_nXYPointStep = 1;

    // --- Zoom ------------------------------------------------------------------
    std::array<double, 20> m_adZoomXMin{};
    std::array<double, 20> m_adZoomXMax{};

    // --- Analysis state the display reads ---------------------------------------
    // (The derivative, regression and area flags are the analysis state's; the
    // display reads them through IGraphOwner.)
    /// The dew point is shown on channel 3 (weather unit).
    BYTE m_bDewPointShown = 0;

    // --- Graph objects ---------------------------------------------------------
    std::array<CGraphLabel, GRAPH_LABEL_COUNT> m_aLabel;
    /// Labels in drawing order (2, 1, 8, 4, 5, 6, 7, 0, 9, 10, 11, 12).
    std::vector<CGraphLabel*> m_labelList;
    std::array<CGraphAxis, CHANNEL_COUNT> m_axisY;
    std::vector<CGraphAxis> m_vecAxes;
    std::vector<CGraphDataSeries> m_vecSeries;
    std::array<CMeter, CHANNEL_COUNT> m_aMeter;

    // --- Painting layout (refreshed by every paint) -----------------------------
    CRect m_rcPlot;
    CRect m_rcLinkIndicator;
    int m_nScreenWidth = 1920;
    int m_nScreenHeight = 1080;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;
    std::array<int, 4> m_anFontHeight{36, 16, 28, 18};
    std::array<CRect, 5> m_arcAreas{};
    /// Last value per channel, slots in the order channel 3, 4, 2, 1.
    std::array<double, CHANNEL_COUNT> m_adLastValue{};
    /// Graph insets (left, top, right, bottom) while printing.
    std::array<int, 4> m_anTableOrigin{};
    /// y of the lower edge of the first X axis's labels at its last draw.
    int m_nTimeLabelBottom = 0;
    /// Where the last paint put the elapsed-time clock (empty before it showed).
    CRect m_rcElapsedClock;
    /// 0 empty .. 4 full; anything else is unknown.
    int m_nBatteryLevel = BATTERY_LEVEL_UNKNOWN;

    // --- Envelopes and incremental rebuild ----------------------------------------
    std::array<CRangeEnvelope, CHANNEL_COUNT> m_aEnvelope;
    /// Capture blocks the envelopes have taken in.
    int m_nEnvelopeBlocks = 0;
    /// What the last build computed, so a live rebuild computes only new columns.
    struct CColumnCache {
        bool bValid = false;
        int nColumns = 0;
        double dSpp = 0.0;
        long long nWindowStart = 0;
        long long nOrigin = 0; ///< samples written before capture-order sample 0
        int nCount = 0;
        int nDataColumns = 0;
        std::vector<double> adHigh;
        std::vector<double> adLow;
        std::vector<BYTE> abHas;
    };
    std::array<CColumnCache, CHANNEL_COUNT> m_aColumnCache;
};

/// Slot of a channel in m_adLastValue (channel 3, 4, 2, 1 order).
constexpr int LastValueSlot(int ch) {
    return ch == 2 ? 0 : ch == 3 ? 1 : ch == 1 ? 2 : 3;
}
