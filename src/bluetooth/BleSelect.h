#pragma once
// The logic of the LE selection dialog (found units, the four slots, the
// channel assignments) and of the LE rate and time dialog. Units are kept by
// address and assignments by (slot, row, entry), never by name.
#include "bluetooth/BluetoothState.h"
#include "resources/StringTable.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

struct CBleAssignment {
    int nSlot = -1;
    int nRow = 0;
    int nEntry = 0;
    bool operator==(const CBleAssignment&) const = default;
};

class CBt4SelectModel {
public:
    struct CFound {
        BtAddress nAddress = 0;
        QString strName;
    };
    struct CMeasure {
        CBleAssignment key;
        QString strName;
    };

    explicit CBt4SelectModel(CBluetoothState& bt) : m_bt(bt) {}

    /// Dialog start: lists the connected units and starts a scan.
    void Open(IBluetoothRadio* pRadio);
    void OnRefresh();
    void OnDeviceFound(BtAddress nAddress);
    void OnDiscoveringCompleted();
    /// Connect or disconnect the unit at a device-list line (-1: none selected).
    void OnConnectButton(int nLine);
    /// The GATT connect of a slot's client finished.
    void OnGattConnect(int nSlot, int nError);
    /// A slot's unit went away: its slot is freed and its assignments dropped.
    void OnUnitGone(int nSlot);
    /// Click on a measurement-list line.
    void OnSensorListClick(int nLine);
    /// A plain unit's first names become the assignments (once per opening).
    void PreAssignFromUnit(int nSlot);
    /// The OK button: whether the dialog closes as OK (some channel assigned).
    bool OnOK();

    std::vector<QString> DeviceLines() const;
    std::vector<CMeasure> Measures() const;
    std::vector<QString> MeasureLines() const;
    int SlotOfAddress(BtAddress n) const;
    BtAddress AddressOfLine(int nLine) const;

    std::array<std::optional<CBleAssignment>, CHANNEL_COUNT> m_aAssign;
    std::vector<CFound> m_aFound;
    QString m_strStatus;
    QString m_strConnectText = UiText::Connect;
    bool m_bConnectEnabled = true;
    bool m_bRefreshEnabled = true;
    bool m_bSwitch = false;
    bool m_bNamesChanged = false;
    std::array<bool, BLE_SLOT_COUNT> m_abPreAssignPending{};

    /// Makes the GATT client of a slot (the radio's) when it has none.
    std::function<void(int nSlot)> m_fnEnsureClient;
    /// Subscribes a newly connected unit (the view's SubscribeGattSensor).
    std::function<void(int nSlot)> m_fnSubscribe;
    std::function<void()> m_fnChanged;

private:
    void Changed() {
        if (m_fnChanged) m_fnChanged();
    }
    void DropAssignmentsOfSlot(int nSlot);
    void RemoveAssignment(int nChannel);
    QString FoundName(BtAddress n) const;

    CBluetoothState& m_bt;
    IBluetoothRadio* m_pRadio = nullptr;
};

/// The LE rate and time dialog's logic.
class CBt4RateTimeModel {
public:
    void Open(int nRate, int nSeconds, bool bAutoStop);
    void OnRateSelChange(int nRatePosition);
    int TimeCount() const;
    int Rate() const;
    int Seconds() const;

    int m_nRatePosition = 0;
    int m_nTimePosition = 0;
    bool m_bAutoStop = true;
};
