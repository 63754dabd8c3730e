#pragma once
// DlgWeatherSetup: "WEATHER SENSOR SETUP", how the weather unit's sensors are
// wired before its channels are assigned. "DONE" is the only way out (Esc
// does not close it).
#include <QDialog>

class QPushButton;

class DlgWeatherSetup : public QDialog {
    Q_OBJECT
public:
    explicit DlgWeatherSetup(QWidget* pParent = nullptr);

    /// Shows the dialog modally; true once "DONE" closed it.
    static bool Run(QWidget* pParent);

    QPushButton* DoneButton() const { return m_pDone; }

    void reject() override;

private:
    QPushButton* m_pDone = nullptr;
};
