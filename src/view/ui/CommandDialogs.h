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
/// The tools list; the chosen index (0-7) or -1 on Cancel.
int RunToolsList(QWidget* pParent);
/// The annotation text prompt; false on Cancel. When editing, an emptied
/// text asks whether the annotation is to be deleted.
bool RunAnnotationPrompt(QWidget* pParent, QString& strText, bool bEdit, bool* pbDelete);

/// A minimal "Mark A Point" dialog until the full one exists: the axis (0 X,
/// 1 Y) and a value, X in seconds in time mode (checked against the
/// channel's X range in ms), Y checked against dYMin .. dYMax when that range
/// is not empty. False on Cancel.
bool RunMarkPointDialog(QWidget* pParent, int nChannel, double dXMin, double dXMax, double dYMin,
                        double dYMax, const QString& strYUnit, double& dValue, int& nAxis);
