#pragma once
// The records of the sensor-definition files and of a channel's calibration.
#include "platform/BasicTypes.h"

#include <QString>

#include <array>
#include <cstdint>

/// A channel's calibration: a calibration record without its record number.
struct CChannelCoef {
    std::int16_t nZeroable = 0; ///< 1 = a channel with this sensor may be zeroed
    std::int16_t nSpare = 0;
    std::int16_t nSerial = 0;  ///< the sensor's serial number in the calibration file
    std::int16_t nCalType = 0; ///< 1 linear/polynomial, 2 exponential, 3 logarithmic
    std::array<float, 3> afSpare{};
    std::array<float, 7> afA{}; ///< polynomial coefficients, afA[0] the constant term
    float fLinLow = 0.0f;       ///< open volt interval in which type 1 is linear
    float fLinHigh = 0.0f;
    float fOffset = 0.0f;
    float fSlope = 0.0f;
};

/// One calibration record ("SS" line); its position in the list, not its
/// number, decides the sensor code it serves (position k serves code k + 1).
struct CCoefStruct : CChannelCoef {
    int nRecord = 0;
};

/// One sensor record of sensors.txt / sensors_ex.txt.
struct CSensorStruct {
    static constexpr int UNIT_CHARS = 10; ///< unit text with its terminator
    static constexpr int NAME_CHARS = 60; ///< name with its terminator

    std::int16_t nGroup = 0; ///< device group, 1-based
    std::int16_t nId = 0;    ///< auto-id within the group
    std::int16_t nCode = 0;  ///< sensor code
    QString strUnit;         ///< at most 9 characters
    std::int16_t nDecimals = 0;
    float fMin = 0.0f;
    float fMax = 0.0f;
    QString strName; ///< at most 59 characters
};

/// One group name of groups.txt (at most 59 characters).
struct CGroupText {
    static constexpr int NAME_CHARS = 60;
    QString strName;
};

/// A row of the id-voltage table: packed id ((1-based group << 8) | id; -1 =
/// no sensor, ends the table) and the id-resistor voltage limits in mV.
struct CIdVoltageRange {
    int nPackedId = -1;
    int nLow = -1;
    int nHigh = -1;
};

/// One family of built-in wireless sensors, as parallel arrays.
struct CWirelessSensorSpec {
    static constexpr int MAX_ENTRIES = 10;
    int nCount = 0;
    std::array<int, MAX_ENTRIES> anDecimals{};
    std::array<float, MAX_ENTRIES> afMax{};
    std::array<float, MAX_ENTRIES> afRawHigh{};
    std::array<float, MAX_ENTRIES> afMin{};
    std::array<float, MAX_ENTRIES> afRawLow{};
    std::array<int, MAX_ENTRIES> anCode{};
    std::array<BYTE, MAX_ENTRIES> abZeroable{};
    /// (max - min) / (raw high - raw low), per entry.
    std::array<float, MAX_ENTRIES> afSlope{};
};
