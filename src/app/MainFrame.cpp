#include "app/MainFrame.h"

#include "app/AppResources.h"
#include "app/CommandLine.h"
#include "app/ToolbarLayout.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "view/CommandIds.h"
#include "view/HostView.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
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
    setWindowTitle(QStringLiteral("vKorin TKA"));
    // No caption bar; the toolbars' Close button ends the program.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAcceptDrops(false);
    m_fnOpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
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

    // Accelerators: F1 help, Ctrl+N clear, Ctrl+O open, Ctrl+S (the framework's
    // Save, which nothing handles).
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
    if (pView) pView->SetToolbarHost(this);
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
        return;
    }
}

void CMainFrame::OnDropFiles(const QStringList& astrPaths) {
    if (astrPaths.isEmpty() || !m_pView) return;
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
    if (!QFileInfo(strHelp).isReadable() || !m_fnOpenUrl || !m_fnOpenUrl(QUrl::fromLocalFile(strHelp)))
        Notifier().ShowMessage(Msg::CannotOpenHelp, ENotifyIcon::Warning);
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
        if (url.isLocalFile()) astrPaths << url.toLocalFile();
    if (astrPaths.isEmpty()) return;
    pEvent->acceptProposedAction();
    OnDropFiles(astrPaths);
}

void CMainFrame::closeEvent(QCloseEvent* pEvent) {
    if (m_pView) m_pView->OnDestroy();
    QMainWindow::closeEvent(pEvent);
}
