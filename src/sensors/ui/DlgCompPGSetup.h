#pragma once
// CDlgCompPGSetup: "SPEED(PHOTOGATE) SETUP", the object width (typed or on
// the on-screen keypad), first dip or all dips, and whether a dip is a high
// level. "Done" takes a width above 0 (otherwise the dialog stays open);
// "Cancel" leaves everything as it was.
#include "sensors/PhotogateSetup.h"

#include <QDialog>

class CNumericKeypad;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDlgCompPGSetup : public QDialog {
    Q_OBJECT
public:
    CDlgCompPGSetup(const CPhotogateSetup& setup, QWidget* pParent = nullptr);

    /// The set-up taken by "Done" (the one given until then).
    const CPhotogateSetup& Setup() const { return m_setup; }

    /// Shows the dialog modally; on "Done" setup gets the new values and
    /// true is returned.
    static bool Run(QWidget* pParent, CPhotogateSetup& setup);

    QLineEdit* WidthEdit() const { return m_pEdit; }
    QRadioButton* FirstDipButton() const { return m_pFirstDip; }
    QRadioButton* AllDipsButton() const { return m_pAllDips; }
    QCheckBox* DipHighCheck() const { return m_pDipHigh; }
    CNumericKeypad* Keypad() const { return m_pKeypad; }
    QPushButton* DoneButton() const { return m_pDone; }
    QPushButton* CancelButton() const { return m_pCancel; }

    void accept() override;

private:
    CPhotogateSetup m_setup;
    QLineEdit* m_pEdit = nullptr;
    QRadioButton* m_pFirstDip = nullptr;
    QRadioButton* m_pAllDips = nullptr;
    QCheckBox* m_pDipHigh = nullptr;
    CNumericKeypad* m_pKeypad = nullptr;
    QPushButton* m_pDone = nullptr;
    QPushButton* m_pCancel = nullptr;
};
