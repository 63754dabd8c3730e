/*
 * Draws the value and photogate tables with the device context. BeginTable fixes a frame (left and
 * right edges, column width c, row height h) from the graph's column count. Each painter selects a
 * black pen and a font scaled by sx before calling it, so h is measured in that font. The value
 * table lays out its rows in multiples of h counted up from the bottom; photogate blocks count
 * down from the top. ChangedValueTableRegion repeats PaintValueTable's bottom-up layout so a
 * repaint can be limited to changed rows, and the two must stay in step.
 */
#include "graph/TablePainter.h"

#include "resources/StringTable.h"

#include <algorithm>

namespace TablePainter {

namespace {

constexpr COLORREF BLACK = 0x000000;

void HLine(CDCEx* pDC, int x0, int x1, int y) {
    pDC->MoveTo(x0, y);
    pDC->LineTo(x1, y);
}

void VLine(CDCEx* pDC, int x, int y0, int y1) {
    pDC->MoveTo(x, y0);
    pDC->LineTo(x, y1);
}

// Empty texts return before the colour is set, so an unused header cell or a row past the last
// sample stays blank.
void Centred(CDCEx* pDC, const QString& strText, COLORREF clr, const CRect& rc) {
    if (strText.isEmpty()) return;
    pDC->SetTextColor(clr);
    pDC->DrawText(strText, rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}

// Stacks the titles downward from T, one row height each, left-aligned at x0 and unclipped, so a
// long title may run past R.
void Titles(CDCEx* pDC, const std::vector<CTableText>& aTitles, int x0, int T, int R, int h) {
    int y = T;
    for (const CTableText& title : aTitles) {
        pDC->SetTextColor(title.clr);
        pDC->DrawText(title.strText, CRect(x0, y, R, y + h), DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
        y += h;
    }
}

} // namespace

CTableFrame BeginTable(CDCEx* pDC, const CRect& rcWork, int nXPointCount, float sx) {
    pDC->SetBkMode(TRANSPARENT);
    const int R = rcWork.right;
    const int W = rcWork.Width();
    // The graph's width, when the last graph paint left one that fits.
    int nX = nXPointCount;
    // A count below 2 or wider than the area falls back to the area width less 100 x sx, and never
    // below 2.
    if (nX < 2 || nX > W) nX = std::max(2, W - static_cast<int>(100 * sx));
    CTableFrame f;
    // Example: R=800, nX=600 gives x0=201, x1=599, c=132; with nX=300, x0=501 and x1=299 is not
    // right of x0, so x1 becomes 799.
    f.x0 = R - nX + 1;
    f.x1 = R - f.x0;
    if (f.x1 <= f.x0) f.x1 = R - 1;
    f.c = (f.x1 - f.x0) / 3;
    // At least 1, so rows never collapse to zero height even when the text measures nothing.
    f.h = std::max(1, pDC->GetTextExtent(UiText::SamplesLogged).cy);
    VLine(pDC, f.x0, rcWork.top, rcWork.bottom);
    return f;
}

CTableFrame PaintValueTable(CDCEx* pDC, const CRect& rcWork, int nXPointCount, float sx, COLORREF clrBackground,
                            const CValueTable& table) {
    // The pen and the font (50 x sx, at least 8) are selected before BeginTable, so the row height
    // it measures comes from this font.
    CPenSelector pen(BLACK, 1, pDC);
    CFont font;
    font.CreateFont(std::max(8, static_cast<int>(50 * sx)), FW_NORMAL, GRAPH_FONT_FACE);
    CFontSelector fontSel(&font, pDC, false);
    pDC->SetBkColor(clrBackground);
    const CTableFrame f = BeginTable(pDC, rcWork, nXPointCount, sx);
    const int x0 = f.x0, x1 = f.x1, c = f.c, h = f.h;
    const int T = rcWork.top, B = rcWork.bottom;

    Titles(pDC, table.aTitles, x0, T, x1, h);

    // From the bottom: the status band's top at B-9h, then lines at B-7h through B-h. Header and
    // rows sit in the bottom seven row heights; the gap above B-9h holds the titles.
    HLine(pDC, x0, x1, B - 9 * h);
    for (int k = 7; k >= 1; --k)
        HLine(pDC, x0, x1, B - k * h);
    VLine(pDC, x1, T, B);
    // The column dividers span only the header and the rows; the status line runs across all three
    // columns.
    VLine(pDC, x0 + c, B - 7 * h, B);
    VLine(pDC, x0 + 2 * c, B - 7 * h, B);

    pDC->SetTextColor(table.status.clr);
    pDC->DrawText(table.status.strText, CRect(x0, B - 9 * h, x0 + 3 * c, B - 8 * h),
                  DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);

    for (int k = 0; k < 3; ++k)
        Centred(pDC, table.aHeader[k].strText, table.aHeader[k].clr,
                CRect(x0 + k * c, B - 7 * h, x0 + (k + 1) * c, B - 6 * h));

    // Row i lies between B-(7-i)h and B-(6-i)h: row 1 is just under the header, and with six rows
    // the last one ends at B.
    for (int i = 1; i <= CValueTable::ROWS; ++i) {
        const auto& row = table.aRows[static_cast<std::size_t>(i - 1)];
        const int yTop = B - (7 - i) * h, yBottom = B - (6 - i) * h;
        Centred(pDC, row[0], BLACK, CRect(x0, yTop, x0 + c, yBottom));
        for (int k = 0; k < 2; ++k)
            Centred(pDC, row[static_cast<std::size_t>(k + 1)], table.aclrColumn[static_cast<std::size_t>(k)],
                    CRect(x0 + (k + 1) * c, yTop, x0 + (k + 2) * c, yBottom));
    }
    return f;
}

std::optional<QRegion> ChangedValueTableRegion(const CValueTable& before, const CValueTable& after,
                                               const CTableFrame& f, const CRect& rcWork) {
    // Titles, header or column colours changing alters more than single bands, so no region is
    // given and the caller repaints the whole table.
    if (before.aTitles != after.aTitles || before.aHeader != after.aHeader || before.aclrColumn != after.aclrColumn)
        return std::nullopt;
    const int B = rcWork.bottom, h = f.h;
    QRegion region;
    // A band of rows [nFrom, nTo) counted up from the bottom (the layout of
    // PaintValueTable), a little taller: a glyph may reach past its row.
    auto band = [&](int nFromBottom, int nToBottom) {
        // Example with h=20: band(9,8) covers B-182 to B-158, the status row plus 2 px above and
        // below, across the full area width.
        region += QRect(rcWork.left, B - nFromBottom * h - 2, rcWork.Width(), (nFromBottom - nToBottom) * h + 4);
    };
    if (!(before.status == after.status)) band(9, 8);
    for (int i = 1; i <= CValueTable::ROWS; ++i)
        if (before.aRows[static_cast<std::size_t>(i - 1)] != after.aRows[static_cast<std::size_t>(i - 1)])
            band(7 - i, 6 - i);
    // When nothing differs, this is an empty region, not nullopt.
    return region;
}

void PaintPhotogateTable(CDCEx* pDC, const CRect& rcWork, int nXPointCount, float sx, COLORREF clrBackground,
                         const std::vector<CTableText>& aTitles, int nPhotogateChannels,
                         const TableView::CPhotogateTable& table) {
    CPenSelector pen(BLACK, 1, pDC);
    CFont font;
    font.CreateFont(std::max(8, static_cast<int>(50 * sx)), FW_NORMAL, GRAPH_FONT_FACE);
    CFontSelector fontSel(&font, pDC, false);
    pDC->SetBkColor(clrBackground);
    const CTableFrame f = BeginTable(pDC, rcWork, nXPointCount, sx);
    const int x0 = f.x0, x1 = f.x1, c = f.c, h = f.h;
    const int T = rcWork.top, B = rcWork.bottom;
    VLine(pDC, x1, T, B);
    Titles(pDC, aTitles, x0, T, x1, h);
    // Any other gate count gets only the right edge and the titles.
    if (nPhotogateChannels != 1 && nPhotogateChannels != 2) return;

    // Two gates: blocks of a header and three rows; one gate: eight rows.
    const int nRows = nPhotogateChannels == 2 ? 3 : 8;
    for (int g = 0; g < nPhotogateChannels; ++g) {
        // Gate 0 starts at T+4h and gate 1 at T+12h. With two gates (3 rows), gate 0's lines run
        // from T+4h to T+8h, leaving a gap before gate 1.
        const int yTop = T + (g == 0 ? 4 : 12) * h;
        for (int k = 0; k <= nRows + 1; ++k)
            HLine(pDC, x0, x1, yTop + k * h);
        VLine(pDC, x0 + c, yTop, yTop + (nRows + 1) * h);
        VLine(pDC, x0 + 2 * c, yTop, yTop + (nRows + 1) * h);
        // With fewer blocks than gates, the grid is still drawn but left empty.
        if (g >= static_cast<int>(table.aBlocks.size())) continue;
        const auto& block = table.aBlocks[static_cast<std::size_t>(g)];
        // Row 0 of a block is its header, so at most nRows dip rows follow it.
        for (int r = 0; r < static_cast<int>(block.size()) && r <= nRows; ++r)
            for (int k = 0; k < 3; ++k)
                Centred(pDC, block[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)], BLACK,
                        CRect(x0 + k * c, yTop + r * h, x0 + (k + 1) * c, yTop + (r + 1) * h));
    }
    // The acceleration text sits in the second row from the bottom, ruled above and below.
    if (!table.strAcceleration.isEmpty()) {
        pDC->SetTextColor(BLACK);
        pDC->DrawText(table.strAcceleration, CRect(x0, B - 2 * h, x1, B - h),
                      DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOCLIP);
        HLine(pDC, x0, x1, B - h);
        HLine(pDC, x0, x1, B - 2 * h);
    }
}

} // namespace TablePainter
