#pragma once
#include "platform/BasicTypes.h"

#include <QString>

/// What a channel shows: the sensor code, the unit text (at most 9 characters
/// plus the terminator in files), the decimals and the display range, which
/// is also the clamp of the conversion.
struct CChannelUnitInfo {
    static constexpr int UNIT_CHARS = 10;

    WORD nSensorCode = 0;
    QString strUnit;
    WORD nDecimals = 0;
    float fMin = 0.0f;
    float fMax = 0.0f;

    /// Sets the unit, cut to what the record can hold.
    void SetUnit(const QString& s) { strUnit = s.left(UNIT_CHARS - 1); }
};
