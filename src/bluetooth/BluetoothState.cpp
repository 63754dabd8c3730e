/*
 * Returns an LE unit slot to its free state and answers a slot's display-name, selection-request
 * and name-count questions. The Bluetooth state resets all four slots when it is constructed.
 */
#include "bluetooth/BluetoothState.h"

// A connected client is disconnected but the object is kept. The selection flag is cleared too, so
// the next unit in the slot may reopen the selection once.
void CBleSensorSlot::Reset() {
    if (m_pGattClient && m_pGattClient->IsConnected()) m_pGattClient->Disconnect();
    m_bConnected = 0;
    m_nAddress = 0;
    m_nUnitKind = BLE_KIND_UNKNOWN;
    m_anChannelMap = {-1, -1, -1, -1};
    m_nTemperature = 0;
    for (auto& table : m_aanTable)
        for (auto& row : table)
            row.fill(0);
    for (auto& row : m_astrName)
        for (auto& str : row)
            str.clear();
    m_strUnitName.clear();
    m_nUnitCode = 0;
    m_anExtra = {};
    m_service = m_commandChar = m_dataChar = QBluetoothUuid();
    m_bSubscribed = 0;
    m_bIdentified = 0;
    m_anLastValues = {};
    m_anReportValues = {};
    m_bReportIsUnitCode = 0;
    m_bSelectionAsked = 0;
}

QString CBleSensorSlot::ShownName() const {
    return m_strUnitName.isEmpty() ? BtAddressText(m_nAddress) : m_strUnitName;
}

// Returns true only on the first call after a connection; later calls return false until Reset.
bool CBleSensorSlot::TakeSelectionRequest() {
    if (!m_bConnected || m_bSelectionAsked) return false;
    m_bSelectionAsked = 1;
    return true;
}

// Counts leading non-empty names, so a gap ends the count: names at entries 0, 1 and 3 give 2. An
// out-of-range row gives 0.
int CBleSensorSlot::NameCount(int nRow) const {
    if (nRow < 0 || nRow >= BLE_TABLE_ROWS) return 0;
    int n = 0;
    while (n < BLE_TABLE_ENTRIES &&
           !m_astrName[static_cast<std::size_t>(nRow)][static_cast<std::size_t>(n)].isEmpty())
        ++n;
    return n;
}

CBluetoothState::CBluetoothState() {
    InitBleSlots();
}

void CBluetoothState::InitBleSlots() {
    for (auto& slot : m_aBleSlot)
        slot.Reset();
}
