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
    const QString strNew = QInputDialog::getText(pParent, QStringLiteral("Add/Edit Annotation"),
                                                 QStringLiteral("Please insert annotation text."),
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

bool RunMarkPointDialog(QWidget* pParent, int nChannel, double dXMin, double dXMax, double dYMin,
                        double dYMax, const QString& strYUnit, double& dValue, int& nAxis) {
    QDialog dlg(pParent);
    dlg.setWindowTitle(QStringLiteral("Mark A Point"));
    auto* pLayout = new QVBoxLayout(&dlg);
    pLayout->addWidget(new QLabel(QStringLiteral("Channel %1").arg(nChannel + 1), &dlg));
    auto* pAxisX = new QRadioButton(QStringLiteral("Axis X"), &dlg);
    auto* pAxisY = new QRadioButton(QStringLiteral("Axis Y"), &dlg);
    (nAxis == 1 ? pAxisY : pAxisX)->setChecked(true);
    pLayout->addWidget(pAxisX);
    pLayout->addWidget(pAxisY);
    auto* pRange = new QLabel(&dlg);
    auto* pEdit = new QLineEdit(QString::number(dValue), &dlg);
    pLayout->addWidget(pRange);
    pLayout->addWidget(pEdit);
    auto updateRange = [&] {
        if (pAxisY->isChecked())
            pRange->setText(QString::asprintf("%s: %.4f  %s  %.4f  %s", "Range", dYMin, "to", dYMax,
                                              strYUnit.toUtf8().constData()));
        else
            pRange->setText(
                QString::asprintf("%s: %.2f  %s  %.2f  s", "Range", dXMin / 1000.0, "to", dXMax / 1000.0));
        pEdit->setFocus();
    };
    QObject::connect(pAxisX, &QRadioButton::toggled, &dlg, updateRange);
    updateRange();
    auto* pButtons = new QDialogButtonBox(&dlg);
    pButtons->addButton(QStringLiteral("Done"), QDialogButtonBox::AcceptRole);
    pButtons->addButton(QDialogButtonBox::Cancel);
    pLayout->addWidget(pButtons);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    QObject::connect(pButtons, &QDialogButtonBox::accepted, &dlg, [&] {
        bool bOk = false;
        // Numbers are typed with a decimal point, whatever the desktop's language.
        const double d = QLocale::c().toDouble(pEdit->text().trimmed(), &bOk);
        bool bInRange = bOk;
        if (bOk && pAxisX->isChecked()) bInRange = d * 1000.0 >= dXMin && d * 1000.0 <= dXMax;
        if (bOk && pAxisY->isChecked() && dYMin < dYMax) bInRange = d >= dYMin && d <= dYMax;
        if (!bInRange) {
            Notifier().ShowMessage(QStringLiteral("Input Value is Out of Range!"), ENotifyIcon::Error);
            pEdit->setFocus();
            pEdit->selectAll();
            return;
        }
        dValue = d;
        nAxis = pAxisY->isChecked() ? 1 : 0;
        dlg.accept();
    });
    return dlg.exec() == QDialog::Accepted;
}
