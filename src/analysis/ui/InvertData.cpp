/*
 * Shows one checkbox per channel, with abInverted giving the checked states and abEnabled the
 * enabled ones, and reports the checked boxes after Done accepts the dialog.
 */
#include "analysis/ui/InvertData.h"

#include "sensors/ui/ChannelSelectionBox.h"

#include <QPushButton>
#include <QVBoxLayout>

CInvertData::CInvertData(const std::array<bool, CHANNEL_COUNT>& abInverted,
                         const std::array<bool, CHANNEL_COUNT>& abEnabled, QWidget* pParent)
    : QDialog(pParent) {
    setObjectName(QStringLiteral("CInvertData"));
    setWindowTitle(QStringLiteral("Invert Sensor Reading"));
    setModal(true);

    auto* pLayout = new QVBoxLayout(this);
    m_apBox = AddChannelSelection(this, pLayout, abInverted, abEnabled);

    const CDoneCancelRow row = AddDoneCancelRow(this, pLayout);
    m_pDone = row.pDone;
    m_pCancel = row.pCancel;
    connect(m_pDone, &QPushButton::clicked, this, &QDialog::accept);
}

std::array<bool, CHANNEL_COUNT> CInvertData::Inverted() const {
    return CheckedChannels(m_apBox);
}

// Run works on a local dialog and writes abInverted only on acceptance, so any other way of
// closing leaves the caller's array as it was.
bool CInvertData::Run(QWidget* pParent, std::array<bool, CHANNEL_COUNT>& abInverted,
                      const std::array<bool, CHANNEL_COUNT>& abEnabled) {
    CInvertData dlg(abInverted, abEnabled, pParent);
    if (dlg.exec() != QDialog::Accepted) return false;
    abInverted = dlg.Inverted();
    return true;
}
