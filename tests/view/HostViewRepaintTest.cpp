// The view repaints only what changed: idle ticks of the watchdog repaint
// the lamp alone (or nothing), the elapsed-time clock its own rectangle (or
// nothing), and a capture's blocks at most one graph repaint per frame. The
// paints are counted as the window gets them; a region of several
// rectangles reaches the window as a whole repaint shows it.
#include "view/HostView.h"

#include "GuiSupport.h"
#include "app/HostApp.h"
#include "app/MainFrame.h"
#include "platform/Notifier.h"
#include "platform/SerialPort.h"
#include "platform/testing/FakeLinkBackends.h"
#include "view/CommandIds.h"

#include <QBackingStore>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <vector>

namespace {

// Long enough for a requested paint to be made.
constexpr int SETTLE_MS = 250;

/// The middle of the plot, which no indicator covers.
QPoint PlotMiddle(const CHostView& v) {
    return QPoint((v.m_rcPlot.left + v.m_rcPlot.right) / 2, (v.m_rcPlot.top + v.m_rcPlot.bottom) / 2);
}

// Started as main starts it; the window shows on the offscreen screen.
struct CProgramRepaintFixture : ::testing::Test, CStartedProgram {
    CProgramRepaintFixture() : CStartedProgram(4096) {
        if (!m_bStarted) return;
        CHostView& v = View();
        // The test runs the watchdog's ticks itself.
        v.KillTimer(TIMER_LINK_WATCHDOG);
        m_pRecorder = std::make_unique<CPaintRegions>(&v);
        WaitFor([&] { return !m_pRecorder->m_aRegion.empty(); }, 5000);
        RunEventsFor(SETTLE_MS);
        m_pRecorder->m_aRegion.clear();
    }
    std::vector<QRegion>& Paints() { return m_pRecorder->m_aRegion; }

    std::unique_ptr<CPaintRegions> m_pRecorder;
};

} // namespace

TEST_F(CProgramRepaintFixture, TheBlinkingLampOfAMissingInterfaceRepaintsItsOwnRectangleOnly) {
    ASSERT_TRUE(m_bStarted);
    CHostView& v = View();
    ASSERT_EQ(v.m_bDisconnected, 1);
    ASSERT_FALSE(v.m_rcLinkIndicator.IsRectEmpty());
    const QRect rcLamp(v.m_rcLinkIndicator.left, v.m_rcLinkIndicator.top, v.m_rcLinkIndicator.Width(),
                       v.m_rcLinkIndicator.Height());
    bool bLampRepainted = false;
    for (int nTick = 0; nTick < 4; ++nTick) {
        v.OnTimer(TIMER_LINK_WATCHDOG);
        RunEventsFor(SETTLE_MS);
        for (const QRegion& region : Paints()) {
            EXPECT_FALSE(region.contains(PlotMiddle(v))) << "tick " << nTick << ": the graph was repainted";
            EXPECT_LT(region.boundingRect().height(), v.height() / 4) << "tick " << nTick;
            bLampRepainted = bLampRepainted || region.contains(rcLamp.center());
        }
        Paints().clear();
    }
    EXPECT_TRUE(bLampRepainted) << "the lamp blinks";
}

TEST_F(CProgramRepaintFixture, TheLampsRepaintRendersItsRegionAloneAsAWholeRepaintWould) {
    ASSERT_TRUE(m_bStarted);
    CHostView& v = View();
    ASSERT_EQ(v.m_bDisconnected, 1);
    // The frame the paints go through, marked: a pixel the lamp's paint does
    // not render keeps the mark.
    QImage& imgFrame = v.m_painter.Frame(v.size(), v.devicePixelRatioF());
    constexpr QRgb MARK = 0xffff00ffu;
    imgFrame.fill(MARK);
    QRegion painted;
    for (int nTick = 0; nTick < 2; ++nTick) {
        v.OnTimer(TIMER_LINK_WATCHDOG);
        RunEventsFor(SETTLE_MS);
        for (const QRegion& region : Paints())
            painted += region;
        Paints().clear();
    }
    ASSERT_FALSE(painted.isEmpty()) << "the lamp blinks";
    ASSERT_LT(painted.boundingRect().height(), v.height() / 4);

    QImage imgWhole(v.size(), QImage::Format_RGB32);
    {
        QPainter painter(&imgWhole);
        v.RenderView(painter, v.size(), v.screen()->size());
    }
    const QImage& imgAfter = v.m_painter.Frame(v.size(), v.devicePixelRatioF());
    ASSERT_EQ(imgAfter.size(), imgWhole.size());
    int nInsideDiffer = 0, nOutsideRendered = 0;
    for (int y = 0; y < imgWhole.height(); ++y) {
        for (int x = 0; x < imgWhole.width(); ++x) {
            if (painted.contains(QPoint(x, y)))
                nInsideDiffer += imgAfter.pixel(x, y) != imgWhole.pixel(x, y) ? 1 : 0;
            else
                nOutsideRendered += imgAfter.pixel(x, y) != MARK ? 1 : 0;
        }
    }
    EXPECT_EQ(nInsideDiffer, 0) << "the lamp's region differs from a whole repaint";
    EXPECT_EQ(nOutsideRendered, 0) << "pixels outside the lamp's region were rendered";
}

TEST_F(CProgramRepaintFixture, ARepaintOfSeveralRectanglesShowsThemAsAWholeRepaintWouldAndNothingElse) {
    ASSERT_TRUE(m_bStarted);
    CHostView& v = View();
    // What the window shows: its backing store's pixels, marked where the
    // view is, so that a pixel the repaint does not reach keeps the mark.
    QBackingStore* pStore = v.window()->backingStore();
    ASSERT_NE(pStore, nullptr);
    auto* pWindow = dynamic_cast<QImage*>(pStore->paintDevice());
    ASSERT_NE(pWindow, nullptr) << "the offscreen window keeps its pixels in an image";
    ASSERT_EQ(pWindow->devicePixelRatio(), 1.0);
    const QPoint ptOffset = v.mapTo(v.window(), QPoint(0, 0));
    constexpr QRgb MARK = 0xffff00ffu;
    {
        QPainter painter(pWindow);
        painter.fillRect(QRect(ptOffset, v.size()), QColor::fromRgb(MARK));
    }
    // A capture's frame asks for a few tall columns of the plot and a
    // read-out: several rectangles of hundreds of rows.
    const CRect& rcPlot = v.m_rcPlot;
    ASSERT_GT(rcPlot.Height(), 200);
    QRegion asked(rcPlot.left + 10, rcPlot.top, 3, rcPlot.Height());
    asked += QRect(rcPlot.left + 60, rcPlot.top + 20, 41, rcPlot.Height() - 40);
    asked += QRect(rcPlot.right - 30, rcPlot.top, 30, rcPlot.Height());
    asked += QRect(rcPlot.left + 5, rcPlot.top - 30, 200, 25);
    ASSERT_GE(asked.rectCount(), 4);
    v.repaint(asked);
    RunEventsFor(SETTLE_MS);
    QRegion painted;
    for (const QRegion& region : Paints())
        painted += region;
    ASSERT_FALSE(painted.isEmpty());

    QImage imgWhole(v.size(), QImage::Format_RGB32);
    {
        QPainter painter(&imgWhole);
        v.RenderView(painter, v.size(), v.screen()->size());
    }
    int nInsideDiffer = 0, nOutsideShown = 0, nAskedNotShown = 0;
    for (int y = 0; y < v.height(); ++y) {
        for (int x = 0; x < v.width(); ++x) {
            const QRgb shown = pWindow->pixel(ptOffset.x() + x, ptOffset.y() + y);
            if (painted.contains(QPoint(x, y)))
                nInsideDiffer += shown != imgWhole.pixel(x, y) ? 1 : 0;
            else
                nOutsideShown += shown != MARK ? 1 : 0;
            nAskedNotShown += asked.contains(QPoint(x, y)) && shown == MARK ? 1 : 0;
        }
    }
    EXPECT_EQ(nAskedNotShown, 0) << "pixels asked for were not shown";
    EXPECT_EQ(nInsideDiffer, 0) << "the window differs from a whole repaint inside the repainted region";
    EXPECT_EQ(nOutsideShown, 0) << "pixels outside the repainted region changed";
}

TEST_F(CProgramRepaintFixture, TheClockRepaintsItsRectangleWhenItsTextChangesAndNothingOtherwise) {
    ASSERT_TRUE(m_bStarted);
    CHostView& v = View();
    // A capture's display, as an acknowledged start leaves it.
    v.m_bCapturing = 1;
    v.m_nCaptureSeconds = 0;
    v.m_nCaptureStartTime = static_cast<long long>(std::time(nullptr));
    v.update();
    ASSERT_TRUE(WaitFor([&] { return !Paints().empty(); }, 5000));
    RunEventsFor(SETTLE_MS);
    ASSERT_FALSE(v.m_rcElapsedClock.IsRectEmpty()) << "the clock shows during a capture";
    Paints().clear();

    // Seven seconds later: the clock alone.
    v.m_nCaptureStartTime -= 7;
    v.OnTimer(TIMER_ELAPSED_CLOCK);
    EXPECT_GE(v.m_nCaptureSeconds, 7);
    RunEventsFor(SETTLE_MS);
    ASSERT_EQ(Paints().size(), 1u);
    const QRect rcClock(v.m_rcElapsedClock.left, v.m_rcElapsedClock.top, v.m_rcElapsedClock.Width(),
                        v.m_rcElapsedClock.Height());
    EXPECT_TRUE(Paints()[0].contains(rcClock));
    EXPECT_FALSE(Paints()[0].contains(PlotMiddle(v)));
    EXPECT_LT(Paints()[0].boundingRect().height(), 3 * rcClock.height());
    Paints().clear();

    // The same second again: nothing to repaint.
    v.m_nCaptureStartTime = static_cast<long long>(std::time(nullptr)) - v.m_nCaptureSeconds;
    v.OnTimer(TIMER_ELAPSED_CLOCK);
    RunEventsFor(SETTLE_MS);
    EXPECT_TRUE(Paints().empty());

    // The clock is hidden once the capture is over: its ticks repaint nothing.
    v.m_bCapturing = 0;
    v.m_nCaptureStartTime -= 5;
    v.OnTimer(TIMER_ELAPSED_CLOCK);
    RunEventsFor(SETTLE_MS);
    EXPECT_TRUE(Paints().empty());
}

TEST_F(CProgramRepaintFixture, ACapturesBlocksRepaintTheGraphAtMostOncePerFrame) {
    ASSERT_TRUE(m_bStarted);
    CHostView& v = View();
    ASSERT_TRUE(v.m_fnFrameClockMs) << "the program paces its frames by a clock of its own";
    ASSERT_GT(v.m_framePacer.FrameMs(), 0);
    // The frame clock stands still: one frame lasts as long as the test wants.
    long long nNowMs = 1000000;
    v.m_fnFrameClockMs = [&nNowMs] { return nNowMs; };
    v.m_bCapturing = 1;
    v.m_nDrawState = DRAW_RUNNING;
    // Each block brings a new read-out (no channel is on, so no trace moves).
    CGraphLabel& readout = v.m_aLabel[LABEL_CHANNEL_TITLE];
    readout.m_bVisible = 1;
    ASSERT_FALSE(readout.m_rect.IsRectEmpty());
    const QPoint ptReadout(readout.m_rect.left + 10, (readout.m_rect.top + readout.m_rect.bottom) / 2);
    int nBlock = 0;
    auto block = [&] {
        readout.m_strText = QStringLiteral(" CH1: %1 V").arg(++nBlock);
        v.OnBlocksStored();
    };

    // The first block after a quiet time is shown at once.
    block();
    RunEventsFor(SETTLE_MS);
    EXPECT_EQ(Paints().size(), 1u);
    Paints().clear();

    // Ten more blocks within the same frame: no repaint until it is over.
    for (int i = 0; i < 10; ++i) {
        block();
        RunEventsFor(20);
    }
    RunEventsFor(SETTLE_MS);
    EXPECT_TRUE(Paints().empty()) << Paints().size() << " repaints within one frame";

    // The frame is over: one repaint shows all of them. The axes stayed as
    // they were and no trace moved, so the read-out is repainted, the plot
    // and the caption band are not.
    nNowMs += v.m_framePacer.FrameMs();
    RunEventsFor(SETTLE_MS);
    ASSERT_EQ(Paints().size(), 1u);
    EXPECT_TRUE(Paints()[0].contains(ptReadout));
    EXPECT_FALSE(Paints()[0].contains(PlotMiddle(v))) << "no trace changed";
    EXPECT_FALSE(Paints()[0].contains(QPoint(5, 5))) << "the caption band did not change";
    EXPECT_FALSE(Paints()[0].contains(QPoint(v.m_rcPlot.left / 2, v.m_rcPlot.bottom + 20)))
        << "the time axis's labels did not change";
    Paints().clear();

    // No block since: nothing repaints, however long it stays so.
    nNowMs += 10 * v.m_framePacer.FrameMs();
    RunEventsFor(SETTLE_MS);
    EXPECT_TRUE(Paints().empty());
    v.m_nDrawState = DRAW_STOPPED;
    v.m_bCapturing = 0;
}

namespace {

struct CConnectedRepaintFixture : ::testing::Test, CFakeLinksView {
    std::unique_ptr<CPaintRegions> m_pRecorder;
};

} // namespace

TEST_F(CConnectedRepaintFixture, IdleWatchdogTicksOfAConnectedInterfaceRepaintNothing) {
    m_hid.devices = {{"/dev/hidraw-fake", HID_VENDOR_ID, HID_PRODUCT_ID}};
    CHostView& v = MakeView();
    ASSERT_EQ(v.m_bDisconnected, 0);
    v.resize(1200, 800);
    m_pRecorder = std::make_unique<CPaintRegions>(&v);
    v.show();
    ASSERT_TRUE(WaitFor([&] { return !m_pRecorder->m_aRegion.empty(); }, 5000));
    // The first tick may still settle the lamp and the gauge.
    v.OnTimer(TIMER_LINK_WATCHDOG);
    RunEventsFor(SETTLE_MS);
    m_pRecorder->m_aRegion.clear();

    for (int nTick = 0; nTick < 3; ++nTick) {
        v.OnTimer(TIMER_LINK_WATCHDOG);
        RunEventsFor(SETTLE_MS);
    }
    EXPECT_TRUE(m_pRecorder->m_aRegion.empty())
        << m_pRecorder->m_aRegion.size() << " repaints while nothing on screen changed";
    EXPECT_EQ(v.m_bDisconnected, 0);
}
