#include "analysis/ui/InvertData.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CInvertData::CInvertData(const std::array<bool, CHANNEL_COUNT>& abInverted,
                         const std::array<bool, CHANNEL_COUNT>& abEnabled, QWidget* pParent)
    : QDialog(pParent) {
    setObjectName(QStringLiteral("CInvertData"));
    setWindowTitle(QStringLiteral("Invert Sensor Reading"));
    setModal(true);

    auto* pLayout = new QVBoxLayout(this);
    auto* pGroup = new QGroupBox(QStringLiteral("Channel Selection"), this);
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        m_apBox[ch] = new QCheckBox(QStringLiteral("Channel %1").arg(ch + 1), pGroup);
        m_apBox[ch]->setChecked(abInverted[ch]);
        m_apBox[ch]->setEnabled(abEnabled[ch]);
        pGroupLayout->addWidget(m_apBox[ch]);
    }
    pLayout->addWidget(pGroup);

    auto* pButtons = new QHBoxLayout;
    m_pDone = new QPushButton(QStringLiteral("Done"), this);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pDone->setDefault(true);
    pButtons->addWidget(m_pDone);
    pButtons->addWidget(m_pCancel);
    pLayout->addLayout(pButtons);
    connect(m_pDone, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::array<bool, CHANNEL_COUNT> CInvertData::Inverted() const {
    std::array<bool, CHANNEL_COUNT> ab{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        ab[ch] = m_apBox[ch]->isChecked();
    return ab;
}

bool CInvertData::Run(QWidget* pParent, std::array<bool, CHANNEL_COUNT>& abInverted,
                      const std::array<bool, CHANNEL_COUNT>& abEnabled) {
    CInvertData dlg(abInverted, abEnabled, pParent);
    if (dlg.exec() != QDialog::Accepted) return false;
    abInverted = dlg.Inverted();
    return true;
}
