#pragma once
// The drawing surface of the graph, the meters, the view's painting and
// printing: CDCEx keeps a device context's state (pen, brush, font, text and
// background colours, current position) over a QPainter and draws with the
// context's rules: rectangles exclude their right and bottom edges, a line
// ends one pixel before its end point, and text is drawn in the text colour,
// not the pen's. The selectors put back what they selected when they go out
// of scope.
#include "graph/Color.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPen>
#include <QString>

#include <memory>

class QPainter;
class QPaintDevice;

// --- Geometry: rectangles exclude right and bottom ----------------------------

struct CPoint {
    int x = 0;
    int y = 0;
    constexpr CPoint() = default;
    constexpr CPoint(int nX, int nY) : x(nX), y(nY) {}
    friend constexpr bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize {
    int cx = 0;
    int cy = 0;
    constexpr CSize() = default;
    constexpr CSize(int nX, int nY) : cx(nX), cy(nY) {}
    friend constexpr bool operator==(const CSize&, const CSize&) = default;
};

struct CRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    /// Inside when left <= x < right and top <= y < bottom.
    constexpr bool PtInRect(CPoint pt) const {
        return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom;
    }
    constexpr void DeflateRect(int d) {
        left += d;
        top += d;
        right -= d;
        bottom -= d;
    }
    friend constexpr bool operator==(const CRect&, const CRect&) = default;
};
using RECT = CRect;

// --- Drawing constants -------------------------------------------------------

// Pen styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

// DrawText formats.
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_CALCRECT = 0x0400;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Font weights.
constexpr int FW_LIGHT = 300;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

/// The window colour of labels and annotation boxes.
constexpr COLORREF COLOR_WINDOW_RGB = 0xFFFFFF;

// --- Fonts ----------------------------------------------------------------------

/// The face every text of the graph, the meters and the view names.
inline const QString GRAPH_FONT_FACE = QStringLiteral("Arial Unicode MS");

/// The installed family that stands in for the named Windows faces
/// ("Arial Unicode MS", "Arial", "Trebuchet MS"): one setting for the whole program.
QString GraphFontFamily();
void SetGraphFontFamily(const QString& strFamily);
/// The family actually used for a face name: the graph family for the
/// Windows faces, the name itself otherwise.
QString MapFontFace(const QString& strFace);

/// A font description as the context creates it: the height is the cell
/// height in pixels (as a positive lfHeight asks for).
struct LOGFONT {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfWeight = FW_NORMAL;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    QString lfFaceName;
};

class CFont {
public:
    CFont() = default;
    virtual ~CFont() = default;
    /// Height: cell height in pixels (0 = a default 16); weight 100 .. 900.
    void CreateFont(int nHeight, int nWeight, const QString& strFace, bool bUnderline = false,
                    int nWidth = 0);
    void CreateFontIndirect(const LOGFONT& lf);
    void DeleteObject() { m_bCreated = false; }
    bool IsCreated() const { return m_bCreated; }
    const LOGFONT& GetLogFont() const { return m_lf; }
    /// The Qt font for this description (mapped face, pixel size for the cell height).
    QFont ToQFont() const;

private:
    LOGFONT m_lf;
    bool m_bCreated = false;
};

/// A font made in one step from face, height, weight and underline flag.
class CQuickFont : public CFont {
public:
    CQuickFont(const QString& strFace, int nHeight, int nWeight, BYTE bUnderline = 0);
};

/// The Qt pixel size whose line height is about nCellHeight pixels (the
/// cell height that Windows fonts are asked for); a negative height is the
/// character height, which is the pixel size itself.
int PixelSizeForCellHeight(int nCellHeight);

// --- The device context ---------------------------------------------------------

class CDCEx {
public:
    /// Draws with pPainter (not owned; may be null for measuring only, where
    /// text is measured on a scratch image of screen resolution).
    explicit CDCEx(QPainter* pPainter = nullptr);
    virtual ~CDCEx();
    CDCEx(const CDCEx&) = delete;
    CDCEx& operator=(const CDCEx&) = delete;

    QPainter* Painter() const { return m_pPainter; }

    /// Computes the scale of the target against the screen (larger resolution
    /// over the smaller, so never below 1) and the monochrome flag; returns
    /// the monochrome flag. With no device the screen is the target.
    BYTE ComputeScale(const QPaintDevice* pTarget);
    /// The same with resolutions given (screen and target, dots per inch) and
    /// the target's colour depth in bits.
    BYTE ComputeScale(int nScreenDpiX, int nScreenDpiY, int nTargetDpiX, int nTargetDpiY, int nTargetDepth);
    /// Computes the scale on the context's own device when not known yet.
    void EnsureScale();

    BYTE m_bScaleKnown = 0;
    BYTE m_bMonochrome = 0;
    BYTE m_bScalePens = 0;
    float m_fScaleX = 1.0f;
    float m_fScaleY = 1.0f;

    // --- Objects selected (the selectors use these) ---
    /// Selects a pen and returns the previous one.
    QPen SelectPen(const QPen& pen);
    QBrush SelectBrush(const QBrush& brush);
    QFont SelectFont(const QFont& font);
    QPen CurrentPen() const { return m_pen; }
    QBrush CurrentBrush() const { return m_brush; }
    QFont CurrentFont() const { return m_font; }
    /// The stock null brush (shapes are not filled).
    void SelectNullBrush();

    COLORREF SetTextColor(COLORREF cr);
    COLORREF SetBkColor(COLORREF cr);
    int SetBkMode(int nMode);
    COLORREF GetTextColor() const { return m_crText; }
    COLORREF GetBkColor() const { return m_crBk; }
    int GetBkMode() const { return m_nBkMode; }

    // --- Drawing ---
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(CPoint pt) { return MoveTo(pt.x, pt.y); }
    /// A line from the current position to (x, y), the end point excluded.
    void LineTo(int x, int y);
    void LineTo(CPoint pt) { LineTo(pt.x, pt.y); }
    CPoint GetCurrentPosition() const { return m_ptCurrent; }
    /// Outline in the pen, inside filled with the brush; right and bottom excluded.
    void Rectangle(int l, int t, int r, int b);
    void Rectangle(const CRect& rc) { Rectangle(rc.left, rc.top, rc.right, rc.bottom); }
    void Ellipse(int l, int t, int r, int b);
    void Polygon(const CPoint* pPoints, int nCount);
    void FillSolidRect(const CRect& rc, COLORREF cr);
    /// Draws text with the DT_ format flags into rc (with DT_CALCRECT only
    /// computes rc). Returns the height of the text drawn.
    int DrawText(const QString& strText, CRect& rc, unsigned nFormat);
    int DrawText(const QString& strText, const CRect& rc, unsigned nFormat);
    /// Width and height of a single line of text in the current font.
    CSize GetTextExtent(const QString& strText) const;

private:
    void ApplyPenAndBrush();
    QPainter* m_pPainter;
    QPen m_pen;
    QBrush m_brush;
    QFont m_font;
    /// Metrics of m_font, kept with it (measuring is frequent while painting).
    QFontMetrics m_fm{QFont()};
    COLORREF m_crText = 0;
    COLORREF m_crBk = 0xFFFFFF;
    int m_nBkMode = OPAQUE;
    CPoint m_ptCurrent;
};

/// Size of a text: one line when it holds no line feed, else the centred
/// multi-line block.
CSize MeasureText(CDCEx* pDC, const QString& strText);

// --- Select and restore -------------------------------------------------------

class CPenSelector {
public:
    CPenSelector(COLORREF crColor, int nWidth, CDCEx* pDC, int nStyle = PS_SOLID);
    virtual ~CPenSelector();
    CPenSelector(const CPenSelector&) = delete;
    CPenSelector& operator=(const CPenSelector&) = delete;
    const QPen& Pen() const { return m_pen; }

private:
    QPen m_pen;
    QPen m_penOld;
    CDCEx* m_pDC;
};

class CBrushSelector {
public:
    CBrushSelector(COLORREF crColor, CDCEx* pDC);
    virtual ~CBrushSelector();
    CBrushSelector(const CBrushSelector&) = delete;
    CBrushSelector& operator=(const CBrushSelector&) = delete;

private:
    QBrush m_brushOld;
    CDCEx* m_pDC;
};

class CFontSelector {
public:
    CFontSelector(const CFont* pFont, CDCEx* pDC, bool bAllowScaling = true);
    virtual ~CFontSelector();
    CFontSelector(const CFontSelector&) = delete;
    CFontSelector& operator=(const CFontSelector&) = delete;

private:
    QFont m_fontOld;
    CDCEx* m_pDC;
};

namespace Foo {

/// The image and painter of an off-screen context, built before the context itself.
struct CMemDCSurface {
    explicit CMemDCSurface(const CRect& rcClient);
    QImage m_bitmap;
    std::unique_ptr<QPainter> m_pPainter;
};

/// An off-screen drawing context with an image of the client size. Drawing
/// goes into Bitmap(); the owner copies it to the screen itself.
class CMemDC : private CMemDCSurface, public CDCEx {
public:
    explicit CMemDC(const CRect& rcClient);
    ~CMemDC() override;
    const QImage& Bitmap() const { return m_bitmap; }
    const CRect& ClientRect() const { return m_rect; }
    /// Ends painting so the image can be read or copied.
    void Finish();

private:
    CRect m_rect;
};

} // namespace Foo
