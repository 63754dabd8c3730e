#include "view/HostView.h"

#include "acquisition/ReadPace.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "sensors/SensorConversion.h"
#include "view/CommandIds.h"
#include "view/ToolbarHost.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <ctime>

CHostView::CHostView(QWidget* pParent, int nStoreCapacity, BYTE bPrintOnStart)
    : QWidget(pParent), CCaptureState(nStoreCapacity), m_bPrintOnStart(bPrintOnStart),
      m_captureStep(*this, *this, m_acq, *this, [this](int ch, double dVolts) {
          return ::ConvertVoltsToValue(*this, *this, ch, dVolts);
      }) {
    setObjectName(QStringLiteral("CHostView"));
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    // Painting covers every pixel; the caption band's buttons follow the mouse.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);

    // Install folder, unless a test has already pointed it elsewhere.
    if (g_strInstallDir.isEmpty()) SetInstallDir(DefaultInstallDir());

    // The vendor USB port lives as long as the view; the reader thread that
    // reads it is joined before it goes.
    m_bLinkOpen = 0;
    m_pUsbPort = std::make_unique<CUSBPort>();
    m_pUsbPort->LoadDriver();
    m_pUsbPort->Reconnect();
    InitCaptureControl();
    // No interface reachable leaves m_bDisconnected set for the initial
    // update's warning.
    ConnectDevice();
    m_acq.ResetChannelFifos();

    for (auto& channel : m_aChannelUnit)
        channel.strUnit.clear();
    // The 3-axis sensor's set-up dialog is offered the first time one is found.
    m_b3AxisDialogPending = 1;

    InitSensorState();
    InitBluetooth();

    // The user's data folder (created, with the sample file, on the first start).
    m_strDataFolder = PrepareDataFolder();
    // The user's colours, when saved before.
    LoadViewColors();

    // The display mode in use now, so that teardown could put it back.
    if (const QScreen* pScreen = QGuiApplication::primaryScreen()) {
        m_devMode.nWidth = pScreen->size().width();
        m_devMode.nHeight = pScreen->size().height();
        m_devMode.nFrequency = static_cast<int>(pScreen->refreshRate());
    }
    m_bDisplayChanged = 0;

    // A capture repaints the graph once per screen refresh at most.
    if (m_devMode.nFrequency > 0) m_framePacer.SetFrameMs(1000 / m_devMode.nFrequency);
    m_fnFrameClockMs = [] {
        static const QElapsedTimer s_clock = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        return static_cast<long long>(s_clock.elapsed());
    };
    m_pFrameTimer = std::make_unique<QTimer>();
    m_pFrameTimer->setSingleShot(true);
    connect(m_pFrameTimer.get(), &QTimer::timeout, this, [this] { OnGraphFrame(); });

    m_nSamplesPerHidFrame = 1;

    // The commands the view itself routes.
    SetCommandHandler(ID_OPEN_FILE, [this] { OnFileOpen(); });
    SetCommandHandler(ID_FILE_OPEN, [this] { OnFileOpen(); });
    SetCommandHandler(ID_PRINT, [this] { OnFilePrint(); });
    SetCommandHandler(ID_FILE_PRINT, [this] { OnFilePrint(); });
    SetCommandHandler(ID_CLOSE, [this] { OnAppExit(); });
    SetCommandHandler(ID_APP_EXIT, [this] { OnAppExit(); });
    InitFileCommands();
    InitPrinting();
    InitFileTools();
    InitAnalysis();
    InitSound();
    InitOwnData();
    // The tools read the display's axes and layout; table mode paints the tables.
    m_fnFillToolContext = [this](CToolContext& ctx) {
        FillDisplayToolContext(*this, ctx);
        ctx.bSecondUsbKind = IsSecondUsbKind();
        ctx.bStatisticsShown = m_abDifferentiation[DIFF_FLAG_STATISTICS] != 0;
    };
    m_painter.m_fnDrawTable = [this](CDCEx* pDC, const CRect& rcWork) { DrawTableView(pDC, rcWork); };
    // A paint that finds a new plot layout has the screen points rebuilt for it.
    m_painter.m_fnLayoutReady = [this] { OnPaintLayoutReady(); };
    InitViewCommands();
}

CHostView::~CHostView() {
    OnDestroy();
}

void CHostView::OnInitialUpdate() {
    m_bDataAnalysis = 0;
    m_bXYMode = 0;
    m_bZoomed = 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        m_adYMin[ch] = 0.0;
        m_adYMax[ch] = 5.0;
        m_adXMin[ch] = 0.0;
        m_adXMax[ch] = 1000.0;
    }

    m_acq.ResetChannelFifos();

    if (!m_readerThread.IsRunning()) {
        // A pause or a stop ends the reader's wait on the link at once.
        m_readerThread.SetWakeHook([this] { m_link.Wake(); });
        m_readerThread.Start([this](CReaderThread& thread) { ReadDeviceData(thread); });
    }

    SetTimer(TIMER_LINK_WATCHDOG, 1000);

    if (m_bDisconnected) {
        if (!m_bPrintOnStart) Notifier().ShowMessage(Msg::NotConnected, ENotifyIcon::Warning);
        update();
        m_clrLinkIndicator = LINK_LAMP_DOWN;
    } else {
        m_clrLinkIndicator = LINK_LAMP_UP;
        m_parser.RequestReset();
        m_readerThread.Resume();
        m_bReaderSuspended = 0;
    }

    m_strSoundMode = LoadString(IDS_SINE_OUTPUT);
    m_nSoundFrequency = 1000;
    m_bCanConvertToSound = 0;
    m_bCanPlaySound = 0;
    m_abModeChecked[0] = 0; // Meter
    m_abModeChecked[1] = 1; // Graph
    m_bLinkBlink = 1;
    m_bGeneratorOn = 0;
    m_abToolEnabled = {1, 1, 1};
    m_bSensorSelectEnabled = 1;
    m_bBoxSelect = {0, 0};
    m_bThickLines = 0;
    m_bMeterColor = 1;
    m_bMedianOn = 0;
    UpdateBatteryLevel();
    m_shownIndicators = IndicatorState();
    RebuildGraph();
}

void CHostView::OnDestroy() {
    if (m_bDestroyed) return;
    m_bDestroyed = true;
    // A long analysis or load ends before anything it uses goes; neither its result
    // nor the commands that waited for it are carried out any more.
    if (m_storePass.joinable() || m_longLoad.Running()) {
        if (m_storePass.joinable()) m_storePass.join();
        m_storePassApply = nullptr;
        m_longLoad.Cancel();
        m_storeIdle.Clear();
        unsetCursor();
    }
    for (auto& [nId, pTimer] : m_timers)
        pTimer->stop();
    if (m_pFrameTimer) m_pFrameTimer->stop();
    m_startExchange.Cancel();
    // The interface stops streaming and forgets the set-up. The writes are
    // complete when they return, so nothing needs to wait for them.
    if (m_bCapturing || m_nDrawState == DRAW_RUNNING) m_sender.SendStopCommand();
    m_sender.SendLoggerReset();
    // The reader uses the links, the parser, the ring buffers and the store:
    // it ends (and is joined) before any of them is closed or freed.
    m_readerThread.Stop();
    m_bReaderSuspended = 1;
    m_pUsbPort->Close();
    m_link.Close();
    m_bLinkOpen = 0;
    // The display mode would be put back only when this program changed it,
    // and only for this session; nothing here changes it and nothing is ever
    // written to the system's settings.
    if (m_bDisplayChanged) m_bDisplayChanged = 0;
}

bool CHostView::OnCommand(int nCommandId) {
    auto it = m_commandHandlers.find(nCommandId);
    if (it == m_commandHandlers.end() || !it->second) return false;
    // While a load or a long analysis writes the store, a command waits for its end.
    if (IsStoreBusy()) {
        WhenStoreIdle([this, nCommandId] { OnCommand(nCommandId); });
        return true;
    }
    // A copy, so that a handler may replace itself.
    const std::function<void()> fn = it->second;
    fn();
    return true;
}

void CHostView::SetCommandHandler(int nCommandId, std::function<void()> fnHandler) {
    m_setUnbuiltCommands.erase(nCommandId);
    if (fnHandler)
        m_commandHandlers[nCommandId] = std::move(fnHandler);
    else
        m_commandHandlers.erase(nCommandId);
}

bool CHostView::HasCommandHandler(int nCommandId) const {
    return m_commandHandlers.count(nCommandId) != 0;
}

void CHostView::OnFilePrint() {
    m_lastPrint = m_fnPrintFile ? m_fnPrintFile() : CPrintOutcome{};
}

void CHostView::SetTimer(int nIdEvent, int nElapseMs) {
    auto& pTimer = m_timers[nIdEvent];
    if (!pTimer) {
        pTimer = std::make_unique<QTimer>();
        connect(pTimer.get(), &QTimer::timeout, this, [this, nIdEvent] { OnTimer(nIdEvent); });
    }
    pTimer->start(nElapseMs);
}

void CHostView::KillTimer(int nIdEvent) {
    // Stopped, not deleted: a handler may kill its own timer.
    auto it = m_timers.find(nIdEvent);
    if (it != m_timers.end()) it->second->stop();
}

bool CHostView::IsTimerActive(int nIdEvent) const {
    auto it = m_timers.find(nIdEvent);
    return it != m_timers.end() && it->second->isActive();
}

void CHostView::OnTimer(int nIdEvent) {
    switch (nIdEvent) {
    case TIMER_LINK_WATCHDOG:
        OnLinkWatchdog();
        break;
    case TIMER_PLAY_CURSOR:
        OnPlayCursorTimer();
        break;
    case TIMER_HIDE_BRIGHTNESS:
        for (int nId : {ID_BRIGHTNESS_1, ID_BRIGHTNESS_2, ID_BRIGHTNESS_3, ID_BRIGHTNESS_4, ID_BRIGHTNESS_5})
            HideToolbarButton(nId, true);
        KillTimer(TIMER_HIDE_BRIGHTNESS);
        break;
    case TIMER_AFTER_STOP:
        OnAfterStopTimer();
        break;
    case TIMER_ELAPSED_CLOCK:
        OnElapsedClockTick();
        break;
    case TIMER_CLEAR_STATUS:
        // The timer repeats; the window is repainted only when a text went.
        if (!m_strStatusText.isEmpty()) {
            m_strStatusText.clear();
            update();
        }
        break;
    default:
        break;
    }
}

bool CHostView::ConnectDevice() {
    const bool bWasDisconnected = m_bDisconnected != 0;
    // In this order: the Bluetooth serial link, the device link (HID, then
    // the COM port), the vendor USB port.
    if (m_bRfcommLink) {
        m_bDisconnected = 0;
    } else if (m_link.Connect()) {
        m_parser.SetLinkMode(m_link.LinkMode());
        // What an earlier interface's single-sensor reply set goes at once,
        // before a Start could build its set-up from it: nothing reads the
        // link until it counts as open.
        if (bWasDisconnected) m_parser.ForgetSingleSensor();
        m_bDisconnected = 0;
        m_bLinkOpen = 1;
    } else {
        m_pUsbPort->Connect();
        m_bDisconnected = m_pUsbPort->m_bNotConnected.load();
    }
    if (m_bDisconnected) {
        // A newly connected interface is checked again; an upload to the one
        // that went away is dropped, so the watchdog can start it afresh.
        m_bIdentifyPending = 0;
        ForgetDeviceTable();
        if (m_nUvfUploadState != 0 || m_bUvfUploading) AbandonUvfUpload();
    } else if (bWasDisconnected) {
        // The reader sleeps while there is nothing to read: it reads from now on.
        m_readerThread.Wake();
    }
    return !m_bDisconnected;
}

void CHostView::ReadDeviceData(CReaderThread& thread) {
    using namespace std::chrono_literals;
    m_nReadBlock = READ_BLOCK_SIZE;
    if (m_bRfcommLink) {
        // The Bluetooth serial link's bytes are parsed by its own data handler;
        // the reader sleeps until it is woken (a reconnection) or a second passes.
        thread.SleepFor(1s);
    } else if (m_bLinkOpen) {
        // During a capture the reads keep their pace (ReadPace.h): each one
        // as the bytes arrive, but no sooner than the floor after the last.
        // The read takes everything that has arrived, straight into the
        // parser's receive record.
        const bool bPacing = m_bCapturing && !m_bCaptureStopping;
        if (!bPacing) m_readPace.Reset();
        const CCaptureReadPace::CPlan plan =
            m_readPace.Paced() ? m_readPace.Next(CCaptureReadPace::Clock::now()) : CCaptureReadPace::CPlan{};
        if (plan.pause.count() > 0) m_link.Pause(plan.pause);
        CRxBuffer& rx = m_parser.RxBuffer();
        const WORD n = m_link.Read(rx.m_abData.data(), READ_BLOCK_SIZE, plan.bWait ? LINK_WAIT_FOREVER : 0);
        if (n == LINK_DEVICE_GONE) {
            // Unplugged: the watchdog ends the capture at its next tick, even
            // when it finds the interface back by then, and reconnects.
            m_link.Close();
            m_bLinkLost = 1;
            m_bDisconnected = 1;
            m_bLinkOpen = 0;
            PostCommandStateChanged();
        } else {
            m_nReadBlock = n;
            if (n > 0) {
                rx.m_nReadPos = 0;
                rx.m_nEnd = n;
                m_parser.ParseReceivedBytes();
            }
            // A read that took half a block is behind: the next one comes at once.
            if (bPacing)
                m_readPace.Done(plan.bWait, n, n >= READ_BLOCK_SIZE / 2,
                                n > 0 ? CCaptureReadPace::Clock::now()
                                      : CCaptureReadPace::Clock::time_point{});
        }
    } else if (m_pUsbPort->PipesOpen()) {
        DWORD dwLength = USB_READ_SIZE;
        m_pUsbPort->Read(m_abUsbRead.data(), dwLength, USB_READ_TIMEOUT_MS);
        m_nReadBlock = static_cast<int>(dwLength);
        m_parser.Feed(m_abUsbRead.data(), dwLength);
        if (m_pUsbPort->TakeDeviceLost()) {
            m_bLinkLost = 1;
            m_bDisconnected = 1;
            PostCommandStateChanged();
        }
    } else {
        // Nothing to read from: sleep until the watchdog finds the interface
        // (it wakes the thread), a pause or a stop, or a while has passed.
        // Every source of samples without a wired link (the Bluetooth links,
        // the sound card) wakes the thread too, so the while can be long.
        thread.SleepFor(IDLE_READER_SLEEP);
    }
    // The sound card may hand over several blocks at once: they are all stored now.
    if (m_bMicRecording) {
        while (m_captureStep.ProcessBlock() && m_bMicRecording && m_nSampleCount < m_nTotalSamples) {
        }
        return;
    }
    // Every block the bytes completed goes to the store now, not a pass later.
    while (m_captureStep.ProcessBlock()) {
    }
}

void CHostView::ClearCaptureBuffers() {
    m_strStatusText.clear();
    // A loaded file's regression still to be fitted belongs to the data that go now.
    m_bLoadedRegressionPending = false;
    m_loadedSensors.OnCaptureReplaced();
    // Ring buffers, stored samples and write positions. The graph resets its
    // screen points of the cleared channels when it repaints.
    ClearCaptureStore(m_acq);
    m_pipeline.OnStoreCleared();
    m_nAnnotationCount = 0;
}

void CHostView::ResetChannels() {
    ClearCaptureBuffers();
    ResetChannelSet();

    m_bHideMeasureMarks = 1;
    m_nCursorMode = 0;
    m_nStretchStep = 1;
    m_bRegressionFromFile = 0;
    m_bEqualizeOn = 0;
    m_nEqualizeState = 0;
    m_bBoxSelect = {0, 0};
    m_anBoxSelect = {0, 0};
    m_bAutoStop = 0;
    m_bGraphMode = 1;
    m_nSetupOption = 0;

    // Colour display: "Black & White" offered, "Show Color" not.
    m_bMeterColor = 1;
    HideToolbarButton(ID_BLACK_WHITE, false);
    HideToolbarButton(ID_SHOW_COLOR, true);

    m_nAnalysisCount = 0;
    m_bZoomed = 0;
    m_bFileAnnotations = 0;
    for (int i = 0; i < 4; ++i) {
        m_strFileAnnotation[i].clear();
        m_anFileAnnotationPos[i] = 0;
        m_anFileAnnotationValue[i] = 0;
    }
}

void CHostView::HideToolbarButton(int nCommandId, bool bHide) {
    if (m_pToolbarHost) m_pToolbarHost->HideButton(nCommandId, bHide);
}

void CHostView::PostCommandStateChanged() {
    // Zero Sensor follows the connection: the frame hears of it on the GUI thread.
    PostToGui([this] {
        if (m_fnCommandStateChanged) m_fnCommandStateChanged();
    });
}

void CHostView::PostToGui(std::function<void()> fn) {
    m_postedCalls.Post(std::move(fn));
}
