/*
 * Dialog side of the sampling-rate and time choice. Every user choice is handed to the
 * CRateTimeSelection model, and then LoadControls copies the model's lists, positions and label
 * text back into the controls. The model must be opened before the dialog is built, because the
 * constructor loads the controls from it. Run builds a local model from the given settings and
 * copies its result back only when OK is accepted.
 */
#include "sensors/ui/ChnSelProp.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

// The model is held by reference and must outlive the dialog, as it does in Run.
CChnSelProp::CChnSelProp(CRateTimeSelection& model, QWidget* pParent) : QDialog(pParent), m_model(model) {
    setObjectName(QStringLiteral("CChnSelProp"));
    setWindowTitle(QStringLiteral("Sampling and Time Selection"));
    setModal(true);

    m_pRate = new QComboBox(this);
    m_pRate->setObjectName(QStringLiteral("RateList"));
    m_pTime = new QComboBox(this);
    m_pTime->setObjectName(QStringLiteral("TimeList"));
    m_pVerySlow = new QCheckBox(QStringLiteral("Use Very Slow Sampling"), this);
    m_pManualStop = new QRadioButton(QStringLiteral("Manually stop"), this);
    m_pStopAfter = new QRadioButton(QStringLiteral("Stop after"), this);
    // The group ids are the stop-mode values: 0 is "Manually stop" and 1 is "Stop after", matching
    // how LoadControls picks the radio from m_nStopMode.
    auto* pStopGroup = new QButtonGroup(this);
    pStopGroup->addButton(m_pManualStop, 0);
    pStopGroup->addButton(m_pStopAfter, 1);
    m_pLabel = new QLabel(this);
    m_pOk = new QPushButton(QStringLiteral("OK"), this);
    m_pOk->setDefault(true);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto* pGrid = new QGridLayout(this);
    pGrid->addWidget(new QLabel(QStringLiteral("Sampling Rate"), this), 0, 0);
    pGrid->addWidget(m_pRate, 0, 1);
    pGrid->addWidget(m_pVerySlow, 1, 1);
    pGrid->addWidget(new QLabel(QStringLiteral("Time"), this), 2, 0);
    pGrid->addWidget(m_pTime, 2, 1);
    pGrid->addWidget(m_pManualStop, 3, 0);
    pGrid->addWidget(m_pStopAfter, 4, 0);
    pGrid->addWidget(m_pLabel, 4, 1);
    auto* pButtons = new QHBoxLayout;
    pButtons->addStretch();
    pButtons->addWidget(m_pOk);
    pButtons->addWidget(pCancel);
    pGrid->addLayout(pButtons, 5, 0, 1, 2);

    // Filled before any connection is made, so the first load runs no rules.
    LoadControls();

    // Only the user's choices run the rules; reloading the controls does not.
    connect(m_pRate, &QComboBox::activated, this, [this](int nPosition) {
        m_model.OnRateSelChange(nPosition);
        LoadControls();
    });
    connect(m_pTime, &QComboBox::activated, this, [this](int nPosition) {
        m_model.OnTimeSelChange(nPosition);
        LoadControls();
    });
    connect(m_pVerySlow, &QCheckBox::clicked, this, [this](bool bOn) {
        m_model.OnVerySlowChanged(bOn);
        LoadControls();
    });
    // The stop mode is stored directly, without running a rule or reloading the controls.
    connect(pStopGroup, &QButtonGroup::idClicked, this, [this](int nId) { m_model.m_nStopMode = nId; });
    connect(m_pOk, &QPushButton::clicked, this, &CChnSelProp::accept);
    connect(pCancel, &QPushButton::clicked, this, &CChnSelProp::reject);
}

void CChnSelProp::LoadControls() {
    // Blocking both combos keeps clear, addItems and setCurrentIndex from emitting index-change
    // signals while the controls are refreshed.
    const QSignalBlocker rateBlock(m_pRate);
    const QSignalBlocker timeBlock(m_pTime);
    const QStringList astrRates = m_model.RateList();
    QStringList astrShown;
    for (int i = 0; i < m_pRate->count(); ++i)
        astrShown << m_pRate->itemText(i);
    // The rate combo is rebuilt only when the model's list differs from the shown one, item by
    // item. An unchanged list keeps its items and only moves the selection.
    if (astrShown != astrRates) {
        m_pRate->clear();
        m_pRate->addItems(astrRates);
    }
    // RatePosition is an index into the list just made current.
    m_pRate->setCurrentIndex(m_model.RatePosition());
    // The time list comes from a static function, so it is filled once, on the first load, and
    // afterwards only its selection follows the model.
    if (m_pTime->count() == 0) m_pTime->addItems(CRateTimeSelection::TimeList());
    m_pTime->setCurrentIndex(m_model.m_nTimeIndex);
    m_pVerySlow->setChecked(m_model.m_bVerySlow);
    (m_model.m_nStopMode ? m_pStopAfter : m_pManualStop)->setChecked(true);
    m_pLabel->setText(m_model.m_strLabelText);
}

void CChnSelProp::accept() {
    // A refused choice keeps the page open for another one.
    if (!m_model.ReadSelection()) return;
    QDialog::accept();
}

// The model is a local copy opened from the settings. Settings are overwritten from Result only
// after accept, where ReadSelection has already succeeded, so on Cancel they stay untouched.
bool CChnSelProp::Run(CRateTimeSettings& settings, const CRateTimeContext& context, QWidget* pParent) {
    CRateTimeSelection model;
    model.Open(settings, context);
    CChnSelProp dlg(model, pParent);
    if (dlg.exec() != QDialog::Accepted) return false;
    settings = model.Result();
    return true;
}
