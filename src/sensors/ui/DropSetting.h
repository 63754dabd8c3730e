#pragma once
// CDropSetting: "Drop Counter Settings", the maximum volume of the drop
// counter's graph and its volume per drop, typed or entered on the on-screen
// keypad. "Yes" goes on to the calibration, "No" (or Esc) takes the values as
// they stand; either needs a volume per drop above 0 (otherwise the dialog
// stays open).
#include <QDialog>

class CNumericKeypad;
class QComboBox;
class QLineEdit;
class QPushButton;

class CDropSetting : public QDialog {
    Q_OBJECT
public:
    CDropSetting(int nSetting, float fVolumePerDrop, QWidget* pParent = nullptr);

    /// The values taken by "Yes" or "No" (the given ones until then).
    int Setting() const { return m_nSetting; }
    float VolumePerDrop() const { return m_fVolumePerDrop; }
    int MaxVolume() const;

    /// Shows the dialog modally; nSetting and fVolumePerDrop get the values
    /// it took. True when the user chose to calibrate ("Yes").
    static bool Run(QWidget* pParent, int& nSetting, float& fVolumePerDrop);

    QComboBox* MaxVolumeList() const { return m_pList; }
    QLineEdit* VolumeEdit() const { return m_pEdit; }
    CNumericKeypad* Keypad() const { return m_pKeypad; }
    QPushButton* YesButton() const { return m_pYes; }
    QPushButton* NoButton() const { return m_pNo; }

    void accept() override;
    void reject() override;

private:
    /// Reads the controls; false (the box kept for correcting) when the volume
    /// per drop is not a number above 0.
    bool TakeValues();

    int m_nSetting = 0;
    float m_fVolumePerDrop = 0.0f;
    QComboBox* m_pList = nullptr;
    QLineEdit* m_pEdit = nullptr;
    CNumericKeypad* m_pKeypad = nullptr;
    QPushButton* m_pYes = nullptr;
    QPushButton* m_pNo = nullptr;
};
