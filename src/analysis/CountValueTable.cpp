/*
 * Builds the table by converting each count 0..65535 once, unless building is off or no conversion
 * is given.
 */
#include "analysis/CountValueTable.h"

CCountValueTable::CCountValueTable(std::function<double(double dSample)> fnValue, bool bBuild)
    : m_fnValue(std::move(fnValue)) {
    if (!bBuild || !m_fnValue) return;
    m_adValue.resize(65536);
    for (int c = 0; c < 65536; ++c)
        m_adValue[static_cast<std::size_t>(c)] = m_fnValue(c);
}
