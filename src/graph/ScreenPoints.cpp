/*
 * Turns the capture's sample ring into what the graph draws: one high and one low pixel per screen
 * column for each active channel, plus the X and Y ranges, channel titles, legends and the draw
 * series. Rebuild runs the whole chain: X range, then Y ranges, then columns, time arrays and
 * series, then titles and legends. OnBlockStored reruns only the middle three after each stored
 * block. Every step reads and writes the capture, settings and graph state passed in by reference.
 * The column caches and range envelopes kept in the graph state let a running capture recompute
 * only the columns that new blocks reach. The public entry points take the store lock; the
 * *FromStore variants expect it to be held already.
 */
#include "graph/ScreenPoints.h"

#include "graph/OwnDataAxis.h"
#include "platform/TaskThreads.h"
#include "resources/StringTable.h"
#include "sensors/AccelerationMagnitude.h"
#include "sensors/SensorCodes.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>
#include <vector>

namespace {

// Raw counts are scaled to volts before the conversion function sees them: a count of 2048 becomes
// 2.5 V.
constexpr double VOLTS_PER_COUNT = 5.0 / 4096.0;
// Start values for min/max accumulators: a bound pair still at these values (low above high) means
// no sample was found.
constexpr double NO_LOW = std::numeric_limits<double>::infinity();
constexpr double NO_HIGH = -std::numeric_limits<double>::infinity();

// Sensor codes the display treats apart.
constexpr int CODE_DEW_POINT_UNIT = 592;
constexpr int CODE_3AXIS_X = 610;
constexpr int CODE_3AXIS_Y = 611;
constexpr int CODE_3AXIS_Z = 612;
constexpr int CODE_3AXIS_MAGNITUDE = 681;
constexpr int CODE_SENSOR_635 = 635;
constexpr int CODE_USER_FIRST = 650;
constexpr int CODE_USER_LAST = 660;
constexpr int CODE_DERIVED_654 = 654;
constexpr int CODE_DERIVED_655 = 655;
constexpr int CODE_DERIVED_669 = 669;
constexpr int CODE_EDGE_VELOCITY = 659;
constexpr int CODE_EDGE_VELOCITY_2 = 684;
constexpr int CODE_WRAP_640 = 640;
// Sensors whose autoscale margin is taken inwards on interface types 1 and 6.
constexpr int INWARD_MARGIN_CODES[] = {60, 63, 165, 323, 581, 587, 599, 604, 624};

// A window bound in samples from a time in ms, safe for any double.
long long SampleAt(double dRatePerMs, double dMs) {
    // The window bound is rate × time, clamped to 0..INT_MAX: 0.5 samples/ms at 1000 ms gives 500.
    // +infinity gives INT_MAX. NaN fails the d > 0 test and gives 0, as does any negative product.
    const double d = dRatePerMs * dMs;
    if (!std::isfinite(d)) return d > 0 ? std::numeric_limits<int>::max() : 0;
    if (d >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (d <= 0.0) return 0;
    return static_cast<long long>(d);
}

// Vertical mappings give the row, horizontal ones the column.
int ToPixel(CPoint pt, bool bVertical) { return bVertical ? pt.y : pt.x; }

/// The pixels the time axis keeps free at either end (own data only).
int OwnDataInset(const CCaptureState& cap, const CViewSettingsState& set) {
    // The inset applies only to own data on a time axis, never in X-Y mode.
    return cap.m_bOwnDataPlotted && !set.m_bXYMode ? OWN_DATA_X_INSET : 0;
}

} // namespace

namespace {
/// The owner of a pipeline built without a view: nothing special shown.
class CPlainGraphOwner : public IGraphOwner {
public:
    // An empty plot rectangle; every other query keeps the interface's default answer.
    CRect PlotRect() const override { return {}; }
};
} // namespace

// Callers always get an owner and never test for null. The static plain owner is shared by every
// pipeline built without one.
const IGraphOwner& CGraphPipeline::Owner() const {
    static const CPlainGraphOwner plain;
    if (m_pOwner) return *m_pOwner;
    return plain;
}

CGraphPipeline::CGraphPipeline(CCaptureState& cap, CCaptureStepState& step, CSensorSetupState& sensors,
                               CViewSettingsState& settings, CGraphState& graph, ConvertFn fnConvert,
                               IGraphOwner* pOwner, IGraphPipelineSink* pSink)
    : m_cap(cap), m_step(step), m_sensors(sensors), m_set(settings), m_gr(graph), m_fnConvert(std::move(fnConvert)),
      m_pOwner(pOwner), m_pSink(pSink) {
    // Without a conversion function, values stay in volts.
    if (!m_fnConvert) m_fnConvert = [](int, double dVolts) { return dVolts; };
}

// Every conversion goes counts → volts → the channel's function, so tables built with Convert
// match values computed sample by sample.
double CGraphPipeline::Convert(int ch, double dRaw) const { return m_fnConvert(ch, dRaw * VOLTS_PER_COUNT); }

// Keeps a bad current-channel value from indexing past the per-channel arrays.
int CGraphPipeline::SelectedChannel() const { return std::clamp(m_cap.m_nCurChannel, 0, CHANNEL_COUNT - 1); }

// At least 1, so every modulo by the ring size below is defined even for an empty store.
int CGraphPipeline::TotalSamples() const {
    return std::clamp<int>(m_cap.m_nTotalSamples, 1, m_cap.m_aSampleStore.Capacity());
}

// The number of screen columns the traces are computed for.
int CGraphPipeline::ColumnCount() const {
    // Before the first paint the reference screen's graph width is assumed.
    int n = m_gr.m_nXPointCount > 0 ? m_gr.m_nXPointCount : 1820;
    // Own data leave the axis's free ends without columns (see OwnDataAxis.h).
    n -= 2 * OwnDataInset(m_cap, m_set);
    // At least two columns, so the (nX - 1) divisor in ScreenPointsFromStore is never zero.
    return std::clamp(n, 2, MAX_SCREEN_COLUMNS);
}

// Maps the X range in ms to a window of capture-order samples. A zero, negative or NaN rate counts
// as 1 sample/s. At 1000 samples/s, 200..1200 ms gives samples 200..1200. With shared X every
// channel uses the selected channel's range. nLast never falls below nFirst.
void CGraphPipeline::ChannelWindow(int ch, long long& nFirst, long long& nLast) const {
    float fRate = m_cap.m_fSampleRate;
    if (!(fRate > 0.0f)) fRate = 1.0f;
    const double r = fRate / 1000.0;
    const int src = m_set.m_bSeparateX ? ch : SelectedChannel();
    nFirst = SampleAt(r, m_set.m_adXMin[src]);
    nLast = std::max(nFirst, SampleAt(r, m_set.m_adXMax[src]));
}

// --- Samples ---------------------------------------------------------------------

double CGraphPipeline::RawSample(int ch, long long i) const {
    // Capture-order index i maps to a ring step. Once the store has wrapped, the oldest sample
    // sits at the channel's start plus one tick. With 1000 steps, start 990, 5 per tick and i =
    // 10, the step is 1005 % 1000 = 5.
    const int nTotal = TotalSamples();
    long long nStep = i;
    if (!m_cap.m_bStoreFromZero) nStep = static_cast<long long>(m_cap.m_anChannelStart[ch]) + m_cap.m_nSamplesPerTick + i;
    nStep %= nTotal;
    // Negative remainders, from negative indices, are moved back into 0..nTotal-1.
    if (nStep < 0) nStep += nTotal;
    return m_cap.m_aSampleStore.Sample(ch, static_cast<int>(nStep));
}

// The magnitude at one capture index, from the chosen axes' converted samples at that same index.
double CGraphPipeline::AccelerationMagnitude(long long i) const {
    return GetAccelerationMagnitude(m_cap.m_ab3AxisChoice,
                                    [&](int axis) { return Convert(axis, RawSample(axis, i)); });
}

// The envelope is rebuilt whole only when it no longer covers the current ring size;
// UpdateEnvelopes keeps it current between rebuilds.
void CGraphPipeline::EnsureEnvelope(int ch) {
    const int nTotal = TotalSamples();
    CRangeEnvelope& env = m_gr.m_aEnvelope[ch];
    if (!env.Covers(nTotal)) env.Build(m_cap.m_aSampleStore.Channel(ch), nTotal);
}

// Finds the ring's base step and envelope once, so per-column range queries skip the modulo and
// the coverage check.
CGraphPipeline::CChannelRing CGraphPipeline::Ring(int ch) {
    CChannelRing ring;
    ring.nTotal = TotalSamples();
    EnsureEnvelope(ch);
    ring.pSteps = m_cap.m_aSampleStore.Channel(ch);
    ring.pEnvelope = &m_gr.m_aEnvelope[ch];
    long long nBase = 0;
    if (!m_cap.m_bStoreFromZero) nBase = static_cast<long long>(m_cap.m_anChannelStart[ch]) + m_cap.m_nSamplesPerTick;
    nBase %= ring.nTotal;
    if (nBase < 0) nBase += ring.nTotal;
    ring.nBase = nBase;
    return ring;
}

// Splits a window into the part up to the ring's end and the part wrapped to step 0. With 1000
// steps, base 900 and samples 50..199: step 950, length 150, head 50, so steps 950..999 and then
// 0..99 are queried. Both parts are given the same dLow and dHigh.
void CGraphPipeline::CChannelRing::Range(long long nFirst, long long nLast, double& dLow, double& dHigh) const {
    // An empty window leaves the caller's bounds untouched.
    if (nFirst > nLast) return;
    long long nStep = nBase + nFirst;
    // The modulo runs only when the step is out of range, the rare case.
    if (nStep < 0 || nStep >= nTotal) {
        nStep %= nTotal;
        if (nStep < 0) nStep += nTotal;
    }
    // A window longer than the ring reads each step once.
    const long long nLength = std::min<long long>(nLast - nFirst + 1, nTotal);
    const long long nHead = std::min<long long>(nLength, nTotal - nStep);
    pEnvelope->Query(pSteps, static_cast<int>(nStep), static_cast<int>(nStep + nHead - 1), dLow, dHigh);
    if (nLength > nHead) pEnvelope->Query(pSteps, 0, static_cast<int>(nLength - nHead - 1), dLow, dHigh);
}

// A one-off range over a channel's window; the ring is set up for this call alone.
void CGraphPipeline::RawRange(int ch, long long nFirst, long long nLast, double& dLow, double& dHigh) {
    if (nFirst > nLast) return;
    Ring(ch).Range(nFirst, nLast, dLow, dHigh);
}

// After the store is emptied, each active channel's envelope is zeroed and its plot points are set
// to the unit's minimum. Point counts and display values are cleared. The block counter and column
// caches are reset, so the next pass recomputes every column.
void CGraphPipeline::OnStoreCleared() {
    const int nTotal = TotalSamples();
    const int nX = ColumnCount();
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!m_cap.m_abChannelOn[ch]) continue;
        m_gr.m_aEnvelope[ch].SetZero(nTotal);
        const float fMin = m_cap.m_aChannelUnit[ch].fMin;
        // The minimum is clamped before the int cast, because a float outside int's range has no
        // defined conversion. NaN or infinity fills with 0.
        const int nFill = std::isfinite(fMin) ? static_cast<int>(std::clamp(fMin, -1e9f, 1e9f)) : 0;
        // Two entries per column: the high pixel and the low pixel.
        std::fill_n(m_gr.m_aPlotPoints[ch].begin(), 2 * nX, nFill);
        m_gr.m_anPointCount[ch] = 0;
        m_gr.m_adDisplay[ch].clear();
    }
    m_gr.m_nEnvelopeBlocks = 0;
    for (auto& cache : m_gr.m_aColumnCache)
        cache.bValid = false;
}

// Drops every envelope and cache. The block count is taken as already seen, so UpdateEnvelopes
// does not try to patch envelopes that EnsureEnvelope will rebuild whole.
void CGraphPipeline::InvalidateStore() {
    for (auto& env : m_gr.m_aEnvelope)
        env.Reset();
    for (auto& cache : m_gr.m_aColumnCache)
        cache.bValid = false;
    m_gr.m_nEnvelopeBlocks = m_step.m_nCaptureBlocks;
}

// Brings the envelopes up to date with the blocks stored since the last call by updating only the
// steps those blocks wrote.
void CGraphPipeline::UpdateEnvelopes() {
    // The reader counts a block only after it has written it (and its
    // positions), so every step of the counted blocks is there to be read.
    const int nBlocks = m_step.m_nCaptureBlocks.load(std::memory_order_acquire);
    const int nSeen = m_gr.m_nEnvelopeBlocks;
    if (nBlocks == nSeen) return;
    m_gr.m_nEnvelopeBlocks = nBlocks;
    // A falling block count means counting restarted, so nothing already summarized can be
    // trusted.
    if (nBlocks < nSeen) {
        InvalidateStore();
        return;
    }
    const int nTotal = TotalSamples();
    const long long nTick = std::max<int>(1, m_cap.m_nSamplesPerTick);
    // The new samples in write order: with 100 per tick, 3 blocks seen and 5 now, samples 300..499
    // (nTo is exclusive).
    const long long nFrom = nSeen * nTick;
    const long long nTo = nBlocks * nTick;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        CRangeEnvelope& env = m_gr.m_aEnvelope[ch];
        // Envelopes not covering the ring are skipped; they are built whole when next read.
        if (!env.Covers(nTotal)) continue;
        // When the new samples fill the ring or more, every step was overwritten, so patching is
        // pointless.
        if (nTo - nFrom >= nTotal) {
            env.Reset();
            continue;
        }
        const CSampleEntry* p = m_cap.m_aSampleStore.Channel(ch);
        // Ring positions are the write count modulo the ring size. With 1000 steps, from 900 to
        // 1150: steps 900..999 are updated, then the wrapped 0..149.
        const int a = static_cast<int>(nFrom % nTotal);
        const long long b = a + (nTo - nFrom);
        env.Update(p, a, static_cast<int>(std::min<long long>(b, nTotal)));
        if (b > nTotal) env.Update(p, 0, static_cast<int>(b - nTotal));
    }
}

// --- Columns ---------------------------------------------------------------------------

void CGraphPipeline::ColumnsFromStore(int ch, long long nFirst, double dSpp, int nFrom, int nX, int nCount,
                                      CGraphState::CColumnCache& cache) {
    // The newest sample the columns may use: the capture's count minus one, not the window's end.
    const long long nLastValid = static_cast<long long>(nCount) - 1;
    // The columns of a long window read short stretches far apart in the
    // store and its envelope, nearly all of them cache misses. The reads of
    // a column a few ahead are started before each column is worked out, so
    // that the misses overlap instead of following one another.
    constexpr int PREFETCH_AHEAD = 3;
    // Prefetching pays only when columns lie 256 or more samples apart.
    const bool bPrefetch = dSpp >= 256.0;
    // Uses the same a..b bounds as the column loop and maps the start to its ring step. The end is
    // capped at the ring's last step, so a wrapped tail is not prefetched.
    auto prefetch = [&](int i) {
        if (i >= nX) return;
        const long long a = nFirst + static_cast<long long>(std::floor(i * dSpp));
        const long long b = std::min(nLastValid, nFirst + static_cast<long long>(std::floor((i + 1) * dSpp)));
        if (a > b) return;
        const int nTotal = TotalSamples();
        long long nStep = a;
        if (!m_cap.m_bStoreFromZero)
            nStep = static_cast<long long>(m_cap.m_anChannelStart[ch]) + m_cap.m_nSamplesPerTick + a;
        nStep %= nTotal;
        if (nStep < 0) nStep += nTotal;
        const long long nEnd = std::min<long long>(nStep + (b - a), nTotal - 1);
        m_gr.m_aEnvelope[ch].Prefetch(m_cap.m_aSampleStore.Channel(ch), static_cast<int>(nStep),
                                      static_cast<int>(nEnd));
    };
    if (bPrefetch) {
        // Prefetch reads the envelope, so it must cover the ring before the first read-ahead.
        EnsureEnvelope(ch);
        for (int k = 0; k < PREFETCH_AHEAD; ++k)
            prefetch(nFrom + k);
    }
    // Every column reads the same ring: its place and envelope are found once.
    const CChannelRing ring = dSpp >= 1.0 && nFrom < nX ? Ring(ch) : CChannelRing{};
    for (int i = nFrom; i < nX; ++i) {
        // A column that any check below skips stays without data, and it is drawn as pixel 0.
        cache.abHas[i] = 0;
        if (bPrefetch) prefetch(i + PREFETCH_AHEAD);
        if (dSpp >= 1.0) {
            // The column's samples, starting from the previous column's last
            // one so that neighbouring columns connect.
            const long long a = nFirst + static_cast<long long>(std::floor(i * dSpp));
            const long long b = std::min(nLastValid, nFirst + static_cast<long long>(std::floor((i + 1) * dSpp)));
            if (a > nLastValid || a > b) continue;
            double dLow = NO_LOW, dHigh = NO_HIGH;
            ring.Range(a, b, dLow, dHigh);
            // Low above high: the envelope found nothing in a..b.
            if (dLow > dHigh) continue;
            // Both ends are converted and then reordered, since a conversion may fall as counts
            // rise.
            const double v1 = Convert(ch, dHigh), v2 = Convert(ch, dLow);
            cache.adHigh[i] = std::max(v1, v2);
            cache.adLow[i] = std::min(v1, v2);
            cache.abHas[i] = 1;
        } else {
            // Interpolates raw counts between the samples either side, then converts. At x = 3.4
            // the value is Convert(s3 + 0.4 × (s4 − s3)).
            double x = nFirst + i * dSpp;
            // The last own-data row lies on the last column; the column's
            // position may pass it by a rounding error only.
            if (m_cap.m_bOwnDataPlotted && x > nLastValid && x < nLastValid + 0.5 * dSpp) x = nLastValid;
            long long f = static_cast<long long>(std::floor(x));
            long long c = static_cast<long long>(std::ceil(x));
            // Both neighbours must be there: a column past the newest sample
            // waits for the next one (a live rebuild keeps finished columns).
            if (f < 0 || c > nLastValid) continue;
            const double s0 = RawSample(ch, f), s1 = RawSample(ch, c);
            const double v = Convert(ch, s0 + (s1 - s0) * (x - static_cast<double>(f)));
            cache.adHigh[i] = cache.adLow[i] = v;
            cache.abHas[i] = 1;
        }
    }
}

// The same column grid over a vector of values that are already converted, such as display
// medians, so no conversion is applied. The a < 0 test guards the vector index, which RawSample's
// modulo would otherwise have covered.
void CGraphPipeline::ColumnsFromValues(const std::vector<double>& ad, int nCount, long long nFirst, double dSpp,
                                       int nFrom, int nX, CGraphState::CColumnCache& cache) {
    const long long nLastValid = static_cast<long long>(nCount) - 1;
    for (int i = nFrom; i < nX; ++i) {
        cache.abHas[i] = 0;
        if (dSpp >= 1.0) {
            const long long a = nFirst + static_cast<long long>(std::floor(i * dSpp));
            const long long b = std::min(nLastValid, nFirst + static_cast<long long>(std::floor((i + 1) * dSpp)));
            if (a > nLastValid || a > b || a < 0) continue;
            double dLow = NO_LOW, dHigh = NO_HIGH;
            for (long long k = a; k <= b; ++k) {
                dLow = std::min(dLow, ad[static_cast<std::size_t>(k)]);
                dHigh = std::max(dHigh, ad[static_cast<std::size_t>(k)]);
            }
            cache.adHigh[i] = dHigh;
            cache.adLow[i] = dLow;
            cache.abHas[i] = 1;
        } else {
            const double x = nFirst + i * dSpp;
            long long f = static_cast<long long>(std::floor(x));
            long long c = static_cast<long long>(std::ceil(x));
            if (f < 0 || c > nLastValid) continue;
            const double s0 = ad[static_cast<std::size_t>(f)], s1 = ad[static_cast<std::size_t>(c)];
            cache.adHigh[i] = cache.adLow[i] = s0 + (s1 - s0) * (x - static_cast<double>(f));
            cache.abHas[i] = 1;
        }
    }
}

// Recomputes all columns from the start each time. The window's samples are averaged per capture
// block, and the averages are interpolated; a short last block averages only the samples it has.
void CGraphPipeline::ColumnsTrace(int ch, long long nFirst, double dSpp, int nX, int nCount,
                                  CGraphState::CColumnCache& cache) {
    // One average per capture block, interpolated across the columns.
    const long long nTick = std::max<int>(1, m_cap.m_nSamplesPerTick);
    std::vector<double> adAverage;
    // The last block is cut at nCount, so its average covers fewer samples.
    for (long long a = nFirst; a < nCount; a += nTick) {
        const long long b = std::min<long long>(a + nTick, nCount);
        double dSum = 0.0;
        for (long long k = a; k < b; ++k)
            dSum += RawSample(ch, k);
        adAverage.push_back(dSum / static_cast<double>(b - a));
    }
    // Average j stands at the first sample of block j, so column i (sample
    // i x spp of the window) lies at i x spp / (block length) averages,
    // during and after a capture alike: the time axis stays true.
    const double dPerBlock = static_cast<double>(nTick);
    const double dMin = m_cap.m_aChannelUnit[ch].fMin, dMax = m_cap.m_aChannelUnit[ch].fMax;
    for (int i = 0; i < nX; ++i) {
        cache.abHas[i] = 0;
        // Column position in averages: with 10 samples per column and 100 per block, column 25
        // sits at 2.5, halfway between averages 2 and 3. The upper neighbour is capped at the last
        // average.
        const double p = dPerBlock > 0.0 ? i * dSpp / dPerBlock : 0.0;
        const long long f = static_cast<long long>(std::floor(p));
        if (adAverage.empty() || f >= static_cast<long long>(adAverage.size())) continue;
        const long long c = std::min<long long>(static_cast<long long>(std::ceil(p)), adAverage.size() - 1);
        const double a0 = adAverage[static_cast<std::size_t>(f)], a1 = adAverage[static_cast<std::size_t>(c)];
        double v = Convert(ch, a0 + (a1 - a0) * (p - static_cast<double>(f)));
        // When the unit gives a valid range, values are held inside it.
        if (dMin < dMax) v = std::clamp(v, dMin, dMax);
        cache.adHigh[i] = cache.adLow[i] = v;
        cache.abHas[i] = 1;
    }
}

namespace {

/// From this many samples in the window on, the magnitude columns look up
/// each axis's squared value per count (a table costs 65,536 conversions).
constexpr long long MAGNITUDE_TABLE_SAMPLES = 1 << 18;
/// Samples per thread at least, and threads at most, of the magnitude columns.
constexpr long long MAGNITUDE_PIECE = 1 << 18;
// At most four threads, and a thread only per 2^18 samples.
constexpr int MAGNITUDE_THREADS = 4;

/// A stored sample that is exactly the count c in 0..65535 (the same bits
/// as the double c, so -0.0 is not 0): c; anything else: -1. Adding 2^52 puts
/// a whole count into the low bits of the sum and rounds fractions away.
inline int ExactCount16(double dSample) {
    // 7.0 yields 7, with bits matching the double 7.0. 7.5 rounds to 8 in the sum, and 8.0's bits
    // differ from 7.5's, so the result is -1. For -1.0 the subtraction wraps to a huge unsigned
    // value, which gives -1.
    constexpr double TWO_52 = 4503599627370496.0;
    const std::uint64_t n =
        std::bit_cast<std::uint64_t>(dSample + TWO_52) - std::bit_cast<std::uint64_t>(TWO_52);
    return n < 65536u && std::bit_cast<std::uint64_t>(static_cast<double>(n)) ==
                             std::bit_cast<std::uint64_t>(dSample)
               ? static_cast<int>(n)
               : -1;
}

/// The lowest and highest sum of the squared axis values of nLength
/// consecutive samples, NAxes chosen axes: apStep[a] is the first sample's
/// step of axis a, steps wrap at nWrap to apChannel[a]; apSquare[a][c] the
/// square of axis a's value at count c. The sums are added in the axes'
/// order, as the magnitude adds them. A NaN sum is passed over, as
/// std::min and std::max pass it over. False when a sample is not a count
/// (the column is then worked out sample by sample).
template <int NAxes>
bool SquareSumRange(const std::array<const CSampleEntry*, 3>& apChannel, std::array<int, 3> anStep, int nWrap,
                    long long nLength, const std::array<const double*, 3>& apSquare, double& dLow,
                    double& dHigh) {
    // Works in runs that no axis's step wraps within. With nWrap 1000, steps 990 and 995 and 20
    // samples, the first run is 5 samples; then the second axis restarts at 0.
    while (nLength > 0) {
        long long nRun = nLength;
        for (int a = 0; a < NAxes; ++a)
            nRun = std::min<long long>(nRun, nWrap - anStep[a]);
        std::array<const CSampleEntry*, 3> ap{};
        for (int a = 0; a < NAxes; ++a)
            ap[a] = apChannel[a] + anStep[a];
        int nBad = 0;
        for (long long j = 0; j < nRun; ++j) {
            double dSum = 0.0;
            for (int a = 0; a < NAxes; ++a) {
                const int c = ExactCount16(ap[a][j].dSample);
                // Any -1 makes nBad negative. The mask keeps the lookup inside the table even for
                // -1. Bounds found in such a run are not used, because the caller redoes the
                // column sample by sample.
                nBad |= c;
                dSum += apSquare[a][c & 0xFFFF];
            }
            dLow = std::min(dLow, dSum);
            dHigh = std::max(dHigh, dSum);
        }
        // The count check runs once per run, keeping the inner loop free of branches.
        if (nBad < 0) return false; // -1 sets the sign bit
        for (int a = 0; a < NAxes; ++a) {
            anStep[a] += static_cast<int>(nRun);
            // An axis that reached the ring's end continues from step 0.
            if (anStep[a] == nWrap) anStep[a] = 0;
        }
        nLength -= nRun;
    }
    return true;
}

} // namespace

void CGraphPipeline::ColumnsMagnitude(long long nFirst, double dSpp, int nX, int nCount,
                                      CGraphState::CColumnCache& cache) {
    // Bounds gives the same grid as the other column builders, except that below one sample per
    // column it takes the single sample at the floor, with no interpolation.
    const long long nLastValid = static_cast<long long>(nCount) - 1;
    // Column i shows samples a .. b (false: no sample).
    auto Bounds = [&](int i, long long& a, long long& b) {
        if (dSpp >= 1.0) {
            a = nFirst + static_cast<long long>(std::floor(i * dSpp));
            b = std::min(nLastValid, nFirst + static_cast<long long>(std::floor((i + 1) * dSpp)));
        } else {
            a = b = nFirst + static_cast<long long>(std::floor(i * dSpp));
        }
        return a <= nLastValid && a <= b;
    };
    // Sample by sample: the magnitude of each, its lowest and highest.
    auto SampleBySample = [&](int i) {
        cache.abHas[i] = 0;
        long long a, b;
        if (!Bounds(i, a, b)) return;
        double dLow = NO_LOW, dHigh = NO_HIGH;
        for (long long k = a; k <= b; ++k) {
            const double v = AccelerationMagnitude(k);
            dLow = std::min(dLow, v);
            dHigh = std::max(dHigh, v);
        }
        cache.adHigh[i] = dHigh;
        cache.adLow[i] = dLow;
        cache.abHas[i] = 1;
    };

    // The window's total sample count decides whether building the square tables pays.
    long long nSamples = 0;
    for (int i = 0; i < nX; ++i) {
        long long a, b;
        if (Bounds(i, a, b)) nSamples += b - a + 1;
    }
    // Short windows: each magnitude is computed directly.
    if (nSamples < MAGNITUDE_TABLE_SAMPLES) {
        for (int i = 0; i < nX; ++i)
            SampleBySample(i);
        return;
    }

    // A long window: each chosen axis's squared value of every count is
    // looked up (the conversion depends on the stored sample only, so the
    // squares are the ones the magnitude would compute), and a few threads
    // each take a share of the columns. The square root grows with the sum,
    // so the column's lowest and highest magnitude are the roots of its
    // lowest and highest sum of squares. Columns holding samples that are not
    // counts are worked out sample by sample here afterwards.
    std::array<int, 3> anAxis{};
    int nAxes = 0;
    // Packs the chosen axes' indices to the front; nAxes counts them.
    for (int axis = 0; axis < 3; ++axis)
        if (m_cap.m_ab3AxisChoice[axis]) anAxis[nAxes++] = axis;
    // One 65,536-entry square table per chosen axis.
    std::vector<double> adSquare(static_cast<std::size_t>(nAxes) * 65536);
    std::array<const double*, 3> apSquare{};
    std::array<const CSampleEntry*, 3> apChannel{};
    for (int a = 0; a < nAxes; ++a) {
        double* pSquare = adSquare.data() + static_cast<std::size_t>(a) * 65536;
        for (int c = 0; c < 65536; ++c) {
            const double v = Convert(anAxis[a], static_cast<double>(c));
            pSquare[c] = v * v;
        }
        apSquare[a] = pSquare;
        apChannel[a] = m_cap.m_aSampleStore.Channel(anAxis[a]);
    }
    const int nTotal = TotalSamples();
    // The step of capture-order sample k of a channel, as RawSample finds it.
    auto StepOf = [&](int ch, long long k) {
        long long nStep = k;
        if (!m_cap.m_bStoreFromZero)
            nStep = static_cast<long long>(m_cap.m_anChannelStart[ch]) + m_cap.m_nSamplesPerTick + k;
        nStep %= nTotal;
        if (nStep < 0) nStep += nTotal;
        return static_cast<int>(nStep);
    };
    // Marks columns to redo. Each thread writes only its own columns' entries.
    std::vector<BYTE> abBySample(static_cast<std::size_t>(nX), 0);
    auto Columns = [&](int nBegin, int nEnd) {
        for (int i = nBegin; i < nEnd; ++i) {
            cache.abHas[i] = 0;
            long long a, b;
            if (!Bounds(i, a, b)) continue;
            std::array<int, 3> anStep{};
            for (int k = 0; k < nAxes; ++k)
                anStep[k] = StepOf(anAxis[k], a);
            double dLow = NO_LOW, dHigh = NO_HIGH;
            const long long n = b - a + 1;
            bool bCounts = true;
            switch (nAxes) {
            case 1:
                bCounts = SquareSumRange<1>(apChannel, anStep, nTotal, n, apSquare, dLow, dHigh);
                break;
            case 2:
                bCounts = SquareSumRange<2>(apChannel, anStep, nTotal, n, apSquare, dLow, dHigh);
                break;
            case 3:
                bCounts = SquareSumRange<3>(apChannel, anStep, nTotal, n, apSquare, dLow, dHigh);
                break;
            default:
                // With no axis chosen, every magnitude is 0.
                dLow = dHigh = 0.0;
                break; // no axis: every magnitude is 0
            }
            if (!bCounts) {
                abBySample[static_cast<std::size_t>(i)] = 1;
                continue;
            }
            // No sum at all (every one NaN) leaves the column's bounds as they are.
            cache.adHigh[i] = dHigh == NO_HIGH ? NO_HIGH : std::sqrt(dHigh);
            cache.adLow[i] = std::sqrt(dLow);
            cache.abHas[i] = 1;
        }
    };
    // hardware_concurrency may report 0, which is counted as 1.
    const long long nCores = std::max(1u, std::thread::hardware_concurrency());
    // One task per 2^18 samples, from 1 up to the smallest of 4, the core count and the column
    // count. 1,000,000 samples give 3 tasks.
    const int nTasks = static_cast<int>(std::clamp<long long>(
        nSamples / MAGNITUDE_PIECE, 1, std::min<long long>({MAGNITUDE_THREADS, nCores, nX})));
    RunOnThreads(nTasks, [&](int t) {
        // Even shares of columns: 1820 columns over 3 tasks split as 0..605, 606..1212 and
        // 1213..1819.
        Columns(static_cast<int>(static_cast<long long>(nX) * t / nTasks),
                static_cast<int>(static_cast<long long>(nX) * (t + 1) / nTasks));
    });
    // Columns with non-count samples are redone on this thread after RunOnThreads returns.
    for (int i = 0; i < nX; ++i)
        if (abBySample[static_cast<std::size_t>(i)]) SampleBySample(i);
}

// Samples per display value. With the median step on, each value covers step × 20 samples.
// Otherwise, with a median block of 5 or more, each value covers five whole fifths of the block: a
// block of 23 gives 4 × 5 = 20. Otherwise 1. Never below 1, so callers may divide by it.
int DisplayValueSamples(bool bMedianOn, int nMedianStep, int nMedianBlock) {
    int nDivisor = 1;
    if (bMedianOn)
        nDivisor = nMedianStep * 20;
    else if (nMedianBlock / 5 >= 1)
        nDivisor = nMedianBlock / 5 * 5; // five averages of whole blocks per value
    return std::max(1, nDivisor);
}

// The divisor matching how MedianValuesFromStore spaces m_adDisplay.
int CGraphPipeline::MedianDivisor() const {
    return DisplayValueSamples(m_set.m_bMedianOn != 0, m_gr.m_nMedianStep, m_cap.m_nMedianBlock);
}

// The newest value by the same method the columns use; with no samples, 0.
double CGraphPipeline::CurrentValue(int ch, EMethod eMethod, int nCount) const {
    if (nCount < 1) return 0.0;
    switch (eMethod) {
    case EMethod::Median:
        return m_gr.m_adDisplay[ch].empty() ? 0.0 : m_gr.m_adDisplay[ch].back();
    case EMethod::Magnitude:
        return AccelerationMagnitude(nCount - 1);
    default:
        return Convert(ch, RawSample(ch, nCount - 1));
    }
}

// Builds one channel's columns by the chosen method and maps them to pixel pairs. Along the way it
// widens the autoscale extent and, during a run, updates the channel's read-out.
void CGraphPipeline::CalcChannelColumns(int ch, int nX, double dSpp, CGraphAxis& axis) {
    long long nFirst = 0, nLast = 0;
    ChannelWindow(ch, nFirst, nLast);
    // Stores the window's first and last sample, capped to int. SetupGraphSeries reads them back.
    m_gr.m_anTracePixelMin[ch] = static_cast<int>(std::min<long long>(nFirst, std::numeric_limits<int>::max()));
    m_gr.m_anTracePixelMax[ch] = static_cast<int>(std::min<long long>(nLast, std::numeric_limits<int>::max()));
    const int nCount = std::clamp<int>(m_cap.m_nSampleCount, 0, TotalSamples());
    float fRate = m_cap.m_fSampleRate;
    if (!(fRate > 0.0f)) fRate = 1.0f;

    EMethod eMethod = EMethod::Plain;
    // The first match wins. Median needs a rate of at least 1/s. Trace applies when a column holds
    // fewer than rate/5 samples: at 1000/s, fewer than 200. Magnitude applies only to index 3 of a
    // 3-axis sensor.
    if (m_sensors.m_abMedian[ch] && fRate >= 1.0f)
        eMethod = EMethod::Median;
    else if (m_sensors.m_abTraceMode[ch] && dSpp / (fRate * 0.2) < 1.0)
        eMethod = EMethod::Trace;
    else if (m_cap.m_b3AxisSensor && ch == 3)
        eMethod = EMethod::Magnitude;

    auto& cache = m_gr.m_aColumnCache[ch];
    // The cache only grows, so a narrower window keeps its larger buffers.
    if (cache.adHigh.size() < static_cast<std::size_t>(nX)) {
        cache.adHigh.resize(static_cast<std::size_t>(nX));
        cache.adLow.resize(static_cast<std::size_t>(nX));
        cache.abHas.resize(static_cast<std::size_t>(nX));
    }

    // The samples written before capture-order sample 0 (0 until the store wraps).
    const int nTotal = TotalSamples();
    // Capture-order sample 0 is write number nOrigin. With a 1000-step ring and 12 blocks of 100
    // written, nOrigin is 200.
    const long long nWritten =
        static_cast<long long>(m_gr.m_nEnvelopeBlocks) * std::max<int>(1, m_cap.m_nSamplesPerTick);
    const long long nOrigin = m_cap.m_bStoreFromZero ? 0 : std::max<long long>(0, nWritten - nTotal);

    switch (eMethod) {
    case EMethod::Median: {
        // While a derivative is shown, the display values already in m_adDisplay are drawn as they
        // are.
        if (!Owner().DerivativeShown()) MedianValuesFromStore(ch);
        const int nDivisor = MedianDivisor();
        const auto& ad = m_gr.m_adDisplay[ch];
        // The window and the spacing are scaled into display-value indices: with divisor 20, start
        // 4000 and 50 samples per column, columns start at value 200 and step 2.5 values.
        ColumnsFromValues(ad, static_cast<int>(ad.size()), nFirst / nDivisor, dSpp / nDivisor, 0, nX, cache);
        // Marking the cache invalid makes a later Plain pass recompute every column.
        cache.bValid = false;
        break;
    }
    case EMethod::Trace:
        ColumnsTrace(ch, nFirst, dSpp, nX, nCount, cache);
        cache.bValid = false;
        break;
    case EMethod::Magnitude:
        ColumnsMagnitude(nFirst, dSpp, nX, nCount, cache);
        cache.bValid = false;
        break;
    case EMethod::Plain: {
        // During a capture only the columns that new samples reach are computed.
        int nFrom = 0;
        // Reuse needs the same columns, spacing and window start, a running draw, and no lost
        // samples.
        const bool bSameGrid = cache.bValid && cache.nColumns == nX && cache.dSpp == dSpp &&
                               cache.nWindowStart == nFirst && m_cap.m_nDrawState == DRAW_RUNNING &&
                               nCount >= cache.nCount;
        if (bSameGrid && nOrigin == cache.nOrigin) {
            // The last column with data is recomputed too, since it may have been partial.
            nFrom = std::max(0, cache.nDataColumns - 1);
        } else if (bSameGrid && nOrigin > cache.nOrigin) {
            // Live scrolling: the wrapped store moved the window; the columns
            // already computed move left and only the new ones are computed.
            const long long nWindow = nLast - nFirst;
            const double dSpanMs = m_set.m_adXMax[SelectedChannel()] - m_set.m_adXMin[SelectedChannel()];
            const bool bScroll = nWindow > nX && dSpanMs > nX && m_set.m_nZoomLevel < 0 && !m_set.m_bZoomActive &&
                                 dSpp >= 5.0 && fRate >= 20000.0f && !m_set.m_bMicMode;
            // Columns to shift: the samples the origin moved over, divided by the spacing. 500
            // samples at 50 per column shift 10 columns.
            const long long nShift = static_cast<long long>((nOrigin - cache.nOrigin) / dSpp);
            if (bScroll && nShift < nX) {
                const int s = static_cast<int>(nShift);
                // Columns s..nX-1 move to 0; the tail is recomputed from nFrom.
                std::move(cache.adHigh.begin() + s, cache.adHigh.begin() + nX, cache.adHigh.begin());
                std::move(cache.adLow.begin() + s, cache.adLow.begin() + nX, cache.adLow.begin());
                std::move(cache.abHas.begin() + s, cache.abHas.begin() + nX, cache.abHas.begin());
                // The last shifted column is recomputed too. When scrolling does not apply, nFrom
                // stays 0 and every column is recomputed.
                nFrom = std::max(0, nX - s - 1);
            }
        }
        ColumnsFromStore(ch, nFirst, dSpp, nFrom, nX, nCount, cache);
        // Records the grid these columns were built on, for the next pass's reuse test.
        cache.bValid = true;
        cache.nColumns = nX;
        cache.dSpp = dSpp;
        cache.nWindowStart = nFirst;
        cache.nOrigin = nOrigin;
        cache.nCount = nCount;
        break;
    }
    }

    // Pixels for every column, the column means and the autoscale extent.
    auto& aPoints = m_gr.m_aPlotPoints[ch];
    auto& afTime = m_gr.m_afPointTime[ch];
    int nDataColumns = 0;
    // The mapping is taken once, so every column uses the same axis range.
    const CGraphAxis::CMapping map = axis.Mapping();
    for (int i = 0; i < nX; ++i) {
        if (!cache.abHas[i]) {
            // Columns without data get pixel 0 in both entries.
            aPoints[2 * i] = aPoints[2 * i + 1] = 0;
            continue;
        }
        // One past the last column with data, not a count of columns with data.
        nDataColumns = i + 1;
        const double dHigh = cache.adHigh[i], dLow = cache.adLow[i];
        aPoints[2 * i] = ToPixel(map.ValueToPixel(dHigh), true);
        aPoints[2 * i + 1] = ToPixel(map.ValueToPixel(dLow), true);
        // Odd entries of the time array hold column means; BuildTimeArrays fills the even ones
        // with times.
        afTime[2 * i + 1] = static_cast<float>((dHigh + dLow) / 2.0);
        // The extent was reset in ScreenPointsFromStore, so it spans every channel computed in
        // this pass.
        m_gr.m_adAutoscaleExtent[0] = std::min(m_gr.m_adAutoscaleExtent[0], dLow);
        m_gr.m_adAutoscaleExtent[1] = std::max(m_gr.m_adAutoscaleExtent[1], dHigh);
    }
    cache.nDataColumns = nDataColumns;
    // Entries past the columns are zeroed, so a narrower screen leaves no stale points.
    std::fill(aPoints.begin() + 2 * nX, aPoints.end(), 0);
    m_gr.m_anPointCount[ch] = 2 * nDataColumns;

    // A read-out is updated only while the draw is running and samples exist.
    if (m_cap.m_nDrawState == DRAW_RUNNING && nCount > 0) UpdateChannelReadouts(ch, CurrentValue(ch, eMethod, nCount));
}

void CGraphPipeline::CalcScreenPoints() {
    // The reader stores no block while the columns are read from the store.
    const auto lock = m_cap.LockStore();
    ScreenPointsFromStore();
}

void CGraphPipeline::ScreenPointsFromStore() {
    // Envelopes are brought up to date before any column reads them.
    UpdateEnvelopes();
    const int nX = ColumnCount();
    const int sel = SelectedChannel();
    float fRate = m_cap.m_fSampleRate;
    if (!(fRate > 0.0f)) fRate = 1.0f;
    const double r = fRate / 1000.0;

    // With shared X, every channel takes the selected channel's range, which ChannelWindow and
    // BuildTimeArrays rely on.
    if (!m_set.m_bSeparateX) {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            m_set.m_adXMin[ch] = m_set.m_adXMin[sel];
            m_set.m_adXMax[ch] = m_set.m_adXMax[sel];
        }
    }
    long long nFirst = 0, nLast = 0;
    ChannelWindow(sel, nFirst, nLast);
    const double dSpan = m_set.m_adXMax[sel] - m_set.m_adXMin[sel];
    double dSpp;
    // A window with fewer samples than columns spreads its samples so the first and the last sit
    // on the end columns: 100 ms at 1000/s gives (100 − 1) / 1819 ≈ 0.054 samples per column. Own
    // data keep the full count. A longer window divides evenly: 10 s at 1000/s over 1820 columns
    // gives about 5.49.
    if (nLast - nFirst < nX) {
        const double dSamples = std::isfinite(dSpan * r) ? std::floor(dSpan * r) : 0.0;
        dSpp = (dSamples - (m_cap.m_bOwnDataPlotted ? 0.0 : 1.0)) / (nX - 1);
    } else {
        dSpp = dSpan * fRate / (nX * 1000.0);
    }
    // A NaN or negative spacing becomes 0.
    if (!std::isfinite(dSpp) || dSpp < 0.0) dSpp = 0.0;
    m_gr.m_fSamplesPerPoint = static_cast<float>(dSpp);
    // Twice the window's length in capture blocks.
    m_gr.m_nTraceRatio = static_cast<int>(2 * (nLast - nFirst) / std::max<int>(1, m_cap.m_nSamplesPerTick));
    // The low bound starts at 4095 and the high at 0; the columns widen them.
    m_gr.m_adAutoscaleExtent = {4095.0, 0.0};

    if (m_set.m_bXYMode) {
        BuildXYPoints();
        return;
    }
    // The spp the columns use is the float the view keeps, so every reader of
    // m_fSamplesPerPoint agrees with the columns.
    dSpp = m_gr.m_fSamplesPerPoint;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!m_cap.m_abChannelOn[ch]) continue;
        // RegressionLineChannel is 1-based; that channel is skipped.
        if (Owner().LinearRegression() && ch == Owner().RegressionLineChannel() - 1) continue;
        CGraphAxis& axis = m_gr.m_axisY[m_set.m_bSeparateY ? ch : sel];
        CalcChannelColumns(ch, nX, dSpp, axis);
    }
}

void CGraphPipeline::BuildXYPoints() {
    const int nCount = std::clamp<int>(m_cap.m_nSampleCount, 0, TotalSamples());
    // The X-Y sampling step comes from CGraphDataSeries::XYPointStep.
    const int d = CGraphDataSeries::XYPointStep(nCount);
    m_gr.m_anXYPointY.clear();
    m_gr.m_anXYPointX.clear();
    if (m_gr.m_vecAxes.empty()) m_gr.m_vecAxes.emplace_back();
    CGraphAxis& axisX = m_gr.m_vecAxes[0];
    CGraphAxis& axisY = m_gr.m_axisY[0];
    const bool bTrace = m_sensors.m_abTraceMode[0] || m_sensors.m_abTraceMode[1];
    // In trace mode each whole block gives one point: trace channels use the block's average, the
    // others its middle sample. 100 per tick and 350 samples give 3 points.
    if (bTrace) {
        const long long nTick = std::max<int>(1, m_cap.m_nSamplesPerTick);
        for (long long a = 0; a + nTick <= nCount; a += nTick) {
            double v[2];
            for (int ch = 0; ch < 2; ++ch) {
                if (m_sensors.m_abTraceMode[ch]) {
                    double dSum = 0.0;
                    for (long long k = a; k < a + nTick; ++k)
                        dSum += RawSample(ch, k);
                    v[ch] = dSum / static_cast<double>(nTick);
                } else {
                    v[ch] = RawSample(ch, a + nTick / 2);
                }
            }
            // Channel 0 gives the Y pixel and channel 1 the X pixel, each through its own axis.
            m_gr.m_anXYPointY.push_back(axisY.ValueToPixel(Convert(0, v[0])).y);
            m_gr.m_anXYPointX.push_back(axisX.ValueToPixel(Convert(1, v[1])).x);
        }
    } else {
        // Own data start at the step d, skipping sample 0.
        for (long long k = m_cap.m_bOwnDataPlotted ? d : 0; k < nCount; k += d) {
            m_gr.m_anXYPointY.push_back(axisY.ValueToPixel(Convert(0, RawSample(0, k))).y);
            m_gr.m_anXYPointX.push_back(axisX.ValueToPixel(Convert(1, RawSample(1, k))).x);
        }
    }
    m_gr.m_nXYPointCount = static_cast<int>(m_gr.m_anXYPointY.size());
}

// --- Time arrays and series ---------------------------------------------------------

void CGraphPipeline::BuildTimeArrays() {
    // Fills each active channel's point index (two entries per column, shifted by the own-data
    // inset) and the time at each column's even entry. With 4 columns and no inset, the indices
    // are 0,0,1,1,2,2,3,3.
    const int nX = ColumnCount();
    const int sel = SelectedChannel();
    double dMin = m_set.m_adXMin[sel], dMax = m_set.m_adXMax[sel];
    // The X axis's view range, when it has one, takes precedence over the settings.
    if (!m_gr.m_vecAxes.empty() && m_gr.m_vecAxes[0].HasRange()) {
        dMin = m_gr.m_vecAxes[0].m_dViewMin;
        dMax = m_gr.m_vecAxes[0].m_dViewMax;
    }
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!m_cap.m_abChannelOn[ch]) continue;
        auto& an = m_gr.m_aPointIndex[ch];
        const int nInset = OwnDataInset(m_cap, m_set);
        for (int j = 0; j < 2 * nX; ++j)
            an[j] = j / 2 + nInset;
        auto& af = m_gr.m_afPointTime[ch];
        for (int j = 0; j < nX; ++j)
            af[2 * j] = static_cast<float>(dMin + j * (dMax - dMin) / nX);
    }
}

// Points a series slot at a channel's pixel array and index array, and sets up its pen, axes and
// owner.
CGraphDataSeries* CGraphPipeline::AddGraphSeries(int* pY, const double* pStore, int nPoints, int nWindowSamples,
                                                 int ch, int nSlot, int nXAxis, int nYAxis, bool bTraceMode,
                                                 bool /*bSpare*/) {
    auto& vec = m_gr.m_vecSeries;
    // The slot is clamped, so a call can append at most one series.
    nSlot = std::clamp(nSlot, 0, static_cast<int>(vec.size()));
    if (nSlot == static_cast<int>(vec.size())) vec.push_back(CGraphDataSeries(CGraphDataSeries()));
    CGraphDataSeries& series = vec[static_cast<std::size_t>(nSlot)];
    series.m_pY = pY;
    // X comes from the channel's point index array, which BuildTimeArrays fills.
    series.m_pX = m_gr.m_aPointIndex[std::clamp(ch, 0, CHANNEL_COUNT - 1)].data();
    series.m_nPoints = nPoints;
    series.m_pStoreBlock = pStore;
    series.m_nWindowSamples = nWindowSamples;
    series.m_bTraceMode = bTraceMode ? 1 : 0;
    series.m_nXAxis = nXAxis;
    series.m_nYAxis = std::clamp(nYAxis, 0, CHANNEL_COUNT - 1);
    series.m_crColor = m_set.m_clrChannel[std::clamp(ch, 0, CHANNEL_COUNT - 1)];
    series.m_nLineWidth = m_set.m_nLineWidth;
    series.m_bVisible = 1;
    series.m_pView = m_pOwner;
    // Missing X axes are created up to nXAxis.
    while (nXAxis >= static_cast<int>(m_gr.m_vecAxes.size()))
        m_gr.m_vecAxes.emplace_back();
    m_gr.m_vecAxes[static_cast<std::size_t>(nXAxis)].m_pView = m_pOwner;
    CGraphAxis& axisY = m_gr.m_axisY[static_cast<std::size_t>(series.m_nYAxis)];
    axisY.m_pView = m_pOwner;
    axisY.m_nOrientation = 1;
    const int sel = SelectedChannel();
    // X axis 0 is set to the selected channel's range on every call.
    m_gr.m_vecAxes[0].SetRange(m_set.m_adXMin[sel], m_set.m_adXMax[sel]);
    if (m_pSink) m_pSink->InvalidateView();
    return &series;
}

// Sets each channel's drawn point count, then registers the series with the selected channel last.
// Slots left over from earlier calls are hidden.
void CGraphPipeline::SetupGraphSeries() {
    const int nX = ColumnCount();
    const int sel = SelectedChannel();
    const int nCount = std::clamp<int>(m_cap.m_nSampleCount, 0, TotalSamples());
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        m_gr.m_anSeriesPoints[ch] = 0;
        if (!m_cap.m_abChannelOn[ch]) continue;
        const long long nFirst = m_gr.m_anTracePixelMin[ch], nLast = m_gr.m_anTracePixelMax[ch];
        int n = 0;
        // A window still filling draws as far as the data reach. From 0 to 1000 with 501 samples
        // and 1820 columns, the fraction is 0.5, giving 1820 points (910 columns).
        if (nCount >= 1 && nCount >= nFirst) {
            if (nCount < nLast && nLast > nFirst) {
                // The window is still filling: as far as the data reach.
                const double dFraction = static_cast<double>(nCount - 1 - nFirst) / static_cast<double>(nLast - nFirst);
                n = static_cast<int>(2.0 * dFraction * nX);
                if (m_cap.m_bOwnDataPlotted) n += 2;
            } else {
                n = 2 * nX;
            }
        }
        // A channel drawn through its display median has a value only every
        // median block of samples: its trace ends at the last column that
        // holds one. The columns after it hold no point, and drawing them
        // would join the trace's end to the top of the plot.
        if (m_sensors.m_abMedian[ch] && !m_set.m_bXYMode) n = std::min(n, m_gr.m_anPointCount[ch]);
        // The count never exceeds two entries per column.
        m_gr.m_anSeriesPoints[ch] = std::clamp(n, 0, 2 * nX);
    }
    // In X-Y mode with a regression line, channel 2 gets every point.
    if (m_set.m_bXYMode && Owner().LinearRegression()) m_gr.m_anSeriesPoints[2] = 2 * nX;

    long long nSelFirst = 0, nSelLast = 0;
    ChannelWindow(sel, nSelFirst, nSelLast);
    int nSlot = 0;
    auto addChannel = [&](int ch) {
        // Each channel takes the next slot, on X axis 0 and its own Y axis, with the selected
        // channel's window length.
        AddGraphSeries(m_gr.m_aPlotPoints[ch].data(), m_cap.m_aSampleStore.ChannelStore(ch), m_gr.m_anSeriesPoints[ch],
                       static_cast<int>(std::min<long long>(nSelLast - nSelFirst, std::numeric_limits<int>::max())),
                       ch, nSlot++, 0, ch, m_sensors.m_abTraceMode[ch] != 0, false);
    };
    // The selected channel's series comes last, so it is drawn on top.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (m_cap.m_abChannelOn[ch] && ch != sel) addChannel(ch);
    if (m_cap.m_abChannelOn[sel]) addChannel(sel);
    // Slots past the ones used are hidden, not removed.
    for (std::size_t i = static_cast<std::size_t>(nSlot); i < m_gr.m_vecSeries.size(); ++i)
        m_gr.m_vecSeries[i].m_bVisible = 0;
    // The end of m_bStoreFromZero (the store has wrapped) is decided by the
    // capture step with the block that fills the ring, not here: the reader
    // may store several blocks between two rebuilds.
}

// --- Ranges -----------------------------------------------------------------------------

void CGraphPipeline::UpdateXRange(bool bClickInPlot, bool bSecondUsbKind) {
    const int sel = SelectedChannel();
    if (m_gr.m_vecAxes.empty()) m_gr.m_vecAxes.emplace_back();
    m_gr.m_vecAxes[0].m_pView = m_pOwner;
    // Unzoomed time graphs show the whole capture duration in ms. Own data show rows 1..count,
    // with at least 5 rows.
    if (!m_set.m_bZoomActive && !m_set.m_bXYMode && m_set.m_nZoomLevel == -1) {
        double dMin = 0.0, dMax = m_cap.m_nDuration * 1000.0;
        if (m_cap.m_bOwnDataPlotted) {
            dMin = 1.0;
            dMax = std::max<int>(m_cap.m_nSampleCount, 5);
        }
        m_set.m_adXMin.fill(dMin);
        m_set.m_adXMax.fill(dMax);
        m_gr.m_adZoomXMin[0] = m_set.m_adXMin[sel];
        m_gr.m_adZoomXMax[0] = m_set.m_adXMax[sel];
    } else if (bClickInPlot && m_set.m_nMouseTool == 1) {
        const double lo = m_set.m_adXMin[sel], hi = m_set.m_adXMax[sel], d = hi - lo;
        const double c = m_set.m_dZoomCenter;
        const int L = m_set.m_nZoomLevel;
        double dNewMin = lo, dNewMax = hi;
        const bool bHalving = L == 1 || L == 2 || L == 3 || L == 4 || L == 6 || L == 7 || L == 9 ||
                              (bSecondUsbKind && (L == 10 || L == 11 || L == 12));
        // Halving levels: on 0..1000, a click at 100 gives 0..500, a click at 500 gives 200..800,
        // and a click at 900 gives 500..1000.
        if (bHalving) {
            if (c < lo + 2 * d / 5) {
                dNewMax = lo + d / 2;
            } else if (c < lo + 3 * d / 5) {
                dNewMin = lo + d / 5;
                dNewMax = lo + 4 * d / 5;
            } else {
                dNewMin = lo + d / 2;
            }
        } else if (L == 5 || L == 8) {
            if (c < lo + d / 5) {
                dNewMax = lo + 2 * d / 5;
            } else if (c < lo + 2 * d / 5) {
                dNewMax = lo + 3 * d / 5;
            } else if (c < lo + 3 * d / 5) {
                dNewMin = lo + d / 5;
                dNewMax = lo + 4 * d / 5;
            } else {
                dNewMin = c < lo + 4 * d / 5 ? lo + 2 * d / 5 : lo + 3 * d / 5;
            }
        } else if (L >= 0 && L < static_cast<int>(m_gr.m_adZoomXMin.size())) {
            dNewMin = m_gr.m_adZoomXMin[L];
            dNewMax = m_gr.m_adZoomXMax[L];
        }
        // The result is stored at its level, for tool 2 to restore later.
        if (L >= 0 && L < static_cast<int>(m_gr.m_adZoomXMin.size())) {
            m_gr.m_adZoomXMin[L] = dNewMin;
            m_gr.m_adZoomXMax[L] = dNewMax;
        }
        m_set.m_adXMin.fill(dNewMin);
        m_set.m_adXMax.fill(dNewMax);
    } else if (bClickInPlot && m_set.m_nMouseTool == 2) {
        const int L = std::clamp(m_set.m_nZoomLevel, 0, static_cast<int>(m_gr.m_adZoomXMin.size()) - 1);
        m_set.m_adXMin.fill(m_gr.m_adZoomXMin[L]);
        m_set.m_adXMax.fill(m_gr.m_adZoomXMax[L]);
    }
    // The axis always ends with the selected channel's range, whichever branch ran.
    m_gr.m_vecAxes[0].SetRange(m_set.m_adXMin[sel], m_set.m_adXMax[sel]);
}

// The extent is computed under the store lock.
void CGraphPipeline::CalcVisibleYExtent() {
    const auto lock = m_cap.LockStore();
    VisibleYExtentFromStore();
}

void CGraphPipeline::VisibleYExtentFromStore() {
    const int sel = SelectedChannel();
    const int nCount = std::clamp<int>(m_cap.m_nSampleCount, 0, TotalSamples());
    long long nFirst = 0, nLast = 0;
    // X-Y mode takes every sample from 0, not the time window.
    if (m_set.m_bXYMode)
        nLast = std::max(0, nCount - 1); // the X-Y plot shows the whole capture
    else
        ChannelWindow(sel, nFirst, nLast);
    const CChannelUnitInfo& unit = m_cap.m_aChannelUnit[sel];
    // With no sample in the window, the unit's display range is used.
    if (nCount < 1 || nCount <= nFirst) {
        const auto [dMin, dMax] = ChannelDisplayRange(m_cap, sel);
        m_gr.m_adAutoscaleExtent = {dMin, dMax};
        return;
    }
    const long long nEnd = std::min<long long>(nLast, nCount - 1);
    const int nCode = unit.nSensorCode;
    const bool bWrapped = !m_cap.m_bStoreFromZero;
    double dLow = NO_LOW, dHigh = NO_HIGH;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!m_cap.m_abChannelOn[ch]) continue;
        // The selected channel counts, plus, in data comparison, channels with the same sensor
        // code.
        if (ch != sel && !(m_set.m_bDataComparison && m_cap.m_aChannelUnit[ch].nSensorCode == nCode)) continue;
        // Median channels use their display values in the window, plus 5% each side: values 10..30
        // give 9..31. In X-Y mode, channel 1, and channel 2 before the store wraps, get no margin.
        if (m_sensors.m_abMedian[ch] && !m_gr.m_adDisplay[ch].empty()) {
            // The display values inside the window, as the columns take them.
            const auto& ad = m_gr.m_adDisplay[ch];
            const long long nDivisor = MedianDivisor();
            const long long a = nFirst / nDivisor;
            // The upper index is capped at the last display value.
            const long long b = std::min<long long>(nEnd / nDivisor, static_cast<long long>(ad.size()) - 1);
            if (a > b) continue;
            double lo = NO_LOW, hi = NO_HIGH;
            for (long long k = a; k <= b; ++k) {
                lo = std::min(lo, ad[static_cast<std::size_t>(k)]);
                hi = std::max(hi, ad[static_cast<std::size_t>(k)]);
            }
            double dMargin = (hi - lo) * 0.05;
            if (m_set.m_bXYMode && (ch == 1 || (ch == 2 && !bWrapped))) dMargin = 0.0;
            dLow = std::min(dLow, lo - dMargin);
            dHigh = std::max(dHigh, hi + dMargin);
            continue;
        }
        double rawLow = NO_LOW, rawHigh = NO_HIGH;
        RawRange(ch, nFirst, nEnd, rawLow, rawHigh);
        if (rawLow > rawHigh) continue;
        double lo, hi;
        const int nChCode = m_cap.m_aChannelUnit[ch].nSensorCode;
        // These two codes widen the raw range by 10% each side, and the low end is held within
        // 0..10.
        if (nChCode == CODE_EDGE_VELOCITY || nChCode == CODE_EDGE_VELOCITY_2) {
            const double dSpan = (rawHigh - rawLow) * 0.1;
            lo = Convert(ch, rawLow - dSpan);
            hi = Convert(ch, rawHigh + dSpan);
            lo = std::clamp(lo, 0.0, 10.0);
        } else {
            // Other sensors widen the range by 10 raw counts. For the listed codes on device types
            // 1 and 6, and code 640 once the store wraps, the margin goes inward instead. The ends
            // are reordered after conversion.
            double dCounts = 10.0;
            const int nType = m_cap.m_nDeviceType;
            const bool bInward = (nType == 1 || nType == 6) &&
                                 (std::find(std::begin(INWARD_MARGIN_CODES), std::end(INWARD_MARGIN_CODES), nChCode) !=
                                      std::end(INWARD_MARGIN_CODES) ||
                                  (nChCode == CODE_WRAP_640 && bWrapped));
            if (bInward) dCounts = -10.0;
            const double a = Convert(ch, rawLow - dCounts), b = Convert(ch, rawHigh + dCounts);
            lo = std::min(a, b);
            hi = std::max(a, b);
        }
        // Own data get another 10% each side.
        if (m_cap.m_bOwnDataPlotted) {
            const double dSpan = (hi - lo) * 0.1;
            lo -= dSpan;
            hi += dSpan;
        }
        dLow = std::min(dLow, lo);
        dHigh = std::max(dHigh, hi);
    }
    // With no usable extent, or an infinite one, the unit's display range is used.
    if (dLow > dHigh || !std::isfinite(dLow) || !std::isfinite(dHigh)) {
        const auto [dMin, dMax] = ChannelDisplayRange(m_cap, SelectedChannel());
        m_gr.m_adAutoscaleExtent = {dMin, dMax};
        return;
    }
    m_gr.m_adAutoscaleExtent = {dLow, dHigh};
}

// Copies the extent to the selected channel's Y range, or to every channel's with shared Y. An
// inverted or NaN extent changes nothing.
void CGraphPipeline::ApplyAutoscaleRange() {
    const int sel = SelectedChannel();
    const double lo = m_gr.m_adAutoscaleExtent[0], hi = m_gr.m_adAutoscaleExtent[1];
    if (!(lo <= hi)) return;
    if (m_set.m_bSeparateY) {
        m_set.m_adYMin[sel] = lo;
        m_set.m_adYMax[sel] = hi;
    } else {
        m_set.m_adYMin.fill(lo);
        m_set.m_adYMax.fill(hi);
    }
}

// Computes the extent, then chooses the selected channel's Y range and applies it to the axes.
void CGraphPipeline::UpdateYRange() {
    CalcVisibleYExtent();
    const int sel = SelectedChannel();
    const CChannelUnitInfo& unit = m_cap.m_aChannelUnit[sel];
    // With the second derivative shown and the extent above 8, the unit's own range is used.
    if (unit.nSensorCode == CODE_DERIVED_655 && Owner().SecondDerivativeShown() && m_gr.m_adAutoscaleExtent[1] > 8.0) {
        m_set.m_adYMin[sel] = unit.fMin;
        m_set.m_adYMax[sel] = unit.fMax;
        m_gr.m_axisY[sel].SetRange(unit.fMin, unit.fMax);
        return;
    }
    // This code keeps whatever range it already has.
    if (unit.nSensorCode == CODE_DERIVED_669) return;
    // A separate-Y zoom, or a regression line, keeps the present range; only the axes are set from
    // it.
    const bool bKeep = (m_set.m_bZoomed && m_set.m_bSeparateY) || Owner().LinearRegression();
    if (!bKeep) {
        // Unzoomed, the range is the display range (stretch step 1, mouse tool 0). Zoomed, the
        // range comes from autoscale (stretch step 2).
        if (m_set.m_nZoomLevel < 0) {
            const auto [dMin, dMax] = ChannelDisplayRange(m_cap, sel);
            m_set.m_adYMin[sel] = dMin;
            m_set.m_adYMax[sel] = dMax;
            m_set.m_nStretchStep = 1;
            m_set.m_nMouseTool = 0;
        } else {
            ApplyAutoscaleRange();
            m_set.m_nStretchStep = 2;
        }
    }
    if (m_set.m_bSeparateY) {
        m_gr.m_axisY[sel].SetRange(m_set.m_adYMin[sel], m_set.m_adYMax[sel]);
    } else {
        for (auto& axis : m_gr.m_axisY)
            axis.SetRange(m_set.m_adYMin[sel], m_set.m_adYMax[sel]);
    }
    // The integration channel copies the selected channel's range when the integration belongs to
    // it.
    if (Owner().IntegrationShown() && Owner().IntegrationIndex() == sel) {
        const int ich = std::clamp(Owner().IntegrationChannel(), 0, CHANNEL_COUNT - 1);
        m_set.m_adYMin[ich] = m_set.m_adYMin[sel];
        m_set.m_adYMax[ich] = m_set.m_adYMax[sel];
        m_gr.m_axisY[ich].SetRange(m_set.m_adYMin[sel], m_set.m_adYMax[sel]);
    }
}

// --- Titles and legends -----------------------------------------------------------------

void CGraphPipeline::UpdateChannelTitles() {
    // While the measurement read-out shows, titles are left alone.
    if (m_gr.m_aLabel[LABEL_MEASURE].m_bVisible) return;
    int nUserChannel = 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        CGraphLabel& label = m_gr.m_aLabel[LABEL_CHANNEL_TITLE + ch];
        if (!m_cap.m_abChannelOn[ch]) {
            label.m_bVisible = 0;
            continue;
        }
        label.m_bVisible = 1;
        label.m_crText = m_set.m_clrChannel[ch];
        const int nCode = m_cap.m_aChannelUnit[ch].nSensorCode;
        const QString& strName = m_cap.m_strSensorName[ch];
        if (nCode == CODE_DERIVED_654 || nCode == CODE_DERIVED_655 || nCode == CODE_DERIVED_669) {
            label.m_strText = UiText::ChannelPrefix + QStringLiteral("  %1").arg(strName);
        } else if (nCode >= CODE_USER_FIRST && nCode <= CODE_USER_LAST) {
            // User channels are numbered among themselves (1, 2, …), not by channel number.
            label.m_strText = UiText::UserChannelPrefix + QStringLiteral("%1: %2 ").arg(++nUserChannel).arg(strName);
        } else if (nCode == CODE_3AXIS_X || nCode == CODE_3AXIS_Y || nCode == CODE_3AXIS_Z ||
                   nCode == CODE_3AXIS_MAGNITUDE) {
            // A 3-axis channel not chosen gets an empty title.
            label.m_strText = m_cap.m_ab3AxisChoice[ch] ? UiText::ChannelPrefix + QStringLiteral("%1: %2 ").arg(ch + 1).arg(strName)
                                                        : QString();
        } else if (nCode == CODE_DEW_POINT_UNIT && ch == 2 && m_gr.m_bDewPointShown) {
            label.m_strText = UiText::DewPointLegend;
        } else {
            label.m_strText = UiText::ChannelPrefix + QStringLiteral("%1: %2 ").arg(ch + 1).arg(strName);
        }
    }
}

// Maps the on-channels' bit mask to a combination index, which does not follow mask order.
// Channels 1 and 3 give mask 5 and index 3, none gives -1, and all four give 11.
int CGraphPipeline::ChannelCombination(const std::array<bool, CHANNEL_COUNT>& abOn) {
    const int nMask = (abOn[0] ? 1 : 0) | (abOn[1] ? 2 : 0) | (abOn[2] ? 4 : 0) | (abOn[3] ? 8 : 0);
    switch (nMask) {
    case 0: return -1;
    case 1: case 2: case 4: case 8: return 0;
    case 3: return 1;
    case 6: return 2;
    case 5: return 3;
    case 7: return 4;
    case 9: return 5;
    case 10: return 6;
    case 12: return 7;
    case 11: return 8;
    case 13: return 9;
    case 14: return 10;
    default: return 11;
    }
}

void CGraphPipeline::LayoutChannelLegends() {
    const CRect& rc = m_gr.m_rcPlot;
    int k = 0;
    std::array<bool, CHANNEL_COUNT> abOn{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        abOn[ch] = m_cap.m_abChannelOn[ch] != 0;
        CGraphLabel& label = m_gr.m_aLabel[LABEL_CHANNEL_TITLE + ch];
        if (!abOn[ch] || !label.m_bVisible) continue;
        // Visible titles of active channels are stacked in 22-pixel rows from the plot's top, the
        // k-th in row k.
        label.m_rect = CRect(rc.left, rc.top + 22 * k, rc.left + rc.right, rc.top + 22 * (k + 1));
        ++k;
    }
    // The combination counts every active channel, with or without a visible title.
    m_cap.m_nChannelCombo = ChannelCombination(abOn);
}

// Stores a channel's newest value and, outside meter mode, writes it into the channel's title.
// Only live captures count: own data and inactive channels are left unchanged.
void CGraphPipeline::UpdateChannelReadouts(int ch, double dValue) {
    if (ch < 0 || ch >= CHANNEL_COUNT) return;
    if (!m_cap.m_bCapturing || m_cap.m_bOwnDataPlotted || !m_cap.m_abChannelOn[ch]) return;
    m_gr.m_adLastValue[LastValueSlot(ch)] = dValue;
    if (!m_set.m_bMeterMode) {
        CGraphLabel& label = m_gr.m_aLabel[LABEL_CHANNEL_TITLE + ch];
        // The measurement read-out has the titles' place while it shows.
        label.m_bVisible = m_gr.m_aLabel[LABEL_MEASURE].m_bVisible ? 0 : 1;
        const int nDecimals = m_cap.m_aChannelUnit[ch].nDecimals;
        bool bStimulus = false;
        // A channel that drives a stimulus sound shows no read-out.
        for (int k = 0; k < 2; ++k)
            bStimulus = bStimulus || (m_step.m_abStimulusSound[k] && m_step.m_anStimulusChannel[k] == ch);
        if (bStimulus)
            label.m_strText.clear();
        else if (nDecimals <= 3)
            label.m_strText = UiText::ChannelPrefix + QStringLiteral("%1: %2 %3")
                                                        .arg(ch + 1)
                                                        .arg(dValue, 0, 'f', nDecimals)
                                                        .arg(m_cap.m_aChannelUnit[ch].strUnit);
        else
            label.m_strText = UiText::ChannelPrefix;
    }
    if (m_pSink) m_pSink->InvalidateView();
}

// --- Median -----------------------------------------------------------------------------

void CGraphPipeline::BuildMedianValues(int ch) {
    // Median values are built under the store lock.
    const auto lock = m_cap.LockStore();
    MedianValuesFromStore(ch);
}

// A median block of five or more samples turns the median step off. Otherwise the step is rate/50:
// 1000/s gives 20, so a display value every 400 samples; at 50/s or below, the step is 1 and stays
// off.
void CGraphPipeline::SetDisplayValueSpacing() {
    // Below five samples a median block the display values are every
    // (rate / 50) x 20th sample; otherwise medians of five blocks.
    if (m_cap.m_nMedianBlock / 5 >= 1) {
        m_set.m_bMedianOn = 0;
        return;
    }
    const float fRate = m_cap.m_fSampleRate;
    m_gr.m_nMedianStep = fRate > 50.0f ? static_cast<int>(fRate / 50.0f) : 1;
    m_set.m_bMedianOn = m_gr.m_nMedianStep != 1;
}

// Rebuilds a channel's display values from the whole capture and sets their spacing first, so
// MedianDivisor matches.
void CGraphPipeline::MedianValuesFromStore(int ch) {
    auto& ad = m_gr.m_adDisplay[ch];
    ad.clear();
    const int nCount = std::clamp<int>(m_cap.m_nSampleCount, 0, TotalSamples());
    const int B = m_cap.m_nMedianBlock;
    const int b = B / 5;
    m_gr.m_nDownscaleCount = 0;
    SetDisplayValueSpacing();
    if (b < 1) {
        // A step of 1 takes every sample; otherwise every step × 20th sample.
        const int nStep = m_gr.m_nMedianStep == 1 ? 1 : m_gr.m_nMedianStep * 20;
        ad.reserve(static_cast<std::size_t>(nCount / nStep + 1));
        for (long long k = 0; k < nCount; k += nStep)
            ad.push_back(Convert(ch, RawSample(ch, k)));
    } else {
        const bool b635 = m_cap.m_aChannelUnit[ch].nSensorCode == CODE_SENSOR_635;
        std::array<double, 5> adBlock{};
        int nBlocks = 0;
        ad.reserve(static_cast<std::size_t>(nCount / (5 * b) + 1));
        // Takes only whole pieces of B/5 samples. Each piece's average is truncated to int, and
        // every five averages give their median (the third sorted). B = 50 gives a value per 50
        // samples; a final group of fewer than five is dropped.
        for (long long a = 0; a + b <= nCount; a += b) {
            double dSum = 0.0;
            for (long long k = a; k < a + b; ++k)
                dSum += RawSample(ch, k);
            const double dAverage = dSum / b;
            adBlock[static_cast<std::size_t>(nBlocks++)] =
                b635 ? static_cast<int>((dAverage * 0.003157 - 0.16035) * 1000.0) : static_cast<int>(dAverage);
            if (nBlocks == 5) {
                std::array<double, 5> adSorted = adBlock;
                std::sort(adSorted.begin(), adSorted.end());
                ad.push_back(Convert(ch, adSorted[2]));
                nBlocks = 0;
            }
        }
    }
    // The number of display values built.
    m_gr.m_nDownscaleCount = static_cast<int>(ad.size());
}

// --- Move tool ------------------------------------------------------------------------------

void CGraphPipeline::PanGraph(int x, int y) {
    // Moves the view by the value between the last drag point and this one, so the content follows
    // the mouse. Y moves the selected axis with separate Y, and every axis when both Y and X are
    // shared. X moves only while the range stays inside 0..duration ms.
    const int sel = SelectedChannel();
    CGraphAxis& axisY = m_gr.m_axisY[sel];
    if (axisY.HasRange()) {
        const double dy = axisY.PixelToValue(m_set.m_anPanDrag[1]) - axisY.PixelToValue(y);
        if (std::isfinite(dy)) {
            if (m_set.m_bSeparateY) {
                m_set.m_adYMin[sel] += dy;
                m_set.m_adYMax[sel] += dy;
                axisY.SetRange(m_set.m_adYMin[sel], m_set.m_adYMax[sel]);
            } else if (!m_set.m_bSeparateX) {
                for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
                    m_set.m_adYMin[ch] += dy;
                    m_set.m_adYMax[ch] += dy;
                    m_gr.m_axisY[ch].SetRange(m_set.m_adYMin[ch], m_set.m_adYMax[ch]);
                }
            }
        }
    }
    if (!m_gr.m_vecAxes.empty() && m_gr.m_vecAxes[0].HasRange()) {
        CGraphAxis& axisX = m_gr.m_vecAxes[0];
        const double dx = axisX.PixelToValue(m_set.m_anPanDrag[0]) - axisX.PixelToValue(x);
        const double dNewMin = m_set.m_adXMin[sel] + dx, dNewMax = m_set.m_adXMax[sel] + dx;
        if (std::isfinite(dx) && dx != 0.0 && dNewMin >= 0.0 && dNewMax <= m_cap.m_nDuration * 1000.0) {
            if (m_set.m_bSeparateX) {
                m_set.m_adXMin[sel] = dNewMin;
                m_set.m_adXMax[sel] = dNewMax;
            } else {
                m_set.m_adXMin.fill(dNewMin);
                m_set.m_adXMax.fill(dNewMax);
            }
            axisX.SetRange(dNewMin, dNewMax);
        }
    }
    // The columns and series are recomputed for the moved ranges.
    CalcScreenPoints();
    SetupGraphSeries();
    // The drag goes on from here; the press position ([2], [3]) stays.
    m_set.m_anPanDrag[0] = x;
    m_set.m_anPanDrag[1] = y;
    if (m_pSink) m_pSink->InvalidateView();
}

// Order matters: SetupGraphSeries reads the window bounds and point counts that CalcScreenPoints
// stores.
void CGraphPipeline::OnBlockStored() {
    CalcScreenPoints();
    BuildTimeArrays();
    SetupGraphSeries();
}

// Ranges come first, since the columns map values through the axes. Titles come before legends,
// whose layout depends on the titles' visibility.
void CGraphPipeline::Rebuild() {
    UpdateXRange();
    // With separate Y axes every active channel's axis gets its own range.
    const int sel = SelectedChannel();
    if (m_set.m_bSeparateY) {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            if (!m_cap.m_abChannelOn[ch] || ch == sel) continue;
            // UpdateYRange works on the selected channel, so each active channel is made current
            // in turn and the selection is restored afterwards.
            m_cap.m_nCurChannel = ch;
            UpdateYRange();
        }
        m_cap.m_nCurChannel = sel;
    }
    UpdateYRange();
    CalcScreenPoints();
    BuildTimeArrays();
    SetupGraphSeries();
    UpdateChannelTitles();
    LayoutChannelLegends();
    if (m_pSink) m_pSink->InvalidateView();
}
