#pragma once
// CDropCalib: "Drop Counter Calibration", the volume per drop measured by
// counting the drops of a known volume in a short capture of the view's.
// START begins the capture (the button then reads STOP), its own 200 ms timer
// shows the drops counted, STOP ends it, UPDATE divides the typed total
// volume by the drops, and "Done" takes the result. Closing while the capture
// counts stops it first; the capture is always cleared at the end.
#include "sensors/DropCalibration.h"

#include <QDialog>

class CNumericKeypad;
class QLineEdit;
class QPushButton;
class QTimer;

class CDropCalib : public QDialog {
    Q_OBJECT
public:
    /// The poll of the drops counted (TIMER_DROP_CALIBRATION 66), in ms.
    static constexpr int POLL_MS = 200;

    CDropCalib(IDropCalibrationCapture& capture, QWidget* pParent = nullptr);

    /// The calibrated volume per drop (ml), valid after UPDATE.
    float VolumePerDrop() const { return m_cal.VolumePerDrop(); }
    const CDropCalibration& Calibration() const { return m_cal; }

    /// Shows the dialog modally; on "Done" fVolumePerDrop gets the calibrated
    /// volume and true is returned.
    static bool Run(QWidget* pParent, IDropCalibrationCapture& capture, float& fVolumePerDrop);

    QPushButton* StartButton() const { return m_pStart; }
    QPushButton* UpdateButton() const { return m_pUpdate; }
    QPushButton* DoneButton() const { return m_pDone; }
    QPushButton* CancelButton() const { return m_pCancel; }
    QLineEdit* TotalEdit() const { return m_pTotal; }
    QLineEdit* DropsEdit() const { return m_pDrops; }
    QLineEdit* PerDropEdit() const { return m_pPerDrop; }
    CNumericKeypad* Keypad() const { return m_pKeypad; }
    QTimer* PollTimer() const { return m_pTimer; }

    void accept() override;
    void reject() override;

    /// The timer's step: the drops counted, the start's outcome.
    void Poll();

private:
    void OnStartStop();
    void OnUpdate();
    /// The buttons and boxes as the calibration's state wants them.
    void ShowState();
    void Finish();

    IDropCalibrationCapture& m_capture;
    CDropCalibration m_cal;
    bool m_bUpdated = false;
    QPushButton* m_pStart = nullptr;
    QPushButton* m_pUpdate = nullptr;
    QPushButton* m_pDone = nullptr;
    QPushButton* m_pCancel = nullptr;
    QLineEdit* m_pTotal = nullptr;
    QLineEdit* m_pDrops = nullptr;
    QLineEdit* m_pPerDrop = nullptr;
    CNumericKeypad* m_pKeypad = nullptr;
    QTimer* m_pTimer = nullptr;
};
