#pragma once
// The tools' view of the display: pixel <-> value conversion over the axes
// the last paint laid out (the first X axis, each channel's Y axis and the
// plot rectangle), and the facts of the display the tools read besides the
// axes (series points, trace windows, title and meter rectangles). Both read
// the display state live, so they are current after every paint and rebuild.
#include "graph/GraphState.h"
#include "graph/MouseTools.h"

#include <optional>
#include <utility>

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

/// Mark a Point on what the display drew, for traces whose samples are not
/// drawn one by one (per-block and median channels, and Ch1-vs-Ch2). nAxis 0
/// looks for the time dValue (s), or channel 2's value in Ch1-vs-Ch2 mode;
/// nAxis 1 for the first place the trace reaches the value dValue. A time on
/// a time trace takes the first screen point of its column; otherwise the
/// first pair of neighbouring drawn points that encloses the target pixel
/// gives the other pixel coordinate, interpolated in whole pixels. Returns
/// the point's (x, y) values (x in ms in time mode), or nullopt when the
/// trace never gets there.
std::optional<std::pair<double, double>> MarkOnScreenPoints(const CGraphState& graph, const IPlotMapping& map,
                                                            int nChannel, bool bXYMode, double dValue, int nAxis);
