#pragma once
// CDataAnalSel: "Data Analysis Mode", the choice of an analysis from the list
// of seven. The index goes in (preset) and out ("Done" stores the combo's
// selection, -1 when none); "Cancel" changes nothing.
#include <QDialog>

class QComboBox;
class QGroupBox;

class CDataAnalSel : public QDialog {
    Q_OBJECT
public:
    explicit CDataAnalSel(int nIndex, QWidget* pParent = nullptr);

    /// The selected index: the preset until "Done" stores the combo's selection.
    int Index() const { return m_nIndex; }

    /// Shows the dialog modally preset with nIndex; returns true on "Done"
    /// with the selection in nIndex, false (nIndex untouched) otherwise.
    static bool Choose(int& nIndex, QWidget* pParent = nullptr);

    QComboBox* FunctionCombo() const { return m_pCombo; }
    QGroupBox* SelectionGroup() const { return m_pGroup; }

private:
    void OnOK();

    QGroupBox* m_pGroup = nullptr;
    QComboBox* m_pCombo = nullptr;
    int m_nIndex = 0;
};
