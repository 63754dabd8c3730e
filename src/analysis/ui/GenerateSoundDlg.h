#pragma once
// CGenerateSoundDlg ("Sound Generation"): the mode, the frequency (a list or
// a typed value stepped by 10 and 100), the generator switch; and
// CGenerateSoundHGDlg: the levels of 440 Hz and its harmonics 2 to 6. The
// rules are Sound::CGenerateSoundModel's and CGenerateSoundHGModel's; these
// only show them.
#include "analysis/SoundGenerator.h"

#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CGenerateSoundHGDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGenerateSoundHGDlg(const Sound::CGenerateSoundHGModel& model, QWidget* pParent = nullptr);
    const Sound::CGenerateSoundHGModel& Model() const { return m_model; }

    QComboBox* ModeCombo() const { return m_pMode; }
    /// Row 0-5's buttons: +10, -10, +1, -1.
    QPushButton* StepButton(int nRow, int nButton) const {
        return m_apStep[static_cast<std::size_t>(nRow * 4 + nButton)];
    }
    QLabel* LevelLabel(int nRow) const { return m_apLevel[static_cast<std::size_t>(nRow)]; }
    QPushButton* PresetButton(int n) const { return m_apPreset[static_cast<std::size_t>(n)]; }
    QPushButton* OnButton() const { return m_pOn; }
    QPushButton* OffButton() const { return m_pOff; }

private:
    void ShowLevels();
    Sound::CGenerateSoundHGModel m_model;
    QComboBox* m_pMode = nullptr;
    std::array<QLabel*, Sound::HARMONIC_COUNT> m_apLevel{};
    std::array<QPushButton*, Sound::HARMONIC_COUNT * 4> m_apStep{};
    std::array<QPushButton*, 3> m_apPreset{};
    QPushButton* m_pOn = nullptr;
    QPushButton* m_pOff = nullptr;
};

class CGenerateSoundDlg : public QDialog {
    Q_OBJECT
public:
    explicit CGenerateSoundDlg(const Sound::CGenerateSoundModel& model, QWidget* pParent = nullptr);
    const Sound::CGenerateSoundModel& Model() const { return m_model; }

    /// Shows the dialog modally; true on "Done" with the model's result.
    static bool Run(Sound::CGenerateSoundModel& model, QWidget* pParent = nullptr);
    /// How the harmonics dialog is shown (tests answer it); true when it closed with "On".
    std::function<void(Sound::CGenerateSoundHGModel&)> m_fnRunHarmonics;

    QComboBox* ModeCombo() const { return m_pMode; }
    QComboBox* FrequencyCombo() const { return m_pFrequency; }
    QLineEdit* UserEdit() const { return m_pUser; }
    /// +10, -10, +100, -100.
    QPushButton* UserButton(int n) const { return m_apUser[static_cast<std::size_t>(n)]; }
    QPushButton* GeneratorButton() const { return m_pGenerator; }
    QPushButton* DoneButton() const { return m_pDone; }
    QPushButton* CancelButton() const { return m_pCancel; }
    /// Runs the harmonics dialog if the start asked for it (after show()).
    void RunStartHarmonics();

private:
    void ShowState();
    void OnModeChosen(int nMode);
    void RunHarmonics();
    Sound::CGenerateSoundModel m_model;
    bool m_bStartHarmonics = false;
    bool m_bUpdating = false;
    QComboBox* m_pMode = nullptr;
    QComboBox* m_pFrequency = nullptr;
    QLineEdit* m_pUser = nullptr;
    std::array<QPushButton*, 4> m_apUser{};
    QPushButton* m_pGenerator = nullptr;
    QPushButton* m_pDone = nullptr;
    QPushButton* m_pCancel = nullptr;
};
