#pragma once
// The sensor catalogue: the calibration records, sensor records, group names
// and id-voltage table of one sensor-definition set, the AutoID table and the
// copy of the id-voltage file that is uploaded to the device. The document
// owns one catalogue for the program's life and forwards to it; the readers
// report every problem through Notifier() and never stop the program.
//
// A damaged file is read as far as it can be and reported in one message:
// the file, its first faults and how many more.
//
// Files of set N, all under the install folder:
//   uvfN/uvf.txt, uvfN/uvf_ex.txt         calibration records (8-bit)
//   uvfN/sensors.txt, uvfN/sensors_ex.txt sensor records (UTF-16 LE with BOM)
//   uvfN/AutoID.txt                       sensors sharing one auto-id (8-bit)
//   uvfN/AUTOIDLOAD.txt                   id-resistor voltages (8-bit)
//   groups.txt                            group names (8-bit)
#include "sensors/SensorRecords.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class CDefinitionFaults;

class CSensorCatalogue {
public:
    static constexpr int ID_VOLTAGE_ROWS = 100;
    static constexpr int AUTOID_GROUPS = 30;
    static constexpr int AUTOID_IDS = 200;
    /// Highest calibration record number (and so sensor code) a file may use.
    static constexpr int MAX_CALIBRATION_RECORDS = 4096;
    /// Definition files larger than this are refused unread.
    static constexpr qint64 MAX_FILE_BYTES = 8 * 1024 * 1024;

    CSensorCatalogue();

    // --- The document's lists ------------------------------------------------
    /// Calibration records of uvf.txt then uvf_ex.txt; position k serves code k + 1.
    std::vector<CCoefStruct> m_CoefList;
    /// Sensor records of sensors.txt then sensors_ex.txt, in file order.
    std::vector<CSensorStruct> m_SensorList;
    /// Group names of groups.txt; position g - 1 names the 1-based group g.
    std::vector<CGroupText> m_GroupList;
    /// Id-voltage table of AUTOIDLOAD.txt (rows of -1 where the file has none).
    std::array<CIdVoltageRange, ID_VOLTAGE_ROWS> m_pIdVoltageTable;
    std::array<std::int16_t, 4> m_anUvfVersion{};
    std::array<std::int16_t, 4> m_anSensorsVersion{};
    std::array<std::int16_t, 4> m_anGroupsVersion{};

    // --- The AutoID table and the upload copy of AUTOIDLOAD.txt --------------
    std::array<int, 4> m_anAutoIdVersion{};
    /// [group - 1][id]: how many sensors share that group and auto-id.
    std::array<std::array<int, AUTOID_IDS>, AUTOID_GROUPS> m_anAutoIdCount{};
    int m_nAutoIdLoadVersion = 0;
    int m_nAutoIdLoadCount = 0;
    /// The count pairs of the first section, then those of the second (4 x count values).
    std::vector<int> m_pAutoIdLoad;

    // --- Loading ---------------------------------------------------------------
    /// Reads set nSet: calibration and sensor records, the version checks,
    /// group names and the id-voltage table (appending to the lists).
    void LoadSensorDefinitions(int nSet);
    /// Empties the lists and loads set nSet again.
    void ReloadSensorDefinitions(int nSet);
    /// Empties the calibration, sensor and group lists.
    void DeleteContents();

    void ReadUvfFile(int nSet, bool bExtension);
    void ReadSensorsFile(int nSet, bool bExtension);
    void ReadGroupsFile();
    void ReadIdVoltageTable(int nSet);

    /// Reads AutoID.txt of set nSet into m_anAutoIdVersion / m_anAutoIdCount.
    void LoadAutoIdFile(int nSet);
    /// Reads AUTOIDLOAD.txt of set 54 into the upload copy. Returns 1, or 0
    /// when the file is missing or damaged (the copy then holds no rows).
    int LoadAutoIdLoadTable();

    // --- Look-ups (walk the sensor list from its head; the first match wins) ---
    /// Packed sensor id for an id-resistor voltage in mV: 0 nothing attached,
    /// -1 no matching row.
    int SensorIdFromVoltage(int nMilliVolts) const;
    /// Name of the first record with that 1-based group and id; empty when none.
    QString GetSensorName(int nGroup, int nId) const;
    /// Code of the first record with that 1-based group and id; a built-in
    /// wireless code given as id is returned unchanged; 0 when none.
    int SensorCodeFromGroupId(int nGroup, int nId) const;
    /// The first record with that code: its name, 0-based group, id and list
    /// position. Returns false and leaves the outputs alone when there is none.
    bool FindSensorByCode(int nCode, QString& strName, int& nGroup0, int& nId, int& nPosition) const;
    /// The AutoID count of a 1-based group and id; 0 outside the table.
    int GetAutoIdCount(int nGroup, int nId) const;
    /// Position of the first record with that 1-based group and id, or the
    /// list's size when there is none.
    int FindSensorIndex(int nGroup, int nId) const;
    /// The calibration record serving a code (position code - 1), or nullptr.
    const CCoefStruct* CalibrationForCode(int nCode) const;
    /// The sensor record at a list position, or nullptr.
    const CSensorStruct* SensorAt(int nPosition) const;
    CSensorStruct* SensorAt(int nPosition);
    /// Name of a 1-based group, or nullptr when the group list has none.
    const CGroupText* GroupAt(int nGroup) const;

private:
    /// Reads uvf.txt or uvf_ex.txt into the faults of that file. With pBase
    /// (reading uvf_ex.txt after uvf.txt) records missing before the first
    /// record of uvf_ex.txt are faults of uvf.txt, which ends too early.
    /// Returns the number of records the file holds, or -1 when it was not read.
    int ReadUvf(int nSet, bool bExtension, CDefinitionFaults& faults, CDefinitionFaults* pBase);
    bool ReadAutoIdLoad(const QString& strPath, bool bUploadCopy);
};
