#include "sensors/SensorDefaults.h"

#include "platform/Notifier.h"
#include "resources/StringTable.h"
#include "sensors/DropCalibration.h"
#include "sensors/SensorChannels.h"
#include "sensors/SensorCodes.h"

#include <algorithm>

namespace {

bool IsPhotogateChannelCode(int nCode) {
    return nCode == SENSOR_PHOTOGATE || nCode == SENSOR_EDGE_VELOCITY || nCode == SENSOR_EDGE_VELOCITY_2;
}

CSensorMinimum Minimum(float fRate, int nSeconds) {
    CSensorMinimum m;
    m.fLowestRate = fRate;
    m.fNewRate = fRate;
    m.nLowestSeconds = nSeconds;
    return m;
}

void SetInternalTemperature(CCaptureState& st) {
    CChannelUnitInfo& unit = st.m_aChannelUnit[3];
    st.m_strSensorName[3] = INTERNAL_TEMPERATURE_NAME;
    unit.nSensorCode = SENSOR_INTERNAL_TEMPERATURE;
    unit.SetUnit(QStringLiteral("°C"));
    unit.nDecimals = 1;
    unit.fMin = -40.0f;
    unit.fMax = 125.0f;
    st.m_anUvfSerial[3] = 3;
}

void EnforceMinimum(CCaptureState& st, const CSensorMinimum& m) {
    EnforceMinRateAndDuration(st, m.fLowestRate, m.fNewRate, m.nLowestSeconds, m.nLowestSeconds);
}

} // namespace

CSensorMinimum SensorMinimumFor(int nCode, int nDeviceType) {
    switch (nCode) {
    case 51:
    case 52:
    case 53:
    case 55:
    case 61:
    case 62:
    case 66:
    case 67:
    case 70:
    case 71:
    case 82:
    case 89:
    case 90:
    case 91:
    case 92:
    case 358:
    case 363:
    case 572:
    case 593:
    case 93:
    case 94:
    case 97:
        return Minimum(1000.0f, 5);
    case 56:
    case 65:
    case 68:
    case 69:
    case 575:
    case 635: {
        CSensorMinimum m = Minimum(1000.0f, 10);
        m.bMedian = true;
        return m;
    }
    case 98:
        return Minimum(1000.0f, 6);
    case SENSOR_DROP_COUNTER:
        return Minimum(1000.0f, 300);
    case SENSOR_PHOTOGATE:
        return Minimum(10000.0f, 5);
    case SENSOR_ROTARY_ANGLE:
    case SENSOR_ROTARY_DISTANCE:
    case SENSOR_ROTARY_ANGLE_2:
    case SENSOR_ROTARY_DISTANCE_2:
        return Minimum(nDeviceType == 1 ? 10000.0f : 1000.0f, 2);
    case 631:
        return Minimum(4000.0f, 5);
    case 54:
        return Minimum(10.0f, 300);
    case 600:
    case 601: {
        CSensorMinimum m = Minimum(10.0f, 180);
        m.bAutoStop = true;
        return m;
    }
    case 574:
    case 608: {
        // Slow sensors: a rate below 1000 drops to one sample per second.
        CSensorMinimum m = Minimum(1000.0f, 1800);
        m.fNewRate = 1.0f;
        return m;
    }
    case SENSOR_WEATHER:
        return Minimum(10.0f, 60);
    default:
        // Every other code, the internal temperature among them: at least
        // 10 samples/s and one minute. The internal temperature only raises
        // rate and time like any other sensor, so that it never slows down
        // the sensors of the other channels.
        return Minimum(10.0f, 60);
    }
}

bool IsTraceModeSerial(int nSerial) {
    switch (nSerial) {
    case 0:
    case 1:
    case 2:
    case 5:
    case 6:
    case 12:
    case 13:
    case 14:
    case 16:
    case 19:
    case 97:
    case 98:
    case 99:
        return false;
    default:
        return true;
    }
}

float RotaryDistanceLimit(float fDiscDiameter) {
    return fDiscDiameter / 54.73f * 1000.0f;
}

CPhotogateLayout PhotogateLayoutFor(const std::array<bool, CHANNEL_COUNT>& abOn,
                                    const std::array<int, CHANNEL_COUNT>& anCode) {
    CPhotogateLayout layout;
    int nPhotogates = 0;
    int nAnalogueChannel = 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!abOn[ch]) continue;
        const int nCode = anCode[ch];
        if (IsPhotogateChannelCode(nCode)) {
            layout.anDigitalChannelId[nPhotogates++] = ch + 1;
        } else {
            ++layout.nAnalogueChannels;
            if (nAnalogueChannel == 0) nAnalogueChannel = ch + 1;
        }
    }
    if (nPhotogates > 0) {
        if (layout.nAnalogueChannels == 0) {
            layout.nInputMode = nPhotogates;
        } else {
            layout.nInputMode = 4 + layout.nAnalogueChannels;
            if (layout.nAnalogueChannels == 1) layout.nDigitalInputs = nAnalogueChannel;
        }
    }
    return layout;
}

void ApplySensorDefaults(const CSensorCatalogue& catalogue, CCaptureState& st, CSensorChannelState& ss,
                         CSensorSetupState& setup, ISensorDefaultsView& view) {
    // 1. Which channels are on.
    std::array<bool, CHANNEL_COUNT> abOn{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        abOn[ch] =
            st.m_abChannelRange[ch] != 0 && st.m_anChannelOption[ch] != 0 && !setup.m_abSensorUnknown[ch];
    // The voltage/current pair and the 3-axis sensor measure on the channels
    // their set-up dialogs chose; the set-up frame asks the device for no
    // others, so no others are on.
    if (st.m_bViSensor) {
        if (st.m_nViSelection == 2) abOn[0] = false;
        if (st.m_nViSelection == 1) abOn[1] = false;
    }
    if (st.m_b3AxisSensor) {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (!st.m_ab3AxisChoice[ch]) abOn[ch] = false;
    }
    if (st.m_nSetupOption) abOn[3] = true;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        st.m_abChannelOn[ch] = abOn[ch] ? 1 : 0;
    const bool bAnyOn = abOn[0] || abOn[1] || abOn[2] || abOn[3];

    // 2. Channel records.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (ch == 3 && st.m_nSetupOption)
            SetInternalTemperature(st);
        else
            SetChannelSensorRecord(catalogue, st, ss, ch, st.m_anSensorIndex[ch]);
    }

    // 3. Y ranges.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        view.SetChannelYRange(ch, st.m_aChannelUnit[ch].fMin, st.m_aChannelUnit[ch].fMax);

    // 4. Photogate input mode.
    std::array<int, CHANNEL_COUNT> anCode{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        anCode[ch] = st.m_aChannelUnit[ch].nSensorCode;
    setup.m_abMedian = {};
    const CPhotogateLayout layout = PhotogateLayoutFor(abOn, anCode);
    setup.m_nInputMode = layout.nInputMode;
    setup.m_anDigitalChannelId = layout.anDigitalChannelId;
    setup.m_nDigitalInputs = layout.nDigitalInputs;
    setup.m_nDigitalBit = layout.nAnalogueChannels;
    view.SetDecoderInputMode(setup.m_nInputMode, setup.m_anDigitalChannelId, setup.m_nDigitalInputs);

    // 5. Channel titles.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        view.ShowChannelTitle(ch, abOn[ch]);

    // 6. Sensors the user or the set-up chose pick rate and time afresh. With
    // no channel on there is nothing to choose from: the current ones stay.
    const float fPreviousRate = st.m_fSampleRate;
    const int nPreviousRateCode = st.m_nRateCode;
    const BYTE nPreviousDeviceCode = st.m_nDeviceRateCode;
    const int nPreviousDuration = st.m_nDuration;
    const BYTE nPreviousTimeIndex = st.m_nTimeIndex;
    bool bUserChoice = st.m_nSetupOption != 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (st.m_anChannelOption[ch] == 1) bUserChoice = true;
    if (bUserChoice && bAnyOn) {
        st.m_fSampleRate = 0.0f;
        st.m_nDuration = 0;
    }

    // 7. The sensors' lowest rate and time.
    bool bAnyDigital = false;
    for (BYTE b : st.m_abDigitalChannel)
        if (b) bAnyDigital = true;
    if (st.m_b3AxisSensor) {
        EnforceMinimum(st, Minimum(50.0f, 30));
    } else if (bAnyDigital) {
        EnforceMinimum(st, Minimum(8000.0f, 5));
    } else {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            if (!abOn[ch]) continue;
            const int nCode = anCode[ch];
            const bool b16Bit = view.Is16BitSensor(nCode);
            st.m_ab16BitChannel[ch] = b16Bit ? 1 : 0;
            view.SetDecoderChannelSensor(ch, nCode, b16Bit);
            setup.m_abTraceMode[ch] = IsTraceModeSerial(st.m_anUvfSerial[ch]) ? 1 : 0;

            float fRate = st.m_fSampleRate;
            BYTE nRateCode = st.m_nDeviceRateCode;
            int nSeconds = st.m_nDuration;
            BYTE nTimeIndex = st.m_nTimeIndex;
            if (view.ApplyDecoderSensorConstraints(ch, fRate, nRateCode, nSeconds, nTimeIndex)) {
                st.m_fSampleRate = fRate;
                st.m_nRateCode = RateCodeForSampleRate(fRate);
                st.m_nDeviceRateCode = nRateCode;
                st.m_nDuration = nSeconds;
                st.m_nTimeIndex = nTimeIndex;
                continue;
            }
            const CSensorMinimum m = SensorMinimumFor(nCode, st.m_nDeviceType);
            EnforceMinimum(st, m);
            if (m.bMedian) setup.m_abMedian[ch] = 1;
            if (m.bAutoStop) st.m_bAutoStop = 1;
        }
    }

    // 8. Photogate modes.
    if (setup.m_nInputMode == 1)
        EnforceMinimum(st, Minimum(10000.0f, 5));
    else if (setup.m_nInputMode >= 2 && setup.m_nInputMode <= 4)
        EnforceMinimum(st, Minimum(4000.0f, 5));

    // Nothing chose a usable rate or time: keep the previous ones.
    if (!(st.m_fSampleRate > 0.0f) || st.m_nDuration <= 0) {
        st.m_fSampleRate = fPreviousRate;
        st.m_nRateCode = nPreviousRateCode;
        st.m_nDeviceRateCode = nPreviousDeviceCode;
        st.m_nDuration = nPreviousDuration;
        st.m_nTimeIndex = nPreviousTimeIndex;
    }

    // 9. Calibration records and the limits of the device and link.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        LoadChannelCalibration(catalogue, ss, ch, st.m_aChannelUnit[ch].nSensorCode);
    view.LimitSampleRate();

    // 10. Samples of the capture, the decoder's rate, the rate code.
    const float fRate = st.m_fSampleRate;
    st.SetTotalSamples(SamplesForRateAndTime(fRate, st.m_nDuration));
    view.SetDecoderSampleRate(fRate, st.m_nDuration);
    st.m_nRateCode = RateCodeForSampleRate(fRate);

    // 11. The set-up frame, unless only hand-entered data is shown.
    if (!view.AllChannelsOwnData()) view.SendSetupFrame();

    // 12. Block length.
    st.m_bTimeChanged = 1;
    st.m_nSamplesPerTick = SamplesPerTickForRate(fRate);

    // 13. Median block.
    bool bMedian = false;
    for (BYTE b : setup.m_abMedian)
        if (b) bMedian = true;
    if (bMedian) {
        if (fRate >= 50.0f) {
            st.m_nMedianBlock = static_cast<int>(fRate / 50.0f);
        } else {
            Notifier().ShowMessage(Msg::MedianRateTooLow, ENotifyIcon::Error);
            st.m_nMedianBlock = 1;
        }
    }

    // 14. The current channel: the first that is on.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (abOn[ch]) {
            st.m_nCurChannel = ch;
            break;
        }
    }

    // 15, 16. A fresh display for the new sensors.
    st.m_nSampleCount = 0;
    view.RebuildDisplayForDefaults();

    // 17. The weather unit: its wiring once, then its channels, shown on the
    // meters; identification stays suspended until the next sensor selection.
    bool bWeather = false;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (abOn[ch] && st.m_aChannelUnit[ch].nSensorCode == SENSOR_WEATHER) bWeather = true;
    if (bWeather && !st.m_bWeatherSetUp) {
        setup.m_bWeatherMode = 1;
        st.m_bSensorDialogOpen = 1;
        const bool bDone = view.RunWeatherSetup();
        st.m_bSensorDialogOpen = 0;
        if (bDone) {
            st.m_bWeatherSetUp = 1;
            view.ShowMeterDisplay();
            AssignWeatherChannels(catalogue, st);
            view.PostSensorIdentified();
        }
    }

    // 18. The drop counter: its maximum volume and volume per drop.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!abOn[ch] || st.m_aChannelUnit[ch].nSensorCode != SENSOR_DROP_COUNTER) continue;
        SetUpDropCounter(st, ss, view, ch);
        break;
    }

    // 19. Rotary motion: the disc diameter sets the range of the first
    // distance channel.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const int nCode = st.m_aChannelUnit[ch].nSensorCode;
        if (nCode != SENSOR_ROTARY_DISTANCE && nCode != SENSOR_ROTARY_DISTANCE_2) continue;
        float fDiameter = st.m_fDiscDiameter;
        st.m_bSensorDialogOpen = 1;
        const bool bDone = view.RunRotarySetting(fDiameter);
        st.m_bSensorDialogOpen = 0;
        if (bDone) {
            st.m_fDiscDiameter = fDiameter;
            const float fLimit = RotaryDistanceLimit(fDiameter);
            st.m_aChannelUnit[ch].fMin = -fLimit;
            st.m_aChannelUnit[ch].fMax = fLimit;
            view.SetChannelYRange(ch, -fLimit, fLimit);
            view.RebuildGraph();
        }
        break;
    }
}

void SetUpDropCounter(CCaptureState& st, CSensorChannelState& ss, ISensorDefaultsView& view, int ch) {
    int nSetting = ClampDropSetting(ss.m_nDropSetting);
    float fVolume = st.m_afDropVolume[ch];
    st.m_bSensorDialogOpen = 1;
    if (view.RunDropSetting(nSetting, fVolume)) {
        float fCalibrated = fVolume;
        if (view.RunDropCalibration(fCalibrated)) fVolume = fCalibrated;
    }
    st.m_bSensorDialogOpen = 0;
    st.m_afDropVolume[ch] = fVolume;
    ss.m_nDropSetting = ClampDropSetting(nSetting);
    CChannelUnitInfo& unit = st.m_aChannelUnit[ch];
    unit.fMax = static_cast<float>(DropMaxVolume(ss.m_nDropSetting));
    view.SetChannelYRange(ch, unit.fMin, unit.fMax);
    view.RebuildGraph();
}

void AssignWeatherChannels(const CSensorCatalogue& catalogue, CCaptureState& st) {
    constexpr struct {
        int nCode;
        WORD nSerial;
    } kChannels[] = {{SENSOR_WEATHER_TEMPERATURE, 18}, {SENSOR_WEATHER_HUMIDITY, 6}, {SENSOR_WEATHER, 99}};
    for (int ch = 0; ch < 3; ++ch) {
        QString strName;
        int nGroup0 = 0, nId = 0, nPosition = 0;
        if (catalogue.FindSensorByCode(kChannels[ch].nCode, strName, nGroup0, nId, nPosition)) {
            st.m_anSensorGroup[ch] = nGroup0;
            st.m_abChannelRange[ch] = static_cast<BYTE>(nId);
            st.m_anSensorIndex[ch] = static_cast<WORD>(nPosition);
            st.m_strSensorName[ch] = strName;
        }
        st.m_anChannelOption[ch] = 1;
        st.m_anUvfSerial[ch] = kChannels[ch].nSerial;
    }
    st.m_nSetupOption = 1;
}

void ApplyChannelSensors(const CSensorCatalogue& catalogue, CCaptureState& st, CSensorChannelState& ss,
                         CSensorSetupState& setup, ISensorDefaultsView& view) {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const int nCode = st.m_anIdentifiedCode[ch];
        if (nCode == 0) continue;
        // 1. The channel is on; in unit mode only the sub-channels the user enabled.
        st.m_abChannelOn[ch] = (!st.m_bUnitMode || (st.m_abChannelRange[ch] & 0x80)) ? 1 : 0;

        int nFamily = 0, nEntry = 0;
        if (ss.FindWirelessEntry(nCode, nFamily, nEntry)) {
            // 2. A built-in wireless sensor: its table entry.
            const CWirelessSensorSpec& spec = ss.m_aWirelessSensors[nFamily];
            CChannelUnitInfo& unit = st.m_aChannelUnit[ch];
            unit.nDecimals = static_cast<WORD>(spec.anDecimals[nEntry]);
            unit.nSensorCode = static_cast<WORD>(spec.anCode[nEntry]);
            unit.fMin = spec.afMin[nEntry];
            unit.fMax = spec.afMax[nEntry];
            unit.SetUnit(ss.WirelessUnit(nCode));
            st.m_strSensorName[ch] = st.m_strIdentifiedName[ch];
            st.m_abZeroOn[ch] = 0;
            // The cart's force and acceleration may be zeroed, its distance and velocity not.
            BYTE bZeroable = spec.abZeroable[nEntry];
            if (nFamily == WIRELESS_CART)
                bZeroable =
                    (nCode == SENSOR_WIRELESS_CART_FIRST || nCode == SENSOR_WIRELESS_CART_FIRST + 1) ? 1 : 0;
            ss.m_aChannelCoef[ch].nZeroable = bZeroable;
        } else if (nCode > 0) {
            // 3. A catalogue sensor: the first record with that code.
            QString strName;
            int nGroup0 = 0, nId = 0;
            int nPosition = static_cast<int>(catalogue.m_SensorList.size());
            catalogue.FindSensorByCode(nCode, strName, nGroup0, nId, nPosition);
            SetChannelSensorRecord(catalogue, st, ss, ch, nPosition);
            if (catalogue.SensorAt(nPosition)) st.m_anSensorIndex[ch] = static_cast<WORD>(nPosition);
            LoadChannelCalibration(catalogue, ss, ch, nCode);
            st.m_strSensorName[ch] = st.m_strIdentifiedName[ch];
            st.m_abZeroOn[ch] = 0;
        }
    }

    // 4. Empty ring buffers.
    view.ResetChannelFifos();

    // 5. Rate and time.
    if (st.m_bRemoteLogLoading) {
        // A remote-log download keeps the logger's rate and time.
        // The slow rates have device codes of their own; a rate outside the
        // tables is reported and the device code stays as it was.
        if (auto code = DeviceCodeForSampleRate(st.m_fSampleRate)) st.m_nDeviceRateCode = *code;
        st.m_nTimeIndex = static_cast<BYTE>(DurationToIndex(st.m_nDuration));
        st.SetTotalSamples(SamplesForRateAndTime(st.m_fSampleRate, st.m_nDuration));
        const int nLogged = st.m_nRemoteLogSamples;
        st.m_nSamplesPerTick = std::max(1, std::min(nLogged, 128));
    } else {
        SetDefaultRateAndTime(st, setup.m_abMedian);
    }

    // 6. The capture settings.
    view.ApplyCaptureSettings();
}
