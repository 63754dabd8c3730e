/*
 * Draws text labels on the graph and sets up their fixed set. Draw paints an optional background
 * and border, draws the text one pixel inside, then restores the text color, background color and
 * mode, pen and brush. The font setters delete m_font and create it again. InitGraphLabels first
 * makes every label hidden, borderless and transparent, then gives a few labels their own look.
 */
#include "graph/GraphLabel.h"

#include <QPainter>

#include <memory>

CGraphLabel::CGraphLabel() {
    m_crColor = COLOR_WINDOW_RGB;
    m_font.CreateFont(20, FW_BOLD, GRAPH_FONT_FACE);
}

void CGraphLabel::Draw(CDCEx* pDC) {
    if (!m_bVisible) return;
    CFontSelector font(&m_font, pDC, true);
    std::unique_ptr<CBrushSelector> pBrush;
    // Saved because the null brush selected in transparent mode has no selector to undo it.
    QBrush brushOld = pDC->CurrentBrush();
    if (m_bTransparent)
        pDC->SelectNullBrush();
    else
        pBrush = std::make_unique<CBrushSelector>(m_crColor, pDC);
    std::unique_ptr<CPenSelector> pPen;
    if (m_bBorder) pPen = std::make_unique<CPenSelector>(0x000000, 1, pDC, PS_SOLID);

    // The old mode is read here so it can be restored, then the mode is switched to transparent
    // when needed.
    const int nBkModeOld = pDC->SetBkMode(OPAQUE);
    if (m_bTransparent)
        pDC->SetBkMode(TRANSPARENT);
    else
        pDC->FillSolidRect(m_rect, m_crColor);
    if (m_bBorder) pDC->Rectangle(m_rect);
    const COLORREF crBkOld = pDC->SetBkColor(m_crColor);
    const COLORREF crTextOld = pDC->SetTextColor(m_crText);
    const CRect rcText(m_rect.left + 1, m_rect.top + 1, m_rect.right - 1, m_rect.bottom - 1);
    pDC->DrawText(m_strText, rcText, m_nFormat);

    // Put the context back as it was.
    pDC->SetTextColor(crTextOld);
    pDC->SetBkColor(crBkOld);
    pDC->SetBkMode(nBkModeOld);
    // The selectors are released first, so the saved brush is selected last.
    pPen.reset();
    pBrush.reset();
    if (m_bTransparent) pDC->SelectBrush(brushOld);
}

void CGraphLabel::ScaleFont(float fScale) {
    // The big font is 50 × scale and the normal one 23 × scale, truncated: scale 1.2 gives 60 or
    // 27.
    const int nHeight = m_bBigFont == 1 ? static_cast<int>(fScale * 50) : static_cast<int>(fScale * 23);
    m_font.DeleteObject();
    m_font.CreateFont(nHeight, FW_BOLD, GRAPH_FONT_FACE);
}

void CGraphLabel::SetFont(const QString& strFace, int nHeight, int nWeight) {
    m_font.DeleteObject();
    m_font.CreateFont(nHeight, nWeight, strFace);
}

void CGraphLabel::SetFontIndirect(const LOGFONT& lf) {
    m_font.DeleteObject();
    m_font.CreateFontIndirect(lf);
}

// All labels are reset before the exceptions below, so earlier settings never carry over.
void InitGraphLabels(std::array<CGraphLabel, GRAPH_LABEL_COUNT>& aLabel, bool bLabel3Visible) {
    for (int i = 0; i < GRAPH_LABEL_COUNT; ++i) {
        CGraphLabel& label = aLabel[i];
        label.m_bVisible = 0;
        label.m_bBorder = 0;
        label.m_bTransparent = 1;
        label.m_crColor = COLOR_WINDOW_RGB;
    }
    aLabel[LABEL_ANALYSIS].m_crText = ANALYSIS_TEXT_COLOR;
    aLabel[LABEL_BATTERY_METER].m_nFormat = DT_CENTER;
    aLabel[LABEL_BATTERY_METER].m_bVisible = bLabel3Visible ? 1 : 0;
    aLabel[LABEL_HOVER].m_bBorder = 1;
    aLabel[LABEL_HOVER].m_bTransparent = 0;
    // The third and fourth annotation labels get an opaque fill.
    aLabel[LABEL_ANNOTATION + 2].m_bTransparent = 0;
    aLabel[LABEL_ANNOTATION + 3].m_bTransparent = 0;
}
