#pragma once
// CDlg3Axis: "ACCELEROMETER SETUP", which of the 3-axis accelerometer's
// quantities are shown: the X, Y and Z accelerations and their magnitude.
// The magnitude needs at least one axis, and so does "OK". "OK" is the only
// way out (Esc does not close it).
#include "platform/BasicTypes.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QPushButton;

class CDlg3Axis : public QDialog {
    Q_OBJECT
public:
    /// abChoice: X, Y, Z, Magnitude shown (non-zero) or not.
    explicit CDlg3Axis(const std::array<BYTE, 4>& abChoice, QWidget* pParent = nullptr);

    /// The four choices as the boxes show them (1 checked, 0 not).
    std::array<BYTE, 4> Choice() const;

    /// Shows the dialog modally; on "OK" abChoice gets the four choices and
    /// true is returned.
    static bool Run(QWidget* pParent, std::array<BYTE, 4>& abChoice);

    QCheckBox* Box(int nBox) const { return m_apBox[nBox]; }
    QPushButton* OkButton() const { return m_pOk; }

    void reject() override;

private:
    void ApplyRules();

    std::array<QCheckBox*, 4> m_apBox{};
    QPushButton* m_pOk = nullptr;
};
