#pragma once
// Helpers of the suites that build the whole program or watch its window.
#include "TestSupport.h"
#include "analysis/ui/DlgToolsMenu.h"
#include "analysis/ui/InputMyOwnData.h"
#include "app/HostApp.h"
#include "platform/Notifier.h"
#include "platform/SerialPort.h"
#include "platform/UsbPort.h"
#include "platform/testing/FakeLinkBackends.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorCodes.h"
#include "view/CommandIds.h"
#include "view/HostView.h"

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QObject>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegion>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

/// The program started as main starts it, no hook replaced, in a fresh home
/// and a copy of the staged install (which fnPrepare may change first), its
/// messages recorded.
struct CStartedProgram {
    explicit CStartedProgram(int nStoreCapacity, const std::function<void(CTestInstall&)>& fnPrepare = {}) {
        if (fnPrepare) fnPrepare(m_install);
        m_app.m_nStoreCapacity = nStoreCapacity;
        m_app.m_strProgramPath = QStringLiteral("/usr/bin/noverascope");
        m_bStarted = m_app.InitInstance({});
    }
    CHostView& View() { return *m_app.ActiveView(); }

    CTempHome m_home;
    CTestInstall m_install{CTestInstall::Staged};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CHostApp m_app;
    bool m_bStarted = false;
};

/// Gives the view the catalogue and reads the install folder's sensor set into
/// it, as start-up does.
inline void LoadSensorSet(CHostView& v, CSensorCatalogue& catalogue) {
    v.SetSensorCatalogue(&catalogue);
    catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
}

/// Opens the file as a file named on the command line is opened.
inline void OpenAsFromCommandLine(CHostView& v, const QString& strPath) {
    v.m_bOpenFromCommandLine = 1;
    v.m_strCurrentFile = strPath;
    v.m_strFileName = QFileInfo(strPath).fileName();
    v.OnFileOpen();
    v.m_bOpenFromCommandLine = 0;
}

/// The Save As dialog answered with strPath, as a capture file (nType 0) or
/// a text export (nType 1).
inline std::function<QString(const QString&, int&)> AnswerSaveAs(const QString& strPath, int nType = 0) {
    return [strPath, nType](const QString&, int& nChosenType) {
        nChosenType = nType;
        return strPath;
    };
}

/// A view as start-up makes it over the staged install's sensor set (the
/// messages of its making are dropped), in a fresh home, its messages
/// recorded. A fixture whose hooks the view calls resets m_pView first.
struct CCatalogueView {
    explicit CCatalogueView(int nStoreSteps) {
        CRecordingNotifier quiet;
        CScopedNotifier guard(&quiet);
        m_pView = std::make_unique<CHostView>(nullptr, nStoreSteps);
        LoadSensorSet(*m_pView, m_catalogue);
    }
    void OpenFromCommandLine(const QString& strPath) { OpenAsFromCommandLine(*m_pView, strPath); }

    CTempHome m_home;
    CScopedInstallDir m_installDir{StagedInstallDir()};
    CSensorCatalogue m_catalogue;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::unique_ptr<CHostView> m_pView;
};

/// A view over an empty install folder, in a fresh home, its messages
/// recorded. Acknowledge and FinishStop answer its start and stop exchanges
/// as the interface would.
struct CEmptyInstallView {
    explicit CEmptyInstallView(int nStoreSteps) {
        CRecordingNotifier quiet;
        CScopedNotifier guard(&quiet);
        m_pView = std::make_unique<CHostView>(nullptr, nStoreSteps, 1);
    }
    /// The interface acknowledges the start the view waits for.
    void Acknowledge() {
        CHostView& v = *m_pView;
        ASSERT_EQ(v.m_startExchange.Phase(), CStartExchange::WAIT_SETUP_ACK);
        v.m_bStartAcked = 1;
        v.m_startExchange.OnTimer();
        ASSERT_EQ(v.m_bCapturing, 1);
    }
    /// The stop pause runs out.
    void FinishStop() {
        CHostView& v = *m_pView;
        ASSERT_TRUE(WaitFor([&] { return v.m_startExchange.Phase() == CStartExchange::WAIT_STOP; }));
        v.m_startExchange.OnTimer();
    }

    CTempHome m_home;
    CTestInstall m_install{CTestInstall::Empty};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::unique_ptr<CHostView> m_pView;
};

/// A view whose wired links are the stand-ins (HID, the list of serial ports,
/// the vendor USB), over an empty install folder in a fresh home, its
/// messages recorded. The serial port is looked for in the stand-ins' list,
/// not taken from the environment.
struct CFakeLinksView {
    CFakeLinksView() : m_oldPort(qgetenv(SERIAL_PORT_ENV)) { qunsetenv(SERIAL_PORT_ENV); }
    ~CFakeLinksView() {
        m_pView.reset();
        if (!m_oldPort.isEmpty()) qputenv(SERIAL_PORT_ENV, m_oldPort);
    }
    /// The view as start-up makes it, connected when a stand-in offers a
    /// device; the test runs the watchdog's ticks itself.
    CHostView& MakeView() {
        m_pView = std::make_unique<CHostView>(nullptr, 4096, 1);
        CHostView& v = *m_pView;
        v.m_link.SetBackends(&m_hid, &m_ports);
        v.m_pUsbPort = std::make_unique<CUSBPort>(&m_usb);
        v.m_pUsbPort->LoadDriver();
        v.ConnectDevice();
        v.OnInitialUpdate();
        v.KillTimer(TIMER_LINK_WATCHDOG);
        return v;
    }

    CTempHome m_home;
    CTestInstall m_install{CTestInstall::Empty};
    QByteArray m_oldPort;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CFakeHidBackend m_hid;
    CFakeSerialPortEnumerator m_ports;
    CFakeUsbBackend m_usb;
    std::unique_ptr<CHostView> m_pView;
};

/// Connects the first paired Bluetooth serial device as the user does: the
/// device list switched to the serial devices, then its Connect button.
inline void ConnectFirstBluetoothSerial(CHostView& v) {
    v.m_fnRunBt4Select = [&v] {
        v.m_bt4Select.m_bSwitch = true;
        return true;
    };
    v.m_fnRunBt2Select = [&v] {
        v.m_bt2Select.OnConnectButton(0);
        return v.m_bt2Select.m_bConnected;
    };
    v.OnSelectBluetoothDevice();
}

/// fnOpen opens the own-data dialog, modal, perhaps through the Tools list
/// (where "Input My Own Data Mode" is chosen as the user chooses it); fnUse
/// then works the dialog, which is closed afterwards if fnUse left it open.
/// Returns whether the Tools list was answered.
inline bool UseOwnDataDialog(const std::function<void()>& fnOpen,
                             const std::function<void(CInputMyOwnData&)>& fnUse) {
    QObject guard;
    bool bListAnswered = false, bUsed = false;
    std::function<void()> answer = [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (auto* pList = qobject_cast<CDlgToolsMenu*>(pModal); pList && !bListAnswered) {
            bListAnswered = true;
            pList->List()->setCurrentIndex(pList->List()->findText("Input My Own Data Mode"));
            pList->RunButton()->click();
        } else if (auto* pDialog = qobject_cast<CInputMyOwnData*>(pModal); pDialog && !bUsed) {
            bUsed = true;
            fnUse(*pDialog);
            if (pDialog->isVisible()) pDialog->reject();
            return;
        }
        QTimer::singleShot(0, &guard, answer);
    };
    QTimer::singleShot(0, &guard, answer);
    fnOpen();
    EXPECT_TRUE(bUsed);
    return bListAnswered;
}

/// Tools, "Input My Own Data Mode", then fnUse works the dialog. No hook is replaced.
inline void RunOwnDataThroughTools(CHostView& v, const std::function<void(CInputMyOwnData&)>& fnUse) {
    EXPECT_TRUE(UseOwnDataDialog([&v] { v.OnCommand(ID_TOOLS_SETTINGS); }, fnUse));
}

/// Records the region of every paint the widget gets.
class CPaintRegions : public QObject {
public:
    explicit CPaintRegions(QWidget* pWidget) { pWidget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Paint) m_aRegion.push_back(static_cast<QPaintEvent*>(pEvent)->region());
        return false;
    }
    std::vector<QRegion> m_aRegion;
};
