#pragma once
// The graph's mouse and keyboard tools as state machines without a window:
// zoom in and out around a point, Move, the two-point measurement with its
// differences and rates, box selection, the X and Y value read-out,
// annotations, the caption band's buttons, enlarging a meter, the channel
// information on a title click, the Y-axis strip that selects a channel, and
// the keys that nudge a measurement point or page through the table.
//
// The view translates its Qt events into OnLButtonDown / OnMouseMove /
// OnLButtonUp / OnKeyDown calls, passes what it knows of the display in a
// CToolContext and an IPlotMapping, and carries out what the tools ask for
// through an IGraphToolSink. Every text is formatted in the C locale.
#include "graph/GraphToolState.h"

#include <QString>

#include <array>
#include <optional>

/// Pixel <-> value conversion of the graph's axes, as the last paint laid them out.
class IPlotMapping {
public:
    virtual ~IPlotMapping() = default;
    /// The first X axis (ms in time mode, channel 2's value in Ch1-vs-Ch2 mode).
    virtual double PixelToValueX(int x) const = 0;
    virtual int ValueToPixelX(double dValue) const = 0;
    /// The Y axis of a channel (0-3).
    virtual double PixelToValueY(int nChannel, int y) const = 0;
    virtual int ValueToPixelY(int nChannel, double dValue) const = 0;
    /// The plot rectangle (m_rcPlot).
    virtual CToolRect PlotRect() const = 0;
};

/// What the tools read of one channel.
struct CToolChannel {
    bool bActive = false;
    int nSensorCode = 0;
    QString strUnit;
    int nDecimals = 2;
    COLORREF clr = 0;
    /// Screen points of its series (m_anSeriesPoints).
    int nSeriesPoints = 0;
    /// First and last sample index of its visible window (m_anTracePixelMin / Max).
    int nTracePixelMin = 0;
    int nTracePixelMax = 0;
    /// Drawn per capture block (m_abTraceMode).
    bool bTraceMode = false;
    /// The rectangle of its title label (label 4 + channel).
    CToolRect rcTitle;
    /// Its meter's title (CMeter::GetTitle).
    QString strMeterTitle;
};

/// What the tools read of the view besides the axes.
struct CToolContext {
    bool bGraphMode = true;
    bool bMeterMode = false;
    bool bTableMode = false;
    bool bXYMode = false;
    /// Own data are plotted: X is the table's row, not a time.
    bool bOwnData = false;
    int nCurChannel = 0;
    int nChannelCombo = -1;
    std::array<CToolChannel, CHANNEL_COUNT> aChannel;
    /// The first X axis's visible range in ms.
    double dXSpan = 0.0;
    /// m_nTraceRatio of the screen-point builder.
    int nTraceRatio = 0;
    /// The vendor USB link found the interface of the second kind.
    bool bSecondUsbKind = false;
    /// m_nXPointCount: the graph's width in pixels.
    int nXPointCount = 0;
    /// Height of the caption band (m_nTableRowHeight).
    int nTableRowHeight = 40;
    /// Where meters 1 to 4 were last drawn (m_arcAreas).
    std::array<CToolRect, CHANNEL_COUNT> arcMeterAreas{};
    bool bDataAnalysis = false;
    bool bStatisticsShown = false;
    /// Rows the table may show: the planned count and the captured count.
    int nTotalSamples = 0;
    int nSampleCount = 0;
};

/// What the tools ask the view to do.
class IGraphToolSink {
public:
    virtual ~IGraphToolSink() = default;
    virtual void CaptureMouse(bool /*bCapture*/) {}
    /// Label 1, the measurement read-out.
    virtual void SetMeasureLabel(const QString& /*strText*/, COLORREF /*clr*/, bool /*bVisible*/) {}
    /// Label 8, the hover read-out and channel information.
    virtual void SetHoverLabel(const QString& /*strText*/, const CToolRect& /*rc*/, bool /*bVisible*/) {}
    /// Hides the channel title labels 4 to 7.
    virtual void HideChannelTitles() {}
    /// CHostView::UpdateChannelTitles.
    virtual void UpdateChannelTitles() {}
    /// Clears the statistics flag (m_abDifferentiation[3]).
    virtual void ClearStatisticsFlag() {}
    virtual void Invalidate(bool /*bErase*/) {}
    virtual void SetRedrawAll() {}
    /// Rebuilds the X range, the Y range of every active channel (the
    /// selected one last), the screen points, time arrays and series.
    virtual void ApplyZoom() {}
    /// CHostView::PanGraph with the new mouse position.
    virtual void PanGraph(int /*x*/, int /*y*/) {}
    /// Starts moving the main window with the pointer; returns true when the
    /// window system took the move over (no further moves are needed).
    virtual bool BeginWindowDrag(const CToolPoint& /*ptScreen*/) { return false; }
    /// Moves the main window by a distance (when the window system did not).
    virtual void MoveWindowBy(int /*dx*/, int /*dy*/) {}
    virtual void IconiseWindow() {}
    /// CHostView::OnAppExit.
    virtual void AppExit() {}
    /// The annotation dialog: a new annotation (bEdit false) or an existing
    /// one. Returns false on Cancel; *pbDelete set when it is to be removed.
    virtual bool RunAnnotationDialog(QString& /*strText*/, bool /*bEdit*/, bool* /*pbDelete*/) {
        return false;
    }
    virtual void ExitAnalysis() {}
    /// Reads the context again after a step that changed the view's channels
    /// (leaving an analysis gives them back their own set).
    virtual void ReadContext(CToolContext& /*ctx*/) {}
    /// Makes a channel the selected one (m_nCurChannel).
    virtual void SelectChannel(int /*nChannel*/) {}
    virtual void RunStatistics() {}
    /// A box selection has just been made (its statistics follow).
    virtual void BoxSelectionEnded() {}
    /// Rebuilds X range, Y range, screen points, time arrays and series.
    virtual void RebuildGraph() {}
    /// The Scroll Right command of the table.
    virtual void ScrollRight() {}
    /// Marks the meters' enlarged state as changed (repaint).
    virtual void MetersChanged() {}
};

/// Keys the tools react to (the view maps Qt keys onto them).
enum EToolKey : int {
    TOOLKEY_OTHER = 0,
    TOOLKEY_LEFT,
    TOOLKEY_UP,
    TOOLKEY_RIGHT,
    TOOLKEY_DOWN,
    TOOLKEY_PAGE_UP,
    TOOLKEY_PAGE_DOWN,
    TOOLKEY_HOME,
    TOOLKEY_END,
};

namespace GraphTools {

// --- Texts ----------------------------------------------------------------------------
/// printf-style formatting in the C locale, whatever the user's locale.
QString Format(const char* szFormat, double dValue, const QString& strUnit);

/// The measurement's x text in time mode for a value x (ms) and the X axis's
/// visible span (ms); empty when the span asks for more than five decimals.
QString TimeXText(double dX, double dSpan);
/// The x text of own data: the table's row, a plain number (two decimals
/// only for a point between two rows).
QString OwnDataRowText(double dRow);
/// The measurement's x text in Ch1-vs-Ch2 mode: channel 2's value by its decimals.
QString XYXText(double dX, int nDecimals, const QString& strUnit);
/// The basic and extended results of two points.
struct CMeasureResults {
    QString strBasic;
    /// Empty when the sensor has no extended result.
    QString strExtended;
};
CMeasureResults BuildMeasureResults(double dX1, double dY1, double dX2, double dY2, bool bXYMode,
                                    int nSensorCode, const QString& strYUnit, int nXDecimals,
                                    const QString& strXUnit, bool bFromFirstPoint);
/// Sensors whose extended result is a rate or a frequency (the arrow keys
/// leave a complete result of these alone).
bool IsRateOrFrequencySensor(int nSensorCode);

// --- Mark a Point ------------------------------------------------------------------------
/// The read-out of a point placed by value: "\nCH n\nx= " with the time
/// (channel 2's value in Ch1-vs-Ch2 mode, the row for own data) and
/// "            y= " with the value.
QString MarkPointText(const CToolContext& ctx, double dX, double dY);
/// Places a point by value as the measurement tool would: in state 2 or 3
/// the read-out goes first; in state 0 it becomes the first point, in state
/// 1 the second. Returns true when a second point was placed (the caller
/// then replays a press at the pixel point for the differences).
bool PlaceMarkPoint(CGraphToolState& st, const CToolContext& ctx, IGraphToolSink& sink, double dX, double dY,
                    CToolPoint ptPixel);

// --- Zoom -------------------------------------------------------------------------------
/// The highest zoom level: 12 on the second vendor-USB interface kind, else 9.
int MaxZoomLevel(bool bSecondUsbKind);
/// The next level of Zoom In; std::nullopt when the level is at its maximum
/// (the tool switches itself off).
std::optional<int> ZoomInLevel(int nLevel, bool bSecondUsbKind);
/// The next level of Zoom Out; std::nullopt at -1 (the tool switches off).
std::optional<int> ZoomOutLevel(int nLevel);
/// The capture file keeps the windows of levels 0 to 9 only.
constexpr int FILE_ZOOM_LEVELS = 10;
/// The level a capture file records: a level whose window the file cannot
/// hold is written as the deepest one it can, so loading never reads a
/// window that was not saved.
int ZoomLevelForFile(int nLevel);

// --- Hit tests --------------------------------------------------------------------------
/// The annotation within 4 pixels of a point in both directions (first match), or -1.
int HitAnnotation(const CGraphToolState& st, const IPlotMapping& map, int nChannel, CToolPoint pt);
/// 1 iconise button, 2 close button, 0 none: a button answers within its x
/// range and within 30 pixels above and below its mark (m_anHoverArea1/2).
int HitCaptionButton(const CGraphToolState& st, CToolPoint pt);
/// The meter (0-3) whose rectangle holds the point, or -1.
int HitMeter(const std::array<CToolRect, CHANNEL_COUNT>& arcAreas, CToolPoint pt);
/// The entry of m_anAreaSelected that marks meter k (0-3) selected.
int MeterSelectedEntry(int nMeter);
/// The next active channel after nCurrent (wrapping), or nCurrent when none.
int NextActiveChannel(const std::array<CToolChannel, CHANNEL_COUNT>& aChannel, int nCurrent);

// --- Annotations ------------------------------------------------------------------------
/// Adds an annotation; with ten already, the oldest is dropped.
void AddAnnotation(CGraphToolState& st, double dX, double dY, const QString& strText);
void DeleteAnnotation(CGraphToolState& st, int nIndex);

// --- The X and Y values read-out (tool 8) -------------------------------------------------
struct CHoverReadout {
    QString strText;
    CToolRect rc;
};
CHoverReadout BuildXYReadout(const CGraphToolState& st, const CToolContext& ctx, const IPlotMapping& map,
                             CToolPoint pt);

// --- Table paging ---------------------------------------------------------------------------
/// The highest first row the table may start from: the newest six captured rows.
int LastTableFirstRow(int nSampleCount, int nTotalSamples);
/// The first row after a paging key (the row is kept for other keys).
int PageTable(int nFirstRow, EToolKey eKey, int nSampleCount, int nTotalSamples);

// --- Events ----------------------------------------------------------------------------------
void OnLButtonDown(CGraphToolState& st, const CToolContext& ctx, const IPlotMapping& map,
                   IGraphToolSink& sink, CToolPoint pt, CToolPoint ptScreen);
void OnMouseMove(CGraphToolState& st, const CToolContext& ctx, const IPlotMapping& map, IGraphToolSink& sink,
                 bool bLeftHeld, CToolPoint pt, CToolPoint ptScreen);
void OnLButtonUp(CGraphToolState& st, const CToolContext& ctx, const IPlotMapping& map, IGraphToolSink& sink,
                 CToolPoint pt);
/// Returns the new first table row (m_nTableFirstRow) for the table keys.
int OnKeyDown(CGraphToolState& st, const CToolContext& ctx, const IPlotMapping& map, IGraphToolSink& sink,
              EToolKey eKey, int nTableFirstRow);

} // namespace GraphTools
