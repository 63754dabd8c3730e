/*
 * Paints the whole view on each call and writes the layout it chose back into the shared capture,
 * settings and graph state, where the mouse tools and the table callback read it. Paint fills the
 * client area, derives the scale from the screen size against 1920x1080, places the labels, draws
 * the caption band and then exactly one of the meters, the graph or the table. ComputeScale must
 * run before anything that calls Scaled with the stored factors. DrawGraph lays out and draws the
 * axes before the traces, because the trace clip and the annotation positions depend on the
 * selected axis's margin and the plot rectangle. Frame supplies a 32-bit image that CTraceSpans
 * can write into directly.
 */
#include "graph/ViewPainter.h"

#include "graph/MouseTools.h"
#include "graph/TraceSpans.h"
#include "resources/StringTable.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr COLORREF CAPTION_BLUE = 0xb40000;
constexpr COLORREF WHITE = 0xffffff;
constexpr COLORREF RED_TEXT = 0x0000ff;
constexpr COLORREF BUTTON_GREY = 0xb4b4b4;
constexpr COLORREF ICONISE_HOVER = 0xf03232;
constexpr COLORREF CLOSE_HOVER = 0x0000f0;
constexpr COLORREF BATTERY_RED = 0x0000f0;
constexpr COLORREF BATTERY_GREEN = 0x00f000;
constexpr COLORREF BATTERY_WARNING = 0x000080;
constexpr COLORREF MAGENTA = 0xff00ff;
constexpr COLORREF CYAN = 0xffff00;
constexpr COLORREF BOX_OLIVE = 0x00b4b4;
constexpr COLORREF PLAY_CURSOR = RGB(180, 0, 180);

// Truncates toward zero, so Scaled(25, 0.7f) gives 17 rather than 18.
int Scaled(double dValue, float fScale) { return static_cast<int>(dValue * fScale); }

} // namespace

// Only references to the three state objects are kept, so they must outlive the painter; pOwner
// may be null and is tested before LinearRegression is called.
CViewPainter::CViewPainter(CCaptureState& cap, CViewSettingsState& settings, CGraphState& graph, IGraphOwner* pOwner)
    : m_cap(cap), m_set(settings), m_gr(graph), m_pOwner(pOwner) {}

// A zero-sized screen is raised to 1 pixel so the factors never become zero. On a 960x540 screen
// sx and sy are both 0.5, the font heights become 18, 8, 14 and 9, and the table row height
// becomes 20. Font heights follow sx only.
void CViewPainter::ComputeScale(const CPaintInput& input) {
    m_gr.m_nScreenWidth = std::max(1, input.sizeScreen.width());
    m_gr.m_nScreenHeight = std::max(1, input.sizeScreen.height());
    const float sx = m_gr.m_nScreenWidth / 1920.0f;
    const float sy = m_gr.m_nScreenHeight / 1080.0f;
    m_gr.m_fScaleX = sx;
    m_gr.m_fScaleY = sy;
    m_gr.m_anFontHeight = {Scaled(36, sx), Scaled(16, sx), Scaled(28, sx), Scaled(18, sx)};
    m_set.m_nTableRowHeight = Scaled(40, sx);
}

void CViewPainter::Paint(QPainter& painter, const CPaintInput& input) {
    // Everything is painted, also while a sound plays: the play cursor is
    // drawn over the finished picture.
    CDCEx dc(&painter);
    CDCEx* pDC = &dc;
    const CRect rcClient(0, 0, input.sizeClient.width(), input.sizeClient.height());
    pDC->FillSolidRect(rcClient, m_set.m_clrFill);
    // Must come before LayoutLabels and every Scaled call below, which read the factors it stores.
    ComputeScale(input);
    const float sx = m_gr.m_fScaleX, sy = m_gr.m_fScaleY;
    LayoutLabels(sx, sy);

    for (auto& axis : m_gr.m_axisY) {
        axis.SetTitleFont(GRAPH_FONT_FACE, Scaled(28, sx), FW_NORMAL);
        axis.SetTickFont(GRAPH_FONT_FACE, Scaled(20, sx), FW_BOLD);
    }
    // The time axis is created on demand so that index 0 always exists for the code below and for
    // DrawGraph.
    if (m_gr.m_vecAxes.empty()) m_gr.m_vecAxes.emplace_back();
    m_gr.m_vecAxes[0].SetTitleFont(GRAPH_FONT_FACE, Scaled(28, sx), FW_NORMAL);
    m_gr.m_vecAxes[0].SetTickFont(GRAPH_FONT_FACE, Scaled(20, sx), FW_BOLD);
    // These are static members shared by all axes. The grid line is kept at least one pixel wide
    // on small screens.
    CGraphAxis::m_nGridWidth = std::max(1, Scaled(2, sx));
    CGraphAxis::m_clrGrid = m_set.m_clrGrid;
    pDC->SetTextColor(WHITE);

    DrawCaptionBand(pDC, rcClient.right);
    // The work area starts below the caption band, whose height DrawCaptionBand also takes from
    // m_nTableRowHeight.
    const CRect rcWork(rcClient.left, rcClient.top + m_set.m_nTableRowHeight, rcClient.right, rcClient.bottom);
    // Meter mode wins over graph mode, and graph mode over table mode; with no table callback only
    // the caption band is painted.
    if (m_set.m_bMeterMode)
        DrawMeters(pDC, rcWork);
    else if (m_set.m_bGraphMode)
        DrawGraph(pDC, rcWork, input.nCaptureSeconds);
    else if (m_set.m_bTableMode && m_fnDrawTable)
        m_fnDrawTable(pDC, rcWork);
}

// Sizes the frame in device pixels: an 800x600 client at ratio 1.5 gives 1200x900. The image is
// replaced only when that size or the ratio changes, so otherwise its old contents persist between
// paints. At any ratio other than 1.0 CTraceSpans::Target refuses the image, and the traces go
// through the painter.
QImage& CViewPainter::Frame(const QSize& sizeClient, qreal dDevicePixelRatio) {
    const qreal dRatio = dDevicePixelRatio > 0.0 ? dDevicePixelRatio : 1.0;
    const QSize size(std::max(1, qRound(sizeClient.width() * dRatio)), std::max(1, qRound(sizeClient.height() * dRatio)));
    if (m_imgFrame.size() != size || m_imgFrame.devicePixelRatio() != dRatio) {
        m_imgFrame = QImage(size, QImage::Format_RGB32);
        m_imgFrame.setDevicePixelRatio(dRatio);
    }
    return m_imgFrame;
}

// The labels' fonts are rescaled on every paint because the screen size may have changed.
void CViewPainter::LayoutLabels(float sx, float sy) {
    for (int i : {9, 10, 11, 12, 1, 2, 3, 8})
        m_gr.m_aLabel[static_cast<std::size_t>(i)].ScaleFont(sx);
    int nActive = 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        nActive += m_cap.m_abChannelOn[ch] ? 1 : 0;
    // The big rows are used only while capturing with exactly one channel on.
    const bool bBig = m_cap.m_bCapturing && nActive == 1;
    const int nRow = bBig ? Scaled(50, sy) : Scaled(25, sy);
    int y = Scaled(40, sy);
    // Titles are stacked downward from y. An inactive channel's label gets a rectangle at the
    // current y without advancing it. With sy = 0.5 the first row is at 20 and rows are 12 or 25
    // pixels tall.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        CGraphLabel& label = m_gr.m_aLabel[LABEL_CHANNEL_TITLE + ch];
        // The font follows the row it is given on this very paint: a label
        // that was big while the capture ran is back to the small font in
        // the first paint after the stop.
        label.m_bBigFont = bBig && m_cap.m_abChannelOn[ch] ? 1 : 0;
        label.ScaleFont(sx);
        label.m_rect = CRect(Scaled(100, sx), y, Scaled(100, sx) + Scaled(2400, sx), y + nRow);
        if (m_cap.m_abChannelOn[ch]) y += nRow;
    }
    // Labels 11 and 12 always share this spot near the top left.
    const CRect rcHover(Scaled(145, sx), Scaled(15, sy), Scaled(225, sx), Scaled(45, sy));
    for (int i : {11, 12})
        m_gr.m_aLabel[static_cast<std::size_t>(i)].m_rect = rcHover;
    // The hover read-out keeps the place the tools gave it while it shows.
    if (!m_gr.m_aLabel[LABEL_HOVER].m_bVisible) m_gr.m_aLabel[LABEL_HOVER].m_rect = rcHover;
    m_gr.m_aLabel[9].m_rect = CRect(Scaled(145, sx), Scaled(115, sy), Scaled(225, sx), Scaled(145, sy));
    m_gr.m_aLabel[10].m_rect = CRect(Scaled(245, sx), Scaled(215, sy), Scaled(325, sx), Scaled(245, sy));
}

// Levels 0 to 4 select a factor that shifts the bar's left edge. A higher level gives a longer
// bar. With h = 40, level 0 gives a 9-pixel red bar and level 4 a 54-pixel green one. Any other
// level returns false and leaves factor 1.0 and white, and the caller draws a question mark
// instead.
bool CViewPainter::BatteryBar(int nLevel, double& dFactor, COLORREF& crBar) {
    static constexpr double FACTORS[] = {1.0, 0.75, 0.5, 0.25, 0.0};
    if (nLevel < 0 || nLevel > 4) {
        dFactor = 1.0;
        crBar = WHITE;
        return false;
    }
    dFactor = FACTORS[nLevel];
    crBar = nLevel == 0 ? BATTERY_RED : BATTERY_GREEN;
    return true;
}

// R is the right edge of the client area. The band height h is the table row height set by
// ComputeScale.
void CViewPainter::DrawCaptionBand(CDCEx* pDC, int R) {
    const int h = m_set.m_nTableRowHeight;
    const float sx = m_gr.m_fScaleX;
    CQuickFont font(GRAPH_FONT_FACE, Scaled(36, sx), FW_NORMAL);
    CFontSelector fontSel(&font, pDC, false);
    // The band stops one pixel short of h, leaving a line of the fill colour below it.
    pDC->FillSolidRect(CRect(0, 0, R, h - 1), CAPTION_BLUE);

    // "GRAPHICAL " in white, "(CAPTURING...)" in red.
    const QString& strCaption = m_set.m_strModeCaption;
    // Only the first '(' splits the caption; without one the whole text is white.
    const int nParen = strCaption.indexOf(QLatin1Char('('));
    const QString strFirst = nParen < 0 ? strCaption : strCaption.left(nParen);
    const QString strRest = nParen < 0 ? QString() : strCaption.mid(nParen);
    const int nBkOld = pDC->SetBkMode(TRANSPARENT);
    CRect rcText(0, 0, R, h);
    pDC->SetTextColor(WHITE);
    pDC->DrawText(strFirst, rcText, DT_LEFT | DT_TOP);
    // Moving the left edge by the measured width of the white part makes the red part follow it
    // with no gap.
    rcText.left += pDC->GetTextExtent(strFirst).cx;
    if (!strRest.isEmpty()) {
        pDC->SetTextColor(RED_TEXT);
        pDC->DrawText(strRest, rcText, DT_LEFT | DT_TOP);
    }
    pDC->SetTextColor(WHITE);
    pDC->SetBkMode(nBkOld);

    // Battery gauge: terminal, body and the charge bar.
    {
        CPenSelector pen(CAPTION_BLUE, 1, pDC);
        CBrushSelector brush(WHITE, pDC);
        // The gauge sits 6h from the right edge, with its terminal h/4 wide on the left of a 1.5h
        // body.
        const int x = R - 6 * h;
        pDC->Rectangle(x - h / 4, h / 2 - h / 6, x, h / 2 + h / 6);
        pDC->Rectangle(x, h / 2 - h / 3, x + 3 * h / 2, h / 2 + h / 3);
        double dFactor = 1.0;
        COLORREF crBar = BATTERY_GREEN;
        if (BatteryBar(m_gr.m_nBatteryLevel, dFactor, crBar)) {
            // The 15 and the 3-pixel insets keep the bar inside the body's outline at every
            // factor.
            const int e = static_cast<int>((3 * h / 2 - 15) * dFactor);
            pDC->FillSolidRect(CRect(x + e + 3, h / 2 - h / 3 + 3, x + 3 * h / 2 - 3, h / 2 + h / 3 - 3), crBar);
        } else {
            // No level known: a grey question mark in the empty body.
            CQuickFont fontSmall(GRAPH_FONT_FACE, std::max(8, h / 2), FW_BOLD);
            CFontSelector small(&fontSmall, pDC, false);
            pDC->SetBkMode(TRANSPARENT);
            pDC->SetTextColor(BUTTON_GREY);
            pDC->DrawText(QStringLiteral("?"), CRect(x, h / 2 - h / 3, x + 3 * h / 2, h / 2 + h / 3),
                          DT_CENTER | DT_VCENTER | DT_SINGLELINE);
            pDC->SetTextColor(WHITE);
            pDC->SetBkMode(nBkOld);
        }
    }

    // Both buttons are centred on the band's middle row; u sets the half-height of the hover fill
    // and of the close cross.
    const int y = h / 2, u = Scaled(16, sx);
    // Iconise button.
    {
        const int x0 = R - 4 * h;
        if (m_set.m_bHoverArea1 == 1) pDC->FillSolidRect(CRect(x0, y - u - 3, x0 + h, y + u + 2), ICONISE_HOVER);
        CPenSelector pen(BUTTON_GREY, 3, pDC);
        pDC->MoveTo(x0, y);
        pDC->LineTo(x0 + h, y);
        // The stored hit area is the button's width and h/6 above and below the middle.
        // CaptionButtonAt tests against it, so it holds whatever this paint last laid out.
        m_set.m_anHoverArea1 = {x0, x0 + h, y - h / 6, y + h / 6};
    }
    // Close button.
    {
        const int x0 = R - 2 * h;
        if (m_set.m_bHoverArea2 == 1) pDC->FillSolidRect(CRect(x0 - 3, y - u - 3, x0 + h + 3, y + u + 2), CLOSE_HOVER);
        CPenSelector pen(BUTTON_GREY, 5, pDC);
        pDC->MoveTo(x0, y - u);
        pDC->LineTo(x0 + h, y + u);
        pDC->MoveTo(x0, y + u);
        pDC->LineTo(x0 + h, y - u);
        m_set.m_anHoverArea2 = {x0, x0 + h, y - h / 6, y + h / 6};
    }
}

// HitCaptionButton codes 1 and 2 become the two buttons; any other result means none.
ECaptionButton CViewPainter::CaptionButtonAt(int x, int y) const {
    // The mouse tools' own test, over the areas this paint laid out.
    switch (GraphTools::HitCaptionButton(m_set, {x, y})) {
    case 1:
        return ECaptionButton::Iconise;
    case 2:
        return ECaptionButton::Close;
    default:
        return ECaptionButton::None;
    }
}

void CViewPainter::DrawMeters(CDCEx* pDC, const CRect& rc) {
    const float sx = m_gr.m_fScaleX;
    const int L = rc.left, T = rc.top, R = rc.right, B = rc.bottom;
    // Entries 3, 2, 0 and 1 of m_anAreaSelected are meters 1 to 4.
    static constexpr int SELECTED_SLOT[CHANNEL_COUNT] = {3, 2, 0, 1};
    // With entry 4 set, each selected meter is drawn over the whole work area at the larger font.
    // Several selected meters then overlap in the same rectangle.
    if (m_set.m_anAreaSelected[4]) {
        for (int k = 0; k < CHANNEL_COUNT; ++k) {
            if (!m_set.m_anAreaSelected[SELECTED_SLOT[k]]) continue;
            m_gr.m_arcAreas[k] = rc;
            m_gr.m_aMeter[k].Draw(pDC, rc, m_gr.m_adLastValue[LastValueSlot(k)], Scaled(24, sx));
        }
        return;
    }
    // Otherwise the meters form a 2x2 grid. For rc (0, 40, 1000, 600), M is 280, the top row spans
    // 56 to 320 and the bottom row starts at Mf = 328. The battery label takes the bottom 5%.
    const int W = R - L, M = (B - T) / 2;
    const int Mf = static_cast<int>((B - T) * 0.5 + T + 8);
    m_gr.m_arcAreas[0] = CRect(L + 8, T + 16, W / 2 - 4, T + M);
    m_gr.m_arcAreas[1] = CRect(W / 2 + L + 4, T + 16, R - 8, T + M);
    m_gr.m_arcAreas[2] = CRect(L + 8, Mf, W / 2 - 4, B - 8);
    m_gr.m_arcAreas[3] = CRect(W / 2 + L + 4, Mf, R - 8, B - 8);
    for (int k = 0; k < CHANNEL_COUNT; ++k)
        m_gr.m_aMeter[k].Draw(pDC, m_gr.m_arcAreas[k], m_gr.m_adLastValue[LastValueSlot(k)], Scaled(20, sx));
    CGraphLabel& label = m_gr.m_aLabel[LABEL_BATTERY_METER];
    label.m_rect = CRect(L, T + static_cast<int>(0.95 * (B - T)), R, B);
    label.Draw(pDC);
}

// Until the time base has changed or own data is plotted, both axes keep the default time and
// volts titles.
void CViewPainter::UpdateAxisTitles() {
    const int sel = std::clamp(m_cap.m_nCurChannel, 0, CHANNEL_COUNT - 1);
    if (m_gr.m_vecAxes.empty()) m_gr.m_vecAxes.emplace_back();
    CGraphAxis& axisX = m_gr.m_vecAxes[0];
    CGraphAxis& axisY = m_gr.m_axisY[sel];
    if (!m_cap.m_bTimeChanged && !m_cap.m_bOwnDataPlotted) {
        axisX.SetTitle(UiText::TimeSeconds);
        axisY.SetTitle(UiText::AmplitudeVolts);
        return;
    }
    if (m_set.m_bXYMode) {
        axisX.SetTitle(UiText::ChannelPrefix + QStringLiteral("%1 %2").arg(2).arg(m_cap.m_aChannelUnit[1].strUnit));
    } else if (!m_cap.m_bOwnDataPlotted) {
        const double dMax = m_set.m_adXMax[sel];
        const QString strUnit = dMax < 1000      ? QStringLiteral("ms")
                                : dMax < 60000   ? QStringLiteral("s")
                                : dMax < 3600000 ? QStringLiteral("min")
                                                 : QStringLiteral("Hr");
        axisX.SetTitle(UiText::Time + QStringLiteral("(") + strUnit + QStringLiteral(")"));
    }
    const int nCode = m_cap.m_aChannelUnit[sel].nSensorCode;
    // The channel-specific title shows the 1-based channel number above the unit. The two sensor
    // codes leave the number line blank.
    if (m_pOwner && m_pOwner->LinearRegression() && m_set.m_bXYMode)
        axisY.SetTitle(UiText::ChannelPrefix + QStringLiteral("%1 %2").arg(1).arg(m_cap.m_aChannelUnit[0].strUnit));
    else if (nCode == 654 || nCode == 655)
        axisY.SetTitle(QStringLiteral(" \n%1").arg(m_cap.m_aChannelUnit[sel].strUnit));
    else
        axisY.SetTitle(QStringLiteral("%1 \n%2").arg(sel + 1).arg(m_cap.m_aChannelUnit[sel].strUnit));
}

// Lays out the axes and the plot rectangle in shared state, then draws the axes, traces, marks,
// labels and overlays in that order. Later items paint over earlier ones.
void CViewPainter::DrawGraph(CDCEx* pDC, const CRect& rcWork, int nCaptureSeconds) {
    const float sx = m_gr.m_fScaleX;
    const int sel = std::clamp(m_cap.m_nCurChannel, 0, CHANNEL_COUNT - 1);
    const auto& inset = m_gr.m_anTableOrigin;
    const CRect G(rcWork.left + inset[0], rcWork.top + inset[1], rcWork.right - inset[2], rcWork.bottom - inset[3]);
    pDC->FillSolidRect(G, m_set.m_clrAxis);

    // The graph's width in columns, bounded by what the point arrays hold.
    m_gr.m_nXPointCount = std::clamp((rcWork.right - rcWork.left) - Scaled(100, sx), 2, MAX_SCREEN_COLUMNS);
    const int nPlotLeft = (G.right - 2) - m_gr.m_nXPointCount + 1;
    UpdateAxisTitles();

    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        CGraphAxis& axis = m_gr.m_axisY[ch];
        axis.m_pView = m_pOwner;
        axis.m_nOrientation = 1;
        axis.m_rcArea = G;
        axis.m_nOriginX = nPlotLeft;
    }
    {
        CGraphAxis& axis = m_gr.m_axisY[sel];
        // Ranges within ±10 get three decimals on the ticks, others two.
        const bool bSmall = axis.HasRange() && std::fabs(axis.m_dViewMin) < 10 && std::fabs(axis.m_dViewMax) < 10;
        axis.m_strTickFormat = bSmall ? QStringLiteral("%5.3f") : QStringLiteral("%5.2f");
    }
    // Each visible time axis raises the plot bottom by the larger of its label height and its
    // title room. Each axis's origin is the bottom reached after its own share.
    int nPlotBottom = G.bottom;
    for (auto& axis : m_gr.m_vecAxes) {
        axis.m_pView = m_pOwner;
        if (axis.m_bVisible) {
            // Room for the labels and for the title set under them.
            int nTitle = 0;
            if (!axis.m_strTitle.isEmpty()) {
                CFontSelector font(&axis.m_fontTitle, pDC, false);
                nTitle = axis.m_nTickLength + 2 * MeasureText(pDC, axis.m_strTitle).cy + 2;
            }
            nPlotBottom -= std::max(axis.GetLabelHeight(pDC), nTitle);
        }
        axis.m_nOriginY = nPlotBottom;
        axis.m_nOriginX = nPlotLeft;
        axis.m_rcArea = G;
        if (m_set.m_bXYMode)
            axis.m_strTickFormat = std::fabs(m_set.m_adXMax[sel] - m_set.m_adXMin[sel]) > 0.5 ? QStringLiteral("%5.2f")
                                                                                             : QStringLiteral("%5.3f");
        else
            axis.m_strTickFormat = QStringLiteral("%5.2f");
    }
    // The background fill is one row taller than m_rcPlot so that the bottom line is covered too.
    m_gr.m_rcPlot = CRect(nPlotLeft, G.top, G.right - 2, nPlotBottom);
    const CRect& rcPlot = m_gr.m_rcPlot;
    pDC->FillSolidRect(CRect(nPlotLeft, G.top, G.right - 2, nPlotBottom + 1), m_set.m_clrBackground);

    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        CGraphAxis& axis = m_gr.m_axisY[ch];
        axis.m_nOriginY = nPlotBottom;
        if (ch != sel) axis.Draw(pDC, false);
    }
    // The selected axis last, so its margin is the one the others read.
    m_gr.m_axisY[sel].Draw(pDC, true);
    // The time axis's labels in black, as the active axis leaves the context.
    pDC->SetTextColor(0);
    for (auto& axis : m_gr.m_vecAxes)
        axis.Draw(pDC, true);
    // Clearing the flag and calling the layout callback here gives other code the final axes and
    // plot rectangle before any trace is drawn.
    m_set.m_bRedrawAll = 0;
    if (m_fnLayoutReady) m_fnLayoutReady();

    const double dMargin = m_gr.m_axisY[sel].m_dMargin;
    QPainter* pPainter = pDC->Painter();
    // The traces are clipped below the selected axis's top margin, down to and including the
    // plot's bottom row.
    const QRect rcTraceClip(rcPlot.left, rcPlot.top + static_cast<int>(dMargin), rcPlot.Width(),
                            rcPlot.Height() + 1 - static_cast<int>(dMargin));
    // On an image frame thin traces are written straight into its rows.
    QImage* pFrame = m_bTraceSpans ? CTraceSpans::Target(pPainter) : nullptr;
    // A paint of a part of the window writes the spans there only (the
    // rest of the frame is not shown by this paint).
    QRect rcSpans = rcTraceClip;
    // Spans write pixels without the painter, so they get no painter clipping. That is why the
    // painter's own clip is intersected in by hand here.
    if (pPainter && pPainter->hasClipping()) rcSpans &= pPainter->clipBoundingRect().toAlignedRect();
    if (pPainter) {
        pPainter->save();
        // The painter clip applies to traces drawn with the painter. save and restore keep it from
        // reaching the overlays drawn after the series.
        pPainter->setClipRect(rcTraceClip, pPainter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    }
    if (m_set.m_bFileAnnotations) DrawFileAnnotations(pDC);
    for (auto& series : m_gr.m_vecSeries) {
        if (!series.m_bVisible) continue;
        // A series whose spans cannot be used, or when no frame qualifies, is drawn with the
        // painter instead.
        if (!pFrame || !series.DrawSpans(pDC, *pFrame, rcSpans)) series.Draw(pDC);
    }
    if (pPainter) pPainter->restore();

    if (!m_set.m_bHideMeasureMarks) DrawMeasurementMarks(pDC);

    // Live annotations inside the visible ranges.
    if (!m_gr.m_vecAxes.empty()) {
        CBrushSelector brush(CYAN, pDC);
        CPenSelector pen(CYAN, 1, pDC);
        // The count is held to the array size. Points on a range boundary are skipped because the
        // comparisons are strict.
        for (int i = 0; i < std::min<int>(m_set.m_nAnnotationCount, static_cast<int>(m_set.m_aAnnotation.size())); ++i) {
            const CAnnotation& a = m_set.m_aAnnotation[static_cast<std::size_t>(i)];
            if (!(a.dX > m_set.m_adXMin[sel] && a.dX < m_set.m_adXMax[sel] && a.dY > m_set.m_adYMin[sel] &&
                  a.dY < m_set.m_adYMax[sel]))
                continue;
            const int x = m_gr.m_vecAxes[0].ValueToPixel(a.dX).x;
            const int y = m_gr.m_axisY[sel].ValueToPixel(a.dY).y;
            pDC->Ellipse(x - 4, y - 4, x + 4, y + 4);
        }
    }

    // Labels: battery warning, measurement read-out, analysis result.
    const int nX = m_gr.m_nXPointCount;
    // The label rectangles scale with sx and the plot's column count, so they move with each
    // layout.
    m_gr.m_aLabel[2].m_rect =
        CRect((rcPlot.left + rcPlot.right) / 2, rcPlot.top, rcPlot.left + (7 * nX) / 8, rcPlot.top + 23);
    m_gr.m_aLabel[1].m_rect = CRect(rcPlot.left, rcPlot.top, (rcPlot.left + rcPlot.right) / 2,
                                    static_cast<int>(rcPlot.top + 22 * sx * 4));
    const double y0 = rcPlot.top + dMargin;
    m_gr.m_aLabel[0].m_rect = CRect(rcPlot.left + 2, static_cast<int>(y0 + 22 * sx * 5),
                                    rcPlot.left + (3 * nX) / 4, static_cast<int>(y0 + 22 * sx * 7));
    // The measurement read-out grows to hold all of its lines.
    if (CGraphLabel& measure = m_gr.m_aLabel[LABEL_MEASURE]; measure.m_bVisible && !measure.m_strText.isEmpty()) {
        CFontSelector font(&measure.m_font, pDC, true);
        const int nNeeded = MeasureText(pDC, measure.m_strText).cy + 4;
        if (measure.m_rect.Height() < nNeeded) measure.m_rect.bottom = measure.m_rect.top + nNeeded;
    }
    for (CGraphLabel* pLabel : m_gr.m_labelList)
        pLabel->Draw(pDC);

    // The warning texts set here are drawn by the label loop above, so they show from the
    // following paint.
    if (m_cap.m_bBatteryLow && !m_cap.m_bDisconnected && !m_cap.m_bCapturing) {
        for (int i : {2, 3}) {
            CGraphLabel& label = m_gr.m_aLabel[static_cast<std::size_t>(i)];
            label.m_bVisible = 1;
            label.m_crText = BATTERY_WARNING;
            label.m_strText = m_strBatteryLowText;
        }
    }

    DrawLinkIndicator(pDC, m_cap.m_clrLinkIndicator);

    // Box selection.
    {
        CPenSelector pen(BOX_OLIVE, 1, pDC);
        pDC->SetBkColor(m_set.m_clrAxis);
        const int yTop = rcPlot.top + static_cast<int>(dMargin);
        auto outline = [&](int l, int r) {
            pDC->MoveTo(l, yTop);
            pDC->LineTo(r, yTop);
            pDC->LineTo(r, rcPlot.bottom);
            pDC->LineTo(l, rcPlot.bottom);
            pDC->LineTo(l, yTop);
        };
        // A drag narrower than 3 pixels draws no box, so a plain click leaves no outline.
        if (m_set.m_bBoxSelect[0] && std::abs(m_set.m_rcDragBox.right - m_set.m_rcDragBox.left) >= 3)
            outline(m_set.m_rcDragBox.left, m_set.m_rcDragBox.right);
        if (m_set.m_bBoxSelect[1]) outline(m_set.m_anBoxSelect[0], m_set.m_anBoxSelect[1]);
    }

    // The play cursor: where a sound played once has got to across the plot.
    if (m_set.m_bPlaying && !m_set.m_bTableMode && !m_set.m_bMeterMode) {
        CPenSelector pen(PLAY_CURSOR, 1, pDC);
        // m_nPlayCursorX is an offset from the plot's left edge.
        const int x = rcPlot.left + m_set.m_nPlayCursorX;
        pDC->MoveTo(x, rcPlot.top);
        pDC->LineTo(x, rcPlot.bottom);
    }

    // Elapsed-time clock under the time axis's labels.
    if (m_cap.m_bCapturing && !m_set.m_bTableMode && !m_set.m_bMeterMode && !m_gr.m_vecAxes.empty()) {
        const CGraphAxis& axisX = m_gr.m_vecAxes[0];
        CFontSelector font(&axisX.m_fontTick, pDC, false);
        const int nHeight = pDC->GetTextExtent(QStringLiteral("100s")).cy;
        const int y = axisX.m_nOriginY + axisX.m_nTickLength + nHeight;
        m_gr.m_nTimeLabelBottom = y;
        pDC->SetTextColor(0);
        const int nBkOld = pDC->SetBkMode(TRANSPARENT);
        m_gr.m_rcElapsedClock = CRect(15, y, 105, y + nHeight);
        pDC->DrawText(QStringLiteral("%1 s").arg(nCaptureSeconds), m_gr.m_rcElapsedClock,
                      DT_CENTER | DT_SINGLELINE);
        pDC->SetBkMode(nBkOld);
    }
}

// A stored position of 138 maps to the plot's middle column, (138 - 38) / 200 = 0.5. A stored
// value of 156 maps to half the height above the bottom that lies below the margin.
void CViewPainter::DrawFileAnnotations(CDCEx* pDC) {
    const CRect& rc = m_gr.m_rcPlot;
    const int sel = std::clamp(m_cap.m_nCurChannel, 0, CHANNEL_COUNT - 1);
    const double dMargin = m_gr.m_axisY[sel].m_dMargin;
    for (int i = 0; i < 4; ++i) {
        const QString& strText = m_set.m_strFileAnnotation[static_cast<std::size_t>(i)];
        if (strText.isEmpty()) continue;
        const int x = rc.left + rc.Width() * (m_set.m_anFileAnnotationPos[static_cast<std::size_t>(i)] - 38) / 200;
        const int y = rc.bottom - static_cast<int>((rc.Height() - dMargin) *
                                                   (m_set.m_anFileAnnotationValue[static_cast<std::size_t>(i)] - 76) / 160.0);
        CGraphLabel& label = m_gr.m_aLabel[LABEL_ANNOTATION + i];
        label.m_strText = strText;
        // With thick lines only a circle sized by the axis's line scale is drawn. The label's
        // visibility and rectangle are left untouched.
        if (m_set.m_bThickLines) {
            CPenSelector pen(MAGENTA, 3, pDC);
            pDC->SelectNullBrush();
            const int r = 15 * m_gr.m_axisY[sel].m_nLineScale;
            pDC->Ellipse(x - r, y - r, x + r, y + r);
            continue;
        }
        CPenSelector pen(MAGENTA, 1, pDC);
        const int nBkOld = pDC->SetBkMode(TRANSPARENT);
        pDC->Ellipse(x - 15, y - 15, x + 15, y + 15);
        pDC->SetBkMode(nBkOld);
        label.m_bVisible = 1;
        const CSize size = MeasureText(pDC, strText);
        // The label goes right of and below the circle, and flips to the left or above when it
        // would pass the plot's right or bottom edge.
        const int l = x + size.cx < rc.right ? x : x - size.cx;
        const int t = y + 15 + size.cy > rc.bottom ? y - 15 - size.cy : y + 15;
        label.m_rect = CRect(l, t, l + size.cx, t + size.cy);
    }
}

// Mode 1 marks one cursor point, and modes 2 and 3 mark two. The points are built from m_rcCursor
// entries 2 and 0, then 3 and 1.
void CViewPainter::DrawMeasurementMarks(CDCEx* pDC) {
    if (m_set.m_bHideMeasureMarks || m_set.m_nCursorMode < 1 || m_set.m_nCursorMode > 3) return;
    const int s = m_set.m_nMarkerSize / 2;
    std::vector<CPoint> aPoints{CPoint(m_set.m_rcCursor[2], m_set.m_rcCursor[0])};
    if (m_set.m_nCursorMode != 1) aPoints.emplace_back(m_set.m_rcCursor[3], m_set.m_rcCursor[1]);
    // Thin marks are a plus sign with arms of half the marker size.
    if (!m_set.m_bThickLines) {
        CPenSelector pen(MAGENTA, 1, pDC);
        for (const CPoint& p : aPoints) {
            for (auto [dx, dy] : {std::pair{s, 0}, std::pair{-s, 0}, std::pair{0, s}, std::pair{0, -s}}) {
                pDC->MoveTo(p.x, p.y);
                pDC->LineTo(p.x + dx, p.y + dy);
            }
        }
        return;
    }
    CPenSelector pen(MAGENTA, 3, pDC);
    // b is half the arm thickness of the outlined cross. Size 20 gives 20 / 8 = 2, so b = int(2.5
    // + 0.5) = 3. Size 15 gives 15 / 8 = 1, which is not above 1, so b = 1.
    const int b = m_set.m_nMarkerSize / 8 > 1 ? static_cast<int>(m_set.m_nMarkerSize / 8.0 + 0.5) : 1;
    const int r = s + b;
    for (const CPoint& p : aPoints) {
        const int x = p.x, y = p.y;
        // Twelve corners, closed by repeating the first, trace the cross outline clockwise from
        // the right arm's upper inner corner.
        const CPoint outline[] = {{x + b, y - b}, {x + r, y - b}, {x + r, y + b}, {x + b, y + b}, {x + b, y + r},
                                  {x - b, y + r}, {x - b, y + b}, {x - r, y + b}, {x - r, y - b}, {x - b, y - b},
                                  {x - b, y - r}, {x + b, y - r}, {x + b, y - b}};
        pDC->MoveTo(outline[0]);
        for (int k = 1; k < 13; ++k)
            pDC->LineTo(outline[k]);
    }
}

// A white square Scaled(30) on a side at the plot's top right, outlined in cr, holding a filled
// circle in cr inset by 2 pixels. Its rectangle is kept in shared state.
void CViewPainter::DrawLinkIndicator(CDCEx* pDC, COLORREF cr) {
    const int a = Scaled(30, m_gr.m_fScaleX);
    const CRect& rc = m_gr.m_rcPlot;
    m_gr.m_rcLinkIndicator = CRect(rc.right - a, rc.top, rc.right, rc.top + a);
    CPenSelector pen(cr, 1, pDC);
    {
        CBrushSelector brush(WHITE, pDC);
        pDC->Rectangle(m_gr.m_rcLinkIndicator);
    }
    CBrushSelector brush(cr, pDC);
    const CRect& r = m_gr.m_rcLinkIndicator;
    pDC->Ellipse(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2);
}
