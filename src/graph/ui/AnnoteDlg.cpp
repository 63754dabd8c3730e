/*
 * A modal text dialog for adding or editing an annotation. Run copies the caller's text and edit
 * flag into a local dialog, and showEvent loads them into the line edit. OK, or a confirmed
 * Delete, copies the edit back and accepts. Run then returns the text and the delete flag; Cancel
 * leaves the text untouched and *pbDelete false.
 */
#include "graph/ui/AnnoteDlg.h"

#include "platform/Notifier.h"
#include "resources/StringTable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CAnnoteDlg::CAnnoteDlg(QWidget* pParent) : QDialog(pParent) {
    setObjectName(QStringLiteral("CAnnoteDlg"));
    setWindowTitle(QStringLiteral("Add/Edit Annotation"));
    setModal(true);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(QStringLiteral("Please insert annotation text."), this));
    m_pEdit = new QLineEdit(this);
    m_pEdit->setMinimumWidth(320);
    pLayout->addWidget(m_pEdit);
    auto* pButtons = new QHBoxLayout;
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pDelete = new QPushButton(QStringLiteral("Delete Annotation"), this);
    m_pOk->setDefault(true);
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(m_pCancel);
    pButtons->addStretch();
    pButtons->addWidget(m_pDelete);
    pLayout->addLayout(pButtons);
    connect(m_pOk, &QPushButton::clicked, this, &CAnnoteDlg::OnOk);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_pDelete, &QPushButton::clicked, this, &CAnnoteDlg::OnDelete);
}

// The edit is filled here rather than in the constructor because Run sets m_strText and m_bEdit
// only after construction.
void CAnnoteDlg::showEvent(QShowEvent* pEvent) {
    QDialog::showEvent(pEvent);
    m_pEdit->setText(m_strText);
    m_pEdit->selectAll();
    m_pEdit->setFocus();
    m_pDelete->setEnabled(m_bEdit);
}

void CAnnoteDlg::OnOk() {
    m_strText = m_pEdit->text();
    accept();
}

// A confirmed delete still goes through OnOk, so Run reports true with m_bDelete set; answering No
// keeps the dialog open.
void CAnnoteDlg::OnDelete() {
    if (Notifier().Ask(Msg::DeleteAnnotation, ENotifyButtons::YesNo, ENotifyIcon::Question) !=
        ENotifyAnswer::Yes)
        return;
    m_bDelete = true;
    OnOk();
}

bool CAnnoteDlg::Run(QWidget* pParent, QString& strText, bool bEdit, bool* pbDelete) {
    // Cleared first so a cancelled run never leaves a stale true in the caller's flag.
    if (pbDelete) *pbDelete = false;
    CAnnoteDlg dlg(pParent);
    dlg.m_strText = strText;
    dlg.m_bEdit = bEdit;
    if (dlg.exec() != QDialog::Accepted) return false;
    strText = dlg.m_strText;
    if (pbDelete) *pbDelete = dlg.m_bDelete;
    return true;
}
