// The analyses on the largest inputs they take: the display arrays (30,000
// values) and screen points (10,000 pairs) for differentiation, regression and
// statistics; a full channel of 12,000,000 stored samples for the analyses that
// read the store. Values go through the real conversion where the view's would.
#include "GraphSupport.h"
#include "acquisition/CaptureState.h"
#include "analysis/Differentiation.h"
#include "analysis/Integration.h"
#include "analysis/Regression.h"
#include "analysis/SignalAnalyses.h"
#include "analysis/StoreMap.h"
#include "graph/ScreenPoints.h"
#include "sensors/AccelerationMagnitude.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorConversion.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

// The store's default capacity; every store benchmark reads all of it.
constexpr int FULL = CSampleStore::DEFAULT_CAPACITY; // 12,000,000 samples
constexpr int SCREEN_POINTS = 10000;

/// One capture state shared by the store benchmarks: channel 1 a 1000 Hz tone
/// at 10,000 samples/s (also read as a rotary angle), filled once.
struct CFullCapture {
    CCaptureState state;
    CSensorChannelState sensors;
    CStoreMap map;
    // Built once and never timed: each store benchmark calls Full() before its timed loop. The map
    // is taken last, after the sample count, store-from-zero flag and all three channels are set,
    // because CStoreMap::From reads the state as it stands.
    CFullCapture() {
        state.m_fSampleRate = 10000.0f;
        state.m_nSampleCount = FULL;
        state.m_bStoreFromZero = 1;
        state.m_aChannelUnit[0] = {SENSOR_RANDOM_PULSE, "V", 2, 0.0f, 5.0f}; // plain volts
        state.m_aChannelUnit[1] = {SENSOR_RANDOM_PULSE, "V", 2, 0.0f, 5.0f};
        state.m_aChannelUnit[2] = {SENSOR_RANDOM_PULSE, "V", 2, 0.0f, 5.0f};
        // Channel 2 holds a slow ramp, as a captured channel would hold
        // samples; channel 3 a slower tone.
        for (int k = 0; k < FULL; ++k) {
            // Channel index 0: 0.1 cycle per sample is 1000 Hz at 10,000 samples/s, swinging 1000
            // counts either side of 2048. The floor keeps whole counts.
            state.m_aSampleStore.SetSample(
                0, k, std::floor(2048.0 + 1000.0 * std::sin(2.0 * std::numbers::pi * 0.1 * k)));
            // k % 4096 climbs from 0 to 4095 and wraps, a sawtooth with a period of 4096 samples.
            state.m_aSampleStore.SetSample(1, k, k % 4096);
            // 0.0013 cycle per sample is 13 Hz at this rate, 1500 counts either side of 2048.
            state.m_aSampleStore.SetSample(
                2, k, std::floor(2048.0 + 1500.0 * std::sin(2.0 * std::numbers::pi * 0.0013 * k)));
        }
        map = CStoreMap::From(state);
    }
    // Counts become volts at 5 V over 4096 before the sensor conversion. For example, 2048 gives
    // 2.5 V, and the tone's peak of 3048 gives about 3.72 V, which is 1.22 V above the middle.
    double Value(int ch, double dSample) const {
        return ConvertVoltsToValue(state, sensors, ch, dSample * 5.0 / 4096.0);
    }
};

// A function-local static, so the 12,000,000-step fill happens on the first call only. Every store
// benchmark shares this one state, and anything a benchmark writes into it stays for the
// benchmarks that run after it.
CFullCapture& Full() {
    static CFullCapture capture;
    return capture;
}

// For n = 30,000 the sine swings 5 either way, while the i * 0.001 trend adds up to about 30 by
// the last value.
std::vector<double> Ramp(int n) {
    std::vector<double> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[i] = std::sin(i * 0.01) * 5.0 + i * 0.001;
    return v;
}

void BM_MovingSlope(benchmark::State& st) {
    const std::vector<double> in = Ramp(DISPLAY_VALUE_COUNT);
    std::vector<double> out(in.size());
    for (auto _ : st) {
        // The last argument comes from Arg, so this runs twice, with 5 and with 11. DoNotOptimize
        // on out keeps the result from being dropped.
        MovingSlope(0.02f, in.data(), out.data(), DISPLAY_VALUE_COUNT, static_cast<int>(st.range(0)));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MovingSlope)->Arg(5)->Arg(11)->Unit(benchmark::kMillisecond);

void BM_MovingSlopeXY21(benchmark::State& st) {
    // x and y are built by the same Ramp, so every window regresses the series against itself.
    const std::vector<double> y = Ramp(DISPLAY_VALUE_COUNT), x = Ramp(DISPLAY_VALUE_COUNT);
    std::vector<double> out(y.size());
    for (auto _ : st) {
        MovingSlopeXY(y.data(), x.data(), out.data(), DISPLAY_VALUE_COUNT, 21);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MovingSlopeXY21)->Unit(benchmark::kMillisecond);

void BM_KinematicsFirstDerivative(benchmark::State& st) {
    const std::vector<double> in = Ramp(DISPLAY_VALUE_COUNT);
    std::vector<double> out(in.size());
    for (auto _ : st) {
        MovingSlope(0.02f, in.data(), out.data(), DISPLAY_VALUE_COUNT, 3);
        // The spikes are smoothed in place in out, after the slope pass has filled it.
        SmoothDerivativeSpikes(out.data(), DISPLAY_VALUE_COUNT, 1000.0f, false);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_KinematicsFirstDerivative)->Unit(benchmark::kMillisecond);

void BM_RegressionScreenPoints(benchmark::State& st) {
    // An exact line, y = 2x + 1, for x from 0 to 9999.
    std::vector<std::array<float, 2>> pairs(SCREEN_POINTS);
    for (int i = 0; i < SCREEN_POINTS; ++i)
        pairs[i] = {i * 1.0f, 2.0f * i + 1.0f};
    // The vector of float pairs is passed as CPointPairs. The range 0 to SCREEN_POINTS covers
    // every pair.
    auto p = reinterpret_cast<CPointPairs>(pairs.data());
    for (auto _ : st) {
        const CRegressionFit fit = FitRegressionLine(p, 0, SCREEN_POINTS);
        // Building the label text is part of the timed work, not only the fit.
        benchmark::DoNotOptimize(RegressionLabelText(fit, 5000.0));
    }
}
BENCHMARK(BM_RegressionScreenPoints)->Unit(benchmark::kMillisecond);

void BM_StatisticsScreenPoints(benchmark::State& st) {
    std::vector<std::array<float, 2>> pairs(SCREEN_POINTS);
    for (int i = 0; i < SCREEN_POINTS; ++i)
        pairs[i] = {i * 1.0f, 101.3f + (i % 2) * 0.01f};
    auto p = reinterpret_cast<CPointPairs>(pairs.data());
    for (auto _ : st)
        benchmark::DoNotOptimize(StatisticsText(ComputeStatistics(p, 0, SCREEN_POINTS), "kPa", nullptr));
}
BENCHMARK(BM_StatisticsScreenPoints)->Unit(benchmark::kMillisecond);

void BM_RegressionXYFullChannel(benchmark::State& st) {
    CFullCapture& c = Full();
    auto fn = [&c](int ch, double d) { return c.Value(ch, d); };
    for (auto _ : st)
        benchmark::DoNotOptimize(FitRegressionXY(c.state.m_aSampleStore, c.map, FULL, false, fn));
}
// A single iteration: one pass over the whole channel is the figure.
BENCHMARK(BM_RegressionXYFullChannel)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AreaFullChannel(benchmark::State& st) {
    CFullCapture& c = Full();
    const CTwoPointScale sc = TwoPointScale(FORMULA_RANGE_SCALED, 0.0f, 5.0f, 0, 0, 54.73f, 0, 0);
    for (auto _ : st)
        benchmark::DoNotOptimize(ComputeAreaChannel(c.state.m_aSampleStore, c.map, 0, 1, FULL, 10000.0f, sc,
                                                    0.0f, 5.0f, {0, FULL}, "V"));
}
BENCHMARK(BM_AreaFullChannel)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FrequencyFullChannel(benchmark::State& st) {
    CFullCapture& c = Full();
    for (auto _ : st)
        benchmark::DoNotOptimize(InstantaneousFrequency(c.state.m_aSampleStore, c.map, 0, 1, FULL, 10000.0f));
}
BENCHMARK(BM_FrequencyFullChannel)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_BandFilterFullChannel(benchmark::State& st) {
    CFullCapture& c = Full();
    for (auto _ : st) {
        BandFilterChannel(c.state.m_aSampleStore, c.map, 0, 1, FULL);
        // Reading back the last sample of channel 1 keeps the filter's writes from being optimized
        // away. Whatever the filter leaves in the store is what the later store benchmarks read.
        benchmark::DoNotOptimize(c.state.m_aSampleStore.Sample(1, FULL - 1));
    }
}
BENCHMARK(BM_BandFilterFullChannel)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RotaryFullChannel(benchmark::State& st) {
    CFullCapture& c = Full();
    // This lambda always converts with channel 0's settings, whatever it is asked about.
    auto fn = [&c](double d) { return c.Value(0, d); };
    for (auto _ : st)
        benchmark::DoNotOptimize(
            RotaryMotionSpeed(c.state.m_aSampleStore, c.map, 0, 1, FULL, 10000.0f, ERotaryMode::Angular, fn));
}
BENCHMARK(BM_RotaryFullChannel)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PhotogateFullChannel(benchmark::State& st) {
    CFullCapture& c = Full();
    CAnalysisState an;
    CPhotogateSettings set;
    // With bFirstDipOnly false, the search is not limited to the first dip.
    set.bFirstDipOnly = false;
    // A tone of +-1.2 V: no step of more than 3 V, so every sample is read.
    auto fn = [&c](int ch, double d) { return c.Value(ch, d); };
    for (auto _ : st)
        benchmark::DoNotOptimize(FindPhotogateEdges(an, {1, 0, 0, 0}, {SENSOR_PHOTOGATE, 0, 0, 0},
                                                    c.state.m_aSampleStore, c.map, FULL, 10000.0f, set, fn));
}
BENCHMARK(BM_PhotogateFullChannel)->Unit(benchmark::kMillisecond)->Iterations(1);

/// The 3-axis magnitude on channel 4 over the whole capture (channels 1-3
/// as the axes, the real conversion) in 1820 screen columns: what the screen
/// points compute for it on every rebuild.
void BM_MagnitudeFullChannel(benchmark::State& st) {
    CFullCapture& c = Full();
    CCaptureState& cap = c.state;
    // These settings are written into the shared capture and stay for anything that runs after
    // this benchmark.
    cap.m_nTotalSamples = FULL;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        cap.m_abChannelOn[ch] = ch == 3 ? 1 : 0;
    cap.m_nCurChannel = 3;
    cap.m_b3AxisSensor = 1;
    // The first three channels are chosen as the axes.
    cap.m_ab3AxisChoice = {1, 1, 1, 0};
    cap.m_aChannelUnit[3] = {SENSOR_RANDOM_PULSE, "V", 2, 0.0f, 10.0f};
    CCaptureStepState step;
    CSensorSetupState sensors;
    CViewSettingsState set;
    set.m_adXMin.fill(0.0);
    // 12,000,000 samples at 10,000 samples/s is 1200 s, so the x range runs from 0 to 1,200,000
    // ms.
    set.m_adXMax.fill(FULL / 10.0); // ms at 10,000 samples/s
    auto gr = std::make_unique<CGraphState>();
    // The plot spans x from 99 to 1918, split into 1820 columns.
    gr->m_rcPlot = CRect(99, 40, 1918, 1000);
    gr->m_nXPointCount = 1820;
    CPlotOwner owner(*gr);
    // Each y axis is 900 pixels long over 0 to 10, matching channel 3's range.
    for (auto& axis : gr->m_axisY) {
        axis.m_pView = &owner;
        axis.m_nLength = 900;
        axis.SetRange(0.0, 10.0);
    }
    CGraphPipeline pipe(
        cap, step, sensors, set, *gr,
        [&c](int ch, double dVolts) { return ConvertVoltsToValue(c.state, c.sensors, ch, dVolts); }, &owner);
    for (auto _ : st) {
        pipe.CalcScreenPoints();
        // Column 900 of channel 3's column cache is kept live so the rebuild is not optimized
        // away.
        benchmark::DoNotOptimize(gr->m_aColumnCache[3].adHigh[900]);
    }
    // After the run only channel 3 and the 3-axis flag are reset; the other channels stay off.
    cap.m_abChannelOn[3] = 0;
    cap.m_b3AxisSensor = 0;
}
BENCHMARK(BM_MagnitudeFullChannel)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
