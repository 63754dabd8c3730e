#pragma once
// DlgTKACart: "Cart Setting", the quantities the cart unit's one or two
// channel groups measure (Force, Acceleration, Distance, Velocity). The boxes
// follow the rules of CartRules; "OK" is the only way out (no system menu,
// Esc does not close it).
#include "platform/BasicTypes.h"
#include "sensors/CartRules.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;

class DlgTKACart : public QDialog {
    Q_OBJECT
public:
    /// nFirstChannel, nSecondChannel: the channels (0-3) of the two groups,
    /// the second -1 when there is none; abFlags: the eight quantities.
    DlgTKACart(int nFirstChannel, int nSecondChannel, const std::array<BYTE, CART_BOXES>& abFlags,
               QWidget* pParent = nullptr);

    /// The eight flags as the boxes show them.
    std::array<BYTE, CART_BOXES> Flags() const;

    /// Shows the dialog modally; abFlags gets the eight flags after "OK".
    static bool Run(QWidget* pParent, int nFirstChannel, int nSecondChannel, std::array<BYTE, CART_BOXES>& abFlags);

    QCheckBox* Box(int nBox) const { return m_apBox[nBox]; }
    QGroupBox* Group(int nGroup) const { return m_apGroup[nGroup]; }
    QPushButton* OkButton() const { return m_pOk; }

    void reject() override;

private:
    void Show(const CCartDialogState& state);

    CCartDialogState m_state;
    std::array<QGroupBox*, 2> m_apGroup{};
    std::array<QCheckBox*, CART_BOXES> m_apBox{};
    QPushButton* m_pOk = nullptr;
};
