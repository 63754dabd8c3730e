#pragma once
// CHostApp: the application. It runs the start-up: parses the command line,
// builds the document, the main frame and the view, places and shows the
// window, opens or prints a file named on the command line, and registers
// the capture-file type with the desktop.
#include "platform/BasicTypes.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class CDesktopCacheRefresher;
class CHostDoc;
class CHostView;
class CMainFrame;

class CHostApp : public QObject {
    Q_OBJECT
public:
    /// The application name (also the settings key's name).
    static constexpr const char* APP_NAME = "Noverascope_v50";

    CHostApp();
    ~CHostApp() override;

    /// 1 when the command line asked to print a file; the start-up hands it
    /// to the view it makes, which then keeps quiet about a missing interface
    /// and prints without a dialog.
    static inline BYTE m_bPrintOnStart = 0;

    /// The start-up sequence. astrArgs are the arguments after the program's
    /// own name. False ends the program (after a print, or on failure; see
    /// ExitCode()).
    bool InitInstance(const QStringList& astrArgs);
    /// Exit statuses of a run that ends in the start-up.
    static constexpr int EXIT_STARTUP_FAILED = 1;
    static constexpr int EXIT_OPEN_FAILED = 2;
    static constexpr int EXIT_NOT_PRINTED = 3;
    /// 0 after a print run whose page the printer accepted or whose PDF was
    /// written, 1 when the start-up failed, 2 when the file to print could
    /// not be opened, 3 when it was opened but not printed.
    int ExitCode() const { return m_nExitCode; }
    /// Where a print run writes: the PDF's path (standard output) and its
    /// messages and the reason of a failure (standard error), a line each.
    std::function<void(const QString&)> m_fnWriteOutput;
    std::function<void(const QString&)> m_fnWriteError;

    /// Shows the about box.
    void OnAppAbout();

    CMainFrame* MainFrame() const { return m_pMainWnd.get(); }
    CHostDoc* Document() const { return m_pDocument.get(); }
    CHostView* ActiveView() const;

    /// The program's own path, written into the desktop entry.
    QString m_strProgramPath;
    /// Called with the new view before the document and the view are set up
    /// (lets other parts, and tests, attach their handlers).
    std::function<void(CHostView&)> m_fnViewCreated;
    /// Store steps per channel of the view (tests use a small store).
    int m_nStoreCapacity;
    /// The refresh of the desktop's caches after the association was written
    /// (null when none was due).
    CDesktopCacheRefresher* CacheRefresher() const { return m_pCacheRefresher.get(); }

private:
    /// The end of a print run: the print, its report and the exit status.
    void FinishPrintRun(CHostView& view, const QString& strFile, bool bOpened);
    std::unique_ptr<CHostDoc> m_pDocument;
    std::unique_ptr<CMainFrame> m_pMainWnd;
    std::unique_ptr<CDesktopCacheRefresher> m_pCacheRefresher;
    int m_nExitCode = 0;
};
