/*
 * Rotary-motion set-up dialog with one diameter box, served by the on-screen keypad. The given
 * diameter is kept until accept parses a new one from the box. Run copies the stored diameter back
 * only when the dialog was accepted.
 */
#include "sensors/ui/DlgRMSetting.h"

#include "platform/Notifier.h"
#include "sensors/KeypadEdit.h"
#include "sensors/ui/NumericKeypad.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// m_fDiameter holds the given diameter, so Diameter returns it unchanged until accept succeeds.
CDlgRMSetting::CDlgRMSetting(float fDiameter, QWidget* pParent) : QDialog(pParent), m_fDiameter(fDiameter) {
    setObjectName(QStringLiteral("CDlgRMSetting"));
    setWindowTitle(QStringLiteral("ROTARY MOTION SETUP"));
    setModal(true);

    auto* pLayout = new QVBoxLayout(this);
    auto* pGroup = new QGroupBox(QStringLiteral("Please Input Value"), this);
    auto* pGroupLayout = new QHBoxLayout(pGroup);
    // The box opens with the diameter formatted the same way as the other keypad dialogs.
    m_pEdit = new QLineEdit(FormatKeypadValue(fDiameter), pGroup);
    pGroupLayout->addWidget(new QLabel(QStringLiteral("Disc Diameter (mm)"), pGroup));
    pGroupLayout->addWidget(m_pEdit);
    pLayout->addWidget(pGroup);

    const CKeypadDialogFoot foot = AddKeypadDialogFoot(this, pLayout, m_pEdit);
    m_pKeypad = foot.pKeypad;
    m_pDone = foot.pDone;
    m_pCancel = foot.pCancel;
}

void CDlgRMSetting::accept() {
    const std::optional<float> fDiameter = ParseKeypadSize(m_pEdit->text());
    // A refused entry leaves m_fDiameter unchanged.
    if (!fDiameter) {
        // Not a diameter: the box keeps its text for correcting.
        Notifier().Beep();
        m_pEdit->setFocus();
        return;
    }
    m_fDiameter = *fDiameter;
    QDialog::accept();
}

// fDiameter is written only on acceptance, so a cancelled dialog leaves the caller's value as it
// was.
bool CDlgRMSetting::Run(QWidget* pParent, float& fDiameter) {
    CDlgRMSetting dlg(fDiameter, pParent);
    if (dlg.exec() != QDialog::Accepted) return false;
    fDiameter = dlg.Diameter();
    return true;
}
