/*
 * Voltage/current sensor choice as three exclusive radios, numbered 0 to 2. m_nChoice starts from
 * the given choice and follows every radio click. Run copies it back only after OK.
 */
#include "sensors/ui/DlgVISensorSelect.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CDlgVISensorSelect::CDlgVISensorSelect(int nChoice, QWidget* pParent)
    : QDialog(pParent), m_nChoice(nChoice >= 0 && nChoice <= 2 ? nChoice : 0) {
    setObjectName(QStringLiteral("CDlgVISensorSelect"));
    setWindowTitle(QStringLiteral("VOLTAGE/CURRENT SENSOR SETUP"));
    setModal(true);

    auto* pLayout = new QVBoxLayout(this);
    auto* pGroup = new QGroupBox(QStringLiteral("Channels to Measure"), this);
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    static const char* const kszChoices[3] = {"Voltage (CH 1) and Current (CH 2)", "Voltage only (CH 1)",
                                              "Current only (CH 2)"};
    for (int k = 0; k < 3; ++k) {
        m_apRadio[k] = new QRadioButton(QString::fromLatin1(kszChoices[k]), pGroup);
        // Exactly one radio starts checked, the one matching m_nChoice.
        m_apRadio[k]->setChecked(k == m_nChoice);
        pGroupLayout->addWidget(m_apRadio[k]);
        // The choice changes only on a click, so Choice returns the starting choice until a radio
        // is clicked.
        connect(m_apRadio[k], &QRadioButton::clicked, this, [this, k] { m_nChoice = k; });
    }
    pLayout->addWidget(pGroup);

    auto* pButtons = new QHBoxLayout;
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pOk->setDefault(true);
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(m_pCancel);
    pLayout->addLayout(pButtons);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// After OK, an out-of-range input comes back as 0 even when nothing was clicked. After Cancel,
// nChoice is untouched.
bool CDlgVISensorSelect::Run(QWidget* pParent, int& nChoice) {
    CDlgVISensorSelect dlg(nChoice, pParent);
    if (dlg.exec() != QDialog::Accepted) return false;
    nChoice = dlg.Choice();
    return true;
}
