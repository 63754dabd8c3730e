/*
 * Handles mouse and key events for the graph, meter and table views by changing CGraphToolState
 * according to the selected tool. It reaches the view only through IGraphToolSink and converts
 * pixels through IPlotMapping. OnLButtonDown stores the press point in m_anPanDrag[2..3], and
 * OnMouseMove, OnLButtonUp and OnKeyDown all read it later. Measurement is a small state machine
 * in m_nCursorMode. At 0 it waits for the first point and at 1 for the second. At 2 an extended
 * result is still to show, and at 3 the result is shown; the next press clears it.
 */
#include "graph/MouseTools.h"

#include "resources/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace GraphTools {

namespace {

/// Distance in pixels within which a point hits an annotation.
constexpr int ANNOTATION_HIT_PIXELS = 4;
/// Distance in pixels a drag must cover before it counts as a box.
constexpr int BOX_MIN_PIXELS = 3;
/// How far above and below its mark a caption button answers.
constexpr int CAPTION_BUTTON_REACH = 30;
/// Size of the X and Y values read-out.
constexpr int HOVER_WIDTH = 190;
constexpr int HOVER_LINE_HEIGHT = 22;
/// Shown for a rate or frequency of two points at the same time.
const QString NO_VALUE = QStringLiteral("\u2014");

// All four edges count as inside.
bool InRect(const CToolRect& rc, CToolPoint pt) {
    return pt.x >= rc.left && pt.x <= rc.right && pt.y >= rc.top && pt.y <= rc.bottom;
}

QString ChannelName(int nChannel) {
    return UiText::ChannelCaption.arg(nChannel + 1);
}

// Refuses zoom when no channel is chosen in the combo. It also refuses when any active channel
// among the first nChannels has three points or fewer, a trace spanning under 10 pixels, or trace
// mode with a ratio of 5 or less. Inactive channels are skipped, so with none active it allows
// zoom.
bool ZoomInAllowed(const CToolContext& ctx, int nChannels) {
    if (ctx.nChannelCombo < 0) return false;
    for (int ch = 0; ch < nChannels; ++ch) {
        const CToolChannel& c = ctx.aChannel[ch];
        if (!c.bActive) continue;
        if (c.nSeriesPoints <= 3) return false;
        if (c.nTracePixelMax - c.nTracePixelMin < 10) return false;
        if (c.bTraceMode && ctx.nTraceRatio <= 5) return false;
    }
    return true;
}

/// The read-out's x text of the current mode.
QString MeasureXText(const CToolContext& ctx, double dX) {
    if (ctx.bXYMode) {
        const CToolChannel& ch2 = ctx.aChannel[1];
        return XYXText(dX, ch2.nDecimals, ch2.strUnit);
    }
    if (ctx.bOwnData) return OwnDataRowText(dX);
    return TimeXText(dX, ctx.dXSpan);
}

QString MeasureYText(const CToolContext& ctx, double dY) {
    return Format("%.2f %s\n", dY, ctx.aChannel[ctx.nCurChannel].strUnit);
}

// The cursor values hold the first point as [2] X and [0] Y, and the second point as [3] X and [1]
// Y. They are passed in that order. The basic text is replaced on every build.
void BuildAndStoreResults(CGraphToolState& st, const CToolContext& ctx, bool bFromFirstPoint) {
    const CToolChannel& cur = ctx.aChannel[ctx.nCurChannel];
    const CMeasureResults r =
        BuildMeasureResults(st.m_adCursorValue[2], st.m_adCursorValue[0], st.m_adCursorValue[3],
                            st.m_adCursorValue[1], ctx.bXYMode, cur.nSensorCode, cur.strUnit,
                            ctx.aChannel[1].nDecimals, ctx.aChannel[1].strUnit, bFromFirstPoint);
    st.m_strMeasureBasic = r.strBasic;
    // The photogate's mean time is built with the second point only; later
    // builds keep it.
    if (!r.strExtended.isEmpty() || bFromFirstPoint) st.m_strMeasureExtended = r.strExtended;
}

// Each press moves the cursor mode one step. At 0 it stores the first point. At 1 it stores the
// second point and builds the results, going to 2 only if extended text exists. At 2 it rebuilds
// and shows the extended text. Any other mode hides the label and goes back to 0.
void MeasurePress(CGraphToolState& st, const CToolContext& ctx, const IPlotMapping& map, IGraphToolSink& sink,
                  CToolPoint pt) {
    sink.ClearStatisticsFlag();
    st.m_bHideMeasureMarks = 0;
    const double x = map.PixelToValueX(pt.x);
    const double y = map.PixelToValueY(ctx.nCurChannel, pt.y);
    const COLORREF clr = ctx.aChannel[ctx.nCurChannel].clr;
    switch (st.m_nCursorMode) {
    case 0: {
        st.m_adCursorValue[2] = x;
        st.m_adCursorValue[0] = y;
        st.m_rcCursor[2] = pt.x;
        st.m_rcCursor[0] = pt.y;
        const QString strText = QStringLiteral("\n") + ChannelName(ctx.nCurChannel) +
                                UiText::ReadoutX + MeasureXText(ctx, x) +
                                UiText::ReadoutY + MeasureYText(ctx, y);
        sink.HideChannelTitles();
        sink.SetMeasureLabel(strText, clr, true);
        st.m_nCursorMode = 1;
        break;
    }
    case 1: {
        st.m_adCursorValue[3] = x;
        st.m_adCursorValue[1] = y;
        st.m_rcCursor[3] = pt.x;
        st.m_rcCursor[1] = pt.y;
        const QString strPoint = UiText::ReadoutX + MeasureXText(ctx, x) +
                                 UiText::ReadoutY + MeasureYText(ctx, y);
        BuildAndStoreResults(st, ctx, true);
        sink.SetMeasureLabel(st.m_strMeasureBasic + strPoint, clr, true);
        // A heart-rate sensor gives extended text, so the mode goes to 2 and the next press shows
        // the BPM. A sensor with no extended text goes straight to 3.
        st.m_nCursorMode = st.m_strMeasureExtended.isEmpty() ? 3 : 2;
        break;
    }
    case 2:
        BuildAndStoreResults(st, ctx, false);
        sink.SetMeasureLabel(st.m_strMeasureExtended, clr, true);
        st.m_nCursorMode = 3;
        break;
    // This branch takes mode 3 and any out-of-range mode alike, so a stray value resets to 0.
    default:
        sink.SetMeasureLabel(QString(), clr, false);
        sink.UpdateChannelTitles();
        st.m_nCursorMode = 0;
        break;
    }
    sink.Invalidate(true);
}

void ShowXYReadout(const CGraphToolState& st, const CToolContext& ctx, const IPlotMapping& map,
                   IGraphToolSink& sink, CToolPoint pt) {
    const CHoverReadout r = BuildXYReadout(st, ctx, map, pt);
    sink.SetHoverLabel(r.strText, r.rc, true);
    sink.Invalidate(false);
}

// Only active channels are flagged; the others keep their previous flag.
void MarkActiveZoomState(CGraphToolState& st, const CToolContext& ctx) {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (ctx.aChannel[ch].bActive) st.m_abZoomState[ch] = 1;
}

} // namespace

// szFormat must hold one floating conversion followed by one %s. The unit is passed as UTF-8,
// which is how asprintf reads %s.
QString Format(const char* szFormat, double dValue, const QString& strUnit) {
    // QString::asprintf formats numbers in the C locale whatever the user's.
    return QString::asprintf(szFormat, dValue, strUnit.toUtf8().constData());
}

// For a span of 2000, 2000/200000 = 0.01 needs two steps of ten, so n = 2. An X of 500 then drops
// n to -1, so d = 2 and the result is "500.00 ms". A span of zero or less never reaches 1, stops
// at the cap of 20 and gives an empty string. X values of 1000 or more are shown in seconds.
QString TimeXText(double dX, double dSpan) {
    // How many decimals the span needs: the times span / 200000 must be
    // multiplied by ten to reach 1.
    int n = 0;
    double dScaled = dSpan / 200000.0;
    while (dScaled < 1.0 && n < 20) {
        dScaled *= 10.0;
        ++n;
    }
    if (dX < 1000.0) n -= 3;
    const int d = std::max(n, 2);
    static const char* const kFormats[] = {"%.2f %s", "%.3f %s", "%.4f %s", "%.5f %s"};
    // d is at least 2, so this guard keeps the index within the four formats.
    if (d > 5) return QString();
    if (dX >= 1000.0) return Format(kFormats[d - 2], dX / 1000.0, QStringLiteral("s"));
    return Format(kFormats[d - 2], dX, QStringLiteral("ms"));
}

QString OwnDataRowText(double dRow) {
    const bool bWholeRow = std::fabs(dRow - std::round(dRow)) < 1e-6;
    return QString::asprintf(bWholeRow ? "%.0f" : "%.2f", bWholeRow ? std::round(dRow) : dRow);
}

// Decimals outside 0..4 are clamped, so 7 gives "%.4f".
QString XYXText(double dX, int nDecimals, const QString& strUnit) {
    static const char* const kFormats[] = {"%.0f %s", "%.1f %s", "%.2f %s", "%.3f %s", "%.4f %s"};
    return Format(kFormats[std::clamp(nDecimals, 0, 4)], dX, strUnit);
}

// OnKeyDown uses this list to ignore arrow keys once a rate or frequency result is shown at cursor
// mode 3.
bool IsRateOrFrequencySensor(int nSensorCode) {
    switch (nSensorCode) {
    case 51:
    case 52:
    case 53:
    case 61:
    case 62:
    case 66:
    case 67:
    case 70:
    case 89:
    case 90:
    case 91:
    case 92:
    case 97:
    case 98:
    case 572:
    case 593:
    case 597:
    case 640:
    case 644:
        return true;
    default:
        return false;
    }
}

// dt is the absolute X difference in milliseconds, held as a float. A dt of 250 gives "250 ms",
// 1500 gives "1.50 s" and 250000 gives "250 s". An amplitude above 10 gets two decimals and one up
// to 10 gets three. XY mode returns only the basic text.
CMeasureResults BuildMeasureResults(double dX1, double dY1, double dX2, double dY2, bool bXYMode,
                                    int nSensorCode, const QString& strYUnit, int nXDecimals,
                                    const QString& strXUnit, bool bFromFirstPoint) {
    const float dt = static_cast<float>(std::fabs(dX1 - dX2));
    QString strTime;
    if (bXYMode) {
        static const char* const kFormats[] = {": %.0f %s\n", ": %.1f %s\n", ": %.2f %s\n", ": %.3f %s\n",
                                               ": %.4f %s\n"};
        strTime = Format(kFormats[std::clamp(nXDecimals, 0, 4)], dt, strXUnit);
    } else if (dt < 100.0f) {
        strTime = Format(": %.2f %s\n", dt, QStringLiteral("ms"));
    } else if (dt < 1000.0f) {
        strTime = Format(": %.0f %s\n", dt, QStringLiteral("ms"));
    } else if (dt < 100000.0f) {
        strTime = Format(": %.2f %s\n", dt / 1000.0, QStringLiteral("s"));
    } else {
        strTime = Format(": %.0f %s\n", dt / 1000.0, QStringLiteral("s"));
    }
    const double dAmpl = std::fabs(dY1 - dY2);
    const QString strAmpl = Format(dAmpl > 10.0 ? ": %.2f %s\n" : ": %.3f %s\n", dAmpl, strYUnit);

    CMeasureResults r;
    r.strBasic = (bXYMode ? UiText::ChannelDifference : UiText::TimeDifference) + strTime +
                 UiText::AmplitudeDifference + strAmpl;
    if (bXYMode) return r;

    // Two points at the same time have no rate or frequency.
    const bool bSameTime = dt <= 0.0f;
    // A dt of 800 ms gives 60000/800 = 75 BPM. Unlike the frequency text, this text ends without a
    // newline.
    auto rate = [&](const QString& strName) {
        return r.strBasic + strName +
               (bSameTime ? QStringLiteral(": ") + NO_VALUE + QStringLiteral(" BPM")
                          : Format(": %.0f %s", 60000.0 / dt, QStringLiteral("BPM")));
    };
    switch (nSensorCode) {
    case 53:
    case 98:
    case 644:
        r.strExtended = rate(UiText::HeartRate);
        break;
    case 594:
        r.strExtended = rate(UiText::BreathingRate);
        break;
    case 83:
        // Only the build from the first point fills this. The later rebuild at cursor mode 2
        // returns empty text, and BuildAndStoreResults keeps the earlier text. With dX1 = 1000 and
        // dX2 = 3000, (1000 + 1000)/1000 gives "2.00 s".
        if (bFromFirstPoint)
            r.strExtended = r.strBasic + UiText::AverageTime +
                            Format("= %.2f %s\n", (dX1 + dt / 2.0) / 1000.0, QStringLiteral("s"));
        break;
    case 51:
    case 52:
    case 61:
    case 62:
    case 66:
    case 67:
    case 70:
    case 89:
    case 90:
    case 91:
    case 92:
    case 97:
    case 572:
    case 593:
    case 597:
    case 631:
    case 640:
        // A dt of 20 ms gives 1000/20 = "50.00 Hz".
        r.strExtended = r.strBasic + UiText::Frequency +
                        (bSameTime ? QStringLiteral(": ") + NO_VALUE + QStringLiteral(" Hz\n")
                                   : Format(": %.2f %s\n", 1000.0 / dt, QStringLiteral("Hz")));
        break;
    default:
        break;
    }
    return r;
}

// The X thresholds match the time difference, but here they apply to the X value itself. XY mode
// puts two spaces before the unit.
QString MarkPointText(const CToolContext& ctx, double dX, double dY) {
    QString strX;
    if (ctx.bXYMode)
        strX = Format(": %.2f  %s", dX, ctx.aChannel[1].strUnit);
    else if (ctx.bOwnData)
        strX = QStringLiteral(": ") + OwnDataRowText(dX);
    else if (dX < 100.0)
        strX = Format(": %.2f %s", dX, QStringLiteral("ms"));
    else if (dX < 1000.0)
        strX = Format(": %.0f %s", dX, QStringLiteral("ms"));
    else if (dX < 100000.0)
        strX = Format(": %.2f %s", dX / 1000.0, QStringLiteral("s"));
    else
        strX = Format(": %.0f %s", dX / 1000.0, QStringLiteral("s"));
    return QStringLiteral("\n") + ChannelName(ctx.nCurChannel) + UiText::ReadoutX + strX +
           UiText::ReadoutY + Format(": %.2f %s", dY, ctx.aChannel[ctx.nCurChannel].strUnit);
}

// A mode of 2 or more clears the label and starts again at the first point. Mode 0 fills point 0
// and any other mode fills point 1. It returns true once the second point is placed; from mode 1
// the mode becomes 2 and it returns true.
bool PlaceMarkPoint(CGraphToolState& st, const CToolContext& ctx, IGraphToolSink& sink, double dX, double dY,
                    CToolPoint ptPixel) {
    st.m_bHideMeasureMarks = 0;
    const COLORREF clr = ctx.aChannel[ctx.nCurChannel].clr;
    if (st.m_nCursorMode >= 2) {
        sink.SetMeasureLabel(QString(), clr, false);
        st.m_nCursorMode = 0;
    }
    const int nPoint = st.m_nCursorMode == 0 ? 0 : 1;
    st.m_adCursorValue[2 + nPoint] = dX;
    st.m_adCursorValue[nPoint] = dY;
    st.m_rcCursor[2 + nPoint] = ptPixel.x;
    st.m_rcCursor[nPoint] = ptPixel.y;
    sink.HideChannelTitles();
    sink.SetMeasureLabel(MarkPointText(ctx, dX, dY), clr, true);
    ++st.m_nCursorMode;
    return st.m_nCursorMode > 1;
}

int MaxZoomLevel(bool bSecondUsbKind) {
    return bSecondUsbKind ? 12 : 9;
}

// Levels below 1 jump straight to 1, so -1 and 0 both give 1. At the maximum it returns nullopt
// and the caller drops the tool.
std::optional<int> ZoomInLevel(int nLevel, bool bSecondUsbKind) {
    if (nLevel >= MaxZoomLevel(bSecondUsbKind)) return std::nullopt;
    return nLevel < 1 ? 1 : nLevel + 1;
}

// Zooming out stops at -1: 0 gives -1, and -1 gives nullopt.
std::optional<int> ZoomOutLevel(int nLevel) {
    if (nLevel <= -1) return std::nullopt;
    return nLevel - 1;
}

int ZoomLevelForFile(int nLevel) {
    return std::min(nLevel, FILE_ZOOM_LEVELS - 1);
}

// The count is clamped to the array before the loop. An annotation hits when it lies within 4
// pixels on both axes. Where annotations overlap, the lowest index wins. Y uses nChannel's scale.
int HitAnnotation(const CGraphToolState& st, const IPlotMapping& map, int nChannel, CToolPoint pt) {
    const int nCount = std::clamp(st.m_nAnnotationCount, 0, CGraphToolState::MAX_ANNOTATIONS);
    for (int i = 0; i < nCount; ++i) {
        const int ax = map.ValueToPixelX(st.m_aAnnotation[i].dX);
        const int ay = map.ValueToPixelY(nChannel, st.m_aAnnotation[i].dY);
        if (std::abs(ax - pt.x) <= ANNOTATION_HIT_PIXELS && std::abs(ay - pt.y) <= ANNOTATION_HIT_PIXELS)
            return i;
    }
    return -1;
}

// An area whose right end is not past its left end never hits. Button 1 is checked first.
int HitCaptionButton(const CGraphToolState& st, CToolPoint pt) {
    // {x from, x to, mark top, mark bottom}, laid out by the last paint.
    auto hit = [&pt](const std::array<int, 4>& area) {
        return area[1] > area[0] && pt.x >= area[0] && pt.x <= area[1] &&
               pt.y >= area[2] - CAPTION_BUTTON_REACH && pt.y <= area[3] + CAPTION_BUTTON_REACH;
    };
    if (hit(st.m_anHoverArea1)) return 1;
    if (hit(st.m_anHoverArea2)) return 2;
    return 0;
}

int HitMeter(const std::array<CToolRect, CHANNEL_COUNT>& arcAreas, CToolPoint pt) {
    for (int k = 0; k < CHANNEL_COUNT; ++k)
        if (InRect(arcAreas[k], pt)) return k;
    return -1;
}

// Meter 0 sets entry 3, 1 sets entry 2, 2 sets entry 0 and 3 sets entry 1. Out-of-range meters are
// clamped. OnLButtonDown uses entry 4 to mark that one meter is enlarged.
int MeterSelectedEntry(int nMeter) {
    static const int kEntries[CHANNEL_COUNT] = {3, 2, 0, 1};
    return kEntries[std::clamp(nMeter, 0, CHANNEL_COUNT - 1)];
}

// The search starts after nCurrent and wraps around, checking nCurrent last. With current 1 and
// channels 0 and 3 active, it checks 2 and then 3, so it returns 3. With none active it returns
// nCurrent.
int NextActiveChannel(const std::array<CToolChannel, CHANNEL_COUNT>& aChannel, int nCurrent) {
    for (int i = 1; i <= CHANNEL_COUNT; ++i) {
        const int ch = (nCurrent + i) % CHANNEL_COUNT;
        if (aChannel[ch].bActive) return ch;
    }
    return nCurrent;
}

// When the list is full, the oldest entry (index 0) is dropped by shifting the rest down before
// the new one is appended.
void AddAnnotation(CGraphToolState& st, double dX, double dY, const QString& strText) {
    int& n = st.m_nAnnotationCount;
    n = std::clamp(n, 0, CGraphToolState::MAX_ANNOTATIONS);
    if (n == CGraphToolState::MAX_ANNOTATIONS) {
        std::move(st.m_aAnnotation.begin() + 1, st.m_aAnnotation.end(), st.m_aAnnotation.begin());
        --n;
    }
    st.m_aAnnotation[n] = CAnnotation{dX, dY, strText};
    ++n;
}

// An index outside 0..count-1 is ignored. Later entries shift down, and the freed last slot is
// reset.
void DeleteAnnotation(CGraphToolState& st, int nIndex) {
    int& n = st.m_nAnnotationCount;
    if (nIndex < 0 || nIndex >= n) return;
    std::move(st.m_aAnnotation.begin() + nIndex + 1, st.m_aAnnotation.begin() + n,
              st.m_aAnnotation.begin() + nIndex);
    --n;
    st.m_aAnnotation[n] = CAnnotation{};
}

// The box goes left of the pointer once the pointer passes plot.left + nXPointCount/2, and right
// of it otherwise. For example, with left 50 and 600 points the threshold is 350, so a pointer at
// 400 gives a box from 210 to 400. The box opens downward in the upper half and upward below it.
// It is 44 pixels high, or 66 with a note.
CHoverReadout BuildXYReadout(const CGraphToolState& st, const CToolContext& ctx, const IPlotMapping& map,
                             CToolPoint pt) {
    const double x = map.PixelToValueX(pt.x);
    const double y = map.PixelToValueY(ctx.nCurChannel, pt.y);
    auto byMagnitude = [](double v, const QString& strUnit) {
        return Format(std::fabs(v) > 10.0 ? " : %.2f %s\n" : " : %.3f %s\n", v, strUnit);
    };
    const QString strY = byMagnitude(y, ctx.aChannel[ctx.nCurChannel].strUnit);
    CHoverReadout r;
    if (ctx.bXYMode)
        r.strText = UiText::Channel1Short + strY + UiText::Channel2Short +
                    byMagnitude(x, ctx.aChannel[1].strUnit);
    else
        r.strText = UiText::Amplitude + strY + UiText::Time +
                    Format(" : %.2f %s\n", x, QStringLiteral("ms"));
    int nLines = 2;
    const int nHit = HitAnnotation(st, map, ctx.nCurChannel, pt);
    if (nHit >= 0) {
        r.strText += UiText::Note + QStringLiteral(" : ") + st.m_aAnnotation[nHit].strText;
        nLines = 3;
    }
    const CToolRect plot = map.PlotRect();
    const int nHeight = HOVER_LINE_HEIGHT * nLines;
    r.rc.left = pt.x > plot.left + ctx.nXPointCount / 2 ? pt.x - HOVER_WIDTH : pt.x;
    r.rc.right = r.rc.left + HOVER_WIDTH;
    r.rc.top = pt.y < plot.bottom / 2 ? pt.y : pt.y - nHeight;
    r.rc.bottom = r.rc.top + nHeight;
    return r;
}

// This is the first row of the last page, leaving six rows visible. 100 samples with 80 in total
// give 80 rows and a first row of 74. Six rows or fewer give 0.
int LastTableFirstRow(int nSampleCount, int nTotalSamples) {
    const int nRows = std::max(0, std::min(nSampleCount, nTotalSamples));
    return std::max(0, nRows - 6);
}

// Page keys move ten rows and arrows move one, both clamped to 0..last. From 70 with a last row of
// 74, page down gives 74. Unhandled keys return nFirstRow unclamped.
int PageTable(int nFirstRow, EToolKey eKey, int nSampleCount, int nTotalSamples) {
    const int nLast = LastTableFirstRow(nSampleCount, nTotalSamples);
    int n = std::clamp(nFirstRow, 0, nLast);
    switch (eKey) {
    case TOOLKEY_PAGE_UP:
        return std::max(0, n - 10);
    case TOOLKEY_PAGE_DOWN:
        return std::min(nLast, n + 10);
    case TOOLKEY_HOME:
        return 0;
    case TOOLKEY_END:
        return nLast;
    case TOOLKEY_UP:
        return std::max(0, n - 1);
    case TOOLKEY_DOWN:
        return std::min(nLast, n + 1);
    default:
        return nFirstRow;
    }
}

void OnLButtonDown(CGraphToolState& st, const CToolContext& ctx, const IPlotMapping& map,
                   IGraphToolSink& sink, CToolPoint pt, CToolPoint ptScreen) {
    // 1. The press and where it lies. Only a shown graph has a plot to press in.
    sink.CaptureMouse(true);
    st.m_anPanDrag[2] = pt.x;
    st.m_anPanDrag[3] = pt.y;
    st.m_bLButtonDown = 1;
    const CToolRect plot = map.PlotRect();
    const bool bBetween = pt.y >= plot.top && pt.y <= plot.bottom;
    // m_bZoomed marks a press in the Y-axis strip left of the plot with a channel above 0 chosen.
    // OnLButtonUp reads it to step to the next channel.
    st.m_bZoomed = ctx.bGraphMode && bBetween && pt.x >= 0 && pt.x <= plot.left && ctx.nChannelCombo > 0;
    st.m_bPressInPlot = ctx.bGraphMode && bBetween && pt.x >= plot.left;

    // 2. Caption band: a press on its buttons waits for the release; anywhere
    // else it moves the window.
    if (pt.y < ctx.nTableRowHeight && HitCaptionButton(st, pt) == 0) {
        st.m_bDragging = 1;
        st.m_ptDragOffset = ptScreen;
        // When BeginWindowDrag reports true, the flag is cleared so OnMouseMove does not also move
        // the window.
        if (sink.BeginWindowDrag(ptScreen)) st.m_bDragging = 0;
    }

    // 3. Measurement.
    if (st.m_nMouseTool == TOOL_MEASURE && st.m_bPressInPlot) MeasurePress(st, ctx, map, sink, pt);

    // 4. Zoom in.
    if (st.m_nMouseTool == TOOL_ZOOM_IN && (ctx.bXYMode || (st.m_bPressInPlot && ZoomInAllowed(ctx, 3)))) {
        st.m_bZoomActive = 1;
        if (const auto nNext = ZoomInLevel(st.m_nZoomLevel, ctx.bSecondUsbKind))
            st.m_nZoomLevel = *nNext;
        else
            st.m_nMouseTool = TOOL_NONE;
        st.m_dZoomCenter = map.PixelToValueX(pt.x);
        st.m_dZoomCenterY = map.PixelToValueY(0, pt.y);
    }

    // 5. Zoom out.
    if (st.m_nMouseTool == TOOL_ZOOM_OUT && st.m_bPressInPlot && ctx.nChannelCombo >= 0) {
        st.m_bZoomActive = 1;
        if (const auto nNext = ZoomOutLevel(st.m_nZoomLevel))
            st.m_nZoomLevel = *nNext;
        else
            st.m_nMouseTool = TOOL_NONE;
    }

    // 6. X and Y values.
    if (st.m_nMouseTool == TOOL_XY_VALUES && ctx.bGraphMode && st.m_bPressInPlot)
        ShowXYReadout(st, ctx, map, sink, pt);

    // 7. Edit annotation: grab the one under the point.
    if (st.m_nMouseTool == TOOL_EDIT_ANNOTATION && ctx.bGraphMode && st.m_bPressInPlot) {
        const int nHit = HitAnnotation(st, map, ctx.nCurChannel, pt);
        st.m_bAnnotationGrabbed = nHit >= 0 ? 1 : 0;
        if (nHit >= 0) st.m_nGrabbedAnnotation = nHit;
    }

    // 8. Meter mode: enlarge one meter or return to the four.
    if (!ctx.bGraphMode) {
        if (ctx.bMeterMode && pt.y >= ctx.nTableRowHeight) {
            if (!st.m_anAreaSelected[4]) {
                const int k = HitMeter(ctx.arcMeterAreas, pt);
                if (k >= 0) {
                    st.m_anAreaSelected = {0, 0, 0, 0, 1};
                    st.m_anAreaSelected[MeterSelectedEntry(k)] = 1;
                    sink.MetersChanged();
                    sink.Invalidate(false);
                }
            } else {
                st.m_anAreaSelected = {0, 0, 0, 0, 0};
                sink.MetersChanged();
                sink.Invalidate(false);
            }
        }
        return;
    }

    // 9. The box starts at the press.
    if (st.m_nMouseTool == TOOL_MEASURE && pt.x >= plot.left && pt.x <= plot.right && bBetween)
        st.m_rcDragBox = CToolRect{pt.x, pt.y, pt.x, pt.y};

    // 10. A click on an active channel's title shows its sensor.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const CToolChannel& c = ctx.aChannel[ch];
        if (!c.bActive || !InRect(c.rcTitle, pt)) continue;
        const CToolRect rc{c.rcTitle.left - 22, c.rcTitle.bottom, c.rcTitle.right, c.rcTitle.bottom + 44};
        const QString strText =
            UiText::MeterChannel + QStringLiteral(" %1\n ").arg(ch + 1) + c.strMeterTitle;
        sink.SetHoverLabel(strText, rc, true);
        sink.Invalidate(false);
        break;
    }
}

void OnMouseMove(CGraphToolState& st, const CToolContext& ctx, const IPlotMapping& map, IGraphToolSink& sink,
                 bool bLeftHeld, CToolPoint pt, CToolPoint ptScreen) {
    st.m_ptLastMouseMove = pt;
    st.m_bLButtonDown = bLeftHeld ? 1 : 0;

    // The window moves by the screen distance since the last move, and that point becomes the new
    // reference.
    if (st.m_bDragging) {
        sink.MoveWindowBy(ptScreen.x - st.m_ptDragOffset.x, ptScreen.y - st.m_ptDragOffset.y);
        st.m_ptDragOffset = ptScreen;
    }

    const CToolRect plot = map.PlotRect();
    const bool bInPlot = InRect(plot, pt);
    if (st.m_bLButtonDown) {
        if (st.m_nMouseTool == TOOL_MOVE && bInPlot && ctx.bGraphMode) {
            // The first held move in the plot records the pan anchor and later moves pan.
            // OnLButtonUp zeroes the anchor, so an anchor at exactly (0,0) reads as unset.
            if (st.m_anPanDrag[0] == 0 && st.m_anPanDrag[1] == 0) {
                st.m_anPanDrag[0] = pt.x;
                st.m_anPanDrag[1] = pt.y;
            } else {
                sink.PanGraph(pt.x, pt.y);
            }
        }
        if (st.m_nMouseTool == TOOL_XY_VALUES && ctx.bGraphMode && st.m_bPressInPlot)
            ShowXYReadout(st, ctx, map, sink, pt);
        if (st.m_nMouseTool == TOOL_EDIT_ANNOTATION && ctx.bGraphMode && st.m_bPressInPlot &&
            st.m_bAnnotationGrabbed && st.m_nGrabbedAnnotation >= 0 &&
            st.m_nGrabbedAnnotation < st.m_nAnnotationCount) {
            CAnnotation& a = st.m_aAnnotation[st.m_nGrabbedAnnotation];
            a.dX = map.PixelToValueX(pt.x);
            a.dY = map.PixelToValueY(ctx.nCurChannel, pt.y);
            sink.Invalidate(false);
        }
        if (st.m_nMouseTool == TOOL_MEASURE && ctx.bGraphMode && bInPlot && st.m_bPressInPlot) {
            // A box begins only once the pointer is at least 3 pixels from the press on either
            // axis. The first such move clears the measurement and resets the cursor mode, and
            // later far moves stretch the box corner.
            const bool bFar = std::abs(pt.x - st.m_anPanDrag[2]) >= BOX_MIN_PIXELS ||
                              std::abs(pt.y - st.m_anPanDrag[3]) >= BOX_MIN_PIXELS;
            if (!st.m_bBoxSelect[0] && bFar) {
                st.m_bBoxSelect = {1, 0};
                sink.SetMeasureLabel(QString(), ctx.aChannel[ctx.nCurChannel].clr, false);
                st.m_bHideMeasureMarks = 1;
                st.m_nCursorMode = 0;
            }
            if (st.m_bBoxSelect[0] && bFar) {
                st.m_rcDragBox.right = pt.x;
                st.m_rcDragBox.bottom = pt.y;
            }
            sink.Invalidate(false);
        }
    }

    // The caption buttons light up under the pointer.
    const int nHit = HitCaptionButton(st, pt);
    const BYTE bHover1 = nHit == 1, bHover2 = nHit == 2;
    if (bHover1 != st.m_bHoverArea1 || bHover2 != st.m_bHoverArea2) {
        st.m_bHoverArea1 = bHover1;
        st.m_bHoverArea2 = bHover2;
        sink.Invalidate(false);
    }
}

void OnLButtonUp(CGraphToolState& st, const CToolContext& ctx, const IPlotMapping& map, IGraphToolSink& sink,
                 CToolPoint pt) {
    // Releases without a recorded press are ignored. Only the pan anchor [0..1] is cleared; the
    // press point [2..3] is still read below.
    if (!st.m_bLButtonDown) return;
    sink.CaptureMouse(false);
    st.m_anPanDrag[0] = st.m_anPanDrag[1] = 0;
    st.m_ptLastMouseUp = pt;
    st.m_bLButtonDown = 0;
    st.m_bDragging = 0;
    st.m_bBoxSelect[0] = 0;

    // The caption buttons act only on a press and a release on the same button.
    const CToolPoint ptPress{st.m_anPanDrag[2], st.m_anPanDrag[3]};
    const int nButton = HitCaptionButton(st, pt);
    // Button 1 iconises the window and button 2 exits the program. Returning here skips the
    // clean-up at the end.
    if (nButton != 0 && nButton == HitCaptionButton(st, ptPress)) {
        if (nButton == 1)
            sink.IconiseWindow();
        else
            sink.AppExit();
        return;
    }

    const CToolRect plot = map.PlotRect();
    if (st.m_bPressInPlot) {
        // Zoom takes effect on release, except in XY mode. Zoom in checks all channels this time.
        const bool bZoomOut = st.m_nMouseTool == TOOL_ZOOM_OUT && !ctx.bXYMode;
        const bool bZoomIn =
            st.m_nMouseTool == TOOL_ZOOM_IN && !ctx.bXYMode && ZoomInAllowed(ctx, CHANNEL_COUNT);
        if (bZoomOut || bZoomIn) {
            MarkActiveZoomState(st, ctx);
            sink.ApplyZoom();
            sink.SetRedrawAll();
        }
        if (st.m_nMouseTool == TOOL_CREATE_ANNOTATION) {
            QString strText;
            bool bDelete = false;
            if (sink.RunAnnotationDialog(strText, false, &bDelete))
                AddAnnotation(st, map.PixelToValueX(pt.x), map.PixelToValueY(ctx.nCurChannel, pt.y), strText);
            sink.Invalidate(false);
        }
        if (st.m_nMouseTool == TOOL_EDIT_ANNOTATION) {
            const int nHit = HitAnnotation(st, map, ctx.nCurChannel, pt);
            if (nHit >= 0) {
                QString strText = st.m_aAnnotation[nHit].strText;
                bool bDelete = false;
                if (sink.RunAnnotationDialog(strText, true, &bDelete)) {
                    if (bDelete)
                        DeleteAnnotation(st, nHit);
                    else
                        st.m_aAnnotation[nHit].strText = strText;
                }
            }
            sink.Invalidate(false);
        }
        if (st.m_nMouseTool == TOOL_MEASURE && ctx.bGraphMode && InRect(plot, pt)) {
            // A release under 3 pixels across from the press selects the whole plot width without
            // a box. Otherwise the span between press and release is selected: a press at 100 and
            // a release at 40 give {40, 100}.
            if (std::abs(pt.x - ptPress.x) < BOX_MIN_PIXELS) {
                st.m_anBoxSelect = {plot.left, plot.right};
                st.m_bBoxSelect = {0, 0};
            } else {
                st.m_anBoxSelect = {std::min(pt.x, ptPress.x), std::max(pt.x, ptPress.x)};
                st.m_bBoxSelect = {0, 1};
                sink.BoxSelectionEnded();
            }
        }
    }

    // A press in the Y-axis strip selects the next channel. An analysis is
    // left first: the next channel is one of the channels in use once the
    // analysis has given them back, after the channel selected then.
    if (st.m_bZoomed) {
        CToolContext now = ctx;
        if (ctx.bDataAnalysis) {
            sink.ExitAnalysis();
            sink.ReadContext(now);
        }
        if (!now.bXYMode) {
            MarkActiveZoomState(st, now);
            sink.SelectChannel(NextActiveChannel(now.aChannel, now.nCurChannel));
            if (now.bStatisticsShown) sink.RunStatistics();
            sink.RebuildGraph();
        }
    }

    // Every path except a caption button clears the hover label and redraws everything.
    sink.SetHoverLabel(QString(), CToolRect{}, false);
    sink.SetRedrawAll();
    sink.Invalidate(false);
}

// Returns the table's first row, which changes only in table mode. An arrow key during measurement
// moves the stored press point one pixel and replays it as a press. The mode first steps back (2
// or 3 to 1, 1 to 0), so MeasurePress stores the same point again. The replay also stores the
// moved point as the new press, so repeated keys keep stepping.
int OnKeyDown(CGraphToolState& st, const CToolContext& ctx, const IPlotMapping& map, IGraphToolSink& sink,
              EToolKey eKey, int nTableFirstRow) {
    const bool bArrow =
        eKey == TOOLKEY_LEFT || eKey == TOOLKEY_UP || eKey == TOOLKEY_RIGHT || eKey == TOOLKEY_DOWN;
    if (st.m_nCursorMode >= 1 && st.m_nCursorMode <= 3 && bArrow && ctx.bGraphMode) {
        if (st.m_nCursorMode == 3 && IsRateOrFrequencySensor(ctx.aChannel[ctx.nCurChannel].nSensorCode))
            return nTableFirstRow;
        CToolPoint pt{st.m_anPanDrag[2], st.m_anPanDrag[3]};
        switch (eKey) {
        case TOOLKEY_LEFT:
            --pt.x;
            break;
        case TOOLKEY_UP:
            --pt.y;
            break;
        case TOOLKEY_RIGHT:
            ++pt.x;
            break;
        default:
            ++pt.y;
            break;
        }
        st.m_nCursorMode = st.m_nCursorMode >= 2 ? 1 : 0;
        OnLButtonDown(st, ctx, map, sink, pt, pt);
        // The key is not a held button.
        st.m_bLButtonDown = 0;
        sink.CaptureMouse(false);
        return nTableFirstRow;
    }
    if (ctx.bTableMode) {
        // In table mode the right arrow scrolls, and the other keys page through the rows.
        if (eKey == TOOLKEY_RIGHT) {
            sink.ScrollRight();
            return nTableFirstRow;
        }
        const int nRow = PageTable(nTableFirstRow, eKey, ctx.nSampleCount, ctx.nTotalSamples);
        sink.Invalidate(false);
        return nRow;
    }
    sink.Invalidate(false);
    return nTableFirstRow;
}

} // namespace GraphTools
