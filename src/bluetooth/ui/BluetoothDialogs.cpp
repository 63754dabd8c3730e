/*
 * Qt widgets for the five Bluetooth dialogs, each built in its constructor around a model held by
 * reference. Buttons and selection changes are forwarded to the model, and Refresh redraws the
 * widgets from the model's public fields. The paired-device, LE select and log-load dialogs
 * install m_fnChanged (the paired-device dialog also installs m_fnClose) so the model can redraw
 * or close them. Their destructors clear those callbacks so the model never calls into a destroyed
 * dialog. The rate-and-time and log-setup dialogs instead copy widget selections into the model
 * only when OK or Set is pressed.
 */
#include "bluetooth/ui/BluetoothDialogs.h"

#include "acquisition/RateTables.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// --- Paired device select ----------------------------------------------------------------

DlgBt2Select::DlgBt2Select(CBt2SelectModel& model, QWidget* pParent) : QDialog(pParent), m_model(model) {
    setWindowTitle(QStringLiteral("Paired Device Select"));
    auto* pLayout = new QVBoxLayout(this);
    m_pList = new QListWidget(this);
    m_pStatus = new QLineEdit(this);
    m_pStatus->setReadOnly(true);
    m_pConnect = new QPushButton(QStringLiteral("Connect"), this);
    m_pBt40 = new QPushButton(QStringLiteral("Bluetooth 4.0"), this);
    m_pClose = new QPushButton(QStringLiteral("Close"), this);
    auto* pButtons = new QHBoxLayout;
    pButtons->addWidget(m_pConnect);
    pButtons->addWidget(m_pBt40);
    pButtons->addWidget(m_pClose);
    pLayout->addWidget(m_pList);
    pLayout->addLayout(pButtons);
    pLayout->addWidget(m_pStatus);
    // The names are read once here, so the model must be opened before the dialog is built.
    for (const QString& str : m_model.Names())
        m_pList->addItem(str);
    // currentRow is -1 when nothing is selected; OnConnectButton ignores such rows.
    connect(m_pConnect, &QPushButton::clicked, this,
            [this] { m_model.OnConnectButton(m_pList->currentRow()); });
    connect(m_pBt40, &QPushButton::clicked, this, [this] { m_model.OnBluetooth40(); });
    connect(m_pClose, &QPushButton::clicked, this, [this] { m_model.OnCloseButton(); });
    m_model.m_fnChanged = [this] { Refresh(); };
    // OK maps to Accepted and anything else to Rejected.
    m_model.m_fnClose = [this](bool bOk) { done(bOk ? Accepted : Rejected); };
    Refresh();
}

DlgBt2Select::~DlgBt2Select() {
    // However the dialog closes, the model no longer reaches it.
    m_model.m_fnChanged = nullptr;
    m_model.m_fnClose = nullptr;
}

void DlgBt2Select::Refresh() {
    m_pStatus->setText(m_model.m_strStatus);
    m_pConnect->setText(m_model.m_strConnectText);
    // All three buttons share one flag, so Close is unavailable while a connect runs.
    m_pConnect->setEnabled(m_model.m_bButtonsEnabled);
    m_pBt40->setEnabled(m_model.m_bButtonsEnabled);
    m_pClose->setEnabled(m_model.m_bButtonsEnabled);
}

// --- LE unit select -----------------------------------------------------------------------

DlgBt4Select::DlgBt4Select(CBt4SelectModel& model, QWidget* pParent) : QDialog(pParent), m_model(model) {
    setWindowTitle(QStringLiteral("Bluetooth 4.0"));
    auto* pLayout = new QVBoxLayout(this);
    auto* pDeviceBox = new QGroupBox(QStringLiteral("Device Select"), this);
    auto* pDeviceLayout = new QVBoxLayout(pDeviceBox);
    m_pDevices = new QListWidget(pDeviceBox);
    m_pConnect = new QPushButton(QStringLiteral("Connect"), pDeviceBox);
    m_pRefresh = new QPushButton(QStringLiteral("Refresh"), pDeviceBox);
    m_pStatus = new QLabel(pDeviceBox);
    m_pStatus->setTextFormat(Qt::PlainText);
    auto* pRow = new QHBoxLayout;
    pRow->addWidget(m_pConnect);
    pRow->addWidget(m_pRefresh);
    pDeviceLayout->addWidget(m_pDevices);
    pDeviceLayout->addLayout(pRow);
    pDeviceLayout->addWidget(m_pStatus);
    auto* pSensorBox = new QGroupBox(QStringLiteral("Sensor Select"), this);
    auto* pSensorLayout = new QVBoxLayout(pSensorBox);
    m_pMeasures = new QListWidget(pSensorBox);
    pSensorLayout->addWidget(m_pMeasures);
    pSensorLayout->addWidget(
        new QLabel(QStringLiteral("*Click to Select / Unselect Sensor Channel"), pSensorBox));
    auto* pButtons = new QHBoxLayout;
    auto* pBt20 = new QPushButton(QStringLiteral("Bluetooth 2.0"), this);
    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    pButtons->addWidget(pBt20);
    pButtons->addStretch();
    pButtons->addWidget(pOk);
    pButtons->addWidget(pCancel);
    pLayout->addWidget(pDeviceBox);
    pLayout->addWidget(pSensorBox);
    pLayout->addLayout(pButtons);
    connect(m_pConnect, &QPushButton::clicked, this,
            [this] { m_model.OnConnectButton(m_pDevices->currentRow()); });
    connect(m_pRefresh, &QPushButton::clicked, this, [this] { m_model.OnRefresh(); });
    connect(m_pDevices, &QListWidget::currentRowChanged, this, [this](int n) {
        // The button reads Disconnect when the highlighted device's address already has a slot.
        m_pConnect->setText(m_model.SlotOfAddress(m_model.AddressOfLine(n)) >= 0
                                ? QStringLiteral("Disconnect")
                                : QStringLiteral("Connect"));
    });
    connect(m_pMeasures, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* p) { m_model.OnSensorListClick(m_pMeasures->row(p)); });
    // Closes with Accepted, but m_bSwitch marks it as a switch to the serial link rather than OK.
    connect(pBt20, &QPushButton::clicked, this, [this] {
        m_model.m_bSwitch = true;
        done(Accepted);
    });
    connect(pOk, &QPushButton::clicked, this, &DlgBt4Select::accept);
    connect(pCancel, &QPushButton::clicked, this, &DlgBt4Select::reject);
    m_model.m_fnChanged = [this] { Refresh(); };
    Refresh();
}

DlgBt4Select::~DlgBt4Select() {
    m_model.m_fnChanged = nullptr;
}

void DlgBt4Select::accept() {
    // OnOK decides the result: false closes the dialog as rejected.
    if (m_model.OnOK())
        done(Accepted);
    else
        done(Rejected);
}

void DlgBt4Select::Refresh() {
    // Both lists are rebuilt on each refresh. The device row is restored only if it still exists;
    // for example, row 3 is not restored when two lines remain.
    const int nDevice = m_pDevices->currentRow();
    m_pDevices->clear();
    for (const QString& str : m_model.DeviceLines())
        m_pDevices->addItem(str);
    if (nDevice < m_pDevices->count()) m_pDevices->setCurrentRow(nDevice);
    m_pMeasures->clear();
    for (const QString& str : m_model.MeasureLines())
        m_pMeasures->addItem(str);
    m_pStatus->setText(m_model.m_strStatus);
    m_pConnect->setEnabled(m_model.m_bConnectEnabled);
    m_pRefresh->setEnabled(m_model.m_bRefreshEnabled);
}

// --- LE rate and time --------------------------------------------------------------------

DlgBt4RateTime::DlgBt4RateTime(CBt4RateTimeModel& model, QWidget* pParent)
    : QDialog(pParent), m_model(model) {
    setWindowTitle(QStringLiteral("Set Sampling Rate & Time"));
    auto* pLayout = new QGridLayout(this);
    auto* pRateBox = new QGroupBox(QStringLiteral("Sampling Rate"), this);
    auto* pTimeBox = new QGroupBox(QStringLiteral("Sampling Time"), this);
    m_pRates = new QListWidget(pRateBox);
    m_pTimes = new QListWidget(pTimeBox);
    m_pManual = new QRadioButton(QStringLiteral("Manual stop"), pTimeBox);
    m_pAuto = new QRadioButton(QStringLiteral("Auto Stop"), pTimeBox);
    (new QVBoxLayout(pRateBox))->addWidget(m_pRates);
    auto* pTimeLayout = new QVBoxLayout(pTimeBox);
    pTimeLayout->addWidget(m_pTimes);
    pTimeLayout->addWidget(m_pManual);
    pTimeLayout->addWidget(m_pAuto);
    auto* pOk = new QPushButton(QStringLiteral("OK"), this);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    pLayout->addWidget(pRateBox, 0, 0);
    pLayout->addWidget(pTimeBox, 0, 1);
    pLayout->addWidget(pOk, 1, 0);
    pLayout->addWidget(pCancel, 1, 1);
    for (int i = 0; i < BLE_RATE_COUNT; ++i)
        m_pRates->addItem(BleRateEntryText(i));
    // The rate row is set before FillTimes because the time list's length comes from the model's
    // TimeCount.
    m_pRates->setCurrentRow(m_model.m_nRatePosition);
    FillTimes();
    (m_model.m_bAutoStop ? m_pAuto : m_pManual)->setChecked(true);
    connect(m_pRates, &QListWidget::currentRowChanged, this, [this](int n) {
        if (n < 0) return;
        // The current time row is saved before OnRateSelChange so the model works from what was
        // shown. FillTimes then rebuilds the list for the new rate.
        m_model.m_nTimePosition = m_pTimes->currentRow();
        m_model.OnRateSelChange(n);
        FillTimes();
    });
    connect(pOk, &QPushButton::clicked, this, &DlgBt4RateTime::accept);
    connect(pCancel, &QPushButton::clicked, this, &DlgBt4RateTime::reject);
}

void DlgBt4RateTime::FillTimes() {
    // Keeps clear and refill from emitting selection changes while the list is rebuilt.
    const QSignalBlocker block(m_pTimes);
    m_pTimes->clear();
    for (int i = 0; i < m_model.TimeCount(); ++i)
        m_pTimes->addItem(BleTimeEntryText(i));
    m_pTimes->setCurrentRow(m_model.m_nTimePosition);
}

void DlgBt4RateTime::accept() {
    // max turns "no selection" (-1) into position 0.
    m_model.m_nRatePosition = std::max(0, m_pRates->currentRow());
    m_model.m_nTimePosition = std::max(0, m_pTimes->currentRow());
    // Auto stop applies unless Manual is checked, including when neither button is checked.
    m_model.m_bAutoStop = !m_pManual->isChecked();
    QDialog::accept();
}

// --- Remote log setup ------------------------------------------------------------------------

CRemLogSetupDlg::CRemLogSetupDlg(CRemLogSetupModel& model, FnBleWrite fnWrite, QWidget* pParent)
    : QDialog(pParent), m_model(model), m_fnWrite(std::move(fnWrite)) {
    setWindowTitle(QStringLiteral("REMOTE LOG SETUP"));
    auto* pLayout = new QGridLayout(this);
    m_pDevice = new QComboBox(this);
    pLayout->addWidget(m_pDevice, 0, 0, 1, 2);
    for (int k = 0; k < 4; ++k) {
        m_apCheck[static_cast<std::size_t>(k)] = new QCheckBox(QStringLiteral("CH%1").arg(k + 1), this);
        m_apList[static_cast<std::size_t>(k)] = new QComboBox(this);
        pLayout->addWidget(m_apCheck[static_cast<std::size_t>(k)], k + 1, 0);
        pLayout->addWidget(m_apList[static_cast<std::size_t>(k)], k + 1, 1);
        // Each checkbox toggles its channel in the model, then redraws so the enabled and checked
        // states follow.
        connect(m_apCheck[static_cast<std::size_t>(k)], &QCheckBox::clicked, this, [this, k] {
            m_model.Toggle(k);
            Refresh();
        });
    }
    m_pRate = new QComboBox(this);
    m_pTime = new QComboBox(this);
    for (int i = 0; i < REMLOG_RATE_POSITIONS; ++i)
        m_pRate->addItem(RemLogRateText(i));
    for (int i = 0; i < REMLOG_TIME_COUNT; ++i)
        m_pTime->addItem(TimeText(i));
    m_pSet = new QPushButton(this);
    m_pDone = new QPushButton(QStringLiteral("Done"), this);
    pLayout->addWidget(m_pRate, 5, 0);
    pLayout->addWidget(m_pTime, 5, 1);
    pLayout->addWidget(m_pSet, 6, 0);
    pLayout->addWidget(m_pDone, 6, 1);
    for (const QString& str : m_model.m_astrUnitNames)
        m_pDevice->addItem(str);
    // Connected after the combo is filled, so filling it does not call SelectUnit.
    connect(m_pDevice, &QComboBox::currentIndexChanged, this, [this](int n) {
        m_model.SelectUnit(n);
        Refresh();
    });
    connect(m_pSet, &QPushButton::clicked, this, [this] {
        // Selections reach the model only on Set, and an unselected channel 1 list is clamped to
        // 0. OnSet's result is not used; Refresh shows m_bSent and m_strSetText instead.
        m_model.m_nRatePosition = m_pRate->currentIndex();
        m_model.m_nTimePosition = m_pTime->currentIndex();
        m_model.m_nChannel1Selection = std::max(0, m_apList[0]->currentIndex());
        m_model.OnSet(m_fnWrite);
        Refresh();
    });
    connect(m_pDone, &QPushButton::clicked, this, [this] {
        // The dialog closes only when OnDone agrees.
        if (m_model.OnDone()) done(Accepted);
    });
    m_pRate->setCurrentIndex(m_model.m_nRatePosition);
    m_pTime->setCurrentIndex(m_model.m_nTimePosition);
    Refresh();
}

void CRemLogSetupDlg::reject() {
    // Escape and the window's close button pass the same OnDone gate as Done.
    if (m_model.OnDone()) QDialog::reject();
}

void CRemLogSetupDlg::Refresh() {
    for (int k = 0; k < 4; ++k) {
        QComboBox* pList = m_apList[static_cast<std::size_t>(k)];
        const QSignalBlocker block(pList);
        // Each channel list is cleared and refilled from the model, so after every refresh it
        // shows its first item.
        pList->clear();
        for (const QString& str : m_model.m_astrNames[static_cast<std::size_t>(k)])
            pList->addItem(str);
        // Channel 1's list is always enabled; the other lists follow m_abEnabled. Each checkbox
        // follows m_abEnabled and shows m_abChecked.
        pList->setEnabled(k == 0 || m_model.m_abEnabled[static_cast<std::size_t>(k)]);
        m_apCheck[static_cast<std::size_t>(k)]->setEnabled(m_model.m_abEnabled[static_cast<std::size_t>(k)]);
        m_apCheck[static_cast<std::size_t>(k)]->setChecked(m_model.m_abChecked[static_cast<std::size_t>(k)]);
    }
    m_pSet->setText(m_model.m_strSetText);
    // Set stays disabled once the settings have gone out.
    m_pSet->setEnabled(!m_model.m_bSent);
}

// --- Remote log load -------------------------------------------------------------------------

CRemLogLoadDlg::CRemLogLoadDlg(CRemLogLoadModel& model, QWidget* pParent) : QDialog(pParent), m_model(model) {
    setWindowTitle(QStringLiteral("REMOTE LOG LOAD"));
    auto* pLayout = new QGridLayout(this);
    m_pDevice = new QComboBox(this);
    pLayout->addWidget(m_pDevice, 0, 0, 1, 2);
    for (int k = 0; k < 4; ++k) {
        m_apChannel[static_cast<std::size_t>(k)] = new QLineEdit(this);
        m_apChannel[static_cast<std::size_t>(k)]->setReadOnly(true);
        pLayout->addWidget(new QLabel(QStringLiteral("CH%1").arg(k + 1), this), k + 1, 0);
        pLayout->addWidget(m_apChannel[static_cast<std::size_t>(k)], k + 1, 1);
    }
    m_pRate = new QLineEdit(this);
    m_pTime = new QLineEdit(this);
    m_pRate->setReadOnly(true);
    m_pTime->setReadOnly(true);
    pLayout->addWidget(m_pRate, 5, 0);
    pLayout->addWidget(m_pTime, 5, 1);
    m_pLoad = new QPushButton(QStringLiteral("Load Data"), this);
    auto* pCancel = new QPushButton(QStringLiteral("Cancel"), this);
    pLayout->addWidget(m_pLoad, 6, 0);
    pLayout->addWidget(pCancel, 6, 1);
    for (const QString& str : m_model.m_astrUnitNames)
        m_pDevice->addItem(str);
    // The unit is set before SelectUnit is wired, so this does not ask the unit again.
    m_pDevice->setCurrentIndex(m_model.m_nUnit);
    connect(m_pDevice, &QComboBox::currentIndexChanged, this, [this](int n) { m_model.SelectUnit(n); });
    // Load only accepts; the caller reads what it needs from the model.
    connect(m_pLoad, &QPushButton::clicked, this, &QDialog::accept);
    connect(pCancel, &QPushButton::clicked, this, &QDialog::reject);
    m_model.m_fnChanged = [this] { Refresh(); };
    Refresh();
}

CRemLogLoadDlg::~CRemLogLoadDlg() {
    m_model.m_fnChanged = nullptr;
}

void CRemLogLoadDlg::Refresh() {
    for (int k = 0; k < 4; ++k)
        m_apChannel[static_cast<std::size_t>(k)]->setText(m_model.m_astrChannel[static_cast<std::size_t>(k)]);
    m_pRate->setText(m_model.m_strRate);
    m_pTime->setText(m_model.m_strTime);
    // Load stays disabled until the model enables it.
    m_pLoad->setEnabled(m_model.m_bLoadEnabled);
}
