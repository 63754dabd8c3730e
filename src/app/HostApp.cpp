#include "app/HostApp.h"

#include "acquisition/SampleStore.h"
#include "app/AboutDlg.h"
#include "app/CommandLine.h"
#include "app/FileAssociation.h"
#include "app/HostDoc.h"
#include "app/MainFrame.h"
#include "app/Placement.h"
#include "view/HostView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QtDebug>

CHostApp::CHostApp() : m_nStoreCapacity(CSampleStore::DEFAULT_CAPACITY) {
    m_bPrintOnStart = 0;
    if (QCoreApplication::instance()) m_strProgramPath = QCoreApplication::applicationFilePath();
}

CHostApp::~CHostApp() {
    // The view (inside the frame) stops its reader thread before it goes.
    m_pMainWnd.reset();
    m_pDocument.reset();
}

CHostView* CHostApp::ActiveView() const {
    return m_pMainWnd ? m_pMainWnd->GetActiveView() : nullptr;
}

bool CHostApp::InitInstance(const QStringList& astrArgs) {
    m_nExitCode = 1;

    // The command line: remember a file to open or to print.
    const CCommandLineInfo cmdInfo = ParseCommandLine(astrArgs);
    for (const QString& strSwitch : cmdInfo.astrUnknownSwitches)
        qWarning().noquote() << "Ignoring unknown option" << strSwitch;
    const bool bOpenFile = !cmdInfo.strFileName.isEmpty();
    m_bPrintOnStart = cmdInfo.eShellCommand == CCommandLineInfo::FilePrint ? 1 : 0;

    // One new, empty document: the frame, then the view, then the
    // document's own set-up, then the view's initial update.
    m_pDocument = std::make_unique<CHostDoc>();
    m_pMainWnd = std::make_unique<CMainFrame>();
    if (m_pMainWnd->OnCreate() != 0) return false;
    m_pMainWnd->m_fnAppAbout = [this] { OnAppAbout(); };
    auto* pView = new CHostView(nullptr, m_nStoreCapacity);
    m_pMainWnd->SetView(pView);
    // The view works on the document's sensor catalogue; its AutoID table is
    // read now, before the document loads the rest of the set.
    pView->SetSensorCatalogue(&m_pDocument->Catalogue());
    pView->SetDocumentCaptureSettings(&m_pDocument->m_captureSettings);
    if (m_fnViewCreated) m_fnViewCreated(*pView);
    if (!m_pDocument->OnNewDocument()) return false;
    pView->OnInitialUpdate();

    // Over the work area of the screen, with no menu bar, on top.
    QScreen* pScreen = QGuiApplication::primaryScreen();
    if (pScreen)
        m_pMainWnd->setGeometry(MainWindowPlacement(pScreen->geometry(), pScreen->availableGeometry()));
    m_pMainWnd->show();
    m_pMainWnd->raise();
    m_pMainWnd->activateWindow();

    bool bOpened = true;
    if (bOpenFile) {
        pView->m_bOpenFromCommandLine = 1;
        pView->m_strCurrentFile = cmdInfo.strFileName;
        pView->m_strFileName = FileNameOfPath(cmdInfo.strFileName);
        pView->OnFileOpen();
        pView->m_bOpenFromCommandLine = 0;
        bOpened = pView->m_bLastOpenFailed == 0;
        if (!bOpened) qWarning().noquote() << "Cannot open" << cmdInfo.strFileName;
    }

    if (m_bPrintOnStart) {
        // Print and end: no drop target, no association, no message loop.
        if (!bOpened) {
            m_nExitCode = EXIT_OPEN_FAILED;
            return false;
        }
        if (!pView->m_fnPrintFile) {
            // Printing is not built yet: the file was opened, nothing printed.
            qWarning().noquote() << "Printing is not available yet:" << cmdInfo.strFileName << "was not printed";
            m_nExitCode = EXIT_NOT_PRINTED;
            return false;
        }
        pView->OnFilePrint();
        m_nExitCode = 0;
        return false;
    }

    m_pMainWnd->DragAcceptFiles(true);
    if (!m_strProgramPath.isEmpty()) RegisterFileType(QStringLiteral(".tka"), m_strProgramPath);
    m_nExitCode = 0;
    return true;
}

void CHostApp::OnAppAbout() {
    CAboutDlg dlg(m_pMainWnd.get());
    dlg.exec();
}
