#pragma once
// Between the view's state and a CCaptureFileData: collecting what the writer
// writes, the sample source that reads the store in capture order, and
// applying a file that has been read and checked. TView is a type that
// inherits CCaptureState, CSensorChannelState, CSensorSetupState,
// CViewSettingsState and CCaptureFileState (the view, or a test's stand-in),
// and whose CursorLabel() and ResultLabel() give the measurement read-out and
// the analysis result labels (members m_bVisible and m_strText).
#include "acquisition/CaptureState.h"
#include "files/CaptureFile.h"
#include "graph/MouseTools.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorConversion.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

/// What applying a file needs beyond the state: the decoder, the Y axes,
/// the own-data dialog and the channel titles.
class ICaptureFileApplySink {
public:
    virtual ~ICaptureFileApplySink() = default;
    virtual bool Is16BitSensor(int nCode) = 0;
    virtual void SetDecoderChannelSensor(int ch, int nCode, bool b16Bit) = 0;
    /// The channel's Y axis takes a range.
    virtual void SetChannelYAxisRange(int ch, double dMin, double dMax) = 0;
    virtual void SetOwnDataPlotted(bool bPlotted) = 0;
    virtual void ResetOwnDataTable() = 0;
    virtual void HideChannelTitles() = 0;
};

namespace CaptureFile {

/// The float rate of a rate code (0 for a code the table does not name).
inline float SampleRateOfCode(int nRateCode) {
    switch (nRateCode) {
    case 60000:
        return 0.1f;
    case 60001:
        return 1.0f / 60.0f;
    case 60002:
        return 1.0f / 600.0f;
    case 60003:
        return 1.0f / 3600.0f;
    default:
        return nRateCode > 0 && nRateCode < 60000 ? static_cast<float>(nRateCode) : 0.0f;
    }
}

/// Converts a raw value of the store to its 16-bit form (truncated toward
/// zero); counts values that did not fit (they keep the nearest end).
inline std::uint16_t StoredValue(double dRaw, bool bScaled, long long& nSaturated) {
    const double d = bScaled ? dRaw * 5000.0 : dRaw;
    if (d > -1.0 && d < 65536.0) return static_cast<std::uint16_t>(static_cast<int>(d));
    ++nSaturated;
    return d >= 65536.0 ? 65535 : 0; // negative or NaN: 0
}

/// Reads an active channel's samples from the store in capture order.
class CStoreSampleSource : public ICaptureSampleSource {
public:
    explicit CStoreSampleSource(const CCaptureState& state) : m_state(state) {}
    void ReadSamples(int nSlot, int nFirst, int nCount, std::uint16_t* pOut) override {
        const bool bScaled = IsScaledValueCode(m_state.m_aChannelUnit[nSlot].nSensorCode);
        const CSampleEntry* pSteps = m_state.m_aSampleStore.Channel(nSlot);
        const int nCapacity = m_state.m_aSampleStore.Capacity();
        const int nWrap =
            m_state.m_bStoreFromZero ? nCapacity : std::clamp<int>(m_state.m_nTotalSamples, 1, nCapacity);
        int nStep = m_state.CaptureOrderStep(nSlot, nFirst);
        if (nStep < 0 || nStep >= nWrap) nStep = 0;
        long long nSaturated = 0;
        // In runs up to the wrap, so the inner loop has no test but the value's.
        while (nCount > 0) {
            const int nRun = std::min(nCount, nWrap - nStep);
            const CSampleEntry* p = pSteps + nStep;
            for (int i = 0; i < nRun; ++i)
                pOut[i] = StoredValue(p[i].dSample, bScaled, nSaturated);
            pOut += nRun;
            nCount -= nRun;
            nStep = 0;
        }
        m_nSaturated += nSaturated;
    }
    long long Saturated() const { return m_nSaturated; }

private:
    const CCaptureState& m_state;
    long long m_nSaturated = 0;
};

template <class TView> CCaptureFileData CollectCaptureFile(TView& v) {
    CCaptureFileData d;
    d.nChannelCombo = v.m_nChannelCombo;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        d.abChannelOn[ch] = v.m_abChannelOn[ch] ? 1 : 0;
        d.anSensorCode[ch] = v.m_aChannelUnit[ch].nSensorCode;
    }
    // No active channel: -1, and no entries.
    if (v.ActiveChannelCount() == 0) d.nChannelCombo = -1;
    d.nRateCode = v.m_nRateCode;
    d.nDuration = v.m_nDuration;
    d.nSampleCount = std::clamp<int>(v.m_nSampleCount, 0, std::min(MAX_SAMPLES, v.m_aSampleStore.Capacity()));

    auto anyActive = [&](auto fn) {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (v.m_abChannelOn[ch] && fn(ch)) return true;
        return false;
    };
    if (v.m_bPrintInfo) d.astrPrintInfo = v.m_strPrintInfo;
    if (anyActive([&](int ch) { return v.m_abZeroOn[ch] != 0; })) {
        CCaptureFileData::CZero z;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            z.abOn[ch] = v.m_abZeroOn[ch];
            z.afOffset[ch] = v.m_afZeroOffset[ch];
        }
        d.zero = z;
    }
    d.strVersion = v.m_strProgramVersion;
    if (anyActive([&](int ch) { return v.m_aChannelUnit[ch].nSensorCode == SENSOR_DROP_COUNTER; })) {
        CCaptureFileData::CDrop dr;
        dr.nSetting = static_cast<BYTE>(v.m_nDropSetting);
        dr.afVolume = v.m_afDropVolume;
        d.drop = dr;
    }
    if (v.m_nZoomLevel >= 0) {
        CCaptureFileData::CZoom z;
        z.nLevel = GraphTools::ZoomLevelForFile(v.m_nZoomLevel);
        z.abState = v.m_abZoomState;
        std::copy_n(v.m_adZoomXMin.begin(), z.adMin.size(), z.adMin.begin());
        std::copy_n(v.m_adZoomXMax.begin(), z.adMax.size(), z.adMax.begin());
        d.zoom = z;
    }
    CCaptureFileData::CXY xy;
    xy.bMode = static_cast<BYTE>(v.m_bXYMode);
    xy.anSaved = v.m_anXYSaved;
    xy.anMax = v.m_anTracePixelMax;
    xy.anMin = v.m_anTracePixelMin;
    d.xy = xy;
    d.nCurChannel = v.m_nCurChannel;
    d.xScale = CCaptureFileData::CRanges{v.m_adXMin, v.m_adXMax};
    d.yScale = CCaptureFileData::CRanges{v.m_adYMin, v.m_adYMax};
    if (!v.m_bHideMeasureMarks) d.cursor = CCaptureFileData::CCursor{0, v.m_nCursorMode, v.m_afCursorValue};
    if (v.CursorLabel().m_bVisible) d.cursorLabel = CFileLabel{v.CursorLabel().m_bVisible, v.CursorLabel().m_strText};
    d.abMedian = v.m_abMedian;
    d.abSeparate = std::array<BYTE, 2>{v.m_bSeparateX, v.m_bSeparateY};
    const bool bDiff = v.m_abDifferentiation[0] || v.m_abDifferentiation[4];
    if (bDiff) d.abDifferentiation = v.m_abDifferentiation;
    if (std::any_of(v.m_abMedian.begin(), v.m_abMedian.end(), [](BYTE b) { return b != 0; })) {
        CCaptureFileData::CDownscale ds;
        // The file holds at most DISPLAY_POINTS values a channel.
        const int m = std::clamp(v.m_nDownscaleCount, 0, CCaptureFileState::DISPLAY_POINTS);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            const auto& ad = v.m_adDisplay[ch];
            const int n = std::min<int>(m, static_cast<int>(ad.size()));
            ds.adDisplay[ch].assign(ad.begin(), ad.begin() + n);
            ds.adDisplay[ch].resize(static_cast<std::size_t>(m), 0.0);
        }
        d.downscale = std::move(ds);
    }
    if (v.m_bDataAnalysis) {
        CCaptureFileData::CDataAnalysis a;
        a.bOn = v.m_bDataAnalysis;
        a.nRegressionLineChannel = v.m_nRegressionLineChannel;
        a.nSavedChannelCombo = v.m_nSavedChannelCombo;
        a.nSavedCurChannel = v.m_nSavedCurChannel;
        a.anSavedChannelOn = v.m_anSavedChannelOn;
        a.adSavedYMin = v.m_adSavedYMin;
        a.adSavedYMax = v.m_adSavedYMax;
        a.astrSavedUnit = v.m_szSavedUnit;
        a.anSavedCode = v.m_anSavedCode;
        a.afSavedRange = v.m_afSavedRange;
        d.dataAnalysis = a;
    }
    if (bDiff || (v.m_bDataAnalysis && v.m_bLinearRegression) || v.m_bIntegration) {
        std::array<std::array<float, 2>, CHANNEL_COUNT> r{};
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            r[ch] = {v.m_aChannelUnit[ch].fMin, v.m_aChannelUnit[ch].fMax};
        d.afYRange = r;
    }
    std::array<QString, CHANNEL_COUNT> astrUnit;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        astrUnit[ch] = v.m_aChannelUnit[ch].strUnit;
    if (bDiff) {
        d.astrTitle = v.m_strSensorName;
        d.astrUnit = astrUnit;
    }
    d.resultLabel = CFileLabel{v.ResultLabel().m_bVisible, v.ResultLabel().m_strText};
    CCaptureFileData::CBox box;
    box.bExists = v.m_bBoxSelect[1];
    box.bDragging = v.m_bBoxSelect[0];
    box.afEdge = v.m_afBoxSelectValue;
    d.box = box;
    d.regression = CCaptureFileData::CRegression{v.m_bLinearRegression, v.m_nRegressionChannel};
    if (v.m_bOwnDataPlotted) {
        d.astrOwnUnit = astrUnit;
        CCaptureFileData::COwnData o;
        o.bPlotted = v.m_bOwnDataPlotted;
        o.bConnect = v.m_bOwnDataConnect;
        o.bShowMarkers = v.m_bOwnDataShowMarkers;
        const int n = std::min(d.nSampleCount, MAX_OWN_DATA_ROWS);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            o.anDecimals[ch] = static_cast<short>(v.m_aChannelUnit[ch].nDecimals);
            o.astrName[ch] = v.m_strSensorName[ch];
            // Store entry j holds table row j; the file carries rows 1 .. N.
            auto& values = v.m_adOwnDataValues[ch];
            for (int i = 0; i < n; ++i)
                values[i] = v.m_abChannelOn[ch] && i + 1 < v.m_aSampleStore.Capacity()
                                ? v.m_aSampleStore.Sample(ch, i + 1)
                                : 0.0;
            o.adValues[ch].assign(values.begin(), values.begin() + n);
        }
        d.ownData = std::move(o);
    }
    if (v.m_bEqualizeOn) {
        CCaptureFileData::CEqualize e;
        e.bOn = v.m_bEqualizeOn;
        e.nState = v.m_nEqualizeState;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            e.afOffset[ch] = v.m_afEqualizeOffset[ch];
        d.equalize = e;
    }
    d.nAutoStop = v.m_bAutoStop;
    v.m_nGraphMeter = v.m_bMeterMode ? 0 : 1;
    d.nGraphMeter = v.m_nGraphMeter;
    d.nDeviceType = v.m_nDeviceType;
    d.nStretchStep = v.m_nStretchStep != 0 ? v.m_nStretchStep - 1 : (v.m_bXYMode ? 1 : 4);
    if (v.m_bPhotogateSpeed) {
        CCaptureFileData::CPhotogate p;
        p.fWidth = v.m_fPhotogateWidth;
        p.bFirstDip = v.m_bPhotogateFirstDip;
        p.bDipHigh = v.m_bPhotogateDipHigh;
        int nGates = 0;
        for (int ch = 0; ch < CHANNEL_COUNT && nGates < CCaptureFileState::PHOTOGATE_CHANNELS; ++ch)
            if (v.m_abChannelOn[ch] == 1 && v.m_aChannelUnit[ch].nSensorCode == SENSOR_PHOTOGATE) ++nGates;
        v.m_nPhotogateChannels = static_cast<short>(nGates);
        for (int g = 0; g < nGates; ++g) {
            const CPhotogateEvents& ev = v.m_aPhotogateEvents[g];
            const int c = std::clamp<int>(ev.nCount, 0, CPhotogateEvents::MAX_EVENTS);
            std::vector<std::array<float, 2>> pairs(static_cast<std::size_t>(c));
            for (int i = 0; i < c; ++i)
                pairs[static_cast<std::size_t>(i)] = {ev.afSpeed[i], ev.afTime[i]};
            p.aEvents.push_back(std::move(pairs));
        }
        d.photogate = std::move(p);
    }
    d.fDiscDiameter = v.m_fDiscDiameter;
    if (v.m_bIntegration)
        d.integration = CCaptureFileData::CIntegration{static_cast<short>(v.m_nIntegrationIndex), v.m_fIntegrationArea};
    d.fCartScale = v.m_fCartScale;
    d.bBle40 = v.m_bBleMode == 1;
    return d;
}

/// Writes the file's samples into the store, from step 0. Returns false
/// when the file no longer held every sample it was checked with (those
/// missing are 0).
template <class TView> bool StoreFileSamples(const CCaptureFileData& d, TView& v) {
    const int n = std::min(d.nSampleCount, v.m_aSampleStore.Capacity());
    bool bComplete = true;
    std::vector<std::uint16_t> chunk;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!d.HasSamples(ch)) continue;
        CSampleEntry* p = v.m_aSampleStore.Channel(ch);
        const bool bScaled = !d.bVqd && IsScaledValueCode(v.m_aChannelUnit[ch].nSensorCode);
        auto store = [&](const std::uint16_t* q, int nFirst, int nCount) {
            CSampleEntry* s = p + nFirst;
            if (d.bVqd) {
                for (int i = 0; i < nCount; ++i)
                    s[i].dSample = static_cast<std::int16_t>(q[i]);
            } else if (bScaled) {
                for (int i = 0; i < nCount; ++i)
                    s[i].dSample = q[i] / 5000.0;
            } else {
                for (int i = 0; i < nCount; ++i)
                    s[i].dSample = q[i];
            }
        };
        constexpr int CHUNK = 1 << 18;
        chunk.resize(static_cast<std::size_t>(std::min(n, CHUNK)));
        for (int nFirst = 0; nFirst < n; nFirst += CHUNK) {
            const int nCount = std::min(CHUNK, n - nFirst);
            if (d.pSampleFile) {
                bComplete = d.ReadSamplesFromFile(ch, nFirst, nCount, chunk.data()) && bComplete;
            } else {
                for (int i = 0; i < nCount; ++i)
                    chunk[static_cast<std::size_t>(i)] = d.SampleAt(ch, nFirst + i);
            }
            store(chunk.data(), nFirst, nCount);
        }
    }
    return bComplete;
}

/// Re-creates the area channel of an integration read from a file.
template <class TView> void RecreateAreaChannel(TView& v, ICaptureFileApplySink& sink, int s) {
    UpdateChannelFormulaKind(v, v, s, v.m_aSampleStore.Sample(s, 0) * 5.0 / 4096.0);
    const CChannelCoef& coef = v.m_aChannelCoef[s];
    const CChannelUnitInfo& unit = v.m_aChannelUnit[s];
    auto count = [&](double value) -> std::optional<int> {
        double d = 0.0;
        switch (v.m_anFormulaKind[s]) {
        case FORMULA_LINEAR:
            if (coef.fSlope == 0.0f) return std::nullopt;
            d = (value - coef.fOffset) / coef.fSlope * 819.2;
            break;
        case FORMULA_RANGE_SCALED:
            return 4095;
        case FORMULA_RAW_LINEAR:
            if (coef.fSlope == 0.0f) return std::nullopt;
            d = value / coef.fSlope + coef.fOffset;
            break;
        case FORMULA_RAW_ROTARY:
            if (coef.fSlope == 0.0f || v.m_fDiscDiameter == 0.0f) return std::nullopt;
            d = value / (coef.fSlope * v.m_fDiscDiameter / 54.73) + coef.fOffset;
            break;
        default:
            return std::nullopt;
        }
        if (!std::isfinite(d) || d > std::numeric_limits<int>::max() || d < std::numeric_limits<int>::min())
            return std::nullopt;
        return static_cast<int>(d);
    };
    if (auto a = count(unit.fMax)) v.m_anTwoPointA[s] = *a;
    if (auto b = count(unit.fMin)) v.m_anTwoPointB[s] = *b;
    for (int a = 0; a < CHANNEL_COUNT; ++a) {
        if (!v.m_abChannelOn[a] || v.m_aChannelUnit[a].nSensorCode != SENSOR_AREA) continue;
        v.m_nIntegrationChannel = static_cast<short>(a);
        v.m_anTwoPointA[a] = v.m_anTwoPointA[s];
        v.m_anTwoPointB[a] = v.m_anTwoPointB[s];
        v.m_aChannelUnit[a].fMin = unit.fMin;
        v.m_aChannelUnit[a].fMax = unit.fMax;
        v.m_adYMin[a] = v.m_adYMin[s];
        v.m_adYMax[a] = v.m_adYMax[s];
        sink.SetChannelYAxisRange(a, v.m_adYMin[a], v.m_adYMax[a]);
        v.m_abMedian[a] = 0;
        break;
    }
}

/// Applies a file that has been read and checked: what the readers put into
/// the view. The caller has reset the view first. Returns false when the
/// file changed after it was checked and some samples could not be read.
template <class TView>
bool ApplyCaptureFile(const CCaptureFileData& d, TView& v, ICaptureFileApplySink& sink) {
    v.m_nFileLayout = d.nFileLayout;
    v.m_bFileWideText = d.bWideText ? 1 : 0;
    v.m_nChannelCombo = d.nChannelCombo;
    if (!d.bVqd) v.m_bBleMode = 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!d.abChannelOn[ch]) continue;
        v.m_abChannelOn[ch] = 1;
        v.m_aChannelUnit[ch].nSensorCode = d.anSensorCode[ch];
        const bool b16 = sink.Is16BitSensor(d.anSensorCode[ch]);
        v.m_ab16BitChannel[ch] = b16 ? 1 : 0;
        sink.SetDecoderChannelSensor(ch, d.anSensorCode[ch], b16);
    }
    v.m_nRateCode = d.nRateCode;
    if (const float f = SampleRateOfCode(d.nRateCode); f > 0.0f) v.m_fSampleRate = f;
    v.m_nDuration = d.nDuration;
    const int nCapacity = v.m_aSampleStore.Capacity();
    const double dTotal = std::trunc(static_cast<double>(d.nDuration) * v.m_fSampleRate);
    v.m_nTotalSamples = static_cast<int>(
        std::clamp(dTotal, static_cast<double>(std::max(2, d.nSampleCount)), static_cast<double>(nCapacity)));
    v.m_nSampleCount = d.nSampleCount;
    const bool bSamplesComplete = StoreFileSamples(d, v);
    v.m_nZoomLevel = -1;
    v.m_bFileChannelSelected = 0;
    v.m_bFileSelectedFirstActive = 0;

    auto active = [&](int ch) { return v.m_abChannelOn[ch] != 0; };
    if (d.astrPrintInfo) {
        v.m_strPrintInfo = *d.astrPrintInfo;
        v.m_bPrintInfo = 1;
    }
    if (d.zero)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (active(ch)) {
                v.m_abZeroOn[ch] = d.zero->abOn[ch];
                v.m_afZeroOffset[ch] = d.zero->afOffset[ch];
            }
    if (d.strVersion) v.m_strFileVersion = *d.strVersion;
    if (d.drop) {
        // The setting indexes the drop counter's seven maximum volumes; a
        // file's byte beyond them takes the nearest.
        v.m_nDropSetting = std::clamp(static_cast<int>(d.drop->nSetting), 0, 6);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (active(ch)) v.m_afDropVolume[ch] = d.drop->afVolume[ch];
    }
    if (d.zoom) {
        v.m_nZoomLevel = d.zoom->nLevel;
        v.m_abZoomState = d.zoom->abState;
        std::copy_n(d.zoom->adMin.begin(), d.zoom->adMin.size(), v.m_adZoomXMin.begin());
        std::copy_n(d.zoom->adMax.begin(), d.zoom->adMax.size(), v.m_adZoomXMax.begin());
    }
    if (d.xy) {
        v.m_bXYMode = d.xy->bMode;
        v.m_anXYSaved = d.xy->anSaved;
        v.m_anTracePixelMax = d.xy->anMax;
        v.m_anTracePixelMin = d.xy->anMin;
        const float fRate = v.m_fSampleRate;
        if (fRate > 0.0f) {
            v.m_afXYScale[1] = static_cast<float>(v.m_anTracePixelMax[0]) * 1000.0f / fRate;
            v.m_afXYScale[0] = static_cast<float>(v.m_anTracePixelMin[0]) * 1000.0f / fRate;
        }
    }
    if (d.nCurChannel) {
        v.m_nCurChannel = *d.nCurChannel;
        v.m_bFileChannelSelected = 1;
        if (d.bVqd && !active(v.m_nCurChannel)) {
            for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
                if (active(ch)) {
                    v.m_nCurChannel = ch;
                    break;
                }
            v.m_bFileSelectedFirstActive = 1;
        }
    }
    if (d.xScale) {
        v.m_adXMin = d.xScale->adMin;
        v.m_adXMax = d.xScale->adMax;
    }
    if (d.yScale)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (active(ch)) {
                v.m_adYMin[ch] = d.yScale->adMin[ch];
                v.m_adYMax[ch] = d.yScale->adMax[ch];
            }
    if (d.cursor) {
        v.m_bHideMeasureMarks = d.bVqd ? 0 : d.cursor->bHide;
        v.m_nCursorMode = d.cursor->nMode;
        v.m_afCursorValue = d.cursor->afValue;
        if (d.bVqd) {
            sink.HideChannelTitles();
            v.CursorLabel().m_bVisible = 1;
            v.CursorLabel().m_strText = QStringLiteral(" ");
        }
    }
    if (d.cursorLabel) {
        v.CursorLabel().m_bVisible = d.cursorLabel->m_bVisible;
        v.CursorLabel().m_strText += d.cursorLabel->m_strText;
    }
    if (d.abMedian)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (active(ch)) v.m_abMedian[ch] = (*d.abMedian)[ch];
    if (d.abSeparate) v.m_bSeparateX = (*d.abSeparate)[0];
    if (d.abDifferentiation)
        for (int i : {0, 7, 5, 4, 8, 6})
            v.m_abDifferentiation[i] = (*d.abDifferentiation)[i];
    if (d.downscale) {
        const int m = static_cast<int>(d.downscale->adDisplay[0].size());
        v.m_nDownscaleCount = m;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            v.m_adDisplay[ch].assign(d.downscale->adDisplay[ch].begin(), d.downscale->adDisplay[ch].begin() + m);
    }
    if (d.dataAnalysis) {
        const auto& a = *d.dataAnalysis;
        v.m_bDataAnalysis = a.bOn;
        v.m_nRegressionLineChannel = a.nRegressionLineChannel;
        v.m_nSavedChannelCombo = a.nSavedChannelCombo;
        v.m_nSavedCurChannel = a.nSavedCurChannel;
        v.m_anSavedChannelOn = a.anSavedChannelOn;
        v.m_adSavedYMin = a.adSavedYMin;
        v.m_adSavedYMax = a.adSavedYMax;
        v.m_szSavedUnit = a.astrSavedUnit;
        v.m_anSavedCode = a.anSavedCode;
        v.m_afSavedRange = a.afSavedRange;
    }
    if (d.afYRange)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (active(ch)) {
                v.m_aChannelUnit[ch].fMin = (*d.afYRange)[ch][0];
                v.m_aChannelUnit[ch].fMax = (*d.afYRange)[ch][1];
            }
    if (d.astrTitle) v.m_strSensorName = *d.astrTitle;
    if (d.astrUnit)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            v.m_aChannelUnit[ch].SetUnit((*d.astrUnit)[ch]);
    if (d.resultLabel) {
        v.ResultLabel().m_bVisible = d.resultLabel->m_bVisible;
        v.ResultLabel().m_strText = d.resultLabel->m_strText;
    }
    if (d.box) {
        v.m_bBoxSelect[1] = d.box->bExists;
        v.m_bBoxSelect[0] = d.box->bDragging;
        v.m_afBoxSelectValue = d.box->afEdge;
        v.m_bBoxFromFile = 1;
    }
    if (d.regression) {
        v.m_bLinearRegression = d.regression->bOn;
        v.m_nRegressionChannelFile = d.regression->nChannel;
    }
    if (d.astrOwnUnit)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            v.m_aChannelUnit[ch].SetUnit((*d.astrOwnUnit)[ch]);
    if (d.ownData) {
        const auto& o = *d.ownData;
        v.m_bOwnDataPlotted = o.bPlotted ? 1 : 0;
        sink.SetOwnDataPlotted(o.bPlotted != 0);
        sink.ResetOwnDataTable();
        v.m_bOwnDataConnect = o.bConnect;
        v.m_bOwnDataShowMarkers = o.bShowMarkers;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            v.m_aChannelUnit[ch].nDecimals = static_cast<WORD>(std::max<short>(0, o.anDecimals[ch]));
            v.m_strSensorName[ch] = o.astrName[ch];
            const int nFirst = d.bVqd ? 0 : 1;
            const auto& values = o.adValues[ch];
            for (std::size_t i = 0; i < values.size() && nFirst + i < v.m_adOwnDataValues[ch].size(); ++i)
                v.m_adOwnDataValues[ch][nFirst + i] = values[i];
        }
    }
    if (d.equalize) {
        v.m_bEqualizeOn = d.equalize->bOn;
        v.m_nEqualizeState = d.equalize->nState;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (active(ch)) v.m_afEqualizeOffset[ch] = d.equalize->afOffset[ch];
    }
    if (d.nAutoStop) v.m_bAutoStop = *d.nAutoStop;
    if (d.nGraphMeter) v.m_nGraphMeter = *d.nGraphMeter;
    if (d.nDeviceType) v.m_nDeviceType = *d.nDeviceType;
    if (d.nStretchStep) v.m_nFileStretchStep = *d.nStretchStep;
    if (d.photogate) {
        const auto& p = *d.photogate;
        v.m_fPhotogateWidth = p.fWidth;
        v.m_bPhotogateFirstDip = p.bFirstDip;
        v.m_bPhotogateDipHigh = p.bDipHigh;
        v.m_bPhotogateSpeed = 1;
        v.m_nPhotogateChannels = static_cast<short>(p.aEvents.size());
        for (std::size_t g = 0; g < p.aEvents.size() && g < v.m_aPhotogateEvents.size(); ++g) {
            CPhotogateEvents& ev = v.m_aPhotogateEvents[g];
            ev.nCount = static_cast<short>(p.aEvents[g].size());
            for (std::size_t i = 0; i < p.aEvents[g].size() && i < ev.afSpeed.size(); ++i) {
                ev.afSpeed[i] = p.aEvents[g][i][0];
                ev.afTime[i] = p.aEvents[g][i][1];
            }
        }
    }
    if (d.fDiscDiameter) v.m_fDiscDiameter = *d.fDiscDiameter;
    if (d.integration) {
        v.m_bIntegration = 1;
        v.m_nIntegrationIndex = d.integration->nIndex;
        v.m_fIntegrationArea = d.integration->fArea;
        RecreateAreaChannel(v, sink, d.integration->nIndex);
    }
    if (d.fCartScale) v.m_fCartScale = *d.fCartScale;
    if (d.bBle40) v.m_bBleMode = 1;
    if (d.annotations) {
        v.m_bFileAnnotations = d.annotations->bPresent;
        v.m_strFileAnnotation = d.annotations->astrText;
        v.m_anFileAnnotationPos = d.annotations->anPos;
        v.m_anFileAnnotationValue = d.annotations->anValue;
    }
    if (d.anSensCal) v.m_anSensCal = *d.anSensCal;
    return bSamplesComplete;
}

} // namespace CaptureFile
