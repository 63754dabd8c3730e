/*
 * Builds a modal dialog for the drop counter: a list of maximum-volume settings, an edit box for
 * the volume per drop, an on-screen keypad for that box, and Yes/No buttons. Both Yes (accept) and
 * No or Esc (reject) go through TakeValues. If ParseKeypadSize gives no value, TakeValues beeps
 * and the dialog stays open; otherwise it stores the clamped list index and the parsed volume. Run
 * copies those stored values back to the caller whichever way the dialog closed, and returns
 * whether Yes was chosen.
 */
#include "sensors/ui/DropSetting.h"

#include "platform/Notifier.h"
#include "resources/StringTable.h"
#include "sensors/DropCalibration.h"
#include "sensors/KeypadEdit.h"
#include "sensors/ui/NumericKeypad.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The list holds this many entries, read from consecutive string ids: DROP_SETTING_STRING through
// DROP_SETTING_STRING + 6.
constexpr int DROP_SETTING_COUNT = 7;
constexpr int DROP_SETTING_STRING = 20300;
} // namespace

CDropSetting::CDropSetting(int nSetting, float fVolumePerDrop, QWidget* pParent)
    : QDialog(pParent), m_nSetting(ClampDropSetting(nSetting)), m_fVolumePerDrop(fVolumePerDrop) {
    setObjectName(QStringLiteral("CDropSetting"));
    setWindowTitle(QStringLiteral("Drop Counter Settings"));
    setModal(true);

    auto* pLayout = new QVBoxLayout(this);
    auto* pGrid = new QGridLayout;
    m_pList = new QComboBox(this);
    for (int n = 0; n < DROP_SETTING_COUNT; ++n)
        m_pList->addItem(LoadString(DROP_SETTING_STRING + n));
    m_pList->setCurrentIndex(m_nSetting);
    // The volume is shown with three decimals, e.g. 0.05 appears as "0.050".
    m_pEdit = new QLineEdit(QString::asprintf("%.3f", static_cast<double>(fVolumePerDrop)), this);
    pGrid->addWidget(new QLabel(QStringLiteral("Max. Volume (ml)"), this), 0, 0);
    pGrid->addWidget(m_pList, 0, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Vol. (ml)/drop"), this), 1, 0);
    pGrid->addWidget(m_pEdit, 1, 1);
    pLayout->addLayout(pGrid);

    // The keypad is given m_pEdit, so its presses edit the volume box.
    m_pKeypad = new CNumericKeypad(m_pEdit, this);
    pLayout->addWidget(m_pKeypad);

    pLayout->addWidget(new QLabel(
        QStringLiteral(
            "Do you want to calibrate?\n- Yes: Perform calibration\n- No: Accept/Change default values"),
        this));
    auto* pButtons = new QHBoxLayout;
    m_pYes = new QPushButton(QStringLiteral("Yes"), this);
    m_pNo = new QPushButton(QStringLiteral("No"), this);
    m_pYes->setDefault(true);
    pButtons->addWidget(m_pYes);
    pButtons->addWidget(m_pNo);
    pLayout->addLayout(pButtons);
    // Both buttons reach the overridden accept and reject, so both check the volume before
    // closing.
    connect(m_pYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pNo, &QPushButton::clicked, this, &QDialog::reject);

    // The caret at the end of the volume per drop, ready for the keypad.
    m_pEdit->setFocus();
    m_pEdit->setCursorPosition(static_cast<int>(m_pEdit->text().size()));
}

int CDropSetting::MaxVolume() const {
    return DropMaxVolume(m_nSetting);
}

// On failure nothing is stored, and Setting() and VolumePerDrop() still return the earlier values.
bool CDropSetting::TakeValues() {
    const std::optional<float> fVolume = ParseKeypadSize(m_pEdit->text());
    if (!fVolume) {
        Notifier().Beep();
        m_pEdit->setFocus();
        return false;
    }
    m_nSetting = ClampDropSetting(m_pList->currentIndex());
    m_fVolumePerDrop = *fVolume;
    return true;
}

void CDropSetting::accept() {
    if (TakeValues()) QDialog::accept();
}

// No and Esc also keep the typed values: with an unreadable volume the dialog stays open rather
// than being cancelled.
void CDropSetting::reject() {
    if (TakeValues()) QDialog::reject();
}

// The values are copied back even when No closed the dialog; the result tells only whether to
// calibrate.
bool CDropSetting::Run(QWidget* pParent, int& nSetting, float& fVolumePerDrop) {
    CDropSetting dlg(nSetting, fVolumePerDrop, pParent);
    const bool bCalibrate = dlg.exec() == QDialog::Accepted;
    nSetting = dlg.Setting();
    fVolumePerDrop = dlg.VolumePerDrop();
    return bCalibrate;
}
