#include "app/MainFrame.h"

#include "app/AppResources.h"
#include "app/CommandLine.h"
#include "app/HelpWindow.h"
#include "app/ToolbarLayout.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "view/CommandIds.h"
#include "view/CommandState.h"
#include "view/HostView.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QIcon>
#include <QMimeData>
#include <QToolBar>
#include <QUrl>

CMainFrame::CMainFrame(QWidget* pParent) : QMainWindow(pParent) {
    InitAppResources();
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowTitle(UiText::MainTitle);
    // No caption bar; the toolbars' Close button ends the program.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAcceptDrops(false);
    // The command state follows the view's state, which changes only while
    // this thread handles an event (a command, a mouse or key press, a timer,
    // a call the reader or a dialog posted). Each event asks for an update;
    // the update runs once the queued events are handled and touches the
    // actions only when what the rules read has changed. Nothing runs while
    // no event comes: no timer polls the state.
    qApp->installEventFilter(this);
}

CMainFrame::~CMainFrame() = default;

QToolBar* CMainFrame::CreateToolBar(const QString& strName, std::span<const CToolbarButton> buttons) {
    auto* pBar = new QToolBar(strName, this);
    pBar->setObjectName(strName);
    pBar->setIconSize(QSize(32, 32));
    pBar->setMovable(false);
    pBar->setFloatable(false);
    pBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (const CToolbarButton& button : buttons) {
        auto* pAction = new QAction(QIcon(ToolbarIconPath(button)), QString(), pBar);
        const QString strTip = QString::fromUtf16(button.szTooltip);
        pAction->setToolTip(strTip);
        pAction->setStatusTip(strTip);
        pAction->setData(button.nCommandId);
        // The button without a command stays disabled, as it always was.
        if (button.nCommandId == ID_NO_COMMAND) pAction->setEnabled(false);
        const int nId = button.nCommandId;
        connect(pAction, &QAction::triggered, this, [this, nId] { OnCommand(nId); });
        pBar->addAction(pAction);
        m_buttons[nId] = pAction;
    }
    return pBar;
}

int CMainFrame::OnCreate() {
    if (m_wndToolBar) return 0;
    m_wndCaptureBar = CreateToolBar(QStringLiteral("CaptureToolBar"), CaptureToolbarButtons());
    m_wndToolBar = CreateToolBar(QStringLiteral("MainToolBar"), MainToolbarButtons());
    if (!m_wndCaptureBar || !m_wndToolBar) return -1;
    // Lines of the bottom area fill from the window's edge inwards: the main
    // toolbar ends up at the very bottom, the capture toolbar above it.
    addToolBar(Qt::BottomToolBarArea, m_wndToolBar);
    addToolBarBreak(Qt::BottomToolBarArea);
    addToolBar(Qt::BottomToolBarArea, m_wndCaptureBar);

    for (std::span<const CToolbarButton> bar : {CaptureToolbarButtons(), MainToolbarButtons()})
        for (const CToolbarButton& button : bar)
            if (button.bHiddenAtStart) HideButton(button.nCommandId, true);

    // The commands that no toolbar shows (the menu resource's items) exist as
    // actions too, so that each has its enable and check state.
    for (const CCommandInfo& command : CommandTable()) {
        if (!(command.uSources & CMDSRC_MENU) || m_buttons.count(command.nId) ||
            m_menuActions.count(command.nId))
            continue;
        auto* pAction = new QAction(QString::fromUtf16(command.szText).section(u'\t', 0, 0), this);
        pAction->setObjectName(QStringLiteral("Command%1").arg(command.nId));
        pAction->setData(command.nId);
        const int nId = command.nId;
        connect(pAction, &QAction::triggered, this, [this, nId] { OnCommand(nId); });
        addAction(pAction);
        m_menuActions[nId] = pAction;
    }

    // Accelerators: F1 help, Ctrl+N clear, Ctrl+O open, Ctrl+S save.
    const struct {
        QKeySequence key;
        int nId;
    } accelerators[] = {{QKeySequence(Qt::Key_F1), ID_DEFAULT_HELP},
                        {QKeySequence(Qt::CTRL | Qt::Key_N), ID_NEW_GRAPH},
                        {QKeySequence(Qt::CTRL | Qt::Key_O), ID_FILE_OPEN},
                        {QKeySequence(Qt::CTRL | Qt::Key_S), ID_FILE_SAVE}};
    for (const auto& acc : accelerators) {
        auto* pAction = new QAction(this);
        pAction->setShortcut(acc.key);
        pAction->setShortcutContext(Qt::WindowShortcut);
        pAction->setData(acc.nId);
        const int nId = acc.nId;
        connect(pAction, &QAction::triggered, this, [this, nId] { OnCommand(nId); });
        addAction(pAction);
    }
    return 0;
}

void CMainFrame::SetView(CHostView* pView) {
    m_pView = pView;
    setCentralWidget(pView);
    if (pView) {
        pView->SetToolbarHost(this);
        pView->m_fnCommandStateChanged = [this] { RequestCommandState(); };
    }
    UpdateCommandState();
}

std::vector<QAction*> CMainFrame::CommandActions(int nCommandId) const {
    std::vector<QAction*> actions;
    if (QAction* pButton = ButtonAction(nCommandId)) actions.push_back(pButton);
    if (QAction* pMenu = MenuAction(nCommandId)) actions.push_back(pMenu);
    return actions;
}

QAction* CMainFrame::MenuAction(int nCommandId) const {
    auto it = m_menuActions.find(nCommandId);
    return it == m_menuActions.end() ? nullptr : it->second;
}

namespace {
/// The posted event that brings the command state up to date.
const QEvent::Type COMMAND_STATE_EVENT = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

void CMainFrame::RequestCommandState() {
    if (m_bCommandStatePending) return;
    m_bCommandStatePending = true;
    // After the events already queued, so that a burst of them makes one update.
    QCoreApplication::postEvent(this, new QEvent(COMMAND_STATE_EVENT), Qt::LowEventPriority);
}

bool CMainFrame::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pEvent->type() != COMMAND_STATE_EVENT) RequestCommandState();
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void CMainFrame::customEvent(QEvent* pEvent) {
    if (pEvent->type() != COMMAND_STATE_EVENT) return QMainWindow::customEvent(pEvent);
    m_bCommandStatePending = false;
    // Unchanged rule input: every action already shows its state.
    if (m_pView && m_lastCommandInput && *m_lastCommandInput == m_pView->CommandStateInput()) return;
    UpdateCommandState();
}

void CMainFrame::UpdateCommandState() {
    if (!m_pView) return;
    const CCommandStateResult result = m_pView->UpdateCommandState();
    // The view has stored back the tool flags the rules cleared.
    m_lastCommandInput = m_pView->CommandStateInput();
    auto apply = [&](int nId, QAction* pAction) {
        const CCommandUi ui = CommandUi(result, nId);
        if (pAction->isEnabled() != ui.bEnabled) pAction->setEnabled(ui.bEnabled);
        if (ui.bChecked) {
            pAction->setCheckable(true);
            if (pAction->isChecked() != *ui.bChecked) pAction->setChecked(*ui.bChecked);
        }
    };
    for (const auto& [nId, pAction] : m_buttons)
        apply(nId, pAction);
    for (const auto& [nId, pAction] : m_menuActions)
        apply(nId, pAction);
}

QAction* CMainFrame::ButtonAction(int nCommandId) const {
    auto it = m_buttons.find(nCommandId);
    return it == m_buttons.end() ? nullptr : it->second;
}

void CMainFrame::HideButton(int nCommandId, bool bHide) {
    if (QAction* pAction = ButtonAction(nCommandId)) pAction->setVisible(!bHide);
}

bool CMainFrame::IsButtonVisible(int nCommandId) const {
    const QAction* pAction = ButtonAction(nCommandId);
    return pAction && pAction->isVisible();
}

void CMainFrame::OnCommand(int nCommandId) {
    switch (nCommandId) {
    case ID_APP_ABOUT:
        if (m_fnAppAbout) m_fnAppAbout();
        return;
    case ID_DEFAULT_HELP:
        OnHelpTopics();
        return;
    default:
        if (m_pView) m_pView->OnCommand(nCommandId);
        UpdateCommandState();
        return;
    }
}

void CMainFrame::OnDropFiles(const QStringList& astrPaths) {
    if (astrPaths.isEmpty() || !m_pView) return;
    // A file dropped while another loads (or a long analysis runs) opens after it.
    if (m_pView->IsStoreBusy()) {
        m_pView->WhenStoreIdle([this, astrPaths] { OnDropFiles(astrPaths); });
        return;
    }
    // Only the first dropped file counts.
    const QString& strPath = astrPaths.front();
    m_pView->m_strCurrentFile = strPath;
    m_pView->m_strFileName = FileNameOfPath(strPath);
    m_pView->m_bOpenFromCommandLine = 1;
    m_pView->OnFileOpen();
    m_pView->m_bOpenFromCommandLine = 0;
}

void CMainFrame::OnHelpTopics() {
    const QString strHelp = MakeInstallPath(QStringLiteral("TKA_help.html"));
    if (!m_pHelpWindow) m_pHelpWindow = new CHelpWindow(this);
    QString strWhy;
    if (!m_pHelpWindow->Load(strHelp, &strWhy)) {
        // A page that is missing says only that; one that is there but cannot
        // be read says why.
        const bool bMissing = !QFileInfo::exists(strHelp);
        Notifier().ShowMessage(bMissing
                                   ? Msg::CannotOpenHelp
                                   : Msg::CannotOpenHelp + QStringLiteral("\n%1: %2.").arg(strHelp, strWhy),
                               ENotifyIcon::Warning);
        return;
    }
    m_pHelpWindow->show();
    m_pHelpWindow->raise();
    m_pHelpWindow->activateWindow();
}

void CMainFrame::DragAcceptFiles(bool bAccept) {
    setAcceptDrops(bAccept);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* pEvent) {
    if (pEvent->mimeData()->hasUrls()) pEvent->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* pEvent) {
    QStringList astrPaths;
    for (const QUrl& url : pEvent->mimeData()->urls())
        if (url.isLocalFile()) astrPaths << LocalPathOfUrl(url);
    if (astrPaths.isEmpty()) return;
    pEvent->acceptProposedAction();
    OnDropFiles(astrPaths);
}

void CMainFrame::closeEvent(QCloseEvent* pEvent) {
    if (m_pView) m_pView->OnDestroy();
    QMainWindow::closeEvent(pEvent);
}
