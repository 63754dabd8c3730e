#include "files/ui/FileDialogs.h"

#include <QFileDialog>
#include <QStringList>

namespace {
const QString OPEN_FILTER = QStringLiteral("TKA File (*.tka *.vqd)");
const QString SAVE_FILTER_TKA = QStringLiteral("Captured Data (*.tka)");
const QString SAVE_FILTER_CSV = QStringLiteral("Text Export (*.csv)");

} // namespace

QString AskOpenCaptureFileName(QWidget* pParent, const QString& strProposed) {
    QFileDialog dlg(pParent, QString(), strProposed, OPEN_FILTER);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::ReadOnly, false);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    return dlg.selectedFiles().constFirst();
}

QString AskSaveCaptureFileName(QWidget* pParent, const QString& strProposed, int& nType) {
    QFileDialog dlg(pParent, QString(), strProposed);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters({SAVE_FILTER_TKA, SAVE_FILTER_CSV});
    // No default extension: the command adds it when the name has none.
    dlg.setDefaultSuffix(QString());
    // Save As itself asks before it replaces a file (also one whose name it
    // completed with the extension); the dialog asking too would ask twice.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
    nType = dlg.selectedNameFilter() == SAVE_FILTER_CSV ? 1 : 0;
    return dlg.selectedFiles().constFirst();
}
