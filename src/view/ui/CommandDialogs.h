#pragma once
// The small modal dialogs of the view's commands: the four yes/no
// confirmations (CDlgDNS_Open, CDlgDNS_Exit, CDlgDataAnalExit, CDlgDNS_Saved),
// a plain list of the tools until the tools dialog exists, and a minimal
// annotation prompt until the annotation dialog exists.
#include <QDialog>
#include <QString>

class QLabel;

/// One confirmation dialog: caption and text by template (417-420), Yes
/// (default) and No.
class CConfirmDialog : public QDialog {
    Q_OBJECT
public:
    CConfirmDialog(int nTemplate, QWidget* pParent = nullptr);
    QLabel* m_pText = nullptr;
};

/// Runs a confirmation modally; true on Yes.
bool RunConfirmDialog(int nTemplate, QWidget* pParent);

