/*
 * Builds the controls the small channel dialogs share and reads them back. The channel group's
 * boxes come back in channel order, so CheckedChannels reports them in the same order as the
 * arrays AddChannelSelection was given. The button row only wires "Cancel", and the caller
 * connects "Done".
 */
#include "sensors/ui/ChannelSelectionBox.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QPushButton>

CChannelBoxes AddChannelSelection(QWidget* pParent, QBoxLayout* pLayout,
                                  const std::array<bool, CHANNEL_COUNT>& abChecked,
                                  const std::array<bool, CHANNEL_COUNT>& abEnabled) {
    CChannelBoxes apBox{};
    auto* pGroup = new QGroupBox(QStringLiteral("Channel Selection"), pParent);
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        // Labels count from 1, so box 0 reads "Channel 1".
        apBox[ch] = new QCheckBox(QStringLiteral("Channel %1").arg(ch + 1), pGroup);
        apBox[ch]->setChecked(abChecked[ch]);
        apBox[ch]->setEnabled(abEnabled[ch]);
        pGroupLayout->addWidget(apBox[ch]);
    }
    // The group goes into the caller's layout, so the caller decides where it sits among the
    // dialog's other controls.
    pLayout->addWidget(pGroup);
    return apBox;
}

// Reads each box's current state at call time, so the boxes must still exist.
std::array<bool, CHANNEL_COUNT> CheckedChannels(const CChannelBoxes& apBox) {
    std::array<bool, CHANNEL_COUNT> ab{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        ab[ch] = apBox[ch]->isChecked();
    return ab;
}

CDoneCancelRow AddDoneCancelRow(QDialog* pDialog, QBoxLayout* pLayout) {
    CDoneCancelRow row;
    auto* pButtons = new QHBoxLayout;
    row.pDone = new QPushButton(QStringLiteral("Done"), pDialog);
    row.pCancel = new QPushButton(QStringLiteral("Cancel"), pDialog);
    // As the default button, "Done" is pressed by Enter.
    row.pDone->setDefault(true);
    pButtons->addWidget(row.pDone);
    pButtons->addWidget(row.pCancel);
    pLayout->addLayout(pButtons);
    QObject::connect(row.pCancel, &QPushButton::clicked, pDialog, &QDialog::reject);
    return row;
}
