// The analyses that derive a channel from the stored samples (frequency,
// rotary speed), the photogate events and the 3-axis magnitude, as the view
// runs them; the computations are in src/analysis/SignalAnalyses.
//
// The frequency and the rotary speed read every stored sample, through
// arrays of counts that a few threads read and write (see HostViewAnalysis).
// They never run while a capture runs, since they write the store the reader
// fills. A long one runs on a worker thread (RunStorePass): the store is busy
// then, so commands, drops and Open wait, the mouse tools leave the store
// alone, and the view applies the result on the GUI thread once it is done.
#include "view/HostView.h"

#include "analysis/SignalAnalyses.h"
#include "analysis/StoreMap.h"
#include "resources/StringTable.h"
#include "sensors/SensorConversion.h"

#include <algorithm>
#include <system_error>

// --- Frequency, rotary speed, photogates, magnitude ------------------------------------------------------

void CHostView::BandFilterChannel(int nTarget) {
    if (nTarget < 0 || nTarget >= CHANNEL_COUNT) return;
    ::BandFilterChannel(m_aSampleStore, CStoreMap::From(*this), std::clamp(m_nCurChannel, 0, CHANNEL_COUNT - 1),
                        nTarget, m_nSampleCount);
}

void CHostView::RunStorePass(const QString& strStatus, std::function<void()> fnWork,
                             std::function<void()> fnApply) {
    if (m_nSampleCount < m_nStorePassWorkerSamples || m_bDestroyed) {
        fnWork();
        fnApply();
        return;
    }
    m_storePassApply = std::move(fnApply);
    m_strStatusBeforePass = m_strStatusText;
    m_strStatusText = strStatus;
    setCursor(Qt::BusyCursor);
    try {
        // The thread's start orders everything written before it; the post
        // of its end orders its writes before the GUI thread reads them.
        m_storePass = std::thread([this, fnWork = std::move(fnWork)] {
            fnWork();
            PostToGui([this] { FinishStorePass(); });
        });
    } catch (const std::system_error&) {
        // No thread to be had: the calculation runs here, as a short one does.
        unsetCursor();
        m_strStatusText = m_strStatusBeforePass;
        fnWork();
        std::function<void()> fn = std::move(m_storePassApply);
        m_storePassApply = nullptr;
        fn();
        return;
    }
    update();
    if (m_fnCommandStateChanged) m_fnCommandStateChanged();
}

void CHostView::FinishStorePass() {
    // Closing the window joined the worker already and dropped what waited.
    if (!m_storePass.joinable()) return;
    m_storePass.join();
    unsetCursor();
    m_strStatusText = m_strStatusBeforePass;
    std::function<void()> fn = std::move(m_storePassApply);
    m_storePassApply = nullptr;
    if (fn) fn();
    update();
    RunStoreIdleWaiters();
    if (m_fnCommandStateChanged) m_fnCommandStateChanged();
}

void CHostView::InstantaneousFrequency() {
    if (IsStoreBusy()) {
        WhenStoreIdle([this] { InstantaneousFrequency(); });
        return;
    }
    if (CaptureBlocksAnalysis()) return;
    std::array<int, CHANNEL_COUNT> abOn{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        abOn[ch] = m_abChannelOn[ch];
    const int t = FirstInactiveChannel(abOn);
    if (t < 0) return;
    const int sel = std::clamp(m_nCurChannel, 0, CHANNEL_COUNT - 1);
    RunStorePass(
        AnalysisText::CalculatingFrequency,
        [this, sel, t, map = CStoreMap::From(*this), n = m_nSampleCount.load(), fRate = m_fSampleRate.load()] {
            ::InstantaneousFrequency(m_aSampleStore, map, sel, t, n, fRate);
        },
        [this, t] { ApplyFrequencyChannel(t); });
}

void CHostView::ApplyFrequencyChannel(int t) {
    m_pipeline.InvalidateStore();
    m_abChannelOn[t] = 1;
    m_abMedian[t] = 0;
    m_abTraceMode[t] = 0;
    m_nChannelCombo = 1;
    m_nCurChannel = t;
    m_bSeparateY = 1;
    m_aChannelUnit[t].strUnit = QStringLiteral("Hz");
    m_aChannelUnit[t].nSensorCode = SENSOR_FREQUENCY;
    m_aChannelUnit[t].nDecimals = 3;
    m_strSensorName[t] = AnalysisText::FrequencyTitle;
    if (!m_bAnalysisLocked) {
        SetChannelRange(t, 992.0, 1008.0);
        m_nZoomLevel = 0;
        UpdateOtherYRanges(t);
    }
    RebuildAfterAnalysis();
}

void CHostView::RotaryMotionSpeed() {
    if (IsStoreBusy()) {
        WhenStoreIdle([this] { RotaryMotionSpeed(); });
        return;
    }
    if (CaptureBlocksAnalysis()) return;
    std::array<int, CHANNEL_COUNT> abOn{}, anCodes{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        abOn[ch] = m_abChannelOn[ch];
        anCodes[ch] = m_aChannelUnit[ch].nSensorCode;
    }
    const int k = RotarySourceChannel(anCodes);
    const int t = FirstInactiveChannel(abOn);
    if (k < 0 || t < 0) return;
    const ERotaryMode eMode = RotaryModeOfCode(m_aChannelUnit[k].nSensorCode);
    if (m_bDataAnalysis) OnExitAnalysis();
    SaveAnalysisState(true);
    m_bVelocityTime = 1;
    m_abChannelOn[t] = 1;
    m_abTraceMode[t] = 0;
    m_abMedian[t] = 0;
    m_nCurChannel = t;
    m_aChannelUnit[t].nDecimals = 2;
    LayoutChannelLegends();
    m_strSensorName[t] = AnalysisText::VelocityTimeTitle;
    if (eMode == ERotaryMode::Angular) {
        m_aChannelUnit[t].nSensorCode = SENSOR_ANGULAR_VELOCITY;
        SetChannelRange(t, -120.0, 120.0);
        m_aChannelUnit[t].strUnit = QStringLiteral("rad/s");
    } else {
        m_aChannelUnit[t].nSensorCode = SENSOR_LINEAR_VELOCITY;
        SetChannelRange(t, -5.0, 5.0);
        m_aChannelUnit[t].strUnit = QStringLiteral("m/s");
    }
    // The conversion reads channel k's sensor state, which nothing changes
    // while the store is busy (sensor changes come through commands and the
    // capture, and both wait).
    RunStorePass(
        AnalysisText::CalculatingVelocity,
        [this, k, t, eMode, map = CStoreMap::From(*this), n = m_nSampleCount.load(), fRate = m_fSampleRate.load()] {
            ::RotaryMotionSpeed(m_aSampleStore, map, k, t, n, fRate, eMode, [this, k](double d) {
                return ::ConvertVoltsToValue(*this, *this, k, d * 5.0 / 4096.0);
            });
        },
        [this] {
            m_pipeline.InvalidateStore();
            m_bDataAnalysis = 1;
            m_nZoomLevel = 0;
            UpdateYRange();
            RebuildAfterAnalysis();
        });
}

bool CHostView::FindPhotogateEdges() {
    std::array<int, CHANNEL_COUNT> abOn{}, anCodes{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        abOn[ch] = m_abChannelOn[ch];
        anCodes[ch] = m_aChannelUnit[ch].nSensorCode;
    }
    auto fnValue = [this](int ch, double dSample) { return ConvertVoltsToValue(ch, dSample * 5.0 / 4096.0); };
    return ::FindPhotogateEdges(*this, abOn, anCodes, m_aSampleStore, CStoreMap::From(*this), m_nSampleCount,
                                m_fSampleRate,
                                {m_fPhotogateWidth, m_bPhotogateFirstDip != 0, m_bPhotogateDipHigh != 0}, fnValue);
}
