#pragma once
// Painting the table views into the working area below the caption band:
// the value table (channel titles, the "Samples Logged" status line, the
// "SAMPLE" header with the units and six rows of two channels) and the
// photogate table (one block of dips, speeds and times per gate, and the
// two-gate acceleration line). The texts come from TableView; this only
// places them.
#include "graph/DCEx.h"
#include "graph/TableView.h"

#include <QRegion>

#include <optional>

/// The table's frame: left and right edges, the width of a column and the
/// height of a row (the text height of "Samples Logged").
struct CTableFrame {
    int x0 = 0;
    int x1 = 0;
    int c = 0;
    int h = 0;
    bool operator==(const CTableFrame&) const = default;
};

namespace TablePainter {

/// Computes the frame for the working area in the selected font (the
/// painters select "Arial Unicode MS" of height 50 x sx) and draws its left edge; nXPointCount is the graph's width in columns (the last
/// graph paint's; a count that does not fit the area is derived from it).
CTableFrame BeginTable(CDCEx* pDC, const CRect& rcWork, int nXPointCount, float sx);
/// Paints the value table; returns its frame (where its rows lie).
CTableFrame PaintValueTable(CDCEx* pDC, const CRect& rcWork, int nXPointCount, float sx, COLORREF clrBackground,
                            const CValueTable& table);
/// Where the value table `after` paints otherwise than `before` in the frame
/// f of the working area rcWork: the bands of the status line and of the
/// rows whose texts changed, across the area (a centred text may be wider
/// than its cell). Nothing to give when more changed (titles, header,
/// colours): the whole table is repainted then.
std::optional<QRegion> ChangedValueTableRegion(const CValueTable& before, const CValueTable& after,
                                               const CTableFrame& f, const CRect& rcWork);
void PaintPhotogateTable(CDCEx* pDC, const CRect& rcWork, int nXPointCount, float sx, COLORREF clrBackground,
                         const std::vector<CTableText>& aTitles, int nPhotogateChannels,
                         const TableView::CPhotogateTable& table);

} // namespace TablePainter
