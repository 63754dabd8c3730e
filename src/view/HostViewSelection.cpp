// Sensor selection: Sensors Selection (command 131), the unit's sub-channel
// choice and the cart's quantities. The rules are in sensors/SensorSelection;
// this file opens the dialogs and hands the choices to the view.
#include "view/HostView.h"

#include "acquisition/CaptureSettings.h"
#include "sensors/ui/SenSelProp.h"
#include "view/CommandIds.h"
#include "view/ViewModes.h"

void CHostView::InitSensorSelection() {
    m_fnSensorSelectionDialog = [this](CSensorSelection& sel) { return CSenSelProp::Run(sel, this); };
    SetCommandHandler(ID_SENSORS_SELECTION, [this] { OnSensorsSelection(); });
}

void CHostView::OnSensorsSelection() {
    // A cart waiting for its choice, a multi-channel unit and a single-sensor
    // device have their own choices.
    if (m_nSetupSpecial1 >= 0) {
        ShowCartSetting();
        return;
    }
    if (m_bUnitMode) {
        SelectUnitChannels(false);
        ApplyChannelSensors();
        return;
    }
    if (m_bSpecialSensor) {
        // The next id reply counts as a change.
        m_abChannelRange[0] = 0;
        return;
    }

    // The store must not change under a running capture: the selection
    // opens once it has stopped.
    if (m_bCapturing || IsCaptureChanging()) {
        WhenCaptureIdle([this] { OnSensorsSelection(); });
        return;
    }
    if (m_bDataAnalysis) {
        if (!Confirm(ViewModes::IDD_DATA_ANAL_EXIT)) return;
        if (m_fnExitAnalysis) m_fnExitAnalysis();
    }

    // The voltage/current pair and the 3-axis sensor have their own dialogs.
    if (m_bViSensor || m_b3AxisSensor) {
        const int nViBefore = m_nViSelection;
        const std::array<BYTE, CHANNEL_COUNT> abAxesBefore = m_ab3AxisChoice;
        m_bSensorDialogOpen = 1;
        if (m_bViSensor) {
            m_bViDialogPending = 1;
            m_pSensorIdentifyView->RunViSensorDialog();
        } else {
            m_pSensorIdentifyView->Run3AxisDialog();
        }
        m_bSensorDialogOpen = 0;
        // Another choice measures on other channels: as after any change of
        // the sensors, the logged graph goes (unsaved data are offered for
        // saving first) and the channels and the interface follow the choice.
        if (m_nViSelection != nViBefore || m_ab3AxisChoice != abAxesBefore) {
            OnClearLoggedGraph();
            ApplySensorDefaults(0);
        }
        RebuildGraph();
        return;
    }

    CSensorSelection sel;
    OpenSensorSelection(sel, *m_pCatalogue, *this, *this, m_nDeviceType == 1);
    m_bSensorDialogOpen = 1;
    const bool bDone = m_fnSensorSelectionDialog && m_fnSensorSelectionDialog(sel);
    m_bSensorDialogOpen = 0;
    // Done or Cancel, the capture goes below: unsaved data are offered for
    // saving while they are still as the user saw them, and asked about once.
    OfferSaveBeforeClear();
    m_bDataSaved = 1;
    if (bDone && SensorSelectionChanged(sel, *this)) {
        if (m_bXYMode) OnChnVsTime();
        update();
        m_abMedian = {};
        TakeOverSensorSelection(sel, *this, *this);
        ApplySensorDefaults(0);
    }

    // Done or Cancel, the graph starts afresh.
    m_bRedrawAll = 1;
    OnClearLoggedGraph();
    update();
}

void CHostView::SelectUnitChannels(bool bFirstTime) {
    CSensorSelection sel;
    OpenUnitSelection(sel, *this, *this, *this, bFirstTime);
    m_bSensorDialogOpen = 1;
    const bool bDone = m_fnSensorSelectionDialog && m_fnSensorSelectionDialog(sel);
    m_bSensorDialogOpen = 0;
    if (bDone) TakeOverUnitSelection(sel, *this);
}
