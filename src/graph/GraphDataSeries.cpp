#include "graph/GraphDataSeries.h"

CGraphDataSeries::CGraphDataSeries(const CGraphDataSeries& other) = default;
CGraphDataSeries& CGraphDataSeries::operator=(const CGraphDataSeries& other) = default;
void CGraphDataSeries::Draw(CDCEx*) {}
void CGraphDataSeries::DrawMarker(CDCEx*, int, int, int) {}
int CGraphDataSeries::XYPointStep(int) { return 1; }
