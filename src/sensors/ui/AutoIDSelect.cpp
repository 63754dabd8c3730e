/*
 * Builds the modal auto sensor selection dialog and runs it through Choose, which maps the
 * dialog's result to the combo position or -1.
 */
#include "sensors/ui/AutoIDSelect.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CAutoIDSelect::CAutoIDSelect(int nChannel, const QStringList& astrNames, QWidget* pParent)
    : QDialog(pParent) {
    setObjectName(QStringLiteral("CAutoIDSelect"));
    setWindowTitle(QStringLiteral("AUTO SENSOR SELECTION"));
    setModal(true);

    auto* pLayout = new QVBoxLayout(this);
    m_pChannel = new QLabel(QStringLiteral(" Channel") + QStringLiteral(" %1").arg(nChannel + 1), this);
    m_pCombo = new QComboBox(this);
    m_pCombo->addItems(astrNames);
    if (!astrNames.isEmpty()) m_pCombo->setCurrentIndex(0);
    auto* pDone = new QPushButton(QStringLiteral("Done"), this);
    pDone->setDefault(true);
    pLayout->addWidget(m_pChannel);
    pLayout->addWidget(m_pCombo);
    pLayout->addWidget(pDone);

    // A cleared combo reports -1; ignoring it keeps the last valid choice, 0 by default.
    connect(m_pCombo, &QComboBox::currentIndexChanged, this, [this](int nIndex) {
        if (nIndex >= 0) m_nChoice = nIndex;
    });
    connect(pDone, &QPushButton::clicked, this, &QDialog::accept);
}

int CAutoIDSelect::Choose(int nChannel, const QStringList& astrNames, QWidget* pParent) {
    CAutoIDSelect dlg(nChannel, astrNames, pParent);
    // Esc or closing the window rejects the dialog, so only Done yields a position.
    return dlg.exec() == QDialog::Accepted ? dlg.Choice() : -1;
}
