/*
 * Maps device-context drawing calls onto a QPainter. CDCEx keeps the selected pen, brush and font
 * (with its metrics), the text and background colours, the background mode and the current
 * position, and hands pen and brush to the painter only at each shape call. Fonts are described by
 * LOGFONT and turned into Qt fonts through MapFontFace and PixelSizeForCellHeight; the latter
 * divides a cell height by a line-height ratio that is measured once per family. The selectors
 * first call EnsureScale, so that with m_bScalePens set they multiply pen widths and font sizes by
 * the target-to-screen resolution ratio; their destructors put the previous object back. CMemDC
 * builds its image and painter in a base class that is constructed before CDCEx.
 */
#include "graph/DCEx.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

namespace {

// Read at every font conversion. SetGraphFontFamily affects only fonts converted afterwards, not
// QFonts already built.
QString g_strGraphFontFamily = QStringLiteral("DejaVu Sans");

/// Line height of a family per pixel of font size, measured once per family.
double CellHeightRatio(const QString& strFamily) {
    // The lock guards the static cache, which is shared by every call from any thread.
    static std::mutex s_mutex;
    static std::map<QString, double> s_ratio;
    const std::lock_guard<std::mutex> lock(s_mutex);
    auto it = s_ratio.find(strFamily);
    if (it != s_ratio.end()) return it->second;
    // This fallback is used when no GUI application exists and is then cached for the family, so a
    // later GUI start does not remeasure it.
    double dRatio = 1.164; // DejaVu Sans: (ascent + descent) / em
    // QFontMetrics needs a QGuiApplication; the check lets runs without one (command line, tests)
    // use the fallback.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFont font(strFamily);
        font.setPixelSize(200);
        const double dHeight = QFontMetricsF(font).height();
        if (dHeight > 0.0) dRatio = dHeight / 200.0;
    }
    s_ratio.emplace(strFamily, dRatio);
    return dRatio;
}

Qt::PenStyle QtPenStyle(int nStyle) {
    switch (nStyle) {
    case PS_DASH:
        return Qt::DashLine;
    case PS_DOT:
        return Qt::DotLine;
    case PS_NULL:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// Converts edges into Qt's origin and size: (10, 20, 50, 30) gives x 10, y 20, width 40, height
// 10.
QRect ToQRect(int l, int t, int r, int b) {
    return QRect(l, t, r - l, b - t);
}

/// Splits a text into lines at line feeds (a carriage return before one is dropped).
QStringList SplitLines(const QString& strText) {
    QString s = strText;
    // Only the pair "\r\n" is folded into a single break; a lone carriage return stays in the
    // text.
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s.split(QLatin1Char('\n'));
}

/// Greedy word wrap of one line into lines no wider than nWidth (a single
/// word wider than that stays on its own line).
QStringList WrapLine(const QFontMetrics& fm, const QString& strLine, int nWidth) {
    QStringList out;
    const QStringList words = strLine.split(QLatin1Char(' '));
    QString cur;
    for (const QString& w : words) {
        const QString cand = cur.isEmpty() ? w : cur + QLatin1Char(' ') + w;
        // A line is broken only once it already holds a word, so a word wider than nWidth is
        // placed alone. For example, "aa bb" measuring 60 at width 50 gives "aa" and then "bb".
        if (!cur.isEmpty() && fm.horizontalAdvance(cand) > nWidth) {
            out << cur;
            cur = w;
        } else {
            cur = cand;
        }
    }
    // The last line is always emitted, so an empty input line still yields one empty line and
    // counts in the text's height.
    out << cur;
    return out;
}

} // namespace

QString GraphFontFamily() {
    return g_strGraphFontFamily;
}
void SetGraphFontFamily(const QString& strFamily) {
    g_strGraphFontFamily = strFamily;
}

QString MapFontFace(const QString& strFace) {
    // The test is case-insensitive, and the Arial check is a prefix, so any face beginning with
    // "Arial" is mapped, as is an empty face.
    if (strFace.isEmpty() || strFace.startsWith(QStringLiteral("Arial"), Qt::CaseInsensitive) ||
        strFace.compare(QStringLiteral("MS Sans Serif"), Qt::CaseInsensitive) == 0 ||
        strFace.compare(QStringLiteral("Tahoma"), Qt::CaseInsensitive) == 0 ||
        strFace.compare(QStringLiteral("Trebuchet MS"), Qt::CaseInsensitive) == 0)
        return g_strGraphFontFamily;
    return strFace;
}

int PixelSizeForCellHeight(int nCellHeight) {
    // Zero means the default 16-pixel cell, the same default that CFont::CreateFont documents.
    if (nCellHeight == 0) nCellHeight = 16;
    // A negative height asks for the character height (the em size) itself.
    if (nCellHeight < 0) return std::max(1, -nCellHeight);
    const int nCell = nCellHeight;
    // Example: a cell of 16 with the fallback ratio 1.164 gives 13.75, which rounds to a pixel
    // size of 14.
    const int nSize = static_cast<int>(std::lround(nCell / CellHeightRatio(g_strGraphFontFamily)));
    // QFont::setPixelSize needs a positive size, so tiny cells are clamped to 1.
    return std::max(1, nSize);
}

// --- CFont ----------------------------------------------------------------------

void CFont::CreateFont(int nHeight, int nWeight, const QString& strFace, bool bUnderline, int nWidth) {
    // The reset clears the fields not passed in (italic, strike-out) instead of keeping a previous
    // font's values.
    m_lf = LOGFONT{};
    m_lf.lfHeight = nHeight;
    m_lf.lfWidth = nWidth;
    m_lf.lfWeight = nWeight;
    m_lf.lfUnderline = bUnderline ? 1 : 0;
    m_lf.lfFaceName = strFace;
    m_bCreated = true;
}

void CFont::CreateFontIndirect(const LOGFONT& lf) {
    m_lf = lf;
    m_bCreated = true;
}

QFont CFont::ToQFont() const {
    QFont font(MapFontFace(m_lf.lfFaceName));
    font.setPixelSize(PixelSizeForCellHeight(m_lf.lfHeight));
    // Weight 0 means normal. The value is clamped to 100 to 900 and passed straight through as a
    // QFont::Weight, so FW_BOLD 700 becomes weight 700.
    const int nWeight = std::clamp(m_lf.lfWeight == 0 ? FW_NORMAL : m_lf.lfWeight, 100, 900);
    font.setWeight(static_cast<QFont::Weight>(nWeight));
    font.setItalic(m_lf.lfItalic != 0);
    font.setUnderline(m_lf.lfUnderline != 0);
    font.setStrikeOut(m_lf.lfStrikeOut != 0);
    return font;
}

CQuickFont::CQuickFont(const QString& strFace, int nHeight, int nWeight, BYTE bUnderline) {
    CreateFont(nHeight, nWeight, strFace, bUnderline != 0);
}

// --- CDCEx ----------------------------------------------------------------------

CDCEx::CDCEx(QPainter* pPainter) : m_pPainter(pPainter) {
    // The starting state is a black pen one device pixel wide; cosmetic keeps that width whatever
    // transform the painter has.
    m_pen = QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    m_pen.setCosmetic(true);
    m_brush = QBrush(Qt::white);
    CFont fontDefault;
    fontDefault.CreateFont(16, FW_NORMAL, GRAPH_FONT_FACE);
    m_font = fontDefault.ToQFont();
    m_fm = QFontMetrics(m_font);
    // Antialiasing is off so that lines and rectangle edges land on whole pixels, as the
    // edge-exclusion rules expect.
    if (m_pPainter) m_pPainter->setRenderHint(QPainter::Antialiasing, false);
}

CDCEx::~CDCEx() = default;

BYTE CDCEx::ComputeScale(int nScreenDpiX, int nScreenDpiY, int nTargetDpiX, int nTargetDpiY,
                         int nTargetDepth) {
    // The larger DPI is divided by the smaller, so the scale is never below 1 in either direction;
    // a non-positive DPI gives 1. Example: a screen at 96 and a printer at 600 give 6.25.
    auto ratio = [](int a, int b) -> float {
        if (a <= 0 || b <= 0) return 1.0f;
        const float f = static_cast<float>(std::max(a, b)) / static_cast<float>(std::min(a, b));
        return f < 1e-10f ? 1.0f : f;
    };
    m_fScaleX = ratio(nScreenDpiX, nTargetDpiX);
    m_fScaleY = ratio(nScreenDpiY, nTargetDpiY);
    // A depth of 1 to 7 bits counts as monochrome; a depth of 0 (unknown) does not.
    m_bMonochrome = nTargetDepth > 0 && nTargetDepth < 8 ? 1 : 0;
    m_bScaleKnown = 1;
    return m_bMonochrome;
}

BYTE CDCEx::ComputeScale(const QPaintDevice* pTarget) {
    // 96 DPI is assumed when there is no GUI application or no primary screen.
    int nScreenX = 96, nScreenY = 96;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
            nScreenX = static_cast<int>(std::lround(pScreen->logicalDotsPerInchX()));
            nScreenY = static_cast<int>(std::lround(pScreen->logicalDotsPerInchY()));
        }
    }
    // With no target the screen is compared against itself, which gives a scale of 1 and colour
    // output.
    if (!pTarget) return ComputeScale(nScreenX, nScreenY, nScreenX, nScreenY, 32);
    return ComputeScale(nScreenX, nScreenY, pTarget->logicalDpiX(), pTarget->logicalDpiY(), pTarget->depth());
}

void CDCEx::EnsureScale() {
    // The scale is computed once, at the first selector; a later change of device is not picked up
    // unless m_bScaleKnown is cleared.
    if (!m_bScaleKnown) ComputeScale(m_pPainter ? m_pPainter->device() : nullptr);
}

QPen CDCEx::SelectPen(const QPen& pen) {
    QPen old = m_pen;
    m_pen = pen;
    return old;
}

QBrush CDCEx::SelectBrush(const QBrush& brush) {
    QBrush old = m_brush;
    m_brush = brush;
    return old;
}

QFont CDCEx::SelectFont(const QFont& font) {
    QFont old = m_font;
    // The comparison skips rebuilding m_fm when a selector's destructor puts back the font already
    // selected.
    if (!(font == m_font)) {
        m_font = font;
        m_fm = QFontMetrics(m_font);
    }
    return old;
}

void CDCEx::SelectNullBrush() {
    m_brush = QBrush(Qt::NoBrush);
}

COLORREF CDCEx::SetTextColor(COLORREF cr) {
    const COLORREF old = m_crText;
    m_crText = cr;
    return old;
}

COLORREF CDCEx::SetBkColor(COLORREF cr) {
    const COLORREF old = m_crBk;
    m_crBk = cr;
    return old;
}

int CDCEx::SetBkMode(int nMode) {
    const int old = m_nBkMode;
    m_nBkMode = nMode;
    return old;
}

void CDCEx::ApplyPenAndBrush() {
    // DrawText sets the painter's pen to the text colour, so every shape call has to apply the
    // selected pen and brush again.
    m_pPainter->setPen(m_pen);
    m_pPainter->setBrush(m_brush);
}

CPoint CDCEx::MoveTo(int x, int y) {
    const CPoint old = m_ptCurrent;
    m_ptCurrent = CPoint(x, y);
    return old;
}

void CDCEx::LineTo(int x, int y) {
    const CPoint from = m_ptCurrent;
    // The position moves even when nothing is drawn, so MoveTo/LineTo chains stay consistent with
    // a null pen or no painter.
    m_ptCurrent = CPoint(x, y);
    if (!m_pPainter || m_pen.style() == Qt::NoPen) return;
    // The differences are taken in long long so that extreme coordinates cannot overflow int.
    const long long dx = static_cast<long long>(x) - from.x;
    const long long dy = static_cast<long long>(y) - from.y;
    if (dx == 0 && dy == 0) return;
    ApplyPenAndBrush();
    // Wide pens have round ends, like the context's geometric pens; a thin
    // aliased line with flat caps leaves out its end pixel, as LineTo does.
    m_pPainter->drawLine(QPoint(from.x, from.y), QPoint(x, y));
}

void CDCEx::Rectangle(int l, int t, int r, int b) {
    if (!m_pPainter || r <= l || b <= t) return;
    ApplyPenAndBrush();
    // With a one-pixel pen, QPainter outlines a QRect over width + 1 pixels, so shrinking by 1
    // ends the outline at r - 1 and b - 1. For example, (0, 0, 10, 10) becomes QRect(0, 0, 9, 9),
    // covering pixels 0 to 9.
    m_pPainter->drawRect(QRect(l, t, r - l - 1, b - t - 1));
}

void CDCEx::Ellipse(int l, int t, int r, int b) {
    if (!m_pPainter || r <= l || b <= t) return;
    ApplyPenAndBrush();
    m_pPainter->drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
}

void CDCEx::Polygon(const CPoint* pPoints, int nCount) {
    if (!m_pPainter || !pPoints || nCount < 2) return;
    QPolygon poly;
    poly.reserve(nCount);
    for (int i = 0; i < nCount; ++i)
        poly << QPoint(pPoints[i].x, pPoints[i].y);
    ApplyPenAndBrush();
    m_pPainter->drawPolygon(poly);
}

void CDCEx::FillSolidRect(const CRect& rc, COLORREF cr) {
    // The background colour changes even if nothing is drawn, so later OPAQUE text is filled in
    // cr.
    m_crBk = cr;
    if (!m_pPainter || rc.IsRectEmpty()) return;
    m_pPainter->fillRect(ToQRect(rc.left, rc.top, rc.right, rc.bottom), ColorRefToQColor(cr));
}

CSize CDCEx::GetTextExtent(const QString& strText) const {
    // The height is the font's line height, not the ink of the text, so an empty string still
    // measures one line high.
    return CSize(m_fm.horizontalAdvance(strText), m_fm.height());
}

int CDCEx::DrawText(const QString& strText, const CRect& rc, unsigned nFormat) {
    CRect copy = rc;
    // The copy and the cleared DT_CALCRECT mean this overload never changes the caller's rectangle
    // and always draws.
    return DrawText(strText, copy, nFormat & ~DT_CALCRECT);
}

int CDCEx::DrawText(const QString& strText, CRect& rc, unsigned nFormat) {
    const QFontMetrics& fm = m_fm;
    const int nLineHeight = fm.height();
    // A paint of a part of the window (a lamp, a read-out) leaves out the
    // texts clipped to a box outside that part: laying a text out costs more
    // than anything else such a paint does.
    const bool bClipped = m_pPainter && m_pPainter->hasClipping() && !(nFormat & DT_CALCRECT);
    const QRect rcPaint = bClipped ? m_pPainter->clipBoundingRect().toAlignedRect() : QRect();
    if (bClipped && !(nFormat & DT_NOCLIP) && !rcPaint.intersects(ToQRect(rc.left, rc.top, rc.right, rc.bottom)))
        return nLineHeight;
    QStringList lines;
    if (nFormat & DT_SINGLELINE) {
        QString s = strText;
        // With DT_SINGLELINE, line feeds become spaces and carriage returns are removed, so the
        // text stays on one line.
        s.replace(QLatin1Char('\n'), QLatin1Char(' '));
        s.remove(QLatin1Char('\r'));
        lines << s;
    } else {
        for (const QString& line : SplitLines(strText)) {
            if (nFormat & DT_WORDBREAK)
                lines << WrapLine(fm, line, std::max(1, rc.Width()));
            else
                lines << line;
        }
    }
    int nWidth = 0;
    for (const QString& line : lines)
        nWidth = std::max(nWidth, fm.horizontalAdvance(line));
    // Example: three lines at a 15-pixel line height give 45.
    const int nHeight = nLineHeight * static_cast<int>(lines.size());

    // Measuring is done before the painter check, so DT_CALCRECT works on a context without a
    // painter; right and bottom are set from left and top.
    if (nFormat & DT_CALCRECT) {
        rc.right = rc.left + nWidth;
        rc.bottom = rc.top + nHeight;
        return nHeight;
    }
    if (!m_pPainter) return nHeight;

    int y = rc.top;
    // Vertical alignment applies only to single-line text. Example: a rectangle 30 high holding
    // text 16 high starts at top + 7; multi-line text always starts at the top.
    if ((nFormat & DT_SINGLELINE) && (nFormat & DT_VCENTER))
        y = rc.top + (rc.Height() - nHeight) / 2;
    else if ((nFormat & DT_SINGLELINE) && (nFormat & DT_BOTTOM))
        y = rc.bottom - nHeight;

    // save/restore keeps the clip, font and pen changes local to this call.
    m_pPainter->save();
    if (!(nFormat & DT_NOCLIP))
        m_pPainter->setClipRect(ToQRect(rc.left, rc.top, rc.right, rc.bottom), Qt::IntersectClip);
    m_pPainter->setFont(m_font);
    m_pPainter->setPen(ColorRefToQColor(m_crText));
    for (const QString& line : lines) {
        const int w = fm.horizontalAdvance(line);
        int x = rc.left;
        if (nFormat & DT_CENTER)
            x = rc.left + (rc.Width() - w) / 2;
        else if (nFormat & DT_RIGHT)
            x = rc.right - w;
        // A line's glyphs stay within its advance and height, but for an
        // overhang of a few pixels.
        if (bClipped && !rcPaint.intersects(QRect(x - nLineHeight, y - 4, w + 2 * nLineHeight, nLineHeight + 8))) {
            y += nLineHeight;
            continue;
        }
        // The opaque background covers only each line's advance and height, not the whole
        // rectangle.
        if (m_nBkMode == OPAQUE && w > 0)
            m_pPainter->fillRect(QRect(x, y, w, nLineHeight), ColorRefToQColor(m_crBk));
        // QPainter::drawText takes the baseline, so the ascent is added to the line's top.
        m_pPainter->drawText(QPoint(x, y + fm.ascent()), line);
        y += nLineHeight;
    }
    m_pPainter->restore();
    return nHeight;
}

CSize MeasureText(CDCEx* pDC, const QString& strText) {
    if (strText.isEmpty()) return pDC->GetTextExtent(strText);
    if (strText.contains(QLatin1Char('\n'))) {
        CRect rc;
        // DT_CALCRECT returns before any alignment is applied, so the centring flags do not change
        // the size; the height is the line height times the line count.
        const int nHeight = pDC->DrawText(strText, rc, DT_CALCRECT | DT_CENTER | DT_VCENTER);
        return CSize(rc.Width(), nHeight);
    }
    return pDC->GetTextExtent(strText);
}

// --- Selectors ------------------------------------------------------------------

CPenSelector::CPenSelector(COLORREF crColor, int nWidth, CDCEx* pDC, int nStyle) : m_pDC(pDC) {
    pDC->EnsureScale();
    int nPenWidth = nWidth;
    // Only solid pens are scaled, and only when m_bScalePens is set; the product is truncated.
    // Example: width 2 at scale 6.25 gives 12.
    if (pDC->m_bScalePens && nStyle == PS_SOLID) nPenWidth = static_cast<int>(nWidth * pDC->m_fScaleX);
    nPenWidth = std::max(nPenWidth, 1);
    m_pen = QPen(ColorRefToQColor(crColor), nPenWidth, QtPenStyle(nStyle),
                 nPenWidth > 1 ? Qt::RoundCap : Qt::FlatCap, nPenWidth > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    // Cosmetic keeps the scaled width in device pixels, so it reaches the printer as computed.
    m_pen.setCosmetic(true);
    // Each selector restores what it replaced, so selectors must end in the reverse order of their
    // creation, as nested scopes do.
    m_penOld = pDC->SelectPen(m_pen);
}

CPenSelector::~CPenSelector() {
    m_pDC->SelectPen(m_penOld);
}

CBrushSelector::CBrushSelector(COLORREF crColor, CDCEx* pDC) : m_pDC(pDC) {
    m_brushOld = pDC->SelectBrush(QBrush(ColorRefToQColor(crColor)));
}

CBrushSelector::~CBrushSelector() {
    m_pDC->SelectBrush(m_brushOld);
}

CFontSelector::CFontSelector(const CFont* pFont, CDCEx* pDC, bool bAllowScaling) : m_pDC(pDC) {
    pDC->EnsureScale();
    QFont font;
    if (pDC->m_bScalePens && bAllowScaling) {
        LOGFONT lf = pFont->GetLogFont();
        // One is taken off before scaling, and the result is truncated. Example: height 16 at
        // scale 6.25 gives (16 - 1) * 6.25 = 93.75, so 93.
        lf.lfHeight = static_cast<int>((lf.lfHeight - 1) * pDC->m_fScaleY);
        lf.lfWidth = static_cast<int>(lf.lfWidth * pDC->m_fScaleX);
        CFont scaled;
        scaled.CreateFontIndirect(lf);
        font = scaled.ToQFont();
    } else {
        font = pFont->ToQFont();
    }
    m_fontOld = pDC->SelectFont(font);
}

CFontSelector::~CFontSelector() {
    m_pDC->SelectFont(m_fontOld);
}

// --- Off-screen context -----------------------------------------------------------

Foo::CMemDCSurface::CMemDCSurface(const CRect& rcClient)
    : m_bitmap(std::max(1, rcClient.Width()), std::max(1, rcClient.Height()), QImage::Format_RGB32) {
    m_bitmap.fill(Qt::white);
    m_pPainter = std::make_unique<QPainter>(&m_bitmap);
}

Foo::CMemDC::CMemDC(const CRect& rcClient)
    : CMemDCSurface(rcClient), CDCEx(CMemDCSurface::m_pPainter.get()), m_rect(rcClient) {}

Foo::CMemDC::~CMemDC() {
    Finish();
}

void Foo::CMemDC::Finish() {
    // The isActive test lets Finish run twice, once explicitly and again from the destructor.
    if (CMemDCSurface::m_pPainter && CMemDCSurface::m_pPainter->isActive()) CMemDCSurface::m_pPainter->end();
}
