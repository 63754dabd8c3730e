#pragma once
// Repeated single runs of a user's action and their median, 90th percentile
// and worst time: what a user waits for is the tail, not the mean.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

inline double BenchPercentile(std::vector<double> v, double dFraction) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(dFraction * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

/// nRuns single runs (a few in the smoke run), reported as p50, p90 and max.
inline void RepeatedRuns(benchmark::internal::Benchmark* b, int nRuns) {
    if (std::getenv("NOVERASCOPE_BENCH_SMOKE")) nRuns = 2;
    b->Iterations(1)
        ->Repetitions(nRuns)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("p50", [](const std::vector<double>& v) { return BenchPercentile(v, 0.5); })
        ->ComputeStatistics("p90", [](const std::vector<double>& v) { return BenchPercentile(v, 0.9); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}
