#pragma once
// CNumericKeypad: the on-screen keypad of the rotary-motion and photogate
// set-up dialogs ("1" to "9", "0", ".", "<"). Its buttons never take the
// focus, so the edit box it serves keeps its selection; each press is
// applied by CKeypadEdit.
#include <QWidget>

class QBoxLayout;
class QDialog;
class QLineEdit;
class QPushButton;

class CNumericKeypad : public QWidget {
    Q_OBJECT
public:
    CNumericKeypad(QLineEdit* pEdit, QWidget* pParent = nullptr);

    /// The button of a key ("1" to "9", "0", ".", "<"); nullptr for any other.
    QPushButton* KeyButton(QChar key) const;

    /// Applies a key to the edit box as its button does.
    void Press(QChar key);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QLineEdit* m_pEdit = nullptr;
    bool m_bFirstFocusSeen = false;
};

/// The foot of a keypad dialog: a keypad for pEdit, then "Done" (the
/// default button, accept) and "Cancel" (reject) in a row; the caret goes to
/// the end of pEdit, ready for the keypad.
struct CKeypadDialogFoot {
    CNumericKeypad* pKeypad = nullptr;
    QPushButton* pDone = nullptr;
    QPushButton* pCancel = nullptr;
};
CKeypadDialogFoot AddKeypadDialogFoot(QDialog* pDialog, QBoxLayout* pLayout, QLineEdit* pEdit);
