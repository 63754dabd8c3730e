/*
 * Drives CHostApp::InitInstance with different command lines and checks what the start-up asks of
 * the view, what it shows and what it leaves running. Start installs, through m_fnViewCreated,
 * replacements for the view's open and print hooks that only append a line to a list, so each test
 * reads the routing from that list instead of opening or printing anything. A temporary home, a
 * staged install and a recording notifier per fixture keep association files, the sensor catalogue
 * and messages local to the test. Further tests check window placement, toolbars and their drawn
 * icons, reader-thread shutdown and a failing document set-up.
 */
#include "app/HostApp.h"

#include "TestSupport.h"
#include "app/FileAssociation.h"
#include "app/HostDoc.h"
#include "app/MainFrame.h"
#include "app/Placement.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "view/CommandIds.h"
#include "view/HostView.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {
// One command-line case: the arguments given to InitInstance and what the start-up is expected to
// return, call on the view and show.
struct CStartupCase {
    const char* szName;
    QStringList astrArgs;
    bool bRuns;               // InitInstance returns true
    QStringList astrExpected; // calls of the view's Open and Print, in order
    bool bWarned;             // the not-connected warning was shown
};

struct CStartupFixture : ::testing::Test {
    /// Runs the start-up and records what the view was asked to do.
    bool Start(CHostApp& app, const QStringList& astrArgs, QStringList& astrCalls) {
        // Set before InitInstance so that the start-up sees them.
        app.m_nStoreCapacity = 1024;
        app.m_strProgramPath = QStringLiteral("/usr/bin/noverascope");
        // Runs with the new view before the command line is acted on, so the recording hooks below
        // take the place of the program's own open and print before either is called.
        app.m_fnViewCreated = [&astrCalls](CHostView& view) {
            view.m_fnOpenFile = [&astrCalls, &view] {
                // Records the path, the bare file name and the command-line flag as the view holds
                // them during the call; "/home/ann/run1.tka" gives "open /home/ann/run1.tka
                // run1.tka 1".
                astrCalls << QStringLiteral("open %1 %2 %3")
                                 .arg(view.m_strCurrentFile, view.m_strFileName)
                                 .arg(view.m_bOpenFromCommandLine);
            };
            // Reports a successful print without printing, so the start-up carries on as after a
            // real print.
            view.m_fnPrintFile = [&astrCalls] {
                astrCalls << QStringLiteral("print");
                CPrintOutcome outcome;
                outcome.eResult = CPrintOutcome::Printed;
                return outcome;
            };
        };
        return app.InitInstance(astrArgs);
    }

    CTempHome m_home;
    // The shipped sensor set, so that the document loads without a message.
    CTestInstall m_install{CTestInstall::Staged};
    // scoped routes the program's messages to notifier for the fixture's lifetime, so the tests
    // read them from notifier.Entries().
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
};
} // namespace

TEST_F(CStartupFixture, CommandLineRouting) {
    // A bare file name is opened under that name with no folder added. "/p" opens the file, then
    // prints it, and that start returns false without the warning. An unknown switch is ignored
    // like no arguments.
    const CStartupCase kCases[] = {
        {"no arguments", {}, true, {}, true},
        {"a path", {"/home/ann/run1.tka"}, true, {"open /home/ann/run1.tka run1.tka 1"}, true},
        {"path without separator", {"run1.tka"}, true, {"open run1.tka run1.tka 1"}, true},
        {"print",
         {"/p", "/home/ann/run1.tka"},
         false,
         {"open /home/ann/run1.tka run1.tka 1", "print"},
         false},
        {"unknown switch", {"--fullscreen"}, true, {}, true},
    };
    for (const CStartupCase& c : kCases) {
        SCOPED_TRACE(c.szName);
        // Each case starts with no messages and with no desktop entry or MIME package, so the
        // existence checks below show only what this start wrote.
        notifier.Clear();
        QFile::remove(DesktopEntryPath());
        QFile::remove(MimePackagePath());
        QStringList astrCalls;
        {
            // The app lives only inside this block, so each case's app, frame and reader thread
            // are destroyed before the next case starts.
            CHostApp app;
            EXPECT_EQ(Start(app, c.astrArgs, astrCalls), c.bRuns);
            // Even the print start, which returns false, leaves exit code 0; a failed document
            // set-up gives 1, as tested below.
            EXPECT_EQ(app.ExitCode(), 0);
            EXPECT_EQ(astrCalls, c.astrExpected);
            CHostView* pView = app.ActiveView();
            ASSERT_NE(pView, nullptr);
            // The flag reads 1 while Open runs (the trailing 1 in the recorded call) and is back
            // to 0 once the start-up is over.
            EXPECT_EQ(pView->m_bOpenFromCommandLine, 0);
            // m_bPrintOnStart is a static of CHostApp, so its value here is what this case's start
            // left: 1 only for "/p".
            EXPECT_EQ(CHostApp::m_bPrintOnStart, c.bRuns ? 0 : 1);
            // The view the start-up made knows whether it was made to print.
            EXPECT_EQ(pView->m_bPrintOnStart, c.bRuns ? 0 : 1);
            // Every start except the print start shows one not-connected warning with a warning
            // icon.
            if (c.bWarned) {
                ASSERT_EQ(notifier.Entries().size(), 1u);
                EXPECT_EQ(notifier.Entries()[0].strText,
                          "vKorin TKA is not connected!\nPlease check connection status.");
                EXPECT_EQ(notifier.Entries()[0].eIcon, ENotifyIcon::Warning);
            } else {
                EXPECT_TRUE(notifier.Entries().empty());
            }
            // Drops and the association only after a normal start.
            EXPECT_EQ(app.MainFrame()->acceptDrops(), c.bRuns);
            // The desktop entry and MIME package are written only by a start that returns true.
            EXPECT_EQ(QFileInfo::exists(DesktopEntryPath()), c.bRuns);
            EXPECT_EQ(QFileInfo::exists(MimePackagePath()), c.bRuns);
            // The reader thread runs after every start, the print start included.
            EXPECT_TRUE(pView->m_readerThread.IsRunning());
        }
    }
}

// The frame takes MainWindowPlacement of the primary screen, has no window frame and no menu bar,
// shows both toolbars and holds the active view as its central widget, with the link watchdog
// running.
TEST_F(CStartupFixture, WindowCoversTheWorkAreaWithBothToolbars) {
    QStringList astrCalls;
    CHostApp app;
    ASSERT_TRUE(Start(app, {}, astrCalls));
    CMainFrame* pFrame = app.MainFrame();
    ASSERT_NE(pFrame, nullptr);
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    ASSERT_NE(pScreen, nullptr);
    EXPECT_TRUE(pFrame->isVisible());
    EXPECT_EQ(pFrame->geometry(), MainWindowPlacement(pScreen->geometry(), pScreen->availableGeometry()));
    EXPECT_TRUE(pFrame->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(pFrame->menuWidget(), nullptr);
    EXPECT_TRUE(pFrame->m_wndToolBar->isVisible());
    EXPECT_TRUE(pFrame->m_wndCaptureBar->isVisible());
    EXPECT_EQ(app.ActiveView(), pFrame->centralWidget());
    EXPECT_TRUE(app.ActiveView()->IsTimerActive(TIMER_LINK_WATCHDOG));
}

TEST_F(CStartupFixture, CloseEndsTheReaderThread) {
    QStringList astrCalls;
    CHostApp app;
    ASSERT_TRUE(Start(app, {}, astrCalls));
    CHostView* pView = app.ActiveView();
    ASSERT_TRUE(pView->m_readerThread.IsRunning());
    // Pressing Close hides the frame, stops the reader thread and stops the watchdog timer.
    app.MainFrame()->ButtonAction(ID_CLOSE)->trigger();
    EXPECT_FALSE(app.MainFrame()->isVisible());
    EXPECT_FALSE(pView->m_readerThread.IsRunning());
    EXPECT_FALSE(pView->IsTimerActive(TIMER_LINK_WATCHDOG));
}

TEST_F(CStartupFixture, FailedDocumentSetUpEndsTheStartUp) {
    QStringList astrCalls;
    CHostApp app;
    app.m_fnViewCreated = nullptr;
    app.m_nStoreCapacity = 1024;
    // The document hook runs after the view exists; failing there ends the start-up.
    bool bDocChecked = false;
    // The catalogue hook is replaced from the view hook because the document exists by then; its
    // false return makes InitInstance return false with exit code 1 and no message.
    app.m_fnViewCreated = [&](CHostView&) {
        app.Document()->m_fnLoadCatalogue = [&] {
            bDocChecked = true;
            return false;
        };
    };
    EXPECT_FALSE(app.InitInstance({}));
    EXPECT_TRUE(bDocChecked);
    EXPECT_EQ(app.ExitCode(), 1);
    EXPECT_TRUE(notifier.Entries().empty());
}

TEST_F(CStartupFixture, ToolbarIconsAreDrawnAlongTheBottom) {
    QStringList astrCalls;
    CHostApp app;
    ASSERT_TRUE(Start(app, {}, astrCalls));
    CMainFrame* pFrame = app.MainFrame();
    // The size a 1366x768 screen with a 40-pixel bottom taskbar gets, so the layout does not
    // depend on the test machine's screen.
    pFrame->setGeometry(0, 0, 1366, 728);
    const QImage image = pFrame->grab().toImage();
    // Setting NOVERASCOPE_SAVE_FRAME to a file path saves the grabbed frame for inspection.
    if (qEnvironmentVariableIsSet("NOVERASCOPE_SAVE_FRAME"))
        image.save(qEnvironmentVariable("NOVERASCOPE_SAVE_FRAME"));
    // Each visible button's icon puts ink in the middle of its button.
    for (QToolBar* pBar : {pFrame->m_wndToolBar, pFrame->m_wndCaptureBar}) {
        for (QAction* pAction : pBar->actions()) {
            // Hidden buttons and entries whose data is ID_NO_COMMAND are skipped.
            if (!pAction->isVisible() || pAction->data().toInt() == ID_NO_COMMAND) continue;
            SCOPED_TRACE(pAction->data().toInt());
            // actionGeometry is relative to the toolbar, so it is moved by the toolbar's position
            // to index the grab of the whole frame.
            const QRect rc = pBar->actionGeometry(pAction).translated(pBar->pos());
            int nInk = 0;
            // Counts pixels darker than grey level 160; more than 20 in a button's rectangle means
            // an icon was drawn there, not only the bar's background.
            for (int y = rc.top(); y <= rc.bottom(); ++y)
                for (int x = rc.left(); x <= rc.right(); ++x)
                    if (qGray(image.pixel(x, y)) < 160) ++nInk;
            EXPECT_GT(nInk, 20);
        }
    }
}
