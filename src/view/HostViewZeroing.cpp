// The view's zeroing and equalising: the dialogs through their hooks, the zero
// run over the view's own capture start, and its end where the capture ends.
#include "view/HostView.h"

#include "sensors/ui/EqualizeChn.h"
#include "sensors/ui/ZeroChn.h"
#include "view/CommandIds.h"

void CHostView::InitZeroing() {
    m_fnZeroChannels = [this](std::array<bool, CHANNEL_COUNT>& abChecked,
                              const std::array<bool, CHANNEL_COUNT>& abEnabled) {
        return CZeroChn::Run(this, abChecked, abEnabled);
    };
    m_fnEqualizeChannels = [this](std::array<bool, CHANNEL_COUNT>& abChecked,
                                  const std::array<bool, CHANNEL_COUNT>& abEnabled,
                                  const std::array<int, CHANNEL_COUNT>& anSensorId) {
        return CEqualizeChn::Run(this, abChecked, abEnabled, anSensorId);
    };
    SetCommandHandler(ID_ZERO_SENSOR, [this] { OnZeroSensors(); });
    SetCommandHandler(ID_ZERO_SENSORS, [this] { OnZeroSensors(); });
    SetCommandHandler(ID_SENSOR_EQUALIZATION, [this] { OnSensorEqualization(); });
    SetCommandHandler(ID_EQUALIZE_SENSOR, [this] { OnSensorEqualization(); });
}

std::array<CZeroChannel, CHANNEL_COUNT> CHostView::ZeroChannels() const {
    std::array<CZeroChannel, CHANNEL_COUNT> a;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        a[ch].bOn = m_abChannelOn[ch] != 0;
        a[ch].bZeroable = m_aChannelCoef[ch].nZeroable == 1;
        a[ch].strSensorName = m_strSensorName[ch];
        a[ch].bZeroOn = m_abZeroOn[ch] != 0;
        a[ch].fOffset = m_afZeroOffset[ch];
    }
    return a;
}

void CHostView::OnZeroSensors() {
    if (m_eZeroRun != EZeroRunState::Idle) return;
    const std::array<CZeroChannel, CHANNEL_COUNT> aChannel = ZeroChannels();
    std::array<bool, CHANNEL_COUNT> abChecked{}, abEnabled{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        abChecked[ch] = aChannel[ch].bZeroOn;
        abEnabled[ch] = aChannel[ch].bOn && aChannel[ch].bZeroable;
    }
    if (!m_fnZeroChannels || !m_fnZeroChannels(abChecked, abEnabled)) return;
    const CZeroPlan plan = PlanZeroing(abChecked, aChannel, !m_bDisconnected, m_bBleMode != 0);
    if (!plan.bApply) return;
    update();
    for (const QString& str : plan.astrMessages)
        Notifier().ShowMessage(str, ENotifyIcon::Error);
    if (!plan.bRunCapture) {
        ApplyZeroPlan(plan, aChannel);
        return;
    }
    // A running capture stops first; the zero run follows its end.
    m_eZeroRun = EZeroRunState::WaitingForStop;
    WhenCaptureIdle([this, plan, aChannel] {
        m_eZeroRun = EZeroRunState::Idle;
        // The zero run's capture replaces the data on the screen.
        if (!m_bDataSaved &&
            Notifier().Ask(Msg::DataNotSavedSave, ENotifyButtons::YesNo, ENotifyIcon::Question) ==
                ENotifyAnswer::Yes &&
            m_fnSaveData && m_fnSaveData())
            m_bDataSaved = 1;
        // The analyses on the screen go with their data, as at a Start.
        ResetAnalysesForCapture();
        ApplyZeroPlan(plan, aChannel);
        m_abZeroRunPending = plan.abPending;
        StartZeroRun();
    });
}

void CHostView::ApplyZeroPlan(const CZeroPlan& plan, const std::array<CZeroChannel, CHANNEL_COUNT>& aBefore) {
    m_aZeroBefore = aBefore;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        m_abZeroOn[ch] = plan.abZeroOn[ch] ? 1 : 0;
        m_afZeroOffset[ch] = plan.afOffset[ch];
    }
}

void CHostView::StartZeroRun() {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        m_abZeroPending[ch] = m_abZeroRunPending[ch] ? 1 : 0;
    m_bZeroing = 1;
    m_eZeroEnd = EZeroEnd::Stopped;
    if (m_bRfcommLink) {
        // Over the Bluetooth serial link the capture step itself says when
        // the units are zeroed.
        m_bBleZeroing = 1;
        m_eZeroRun = EZeroRunState::Idle;
    } else {
        m_eZeroRun = EZeroRunState::Running;
    }
    StartCaptureThen([this](bool bAcknowledged) {
        // A start the interface did not answer has ended the run already;
        // one refused before it was asked ends it here.
        if (bAcknowledged || m_eZeroRun != EZeroRunState::Running) return;
        const std::optional<CZeroResult> result = TakeZeroRunEnd(EZeroEnd::StartRefused);
        m_captureStep.OnCaptureStopped();
        if (result) ShowZeroRunEnd(*result);
    });
    // The clock shows the run going on (it takes five blocks, hours at the slowest rates).
    m_nCaptureSeconds = 0;
    StartElapsedClock();
}

std::optional<CZeroResult> CHostView::TakeZeroRunEnd(EZeroEnd eEnd) {
    if (m_eZeroRun != EZeroRunState::Running) return std::nullopt;
    m_eZeroRun = EZeroRunState::Idle;
    std::array<bool, CHANNEL_COUNT> abPendingLeft{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        abPendingLeft[ch] = m_abZeroPending[ch] != 0;
    const CZeroResult result = FinishZeroing(eEnd, m_aZeroBefore, ZeroChannels(), abPendingLeft);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        m_abZeroOn[ch] = result.abZeroOn[ch] ? 1 : 0;
        m_afZeroOffset[ch] = result.afOffset[ch];
    }
    return result;
}

void CHostView::ShowZeroRunEnd(const CZeroResult& result) {
    Notifier().ShowMessage(result.strMessage, ENotifyIcon::Warning);
    // The display starts afresh for new data; the zero run's samples are not kept.
    m_nCursorMode = 0;
    m_nStretchStep = 1;
    m_nSampleCount = 0;
    m_bStoreFromZero = 1;
    m_bZoomActive = 0;
    m_nZoomLevel = -1;
    ClearCaptureBuffers();
    m_bDataSaved = 1;
    m_nTableFirstRow = 0;
    RebuildGraph();
    m_bRedrawAll = 1;
    update();
}

void CHostView::OnSensorEqualization() {
    std::array<bool, CHANNEL_COUNT> abChecked{}, abEnabled{};
    std::array<int, CHANNEL_COUNT> anSensorId{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        abChecked[ch] = m_abEqualizeChannel[ch] != 0;
        abEnabled[ch] = m_abChannelOn[ch] != 0;
        anSensorId[ch] = m_abChannelRange[ch];
    }
    if (!m_fnEqualizeChannels || !m_fnEqualizeChannels(abChecked, abEnabled, anSensorId)) return;
    if (m_bDisconnected && !m_bBleMode) return;
    bool bAny = false;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        m_abEqualizeChannel[ch] = abChecked[ch] ? 1 : 0;
        bAny = bAny || abChecked[ch];
    }
    if (bAny) {
        // The next capture measures the offsets.
        m_bEqualizeOn = 1;
        for (auto& f : m_afEqualizeOffset)
            f = 0.0f;
        m_nEqualizeState = 0;
    } else {
        m_bEqualizeOn = 0;
        if (!m_bDisconnected) {
            RebuildGraph();
            update();
        }
    }
}
