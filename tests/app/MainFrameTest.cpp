/*
 * Tests the main window: both toolbars' buttons in order, each with its command id, tooltip, start
 * visibility and a usable icon; the frameless layout with both bars at the bottom; hiding buttons
 * by command id; routing commands to frame or view handlers; dropped files; and the help window.
 * The fixture points the install folder at an empty test folder, creates the frame, attaches a
 * view, and sets the old folder back at the end. Messages go to a recording notifier, so tests
 * compare their texts.
 */
#include "app/MainFrame.h"

#include "app/HelpWindow.h"

#include "TestSupport.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "view/CommandIds.h"
#include "view/HostView.h"

#include <QAction>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

namespace {
// One button as expected: the command id in its action's data, its exact tooltip, and whether it
// shows at start.
struct CButtonCase {
    int nId;
    const char* szTooltip;
    bool bVisible;
};

// The buttons as they stand on the bars, left to right.
const CButtonCase kMainBar[] = {
    {32861, "Save File", true},
    {32876, "Open File", true},
    {32864, "Speaker Off", true},
    {32873, "Speaker On", false},
    {32863, "Brightness Control", true},
    {32862, "Settings", true},
    {32865, "Ch1 vs Ch2", true},
    {32897, "Mark a Point", true},
    {32874, "Statistics", true},
    {32898, "Analysis Selection", true},
    {32884, "Zero Sensors", true},
    {32875, "Equaliize Sensors", true},
    {32886, "", true},
    {32892, "Black & White", false},
    {32893, "Show Color", false},
    {32906, "Sleep On", false},
    {32907, "Sleep Off", false},
    {32807, "Sound Play", false},
    {32902, "Sound Pause", false},
    {32880, "Open Special", true},
    {32900, "Turn Mic off", false},
    {32901, "Turn Mic On", true},
    {32870, "Print", true},
    {32869, "Close", true},
    {57664, "About", true},
    {32916, "", true},
};
// Tooltips are compared exactly, the leading blank of " 2 points /Box Select" included; buttons
// without one expect an empty string.
const CButtonCase kCaptureBar[] = {
    {32771, "Start/Stop Data Capture", true},
    {131, "Sensors Selection", true},
    {32813, "Duration/Sampling Rate", true},
    {32811, "Stretch", true},
    {32793, "Zoom In", true},
    {32794, "Zoom Out", true},
    {32795, "Move", true},
    {32797, " 2 points /Box Select", true},
    {32868, "Meter View", true},
    {32871, "Graph View", true},
    {32796, "Clear", true},
    {32878, "", false},
    {32879, "", false},
    {32881, "", false},
    {32882, "", false},
    {32883, "", false},
    {32885, "Scroll Right", false},
    {32903, "Scroll Up", false},
    {32905, "Scroll Down", false},
};

// Checks one bar against the table, position by position.
template <size_t N> void ExpectBar(const QToolBar* pBar, const CButtonCase (&expected)[N]) {
    const QList<QAction*> actions = pBar->actions();
    // The count is asserted first so that the loop below never indexes past the actions.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(N));
    for (size_t i = 0; i < N; ++i) {
        SCOPED_TRACE(expected[i].nId);
        EXPECT_EQ(actions[i]->data().toInt(), expected[i].nId);
        EXPECT_EQ(actions[i]->toolTip(), QString::fromUtf8(expected[i].szTooltip));
        EXPECT_EQ(actions[i]->isVisible(), expected[i].bVisible);
        EXPECT_FALSE(actions[i]->icon().isNull());
        // A non-null icon is not enough: it must also render a 32 by 32 pixmap.
        EXPECT_FALSE(actions[i]->icon().pixmap(32, 32).isNull());
    }
}

struct CFrameFixture : ::testing::Test {
    CFrameFixture() {
        m_strOldInstall = g_strInstallDir;
        // The install folder is switched before OnCreate builds the frame; OnCreate runs before
        // SetView attaches the view.
        SetInstallDir(m_install.Path());
        frame.OnCreate();
        pView = new CHostView(nullptr, 64);
        frame.SetView(pView);
    }
    ~CFrameFixture() override { SetInstallDir(m_strOldInstall); }

    CTempHome m_home;
    CTestDir m_install;
    QString m_strOldInstall;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    // Members are built in order of declaration, so the temporary home, the test folder and the
    // notifier exist before the frame; they are destroyed in reverse order, the frame first.
    CMainFrame frame;
    CHostView* pView = nullptr;
};
} // namespace

TEST_F(CFrameFixture, ToolbarsHoldTheButtonsInOrderWithTooltipsAndStartState) {
    ExpectBar(frame.m_wndToolBar, kMainBar);
    ExpectBar(frame.m_wndCaptureBar, kCaptureBar);
    EXPECT_EQ(frame.m_wndToolBar->iconSize(), QSize(32, 32));
    // The button without a command is disabled; the others are not.
    EXPECT_FALSE(frame.ButtonAction(ID_NO_COMMAND)->isEnabled());
    EXPECT_TRUE(frame.ButtonAction(ID_SAVE_FILE)->isEnabled());
}

TEST_F(CFrameFixture, FramelessWindowWithBothToolbarsAtTheBottom) {
    frame.setGeometry(0, 0, 1366, 728);
    frame.show();
    EXPECT_TRUE(frame.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(frame.menuWidget(), nullptr);
    EXPECT_EQ(frame.toolBarArea(frame.m_wndToolBar), Qt::BottomToolBarArea);
    EXPECT_EQ(frame.toolBarArea(frame.m_wndCaptureBar), Qt::BottomToolBarArea);
    EXPECT_TRUE(frame.m_wndToolBar->isVisible());
    EXPECT_TRUE(frame.m_wndCaptureBar->isVisible());
    // Capture toolbar above the main toolbar, the view above both.
    EXPECT_LT(frame.m_wndCaptureBar->geometry().top(), frame.m_wndToolBar->geometry().top());
    EXPECT_LE(pView->geometry().bottom(), frame.m_wndCaptureBar->geometry().top());
    // bottom() is the last row inside the bar, so the main bar ends on the window's last pixel
    // row, height - 1.
    EXPECT_EQ(frame.m_wndToolBar->geometry().bottom(), frame.height() - 1);
}

TEST_F(CFrameFixture, HideButtonByCommandId) {
    // A false second argument shows the button; this is the direction the fixture's frame must
    // honour.
    frame.HideButton(ID_SLEEP_ON, false);
    EXPECT_TRUE(frame.IsButtonVisible(ID_SLEEP_ON));
    frame.HideButton(ID_SAVE_FILE, true);
    EXPECT_FALSE(frame.IsButtonVisible(ID_SAVE_FILE));
    // An unknown id changes nothing and reads back as not visible.
    frame.HideButton(12345, true); // unknown ids are ignored
    EXPECT_FALSE(frame.IsButtonVisible(12345));
    // The view reaches the buttons through the frame.
    pView->HideToolbarButton(ID_SAVE_FILE, false);
    EXPECT_TRUE(frame.IsButtonVisible(ID_SAVE_FILE));
}

TEST_F(CFrameFixture, ButtonsRouteTheirCommands) {
    int nAbout = 0, nOpen = 0;
    frame.m_fnAppAbout = [&] { ++nAbout; };
    pView->m_fnOpenFile = [&] { ++nOpen; };
    frame.ButtonAction(ID_APP_ABOUT)->trigger();
    frame.ButtonAction(ID_OPEN_FILE)->trigger();
    EXPECT_EQ(nAbout, 1);
    EXPECT_EQ(nOpen, 1);
    // A command nobody handles does nothing.
    frame.ButtonAction(ID_START_CAPTURE)->trigger();
}

TEST_F(CFrameFixture, OnlyTheFirstDroppedFileIsOpened) {
    QStringList astrOpened;
    BYTE bFromCommandLine = 0;
    // The handler records what the view holds at the time of the call: the full path, the file
    // name, and the command-line flag.
    pView->m_fnOpenFile = [&] {
        astrOpened << pView->m_strCurrentFile + "|" + pView->m_strFileName;
        bFromCommandLine = pView->m_bOpenFromCommandLine;
    };
    frame.OnDropFiles({"/data/one.tka", "/data/two.tka", "/data/three.tka"});
    EXPECT_EQ(astrOpened, QStringList{"/data/one.tka|one.tka"});
    // The flag is 1 while the handler runs and is back to 0 once the drop has been handled.
    EXPECT_EQ(bFromCommandLine, 1);
    EXPECT_EQ(pView->m_bOpenFromCommandLine, 0);
    // An empty drop list opens nothing.
    frame.OnDropFiles({});
    EXPECT_EQ(astrOpened.size(), 1);
}

TEST_F(CFrameFixture, HelpShowsTheInstallFoldersHelpPageInTheProgramsOwnWindow) {
    // No help page: the message, and no window.
    frame.OnHelpTopics();
    ASSERT_EQ(notifier.Texts().size(), 1u);
    EXPECT_EQ(notifier.Texts()[0], Msg::CannotOpenHelp);
    ASSERT_NE(frame.HelpWindow(), nullptr);
    EXPECT_FALSE(frame.HelpWindow()->isVisible());

    // Cleared so that the next check sees only messages from the second call.
    notifier.Clear();
    m_install.Write("TKA_help.html",
                    "<html><body><h1>Noverascope help</h1><p>Start a capture.</p></body></html>");
    // Reached through OnCommand with ID_DEFAULT_HELP, the same path a button or key takes.
    frame.OnCommand(ID_DEFAULT_HELP);
    EXPECT_TRUE(notifier.Texts().empty());
    CHelpWindow* pHelp = frame.HelpWindow();
    ASSERT_NE(pHelp, nullptr);
    EXPECT_TRUE(pHelp->isVisible());
    EXPECT_TRUE(pHelp->m_pBrowser->toPlainText().contains("Start a capture."));
    EXPECT_EQ(pHelp->m_pBrowser->source(), QUrl::fromLocalFile(m_install.File("TKA_help.html")));
}

TEST_F(CFrameFixture, TheShippedHelpPageLoads) {
    CHelpWindow help;
    EXPECT_TRUE(help.Load(StagedInstallDir() + QStringLiteral("/TKA_help.html")));
    EXPECT_FALSE(help.m_pBrowser->toPlainText().isEmpty());
}

TEST_F(CFrameFixture, F1IsBoundToHelp) {
    bool bFound = false;
    // Only the last action bound to F1 decides bFound, so the test passes when that action is the
    // help command.
    for (QAction* pAction : frame.actions())
        if (pAction->shortcut() == QKeySequence(Qt::Key_F1))
            bFound = pAction->data().toInt() == ID_DEFAULT_HELP;
    EXPECT_TRUE(bFound);
}
