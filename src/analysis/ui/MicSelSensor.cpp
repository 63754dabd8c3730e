/*
 * Offers two radio buttons and records the choice as 1 for the stethoscope and 0 for the sound
 * sensor.
 */
#include "analysis/ui/MicSelSensor.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CMicSelSensor::CMicSelSensor(int nChoice, QWidget* pParent) : QDialog(pParent), m_nChoice(nChoice) {
    setObjectName(QStringLiteral("CMicSelSensor"));
    setWindowTitle(QStringLiteral("Select Sensor"));
    setModal(true);
    auto* pLayout = new QVBoxLayout(this);
    auto* pGroup = new QGroupBox(QStringLiteral("Select Sensor"), this);
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    m_pSound = new QRadioButton(QStringLiteral("Sound Sensor"), pGroup);
    m_pSound->setObjectName(QStringLiteral("radio1081"));
    m_pStethoscope = new QRadioButton(QStringLiteral("Stethoscope"), pGroup);
    m_pStethoscope->setObjectName(QStringLiteral("radio1082"));
    pGroupLayout->addWidget(m_pSound);
    pGroupLayout->addWidget(m_pStethoscope);
    (nChoice == 1 ? m_pStethoscope : m_pSound)->setChecked(true);
    pLayout->addWidget(pGroup);
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setDefault(true);
    pLayout->addWidget(m_pOk);
    connect(m_pOk, &QPushButton::clicked, this, [this] {
        // The buttons are read only here, in the OK handler, which is why Choice() keeps its
        // opening value when the dialog is rejected.
        m_nChoice = m_pStethoscope->isChecked() ? 1 : 0;
        accept();
    });
}

void CMicSelSensor::Choose(int& nChoice, QWidget* pParent) {
    CMicSelSensor dlg(nChoice, pParent);
    // Choose passes nChoice in and writes it back only on acceptance.
    if (dlg.exec() == QDialog::Accepted) nChoice = dlg.Choice();
}
