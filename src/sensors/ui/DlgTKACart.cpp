/*
 * Cart settings dialog with two channel groups of quantity boxes. Their check and enabled states
 * come entirely from a CCartDialogState kept in m_state. Each click is passed with the current
 * state to CartDialogClick, and Show applies the whole returned state. The flags are derived from
 * that state, not read from the boxes.
 */
#include "sensors/ui/DlgTKACart.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DlgTKACart::DlgTKACart(int nFirstChannel, int nSecondChannel, const std::array<BYTE, CART_BOXES>& abFlags,
                       QWidget* pParent)
    : QDialog(pParent) {
    setObjectName(QStringLiteral("DlgTKACart"));
    setWindowTitle(QStringLiteral("Cart Setting"));
    // No system menu: only "OK" closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    // A negative second channel means there is no second group. Its group is still built but
    // titled plain "CH"; for channels 0 and -1 the titles are "CH 1" and "CH".
    const bool bSecondGroup = nSecondChannel >= 0;
    auto* pLayout = new QVBoxLayout(this);
    auto* pGroups = new QHBoxLayout;
    static const char* const kszQuantities[CART_QUANTITIES] = {"Force", "Acceleration", "Distance", "Velocity"};
    for (int g = 0; g < 2; ++g) {
        const int nChannel = g == 0 ? nFirstChannel : nSecondChannel;
        const QString strTitle = (g == 0 || bSecondGroup) ? QStringLiteral("CH %1").arg(nChannel + 1)
                                                          : QStringLiteral("CH");
        m_apGroup[g] = new QGroupBox(strTitle, this);
        auto* pBoxes = new QVBoxLayout(m_apGroup[g]);
        for (int q = 0; q < CART_QUANTITIES; ++q) {
            // Boxes are numbered group by group, so quantity q of the second group is box
            // CART_QUANTITIES + q.
            const int nBox = g * CART_QUANTITIES + q;
            m_apBox[nBox] = new QCheckBox(QString::fromLatin1(kszQuantities[q]), m_apGroup[g]);
            pBoxes->addWidget(m_apBox[nBox]);
            connect(m_apBox[nBox], &QCheckBox::clicked, this,
                    [this, nBox](bool bChecked) { Show(CartDialogClick(m_state, nBox, bChecked)); });
        }
        pGroups->addWidget(m_apGroup[g]);
    }
    pLayout->addLayout(pGroups);
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setDefault(true);
    pLayout->addWidget(m_pOk);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);

    // The starting state depends on whether a second group exists as well as on the flags.
    Show(CartDialogStart(abFlags, bSecondGroup));
}

void DlgTKACart::Show(const CCartDialogState& state) {
    // Stored first, because Flags and the next click both work from m_state.
    m_state = state;
    for (int k = 0; k < CART_BOXES; ++k) {
        m_apBox[k]->setChecked(state.abChecked[k]);
        m_apBox[k]->setEnabled(state.abEnabled[k]);
    }
}

std::array<BYTE, CART_BOXES> DlgTKACart::Flags() const {
    return CartDialogFlags(m_state);
}

void DlgTKACart::reject() {
    // Only "OK" closes the set-up.
}

// abFlags changes only after acceptance.
bool DlgTKACart::Run(QWidget* pParent, int nFirstChannel, int nSecondChannel, std::array<BYTE, CART_BOXES>& abFlags) {
    DlgTKACart dlg(nFirstChannel, nSecondChannel, abFlags, pParent);
    if (dlg.exec() != QDialog::Accepted) return false;
    abFlags = dlg.Flags();
    return true;
}
