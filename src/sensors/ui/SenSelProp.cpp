/*
 * Builds a dialog over a CSensorSelection held by reference. It has one group per channel, each
 * with a combo of the model's entries and a check box, plus an Internal temperature check and
 * Done/Cancel. Each user action goes to the model (SelectEntry, ClickCheck, SetInternalTemp), and
 * then LoadControls redraws every control from the model, so the model is the only state. Because
 * the model is changed in place, Cancel does not undo choices already made. Done asks the model's
 * Accept and stays open when it fails.
 */
#include "sensors/ui/SenSelProp.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
// Every value other than the two named ones is shown half checked.
Qt::CheckState ToCheckState(int nCheck) {
    switch (nCheck) {
    case SEL_CHECK_OFF:
        return Qt::Unchecked;
    case SEL_CHECK_USER:
        return Qt::Checked;
    default:
        return Qt::PartiallyChecked;
    }
}
} // namespace

CSenSelProp::CSenSelProp(CSensorSelection& model, QWidget* pParent) : QDialog(pParent), m_model(model) {
    setObjectName(QStringLiteral("CSenSelProp"));
    setWindowTitle(QStringLiteral("SENSOR SELECTION"));
    setModal(true);
    // Pure blue text on white, in an 18-point Courier.
    setStyleSheet(QStringLiteral("QComboBox, QCheckBox, QGroupBox, QPushButton { color: rgb(0, 0, 255); "
                                 "background-color: white; font-family: \"Courier\"; font-size: 18pt; }"));

    auto* pLayout = new QVBoxLayout(this);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        auto* pBox = new QGroupBox(QStringLiteral("Channel %1").arg(ch + 1), this);
        auto* pRow = new QHBoxLayout(pBox);
        auto* pCombo = new QComboBox(pBox);
        auto* pCheck = new QCheckBox(pBox);
        // The check is three-state only outside unit mode; in unit mode it has just two states.
        pCheck->setTristate(!m_model.m_bUnitMode);
        pRow->addWidget(pCombo, 1);
        pRow->addWidget(pCheck);
        pLayout->addWidget(pBox);
        m_apCombo[static_cast<std::size_t>(ch)] = pCombo;
        m_apCheck[static_cast<std::size_t>(ch)] = pCheck;

        pCombo->addItems(m_model.EntryNames(ch));
        // A group's heading line cannot be chosen.
        if (auto* pItems = qobject_cast<QStandardItemModel*>(pCombo->model()))
            for (int i = 0; i < pCombo->count(); ++i)
                if (!m_model.IsSelectable(ch, i)) pItems->item(i)->setEnabled(false);

        // currentIndexChanged also fires when LoadControls sets the index. m_bLoading turns that
        // into a no-op, so the model is not handed its own value back and LoadControls does not
        // re-enter itself.
        connect(pCombo, &QComboBox::currentIndexChanged, this, [this, ch](int nIndex) {
            if (m_bLoading) return;
            m_model.SelectEntry(ch, nIndex);
            LoadControls();
        });
        // clicked fires only on user clicks, not on setCheckState, so this handler needs no
        // m_bLoading guard.
        connect(pCheck, &QCheckBox::clicked, this, [this, ch] {
            m_model.ClickCheck(ch);
            LoadControls();
        });
    }
    auto* pInternalBox = new QGroupBox(QStringLiteral("Internal"), this);
    auto* pInternalRow = new QHBoxLayout(pInternalBox);
    m_pInternal = new QCheckBox(QStringLiteral("Temperature"), pInternalBox);
    pInternalRow->addWidget(m_pInternal);
    pLayout->addWidget(pInternalBox);
    // Here too, only a user click reaches the model; setChecked in LoadControls does not.
    connect(m_pInternal, &QCheckBox::clicked, this, [this](bool bChecked) {
        m_model.SetInternalTemp(bChecked);
        LoadControls();
    });

    auto* pButtons = new QHBoxLayout;
    m_pDone = new QPushButton(QStringLiteral("Done"), this);
    m_pDone->setDefault(true);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    pButtons->addWidget(m_pDone);
    pButtons->addWidget(pCancel);
    pLayout->addLayout(pButtons);
    connect(m_pDone, &QPushButton::clicked, this, &QDialog::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The first fill runs only after every combo and check exists, because LoadControls reaches
    // all of them.
    LoadControls();
}

void CSenSelProp::LoadControls() {
    // The flag is set before any setCurrentIndex and cleared only after the last control is
    // updated.
    m_bLoading = true;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const CSelChannel& c = m_model.m_aChannel[static_cast<std::size_t>(ch)];
        QComboBox* pCombo = SensorCombo(ch);
        QCheckBox* pCheck = ChannelCheck(ch);
        const bool bEnabled = m_model.ChannelListEnabled(ch);
        pCombo->setCurrentIndex(c.nEntry);
        pCombo->setEnabled(bEnabled);
        // Outside unit mode the check stays enabled even when the list is disabled; in unit mode
        // it follows the list.
        pCheck->setEnabled(bEnabled || !m_model.m_bUnitMode);
        // In unit mode any state other than off shows as checked. For example, an automatic check
        // appears checked there, but half checked outside unit mode.
        pCheck->setCheckState(m_model.m_bUnitMode && c.nCheck != SEL_CHECK_OFF ? Qt::Checked
                                                                               : ToCheckState(c.nCheck));
    }
    m_pInternal->setChecked(m_model.m_bInternalTemp);
    m_pInternal->setEnabled(!m_model.m_bInternalTempDisabled);
    m_bLoading = false;
}

void CSenSelProp::accept() {
    // A sensor without a calibration record has been reported: the user chooses again.
    if (!m_model.Accept()) return;
    QDialog::accept();
}

// The result tells only whether Done was chosen; the model keeps any changes made before Cancel.
bool CSenSelProp::Run(CSensorSelection& model, QWidget* pParent) {
    CSenSelProp dlg(model, pParent);
    return dlg.exec() == QDialog::Accepted;
}
