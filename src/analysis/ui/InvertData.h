#pragma once
// CInvertData ("Invert Sensor Reading"): which channels are shown multiplied
// by -1. Channels without a sensor show a disabled box that keeps its state;
// "Done" takes the four boxes, "Cancel" changes nothing.
#include "platform/BasicTypes.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QPushButton;

class CInvertData : public QDialog {
    Q_OBJECT
public:
    CInvertData(const std::array<bool, CHANNEL_COUNT>& abInverted,
                const std::array<bool, CHANNEL_COUNT>& abEnabled, QWidget* pParent = nullptr);

    std::array<bool, CHANNEL_COUNT> Inverted() const;

    /// Shows the dialog modally; on "Done" abInverted gets the boxes and true is returned.
    static bool Run(QWidget* pParent, std::array<bool, CHANNEL_COUNT>& abInverted,
                    const std::array<bool, CHANNEL_COUNT>& abEnabled);

    QCheckBox* Box(int ch) const { return m_apBox[ch]; }
    QPushButton* DoneButton() const { return m_pDone; }
    QPushButton* CancelButton() const { return m_pCancel; }

private:
    std::array<QCheckBox*, CHANNEL_COUNT> m_apBox{};
    QPushButton* m_pDone = nullptr;
    QPushButton* m_pCancel = nullptr;
};
