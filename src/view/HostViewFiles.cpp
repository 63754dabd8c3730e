// The view's file commands: Open (toolbar, Ctrl+O, command line, drops),
// Quick Setting, Save As with its two file types, Save For Printing, and the
// loader that rebuilds the view from a capture file. The format, the checks
// and the rebuild of the channels live in src/files; this file forwards.
#include "view/HostView.h"

#include "analysis/ui/InputMyOwnData.h"

#include "files/CaptureFile.h"
#include "files/CaptureFileApply.h"
#include "files/CaptureFileLoad.h"
#include "files/CaptureFileLongLoad.h"
#include "files/ui/FileDialogs.h"
#include "graph/MouseTools.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "platform/SystemPath.h"
#include "resources/StringTable.h"
#include "sensors/SensorConversion.h"
#include "view/CommandIds.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace {

constexpr int CLEAR_STATUS_MS = 3000;

// The view's side of applying and rebuilding a loaded file.
class CViewFileLoadSink : public ICaptureFileLoadSink {
public:
    explicit CViewFileLoadSink(CHostView& view) : m_view(view) {}
    bool Is16BitSensor(int nCode) override { return m_view.m_decoder.Is16BitSensor(nCode); }
    void SetDecoderChannelSensor(int ch, int nCode, bool b16Bit) override {
        m_view.m_decoder.SetChannelSensor(ch, nCode, b16Bit);
    }
    void SetChannelYAxisRange(int ch, double dMin, double dMax) override {
        if (ch < 0 || ch >= CHANNEL_COUNT) return;
        m_view.m_adYMin[ch] = dMin;
        m_view.m_adYMax[ch] = dMax;
        m_view.m_axisY[ch].SetRange(dMin, dMax);
    }
    // m_bOwnDataPlotted is the table's plotted state; the load ends with the table refilled.
    void SetOwnDataPlotted(bool bPlotted) override { m_view.m_bOwnDataPlotted = bPlotted ? 1 : 0; }
    void ResetOwnDataTable() override {
        if (m_view.m_dlgOwnData) m_view.m_dlgOwnData->Table().ResetTable();
    }
    void HideChannelTitles() override {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            m_view.m_aLabel[LABEL_CHANNEL_TITLE + ch].m_bVisible = 0;
    }
    void SetDecoderChannelRange(int ch, double dScale, double dMin, double dMax) override {
        (void)dScale;
        m_view.m_decoder.SetChannelRange(ch, dMin, dMax);
    }
    void SetDecoderActiveChannels(const std::array<bool, CHANNEL_COUNT>& abActive) override {
        m_view.m_decoder.SetActiveChannels(abActive);
    }
    void ShowMicButtons(bool bMicOn) override {
        m_view.HideToolbarButton(ID_MIC_OFF, !bMicOn);
        m_view.HideToolbarButton(ID_MIC_ON, bMicOn);
    }
    void ExitAnalysis() override { m_view.OnExitAnalysis(); }

private:
    CHostView& m_view;
};

} // namespace

void CHostView::InitFileCommands() {
    SetCommandHandler(ID_QUICK_SETTING, [this] { OnQuickSetting(); });
    SetCommandHandler(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
    SetCommandHandler(ID_SAVE_FILE, [this] { OnSaveForPrinting(); });
    SetCommandHandler(ID_SAVE_FOR_PRINTING, [this] { OnSaveForPrinting(); });
    // A sensor change may ask to save the current data first.
    m_fnSaveData = [this] {
        OnFileSaveAs();
        return m_bLastSaveDone != 0;
    };
    m_fnOpenFile = [this] { OpenCaptureFile(); };
    m_fnAskOpenFileName = [this](const QString& strProposed) {
        return AskOpenCaptureFileName(this, strProposed);
    };
    m_fnAskSaveFileName = [this](const QString& strProposed, int& nType) {
        return AskSaveCaptureFileName(this, strProposed, nType);
    };
}

// --- Open ---------------------------------------------------------------------------

void CHostView::OnFileOpen() {
    if (m_fnOpenFile) m_fnOpenFile();
}

void CHostView::OpenCaptureFile() {
    // A file being loaded (or a long analysis) finishes first.
    if (IsStoreBusy()) {
        WhenStoreIdle([this] { OpenCaptureFile(); });
        return;
    }
    m_bLastOpenFailed = 1;
    // A capture being sent goes out first.
    if (TransferRunning()) {
        WhenTransferIdle([this] { OpenCaptureFile(); });
        return;
    }
    // The store must not change under a running capture: Open goes on once it has stopped.
    if (m_bCapturing || IsCaptureChanging()) {
        WhenCaptureIdle([this] { OpenCaptureFile(); });
        return;
    }

    const BYTE bWasSaved = m_bDataSaved;
    if (!m_bDataSaved) {
        if (Notifier().Ask(FileMsg::OpenNotSaved, ENotifyButtons::YesNo, ENotifyIcon::Question) ==
            ENotifyAnswer::No) {
            // Saving comes first; the data counts as saved only when it was.
            update();
            OnFileSaveAs();
            return;
        }
        m_bDataSaved = 1;
    }

    // A command-line or dropped path was put into m_strCurrentFile by the
    // caller; the path of the capture on screen is the settled one.
    const QString strOldFile = m_bOpenFromCommandLine ? m_strSettledFile : m_strCurrentFile;
    const QString strOldName = m_bOpenFromCommandLine ? m_strSettledName : m_strFileName;
    if (!m_bOpenFromCommandLine) {
        QString strProposed = m_strCurrentFile;
        if (m_bQuickSetting)
            strProposed =
                m_bQuickSettingKnown ? m_strQuickSettingFile : MakeInstallPath(QStringLiteral("QND Bio"));
        else if (strProposed.isEmpty())
            strProposed = m_strDataFolder;
        else
            strProposed = OpenProposal(strProposed);
        m_bOpenCancelled = 0;
        const QString strChosen = m_fnAskOpenFileName ? m_fnAskOpenFileName(strProposed) : QString();
        if (strChosen.isEmpty()) {
            update();
            m_bOpenCancelled = 1;
            m_bDataSaved = bWasSaved;
            return;
        }
        m_strCurrentFile = strChosen;
        m_strFileName = FileNamePart(strChosen);
    }
    // A name without an extension is a capture file.
    if (FileExtension(m_strCurrentFile).isEmpty()) m_strCurrentFile += QStringLiteral(".tka");

    // A long file is read, checked and stored off the GUI thread, the Open ending when it is
    // checked (a print run shows no window and has no event loop: it loads at once).
    const COpenBefore before{strOldFile, strOldName, m_strStatusText, bWasSaved};
    if (!m_bPrintOnStart && CaptureFile::IsLongLoad(m_strCurrentFile)) return StartLongLoad(before);
    m_bOpenResetPending = 1;
    const bool bLoaded = LoadCaptureFile();
    m_bOpenResetPending = 0;
    EndOpen(bLoaded, before);
}

void CHostView::EndOpen(bool bLoaded, const COpenBefore& before) {
    if (!bLoaded) {
        // The current capture stays, with its path and its saved state.
        m_strCurrentFile = before.strFile;
        m_strFileName = before.strName;
        m_bDataSaved = before.bSaved;
    }
    m_bLastOpenFailed = bLoaded ? 0 : 1;
    m_strSettledFile = m_strCurrentFile;
    m_strSettledName = m_strFileName;
    update();
}

void CHostView::OnQuickSetting() {
    m_strCurrentFile.clear();
    m_bQuickSetting = 1;
    OnFileOpen();
    m_bQuickSetting = 0;
    if (!m_bOpenCancelled) {
        m_strQuickSettingFile = m_strCurrentFile;
        m_bQuickSettingKnown = 1;
    }
    m_strCurrentFile.clear();
    m_strSettledFile.clear();
}

// --- Loading --------------------------------------------------------------------------

bool CHostView::LoadCaptureFile() {
    // The whole file is read and checked before anything of the view changes.
    const bool bTka = FileExtension(m_strCurrentFile) == QLatin1String("tka");
    CaptureFile::CCheckedFile file =
        CaptureFile::ReadCheckedFile(m_strCurrentFile, !bTka, m_aSampleStore.Capacity(), Catalogue());
    if (!file.pData) {
        Notifier().ShowMessage(file.strError, ENotifyIcon::Error);
        return false;
    }
    if (!ResetForLoad(bTka, std::move(file.pData))) return false;
    return FinishCaptureLoad(CaptureFile::StoreFileSamples(*m_pLoadData, *this));
}

bool CHostView::ResetForLoad(bool bTka, std::unique_ptr<CCaptureFileData> pData) {
    // Open waits for the capture to be idle; nothing may start in between.
    if (m_bCapturing || IsCaptureChanging()) return false;

    // Reset: analysis mode is left, the channels reset and the graph cleared.
    if (m_bDataAnalysis && m_fnExitAnalysis) m_fnExitAnalysis();
    m_bDataAnalysis = 0;
    CCaptureFileViewOf<CHostView> fileView(*this);
    if (m_bOpenResetPending) CaptureFile::ResetForOpen(fileView);
    // An own-data file's rate and time are its plot's: the user's wait for the next capture.
    const std::optional<COwnDataKeptCapture> kept =
        pData->ownData && pData->ownData->bPlotted ? CaptureSettingsForOwnData() : std::nullopt;
    // The steps the file's samples go into keep their memory through the clear.
    m_anClearKeeps = CaptureFile::StepsTheFillWrites(*pData, m_aSampleStore.Capacity());
    ResetChannels();
    ClearGraphForLoad();
    m_anClearKeeps.fill(0);
    m_strStatusText = ReadablePath(m_strFileName);
    CaptureFile::ResetForLoad(fileView);
    // Any other file brings its own rate and time.
    m_keptCapture = kept;
    m_bLoadedMeasurePending = false;
    // The checked file's samples go into the store, then the rest of the
    // file into the view.
    m_bLoadTka = bTka;
    m_pLoadData = std::move(pData);
    return true;
}

void CHostView::StartLongLoad(const COpenBefore& before) {
    // The window answers while the file is read and checked, and while its
    // samples are stored; the progress shows under the time axis, and what
    // is asked meanwhile waits for the end (IsStoreBusy()).
    const bool bTka = FileExtension(m_strCurrentFile) == QLatin1String("tka");
    m_strStatusText = FileMsg::Loading.arg(ReadablePath(m_strFileName)).arg(0);
    setCursor(Qt::BusyCursor);
    update();
    m_longLoad.Read(m_strCurrentFile, !bTka, m_aSampleStore.Capacity(), Catalogue(),
                    [this, bTka, before](CaptureFile::CCheckedFile file) {
                        m_bOpenResetPending = 1;
                        const bool bReset = file.pData && ResetForLoad(bTka, std::move(file.pData));
                        m_bOpenResetPending = 0;
                        EndOpen(bReset, before);
                        if (bReset) return FillLongLoad();
                        // Refused: the capture on screen stays as it was.
                        unsetCursor();
                        m_strStatusText = before.strStatus;
                        if (!file.strError.isEmpty()) Notifier().ShowMessage(file.strError, ENotifyIcon::Error);
                        RunStoreIdleWaiters();
                    });
}

void CHostView::FillLongLoad() {
    const QString strName = ReadablePath(m_strFileName);
    m_strStatusText = FileMsg::Loading.arg(strName).arg(0);
    // A capture file's values go into the store as they are, so the channels'
    // envelopes are built beside them (a .vqd file's are converted later).
    m_bLoadBuiltEnvelopes = m_bLoadTka;
    const int nTotal = CaptureFile::LoadedTotalSamples(*m_pLoadData, m_fSampleRate, m_aSampleStore.Capacity());
    m_longLoad.Fill(
        *m_pLoadData, *this, m_bLoadTka ? &m_aEnvelope : nullptr, nTotal,
        [this, strName](int nPercent) {
            m_strStatusText = FileMsg::Loading.arg(strName).arg(nPercent);
            update();
        },
        [this](bool bComplete) {
            unsetCursor();
            FinishCaptureLoad(bComplete);
        });
}

void CHostView::WhenStoreIdle(std::function<void()> fn) {
    if (!fn) return;
    if (!IsStoreBusy())
        fn();
    else
        m_storeIdle.Add(std::move(fn));
}

void CHostView::RunStoreIdleWaiters() {
    m_storeIdle.Run([this] { return IsStoreBusy(); });
}

bool CHostView::FinishCaptureLoad(bool bSamplesComplete) {
    const bool bTka = m_bLoadTka;
    std::unique_ptr<CCaptureFileData> pData = std::move(m_pLoadData);
    // Whatever waited for the load runs after it, in the order given.
    struct CRunWaiters {
        CHostView& v;
        ~CRunWaiters() {
            v.m_bLoadBuiltEnvelopes = false;
            v.RunStoreIdleWaiters();
        }
    } runWaiters{*this};
    m_strStatusText = ReadablePath(m_strFileName);
    CViewFileLoadSink sink(*this);
    CCaptureFileViewOf<CHostView> fileView(*this);
    CaptureFile::ApplyCaptureFile(*pData, fileView, sink, false);
    if (bTka) SetTimer(TIMER_CLEAR_STATUS, CLEAR_STATUS_MS);
    const QString strTag = pData->strFirstUnknownTag; // empty when every tag was known
    const bool bCutShort = pData->bCutShort;
    const bool bEndsAfterSamples = pData->bEndsAfterSamples;
    pData.reset();

    // Channels, sensors, rate.
    m_bAnalysisLocked = 1;
    const CaptureFile::CLoadedChannelsResult channels =
        CaptureFile::RebuildLoadedChannels(*this, Catalogue(), sink);
    for (const QString& str : channels.astrMessages)
        Notifier().ShowMessage(str, ENotifyIcon::Error);
    if (channels.bAbandoned) {
        // The rest of the load is not carried out.
        m_bAnalysisLocked = 0;
        update();
        return true;
    }
    // The rate and time list positions of the file's rate and time; the
    // file's name stays under the time axis until the status timer clears it.
    SetRateCodeAndTimeLabel(m_nRateCode, m_nDuration);
    m_strStatusText = ReadablePath(m_strFileName);
    if (!m_bDisconnected) m_sender.SendSetupFrame();
    StoreDocumentSensorIndexes(m_anSensorIndex);
    StoreDocumentCaptureSettings(static_cast<int>(m_fSampleRate), m_nDuration, m_nDeviceRateCode,
                                 m_nTimeIndex);
    m_nDrawState = m_nSampleCount > 0 ? DRAW_STOPPED : DRAW_NONE;

    // A file of own data: the table is refilled and plotted, and the load ends there.
    if (m_bOwnDataPlotted) {
        m_bAnalysisLocked = 0;
        PlotLoadedOwnData();
        m_bDataSaved = 1;
        m_loadedSensors.OnCaptureLoaded();
        return true;
    }

    // Display, then the analyses the file shows.
    if (!bTka) CaptureFile::ConvertVqdValuesToCounts(*this);
    CaptureFile::SetLoadedXRanges(*this);
    m_pipeline.SetDisplayValueSpacing(); // of the file's display values
    RebuildDisplayAfterLoad();
    CaptureFile::SetLoadedStretchStep(*this);
    RerunAnalysesAfterLoad();
    ShowLoadedMode();
    m_bAnalysisLocked = 0;
    update();

    const QString strShown = ReadablePath(m_strCurrentFile);
    if (!bSamplesComplete)
        Notifier().ShowMessage(FileMsg::ChangedWhileReading.arg(strShown), ENotifyIcon::Warning);
    if (bCutShort) Notifier().ShowMessage(FileMsg::CutShort.arg(strShown), ENotifyIcon::Warning);
    if (bEndsAfterSamples)
        Notifier().ShowMessage(FileMsg::EndsAfterSamples.arg(strShown), ENotifyIcon::Warning);
    if (!strTag.isEmpty()) Notifier().ShowMessage(FileMsg::UnknownSection.arg(strShown, strTag), ENotifyIcon::Warning);
    // A loaded file is saved data; it stays on screen until the user replaces it.
    m_bDataSaved = 1;
    m_loadedSensors.OnCaptureLoaded();
    return true;
}

void CHostView::ClearGraphForLoad() {
    // Open has asked about unsaved data already and analysis mode is left:
    // the Clear command runs without its questions.
    m_bDataSaved = 1;
    OnClearLoggedGraph();
}

void CHostView::RebuildDisplayAfterLoad() {
    // The channel titles are refreshed by the rebuild (unless the
    // measurement read-out takes their place).
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        m_aLabel[LABEL_CHANNEL_TITLE + ch].m_bVisible = 0;
    // The samples were written into the store directly: the envelopes are
    // built again from it, unless a long load built them beside the samples.
    std::array<CRangeEnvelope, CHANNEL_COUNT> aBuilt;
    if (m_bLoadBuiltEnvelopes) std::swap(aBuilt, m_aEnvelope);
    m_pipeline.InvalidateStore();
    if (m_bLoadBuiltEnvelopes) std::swap(aBuilt, m_aEnvelope);
    m_bLoadBuiltEnvelopes = false;
    // With m_bZoomed set and separate Y axes the Y ranges of the file stay;
    // the X ranges follow the zoom level. Ranges, points, series, titles,
    // legends and meters.
    m_bZoomed = 1;
    m_bZoomActive = 0;
    RebuildGraph();
    m_bZoomed = 0;

    // The measurement read-out and its points, the box edges.
    if (!m_bHideMeasureMarks && m_nCursorMode > 0) {
        CGraphLabel& label = CursorLabel();
        CCaptureFileViewOf<CHostView> fileView(*this);
        label.m_strText = CaptureFile::LoadedMeasureText(fileView);
        label.m_crText = m_clrChannel[std::clamp(m_nCurChannel, 0, CHANNEL_COUNT - 1)];
        label.m_bVisible = 1;
    }
    if (CursorLabel().m_bVisible)
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            m_aLabel[LABEL_CHANNEL_TITLE + ch].m_bVisible = 0;
    // The points need the axes as painting lays them out.
    if (m_nXPointCount > 0 && m_rcPlot.Height() > 0)
        PlaceLoadedMeasurePoints();
    else
        m_bLoadedMeasurePending = !m_bHideMeasureMarks || (m_bBoxFromFile && m_bBoxSelect[1]);
    update();
}

void CHostView::PlaceLoadedMeasurePoints() {
    m_bLoadedMeasurePending = false;
    CCaptureFileViewOf<CHostView> fileView(*this);
    CaptureFile::PlaceLoadedMeasurePoints(fileView);
}

void CHostView::ShowLoadedMode() {
    // Graph or meter mode as the file recorded it; the measurement state
    // survives the Graph command.
    if (m_nGraphMeter == 0) {
        OnMeterMode();
    } else {
        const int nCursorMode = m_nCursorMode;
        m_bGraphMode = 0;
        OnGraphMode();
        m_nCursorMode = nCursorMode;
    }
    m_nMouseTool = TOOL_NONE;
    m_bCanConvertToSound = 1;
    // From graph mode the Graph command shows the photogate speeds.
    if (m_bPhotogateSpeed) OnGraphMode();
    SetupMeters();
}

void CHostView::RerunLoadedRegression() {
    // In Ch1-vs-Ch2 mode after leaving and re-entering the mode, so its
    // points are rebuilt.
    if (m_bXYMode) {
        OnChnVsTime();
        OnChn1VsChn2();
    }
    OnLinearRegression();
}

void CHostView::RerunAnalysesAfterLoad() {
    // A regression the file shows is fitted again on the file's channel. The
    // fit needs the plot's screen columns: a file opened before the first
    // paint (from the command line) is fitted once that paint has laid them out.
    if (m_bRegressionFromFile) {
        if (m_nXPointCount > 0 && m_rcPlot.Height() > 0)
            RerunLoadedRegression();
        else
            m_bLoadedRegressionPending = true;
        return;
    }
    // Otherwise the derivatives it shows are computed again, with the
    // variants its flags name.
    std::array<int, CHANNEL_COUNT> anCodes{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        anCodes[ch] = m_aChannelUnit[ch].nSensorCode;
    const CLoadedDerivatives loaded =
        LoadedDerivatives(m_abDifferentiation, m_bXYMode != 0, m_abMedian[0] != 0, anCodes);
    if (m_bXYMode) {
        // Leaving the mode drops the derived channel; its flags stay for the
        // mode entered again, whose points are then rebuilt.
        const BYTE bFirstShown = m_abDifferentiation[DIFF_FLAG_FIRST_SHOWN];
        const BYTE bSecondShown = m_abDifferentiation[DIFF_FLAG_SECOND_SHOWN];
        OnChnVsTime();
        m_abDifferentiation[DIFF_FLAG_FIRST_SHOWN] = bFirstShown;
        m_abDifferentiation[DIFF_FLAG_SECOND_SHOWN] = bSecondShown;
        m_nDerivativeCleared = 0;
        OnChn1VsChn2();
        if (loaded.bFirst) {
            if (m_fSampleRate < 50.0f) {
                Notifier().ShowMessage(AnalysisText::MedianRateTooLowForXYDifferentiation,
                                       ENotifyIcon::Error);
                m_nMedianBlock = 1;
            } else {
                m_nMedianBlock = static_cast<int>(m_fSampleRate / 50.0f);
            }
            BuildMedianValues(0);
            BuildMedianValues(1);
            FirstDerivativeVariant(loaded.variants.eFirst);
            m_nAnalysisCount = 1;
        }
        if (m_nStretchStep == 0) StretchGraph();
        return;
    }
    if (loaded.bFirst) {
        FirstDerivativeVariant(loaded.variants.eFirst);
        m_nAnalysisCount = 1;
    }
    if (loaded.bSecond) {
        SecondDerivativeVariant(loaded.variants.eSecond);
        m_nAnalysisCount = 2;
    }
}

void CHostView::PrepareMeasureValuesForSave() {
    // A file loaded before the first paint still has its values.
    CCaptureFileViewOf<CHostView> fileView(*this);
    if (!m_bLoadedMeasurePending) CaptureFile::MeasureValuesFromPixels(fileView);
}

// --- Saving ------------------------------------------------------------------------------

void CHostView::OnFileSaveAs() {
    m_bLastSaveDone = 0;
    if (ActiveChannelCount() == 0) {
        Notifier().ShowMessage(FileMsg::NoSensorSelected, ENotifyIcon::Error);
        return;
    }
    // A running capture stops first; the save follows its end.
    const BYTE bForPrinting = m_bSaveForPrinting;
    WhenCaptureIdle([this, bForPrinting] {
        m_bSaveForPrinting = bForPrinting;
        SaveCaptureAs();
        m_bSaveForPrinting = 0;
    });
}

void CHostView::SaveCaptureAs() {
    if (const std::optional<CSaveTarget> target = AskSaveTarget()) SaveCaptureTo(*target);
}

std::optional<CHostView::CSaveTarget> CHostView::AskSaveTarget() {
    m_strCurrentFile = m_strCurrentFile.isEmpty() ? JoinPath(m_strDataFolder, QStringLiteral("filename"))
                                                  : PathWithoutExtension(m_strCurrentFile);
    CSaveTarget t;
    t.strPath = m_fnAskSaveFileName ? m_fnAskSaveFileName(m_strCurrentFile, t.nType) : QString();
    if (t.strPath.isEmpty()) return std::nullopt;
    if (FileExtension(t.strPath).isEmpty())
        t.strPath += t.nType == 1 ? QStringLiteral(".csv") : QStringLiteral(".tka");
    const bool bReplaces = QFileInfo::exists(t.strPath) && !QFileInfo(t.strPath).isDir(); // a folder is not replaced
    if (bReplaces && Notifier().Ask(t.strPath + FileMsg::AlreadyExists, ENotifyButtons::YesNo, ENotifyIcon::Warning) !=
                         ENotifyAnswer::Yes)
        return std::nullopt;
    return t;
}

void CHostView::SaveCaptureTo(const CSaveTarget& target) {
    m_strCurrentFile = target.strPath;
    if (target.nType == 1) {
        WriteTextExport();
        return;
    }
    // Save For Printing asks for the page header first; the file is written
    // also when it is cancelled, with the print information held so far.
    if (m_bSaveForPrinting && m_fnBeforePrintDialog) {
        CPrintHeader header = PrintHeader();
        if (m_fnBeforePrintDialog(header)) TakePrintHeader(header);
    }
    if (WriteCaptureFile()) {
        m_bDataSaved = 1;
        m_bLastSaveDone = 1;
        m_strFileName = FileNamePart(m_strCurrentFile);
        m_strSettledFile = m_strCurrentFile;
        m_strSettledName = m_strFileName;
    }
}

void CHostView::OnSaveForPrinting() {
    m_bSaveForPrinting = 1;
    OnFileSaveAs();
    m_bSaveForPrinting = 0;
}

bool CHostView::WriteCaptureFile() {
    PrepareMeasureValuesForSave();
    CCaptureFileViewOf<CHostView> fileView(*this);
    const CCaptureFileData data = CaptureFile::CollectCaptureFile(fileView);
    CaptureFile::CStoreSampleSource source(*this);
    QString strError;
    if (!WriteCaptureFileData(m_strCurrentFile, data, &source, strError)) {
        Notifier().ShowMessage(strError, ENotifyIcon::Error);
        return false;
    }
    // Own data are read back from their own section, whole: the 16-bit
    // blocks change none of their values.
    if (source.Saturated() > 0 && !data.ownData)
        Notifier().ShowMessage(FileMsg::Saturated.arg(m_strCurrentFile).arg(source.Saturated()),
                               ENotifyIcon::Warning);
    return true;
}

// --- The document's copy of the capture settings -------------------------------------------

void CHostView::StoreDocumentSensorIndexes(const std::array<WORD, CHANNEL_COUNT>& anSensorIndex) {
    DocumentCaptureSettings().anSensorIndex = anSensorIndex;
}

void CHostView::StoreDocumentCaptureSettings(int nRate, int nSeconds, BYTE nDeviceRateCode, BYTE nTimeIndex) {
    CDocumentCaptureSettings& doc = DocumentCaptureSettings();
    doc.nRate = nRate;
    doc.nSeconds = nSeconds;
    doc.nDeviceRateCode = nDeviceRateCode;
    doc.nTimeIndex = nTimeIndex;
}
