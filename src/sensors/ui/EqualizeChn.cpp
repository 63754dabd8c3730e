/*
 * Builds a modal dialog of per-channel check boxes, a fixed note, a hidden red label and a
 * Done/Cancel row. Done is routed to OnDone rather than straight to accept. OnDone passes the
 * checked boxes and the sensor ids to CheckEqualizeSelection, which decides whether the dialog
 * closes, stays open silently, or stays open and shows the red label. Run writes the boxes back to
 * the caller only when the dialog was accepted.
 */
#include "sensors/ui/EqualizeChn.h"

#include "sensors/Zeroing.h"

#include "sensors/ui/ChannelSelectionBox.h"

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
    m_apBox = AddChannelSelection(this, pLayout, abChecked, abEnabled);
    pLayout->addWidget(
        new QLabel(QStringLiteral("NOTE: --\nOnly Channels with the SAME Sensors can be EQUALIZED."), this));
    m_pNotSame = new QLabel(EqualizeNotSameText(), this);
    m_pNotSame->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); background: transparent;"));
    // The label stays hidden until a NotSame result. No code here hides it again once it is shown.
    m_pNotSame->hide();
    pLayout->addWidget(m_pNotSame);

    const CDoneCancelRow row = AddDoneCancelRow(this, pLayout);
    m_pDone = row.pDone;
    m_pCancel = row.pCancel;
    // Done is checked by OnDone; it is not connected to accept directly.
    connect(m_pDone, &QPushButton::clicked, this, &CEqualizeChn::OnDone);
}

std::array<bool, CHANNEL_COUNT> CEqualizeChn::Checked() const {
    return CheckedChannels(m_apBox);
}

void CEqualizeChn::OnDone() {
    switch (CheckEqualizeSelection(Checked(), m_anSensorId)) {
    case EEqualizeCheck::Accept:
        accept();
        break;
    // The dialog stays open with no message.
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
    // On Cancel, abChecked is left as the caller passed it.
    if (dlg.exec() != QDialog::Accepted) return false;
    abChecked = dlg.Checked();
    return true;
}
