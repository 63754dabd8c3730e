#pragma once
// Helpers of the suites that build the whole program or watch its window.
#include "TestSupport.h"
#include "analysis/ui/ComboListCtrl.h"
#include "analysis/ui/DataAnalSel.h"
#include "analysis/ui/DlgToolsMenu.h"
#include "analysis/ui/InputMyOwnData.h"
#include "app/HostApp.h"
#include "graph/Color.h"
#include "platform/Notifier.h"
#include "platform/SerialPort.h"
#include "platform/UsbPort.h"
#include "platform/testing/FakeLinkBackends.h"
#include "resources/StringTable.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorCodes.h"
#include "view/CommandIds.h"
#include "view/HostView.h"

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPaintEvent>
#include <QPushButton>
#include <QRegion>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <deque>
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

/// Whether an X marker of half-size 4 is painted around (x, y): its four
/// arms, each reaching three pixels out along a diagonal, in the colour
/// (a pixel of slack either way for the pen's rounding).
inline bool MarkerAt(const QImage& img, int x, int y, QRgb rgb) {
    for (int dx : {-1, 1})
        for (int dy : {-1, 1}) {
            bool bArm = false;
            for (int sx = -1; sx <= 1 && !bArm; ++sx)
                for (int sy = -1; sy <= 1 && !bArm; ++sy) {
                    const int px = x + 3 * dx + sx, py = y + 3 * dy + sy;
                    bArm = img.valid(px, py) && img.pixel(px, py) == rgb;
                }
            if (!bArm) return false;
        }
    return true;
}

/// The own-data file of SixRowsOwnData() as the user sees it once it is
/// opened: painted, both channels titled by their columns, a marker at each
/// row of each, the own column's axis over its rows' 2 to 9 cm (not the
/// -10 to 10 of no column), and in
/// Input My Own Data (opened from the Tools list) the two columns with the
/// six rows.
inline void ExpectSixRowsShown(CHostView& v) {
    const std::array<std::vector<double>, 2> adRow = {std::vector<double>{1.25, 3.5, 2.75, 6, 4.5, 8},
                                                      std::vector<double>{2, 4.5, 3, 7, 6, 9}};
    const std::array<QStringList, 2> astrCell = {QStringList{"1.25", "3.50", "2.75", "6.00", "4.50", "8.00"},
                                                 QStringList{"2", "4.5", "3", "7", "6", "9"}};
    const std::array<QString, 2> astrTitle = {QString::fromUtf8("Voltage (±10V)"), "Height(cm)"};
    EXPECT_EQ(v.m_bOwnDataPlotted.load(), 1);
    EXPECT_EQ(v.m_nSampleCount.load(), 7);
    QImage img(v.size(), QImage::Format_RGB32);
    v.render(&img);
    ASSERT_NE(v.m_pPlotMapping, nullptr);
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch + 1);
        EXPECT_EQ(v.m_abChannelOn[ch], 1);
        const CGraphLabel& title = v.m_aLabel[LABEL_CHANNEL_TITLE + ch];
        EXPECT_EQ(title.m_bVisible, 1);
        EXPECT_TRUE(title.m_strText.contains(astrTitle[ch])) << title.m_strText.toStdString();
        const QRgb rgb = ColorRefToQColor(v.m_clrChannel[ch]).rgb();
        // The own column's first and last rows sit at the plot's edges, where
        // its separate Y axis is drawn over them in a window this wide.
        for (int k = ch == 0 ? 1 : 2; k <= (ch == 0 ? 6 : 5); ++k) {
            const int x = v.m_pPlotMapping->ValueToPixelX(k);
            const int y = v.m_pPlotMapping->ValueToPixelY(ch, adRow[ch][static_cast<std::size_t>(k - 1)]);
            EXPECT_TRUE(MarkerAt(img, x, y, rgb)) << "row " << k << " at " << x << "," << y;
        }
    }
    // The own column's axis spans its rows (with the axis's margin).
    EXPECT_LE(v.m_adYMin[1], 2.0);
    EXPECT_GT(v.m_adYMin[1], 1.0);
    EXPECT_GE(v.m_adYMax[1], 9.0);
    EXPECT_LT(v.m_adYMax[1], 10.0);
    RunOwnDataThroughTools(v, [&](CInputMyOwnData& dlg) {
        EXPECT_EQ(dlg.Caption(0)->text(), QString::fromUtf8(" CH1: Voltage (±10V)"));
        EXPECT_EQ(dlg.Caption(1)->text().toStdString(), " CHx1: Height(cm)");
        CComboListCtrl& list = *dlg.List();
        ASSERT_EQ(list.rowCount(), 6);
        for (const int nColumn : {1, 5}) {
            SCOPED_TRACE(nColumn);
            EXPECT_GT(list.columnWidth(nColumn), 0);
            for (int r = 0; r < 6; ++r) {
                EXPECT_EQ(list.CellText(r, 0), QString::number(r + 1));
                EXPECT_EQ(list.CellText(r, nColumn), astrCell[nColumn == 1 ? 0 : 1][r]) << r;
            }
        }
    });
}

/// While alive, answers the program's file dialogs (Save As, Open) as they
/// open: each takes the next path of the queue and is accepted with it, or
/// is cancelled when the queue is empty or the path is empty. fnOnShow runs
/// as each dialog is seen, before it is answered.
class CFileDialogAnswerer {
public:
    explicit CFileDialogAnswerer(std::function<void()> fnOnShow = {}) : m_fnOnShow(std::move(fnOnShow)) {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* p = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!p || !p->isVisible()) return;
            ++m_nShown;
            if (m_fnOnShow) m_fnOnShow();
            const QString strPath = m_astrAnswers.empty() ? QString() : m_astrAnswers.front();
            const QString strType = m_astrTypes.empty() ? QString() : m_astrTypes.front();
            if (!m_astrAnswers.empty()) m_astrAnswers.pop_front();
            if (!m_astrTypes.empty()) m_astrTypes.pop_front();
            if (strPath.isEmpty()) {
                p->reject();
                return;
            }
            if (!strType.isEmpty()) p->selectNameFilter(strType);
            p->selectFile(strPath);
            static_cast<QDialog*>(p)->accept(); // as the dialog's own Save or Open button does
        });
        m_timer.start();
    }
    /// strType: the file type chosen in the dialog ("Text Export (*.csv)"); empty leaves the first.
    void QueueAnswer(const QString& strPath, const QString& strType = QString()) {
        m_astrAnswers.push_back(strPath);
        m_astrTypes.push_back(strType);
    }
    int Shown() const { return m_nShown; }

private:
    QTimer m_timer;
    std::function<void()> m_fnOnShow;
    std::deque<QString> m_astrAnswers;
    std::deque<QString> m_astrTypes;
    int m_nShown = 0;
};

/// Answers the "Data Analysis Mode" dialog that the next command opens: the
/// analysis picked in its list, then "Done".
inline void ChooseInTheNextAnalysisDialog(int nIndex) {
    QTimer::singleShot(0, [nIndex] {
        auto* pDialog = qobject_cast<CDataAnalSel*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr) << "no analysis dialog";
        pDialog->FunctionCombo()->setCurrentIndex(nIndex);
        for (QPushButton* pButton : pDialog->findChildren<QPushButton*>())
            if (pButton->text() == AnalysisText::Done) pButton->click();
    });
}
