// From the sample store to screen points: columns, interpolation, zoom
// windows, series counts, median values and the envelope path against a
// brute-force scan.
#include "graph/ScreenPoints.h"

#include "acquisition/AcquisitionContext.h"
#include "acquisition/CaptureStep.h"
#include "sensors/AccelerationMagnitude.h"

#include "GraphSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

// Everything the pipeline works on, with a conversion that gives the raw
// count back as the value (volts x 4096 / 5).
struct CDisplay : CDisplayState {
    explicit CDisplay(int nCapacity = 200000)
        : CDisplayState(nCapacity, [](int, double v) { return v * 4096.0 / 5.0; }) {
        gr->m_rcPlot = CRect(100, 50, 1100, 850);
        for (auto& axis : gr->m_axisY) {
            axis.m_pView = &owner;
            axis.m_nOrientation = 1;
            axis.m_nLength = 800;
            axis.SetRange(0.0, 4096.0);
        }
        cap.m_abChannelOn[0] = 1;
        cap.m_aChannelUnit[0].fMin = 0.0f;
        cap.m_aChannelUnit[0].fMax = 5.0f;
        cap.m_fSampleRate = 1000.0f;
        cap.m_nSamplesPerTick = 200;
        set.m_bSeparateY = 0;
    }
    void Fill(int ch, int nCount, const std::function<double(int)>& fn) {
        for (int i = 0; i < nCount; ++i) cap.m_aSampleStore.SetSample(ch, i, fn(i));
        cap.m_nSampleCount = nCount;
        cap.m_bStoreFromZero = 1;
        pipe.InvalidateStore();
    }
    void Window(double dMinMs, double dMaxMs, int nColumns) {
        set.m_adXMin.fill(dMinMs);
        set.m_adXMax.fill(dMaxMs);
        gr->m_nXPointCount = nColumns;
    }
    const CGraphState::CColumnCache& Columns(int ch) const { return gr->m_aColumnCache[ch]; }
};

} // namespace

TEST(ScreenPoints, TwoSamplesPerColumnGiveTheColumnsHighAndLow) {
    CDisplay d;
    d.Fill(0, 1000, [](int i) { return i; });
    d.Window(0, 1000, 500);
    d.gr->m_axisY[0].SetRange(0.0, 1000.0);
    d.pipe.CalcScreenPoints();
    EXPECT_FLOAT_EQ(d.gr->m_fSamplesPerPoint, 2.0f);
    const auto& c = d.Columns(0);
    for (int i : {0, 1, 250, 498}) {
        // From the previous column's last sample to the column's own last one.
        EXPECT_EQ(c.adLow[i], 2 * i) << i;
        EXPECT_EQ(c.adHigh[i], 2 * i + 2) << i;
        EXPECT_GT(d.gr->m_aPlotPoints[0][2 * i + 1], d.gr->m_aPlotPoints[0][2 * i]) << "point 2i is the higher value";
    }
    // The last column stops at the last captured sample.
    EXPECT_EQ(c.adHigh[499], 999);
}

TEST(ScreenPoints, FewerSamplesThanColumnsAreInterpolated) {
    CDisplay d;
    d.Fill(0, 100, [](int i) { return 10.0 * i; });
    d.Window(0, 100, 500);
    d.pipe.CalcScreenPoints();
    const double dSpp = d.gr->m_fSamplesPerPoint;
    EXPECT_NEAR(dSpp, 99.0 / 499.0, 1e-6);
    const auto& c = d.Columns(0);
    for (int i : {0, 1, 2, 3, 4, 5, 6, 250, 499}) {
        EXPECT_NEAR(c.adHigh[i], 10.0 * i * dSpp, 1e-3) << i;
        EXPECT_EQ(c.adHigh[i], c.adLow[i]);
        EXPECT_EQ(d.gr->m_aPlotPoints[0][2 * i], d.gr->m_aPlotPoints[0][2 * i + 1]);
    }
}

TEST(ScreenPoints, ColumnsEqualABruteForceScanOnRandomStores) {
    std::mt19937 rng(3);
    for (int nCase = 0; nCase < 40; ++nCase) {
        CDisplay d(60000);
        std::uniform_int_distribution<int> total(1000, 60000);
        const int nTotal = total(rng);
        d.cap.m_nTotalSamples = nTotal;
        std::uniform_int_distribution<int> value(0, 4095);
        for (int i = 0; i < nTotal; ++i) d.cap.m_aSampleStore.SetSample(0, i, value(rng));
        // Half the cases run on a wrapped store (sample 0 is the oldest held).
        const bool bWrapped = nCase % 2 == 1;
        d.cap.m_bStoreFromZero = bWrapped ? 0 : 1;
        d.cap.m_anChannelStart[0] = std::uniform_int_distribution<int>(0, nTotal - 1)(rng);
        d.cap.m_nSampleCount = bWrapped ? nTotal : std::uniform_int_distribution<int>(1, nTotal)(rng);
        d.pipe.InvalidateStore();
        const int nColumns = std::uniform_int_distribution<int>(2, 2500)(rng);
        const double a = std::uniform_real_distribution<double>(0, nTotal)(rng);
        const double b = std::uniform_real_distribution<double>(a, nTotal * 1.2)(rng);
        d.Window(a, b, nColumns);
        d.pipe.CalcScreenPoints();

        const double dSpp = d.gr->m_fSamplesPerPoint;
        const long long nFirst = static_cast<long long>(a);
        const long long nValid = d.cap.m_nSampleCount - 1;
        const auto& c = d.Columns(0);
        for (int i = 0; i < nColumns; ++i) {
            if (dSpp < 1.0) break;
            const long long x = nFirst + static_cast<long long>(std::floor(i * dSpp));
            const long long y = std::min(nValid, nFirst + static_cast<long long>(std::floor((i + 1) * dSpp)));
            if (x > y) {
                ASSERT_FALSE(c.abHas[i]) << nCase << " column " << i;
                continue;
            }
            double lo = 1e9, hi = -1e9;
            for (long long k = x; k <= y; ++k) {
                lo = std::min(lo, d.pipe.RawSample(0, k));
                hi = std::max(hi, d.pipe.RawSample(0, k));
            }
            ASSERT_TRUE(c.abHas[i]) << nCase << " column " << i;
            ASSERT_EQ(c.adLow[i], lo) << nCase << " column " << i;
            ASSERT_EQ(c.adHigh[i], hi) << nCase << " column " << i;
        }
    }
}

TEST(ScreenPoints, LiveRebuildAfterABlockEqualsAFullRebuild) {
    struct Case {
        float fRate;
        int nTick;
    };
    // 1000 samples/s: several samples per column; 10 samples/s: interpolated columns.
    for (const Case& k : {Case{1000.0f, 200}, Case{10.0f, 2}}) {
        CDisplay d;
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> value(0, 4095);
        d.cap.m_fSampleRate = k.fRate;
        d.cap.m_nSamplesPerTick = k.nTick;
        d.cap.m_nTotalSamples = static_cast<int>(10 * k.fRate);
        d.cap.m_nDuration = 10;
        d.cap.m_bStoreFromZero = 1;
        d.cap.m_nDrawState = DRAW_RUNNING;
        d.Window(0, 10000, 1820);
        d.pipe.OnStoreCleared();
        for (int block = 1; block <= 20; ++block) {
            for (int i = 0; i < k.nTick; ++i)
                d.cap.m_aSampleStore.SetSample(0, (block - 1) * k.nTick + i, value(rng));
            d.cap.m_nSampleCount = block * k.nTick;
            d.step.m_nCaptureBlocks = block;
            d.pipe.CalcScreenPoints();
        }
        const auto live = d.gr->m_aPlotPoints[0];
        d.pipe.InvalidateStore();
        d.pipe.CalcScreenPoints();
        EXPECT_EQ(live, d.gr->m_aPlotPoints[0]) << k.fRate;
    }
}

namespace {
class CCountingStepSink : public ICaptureStepSink {
public:
    void BlockStored() override { ++m_nNotices; }
    void RequestStopCapture(ECaptureStopReason) override {}
    void Beep() override {}
    void PlayStimulusSound() override {}
    int m_nNotices = 0;
};
} // namespace

// A manual capture whose store wraps while the GUI looks only every few
// blocks: the capture step stores blocks on its own and the GUI rebuilds the
// points when it gets round to it. Whatever the spacing of the looks, the
// display shows the samples still held in capture order (oldest first), just
// as a display of a store filled with those samples from step 0 shows them.
TEST(ScreenPoints, AWrappingCaptureIsShownInCaptureOrderHoweverManyBlocksPassBetweenLooks) {
    struct Case {
        int nTotal;
        int nTick;
        int nBlocksPerLook; ///< blocks stored between two GUI rebuilds (after a first look after one block)
        int nColumns;
    };
    const Case cases[] = {
        {1000, 100, 1, 500},  // a look after every block
        {1000, 100, 2, 500},  // the look after the block that fills the ring is missed
        {1000, 100, 3, 500},  // missed with the looks a block apart
        {1000, 100, 7, 500},  // most of a ring between two looks
        {250, 100, 3, 100},   // blocks that do not divide the store
        {2000, 200, 12, 400}, // more than a whole ring between two looks
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "total " << k.nTotal << " tick " << k.nTick << " per look " << k.nBlocksPerLook);
        CDisplay d(4000);
        CAcquisitionContext context;
        CCountingStepSink sink;
        CCaptureStep step(d.cap, d.step, context, sink, nullptr);
        d.cap.m_fSampleRate = 1000.0f;
        d.cap.m_nSamplesPerTick = k.nTick;
        ASSERT_TRUE(d.cap.SetTotalSamples(k.nTotal));
        d.cap.m_bAutoStop = 0;
        d.Window(0, k.nTotal, k.nColumns); // the whole ring at 1000 samples/s
        // The start of a capture as the view makes it.
        d.cap.ClearCaptureStore(context);
        d.pipe.OnStoreCleared();
        step.PrepareCapture();
        d.cap.m_nSampleCount = 0;
        d.cap.m_bStoreFromZero = 1;
        d.cap.m_nDrawState = DRAW_RUNNING;

        long long nWritten = 0; // samples the device has delivered so far: sample k is k
        int nBlocks = 0;
        const int nLastBlock = 3 * k.nTotal / k.nTick + 2;
        while (nBlocks < nLastBlock) {
            const int nNow = nBlocks == 0 ? 1 : k.nBlocksPerLook;
            for (int b = 0; b < nNow; ++b) {
                std::vector<double> block(static_cast<std::size_t>(k.nTick));
                for (double& v : block)
                    v = static_cast<double>(nWritten++);
                context.m_aChannelFifo[0].Push(block.data(), static_cast<unsigned>(block.size()));
                ASSERT_TRUE(step.ProcessBlock());
                ++nBlocks;
            }
            // The GUI's look: the points after the stored blocks.
            d.pipe.OnBlockStored();

            const int nHeld = d.cap.m_nSampleCount;
            ASSERT_EQ(nHeld, std::min<long long>(nWritten, k.nTotal));
            const long long nOldest = nWritten - nHeld;
            for (int i = 0; i < nHeld; ++i) {
                ASSERT_EQ(d.cap.CaptureOrderSample(0, i), static_cast<double>(nOldest + i))
                    << "sample " << i << " after block " << nBlocks;
                ASSERT_EQ(d.pipe.RawSample(0, i), static_cast<double>(nOldest + i))
                    << "sample " << i << " after block " << nBlocks;
            }

            // The same samples, stored from step 0, shown by a fresh display.
            CDisplay ref(4000);
            ref.cap.m_fSampleRate = 1000.0f;
            ref.cap.m_nSamplesPerTick = k.nTick;
            ASSERT_TRUE(ref.cap.SetTotalSamples(k.nTotal));
            ref.cap.m_nDrawState = DRAW_RUNNING;
            ref.Window(0, k.nTotal, k.nColumns);
            ref.Fill(0, nHeld, [&](int i) { return static_cast<double>(nOldest + i); });
            ref.pipe.CalcScreenPoints();
            const auto& live = d.Columns(0);
            const auto& want = ref.Columns(0);
            for (int i = 0; i < k.nColumns; ++i) {
                ASSERT_EQ(live.abHas[i], want.abHas[i]) << "column " << i << " after block " << nBlocks;
                if (!want.abHas[i]) continue;
                ASSERT_EQ(live.adLow[i], want.adLow[i]) << "column " << i << " after block " << nBlocks;
                ASSERT_EQ(live.adHigh[i], want.adHigh[i]) << "column " << i << " after block " << nBlocks;
            }
        }
        EXPECT_EQ(d.cap.m_bStoreFromZero, 0) << "the ring has wrapped";
    }
}

TEST(ScreenPoints, TheDisplayReadsTheStoreWhileTheReaderStoresBlocks) {
    // The reader thread stores block after block of a wrapping capture while
    // the GUI rebuilds the points as fast as it can; once the reader has
    // finished, the display equals that of the same samples stored from step 0.
    constexpr int TOTAL = 20000, TICK = 200, COLUMNS = 700, BLOCKS = 400;
    CDisplay d(TOTAL);
    CAcquisitionContext context;
    CCountingStepSink sink;
    CCaptureStep step(d.cap, d.step, context, sink, nullptr);
    d.cap.m_fSampleRate = 1000.0f;
    d.cap.m_nSamplesPerTick = TICK;
    ASSERT_TRUE(d.cap.SetTotalSamples(TOTAL));
    d.Window(0, TOTAL, COLUMNS);
    d.cap.ClearCaptureStore(context);
    d.pipe.OnStoreCleared();
    step.PrepareCapture();
    d.cap.m_nSampleCount = 0;
    d.cap.m_bStoreFromZero = 1;
    d.cap.m_nDrawState = DRAW_RUNNING;

    // Sample k holds a value that changes with k and with the lap of the ring.
    auto value = [](long long k) { return static_cast<double>((k * 7919) % 4001); };
    std::atomic<bool> bDone{false};
    std::thread reader([&] {
        std::vector<double> block(TICK);
        long long k = 0;
        for (int nBlock = 0; nBlock < BLOCKS; ++nBlock) {
            for (double& v : block)
                v = value(k++);
            context.m_aChannelFifo[0].Push(block.data(), TICK);
            while (!step.ProcessBlock())
                std::this_thread::yield();
        }
        bDone = true;
    });
    int nLooks = 0;
    while (!bDone) {
        d.pipe.OnBlockStored();
        ++nLooks;
    }
    reader.join();
    d.pipe.OnBlockStored();
    EXPECT_GT(nLooks, 0);

    const long long nWritten = static_cast<long long>(BLOCKS) * TICK;
    CDisplay ref(TOTAL);
    ref.cap.m_fSampleRate = 1000.0f;
    ref.cap.m_nSamplesPerTick = TICK;
    ASSERT_TRUE(ref.cap.SetTotalSamples(TOTAL));
    ref.cap.m_nDrawState = DRAW_RUNNING;
    ref.Window(0, TOTAL, COLUMNS);
    ref.Fill(0, TOTAL, [&](int i) { return value(nWritten - TOTAL + i); });
    ref.pipe.CalcScreenPoints();
    const auto& live = d.Columns(0);
    const auto& want = ref.Columns(0);
    for (int i = 0; i < COLUMNS; ++i) {
        ASSERT_EQ(live.abHas[i], want.abHas[i]) << "column " << i;
        ASSERT_EQ(live.adLow[i], want.adLow[i]) << "column " << i;
        ASSERT_EQ(live.adHigh[i], want.adHigh[i]) << "column " << i;
    }
}

TEST(ScreenPoints, ColumnCountIsBoundedByTheArraysAndWindowsNeverStartBelowZero) {
    CDisplay d;
    d.Fill(0, 5000, [](int i) { return i % 100; });
    d.Window(-500, 5000, 50000);
    EXPECT_EQ(d.pipe.ColumnCount(), MAX_SCREEN_COLUMNS);
    d.pipe.CalcScreenPoints();
    d.pipe.SetupGraphSeries();
    EXPECT_EQ(d.gr->m_anTracePixelMin[0], 0);
    EXPECT_LE(d.gr->m_anSeriesPoints[0], 2 * MAX_SCREEN_COLUMNS);
    // The points after the last one are zero, so the trace's look-ahead stops there.
    for (int j = 2 * MAX_SCREEN_COLUMNS; j < MAX_SCREEN_POINTS + SCREEN_POINT_PADDING; ++j)
        ASSERT_EQ(d.gr->m_aPlotPoints[0][j], 0);
    d.gr->m_nXPointCount = 1;
    EXPECT_EQ(d.pipe.ColumnCount(), 2);
}

TEST(ScreenPoints, SeriesPointCounts) {
    struct Case {
        int nCount;
        int nExpected;
    };
    // Window of 1000 samples on 500 columns.
    for (const Case& k : {Case{0, 0}, Case{1, 0}, Case{500, 499}, Case{1000, 1000}, Case{1001, 1000}}) {
        CDisplay d;
        d.cap.m_nTotalSamples = 2000;
        d.Fill(0, 2000, [](int) { return 1.0; });
        d.cap.m_nSampleCount = k.nCount;
        d.Window(0, 1000, 500);
        d.pipe.CalcScreenPoints();
        d.pipe.SetupGraphSeries();
        EXPECT_EQ(d.gr->m_anSeriesPoints[0], k.nExpected) << k.nCount;
        ASSERT_EQ(d.gr->m_vecSeries.size(), 1u);
        EXPECT_EQ(d.gr->m_vecSeries[0].m_nPoints, k.nExpected);
    }
}

TEST(ScreenPoints, SelectedChannelsSeriesIsDrawnLast) {
    CDisplay d;
    for (int ch : {1, 2}) d.cap.m_abChannelOn[ch] = 1;
    d.cap.m_nCurChannel = 1;
    d.Fill(0, 100, [](int) { return 1.0; });
    d.Window(0, 1000, 500);
    d.pipe.CalcScreenPoints();
    d.pipe.SetupGraphSeries();
    ASSERT_EQ(d.gr->m_vecSeries.size(), 3u);
    EXPECT_EQ(d.gr->m_vecSeries[0].m_nYAxis, 0);
    EXPECT_EQ(d.gr->m_vecSeries[1].m_nYAxis, 2);
    EXPECT_EQ(d.gr->m_vecSeries[2].m_nYAxis, 1);
    // Fewer channels later: the spare series is hidden.
    d.cap.m_abChannelOn[2] = 0;
    d.pipe.SetupGraphSeries();
    EXPECT_FALSE(d.gr->m_vecSeries[2].m_bVisible);
}

TEST(ScreenPoints, ZoomWindowsPerLevel) {
    struct Case {
        int nLevel;
        double dCenter;
        double dMin, dMax;
    };
    const Case cases[] = {
        {1, 1000, 0, 5000},    {1, 4500, 2000, 8000}, {1, 9000, 5000, 10000}, {5, 1000, 0, 4000},
        {5, 3000, 0, 6000},    {5, 5000, 2000, 8000}, {5, 7000, 4000, 10000}, {8, 9000, 6000, 10000},
    };
    for (const Case& k : cases) {
        CDisplay d;
        d.Window(0, 10000, 500);
        d.set.m_bZoomActive = 1;
        d.set.m_nMouseTool = 1;
        d.set.m_nZoomLevel = k.nLevel;
        d.set.m_dZoomCenter = k.dCenter;
        d.pipe.UpdateXRange(true);
        EXPECT_DOUBLE_EQ(d.set.m_adXMin[0], k.dMin) << k.nLevel << " at " << k.dCenter;
        EXPECT_DOUBLE_EQ(d.set.m_adXMax[3], k.dMax) << k.nLevel << " at " << k.dCenter;
        EXPECT_DOUBLE_EQ(d.gr->m_adZoomXMax[k.nLevel], k.dMax);
        // Zoom out goes back to the stored window of the level.
        d.set.m_adXMin.fill(0);
        d.set.m_adXMax.fill(1);
        d.set.m_nMouseTool = 2;
        d.pipe.UpdateXRange(true);
        EXPECT_DOUBLE_EQ(d.set.m_adXMin[0], k.dMin);
    }
    // Not zoomed: the whole capture time.
    CDisplay d;
    d.cap.m_nDuration = 30;
    d.pipe.UpdateXRange();
    EXPECT_DOUBLE_EQ(d.set.m_adXMax[2], 30000.0);
    EXPECT_DOUBLE_EQ(d.gr->m_vecAxes[0].m_dViewMax, 30000.0);
}

TEST(ScreenPoints, MedianValuesCoverTheWholeCapture) {
    struct Case {
        int nSeconds;
        int nExpected;
    };
    // 1000 samples/s: blocks of 4, one value per 20 samples.
    for (const Case& k : {Case{600, 30000}, Case{1200, 60000}, Case{1, 50}}) {
        CDisplay d(1200000);
        const int n = k.nSeconds * 1000;
        d.cap.m_nTotalSamples = n;
        d.cap.m_nMedianBlock = 20;
        d.Fill(0, n, [](int i) { return i % 20 == 0 ? 4000.0 : 1000.0; });
        d.pipe.BuildMedianValues(0);
        ASSERT_EQ(static_cast<int>(d.gr->m_adDisplay[0].size()), k.nExpected) << k.nSeconds;
        // The median of five block averages ignores the single spikes.
        EXPECT_EQ(d.gr->m_adDisplay[0].back(), 1000.0);
    }
    // A median channel draws to the end of a long capture.
    CDisplay d(1200000);
    d.cap.m_nTotalSamples = 1200000;
    d.cap.m_nMedianBlock = 20;
    d.sensors.m_abMedian[0] = 1;
    d.Fill(0, 1200000, [](int i) { return i < 1190000 ? 1000.0 : 3000.0; });
    d.Window(0, 1200000, 1000);
    d.pipe.CalcScreenPoints();
    EXPECT_TRUE(d.Columns(0).abHas[999]);
    EXPECT_EQ(d.Columns(0).adHigh[999], 3000.0);
}

TEST(ScreenPoints, MedianColumnsSitAtTheirSamplesTimes) {
    struct Case {
        float fRate;
        int nBlock; // rate / 50
    };
    // 1200 samples/s: blocks of 4 samples, one value per 20 samples although
    // the median block is 24; the step at 5 s must still land mid-window.
    for (const Case& k : {Case{1000.0f, 20}, Case{1200.0f, 24}}) {
        const int n = static_cast<int>(k.fRate) * 10;
        CDisplay d(n);
        d.cap.m_fSampleRate = k.fRate;
        d.cap.m_nSamplesPerTick = static_cast<int>(k.fRate * 0.2f);
        d.cap.m_nTotalSamples = n;
        d.cap.m_nMedianBlock = k.nBlock;
        d.sensors.m_abMedian[0] = 1;
        d.Fill(0, n, [n](int i) { return i < n / 2 ? 1000.0 : 3000.0; });
        d.Window(0, 10000, 1000);
        d.pipe.CalcScreenPoints();
        const auto& c = d.Columns(0);
        EXPECT_EQ(c.adHigh[498], 1000.0) << k.fRate;
        EXPECT_EQ(c.adLow[502], 3000.0) << k.fRate;
        EXPECT_TRUE(c.abHas[998]) << k.fRate;
    }
}

TEST(ScreenPoints, NothingCapturedGivesNoSeriesPoints) {
    CDisplay d;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) d.cap.m_abChannelOn[ch] = 1;
    d.cap.m_nSampleCount = 0;
    d.Window(0, 1000, 1820);
    d.pipe.CalcScreenPoints();
    d.pipe.SetupGraphSeries();
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) EXPECT_EQ(d.gr->m_anSeriesPoints[ch], 0);
}

TEST(ScreenPoints, ChannelTitlesAndLegends) {
    CDisplay d;
    d.cap.m_abChannelOn[2] = 1;
    d.cap.m_strSensorName[0] = QStringLiteral("Voltage(V)");
    d.cap.m_strSensorName[2] = QStringLiteral("Temperature(C)");
    d.pipe.UpdateChannelTitles();
    d.pipe.LayoutChannelLegends();
    EXPECT_EQ(d.gr->m_aLabel[4].m_strText, QStringLiteral(" CH1: Voltage(V) "));
    EXPECT_EQ(d.gr->m_aLabel[6].m_strText, QStringLiteral(" CH3: Temperature(C) "));
    EXPECT_FALSE(d.gr->m_aLabel[5].m_bVisible);
    EXPECT_EQ(d.gr->m_aLabel[6].m_rect.top, d.gr->m_rcPlot.top + 22);
    EXPECT_EQ(d.cap.m_nChannelCombo, 3);
    std::array<bool, CHANNEL_COUNT> all{true, true, true, true};
    EXPECT_EQ(CGraphPipeline::ChannelCombination(all), 11);
}

TEST(ScreenPoints, XYPointsTakeEveryDthSample) {
    struct Case {
        int nCount, nPoints;
    };
    // d = 1 below 1000 samples, 10 below 10000, 100 below 100000.
    for (const Case& k : {Case{500, 500}, Case{5000, 500}, Case{50000, 500}}) {
        CDisplay d;
        d.cap.m_nTotalSamples = 60000;
        d.cap.m_abChannelOn[1] = 1;
        d.Fill(0, k.nCount, [](int i) { return i % 4096; });
        d.Fill(1, k.nCount, [](int i) { return 4095 - i % 4096; });
        d.set.m_bXYMode = 1;
        d.gr->m_vecAxes[0].m_pView = &d.owner;
        d.gr->m_vecAxes[0].SetRange(0.0, 4096.0);
        d.gr->m_vecAxes[0].m_nLength = 1000;
        d.pipe.CalcScreenPoints();
        EXPECT_EQ(d.gr->m_nXYPointCount, k.nPoints) << k.nCount;
        EXPECT_EQ(d.gr->m_anXYPointX.size(), d.gr->m_anXYPointY.size());
    }
}

TEST(ScreenPoints, TraceModeInterpolatesBlockAverages) {
    CDisplay d;
    // 100 samples/s in blocks of 20: a window of 10 s has 50 blocks on 500 columns.
    d.cap.m_fSampleRate = 100.0f;
    d.cap.m_nSamplesPerTick = 20;
    d.cap.m_nTotalSamples = 1000;
    d.sensors.m_abTraceMode[0] = 1;
    d.cap.m_aChannelUnit[0].fMax = 5000.0f;
    // Block j holds 10 j + the sample's position in it (average 10 j + 9.5).
    d.Fill(0, 1000, [](int i) { return 10.0 * (i / 20) + i % 20; });
    d.Window(0, 10000, 500);
    d.pipe.CalcScreenPoints();
    const auto& c = d.Columns(0);
    // Column i shows sample i x spp of the window: block i x spp / 20,
    // whether the capture runs or has stopped (the time axis stays true).
    for (bool bCapturing : {false, true}) {
        d.cap.m_bCapturing = bCapturing ? 1 : 0;
        d.pipe.CalcScreenPoints();
        for (int i : {0, 7, 100, 300, 475}) {
            const double p = i * d.gr->m_fSamplesPerPoint / 20.0;
            EXPECT_NEAR(c.adHigh[i], 10.0 * p + 9.5, 1e-3) << i << " capturing " << bCapturing;
            EXPECT_EQ(c.adHigh[i], c.adLow[i]);
        }
    }
    // Sample 500 (5 s) is the first sample of block 25, in the middle column.
    EXPECT_NEAR(c.adHigh[250], 10.0 * 25 + 9.5, 1e-3);
}

TEST(ScreenPoints, FourthChannelShowsTheThreeAxisMagnitude) {
    CDisplay d(5000);
    d.cap.m_abChannelOn[3] = 1;
    d.cap.m_b3AxisSensor = 1;
    d.cap.m_ab3AxisChoice = {1, 1, 1, 0};
    d.Fill(0, 1000, [](int) { return 3.0; });
    d.Fill(1, 1000, [](int) { return 4.0; });
    d.Fill(2, 1000, [](int) { return 12.0; });
    d.Fill(3, 1000, [](int) { return 999.0; });
    d.Window(0, 1000, 100);
    d.pipe.CalcScreenPoints();
    EXPECT_DOUBLE_EQ(d.Columns(3).adHigh[50], 13.0);
    EXPECT_DOUBLE_EQ(d.Columns(3).adLow[50], 13.0);
}

namespace {

/// The magnitude columns of channel 4 worked out sample by sample: every
/// sample's three conversions, its magnitude, the column's lowest and highest.
void PlainMagnitudeColumns(const CCaptureState& cap, const CGraphPipeline::ConvertFn& fnConvert,
                           long long nFirst, double dSpp, int nX, std::vector<double>& adHigh,
                           std::vector<double>& adLow, std::vector<BYTE>& abHas) {
    const int nTotal = std::clamp<int>(cap.m_nTotalSamples, 1, cap.m_aSampleStore.Capacity());
    const int nCount = std::clamp<int>(cap.m_nSampleCount, 0, nTotal);
    auto Raw = [&](int ch, long long i) {
        long long nStep = i;
        if (!cap.m_bStoreFromZero)
            nStep = static_cast<long long>(cap.m_anChannelStart[ch]) + cap.m_nSamplesPerTick + i;
        nStep %= nTotal;
        if (nStep < 0) nStep += nTotal;
        return cap.m_aSampleStore.Sample(ch, static_cast<int>(nStep));
    };
    adHigh.assign(static_cast<std::size_t>(nX), 0.0);
    adLow.assign(static_cast<std::size_t>(nX), 0.0);
    abHas.assign(static_cast<std::size_t>(nX), 0);
    const long long nLastValid = static_cast<long long>(nCount) - 1;
    for (int i = 0; i < nX; ++i) {
        long long a, b;
        if (dSpp >= 1.0) {
            a = nFirst + static_cast<long long>(std::floor(i * dSpp));
            b = std::min(nLastValid, nFirst + static_cast<long long>(std::floor((i + 1) * dSpp)));
        } else {
            a = b = nFirst + static_cast<long long>(std::floor(i * dSpp));
        }
        if (a > nLastValid || a > b) continue;
        double dLow = std::numeric_limits<double>::infinity(),
               dHigh = -std::numeric_limits<double>::infinity();
        for (long long k = a; k <= b; ++k) {
            const double v = GetAccelerationMagnitude(cap.m_ab3AxisChoice, [&](int axis) {
                return fnConvert(axis, Raw(axis, k) * (5.0 / 4096.0));
            });
            dLow = std::min(dLow, v);
            dHigh = std::max(dHigh, v);
        }
        adHigh[i] = dHigh;
        adLow[i] = dLow;
        abHas[i] = 1;
    }
}

} // namespace

TEST(ScreenPoints, MagnitudeColumnsEqualTheSampleBySampleMagnitudeBitForBit) {
    constexpr int CAPACITY = 600000;
    // A conversion that rounds differently for every count and axis, with no
    // value (NaN) for counts 60000 .. 60100.
    const CGraphPipeline::ConvertFn fnConvert = [](int ch, double dVolts) {
        const double c = dVolts * 4096.0 / 5.0;
        if (c >= 60000.0 && c <= 60100.0) return std::numeric_limits<double>::quiet_NaN();
        return (0.731 + 0.1 * ch) * c - 17.3 + 1e-3 * std::sin(c);
    };
    struct CCase {
        const char* pszName;
        std::array<BYTE, CHANNEL_COUNT> abChoice;
        bool bWrapped;    // the store came round: each channel starts elsewhere
        bool bOddSamples; // a few samples that are no counts (fractions, -0, NaN, ...)
        double dWindowMs; // at 1000 samples/s
        int nColumns;
    };
    const CCase aCases[] = {
        {"all axes, whole store", {1, 1, 1, 0}, false, false, 600000.0, 700},
        {"all axes, wrapped", {1, 1, 1, 0}, true, false, 590000.0, 1820},
        {"odd samples", {1, 1, 1, 0}, true, true, 590000.0, 1000},
        {"X and Z", {1, 0, 1, 0}, false, true, 600000.0, 1820},
        {"Y only", {0, 1, 0, 0}, true, false, 590000.0, 333},
        {"no axis", {0, 0, 0, 0}, false, false, 600000.0, 700},
        {"short window", {1, 1, 1, 0}, true, true, 5000.0, 700},
        {"fewer samples than columns", {1, 1, 1, 0}, false, false, 300.0, 700},
    };
    for (const CCase& k : aCases) {
        SCOPED_TRACE(k.pszName);
        CDisplay d(CAPACITY);
        CGraphPipeline pipe{d.cap, d.step, d.sensors, d.set, *d.gr, fnConvert, &d.owner};
        d.cap.m_abChannelOn[0] = 0;
        d.cap.m_abChannelOn[3] = 1;
        d.cap.m_nCurChannel = 3;
        d.cap.m_b3AxisSensor = 1;
        d.cap.m_ab3AxisChoice = k.abChoice;
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> count(0, 65535);
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < CAPACITY; ++i)
                d.cap.m_aSampleStore.SetSample(ch, i, count(rng) >> (ch == 1 ? 4 : 0));
        // Two columns' worth of counts with no value on the first axis.
        for (int i = 100000; i < 103000; ++i)
            d.cap.m_aSampleStore.SetSample(0, i, 60050.0);
        if (k.bOddSamples) {
            const double adOdd[] = {0.5,    -0.0,    std::numeric_limits<double>::quiet_NaN(),
                                    -3.0,   70000.0, std::numeric_limits<double>::infinity(),
                                    1e-300, 4095.999};
            int n = 0;
            for (double dOdd : adOdd)
                for (int ch = 0; ch < 3; ++ch)
                    d.cap.m_aSampleStore.SetSample(ch, 1234 + 71011 * n++ % 580000, dOdd);
            for (int i = 0; i < 40; ++i)
                d.cap.m_aSampleStore.SetSample(2, 2000 + i, -0.0); // the short window
        }
        d.cap.m_nSampleCount = CAPACITY;
        d.cap.m_nTotalSamples = k.bWrapped ? 590000 : CAPACITY;
        d.cap.m_bStoreFromZero = k.bWrapped ? 0 : 1;
        d.cap.m_nSamplesPerTick = 100;
        const int anStart[] = {589950, 12345, 300000, 0};
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            d.cap.m_anChannelStart[ch] = anStart[ch];
        d.Window(0.0, k.dWindowMs, k.nColumns);
        pipe.InvalidateStore();
        pipe.CalcScreenPoints();

        long long nFirst = 0, nLast = 0;
        pipe.ChannelWindow(3, nFirst, nLast);
        std::vector<double> adHigh, adLow;
        std::vector<BYTE> abHas;
        PlainMagnitudeColumns(d.cap, fnConvert, nFirst, d.gr->m_fSamplesPerPoint, k.nColumns, adHigh, adLow,
                              abHas);
        const auto& c = d.Columns(3);
        int nShown = 0, nDiffer = 0;
        for (int i = 0; i < k.nColumns; ++i) {
            ASSERT_EQ(c.abHas[i], abHas[i]) << i;
            if (!abHas[i]) continue;
            ++nShown;
            if (std::bit_cast<std::uint64_t>(c.adHigh[i]) != std::bit_cast<std::uint64_t>(adHigh[i]) ||
                std::bit_cast<std::uint64_t>(c.adLow[i]) != std::bit_cast<std::uint64_t>(adLow[i]))
                ADD_FAILURE() << "column " << i << ": " << c.adLow[i] << " .. " << c.adHigh[i]
                              << ", sample by sample " << adLow[i] << " .. " << adHigh[i] << " (" << ++nDiffer
                              << ")";
            if (nDiffer > 5) break;
        }
        EXPECT_GT(nShown, k.dWindowMs < 1000.0 ? 200 : k.nColumns - 2);
    }
}

TEST(ScreenPoints, VisibleExtentIsTheWindowsRangeWidenedByTenCounts) {
    CDisplay d;
    d.Fill(0, 1000, [](int i) { return i < 500 ? 1000.0 : 3000.0; });
    d.Window(0, 400, 200);
    d.pipe.CalcVisibleYExtent();
    EXPECT_DOUBLE_EQ(d.gr->m_adAutoscaleExtent[0], 990.0);
    EXPECT_DOUBLE_EQ(d.gr->m_adAutoscaleExtent[1], 1010.0);
    d.Window(0, 1000, 200);
    d.pipe.CalcVisibleYExtent();
    EXPECT_DOUBLE_EQ(d.gr->m_adAutoscaleExtent[0], 990.0);
    EXPECT_DOUBLE_EQ(d.gr->m_adAutoscaleExtent[1], 3010.0);
    // Zoomed: the Y range follows the extent.
    d.set.m_nZoomLevel = 1;
    d.pipe.UpdateYRange();
    EXPECT_DOUBLE_EQ(d.set.m_adYMin[0], 990.0);
    EXPECT_DOUBLE_EQ(d.set.m_adYMax[0], 3010.0);
    EXPECT_EQ(d.set.m_nStretchStep, 2);
    // Nothing captured: the sensor's display range.
    d.cap.m_nSampleCount = 0;
    d.pipe.CalcVisibleYExtent();
    EXPECT_DOUBLE_EQ(d.gr->m_adAutoscaleExtent[1], 5.0);
}

TEST(ScreenPoints, MedianExtentFollowsTheVisibleWindow) {
    // 10 s at 1000 samples/s in three steps: 1000 counts up to 3 s, 2000 up
    // to 6 s, 3000 after. The median channel keeps one display value per
    // 20 samples (blocks of 4); its extent takes the display values inside
    // the window and adds 5 % of their span on each side.
    CDisplay d(10000);
    d.cap.m_nTotalSamples = 10000;
    d.cap.m_nMedianBlock = 20;
    d.sensors.m_abMedian[0] = 1;
    d.Fill(0, 10000, [](int i) { return i < 3000 ? 1000.0 : i < 6000 ? 2000.0 : 3000.0; });
    struct Case {
        double dFrom, dTo;
        double dLow, dHigh;
    };
    const Case cases[] = {
        {0, 10000, 900.0, 3100.0},    // 1000 .. 3000, 100 on each side
        {0, 5000, 950.0, 2050.0},     // 1000 .. 2000, 50 on each side
        {6500, 9500, 3000.0, 3000.0}, // one level: no margin
        {2000, 4000, 950.0, 2050.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dFrom << " .. " << c.dTo);
        d.Window(c.dFrom, c.dTo, 500);
        d.pipe.CalcScreenPoints();
        d.pipe.CalcVisibleYExtent();
        EXPECT_DOUBLE_EQ(d.gr->m_adAutoscaleExtent[0], c.dLow);
        EXPECT_DOUBLE_EQ(d.gr->m_adAutoscaleExtent[1], c.dHigh);
    }
    // Zoomed in, the Y range tightens to the window's extent.
    d.Window(0, 5000, 500);
    d.set.m_nZoomLevel = 1;
    d.pipe.CalcScreenPoints();
    d.pipe.UpdateYRange();
    EXPECT_DOUBLE_EQ(d.set.m_adYMin[0], 950.0);
    EXPECT_DOUBLE_EQ(d.set.m_adYMax[0], 2050.0);
}

TEST(ScreenPoints, ChannelOneVersusTwoExtentCoversTheWholePlot) {
    // In Ch1-vs-Ch2 mode the X range holds channel 2's values (here 0 .. 5 V),
    // not a time: the extent is taken over every captured sample, as the X-Y
    // plot draws them. Channel 1 holds 1000 counts for 0.1 s, then 3000.
    CDisplay d;
    d.cap.m_abChannelOn[1] = 1;
    d.Fill(0, 1000, [](int i) { return i < 100 ? 1000.0 : 3000.0; });
    d.Fill(1, 1000, [](int i) { return i; });
    d.set.m_bXYMode = 1;
    d.set.m_bDataComparison = 0; // channel 2's own values stay out of channel 1's extent
    d.Window(0, 5, 500);
    d.pipe.CalcVisibleYExtent();
    EXPECT_DOUBLE_EQ(d.gr->m_adAutoscaleExtent[0], 990.0);
    EXPECT_DOUBLE_EQ(d.gr->m_adAutoscaleExtent[1], 3010.0);
}
