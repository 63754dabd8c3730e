#pragma once
// The logic of the two remote-logging dialogs: the logger's settings (with
// the logger's 15,000-sample store) and the information reply before a log
// is downloaded.
#include "bluetooth/BleProtocol.h"
#include "bluetooth/BluetoothState.h"
#include "resources/StringTable.h"

#include <array>
#include <functional>
#include <optional>
#include <vector>

/// Writes a packet to a slot's command characteristic; returns the error code.
using FnBleWrite = std::function<int(int nSlot, const QByteArray& data)>;

/// A measurement name as the logging dialogs show it (without the unit's prefix).
QString RemLogMeasureName(const QString& strName);

class CRemLogSetupModel {
public:
    explicit CRemLogSetupModel(CBluetoothState& bt) : m_bt(bt) {}
    void Open();
    /// The device list's selection changed.
    void SelectUnit(int nListPosition);
    void Toggle(int nChannel);
    /// "Set": returns whether the settings went out.
    bool OnSet(const FnBleWrite& fnWrite);
    /// "Done": whether the dialog closes.
    bool OnDone();

    int Slot() const;
    std::vector<int> m_anUnits; ///< slots of the device list
    std::vector<QString> m_astrUnitNames;
    int m_nUnit = 0; ///< position in m_anUnits
    std::array<std::vector<QString>, 4> m_astrNames;
    std::array<bool, 4> m_abEnabled{};
    std::array<bool, 4> m_abChecked{};
    int m_nChecked = 0;
    int m_nRatePosition = 0;
    int m_nTimePosition = REMLOG_TIME_DEFAULT;
    int m_nChannel1Selection = 0;
    bool m_bSent = false;
    QString m_strSetText = LoadString(IDS_REMLOG_SEND_SETTINGS);

private:
    void Fill();
    CBluetoothState& m_bt;
};

class CRemLogLoadModel {
public:
    explicit CRemLogLoadModel(CBluetoothState& bt) : m_bt(bt) {}
    /// Lists the connected units and asks the chosen one what it logged.
    void Open(const FnBleWrite& fnWrite, int nListPosition = 0);
    /// The device list's selection changed: that unit is asked instead.
    void SelectUnit(int nListPosition);
    /// The unit's information reply.
    void OnLogInfo(const QByteArray& data);

    int Slot() const;
    std::vector<int> m_anUnits;
    std::vector<QString> m_astrUnitNames;
    int m_nUnit = 0;
    std::optional<CRemLogInfo> m_info;
    std::array<QString, 4> m_astrChannel;
    QString m_strRate;
    QString m_strTime;
    bool m_bLoadEnabled = false;
    std::function<void()> m_fnChanged;

private:
    void Ask();
    CBluetoothState& m_bt;
    FnBleWrite m_fnWrite;
};
