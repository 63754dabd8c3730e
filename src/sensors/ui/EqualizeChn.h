#pragma once
// CEqualizeChn: the channels to equalise. A box is disabled when its channel
// is off. "Done" closes only with no box checked or with two or more that
// carry the same sensor; otherwise the dialog stays open (with a red note when
// the sensors differ).
#include "platform/BasicTypes.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;

class CEqualizeChn : public QDialog {
    Q_OBJECT
public:
    CEqualizeChn(const std::array<bool, CHANNEL_COUNT>& abChecked,
                 const std::array<bool, CHANNEL_COUNT>& abEnabled,
                 const std::array<int, CHANNEL_COUNT>& anSensorId, QWidget* pParent = nullptr);

    std::array<bool, CHANNEL_COUNT> Checked() const;

    /// Shows the dialog modally; on "Done" abChecked gets the boxes and true is returned.
    static bool Run(QWidget* pParent, std::array<bool, CHANNEL_COUNT>& abChecked,
                    const std::array<bool, CHANNEL_COUNT>& abEnabled,
                    const std::array<int, CHANNEL_COUNT>& anSensorId);

    QCheckBox* Box(int ch) const { return m_apBox[ch]; }
    QLabel* NotSameLabel() const { return m_pNotSame; }
    QPushButton* DoneButton() const { return m_pDone; }
    QPushButton* CancelButton() const { return m_pCancel; }

private:
    void OnDone();

    std::array<int, CHANNEL_COUNT> m_anSensorId{};
    std::array<QCheckBox*, CHANNEL_COUNT> m_apBox{};
    QLabel* m_pNotSame = nullptr;
    QPushButton* m_pDone = nullptr;
    QPushButton* m_pCancel = nullptr;
};
