#include "app/HostApp.h"

#include "acquisition/SampleStore.h"
#include "app/AboutDlg.h"
#include "app/CommandLine.h"
#include "app/FileAssociation.h"
#include "app/HostDoc.h"
#include "app/MainFrame.h"
#include "app/Placement.h"
#include "platform/Notifier.h"
#include "platform/SystemPath.h"
#include "resources/StringTable.h"
#include "view/HostView.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QtDebug>

#include <cstdio>
#include <optional>

namespace {

/// A print run has no one to answer a box: its messages go to standard
/// error, and a question gets the answer that changes nothing.
class CPrintRunNotifier : public INotifier {
public:
    explicit CPrintRunNotifier(std::function<void(const QString&)> fnWrite) : m_fnWrite(std::move(fnWrite)) {}
    void ShowMessage(const QString& strText, ENotifyIcon, const QString&) override { Write(strText); }
    ENotifyAnswer Ask(const QString& strText, ENotifyButtons eButtons, ENotifyIcon, const QString&) override {
        Write(strText);
        return eButtons == ENotifyButtons::YesNo ? ENotifyAnswer::No : ENotifyAnswer::Cancel;
    }
    void Beep() override {}

private:
    void Write(const QString& strText) {
        if (m_fnWrite) m_fnWrite(QString(strText).replace(QLatin1Char('\n'), QLatin1Char(' ')).trimmed());
    }
    std::function<void(const QString&)> m_fnWrite;
};

void WriteLine(std::FILE* pStream, const QString& strLine) {
    // By the bytes a path stands for: the PDF's path on standard output is
    // the very name a script can open.
    std::fprintf(pStream, "%s\n", SystemBytesOfPath(strLine).constData());
    std::fflush(pStream);
}

} // namespace

CHostApp::CHostApp() : m_nStoreCapacity(CSampleStore::DEFAULT_CAPACITY) {
    m_bPrintOnStart = 0;
    if (QCoreApplication::instance()) m_strProgramPath = QCoreApplication::applicationFilePath();
    m_fnWriteOutput = [](const QString& strLine) { WriteLine(stdout, strLine); };
    m_fnWriteError = [](const QString& strLine) { WriteLine(stderr, strLine); };
}

CHostApp::~CHostApp() {
    m_pCacheRefresher.reset();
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
    if (!cmdInfo.strError.isEmpty()) {
        // Nothing to print: say so and end, without starting the program.
        if (m_fnWriteError) m_fnWriteError(cmdInfo.strError);
        m_nExitCode = EXIT_OPEN_FAILED;
        return false;
    }
    for (const QString& strSwitch : cmdInfo.astrUnknownSwitches)
        qWarning().noquote() << Msg::UnknownOption << strSwitch;
    const bool bOpenFile = !cmdInfo.strFileName.isEmpty();
    m_bPrintOnStart = cmdInfo.eShellCommand == CCommandLineInfo::FilePrint ? 1 : 0;
    // A print run shows no box: its messages go to standard error.
    CPrintRunNotifier printRunNotifier(m_fnWriteError);
    std::optional<CScopedNotifier> printRunScope;
    if (m_bPrintOnStart) printRunScope.emplace(&printRunNotifier);

    // One new, empty document: the frame, then the view, then the
    // document's own set-up, then the view's initial update.
    m_pDocument = std::make_unique<CHostDoc>();
    m_pMainWnd = std::make_unique<CMainFrame>();
    if (m_pMainWnd->OnCreate() != 0) return false;
    m_pMainWnd->m_fnAppAbout = [this] { OnAppAbout(); };
    auto* pView = new CHostView(nullptr, m_nStoreCapacity, m_bPrintOnStart);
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
        // A long file goes on loading beside the window; it says itself if it is refused.
        bOpened = pView->m_bLastOpenFailed == 0 || pView->IsLoadingFile();
        if (!bOpened && !m_bPrintOnStart)
            qWarning().noquote() << Msg::CannotOpenFile << ReadablePath(cmdInfo.strFileName);
    }

    if (m_bPrintOnStart) {
        // Print and end: no drop target, no association, no message loop.
        FinishPrintRun(*pView, cmdInfo.strFileName, bOpened);
        return false;
    }

    m_pMainWnd->DragAcceptFiles(true);
    if (!m_strProgramPath.isEmpty()) {
        // The desktop reads its caches, not the files: they are refreshed in
        // the background when a file changed or a cache is missing.
        bool bChanged = false;
        RegisterFileType(QStringLiteral(".tka"), m_strProgramPath, &bChanged);
        if (std::vector<CCacheRefresh> aRefresh = DesktopCacheRefreshes(bChanged); !aRefresh.empty())
            m_pCacheRefresher = std::make_unique<CDesktopCacheRefresher>(aRefresh);
    }
    m_nExitCode = 0;
    return true;
}

void CHostApp::FinishPrintRun(CHostView& view, const QString& strFile, bool bOpened) {
    auto writeError = [this](const QString& strLine) {
        if (m_fnWriteError) m_fnWriteError(strLine);
    };
    const QString strShown = ReadablePath(strFile);
    if (!bOpened) {
        writeError(Msg::PrintNotOpened.arg(strShown));
        m_nExitCode = EXIT_OPEN_FAILED;
        return;
    }
    view.OnFilePrint();
    const CPrintOutcome& outcome = view.m_lastPrint;
    switch (outcome.eResult) {
    case CPrintOutcome::WrotePdf:
        if (m_fnWriteOutput) m_fnWriteOutput(outcome.strPdfPath);
        m_nExitCode = 0;
        return;
    case CPrintOutcome::Printed:
        m_nExitCode = 0;
        return;
    case CPrintOutcome::Failed:
        writeError(Msg::PrintNotPrintedOn
                       .arg(strShown, ReadablePath(outcome.strTarget), outcome.strReason));
        break;
    default:
        writeError(Msg::PrintNoPrinter.arg(strShown));
        break;
    }
    m_nExitCode = EXIT_NOT_PRINTED;
}

void CHostApp::OnAppAbout() {
    CAboutDlg dlg(m_pMainWnd.get());
    dlg.exec();
}
