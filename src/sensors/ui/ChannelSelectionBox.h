#pragma once
// Pieces the small channel dialogs share (Zero, Equalise, Invert, the keypad
// dialogs): the "Channel Selection" group of four boxes and the row of
// "Done" and "Cancel".
#include "platform/BasicTypes.h"

#include <array>

class QBoxLayout;
class QCheckBox;
class QDialog;
class QPushButton;
class QWidget;

using CChannelBoxes = std::array<QCheckBox*, CHANNEL_COUNT>;

/// Adds the "Channel Selection" group to pLayout: "Channel 1" to "Channel 4",
/// checked and enabled as given.
CChannelBoxes AddChannelSelection(QWidget* pParent, QBoxLayout* pLayout,
                                  const std::array<bool, CHANNEL_COUNT>& abChecked,
                                  const std::array<bool, CHANNEL_COUNT>& abEnabled);
/// The four boxes' check states.
std::array<bool, CHANNEL_COUNT> CheckedChannels(const CChannelBoxes& apBox);

struct CDoneCancelRow {
    QPushButton* pDone = nullptr;
    QPushButton* pCancel = nullptr;
};
/// Adds "Done" (the default button) and "Cancel" (reject) in a row. What
/// "Done" does is the caller's to connect.
CDoneCancelRow AddDoneCancelRow(QDialog* pDialog, QBoxLayout* pLayout);
