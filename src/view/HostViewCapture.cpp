// Capture control of the view: the Start/Stop command, the start and stop
// sequences on the interface, the link watchdog, and what the reader thread
// reports back (blocks stored, stops asked for, beeps). Everything here runs
// on the GUI thread except the sink calls, which only post to it.
#include "view/HostView.h"

#include "acquisition/Frame.h"
#include "acquisition/RateTables.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"
#include "view/CommandIds.h"
#include "view/ViewModes.h"

#include <ctime>
#include <utility>

namespace {

constexpr COLORREF LINK_LAMP_BLINK = RGB(255, 255, 255);
constexpr COLORREF BATTERY_LABEL_CAPTURING = RGB(0, 0, 128);
constexpr COLORREF BATTERY_LABEL_LINK_DOWN = RGB(128, 0, 0);
constexpr int WATCHDOG_MS = 1000;
constexpr int AFTER_STOP_MS = 1000;
constexpr int ELAPSED_CLOCK_MS = 1000;
/// Device type of the single-sensor units, which the watchdog treats apart.
constexpr int DEVICE_TYPE_SINGLE_SENSOR = 6;
/// Device type of the small edition.
constexpr int DEVICE_TYPE_VETU = 1;
/// Watchdog ticks without an identity reply after which a status query is due.
constexpr int LINK_MISSED_LIMIT = 2;

// The view's side of applying the capture settings: the decoder gets the
// sensors and the rate; the display keeps its ranges and is repainted.
class CViewCaptureSettings : public ICaptureSettingsView {
public:
    explicit CViewCaptureSettings(CHostView& view) : m_view(view) {}

    void StoreDocumentSensorIndexes(const std::array<WORD, CHANNEL_COUNT>& a) override {
        m_view.StoreDocumentSensorIndexes(a);
    }
    void ShowChannelTitle(int nChannel, bool bShow) override {
        if (nChannel >= 0 && nChannel < CHANNEL_COUNT) m_view.m_aLabel[LABEL_CHANNEL_TITLE + nChannel].m_bVisible = bShow;
    }
    void SetDecoderChannelSensor(int nChannel, int nSensorCode, bool b16Bit) override {
        m_view.m_decoder.SetChannelSensor(nChannel, nSensorCode, b16Bit);
    }
    void ClearTraceMode(int nChannel) override {
        if (nChannel >= 0 && nChannel < CHANNEL_COUNT) m_view.m_abTraceMode[nChannel] = 0;
    }
    void SetDecoderSampleRate(float fRate, int nSeconds) override {
        m_view.m_decoder.SetSampleRate(fRate, nSeconds);
    }
    void StoreDocumentCaptureSettings(int nRate, int nSeconds, BYTE nCode, BYTE nIndex) override {
        m_view.StoreDocumentCaptureSettings(nRate, nSeconds, nCode, nIndex);
    }
    void ClearCaptureBuffers() override { m_view.ClearCaptureBuffers(); }
    void SetupMeters() override { m_view.SetupMeters(); }
    void UpdateChannelTitles() override { m_view.UpdateChannelTitles(); }
    void ResetZoom() override {
        m_view.m_bZoomActive = 0;
        m_view.m_nZoomLevel = -1;
    }
    bool IsXYMode() const override { return m_view.m_bXYMode != 0; }
    void SetChannelXRanges(double dMin, double dMax) override {
        m_view.m_adXMin.fill(dMin);
        m_view.m_adXMax.fill(dMax);
    }
    void ApplyTimeAxisRange() override { m_view.UpdateXRange(); }
    bool IsBleSelectDialogOpen() const override { return false; }
    void UpdateYRange() override { m_view.RebuildGraph(); }
    void CalcScreenPoints() override { m_view.CalcScreenPoints(); }
    void BuildTimeArrays() override { m_view.BuildTimeArrays(); }
    void SetupGraphSeries() override {
        m_view.SetupGraphSeries();
        m_view.update();
    }
    void ResetMouseTools() override {
        m_view.m_nMouseTool = 0;
        m_view.m_nCursorMode = 0;
    }
    void LayoutChannelLegends() override { m_view.LayoutChannelLegends(); }

private:
    CHostView& m_view;
};

} // namespace

void CHostView::InitCaptureControl() {
    m_pCaptureSettingsView = std::make_unique<CViewCaptureSettings>(*this);
    m_startExchange.m_fnAcknowledged = [this] { OnStartAcknowledged(); };
    m_startExchange.m_fnFailed = [this] { OnStartFailed(); };
    m_startExchange.m_fnStopped = [this] { OnStopFinished(); };
    m_decoder.SetChannelFifos(m_acq.m_apChannelFifo);
    SetCommandHandler(ID_START_CAPTURE, [this] { OnStartStopCapture(); });
}

// --- Start/Stop ------------------------------------------------------------------

void CHostView::OnStartStopCapture() {
    // A capture being sent goes out first.
    if (TransferRunning()) {
        WhenTransferIdle([this] { OnStartStopCapture(); });
        return;
    }
    // The interface is in the middle of a start or stop: the press waits for its end.
    if (IsCaptureChanging()) {
        QueueStartStopPress();
        return;
    }
    // Own data not yet saved are offered for saving first, as Clear does:
    // Yes runs Save As and starts nothing.
    if (m_bOwnDataPlotted && !m_bDataSaved && !m_bCapturing &&
        Confirm(ViewModes::IDD_DNS_SAVED)) {
        update();
        OnCommand(ID_FILE_SAVE_AS);
        return;
    }
    if (m_bOwnDataPlotted) m_bOwnDataPlotted = 0;
    if (m_bTableMode) {
        // The photogate speed table goes back to the graph; the other tables
        // start a capture only at the slow rates.
        if (m_bPhotogateSpeed)
            OnCommand(ID_GRAPH_MODE);
        else if (!m_bCapturing && m_fSampleRate >= 1.0f)
            return;
        if (!m_bCapturing) m_nTableFirstRow = 0;
    }
    update();

    const bool bWasRunning = m_bCapturing != 0;
    if (m_bMicMode) {
        // The sound card is the input: no interface is needed or asked.
        if (!bWasRunning) RestoreCaptureAfterOwnData();
        ToggleCapture();
    } else if (m_bDisconnected) {
        ConnectDevice();
        if (m_bDisconnected && !m_bBleMode) {
            Notifier().ShowMessage(Msg::NotConnectedCaptureAborted, ENotifyIcon::Error);
            update();
        } else {
            m_bBatteryLabelsVisible = 0;
            m_clrBatteryLabel = 0;
            m_readerThread.Resume();
            m_bReaderSuspended = 0;
            if (!bWasRunning) RestoreCaptureAfterOwnData();
            ToggleCapture();
        }
    } else {
        // The sensors are identified afresh (and their defaults applied) before a start.
        if (!m_bCapturing && !IsCaptureChanging()) {
            // A new capture replaces the data the analyses were made of.
            ResetAnalysesForCapture();
            HandleSensorChange(1);
            // Leaving own data: the user's rate, time and stop mode again.
            RestoreCaptureAfterOwnData();
            // A sensor's set-up (the drop counter's calibration) may have run
            // a capture of its own: this start follows once it has stopped.
            if (m_bCapturing || IsCaptureChanging()) {
                WhenCaptureIdle([this] {
                    ToggleCapture();
                    m_nCaptureSeconds = 0;
                    StartElapsedClock();
                });
                return;
            }
        }
        ToggleCapture();
    }

    // The elapsed-time clock restarts with a start (acknowledged or still
    // waiting for the interface).
    m_nCaptureSeconds = 0;
    if (!bWasRunning) StartElapsedClock();
}

void CHostView::QueueStartStopPress() {
    m_bStartStopPressQueued = !m_bStartStopPressQueued;
    if (!m_bStartStopPressQueued || m_bStartStopPressWaiting) return;
    m_bStartStopPressWaiting = true;
    // During a stop the capture still counts as running.
    m_bStartStopPressStarts = m_bCapturing != 0;
    if (m_bStartStopPressStarts) {
        WhenCaptureIdle([this] { RunQueuedStartStopPress(); });
        return;
    }
    // A start the interface refused leaves nothing to stop.
    m_captureWaiters.WaitForStart([this](bool bAcknowledged) {
        if (!bAcknowledged) {
            m_bStartStopPressWaiting = false;
            m_bStartStopPressQueued = false;
            return;
        }
        PostToGui([this] { RunQueuedStartStopPress(); });
    });
}

void CHostView::RunQueuedStartStopPress() {
    m_bStartStopPressWaiting = false;
    if (!std::exchange(m_bStartStopPressQueued, false)) return;
    // Only what the press asked for: something else may have started or
    // stopped the capture in between.
    const bool bIdle = !m_bCapturing && !IsCaptureChanging();
    const bool bRunning = m_bCapturing && !IsCaptureChanging();
    if (m_bStartStopPressStarts ? bIdle : bRunning) OnStartStopCapture();
}

void CHostView::StartElapsedClock() {
    if (!m_bCapturing && !IsCaptureChanging()) return;
    m_nCaptureStartTime = static_cast<long long>(std::time(nullptr));
    SetTimer(TIMER_ELAPSED_CLOCK, ELAPSED_CLOCK_MS);
}

void CHostView::WhenCaptureIdle(std::function<void()> fn) {
    if (!m_bCapturing && !IsCaptureChanging() && !m_captureWaiters.HasIdleWaiters()) {
        // The store's after-stop step runs before anyone reads or replaces it.
        if (IsTimerActive(TIMER_AFTER_STOP)) OnAfterStopTimer();
        fn();
        return;
    }
    m_captureWaiters.WaitForIdle(std::move(fn));
    // A running capture stops now; a start still waiting for the interface
    // stops once it is answered, and a stop under way ends by itself.
    if (m_bCapturing && !IsCaptureChanging()) ToggleCapture();
    else if (!m_bCapturing && !IsCaptureChanging()) PostToGui([this] { RunCaptureIdleWaiters(); });
}

void CHostView::RunCaptureIdleWaiters() {
    if (m_bCapturing || IsCaptureChanging()) return;
    if (!m_captureWaiters.HasIdleWaiters()) return;
    if (IsTimerActive(TIMER_AFTER_STOP)) OnAfterStopTimer();
    m_captureWaiters.RunIdle([this] { return !m_bCapturing && !IsCaptureChanging(); });
}

void CHostView::StartCaptureThen(std::function<void(bool bAcknowledged)> fn) {
    WhenCaptureIdle([this, fn = std::move(fn)]() mutable {
        ToggleCapture();
        if (m_bCapturing) {
            fn(true); // acknowledged at once (Bluetooth LE)
        } else if (IsCaptureChanging()) {
            m_captureWaiters.WaitForStart(std::move(fn));
        } else {
            fn(false); // refused before the interface was asked
        }
    });
}

void CHostView::ToggleCapture() {
    // The start and the stop each take a few timer steps; a second press in
    // between would interleave two exchanges with the interface.
    if (IsCaptureChanging()) return;

    // The sound card records without the interface's start and stop exchange.
    if (m_bMicMode) {
        if (m_bCapturing)
            StopMicCapture();
        else
            StartMicCapture();
        return;
    }

    if (m_bCapturing) {
        m_bCaptureStopping = true;
        m_startExchange.BeginStop(!m_bRemoteLogLoading);
        m_readerThread.Wake(); // what waits on the link is read now, not after a sleep
        return;
    }

    ApplyWaitingSensorDefaults(); // sensors identified a moment ago are captured
    KeepChannelsTheDeviceStreams();
    if (ActiveChannelCount() == 0) {
        Notifier().ShowMessage(Msg::NoSensorSelected, ENotifyIcon::Error);
        update();
        return;
    }
    // Every value the interface is asked for must reach its own channel.
    if (const int ch = m_nInputMode == 0 ? ChannelMisdealtBySetup(*this) : -1; ch >= 0) {
        Notifier().ShowMessage(Msg::SetupMisdealsChannel.arg(ch + 1), ENotifyIcon::Error);
        update();
        return;
    }
    if (m_bBatteryLow == 1) {
        Notifier().ShowMessage(Msg::BatteriesLow, ENotifyIcon::None);
        m_bBatteryLow = 0;
    }
    const bool bHidPipe = m_bLinkOpen && !m_bRfcommLink && m_link.LinkMode() == CDeviceLink::LINK_MODE_HID;
    m_readerThread.Resume();
    m_bReaderSuspended = 0;
    m_startExchange.BeginStart(bHidPipe);
}

void CHostView::KeepChannelsTheDeviceStreams() {
    // The decoder deals the stream round robin to the channels that are on; a
    // channel the set-up frame asks nothing for (a derivative, a fitted line,
    // an empty socket) would take the others' samples, so it goes off.
    const std::array<bool, CHANNEL_COUNT> abEmpty = ChannelsLeftEmptyBySetup(*this, m_nInputMode == 0);
    bool bChanged = false;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!abEmpty[ch]) continue;
        m_abChannelOn[ch] = 0;
        m_aLabel[LABEL_CHANNEL_TITLE + ch].m_bVisible = 0;
        bChanged = true;
    }
    if (bChanged) LayoutChannelLegends();
}

int CHostView::FirstDecoderChannel() const {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!m_abChannelOn[ch]) continue;
        if (m_bSumChannel && m_nSumTarget == ch) continue;
        return ch;
    }
    return 0;
}

void CHostView::SetCaptureCaption(bool bCapturing) {
    if (m_bGraphMode)
        m_strModeCaption =
            bCapturing ? UiText::ModeGraphCapturing : UiText::ModeGraph;
    else
        m_strModeCaption = bCapturing ? UiText::ModeMeterCapturing : UiText::ModeMeter;
}

void CHostView::OnStartAcknowledged() {
    m_bBatteryLabelsVisible = 1;
    m_clrBatteryLabel = BATTERY_LABEL_CAPTURING;
    for (auto& str : m_strBatteryLabel)
        str.clear();
    SetCaptureCaption(true);

    // This capture reads a live link: a loss seen before it belongs to the old
    // one, and so does the lamp's sign of it.
    m_bLinkLost = 0;
    if (m_linkLamp.OnCaptureStarted()) {
        m_clrLinkIndicator = m_bRfcommLink ? LINK_LAMP_BLUETOOTH : LINK_LAMP_UP;
        m_bLinkBlink = 1;
    }
    // A fresh capture: the logged graph goes, the store fills from step 0.
    // The reader stores nothing while the draw state is not running and the
    // decoder passes nothing on until it is prepared below.
    PrepareStoreForCapture();

    std::array<bool, CHANNEL_COUNT> abActive{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        abActive[ch] = m_abChannelOn[ch] != 0;
    m_decoder.PrepareCapture(FirstDecoderChannel(), abActive, m_acq.m_apChannelFifo);
    MarkCaptureRunning();
}

void CHostView::PrepareStoreForCapture() {
    ClearCaptureBuffers();
    m_bZoomActive = 0;
    m_bZoomed = 0;
    m_nSampleCount = 0;
    m_bStoreFromZero = 1;
    m_abToolEnabled = {0, 0, 0};
    m_bDataSaved = 0;
    // The own-data dialog's readings are its own, not a capture of the user's.
    m_bStoreHoldsOwnReadings = m_bOwnReadingRunning;
    m_captureStep.PrepareCapture();
}

void CHostView::MarkCaptureRunning() {
    m_bCapturing = 1;
    m_nDrawState = DRAW_RUNNING;
    // Samples refused before this capture are not this capture's loss.
    for (auto& fifo : m_acq.m_aChannelFifo)
        fifo.TakeDropped();
    m_bDropReported = false;
    m_nCaptureLostSamples = 0;
    RebuildGraph();
    m_captureWaiters.RunStarted(true);
    // Someone waits for the capture to be idle: it stops once it has started.
    if (m_captureWaiters.HasIdleWaiters())
        PostToGui([this] {
            if (m_bCapturing && !IsCaptureChanging() && m_captureWaiters.HasIdleWaiters()) ToggleCapture();
        });
}

void CHostView::OnStartFailed() {
    const QString strDevice =
        m_nDeviceType == DEVICE_TYPE_VETU ? Msg::StartNotAcknowledgedVetu : Msg::StartNotAcknowledgedTka;
    Notifier().ShowMessage(Msg::StartNotAcknowledged + strDevice + Msg::StartNotAcknowledgedEnd,
                           ENotifyIcon::None);
    update();
    m_bCapturing = 0;
    // A zeroing run that never started is over too, so nothing waits on it.
    const std::optional<CZeroResult> zero = TakeZeroRunEnd(EZeroEnd::StartRefused);
    m_captureStep.OnCaptureStopped();
    if (zero) ShowZeroRunEnd(*zero);
    m_captureWaiters.RunStarted(false);
    PostToGui([this] { RunCaptureIdleWaiters(); });
}

void CHostView::OnStopFinished() {
    SetTimer(TIMER_AFTER_STOP, AFTER_STOP_MS);
    FinishCaptureStop();
}

void CHostView::FinishCaptureStop() {
    StoreCaptureEnd();
    m_nDrawState = DRAW_STOPPED;
    m_bCapturing = 0;
    m_bCanConvertToSound = 1;
    for (auto& str : m_strBatteryLabel)
        str.clear();
    SetCaptureCaption(false);
    m_abToolEnabled = {1, 1, 1};
    const std::optional<CZeroResult> zero = TakeZeroRunEnd(m_eZeroEnd);
    m_captureStep.OnCaptureStopped();
    UpdateChannelTitles();
    RebuildGraph();
    ReportDroppedSamples();
    if (zero) ShowZeroRunEnd(*zero);
    PostToGui([this] { RunCaptureIdleWaiters(); });
}

void CHostView::OnAfterStopTimer() {
    KillTimer(TIMER_AFTER_STOP);
    if (m_decoder.PostProcessStore(m_aSampleStore, m_nSampleCount) != 0) update();
}

void CHostView::OnCaptureStopRequested(ECaptureStopReason eReason) {
    if (!m_bCapturing) return;
    // A zero run that measured its blocks ends as zeroed once its capture has stopped.
    if (eReason == ECaptureStopReason::ZeroingComplete && m_eZeroRun == EZeroRunState::Running)
        m_eZeroEnd = EZeroEnd::Complete;
    ToggleCapture();
    if (eReason != ECaptureStopReason::BleZeroingComplete) return;

    Notifier().ShowMessage(Msg::SensorZeroed, ENotifyIcon::Warning);
    // The graph starts afresh with the zero offsets in force.
    m_nCursorMode = 0;
    m_nStretchStep = 1;
    m_nSampleCount = 0;
    m_bStoreFromZero = 1;
    m_bZoomActive = 0;
    m_nZoomLevel = -1;
    ClearCaptureBuffers();
    m_bDataSaved = 1;
    m_nTableFirstRow = 0;
    m_bRedrawAll = 1;
    update();
}

// --- Link watchdog ----------------------------------------------------------------

void CHostView::OnLinkWatchdog() {
    // Most ticks change nothing on screen; a blink repaints the lamp alone.
    LinkWatchdogStep();
    RepaintIndicators();
}

void CHostView::LinkWatchdogStep() {
    if (m_bPlaying) return;
    if (m_bBleMode) {
        KillTimer(TIMER_LINK_WATCHDOG);
        return;
    }

    // The reader saw the link die since the last tick (or a vendor USB
    // transfer found the device gone). That ends the capture it was reading,
    // even when the search below finds the interface back already: the
    // interface stopped streaming when it went away.
    const bool bLinkLost = m_bLinkLost.exchange(0) != 0 || m_pUsbPort->TakeDeviceLost();
    const bool bWasDisconnected = m_bDisconnected != 0;

    // One search per tick: a search that found nothing is not repeated a
    // moment later, and the interface found back is handled as a reconnection.
    ConnectDevice();
    if (m_nDeviceType != DEVICE_TYPE_SINGLE_SENSOR && !m_bCapturing && m_bDisconnected) {
        SetTimer(TIMER_LINK_WATCHDOG, WATCHDOG_MS);
        m_bQueryStatusDue = 1;
    }
    const bool bBack = !m_bDisconnected;

    bool bEndedCapture = false;
    // A sound-card capture does not depend on the interface.
    if ((!bBack || bLinkLost) && m_bCapturing && !m_bMicMode) {
        if (m_eZeroRun == EZeroRunState::Running) m_eZeroEnd = EZeroEnd::LinkLost;
        ToggleCapture();
        bEndedCapture = true;
    }
    // The lamp: blinking while the link is down, and for a whole blink cycle
    // after a lost link ended a capture, however soon the interface is back.
    const ELinkLamp eLamp = m_linkLamp.Tick(!bBack, bEndedCapture, m_bLinkBlink);
    if (eLamp == ELinkLamp::Down || eLamp == ELinkLamp::Blink) {
        m_bBatteryLabelsVisible = 1;
        m_clrBatteryLabel = BATTERY_LABEL_LINK_DOWN;
        m_strBatteryLabel = {};
        m_clrLinkIndicator = eLamp == ELinkLamp::Blink ? LINK_LAMP_BLINK : LINK_LAMP_DOWN;
        UpdateBatteryLevel();
    } else if (eLamp == ELinkLamp::Restored) {
        m_clrLinkIndicator = m_bRfcommLink ? LINK_LAMP_BLUETOOTH : LINK_LAMP_UP;
        if (m_clrBatteryLabel == BATTERY_LABEL_LINK_DOWN) m_bBatteryLabelsVisible = 0;
    }
    if (bBack && (bLinkLost || bWasDisconnected)) {
        m_readerThread.Resume();
        m_bReaderSuspended = 0;
        m_parser.RequestNewConnection();
        update();
        CheckUvfVersion(m_nDeviceType, 0, m_nDeviceUvfVersion, &m_bIdentifyPending, &m_nUvfUploadState);
    }
    if (!bBack || bLinkLost || bWasDisconnected) m_bBatteryLow = 0;
    if (!bBack || bLinkLost) return;

    if (!m_bCapturing && !IsCaptureChanging()) {
        if (m_bQueryStatusDue && !m_bUvfUploading) {
            m_sender.SendQueryStatus();
            m_bQueryStatusDue = 0;
            m_nLinkMissed = 0;
            if (m_readerThread.IsPaused()) {
                m_readerThread.Resume();
                m_bReaderSuspended = 0;
            }
        } else {
            m_sender.SendIdentifyRequest();
            if (!m_bSensorDialogOpen && ++m_nLinkMissed >= LINK_MISSED_LIMIT) {
                m_bQueryStatusDue = 1;
                if (m_bRfcommLink && m_nDeviceType != DEVICE_TYPE_SINGLE_SENSOR) {
                    m_bDisconnected = 1;
                    DropRfcommLink();
                    m_nDeviceType = 0;
                }
            }
        }
    }
    if (eLamp == ELinkLamp::Up || eLamp == ELinkLamp::Restored)
        m_clrLinkIndicator = m_bRfcommLink ? LINK_LAMP_BLUETOOTH : LINK_LAMP_UP;
    UpdateBatteryLevel();
}

// --- Rates and capture settings ------------------------------------------------------

void CHostView::ApplyCaptureSettings() {
    ::ApplyCaptureSettings(*this, *m_pCaptureSettingsView);
}

namespace {
CRateLimitLink RateLimitLinkOf(const CHostView& v) {
    CRateLimitLink link;
    link.bHidLink = v.m_bLinkOpen && v.m_link.LinkMode() == CDeviceLink::LINK_MODE_HID;
    if (!v.m_bLinkOpen && !v.m_bRfcommLink && !v.m_pUsbPort->m_bNotConnected)
        link.nVendorUsbKind = v.m_pUsbPort->m_nDeviceKind;
    return link;
}
} // namespace

bool CHostView::LimitSampleRate() { return ::LimitSampleRate(*this, RateLimitLinkOf(*this)); }

float CHostView::LimitedSampleRate(float fPicked) const {
    return ::LimitedSampleRate(*this, RateLimitLinkOf(*this), fPicked);
}

// --- Links for the frame sender ------------------------------------------------------

bool CHostView::WriteDeviceLink(const BYTE* pData, std::size_t nLength) {
    return m_link.Write(pData, static_cast<int>(nLength));
}

int CHostView::WriteUsbPort(const BYTE* pData, std::size_t nLength, unsigned nTimeoutMs) {
    return m_pUsbPort->Write(pData, static_cast<DWORD>(nLength), nTimeoutMs);
}

// --- Frame parser sink (reader thread) ------------------------------------------------

void CHostView::OnIdentityReplyEnd() {
    m_sender.SendIdentifyRequest();
    RequestSensorChange();
}

// --- Capture step sink (reader thread) -------------------------------------------------

void CHostView::BlockStored() {
    // One repaint per batch of blocks, however many the reader stores meanwhile.
    if (m_bRepaintQueued.exchange(true)) return;
    PostToGui([this] {
        m_bRepaintQueued = false;
        OnBlocksStored();
    });
}

void CHostView::RequestStopCapture(ECaptureStopReason eReason) {
    PostToGui([this, eReason] { OnCaptureStopRequested(eReason); });
}

void CHostView::Beep() {
    PostToGui([] { Notifier().Beep(); });
}

void CHostView::PlayStimulusSound() {
    // The reader never touches the sound card: the GUI thread plays it.
    PostToGui([this] {
        if (m_stimulusWav.isEmpty()) PreloadStimulusSound();
        if (!m_pStimulusPlayer || m_stimulusWav.isEmpty()) return;
        QString strError;
        m_pStimulusPlayer->Play(m_stimulusWav, false, strError);
    });
}
