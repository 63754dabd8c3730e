#pragma once
// Plotted own data keep a few pixels free at both ends of the time axis: the
// first and the last row lie on the ends of the X range, and their markers
// must be drawn whole inside the plot, not cut by its edges.

/// Pixels kept free at either end: a marker's half-size (4) and its pen.
constexpr int OWN_DATA_X_INSET = 8;
