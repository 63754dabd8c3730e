#pragma once
// A text box of the graph: the analysis result, the measurement read-out, the
// battery warnings, the channel titles, the hover read-out and the file's
// annotation texts.
#include "graph/GraphObject.h"

#include <array>

class CGraphLabel : public CGraphObject {
public:
    CGraphLabel();
    void Draw(CDCEx* pDC) override;

    /// Bold label font of int(fScale x 50) pixels with m_bBigFont, else int(fScale x 23).
    void ScaleFont(float fScale);
    void SetFont(const QString& strFace, int nHeight, int nWeight);
    void SetFontIndirect(const LOGFONT& lf);

    BYTE m_bBigFont = 0;
    BYTE m_bBorder = 1;
    BYTE m_bTransparent = 0;
    QString m_strText = QStringLiteral(" ");
    COLORREF m_crText = 0;
    unsigned m_nFormat = 0;
    CFont m_font;
};

/// The view's thirteen labels and their fixed roles.
constexpr int GRAPH_LABEL_COUNT = 13;
enum EGraphLabel : int {
    LABEL_ANALYSIS = 0,      ///< analysis result text (purple)
    LABEL_MEASURE = 1,       ///< measurement and cursor read-out
    LABEL_BATTERY_GRAPH = 2, ///< battery and link warning, graph mode
    LABEL_BATTERY_METER = 3, ///< battery and link warning, meter mode (centred)
    LABEL_CHANNEL_TITLE = 4, ///< 4 .. 7: channel titles and read-outs
    LABEL_HOVER = 8,         ///< hover read-out and channel information
    LABEL_ANNOTATION = 9,    ///< 9 .. 12: the capture file's annotation texts
};
constexpr COLORREF ANALYSIS_TEXT_COLOR = 0x800080;

/// Gives the thirteen labels their frames, fills, formats and colours; all
/// start hidden except label 3, whose visibility is bLabel3Visible.
void InitGraphLabels(std::array<CGraphLabel, GRAPH_LABEL_COUNT>& aLabel, bool bLabel3Visible);
