// Bluetooth entry points of the view: the Bluetooth command with its two
// selection dialogs, the serial link's events, the LE units' events and
// words, their identification, the LE rate and time, and remote logging.
// Every Bluetooth event arrives on the GUI thread; the logic is in
// src/bluetooth, these only forward and update the view.
#include "view/HostView.h"

#include "resources/StringTable.h"
#include "sensors/DropCalibration.h"

#include "acquisition/RateTables.h"
#include "bluetooth/ui/BluetoothDialogs.h"
#include "platform/Notifier.h"
#include "sensors/SensorIdentification.h"
#include "view/CommandIds.h"
#include "view/ViewModes.h"

#include <QTimer>

#include <algorithm>

namespace {
const QString NO_RADIO_TEXT = Msg::NoBluetoothDevice;
/// Identification values within this of the last applied ones change nothing.
constexpr int BLE_ID_TOLERANCE = 10;
constexpr int BLE_CANDIDATE_ROWS = 7;
constexpr int REMLOG_TICK_MS = 1000;
const QString REMOTE_LOG_NO_CHANNEL = Msg::RemoteLogNoChannel;
} // namespace

void CHostView::InitBluetooth() {
    m_btManager = CreateBluetoothManager();
    m_btManager->m_fnOnPinRequest = [this](BtAddress n, QString& str) { return OnBtPinRequest(n, str); };
    m_bt4Select.m_fnEnsureClient = [this](int s) {
        if (!m_pBtRadio) return;
        auto& slot = m_aBleSlot[static_cast<std::size_t>(s)];
        slot.m_pGattClient = m_pBtRadio->CreateGattClient();
        slot.m_pGattClient->m_fnOnConnect = [this, s](int e) { OnGattConnect(s, e); };
        slot.m_pGattClient->m_fnOnDisconnect = [this, s] { OnGattDisconnect(s); };
        slot.m_pGattClient->m_fnOnError = [this, s](int e) { m_bleUnits.OnGattError(s, e); };
        slot.m_pGattClient->m_fnOnCharacteristicChanged =
            [this, s](const QBluetoothUuid& c, const QByteArray& d) { OnGattCharacteristicChanged(s, c, d); };
    };
    m_bt4Select.m_fnSubscribe = [this](int s) { SubscribeGattSensor(s); };
    m_fnRunBt4Select = [this] {
        DlgBt4Select dlg(m_bt4Select, this);
        return dlg.exec() == QDialog::Accepted;
    };
    m_fnRunBt2Select = [this] {
        DlgBt2Select dlg(m_bt2Select, this);
        return dlg.exec() == QDialog::Accepted;
    };
    m_fnRunBt4RateTime = [this] {
        DlgBt4RateTime dlg(m_bt4RateTime, this);
        return dlg.exec() == QDialog::Accepted;
    };
    m_fnRunRemLogSetup = [this](CRemLogSetupModel& model) {
        CRemLogSetupDlg dlg(
            model, [this](int s, const QByteArray& d) { return m_bleUnits.WriteBlePacket(s, d, false); },
            this);
        dlg.exec();
    };
    m_fnRunRemLogLoad = [this](CRemLogLoadModel& model) {
        // The dialog lists the connected units; it asks the one chosen there.
        CRemLogLoadDlg dlg(model, this);
        return dlg.exec() == QDialog::Accepted;
    };
    m_pRemLogTimer = std::make_unique<QTimer>();
    connect(m_pRemLogTimer.get(), &QTimer::timeout, this, [this] {
        // A download that receives nothing for a while has ended early.
        if (!m_bRemoteLogLoading) {
            m_pRemLogTimer->stop();
            return;
        }
        if (m_nRemLogReceived != m_nRemLogLastActivity) {
            m_nRemLogLastActivity = m_nRemLogReceived;
            m_pRemLogTimer->setProperty("idle", 0);
            return;
        }
        const int nIdle = m_pRemLogTimer->property("idle").toInt() + m_pRemLogTimer->interval();
        m_pRemLogTimer->setProperty("idle", nIdle);
        if (nIdle >= m_nRemLogIdleMs) {
            // The unit sent fewer samples than it announced: the download ends
            // with the ones it sent, once they are stored.
            m_pRemLogTimer->stop();
            m_nRemoteLogSamples = static_cast<int>(
                std::min<long long>(m_nRemoteLogSamples.load(), std::max<long long>(0, m_nBleRoundsPushed)));
        }
    });
    m_pRemLogReplyTimer = std::make_unique<QTimer>();
    m_pRemLogReplyTimer->setSingleShot(true);
    connect(m_pRemLogReplyTimer.get(), &QTimer::timeout, this, [this] { m_bRemLogReplyExpected = 0; });
    SetCommandHandler(ID_SELECT_BLUETOOTH_DEVICE, [this] { OnSelectBluetoothDevice(); });
}

void CHostView::SetBluetoothManager(std::unique_ptr<IBluetoothManager> pManager) {
    for (auto& slot : m_aBleSlot) {
        slot.Reset();
        slot.m_pGattClient.reset();
    }
    m_rfcomm.reset();
    m_bRfcommLink = 0;
    m_pBtRadio = nullptr;
    m_btManager = std::move(pManager);
    if (m_btManager)
        m_btManager->m_fnOnPinRequest = [this](BtAddress n, QString& str) { return OnBtPinRequest(n, str); };
}

IBluetoothRadio* CHostView::FindBluetoothRadio() {
    if (!m_btManager) return nullptr;
    const int n = m_btManager->RadioCount();
    for (int i = 0; i < n; ++i)
        if (IBluetoothRadio* p = m_btManager->Radio(i); p && p->IsUsable()) return p;
    return nullptr;
}

bool CHostView::EnsureBluetoothRadio() {
    // The radio is looked for whenever none is held yet, so an adapter
    // plugged in after start-up is found, and its handlers are bound then.
    if (m_pBtRadio) return true;
    IBluetoothRadio* p = FindBluetoothRadio();
    if (!p) return false;
    BindRadio(p);
    return true;
}

void CHostView::BindRadio(IBluetoothRadio* p) {
    m_pBtRadio = p;
    p->m_fnOnDeviceFound = [this](BtAddress n) { OnBtDeviceFound(n); };
    p->m_fnOnDiscoveringStarted = [this] { OnBtDiscoveringStarted(); };
    p->m_fnOnDiscoveringCompleted = [this](int) { OnBtDiscoveringCompleted(); };
    m_rfcomm = p->CreateRfcommClient();
    m_rfcomm->m_fnOnConnect = [this](int e) { OnRfCommConnectEvent(e); };
    m_rfcomm->m_fnOnDisconnect = [this] { OnRfCommDisconnect(); };
    m_rfcomm->m_fnOnData = [this](const BYTE* pData, std::size_t n) { OnRfCommData(pData, n); };
}

// --- The Bluetooth command ----------------------------------------------------------

void CHostView::OnSelectBluetoothDevice() {
    for (;;) {
        if (!EnsureBluetoothRadio()) {
            Notifier().ShowMessage(NO_RADIO_TEXT, ENotifyIcon::None);
            return;
        }
        m_bBtSelectOpen = 1;
        m_bt4Select.Open(m_pBtRadio);
        const bool bOk = m_fnRunBt4Select && m_fnRunBt4Select();
        m_bBtSelectOpen = 0;
        if (!bOk) return;
        if (!m_bt4Select.m_bSwitch) {
            ApplyBleSelection();
            return;
        }
        // The serial link's dialog.
        m_bt2Select.Open(m_pBtRadio, m_rfcomm.get(), m_bRfcommLink != 0);
        m_bBt2SelectOpen = true;
        const bool bOk2 = m_fnRunBt2Select && m_fnRunBt2Select();
        m_bBt2SelectOpen = false;
        m_bt2Select.m_nConnecting = 0;
        if (!bOk2) return;
        if (m_bt2Select.m_bSwitch) {
            m_bRfcommLink = 0;
            continue;
        }
        if (m_bt2Select.m_bConnected) {
            m_bQueryStatusDue = 1;
            m_bUvfUploading = 0;
            m_bDisconnected = 0;
            m_bRfcommErrorShown = 0;
            m_abRfcommQueue.clear();
            // The newly connected interface identifies itself before anything
            // is taken from it.
            m_bIdentifyPending = 0;
            ForgetDeviceTable();
            if (m_nUvfUploadState != 0 || m_bUvfUploading) AbandonUvfUpload();
            TakeParserForRfcomm();
            m_clrLinkIndicator = LINK_LAMP_BLUETOOTH;
            update();
        } else {
            m_bRfcommLink = 0;
        }
        return;
    }
}

void CHostView::ApplyBleSelection() {
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const auto& a = m_bt4Select.m_aAssign[static_cast<std::size_t>(ch)];
        if (a && a->nSlot >= 0 && a->nSlot < BLE_SLOT_COUNT) {
            const CBleSensorSlot& slot = m_aBleSlot[static_cast<std::size_t>(a->nSlot)];
            const auto r = static_cast<std::size_t>(a->nRow);
            const auto e = static_cast<std::size_t>(a->nEntry);
            const int nGroup = slot.m_aanTable[BLE_TABLE_GROUP][r][e];
            const int nId = slot.m_aanTable[BLE_TABLE_ID][r][e];
            m_anBleUnitOfChannel[ch] = a->nSlot;
            m_anBleSubChannel[ch] = a->nRow;
            m_anBleSubCode[ch] = a->nEntry;
            m_anSensorGroup[ch] = nGroup - 1;
            m_anDeviceSensorId[ch] = nId;
            m_anIdentifiedCode[ch] = SensorCodeFromGroupId(nGroup, nId);
            m_abChannelOn[ch] = 1;
            m_strIdentifiedName[ch] = slot.m_astrName[r][e];
            m_strSensorName[ch] = slot.m_astrName[r][e];
        } else {
            m_anBleUnitOfChannel[ch] = -1;
            m_anIdentifiedCode[ch] = 0;
            m_abChannelOn[ch] = 0;
            m_strIdentifiedName[ch].clear();
        }
        m_ab16BitChannel[ch] = m_decoder.Is16BitSensor(m_anIdentifiedCode[ch]) ? 1 : 0;
    }
    m_bBleMode = 1;
    m_decoder.m_bWireless = 1;
    m_nCurChannel = 0;
    for (int ch = CHANNEL_COUNT - 1; ch >= 0; --ch)
        if (m_abChannelOn[ch]) m_nCurChannel = ch;
    m_clrLinkIndicator = LINK_LAMP_BLUETOOTH;
    ApplyChannelSensors();
    SendBleConfigWords();
    // Input My Own Data reads these channels from now on.
    if (!m_bOwnDataDlgRunning) SyncOwnDataTable(false);
    update();
    // A unit's drop counter is set up as a plugged-in one is.
    std::array<bool, CHANNEL_COUNT> abOn{};
    std::array<int, CHANNEL_COUNT> anCode{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        abOn[ch] = m_abChannelOn[ch] != 0;
        anCode[ch] = m_anIdentifiedCode[ch];
    }
    if (const int ch = FirstDropCounterChannel(abOn, anCode); ch >= 0) SetUpDropCounter(ch);
}

void CHostView::OnBleRateTime() {
    m_bt4RateTime.Open(m_nRateCode, m_nDuration, m_bAutoStop != 0);
    if (!m_fnRunBt4RateTime || !m_fnRunBt4RateTime()) return;
    const int nRate = m_bt4RateTime.Rate();
    const int nSeconds = m_bt4RateTime.Seconds();
    if (!SetTotalSamples(static_cast<long long>(nRate) * nSeconds)) return;
    m_nRateCode = nRate;
    m_fSampleRate = static_cast<float>(nRate);
    m_nDuration = nSeconds;
    m_nSamplesPerTick = std::max(1, static_cast<int>(nRate * 0.2));
    m_bAutoStop = m_bt4RateTime.m_bAutoStop ? 1 : 0;
    ApplyCaptureSettings();
}

// --- Serial link ------------------------------------------------------------------------

int CHostView::WriteRfcomm(const BYTE* pData, std::size_t nLength) {
    if (!m_rfcomm || !m_rfcomm->IsConnected()) return BtError::NOT_CONNECTED;
    return m_rfcomm->Write(pData, nLength);
}

void CHostView::OnRfcommWriteError(int nError) {
    // One box per connection: a dead link would otherwise stack one per frame.
    if (m_bRfcommErrorShown) return;
    m_bRfcommErrorShown = 1;
    IFrameLinks::OnRfcommWriteError(nError);
}

void CHostView::TakeParserForRfcomm() {
    // The parser changes hands: the reader ends its pass and parks, so its
    // last parse is over before this thread's first one; from then on its
    // passes see the serial link and leave the parser alone.
    const bool bPause = m_readerThread.IsRunning() && !m_readerThread.IsPaused();
    if (bPause) m_readerThread.Pause();
    m_parser.NewConnection();
    m_bRfcommLink = 1;
    if (bPause) m_readerThread.Resume();
}

void CHostView::DropRfcommLink() {
    // The flag goes first: from here on the link's bytes are not parsed, and
    // the reader may take the parser for a wired link. The socket is closed,
    // so the interface is not left talking to nobody.
    m_bRfcommLink = 0;
    m_abRfcommQueue.clear();
    if (m_rfcomm && m_rfcomm->IsConnected()) m_rfcomm->Disconnect();
}

void CHostView::OnRfCommData(const BYTE* pData, std::size_t nLength) {
    // Only while the serial link is the program's: data events that were
    // already on their way when it was dropped would otherwise parse here
    // while the reader parses a wired link.
    if (!m_bRfcommLink) return;
    QueueAndParseRfcommBytes(*this, m_parser, pData, nLength);
    // The reader moves the decoded samples into the store; it sleeps while no
    // wired link is open, so it is woken for them.
    m_readerThread.Wake();
}

void CHostView::OnRfCommConnectEvent(int nError) {
    if (m_bBt2SelectOpen) m_bt2Select.OnRfCommConnect(nError);
}

void CHostView::OnRfCommDisconnect() {
    if (m_bBt2SelectOpen) m_bt2Select.OnRfCommDisconnect();
    // The link is gone: the watchdog looks for the interface on the other links.
    if (m_bRfcommLink) {
        m_bRfcommLink = 0;
        m_bDisconnected = 1;
        m_abRfcommQueue.clear();
    }
}

// --- Manager events -------------------------------------------------------------------------

void CHostView::OnBtDeviceFound(BtAddress n) {
    if (m_bBtSelectOpen) m_bt4Select.OnDeviceFound(n);
}

void CHostView::OnBtDiscoveringCompleted() {
    if (m_bBtSelectOpen) m_bt4Select.OnDiscoveringCompleted();
}

bool CHostView::OnBtPinRequest(BtAddress n, QString& strPin) {
    // Only the unit the user is connecting from a selection dialog, and only
    // while that connect runs; any other request is left to the system.
    const bool bLe = m_bBtSelectOpen && n != 0 && n == m_nBtPinAddress;
    const bool bSerial = m_bBt2SelectOpen && n != 0 && n == m_bt2Select.m_nConnecting;
    if (!bLe && !bSerial) return false;
    strPin = m_strBtPin;
    return true;
}

// --- LE units -------------------------------------------------------------------------------

void CHostView::OnGattConnect(int nSlot, int nError) {
    m_bt4Select.OnGattConnect(nSlot, nError);
    if (nError == 0) m_bBleMode = 1;
}

void CHostView::OnGattDisconnect(int nSlot) {
    m_clrLinkIndicator = LINK_LAMP_BLE_DOWN;
    // The unit's channels no longer get samples; they stop waiting for them.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (m_anBleUnitOfChannel[ch] == nSlot) m_abChannelOn[ch] = 0;
    m_bt4Select.OnUnitGone(nSlot);
    update();
}

void CHostView::OnGattCharacteristicChanged(int nSlot, const QBluetoothUuid& characteristic,
                                            const QByteArray& data) {
    m_bleUnits.OnGattCharacteristicChanged(nSlot, characteristic, data);
    // As for the serial link: the sleeping reader stores the new samples.
    m_readerThread.Wake();
}

bool CHostView::SubscribeGattSensor(int nSlot) {
    return m_bleUnits.SubscribeGattSensor(nSlot);
}

int CHostView::WriteBleCommand(int nSlot, WORD nWord) {
    return m_bleUnits.WriteBleCommand(nSlot, nWord);
}

void CHostView::SendBleConfigWords() {
    m_bleUnits.SendBleConfigWords();
}

void CHostView::SendBleStartWords(bool bStart) {
    m_bleUnits.SendBleStartWords(bStart);
}

void CHostView::SendBleCommand(bool bStart) {
    if (bStart)
        m_bleUnits.BeginCapture();
    else
        m_bleUnits.EndCapture();
}

void CHostView::PushBleSample(int ch, int nValue) {
    int c = ch;
    m_decoder.PushSample(c, static_cast<double>(nValue));
}

bool CHostView::Is16BitCode(int nCode) const {
    return m_decoder.Is16BitSensor(nCode);
}

void CHostView::PreAssignFromUnit(int nSlot) {
    m_bt4Select.PreAssignFromUnit(nSlot);
}

void CHostView::IdentifyBleUnitSensors(int nSlot) {
    if (nSlot < 0 || nSlot >= BLE_SLOT_COUNT) return;
    CBleSensorSlot& slot = m_aBleSlot[static_cast<std::size_t>(nSlot)];
    if (!slot.m_bConnected) return;
    const std::array<int, 4> values = slot.m_anReportValues;
    if (slot.m_bIdentified) {
        bool bSame = true;
        for (int i = 0; i < 4; ++i)
            bSame = bSame && std::abs(values[static_cast<std::size_t>(i)] -
                                      slot.m_anLastValues[static_cast<std::size_t>(i)]) <= BLE_ID_TOLERANCE;
        if (bSame) return;
    }
    CBleUnitReport report;
    const bool bUnitCode = slot.m_bReportIsUnitCode != 0;
    report.nUnitCode = bUnitCode ? values[0] : 0;
    if (!bUnitCode) report.anVoltage = values;
    report.nUnitKind = slot.m_nUnitKind;
    report.strUnitName = slot.ShownName();
    std::array<std::vector<CBleCandidate>, BLE_CANDIDATE_ROWS> candidates;
    const bool bAsk = BleUnitCandidates(Catalogue(), *this, report, candidates);
    for (int r = 0; r < BLE_CANDIDATE_ROWS; ++r) {
        const auto& list = candidates[static_cast<std::size_t>(r)];
        for (int e = 0; e < BLE_TABLE_ENTRIES; ++e) {
            const auto ur = static_cast<std::size_t>(r);
            const auto ue = static_cast<std::size_t>(e);
            const bool bHas = e < static_cast<int>(list.size());
            slot.m_aanTable[BLE_TABLE_GROUP][ur][ue] = bHas ? list[ue].nGroup : 0;
            slot.m_aanTable[BLE_TABLE_ID][ur][ue] = bHas ? list[ue].nId : 0;
            slot.m_aanTable[BLE_TABLE_CODE][ur][ue] = bHas ? list[ue].nCode : 0;
            slot.m_astrName[ur][ue] = bHas ? list[ue].strName : QString();
        }
    }
    slot.m_bIdentified = 1;
    slot.m_anLastValues = values;
    if (m_bBtSelectOpen) {
        m_bt4Select.m_bNamesChanged = true;
        if (slot.m_nUnitKind == BLE_KIND_PLAIN) m_bt4Select.PreAssignFromUnit(nSlot);
        if (m_bt4Select.m_fnChanged) m_bt4Select.m_fnChanged();
    } else if (bAsk && slot.TakeSelectionRequest()) {
        // A unit may reopen the selection (and its scan) once per connection,
        // not at every report it sends.
        PostToGui([this] {
            if (!m_bBtSelectOpen) OnSelectBluetoothDevice();
        });
    }
    bool bChanged = false;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (m_anBleUnitOfChannel[ch] != nSlot) continue;
        const int r = m_anBleSubChannel[ch];
        const int e = m_anBleSubCode[ch];
        if (r < 0 || r >= BLE_TABLE_ROWS || e < 0 || e >= BLE_TABLE_ENTRIES) continue;
        const int nGroup =
            slot.m_aanTable[BLE_TABLE_GROUP][static_cast<std::size_t>(r)][static_cast<std::size_t>(e)];
        const int nId =
            slot.m_aanTable[BLE_TABLE_ID][static_cast<std::size_t>(r)][static_cast<std::size_t>(e)];
        m_anSensorGroup[ch] = nGroup - 1;
        m_anDeviceSensorId[ch] = nId;
        m_anIdentifiedCode[ch] = nId < 1 ? 0 : SensorCodeFromGroupId(nGroup, nId);
        m_abChannelOn[ch] = nId >= 1 ? 1 : 0;
        m_strIdentifiedName[ch] = slot.m_astrName[static_cast<std::size_t>(r)][static_cast<std::size_t>(e)];
        m_ab16BitChannel[ch] = m_decoder.Is16BitSensor(m_anIdentifiedCode[ch]) ? 1 : 0;
        bChanged = true;
    }
    if (bChanged) ApplyChannelSensors();
}

// --- Remote logging ---------------------------------------------------------------------------

void CHostView::OnRemoteLogSetup() {
    if (ActiveChannelCount() == 0) return;
    CRemLogSetupModel model(*this);
    model.Open();
    if (m_fnRunRemLogSetup) m_fnRunRemLogSetup(model);
}

void CHostView::OnRemoteLogData() {
    if (ActiveChannelCount() == 0) return;
    CRemLogLoadModel model(*this);
    m_pRemLogLoadDlg = &model;
    // Each request (at the start and when another unit is chosen) expects its
    // reply for a while; the expectation ends with the reply or after that.
    model.Open([this](int s, const QByteArray& d) {
        m_pRemLogReplyTimer->start(m_nRemLogIdleMs);
        return m_bleUnits.WriteBlePacket(s, d, false);
    });
    const bool bOk = m_fnRunRemLogLoad && m_fnRunRemLogLoad(model);
    m_pRemLogLoadDlg = nullptr;
    m_bRemLogReplyExpected = 0;
    m_pRemLogReplyTimer->stop();
    if (bOk && model.m_bLoadEnabled && model.m_info) StartRemoteLogDownload(model.Slot(), *model.m_info);
}

void CHostView::OnRemLogReply(int, const QByteArray& data) {
    m_pRemLogReplyTimer->stop();
    if (m_pRemLogLoadDlg) m_pRemLogLoadDlg->OnLogInfo(data);
}

void CHostView::StartRemoteLogDownload(int nSlot, const CRemLogInfo& info) {
    if (nSlot < 0 || nSlot >= BLE_SLOT_COUNT || info.nRatePosition < 0 ||
        info.nRatePosition >= REMLOG_RATE_POSITIONS || info.nSamples < 1 || m_bCapturing ||
        IsCaptureChanging())
        return;
    if (!m_aBleSlot[static_cast<std::size_t>(nSlot)].m_bConnected) return;
    const int nRate = REMLOG_RATES[static_cast<std::size_t>(info.nRatePosition)];
    // A log the store cannot hold is refused (with its message) before anything changes.
    const long long nTotal = static_cast<long long>(nRate) * info.nSeconds;
    if (nTotal > m_aSampleStore.Capacity()) {
        SetTotalSamples(nTotal);
        return;
    }
    if (!SetupRemoteLogChannels(nSlot, info)) return;
    SetTotalSamples(nTotal);
    m_nRateCode = nRate;
    m_fSampleRate = static_cast<float>(nRate);
    m_nDuration = info.nSeconds;
    m_nSamplesPerTick = std::max(1, static_cast<int>(nRate * 0.2));
    // The download ends at the announced count, never past the store.
    m_nRemoteLogSamples = std::min(m_nRemoteLogSamples.load(), m_nTotalSamples.load());
    m_nRemLogReceived = 0;
    m_nRemLogLastActivity = 0;
    m_pRemLogTimer->setProperty("idle", 0);
    m_pRemLogTimer->start(std::min(REMLOG_TICK_MS, std::max(1, m_nRemLogIdleMs / 4)));
    ApplyChannelSensors();
    ToggleCapture();
    WriteBleCommand(nSlot, BLE_CMD_FETCH_LOG);
}

bool CHostView::SetupRemoteLogChannels(int nSlot, const CRemLogInfo& info) {
    if (nSlot < 0 || nSlot >= BLE_SLOT_COUNT) return false;
    const CBleSensorSlot& slot = m_aBleSlot[static_cast<std::size_t>(nSlot)];
    const bool bWeather = slot.m_nUnitCode == BLE_UNIT_WEATHER;
    // The reply's channel byte: the weather unit's logged sub-channels as
    // bits, any other unit's logged measurement of its first row.
    const int nChannelByte = info.anMeasure[0];
    const bool bChosenNamed = nChannelByte >= 0 && nChannelByte < BLE_TABLE_ENTRIES &&
                              !slot.m_astrName[0][static_cast<std::size_t>(nChannelByte)].isEmpty();
    const ViewModes::CRemoteLogPlan plan = ViewModes::PlanRemoteLogChannels(
        slot.m_nUnitCode, nChannelByte, nChannelByte, bChosenNamed, info.nSamples);
    if (plan.nSpecialDivisor == 0) {
        // Nothing to divide the download among: refused before anything changes.
        Notifier().ShowMessage(REMOTE_LOG_NO_CHANNEL, ENotifyIcon::Warning);
        return false;
    }
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const ViewModes::CRemoteLogChannel& c = plan.aChannel[static_cast<std::size_t>(ch)];
        if (!c.bFilled) {
            m_anBleUnitOfChannel[ch] = -1;
            m_anIdentifiedCode[ch] = 0;
            m_aChannelUnit[ch].nSensorCode = 0;
            m_strIdentifiedName[ch].clear();
            m_abChannelOn[ch] = 0;
            continue;
        }
        // A weather channel is its sub-channel's (row's) only measurement; any
        // other unit's is the chosen entry of its first row.
        const int nRow = bWeather ? c.nSubChannel : 0;
        const int nEntry = bWeather ? 0 : c.nSubChannel;
        const auto r = static_cast<std::size_t>(nRow);
        const auto e = static_cast<std::size_t>(nEntry);
        const int nGroup = slot.m_aanTable[BLE_TABLE_GROUP][r][e];
        const int nId = slot.m_aanTable[BLE_TABLE_ID][r][e];
        m_anBleUnitOfChannel[ch] = nSlot;
        m_anBleSubChannel[ch] = nRow;
        m_anBleSubCode[ch] = nEntry;
        m_anSensorGroup[ch] = nGroup - 1;
        m_anDeviceSensorId[ch] = nId;
        m_anIdentifiedCode[ch] = SensorCodeFromGroupId(nGroup, nId);
        m_strIdentifiedName[ch] = slot.m_astrName[r][e];
        m_strSensorName[ch] = slot.m_astrName[r][e];
        m_ab16BitChannel[ch] = m_decoder.Is16BitSensor(m_anIdentifiedCode[ch]) ? 1 : 0;
        m_abChannelOn[ch] = 1;
    }
    m_nSpecialDivisor = plan.nSpecialDivisor;
    m_bBleMode = 1;
    m_nCurChannel = plan.nFirstChannel;
    m_bRemoteLogLoading = 1;
    m_nRemoteLogSamples = plan.nSamplesPerChannel;
    return true;
}
