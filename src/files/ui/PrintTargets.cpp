/*
 * Wraps a QPrinter as a CPrintTarget that gives the page painter a paint device, a name to report
 * and a success check. ChoosePrintTarget lets the user pick a printer or a PDF in a modal dialog,
 * and hands the printer to a target only when the dialog is accepted. DefaultPrintTarget asks
 * nothing: it takes the system's default printer or, when there is none, a PDF file target.
 */
#include "files/ui/PrintTargets.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

class CPrinterTarget : public CPrintTarget {
public:
    explicit CPrinterTarget(std::unique_ptr<QPrinter> pPrinter) : m_pPrinter(std::move(pPrinter)) {
        m_pPrinter->setDocName(QStringLiteral("Noverascope_v50"));
    }
    QPagedPaintDevice* Device() override { return m_pPrinter.get(); }
    QString Name() const override {
        // A PDF chosen in the dialog has no printer name worth showing, so its output file is
        // reported instead.
        return IsPdf() ? m_pPrinter->outputFileName() : m_pPrinter->printerName();
    }
    QString PdfPath() const override { return IsPdf() ? m_pPrinter->outputFileName() : QString(); }
    // Only the Error and Aborted states count as failure; any other state, Idle or Active, reports
    // success.
    bool Finished(QString& strReason) override {
        switch (m_pPrinter->printerState()) {
        case QPrinter::Error:
            strReason = QStringLiteral("the printer reported an error");
            return false;
        case QPrinter::Aborted:
            strReason = QStringLiteral("the print job was cancelled");
            return false;
        default:
            return true;
        }
    }

private:
    bool IsPdf() const { return m_pPrinter->outputFormat() == QPrinter::PdfFormat; }
    std::unique_ptr<QPrinter> m_pPrinter;
};

} // namespace

std::unique_ptr<CPrintTarget> ChoosePrintTarget(QWidget* pParent, const QString& strProposedPdf) {
    // High resolution makes the page paint at the printer's own DPI, which CDCEx::ComputeScale
    // then sets against the screen's.
    auto pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Without a printer the dialog can only write a PDF: it is named after the capture.
    if (!strProposedPdf.isEmpty() && QPrinterInfo::availablePrinters().isEmpty())
        pPrinter->setOutputFileName(strProposedPdf);
    QPrintDialog dialog(pPrinter.get(), pParent);
    // One page: no page range, copies are the printer's own business.
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    // On Cancel the printer is destroyed along with pPrinter, and the caller gets null.
    if (dialog.exec() != QDialog::Accepted) return nullptr;
    return std::make_unique<CPrinterTarget>(std::move(pPrinter));
}

std::unique_ptr<CPrintTarget> DefaultPrintTarget(const QString& strCaptureFile,
                                                 const QString& strDataFolder) {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (!info.isNull())
        return std::make_unique<CPrinterTarget>(std::make_unique<QPrinter>(info, QPrinter::HighResolution));
    return MakePdfFileTarget(PrintPage::PdfPathFor(strCaptureFile, strDataFolder));
}
