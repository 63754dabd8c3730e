/*
 * Builds the yes/no confirmation dialog. Its caption and text come from
 * ViewModes::ConfirmDialogText for the template id, and RunConfirmDialog shows it modally and
 * reduces the answer to a bool.
 */
#include "view/ui/CommandDialogs.h"

#include "platform/Notifier.h"
#include "view/ViewModes.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>


// An unknown template gives an empty title and label, because ConfirmDialogText returns empty
// strings. The object name carries the template id, for example "CConfirmDialog418".
CConfirmDialog::CConfirmDialog(int nTemplate, QWidget* pParent) : QDialog(pParent) {
    const ViewModes::CConfirmText text = ViewModes::ConfirmDialogText(nTemplate);
    setObjectName(QStringLiteral("CConfirmDialog%1").arg(nTemplate));
    setWindowTitle(text.strCaption);
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPointSize(12);
    setFont(font);
    auto* pLayout = new QVBoxLayout(this);
    m_pText = new QLabel(text.strText, this);
    pLayout->addWidget(m_pText);
    auto* pButtons = new QDialogButtonBox(this);
    QPushButton* pYes = pButtons->addButton(QStringLiteral("Yes"), QDialogButtonBox::AcceptRole);
    pButtons->addButton(QStringLiteral("No"), QDialogButtonBox::RejectRole);
    // Makes Yes the default button, so pressing Enter accepts.
    pYes->setDefault(true);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

// The dialog lives on the stack for a single exec. Only Yes returns true; No, Escape or closing
// the window all reject.
bool RunConfirmDialog(int nTemplate, QWidget* pParent) {
    CConfirmDialog dlg(nTemplate, pParent);
    return dlg.exec() == QDialog::Accepted;
}
