#pragma once
// CMainFrame: the main window. It has no caption bar and no menu bar; the
// view fills it and the two toolbars are docked along its bottom edge (the
// capture toolbar above the main toolbar). Every button is a QAction whose
// data() is the command id; commands go to the view, except About (to the
// application) and Help (to the frame itself).
#include "view/CommandState.h"
#include "view/ToolbarHost.h"

#include <QMainWindow>

#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

class CHelpWindow;
class CHostView;
class QAction;
class QToolBar;
struct CToolbarButton;

class CMainFrame : public QMainWindow, public IToolbarHost {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* pParent = nullptr);
    ~CMainFrame() override;

    /// Builds the toolbars and hides the buttons that start hidden. Returns
    /// 0, or a negative value when a toolbar could not be built.
    int OnCreate();

    /// Makes a view the frame's active view (the frame takes ownership).
    void SetView(CHostView* pView);
    CHostView* GetActiveView() const { return m_pView; }

    QToolBar* m_wndCaptureBar = nullptr;
    QToolBar* m_wndToolBar = nullptr;

    /// The button of a command on either toolbar (nullptr when none).
    QAction* ButtonAction(int nCommandId) const;

    // IToolbarHost
    void HideButton(int nCommandId, bool bHide) override;
    bool IsButtonVisible(int nCommandId) const override;

    /// Routes a command: About and Help here, everything else to the view.
    void OnCommand(int nCommandId);

    /// Opens the first of the dropped files through the view's Open command.
    void OnDropFiles(const QStringList& astrPaths);
    /// Shows the help page of the install folder in the program's help window.
    void OnHelpTopics();
    /// The help window (nullptr until help is first asked for).
    CHelpWindow* HelpWindow() const { return m_pHelpWindow; }

    /// Every action of a command: its toolbar button and its menu-only action.
    std::vector<QAction*> CommandActions(int nCommandId) const;
    /// The action of a command that no toolbar shows (menu items), or nullptr.
    QAction* MenuAction(int nCommandId) const;
    /// Applies the view's command state (enable and check) to every action.
    void UpdateCommandState();
    /// Asks for the command state to be brought up to date once the events
    /// already queued have been handled (many asks make one update).
    void RequestCommandState();
    /// Whether an update of the command state is waiting to run.
    bool IsCommandStatePending() const { return m_bCommandStatePending; }

    /// Whether dropped files are taken (set once the start-up is complete).
    void DragAcceptFiles(bool bAccept);

    /// Shows the about box (installed by the application).
    std::function<void()> m_fnAppAbout;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void customEvent(QEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;

private:
    QToolBar* CreateToolBar(const QString& strName, std::span<const CToolbarButton> buttons);

    CHostView* m_pView = nullptr;
    std::unordered_map<int, QAction*> m_buttons;
    std::unordered_map<int, QAction*> m_menuActions;
    CHelpWindow* m_pHelpWindow = nullptr;
    /// An update of the command state is posted and has not run yet.
    bool m_bCommandStatePending = false;
    /// What the rules read when the actions were last brought up to date.
    std::optional<CCommandStateInput> m_lastCommandInput;
};
