#include "graph/Meter.h"

void CMeter::SetRange(double dMin, double dMax) { m_dMin = dMin; m_dMax = dMax; m_bRecalc = 1; }
void CMeter::SetScaleDecimals(int n) { m_nScaleDecimals = n; m_bRecalc = 1; }
void CMeter::SetValueDecimals(int n) { m_nValueDecimals = n; m_bRecalc = 1; }
void CMeter::SetTitle(const QString& str) { m_strTitle = str; m_bRecalc = 1; }
void CMeter::SetUnit(const QString& str) { m_strUnit = str; m_bRecalc = 1; }
void CMeter::SetCaption(const QString& str) { m_strCaption = str; m_bRecalc = 1; }
void CMeter::Draw(CDCEx*, const CRect&, double, int) {}
void CMeter::ComputeGeometry(const CRect&) {}
double CMeter::NeedleAngle(double) const { return 0; }
void CMeter::NeedlePoints(double, CPoint[3]) const {}
QString CMeter::ReadoutText(double) const { return {}; }
QString CMeter::TabText() const { return {}; }
