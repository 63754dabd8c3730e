#pragma once
// CChnSelProp: "Sampling and Time Selection", the choice of sampling rate,
// capture time and whether the capture stops by itself. The rules live in
// CRateTimeSelection; the dialog shows its lists and texts and hands it every
// choice. OK reads the selection; a capture longer than the store holds is
// refused with the store's message and the dialog stays open.
#include "sensors/RateTimeSelection.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CChnSelProp : public QDialog {
    Q_OBJECT
public:
    CChnSelProp(CRateTimeSelection& model, QWidget* pParent = nullptr);

    /// Shows the page preset with the current settings; on OK fills them with
    /// the choice and returns true, on Cancel leaves them and returns false.
    static bool Run(CRateTimeSettings& settings, const CRateTimeContext& context, QWidget* pParent = nullptr);

    QComboBox* RateCombo() const { return m_pRate; }
    QComboBox* TimeCombo() const { return m_pTime; }
    QCheckBox* VerySlowCheck() const { return m_pVerySlow; }
    QRadioButton* ManualStopRadio() const { return m_pManualStop; }
    QRadioButton* StopAfterRadio() const { return m_pStopAfter; }
    QLabel* TimeLabel() const { return m_pLabel; }
    QPushButton* OkButton() const { return m_pOk; }

    void accept() override;

private:
    /// Loads the model's lists and texts into the controls.
    void LoadControls();

    CRateTimeSelection& m_model;
    QComboBox* m_pRate = nullptr;
    QComboBox* m_pTime = nullptr;
    QCheckBox* m_pVerySlow = nullptr;
    QRadioButton* m_pManualStop = nullptr;
    QRadioButton* m_pStopAfter = nullptr;
    QLabel* m_pLabel = nullptr;
    QPushButton* m_pOk = nullptr;
};
