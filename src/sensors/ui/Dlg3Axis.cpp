/*
 * Accelerometer set-up dialog: four check boxes in the order X, Y, Z and Magnitude. Each click
 * reruns ApplyRules, which passes all four states to ThreeAxisDialogState and applies only the
 * magnitude box and OK's enabled state. Choice reads the boxes back as 1 or 0, and Run copies the
 * choice out after OK.
 */
#include "sensors/ui/Dlg3Axis.h"

#include "sensors/SpecialSensorSetup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

CDlg3Axis::CDlg3Axis(const std::array<BYTE, 4>& abChoice, QWidget* pParent) : QDialog(pParent) {
    setObjectName(QStringLiteral("CDlg3Axis"));
    setWindowTitle(QStringLiteral("ACCELEROMETER SETUP"));
    setModal(true);

    auto* pLayout = new QVBoxLayout(this);
    auto* pGroup = new QGroupBox(QStringLiteral("Parameters to Monitor"), this);
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    static const char* const kszBoxes[4] = {"   3-axis 6-g Acc.X", "   3-axis 6-g Acc.Y", "   3-axis 6-g Acc.Z",
                                            "   Magnitude"};
    for (int k = 0; k < 4; ++k) {
        m_apBox[k] = new QCheckBox(QString::fromLatin1(kszBoxes[k]), pGroup);
        // Any nonzero byte counts as checked, so 2 opens the box checked.
        m_apBox[k]->setChecked(abChoice[k] != 0);
        pGroupLayout->addWidget(m_apBox[k]);
        connect(m_apBox[k], &QCheckBox::clicked, this, &CDlg3Axis::ApplyRules);
    }
    pLayout->addWidget(pGroup);
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setDefault(true);
    pLayout->addWidget(m_pOk);
    connect(m_pOk, &QPushButton::clicked, this, &QDialog::accept);
    // Opened without any axis, the choice cannot be confirmed either.
    ApplyRules();
}

// The axis boxes stay as the user set them. Only the magnitude box's check and enabled state and
// OK's enabled state are overwritten from the computed state.
void CDlg3Axis::ApplyRules() {
    std::array<bool, 4> abChecked{};
    for (int k = 0; k < 4; ++k)
        abChecked[k] = m_apBox[k]->isChecked();
    const C3AxisDialogState st = ThreeAxisDialogState(abChecked);
    m_apBox[AXIS_BOX_MAGNITUDE]->setChecked(st.abChecked[AXIS_BOX_MAGNITUDE]);
    m_apBox[AXIS_BOX_MAGNITUDE]->setEnabled(st.bMagnitudeEnabled);
    m_pOk->setEnabled(st.bOkEnabled);
}

std::array<BYTE, 4> CDlg3Axis::Choice() const {
    std::array<BYTE, 4> abChoice{};
    for (int k = 0; k < 4; ++k)
        abChoice[k] = m_apBox[k]->isChecked() ? 1 : 0;
    return abChoice;
}

void CDlg3Axis::reject() {
    // Only "OK" closes the set-up.
}

// On false, abChoice is left as it was given.
bool CDlg3Axis::Run(QWidget* pParent, std::array<BYTE, 4>& abChoice) {
    CDlg3Axis dlg(abChoice, pParent);
    if (dlg.exec() != QDialog::Accepted) return false;
    abChoice = dlg.Choice();
    return true;
}
