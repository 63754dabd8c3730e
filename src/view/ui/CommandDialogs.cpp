#include "view/ui/CommandDialogs.h"

#include "platform/Notifier.h"
#include "view/ViewModes.h"

#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QStringList& ToolNames() {
    static const QStringList names = {
        QStringLiteral("Input My Own Data Mode"), QStringLiteral("Compute Speed(Photogate)"),
        QStringLiteral("Color Setting"),          QStringLiteral("Newton's 3rd Law"),
        QStringLiteral("Small resolution"),       QStringLiteral("Invert Data"),
        QStringLiteral("Remote Log Setup"),       QStringLiteral("Remote Log Data"),
    };
    return names;
}
} // namespace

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
    pYes->setDefault(true);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

bool RunConfirmDialog(int nTemplate, QWidget* pParent) {
    CConfirmDialog dlg(nTemplate, pParent);
    return dlg.exec() == QDialog::Accepted;
}

int RunToolsList(QWidget* pParent) {
    QInputDialog dlg(pParent);
    dlg.setWindowTitle(QStringLiteral("Tools"));
    dlg.setLabelText(QString());
    dlg.setComboBoxItems(ToolNames());
    dlg.setOptions(QInputDialog::UseListViewForComboBoxItems);
    dlg.setOkButtonText(QStringLiteral("Run"));
    if (dlg.exec() != QDialog::Accepted) return -1;
    return static_cast<int>(ToolNames().indexOf(dlg.textValue()));
}

bool RunAnnotationPrompt(QWidget* pParent, QString& strText, bool bEdit, bool* pbDelete) {
    if (pbDelete) *pbDelete = false;
    bool bOk = false;
    const QString strNew =
        QInputDialog::getText(pParent, QStringLiteral("Add/Edit Annotation"), QStringLiteral("Please insert annotation text."),
                              QLineEdit::Normal, strText, &bOk);
    if (!bOk) return false;
    if (bEdit && strNew.isEmpty()) {
        if (Notifier().Ask(QStringLiteral("Delete annotation?"), ENotifyButtons::YesNo) != ENotifyAnswer::Yes)
            return false;
        if (pbDelete) *pbDelete = true;
    }
    strText = strNew;
    return true;
}
