#pragma once
// CSenSelProp: "SENSOR SELECTION", the sensor of each channel chosen by hand.
// Each channel has its list and a three-state check (checked: chosen by the
// user, unchecked: off with its sensor remembered, half: automatic); the
// "Internal" box puts the device's temperature on channel 4. In unit mode the
// lists hold the unit's sub-channels and the checks enable them. The rules
// live in CSensorSelection; the dialog shows it and hands it every action.
// Done with a sensor that has no calibration record keeps the dialog open.
#include "sensors/SensorSelection.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;

class CSenSelProp : public QDialog {
    Q_OBJECT
public:
    explicit CSenSelProp(CSensorSelection& model, QWidget* pParent = nullptr);

    /// Shows the dialog modally; true on Done (the model holds the choices).
    static bool Run(CSensorSelection& model, QWidget* pParent = nullptr);

    QComboBox* SensorCombo(int ch) const { return m_apCombo[static_cast<std::size_t>(ch)]; }
    QCheckBox* ChannelCheck(int ch) const { return m_apCheck[static_cast<std::size_t>(ch)]; }
    QCheckBox* InternalCheck() const { return m_pInternal; }
    QPushButton* DoneButton() const { return m_pDone; }

    void accept() override;

private:
    /// Shows the model's selections, checks and enabled lists.
    void LoadControls();

    CSensorSelection& m_model;
    std::array<QComboBox*, CHANNEL_COUNT> m_apCombo{};
    std::array<QCheckBox*, CHANNEL_COUNT> m_apCheck{};
    QCheckBox* m_pInternal = nullptr;
    QPushButton* m_pDone = nullptr;
    bool m_bLoading = false;
};
