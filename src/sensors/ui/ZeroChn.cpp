/*
 * Builds a modal dialog of per-channel check boxes with a note and a Done/Cancel row. Done accepts
 * directly, with no check of the selection. Run copies the box states back to the caller only when
 * the dialog was accepted.
 */
#include "sensors/ui/ZeroChn.h"

#include "sensors/ui/ChannelSelectionBox.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CZeroChn::CZeroChn(const std::array<bool, CHANNEL_COUNT>& abChecked,
                   const std::array<bool, CHANNEL_COUNT>& abEnabled, QWidget* pParent)
    : QDialog(pParent) {
    setObjectName(QStringLiteral("CZeroChn"));
    setWindowTitle(QStringLiteral("Sensor Zeroing"));
    setModal(true);

    auto* pLayout = new QVBoxLayout(this);
    m_apBox = AddChannelSelection(this, pLayout, abChecked, abEnabled);
    pLayout->addWidget(
        new QLabel(QStringLiteral("NOTE: --\nEnsure Sensors requiring Zeroing is in the ZERO state."), this));

    const CDoneCancelRow row = AddDoneCancelRow(this, pLayout);
    m_pDone = row.pDone;
    m_pCancel = row.pCancel;
    connect(m_pDone, &QPushButton::clicked, this, &QDialog::accept);
}

std::array<bool, CHANNEL_COUNT> CZeroChn::Checked() const {
    return CheckedChannels(m_apBox);
}

bool CZeroChn::Run(QWidget* pParent, std::array<bool, CHANNEL_COUNT>& abChecked,
                   const std::array<bool, CHANNEL_COUNT>& abEnabled) {
    CZeroChn dlg(abChecked, abEnabled, pParent);
    // On Cancel, abChecked is left untouched and false is returned.
    if (dlg.exec() != QDialog::Accepted) return false;
    abChecked = dlg.Checked();
    return true;
}
