/*
 * Weather sensor wiring instructions: three fixed steps and one "DONE" button that accepts. reject
 * is overridden to do nothing, so Run returns true only once "DONE" closed the dialog.
 */
#include "sensors/ui/DlgWeatherSetup.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DlgWeatherSetup::DlgWeatherSetup(QWidget* pParent) : QDialog(pParent) {
    setObjectName(QStringLiteral("DlgWeatherSetup"));
    setWindowTitle(QStringLiteral("WEATHER SENSOR SETUP"));
    setModal(true);

    auto* pLayout = new QVBoxLayout(this);
    auto* pGroup = new QGroupBox(QStringLiteral("Procedure"), this);
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    // Each step gets its own label, so the three steps show in the order listed.
    for (const char* szStep : {"1. Connect RH/TEMP sensor to CH 1.", "2. Connect Barometer sensor to CH 2.",
                               "3. When ready, please click <DONE>."})
        pGroupLayout->addWidget(new QLabel(QString::fromLatin1(szStep), pGroup));
    pLayout->addWidget(pGroup);

    m_pDone = new QPushButton(QStringLiteral("DONE"), this);
    m_pDone->setDefault(true);
    pLayout->addWidget(m_pDone);
    connect(m_pDone, &QPushButton::clicked, this, &QDialog::accept);
}

void DlgWeatherSetup::reject() {
    // Only "DONE" closes the set-up.
}

bool DlgWeatherSetup::Run(QWidget* pParent) {
    DlgWeatherSetup dlg(pParent);
    // With reject ignored, Esc cannot end exec, so a false result means the dialog was closed
    // without "DONE".
    return dlg.exec() == QDialog::Accepted;
}
