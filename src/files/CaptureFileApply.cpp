// Between the view's state and a CCaptureFileData: collecting what the writer
// writes, the sample source that reads the store in capture order, and
// applying a file that has been read and checked.
#include "files/CaptureFileApply.h"

#include "graph/MouseTools.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorConversion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace CaptureFile {

namespace {

/// The state parts of the view, as collecting and applying a file use them.
/// Lambdas take a part by an init-capture (`&cap = cap`): clang before 16
/// cannot capture a structured binding.
struct CFileStateParts {
    // Each reference is bound once from the view's accessors, so writes through a part change the
    // view's own state. The callers destructure the struct by structured bindings, which follow
    // the member declaration order below; reordering the fields would silently swap cap, sen,
    // setup and the rest.
    explicit CFileStateParts(ICaptureFileView& v)
        : cap(v.FileCaptureState()), sen(v.FileSensorChannels()), setup(v.FileSensorSetup()),
          vs(v.FileViewSettings()), fs(v.FileState()), gr(v.FileGraphState()), an(v.FileAnalysisState()) {}
    CCaptureState& cap;
    CSensorChannelState& sen;
    CSensorSetupState& setup;
    CViewSettingsState& vs;
    CCaptureFileState& fs;
    CGraphState& gr;
    CAnalysisState& an;
};

} // namespace

// Copies nCount values of slot nSlot into pOut. nFirst is a capture-order position, and
// CaptureOrderStep turns it into a store step. Reading continues upward from that step and wraps
// back to step 0 at nWrap.
void CStoreSampleSource::ReadSamples(int nSlot, bool bScaled, int nFirst, int nCount, std::uint16_t* pOut) {
    const CSampleEntry* pSteps = m_state.m_aSampleStore.Channel(nSlot);
    const int nCapacity = m_state.m_aSampleStore.Capacity();
    // A store filled from step 0 wraps at its full capacity. Otherwise it wraps at the capture's
    // total sample count, kept within 1 .. capacity, so nWrap is never 0.
    const int nWrap =
        m_state.m_bStoreFromZero ? nCapacity : std::clamp<int>(m_state.m_nTotalSamples, 1, nCapacity);
    int nStep = m_state.CaptureOrderStep(nSlot, nFirst);
    // A step that the mapping puts outside 0 .. nWrap-1 restarts the read at the store's first
    // step.
    if (nStep < 0 || nStep >= nWrap) nStep = 0;
    // StoredValue updates this local count. It is added to m_nSaturated once, after all runs.
    long long nSaturated = 0;
    // In runs up to the wrap, so the inner loop has no test but the value's.
    while (nCount > 0) {
        // nStep is below nWrap, so every run holds at least one value and the loop ends. Example:
        // nWrap 600, start step 550, nCount 100 gives one run of steps 550..599, then a run of
        // steps 0..49.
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

// Fills a CCaptureFileData from the view's state; each optional section is set only when its
// condition below holds. It also writes fs.m_nGraphMeter and an.m_nPhotogateChannels, so
// collecting the file changes the view as well as reading it.
CCaptureFileData CollectCaptureFile(ICaptureFileView& v) {
    auto [cap, sen, setup, vs, fs, gr, an] = CFileStateParts(v);
    CCaptureFileData d;
    d.nChannelCombo = cap.m_nChannelCombo;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        d.abChannelOn[ch] = cap.m_abChannelOn[ch] ? 1 : 0;
        d.anSensorCode[ch] = cap.m_aChannelUnit[ch].nSensorCode;
    }
    // No active channel: -1, and no entries.
    if (cap.ActiveChannelCount() == 0) d.nChannelCombo = -1;
    d.nRateCode = cap.m_nRateCode;
    d.nDuration = cap.m_nDuration;
    // The count written never exceeds the store's capacity or MAX_SAMPLES, and a negative count
    // becomes 0. Example: with a capacity of 4000 below MAX_SAMPLES, 5000 samples are written as
    // 4000.
    d.nSampleCount = std::clamp<int>(cap.m_nSampleCount, 0, std::min(MAX_SAMPLES, cap.m_aSampleStore.Capacity()));

    // True when fn holds for at least one switched-on channel; the values of channels that are off
    // are never tested.
    auto anyActive = [&, &cap = cap](auto fn) {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (cap.m_abChannelOn[ch] && fn(ch)) return true;
        return false;
    };
    if (vs.m_bPrintInfo) d.astrPrintInfo = vs.m_strPrintInfo;
    // The zero section is written only when an active channel has zeroing on. It then carries the
    // flags and offsets of every channel, including inactive ones.
    if (anyActive([&, &cap = cap](int ch) { return cap.m_abZeroOn[ch] != 0; })) {
        CCaptureFileData::CZero z;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            z.abOn[ch] = cap.m_abZeroOn[ch];
            z.afOffset[ch] = cap.m_afZeroOffset[ch];
        }
        d.zero = z;
    }
    d.strVersion = vs.m_strProgramVersion;
    // The drop section is present only when some active channel is a drop counter. The setting is
    // narrowed to a byte.
    if (anyActive([&, &cap = cap](int ch) { return cap.m_aChannelUnit[ch].nSensorCode == SENSOR_DROP_COUNTER; })) {
        CCaptureFileData::CDrop dr;
        dr.nSetting = static_cast<BYTE>(sen.m_nDropSetting);
        dr.afVolume = cap.m_afDropVolume;
        d.drop = dr;
    }
    // A negative zoom level means no zoom, and then no zoom section is written. copy_n takes as
    // many limits as the file's arrays hold, so the graph's zoom arrays must be at least that
    // long.
    if (vs.m_nZoomLevel >= 0) {
        CCaptureFileData::CZoom z;
        z.nLevel = GraphTools::ZoomLevelForFile(vs.m_nZoomLevel);
        z.abState = vs.m_abZoomState;
        std::copy_n(gr.m_adZoomXMin.begin(), z.adMin.size(), z.adMin.begin());
        std::copy_n(gr.m_adZoomXMax.begin(), z.adMax.size(), z.adMax.begin());
        d.zoom = z;
    }
    // The XY section is written on every save, whether XY mode is on or not.
    CCaptureFileData::CXY xy;
    xy.bMode = static_cast<BYTE>(vs.m_bXYMode);
    xy.anSaved = vs.m_anXYSaved;
    xy.anMax = gr.m_anTracePixelMax;
    xy.anMin = gr.m_anTracePixelMin;
    d.xy = xy;
    d.nCurChannel = cap.m_nCurChannel;
    d.xScale = CCaptureFileData::CRanges{vs.m_adXMin, vs.m_adXMax};
    d.yScale = CCaptureFileData::CRanges{vs.m_adYMin, vs.m_adYMax};
    // The cursor section exists only while measure marks are shown; it carries the mode and the
    // four value-space cursor positions.
    if (!vs.m_bHideMeasureMarks) d.cursor = CCaptureFileData::CCursor{0, vs.m_nCursorMode, fs.m_afCursorValue};
    // The label is written only when visible, so a written cursor label always has its visible
    // flag set.
    if (v.FileCursorLabel().m_bVisible) d.cursorLabel = CFileLabel{v.FileCursorLabel().m_bVisible, v.FileCursorLabel().m_strText};
    d.abMedian = setup.m_abMedian;
    d.abSeparate = std::array<BYTE, 2>{vs.m_bSeparateX, vs.m_bSeparateY};
    // Only entries 0 and 4 decide this, but when either is set the whole differentiation array
    // goes to the file.
    const bool bDiff = an.m_abDifferentiation[0] || an.m_abDifferentiation[4];
    if (bDiff) d.abDifferentiation = an.m_abDifferentiation;
    // Any set median flag, even one for an inactive channel, makes the writer include the
    // downscaled display values.
    if (std::any_of(setup.m_abMedian.begin(), setup.m_abMedian.end(), [](BYTE b) { return b != 0; })) {
        CCaptureFileData::CDownscale ds;
        // The file holds at most DISPLAY_POINTS values a channel.
        const int m = std::clamp(gr.m_nDownscaleCount, 0, CCaptureFileState::DISPLAY_POINTS);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            const auto& ad = gr.m_adDisplay[ch];
            const int n = std::min<int>(m, static_cast<int>(ad.size()));
            ds.adDisplay[ch].assign(ad.begin(), ad.begin() + n);
            // Every channel is padded with zeros to exactly m values. ApplyCaptureFile takes
            // channel 0's length as the length of all channels.
            ds.adDisplay[ch].resize(static_cast<std::size_t>(m), 0.0);
        }
        d.downscale = std::move(ds);
    }
    if (an.m_bDataAnalysis) {
        CCaptureFileData::CDataAnalysis a;
        a.bOn = an.m_bDataAnalysis;
        a.nRegressionLineChannel = an.m_nRegressionLineChannel;
        a.nSavedChannelCombo = an.m_nSavedChannelCombo;
        a.nSavedCurChannel = an.m_nSavedCurChannel;
        a.anSavedChannelOn = an.m_anSavedChannelOn;
        a.adSavedYMin = an.m_adSavedYMin;
        a.adSavedYMax = an.m_adSavedYMax;
        a.astrSavedUnit = an.m_szSavedUnit;
        a.anSavedCode = an.m_anSavedCode;
        a.afSavedRange = an.m_afSavedRange;
        d.dataAnalysis = a;
        // The analysis shows some channels in place of others: a channel it
        // hides still holds its capture, which Exit Analysis shows again.
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            d.abHiddenCapture[ch] = !cap.m_abChannelOn[ch] && an.m_anSavedChannelOn[ch] ? 1 : 0;
    }
    // Per-channel Y ranges are written for differentiation, for a regression in data-analysis
    // mode, or for an integration. These are the cases whose channel ranges differ from the
    // sensor's own.
    if (bDiff || (an.m_bDataAnalysis && an.m_bLinearRegression) || an.m_bIntegration) {
        std::array<std::array<float, 2>, CHANNEL_COUNT> r{};
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            r[ch] = {cap.m_aChannelUnit[ch].fMin, cap.m_aChannelUnit[ch].fMax};
        d.afYRange = r;
    }
    // The units are gathered on every save. They are written as the derivative units only with
    // differentiation, and as the own-data units only when own data is plotted.
    std::array<QString, CHANNEL_COUNT> astrUnit;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        astrUnit[ch] = cap.m_aChannelUnit[ch].strUnit;
    if (bDiff) {
        d.astrTitle = cap.m_strSensorName;
        d.astrUnit = astrUnit;
    }
    // The result label is written on every save, with its visible flag as it stands.
    d.resultLabel = CFileLabel{v.FileResultLabel().m_bVisible, v.FileResultLabel().m_strText};
    // Entry 1 of m_bBoxSelect says a selection box exists; entry 0 says it is being dragged.
    CCaptureFileData::CBox box;
    box.bExists = vs.m_bBoxSelect[1];
    box.bDragging = vs.m_bBoxSelect[0];
    box.afEdge = fs.m_afBoxSelectValue;
    d.box = box;
    d.regression = CCaptureFileData::CRegression{an.m_bLinearRegression, an.m_nRegressionChannel};
    // n is bounded both by the clamped sample count above and by MAX_OWN_DATA_ROWS.
    if (cap.m_bOwnDataPlotted) {
        d.astrOwnUnit = astrUnit;
        CCaptureFileData::COwnData o;
        o.bPlotted = cap.m_bOwnDataPlotted;
        o.bConnect = vs.m_bOwnDataConnect;
        o.bShowMarkers = vs.m_bOwnDataShowMarkers;
        const int n = std::min(d.nSampleCount, MAX_OWN_DATA_ROWS);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            o.anDecimals[ch] = static_cast<short>(cap.m_aChannelUnit[ch].nDecimals);
            o.astrName[ch] = cap.m_strSensorName[ch];
            // Store entry j holds table row j; the file carries entries 1 .. N.
            // They go to the file only: the view's own-data values are the
            // table as it was typed, and a save leaves them as they are.
            auto& values = o.adValues[ch];
            // Every channel gets exactly n values. Inactive channels, and rows whose store entry
            // i+1 falls beyond the capacity, stay 0.
            values.assign(static_cast<std::size_t>(std::max(0, n)), 0.0);
            for (int i = 0; i < n; ++i)
                if (cap.m_abChannelOn[ch] && i + 1 < cap.m_aSampleStore.Capacity())
                    values[static_cast<std::size_t>(i)] = cap.m_aSampleStore.Sample(ch, i + 1);
        }
        d.ownData = std::move(o);
    }
    if (cap.m_bEqualizeOn) {
        CCaptureFileData::CEqualize e;
        e.bOn = cap.m_bEqualizeOn;
        e.nState = cap.m_nEqualizeState;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            e.afOffset[ch] = cap.m_afEqualizeOffset[ch];
        d.equalize = e;
    }
    d.nAutoStop = cap.m_bAutoStop;
    // The view's own graph/meter flag is set here as well as written: meter mode gives 0, graph
    // mode gives 1.
    fs.m_nGraphMeter = vs.m_bMeterMode ? 0 : 1;
    d.nGraphMeter = fs.m_nGraphMeter;
    d.nDeviceType = cap.m_nDeviceType;
    // A nonzero stretch step is written one lower (step 3 becomes 2). Step 0 is written as 1 in XY
    // mode and as 4 otherwise.
    d.nStretchStep = vs.m_nStretchStep != 0 ? vs.m_nStretchStep - 1 : (vs.m_bXYMode ? 1 : 4);
    // Gates are counted over active photogate channels in channel order, up to PHOTOGATE_CHANNELS.
    // Gate g's events come from m_aPhotogateEvents[g], so the event lists line up with that count.
    if (vs.m_bPhotogateSpeed) {
        CCaptureFileData::CPhotogate p;
        p.fWidth = vs.m_fPhotogateWidth;
        p.bFirstDip = vs.m_bPhotogateFirstDip;
        p.bDipHigh = vs.m_bPhotogateDipHigh;
        int nGates = 0;
        for (int ch = 0; ch < CHANNEL_COUNT && nGates < CCaptureFileState::PHOTOGATE_CHANNELS; ++ch)
            if (cap.m_abChannelOn[ch] == 1 && cap.m_aChannelUnit[ch].nSensorCode == SENSOR_PHOTOGATE) ++nGates;
        // The count is stored back into the analysis state before the events are copied.
        an.m_nPhotogateChannels = static_cast<short>(nGates);
        for (int g = 0; g < nGates; ++g) {
            const CPhotogateEvents& ev = an.m_aPhotogateEvents[g];
            // An event count outside 0 .. MAX_EVENTS is clamped, and each event is written as a
            // (speed, time) pair.
            const int c = std::clamp<int>(ev.nCount, 0, CPhotogateEvents::MAX_EVENTS);
            std::vector<std::array<float, 2>> pairs(static_cast<std::size_t>(c));
            for (int i = 0; i < c; ++i)
                pairs[static_cast<std::size_t>(i)] = {ev.afSpeed[i], ev.afTime[i]};
            p.aEvents.push_back(std::move(pairs));
        }
        d.photogate = std::move(p);
    }
    d.fDiscDiameter = cap.m_fDiscDiameter;
    if (an.m_bIntegration)
        d.integration = CCaptureFileData::CIntegration{static_cast<short>(an.m_nIntegrationIndex), an.m_fIntegrationArea};
    d.fCartScale = cap.m_fCartScale;
    // The file's BLE flag is set only for mode 1; any other mode writes false.
    d.bBle40 = cap.m_bBleMode == 1;
    return d;
}

/// Writes the file's samples into the store, from step 0. Returns false
/// when the file no longer held every sample it was checked with (those
/// missing are 0).
CStoreFill::CStoreFill(const CCaptureFileData& d, CCaptureState& cap)
    : m_d(d), m_cap(cap), m_nCount(std::max(0, std::min(d.nSampleCount, cap.m_aSampleStore.Capacity()))) {
    // m_nTotal is the number of samples the whole fill will write: m_nCount for each channel that
    // has samples. Percent divides by it.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (d.HasSamples(ch)) m_nTotal += m_nCount;
    // Moves to the first channel with samples before any Step call. When no channel has samples,
    // or m_nCount is 0, the fill starts with every channel passed.
    NextChannel();
}

// Skips channels without samples, and the current channel once m_nFirst has reached m_nCount. Each
// new channel starts again at entry 0.
void CStoreFill::NextChannel() {
    while (m_nChannel < CHANNEL_COUNT && (!m_d.HasSamples(m_nChannel) || m_nFirst >= m_nCount)) {
        ++m_nChannel;
        m_nFirst = 0;
    }
}

// Gives, per channel, how many store steps a CStoreFill for the same data and capacity writes. It
// uses the same clamp as the fill's constructor and 0 for channels without samples.
std::array<int, CHANNEL_COUNT> StepsTheFillWrites(const CCaptureFileData& d, int nCapacity) {
    std::array<int, CHANNEL_COUNT> an{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        an[ch] = d.HasSamples(ch) ? std::max(0, std::min(d.nSampleCount, nCapacity)) : 0;
    return an;
}

// Integer percent of samples written so far; a fill with nothing to write reports 100. Example: 3
// channels of 1000 samples with 1500 written gives 50.
int CStoreFill::Percent() const {
    return m_nTotal > 0 ? static_cast<int>(m_nDone * 100 / m_nTotal) : 100;
}

// Writes at most nMaxSamples samples per call, in chunks of at most CHUNK, moving on through the
// channels. A caller can therefore spread a large fill over several calls and show Percent between
// them.
bool CStoreFill::Step(long long nMaxSamples) {
    constexpr int CHUNK = 1 << 18;
    while (m_nChannel < CHANNEL_COUNT && nMaxSamples > 0) {
        const int ch = m_nChannel;
        // The sensor whose samples the block holds, as the writer chose it
        // (a capture under a best straight line or hidden by an analysis
        // keeps its own code); a block of no channel takes the current one.
        int nCode = m_d.SampleCode(ch);
        if (nCode < 0) nCode = m_cap.m_aChannelUnit[ch].nSensorCode;
        // Scaling depends on the chosen code, but a VQD file's values are never scaled.
        const bool bScaled = !m_d.bVqd && IsScaledValueCode(nCode);
        const int nCount = static_cast<int>(std::min<long long>({CHUNK, m_nCount - m_nFirst, nMaxSamples}));
        // The chunk buffer only grows, so later calls reuse its memory.
        m_chunk.resize(static_cast<std::size_t>(std::max(m_chunk.size(), static_cast<std::size_t>(nCount))));
        const int nFirst = m_nFirst;
        if (m_d.pSampleFile) {
            // The read comes before the && test, so reading goes on after a failed read, and one
            // failure keeps m_bComplete false for the rest of the fill.
            m_bComplete = m_d.ReadSamplesFromFile(ch, nFirst, nCount, m_chunk.data()) && m_bComplete;
        } else {
            for (int i = 0; i < nCount; ++i)
                m_chunk[static_cast<std::size_t>(i)] = m_d.SampleAt(ch, nFirst + i);
        }
        const std::uint16_t* q = m_chunk.data();
        // Entry nFirst of the file's channel goes to store step nFirst, so the store holds the
        // file's samples from step 0 in file order.
        CSampleEntry* s = m_cap.m_aSampleStore.Channel(ch) + nFirst;
        if (m_d.bVqd) {
            for (int i = 0; i < nCount; ++i)
                s[i].dSample = static_cast<std::int16_t>(q[i]);
        } else if (bScaled) {
            for (int i = 0; i < nCount; ++i)
                s[i].dSample = q[i] / 5000.0;
        } else {
            for (int i = 0; i < nCount; ++i)
                s[i].dSample = q[i];
        }
        m_nFirst += nCount;
        m_nDone += nCount;
        nMaxSamples -= nCount;
        NextChannel();
    }
    return Done();
}

// Runs the whole fill in one go, since the budget is never used up; the loop body is empty because
// Step does the work.
bool StoreFileSamples(const CCaptureFileData& d, CCaptureState& cap) {
    CStoreFill fill(d, cap);
    while (!fill.Step(std::numeric_limits<long long>::max())) {
    }
    return fill.Complete();
}

// The total is the duration times the sample rate of the file's rate code, truncated. When that
// code gives no positive rate, the current rate is used. The result is raised to at least the
// file's sample count (or 2) and capped at the capacity. Example: duration 10 at 50 per second
// gives 500. With 300 samples and capacity 4000 the result stays 500, while a duration of 0 gives
// 300.
int LoadedTotalSamples(const CCaptureFileData& d, float fCurrentRate, int nCapacity) {
    const float fFileRate = SampleRateOfCode(d.nRateCode);
    const double dTotal = std::trunc(static_cast<double>(d.nDuration) * (fFileRate > 0.0f ? fFileRate : fCurrentRate));
    return static_cast<int>(
        std::clamp(dTotal, static_cast<double>(std::max(2, d.nSampleCount)), static_cast<double>(nCapacity)));
}

// Clears the per-channel states that a file may set before it is applied: medians, trace modes and
// zeroing on every channel. It also turns off differentiation entries 0 and 4 to 8, which are the
// entries ApplyCaptureFile restores; entries 1 to 3 keep their values. The store is set to fill
// from step 0, matching how CStoreFill writes it.
void ResetForOpen(ICaptureFileView& v) {
    auto [cap, sen, setup, vs, fs, gr, an] = CFileStateParts(v);
    setup.m_abMedian.fill(0);
    setup.m_abTraceMode.fill(0);
    an.m_abDifferentiation[0] = 0;
    for (int i = 4; i <= 8; ++i)
        an.m_abDifferentiation[i] = 0;
    vs.m_bSeparateX = 0;
    vs.m_bSeparateY = 1;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        cap.m_abZeroOn[ch] = 0;
        cap.m_afZeroOffset[ch] = 0.0f;
        cap.m_abZeroPending[ch] = 0;
    }
    cap.m_bZeroing = 0;
    cap.m_bStoreFromZero = 1;
}

// Returns the sections a file may carry to their defaults before the file is applied. The cursor
// label must be cleared here because ApplyCaptureFile appends the file's label text to it.
void ResetForLoad(ICaptureFileView& v) {
    auto [cap, sen, setup, vs, fs, gr, an] = CFileStateParts(v);
    fs.m_nFileStretchStep = 1;
    vs.m_bPhotogateSpeed = 0;
    fs.m_nGraphMeter = 1;
    an.m_bIntegration = 0;
    cap.m_bOwnDataPlotted = 0;
    v.FileCursorLabel().m_bVisible = 0;
    v.FileCursorLabel().m_strText.clear();
    fs.m_bBoxFromFile = 0;
}

// Turns the value-space cursor and box positions into pixels on the X axis and on the Y axis of
// the current channel (clamped to a valid index). This needs the graph's axes, and it does nothing
// when there are none.
void PlaceLoadedMeasurePoints(ICaptureFileView& v) {
    auto [cap, sen, setup, vs, fs, gr, an] = CFileStateParts(v);
    if (gr.m_vecAxes.empty()) return;
    CGraphAxis& axisX = gr.m_vecAxes[0];
    // Cursor values are ordered x1, x2, y1, y2 in the file state, while m_rcCursor holds y1, y2 at
    // indexes 0 and 1 and x1, x2 at 2 and 3.
    CGraphAxis& axisY = gr.m_axisY[static_cast<std::size_t>(std::clamp(cap.m_nCurChannel, 0, CHANNEL_COUNT - 1))];
    if (!vs.m_bHideMeasureMarks) {
        vs.m_rcCursor[2] = axisX.ValueToPixel(fs.m_afCursorValue[0]).x;
        vs.m_rcCursor[3] = axisX.ValueToPixel(fs.m_afCursorValue[1]).x;
        vs.m_rcCursor[0] = axisY.ValueToPixel(fs.m_afCursorValue[2]).y;
        vs.m_rcCursor[1] = axisY.ValueToPixel(fs.m_afCursorValue[3]).y;
        // The tools' values, in their order (y1, y2, x1, x2).
        vs.m_adCursorValue = {fs.m_afCursorValue[2], fs.m_afCursorValue[3], fs.m_afCursorValue[0],
                              fs.m_afCursorValue[1]};
    }
    // The box is placed only when it came from the file and exists.
    if (fs.m_bBoxFromFile && vs.m_bBoxSelect[1])
        vs.m_anBoxSelect = {axisX.ValueToPixel(fs.m_afBoxSelectValue[0]).x,
                            axisX.ValueToPixel(fs.m_afBoxSelectValue[1]).x};
}

// The inverse of PlaceLoadedMeasurePoints: reads the cursor and box pixels back into values on the
// same axes. It is skipped when the graph has no axes, no X points or no plot height.
void MeasureValuesFromPixels(ICaptureFileView& v) {
    auto [cap, sen, setup, vs, fs, gr, an] = CFileStateParts(v);
    if (gr.m_vecAxes.empty() || gr.m_nXPointCount <= 0 || gr.m_rcPlot.Height() <= 0) return;
    CGraphAxis& axisX = gr.m_vecAxes[0];
    CGraphAxis& axisY = gr.m_axisY[static_cast<std::size_t>(std::clamp(cap.m_nCurChannel, 0, CHANNEL_COUNT - 1))];
    fs.m_afCursorValue[0] = static_cast<float>(axisX.PixelToValue(vs.m_rcCursor[2]));
    fs.m_afCursorValue[1] = static_cast<float>(axisX.PixelToValue(vs.m_rcCursor[3]));
    fs.m_afCursorValue[2] = static_cast<float>(axisY.PixelToValue(vs.m_rcCursor[0]));
    fs.m_afCursorValue[3] = static_cast<float>(axisY.PixelToValue(vs.m_rcCursor[1]));
    // The box edges are recomputed even when no box exists.
    fs.m_afBoxSelectValue[0] = static_cast<float>(axisX.PixelToValue(vs.m_anBoxSelect[0]));
    fs.m_afBoxSelectValue[1] = static_cast<float>(axisX.PixelToValue(vs.m_anBoxSelect[1]));
}

// Builds the readout text of the loaded measure marks for the current channel, using the cursor
// values in the file state.
QString LoadedMeasureText(ICaptureFileView& v) {
    const CCaptureState& cap = v.FileCaptureState();
    const CViewSettingsState& vs = v.FileViewSettings();
    const auto& afValue = v.FileState().m_afCursorValue;
    const int sel = std::clamp(cap.m_nCurChannel, 0, CHANNEL_COUNT - 1);
    const bool bXY = vs.m_bXYMode != 0;
    const CChannelUnitInfo& unit = cap.m_aChannelUnit[sel];
    // In XY mode the X text uses channel 2's decimals and unit (index 1), whatever channel is
    // current.
    const CChannelUnitInfo& unit2 = cap.m_aChannelUnit[1];
    const double x1 = afValue[0], x2 = afValue[1];
    const double y1 = afValue[2], y2 = afValue[3];
    const double dSpan = vs.m_adXMax[sel] - vs.m_adXMin[sel];
    auto point = [&](double x, double y) {
        const QString strX = bXY ? GraphTools::XYXText(x, unit2.nDecimals, unit2.strUnit) : GraphTools::TimeXText(x, dSpan);
        return UiText::ReadoutX + strX + UiText::ReadoutY +
               GraphTools::Format("%.2f %s\n", y, unit.strUnit);
    };
    // Mode 1 shows one point, headed by the channel's one-based number.
    if (vs.m_nCursorMode == 1) return QStringLiteral("\nCH %1").arg(sel + 1) + point(x1, y1);
    auto results = [&](bool bFromFirstPoint) {
        return GraphTools::BuildMeasureResults(x1, y1, x2, y2, bXY, unit.nSensorCode, unit.strUnit,
                                               unit2.nDecimals, unit2.strUnit, bFromFirstPoint);
    };
    const GraphTools::CMeasureResults first = results(true);
    // Mode 2, or results with no extended part, give the basic results followed by the second
    // point.
    if (vs.m_nCursorMode == 2 || first.strExtended.isEmpty()) return first.strBasic + point(x2, y2);
    const GraphTools::CMeasureResults complete = results(false);
    // Otherwise the results are measured not from the first point; if they have no extended text,
    // the first-point extended text is used.
    return complete.strExtended.isEmpty() ? first.strExtended : complete.strExtended;
}

/// Re-creates the area channel of an integration read from a file.
void RecreateAreaChannel(ICaptureFileView& v, ICaptureFileApplySink& sink, int s) {
    auto [cap, sen, setup, vs, fs, gr, an] = CFileStateParts(v);
    // s is the integrated source channel. Its formula kind is refreshed from store entry 0, scaled
    // by 5/4096, before the range limits are turned back into counts.
    UpdateChannelFormulaKind(cap, sen, s, cap.m_aSampleStore.Sample(s, 0) * 5.0 / 4096.0);
    const CChannelCoef& coef = sen.m_aChannelCoef[s];
    const CChannelUnitInfo& unit = cap.m_aChannelUnit[s];
    // Inverts the channel's formula to a raw count for one value. It gives no count when the slope
    // (or the disc diameter for the rotary kind) is 0, when the kind is unknown, or when the
    // result is not finite or does not fit in an int.
    auto count = [&, &cap = cap](double value) -> std::optional<int> {
        double d = 0.0;
        switch (cap.m_anFormulaKind[s]) {
        case FORMULA_LINEAR:
            if (coef.fSlope == 0.0f) return std::nullopt;
            // Example: offset 0, slope 1 and value 5 give 5 × 819.2 = 4096.
            d = (value - coef.fOffset) / coef.fSlope * 819.2;
            break;
        case FORMULA_RANGE_SCALED:
            // A range-scaled channel maps every limit to 4095.
            return 4095;
        case FORMULA_RAW_LINEAR:
            if (coef.fSlope == 0.0f) return std::nullopt;
            d = value / coef.fSlope + coef.fOffset;
            break;
        case FORMULA_RAW_ROTARY:
            if (coef.fSlope == 0.0f || cap.m_fDiscDiameter == 0.0f) return std::nullopt;
            d = value / (coef.fSlope * cap.m_fDiscDiameter / 54.73) + coef.fOffset;
            break;
        default:
            return std::nullopt;
        }
        if (!std::isfinite(d) || d > std::numeric_limits<int>::max() || d < std::numeric_limits<int>::min())
            return std::nullopt;
        return static_cast<int>(d);
    };
    // The two-point counts change only when the inversion succeeds; otherwise they keep their old
    // values.
    if (auto a = count(unit.fMax)) cap.m_anTwoPointA[s] = *a;
    if (auto b = count(unit.fMin)) cap.m_anTwoPointB[s] = *b;
    // Only the first active area channel is set up: it takes the source's counts, range and Y
    // axis, has its median turned off, and becomes the integration channel.
    for (int a = 0; a < CHANNEL_COUNT; ++a) {
        if (!cap.m_abChannelOn[a] || cap.m_aChannelUnit[a].nSensorCode != SENSOR_AREA) continue;
        an.m_nIntegrationChannel = static_cast<short>(a);
        cap.m_anTwoPointA[a] = cap.m_anTwoPointA[s];
        cap.m_anTwoPointB[a] = cap.m_anTwoPointB[s];
        cap.m_aChannelUnit[a].fMin = unit.fMin;
        cap.m_aChannelUnit[a].fMax = unit.fMax;
        vs.m_adYMin[a] = vs.m_adYMin[s];
        vs.m_adYMax[a] = vs.m_adYMax[s];
        sink.SetChannelYAxisRange(a, vs.m_adYMin[a], vs.m_adYMax[a]);
        setup.m_abMedian[a] = 0;
        break;
    }
}

/// Applies a file that has been read and checked: what the readers put into
/// the view. The caller has reset the view first. Returns false when the
/// file changed after it was checked and some samples could not be read.
bool ApplyCaptureFile(const CCaptureFileData& d, ICaptureFileView& v, ICaptureFileApplySink& sink,
                      bool bStoreSamples) {
    // Sections are applied in a fixed order. The samples are stored before any view section. The
    // disc diameter and Y ranges come before RecreateAreaChannel, which reads them.
    auto [cap, sen, setup, vs, fs, gr, an] = CFileStateParts(v);
    fs.m_nFileLayout = d.nFileLayout;
    fs.m_bFileWideText = d.bWideText ? 1 : 0;
    cap.m_nChannelCombo = d.nChannelCombo;
    // A non-VQD file starts with BLE mode off; the file's own BLE flag can turn it on again near
    // the end.
    if (!d.bVqd) cap.m_bBleMode = 0;
    // Only channels that are on in the file are switched on and given the file's sensor; the
    // others keep the state the reset left them in.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!d.abChannelOn[ch]) continue;
        cap.m_abChannelOn[ch] = 1;
        cap.m_aChannelUnit[ch].nSensorCode = d.anSensorCode[ch];
        const bool b16 = sink.Is16BitSensor(d.anSensorCode[ch]);
        cap.m_ab16BitChannel[ch] = b16 ? 1 : 0;
        sink.SetDecoderChannelSensor(ch, d.anSensorCode[ch], b16);
    }
    cap.m_nRateCode = d.nRateCode;
    // The rate changes only when the file's code gives a positive rate. The total below then uses
    // the kept rate instead.
    if (const float f = SampleRateOfCode(d.nRateCode); f > 0.0f) cap.m_fSampleRate = f;
    cap.m_nDuration = d.nDuration;
    cap.m_nTotalSamples = LoadedTotalSamples(d, cap.m_fSampleRate, cap.m_aSampleStore.Capacity());
    cap.m_nSampleCount = d.nSampleCount;
    // Without storing samples, the result always reports the samples as complete.
    const bool bSamplesComplete = bStoreSamples ? StoreFileSamples(d, cap) : true;
    // Zoom is off unless the file has a zoom section.
    vs.m_nZoomLevel = -1;
    fs.m_bFileChannelSelected = 0;
    fs.m_bFileSelectedFirstActive = 0;

    // Per-channel sections below apply only to channels that are on in the view after the loop
    // above.
    auto active = [&, &cap = cap](int ch) { return cap.m_abChannelOn[ch] != 0; };
    if (d.astrPrintInfo) {
        vs.m_strPrintInfo = *d.astrPrintInfo;
        vs.m_bPrintInfo = 1;
    }
    if (d.zero)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (active(ch)) {
                cap.m_abZeroOn[ch] = d.zero->abOn[ch];
                cap.m_afZeroOffset[ch] = d.zero->afOffset[ch];
            }
    if (d.strVersion) vs.m_strFileVersion = *d.strVersion;
    if (d.drop) {
        // The setting indexes the drop counter's seven maximum volumes; a
        // file's byte beyond them takes the nearest.
        sen.m_nDropSetting = std::clamp(static_cast<int>(d.drop->nSetting), 0, 6);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (active(ch)) cap.m_afDropVolume[ch] = d.drop->afVolume[ch];
    }
    if (d.zoom) {
        vs.m_nZoomLevel = d.zoom->nLevel;
        vs.m_abZoomState = d.zoom->abState;
        std::copy_n(d.zoom->adMin.begin(), d.zoom->adMin.size(), gr.m_adZoomXMin.begin());
        std::copy_n(d.zoom->adMax.begin(), d.zoom->adMax.size(), gr.m_adZoomXMax.begin());
    }
    if (d.xy) {
        vs.m_bXYMode = d.xy->bMode;
        vs.m_anXYSaved = d.xy->anSaved;
        gr.m_anTracePixelMax = d.xy->anMax;
        gr.m_anTracePixelMin = d.xy->anMin;
        // Example: a trace-pixel maximum of 500 at a rate of 1000 gives an XY scale of 500.
        // Nothing is scaled when the rate is 0.
        const float fRate = cap.m_fSampleRate;
        if (fRate > 0.0f) {
            vs.m_afXYScale[1] = static_cast<float>(gr.m_anTracePixelMax[0]) * 1000.0f / fRate;
            vs.m_afXYScale[0] = static_cast<float>(gr.m_anTracePixelMin[0]) * 1000.0f / fRate;
        }
    }
    if (d.nCurChannel) {
        cap.m_nCurChannel = *d.nCurChannel;
        fs.m_bFileChannelSelected = 1;
        // For a VQD file whose current channel is off, the first active channel becomes current.
        // The flag is set even when no channel is active and the file's value stays.
        if (d.bVqd && !active(cap.m_nCurChannel)) {
            for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
                if (active(ch)) {
                    cap.m_nCurChannel = ch;
                    break;
                }
            fs.m_bFileSelectedFirstActive = 1;
        }
    }
    if (d.xScale) {
        vs.m_adXMin = d.xScale->adMin;
        vs.m_adXMax = d.xScale->adMax;
    }
    if (d.yScale)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (active(ch)) {
                vs.m_adYMin[ch] = d.yScale->adMin[ch];
                vs.m_adYMax[ch] = d.yScale->adMax[ch];
            }
    if (d.cursor) {
        // A VQD file always shows its measure marks, and it starts the cursor label as a visible
        // single space that the label section below extends.
        vs.m_bHideMeasureMarks = d.bVqd ? 0 : d.cursor->bHide;
        vs.m_nCursorMode = d.cursor->nMode;
        fs.m_afCursorValue = d.cursor->afValue;
        if (d.bVqd) {
            sink.HideChannelTitles();
            v.FileCursorLabel().m_bVisible = 1;
            v.FileCursorLabel().m_strText = QStringLiteral(" ");
        }
    }
    if (d.cursorLabel) {
        v.FileCursorLabel().m_bVisible = d.cursorLabel->m_bVisible;
        // The file's text is appended, which is why ResetForLoad empties the label.
        v.FileCursorLabel().m_strText += d.cursorLabel->m_strText;
    }
    if (d.abMedian)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (active(ch)) setup.m_abMedian[ch] = (*d.abMedian)[ch];
    // Only the X flag comes from the file; Y keeps the value set by ResetForOpen.
    if (d.abSeparate) vs.m_bSeparateX = (*d.abSeparate)[0];
    // Restores entries 0 and 4 to 8, the ones ResetForOpen cleared; the order of the writes does
    // not matter.
    if (d.abDifferentiation)
        for (int i : {0, 7, 5, 4, 8, 6})
            an.m_abDifferentiation[i] = (*d.abDifferentiation)[i];
    if (d.downscale) {
        // Channel 0's length is used for every channel, relying on the writer padding all channels
        // to the same length.
        const int m = static_cast<int>(d.downscale->adDisplay[0].size());
        gr.m_nDownscaleCount = m;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            gr.m_adDisplay[ch].assign(d.downscale->adDisplay[ch].begin(), d.downscale->adDisplay[ch].begin() + m);
    }
    if (d.dataAnalysis) {
        const auto& a = *d.dataAnalysis;
        an.m_bDataAnalysis = a.bOn;
        an.m_nRegressionLineChannel = a.nRegressionLineChannel;
        an.m_nSavedChannelCombo = a.nSavedChannelCombo;
        an.m_nSavedCurChannel = a.nSavedCurChannel;
        an.m_anSavedChannelOn = a.anSavedChannelOn;
        an.m_adSavedYMin = a.adSavedYMin;
        an.m_adSavedYMax = a.adSavedYMax;
        an.m_szSavedUnit = a.astrSavedUnit;
        an.m_anSavedCode = a.anSavedCode;
        an.m_afSavedRange = a.afSavedRange;
    }
    // Range limits change only for active channels; titles and units below are set on every
    // channel.
    if (d.afYRange)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (active(ch)) {
                cap.m_aChannelUnit[ch].fMin = (*d.afYRange)[ch][0];
                cap.m_aChannelUnit[ch].fMax = (*d.afYRange)[ch][1];
            }
    if (d.astrTitle) cap.m_strSensorName = *d.astrTitle;
    if (d.astrUnit)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            cap.m_aChannelUnit[ch].SetUnit((*d.astrUnit)[ch]);
    // A derivative's title and unit as the file carries them: "V /s" of a
    // derivative of volts, which the fixed names of the derived codes would
    // turn into "m/s".
    // A regression shown in data-analysis mode is undone first by the load
    // (Exit Analysis): the channel state saved before it, units included,
    // comes back.
    auto isDerivative = [](int c) { return c == SENSOR_FIRST_DERIVATIVE || c == SENSOR_SECOND_DERIVATIVE; };
    // Leaving analysis needs both a regression and data analysis that are on in the file.
    const bool bLeavesAnalysis = d.regression && d.regression->bOn && d.dataAnalysis && d.dataAnalysis->bOn;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        // A title or unit counts as the file's own only for an active derivative channel whose
        // text is not empty. When the load leaves analysis, the unit flag comes instead from the
        // saved analysis codes and units.
        const bool bShown = d.abChannelOn[ch] && isDerivative(d.anSensorCode[ch]);
        fs.m_abFileDerivedTitle[ch] = bShown && d.astrTitle && !(*d.astrTitle)[ch].isEmpty();
        fs.m_abFileDerivedUnit[ch] =
            bLeavesAnalysis ? isDerivative(d.dataAnalysis->anSavedCode[ch]) &&
                                  !d.dataAnalysis->astrSavedUnit[ch].isEmpty()
                            : bShown && d.astrUnit && !(*d.astrUnit)[ch].isEmpty();
    }
    if (d.resultLabel) {
        v.FileResultLabel().m_bVisible = d.resultLabel->m_bVisible;
        v.FileResultLabel().m_strText = d.resultLabel->m_strText;
    }
    if (d.box) {
        vs.m_bBoxSelect[1] = d.box->bExists;
        vs.m_bBoxSelect[0] = d.box->bDragging;
        fs.m_afBoxSelectValue = d.box->afEdge;
        fs.m_bBoxFromFile = 1;
    }
    if (d.regression) {
        an.m_bLinearRegression = d.regression->bOn;
        an.m_nRegressionChannelFile = d.regression->nChannel;
    }
    // Applied after the derivative units, so a file carrying both ends with the own-data units.
    if (d.astrOwnUnit)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            cap.m_aChannelUnit[ch].SetUnit((*d.astrOwnUnit)[ch]);
    if (d.ownData) {
        const auto& o = *d.ownData;
        cap.m_bOwnDataPlotted = o.bPlotted ? 1 : 0;
        sink.SetOwnDataPlotted(o.bPlotted != 0);
        sink.ResetOwnDataTable();
        vs.m_bOwnDataConnect = o.bConnect;
        vs.m_bOwnDataShowMarkers = o.bShowMarkers;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            // A negative decimal count becomes 0.
            cap.m_aChannelUnit[ch].nDecimals = static_cast<WORD>(std::max<short>(0, o.anDecimals[ch]));
            cap.m_strSensorName[ch] = o.astrName[ch];
            // VQD own-data values go to row 0 onward, others to row 1 onward; copying stops at the
            // table's end.
            const int nFirst = d.bVqd ? 0 : 1;
            const auto& values = o.adValues[ch];
            for (std::size_t i = 0; i < values.size() && nFirst + i < fs.m_adOwnDataValues[ch].size(); ++i)
                fs.m_adOwnDataValues[ch][nFirst + i] = values[i];
        }
    }
    if (d.equalize) {
        cap.m_bEqualizeOn = d.equalize->bOn;
        cap.m_nEqualizeState = d.equalize->nState;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            if (active(ch)) cap.m_afEqualizeOffset[ch] = d.equalize->afOffset[ch];
    }
    if (d.nAutoStop) cap.m_bAutoStop = *d.nAutoStop;
    if (d.nGraphMeter) fs.m_nGraphMeter = *d.nGraphMeter;
    if (d.nDeviceType) cap.m_nDeviceType = *d.nDeviceType;
    if (d.nStretchStep) fs.m_nFileStretchStep = *d.nStretchStep;
    if (d.photogate) {
        const auto& p = *d.photogate;
        vs.m_fPhotogateWidth = p.fWidth;
        vs.m_bPhotogateFirstDip = p.bFirstDip;
        vs.m_bPhotogateDipHigh = p.bDipHigh;
        vs.m_bPhotogateSpeed = 1;
        // The channel count is the number of event lists, while the copy is bounded by the sizes
        // of the view's arrays.
        an.m_nPhotogateChannels = static_cast<short>(p.aEvents.size());
        for (std::size_t g = 0; g < p.aEvents.size() && g < an.m_aPhotogateEvents.size(); ++g) {
            CPhotogateEvents& ev = an.m_aPhotogateEvents[g];
            ev.nCount = static_cast<short>(p.aEvents[g].size());
            for (std::size_t i = 0; i < p.aEvents[g].size() && i < ev.afSpeed.size(); ++i) {
                ev.afSpeed[i] = p.aEvents[g][i][0];
                ev.afTime[i] = p.aEvents[g][i][1];
            }
        }
    }
    // Set before the integration section, whose rotary formula divides by the disc diameter.
    if (d.fDiscDiameter) cap.m_fDiscDiameter = *d.fDiscDiameter;
    if (d.integration) {
        an.m_bIntegration = 1;
        an.m_nIntegrationIndex = d.integration->nIndex;
        an.m_fIntegrationArea = d.integration->fArea;
        // Runs after the Y scales, the Y ranges and the disc diameter have been applied, since the
        // area channel copies or uses all three.
        RecreateAreaChannel(v, sink, d.integration->nIndex);
    }
    if (d.fCartScale) cap.m_fCartScale = *d.fCartScale;
    // Only ever turns BLE mode on; a false flag leaves the earlier value.
    if (d.bBle40) cap.m_bBleMode = 1;
    if (d.annotations) {
        vs.m_bFileAnnotations = d.annotations->bPresent;
        vs.m_strFileAnnotation = d.annotations->astrText;
        vs.m_anFileAnnotationPos = d.annotations->anPos;
        vs.m_anFileAnnotationValue = d.annotations->anValue;
    }
    if (d.anSensCal) fs.m_anSensCal = *d.anSensCal;
    // False only when a sample read from the file failed during the fill.
    return bSamplesComplete;
}

} // namespace CaptureFile
