/*
 * Builds the view's starting display state. The labels get their roles, places, texts, a font for
 * the meter-mode battery warning and a drawing order. The Y axes are oriented and given title
 * fonts, one X axis is added, the meters are set up and the median display buffers reserved.
 */
#include "graph/GraphState.h"

#include "graph/MeterSetup.h"
#include "resources/StringTable.h"

CGraphState::CGraphState() {
    // Passing false leaves label 3 hidden like all the other labels.
    InitGraphLabels(m_aLabel, false);
    // The channel legends start at their place above the plot in the channel colours.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        m_aLabel[LABEL_CHANNEL_TITLE + ch].m_rect = CRect(160, 15 + 15 * ch, 400, 30 + 15 * ch);
    m_aLabel[LABEL_HOVER].m_rect = CRect(145, 15, 225, 45);
    m_aLabel[LABEL_HOVER].m_strText = UiText::HoverLabelText;
    for (int i = 0; i < 4; ++i)
        m_aLabel[LABEL_ANNOTATION + i].m_strText.clear();
    m_aLabel[LABEL_BATTERY_METER].SetFont(GRAPH_FONT_FACE, 20, FW_BOLD);
    // Label 3, the meter-mode battery warning, is left out of this drawing-order list.
    for (int i : {2, 1, 8, 4, 5, 6, 7, 0, 9, 10, 11, 12})
        m_labelList.push_back(&m_aLabel[static_cast<std::size_t>(i)]);
    for (auto& axis : m_axisY) {
        axis.m_nOrientation = 1;
        axis.SetTitleFont(GRAPH_FONT_FACE, 28, FW_NORMAL);
    }
    m_vecAxes.emplace_back();
    InitMeters(m_aMeter, true);
    for (auto& ad : m_adDisplay)
        ad.reserve(MEDIAN_DISPLAY_RESERVE);
}
