#pragma once
// CHostView: the program's one view. It holds the run-time state (through the
// capture state and the view settings it inherits), owns the acquisition
// context and the reader thread, runs the view's timers and routes the
// commands of the toolbars and accelerators to their handlers.
#include "acquisition/AcquisitionContext.h"
#include "acquisition/CaptureSettings.h"
#include "acquisition/CaptureState.h"
#include "acquisition/CaptureStep.h"
#include "acquisition/ChannelDecoder.h"
#include "acquisition/FrameParser.h"
#include "acquisition/FrameSender.h"
#include "acquisition/ReaderThread.h"
#include "acquisition/StartExchange.h"
#include "files/CaptureFileState.h"
#include "platform/DeviceLink.h"
#include "platform/Notifier.h"
#include "platform/UsbPort.h"
#include "sensors/SensorChannelState.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorIdentification.h"
#include "view/ViewSettingsState.h"

#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

class IToolbarHost;
class QTimer;

class CHostView : public QWidget,
                  public CCaptureState,
                  public CCaptureStepState,
                  public CSensorChannelState,
                  public CSensorSetupState,
                  public CViewSettingsState,
                  public CCaptureFileState,
                  public IFrameLinks,
                  public IFrameParserSink,
                  public ICaptureStepSink {
    Q_OBJECT
public:
    /// nStoreCapacity: store steps per channel (tests use a small store).
    explicit CHostView(QWidget* pParent = nullptr, int nStoreCapacity = CSampleStore::DEFAULT_CAPACITY);
    ~CHostView() override;

    /// Runs once after the document is ready: empties the ring buffers,
    /// starts the reader thread and the link watchdog, and warns when no
    /// interface is connected.
    virtual void OnInitialUpdate();
    /// Window teardown: kills the timers and stops and joins the reader
    /// thread. Safe to call more than once; the destructor calls it too.
    void OnDestroy();

    // --- Commands -------------------------------------------------------------
    /// Routes a command id to its handler. Returns false when nothing handles it.
    bool OnCommand(int nCommandId);
    /// Installs (or, with an empty function, removes) the handler of a command.
    void SetCommandHandler(int nCommandId, std::function<void()> fnHandler);
    bool HasCommandHandler(int nCommandId) const;

    /// Open File (toolbar, Ctrl+O, command line, dropped file). With
    /// m_bOpenFromCommandLine set, m_strCurrentFile is opened without a dialog.
    void OnFileOpen();
    /// Print.
    void OnFilePrint();
    /// Close / Exit: closes the main window.
    void OnAppExit();

    // --- Timers -----------------------------------------------------------------
    /// Starts (or restarts) a repeating timer; each tick calls OnTimer(nIdEvent).
    void SetTimer(int nIdEvent, int nElapseMs);
    void KillTimer(int nIdEvent);
    bool IsTimerActive(int nIdEvent) const;
    virtual void OnTimer(int nIdEvent);

    // --- Device link --------------------------------------------------------------
    /// Tries to reach the interface; sets m_bDisconnected. Returns whether connected.
    bool ConnectDevice();
    /// One pass of the reader thread.
    void ReadDeviceData(CReaderThread& thread);

    // --- Capture buffers -----------------------------------------------------------
    /// Empties the capture of the active channels (ring buffers, stored
    /// samples, write positions), the status text and the live annotations.
    void ClearCaptureBuffers();
    /// ClearCaptureBuffers, then the channel set and the measurement and
    /// display state go back to their empty state.
    void ResetChannels();

    // --- Toolbars ---------------------------------------------------------------------
    void SetToolbarHost(IToolbarHost* pHost) { m_pToolbarHost = pHost; }
    IToolbarHost* ToolbarHost() const { return m_pToolbarHost; }
    /// Shows or hides a toolbar button by command id (no-op without toolbars).
    void HideToolbarButton(int nCommandId, bool bHide);

    /// Runs a function on the GUI thread (queued); the reader thread reports
    /// through this and never touches a widget itself.
    void PostToGui(std::function<void()> fn);

    // === Acquisition: links, frames, reader pass, capture control, timers ======
    // (HostView.cpp and HostViewCapture.cpp)
    /// Start/Stop command (toolbar button and the own-data reading).
    void OnStartStopCapture();
    /// Starts a capture when none runs, else stops it. A start waits for the
    /// interface's acknowledgement on timer steps; the capture counts as
    /// running (m_bCapturing) only once it is acknowledged. A toggle while a
    /// start or stop is still in its waiting steps is ignored.
    void ToggleCapture();
    /// A start or stop is in its waiting steps.
    bool IsCaptureChanging() const { return m_startExchange.Phase() != CStartExchange::IDLE; }
    /// The link watchdog's tick (timer 7).
    void OnLinkWatchdog();
    /// Pushes the capture settings and the channel sensors into the decoder
    /// and the display (after the rate and time or the sensors changed).
    void ApplyCaptureSettings();
    /// Applies the upper rate limits of the link in use; returns whether the rate changed.
    bool LimitSampleRate();

    // IFrameLinks
    int WriteRfcomm(const BYTE* pData, std::size_t nLength) override;
    bool WriteDeviceLink(const BYTE* pData, std::size_t nLength) override;
    int WriteUsbPort(const BYTE* pData, std::size_t nLength, unsigned nTimeoutMs) override;
    // IFrameParserSink (the identification calls are in the sensors section)
    void OnIdentityReplyEnd() override;
    void OnCheckUvfVersion(int nDeviceType, int nMode, int nTableVersion) override;
    void OnUvfNextChunk() override;

    // --- Sensor-table version check and upload (HostViewUvf.cpp, GUI thread) ---
    /// Compares the interface's table version with the loaded definition
    /// folder: marks the identification as due (*pbIdentifyPending), reloads
    /// another folder, or asks for the table upload. nFlag 1 after an identity
    /// reply, 0 when the link watchdog finds the interface again. Returns the
    /// identification-pending flag.
    BYTE CheckUvfVersion(int nDeviceType, int nFlag, int nTableVersion, std::atomic<BYTE>* pbIdentifyPending,
                         std::atomic<int>* pnUploadState);
    /// The queued request to start the upload.
    void OnStartUvfUpload();
    /// Loads the id-voltage table of the default folder and sends CMD_UVF_BEGIN.
    void StartUvfUpload();
    /// Sends the next CMD_UVF_CHUNK (the interface asked for it).
    void SendUvfChunk();
    /// The step that ends the upload, UVF_UPLOAD_END_MS after the last chunk.
    void FinishUvfUpload();
    /// Drops an upload that is wanted or runs (the interface went away).
    void AbandonUvfUpload();
    /// Empties the catalogue and reads folder nSet (AutoID table and definitions).
    void ReloadSensorFolder(int nSet);
    void ShowUvfMessage(const QString& strText, ENotifyIcon eIcon);
    bool IsUvfEndPending() const;

    static constexpr int UVF_UPLOAD_END_MS = 500;
    /// The definition folder whose files are loaded (54 at start).
    int m_nUvfFolderVersion = UVF_FOLDER_DEFAULT;
    /// The index of the next chunk and the number of table values sent so far.
    std::array<int, 2> m_anUvfUpload{};
    /// The id-voltage table being sent, its record count and version.
    std::vector<int> m_pAutoIdLoad;
    int m_nAutoIdLoadCount = 0;
    int m_nAutoIdLoadVersion = 0;

    // ICaptureStepSink: called on the reader thread, each posts to the GUI thread.
    void BlockStored() override;
    void RequestStopCapture(ECaptureStopReason eReason) override;
    void Beep() override;
    void PlayStimulusSound() override;

    /// The device link (HID or virtual COM port) and the vendor USB port.
    CDeviceLink m_link;
    std::unique_ptr<CUSBPort> m_pUsbPort;
    CChannelDecoder m_decoder;
    CFrameParser m_parser{*this, m_decoder, this};
    CFrameSender m_sender{*this, this};
    CStartExchange m_startExchange{*this, m_sender, m_parser, m_decoder};
    CCaptureStep m_captureStep;
    /// Elapsed-time clock of the capture (seconds, and its start in time() seconds).
    int m_nCaptureSeconds = 0;
    long long m_nCaptureStartTime = 0;
    /// The two battery-warning labels (graph and meter mode): shown, and their text colour.
    BYTE m_bBatteryLabelsVisible = 0;
    COLORREF m_clrBatteryLabel = 0;
    /// Their texts (emptied when a capture starts or stops; painting fills them).
    std::array<QString, 2> m_strBatteryLabel;

    /// How long an idle reader pass waits on the device link for bytes.
    static constexpr int IDLE_READ_WAIT_MS = 20;

private:
    /// Hooks the start exchange's and the decoder's callbacks (constructor).
    void InitCaptureControl();
    void OnStartAcknowledged();
    void OnStartFailed();
    void OnStopFinished();
    void OnCaptureStopRequested(ECaptureStopReason eReason);
    void OnAfterStopTimer();
    void SetCaptureCaption(bool bCapturing);
    int FirstDecoderChannel() const;
    /// A repaint is already queued for the blocks stored since the last one.
    std::atomic<bool> m_bRepaintQueued{false};
    /// An identification runs on the GUI thread (its dialogs may be open).
    bool m_bIdentifying = false;
    /// A folder reload runs (its messages may run a nested event loop).
    bool m_bCatalogueReloading = false;
    /// A message of the table-version check is open (its event loop may run
    /// the checks of further replies).
    bool m_bUvfMessageOpen = false;
    std::unique_ptr<QTimer> m_pUvfEndTimer;
    std::unique_ptr<ICaptureSettingsView> m_pCaptureSettingsView;

public:
    // === end of acquisition section ===========================================

    // === Sensors: catalogue, identification, conversion, defaults ============
    // (HostViewSensors.cpp)
    /// Sets up the sensor side of the view at construction: an empty catalogue
    /// of its own until the document's is attached.
    void InitSensorState();
    /// Attaches the document's catalogue and loads its AutoID table of the
    /// default set (before the document loads the rest of the set).
    void SetSensorCatalogue(CSensorCatalogue* pCatalogue);
    CSensorCatalogue& Catalogue() const { return *m_pCatalogue; }
    /// Reads AutoID.txt of set nSet into the catalogue.
    void LoadAutoIdFile(int nSet);

    // IFrameParserSink, called on the parser's thread.
    int SensorIdFromVoltage(int nMilliVolts) override;
    void OnMultiChannelUnit(int nUnitCode) override;
    /// The end of an identity reply (parser's thread): takes a snapshot of the
    /// reported sensors and posts their identification to the GUI thread.
    void RequestSensorChange();

    /// The sensors were identified: unless hand-entered data is plotted, their defaults.
    void OnSensorIdentified();
    double ConvertVoltsToValue(int ch, double dVolts);
    /// Identifies the sensors the channels report now. nMode 0: after a reply
    /// of the interface; non-zero: at capture start (defaults applied at once).
    void HandleSensorChange(int nMode);
    /// The same for a snapshot of a report (GUI thread).
    EIdentifyResult HandleReportedSensors(int nMode, const CSensorReport& report);
    /// nMode is not read; callers pass 0.
    void ApplySensorDefaults(int nMode);
    void ApplyChannelSensors();
    void SetUpMultiChannelUnit(int nUnitCode);

    QString GetSensorName(int nGroup, int nId) const;
    int SensorCodeFromGroupId(int nGroup, int nId) const;
    bool FindSensorByCode(int nCode, QString& strName, int& nGroup0, int& nId, int& nPosition) const;
    int GetAutoIdCount(int nGroup, int nId) const;
    void SetChannelSensorRecord(int ch, int nPosition);
    bool SetChannelSensorByCode(int ch, int nCode);
    bool LoadChannelCalibration(int ch, int nCode);

    /// The choice between sensors sharing one auto-id: returns the chosen
    /// position or -1. Defaults to the modal CAutoIDSelect; tests answer it.
    std::function<int(int nChannel, const QStringList& astrNames)> m_fnChooseSensor;
    /// Saves the current data when the user asks to before a sensor change;
    /// returns true only when it was saved. Installed by the capture-file writer.
    std::function<bool()> m_fnSaveData;

private:
    std::unique_ptr<CSensorCatalogue> m_pOwnCatalogue;
    CSensorCatalogue* m_pCatalogue = nullptr;
    /// Held while the catalogue is reloaded; the reader's voltage look-up only tries it.
    std::mutex m_catalogueMutex;
    std::unique_ptr<ISensorDefaultsView> m_pSensorDefaultsView;
    std::unique_ptr<ISensorIdentifyView> m_pSensorIdentifyView;

public:
    // === end of sensors section ===============================================

    // === Capture files: open, load, save, text export (HostViewFiles.cpp) ====
    /// Quick Setting: Open from the quick-setting folder; remembers the file.
    void OnQuickSetting();
    /// Save As: a capture file or the text export; asks before replacing.
    void OnFileSaveAs();
    /// Save File / Save For Printing: Save As with the print information.
    void OnSaveForPrinting();
    /// Loads m_strCurrentFile. Reads and checks the whole file first; a file
    /// that cannot be read leaves the current capture as it was. Returns
    /// whether the file was loaded.
    bool LoadCaptureFile();
    /// Writes the current capture to m_strCurrentFile; false (after its
    /// message) when it could not be written.
    bool WriteCaptureFile();
    /// Writes the text export to m_strCurrentFile; false after its message.
    bool WriteTextExport();
    /// The display steps of a load: axes, screen points, series, meters,
    /// measurement read-out, graph or meter mode; then a repaint.
    void RebuildDisplayAfterLoad();
    /// The analyses a loaded file records as shown (regression,
    /// differentiation, own data). Nothing to re-run until they exist.
    void RerunAnalysesAfterLoad();
    /// Axis values of the measurement points and box edges before a save.
    void PrepareMeasureValuesForSave();
    /// The document's copy of the capture settings.
    void StoreDocumentSensorIndexes(const std::array<WORD, CHANNEL_COUNT>& anSensorIndex);
    void StoreDocumentCaptureSettings(int nRate, int nSeconds, BYTE nDeviceRateCode, BYTE nTimeIndex);
    /// Points the view at the document's copy (the view keeps its own until then).
    void SetDocumentCaptureSettings(CDocumentCaptureSettings* pSettings) { m_pDocSettings = pSettings; }
    CDocumentCaptureSettings& DocumentCaptureSettings() { return m_pDocSettings ? *m_pDocSettings : m_docSettingsOwn; }
    /// The file dialogs; tests answer them. Open gets the proposed path and
    /// returns the chosen one (empty: Cancel); Save also sets the file type
    /// (0 capture file, 1 text export).
    std::function<QString(const QString& strProposed)> m_fnAskOpenFileName;
    std::function<QString(const QString& strProposed, int& nType)> m_fnAskSaveFileName;
    /// The last Open did not load its file (a bad path or file, or cancelled).
    BYTE m_bLastOpenFailed = 0;
    /// The last Save As wrote its file.
    BYTE m_bLastSaveDone = 0;

private:
    void InitFileCommands();
    /// Stops a running capture (and finishes its after-stop step) before a
    /// file command reads or replaces the store. False when it does not stop.
    bool StopCaptureForFiles();
    void ResetForOpen();
    CDocumentCaptureSettings m_docSettingsOwn;
    CDocumentCaptureSettings* m_pDocSettings = nullptr;
    BYTE m_bOpenResetPending = 0;
    /// The path and name as the last file command left them (a failed open goes back to them).
    QString m_strSettledFile;
    QString m_strSettledName;

public:
    // === end of capture-file section ============================================

    /// Tests may install these in place of Open and Print; the printing
    /// installs the Print handler.
    std::function<void()> m_fnOpenFile;
    std::function<void()> m_fnPrintFile;

    /// The owned acquisition context (ring buffers) and the reader thread.
    CAcquisitionContext m_acq;
    CReaderThread m_readerThread;

private:
    std::unordered_map<int, std::function<void()>> m_commandHandlers;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
    IToolbarHost* m_pToolbarHost = nullptr;
    bool m_bDestroyed = false;
};
