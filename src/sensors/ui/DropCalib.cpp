/*
 * Drop counter calibration dialog driving a calibration object built on the given capture. Buttons
 * forward to that object, and a timer polls it while a start, count or stop is under way.
 * ShowState sets every control from the object's state after each step. Both leaving paths go
 * through Finish, which stops the timer, finishes the calibration and ends the capture. "Done" is
 * accepted only after a successful update.
 */
#include "sensors/ui/DropCalib.h"

#include "platform/Notifier.h"
#include "sensors/ui/NumericKeypad.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// The capture is used twice: to build m_cal, and kept in m_capture so Finish can end the
// calibration on it.
CDropCalib::CDropCalib(IDropCalibrationCapture& capture, QWidget* pParent)
    : QDialog(pParent), m_capture(capture), m_cal(capture) {
    setObjectName(QStringLiteral("CDropCalib"));
    setWindowTitle(QStringLiteral("Drop Counter Calibration"));
    setModal(true);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(new QLabel(QStringLiteral("1. Click the <START> button\n2. Open the burette stopcock\n"
                                                 "3. Close the burette stopcock\n4. Click the <STOP> button\n"
                                                 "5. Enter the total volume\n6. Click the <UPDATE> button"),
                                  this));
    auto* pGrid = new QGridLayout;
    m_pTotal = new QLineEdit(this);
    // The drop count starts at 0 and is rewritten from the calibration by each ShowState.
    m_pDrops = new QLineEdit(QStringLiteral("0"), this);
    m_pPerDrop = new QLineEdit(this);
    // Drop count and volume per drop are outputs, written only from the calibration's results.
    m_pDrops->setReadOnly(true);
    m_pPerDrop->setReadOnly(true);
    pGrid->addWidget(new QLabel(QStringLiteral("Total Vol.(ml)"), this), 0, 0);
    pGrid->addWidget(m_pTotal, 0, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("No. of drops:"), this), 1, 0);
    pGrid->addWidget(m_pDrops, 1, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Vol.(ml) per drop:"), this), 2, 0);
    pGrid->addWidget(m_pPerDrop, 2, 1);
    pLayout->addLayout(pGrid);

    // The keypad types into the total volume box, the only box the user fills in.
    m_pKeypad = new CNumericKeypad(m_pTotal, this);
    pLayout->addWidget(m_pKeypad);

    auto* pButtons = new QHBoxLayout;
    m_pStart = new QPushButton(QStringLiteral("START"), this);
    m_pUpdate = new QPushButton(QStringLiteral("UPDATE"), this);
    m_pDone = new QPushButton(QStringLiteral("Done"), this);
    m_pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton* pButton : {m_pStart, m_pUpdate, m_pDone, m_pCancel}) {
        // With no default or auto-default button, Enter in the total box presses none of START,
        // UPDATE, Done or Cancel.
        pButton->setAutoDefault(false);
        pButtons->addWidget(pButton);
    }
    pLayout->addLayout(pButtons);
    connect(m_pStart, &QPushButton::clicked, this, &CDropCalib::OnStartStop);
    connect(m_pUpdate, &QPushButton::clicked, this, &CDropCalib::OnUpdate);
    connect(m_pDone, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The timer is created stopped; ShowState starts it only while a run is under way.
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(POLL_MS);
    connect(m_pTimer, &QTimer::timeout, this, &CDropCalib::Poll);
    // Sets the buttons for the calibration's starting state before the dialog shows.
    ShowState();
}

void CDropCalib::ShowState() {
    const EDropCalState eState = m_cal.State();
    // Starting and Stopping count as running along with Counting, so Cancel stays disabled and the
    // timer keeps polling while the interface answers.
    const bool bRunning = eState == EDropCalState::Starting || eState == EDropCalState::Counting ||
                          eState == EDropCalState::Stopping;
    m_pStart->setText(bRunning ? QStringLiteral("STOP") : QStringLiteral("START"));
    // While the interface answers the start or the stop, the button waits for it.
    m_pStart->setEnabled(eState != EDropCalState::Starting && eState != EDropCalState::Stopping);
    m_pCancel->setEnabled(!bRunning);
    // An update needs a finished count. It can be repeated after a first update with a new total.
    m_pUpdate->setEnabled(eState == EDropCalState::Stopped || eState == EDropCalState::Updated);
    m_pTotal->setEnabled(eState == EDropCalState::Stopped);
    // Done needs a successful update and no run in progress; m_bUpdated stays true after later
    // runs.
    m_pDone->setEnabled(m_bUpdated && !bRunning);
    m_pDrops->setText(QString::number(m_cal.Drops()));
    if (bRunning) {
        // QTimer::start restarts the interval, so it is called only when the timer is idle, and
        // each poll does not push the next one back.
        if (!m_pTimer->isActive()) m_pTimer->start();
    } else {
        m_pTimer->stop();
    }
}

void CDropCalib::Poll() {
    const EDropCalState eBefore = m_cal.State();
    m_cal.OnTimer();
    // A run that reaches Stopped on a poll gets an empty, focused total box, just as a stop
    // reached directly in OnStartStop does.
    if (eBefore != EDropCalState::Stopped && m_cal.State() == EDropCalState::Stopped) {
        m_pTotal->clear();
        m_pTotal->setFocus();
    }
    ShowState();
}

void CDropCalib::OnStartStop() {
    // An error message is shown, and the controls still follow whatever state the calibration is
    // now in.
    const QString strMessage = m_cal.OnStartStop();
    if (!strMessage.isEmpty()) Notifier().ShowMessage(strMessage, ENotifyIcon::Error);
    if (m_cal.State() == EDropCalState::Stopped) {
        m_pTotal->clear();
        m_pTotal->setFocus();
    }
    ShowState();
}

void CDropCalib::OnUpdate() {
    const QString strMessage = m_cal.OnUpdate(m_pTotal->text());
    // A refused total leaves the volume per drop, m_bUpdated and the controls as they were.
    if (!strMessage.isEmpty()) {
        Notifier().ShowMessage(strMessage, ENotifyIcon::Error);
        return;
    }
    m_bUpdated = true;
    // Shown with up to six significant digits, so 0.05 displays as "0.05".
    m_pPerDrop->setText(QString::number(static_cast<double>(m_cal.VolumePerDrop()), 'g', 6));
    ShowState();
}

void CDropCalib::Finish() {
    // Stopped first, so no Poll reaches the calibration after it has finished.
    m_pTimer->stop();
    m_cal.Finish();
    m_capture.EndCalibration();
}

void CDropCalib::accept() {
    // Without a successful update, "Done" does nothing and the dialog stays open.
    if (!m_bUpdated) return;
    Finish();
    QDialog::accept();
}

// Esc reaches here as well as Cancel, so the calibration is finished and the capture ended on
// every way out.
void CDropCalib::reject() {
    Finish();
    QDialog::reject();
}

// fVolumePerDrop is written only when the dialog was accepted.
bool CDropCalib::Run(QWidget* pParent, IDropCalibrationCapture& capture, float& fVolumePerDrop) {
    CDropCalib dlg(capture, pParent);
    if (dlg.exec() != QDialog::Accepted) return false;
    fVolumePerDrop = dlg.VolumePerDrop();
    return true;
}
