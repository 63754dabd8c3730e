/*
 * Lays out and draws one printed page of the view's graph, on a printer or into a PDF file.
 * CPrintPage::Render first fixes the page scale, left margin and header height, because X, Y and
 * Offset map screen coordinates through them. TakeSnapshot then copies the view's graph and
 * settings into page-owned copies whose axes, labels and series answer to a COwner instead of the
 * view. Render draws the header, legend, rule, title, axes, clipped traces, marks, box selection
 * and labels in that order, while CAxisGridGuard puts back the grid colour and width that all axes
 * share. RunPrintJob opens a painter on a CPrintTarget, calls the drawing function and lets the
 * target finish.
 */
#include "files/PrintPage.h"

#include "graph/ViewPainter.h"
#include "platform/SystemPath.h"
#include "resources/StringTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr COLORREF BLACK = 0x000000;
constexpr COLORREF WHITE = 0xFFFFFF;
constexpr COLORREF BOX_PURPLE = 0xB400B4;
const QString HEADER_FACE = QStringLiteral("Trebuchet MS");
const QString TITLE_FACE = QStringLiteral("Arial");

// Rounds to the nearest integer with a floor of 1, so a scaled width never vanishes: 0.4 gives 1
// and 2.6 gives 3.
int AtLeastOne(double d) {
    return std::max(1, static_cast<int>(std::lround(d)));
}

/// The grid colour and width shared by all axes, put back when the page is done.
class CAxisGridGuard {
public:
    // The statics are captured at construction and restored by the destructor on every way out of
    // Render. Width() keeps the screen's width available as the base for the page's scaled grid
    // width while the static itself is overwritten.
    CAxisGridGuard() : m_clr(CGraphAxis::m_clrGrid), m_nWidth(CGraphAxis::m_nGridWidth) {}
    ~CAxisGridGuard() {
        CGraphAxis::m_clrGrid = m_clr;
        CGraphAxis::m_nGridWidth = m_nWidth;
    }
    CAxisGridGuard(const CAxisGridGuard&) = delete;
    CAxisGridGuard& operator=(const CAxisGridGuard&) = delete;
    int Width() const { return m_nWidth; }

private:
    COLORREF m_clr;
    int m_nWidth;
};

/// A PDF file: written as a new file beside the target and moved over it
/// once the page is complete; never through a link (see PrintPage::PdfPathFor).
class CPdfFileTarget : public CPrintTarget {
public:
    // When the new file cannot be opened, m_pWriter stays null, so Device() returns null and
    // RunPrintJob reports m_strOpenError. Otherwise the page is A4 at 600 dpi with 5 mm margins.
    explicit CPdfFileTarget(const QString& strPath) : m_strPath(strPath) {
        if (!m_file.Open(strPath, m_strOpenError)) return;
        m_pWriter = std::make_unique<QPdfWriter>(&m_file.File());
        m_pWriter->setResolution(600);
        m_pWriter->setPageSize(QPageSize(QPageSize::A4));
        m_pWriter->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        m_pWriter->setTitle(QStringLiteral("Noverascope_v50"));
        m_pWriter->setCreator(QStringLiteral("Noverascope_v50"));
    }
    QPagedPaintDevice* Device() override { return m_pWriter.get(); }
    QString Name() const override { return m_strPath; }
    QString PdfPath() const override { return m_strPath; }
    // The order matters. The writer is released first, then the name is checked again, then the
    // file is committed. m_strPath may change here, and RunPrintJob reads PdfPath afterwards to
    // learn the final name.
    bool Finished(QString& strReason) override {
        m_pWriter.reset(); // the writer finishes the file when it goes
        // A name taken since it was chosen (a link planted meanwhile): the next free one.
        if (!IsFreeForWriting(m_strPath)) m_strPath = PrintPage::FreePdfPath(m_strPath);
        return m_file.Commit(m_strPath, strReason);
    }
    QString OpenError() const { return m_strOpenError; }

private:
    QString m_strPath;
    QString m_strOpenError;
    CSafeNewFile m_file;
    std::unique_ptr<QPdfWriter> m_pWriter;
};

/// The rows of the traces and of the measurement marks are the screen's,
/// scaled; the printed Y axis lays its labels out for its own title, which
/// prints larger than the screen's scaled. Each height above the plot's
/// bottom is stretched by the printed labels' span over the screen's,
/// scaled, so that every row stands where the printed labels say its value
/// is, as it does on the screen. A zero row marks "no point" and stays zero.
void FitToPrintedAxis(const CGraphAxis& axisScreen, const CGraphAxis& axisPage, double dScale, CGraphState& g,
                      CViewSettingsState& set) {
    const double dScreenSpan = axisScreen.m_nOriginY - axisScreen.m_rcArea.top - axisScreen.m_dMargin;
    const double dPageSpan = axisPage.m_nOriginY - axisPage.m_rcArea.top - axisPage.m_dMargin;
    // Written as negated comparisons, these checks also reject NaN. When either span or the scale
    // is not positive, nothing is changed.
    if (!(dScreenSpan > 0.0) || !(dPageSpan > 0.0) || !(dScale > 0.0)) return;
    // For example, a screen span of 200, a scale of 3 and a page span of 660 give k = 660 / 600 =
    // 1.1, so a point 100 page pixels above the bottom moves to 110 above it.
    const double k = dPageSpan / (dScale * dScreenSpan);
    const int nBottom = axisPage.m_nOriginY;
    auto fit = [&](int& y) {
        if (y == 0) return;
        const double d = nBottom - (nBottom - static_cast<double>(y)) * k;
        // The clamp keeps the rounded value inside the int range before the cast.
        y = static_cast<int>(std::lround(std::clamp(d, -1.0e6, 1.0e6)));
        if (y == 0) y = -1; // still a point
    };
    for (CPointRow& row : g.m_aPlotPoints)
        for (int& y : row)
            fit(y);
    for (int& y : g.m_anXYPointY)
        fit(y);
    for (int& y : g.m_anXYDerivY)
        fit(y);
    // The cursor heights are fitted only when the marks are shown, matching TakeSnapshot, which
    // maps them only then.
    if (!set.m_bHideMeasureMarks) {
        fit(set.m_rcCursor[0]);
        fit(set.m_rcCursor[1]);
    }
}

} // namespace

// --- Rules of the page ---------------------------------------------------------------

double PrintPage::GraphScale(int nPageWidth, int nPageHeight, int nClientWidth, int nClientHeight) {
    // A degenerate page or client size falls back to a scale of 1.
    if (nClientWidth <= 0 || nClientHeight <= 0 || nPageWidth <= 0 || nPageHeight <= 0) return 1.0;
    const double dByHeight = 0.5 * nPageHeight / nClientHeight;
    const double dByWidth = 0.9 * nPageWidth / nClientWidth;
    // The graph may take half the page height and 90% of its width, and the smaller whole factor
    // wins. A 4800×6600 page with an 800×600 client gives 5.5 by height and 5.4 by width, so the
    // scale is 5.
    const int nScale = std::min(static_cast<int>(dByHeight), static_cast<int>(dByWidth));
    if (nScale >= 1) return nScale;
    // Too large for an integer factor: the real one, so it still fits.
    return std::min(dByHeight, dByWidth);
}

QString PrintPage::DateText(const QDateTime& when) {
    const QDate d = when.date();
    const QTime t = when.time();
    const int nHour = t.hour();
    // 12-hour clock: hour 0 becomes 12 AM, 12 stays 12 PM, and 13 becomes 1 PM.
    const int nHour12 = nHour == 0 ? 12 : nHour > 12 ? nHour - 12 : nHour;
    const QString strMinutes =
        t.minute() < 10 ? QStringLiteral("0%1").arg(t.minute()) : QString::number(t.minute());
    // The two-argument arg fills %1 and %2, and each later arg fills the lowest remaining marker.
    // 13:05 on a date therefore ends with the line "1:05 PM". The clamps keep both name indexes in
    // range whatever the date returns.
    return QStringLiteral("%1, %2 %3, %4\n%5:%6 %7")
        .arg(UiText::Weekdays[std::clamp(d.dayOfWeek(), 1, 7) - 1],
             UiText::Months[std::clamp(d.month(), 1, 12) - 1])
        .arg(d.day())
        .arg(d.year())
        .arg(nHour12)
        .arg(strMinutes, nHour < 12 ? UiText::Am : UiText::Pm);
}

PrintPage::CBand PrintPage::LegendBand(int ch, int nPageHeight) {
    ch = std::clamp(ch, 0, CHANNEL_COUNT - 1);
    const int H = nPageHeight;
    static constexpr int TOPS[CHANNEL_COUNT] = {4, 5, 6, 7};
    // Each channel gets a band 1/32 of the page high, stacked between H/8 and H/4. With H = 3200:
    // channel 1 spans 400–500, channel 2 500–600, channel 3 600–700 and channel 4 700–800.
    const int nTop = ch == 0 ? H / 8 : TOPS[ch] * H / 32;
    const int nBottom = ch == CHANNEL_COUNT - 1 ? H / 4 : (TOPS[ch] + 1) * H / 32;
    return {nTop, nBottom};
}

int PrintPage::LegiblePixels(int nDpi) {
    // Converts the legibility floor from points to device pixels, rounding up, and never returns
    // less than 1 even for a zero or negative dpi.
    return std::max(1, static_cast<int>(std::ceil(LEGIBLE_POINTS * std::max(1, nDpi) / 72.0)));
}

int PrintPage::LegibleFontHeight(int nHeight, int nMinPixels) {
    // The requested height is kept when it already renders at least nMinPixels. Otherwise a
    // negative height asks for exactly nMinPixels of character height.
    return PixelSizeForCellHeight(nHeight) >= nMinPixels ? nHeight : -nMinPixels;
}

// Uses the same palette as BlackWhiteTrace, so the legend swatch looks like its trace. At scale
// 2.5, channel 1's pen is 10 wide and channel 4's is 3.
PrintPage::CPrintPen PrintPage::BlackWhiteLegendPen(int ch, double dScale) {
    switch (ch) {
    case 0:
        return {BLACK, AtLeastOne(4 * dScale)};
    case 1:
        return {0xC0C0C0, AtLeastOne(4 * dScale)};
    case 2:
        return {0x808080, AtLeastOne(4 * dScale)};
    default:
        return {BLACK, AtLeastOne(dScale)};
    }
}

PrintPage::CBlackWhiteTrace PrintPage::BlackWhiteTrace(int ch) {
    switch (ch) {
    case 0:
        return {BLACK, 4};
    case 1:
        return {0xC0C0C0, 4};
    case 2:
        return {0x808080, 4};
    default:
        return {BLACK, 1};
    }
}

COLORREF PrintPage::GridColor(bool bBlackWhite) {
    return bBlackWhite ? 0x787800 : 0xFFFF00;
}

QString PrintPage::PdfPathFor(const QString& strCaptureFile, const QString& strDataFolder) {
    const QFileInfo info(strCaptureFile);
    // The complete base name drops only the last suffix. When it is empty, "filename" stands in.
    const QString strName =
        info.completeBaseName().isEmpty() ? QStringLiteral("filename") : info.completeBaseName();
    const QString strPdf = strName + QStringLiteral(".pdf");
    const QFileInfo folder(info.absolutePath());
    // The PDF goes beside the capture when that folder is a writable directory, otherwise into the
    // data folder. Both paths pass through FreePdfPath, so "/d/run.cap" gives "/d/run.pdf" or
    // "/d/run-1.pdf".
    if (folder.isDir() && folder.isWritable()) return FreePdfPath(QDir(info.absolutePath()).filePath(strPdf));
    return FreePdfPath(QDir(strDataFolder).filePath(strPdf));
}

QString PrintPage::FreePdfPath(const QString& strWanted) {
    if (IsFreeForWriting(strWanted)) return strWanted;
    // x.pdf is taken: x-1.pdf, x-2.pdf, ... in the same folder.
    const qsizetype nSep = strWanted.lastIndexOf(QLatin1Char('/'));
    const QString strFolder = strWanted.left(nSep + 1);
    QString strBase = strWanted.mid(nSep + 1);
    // The suffix is matched without regard to case, so "A.PDF" continues as "A-1.pdf".
    if (strBase.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) strBase.chop(4);
    for (int n = 1; n < 10000; ++n) {
        const QString strCandidate = strFolder + strBase + QStringLiteral("-%1.pdf").arg(n);
        if (IsFreeForWriting(strCandidate)) return strCandidate;
    }
    return strWanted; // nothing free: the write refuses the name and says why
}

// --- The print job ----------------------------------------------------------------------

std::unique_ptr<CPrintTarget> MakePdfFileTarget(const QString& strPath) {
    return std::make_unique<CPdfFileTarget>(strPath);
}

CPrintOutcome RunPrintJob(CPrintTarget& target, const std::function<void(QPainter&)>& fnDrawPage) {
    CPrintOutcome outcome;
    outcome.strTarget = target.Name();
    outcome.strPdfPath = target.PdfPath();
    QPagedPaintDevice* pDevice = target.Device();
    QPainter painter;
    // A null device or a painter that will not start both count as failures. Only a PDF target
    // whose file never opened can supply its own reason.
    if (!pDevice || !painter.begin(pDevice)) {
        outcome.eResult = CPrintOutcome::Failed;
        QString strReason;
        if (auto* pPdf = dynamic_cast<CPdfFileTarget*>(&target); pPdf && !pDevice)
            strReason = pPdf->OpenError();
        outcome.strReason =
            strReason.isEmpty() ? FileMsg::PrinterNotOpened : strReason;
        return outcome;
    }
    fnDrawPage(painter);
    const bool bEnded = painter.end();
    QString strReason;
    // Finished is called even when end() failed. A reason it gives is preferred over the generic
    // refusal message.
    const bool bFinished = target.Finished(strReason);
    // The name a PDF finally went to.
    outcome.strPdfPath = target.PdfPath();
    // The target's name is refreshed only for PDF targets, since only they can move to another
    // name while finishing.
    if (!outcome.strPdfPath.isEmpty()) outcome.strTarget = target.Name();
    if (!bEnded || !bFinished) {
        outcome.eResult = CPrintOutcome::Failed;
        outcome.strReason = strReason.isEmpty() ? FileMsg::PrinterRefused : strReason;
        return outcome;
    }
    // Success is reported as printed when there is no PDF path, and as a written PDF otherwise.
    outcome.eResult = outcome.strPdfPath.isEmpty() ? CPrintOutcome::Printed : CPrintOutcome::WrotePdf;
    return outcome;
}

// --- The page -------------------------------------------------------------------------------

/// The snapshot's owner: the view's answers, except for what the page
/// changes (plot rectangle, thick lines, grid, colours, point arrays).
class CPrintPage::COwner : public IGraphOwner {
public:
    // Forwards every query to the view except the plot rectangle, axis colour, thick lines, grid,
    // status text and XY point arrays, which come from the page's snapshot.
    explicit COwner(CPrintPage& page) : m_page(page), m_view(page.m_viewOwner) {}
    CRect PlotRect() const override { return m_page.m_pGraph->m_rcPlot; }
    COLORREF AxisColor() const override { return m_page.m_pSettings->m_clrAxis; }
    bool ThickLines() const override { return true; }
    bool PrintShowGrid() const override { return m_page.m_bShowGrid; }
    double SelectedYAxisMargin() const override {
        // The selected channel is clamped so the axis index stays inside m_axisY.
        const int sel = std::clamp(m_page.m_cap.m_nCurChannel, 0, CHANNEL_COUNT - 1);
        return m_page.m_pGraph->m_axisY[static_cast<std::size_t>(sel)].m_dMargin;
    }
    // The status line under the time axis is a passing note of the screen.
    QString StatusText() const override { return {}; }
    bool XYMode() const override { return m_view.XYMode(); }
    bool OwnDataPlotted() const override { return m_view.OwnDataPlotted(); }
    bool OwnDataConnect() const override { return m_view.OwnDataConnect(); }
    bool OwnDataShowMarkers() const override { return m_view.OwnDataShowMarkers(); }
    bool LinearRegression() const override { return m_view.LinearRegression(); }
    int RegressionLineChannel() const override { return m_view.RegressionLineChannel(); }
    bool Differentiation() const override { return m_view.Differentiation(); }
    bool DerivativeShown() const override { return m_view.DerivativeShown(); }
    bool SecondDerivativeShown() const override { return m_view.SecondDerivativeShown(); }
    bool IntegrationShown() const override { return m_view.IntegrationShown(); }
    int IntegrationChannel() const override { return m_view.IntegrationChannel(); }
    int IntegrationIndex() const override { return m_view.IntegrationIndex(); }
    int SampleCount() const override { return m_view.SampleCount(); }
    bool TraceMode(int ch) const override { return m_view.TraceMode(ch); }
    int SamplesPerTick() const override { return m_view.SamplesPerTick(); }
    double SamplesPerPoint() const override { return m_view.SamplesPerPoint(); }
    CXYPoints XYPoints() const override {
        const CGraphState& g = *m_page.m_pGraph;
        // The count is capped by both vectors' sizes, so the painter never reads past either
        // array.
        const int n = std::min<int>(g.m_nXYPointCount,
                                    static_cast<int>(std::min(g.m_anXYPointX.size(), g.m_anXYPointY.size())));
        return {g.m_anXYPointX.data(), g.m_anXYPointY.data(), n};
    }
    CXYPoints XYDerivativePoints() const override {
        const CGraphState& g = *m_page.m_pGraph;
        const int n = std::min<int>(g.m_nDownscaleCount,
                                    static_cast<int>(std::min(g.m_anXYDerivX.size(), g.m_anXYDerivY.size())));
        return {g.m_anXYDerivX.data(), g.m_anXYDerivY.data(), n};
    }
    // The page leaves the view's decimation step alone.
    void SetXYPointStep(int, int) override {}

private:
    CPrintPage& m_page;
    IGraphOwner& m_view;
};

CPrintPage::CPrintPage(CCaptureState& cap, const CViewSettingsState& settings, const CGraphState& graph,
                       IGraphOwner& viewOwner)
    : m_cap(cap), m_viewSettings(settings), m_viewGraph(graph), m_viewOwner(viewOwner) {}

// The destructor is defined here, where COwner is a complete type, so the unique_ptr holding it
// can delete it.
CPrintPage::~CPrintPage() = default;

int CPrintPage::X(int x) const {
    // X adds the left margin and is used for absolute positions. Offset scales only and is used
    // for distances from the plot's left edge. With scale 5 and left 400, X(10) is 450 and
    // Offset(10) is 50.
    return m_nLeft + Offset(x);
}

int CPrintPage::Offset(int x) const {
    return static_cast<int>(std::lround(m_dScale * x));
}

int CPrintPage::Y(int y) const {
    // The graph is pushed down past the header: with header 1650 and scale 5, Y(10) is 1700.
    return m_nHeader + static_cast<int>(std::lround(m_dScale * y));
}

// m_dScale, m_nLeft and m_nHeader must already be set, because every mapping below uses them. Each
// axis, label and series is pointed at the page's COwner, so drawing queries the page instead of
// the view.
void CPrintPage::TakeSnapshot(const CPrintHeader& header) {
    m_bShowGrid = header.bShowGrid != 0;
    m_pGraph = std::make_unique<CGraphState>();
    m_pSettings = std::make_unique<CViewSettingsState>(m_viewSettings);
    m_pOwner = std::make_unique<COwner>(*this);
    CGraphState& g = *m_pGraph;
    const CGraphState& v = m_viewGraph;

    g.m_axisY = v.m_axisY;
    g.m_vecAxes = v.m_vecAxes;
    // Render reads m_vecAxes[0], so at least one X axis must exist.
    if (g.m_vecAxes.empty()) g.m_vecAxes.emplace_back();
    for (std::size_t i = 0; i < g.m_aLabel.size(); ++i)
        g.m_aLabel[i] = v.m_aLabel[i];
    g.m_nXPointCount = v.m_nXPointCount;
    g.m_fScaleX = v.m_fScaleX;
    g.m_fScaleY = v.m_fScaleY;
    g.m_anTableOrigin = v.m_anTableOrigin;
    g.m_nDownscaleCount = v.m_nDownscaleCount;
    g.m_nXYPointCount = v.m_nXYPointCount;
    for (auto& axis : g.m_axisY)
        axis.m_pView = m_pOwner.get();
    for (auto& axis : g.m_vecAxes)
        axis.m_pView = m_pOwner.get();
    for (auto& label : g.m_aLabel)
        label.m_pView = m_pOwner.get();

    // The screen points, page-mapped: x' = s x (offsets from the plot's
    // left edge), y' = P + s y. A zero y marks "no point" and stays zero.
    auto mapRowY = [&](const CPointRow& from, CPointRow& to) {
        for (std::size_t k = 0; k < from.size(); ++k)
            to[k] = from[k] == 0 ? 0 : Y(from[k]);
    };
    auto mapRowX = [&](const CPointRow& from, CPointRow& to) {
        for (std::size_t k = 0; k < from.size(); ++k)
            to[k] = Offset(from[k]);
    };
    for (const CGraphDataSeries& series : v.m_vecSeries) {
        CGraphDataSeries copy = series;
        copy.m_nMarkerSize = series.m_nMarkerSize;
        copy.m_pView = m_pOwner.get();
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            // A series is matched to a channel's row by its pointer into the view's arrays, then
            // redirected to the page's mapped copy. A series pointing anywhere else keeps its
            // pointer.
            if (series.m_pY == v.m_aPlotPoints[ch].data()) {
                mapRowY(v.m_aPlotPoints[ch], g.m_aPlotPoints[ch]);
                copy.m_pY = g.m_aPlotPoints[ch].data();
            }
            if (series.m_pX == v.m_aPointIndex[ch].data()) {
                mapRowX(v.m_aPointIndex[ch], g.m_aPointIndex[ch]);
                copy.m_pX = g.m_aPointIndex[ch].data();
            }
        }
        g.m_vecSeries.push_back(copy);
    }
    auto mapXY = [&](const std::vector<int>& ax, const std::vector<int>& ay, std::vector<int>& bx,
                     std::vector<int>& by) {
        bx.resize(ax.size());
        by.resize(ay.size());
        for (std::size_t k = 0; k < ax.size(); ++k)
            bx[k] = X(ax[k]);
        for (std::size_t k = 0; k < ay.size(); ++k)
            by[k] = Y(ay[k]);
    };
    // XY points are absolute positions, so they go through X rather than Offset.
    mapXY(v.m_anXYPointX, v.m_anXYPointY, g.m_anXYPointX, g.m_anXYPointY);
    mapXY(v.m_anXYDerivX, v.m_anXYDerivY, g.m_anXYDerivX, g.m_anXYDerivY);

    // The marks and the box, and the page's colours.
    CViewSettingsState& set = *m_pSettings;
    set.m_bThickLines = 1;
    set.m_clrAxis = WHITE;
    set.m_clrBackground = WHITE;
    // The marker size and the cursors change only when the marks are shown. Cursors 0 and 1 are
    // heights mapped by Y, and 2 and 3 are positions mapped by X.
    if (!set.m_bHideMeasureMarks) {
        set.m_nMarkerSize = AtLeastOne(set.m_nMarkerSize * m_dScale);
        set.m_rcCursor[0] = Y(set.m_rcCursor[0]);
        set.m_rcCursor[1] = Y(set.m_rcCursor[1]);
        set.m_rcCursor[2] = X(set.m_rcCursor[2]);
        set.m_rcCursor[3] = X(set.m_rcCursor[3]);
    }
}

void CPrintPage::Render(QPainter& painter, int W, int H, int nDpiY, const QSize& sizeClient,
                        const CPrintHeader& header, const QDateTime& now) {
    using namespace PrintPage;
    // u is device pixels per point, at least 1. At 600 dpi it is 8, so the 15-point header font
    // asks for a height of -120.
    const int u = std::max(1, nDpiY / 72);
    const bool bBw = header.bBlackWhite != 0;
    m_dScale = GraphScale(W, H, sizeClient.width(), sizeClient.height());
    m_nHeader = H / 4;
    // The graph is centred across the page: its Y axis's labels are printed
    // larger than on the screen and need the room left of the plot.
    m_nLeft = std::max(0, (W - Offset(sizeClient.width())) / 2);
    TakeSnapshot(header);
    CGraphState& g = *m_pGraph;
    CViewSettingsState& set = *m_pSettings;
    CViewPainter viewPainter(m_cap, set, g, m_pOwner.get());
    // Declared here, the guard restores the axes' shared grid colour and width when Render
    // returns.
    const CAxisGridGuard gridGuard;
    const double s = m_dScale;
    const int nLine = AtLeastOne(s);

    CDCEx dc(&painter);
    CDCEx* pDC = &dc;
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(BLACK);
    const std::array<QString, 4>& info = header.astrPrintInfo;

    // No printed text is smaller than about 7 points, whatever the scale.
    const int nLegible = LegiblePixels(nDpiY);
    auto legible = [nLegible](int nHeight) { return LegibleFontHeight(nHeight, nLegible); };
    auto legibleFont = [nLegible](const CFont& font) {
        LOGFONT lf = font.GetLogFont();
        const int nPixels = PixelSizeForCellHeight(lf.lfHeight);
        if (nPixels < nLegible) {
            // The width grows in proportion to the height so the face keeps its shape: 20 pixels
            // raised to 40 turns a width of 8 into 16, and a width of 0 stays 0.
            lf.lfWidth = lf.lfWidth * nLegible / std::max(1, nPixels);
            lf.lfHeight = -nLegible;
        }
        return lf;
    };

    // Header: identity, date, comments and the channel legend.
    int a = 1;
    {
        CQuickFont font(HEADER_FACE, legible(-15 * u), FW_NORMAL);
        CFontSelector select(&font, pDC, false);
        pDC->DrawText(
            QStringLiteral("%1 : %2\n%3 : %4")
                .arg(UiText::PrintName, info[PRINT_NAME], UiText::PrintClass, info[PRINT_CLASS]),
            CRect(100, 100, W - 100, H / 4), DT_LEFT | DT_TOP);
        pDC->DrawText(DateText(now), CRect(W / 2, 100, W - 100, H / 8), DT_RIGHT | DT_TOP);
        const QString strMonth = UiText::Months[std::clamp(now.date().month(), 1, 12) - 1];
        // a is the month name's mean character width in the header font. It serves as the unit for
        // the black-and-white legend: "March" at 250 pixels gives a = 50.
        a = std::max(1, MeasureText(pDC, strMonth).cx / static_cast<int>(strMonth.size()));
        pDC->DrawText(QStringLiteral("%1 : \n%2").arg(UiText::PrintComments, info[PRINT_COMMENTS]),
                      CRect(200, H * 13 / 16, W, H), DT_LEFT | DT_TOP | DT_WORDBREAK);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            if (!m_cap.m_abChannelOn[ch]) continue;
            const CBand band = LegendBand(ch, H);
            const QString strLegend = QStringLiteral("CH %1: %2\n")
                                          .arg(ch + 1)
                                          .arg(m_cap.m_strSensorName[static_cast<std::size_t>(ch)]);
            if (!bBw) {
                pDC->DrawText(strLegend, CRect(100, band.nTop, W - 100, band.nBottom), DT_RIGHT | DT_TOP);
                continue;
            }
            pDC->DrawText(strLegend, CRect(100, band.nTop, W - 6 * a - 100, band.nBottom), DT_RIGHT | DT_TOP);
            const CPrintPen pen = BlackWhiteLegendPen(ch, s);
            CPenSelector select(pen.cr, pen.nWidth, pDC);
            const int m = (band.nTop + band.nBottom) / 2;
            pDC->MoveTo(W - 5 * a - 100, m);
            pDC->LineTo(W - 100, m);
        }
    }
    {
        // The rule under the header sits at H/8 − 50 and is 10 pixels thick, at any scale.
        CPenSelector pen(BLACK, 10, pDC);
        pDC->MoveTo(50, H / 8 - 50);
        pDC->LineTo(W - 50, H / 8 - 50);
    }

    // The graph's colours and its place on the page.
    CGraphAxis::m_clrGrid = GridColor(bBw);
    // The grid is scaled from the screen width the guard saved, so it grows with the page and is
    // at least 1 pixel.
    CGraphAxis::m_nGridWidth = AtLeastOne(gridGuard.Width() * s);
    const CRect rcClient(X(0), Y(0), X(sizeClient.width()), Y(sizeClient.height()));
    pDC->FillSolidRect(rcClient, WHITE);
    const CRect& rcView = m_viewGraph.m_rcPlot;
    g.m_rcPlot = CRect(X(rcView.left), Y(rcView.top), X(rcView.right), Y(rcView.bottom));
    const CRect& rcPlot = g.m_rcPlot;
    const auto& inset = g.m_anTableOrigin;
    // The frame is the client area inset by the table origin on each side, with the top pushed
    // down by one table row.
    const CRect rcFrame(X(inset[0]), Y(set.m_nTableRowHeight + inset[1]), X(sizeClient.width() - inset[2]),
                        Y(sizeClient.height() - inset[3]));
    {
        CPenSelector pen(BLACK, nLine, pDC);
        pDC->MoveTo(rcPlot.left, rcPlot.top);
        pDC->LineTo(rcPlot.right, rcPlot.top);
        // The top border is always drawn. The right border is added only in black and white.
        if (bBw) {
            pDC->MoveTo(rcPlot.right, rcPlot.top);
            pDC->LineTo(rcPlot.right, rcPlot.bottom);
        }
    }
    viewPainter.UpdateAxisTitles();

    // Title, centred just above the rule (from H/10 down, an 18-point
    // title would be struck through by the rule at H/8 - 50).
    {
        CQuickFont font(TITLE_FACE, legible(-18 * u), FW_NORMAL);
        CFontSelector select(&font, pDC, false);
        const QString strTitle = QStringLiteral("%1").arg(info[PRINT_TITLE]);
        // The title's bottom stays at least 10 pixels above the rule. With H = 7000 and a title
        // 150 high, H/10 is 700 and the other bound is 665, so the title starts at 665 and ends at
        // 815, while the rule is at 825.
        const int nTop = std::min(H / 10, H / 8 - 60 - MeasureText(pDC, strTitle).cy);
        pDC->DrawText(strTitle, CRect(50, nTop, W - 50, 2 * H / 10), DT_CENTER);
    }

    // Axes: the selected channel's Y axis and the X axes, scaled, in the page's fonts.
    const int sel = std::clamp(m_cap.m_nCurChannel, 0, CHANNEL_COUNT - 1);
    CGraphAxis& axisY = g.m_axisY[static_cast<std::size_t>(sel)];
    axisY.m_nLineScale = nLine;
    g.m_vecAxes[0].m_nLineScale = nLine;
    axisY.m_nOriginX = rcPlot.left;
    axisY.m_rcArea = rcFrame;
    const bool bSmall =
        axisY.HasRange() && std::fabs(axisY.m_dViewMin) < 10 && std::fabs(axisY.m_dViewMax) < 10;
    // A range within ±10 gets three decimals on the ticks, and any other range gets two.
    axisY.m_strTickFormat = bSmall ? QStringLiteral("%5.3f") : QStringLiteral("%5.2f");
    for (CGraphAxis& axis : g.m_vecAxes) {
        axis.m_nOriginY = rcPlot.bottom;
        axis.m_nOriginX = rcPlot.left;
        axis.m_rcArea = rcFrame;
    }
    // At u = 8 the tick font asks for -100, or the legible minimum when that is larger.
    const int nTickHeight = legible(static_cast<int>(-12.5 * u));
    axisY.SetTickFont(HEADER_FACE, nTickHeight, FW_NORMAL);
    LOGFONT lfTitle = axisY.m_fontTitle.GetLogFont();
    // The title font is scaled by the page factor, then raised to the legible minimum if still too
    // small.
    lfTitle.lfHeight = static_cast<int>(lfTitle.lfHeight * s);
    lfTitle.lfWidth = static_cast<int>(lfTitle.lfWidth * s);
    {
        CFont scaled;
        scaled.CreateFontIndirect(lfTitle);
        axisY.SetTitleFontIndirect(legibleFont(scaled));
    }
    g.m_vecAxes[0].SetTickFont(HEADER_FACE, nTickHeight, FW_NORMAL);
    g.m_vecAxes[0].SetTitleFont(GRAPH_FONT_FACE, nTickHeight, FW_NORMAL);
    // X axes other than the first keep their own faces; only their sizes are raised to the legible
    // minimum.
    for (std::size_t i = 1; i < g.m_vecAxes.size(); ++i) {
        g.m_vecAxes[i].SetTickFontIndirect(legibleFont(g.m_vecAxes[i].m_fontTick));
        g.m_vecAxes[i].SetTitleFontIndirect(legibleFont(g.m_vecAxes[i].m_fontTitle));
    }
    // The axes go under the traces, as on the screen.
    axisY.m_nOriginY = rcPlot.bottom;
    pDC->SetTextColor(BLACK);
    axisY.Draw(pDC, true);
    // Fitting comes after the Y axis is drawn and reads that page axis. The traces and marks drawn
    // below then use the fitted heights.
    FitToPrintedAxis(m_viewGraph.m_axisY[static_cast<std::size_t>(sel)], axisY, s, g, set);
    if (set.m_bFileAnnotations) viewPainter.DrawFileAnnotations(pDC);
    pDC->SetTextColor(BLACK);
    for (CGraphAxis& axis : g.m_vecAxes)
        axis.Draw(pDC, true);

    // Traces, clipped to the plot, and the measurement marks.
    painter.save();
    // The clip extends nLine past the plot's bottom edge.
    painter.setClipRect(QRect(rcPlot.left, rcPlot.top, rcPlot.Width(), rcPlot.Height() + nLine));
    for (CGraphDataSeries& series : g.m_vecSeries) {
        series.m_nMarkerSize = AtLeastOne(series.m_nMarkerSize * s);
        // The widths are scaled first, then multiplied by the black-and-white factor for the
        // series' Y axis. At scale 5, a width of 1 becomes 5, and 20 for channel 1.
        series.m_nLineWidth = AtLeastOne(series.m_nLineWidth * s);
        if (bBw) {
            const CBlackWhiteTrace trace = BlackWhiteTrace(series.m_nYAxis);
            series.m_crColor = trace.cr;
            series.m_nMarkerSize *= trace.nWidthFactor;
            series.m_nLineWidth *= trace.nWidthFactor;
        }
        if (series.m_bVisible) series.Draw(pDC);
    }
    if (!set.m_bHideMeasureMarks) viewPainter.DrawMeasurementMarks(pDC);
    painter.restore();

    // The box selection.
    if (set.m_bBoxSelect[1]) {
        CPenSelector pen(BOX_PURPLE, nLine, pDC);
        const int x1 = X(set.m_anBoxSelect[0]), x2 = X(set.m_anBoxSelect[1]);
        pDC->MoveTo(x1, rcPlot.top);
        pDC->LineTo(x2, rcPlot.top);
        pDC->LineTo(x2, rcPlot.bottom);
        pDC->LineTo(x1, rcPlot.bottom);
        pDC->LineTo(x1, rcPlot.top);
    }

    // Labels in the page's font; each keeps room for its text.
    if (bBw)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            g.m_aLabel[static_cast<std::size_t>(LABEL_CHANNEL_TITLE + ch)].m_crText = BLACK;
    std::vector<CGraphLabel*> apTitles;
    // Each visible label's screen rectangle is mapped to the page once, given the page font, then
    // grown to hold its measured text plus 4 pixels.
    for (CGraphLabel* pLabel : g.m_labelList) {
        if (!pLabel->m_bVisible) continue;
        const CRect& rc = pLabel->m_rect;
        pLabel->m_rect = CRect(X(rc.left), Y(rc.top), X(rc.right), Y(rc.bottom));
        pLabel->SetFont(HEADER_FACE, legible(-10 * u), FW_NORMAL);
        {
            CFontSelector font(&pLabel->m_font, pDC, true);
            const CSize size = MeasureText(pDC, pLabel->m_strText);
            pLabel->m_rect.bottom = std::max(pLabel->m_rect.bottom, pLabel->m_rect.top + size.cy + 4);
            pLabel->m_rect.right = std::max(pLabel->m_rect.right, pLabel->m_rect.left + size.cx + 4);
        }
        // A pointer range test picks out the channel-title labels among all the labels.
        if (pLabel >= &g.m_aLabel[LABEL_CHANNEL_TITLE] &&
            pLabel < &g.m_aLabel[LABEL_CHANNEL_TITLE] + CHANNEL_COUNT)
            apTitles.push_back(pLabel);
    }
    // The channel titles in the plot stand one under the other by their
    // printed height: the screen's spacing, scaled, is less than a line of
    // the page's text.
    std::stable_sort(apTitles.begin(), apTitles.end(), [](const CGraphLabel* p1, const CGraphLabel* p2) {
        return p1->m_rect.top < p2->m_rect.top;
    });
    // Sorted by top, each title that would overlap the one above is moved down to that one's
    // bottom, keeping its height. Tops 100 and 110, each 60 high, become 100–160 and 160–220.
    int nNextTop = std::numeric_limits<int>::min();
    for (CGraphLabel* pTitle : apTitles) {
        CRect& rc = pTitle->m_rect;
        if (rc.top < nNextTop) {
            const int nHeight = rc.Height();
            rc.top = nNextTop;
            rc.bottom = nNextTop + nHeight;
        }
        nNextTop = rc.bottom;
    }
    // The labels are drawn only after every position has been settled.
    for (CGraphLabel* pLabel : g.m_labelList)
        if (pLabel->m_bVisible) pLabel->Draw(pDC);
}
