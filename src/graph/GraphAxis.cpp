#include "graph/GraphAxis.h"

COLORREF CGraphAxis::m_clrGrid = 0xFFDCDC;
int CGraphAxis::m_nGridWidth = 2;

CGraphAxis::CGraphAxis() {}
CGraphAxis::CGraphAxis(const CGraphAxis& other) = default;
CGraphAxis& CGraphAxis::operator=(const CGraphAxis& other) = default;
void CGraphAxis::Draw(CDCEx*, bool) {}
bool CGraphAxis::SetRange(double, double) { return false; }
bool CGraphAxis::SetVisibleRange(double, double, double) { return false; }
CPoint CGraphAxis::ValueToPixel(double) { return {}; }
double CGraphAxis::PixelToValue(int) { return 0; }
int CGraphAxis::GetLabelHeight(CDCEx*) { return 0; }
void CGraphAxis::SetTickFont(const QString&, int, int) {}
void CGraphAxis::SetTitleFont(const QString&, int, int) {}
void CGraphAxis::SetTickFontIndirect(const LOGFONT&) {}
void CGraphAxis::SetTitleFontIndirect(const LOGFONT&) {}
bool CGraphAxis::HasRange() const { return false; }
std::vector<double> CGraphAxis::TickValues() const { return {}; }
QString CGraphAxis::TickLabel(double) const { return {}; }
double CGraphAxis::TimeDivisor() const { return 1; }
QString FormatDouble(const QString&, double) { return {}; }
