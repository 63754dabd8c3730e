// Input My Own Data, the view's side: the dialog's three requests (a
// reading, the sensor selection, plotting) as direct calls, plotting the
// table into the store, and refilling the table from the view.
#include "view/HostView.h"

#include "analysis/ui/InputMyOwnData.h"
#include "acquisition/RateTables.h"
#include "files/CaptureFile.h"
#include "files/CaptureFileApply.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"
#include "sensors/RateTimeSelection.h"
#include "sensors/SensorChannels.h"
#include "view/CommandIds.h"

#include <QTimer>

#include <algorithm>

// The dialog's requests, answered by the view in the process.
class COwnDataHost : public IOwnDataHost {
public:
    explicit COwnDataHost(CHostView& view) : m_view(view) {}
    void TakeOwnDataReading() override { m_view.TakeOwnDataReading(); }
    void SelectOwnDataSensors() override { m_view.SelectOwnDataSensors(); }
    bool MayReplaceShownData() override { return m_view.MayReplaceUnsavedData(); }
    bool PlotAndSaveOwnData() override {
        // An unsaved capture goes only when the user says so, and only for a
        // saved table (PlotOwnData asks for the file before it plots).
        if (!m_view.MayReplaceUnsavedData()) return false;
        m_view.PlotOwnData(true);
        return m_view.m_bLastSaveDone != 0;
    }

private:
    CHostView& m_view;
};

namespace {
constexpr int TOOL_INPUT_MY_OWN_DATA = 0;
/// The sensor set's record of the first own channel: group 11, id 2.
constexpr int OWN_RECORD_GROUP = 11;
constexpr int OWN_RECORD_ID = 2;

/// Records before this position are sensors of the device, not own channels.
constexpr int OWN_RECORD_LOWEST_POSITION = 100;

/// Position of the first own channel's record: the last record of group 11
/// id 2; -1 when there is none.
int OwnRecordPosition(const CSensorCatalogue& cat) {
    const auto& list = cat.m_SensorList;
    for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
        if (list[i].nGroup == OWN_RECORD_GROUP && list[i].nId == OWN_RECORD_ID) return i;
    return -1;
}
/// The id byte of a sensor column's sensor in the sensor set; 1 when the
/// set does not know the code (the column is shown all the same).
int SensorSetId(const CSensorCatalogue& cat, int nCode) {
    QString strName;
    int nGroup0 = 0, nId = 0, nPosition = -1;
    if (!cat.FindSensorByCode(nCode, strName, nGroup0, nId, nPosition) || (nId & 0xFF) == 0) return 1;
    return nId & 0xFF;
}

/// A channel the table has a column for: on, and showing a sensor the
/// device measures or an own column, not an analysis's result (no reading
/// can give a derivative or a fitted line).
bool ReadableChannel(const CHostView& v, int ch) {
    return v.m_abChannelOn[ch] && !IsAnalysisResultCode(v.m_aChannelUnit[ch].nSensorCode);
}
} // namespace

void CHostView::InitOwnData() {
    m_pOwnDataHost = std::make_shared<COwnDataHost>(*this);
    m_pOwnReadingTimer = new QTimer(this);
    m_pOwnReadingTimer->setInterval(READING_STEP_MS);
    connect(m_pOwnReadingTimer, &QTimer::timeout, this, [this] { OwnDataReadingStep(); });
    m_afnTool[TOOL_INPUT_MY_OWN_DATA] = [this] { RunOwnDataDialog(true); };
}

CInputMyOwnData* CHostView::OwnDataDialog() {
    if (!m_dlgOwnData) {
        m_dlgOwnData = new CInputMyOwnData(m_pOwnDataHost.get(), this);
        // Made on first use: its columns start from the sensors applied so far.
        if (!m_bOwnDataPlotted) SyncOwnDataTable(false);
    }
    return m_dlgOwnData;
}

void CHostView::RunOwnDataDialog(bool bFromTools) {
    const bool bXY = m_bXYMode != 0;
    if (bXY) {
        if (bFromTools)
            OnToggleChn1VsChn2();
        else
            OnChnVsTime();
    }
    if (QWidget* pTop = window()) {
        const QPoint pt = pTop->mapToGlobal(QPoint(0, 0));
        OwnDataDialog()->SetPosition(pt.x() + 200, pt.y() + 200);
    }
    // The table shows what is plotted, as it was plotted.
    if (m_bOwnDataPlotted) SyncOwnDataTable(true);
    m_bUnsavedBeforeOwnData =
        !m_bDataSaved && !m_bOwnDataPlotted && m_nSampleCount > 0 && !m_bStoreHoldsOwnReadings;
    m_bOwnDataDlgRunning = 1;
    const bool bOk = OwnDataDialog()->exec() == QDialog::Accepted;
    m_bOwnDataDlgRunning = 0;
    if (QWidget* pTop = window(); pTop && pTop != this) pTop->show();
    if (bOk) {
        // OK never plots under a running capture: it plots once the capture is idle.
        WhenCaptureIdle([this] { PlotOwnData(false); });
    }
    if (bXY) {
        if (bFromTools)
            OnToggleChn1VsChn2();
        else if (m_bXYMode)
            OnChnVsTime();
        else
            OnChn1VsChn2();
    }
    update();
}

bool CHostView::MayReplaceUnsavedData() {
    // A capture on screen that is not saved is never replaced unasked. The
    // dialog's own readings are not what is asked about: only a capture that
    // was on screen, unsaved, when the dialog opened. Once the user has said
    // it may go, nothing asks again.
    if (!m_bUnsavedBeforeOwnData) return true;
    if (Notifier().Ask(Msg::OwnDataReplaceUnsaved,
                       ENotifyButtons::YesNo, ENotifyIcon::Question) != ENotifyAnswer::Yes)
        return false;
    m_bUnsavedBeforeOwnData = false;
    return true;
}

void CHostView::PlotOwnData(bool bSave) {
    const COwnDataTable& table = OwnDataDialog()->Table();
    const std::optional<COwnDataValues> values = table.GetChannelValues();
    if (!values) return; // the dialog refuses OK on such a table
    const COwnDataChannels cols = table.GetChannelColumns();
    const std::array<WORD, CHANNEL_COUNT> anIndexBefore = m_anSensorIndex;
    std::array<int, CHANNEL_COUNT> anDeviceId{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        anDeviceId[ch] = m_anDeviceSensorId[ch];
    // Saving asks for the file first: what is on screen stays until the user
    // has named one.
    std::optional<CSaveTarget> target;
    if (bSave) {
        m_bLastSaveDone = 0;
        if (!(target = AskSaveTarget())) return;
        // Only a capture file holds the table as it is plotted: a text
        // export would leave the data on screen replaced by a table that is
        // saved nowhere.
        if (target->nType == 1) {
            Notifier().ShowMessage(Msg::OwnDataSaveAsCaptureFile, ENotifyIcon::Warning);
            return;
        }
    }
    // What the table replaces comes back when its file is not written.
    const COwnDataShownBefore shown = target ? KeepShownData() : COwnDataShownBefore{};

    // The user's own rate, time and stop mode wait for the next capture
    // (readings taken meanwhile run at the sensors' defaults).
    m_keptCapture = CaptureSettingsForOwnData();

    // 1. Channel 1 selected, all channels cleared (the status text stays).
    m_nCurChannel = 0;
    const QString strStatus = m_strStatusText;
    ResetChannels();
    // The marks and their read-out were made on what the table replaces.
    CursorLabel().m_bVisible = 0;
    CursorLabel().m_strText.clear();

    // 2. Names, units and codes; own channels take their records in turn.
    const int nOwnRecord = OwnRecordPosition(Catalogue());
    int nOwn = 0;
    bool bOwnChannel = false;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        CChannelUnitInfo& unit = m_aChannelUnit[ch];
        const int nCode = cols.anCode[ch];
        if (nCode < 2) {
            unit.SetUnit(QString());
            unit.nSensorCode = 1;
            m_strSensorName[ch].clear();
            m_anSensorIndex[ch] = 1;
            m_anChannelOption[ch] = 0;
            m_abChannelRange[ch] = 0;
            m_abChannelOn[ch] = 0;
            continue;
        }
        m_abChannelOn[ch] = 1;
        m_anChannelOption[ch] = 1;
        unit.SetUnit(cols.astrUnit[ch]);
        m_strSensorName[ch] = cols.astrTitle[ch];
        if (!IsOwnChannelCode(nCode)) {
            unit.nSensorCode = nCode;
            // The sensor the device reports; a table opened before any is
            // reported (or with none on this channel) takes its column's
            // sensor from the sensor set: it shows whatever the interface reports.
            int nId = anDeviceId[ch] & 0xFF;
            if (nId == 0) nId = SensorSetId(Catalogue(), nCode);
            m_abChannelRange[ch] = static_cast<BYTE>(nId);
            m_anSensorIndex[ch] = anIndexBefore[ch];
            continue;
        }
        // Own codes are 650 + the own channel's index, never the derivative's 654.
        bOwnChannel = true;
        unit.nSensorCode = SENSOR_USER_CHANNEL + nOwn;
        m_abChannelRange[ch] = 10;
        m_anDeviceSensorId[ch] = 1;
        if (nOwnRecord < OWN_RECORD_LOWEST_POSITION && nOwn == 0)
            Notifier().ShowMessage(Msg::NoSensorIndex,
                                   ENotifyIcon::Warning);
        m_anSensorIndex[ch] = static_cast<WORD>(std::max(0, nOwnRecord) + nOwn);
        ++nOwn;
    }

    // 3. The own records take the columns' names, units and ranges.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!IsOwnChannelCode(m_aChannelUnit[ch].nSensorCode) || nOwnRecord < 0) continue;
        const auto [dMin, dMax] = OwnColumnRange(values->adMin[ch], values->adMax[ch]);
        const int c = table.ChannelColumn(ch);
        SetChannelParameters(Catalogue(), *this, ch, m_anSensorIndex[ch], table.Column(c).strName,
                             table.Column(c).strUnit, 4, static_cast<float>(dMax), static_cast<float>(dMin),
                             false);
    }

    // 4. Defaults, then the plot's own rate and time.
    m_bPlottingOwnData = true;
    ApplySensorDefaults(0);
    m_bPlottingOwnData = false;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        // A sensor column's readings keep the decimals the table shows them with.
        if (m_abChannelOn[ch] && !IsOwnChannelCode(m_aChannelUnit[ch].nSensorCode))
            m_aChannelUnit[ch].nDecimals = static_cast<WORD>(cols.anDecimals[ch]);
        if (!IsOwnChannelCode(m_aChannelUnit[ch].nSensorCode)) continue;
        const auto [dMin, dMax] = OwnColumnRange(values->adMin[ch], values->adMax[ch]);
        m_aChannelUnit[ch].fMin = static_cast<float>(dMin);
        m_aChannelUnit[ch].fMax = static_cast<float>(dMax);
        m_aChannelUnit[ch].nDecimals = 4;
    }
    m_strStatusText = strStatus;
    m_nRateCode = 1000;
    m_nDuration = 1;
    m_nCurChannel = 0;

    // 6 (first half). Shown as own data: X in rows from 1 to at least 5.
    const int n = std::min(values->nRows, std::min(OWN_DATA_MAX_ROWS, m_aSampleStore.Capacity() - 1));
    if (!bOwnChannel && n == 0) {
        RebuildGraph();
        return;
    }
    m_bOwnDataPlotted = 1;
    m_bOwnDataConnect = 0;
    m_abTraceMode.fill(0);
    m_nZoomLevel = 0;
    const int nXMax = std::max(5, n);
    m_adXMin.fill(1.0);
    m_adXMax.fill(nXMax);
    // The store holds the plot's zero and every row (n + 1 samples): with
    // five rows or more the X maximum alone would leave out the last row.
    m_nTotalSamples = std::max(nXMax, n + 1);
    m_fSampleRate = 1000.0f;
    // The rows are the store's first steps, whatever the last capture left of
    // its ring positions: the table is read from step 0.
    m_bStoreFromZero = 1;
    m_bSeparateY = 1;
    if (!m_vecAxes.empty()) m_vecAxes[0].SetTitle(QString());

    // 5. Sample 0 is 0; row k is sample k, its value x 1000.
    m_nSampleCount = n + 1;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!m_abChannelOn[ch]) continue;
        for (int k = 0; k <= n; ++k) {
            const double d = values->adValues[ch][static_cast<std::size_t>(k)];
            m_aSampleStore.SetSample(ch, k, d * 1000.0);
            m_adOwnDataValues[ch][static_cast<std::size_t>(k)] = d;
        }
    }
    m_nDrawState = DRAW_STOPPED;
    m_pipeline.InvalidateStore();
    m_bDataSaved = 0;
    if (target) {
        SaveCaptureTo(*target);
        // Not written: what was on screen comes back (with nothing on
        // screen the table stays shown, unsaved, and stays in the dialog).
        if (!m_bLastSaveDone && !shown.fileBytes.isEmpty()) return PutBackShownData(shown);
    }
    RebuildGraph();
}

COwnDataShownBefore CHostView::KeepShownData() {
    COwnDataShownBefore s{QByteArray(), m_strCurrentFile, m_strFileName, m_strSettledFile, m_strSettledName,
                          m_strStatusText, m_bDataSaved, m_bUnsavedBeforeOwnData, m_keptCapture,
                          OwnDataDialog()->Table()};
    if (m_nSampleCount <= 0 || ActiveChannelCount() == 0) return s;
    PrepareMeasureValuesForSave();
    CCaptureFileViewOf<CHostView> fileView(*this);
    CaptureFile::CStoreSampleSource source(*this);
    s.fileBytes = CaptureFileBytes(CaptureFile::CollectCaptureFile(fileView), &source);
    return s;
}

void CHostView::PutBackShownData(const COwnDataShownBefore& s) {
    // The data come back as their capture file would bring them, and the
    // view's names, saved state and settings as they were.
    auto pData = std::make_unique<CCaptureFileData>();
    QString strError;
    if (ParseCaptureFile(s.fileBytes, false, m_aSampleStore.Capacity(), s.strCurrentFile, *pData, strError) &&
        ResetForLoad(true, std::move(pData)))
        FinishCaptureLoad(CaptureFile::StoreFileSamples(*m_pLoadData, *this));
    KillTimer(TIMER_CLEAR_STATUS);
    m_strCurrentFile = s.strCurrentFile;
    m_strFileName = s.strFileName;
    m_strSettledFile = s.strSettledFile;
    m_strSettledName = s.strSettledName;
    m_strStatusText = s.strStatus;
    m_bDataSaved = s.bDataSaved;
    m_bUnsavedBeforeOwnData = s.bUnsavedBeforeOwnData;
    m_keptCapture = s.keptCapture;
    OwnDataDialog()->Table() = s.table;
    update();
}

std::optional<COwnDataKeptCapture> CHostView::CaptureSettingsForOwnData() const {
    if (m_keptCapture) return m_keptCapture;
    // Shown own data set the plot's rate and time, which are no one's choice.
    if (m_bOwnDataPlotted) return std::nullopt;
    // What the sampling page shows: at start-up the rate and time in use are
    // no one's choice either, and the page's time differs from them.
    const CRateTimeSettings shown = ShownRateTimeSettings(
        {m_fSampleRate, m_nRateCode, m_nDuration, m_nTotalSamples, m_nDeviceRateCode, m_nTimeIndex, m_bAutoStop},
        m_bMicMode != 0);
    return COwnDataKeptCapture{shown.fRate,     shown.nRateCode,
                               static_cast<BYTE>(shown.nDeviceRateCode), shown.nDuration,
                               static_cast<BYTE>(shown.nTimeIndex),      shown.bAutoStop};
}

void CHostView::RestoreCaptureAfterOwnData() {
    if (!m_keptCapture) return;
    const COwnDataKeptCapture k = *m_keptCapture;
    m_keptCapture.reset();
    ApplyKeptCapture(k);
    // A start identifies the sensors first, and the defaults of that
    // identification come posted, after this: the user's settings go on
    // after them again.
    PostToGui([this, k] {
        if (!m_bOwnDataPlotted) ApplyKeptCapture(k);
    });
}

void CHostView::ApplyKeptCapture(const COwnDataKeptCapture& k) {
    if (!SetTotalSamples(SamplesForRateAndTime(k.fSampleRate, k.nDuration))) return;
    m_fSampleRate = k.fSampleRate;
    m_nRateCode = k.nRateCode;
    m_nDeviceRateCode = k.nDeviceRateCode;
    m_nDuration = k.nDuration;
    m_nTimeIndex = k.nTimeIndex;
    m_bAutoStop = k.bAutoStop;
    // The sensors now attached may allow less.
    LimitSampleRate();
    ::UpdateMedianBlock(*this, m_abMedian);
    ApplyCaptureSettings();
}

namespace {
/// The table from the view's channels; dScale turns the own-data values into
/// the table's (a loaded file holds them x 1000, the plot as they were typed).
void RefillOwnDataTable(CHostView& v, bool bWithRows, double dScale) {
    COwnDataTable& table = v.OwnDataDialog()->Table();
    table.ClearRows();
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (ReadableChannel(v, ch))
            table.LoadChannelColumn(ch, v.m_strSensorName[ch], v.m_aChannelUnit[ch].strUnit,
                                    v.m_aChannelUnit[ch].nSensorCode, v.m_aChannelUnit[ch].nDecimals);
        else
            table.LoadChannelColumn(ch, QString(), QString(), 1, 0);
    }
    if (!bWithRows) return;
    const int n = std::min<int>(v.m_nSampleCount - 1, OWN_DATA_MAX_ROWS);
    for (int k = 1; k <= n; ++k) {
        std::array<double, CHANNEL_COUNT> ad{};
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            ad[ch] = v.m_adOwnDataValues[ch][static_cast<std::size_t>(k)] * dScale;
        table.SetRow(k, ad);
    }
}
} // namespace

void CHostView::PlotLoadedOwnData() {
    // The file's mark and its read-out were made on this table: plotting it
    // again keeps them, as a capture file's come back with their capture.
    const BYTE bHideMarks = m_bHideMeasureMarks;
    const int nCursorMode = m_nCursorMode;
    const BYTE bLabel = CursorLabel().m_bVisible;
    const QString strLabel = CursorLabel().m_strText;
    RestoreOwnDataTable(true);
    PlotOwnData(false);
    if (!bHideMarks) {
        m_bHideMeasureMarks = 0;
        m_nCursorMode = nCursorMode;
        // The points need the axes as painting lays them out.
        if (m_nXPointCount > 0 && m_rcPlot.Height() > 0)
            PlaceLoadedMeasurePoints();
        else
            m_bLoadedMeasurePending = true;
    }
    if (!bLabel) return;
    CGraphLabel& label = CursorLabel();
    label.m_strText = strLabel;
    label.m_crText = m_clrChannel[std::clamp(m_nCurChannel, 0, CHANNEL_COUNT - 1)];
    label.m_bVisible = 1;
    // The read-out takes the channel titles' place.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        m_aLabel[LABEL_CHANNEL_TITLE + ch].m_bVisible = 0;
}

void CHostView::RestoreOwnDataTable(bool bWithRows) {
    RefillOwnDataTable(*this, bWithRows, 1.0 / 1000.0);
}

void CHostView::SyncOwnDataTable(bool bWithRows) {
    RefillOwnDataTable(*this, bWithRows, 1.0);
}

// --- The reading: start, wait for this capture's samples, stop, settle, add ------------------

void CHostView::TakeOwnDataReading() {
    if (m_bOwnReadingRunning) return;
    // A reading's capture replaces the store.
    if (!MayReplaceUnsavedData()) {
        OwnDataDialog()->ReadingEnded();
        return;
    }
    m_bOwnReadingRunning = true;
    m_nOwnReadingSteps = 0;
    // As Start does: the reading's capture replaces the data the analyses on
    // the screen were made of (before the sensors are taken again below).
    ResetAnalysesForCapture();
    // As Start does: the capture's counts are sensor readings again, not the
    // plotted table's values (which the list still holds), and the channels
    // the table made its own take the device's sensors again.
    const bool bWasPlotted = m_bOwnDataPlotted != 0;
    m_bOwnDataPlotted = 0;
    if (bWasPlotted && !m_bBleMode && !m_bMicMode) {
        HandleSensorChange(1);
        // The plot's own rate and length (rows) make no capture: the sensors' are taken again.
        ApplySensorDefaults(0);
    }
    StartCaptureThen([this](bool bAcknowledged) {
        if (!bAcknowledged) {
            m_bOwnReadingRunning = false;
            OwnDataDialog()->ReadingEnded();
            return;
        }
        // LE units hand their first aligned values over themselves
        // (TakeOwnDataValues); the steps then only bound the wait.
        m_bOwnReadingWaiting = true;
        m_pOwnReadingTimer->start();
    });
}

void CHostView::OwnDataReadingStep() {
    // The capture clears the store when it starts: any sample now is this capture's.
    const int nCount = m_nSampleCount;
    const bool bHaveSample = nCount > 0;
    if (!bHaveSample && ++m_nOwnReadingSteps < READING_MAX_STEPS) return;
    if (bHaveSample) {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            m_adOwnReading[ch] =
                ReadableChannel(*this, ch) ? ConvertVoltsToValue(ch, CaptureOrderSample(ch, nCount - 1) * 5.0 / 4096.0)
                                  : 0.0;
    }
    FinishOwnDataReading(bHaveSample);
}

void CHostView::TakeOwnDataValues(const std::array<double, CHANNEL_COUNT>& adValue) {
    if (!m_bOwnReadingWaiting) return;
    m_adOwnReading = adValue;
    // Not from inside the unit's notification: the capture stops once it is handled.
    m_bOwnReadingWaiting = false;
    m_pOwnReadingTimer->stop();
    QTimer::singleShot(0, this, [this] { FinishOwnDataReading(true); });
}

void CHostView::FinishOwnDataReading(bool bHaveValues) {
    m_bOwnReadingWaiting = false;
    m_pOwnReadingTimer->stop();
    WhenCaptureIdle([this, bHaveValues] {
        QTimer::singleShot(READING_SETTLE_MS, this, [this, bHaveValues] {
            m_bOwnReadingRunning = false;
            if (!bHaveValues) {
                Notifier().ShowMessage(
                    Msg::NoOwnDataReading,
                    ENotifyIcon::Warning);
                OwnDataDialog()->ReadingEnded();
                return;
            }
            const auto& r = m_adOwnReading;
            OwnDataDialog()->AddReadingRow(r[0], r[1], r[2], r[3]);
        });
    });
}

void CHostView::SelectOwnDataSensors() {
    OnSensorsSelection();
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!ReadableChannel(*this, ch)) continue;
        OwnDataDialog()->SetChannelColumn(ch, m_strSensorName[ch], m_aChannelUnit[ch].strUnit,
                                          m_aChannelUnit[ch].nSensorCode, m_aChannelUnit[ch].nDecimals);
    }
}
