// Input My Own Data's readings from end to end: the device emulator reports
// a current sensor on channel 1 holding a constant count; the user opens the
// dialog from the Tools list, takes the sensors and presses Start. Each
// reading is a short capture through the real serial link.
#include "view/HostView.h"

#include "EmulatorProcess.h"
#include "TestSupport.h"
#include "analysis/ui/DlgToolsMenu.h"
#include "analysis/ui/InputMyOwnData.h"
#include "analysis/ui/InvertData.h"
#include "app/HostApp.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "sensors/SensorCatalogue.h"
#include "view/CommandIds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

constexpr int WAIT_MS = 15000; // bound of every wait

class OwnDataEmulator : public ::testing::Test {
protected:
    OwnDataEmulator() { CHostApp::m_bPrintOnStart = 1; }
    ~OwnDataEmulator() override {
        m_pView.reset();
        m_pEmulator.reset();
        CHostApp::m_bPrintOnStart = 0;
    }

    /// The emulator with a current sensor (group 1 id 12, ±5 A) on channel 1,
    /// then the view as the program starts it, once it has named the sensor.
    void Start(const QStringList& astrExtra) {
        m_pEmulator = std::make_unique<CEmulatorProcess>(
            QStringList{"--sensor", "1:0:12", "--wave", "1:const:0:1:2300"} + astrExtra, m_strLink);
        ASSERT_FALSE(m_pEmulator->WaitForPort(WAIT_MS).isEmpty());
        m_pView = std::make_unique<CHostView>(nullptr, 1 << 20);
        m_pView->SetSensorCatalogue(&m_catalogue);
        m_catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
        m_pView->OnInitialUpdate();
        ASSERT_TRUE(WaitFor([&] { return m_pView->m_abChannelOn[0] != 0; }, WAIT_MS));
        ASSERT_EQ(m_pView->m_strSensorName[0], QString::fromUtf8("Current (±5A)"));
        notifier.Clear();
    }

    /// Tools, "Input My Own Data Mode", then fnUse works the dialog (which
    /// is closed afterwards if fnUse left it open). No hook is replaced.
    void RunOwnDataAsTheUser(const std::function<void(CInputMyOwnData&)>& fnUse) {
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
        m_pView->OnCommand(ID_TOOLS_SETTINGS);
        EXPECT_TRUE(bListAnswered);
        EXPECT_TRUE(bUsed);
    }

    /// "sensor": the sensor selection opens over the dialog and is left as it
    /// is; the channels' sensors become the table's columns.
    static void TakeSensors(CInputMyOwnData& dlg) {
        QObject guard;
        std::function<void()> close = [&] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (auto* pSelection = qobject_cast<QDialog*>(pModal); pSelection && pModal != &dlg) {
                pSelection->reject();
                return;
            }
            QTimer::singleShot(0, &guard, close);
        };
        QTimer::singleShot(0, &guard, close);
        dlg.Button(CInputMyOwnData::BTN_SENSOR)->click();
    }

    CTempHome m_home;
    CEmulatorSurroundings m_surroundings{StagedInstallDir()};
    const QString m_strLink = m_surroundings.LinkPath();
    CSensorCatalogue m_catalogue;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::unique_ptr<CEmulatorProcess> m_pEmulator;
    std::unique_ptr<CHostView> m_pView;
};

TEST_F(OwnDataEmulator, ThreeStartsGiveThreeRowsOfTheChannelsValue) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) {
        TakeSensors(dlg);
        ASSERT_EQ(dlg.Caption(0)->text(), QString::fromUtf8(" CH1: Current (±5A)"));
        QPushButton* pStart = dlg.Button(CInputMyOwnData::BTN_START);
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(n);
            ASSERT_TRUE(pStart->isEnabled());
            pStart->click();
            EXPECT_FALSE(pStart->isEnabled()); // until the reading is in
            ASSERT_TRUE(WaitFor([&] { return dlg.Table().RowCount() == n && pStart->isEnabled(); }, WAIT_MS));
            // Count 2300 is 2.8076 V; the sensor maps 0..5 V onto -5..5 A:
            // 0.615 A, shown with the sensor's two decimals.
            EXPECT_EQ(dlg.Table().Rows().back()[0].toStdString(), "0.62");
            EXPECT_EQ(m_pView->m_bCapturing.load(), 0); // each reading stops its capture
        }
        dlg.Button(CInputMyOwnData::BTN_OK)->click();
    });
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_bOwnDataPlotted != 0; }, WAIT_MS));
    EXPECT_EQ(m_pView->m_nSampleCount.load(), 4);
    // The interface's next status reply names the channels' sensors again
    // (plotting left the channels without a column as none of the device's).
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_anSensorGroup[1] == -1; }, WAIT_MS));

    // With the table plotted, a further reading is still the sensor's value
    // (the store then holds counts again, not the table's values).
    RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) {
        ASSERT_EQ(dlg.Table().RowCount(), 3);
        dlg.Button(CInputMyOwnData::BTN_START)->click();
        ASSERT_TRUE(WaitFor([&] { return dlg.Table().RowCount() == 4; }, WAIT_MS));
        EXPECT_EQ(dlg.Table().Rows().back()[0].toStdString(), "0.62");
    });
    EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();
}

TEST_F(OwnDataEmulator, NothingWithinTheTimeLimitGivesNoRowAndAMessage) {
    // The interface's clock runs so slowly that no sample comes within 7.5 s.
    ASSERT_NO_FATAL_FAILURE(Start({"--clock-scale", "0.0001"}));
    RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) {
        TakeSensors(dlg);
        QPushButton* pStart = dlg.Button(CInputMyOwnData::BTN_START);
        pStart->click();
        ASSERT_TRUE(WaitFor([&] { return !notifier.Texts().empty(); }, 2 * WAIT_MS));
        ASSERT_TRUE(WaitFor([&] { return pStart->isEnabled(); }, WAIT_MS));
        EXPECT_EQ(dlg.Table().RowCount(), 0);
        EXPECT_EQ(notifier.Texts(),
                  std::vector<QString>{"No reading arrived from the sensors within 7.5 seconds."});
        EXPECT_FALSE(dlg.ReadingPending());
    });
    EXPECT_TRUE(WaitFor([&] { return !m_pView->m_bCapturing && !m_pView->IsCaptureChanging(); }, WAIT_MS));
}

} // namespace

namespace {
// Channel 1 inverted through Tools -> Invert Data, as the user does it.
void InvertChannelOneThroughTools(CHostView& view) {
    QObject guard;
    bool bDone = false;
    std::function<void()> answer = [&] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (auto* pList = qobject_cast<CDlgToolsMenu*>(pModal)) {
            pList->List()->setCurrentIndex(pList->List()->findText("Invert Data"));
            pList->RunButton()->click();
        } else if (auto* pInvert = qobject_cast<CInvertData*>(pModal)) {
            pInvert->Box(0)->click();
            pInvert->DoneButton()->click();
            bDone = true;
            return;
        }
        QTimer::singleShot(0, &guard, answer);
    };
    QTimer::singleShot(0, &guard, answer);
    view.OnCommand(ID_TOOLS_SETTINGS);
    EXPECT_TRUE(bDone);
}
} // namespace

// A reading of an inverted channel goes into the table inverted, and the
// plot shows the table's value: inverted once, not back again.
TEST_F(OwnDataEmulator, AnInvertedChannelsReadingIsPlottedAsTheTableHoldsIt) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    InvertChannelOneThroughTools(*m_pView);
    ASSERT_EQ(m_pView->m_abChannelInverted[0].load(), 1);
    RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) {
        TakeSensors(dlg);
        dlg.Button(CInputMyOwnData::BTN_START)->click();
        ASSERT_TRUE(WaitFor([&] { return dlg.Table().RowCount() == 1; }, WAIT_MS));
        EXPECT_EQ(dlg.Table().Rows().back()[0].toStdString(), "-0.62");
        dlg.Button(CInputMyOwnData::BTN_OK)->click();
    });
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_bOwnDataPlotted != 0; }, WAIT_MS));
    CHostView& v = *m_pView;
    EXPECT_NEAR(v.ConvertVoltsToValue(0, v.CaptureOrderSample(0, 1) * 5.0 / 4096.0), -0.62, 1e-9);
    // The plot's axis and the drawn point lie below zero.
    EXPECT_LT(v.m_adYMax[0], 0.0);
    const int nPoints = v.m_anSeriesPoints[0];
    ASSERT_GT(nPoints, 0);
    EXPECT_NEAR(v.m_axisY[0].PixelToValue(v.m_aPlotPoints[0][0]), -0.62, 0.02);
    EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();
}
