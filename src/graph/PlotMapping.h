#pragma once
// The tools' view of the display: pixel <-> value conversion over the axes
// the last paint laid out (the first X axis, each channel's Y axis and the
// plot rectangle), and the facts of the display the tools read besides the
// axes (series points, trace windows, title and meter rectangles). Both read
// the display state live, so they are current after every paint and rebuild.
#include "graph/GraphState.h"
#include "graph/MouseTools.h"

class CAxisPlotMapping : public IPlotMapping {
public:
    explicit CAxisPlotMapping(CGraphState& graph) : m_gr(graph) {}
    double PixelToValueX(int x) const override;
    int ValueToPixelX(double dValue) const override;
    double PixelToValueY(int nChannel, int y) const override;
    int ValueToPixelY(int nChannel, double dValue) const override;
    CToolRect PlotRect() const override;

private:
    CGraphState& m_gr;
};

/// Adds what only the display knows to the tools' context: per channel the
/// screen points of its series, its visible sample window, its title label's
/// rectangle and its meter's title; the trace ratio, the column count, the
/// meter rectangles, the first X axis's visible span and whether the
/// statistics are shown.
void FillDisplayToolContext(const CGraphState& graph, CToolContext& ctx);
