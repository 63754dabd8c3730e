// What the view repaints: the indicators' own rectangles when they change,
// nothing when they do not, and at most one graph repaint per frame.
#include "graph/RepaintRegions.h"

#include "GraphTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

void LayOut(CGraphState& gr) {
    gr.m_rcLinkIndicator = CRect(1500, 40, 1530, 70);
    gr.m_aLabel[LABEL_BATTERY_GRAPH].m_rect = CRect(800, 40, 1400, 63);
    gr.m_aLabel[LABEL_BATTERY_METER].m_rect = CRect(0, 900, 1600, 950);
}

CIndicatorState Connected() {
    CIndicatorState s;
    s.clrLamp = RGB(0, 255, 0);
    s.nBatteryLevel = 4;
    return s;
}

} // namespace

TEST(RepaintRegions, NothingChangedRepaintsNothing) {
    CGraphState gr;
    LayOut(gr);
    EXPECT_TRUE(ChangedIndicatorRegion(Connected(), Connected(), gr, 1600, 38).isEmpty());
}

TEST(RepaintRegions, EachIndicatorRepaintsItsOwnPlaceOnly) {
    CGraphState gr;
    LayOut(gr);
    const QRect rcLamp(1499, 39, 32, 32);
    const CRect gauge = BatteryGaugeRect(1600, 38);
    const QRect rcGauge(gauge.left, gauge.top, gauge.Width(), gauge.Height());
    struct CCase {
        const char* pszName;
        void (*fnChange)(CIndicatorState&);
        QRect rcInside;  // must be repainted
        QRect rcOutside; // must not be
    };
    const CCase cases[] = {
        {"lamp blinks", [](CIndicatorState& s) { s.clrLamp = RGB(255, 255, 255); }, rcLamp, rcGauge},
        {"battery level", [](CIndicatorState& s) { s.nBatteryLevel = 0; }, rcGauge, rcLamp},
        {"link-down labels", [](CIndicatorState& s) { s.bLabelsVisible = true; }, QRect(800, 40, 600, 23),
         QRect(100, 300, 800, 400)},
        {"battery low", [](CIndicatorState& s) { s.bBatteryLow = true; }, QRect(0, 900, 1600, 50),
         QRect(100, 300, 800, 400)},
        {"label text", [](CIndicatorState& s) { s.astrLabel[0] = "x"; }, QRect(800, 40, 600, 23),
         QRect(100, 300, 800, 400)},
    };
    for (const CCase& c : cases) {
        CIndicatorState after = Connected();
        c.fnChange(after);
        const QRegion region = ChangedIndicatorRegion(Connected(), after, gr, 1600, 38);
        EXPECT_TRUE(region.contains(c.rcInside)) << c.pszName;
        EXPECT_FALSE(region.intersects(c.rcOutside)) << c.pszName;
        // Never more than a few rows of the window.
        long long nArea = 0;
        for (const QRect& rc : region)
            nArea += static_cast<long long>(rc.width()) * rc.height();
        EXPECT_LT(nArea, 1600 * 1000 / 10) << c.pszName;
    }
}

TEST(RepaintRegions, TheGaugeIsWhereTheCaptionBandDrawsIt) {
    // The band of a 1600-pixel client, 38 high: the body starts six bands from
    // the right edge and is one and a half bands wide; the terminal is left of it.
    const CRect rc = BatteryGaugeRect(1600, 38);
    EXPECT_LE(rc.left, 1600 - 6 * 38 - 38 / 4);
    EXPECT_GE(rc.right, 1600 - 6 * 38 + 57);
    EXPECT_LT(rc.right, 1600 - 4 * 38) << "the iconise button stays out";
    EXPECT_LE(rc.top, 19 - 12);
    EXPECT_GE(rc.bottom, 19 + 12);
}

TEST(RepaintRegions, TheClockShowsOnlyOnTheGraphOfACapture) {
    CCaptureState cap(16);
    CViewSettingsState set;
    EXPECT_FALSE(ElapsedClockShown(cap, set));
    cap.m_bCapturing = 1;
    EXPECT_TRUE(ElapsedClockShown(cap, set));
    set.m_bMeterMode = 1;
    EXPECT_FALSE(ElapsedClockShown(cap, set));
    set.m_bMeterMode = 0;
    set.m_bTableMode = 1;
    EXPECT_FALSE(ElapsedClockShown(cap, set));
}

TEST(FramePacer, OneRepaintPerFrameHoweverManyAsks) {
    CFramePacer pacer(16);
    // The first ask after a quiet time is due at once.
    EXPECT_EQ(pacer.Request(1000), 0);
    // Asks while it is pending change nothing.
    EXPECT_EQ(pacer.Request(1001), -1);
    EXPECT_EQ(pacer.Fire(1002), 0);
    // The next ask waits for the frame to be over.
    EXPECT_EQ(pacer.Request(1005), 13);
    EXPECT_EQ(pacer.Request(1006), -1);
    // Fired early (a timer may be early or the clock coarse): it waits on.
    EXPECT_EQ(pacer.Fire(1010), 8);
    EXPECT_TRUE(pacer.IsPending());
    EXPECT_EQ(pacer.Fire(1018), 0);
    EXPECT_FALSE(pacer.IsPending());
    // Nothing pending: a stray timer does nothing.
    EXPECT_EQ(pacer.Fire(1040), -1);
    // Long after the last repaint: due at once again.
    EXPECT_EQ(pacer.Request(2000), 0);
}

TEST(FramePacer, AHundredAsksInASecondGiveAtMostOneRepaintPerFrame) {
    // Blocks every 3 ms for a second, the pending repaint fired when due.
    CFramePacer pacer(16);
    long long nDue = -1;
    int nRepaints = 0;
    long long nLast = -100;
    for (long long t = 0; t < 1000; ++t) {
        if (t % 3 == 0) {
            const int nWait = pacer.Request(t);
            if (nWait >= 0) nDue = t + nWait;
        }
        if (nDue == t) {
            const int nWait = pacer.Fire(t);
            if (nWait == 0) {
                EXPECT_GE(t - nLast, 16) << "two repaints in one frame at " << t;
                nLast = t;
                ++nRepaints;
                nDue = -1;
            } else {
                nDue = t + nWait;
            }
        }
    }
    EXPECT_GE(nRepaints, 55);
    EXPECT_LE(nRepaints, 63);
}

TEST(RepaintRegions, ACapturesFrameRepaintsTheTracesAndTheReadOutsWhoseTextChanged) {
    CCaptureState cap(16);
    CViewSettingsState set;
    CGraphState gr;
    gr.m_rcPlot = CRect(70, 40, 1590, 850);
    gr.m_axisY[0].m_dMargin = 120.0;
    CGraphLabel& readout = gr.m_aLabel[LABEL_CHANNEL_TITLE];
    readout.m_bVisible = 1;
    readout.m_rect = CRect(92, 36, 600, 90);
    readout.m_strText = QStringLiteral(" CH1: 2.35 V");
    CGraphLabel& second = gr.m_aLabel[LABEL_CHANNEL_TITLE + 1];
    second.m_bVisible = 1;
    second.m_rect = CRect(92, 90, 600, 144);
    second.m_strText = QStringLiteral(" CH2: 0.10 V");
    const CFrameShown before = FrameShown(gr);
    const QPoint ptReadout(300, 60), ptSecond(300, 110);

    // Nothing changed: nothing is repainted. The traces' rectangle is the
    // plot below the margin.
    std::optional<QRegion> region = CaptureFrameRegion(cap, set, gr, before);
    ASSERT_TRUE(region.has_value());
    EXPECT_TRUE(region->isEmpty());
    EXPECT_EQ(TraceRect(cap, gr), QRect(70, 160, 1520, 691));
    // Series not known (an X-Y plot): the whole traces' rectangle.
    CFrameShown unknown = before;
    unknown.bSeriesUnknown = true;
    region = CaptureFrameRegion(cap, set, gr, unknown);
    ASSERT_TRUE(region.has_value());
    EXPECT_TRUE(region->contains(QRect(70, 160, 1520, 691)));
    EXPECT_FALSE(region->contains(ptReadout)) << "the read-out did not change";
    EXPECT_FALSE(region->contains(QPoint(75, 45))) << "the plot's top is not the traces'";
    EXPECT_FALSE(region->contains(QPoint(10, 10))) << "the caption band";
    EXPECT_FALSE(region->contains(QPoint(30, 900))) << "the time axis's labels";

    // A new value: that read-out's box, not the other one's.
    readout.m_strText = QStringLiteral(" CH1: 2.36 V");
    region = CaptureFrameRegion(cap, set, gr, before);
    ASSERT_TRUE(region.has_value());
    EXPECT_TRUE(region->contains(ptReadout));
    EXPECT_FALSE(region->contains(ptSecond));
    EXPECT_FALSE(region->contains(QPoint(800, 500))) << "the traces did not change";

    // Meter mode: the meters whose value changed, nothing else.
    set.m_bMeterMode = 1;
    for (int k = 0; k < CHANNEL_COUNT; ++k)
        gr.m_arcAreas[static_cast<std::size_t>(k)] = CRect(10 + 400 * k, 60, 400 + 400 * k, 500);
    const CFrameShown meters = FrameShown(gr);
    region = CaptureFrameRegion(cap, set, gr, meters);
    ASSERT_TRUE(region.has_value());
    EXPECT_TRUE(region->isEmpty()) << "no value moved";
    gr.m_adLastValue[LastValueSlot(2)] = 1.5;
    region = CaptureFrameRegion(cap, set, gr, meters);
    ASSERT_TRUE(region.has_value());
    EXPECT_TRUE(region->contains(QRect(810, 60, 390, 440))) << "meter 3";
    EXPECT_FALSE(region->contains(QPoint(200, 200))) << "meter 1";
    EXPECT_FALSE(region->contains(QPoint(1400, 200))) << "meter 4";
    gr.m_arcAreas[0] = CRect();
    EXPECT_FALSE(CaptureFrameRegion(cap, set, gr, meters).has_value()) << "not laid out yet: the whole window";

    set.m_bMeterMode = 0;
    set.m_bTableMode = 1;
    EXPECT_FALSE(CaptureFrameRegion(cap, set, gr, before).has_value()) << "the table: the whole window";
    set.m_bTableMode = 0;
    gr.m_rcPlot = CRect();
    EXPECT_FALSE(CaptureFrameRegion(cap, set, gr, before).has_value()) << "not laid out yet: the whole window";
}

TEST(RepaintRegions, TheFrameKeyChangesWithTheAxesNotWithThePoints) {
    CCaptureState cap(16);
    CViewSettingsState set;
    CGraphState gr;
    gr.m_vecAxes.emplace_back();
    const CGraphFrameKey before = GraphFrameKey(cap, set, gr);
    gr.m_anPointCount[0] = 500;
    EXPECT_TRUE(GraphFrameKey(cap, set, gr) == before);
    gr.m_vecAxes[0].m_dViewMax = 10.0;
    EXPECT_FALSE(GraphFrameKey(cap, set, gr) == before) << "the time axis scrolled";
    gr.m_vecAxes[0].m_dViewMax = before.adValue.empty() ? 0.0 : -DBL_MAX;
    gr.m_axisY[2].m_strTitle = QStringLiteral("3 \nN");
    EXPECT_FALSE(GraphFrameKey(cap, set, gr) == before) << "a unit changed";
    gr.m_axisY[2].m_strTitle.clear();
    set.m_adYMax[1] = 7.5;
    EXPECT_FALSE(GraphFrameKey(cap, set, gr) == before) << "a range changed";
}

namespace {

// A captured trace of nX columns (two points each: high, low) in a plot.
struct CTraceFixture {
    static constexpr int COLUMNS = 300;
    CFakeGraphOwner owner;
    CGraphState gr;
    QRect rcTrace{100, 50, 800, 501};
    CTraceFixture() {
        owner.m_rcPlot = CRect(100, 50, 900, 550);
        gr.m_vecSeries.resize(2);
        for (int s = 0; s < 2; ++s) {
            CGraphDataSeries& series = gr.m_vecSeries[static_cast<std::size_t>(s)];
            for (int j = 0; j < 2 * COLUMNS; ++j)
                gr.m_aPointIndex[s][j] = j / 2;
            series.m_pX = gr.m_aPointIndex[s].data();
            series.m_pY = gr.m_aPlotPoints[s].data();
            series.m_nPoints = 2 * COLUMNS;
            series.m_crColor = s == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255);
            series.m_pView = &owner;
        }
    }
    QImage Paint() {
        return Render(1000, 600, [&](CDCEx& dc) {
            dc.Painter()->setClipRect(rcTrace);
            for (CGraphDataSeries& series : gr.m_vecSeries)
                series.Draw(&dc);
        });
    }
};

} // namespace

TEST(RepaintRegions, EveryPixelATraceChangesLiesInTheChangedTraceRegion) {
    // Scenes a capture goes through: a sine moving by a few columns (the
    // scrolling window), noise changing in one place, a trace growing, data
    // ending in a run of no-data points, spikes, a trace shortened.
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> noise(60, 540);
    auto sine = [](int i, int nShift, int s) {
        return static_cast<int>(300 + (200 - 60 * s) * std::sin((i + nShift) * 0.05));
    };
    for (int nCase = 0; nCase < 60; ++nCase) {
        SCOPED_TRACE(nCase);
        CTraceFixture f;
        const int nKind = nCase % 6;
        auto fill = [&](int nShift, int nCount, int nZerosFrom) {
            for (int s = 0; s < 2; ++s) {
                auto& an = f.gr.m_aPlotPoints[s];
                for (int i = 0; i < CTraceFixture::COLUMNS; ++i) {
                    const int y = sine(i, nShift, s);
                    an[2 * i] = y - 3;
                    an[2 * i + 1] = y + 3;
                    if (i >= nZerosFrom) an[2 * i] = an[2 * i + 1] = 0;
                }
                f.gr.m_vecSeries[static_cast<std::size_t>(s)].m_nPoints = nCount;
            }
        };
        const int nShift = nCase;
        fill(nShift, 2 * CTraceFixture::COLUMNS, CTraceFixture::COLUMNS);
        if (nKind == 2) fill(nShift, 2 * (100 + nCase), CTraceFixture::COLUMNS);
        if (nKind == 3) fill(nShift, 2 * CTraceFixture::COLUMNS, 120 + nCase);
        const QImage imgBefore = f.Paint();
        const CFrameShown before = FrameShown(f.gr, &f.owner);
        switch (nKind) {
        case 0: // scrolled by a few columns
            fill(nShift + 1 + nCase % 5, 2 * CTraceFixture::COLUMNS, CTraceFixture::COLUMNS);
            break;
        case 1: // noise in a few columns
            for (int i = 0; i < 6; ++i) {
                const int c = 40 + 3 * nCase + i;
                f.gr.m_aPlotPoints[i % 2][2 * c] = noise(rng);
                f.gr.m_aPlotPoints[i % 2][2 * c + 1] = noise(rng);
            }
            break;
        case 2: // grown
            fill(nShift, 2 * (130 + nCase), CTraceFixture::COLUMNS);
            break;
        case 3: // the end of the data moves on
            fill(nShift, 2 * CTraceFixture::COLUMNS, 150 + nCase);
            break;
        case 4: // a one-point spike comes and another goes
            f.gr.m_aPlotPoints[0][2 * (50 + nCase)] = 70;
            f.gr.m_aPlotPoints[1][2 * (200 - nCase)] = 530;
            break;
        default: // shortened
            fill(nShift, 2 * (250 - nCase), CTraceFixture::COLUMNS);
            break;
        }
        const QImage imgAfter = f.Paint();
        const QRegion region = ChangedTraceRegion(before, FrameShown(f.gr, &f.owner), f.rcTrace);
        int nOutside = 0, nChanged = 0;
        for (int y = 0; y < imgAfter.height(); ++y)
            for (int x = 0; x < imgAfter.width(); ++x)
                if (imgBefore.pixel(x, y) != imgAfter.pixel(x, y)) {
                    ++nChanged;
                    nOutside += region.contains(QPoint(x, y)) ? 0 : 1;
                }
        EXPECT_GT(nChanged, 0);
        EXPECT_EQ(nOutside, 0) << "changed pixels outside the region";
        // A few changed columns repaint little of the rectangle.
        if (nKind == 1 || nKind == 4) {
            long long nArea = 0;
            for (const QRect& rc : region)
                nArea += static_cast<long long>(rc.width()) * rc.height();
            EXPECT_LT(nArea, static_cast<long long>(f.rcTrace.width()) * f.rcTrace.height() / 4);
        }
    }
}
