#include "sensors/ui/EqualizeChn.h"

#include "sensors/Zeroing.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CEqualizeChn::CEqualizeChn(const std::array<bool, CHANNEL_COUNT>& abChecked,
                           const std::array<bool, CHANNEL_COUNT>& abEnabled,
                           const std::array<int, CHANNEL_COUNT>& anSensorId, QWidget* pParent)
    : QDialog(pParent), m_anSensorId(anSensorId) {
    setObjectName(QStringLiteral("CEqualizeChn"));
    setWindowTitle(QStringLiteral("Sensor Equalization"));
    setModal(true);

    auto* pLayout = new QVBoxLayout(this);
    auto* pGroup = new QGroupBox(QStringLiteral("Channel Selection"), this);
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        m_apBox[ch] = new QCheckBox(QStringLiteral("Channel %1").arg(ch + 1), pGroup);
        m_apBox[ch]->setChecked(abChecked[ch]);
        m_apBox[ch]->setEnabled(abEnabled[ch]);
        pGroupLayout->addWidget(m_apBox[ch]);
    }
    pLayout->addWidget(pGroup);
    pLayout->addWidget(
        new QLabel(QStringLiteral("NOTE: --\nOnly Channels with the SAME Sensors can be EQUALIZED."), this));
    m_pNotSame = new QLabel(EqualizeNotSameText(), this);
    m_pNotSame->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); background: transparent;"));
    m_pNotSame->hide();
    pLayout->addWidget(m_pNotSame);

    auto* pButtons = new QHBoxLayout;
    m_pDone = new QPushButton(QStringLiteral("Done"), this);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_pDone->setDefault(true);
    pButtons->addWidget(m_pDone);
    pButtons->addWidget(m_pCancel);
    pLayout->addLayout(pButtons);
    connect(m_pDone, &QPushButton::clicked, this, &CEqualizeChn::OnDone);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::array<bool, CHANNEL_COUNT> CEqualizeChn::Checked() const {
    std::array<bool, CHANNEL_COUNT> ab{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        ab[ch] = m_apBox[ch]->isChecked();
    return ab;
}

void CEqualizeChn::OnDone() {
    switch (CheckEqualizeSelection(Checked(), m_anSensorId)) {
    case EEqualizeCheck::Accept:
        accept();
        break;
    case EEqualizeCheck::StayOpen:
        break;
    case EEqualizeCheck::NotSame:
        m_pNotSame->show();
        break;
    }
}

bool CEqualizeChn::Run(QWidget* pParent, std::array<bool, CHANNEL_COUNT>& abChecked,
                       const std::array<bool, CHANNEL_COUNT>& abEnabled,
                       const std::array<int, CHANNEL_COUNT>& anSensorId) {
    CEqualizeChn dlg(abChecked, abEnabled, anSensorId, pParent);
    if (dlg.exec() != QDialog::Accepted) return false;
    abChecked = dlg.Checked();
    return true;
}
