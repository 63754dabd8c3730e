#pragma once
// CDlgToolsMenu ("Tools Mode"): picks one of the eight tools from a drop-down
// list. The list always opens, and comes back to, its first entry.
#include <QDialog>

class QComboBox;
class QPushButton;

class CDlgToolsMenu : public QDialog {
    Q_OBJECT
public:
    static constexpr int TOOL_COUNT = 8;

    explicit CDlgToolsMenu(QWidget* pParent = nullptr);

    /// The tool chosen by Run (meaningful after the dialog was accepted).
    int GetSelectedTool() const { return m_nTool; }

    /// Shows the dialog modally; the chosen tool's index, or -1 for Cancel.
    static int Run(QWidget* pParent);

    QComboBox* List() const { return m_pList; }
    QPushButton* RunButton() const { return m_pRun; }
    QPushButton* CancelButton() const { return m_pCancel; }

protected:
    void showEvent(QShowEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

private:
    void OnRun();

    QComboBox* m_pList = nullptr;
    QPushButton* m_pRun = nullptr;
    QPushButton* m_pCancel = nullptr;
    int m_nTool = 0;
};
