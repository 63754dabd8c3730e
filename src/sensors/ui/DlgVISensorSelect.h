#pragma once
// CDlgVISensorSelect: which channels of the voltage/current sensor pair are
// measured: both (choice 0), the voltage on channel 1 only (1) or the
// current on channel 2 only (2). It opens on the choice it is given.
#include <QDialog>

#include <array>

class QPushButton;
class QRadioButton;

class CDlgVISensorSelect : public QDialog {
    Q_OBJECT
public:
    explicit CDlgVISensorSelect(int nChoice, QWidget* pParent = nullptr);

    int Choice() const { return m_nChoice; }

    /// Shows the dialog modally; on "OK" nChoice gets the choice and true is returned.
    static bool Run(QWidget* pParent, int& nChoice);

    QRadioButton* Radio(int nChoice) const { return m_apRadio[nChoice]; }
    QPushButton* OkButton() const { return m_pOk; }
    QPushButton* CancelButton() const { return m_pCancel; }

private:
    int m_nChoice = 0;
    std::array<QRadioButton*, 3> m_apRadio{};
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
};
