// The buttons and menu items follow the view's state as soon as the event
// that changed it has been handled, with no timer polling the state: the
// program is started as main starts it, and after each change only the
// events already queued are handled before the actions are looked at.
#include "app/HostApp.h"
#include "app/MainFrame.h"

#include "GuiSupport.h"
#include "files/CaptureFile.h"
#include "platform/Notifier.h"
#include "view/CommandIds.h"
#include "view/CommandState.h"
#include "view/HostView.h"

#include <QAction>
#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct CCommandStateFixture : ::testing::Test, CStartedProgram {
    CCommandStateFixture() : CStartedProgram(1024) { Settle(); }

    CMainFrame& Frame() { return *m_app.MainFrame(); }

    /// Handles the events already queued and those they queue in turn, with
    /// no waiting: a timer that polled the state would not have run yet.
    void Settle() {
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (m_app.MainFrame() && !Frame().IsCommandStatePending()) break;
        }
    }

    bool Enabled(int nId) {
        const std::vector<QAction*> actions = Frame().CommandActions(nId);
        EXPECT_FALSE(actions.empty()) << nId;
        return !actions.empty() && actions.front()->isEnabled();
    }
    bool Checked(int nId) {
        const std::vector<QAction*> actions = Frame().CommandActions(nId);
        EXPECT_FALSE(actions.empty()) << nId;
        return !actions.empty() && actions.front()->isChecked();
    }

    /// Every action of every command that the user can see shows the state
    /// the rules give for the view's state now.
    void ExpectActionsFollowTheView(const char* szStep) {
        const CCommandStateResult result = ComputeCommandState(View().CommandStateInput());
        for (const CCommandInfo& c : CommandTable()) {
            const CCommandUi ui = CommandUi(result, c.nId);
            for (QAction* pAction : Frame().CommandActions(c.nId)) {
                // A hidden button reads as disabled, whatever its state.
                if (c.nId == ID_NO_COMMAND || !pAction->isVisible()) continue;
                EXPECT_EQ(pAction->isEnabled(), ui.bEnabled) << szStep << ": command " << c.nId;
                if (ui.bChecked) {
                    EXPECT_EQ(pAction->isChecked(), *ui.bChecked) << szStep << ": command " << c.nId;
                }
            }
        }
    }

    /// Drops a file on the main window: the frame's drop handler runs from
    /// the event loop, as the desktop's drop event runs it.
    void DropFile(const QString& strPath) {
        View().PostToGui([this, strPath] { Frame().OnDropFiles({strPath}); });
    }

    CTestDir m_files;
};

} // namespace

TEST_F(CCommandStateFixture, NoTimerPollsTheCommandStateWhileIdle) {
    ASSERT_TRUE(m_bStarted);
    for (const QTimer* pTimer : Frame().findChildren<QTimer*>())
        EXPECT_FALSE(pTimer->isActive()) << "a timer of " << pTimer->interval() << " ms runs while idle";
    EXPECT_FALSE(Frame().IsCommandStatePending());
    ExpectActionsFollowTheView("start");
}

TEST_F(CCommandStateFixture, ActionsFollowEachChangeOnceItsEventIsHandled) {
    ASSERT_TRUE(m_bStarted);
    // No sensor yet: the commands that need a channel are off.
    EXPECT_FALSE(Enabled(ID_DURATION_SAMPLING_RATE));
    EXPECT_FALSE(Enabled(ID_CHN1_VS_CHN2));

    // A capture of channels 1 and 2 dropped on the window.
    CCaptureFileData d;
    d.nChannelCombo = 1;
    d.abChannelOn[0] = d.abChannelOn[1] = 1;
    d.anSensorCode[0] = d.anSensorCode[1] = 3;
    d.nRateCode = 10;
    d.nDuration = 60;
    d.nSampleCount = 3;
    d.anSamples[0] = {1000, 1010, 1020};
    d.anSamples[1] = {2000, 2010, 2020};
    notifier.Clear();
    DropFile(m_files.Write("two.tka", CaptureFileBytes(d)));
    Settle();
    ASSERT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();
    EXPECT_TRUE(Enabled(ID_DURATION_SAMPLING_RATE));
    EXPECT_TRUE(Enabled(ID_CHN1_VS_CHN2));
    EXPECT_TRUE(Checked(ID_CHN_VS_TIME));
    ExpectActionsFollowTheView("file dropped");

    // The toolbar's buttons, pressed as the user presses them.
    const struct {
        int nId;
        const char* szStep;
    } presses[] = {
        {ID_CHN1_VS_CHN2, "channel 1 against channel 2"},
        {ID_CHN_VS_TIME, "against time again"},
        {ID_METER_MODE, "meter mode"},
        {ID_GRAPH_MODE, "graph mode"},
        {ID_DISPLAY_XY_VALUES, "X/Y values tool"},
        {ID_SEPARATE_Y_AXIS, "separate Y axes"},
    };
    for (const auto& press : presses) {
        const std::vector<QAction*> actions = Frame().CommandActions(press.nId);
        ASSERT_FALSE(actions.empty()) << press.szStep;
        if (!actions.front()->isEnabled()) continue;
        actions.front()->trigger();
        Settle();
        ExpectActionsFollowTheView(press.szStep);
    }

    // A change that reaches the view as a call posted to the GUI thread (as
    // the reader thread, a sound or a Bluetooth event hands them over).
    View().PostToGui([this] {
        View().m_abToolEnabled = {1, 1, 1};
        View().m_nAnnotationCount = 1;
    });
    Settle();
    EXPECT_TRUE(Enabled(ID_ZOOM_IN));
    EXPECT_TRUE(Enabled(ID_EDIT_ANNOTATION));
    ExpectActionsFollowTheView("posted change");
    View().PostToGui([this] { View().m_abToolEnabled = {0, 0, 0}; });
    Settle();
    EXPECT_FALSE(Enabled(ID_ZOOM_IN));
    ExpectActionsFollowTheView("posted change back");
    EXPECT_FALSE(Frame().IsCommandStatePending());
}

// An event that changes nothing the rules read leaves every action alone.
TEST_F(CCommandStateFixture, AnEventThatChangesNothingTouchesNoAction) {
    ASSERT_TRUE(m_bStarted);
    int nChanges = 0;
    for (const CCommandInfo& c : CommandTable())
        for (QAction* pAction : Frame().CommandActions(c.nId))
            QObject::connect(pAction, &QAction::changed, &Frame(), [&nChanges] { ++nChanges; });
    View().PostToGui([] {});
    Settle();
    EXPECT_EQ(nChanges, 0);
    EXPECT_FALSE(Frame().IsCommandStatePending());
}
