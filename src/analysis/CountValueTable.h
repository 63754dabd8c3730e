#pragma once
// The converted value of every 16-bit count of one channel, looked up instead
// of converted sample by sample when an analysis reads a whole channel. The
// conversion depends only on the stored sample, so the table gives the same
// values; samples that are not whole counts in 0..65535 (channels whose store
// holds the value itself) are converted as before.
#include "analysis/CountConversion.h"

#include <functional>
#include <vector>

class CCountValueTable {
public:
    /// Tables pay off from this many samples on (building one converts 65,536 counts).
    static constexpr int MIN_SAMPLES = 65536;

    /// fnValue: the channel's conversion of a stored sample. bBuild false: no
    /// table, every sample is converted.
    CCountValueTable(std::function<double(double dSample)> fnValue, bool bBuild);

    double operator()(double dSample) const {
        if (!m_adValue.empty()) {
            const int c = WholeCount16(dSample);
            if (c >= 0) return m_adValue[static_cast<std::size_t>(c)];
        }
        return m_fnValue(dSample);
    }

    /// The value of every count 0..65535 in order; nullptr without a table.
    const double* Values() const { return m_adValue.empty() ? nullptr : m_adValue.data(); }

private:
    std::function<double(double)> m_fnValue;
    std::vector<double> m_adValue;
};
