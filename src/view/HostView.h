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
#include "acquisition/LinkLamp.h"
#include "acquisition/ReadPace.h"
#include "acquisition/ReaderThread.h"
#include "acquisition/CaptureWaiters.h"
#include "acquisition/StartExchange.h"
#include "analysis/AnalysisState.h"
#include "analysis/SoundGenerator.h"
#include "analysis/SoundState.h"
#include "analysis/OwnDataState.h"
#include "graph/GraphToolState.h"
#include "graph/MarkPointRange.h"
#include "graph/MouseTools.h"
#include "graph/PlotMapping.h"
#include "graph/TablePainter.h"
#include "graph/TableView.h"
#include "bluetooth/BleSelect.h"
#include "bluetooth/BleUnits.h"
#include "bluetooth/RemoteLog.h"
#include "bluetooth/RfcommLink.h"
#include "files/CaptureFileApply.h"
#include "files/CaptureFileLongLoad.h"
#include "files/CaptureFileState.h"
#include "files/PrintPage.h"
#include "files/FileTransfer.h"
#include "files/OpenSpecial.h"
#include "platform/DeviceLink.h"
#include "platform/Notifier.h"
#include "platform/PostedCalls.h"
#include "platform/SoundDevice.h"
#include "platform/UsbPort.h"
#include "sensors/SensorChannelState.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorIdentification.h"
#include "sensors/LoadedCaptureSensors.h"
#include "sensors/SensorSelection.h"
#include "sensors/Zeroing.h"
#include "sensors/RateTimeSelection.h"
#include "graph/GraphColorSet.h"
#include "graph/RepaintRegions.h"
#include "graph/GraphState.h"
#include "graph/ScreenPoints.h"
#include "graph/ViewPainter.h"
#include "graph/ViewSettingsState.h"
#include "view/CommandState.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

class IToolbarHost;
class QKeyEvent;
class QMouseEvent;
class QTimer;
class CTransferProgressDlg;

// The callback interfaces come first: sanitizers check a polymorphic base by
// its distance from the object's start, and the display state is large.
class CInputMyOwnData;
class COwnDataHost;

class CHostView : public QWidget,
                  public IFrameLinks,
                  public IFrameParserSink,
                  public ICaptureStepSink,
                  public IGraphOwner,
                  public IGraphPipelineSink,
                  public IBleUnitSink,
                  public CCaptureState,
                  public CCaptureStepState,
                  public CSensorChannelState,
                  public CSensorSetupState,
                  public CViewSettingsState,
                  public CBluetoothState,
                  public CCaptureFileState,
                  public CGraphState,
                  public CAnalysisState,
                  public CSoundState,
                  public COwnDataState {
    Q_OBJECT

    // Types and constants used throughout the view.
public:
    static constexpr int UVF_UPLOAD_END_MS = 500;
    /// An upload whose interface asks for no chunk for this long is abandoned.
    static constexpr int UVF_UPLOAD_STALL_MS = 3000;
    /// Bytes one reader pass takes from the device link at most (whatever has
    /// arrived, up to this); well inside the parser's receive record.
    static constexpr int READ_BLOCK_SIZE = 16384;
    static_assert(READ_BLOCK_SIZE <= static_cast<int>(CRxBuffer::DATA_SIZE));
    /// The reader's sleep while no link is there to read.
    static constexpr std::chrono::seconds IDLE_READER_SLEEP{2};
    /// Where a zero run stands: none, waiting for a running capture to stop,
    /// or its own capture running.
    enum class EZeroRunState { Idle, WaitingForStop, Running };
    using CRateTimeChoice = CRateTimeSettings;
    /// Inactivity time-out of a log download and of a logger reply.
    static constexpr int REMLOG_IDLE_MS = 5000;
    /// Samples of all channels a load stores at most in one step of the
    /// event loop; a load of more fills the store in steps.
    static constexpr long long LOAD_STEP_SAMPLES = 1 << 20;
    /// A frequency or velocity calculation over at least this many samples
    /// runs on a worker thread while the window answers; a shorter one runs at once.
    static constexpr int STORE_PASS_WORKER_SAMPLES = 1 << 20;

    // ---- HostView.cpp: construction, teardown, commands, timers, the device link, the reader pass ------
public:
    /// nStoreCapacity: store steps per channel (tests use a small store).
    /// bPrintOnStart: 1 when the program was started to print a file (the
    /// start-up hands over CHostApp::m_bPrintOnStart).
    explicit CHostView(QWidget* pParent = nullptr, int nStoreCapacity = CSampleStore::DEFAULT_CAPACITY,
                       BYTE bPrintOnStart = 0);
    ~CHostView() override;
    /// Runs once after the document is ready: empties the ring buffers,
    /// starts the reader thread and the link watchdog, and warns when no
    /// interface is connected.
    virtual void OnInitialUpdate();
    /// Window teardown: kills the timers and stops and joins the reader
    /// thread. Safe to call more than once; the destructor calls it too.
    void OnDestroy();
    /// Routes a command id to its handler. Returns false when nothing handles it.
    bool OnCommand(int nCommandId);
    /// Installs (or, with an empty function, removes) the handler of a command.
    void SetCommandHandler(int nCommandId, std::function<void()> fnHandler);
    bool HasCommandHandler(int nCommandId) const;
    /// Print.
    void OnFilePrint();
    /// Starts (or restarts) a repeating timer; each tick calls OnTimer(nIdEvent).
    void SetTimer(int nIdEvent, int nElapseMs);
    void KillTimer(int nIdEvent);
    bool IsTimerActive(int nIdEvent) const;
    virtual void OnTimer(int nIdEvent);
    /// Tries to reach the interface; sets m_bDisconnected. Returns whether connected.
    bool ConnectDevice();
    /// One pass of the reader thread.
    void ReadDeviceData(CReaderThread& thread);
    /// Empties the capture of the active channels (ring buffers, stored
    /// samples, write positions), the status text and the live annotations.
    void ClearCaptureBuffers();
    /// ClearCaptureBuffers, then the channel set and the measurement and
    /// display state go back to their empty state.
    void ResetChannels();
    void SetToolbarHost(IToolbarHost* pHost) { m_pToolbarHost = pHost; }
    IToolbarHost* ToolbarHost() const { return m_pToolbarHost; }
    /// Shows or hides a toolbar button by command id (no-op without toolbars).
    void HideToolbarButton(int nCommandId, bool bHide);
    /// Runs a function on the GUI thread (queued); the reader thread reports
    /// through this and never touches a widget itself.
    void PostToGui(std::function<void()> fn);
    /// From the reader thread: the connection changed, the commands that
    /// follow it are brought up to date on the GUI thread.
    void PostCommandStateChanged();
    /// A start or stop is in its waiting steps.
    bool IsCaptureChanging() const { return m_startExchange.Phase() != CStartExchange::IDLE; }
    /// The device link (HID or virtual COM port) and the vendor USB port.
    CDeviceLink m_link;
    std::unique_ptr<CUSBPort> m_pUsbPort;
    std::unique_ptr<QTimer> m_pFrameTimer;
    std::function<CPrintOutcome()> m_fnPrintFile;
    /// What the last Print came to (the command line's exit status reads it).
    CPrintOutcome m_lastPrint;
    CReaderThread m_readerThread;
private:
    /// The reader's buffer for the vendor USB port.
    std::array<BYTE, USB_READ_SIZE> m_abUsbRead{};
    /// The pace of a running capture's reads of the device link (reader thread only).
    CCaptureReadPace m_readPace;
    /// Where PostToGui hands its calls over to the GUI thread.
    CPostedCalls m_postedCalls;
    std::unordered_map<int, std::function<void()>> m_commandHandlers;
    std::map<int, std::unique_ptr<QTimer>> m_timers;
    IToolbarHost* m_pToolbarHost = nullptr;
    bool m_bDestroyed = false;

    // ---- HostViewAnalysis.cpp: derivatives, best line, statistics, integration, analysis mode ----------
public:
    bool DerivativeShown() const override;
    /// Installs the analysis commands and the graph commands' analysis hooks (constructor).
    void InitAnalysis();
    /// Analysis Selection (command 32898): the list of analyses, then the chosen one.
    void OnAnalysisSelection();
    /// The three differentiation steppers: first, then second derivative, then nothing.
    void StepDifferentiation();
    void StepDifferentiationSlow();
    void StepDifferentiationKinematics();
    void FirstDifferentiation();
    void FirstDifferentiationSlow();
    void FirstDifferentiationKinematics();
    void SecondDifferentiation();
    void SecondDifferentiationSlow();
    void SecondDifferentiationKinematics();
    /// Saves the channel state on entering data-analysis mode (not while in it;
    /// bAlways: even then, for Rotary speed after it has left the mode).
    void SaveAnalysisState(bool bAlways = false);
    /// Exit Analysis (command 32844): the channel state saved on entering comes back.
    void OnExitAnalysis();
    /// Linear Regression (commands 32842, 32866; analysis index 3; the loader).
    void OnLinearRegression();
    /// Statistics (commands 32845, 32874; the end of a box selection).
    void OnStatistics();
    /// Integration (analysis index 5): the area channel of the selected channel.
    void Integrate();
    /// A long calculation or a long load has the store on a worker thread.
    bool IsStorePassRunning() const { return m_storePass.joinable() || IsLoadingFile(); }
    /// The derived channels of a shown first or second derivative go (Clear,
    /// Stretch and Chn vs Time in Ch1-vs-Ch2 mode); the capture stays.
    void ClearDerivedChannels();
    /// Computes the derivatives again with the variants the flags name (after
    /// ClearDerivedChannels in Stretch, and the capture-file loader).
    void RedoDerivative();
    /// The end of a box selection: leaves data analysis when it is on, then the statistics of the box.
    void OnBoxSelectionEnd();
    /// The analyses' part of a capture start: the analysis of the old data is left.
    void ResetAnalysesForCapture();
    /// The view's channel state that data-analysis mode saves and Exit restores.
    CAnalysisChannelState AnalysisChannelSnapshot() const;
    /// The store analyses (area, frequency, rotary speed) write the store: not while a capture runs.
    bool CaptureBlocksAnalysis() const { return m_bCapturing != 0 || IsCaptureChanging(); }
    /// Asks for the frame to apply the command state soon (coalesced).
    std::function<void()> m_fnCommandStateChanged;
    /// The analysis list (a test answers it): false on Cancel, else the chosen index (-1 none).
    std::function<bool(int& nIndex)> m_fnChooseAnalysis;
private:
    void FirstDerivativeVariant(EDiffVariant eVariant);
    void SecondDerivativeVariant(EDiffVariant eVariant);
    void StepDifferentiationVariant(EDiffVariant eVariant);
    /// Every other active channel's Y range, each selected in turn; then nSelected is selected.
    void UpdateOtherYRanges(int nSelected);
    /// Sets a channel's record range, Y range and Y axis.
    void SetChannelRange(int ch, double dMin, double dMax);
    /// Screen points, time arrays, series, legends and titles; a repaint.
    void RebuildAfterAnalysis();
    /// What ClearDerivedChannels removed (0 nothing, 1 the first, 2 the second
    /// derivative), for RedoDerivative.
    int m_nDerivativeCleared = 0;

    // ---- HostViewBluetooth.cpp: Bluetooth: the serial link, the LE units, remote logging ---------------
public:
    int WriteRfcomm(const BYTE* pData, std::size_t nLength) override;
    /// Replaces the Bluetooth manager (tests install a fake one). The radio is
    /// looked for again at the next Bluetooth command.
    void SetBluetoothManager(std::unique_ptr<IBluetoothManager> pManager);
    /// The first usable radio, or null.
    IBluetoothRadio* FindBluetoothRadio();
    /// Takes a radio when none is held yet (the handlers are bound to it then).
    bool EnsureBluetoothRadio();
    /// The Bluetooth command (toolbar).
    void OnSelectBluetoothDevice();
    /// The LE rate and time command (the rate and time command in BLE mode).
    void OnBleRateTime();
    /// Tools: "Remote Log Setup" and "Remote Log Data" (each acts only when a channel is active).
    void OnRemoteLogSetup();
    void OnRemoteLogData();
    /// The download after "Load Data": sets the channels up and starts the capture.
    void StartRemoteLogDownload(int nSlot, const CRemLogInfo& info);
    /// Fills the view channels for the download of the unit in nSlot as its
    /// reply names them, with the count each channel expects; refuses (with a
    /// message, before anything changes) a download that would fill no
    /// channel. Returns whether the download may go on.
    bool SetupRemoteLogChannels(int nSlot, const CRemLogInfo& info);
    /// The Bluetooth link is the one in use (the link indicator is then blue).
    bool IsBluetoothLinkShown() const { return m_clrLinkIndicator == LINK_LAMP_BLUETOOTH; }
    void OnRfCommData(const BYTE* pData, std::size_t nLength);
    /// The serial link becomes the parser's source (the reader parked meanwhile).
    void TakeParserForRfcomm();
    /// The watchdog gives the serial link up: no more parsing of it, and closed.
    void DropRfcommLink();
    void OnRfCommDisconnect();
    void OnRfCommConnectEvent(int nError);
    void OnBtDeviceFound(BtAddress nAddress);
    void OnBtDiscoveringStarted() {}
    void OnBtDiscoveringCompleted();
    bool OnBtPinRequest(BtAddress nAddress, QString& strPin);
    void OnGattConnect(int nSlot, int nError);
    void OnGattDisconnect(int nSlot);
    void OnGattCharacteristicChanged(int nSlot, const QBluetoothUuid& characteristic, const QByteArray& data);
    bool SubscribeGattSensor(int nSlot);
    int WriteBleCommand(int nSlot, WORD nWord);
    void SendBleConfigWords();
    void SendBleStartWords(bool bStart);
    /// The channels chosen in the LE selection dialog take their units' measurements.
    void ApplyBleSelection();
    void PushBleSample(int ch, int nValue) override;
    void IdentifyBleUnitSensors(int nSlot) override;
    void OnRemLogReply(int nSlot, const QByteArray& data) override;
    bool Is16BitCode(int nCode) const override;
    void PreAssignFromUnit(int nSlot) override;
    int SpecialDivisor() const override { return m_nSpecialDivisor; }
    bool OwnDataDialogRunning() const override { return m_bOwnDataDlgRunning != 0; }
    bool OwnDataReadingWanted() const override { return m_bOwnReadingWaiting; }
    double ChannelValueFromVolts(int ch, double dVolts) override { return ConvertVoltsToValue(ch, dVolts); }
    void SendBleCommand(bool bStart) override;
    void OnRfcommWriteError(int nError) override;
    std::unique_ptr<IBluetoothManager> m_btManager;
    IBluetoothRadio* m_pBtRadio = nullptr;
    std::unique_ptr<IRfcommClient> m_rfcomm;
    CBt2SelectModel m_bt2Select;
    CBt4RateTimeModel m_bt4RateTime;
    /// The open remote-log load dialog (null when none).
    CRemLogLoadModel* m_pRemLogLoadDlg = nullptr;
    bool m_bBt2SelectOpen = false;
    /// How the dialogs are shown: each returns true for OK. Tests answer them.
    std::function<bool()> m_fnRunBt4Select;
    std::function<bool()> m_fnRunBt2Select;
    std::function<bool()> m_fnRunBt4RateTime;
    std::function<void(CRemLogSetupModel&)> m_fnRunRemLogSetup;
    std::function<bool(CRemLogLoadModel&)> m_fnRunRemLogLoad;
    int m_nRemLogIdleMs = REMLOG_IDLE_MS;
private:
    void InitBluetooth();
    void BindRadio(IBluetoothRadio* pRadio);
    std::unique_ptr<QTimer> m_pRemLogTimer;
    std::unique_ptr<QTimer> m_pRemLogReplyTimer;

    // ---- HostViewCapture.cpp: capture control: Start/Stop, the link watchdog, the reader's reports -----
public:
    /// Start/Stop command (toolbar button and the own-data reading).
    void OnStartStopCapture();
    /// Starts a capture when none runs, else stops it. A start waits for the
    /// interface's acknowledgement on timer steps; the capture counts as
    /// running (m_bCapturing) only once it is acknowledged. A toggle while a
    /// start or stop is still in its waiting steps is ignored.
    void ToggleCapture();
    /// Runs fn once no capture runs or changes: at once when none does, else
    /// after the running capture's stop (begun here) or the pending start's
    /// answer and then its stop. The store's after-stop step has run by then.
    void WhenCaptureIdle(std::function<void()> fn);
    /// Starts a capture once the capture is idle and tells fn whether the
    /// interface acknowledged it (false: refused or not answered).
    void StartCaptureThen(std::function<void(bool bAcknowledged)> fn);
    /// The link watchdog's tick (timer 7); it repaints only the indicators that changed.
    void OnLinkWatchdog();
    /// Pushes the capture settings and the channel sensors into the decoder
    /// and the display (after the rate and time or the sensors changed).
    void ApplyCaptureSettings();
    /// Applies the upper rate limits of the link in use; returns whether the rate changed.
    bool LimitSampleRate();
    /// The rate a capture at fPicked samples/s runs at under those limits.
    float LimitedSampleRate(float fPicked) const;
    bool WriteDeviceLink(const BYTE* pData, std::size_t nLength) override;
    int WriteUsbPort(const BYTE* pData, std::size_t nLength, unsigned nTimeoutMs) override;
    void OnIdentityReplyEnd() override;
    void BlockStored() override;
    void RequestStopCapture(ECaptureStopReason eReason) override;
    void Beep() override;
    void PlayStimulusSound() override;
    /// Callers waiting for the capture to stop or for a start's answer.
    CCaptureWaiters m_captureWaiters;
    long long m_nCaptureStartTime = 0;
    /// The two battery-warning labels (graph and meter mode): shown, and their text colour.
    BYTE m_bBatteryLabelsVisible = 0;
    COLORREF m_clrBatteryLabel = 0;
    /// Their texts (emptied when a capture starts or stops; painting fills them).
    std::array<QString, 2> m_strBatteryLabel;
    std::unique_ptr<ISoundPlayer> m_pStimulusPlayer;
    /// The stimulus sound, read once so that it starts at once.
    QByteArray m_stimulusWav;
    /// The link lamp as the watchdog drives it.
    CLinkLamp m_linkLamp;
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
    /// At a start: channels that are on but get no samples in the set-up
    /// frame go off, so that the decoder deals the stream to exactly the
    /// channels the device sends.
    void KeepChannelsTheDeviceStreams();
    /// The watchdog's work; OnLinkWatchdog repaints what it changed.
    void LinkWatchdogStep();
    /// The capture came to rest: the callers waiting for it run.
    void RunCaptureIdleWaiters();
    /// The elapsed-time clock of a capture that is starting.
    void StartElapsedClock();
    /// Start/Stop pressed while a start or stop exchange with the interface
    /// runs: the press is carried out once the exchange is over (a start
    /// that is answered is stopped, a stop is followed by a new start); a
    /// second press takes the first back.
    void QueueStartStopPress();
    void RunQueuedStartStopPress();
    /// The store's preparation for a capture and the marks of a running one,
    /// shared by the interface's start and the sound card's.
    void PrepareStoreForCapture();
    void MarkCaptureRunning();
    /// The end of a stop, shared likewise (the interface adds its after-stop step).
    void FinishCaptureStop();
    EZeroEnd m_eZeroEnd = EZeroEnd::Stopped;
    /// A repaint is already queued for the blocks stored since the last one.
    std::atomic<bool> m_bRepaintQueued{false};
    std::unique_ptr<ICaptureSettingsView> m_pCaptureSettingsView;
    bool m_bStartStopPressQueued = false;
    /// The queued press starts a capture (pressed during a stop), or stops one.
    bool m_bStartStopPressStarts = false;
    /// A waiter for the end of the exchange is registered.
    bool m_bStartStopPressWaiting = false;

    // ---- HostViewCommands.cpp: the view's own commands, the command state and the display modes --------
public:
    /// Close / Exit: with unsaved data asks first ("No" runs Save As and
    /// keeps the program running), then closes the main window.
    void OnAppExit();
    /// Registers the handlers of the whole command map (constructor). A
    /// command another part of the view already handles keeps its handler.
    void InitViewCommands();
    /// Installs a handler unless the command has one already.
    void SetDefaultCommandHandler(int nCommandId, std::function<void()> fnHandler);
    /// The commands that still run only the do-nothing default because their
    /// feature is not built yet, in ascending order. Print counts among them
    /// until the printing installs m_fnPrintFile.
    std::vector<int> UnbuiltCommandIds() const;
    /// The enable and check state of every command, from the view's state; the
    /// three tool check flags are cleared when their tool is gone.
    CCommandStateResult UpdateCommandState();
    /// What the enable and check rules read now (no flag is changed).
    CCommandStateInput CommandStateInput() const;
    void OnGraphMode();
    void OnMeterMode();
    void OnBrightnessControl();
    /// The five brightness level buttons: they only show the level.
    void OnBrightnessButton();
    void OnSleepOn();
    void OnSleepOff();
    void OnToolsSettings();
    /// Runs one tool of the Tools/Settings list (0-7).
    void RunTool(int nTool);
    /// Newton's 3rd Law: switches the Force(Sum) channel on or off.
    void ToggleForceSum();
    /// Invert Data: the channels shown multiplied by -1; Done redraws at once.
    void OnInvertData();
    void OnDurationSamplingRate();
    /// The yes/no confirmation of a dialog template (417-420); true on Yes.
    bool Confirm(int nTemplate);
    void OnToggleGraphView();
    /// Dialog seams (tests answer them; the defaults show the dialogs).
    /// The confirmation of a template: true on Yes.
    std::function<bool(int nTemplate)> m_fnConfirm;
    /// The tools list: the chosen tool, or -1 on Cancel.
    std::function<int()> m_fnChooseTool;
    /// The handlers of the Tools/Settings list (0-7). The view installs the
    /// tools it runs itself; own data (0), the photogate speed set-up (1)
    /// and invert data (5) are installed by their parts.
    std::array<std::function<void()>, 8> m_afnTool;
    /// The rate and time dialog of Duration/Sampling Rate on the wired link
    /// (Bluetooth LE units have their own, OnBleRateTime); false on Cancel,
    /// else the choice is filled.
    std::function<bool(CRateTimeChoice&)> m_fnRateTimeDialog;
    /// Photogate edges (analyses): true when edges were found.
    std::function<bool()> m_fnFindPhotogateEdges;
private:
    /// Commands whose handler is still the do-nothing default.
    std::set<int> m_setUnbuiltCommands;

    // ---- HostViewFileTools.cpp: Open Special, Pocket Excel and sending a capture -----------------------
public:
    void InitFileTools();
    /// Open Special (command 32880): one channel from each of up to four files.
    void OnOpenSpecial();
    /// Convert to Pocket Excel file (command 32824).
    void OnConvertToPocketExcel();
    /// Writes the shown capture as a workbook to m_strCurrentFile.
    bool WritePocketExcelFile();
    /// Set Server IP Address (command 32812).
    void OnSetServerAddress();
    /// Send Graph via WLAN (command 32816).
    void OnSendGraphViaWlan();
    /// Sends m_strSendFile to m_strServerAddress; the end is reported as a message.
    void SendFileToServer();
    /// A capture is being sent.
    bool TransferRunning() const;
    /// Runs fn at once when nothing is being sent, else when the transfer ends.
    void WhenTransferIdle(std::function<void()> fn);
    /// Ends a transfer that is running (Exit).
    void CancelTransfer();
    /// The Open Special dialog (a test answers it): the choice, or nothing on Cancel.
    std::function<std::optional<COpenSpecialChoice>()> m_fnChooseOpenSpecial;
    /// The save dialog of the Pocket Excel export: the path, or empty on Cancel.
    std::function<QString(const QString& strProposed)> m_fnAskPocketExcelFileName;
    /// The server-address dialog: the text typed, or nothing on Cancel.
    std::function<std::optional<QString>(const QString& strAddress)> m_fnAskServerAddress;
    /// Makes the connection of a transfer (the program's QTcpSocket; a test's fake).
    std::function<std::unique_ptr<ITcpLink>()> m_fnMakeTcpLink;
    /// The receiver's port.
    int m_nTransferPort = TRANSFER_PORT;
    /// The server address as typed; kept only while the program runs.
    QString m_strServerAddress;
    /// Every address confirmed, the newest first.
    QStringList m_AddressList;
    /// The file being sent (in the private temporary folder, removed after).
    QString m_strSendFile;
    /// Timeouts of a transfer (tests shorten them).
    int m_nTransferConnectTimeoutMs = 10000;
    int m_nTransferStallTimeoutMs = 15000;
private:
    void OnTransferFinished(const CTransferOutcome& outcome);
    std::unique_ptr<CFileTransfer> m_pTransfer;
    std::vector<std::function<void()>> m_vecTransferWaiters;
    QPointer<CTransferProgressDlg> m_pTransferProgress;

    // ---- HostViewFiles.cpp: capture files: open, load, save, text export -------------------------------
public:
    /// Open File (toolbar, Ctrl+O, command line, dropped file). With
    /// m_bOpenFromCommandLine set, m_strCurrentFile is opened without a dialog.
    void OnFileOpen();
    /// Quick Setting: Open from the quick-setting folder; remembers the file.
    void OnQuickSetting();
    /// Save As: a capture file or the text export; asks before replacing.
    void OnFileSaveAs();
    /// Save File / Save For Printing: Save As with the print information.
    void OnSaveForPrinting();
    /// Loads m_strCurrentFile at once. Reads and checks the whole file first;
    /// a file that cannot be read leaves the current capture as it was.
    /// Returns whether the file was loaded. (Open loads a long file off the
    /// GUI thread, showing its progress: IsLoadingFile().)
    bool LoadCaptureFile();
    /// A long file is being read and checked, or its samples stored, on a
    /// worker thread: commands, drops and Open wait for its end.
    bool IsLoadingFile() const { return m_longLoad.Running(); }
    /// The store is being written over several turns of the event loop: a
    /// long load or a long analysis on its worker thread
    /// (IsStorePassRunning()). Commands, drops and Open wait for its end.
    bool IsStoreBusy() const { return IsLoadingFile() || IsStorePassRunning(); }
    /// Runs fn once the store is no longer busy (at once when it is not);
    /// whatever waits runs in the order given.
    void WhenStoreIdle(std::function<void()> fn);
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
    /// Fits the regression a loaded file shows, on the file's channel.
    void RerunLoadedRegression();
    /// Axis values of the measurement points and box edges before a save.
    void PrepareMeasureValuesForSave();
    /// The graph labels a capture file carries: the measurement read-out and
    /// the analysis result.
    CGraphLabel& CursorLabel() { return m_aLabel[LABEL_MEASURE]; }
    CGraphLabel& ResultLabel() { return m_aLabel[LABEL_ANALYSIS]; }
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
    /// A file was loaded before the plot was laid out: the measurement
    /// points are placed at the next paint.
    bool m_bLoadedMeasurePending = false;
    /// What Open and Print run. The capture-file commands install Open
    /// (OpenCaptureFile), the printing installs Print (PrintCurrentGraph),
    /// which says what the print came to. Tests may put doubles here.
    std::function<void()> m_fnOpenFile;
private:
    void InitFileCommands();
    /// Open itself: asks about unsaved data, asks for the file (unless it
    /// came from the command line) and loads it.
    void OpenCaptureFile();
    /// Save As once the capture is idle: the file's name, then the file.
    void SaveCaptureAs();
    /// Where Save As writes: the path and the type (0 capture file, 1 text).
    struct CSaveTarget {
        QString strPath;
        int nType = 0;
    };
    /// Save As's questions: the name and type, and whether an existing file
    /// may be replaced; nothing when the user cancelled either.
    std::optional<CSaveTarget> AskSaveTarget();
    /// Writes what the view shows to the chosen file.
    void SaveCaptureTo(const CSaveTarget& target);
    /// Clears the graph for a load: the Clear command without its questions
    /// (Open has asked about unsaved data already).
    void ClearGraphForLoad();
    /// Graph or meter mode as the loaded file recorded it, and the tool reset.
    void ShowLoadedMode();
    /// Turns the loaded measurement and box values into pixel positions on
    /// the axes as the last paint laid them out.
    void PlaceLoadedMeasurePoints();
    /// What Open puts back when the file it opens is refused.
    struct COpenBefore {
        QString strFile, strName, strStatus;
        BYTE bSaved;
    };
    /// The end of Open: a refused file puts back the path and saved state.
    void EndOpen(bool bLoaded, const COpenBefore& before);
    /// Resets the view for a checked file, which the load then applies;
    /// false (and nothing changed) while a capture runs.
    bool ResetForLoad(bool bTka, std::unique_ptr<CCaptureFileData> pData);
    /// Open of a long file: read and checked on a worker thread, then, once
    /// the view is reset, its samples stored there too (FillLongLoad).
    void StartLongLoad(const COpenBefore& before);
    void FillLongLoad();
    /// The load's steps after the samples are stored: the file's state,
    /// channels, display and analyses.
    bool FinishCaptureLoad(bool bSamplesComplete);
    /// Runs what waits for the store (m_storeIdle), in order.
    void RunStoreIdleWaiters();
    CDocumentCaptureSettings m_docSettingsOwn;
    CDocumentCaptureSettings* m_pDocSettings = nullptr;
    BYTE m_bOpenResetPending = 0;
    /// The checked file a load applies.
    std::unique_ptr<CCaptureFileData> m_pLoadData;
    bool m_bLoadTka = true;
    /// A long load built the channels' envelopes beside the samples.
    bool m_bLoadBuiltEnvelopes = false;
    /// The worker of a long load (after m_pLoadData, so that it is joined before that goes).
    CaptureFile::CLongLoad m_longLoad{[this](std::function<void()> fn) { PostToGui(std::move(fn)); }};
    /// Waiting for the store to be free: commands given and files dropped
    /// meanwhile (during a load or a long analysis).
    CaptureFile::CStoreIdleQueue m_storeIdle;
    /// The path and name as the last file command left them (a failed open goes back to them).
    QString m_strSettledFile;
    QString m_strSettledName;

    // ---- HostViewGraph.cpp: the display: screen points, painting, meters -------------------------------
public:
    /// The elapsed-time clock's tick (timer 14): its own rectangle is
    /// repainted when its text changed and it shows.
    void OnElapsedClockTick();
    /// What the lamp, the battery gauge and the warnings show now.
    CIndicatorState IndicatorState() const;
    /// Repaints the indicators that changed since the last call, and nothing else.
    void RepaintIndicators();
    void CalcScreenPoints() { m_pipeline.CalcScreenPoints(); }
    void BuildTimeArrays() { m_pipeline.BuildTimeArrays(); }
    void SetupGraphSeries();
    void UpdateXRange() { m_pipeline.UpdateXRange(); }
    void UpdateYRange() { m_pipeline.UpdateYRange(); }
    void ApplyAutoscaleRange() { m_pipeline.ApplyAutoscaleRange(); }
    void CalcVisibleYExtent() { m_pipeline.CalcVisibleYExtent(); }
    void UpdateChannelTitles() { m_pipeline.UpdateChannelTitles(); }
    void LayoutChannelLegends() { m_pipeline.LayoutChannelLegends(); }
    void BuildMedianValues(int ch) { m_pipeline.BuildMedianValues(ch); }
    void PanGraph(int x, int y) { m_pipeline.PanGraph(x, y); }
    void UpdateChannelReadouts(int ch, double dValue) { m_pipeline.UpdateChannelReadouts(ch, dValue); }
    /// Ranges, points, series, titles and legends after a command, then a repaint.
    void RebuildGraph();
    /// The GUI thread's part of a stored block: new columns and series; the
    /// graph is repainted at most once per screen refresh.
    void OnBlocksStored();
    /// Asks for the graph's repaint of a capture's next frame.
    void ScheduleGraphFrame();
    /// The meters take the channels' names, units and ranges.
    void SetupMeters();
    /// Meter mode (true, the Meter command) or graph mode (false, the Graph
    /// command when the graph is not shown yet); the meters are set up.
    void SetMeterMode(bool bMeter);
    /// Colours: colorsetting.txt into the view's colour set (construction);
    /// the "Color Setting" tool (dialog, then the file written on OK); the
    /// meters' dials in colour or white.
    void LoadViewColors();
    void OnColorSetting();
    void OnShowBlackWhite();
    void OnShowColor();
    /// The battery gauge follows the link watchdog: unknown without an
    /// interface, empty when it reported low batteries, else full.
    void UpdateBatteryLevel();
    /// The rate and time list positions for a rate code and a duration (a loaded file).
    void SetRateCodeAndTimeLabel(int nRateCode, int nSeconds);
    /// Tells the user once per capture how many samples the ring buffers refused.
    /// Tells the user, once per capture, of samples missing from it: those
    /// that reached the ring buffers but not the store, else those refused.
    void ReportDroppedSamples();
    /// Paints the whole view into a painter of the given client size (tests, printing preview).
    void RenderView(QPainter& painter, const QSize& sizeClient, const QSize& sizeScreen);
    CRect PlotRect() const override { return m_rcPlot; }
    COLORREF AxisColor() const override { return m_clrAxis; }
    bool ThickLines() const override { return m_bThickLines != 0; }
    double SelectedYAxisMargin() const override;
    QString StatusText() const override { return m_strStatusText; }
    bool XYMode() const override { return m_bXYMode != 0; }
    bool OwnDataPlotted() const override { return m_bOwnDataPlotted != 0; }
    bool OwnDataConnect() const override { return m_bOwnDataConnect != 0; }
    bool OwnDataShowMarkers() const override { return m_bOwnDataShowMarkers != 0; }
    bool LinearRegression() const override { return m_bLinearRegression != 0; }
    int RegressionLineChannel() const override { return m_nRegressionLineChannel; }
    bool Differentiation() const override;
    bool SecondDerivativeShown() const override { return m_abDifferentiation[DIFF_FLAG_SECOND_SHOWN] != 0; }
    bool IntegrationShown() const override { return m_bIntegration != 0; }
    int IntegrationChannel() const override { return m_nIntegrationChannel; }
    int IntegrationIndex() const override { return m_nIntegrationIndex; }
    int SampleCount() const override { return m_nSampleCount; }
    bool TraceMode(int ch) const override { return ch >= 0 && ch < CHANNEL_COUNT && m_abTraceMode[ch] != 0; }
    int SamplesPerTick() const override { return m_nSamplesPerTick; }
    double SamplesPerPoint() const override { return m_fSamplesPerPoint; }
    CXYPoints XYPoints() const override;
    CXYPoints XYDerivativePoints() const override;
    void SetXYPointStep(int nStep, int nCount) override;
    void InvalidateView() override;
    /// The indicators as the last call of RepaintIndicators saw them.
    CIndicatorState m_shownIndicators;
    /// Elapsed-time clock of the capture (seconds, and its start in time() seconds).
    int m_nCaptureSeconds = 0;
    /// At most one graph repaint per screen refresh during a capture.
    CFramePacer m_framePacer;
    /// A block since the last frame changed more than the plot (an axis's
    /// range or title): the next frame repaints the whole window.
    bool m_bFrameRepaintsAll = false;
    /// The labels and meter values the last frame showed: a frame repaints
    /// those that changed.
    CFrameShown m_frameShown;
    /// The value table the window shows (m_bTableShown), as the last frame
    /// or the last paint of the whole table left it: a frame repaints the
    /// rows that changed.
    CValueTable m_tableShown;
    bool m_bTableShown = false;
    /// While a block's points are built, the pipeline's own repaint requests
    /// wait for the frame, which repaints only what changed.
    bool m_bBuildingFrame = false;
    /// Milliseconds of a steady clock, for the frame pacing.
    std::function<long long()> m_fnFrameClockMs;
    /// The colour dialog: false on Cancel, else the edited set.
    std::function<bool(CGraphColorSet&)> m_fnColorSettingDialog;
    /// A loaded file's regression waits for the plot's screen columns: it is
    /// fitted right after the paint that lays the plot out. Cleared with the
    /// capture buffers (a capture, Clear, another load).
    bool m_bLoadedRegressionPending = false;
protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void leaveEvent(QEvent* pEvent) override;
private:
    /// The capture's frame is due: the graph is repainted.
    void OnGraphFrame();
    /// Rebuilds the points when painting found a new plot layout.
    void OnPaintLayoutReady();
    /// The battery-warning labels take the view's warning state.
    void SyncBatteryLabels();
    bool m_bPainting = false;
    /// The plot layout the screen points were last built for.
    std::array<int, 7> m_anBuiltLayout{};
    /// The refused samples of this capture have been reported.
    bool m_bDropReported = false;
public:
    /// Samples per channel that reached the last capture's ring buffers and
    /// are missing from its store (see CCaptureStep::LostSamples).
    long long m_nCaptureLostSamples = 0;
    /// A stop of an interface capture is under way: the reader reads at once
    /// what arrives, so that nothing the interface sent waits when it ends.
    std::atomic<bool> m_bCaptureStopping{false};
private:
    /// The end of an interface capture: its last samples go to the store, and
    /// the samples that reached the ring buffers but not the store are counted.
    void StoreCaptureEnd();

    // ---- HostViewOwnData.cpp: Input My Own Data: readings, sensors, plotting the table -----------------
public:
    void TakeOwnDataValues(const std::array<double, CHANNEL_COUNT>& adValue) override;
    /// Builds the own-data dialog and installs its tool.
    void InitOwnData();
    /// The own-data dialog from Tools (bFromTools) or from the Graph command;
    /// Chn1-vs-Chn2 is left for it and restored afterwards.
    void RunOwnDataDialog(bool bFromTools);
    /// Writes the table into the store and shows it (bSave: then Save As).
    void PlotOwnData(bool bSave);
    /// The data on screen and the view's file state, kept before a save of
    /// the table plots it, and put back when the table's file is not written.
    COwnDataShownBefore KeepShownData();
    void PutBackShownData(const COwnDataShownBefore& shown);
    /// Asks before the dialog replaces a capture that was on screen unsaved
    /// when it opened; true when it may go.
    bool MayReplaceUnsavedData();
    /// The user's rate, time and stop mode to keep while own data are shown:
    /// those kept already, else the ones in use unless own data are shown.
    std::optional<COwnDataKeptCapture> CaptureSettingsForOwnData() const;
    /// Gives back the rate, time and stop mode kept when own data were plotted.
    void RestoreCaptureAfterOwnData();
    /// Sets the kept rate, time and stop mode (as far as the sensors allow).
    void ApplyKeptCapture(const COwnDataKeptCapture& k);
    /// The table from the view's channels and own-data values (after a load).
    void RestoreOwnDataTable(bool bWithRows);
    /// A loaded own-data file: its table refilled and plotted, with the mark
    /// and read-out the file holds.
    void PlotLoadedOwnData();
    /// The same before the dialog is shown again.
    void SyncOwnDataTable(bool bWithRows);
    /// One reading for the table, as a timer-driven step.
    void TakeOwnDataReading();
    void OwnDataReadingStep();
    /// The reading's values are known (or none came): stop, settle, then the row.
    void FinishOwnDataReading(bool bHaveValues);
    void SelectOwnDataSensors();
    CInputMyOwnData* OwnDataDialog();
    /// Made on first use (it is a large dialog and most sessions never open it).
    CInputMyOwnData* m_dlgOwnData = nullptr;
    std::shared_ptr<COwnDataHost> m_pOwnDataHost; // shared: its type is complete only where it is made
    QTimer* m_pOwnReadingTimer = nullptr;

    // ---- HostViewPrint.cpp: printing and the page header -----------------------------------------------
public:
    /// Print: stops a running capture first (the print follows its end), asks
    /// for the page header (not from the command line), then for the printer
    /// (from the command line: the default printer, or a PDF beside the
    /// file), and prints the current graph on one page; a repaint follows.
    CPrintOutcome PrintCurrentGraph();
    /// The page texts and options as the view holds them, and taking them
    /// back from the dialog (which also marks the texts for the capture file).
    CPrintHeader PrintHeader() const;
    void TakePrintHeader(const CPrintHeader& header);
    /// Paints the graph off screen at the client size, in graph mode whatever
    /// mode is shown, so that the page gets the graph as it is laid out now.
    /// Returns the client size used.
    QSize LayOutGraphForPrint();
    bool PrintShowGrid() const override { return m_bPrintShowGrid != 0; }
    /// The page-header dialog (CBeforePrintDlg): false on Cancel, else the header is filled.
    std::function<bool(CPrintHeader& header)> m_fnBeforePrintDialog;
    /// Where the page goes: for a print from the command line
    /// (bFromCommandLine) the default printer or a PDF, else the print
    /// dialog's choice (null on Cancel).
    std::function<std::unique_ptr<CPrintTarget>(bool bFromCommandLine)> m_fnOpenPrintTarget;
    /// The clock of the page's date line.
    std::function<QDateTime()> m_fnPrintClock;
private:
    void InitPrinting();

    // ---- HostViewSelection.cpp: Sensors Selection, the unit's channels, the cart's quantities ----------
public:
    /// Sensors Selection (command 131).
    void OnSensorsSelection();
    /// The selection dialog in unit mode: the unit's sub-channels enabled or
    /// not. bFirstTime (identification): all the unit's channels start enabled.
    void SelectUnitChannels(bool bFirstTime);
    /// The "SENSOR SELECTION" dialog (installed at construction): true on Done.
    std::function<bool(CSensorSelection&)> m_fnSensorSelectionDialog;
private:
    void InitSensorSelection();
    std::unique_ptr<ISensorIdentifyView> m_pSensorIdentifyView;

    // ---- HostViewSensors.cpp: sensors: catalogue, identification, conversion, defaults -----------------
public:
    /// Sets up the sensor side of the view at construction: an empty catalogue
    /// of its own until the document's is attached.
    void InitSensorState();
    /// Attaches the document's catalogue and loads its AutoID table of the
    /// default set (before the document loads the rest of the set).
    void SetSensorCatalogue(CSensorCatalogue* pCatalogue);
    CSensorCatalogue& Catalogue() const { return *m_pCatalogue; }
    /// Reads AutoID.txt of set nSet into the catalogue.
    void LoadAutoIdFile(int nSet);
    int SensorIdFromVoltage(int nMilliVolts) override;
    void OnMultiChannelUnit(int nUnitCode) override;
    /// The end of an identity reply (parser's thread): takes a snapshot of the
    /// reported sensors and posts their identification to the GUI thread.
    void RequestSensorChange();
    /// The sensors were identified: unless hand-entered data is plotted, their defaults.
    void OnSensorIdentified();
    /// Queues OnSensorIdentified, marking its defaults as waiting.
    void PostSensorIdentified();
    /// Applies the defaults of an identification that still wait in the
    /// queue (a capture about to start needs them); nothing when none wait.
    void ApplyWaitingSensorDefaults();
    /// An identification's defaults are queued and not yet applied (GUI thread).
    bool m_bSensorDefaultsWaiting = false;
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
    /// Tools "Compute Speed(Photogate)": the set-up dialog, then photogate
    /// speed on (and shown) when the captured data has photogate edges, else off.
    void OnComputeSpeedPhotogate();
    QString GetSensorName(int nGroup, int nId) const;
    int SensorCodeFromGroupId(int nGroup, int nId) const;
    bool FindSensorByCode(int nCode, QString& strName, int& nGroup0, int& nId, int& nPosition) const;
    int GetAutoIdCount(int nGroup, int nId) const;
    void SetChannelSensorRecord(int ch, int nPosition);
    bool SetChannelSensorByCode(int ch, int nCode);
    bool LoadChannelCalibration(int ch, int nCode);
    /// The drop counter's set-up (setting, calibration) for a channel.
    void SetUpDropCounter(int nChannel);
    /// The calibration's capture: started as Start starts one; its stop is
    /// begun only when one runs or starts.
    void StartCalibrationCapture();
    void StopCalibrationCapture();
    /// The drop count stored last on a drop-counter channel, if any.
    std::optional<int> LatestDropCount() const;
    /// The calibration's end: its capture counts as saved and is cleared,
    /// the channels are switched as they were before it.
    void EndDropCalibration(const std::array<BYTE, CHANNEL_COUNT>& abChannelOn);
    /// The cart's set-up: its channel groups, the quantities asked in
    /// m_fnCartSetting, the channels and the cart's capture settings.
    void ShowCartSetting();
    /// A capture loaded from a file is on screen: the interface's replies
    /// are noted, and its sensors apply at the next capture.
    CLoadedCaptureSensors m_loadedSensors;
    /// The choice between sensors sharing one auto-id: returns the chosen
    /// position or -1. The modal CAutoIDSelect (installed at construction);
    /// tests answer it.
    std::function<int(int nChannel, const QStringList& astrNames)> m_fnChooseSensor;
    /// The rotary-motion sensor's disc diameter (mm): true on "Done", the
    /// diameter then the new one. The modal CDlgRMSetting (installed at
    /// construction).
    std::function<bool(float& fDiameter)> m_fnRotarySetting;
    /// The weather unit's wiring: true once "DONE" closed it. The modal
    /// DlgWeatherSetup (installed at construction).
    std::function<bool()> m_fnWeatherSetup;
    /// The drop counter's setting: the setting index (0-6) and the volume per
    /// drop (ml) in and out; true when the user chose to calibrate. The modal
    /// CDropSetting (installed at construction).
    std::function<bool(int& nSetting, float& fVolumePerDrop)> m_fnDropSetting;
    /// The drop counter's calibration: true on "Done", the volume per drop
    /// then the calibrated one. The modal CDropCalib over the view's capture
    /// (installed at construction).
    std::function<bool(float& fVolumePerDrop)> m_fnDropCalibration;
    /// The 3-axis accelerometer's choices (X, Y, Z, Magnitude shown): true on
    /// "OK", the choices then the new ones. The modal CDlg3Axis (installed at
    /// construction).
    std::function<bool(std::array<BYTE, CHANNEL_COUNT>& abChoice)> m_fn3AxisSetup;
    /// The cart unit's quantities: the channels (0-3) of its two channel
    /// groups (the second -1 when absent) and the eight flags, which hold the
    /// choice after "OK". The modal DlgTKACart (installed at construction).
    std::function<bool(int nFirstChannel, int nSecondChannel, std::array<BYTE, 8>& abFlags)> m_fnCartSetting;
    /// The channels of the voltage/current pair: 0 both, 1 channel 1 only,
    /// 2 channel 2 only; true on "OK", the choice then the new one. The modal
    /// CDlgVISensorSelect (installed at construction).
    std::function<bool(int& nChoice)> m_fnViSensorSelect;
    /// Saves the current data when the user asks to before a sensor change;
    /// returns true only when it was saved. Installed by the capture-file writer.
    std::function<bool()> m_fnSaveData;
private:
    /// An identification runs on the GUI thread (its dialogs may be open).
    bool m_bIdentifying = false;
    std::unique_ptr<CSensorCatalogue> m_pOwnCatalogue;
    CSensorCatalogue* m_pCatalogue = nullptr;
    /// Held while the catalogue is reloaded; the reader's voltage look-up only tries it.
    std::mutex m_catalogueMutex;
    std::unique_ptr<ISensorDefaultsView> m_pSensorDefaultsView;

    // ---- HostViewSignalAnalyses.cpp: frequency, rotary speed, photogate events, 3-axis magnitude -------
public:
    /// Instantaneous Frequency (analysis index 6).
    void InstantaneousFrequency();
    void BandFilterChannel(int nTarget);
    /// Speed (Rotary Motion) (analysis index 4).
    void RotaryMotionSpeed();
    /// The photogates' events; false when no photogate channel is active.
    bool FindPhotogateEdges();
    int m_nStorePassWorkerSamples = STORE_PASS_WORKER_SAMPLES;
private:
    /// Runs fnWork, which writes the store, then fnApply on the GUI thread.
    /// From STORE_PASS_WORKER_SAMPLES samples on, fnWork runs on a worker
    /// thread: the store is busy meanwhile (commands wait), the cursor is busy
    /// and the status line shows strStatus; fnApply and the waiting commands
    /// follow on the GUI thread once it is done.
    void RunStorePass(const QString& strStatus, std::function<void()> fnWork, std::function<void()> fnApply);
    /// The worker is done (posted by it): joined, then the result applied.
    void FinishStorePass();
    /// The frequency's channel t as the frequency shows it, after its counts are stored.
    void ApplyFrequencyChannel(int t);
    std::thread m_storePass;
    std::function<void()> m_storePassApply;
    QString m_strStatusBeforePass;

    // ---- HostViewSound.cpp: sound: the generator, playback, the sound card as an input -----------------
public:
    /// Generate Sound Wave, Speaker On and Speaker Off: the generator dialog.
    void OnGenerateSound();
    /// Convert Graph to Sound: the capture as sound.wav, to be played once.
    void OnConvertGraphToSound();
    /// Sound Play: sound.wav looped, or once under the moving play cursor.
    void OnPlaySound();
    /// Sound Pause: the looped sound stops.
    void OnPauseSound();
    /// The generator goes off when it is on (Turn Mic Off, Clear).
    void StopSoundGenerator();
    void OnTurnMicOn();
    void OnTurnMicOff();
    /// Timer 11: the play cursor's next step.
    void OnPlayCursorTimer();
    /// sound.wav: a tone or pulses of nSeconds, the harmonics, the graph.
    /// Each reports a failure and returns false (Play then stays off).
    bool WriteToneWav(int nSeconds);
    bool WriteHarmonicsWav();
    bool WriteGraphWav();
    /// The sound card (tests put fakes here): the generator's player, the
    /// stimulus player and the input.
    void SetSoundDevices(std::unique_ptr<ISoundPlayer> pPlayer, std::unique_ptr<ISoundPlayer> pStimulusPlayer,
                         std::unique_ptr<ISoundInput> pInput);
    /// Reads the stimulus sound of the install folder into memory.
    void PreloadStimulusSound();
    /// The recorded bytes of the sound card (GUI thread).
    void OnMicData(const QByteArray& data, int nChannels);
    /// The dialogs (tests answer them): the generator (true on "Done") and
    /// the sound card's sensor choice.
    std::function<bool(Sound::CGenerateSoundModel&)> m_fnGenerateSoundDialog;
    std::function<void(int& nChoice)> m_fnMicSensorDialog;
    std::unique_ptr<ISoundPlayer> m_pSoundPlayer;
    std::unique_ptr<ISoundInput> m_pSoundInput;
private:
    void InitSound();
    /// Sets up the stimulus channel of stimulus nKind (0 random pulse, 1 pulse train).
    bool SetUpStimulus(int nKind);
    /// The toolbar of a generator that is off, and silence.
    void ShowGeneratorOff();
    /// A looped tone stops and Pause goes (the playback and stimulus modes take over).
    void StopLoopedTone();
    void StartMicCapture();
    void StopMicCapture();
    Sound::CMicSampleSplitter m_micSplitter;

    // ---- HostViewTable.cpp: zoom clicks and the table views --------------------------------------------
public:
    /// A zoom tool's click: the X range around the click (or back to the
    /// level's window), every active channel's Y range (the selected one
    /// last), the points and series, then a repaint.
    void ApplyZoom();
    /// The vendor USB link reached an interface of the second kind (12 zoom levels).
    bool IsSecondUsbKind() const;
    /// The table views (HostViewTable.cpp): the contents of the value table
    /// from the store, and both tables painted into the working area.
    CValueTable BuildValueTable();
    /// The contents of the photogate table; *pnGates gets the number of photogates.
    TableView::CPhotogateTable BuildPhotogateTable(int* pnGates = nullptr);
    void DrawTableView(CDCEx* pDC, const CRect& rcWork);
    /// The value table the last paint drew (m_bTableDrawn), in its frame of
    /// the working area: what a capture's frame compares with.
    CValueTable m_tableDrawn;
    CTableFrame m_tableFrame;
    CRect m_rcTableWork;
    bool m_bTableDrawn = false;
    /// The photogate results for the photogate table (installed by the
    /// analyses): the number of photogate channels, and per gate the speed
    /// and time of each dip. Without it the table shows its titles only.
    std::function<int(std::array<TableView::CPhotogateGate, 2>& aGate)> m_fnPhotogateResults;

    // ---- HostViewTools.cpp: graph commands and the mouse and keyboard tools ----------------------------
public:
    void OnClearLoggedGraph();
    /// Unsaved data (no capture running): "Data Not Saved,\nSave?", and on
    /// Yes Save As. Returns whether the user chose to save.
    bool OfferSaveBeforeClear();
    void OnZoomIn();
    void OnZoomOut();
    void OnMoveGraph();
    void OnMeasurement();
    void OnDisplayXYValues();
    void OnCreateAnnotation();
    void OnEditAnnotation();
    void OnDataComparison();
    void OnSeparateXAxis();
    void OnSeparateYAxis();
    void OnStretchGraph();
    void StretchGraph();
    void OnScrollUp();
    void OnScrollDown();
    void OnScrollRight();
    void OnToggleChn1VsChn2();
    void OnChn1VsChn2();
    void OnChnVsTime();
    void OnMarkAPoint();
    /// Mark a Point's range for the selected channel; nothing without a trace.
    std::optional<CMarkPointRange> MarkPointRangeOfView();
    /// The Y-axis strip's channel choice and the tools' events (HostViewTools.cpp).
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    /// The annotation text: false on Cancel; *pbDelete when it is to go.
    std::function<bool(QString& strText, bool bEdit, bool* pbDelete)> m_fnAnnotationText;
    /// The Mark a Point value dialog over the selected channel's range: false
    /// on Cancel; fills value and axis.
    std::function<bool(const CMarkPointRange& range, double& dValue, int& nAxis)> m_fnMarkPointDialog;
    /// What the analyses do when a graph command removes the derived channels
    /// or needs them again; installed by the analyses.
    std::function<void()> m_fnClearDerivedChannels;
    std::function<void()> m_fnRedoDerivative;
    std::function<void()> m_fnExitAnalysis;
    /// A stimulus or generated sound is stopped (sound generation).
    std::function<void()> m_fnStopSoundGenerator;
    /// Extra facts the tools read of the display (series points, trace
    /// windows, title rectangles, meter rectangles); installed by the display.
    std::function<void(CToolContext&)> m_fnFillToolContext;
    /// The statistics of the selected channel at the end of a box selection
    /// (installed by the analyses).
    std::function<void()> m_fnRunStatistics;

    // ---- HostViewUvf.cpp: the interface's sensor-table version and its upload --------------------------
public:
    void OnCheckUvfVersion(int nDeviceType, int nMode, int nTableVersion) override;
    void OnUvfNextChunk() override;
    /// The link sends bytes from which no frame comes: said once per connection.
    void OnLinkUnusable() override;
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
    /// Forgets what the interface that went away reported (a new connection
    /// is judged by its own identity reply).
    void ForgetDeviceTable();
    int m_nUvfStallMs = UVF_UPLOAD_STALL_MS;
    /// The unsupported-version message has been shown for this connection.
    bool m_bUvfUnsupportedShown = false;
    /// The unusable-link message has been shown for this connection.
    bool m_bLinkUnusableShown = false;
    /// The definition folder whose files are loaded (54 at start).
    int m_nUvfFolderVersion = UVF_FOLDER_DEFAULT;
    /// The index of the next chunk and the number of table values sent so far.
    std::array<int, 2> m_anUvfUpload{};
    /// The id-voltage table being sent, its record count and version.
    std::vector<int> m_pAutoIdLoad;
    int m_nAutoIdLoadCount = 0;
    int m_nAutoIdLoadVersion = 0;
private:
    void RestartUvfStallTimer();
    /// A folder reload runs (its messages may run a nested event loop).
    bool m_bCatalogueReloading = false;
    /// A message of the table-version check is open (its event loop may run
    /// the checks of further replies).
    bool m_bUvfMessageOpen = false;
    std::unique_ptr<QTimer> m_pUvfEndTimer;
    std::unique_ptr<QTimer> m_pUvfStallTimer;

    // ---- HostViewZeroing.cpp: zeroing and equalising sensors -------------------------------------------
public:
    /// Zero Sensors: the channels chosen are measured by a short capture of
    /// their own; the command returns at once and the capture's end says
    /// whether the sensors were zeroed.
    void OnZeroSensors();
    /// Equalise Sensors: arms the measurement for the next capture.
    void OnSensorEqualization();
    /// The channels to zero: the boxes in and out, the boxes that may be
    /// checked; true on "Done". The modal CZeroChn (installed at construction).
    std::function<bool(std::array<bool, CHANNEL_COUNT>& abChecked, const std::array<bool, CHANNEL_COUNT>& abEnabled)>
        m_fnZeroChannels;
    /// The channels to equalise: the boxes in and out, the boxes that may be
    /// checked, the channels' sensor ids; true on "Done". The modal
    /// CEqualizeChn (installed at construction).
    std::function<bool(std::array<bool, CHANNEL_COUNT>& abChecked, const std::array<bool, CHANNEL_COUNT>& abEnabled,
                       const std::array<int, CHANNEL_COUNT>& anSensorId)>
        m_fnEqualizeChannels;
    EZeroRunState m_eZeroRun = EZeroRunState::Idle;
private:
    void InitZeroing();
    std::array<CZeroChannel, CHANNEL_COUNT> ZeroChannels() const;
    /// Takes the zero plan's offsets and switches, keeping the channels as they were.
    void ApplyZeroPlan(const CZeroPlan& plan, const std::array<CZeroChannel, CHANNEL_COUNT>& aBefore);
    void StartZeroRun();
    /// The end of a running zero run, taken where a capture ends and before
    /// the capture step forgets which channels it measured.
    std::optional<CZeroResult> TakeZeroRunEnd(EZeroEnd eEnd);
    void ShowZeroRunEnd(const CZeroResult& result);
    std::array<CZeroChannel, CHANNEL_COUNT> m_aZeroBefore{};
    std::array<bool, CHANNEL_COUNT> m_abZeroRunPending{};

    // ---- Built in this order: members made from the view or from one another -----------------------------
public:
    /// 1 when the program was started to print a file: the initial update
    /// keeps quiet about a missing interface and the print goes without its
    /// dialog, straight to the file beside the capture.
    const BYTE m_bPrintOnStart;
    CChannelDecoder m_decoder;
    CFrameParser m_parser{*this, m_decoder, this};
    CFrameSender m_sender{*this, this};
    CStartExchange m_startExchange{*this, m_sender, m_parser, m_decoder};
    CCaptureStep m_captureStep;
    /// The store-to-screen pipeline and the painter over the view's state.
    CGraphPipeline m_pipeline{*this, *this, *this, *this, *this,
                              [this](int ch, double dVolts) { return ConvertVoltsToValue(ch, dVolts); }, this, this};
    CViewPainter m_painter{*this, *this, *this, this};
    /// The display's pixel/value mapping of the last paint (installed by the
    /// display; without one the tools see an empty plot).
    IPlotMapping* m_pPlotMapping = &m_axisMapping;
    /// The mapping over the display's own axes (m_pPlotMapping points at it
    /// unless a test installs another).
    CAxisPlotMapping m_axisMapping{*this};
    CBt4SelectModel m_bt4Select{*this};
    CBleUnits m_bleUnits{*this, *this, *this};
    /// The owned acquisition context (ring buffers) and the reader thread.
    CAcquisitionContext m_acq;
};
