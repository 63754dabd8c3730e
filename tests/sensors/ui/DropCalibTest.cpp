/*
 * Tests the drop counter calibration dialog, which drives an IDropCalibrationCapture. START asks
 * the capture to start, a 200 ms poll timer follows its state and latest drop count, and STOP ends
 * the count. The user then types the total volume, UPDATE computes the volume per drop, and Done
 * commits it through static Run. CFakeCapture records every call and lets the test decide when a
 * start completes or fails before calling Poll by hand. Closing while counting must stop the
 * capture first, and EndCalibration runs once when Run ends.
 */
#include "sensors/ui/DropCalib.h"

#include "DialogEvents.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"
#include "sensors/ui/NumericKeypad.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

/// The view's capture: the start completes or fails when the test says so.
struct CFakeCapture : IDropCalibrationCapture {
    // A start is only pending here; capture begins when the test calls Acknowledge.
    void StartCapture() override {
        ++m_nStarts;
        m_bChanging = true;
    }
    // A stop completes at once, clearing both the capturing and the changing flags.
    void StopCapture() override {
        ++m_nStops;
        m_bCapturing = false;
        m_bChanging = false;
    }
    bool IsCapturing() const override { return m_bCapturing; }
    bool IsCaptureChanging() const override { return m_bChanging; }
    // Empty until the test sets a count, which stands for no drop counted yet.
    std::optional<int> LatestDropCount() const override { return m_nDrops; }
    void EndCalibration() override { ++m_nEnds; }
    // Completes a pending start: no longer changing, now capturing.
    void Acknowledge() {
        m_bChanging = false;
        m_bCapturing = true;
    }

    bool m_bCapturing = false, m_bChanging = false;
    std::optional<int> m_nDrops;
    int m_nStarts = 0, m_nStops = 0, m_nEnds = 0;
};

void Keys(CDropCalib& dlg, const char* szKeys) {
    for (const char* p = szKeys; *p; ++p)
        DialogEvents::Click(dlg.Keypad()->KeyButton(QLatin1Char(*p)));
}

} // namespace

TEST(DropCalibTest, StartsIdle) {
    CFakeCapture capture;
    CDropCalib dlg(capture);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Drop Counter Calibration");
    EXPECT_EQ(dlg.StartButton()->text(), "START");
    EXPECT_FALSE(dlg.UpdateButton()->isEnabled());
    EXPECT_FALSE(dlg.DoneButton()->isEnabled());
    EXPECT_TRUE(dlg.CancelButton()->isEnabled());
    EXPECT_FALSE(dlg.TotalEdit()->isEnabled());
    EXPECT_TRUE(dlg.DropsEdit()->isReadOnly());
    EXPECT_TRUE(dlg.PerDropEdit()->isReadOnly());
    // The poll timer runs every 200 ms, but only after START.
    EXPECT_EQ(dlg.PollTimer()->interval(), 200);
    EXPECT_FALSE(dlg.PollTimer()->isActive());
}

// 20 ml counted as 400 drops gives 0.05 ml per drop, taken by "Done".
TEST(DropCalibTest, CountsStopsUpdatesAndIsDone) {
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    CFakeCapture capture;
    float fVolume = 0.04f;
    QTimer::singleShot(0, [&] {
        auto* pDlg = qobject_cast<CDropCalib*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        CDropCalib& dlg = *pDlg;
        // START becomes STOP and Cancel is disabled while counting.
        DialogEvents::Click(dlg.StartButton());
        EXPECT_EQ(capture.m_nStarts, 1);
        EXPECT_EQ(dlg.StartButton()->text(), "STOP");
        EXPECT_FALSE(dlg.CancelButton()->isEnabled());
        EXPECT_TRUE(dlg.PollTimer()->isActive());
        capture.Acknowledge();
        // Poll after Acknowledge sees the capture running.
        dlg.Poll();
        // STOP before any drop: the message, and the capture goes on.
        DialogEvents::Click(dlg.StartButton());
        EXPECT_EQ(notifier.Texts().back(), Msg::DropsZero);
        EXPECT_EQ(capture.m_nStops, 0);
        // The next Poll copies this count into the drops field.
        capture.m_nDrops = 400;
        dlg.Poll();
        EXPECT_EQ(dlg.DropsEdit()->text(), "400");
        DialogEvents::Click(dlg.StartButton());
        EXPECT_EQ(capture.m_nStops, 1);
        EXPECT_EQ(dlg.StartButton()->text(), "START");
        EXPECT_FALSE(dlg.PollTimer()->isActive());
        EXPECT_TRUE(dlg.TotalEdit()->isEnabled());
        EXPECT_TRUE(dlg.UpdateButton()->isEnabled());
        // After the stop the total volume box is enabled and empty, waiting for input.
        EXPECT_TRUE(dlg.TotalEdit()->text().isEmpty());
        // Done waits for UPDATE.
        DialogEvents::Click(dlg.DoneButton());
        EXPECT_TRUE(dlg.isVisible());
        DialogEvents::Click(dlg.UpdateButton());
        EXPECT_EQ(notifier.Texts().back(), Msg::DropTotalVolumeZero);
        // 20 ml over 400 drops gives 0.05, shown once UPDATE is clicked.
        Keys(dlg, "20");
        DialogEvents::Click(dlg.UpdateButton());
        EXPECT_EQ(dlg.PerDropEdit()->text(), "0.05");
        EXPECT_FALSE(dlg.TotalEdit()->isEnabled());
        EXPECT_TRUE(dlg.DoneButton()->isEnabled());
        DialogEvents::Click(dlg.DoneButton());
    });
    EXPECT_TRUE(CDropCalib::Run(nullptr, capture, fVolume));
    // Run stores 0.05 into the caller's volume; StartCapture ran only once, since the STOP refused
    // for zero drops did not restart anything.
    EXPECT_FLOAT_EQ(fVolume, 0.05f);
    EXPECT_EQ(capture.m_nEnds, 1);
    EXPECT_EQ(capture.m_nStarts, 1);
}

// A start the interface never acknowledges gives START back.
TEST(DropCalibTest, AFailedStartGivesStartBack) {
    CFakeCapture capture;
    CDropCalib dlg(capture);
    dlg.show();
    // The button is disabled while the start is pending.
    DialogEvents::Click(dlg.StartButton());
    EXPECT_FALSE(dlg.StartButton()->isEnabled());
    // A start that ends while not capturing counts as refused; Poll then goes back to idle without
    // calling StopCapture.
    capture.m_bChanging = false; // refused
    dlg.Poll();
    EXPECT_EQ(dlg.StartButton()->text(), "START");
    EXPECT_TRUE(dlg.StartButton()->isEnabled());
    EXPECT_TRUE(dlg.CancelButton()->isEnabled());
    EXPECT_FALSE(dlg.PollTimer()->isActive());
    EXPECT_EQ(capture.m_nStops, 0);
}

// Esc while counting stops the capture, then the dialog closes as Cancel.
TEST(DropCalibTest, ClosingWhileCountingStopsTheCaptureFirst) {
    CFakeCapture capture;
    float fVolume = 0.04f;
    QTimer::singleShot(0, [&] {
        auto* pDlg = qobject_cast<CDropCalib*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        DialogEvents::Click(pDlg->StartButton());
        capture.Acknowledge();
        pDlg->Poll();
        // Esc while counting goes through the stop before the dialog closes.
        DialogEvents::Key(pDlg, Qt::Key_Escape);
    });
    EXPECT_FALSE(CDropCalib::Run(nullptr, capture, fVolume));
    EXPECT_EQ(capture.m_nStops, 1);
    EXPECT_FALSE(capture.IsCapturing());
    EXPECT_EQ(capture.m_nEnds, 1);
    EXPECT_FLOAT_EQ(fVolume, 0.04f);
}
