// The sensor side of the view: catalogue look-ups, identification of the
// plugged-in sensors, conversion to physical values and sensor defaults. The
// logic lives in src/sensors; the view supplies its catalogue, its dialogs,
// the decoder and the display through the two small adapters below.
#include "view/HostView.h"

#include "sensors/CartRules.h"
#include "sensors/DropCalibration.h"
#include "sensors/SensorChannels.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorConversion.h"
#include "sensors/SensorDefaults.h"
#include "sensors/ui/AutoIDSelect.h"
#include "sensors/ui/Dlg3Axis.h"
#include "sensors/ui/DlgCompPGSetup.h"
#include "sensors/ui/DlgRMSetting.h"
#include "sensors/ui/DlgTKACart.h"
#include "sensors/ui/DlgVISensorSelect.h"
#include "sensors/ui/DlgWeatherSetup.h"
#include "sensors/ui/DropCalib.h"
#include "sensors/ui/DropSetting.h"

#include <utility>

namespace {

class CViewSensorDefaults : public ISensorDefaultsView {
public:
    explicit CViewSensorDefaults(CHostView& view) : m_view(view) {}

    void SetChannelYRange(int ch, double dMin, double dMax) override {
        m_view.m_adYMin[ch] = dMin;
        m_view.m_adYMax[ch] = dMax;
    }
    bool SetDecoderInputMode(int nMode, const std::array<int, CHANNEL_COUNT>& anDigitalChannelId,
                             int nDigitalInputs) override {
        m_view.m_decoder.SetDigitalChannels(anDigitalChannelId);
        m_view.m_decoder.m_nDigitalInputs = nDigitalInputs;
        return m_view.m_decoder.SetInputMode(nMode);
    }
    void ShowChannelTitle(int nChannel, bool bShow) override {
        if (nChannel >= 0 && nChannel < CHANNEL_COUNT) m_view.m_aLabel[LABEL_CHANNEL_TITLE + nChannel].m_bVisible = bShow;
    }
    bool Is16BitSensor(int nCode) const override { return m_view.m_decoder.Is16BitSensor(nCode); }
    void SetDecoderChannelSensor(int ch, int nCode, bool b16Bit) override {
        m_view.m_decoder.SetChannelSensor(ch, nCode, b16Bit);
    }
    int ApplyDecoderSensorConstraints(int ch, float& fRate, BYTE& nRateCode, int& nSeconds,
                                      BYTE& nTimeIndex) override {
        return m_view.m_decoder.ApplySensorConstraints(ch, fRate, nRateCode, nSeconds, nTimeIndex);
    }
    void LimitSampleRate() override { m_view.LimitSampleRate(); }
    void SetDecoderSampleRate(float fRate, int nSeconds) override {
        m_view.m_decoder.SetSampleRate(fRate, nSeconds);
    }
    bool AllChannelsOwnData() const override {
        for (const CChannelUnitInfo& unit : m_view.m_aChannelUnit)
            if (unit.nSensorCode < SENSOR_USER_CHANNEL || unit.nSensorCode > SENSOR_USER_CHANNEL_LAST)
                return false;
        return true;
    }
    void SendSetupFrame() override { m_view.m_sender.SendSetupFrame(); }
    void RebuildDisplayForDefaults() override {
        m_view.m_acq.ResetChannelFifos();
        m_view.m_bZoomActive = 0;
        m_view.m_nZoomLevel = -1;
        if (!m_view.m_bXYMode) {
            const bool bOwnData = m_view.m_bOwnDataPlotted != 0;
            m_view.m_adXMin.fill(bOwnData ? 1.0 : 0.0);
            m_view.m_adXMax.fill(bOwnData ? 5.0 : m_view.m_nDuration * 1000.0);
        }
        m_view.m_nMouseTool = 0;
        m_view.m_nCursorMode = 0;
        m_view.RebuildGraph();
        // Input My Own Data's columns follow the new sensors; a table being
        // filled in or plotted keeps its rows.
        if (m_view.m_dlgOwnData && !m_view.m_bOwnDataDlgRunning && !m_view.m_bOwnDataPlotted &&
            !m_view.m_bPlottingOwnData)
            m_view.SyncOwnDataTable(false);
    }
    void ApplyCaptureSettings() override { m_view.ApplyCaptureSettings(); }
    void ResetChannelFifos() override { m_view.m_acq.ResetChannelFifos(); }
    bool IsBleSelectDialogOpen() const override { return false; }
    bool RunRotarySetting(float& fDiameter) override {
        return m_view.m_fnRotarySetting ? m_view.m_fnRotarySetting(fDiameter) : false;
    }
    void RebuildGraph() override { m_view.RebuildGraph(); }
    bool RunWeatherSetup() override { return m_view.m_fnWeatherSetup ? m_view.m_fnWeatherSetup() : false; }
    void ShowMeterDisplay() override { m_view.OnMeterMode(); }
    void PostSensorIdentified() override { m_view.PostSensorIdentified(); }
    bool RunDropSetting(int& nSetting, float& fVolumePerDrop) override {
        return m_view.m_fnDropSetting ? m_view.m_fnDropSetting(nSetting, fVolumePerDrop) : false;
    }
    bool RunDropCalibration(float& fVolumePerDrop) override {
        return m_view.m_fnDropCalibration ? m_view.m_fnDropCalibration(fVolumePerDrop) : false;
    }

private:
    CHostView& m_view;
};

/// The view's capture as the drop counter's calibration drives it; the
/// channels as they were when it began come back at its end.
class CViewDropCalibration : public IDropCalibrationCapture {
public:
    explicit CViewDropCalibration(CHostView& view) : m_view(view) {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            m_abChannelOn[ch] = static_cast<BYTE>(view.m_abChannelOn[ch]);
    }

    void StartCapture() override { m_view.StartCalibrationCapture(); }
    void StopCapture() override { m_view.StopCalibrationCapture(); }
    bool IsCapturing() const override { return m_view.m_bCapturing != 0; }
    bool IsCaptureChanging() const override { return m_view.IsCaptureChanging(); }
    std::optional<int> LatestDropCount() const override { return m_view.LatestDropCount(); }
    void EndCalibration() override { m_view.EndDropCalibration(m_abChannelOn); }

private:
    CHostView& m_view;
    std::array<BYTE, CHANNEL_COUNT> m_abChannelOn{};
};

class CViewSensorIdentify : public ISensorIdentifyView {
public:
    explicit CViewSensorIdentify(CHostView& view) : m_view(view) {}

    bool IsMicMode() const override { return m_view.m_bMicMode != 0; }
    int ChooseSensor(int ch, const QStringList& astrNames) override {
        return m_view.m_fnChooseSensor ? m_view.m_fnChooseSensor(ch, astrNames) : -1;
    }
    void ResetStimulusForSensorChange() override {
        for (int k = 0; k < 2; ++k) {
            const int ch = m_view.m_anStimulusChannel[k];
            if (m_view.m_abStimulusSound[k] && ch >= 0 && ch < CHANNEL_COUNT) m_view.m_abChannelOn[ch] = 0;
            m_view.m_abStimulusSound[k] = 0;
        }
    }
    bool SaveData() override {
        m_view.update();
        return m_view.m_fnSaveData ? m_view.m_fnSaveData() : false;
    }
    void ClearLastShownValues() override {}
    void ViSensorAttached() override { m_view.m_bViDialogPending = 1; }
    void RunViSensorDialog() override {
        if (!m_view.m_bViDialogPending) return;
        // No longer pending once it is open: the identity replies that arrive
        // while it is open must not open a second one on top of it.
        m_view.m_bViDialogPending = 0;
        // It opens on the choice in force.
        int nChoice = m_view.m_nViSelection;
        if (m_view.m_fnViSensorSelect && m_view.m_fnViSensorSelect(nChoice)) m_view.m_nViSelection = nChoice;
    }
    void Run3AxisDialog() override {
        std::array<BYTE, CHANNEL_COUNT> abChoice = m_view.m_ab3AxisChoice;
        if (!m_view.m_fn3AxisSetup || !m_view.m_fn3AxisSetup(abChoice)) return;
        m_view.m_ab3AxisChoice = abChoice;
        m_view.RebuildGraph();
        m_view.update();
    }
    void RunCartSetting() override { m_view.ShowCartSetting(); }
    void SelectUnitChannels(bool bFirstTime) override { m_view.SelectUnitChannels(bFirstTime); }
    void PostSensorIdentified() override { m_view.PostSensorIdentified(); }
    void ApplySensorDefaults() override { m_view.ApplySensorDefaults(0); }
    void ApplyChannelSensors() override { m_view.ApplyChannelSensors(); }

private:
    CHostView& m_view;
};

/// The Tools entry "Compute Speed(Photogate)".
constexpr int TOOL_COMPUTE_SPEED_PHOTOGATE = 1;

} // namespace

void CHostView::InitSensorState() {
    m_pOwnCatalogue = std::make_unique<CSensorCatalogue>();
    m_pCatalogue = m_pOwnCatalogue.get();
    m_pSensorDefaultsView = std::make_unique<CViewSensorDefaults>(*this);
    m_pSensorIdentifyView = std::make_unique<CViewSensorIdentify>(*this);
    // The edge-rate and beat-rate channels take the decoder's values.
    m_fnScaleSpecialValue = [this](int ch, double dVolts) { return m_decoder.ScaleSpecialValue(ch, dVolts); };
    // A channel that stops carrying an edge-velocity sensor gives the
    // decoder's second output back (the next capture start sets it again
    // when another channel still carries one).
    m_fnReleaseSpecialChannel = [this](int) { m_decoder.m_nSecondOutputChannel = -1; };
    // Sensors that share one auto-id: the user chooses.
    m_fnChooseSensor = [this](int ch, const QStringList& astrNames) {
        return CAutoIDSelect::Choose(ch, astrNames, this);
    };
    // The rotary-motion sensor's disc diameter.
    m_fnRotarySetting = [this](float& fDiameter) { return CDlgRMSetting::Run(this, fDiameter); };
    // The weather unit's wiring.
    m_fnWeatherSetup = [this] { return DlgWeatherSetup::Run(this); };
    // The drop counter's maximum volume and volume per drop, and its calibration.
    m_fnDropSetting = [this](int& nSetting, float& fVolumePerDrop) {
        return CDropSetting::Run(this, nSetting, fVolumePerDrop);
    };
    m_fnDropCalibration = [this](float& fVolumePerDrop) {
        CViewDropCalibration capture(*this);
        return CDropCalib::Run(this, capture, fVolumePerDrop);
    };
    // Which of the 3-axis accelerometer's quantities are shown.
    m_fn3AxisSetup = [this](std::array<BYTE, CHANNEL_COUNT>& abChoice) { return CDlg3Axis::Run(this, abChoice); };
    // The channels of the voltage/current pair.
    m_fnViSensorSelect = [this](int& nChoice) { return CDlgVISensorSelect::Run(this, nChoice); };
    // The quantities of the cart unit's channel groups.
    m_fnCartSetting = [this](int nFirst, int nSecond, std::array<BYTE, CART_BOXES>& abFlags) {
        return DlgTKACart::Run(this, nFirst, nSecond, abFlags);
    };
    // Speeds from the photogates: the object width and the dips to time,
    // then the photogate speed view when the captured data has its edges.
    m_afnTool[TOOL_COMPUTE_SPEED_PHOTOGATE] = [this] { OnComputeSpeedPhotogate(); };
    InitSensorSelection();
    InitZeroing();
}

void CHostView::OnComputeSpeedPhotogate() {
    CPhotogateSetup setup{m_fPhotogateWidth, m_bPhotogateFirstDip, m_bPhotogateDipHigh};
    if (!CDlgCompPGSetup::Run(this, setup)) return;
    m_bPhotogateFirstDip = setup.bFirstDip;
    m_fPhotogateWidth = setup.fWidth;
    m_bPhotogateDipHigh = setup.bDipHigh;
    if (m_fnFindPhotogateEdges && m_fnFindPhotogateEdges()) {
        m_bPhotogateSpeed = 1;
        OnGraphMode();
    } else {
        m_bPhotogateSpeed = 0;
    }
}

void CHostView::SetUpDropCounter(int ch) {
    ::SetUpDropCounter(*this, *this, *m_pSensorDefaultsView, ch);
    update();
}

void CHostView::StartCalibrationCapture() {
    // The start resumes the reader.
    if (m_bCapturing || IsCaptureChanging()) return;
    ToggleCapture();
}

void CHostView::StopCalibrationCapture() {
    if (m_bCapturing || IsCaptureChanging()) WhenCaptureIdle([] {});
}

std::optional<int> CHostView::LatestDropCount() const {
    std::array<int, CHANNEL_COUNT> anCode{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        anCode[ch] = m_aChannelUnit[ch].nSensorCode;
    return ::LatestDropCount(m_aSampleStore, anCode, m_nSampleCount, m_nTotalSamples);
}

void CHostView::EndDropCalibration(const std::array<BYTE, CHANNEL_COUNT>& abChannelOn) {
    m_bDataSaved = 1;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        m_abChannelOn[ch] = abChannelOn[ch];
    // The calibration's capture may still be stopping: its data go once it has.
    WhenCaptureIdle([this] {
        m_bDataSaved = 1;
        OnClearLoggedGraph();
    });
}

void CHostView::ShowCartSetting() {
    const std::array<int, CHANNEL_COUNT> anCartCode =
        ::RunCartSetting(*this, *this, *this, [this](int nFirst, int nSecond, std::array<BYTE, CART_BOXES>& abFlags) {
            if (m_fnCartSetting) m_fnCartSetting(nFirst, nSecond, abFlags);
        });
    if (m_nSetupSpecial1 < 0) return;
    m_acq.ResetChannelFifos();
    ::ApplyCartCaptureSettings(*this, *m_pCaptureSettingsView, anCartCode);
    update();
}

void CHostView::SetSensorCatalogue(CSensorCatalogue* pCatalogue) {
    m_pCatalogue = pCatalogue ? pCatalogue : m_pOwnCatalogue.get();
    LoadAutoIdFile(UVF_FOLDER_DEFAULT);
}

void CHostView::LoadAutoIdFile(int nSet) {
    m_pCatalogue->LoadAutoIdFile(nSet);
}

// --- Parser side (reader thread) --------------------------------------------------

int CHostView::SensorIdFromVoltage(int nMilliVolts) {
    // The reader never waits for a reload, whose messages may stay open for
    // long: while one runs the voltage matches no row, and the interface's
    // next reply is looked up afresh.
    std::unique_lock<std::mutex> lock(m_catalogueMutex, std::try_to_lock);
    if (!lock.owns_lock()) return -1;
    return m_pCatalogue->SensorIdFromVoltage(nMilliVolts);
}

void CHostView::OnMultiChannelUnit(int nUnitCode) {
    // The reported group and id go with the report's snapshot; the names and
    // codes are set on the GUI thread, ahead of the identification.
    const int nChannels = nUnitCode == SENSOR_UNIT_WEATHER ? 3 : 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        m_anSensorGroup[ch] = ch < nChannels ? SENSOR_GROUP_WIRELESS : 0;
        m_anDeviceSensorId[ch] = ch < nChannels ? SENSOR_WIRELESS_WEATHER_FIRST + ch : 0;
    }
    PostToGui([this, nUnitCode] { SetUpMultiChannelUnit(nUnitCode); });
}

void CHostView::RequestSensorChange() {
    CSensorReport report;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        report.anGroup[ch] = m_anSensorGroup[ch];
        report.anId[ch] = m_anDeviceSensorId[ch];
    }
    PostToGui([this, report] { HandleReportedSensors(0, report); });
}

// --- Identification (GUI thread) ----------------------------------------------------

void CHostView::HandleSensorChange(int nMode) {
    CSensorReport report;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        report.anGroup[ch] = m_anSensorGroup[ch];
        report.anId[ch] = m_anDeviceSensorId[ch];
    }
    HandleReportedSensors(nMode, report);
}

EIdentifyResult CHostView::HandleReportedSensors(int nMode, const CSensorReport& report) {
    // The interface answers every identify request, so further reports arrive
    // while a prompt or the choice dialog of this identification is open; they
    // would open the same dialogs again on top of it. They are dropped: the
    // interface reports again after this identification has ended.
    if (m_bIdentifying) return EIdentifyResult::Ignored;
    // While a long load or calculation has the store, the channels' sensors
    // stay as they are (the worker converts with them); the interface
    // reports again after it.
    if (IsStoreBusy()) return EIdentifyResult::Ignored;
    // While Input My Own Data is open its table is built from the sensors the
    // user chooses there (which asks about unsaved data itself): the
    // interface's routine reports neither change them nor ask again.
    if (nMode == 0 && m_bOwnDataDlgRunning) return EIdentifyResult::Ignored;
    // A capture loaded from a file stays until the user replaces it; the
    // sensors plugged in meanwhile apply at the next capture start.
    if (nMode == 0 && m_loadedSensors.KeepsReply(report)) return EIdentifyResult::Unchanged;
    m_bIdentifying = true;
    const EIdentifyResult eResult =
        ::HandleSensorChange(*m_pCatalogue, *this, *this, *m_pSensorIdentifyView, nMode, report);
    m_bIdentifying = false;
    // The defaults it posted replace a loaded capture.
    if (eResult == EIdentifyResult::Applied) m_loadedSensors.OnCaptureReplaced();
    return eResult;
}

void CHostView::PostSensorIdentified() {
    // The defaults follow through the GUI thread's queue. A capture started
    // before they come applies them first (ApplyWaitingSensorDefaults), so
    // the sensors just identified are the ones it captures.
    m_bSensorDefaultsWaiting = true;
    PostToGui([this] { ApplyWaitingSensorDefaults(); });
}

// Sensors identified a moment ago have their defaults still queued: a start
// applies them first, so it captures them rather than finding no channel on.
void CHostView::ApplyWaitingSensorDefaults() {
    if (!std::exchange(m_bSensorDefaultsWaiting, false)) return;
    OnSensorIdentified();
}

void CHostView::OnSensorIdentified() {
    if (IsStoreBusy()) {
        WhenStoreIdle([this] { OnSensorIdentified(); });
        return;
    }
    // Defaults asked for before a file was loaded leave the loaded capture.
    if (m_loadedSensors.IsLoadedCaptureShown()) return;
    if (!m_bOwnDataPlotted) ApplySensorDefaults(0);
}

void CHostView::SetUpMultiChannelUnit(int nUnitCode) {
    ::SetUpMultiChannelUnit(*this, *this, *this, nUnitCode);
}

// --- Defaults ---------------------------------------------------------------------

void CHostView::ApplySensorDefaults(int) {
    // Defaults that were waiting in the queue are these (they read the same state).
    m_bSensorDefaultsWaiting = false;
    // The defaults start the graph afresh: a loaded capture is gone.
    m_loadedSensors.OnCaptureReplaced();
    ::ApplySensorDefaults(*m_pCatalogue, *this, *this, *this, *m_pSensorDefaultsView);
}

void CHostView::ApplyChannelSensors() {
    m_loadedSensors.OnCaptureReplaced();
    ::ApplyChannelSensors(*m_pCatalogue, *this, *this, *this, *m_pSensorDefaultsView);
    update();
}

// --- Conversion and look-ups ------------------------------------------------------------

double CHostView::ConvertVoltsToValue(int ch, double dVolts) {
    return ::ConvertVoltsToValue(*this, *this, ch, dVolts);
}

QString CHostView::GetSensorName(int nGroup, int nId) const {
    return m_pCatalogue->GetSensorName(nGroup, nId);
}

int CHostView::SensorCodeFromGroupId(int nGroup, int nId) const {
    return m_pCatalogue->SensorCodeFromGroupId(nGroup, nId);
}

bool CHostView::FindSensorByCode(int nCode, QString& strName, int& nGroup0, int& nId, int& nPosition) const {
    return m_pCatalogue->FindSensorByCode(nCode, strName, nGroup0, nId, nPosition);
}

int CHostView::GetAutoIdCount(int nGroup, int nId) const {
    return m_pCatalogue->GetAutoIdCount(nGroup, nId);
}

void CHostView::SetChannelSensorRecord(int ch, int nPosition) {
    ::SetChannelSensorRecord(*m_pCatalogue, *this, *this, ch, nPosition);
}

bool CHostView::SetChannelSensorByCode(int ch, int nCode) {
    return ::SetChannelSensorByCode(*m_pCatalogue, *this, *this, ch, nCode);
}

bool CHostView::LoadChannelCalibration(int ch, int nCode) {
    return ::LoadChannelCalibration(*m_pCatalogue, *this, ch, nCode);
}
