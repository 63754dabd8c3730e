// Zero Sensors and Equalise Sensors through the program's own commands: the
// dialogs answered with real clicks, and the zero run's capture ended by the
// capture step, by Stop, by a lost link and by a refused start.
#include "view/HostView.h"

#include "DialogEvents.h"
#include "GuiSupport.h"
#include "platform/Notifier.h"
#include "sensors/ui/EqualizeChn.h"
#include "sensors/ui/ZeroChn.h"
#include "view/CommandIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Store size handed to CEmptyInstallView here and to the CHostView that
// ARunEndedOtherwiseFailsAndKeepsTheOldZero builds on each pass, so every view in the file gets
// the same size.
constexpr int SMALL_STORE = 4096;

struct CZeroViewFixture : ::testing::Test, CEmptyInstallView {
    CZeroViewFixture() : CEmptyInstallView(SMALL_STORE) {}
    // The view is destroyed in this body, which runs before any base subobject is torn down, so it
    // goes while everything CEmptyInstallView holds is still alive.
    ~CZeroViewFixture() override { m_pView.reset(); }
    /// Channel 1 a zeroable sensor zeroed at 1.5, channel 2 a sensor that
    /// cannot be zeroed, channels 3 and 4 off; an interface connected.
    CHostView& ConnectedView() {
        CHostView& v = *m_pView;
        v.m_bDisconnected = 0;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            v.m_abChannelOn[ch] = ch < 2 ? 1 : 0;
        // Channels 1 and 2 report different range ids, 7 and 8; EqualiseThroughTheDialog relies on
        // this to show the not-same label, then gives channel 3 id 7 to match channel 1.
        v.m_abChannelRange = {7, 8, 0, 0}; // the ids the interface reports
        // nZeroable decides which zero-dialog boxes are enabled: the first test expects box 1
        // enabled and box 2 disabled.
        v.m_aChannelCoef[0].nZeroable = 1;
        v.m_aChannelCoef[1].nZeroable = 0;
        v.m_strSensorName[0] = QStringLiteral("Force");
        v.m_strSensorName[1] = QStringLiteral("Temperature");
        // Zeroing on at offset 1.5 lets each test tell whether a run kept the old zero or replaced
        // it.
        v.m_abZeroOn[0] = 1;
        v.m_afZeroOffset[0] = 1.5f;
        // With the data marked saved the command asks nothing first;
        // ARunEndedByTheCaptureStepZeroesTheSensors clears this to reach the save prompt.
        v.m_bDataSaved = 1;
        return v;
    }
    /// Runs the command while a timer checks the given boxes of the zero
    /// dialog and presses Done (or Cancel).
    void ZeroThroughDialog(const std::array<bool, CHANNEL_COUNT>& abCheck, bool bDone = true) {
        // OnCommand shows the dialog modally, so this timer's timeout runs inside the dialog's
        // event loop; ticks before the dialog is up find no CZeroChn and return.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* pDlg = qobject_cast<CZeroChn*>(QApplication::activeModalWidget());
            if (!pDlg) return;
            ++m_nDialogs;
            m_strTitle = pDlg->windowTitle();
            for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
                m_abEnabled[ch] = pDlg->Box(ch)->isEnabled();
                m_abShownChecked[ch] = pDlg->Box(ch)->isChecked();
                // Only enabled boxes whose state differs from abCheck are clicked, so each click
                // turns the box into the wanted state; disabled boxes are recorded as shown.
                if (pDlg->Box(ch)->isEnabled() && pDlg->Box(ch)->isChecked() != abCheck[ch])
                    DialogEvents::Click(pDlg->Box(ch));
            }
            // Closing the dialog ends its modal loop, which lets OnCommand return.
            DialogEvents::Click(bDone ? pDlg->DoneButton() : pDlg->CancelButton());
        });
        answer.start(5);
        ASSERT_TRUE(m_pView->OnCommand(ID_ZERO_SENSORS));
        answer.stop();
    }

    // Filled in by the timer lambda from the dialog it answered: how many it saw, its title, and
    // each box's enabled and checked state before any click.
    int m_nDialogs = 0;
    QString m_strTitle;
    std::array<bool, CHANNEL_COUNT> m_abEnabled{}, m_abShownChecked{};
};
} // namespace

TEST_F(CZeroViewFixture, TheDialogShowsTheChannelsAndCancelChangesNothing) {
    CHostView& v = ConnectedView();
    // Box 1 is unchecked before Cancel, so the unchanged zero below shows Cancel discards the
    // boxes' edits.
    ZeroThroughDialog({false, false, false, false}, false);
    EXPECT_EQ(m_nDialogs, 1);
    EXPECT_EQ(m_strTitle, "Sensor Zeroing");
    EXPECT_EQ(m_abEnabled, (std::array<bool, CHANNEL_COUNT>{true, false, false, false}));
    // Box 1 shows checked because m_abZeroOn[0] is 1 in ConnectedView.
    EXPECT_EQ(m_abShownChecked, (std::array<bool, CHANNEL_COUNT>{true, false, false, false}));
    EXPECT_EQ(v.m_abZeroOn[0], 1);
    EXPECT_FLOAT_EQ(v.m_afZeroOffset[0], 1.5f);
    EXPECT_EQ(v.m_eZeroRun, CHostView::EZeroRunState::Idle);
    EXPECT_FALSE(v.IsCaptureChanging());
}

TEST_F(CZeroViewFixture, NoBoxCheckedSwitchesZeroingOffAndRunsNoCapture) {
    CHostView& v = ConnectedView();
    // Box 1 unchecked and Done: zeroing goes off and the offset is cleared to 0 without starting a
    // capture or showing any message.
    ZeroThroughDialog({false, false, false, false});
    EXPECT_EQ(v.m_abZeroOn[0], 0);
    EXPECT_FLOAT_EQ(v.m_afZeroOffset[0], 0.0f);
    EXPECT_EQ(v.m_eZeroRun, CHostView::EZeroRunState::Idle);
    EXPECT_FALSE(v.IsCaptureChanging());
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST_F(CZeroViewFixture, ARunEndedByTheCaptureStepZeroesTheSensors) {
    CHostView& v = ConnectedView();
    // Unsaved data makes the command ask to save first; the queued Yes answer makes it call
    // m_fnSaveData once, which nSaves counts.
    v.m_bDataSaved = 0;
    int nSaves = 0;
    v.m_fnSaveData = [&] {
        ++nSaves;
        return true;
    };
    notifier.QueueAnswer(ENotifyAnswer::Yes);
    ZeroThroughDialog({true, false, false, false});
    // The command returned at once, its capture on the way.
    EXPECT_EQ(nSaves, 1);
    ASSERT_EQ(notifier.Texts(), std::vector<QString>{"Data Not Saved,\nSave?"});
    EXPECT_EQ(v.m_eZeroRun, CHostView::EZeroRunState::Running);
    EXPECT_EQ(v.m_bZeroing, 1);
    // Only the checked channel is pending; channel 2 stays 0 because its box was disabled and
    // unchecked.
    EXPECT_EQ(v.m_abZeroPending[0], 1);
    EXPECT_EQ(v.m_abZeroPending[1], 0);
    // The elapsed-time clock runs with the zero run's capture.
    EXPECT_TRUE(v.IsTimerActive(TIMER_ELAPSED_CLOCK));
    Acknowledge();
    // The capture step measures channel 1 and asks for the stop.
    v.m_afZeroOffset[0] = 0.25f;
    v.m_abZeroPending[0] = 0;
    v.m_bZeroing = 0;
    // ZeroingComplete is the stop reason that ends the run as a success; the next test ends it the
    // other ways and expects failure.
    v.RequestStopCapture(ECaptureStopReason::ZeroingComplete);
    FinishStop();
    EXPECT_EQ(v.m_eZeroRun, CHostView::EZeroRunState::Idle);
    EXPECT_EQ(v.m_bCapturing, 0);
    ASSERT_EQ(notifier.Texts().size(), 2u);
    EXPECT_EQ(notifier.Texts()[1], "Sensor zeroed!");
    EXPECT_EQ(notifier.Entries()[1].eIcon, ENotifyIcon::Warning);
    EXPECT_EQ(v.m_abZeroOn[0], 1);
    EXPECT_FLOAT_EQ(v.m_afZeroOffset[0], 0.25f);
    // A completed run leaves the data marked saved and no samples kept, so the zero capture adds
    // nothing to save.
    EXPECT_EQ(v.m_bDataSaved, 1);
    EXPECT_EQ(v.m_nSampleCount, 0);
}

TEST_F(CZeroViewFixture, ARunEndedOtherwiseFailsAndKeepsTheOldZero) {
    enum EEnd { Stop, LinkLost, StartRefused };
    for (EEnd eEnd : {Stop, LinkLost, StartRefused}) {
        SCOPED_TRACE(static_cast<int>(eEnd));
        // Each pass builds a fresh view; its construction messages go to the local recording
        // notifier installed by the guard until the closing brace, and notifier is then cleared so
        // only this pass's texts are checked.
        m_pView.reset();
        {
            CRecordingNotifier quiet;
            CScopedNotifier guard(&quiet);
            m_pView = std::make_unique<CHostView>(nullptr, SMALL_STORE, 1);
        }
        notifier.Clear();
        CHostView& v = ConnectedView();
        // Zeroing was off on channel 1; the run would switch it on.
        v.m_abZeroOn[0] = 0;
        ZeroThroughDialog({true, false, false, false});
        ASSERT_EQ(v.m_eZeroRun, CHostView::EZeroRunState::Running);
        EXPECT_EQ(v.m_abZeroOn[0], 1);
        switch (eEnd) {
        case Stop:
            Acknowledge();
            // ID_START_CAPTURE during the run's capture is the Stop case.
            v.OnCommand(ID_START_CAPTURE);
            FinishStop();
            break;
        case LinkLost:
            Acknowledge();
            // A lost link is noticed on the next watchdog tick.
            v.m_bLinkLost = 1;
            v.OnTimer(TIMER_LINK_WATCHDOG);
            FinishStop();
            break;
        case StartRefused:
            // No Acknowledge here: the loop runs the start exchange's timer SETUP_MAX_RESENDS + 1
            // times, i from 0 up to SETUP_MAX_RESENDS inclusive.
            for (int i = 0; i <= CStartExchange::SETUP_MAX_RESENDS; ++i)
                v.m_startExchange.OnTimer();
            break;
        }
        EXPECT_EQ(v.m_eZeroRun, CHostView::EZeroRunState::Idle);
        EXPECT_EQ(v.m_bCapturing, 0);
        ASSERT_FALSE(notifier.Texts().empty());
        EXPECT_EQ(notifier.Texts().back(), "Sensor zeroing failed!");
        // The success text must appear in none of the texts, not merely be absent at the end.
        for (const QString& str : notifier.Texts())
            EXPECT_NE(str, "Sensor zeroed!");
        // The channel not measured is as it was before the run.
        EXPECT_EQ(v.m_abZeroOn[0], 0);
        EXPECT_FLOAT_EQ(v.m_afZeroOffset[0], 1.5f);
        // A failed run also clears the zeroing flag and the pending mark it set.
        EXPECT_EQ(v.m_bZeroing, 0);
        EXPECT_EQ(v.m_abZeroPending[0], 0);
    }
}

TEST_F(CZeroViewFixture, EqualiseThroughTheDialog) {
    CHostView& v = ConnectedView();
    // Channel 3 is switched on with range id 7, the same as channel 1; channel 4 stays off, so its
    // box must be disabled.
    v.m_abChannelOn[2] = 1;
    v.m_abChannelRange = {7, 8, 7, 0};
    // Non-zero offset and state let the test see that an accepted Done resets both to 0.
    v.m_afEqualizeOffset[0] = 0.5f;
    v.m_nEqualizeState = 1;
    int nStep = 0;
    bool bStayedOpenOnOne = false, bNotSameShown = false;
    QString strTitle;
    QTimer answer;
    // The first tick with the dialog up drives it all in step 0; any later tick that finds an
    // equalise dialog cancels it.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* pDlg = qobject_cast<CEqualizeChn*>(QApplication::activeModalWidget());
        if (!pDlg) return;
        strTitle = pDlg->windowTitle();
        EXPECT_FALSE(pDlg->Box(3)->isEnabled());
        switch (nStep++) {
        case 0: // one box: Done does nothing
            DialogEvents::Click(pDlg->Box(0));
            DialogEvents::Click(pDlg->DoneButton());
            bStayedOpenOnOne = pDlg->isVisible() && pDlg->NotSameLabel()->isHidden();
            // channels 1 and 2 carry different sensors
            DialogEvents::Click(pDlg->Box(1));
            DialogEvents::Click(pDlg->DoneButton());
            bNotSameShown = pDlg->isVisible() && !pDlg->NotSameLabel()->isHidden();
            // channels 1 and 3 carry the same sensor
            DialogEvents::Click(pDlg->Box(1));
            DialogEvents::Click(pDlg->Box(2));
            DialogEvents::Click(pDlg->DoneButton());
            break;
        default:
            DialogEvents::Click(pDlg->CancelButton());
        }
    });
    answer.start(5);
    ASSERT_TRUE(v.OnCommand(ID_EQUALIZE_SENSOR));
    answer.stop();
    EXPECT_EQ(strTitle, "Sensor Equalization");
    EXPECT_TRUE(bStayedOpenOnOne);
    EXPECT_TRUE(bNotSameShown);
    // Channels 1 and 3 are marked, equalisation is on and the old offset and state are cleared.
    EXPECT_EQ(v.m_abEqualizeChannel, (std::array<BYTE, CHANNEL_COUNT>{1, 0, 1, 0}));
    EXPECT_EQ(v.m_bEqualizeOn, 1);
    EXPECT_EQ(v.m_nEqualizeState, 0);
    EXPECT_FLOAT_EQ(v.m_afEqualizeOffset[0], 0.0f);

    // Unchecking all and Done switches equalisation off.
    int nClears = 0;
    QTimer clear;
    QObject::connect(&clear, &QTimer::timeout, [&] {
        auto* pDlg = qobject_cast<CEqualizeChn*>(QApplication::activeModalWidget());
        // nClears++ makes only the first dialog seen be answered; later ticks return at once.
        if (!pDlg || nClears++ != 0) return;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            DialogEvents::SetChecked(pDlg->Box(ch), false);
        DialogEvents::Click(pDlg->DoneButton());
    });
    clear.start(5);
    // ID_SENSOR_EQUALIZATION also opens the equalise dialog; this second run checks that an empty
    // selection switches equalisation off and clears every channel mark.
    ASSERT_TRUE(v.OnCommand(ID_SENSOR_EQUALIZATION));
    clear.stop();
    EXPECT_EQ(nClears, 1);
    EXPECT_EQ(v.m_bEqualizeOn, 0);
    EXPECT_EQ(v.m_abEqualizeChannel, (std::array<BYTE, CHANNEL_COUNT>{0, 0, 0, 0}));
}
