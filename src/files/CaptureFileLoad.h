#pragma once
// The loader's steps after a file has been read and applied that need no
// window: channel options, each channel's sensor from the catalogue (or the
// built-in wireless table, or the derived channels' fixed names), the
// microphone channel, the capture step and median block, the selected
// channel, the X ranges and the stretch step. TView is the view (or a test's
// stand-in): it inherits the state parts that ICaptureFileView hands out.
#include "files/CaptureFileApply.h"
#include "graph/MouseTools.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorConversion.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorChannels.h"

#include <QStringList>

#include <algorithm>

/// What the loader needs from the decoder and the toolbars beyond applying.
class ICaptureFileLoadSink : public ICaptureFileApplySink {
public:
    virtual void SetDecoderChannelRange(int ch, double dScale, double dMin, double dMax) = 0;
    virtual void SetDecoderActiveChannels(const std::array<bool, CHANNEL_COUNT>& abActive) = 0;
    /// Microphone mode on: "Turn Mic off" shown and "Turn Mic On" hidden; off the other way round.
    virtual void ShowMicButtons(bool bMicOn) = 0;
    /// Leaves data-analysis mode (Exit Analysis), putting back the channel
    /// state that the mode saved.
    virtual void ExitAnalysis() = 0;
};

namespace CaptureFile {

inline bool IsWirelessFileCode(int c) {
    return (c >= 1001 && c <= 1006) || (c >= 1008 && c <= 1017) || (c >= 1022 && c <= 1024) ||
           (c >= 1033 && c <= 1038);
}

inline bool IsMedianDefaultCode(int c) {
    return c == 56 || c == 65 || c == 68 || c == 69 || c == 575 || c == 635;
}

inline bool IsLoadedSensorChannel(int c) {
    // Own channels (650 on) keep the names and units the file gives them: the
    // sensor set knows them only as "My Own Data" until the table is plotted.
    return !(c >= 650 && c <= 672) && c != SENSOR_SOUND_CARD && c != SENSOR_STETHOSCOPE && c != 681;
}

/// The channels whose sensor the load takes from the catalogue, with their
/// codes: the active channels of the file, or, when the file shows a
/// regression in data-analysis mode, those of the state that leaving the mode
/// puts back (the load leaves it before it sets the sensors). The channel
/// that shows the regression line keeps its line.
struct CLoadedSensorChannels {
    std::array<bool, CHANNEL_COUNT> abFromCatalogue{};
    std::array<int, CHANNEL_COUNT> anCode{};
};
inline CLoadedSensorChannels LoadedSensorChannels(const CCaptureFileData& d) {
    CLoadedSensorChannels r;
    const bool bLeavesAnalysis = d.regression && d.regression->bOn && d.dataAnalysis && d.dataAnalysis->bOn;
    const int nLineChannel = d.dataAnalysis && !bLeavesAnalysis ? d.dataAnalysis->nRegressionLineChannel : 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const bool bOn = bLeavesAnalysis ? d.dataAnalysis->anSavedChannelOn[ch] != 0 : d.abChannelOn[ch] != 0;
        const int c = bLeavesAnalysis ? d.dataAnalysis->anSavedCode[ch] : d.anSensorCode[ch];
        r.anCode[ch] = c;
        r.abFromCatalogue[ch] =
            bOn && IsLoadedSensorChannel(c) && !IsWirelessFileCode(c) && nLineChannel != ch + 1;
    }
    return r;
}

/// The sensor record a loaded channel takes: the first with its code, else
/// the record at the channel's list position after the reset (0). Null when
/// that position lies beyond the sensor list.
inline const CSensorStruct* LoadedSensorRecord(const CSensorCatalogue& catalogue, int nCode) {
    QString strName;
    int nGroup0 = 0, nId = 0, nPosition = -1;
    if (!catalogue.FindSensorByCode(nCode, strName, nGroup0, nId, nPosition)) nPosition = 0;
    return catalogue.SensorAt(nPosition);
}

/// Checks before anything is applied that the sensor of every channel the
/// load sets from the catalogue can be set: a record at its list position
/// and its group in the group list. Returns the message, or empty.
inline QString CheckFileSensors(const CSensorCatalogue& catalogue, const CCaptureFileData& d,
                                const QString& strPath) {
    const CLoadedSensorChannels loaded = LoadedSensorChannels(d);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!loaded.abFromCatalogue[ch]) continue;
        const CSensorStruct* pRec = LoadedSensorRecord(catalogue, loaded.anCode[ch]);
        if (!pRec) return FileMsg::SensorMissing.arg(strPath).arg(ch + 1).arg(loaded.anCode[ch]);
        QString strName;
        int nGroup0 = 0, nId = 0, nPosition = -1;
        // A code the list does not have names no group of its own.
        if (!catalogue.FindSensorByCode(loaded.anCode[ch], strName, nGroup0, nId, nPosition)) continue;
        const int nGroupPos = pRec->nGroup - 1;
        if (nGroupPos < 0 || nGroupPos >= static_cast<int>(catalogue.m_GroupList.size()))
            return FileMsg::GroupMissing.arg(ch);
    }
    return {};
}

/// What the channel rebuild of a load came to.
struct CLoadedChannelsResult {
    /// The messages to show, in order.
    QStringList astrMessages;
    /// A channel's sensor record was missing: the rest of the load is abandoned.
    bool bAbandoned = false;
};

/// Steps 7 to 20 of the load, the parts without a window.
template <class TView>
CLoadedChannelsResult RebuildLoadedChannels(TView& v, const CSensorCatalogue& catalogue,
                                            ICaptureFileLoadSink& sink) {
    CLoadedChannelsResult result;
    QStringList& astrMessages = result.astrMessages;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        v.m_anChannelOption[ch] = v.m_abChannelOn[ch] ? 1 : 2;
    if (v.m_aChannelUnit[3].nSensorCode == SENSOR_INTERNAL_TEMPERATURE) v.m_anChannelOption[3] = 2;
    // A regression is fitted again at the end of the load; shown in
    // data-analysis mode, the mode is left first, so that the channels are
    // rebuilt as they were before the regression.
    // Leaving it hides the read-out, which the file shows as it was saved (the
    // regression, fitted again, shows its own result).
    if (v.m_bLinearRegression) {
        v.m_bRegressionFromFile = 1;
        if (v.m_bDataAnalysis) {
            const BYTE bReadout = v.CursorLabel().m_bVisible;
            sink.ExitAnalysis();
            v.CursorLabel().m_bVisible = bReadout;
        }
    }
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        sink.SetDecoderChannelSensor(ch, v.m_aChannelUnit[ch].nSensorCode, false);
        sink.SetDecoderChannelRange(ch, 1.0, v.m_adYMin[ch], v.m_adYMax[ch]);
    }
    v.m_ab16BitChannel.fill(0);

    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const int c = v.m_aChannelUnit[ch].nSensorCode;
        CChannelUnitInfo& unit = v.m_aChannelUnit[ch];
        if (v.m_abChannelOn[ch] && IsLoadedSensorChannel(c) && v.m_nRegressionLineChannel != ch + 1) {
            // An own-data table's sensor column keeps the decimals its readings
            // were shown with, which the file holds beside them.
            const WORD nOwnDataDecimals = unit.nDecimals;
            const bool bFound = SetChannelSensorByCode(catalogue, v, v, ch, c);
            if (v.m_bOwnDataPlotted) unit.nDecimals = nOwnDataDecimals;
            LoadChannelCalibration(catalogue, v, ch, c);
            if ((c == 610 && ch == 0) || (c == 611 && ch == 1) || (c == 612 && ch == 2)) {
                v.m_b3AxisSensor = 1;
                v.m_ab3AxisChoice[ch] = 1;
            }
            int nFamily = 0, nEntry = 0;
            if (IsWirelessFileCode(c) && v.FindWirelessEntry(c, nFamily, nEntry)) {
                const CWirelessSensorSpec& spec = v.m_aWirelessSensors[nFamily];
                v.m_strSensorName[ch] = v.WirelessName(c);
                unit.SetUnit(v.WirelessUnit(c));
                unit.nDecimals = static_cast<WORD>(spec.anDecimals[nEntry]);
                unit.fMin = spec.afMin[nEntry];
                unit.fMax = spec.afMax[nEntry];
                v.m_strGroupName[ch].clear();
                v.m_abChannelRange[ch] = static_cast<BYTE>(c & 0xFF);
                v.m_anChannelOption[ch] = 1;
                v.m_anSensorGroup[ch] = 0;
                v.m_abTraceMode[ch] = 0;
                v.m_abMedian[ch] = 0;
                v.m_anUvfSerial[ch] = 1;
            } else if (!catalogue.SensorAt(v.m_anSensorIndex[ch])) {
                // The channel's list position lies beyond the sensor list: the
                // rest of the load is abandoned (CheckFileSensors refuses such
                // a file before anything is applied).
                result.bAbandoned = true;
                return result;
            } else if (bFound) {
                // Only a code the list has takes its record's name and group: for
                // any other code the record at the list position is another sensor's.
                const CSensorStruct* pRec = catalogue.SensorAt(v.m_anSensorIndex[ch]);
                v.m_strSensorName[ch] = pRec->strName;
                v.m_anSensorGroup[ch] = pRec->nGroup - 1;
                v.m_abChannelRange[ch] = static_cast<BYTE>(pRec->nId);
                const int nGroupPos = pRec->nGroup - 1;
                if (nGroupPos >= 0 && nGroupPos < static_cast<int>(catalogue.m_GroupList.size()))
                    v.m_strGroupName[ch] = catalogue.m_GroupList[static_cast<std::size_t>(nGroupPos)].strName;
                const int nCoefPos = pRec->nCode - 1;
                const int nSerial = nCoefPos >= 0 && nCoefPos < static_cast<int>(catalogue.m_CoefList.size())
                                        ? catalogue.m_CoefList[static_cast<std::size_t>(nCoefPos)].nSerial
                                        : 0;
                v.m_anUvfSerial[ch] = static_cast<WORD>(nSerial);
                static constexpr int NO_TRACE[] = {0, 1, 2, 5, 6, 12, 13, 14, 16, 19, 97, 98, 99};
                v.m_abTraceMode[ch] =
                    std::find(std::begin(NO_TRACE), std::end(NO_TRACE), nSerial) == std::end(NO_TRACE);
                v.m_ab16BitChannel[ch] = sink.Is16BitSensor(c) ? 1 : 0;
                v.m_abMedian[ch] = IsMedianDefaultCode(c) ? 1 : 0;
                v.m_anChannelStart[ch] = v.m_nTotalSamples - v.m_nSamplesPerTick;
                v.m_abZoomState[ch] = 1;
            }
        } else if (c == SENSOR_FIRST_DERIVATIVE || c == SENSOR_SECOND_DERIVATIVE) {
            // The title and unit the file carries for the derivative stay;
            // a file without them gets the fixed ones.
            const bool bFirst = c == SENSOR_FIRST_DERIVATIVE;
            if (!v.m_abFileDerivedUnit[ch])
                unit.SetUnit(bFirst ? QStringLiteral("m/s") : QStringLiteral("m/s²"));
            if (!v.m_abFileDerivedTitle[ch])
                v.m_strSensorName[ch] = bFirst ? AnalysisText::FirstDifferentiationTitle
                                               : AnalysisText::SecondDifferentiationTitle;
        } else if (c == SENSOR_AREA) {
            const int s = std::clamp<int>(v.m_nIntegrationIndex, 0, CHANNEL_COUNT - 1);
            const QString strUnit = v.m_aChannelUnit[s].strUnit;
            unit.SetUnit(QStringLiteral("%1 * s").arg(strUnit));
            const float fArea = v.m_fIntegrationArea;
            v.m_strSensorName[ch] = UiText::Area +
                                    QString::number(fArea, 'f', fArea < 0.005f ? 6 : 3) + QLatin1Char(' ') +
                                    unit.strUnit;
        } else if (c == SENSOR_EDGE_VELOCITY) {
            unit.SetUnit(QStringLiteral("m/s"));
            v.m_strSensorName[ch] = UiText::EdgeVelocityName;
            unit.nDecimals = 3;
            unit.fMin = 0.0f;
            unit.fMax = 10.0f;
        }
    }
    if (v.m_bBleMode)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (v.m_aChannelUnit[ch].nSensorCode == 581) {
                v.m_ab16BitChannel[ch] = 1;
                v.m_aChannelCoef[ch].nCalType = 1;
            }
    if (v.m_bFileSelectedFirstActive)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            v.m_adYMin[ch] = v.m_aChannelUnit[ch].fMin;
            v.m_adYMax[ch] = v.m_aChannelUnit[ch].fMax;
        }
    CChannelUnitInfo& u4 = v.m_aChannelUnit[3];
    if (u4.nSensorCode == SENSOR_INTERNAL_TEMPERATURE) {
        v.m_strSensorName[3] = UiText::InternalTemperatureName;
        u4.SetUnit(QStringLiteral("°C"));
        u4.nDecimals = 1;
        u4.fMin = -40.0f;
        u4.fMax = 125.0f;
        v.m_anUvfSerial[3] = 3;
        v.m_abTraceMode[3] = 1;
        v.m_nSetupOption = 1;
    } else if (u4.nSensorCode == 681) {
        v.m_strSensorName[3] = UiText::MagnitudeName;
        u4.SetUnit(QStringLiteral("V"));
        u4.nDecimals = 2;
        u4.fMin = 0.0f;
        u4.fMax = 10.0f;
        v.m_anUvfSerial[3] = 0;
        v.m_ab3AxisChoice[3] = 1;
    }
    const int c1 = v.m_aChannelUnit[0].nSensorCode;
    if (c1 == SENSOR_SOUND_CARD || c1 == SENSOR_STETHOSCOPE) {
        v.m_strSensorName[0] = c1 == SENSOR_SOUND_CARD ? UiText::SoundCardName
                                                       : UiText::StethoscopeName;
        CChannelUnitInfo& u1 = v.m_aChannelUnit[0];
        u1.SetUnit(QStringLiteral("V"));
        v.m_anUvfSerial[0] = 99;
        v.m_abTraceMode[0] = 0;
        u1.nDecimals = 3;
        u1.fMin = -2.5f;
        u1.fMax = 2.5f;
        v.m_fSampleRate = 44100.0f;
        v.m_nTotalSamples = std::clamp<long long>(static_cast<long long>(v.m_nDuration) * 44100LL,
                                                  std::max(2, static_cast<int>(v.m_nSampleCount)),
                                                  v.m_aSampleStore.Capacity());
        v.m_nSamplesPerTick = 8820;
        v.m_bMicMode = 1;
        sink.ShowMicButtons(true);
    } else {
        v.m_bMicMode = 0;
        sink.ShowMicButtons(false);
    }

    // The capture step and the median block follow the rate.
    v.m_bTimeChanged = 1;
    const float fRate = v.m_fSampleRate;
    if (c1 != SENSOR_SOUND_CARD && c1 != SENSOR_STETHOSCOPE)
        v.m_nSamplesPerTick = fRate <= 1.0f ? 1 : static_cast<int>(fRate * 0.2f);
    if (std::any_of(v.m_abMedian.begin(), v.m_abMedian.end(), [](BYTE b) { return b != 0; })) {
        if (fRate < 50.0f) {
            astrMessages << FileMsg::MedianRateTooLow;
            v.m_nMedianBlock = 1;
        } else {
            v.m_nMedianBlock = static_cast<int>(fRate / 50.0f);
        }
    }
    std::array<bool, CHANNEL_COUNT> abActive{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        abActive[ch] = v.m_abChannelOn[ch] != 0;
    sink.SetDecoderActiveChannels(abActive);
    if (!v.m_bFileChannelSelected)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (abActive[ch]) {
                v.m_nCurChannel = ch;
                break;
            }
    return result;
}

/// A .vqd file stores values for some sensors: they become counts over the
/// channel's display range. A range of zero width leaves the channel alone.
template <class TView> void ConvertVqdValuesToCounts(TView& v) {
    static constexpr int CODES[] = {54, 60, 63, 165, 308, 323, 326, 577, 579, 580, 581, 587, 599, 604, 624};
    const int n = std::min<int>(v.m_nSampleCount, v.m_aSampleStore.Capacity());
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const CChannelUnitInfo& unit = v.m_aChannelUnit[ch];
        if (std::find(std::begin(CODES), std::end(CODES), unit.nSensorCode) == std::end(CODES)) continue;
        const double dMin = unit.fMin;
        const double dWidth = static_cast<double>(unit.fMax) - dMin;
        if (dWidth == 0.0) continue;
        CSampleEntry* p = v.m_aSampleStore.Channel(ch);
        for (int i = 0; i < n; ++i)
            p[i].dSample =
                (ConvertByCalibration(v, v, ch, p[i].dSample * 5.0 / 4096.0) - dMin) * 4096.0 / dWidth;
    }
}

/// The X ranges of a load: outside Chn1-vs-Chn2 mode and without zoom, every
/// channel's X range is the capture time and zoom level 0 takes the
/// selected channel's range; otherwise the file's ranges stay.
template <class TView> void SetLoadedXRanges(TView& v) {
    if (!v.m_bXYMode && v.m_nZoomLevel == -1) {
        v.m_adXMin.fill(0.0);
        v.m_adXMax.fill(static_cast<double>(v.m_nDuration) * 1000.0);
        const int cur = std::clamp(v.m_nCurChannel, 0, CHANNEL_COUNT - 1);
        v.m_adZoomXMin[0] = v.m_adXMin[cur];
        v.m_adZoomXMax[0] = v.m_adXMax[cur];
    }
}

/// The stretch step after a load: the one after the file's, back to 0 past
/// the last (1 in Chn1-vs-Chn2 mode, 4 otherwise).
template <class TView> void SetLoadedStretchStep(TView& v) {
    v.m_nStretchStep = v.m_nFileStretchStep + 1;
    if ((v.m_bXYMode && v.m_nStretchStep > 1) || (!v.m_bXYMode && v.m_nStretchStep >= 5))
        v.m_nStretchStep = 0;
}

} // namespace CaptureFile
