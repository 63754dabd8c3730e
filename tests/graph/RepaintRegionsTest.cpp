// What the view repaints: the indicators' own rectangles when they change,
// nothing when they do not, and at most one graph repaint per frame.
#include "graph/RepaintRegions.h"

#include <gtest/gtest.h>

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

TEST(RepaintRegions, ACapturesFrameRepaintsThePlotAndItsLabelsOnlyOnTheGraph) {
    CViewSettingsState set;
    CGraphState gr;
    gr.m_rcPlot = CRect(70, 40, 1590, 850);
    gr.m_aLabel[LABEL_CHANNEL_TITLE].m_bVisible = 1;
    gr.m_aLabel[LABEL_CHANNEL_TITLE].m_rect = CRect(92, 36, 600, 90);
    const QRegion region = CaptureFrameRegion(set, gr);
    EXPECT_TRUE(region.contains(QRect(70, 40, 1520, 810)));
    EXPECT_TRUE(region.contains(QRect(92, 36, 508, 54))) << "the read-out";
    EXPECT_FALSE(region.contains(QPoint(10, 10))) << "the caption band";
    EXPECT_FALSE(region.contains(QPoint(30, 900))) << "the time axis's labels";
    set.m_bMeterMode = 1;
    EXPECT_TRUE(CaptureFrameRegion(set, gr).isEmpty()) << "the meters: the whole window";
    set.m_bMeterMode = 0;
    gr.m_rcPlot = CRect();
    EXPECT_TRUE(CaptureFrameRegion(set, gr).isEmpty()) << "not laid out yet: the whole window";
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
