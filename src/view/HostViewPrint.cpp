// Print (toolbar, menu and the command line's /p) and the page header that
// Save For Printing asks for too. The page itself is drawn in src/files
// (PrintPage); the dialogs and printers are in src/files/ui. This file
// forwards.
#include "view/HostView.h"

#include "files/ui/BeforePrintDlg.h"
#include "files/ui/PrintTargets.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"

#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QScreen>

namespace {
/// The client size the page is laid out for when the view has none yet.
constexpr QSize FALLBACK_CLIENT{1500, 900};
} // namespace

void CHostView::InitPrinting() {
    m_fnPrintFile = [this] { return PrintCurrentGraph(); };
    m_fnBeforePrintDialog = [this](CPrintHeader& header) { return RunBeforePrintDlg(this, header); };
    m_fnOpenPrintTarget = [this](bool bFromCommandLine) {
        const QString strCapture = m_strCurrentFile.isEmpty()
                                       ? JoinPath(m_strDataFolder, QStringLiteral("filename.tka"))
                                       : m_strCurrentFile;
        return bFromCommandLine ? DefaultPrintTarget(strCapture, m_strDataFolder)
                                : ChoosePrintTarget(this, PrintPage::PdfPathFor(strCapture, m_strDataFolder));
    };
    m_fnPrintClock = [] { return QDateTime::currentDateTime(); };
}

CPrintHeader CHostView::PrintHeader() const {
    CPrintHeader header;
    header.astrPrintInfo = m_strPrintInfo;
    header.bShowGrid = m_bPrintShowGrid ? 1 : 0;
    header.bBlackWhite = m_bPrintBlackWhite ? 1 : 0;
    return header;
}

void CHostView::TakePrintHeader(const CPrintHeader& header) {
    m_bPrintInfo = 1;
    m_strPrintInfo = header.astrPrintInfo;
    m_bPrintShowGrid = header.bShowGrid;
    m_bPrintBlackWhite = header.bBlackWhite;
}

QSize CHostView::LayOutGraphForPrint() {
    QSize sizeClient = size();
    if (sizeClient.width() < 2 || sizeClient.height() < 2) sizeClient = FALLBACK_CLIENT;
    QSize sizeScreen(1920, 1080);
    if (const QScreen* pScreen = screen() ? screen() : QGuiApplication::primaryScreen())
        sizeScreen = pScreen->size();
    // The meters and the table are never printed: the graph is laid out as
    // graph mode would show it, and the mode shown comes back.
    const int bGraph = m_bGraphMode, bMeter = m_bMeterMode, bTable = m_bTableMode;
    m_bGraphMode = 1;
    m_bMeterMode = 0;
    m_bTableMode = 0;
    auto layOut = [&] {
        QImage image(sizeClient, QImage::Format_RGB32);
        QPainter painter(&image);
        RenderView(painter, sizeClient, sizeScreen);
    };
    layOut();
    // A file's best straight line waits for the first paint's screen columns
    // (a print from the command line comes before any paint of the window):
    // it is fitted now, so that the page shows it.
    if (m_bLoadedRegressionPending) {
        m_bLoadedRegressionPending = false;
        if (m_bRegressionFromFile) RerunLoadedRegression();
        layOut();
    }
    m_bGraphMode = bGraph;
    m_bMeterMode = bMeter;
    m_bTableMode = bTable;
    return sizeClient;
}

CPrintOutcome CHostView::PrintCurrentGraph() {
    CPrintOutcome outcome;
    // A running capture stops first; the print follows its end.
    if (m_bCapturing || IsCaptureChanging()) {
        WhenCaptureIdle([this] { OnFilePrint(); });
        outcome.eResult = CPrintOutcome::Deferred;
        return outcome;
    }
    const bool bFromCommandLine = m_bPrintOnStart != 0;
    outcome.eResult = CPrintOutcome::Cancelled;
    if (!bFromCommandLine) {
        CPrintHeader header = PrintHeader();
        if (!m_fnBeforePrintDialog || !m_fnBeforePrintDialog(header)) {
            update();
            return outcome;
        }
        TakePrintHeader(header);
    }
    std::unique_ptr<CPrintTarget> pTarget =
        m_fnOpenPrintTarget ? m_fnOpenPrintTarget(bFromCommandLine) : nullptr;
    if (!pTarget) {
        update();
        return outcome;
    }

    const QSize sizeClient = LayOutGraphForPrint();
    const CPrintHeader header = PrintHeader();
    const QDateTime now = m_fnPrintClock ? m_fnPrintClock() : QDateTime::currentDateTime();
    CPrintPage page(*this, *this, *this, *this);
    outcome = RunPrintJob(*pTarget, [&](QPainter& painter) {
        const QPaintDevice* pDevice = painter.device();
        page.Render(painter, pDevice->width(), pDevice->height(), pDevice->logicalDpiY(), sizeClient, header,
                    now);
    });
    // From the command line the start-up reports a failure itself.
    if (outcome.eResult == CPrintOutcome::Failed && !bFromCommandLine)
        Notifier().ShowMessage(FileMsg::PrintFailed.arg(outcome.strTarget, outcome.strReason),
                               ENotifyIcon::Error);
    update();
    return outcome;
}
