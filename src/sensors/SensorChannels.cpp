/*
 * Copies catalogue records into a channel's unit record and calibration, and writes hand-entered
 * user-channel definitions back into the catalogue. Each routine returns without a change for a
 * channel outside 0..CHANNEL_COUNT-1. The record routines write the capture state's m_aChannelUnit
 * entry and override the range for codes whose values do not come from the record.
 */
#include "sensors/SensorChannels.h"

#include "platform/Notifier.h"
#include "sensors/SensorCodes.h"
#include "resources/StringTable.h"

namespace {
bool ValidChannel(int ch) {
    return ch >= 0 && ch < CHANNEL_COUNT;
}
bool IsEdgeVelocity(int nCode) {
    return nCode == SENSOR_EDGE_VELOCITY || nCode == SENSOR_EDGE_VELOCITY_2;
}
} // namespace

void SetChannelSensorRecord(const CSensorCatalogue& catalogue, CCaptureState& st, CSensorChannelState& ss,
                            int ch, int nPosition) {
    if (!ValidChannel(ch)) return;
    CChannelUnitInfo& unit = st.m_aChannelUnit[ch];
    // This runs before the record check, so channel 3 of a 3-axis sensor gets g even when
    // nPosition is outside the list.
    if (st.m_b3AxisSensor && ch == 3) unit.SetUnit(QStringLiteral("g"));
    const CSensorStruct* pRec = catalogue.SensorAt(nPosition);
    if (!pRec) return;

    // The old code is saved before it is overwritten, so that a switch away from an edge-velocity
    // code can be detected below.
    const int nOldCode = unit.nSensorCode;
    const int nCode = pRec->nCode;
    unit.nSensorCode = static_cast<WORD>(nCode);
    if (nCode == SENSOR_EDGE_DISTANCE) {
        unit.SetUnit(QStringLiteral("m"));
        unit.nDecimals = 2;
        unit.fMin = 0.0f;
        // The range follows the cart scale: a scale of 0.5 gives 0 to 100 m.
        unit.fMax = st.m_fCartScale * 200.0f;
    } else if (IsEdgeVelocity(nCode)) {
        unit.SetUnit(QStringLiteral("m/s"));
        unit.nDecimals = 3;
        unit.fMin = 0.0f;
        unit.fMax = 10.0f;
    } else {
        unit.SetUnit(pRec->strUnit);
        unit.nDecimals = static_cast<WORD>(pRec->nDecimals);
        unit.fMin = pRec->fMin;
        unit.fMax = pRec->fMax;
    }
    // The callback is optional. It also fires on a switch between the two edge-velocity codes, 659
    // and 684.
    if (IsEdgeVelocity(nOldCode) && nCode != nOldCode && ss.m_fnReleaseSpecialChannel)
        ss.m_fnReleaseSpecialChannel(ch);
}

bool SetChannelSensorByCode(const CSensorCatalogue& catalogue, CCaptureState& st,
                            const CSensorChannelState& ss, int ch, int nCode) {
    if (!ValidChannel(ch)) return false;
    CChannelUnitInfo& unit = st.m_aChannelUnit[ch];
    QString strName;
    int nGroup0 = 0, nId = 0, nPosition = -1;
    const bool bFound = catalogue.FindSensorByCode(nCode, strName, nGroup0, nId, nPosition);
    // On a miss the unit record keeps its old contents, but the overrides below still apply.
    if (bFound) {
        const CSensorStruct& rec = *catalogue.SensorAt(nPosition);
        unit.nSensorCode = static_cast<WORD>(nCode);
        unit.SetUnit(rec.strUnit);
        unit.nDecimals = static_cast<WORD>(rec.nDecimals);
        unit.fMin = rec.fMin;
        unit.fMax = rec.fMax;
        st.m_anSensorIndex[ch] = static_cast<WORD>(nPosition);
    }
    // The setting replaces the record's maximum: the initial setting 3 gives 50 ml.
    if (nCode == SENSOR_DROP_COUNTER)
        unit.fMax = static_cast<float>(CSensorChannelState::DropSettingMaxVolume(ss.m_nDropSetting));
    if (nCode == SENSOR_EDGE_DISTANCE) {
        unit.fMin = 0.0f;
        unit.fMax = st.m_fCartScale * 200.0f;
    }
    return bFound;
}

bool LoadChannelCalibration(const CSensorCatalogue& catalogue, CSensorChannelState& ss, int ch, int nCode) {
    if (!ValidChannel(ch)) return false;
    const CCoefStruct* pCoef = catalogue.CalibrationForCode(nCode);
    // A code with no calibration record leaves the channel's previous calibration in place.
    if (!pCoef) return false;
    ss.m_aChannelCoef[ch] = static_cast<const CChannelCoef&>(*pCoef);
    return true;
}

bool SetChannelParameters(CSensorCatalogue& catalogue, const CCaptureState& st, int ch, int nPosition,
                          const QString& strName, const QString& strUnit, int nDecimals, float fMax,
                          float fMin, bool bBluetoothSelected) {
    if (!ValidChannel(ch)) return false;
    CSensorStruct* pRec = catalogue.SensorAt(nPosition);
    if (!pRec) return false;
    const int nChannelCode = st.m_aChannelUnit[ch].nSensorCode;
    // Only codes 650 to 653 may be edited, so a sensor record stays as loaded.
    const bool bUserRecord = pRec->nCode >= SENSOR_USER_CHANNEL && pRec->nCode <= SENSOR_USER_CHANNEL_LAST;
    // A code mismatch passes only while a Bluetooth device is selected. The message shows the
    // channel, its code and the record's code.
    if (!bUserRecord || (nChannelCode != pRec->nCode && !bBluetoothSelected)) {
        Notifier().ShowMessage(Msg::SetParaError.arg(ch).arg(nChannelCode).arg(pRec->nCode));
        return false;
    }
    // The texts are cut to one character less than the record's field sizes.
    pRec->strUnit = strUnit.left(CSensorStruct::UNIT_CHARS - 1);
    pRec->strName = strName.left(CSensorStruct::NAME_CHARS - 1);
    pRec->nDecimals = static_cast<std::int16_t>(nDecimals);
    pRec->fMax = fMax;
    pRec->fMin = fMin;
    return true;
}
