#pragma once
// CMicSelSensor ("Select Sensor"): the sound card records as the sound sensor
// (0) or the stethoscope (1). Only OK takes the choice; Escape keeps the one
// it was opened with.
#include <QDialog>

class QRadioButton;
class QPushButton;

class CMicSelSensor : public QDialog {
    Q_OBJECT
public:
    explicit CMicSelSensor(int nChoice, QWidget* pParent = nullptr);
    int Choice() const { return m_nChoice; }
    /// Shows it modally; nChoice takes the new choice on OK.
    static void Choose(int& nChoice, QWidget* pParent = nullptr);

    QRadioButton* SoundSensorButton() const { return m_pSound; }
    QRadioButton* StethoscopeButton() const { return m_pStethoscope; }
    QPushButton* OkButton() const { return m_pOk; }

private:
    int m_nChoice = 0;
    QRadioButton* m_pSound = nullptr;
    QRadioButton* m_pStethoscope = nullptr;
    QPushButton* m_pOk = nullptr;
};
