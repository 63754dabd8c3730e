#pragma once
// The printers a page can go to: the one chosen in the print dialog, or for a
// print from the command line the default printer, and without one a PDF.
#include "files/PrintPage.h"

#include <memory>

class QWidget;

/// The print dialog (the printers CUPS knows, or a PDF file). With no
/// printer at all it proposes the PDF strProposedPdf. Null on Cancel.
std::unique_ptr<CPrintTarget> ChoosePrintTarget(QWidget* pParent, const QString& strProposedPdf = {});

/// The default printer; when there is none, the PDF of PrintPage::PdfPathFor.
std::unique_ptr<CPrintTarget> DefaultPrintTarget(const QString& strCaptureFile, const QString& strDataFolder);
