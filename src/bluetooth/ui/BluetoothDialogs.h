/*
 * Declares the five Bluetooth dialogs, each holding its model by reference, so the model must
 * outlive the dialog. Constructors read the model's lists, such as unit names and device names, so
 * the model must be opened first. The widget pointers are public and owned by the dialog as their
 * Qt parent. Overridden accept and reject route OK, Escape and close through the model where it
 * decides.
 */
#pragma once
// The Bluetooth dialogs: paired-device select (serial link), LE unit select,
// LE rate and time, and the two remote-logging dialogs. Each shows its model's
// texts and forwards its buttons; the models hold the logic.
#include "bluetooth/BleSelect.h"
#include "bluetooth/RemoteLog.h"
#include "bluetooth/RfcommLink.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QCheckBox;

// Paired-device dialog; its buttons drive CBt2SelectModel, which closes it through m_fnClose.
class DlgBt2Select : public QDialog {
    Q_OBJECT
public:
    DlgBt2Select(CBt2SelectModel& model, QWidget* pParent = nullptr);
    ~DlgBt2Select() override;
    void Refresh();
    QListWidget* m_pList = nullptr;
    QPushButton* m_pConnect = nullptr;
    QPushButton* m_pBt40 = nullptr;
    QPushButton* m_pClose = nullptr;
    QLineEdit* m_pStatus = nullptr;

private:
    CBt2SelectModel& m_model;
};

class DlgBt4Select : public QDialog {
    Q_OBJECT
public:
    DlgBt4Select(CBt4SelectModel& model, QWidget* pParent = nullptr);
    ~DlgBt4Select() override;
    void Refresh();
    // OK closes as accepted only when the model's OnOK agrees.
    void accept() override;
    QListWidget* m_pDevices = nullptr;
    QListWidget* m_pMeasures = nullptr;
    QPushButton* m_pConnect = nullptr;
    QPushButton* m_pRefresh = nullptr;
    QLabel* m_pStatus = nullptr;

private:
    CBt4SelectModel& m_model;
};

class DlgBt4RateTime : public QDialog {
    Q_OBJECT
public:
    DlgBt4RateTime(CBt4RateTimeModel& model, QWidget* pParent = nullptr);
    // Copies the rate, time and stop choice into the model before closing.
    void accept() override;
    QListWidget* m_pRates = nullptr;
    QListWidget* m_pTimes = nullptr;
    QRadioButton* m_pManual = nullptr;
    QRadioButton* m_pAuto = nullptr;

private:
    void FillTimes();
    CBt4RateTimeModel& m_model;
};

class CRemLogSetupDlg : public QDialog {
    Q_OBJECT
public:
    CRemLogSetupDlg(CRemLogSetupModel& model, FnBleWrite fnWrite, QWidget* pParent = nullptr);
    void Refresh();
    // Closing is gated by the model's OnDone.
    void reject() override;
    QComboBox* m_pDevice = nullptr;
    std::array<QComboBox*, 4> m_apList{};
    std::array<QCheckBox*, 4> m_apCheck{};
    QComboBox* m_pRate = nullptr;
    QComboBox* m_pTime = nullptr;
    QPushButton* m_pSet = nullptr;
    QPushButton* m_pDone = nullptr;

private:
    CRemLogSetupModel& m_model;
    // The writer handed to OnSet on each Set click.
    FnBleWrite m_fnWrite;
};

class CRemLogLoadDlg : public QDialog {
    Q_OBJECT
public:
    CRemLogLoadDlg(CRemLogLoadModel& model, QWidget* pParent = nullptr);
    ~CRemLogLoadDlg() override;
    void Refresh();
    QComboBox* m_pDevice = nullptr;
    std::array<QLineEdit*, 4> m_apChannel{};
    QLineEdit* m_pRate = nullptr;
    QLineEdit* m_pTime = nullptr;
    QPushButton* m_pLoad = nullptr;

private:
    CRemLogLoadModel& m_model;
};
