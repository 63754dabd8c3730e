#pragma once
// CZeroChn: the channels to zero. A box is disabled when its channel is off or
// its sensor cannot be zeroed; "Done" keeps the four check states.
#include "platform/BasicTypes.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QPushButton;

class CZeroChn : public QDialog {
    Q_OBJECT
public:
    CZeroChn(const std::array<bool, CHANNEL_COUNT>& abChecked,
             const std::array<bool, CHANNEL_COUNT>& abEnabled, QWidget* pParent = nullptr);

    std::array<bool, CHANNEL_COUNT> Checked() const;

    /// Shows the dialog modally; on "Done" abChecked gets the boxes and true is returned.
    static bool Run(QWidget* pParent, std::array<bool, CHANNEL_COUNT>& abChecked,
                    const std::array<bool, CHANNEL_COUNT>& abEnabled);

    QCheckBox* Box(int ch) const { return m_apBox[ch]; }
    QPushButton* DoneButton() const { return m_pDone; }
    QPushButton* CancelButton() const { return m_pCancel; }

private:
    std::array<QCheckBox*, CHANNEL_COUNT> m_apBox{};
    QPushButton* m_pDone = nullptr;
    QPushButton* m_pCancel = nullptr;
};
