#include "sensors/SensorIdentification.h"

#include "acquisition/Frame.h"
#include "platform/Notifier.h"
#include "sensors/SensorCodes.h"
#include "sensors/SpecialSensorSetup.h"
#include "resources/StringTable.h"

#include <algorithm>

namespace {

bool IsEdgeVelocity(int nCode) {
    return nCode == SENSOR_EDGE_VELOCITY || nCode == SENSOR_EDGE_VELOCITY_2;
}

int PackedId(int nGroup0, int nId) {
    return ((nGroup0 & 0xFF) << 16) | (nId & 0xFFFF);
}

/// Empties a channel: "No Sensor", list position 0, serial 0.
void SetNoSensor(CCaptureState& st, int ch) {
    st.m_strSensorName[ch] = Msg::NoSensorName;
    st.m_anSensorIndex[ch] = 0;
    st.m_anUvfSerial[ch] = 0;
}

enum class EApply { Done, Unknown, NoCalibration };

/// Names channel ch after the first record of (group, id): its name, list
/// position and calibration serial.
EApply ApplyRecord(const CSensorCatalogue& cat, CCaptureState& st, CSensorSetupState& setup, int ch,
                   int nGroup0, int nId) {
    if (nId == 0) {
        SetNoSensor(st, ch);
        setup.m_abSensorUnknown[ch] = 0;
        setup.m_anUnknownReported[ch] = -1;
        return EApply::Done;
    }
    const int nPosition = cat.FindSensorIndex(nGroup0 + 1, nId);
    const CSensorStruct* pRec = cat.SensorAt(nPosition);
    if (!pRec) {
        SetNoSensor(st, ch);
        setup.m_abSensorUnknown[ch] = 1;
        const int nKey = PackedId(nGroup0, nId);
        if (setup.m_anUnknownReported[ch] != nKey) {
            setup.m_anUnknownReported[ch] = nKey;
            Notifier().ShowMessage(Msg::UnknownSensorOnChannel.arg(ch + 1).arg(nGroup0 + 1).arg(nId),
                                   ENotifyIcon::Warning);
        }
        return EApply::Unknown;
    }
    setup.m_abSensorUnknown[ch] = 0;
    setup.m_anUnknownReported[ch] = -1;
    st.m_strSensorName[ch] = pRec->strName;
    st.m_anSensorIndex[ch] = static_cast<WORD>(nPosition);
    const CCoefStruct* pCoef = cat.CalibrationForCode(pRec->nCode);
    if (!pCoef) {
        Notifier().ShowMessage(Msg::SerialNotInUvf, ENotifyIcon::Error);
        return EApply::NoCalibration;
    }
    st.m_anUvfSerial[ch] = static_cast<WORD>(pCoef->nSerial);
    return EApply::Done;
}

} // namespace

QStringList AutoIdCandidates(const CSensorCatalogue& cat, int nGroup1, int nId, bool bSingleSensor) {
    QStringList astrNames;
    int nCount = cat.GetAutoIdCount(nGroup1, nId);
    // Every candidate id must lie in the AutoID table, and the channel byte
    // must hold what the choice stores (128 + k, or id + k).
    nCount = std::min(nCount, CSensorCatalogue::AUTOID_IDS - nId);
    nCount = std::min(nCount, bSingleSensor ? 128 : 256 - nId);
    for (int k = 0; k < nCount; ++k)
        astrNames << cat.GetSensorName(nGroup1, nId + k);
    return astrNames;
}

EIdentifyResult HandleSensorChange(const CSensorCatalogue& cat, CCaptureState& st, CSensorSetupState& setup,
                                   ISensorIdentifyView& view, int nKey, const CSensorReport& report) {
    // 1. Only when an identification waits, and not during an upload, in
    // microphone mode or while the weather unit is in use.
    if (!st.m_bIdentifyPending || st.m_nUvfUploadState == 1 || view.IsMicMode() || setup.m_bWeatherMode)
        return EIdentifyResult::Ignored;

    // A sensor the user chose by hand stands while its channel reports the id
    // it reported then; another id ends the choice.
    std::array<bool, CHANNEL_COUNT> abHandChoice{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (st.m_anChannelOption[ch] != 1) continue;
        const int nChoiceId = setup.m_anChoiceReportedId[ch];
        if (nChoiceId >= 0 && nChoiceId == report.anId[ch]) {
            abHandChoice[ch] = true;
        } else {
            setup.m_anChoiceReportedId[ch] = -1;
            st.m_anHandChoiceId[ch] = 0;
        }
    }

    // The id byte each channel keeps for what it reports: the 3-axis
    // magnitude (681) is kept as the low byte the set-up frame sends for it.
    std::array<int, CHANNEL_COUNT> anReportedByte{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        anReportedByte[ch] = report.anId[ch] == THREE_AXIS_MAGNITUDE_ID && report.anGroup[ch] == THREE_AXIS_MAGNITUDE_GROUP
                                 ? THREE_AXIS_MAGNITUDE_ID_BYTE
                                 : report.anId[ch];

    // A cart set up from the interface's report that it no longer reports:
    // the channels that showed the cart's quantities take what the interface
    // reports on them now (a sensor, or none), as after any other change.
    std::array<bool, CHANNEL_COUNT> abCartGone{};
    if (!st.m_bSpecialSensor && (st.m_nSetupSpecial1 >= 0 || st.m_nSetupSpecial2 >= 0) &&
        std::none_of(report.anGroup.begin(), report.anGroup.end(),
                     [](int nGroup) { return nGroup == SENSOR_GROUP_WIRELESS; })) {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            abCartGone[ch] = IsCartQuantityCode(st.m_aChannelUnit[ch].nSensorCode);
    }

    // 2. Did the sensors change?
    bool bAnyDigital = false;
    for (BYTE b : st.m_abDigitalChannel)
        if (b) bAnyDigital = true;
    auto differs = [&](int ch) {
        const int nId = report.anId[ch];
        if (abCartGone[ch]) return true;
        if (abHandChoice[ch]) return false;
        if (nKey == 0 && nId == 0) return false;
        if (bAnyDigital) {
            const int nCode = st.m_aChannelUnit[ch].nSensorCode;
            if (st.m_abDigitalChannel[ch] || nCode == SENSOR_EDGE_DISTANCE || IsEdgeVelocity(nCode))
                return false;
        }
        return anReportedByte[ch] != st.m_abChannelRange[ch];
    };
    bool bChanged = false;
    const int nCompared = st.m_bViSensor ? 2 : CHANNEL_COUNT;
    for (int ch = 0; ch < nCompared; ++ch)
        if (differs(ch)) bChanged = true;
    if (st.m_bUnitMode) {
        bChanged = true;
        for (BYTE b : st.m_abChannelRange)
            if (b != 0) bChanged = false;
    } else if (st.m_bSpecialSensor) {
        bChanged = bChanged && st.m_abChannelRange[0] == 0;
    }

    // 3. Wireless unit channels.
    if (!st.m_bSpecialSensor) {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (report.anId[ch] == 0) setup.m_abChannelChanged[ch] = 0;
        bool bWireless = false, bUnapplied = false;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            if (report.anGroup[ch] != SENSOR_GROUP_WIRELESS) continue;
            bWireless = true;
            if (!setup.m_abChannelChanged[ch]) bUnapplied = true;
        }
        if (bUnapplied) {
            view.RunCartSetting();
            return EIdentifyResult::Applied;
        }
        if (bWireless) return EIdentifyResult::Unchanged;
        st.m_abChannelSetup = {};
        st.m_nSetupSpecial1 = -1;
        st.m_nSetupSpecial2 = -1;
    }

    // 4. Unsaved data. The question comes before anything of the capture
    // changes (the stimulus channels go after it), so a save writes what the
    // user saw.
    if (bChanged) {
        if (nKey == 0 && !st.m_bDataSaved) {
            st.m_bSensorDialogOpen = 1;
            const ENotifyAnswer eAnswer =
                Notifier().Ask(Msg::DataNotSavedSave, ENotifyButtons::YesNo, ENotifyIcon::Question);
            st.m_bSensorDialogOpen = 0;
            if (eAnswer == ENotifyAnswer::Yes) view.SaveData();
            // Asked once: the data count as saved whatever the answer, so that
            // the next reply does not ask again.
            st.m_bDataSaved = 1;
            view.ClearLastShownValues();
        }
        view.ResetStimulusForSensorChange();
    }

    // The voltage/current pair is attached when the pair's voltage sensor is
    // reported on channel 1 and its current sensor on channel 2. From then on
    // the parser reports the pair on these channels as the pair's dialog chose.
    if (!st.m_bViSensor && !st.m_bSpecialSensor && !st.m_bUnitMode &&
        IsViSensorPair(cat.SensorCodeFromGroupId(report.anGroup[0] + 1, report.anId[0]),
                       cat.SensorCodeFromGroupId(report.anGroup[1] + 1, report.anId[1]))) {
        // Newly attached: both channels until its dialog chooses otherwise.
        st.m_bViSensor = 1;
        st.m_nViSelection = 0;
        view.ViSensorAttached();
    }

    // 5, 6. The dialogs of the voltage/current pair and the 3-axis sensor.
    if (st.m_bViSensor) view.RunViSensorDialog();
    if (st.m_b3AxisSensor && st.m_b3AxisDialogPending) {
        st.m_bSensorDialogOpen = 1;
        view.Run3AxisDialog();
        st.m_bSensorDialogOpen = 0;
        st.m_b3AxisDialogPending = 0;
        bChanged = true;
    }

    if (st.m_bUnitMode && bChanged) {
        // 7. A multi-channel unit: its channel choice.
        view.SelectUnitChannels(true);
    } else {
        // 8. Name each changed channel.
        for (int ch = 0; ch < CHANNEL_COUNT && bChanged; ++ch) {
            const int nGroup0 = report.anGroup[ch];
            const int nId = report.anId[ch];
            if ((anReportedByte[ch] == st.m_abChannelRange[ch] && !abCartGone[ch]) || abHandChoice[ch])
                continue;
            if (nKey != 0 && IsEdgeVelocity(st.m_aChannelUnit[ch].nSensorCode)) continue;

            BYTE bRange = 0;
            EApply eApplied = EApply::Done;
            if (cat.GetAutoIdCount(nGroup0 + 1, nId) < 2 || st.m_b3AxisSensor) {
                if (!ToChannelRangeByte(anReportedByte[ch], bRange)) {
                    // An id the channel byte cannot hold names no catalogue sensor.
                    eApplied = ApplyRecord(cat, st, setup, ch, nGroup0, -1);
                } else {
                    st.m_abChannelRange[ch] = bRange;
                    eApplied = ApplyRecord(cat, st, setup, ch, nGroup0, nId);
                }
            } else {
                const QStringList astrNames = AutoIdCandidates(cat, nGroup0 + 1, nId, st.m_bSpecialSensor);
                st.m_bSensorDialogOpen = 1;
                const int nChoice = view.ChooseSensor(ch, astrNames);
                st.m_bSensorDialogOpen = 0;
                if (nChoice < 0 || nChoice >= astrNames.size()) continue; // closed: the channel stays
                st.m_abChannelRange[ch] =
                    static_cast<BYTE>(st.m_bSpecialSensor ? 128 + nChoice : nId + nChoice);
                eApplied = ApplyRecord(cat, st, setup, ch, nGroup0, nId + nChoice);
            }
            if (eApplied == EApply::NoCalibration) return EIdentifyResult::Abandoned;
        }
    }

    // 9. The defaults.
    if (!bChanged) return EIdentifyResult::Unchanged;
    if (nKey == 0) {
        if (st.m_bUnitMode)
            view.ApplyChannelSensors();
        else
            view.PostSensorIdentified();
    } else {
        view.ApplySensorDefaults();
    }
    return EIdentifyResult::Applied;
}

void SetUpMultiChannelUnit(CCaptureState& st, const CSensorChannelState& ss, CSensorSetupState& setup,
                           int nUnitCode) {
    int nChannels = 0;
    if (nUnitCode == SENSOR_UNIT_WEATHER) {
        setup.m_anSpecialSensor[0] = 0;
        nChannels = 3;
    }
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (ch < nChannels) {
            const int nCode = SENSOR_WIRELESS_WEATHER_FIRST + ch;
            st.m_anSensorGroup[ch] = SENSOR_GROUP_WIRELESS;
            st.m_anDeviceSensorId[ch] = nCode;
            st.m_anIdentifiedCode[ch] = nCode;
            st.m_strIdentifiedName[ch] = ss.WirelessName(nCode);
        } else {
            st.m_anSensorGroup[ch] = 0;
            st.m_anDeviceSensorId[ch] = 0;
            st.m_anIdentifiedCode[ch] = 0;
            st.m_strIdentifiedName[ch].clear();
        }
    }
    setup.m_anSpecialSensor[1] = nChannels;
}

bool BleUnitCandidates(const CSensorCatalogue& cat, const CSensorChannelState& ss,
                       const CBleUnitReport& report, std::array<std::vector<CBleCandidate>, 7>& aCandidates) {
    for (auto& list : aCandidates)
        list.clear();
    auto add = [&](int nSub, int nGroup, int nId, int nCode, const QString& strSensor) {
        aCandidates[nSub].push_back(
            {nGroup, nId, nCode, QStringLiteral("%1 - %2").arg(report.strUnitName, strSensor)});
    };
    auto addCode = [&](int nSub, int nCode) {
        add(nSub, SENSOR_GROUP_WIRELESS + 1, nCode, nCode, ss.WirelessName(nCode));
    };
    switch (report.nUnitCode) {
    case SENSOR_UNIT_MOTION:
        addCode(0, 1008);
        addCode(0, 1009);
        for (int k = 0; k < 6; ++k)
            addCode(k + 1, 1010 + k);
        return false;
    case SENSOR_UNIT_MAGNETIC:
        for (int k = 0; k < 3; ++k) {
            addCode(k, 1033 + 2 * k);
            addCode(k, 1034 + 2 * k);
        }
        return false;
    case SENSOR_UNIT_PHOTOGATE:
        addCode(0, 1005);
        addCode(1, 1006);
        return false;
    case SENSOR_UNIT_WEATHER:
        for (int k = 0; k < 3; ++k)
            addCode(k, 1022 + k);
        return false;
    case SENSOR_UNIT_CART:
        for (int k = 0; k < 4; ++k)
            addCode(k, SENSOR_WIRELESS_CART_FIRST + k);
        return false;
    default:
        break;
    }
    bool bAsk = false;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const int nVolts = report.anVoltage[ch];
        if (nVolts == 0) continue;
        const int nPacked = cat.SensorIdFromVoltage(nVolts);
        const int nGroup = nPacked > 0 ? (nPacked >> 8) & 0x0F : 0;
        const int nId = nPacked > 0 ? nPacked & 0xFF : 0;
        const QString strPrefix = report.nUnitKind == 0
                                      ? QStringLiteral("%1 - CH%2").arg(report.strUnitName).arg(ch + 1)
                                      : report.strUnitName;
        if (nId < 1) {
            aCandidates[ch].push_back({0, 0, 0, UiText::NoBleSensor.arg(strPrefix)});
            continue;
        }
        const QStringList astrNames = AutoIdCandidates(cat, nGroup, nId, false);
        const int nCount = std::max<int>(1, static_cast<int>(astrNames.size()));
        for (int k = 0; k < nCount; ++k)
            aCandidates[ch].push_back(
                {nGroup, nId + k, cat.SensorCodeFromGroupId(nGroup, nId + k),
                 QStringLiteral("%1 - %2").arg(strPrefix, cat.GetSensorName(nGroup, nId + k))});
        if (nCount > 1) bAsk = true;
    }
    return bAsk;
}
