#pragma once
// CDlgRMSetting: "ROTARY MOTION SETUP", the disc diameter of the
// rotary-motion sensor in mm, typed or entered on the on-screen keypad.
// "Done" takes a diameter above 0 (otherwise the dialog stays open);
// "Cancel" leaves it as it was.
#include <QDialog>

class CNumericKeypad;
class QLineEdit;
class QPushButton;

class CDlgRMSetting : public QDialog {
    Q_OBJECT
public:
    CDlgRMSetting(float fDiameter, QWidget* pParent = nullptr);

    /// The diameter taken by "Done" (the one given until then).
    float Diameter() const { return m_fDiameter; }

    /// Shows the dialog modally; on "Done" fDiameter gets the new diameter
    /// and true is returned.
    static bool Run(QWidget* pParent, float& fDiameter);

    QLineEdit* DiameterEdit() const { return m_pEdit; }
    CNumericKeypad* Keypad() const { return m_pKeypad; }
    QPushButton* DoneButton() const { return m_pDone; }
    QPushButton* CancelButton() const { return m_pCancel; }

    void accept() override;

private:
    float m_fDiameter = 0.0f;
    QLineEdit* m_pEdit = nullptr;
    CNumericKeypad* m_pKeypad = nullptr;
    QPushButton* m_pDone = nullptr;
    QPushButton* m_pCancel = nullptr;
};
