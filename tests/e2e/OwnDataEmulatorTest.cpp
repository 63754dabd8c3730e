// Input My Own Data's readings from end to end: the device emulator reports
// a current sensor on channel 1 holding a constant count; the user opens the
// dialog from the Tools list, takes the sensors and presses Start. Each
// reading is a short capture through the real serial link.
#include "view/HostView.h"

#include "CaptureFileSupport.h"
#include "EmulatorFixture.h"
#include "GuiSupport.h"
#include "analysis/AnalysisState.h"
#include "analysis/ui/DlgToolsMenu.h"
#include "analysis/ui/InputMyOwnData.h"
#include "analysis/ui/InvertData.h"
#include "files/CaptureFileLongLoad.h"
#include "app/HostApp.h"
#include "app/MainFrame.h"
#include "graph/ui/MarkEnterPt.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "sensors/SensorCatalogue.h"
#include "view/CommandIds.h"
#include "view/ui/CommandDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int WAIT_MS = 15000; // bound of every wait

class OwnDataEmulator : public CStagedEmulatorTest {
protected:
    /// The emulator with a current sensor (group 1 id 12, ±5 A) on channel 1,
    /// then the view as the program starts it, once it has named the sensor.
    void Start(const QStringList& astrExtra) {
        m_pEmulator = std::make_unique<CEmulatorProcess>(
            QStringList{"--sensor", "1:0:12", "--wave", "1:const:0:1:2300"} + astrExtra, m_strLink);
        ASSERT_FALSE(m_pEmulator->WaitForPort(WAIT_MS).isEmpty());
        m_pView = std::make_unique<CHostView>(nullptr, 1 << 20, 1);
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
        RunOwnDataThroughTools(*m_pView, fnUse);
    }

    /// "sensor": the sensor selection opens over the dialog and is left as it
    /// is; the channels' sensors become the table's columns.
    static void TakeSensors(CInputMyOwnData& dlg) {
        QObject guard;
        std::function<void()> close = [&] {
            QWidget* pModal = QApplication::activeModalWidget();
            // A question about unsaved data is answered by whoever the test set to answer it.
            if (auto* pSelection = qobject_cast<QDialog*>(pModal);
                pSelection && pModal != &dlg && !qobject_cast<CConfirmDialog*>(pModal)) {
                pSelection->reject();
                return;
            }
            QTimer::singleShot(0, &guard, close);
        };
        QTimer::singleShot(0, &guard, close);
        dlg.Button(CInputMyOwnData::BTN_SENSOR)->click();
    }

    /// A capture of the user's, stopped after a few hundred samples and not saved.
    void CaptureAndStop() {
        m_pView->OnCommand(ID_START_CAPTURE);
        ASSERT_TRUE(WaitFor([&] { return m_pView->m_bCapturing && m_pView->m_nSampleCount > 200; }, WAIT_MS));
        m_pView->OnCommand(ID_START_CAPTURE);
        ASSERT_TRUE(WaitFor([&] { return !m_pView->m_bCapturing && !m_pView->IsCaptureChanging(); }, WAIT_MS));
        ASSERT_EQ(m_pView->m_bDataSaved, 0);
    }

    /// The own column CHx2 "Height" and a row more in it.
    // The user's choice on the sampling and time page: 100 samples/s for 10 s, stopping at the end.
    void ChooseUsersRateAndTime() {
        m_pView->m_fnRateTimeDialog = [](CHostView::CRateTimeChoice& choice) {
            choice.fRate = 100.0f;
            choice.nRateCode = 100;
            choice.nDeviceRateCode = 3;
            choice.nDuration = 10;
            choice.nTimeIndex = 4;
            choice.bAutoStop = 1;
            return true;
        };
        m_pView->OnCommand(ID_DURATION_SAMPLING_RATE);
        ASSERT_EQ(m_pView->m_nRateCode, 100);
    }

    // The capture just started runs at the user's 100 samples/s for 10 s and
    // stops by itself at the end: 1000 samples.
    void ExpectACaptureAtTheUsersRateAndTime() {
        ASSERT_TRUE(WaitFor([&] { return m_pView->m_bCapturing || m_pView->m_nSampleCount > 0; }, 2 * WAIT_MS));
        EXPECT_EQ(m_pView->m_bOwnDataPlotted.load(), 0);
        EXPECT_EQ(m_pView->m_nRateCode, 100);
        EXPECT_FLOAT_EQ(m_pView->m_fSampleRate.load(), 100.0f);
        EXPECT_EQ(m_pView->m_nDuration, 10);
        EXPECT_EQ(m_pView->m_bAutoStop.load(), 1);
        ASSERT_TRUE(WaitFor([&] { return !m_pView->m_bCapturing && !m_pView->IsCaptureChanging(); }, 2 * WAIT_MS));
        EXPECT_EQ(m_pView->m_nSampleCount.load(), 1000);
    }

    static void OneOwnRow(CInputMyOwnData& dlg) {
        ASSERT_TRUE(dlg.SetChannelColumn(0, QString(), QString(), 0)); // no reading
        ASSERT_TRUE(dlg.SetChannelColumn(1, "Height", "cm", 650));
        dlg.Button(CInputMyOwnData::BTN_START)->click();
        ASSERT_GE(dlg.Table().RowCount(), 1);
    }
};

/// While alive, answers the program's Yes/No boxes ("Data Not Saved,\nSave?")
/// as they open: records each text and answers from the queue (No when it
/// is empty).
class CConfirmAnswerer {
public:
    CConfirmAnswerer() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* p = qobject_cast<CConfirmDialog*>(QApplication::activeModalWidget());
            if (!p || !p->isVisible()) return;
            m_astrAsked.push_back(p->m_pText->text());
            const bool bYes = !m_abAnswers.empty() && m_abAnswers.front();
            if (!m_abAnswers.empty()) m_abAnswers.pop_front();
            if (bYes)
                p->accept();
            else
                p->reject();
        });
        m_timer.start();
    }
    void QueueAnswer(bool bYes) { m_abAnswers.push_back(bYes); }
    const std::vector<QString>& Asked() const { return m_astrAsked; }

private:
    QTimer m_timer;
    std::deque<bool> m_abAnswers;
    std::vector<QString> m_astrAsked;
};

/// How often a text was shown or asked, in any box.
int TimesShown(const std::vector<QString>& astr, const QString& strText) {
    return static_cast<int>(std::count(astr.begin(), astr.end(), strText));
}

/// Mark a Point as the user gives it: the axis, the value, Done. Returns the
/// range the dialog offered for that axis (empty when it never opened).
QString MarkAPoint(CHostView& view, bool bAxisX, const QString& strValue) {
    QString strRange;
    QTimer drive;
    QObject::connect(&drive, &QTimer::timeout, [&] {
        auto* pDlg = qobject_cast<CMarkEnterPt*>(QApplication::activeModalWidget());
        if (!pDlg) return;
        drive.stop();
        (bAxisX ? pDlg->AxisX() : pDlg->AxisY())->click();
        strRange = pDlg->RangeText()->text();
        pDlg->ValueEdit()->setText(strValue);
        pDlg->DoneButton()->click();
        if (pDlg->isVisible()) pDlg->CancelButton()->click();
    });
    drive.start(5);
    view.OnCommand(ID_MARK_A_POINT);
    return strRange;
}

/// The view painted once, as the window shows it: the axes are laid out.
void Paint(CHostView& view) {
    QImage img(view.size(), QImage::Format_RGB32);
    view.render(&img);
}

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

// Cancel's "Save Data" plots the table and runs Save As. An unsaved capture
// on screen is replaced only when the user says so; Save As cancelled after
// a No leaves it whole, and the table stays in the dialog.
TEST_F(OwnDataEmulator, CancelsSaveNeverReplacesAnUnsavedCaptureUnasked) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_NO_FATAL_FAILURE(CaptureAndStop());
    const int nCaptured = m_pView->m_nSampleCount;
    const QString strSensor = m_pView->m_strSensorName[0];
    m_pView->m_fnAskSaveFileName = [](const QString&, int&) { return QString(); }; // Save As cancelled
    notifier.Clear();
    // "Confirm Clear" Yes, "Save Data" Yes, then replacing the capture: No.
    for (ENotifyAnswer e : {ENotifyAnswer::Yes, ENotifyAnswer::Yes, ENotifyAnswer::No})
        notifier.QueueAnswer(e);
    RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) {
        ASSERT_NO_FATAL_FAILURE(OneOwnRow(dlg));
        dlg.Button(CInputMyOwnData::BTN_CANCEL)->click();
        EXPECT_EQ(dlg.Table().RowCount(), 1); // not saved: the table stays
    });
    EXPECT_EQ(m_pView->m_bOwnDataPlotted.load(), 0);
    EXPECT_EQ(m_pView->m_nSampleCount.load(), nCaptured);
    EXPECT_EQ(m_pView->m_strSensorName[0], strSensor);
    EXPECT_EQ(m_pView->m_bDataSaved, 0);
    const std::vector<QString> asked = notifier.Texts();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[2], "The data on the screen have not been saved.\nReplace them with the table?");

    // Said Yes to, and saved: the table replaces the capture, and OK asks no more.
    CTestDir dir;
    m_pView->m_fnAskSaveFileName = AnswerSaveAs(dir.File("table.tka"));
    notifier.Clear();
    for (ENotifyAnswer e : {ENotifyAnswer::Yes, ENotifyAnswer::Yes, ENotifyAnswer::Yes})
        notifier.QueueAnswer(e);
    RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) {
        dlg.Button(CInputMyOwnData::BTN_CANCEL)->click();
        EXPECT_EQ(m_pView->m_bOwnDataPlotted.load(), 1);
        EXPECT_EQ(m_pView->m_nSampleCount.load(), 2);
        dlg.Button(CInputMyOwnData::BTN_OK)->click();
    });
    EXPECT_EQ(notifier.Texts().size(), 3u);
}

// Cancel's "Save Data" over an unsaved capture, with the table's row from an
// earlier showing: the capture stays on screen while Save As asks for the
// file. Save As cancelled leaves the capture and the table as they were;
// saved, the table replaces the capture.
TEST_F(OwnDataEmulator, CancelsSaveReplacesTheCaptureOnlyOnceTheTableIsSaved) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) { ASSERT_NO_FATAL_FAILURE(OneOwnRow(dlg)); });
    ASSERT_NO_FATAL_FAILURE(CaptureAndStop());
    const int nCaptured = m_pView->m_nSampleCount;
    const QString strSensor = m_pView->m_strSensorName[0];
    std::vector<int> anShownAtSaveAs; // the samples on screen as Save As opens
    CFileDialogAnswerer saveAs([&] { anShownAtSaveAs.push_back(m_pView->m_nSampleCount); });
    CTestDir dir;
    const QString strFile = dir.File("table.tka");
    for (const bool bSave : {false, true}) {
        SCOPED_TRACE(bSave ? "saved" : "Save As cancelled");
        notifier.Clear();
        // "Confirm Clear", "Save Data" and replacing the unsaved capture: Yes to each.
        for (int i = 0; i < 3; ++i)
            notifier.QueueAnswer(ENotifyAnswer::Yes);
        saveAs.QueueAnswer(bSave ? strFile : QString());
        RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) {
            ASSERT_EQ(dlg.Table().RowCount(), 1);
            dlg.Button(CInputMyOwnData::BTN_CANCEL)->click();
            EXPECT_EQ(dlg.Table().RowCount(), bSave ? 0 : 1);
        });
        const std::vector<QString> asked = notifier.Texts();
        ASSERT_EQ(asked.size(), 3u);
        EXPECT_EQ(asked[2], "The data on the screen have not been saved.\nReplace them with the table?");
        ASSERT_EQ(saveAs.Shown(), bSave ? 2 : 1);
        EXPECT_EQ(anShownAtSaveAs.back(), nCaptured);
        if (!bSave) {
            EXPECT_EQ(m_pView->m_bOwnDataPlotted.load(), 0);
            EXPECT_EQ(m_pView->m_nSampleCount.load(), nCaptured);
            EXPECT_EQ(m_pView->m_strSensorName[0], strSensor);
            EXPECT_EQ(m_pView->m_bDataSaved, 0);
        } else {
            EXPECT_EQ(m_pView->m_bOwnDataPlotted.load(), 1);
            EXPECT_EQ(m_pView->m_nSampleCount.load(), 2);
            EXPECT_EQ(m_pView->m_bDataSaved, 1);
            EXPECT_TRUE(QFileInfo::exists(strFile));
        }
    }
}

// Cancel's "Save Data" over an unsaved capture, with the table's row from an
// earlier showing, where no capture file of the table gets written: the type
// chosen in Save As is the text export, or the capture file cannot be
// written (the disk is full). The capture stays on screen as it was, sample
// for sample and unsaved, the table stays in the dialog, no file is left
// behind, and a message says why.
TEST_F(OwnDataEmulator, CancelsSaveThatWritesNoCaptureFileKeepsTheCapture) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) { ASSERT_NO_FATAL_FAILURE(OneOwnRow(dlg)); });
    ASSERT_NO_FATAL_FAILURE(CaptureAndStop());
    CHostView& v = *m_pView;
    const int nCaptured = v.m_nSampleCount;
    std::vector<double> adCaptured;
    for (int i = 0; i < nCaptured; ++i)
        adCaptured.push_back(v.CaptureOrderSample(0, i));
    const QString strSensor = v.m_strSensorName[0];
    const int nRate = v.m_nRateCode;
    const int nSeconds = v.m_nDuration;
    CTestDir dir;
    struct CCase {
        const char* pszName;
        QString strType; // as the Save As dialog lists it
        QString strName;
        bool bFullDisk;
        QString strMessage; // how the message begins
    };
    const CCase aCases[] = {
        {"full disk", "Captured Data (*.tka)", "table", true, "Cannot save " + dir.File("table.tka") + ".\n"},
        {"text export", "Text Export (*.csv)", "table", false,
         "A text export does not keep the table to be shown again"},
    };
    CFileDialogAnswerer saveAs;
    for (const CCase& c : aCases) {
        SCOPED_TRACE(c.pszName);
        notifier.Clear();
        // "Confirm Clear", "Save Data" and replacing the unsaved capture: Yes to each.
        for (int i = 0; i < 3; ++i)
            notifier.QueueAnswer(ENotifyAnswer::Yes);
        saveAs.QueueAnswer(dir.File(c.strName), c.strType);
        RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) {
            ASSERT_EQ(dlg.Table().RowCount(), 1);
            std::optional<CFileSizeLimit> limit;
            if (c.bFullDisk) {
                limit.emplace(64);
                ASSERT_TRUE(limit->Active());
            }
            dlg.Button(CInputMyOwnData::BTN_CANCEL)->click();
            limit.reset();
            EXPECT_EQ(dlg.Table().RowCount(), 1); // not saved: the table stays
        });
        const std::vector<QString> shown = notifier.Texts();
        EXPECT_EQ(shown.size(), 4u);
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown[2], "The data on the screen have not been saved.\nReplace them with the table?");
        EXPECT_TRUE(shown.size() > 3 && shown[3].startsWith(c.strMessage)) << shown.back().toStdString();
        EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
        EXPECT_EQ(v.m_bOwnDataPlotted.load(), 0);
        EXPECT_EQ(v.m_bDataSaved, 0);
        EXPECT_EQ(v.m_strSensorName[0], strSensor);
        EXPECT_EQ(v.m_nRateCode, nRate);
        EXPECT_EQ(v.m_nDuration, nSeconds);
        ASSERT_EQ(v.m_nSampleCount.load(), nCaptured);
        for (int i = 0; i < nCaptured; ++i)
            ASSERT_EQ(v.CaptureOrderSample(0, i), adCaptured[static_cast<std::size_t>(i)]) << "sample " << i;
    }
    // OK at the next showing still asks before the table replaces the capture.
    notifier.Clear();
    notifier.QueueAnswer(ENotifyAnswer::No);
    RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) { dlg.Button(CInputMyOwnData::BTN_OK)->click(); });
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{"The data on the screen have not been saved.\nReplace them with the table?"});
    EXPECT_EQ(v.m_bOwnDataPlotted.load(), 0);
    EXPECT_EQ(v.m_nSampleCount.load(), nCaptured);
}

// A mark placed on a capture goes with the capture when own data replace
// it: it is neither on the table's plot nor in its file. A mark placed on
// own data reads its x as the row, a plain number, and is saved and opened
// again with them.
TEST_F(OwnDataEmulator, ACapturesMarkGoesWithItAndAMarkOnOwnDataComesBackWithItsFile) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    m_pView->resize(1200, 700);
    ASSERT_NO_FATAL_FAILURE(CaptureAndStop());
    Paint(*m_pView);
    const CGraphLabel& label = m_pView->CursorLabel();
    ASSERT_FALSE(MarkAPoint(*m_pView, true, "0.1").isEmpty());
    ASSERT_EQ(label.m_bVisible, 1);
    ASSERT_TRUE(label.m_strText.contains("x= : 100 ms")) << label.m_strText.toStdString();

    // Three rows of an own column on channel 1, OK; the capture may go.
    notifier.Clear();
    notifier.QueueAnswer(ENotifyAnswer::Yes);
    RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) {
        ASSERT_TRUE(dlg.SetChannelColumn(0, "Height", "cm", SENSOR_USER_CHANNEL));
        for (int i = 0; i < 3; ++i)
            dlg.Button(CInputMyOwnData::BTN_START)->click();
        ASSERT_EQ(dlg.Table().RowCount(), 3);
        dlg.Button(CInputMyOwnData::BTN_OK)->click();
    });
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_bOwnDataPlotted != 0; }, WAIT_MS));
    Paint(*m_pView);
    EXPECT_EQ(label.m_bVisible, 0);
    EXPECT_EQ(label.m_strText.toStdString(), "");

    // Saved: the file holds no read-out, and opened again none comes back.
    CTestDir dir;
    const QString strFile = dir.File("six-rows.tka");
    CFileDialogAnswerer files;
    files.QueueAnswer(strFile);
    m_pView->OnCommand(ID_FILE_SAVE_AS);
    ASSERT_EQ(m_pView->m_bLastSaveDone, 1);
    const CaptureFile::CCheckedFile saved =
        CaptureFile::ReadCheckedFile(strFile, false, m_pView->m_aSampleStore.Capacity(), m_catalogue);
    ASSERT_TRUE(saved.pData) << saved.strError.toStdString();
    EXPECT_FALSE(saved.pData->cursorLabel.has_value()) << saved.pData->cursorLabel->m_strText.toStdString();
    files.QueueAnswer(strFile);
    m_pView->OnCommand(ID_FILE_OPEN);
    ASSERT_EQ(m_pView->m_bOwnDataPlotted.load(), 1);
    Paint(*m_pView);
    EXPECT_EQ(label.m_bVisible, 0);

    // Row 2 marked: the read-out gives the row, with no unit of time.
    ASSERT_FALSE(MarkAPoint(*m_pView, true, "2").isEmpty());
    EXPECT_EQ(label.m_bVisible, 1);
    const std::string strMarked = "\nCH 1\nx= : 2            y= : 0.00 cm";
    EXPECT_EQ(label.m_strText.toStdString(), strMarked);

    // Saved with its mark and opened again: the mark comes back where it
    // was, with its read-out in place of the channel's title.
    const QString strMarkedFile = dir.File("marked.tka");
    files.QueueAnswer(strMarkedFile);
    m_pView->OnCommand(ID_FILE_SAVE_AS);
    ASSERT_EQ(m_pView->m_bLastSaveDone, 1);
    files.QueueAnswer(strMarkedFile);
    m_pView->OnCommand(ID_FILE_OPEN);
    ASSERT_EQ(files.Shown(), 4);
    ASSERT_EQ(m_pView->m_bLastOpenFailed, 0);
    ASSERT_EQ(m_pView->m_bOwnDataPlotted.load(), 1);
    Paint(*m_pView);
    EXPECT_EQ(label.m_bVisible, 1);
    EXPECT_EQ(label.m_strText.toStdString(), strMarked);
    EXPECT_EQ(m_pView->m_aLabel[LABEL_CHANNEL_TITLE].m_bVisible, 0);
    EXPECT_EQ(m_pView->m_bHideMeasureMarks, 0);
    ASSERT_NE(m_pView->m_pPlotMapping, nullptr);
    EXPECT_NEAR(m_pView->m_rcCursor[2], m_pView->m_pPlotMapping->ValueToPixelX(2), 1);
    EXPECT_NEAR(m_pView->m_rcCursor[0], m_pView->m_pPlotMapping->ValueToPixelY(0, 0.0), 1);
}

// Own data plotted by Cancel's "Save Data" and saved, the graph cleared and
// the file opened again: the next capture runs at the rate, time and stop
// mode the user had chosen, not at the plot's 1,000/s and 1 s the file holds.
TEST_F(OwnDataEmulator, AnOwnDataFileOpenedAgainLeavesTheUsersRateAndTime) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_NO_FATAL_FAILURE(ChooseUsersRateAndTime());
    CTestDir dir;
    const QString strFile = dir.File("table.tka");
    CFileDialogAnswerer files;
    files.QueueAnswer(strFile);
    notifier.Clear();
    notifier.QueueAnswer(ENotifyAnswer::Yes); // "Confirm Clear"
    notifier.QueueAnswer(ENotifyAnswer::Yes); // "Save Data"
    RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) {
        ASSERT_NO_FATAL_FAILURE(OneOwnRow(dlg));
        dlg.Button(CInputMyOwnData::BTN_CANCEL)->click();
        EXPECT_EQ(dlg.Table().RowCount(), 0);
    });
    ASSERT_EQ(files.Shown(), 1);
    ASSERT_EQ(m_pView->m_bOwnDataPlotted.load(), 1);
    ASSERT_EQ(m_pView->m_bDataSaved, 1);
    m_pView->OnCommand(ID_CLEAR_LOGGED_GRAPH);
    files.QueueAnswer(strFile);
    m_pView->OnCommand(ID_FILE_OPEN);
    ASSERT_EQ(files.Shown(), 2);
    ASSERT_EQ(m_pView->m_bOwnDataPlotted.load(), 1);
    EXPECT_EQ(m_pView->m_nRateCode, 1000); // the plot's, as the file holds it
    EXPECT_EQ(notifier.Texts().size(), 2u) << notifier.Texts().back().toStdString();

    m_pView->OnCommand(ID_START_CAPTURE);
    ASSERT_NO_FATAL_FAILURE(ExpectACaptureAtTheUsersRateAndTime());
}

// Readings taken at an earlier showing are the dialog's own: OK at the next
// showing does not ask about replacing them.
TEST_F(OwnDataEmulator, OkAsksNothingWhenTheOnlyDataAreTheDialogsReadings) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) {
        TakeSensors(dlg);
        QPushButton* pStart = dlg.Button(CInputMyOwnData::BTN_START);
        pStart->click();
        ASSERT_TRUE(WaitFor([&] { return dlg.Table().RowCount() == 1 && pStart->isEnabled(); }, WAIT_MS));
        // Closed without OK: the reading's capture stays in the store.
    });
    ASSERT_GT(m_pView->m_nSampleCount.load(), 0);
    notifier.Clear();
    notifier.SetDefaultAnswer(ENotifyAnswer::No);
    RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) { dlg.Button(CInputMyOwnData::BTN_OK)->click(); });
    EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_bOwnDataPlotted != 0; }, WAIT_MS));
    EXPECT_EQ(m_pView->m_nSampleCount.load(), 2);
}

// Start after own data not yet saved asks first, as Clear does: Yes runs
// Save As and starts nothing. No starts, and the capture runs at the rate,
// time and stop mode the user had chosen before the table was plotted.
TEST_F(OwnDataEmulator, StartAfterOwnDataAsksFirstAndGivesTheUsersSettingsBack) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_NO_FATAL_FAILURE(ChooseUsersRateAndTime());
    RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) {
        ASSERT_NO_FATAL_FAILURE(OneOwnRow(dlg));
        dlg.Button(CInputMyOwnData::BTN_OK)->click();
    });
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_bOwnDataPlotted != 0; }, WAIT_MS));
    ASSERT_EQ(m_pView->m_nRateCode, 1000);
    int nSaveAsked = 0;
    m_pView->m_fnAskSaveFileName = [&](const QString&, int&) { return ++nSaveAsked, QString(); };
    {
        CConfirmAnswerer answerer;
        answerer.QueueAnswer(true);
        m_pView->OnCommand(ID_START_CAPTURE);
        EXPECT_EQ(answerer.Asked(), std::vector<QString>{"Data Not Saved,\nSave?"});
        EXPECT_EQ(nSaveAsked, 1);
        EXPECT_FALSE(m_pView->m_bCapturing || m_pView->IsCaptureChanging());
        EXPECT_EQ(m_pView->m_bOwnDataPlotted.load(), 1);
        EXPECT_EQ(m_pView->m_nSampleCount.load(), 2);

        answerer.QueueAnswer(false);
        m_pView->OnCommand(ID_START_CAPTURE);
        EXPECT_EQ(answerer.Asked().size(), 2u);
    }
    // The capture starts (on a loaded machine it may be under way already).
    ASSERT_NO_FATAL_FAILURE(ExpectACaptureAtTheUsersRateAndTime());
}

// Sensors chosen from inside the dialog while own data are shown and not
// saved: the question whether to save comes once, whatever the answer
// (Yes with Save As cancelled, or No) and whatever the selection (Cancel or
// Done); identity replies arriving meanwhile ask nothing more.
TEST_F(OwnDataEmulator, SensorsChosenInsideTheDialogAskToSaveOnce) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    m_pView->m_fnAskSaveFileName = [](const QString&, int&) { return QString(); }; // Save As cancelled
    for (const bool bSave : {true, false}) {
        for (const bool bDone : {false, true}) {
            SCOPED_TRACE(testing::Message() << "save " << bSave << ", done " << bDone);
            RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) {
                ASSERT_NO_FATAL_FAILURE(OneOwnRow(dlg));
                dlg.Button(CInputMyOwnData::BTN_OK)->click();
            });
            ASSERT_TRUE(WaitFor([&] { return m_pView->m_bOwnDataPlotted != 0; }, WAIT_MS));
            ASSERT_EQ(m_pView->m_bDataSaved, 0);
            notifier.Clear();
            notifier.SetDefaultAnswer(bSave ? ENotifyAnswer::Yes : ENotifyAnswer::No);
            CConfirmAnswerer answerer;
            answerer.QueueAnswer(bSave);
            RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) {
                // What the interface's reports asked before the dialog opened is not this question.
                notifier.Clear();
                QObject guard;
                std::function<void()> close = [&] {
                    QWidget* pModal = QApplication::activeModalWidget();
                    auto* pSelection = qobject_cast<QDialog*>(pModal);
                    if (pSelection && pModal != &dlg && !qobject_cast<CConfirmDialog*>(pModal)) {
                        if (bDone)
                            pSelection->accept();
                        else
                            pSelection->reject();
                        return;
                    }
                    QTimer::singleShot(0, &guard, close);
                };
                QTimer::singleShot(0, &guard, close);
                dlg.Button(CInputMyOwnData::BTN_SENSOR)->click();
                WaitFor([] { return false; }, 2500);
            });
            std::vector<QString> asked = notifier.Texts();
            asked.insert(asked.end(), answerer.Asked().begin(), answerer.Asked().end());
            EXPECT_EQ(TimesShown(asked, "Data Not Saved,\nSave?"), 1);
        }
    }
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

// An own-data file on the command line of a program started with the
// interface connected: it is opened before the interface has named its
// sensor, and shows its table, then and after the interface has reported.
TEST_F(OwnDataEmulator, AnOwnDataFileOnTheCommandLineShowsItsTableWithTheInterfaceConnected) {
    CTestDir dir;
    const QString strFile = dir.File("six-rows.tka");
    QFile file(strFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(CaptureFileBytes(SixRowsOwnData()));
    file.close();
    m_pEmulator = std::make_unique<CEmulatorProcess>(
        QStringList{"--sensor", "1:0:12", "--wave", "1:const:0:1:2300"}, m_strLink);
    ASSERT_FALSE(m_pEmulator->WaitForPort(WAIT_MS).isEmpty());
    CHostApp app;
    app.m_nStoreCapacity = 1 << 16;
    ASSERT_TRUE(app.InitInstance({strFile}));
    CHostView& v = *app.ActiveView();
    ASSERT_EQ(v.m_bDisconnected, 0);
    ASSERT_EQ(v.m_bLastOpenFailed, 0);
    app.MainFrame()->setGeometry(0, 0, 1366, 728);
    app.MainFrame()->grab();
    QCoreApplication::processEvents();
    {
        SCOPED_TRACE("opened");
        ExpectSixRowsShown(v);
    }
    // The interface's status replies come once a second.
    RunEventsFor(2500);
    app.MainFrame()->grab();
    {
        SCOPED_TRACE("after the interface's replies");
        ExpectSixRowsShown(v);
    }
    EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();
}

// After a Differentiation, channel 2 shows the derivative of channel 1: no
// sensor of the device measures it. Input My Own Data offers channel 1's
// sensor alone, and a reading (the device streaming channel 1 only) fills
// channel 1's column and nothing else.
TEST_F(OwnDataEmulator, ADerivedChannelIsNoSensorColumnAndGetsNoReading) {
    ASSERT_NO_FATAL_FAILURE(Start({}));
    ASSERT_NO_FATAL_FAILURE(CaptureAndStop());
    ChooseInTheNextAnalysisDialog(ANALYSIS_DIFFERENTIATION);
    ASSERT_TRUE(m_pView->OnCommand(ID_ANALYSIS_SELECTION));
    ASSERT_EQ(m_pView->m_aChannelUnit[1].nSensorCode, SENSOR_FIRST_DERIVATIVE);
    ASSERT_EQ(m_pView->m_abChannelOn[1], 1);
    notifier.Clear();
    notifier.SetDefaultAnswer(ENotifyAnswer::Yes); // the capture may go for the reading
    auto expectChannelOneAlone = [](CInputMyOwnData& dlg) {
        EXPECT_EQ(dlg.Table().CountActiveColumns(), 1);
        EXPECT_EQ(dlg.Caption(0)->text(), QString::fromUtf8(" CH1: Current (±5A)"));
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(dlg.Caption(i)->text().contains("Differentiation")) << i;
    };
    RunOwnDataAsTheUser([&](CInputMyOwnData& dlg) {
        {
            SCOPED_TRACE("as the dialog opens");
            expectChannelOneAlone(dlg);
        }
        {
            CConfirmAnswerer answerer; // "Data Not Saved,\nSave?": No
            TakeSensors(dlg);
        }
        {
            SCOPED_TRACE("after the sensors are taken");
            expectChannelOneAlone(dlg);
        }
        QPushButton* pStart = dlg.Button(CInputMyOwnData::BTN_START);
        pStart->click();
        ASSERT_TRUE(WaitFor([&] { return dlg.Table().RowCount() == 1 && pStart->isEnabled(); }, WAIT_MS));
        const COwnDataRow& row = dlg.Table().Rows().back();
        EXPECT_EQ(row[0].toStdString(), "0.62");
        for (int c = 1; c < OWN_DATA_COLUMNS; ++c)
            EXPECT_EQ(row[c].toStdString(), "") << c;
        EXPECT_EQ(dlg.List()->CellText(0, 2).toStdString(), "");
    });
}
