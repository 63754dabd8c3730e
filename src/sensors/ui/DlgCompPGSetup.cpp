/*
 * Photogate speed set-up dialog. It edits a copy of the given set-up: a width box served by the
 * on-screen keypad, a first or all dips choice, and a high-active check. accept validates the
 * width before writing anything into the copy. Run hands the copy back only when the dialog was
 * accepted.
 */
#include "sensors/ui/DlgCompPGSetup.h"

#include "platform/Notifier.h"
#include "sensors/KeypadEdit.h"
#include "sensors/ui/NumericKeypad.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// m_setup starts as a copy of the given set-up and is what Setup returns until accept succeeds.
CDlgCompPGSetup::CDlgCompPGSetup(const CPhotogateSetup& setup, QWidget* pParent)
    : QDialog(pParent), m_setup(setup) {
    setObjectName(QStringLiteral("CDlgCompPGSetup"));
    setWindowTitle(QStringLiteral("SPEED(PHOTOGATE) SETUP"));
    setModal(true);

    auto* pLayout = new QVBoxLayout(this);
    auto* pValue = new QGroupBox(QStringLiteral("Please Input Value"), this);
    auto* pValueLayout = new QHBoxLayout(pValue);
    m_pEdit = new QLineEdit(FormatKeypadValue(setup.fWidth), pValue);
    pValueLayout->addWidget(new QLabel(QStringLiteral("Object Width (mm)"), pValue));
    pValueLayout->addWidget(m_pEdit);
    pLayout->addWidget(pValue);

    auto* pPoints = new QGroupBox(QStringLiteral("Points To Check"), this);
    auto* pPointsLayout = new QVBoxLayout(pPoints);
    m_pFirstDip = new QRadioButton(QStringLiteral("First Dip"), pPoints);
    m_pAllDips = new QRadioButton(QStringLiteral("All Dips"), pPoints);
    m_pDipHigh = new QCheckBox(QStringLiteral("Dip is High Active"), pPoints);
    pPointsLayout->addWidget(m_pFirstDip);
    pPointsLayout->addWidget(m_pAllDips);
    pPointsLayout->addWidget(m_pDipHigh);
    pLayout->addWidget(pPoints);
    (setup.bFirstDip == 1 ? m_pFirstDip : m_pAllDips)->setChecked(true);
    m_pDipHigh->setChecked(setup.bDipHigh == 1);

    // The foot binds the keypad to the width box and adds "Done" and "Cancel". Its widgets are
    // kept only for the accessors.
    const CKeypadDialogFoot foot = AddKeypadDialogFoot(this, pLayout, m_pEdit);
    m_pKeypad = foot.pKeypad;
    m_pDone = foot.pDone;
    m_pCancel = foot.pCancel;
}

// The width is checked first. If it is refused, none of the three fields of m_setup change.
void CDlgCompPGSetup::accept() {
    const std::optional<float> fWidth = ParseKeypadSize(m_pEdit->text());
    if (!fWidth) {
        // Not a width: the box keeps its text for correcting.
        Notifier().Beep();
        m_pEdit->setFocus();
        return;
    }
    m_setup.fWidth = *fWidth;
    m_setup.bDipHigh = m_pDipHigh->isChecked() ? 1 : 0;
    // The radios are exclusive, so "All Dips" is stored as 0 here.
    m_setup.bFirstDip = m_pFirstDip->isChecked() ? 1 : 0;
    QDialog::accept();
}

// setup is replaced only after accept, so a cancelled dialog leaves it as given.
bool CDlgCompPGSetup::Run(QWidget* pParent, CPhotogateSetup& setup) {
    CDlgCompPGSetup dlg(setup, pParent);
    if (dlg.exec() != QDialog::Accepted) return false;
    setup = dlg.Setup();
    return true;
}
