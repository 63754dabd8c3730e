#pragma once
// The printed page: a header with the user's name and class, the date and
// time, the comments, the legend of the active channels, a rule and the
// title, and below the top quarter of the page the graph, scaled from window
// pixels to page pixels. The graph is drawn by the same axes, series, labels
// and painter routines as the screen, from a print snapshot of the display
// state with an owner of its own: the view's state is only read, so the
// screen looks the same before and after a print.
//
// Also here: the print job over a paint device (a printer or a PDF file) and
// what it reports, and the rules of a print run from the command line.
#include "acquisition/CaptureState.h"
#include "graph/GraphState.h"
#include "graph/ViewSettingsState.h"

#include <QDateTime>
#include <QSize>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QPaintDevice;
class QPainter;
class QPagedPaintDevice;

/// What the page-header dialog edits: the page texts in the view's order
/// ([0] class, [1] name, [2] comments, [3] title) and the two options.
struct CPrintHeader {
    std::array<QString, 4> astrPrintInfo;
    BYTE bShowGrid = 0;
    BYTE bBlackWhite = 0;
};

/// Indexes of the page texts in m_strPrintInfo.
enum EPrintInfo : int { PRINT_CLASS = 0, PRINT_NAME = 1, PRINT_COMMENTS = 2, PRINT_TITLE = 3 };

namespace PrintPage {

/// The scale from window to page pixels: the smaller of trunc(0.5 H / client
/// height) and trunc(0.9 W / client width). When that integer is 0 (a client
/// wider or higher than the page allows) the real factor that fits is taken,
/// so the graph still fits on the page instead of collapsing.
double GraphScale(int nPageWidth, int nPageHeight, int nClientWidth, int nClientHeight);

/// The page's date and time, in English whatever the user's locale:
/// "Thursday, March 7, 2024\n9:05 AM" (12-hour clock, 0 h is 12 AM, 12 h 12 PM).
QString DateText(const QDateTime& when);

/// The band of the legend line of channel ch (0-3) on a page H pixels high:
/// channel 1 from H/8 to 5H/32, then a band of H/32 per channel down to H/4.
struct CBand {
    int nTop = 0;
    int nBottom = 0;
};
CBand LegendBand(int ch, int nPageHeight);

/// The smallest text the page prints, in points: every font is at least this.
constexpr double LEGIBLE_POINTS = 7.0;
/// The character height in pixels of LEGIBLE_POINTS at nDpi dots per inch.
int LegiblePixels(int nDpi);
/// A font height (negative: character height, positive: cell height, as the
/// fonts take it) raised to a character height of at least nMinPixels.
int LegibleFontHeight(int nHeight, int nMinPixels);

/// A pen: colour and width in page pixels.
struct CPrintPen {
    COLORREF cr = 0;
    int nWidth = 1;
};
/// The sample line beside a channel's legend in black and white: channel 1
/// black, 2 light grey (0xC0C0C0), 3 grey (0x808080), each 4s wide; channel 4
/// black, s wide (never below one pixel).
CPrintPen BlackWhiteLegendPen(int ch, double dScale);
/// A channel's trace in black and white: its colour and how many times wider
/// than its coloured line it is drawn (channel 4 keeps its width).
struct CBlackWhiteTrace {
    COLORREF cr = 0;
    int nWidthFactor = 1;
};
CBlackWhiteTrace BlackWhiteTrace(int ch);
/// The grid colour of the page (cyan in colour, dark cyan in black and white).
COLORREF GridColor(bool bBlackWhite);

/// Where a print from the command line writes its PDF when there is no
/// printer: file.pdf beside file.tka, or in the data folder when the
/// capture's folder is not writable; when that name is taken, the next free
/// one (FreePdfPath).
QString PdfPathFor(const QString& strCaptureFile, const QString& strDataFolder);
/// strWanted when it is free for writing (absent, or a regular file of the
/// user's); else the first free one of x-1.pdf, x-2.pdf, ... beside it. A
/// symbolic link, a folder or another user's file is never written over.
QString FreePdfPath(const QString& strWanted);

} // namespace PrintPage

/// What a print came to.
struct CPrintOutcome {
    enum EResult {
        None,      ///< nothing ran (no print hook)
        Deferred,  ///< waits for the capture to stop; the print follows then
        Cancelled, ///< a dialog was cancelled: nothing printed
        Printed,   ///< the printer accepted the job
        WrotePdf,  ///< the page was written to strPdfPath
        Failed,    ///< nothing printed; strReason says why
    };
    EResult eResult = None;
    /// The printer's name or the PDF's path.
    QString strTarget;
    QString strPdfPath;
    QString strReason;
    bool Succeeded() const { return eResult == Printed || eResult == WrotePdf; }
};

/// Where a page goes: a printer or a PDF file.
class CPrintTarget {
public:
    virtual ~CPrintTarget() = default;
    virtual QPagedPaintDevice* Device() = 0;
    /// The printer's name or the PDF's path, for messages.
    virtual QString Name() const = 0;
    /// The PDF written, when the target is a file.
    virtual QString PdfPath() const { return {}; }
    /// After the painter has ended: false, with a reason, when the job failed.
    virtual bool Finished(QString& strReason) = 0;
};

/// A PDF file written through QPdfWriter (A4, 600 dpi) into a new file
/// beside strPath, which takes strPath's name only when the page was written
/// whole and the name is still free for writing (never through a link; a
/// name taken meanwhile gives way to the next free one).
std::unique_ptr<CPrintTarget> MakePdfFileTarget(const QString& strPath);

/// Runs one page on a target: begins a painter (a target that cannot be
/// opened fails with its reason), draws, ends and asks the target whether the
/// job went through.
CPrintOutcome RunPrintJob(CPrintTarget& target, const std::function<void(QPainter&)>& fnDrawPage);

/// The page of the current graph. Built over the view's state, which it only
/// reads: the graph objects and points are copied into the snapshot and
/// scaled there.
class CPrintPage {
public:
    CPrintPage(CCaptureState& cap, const CViewSettingsState& settings, const CGraphState& graph,
               IGraphOwner& viewOwner);
    ~CPrintPage();
    CPrintPage(const CPrintPage&) = delete;
    CPrintPage& operator=(const CPrintPage&) = delete;

    /// Draws the page into a painter on a device of nWidth x nHeight pixels
    /// at nDpiY dots per inch. sizeClient is the view's client area the
    /// graph was laid out for.
    void Render(QPainter& painter, int nWidth, int nHeight, int nDpiY, const QSize& sizeClient,
                const CPrintHeader& header, const QDateTime& now);

    /// The scale, header height and left edge of the graph of the last Render (tests).
    double Scale() const { return m_dScale; }
    int HeaderHeight() const { return m_nHeader; }
    int GraphLeft() const { return m_nLeft; }
    /// The graph state of the page as the last Render left it (tests).
    const CGraphState& PageGraph() const { return *m_pGraph; }

private:
    class COwner;
    void TakeSnapshot(const CPrintHeader& header);
    void MapGraph(int nWidth, int nHeight, const QSize& sizeClient);
    /// Window to page: x' = left + s x, y' = P + s y; an offset from the
    /// plot's left edge scales only.
    int X(int x) const;
    int Y(int y) const;
    int Offset(int x) const;

    CCaptureState& m_cap;
    const CViewSettingsState& m_viewSettings;
    const CGraphState& m_viewGraph;
    IGraphOwner& m_viewOwner;
    std::unique_ptr<CGraphState> m_pGraph;
    std::unique_ptr<CViewSettingsState> m_pSettings;
    std::unique_ptr<COwner> m_pOwner;
    double m_dScale = 1.0;
    int m_nHeader = 0;
    int m_nLeft = 0;
    bool m_bShowGrid = false;
};
