// The graph tools and commands through the view: real mouse and key events
// with a stand-in for the display's axes.
#include "view/HostView.h"

#include "TestSupport.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "view/CommandIds.h"

#include "graph/ui/AnnoteDlg.h"
#include "graph/ui/MarkEnterPt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <tuple>

namespace {
// A plot from x 100 to 1100 and y 50 to 550: 10 ms and 0.01 V per pixel.
class CLinearMapping : public IPlotMapping {
public:
    // Pixel 100 maps to 0 and each pixel adds 10, so a click at x 600 gives 5000, the zoom centre
    // the first test expects.
    double PixelToValueX(int x) const override { return (x - 100) * 10.0; }
    // Truncates toward zero rather than rounding: 3400 gives 340 + 100 = 440, the cursor pixel the
    // interpolation test expects.
    int ValueToPixelX(double v) const override { return static_cast<int>(v / 10.0) + 100; }
    // The channel argument is ignored. A click at y 450 reads (550 - 450) x 0.01 = 1.00, the first
    // measurement's y.
    double PixelToValueY(int, int y) const override { return (550 - y) * 0.01; }
    // The added 0.5 rounds to the nearest pixel, so a quotient a hair below a whole number still
    // lands on that pixel. For example, 2.2 V gives 550 - 220 = 330.
    int ValueToPixelY(int, double v) const override { return 550 - static_cast<int>(v / 0.01 + 0.5); }
    // The same bounds as the mappings above: x 100 to 1100 and y 50 to 550. The mapped width of
    // 1000 pixels x 10 matches the x maximum of 10000 set in the fixture.
    CToolRect PlotRect() const override { return {100, 50, 1100, 550}; }
};

// Each test gets a fresh shown view. It reads coordinates through the linear mapping, has channel
// 1 on in volts, and its confirmation prompts are answered by the fixture.
struct CToolsFixture : ::testing::Test {
    CToolsFixture() {
        // The global install folder is saved and pointed at a temporary folder. The destructor
        // restores it, so later tests see the old value.
        m_strOldInstall = g_strInstallDir;
        SetInstallDir(m_install.Path());
        view.m_pPlotMapping = &mapping;
        // Whenever the hook is called, it gives every channel 2000 series points and 1000 trace
        // pixels.
        view.m_fnFillToolContext = [](CToolContext& ctx) {
            for (CToolChannel& c : ctx.aChannel) {
                c.nSeriesPoints = 2000;
                c.nTracePixelMax = 1000;
            }
        };
        view.m_abChannelOn[0] = 1;
        view.m_nChannelCombo = 0;
        view.m_aChannelUnit[0].strUnit = "V";
        // 10000 is the value at the plot's right edge under the mapping: (1100 - 100) x 10.
        view.m_adXMax[0] = 10000.0;
        // Records each prompt's template id and returns bAnswer. A test can then pick Yes or No
        // and check which prompt was asked.
        view.m_fnConfirm = [this](int nTemplate) {
            asked.push_back(nTemplate);
            return bAnswer;
        };
        // 1200 x 700 keeps the whole plot rectangle, up to 1100 and 550, inside the widget.
        view.resize(1200, 700);
        view.show();
    }
    ~CToolsFixture() override { SetInstallDir(m_strOldInstall); }

    void Send(QEvent::Type eType, int x, int y, Qt::MouseButtons buttons) {
        const QPointF pt(x, y);
        // A move event carries no triggering button, only the held buttons. A press or release
        // names the left button as its trigger.
        QMouseEvent event(eType, pt, view.mapToGlobal(pt),
                          eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        // sendEvent delivers synchronously, so the view's state can be checked as soon as it
        // returns.
        QCoreApplication::sendEvent(&view, &event);
    }
    void Click(int x, int y) {
        Send(QEvent::MouseButtonPress, x, y, Qt::LeftButton);
        // The release reports no buttons held, because the left button has just been let go.
        Send(QEvent::MouseButtonRelease, x, y, Qt::NoButton);
    }
    void Key(int nKey) {
        // Only a key press is sent, with no matching release.
        QKeyEvent event(QEvent::KeyPress, nKey, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }

    CTempHome m_home;
    CTestDir m_install;
    QString m_strOldInstall;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CLinearMapping mapping;
    // Declared after mapping and notifier, so it is destroyed before them while it still points at
    // the mapping.
    CHostView view{nullptr, 4096};
    // Template ids passed to the confirmation hook, in call order.
    std::vector<int> asked;
    bool bAnswer = true;
};
} // namespace

TEST_F(CToolsFixture, ZoomInClickZoomsAroundTheClick) {
    view.OnCommand(ID_ZOOM_IN);
    ASSERT_EQ(view.m_nMouseTool, 1);
    Click(600, 300);
    // The click at x 600 maps to (600 - 100) x 10 = 5000, the expected zoom centre.
    EXPECT_EQ(view.m_nZoomLevel, 1);
    EXPECT_EQ(view.m_bZoomActive, 1);
    EXPECT_DOUBLE_EQ(view.m_dZoomCenter, 5000.0);
    view.OnCommand(ID_ZOOM_OUT);
    // Each zoom-out click lowers the level by one: 1 to 0, then 0 to -1.
    Click(600, 300);
    Click(600, 300);
    EXPECT_EQ(view.m_nZoomLevel, -1);
}

TEST_F(CToolsFixture, MeasurementReadOutOfTwoClicks) {
    view.OnCommand(ID_MEASUREMENT);
    Click(200, 450);
    // (200, 450) maps to x 1000 ms, shown as 1.00 s, and y 1.00 V.
    EXPECT_EQ(view.m_aLabel[LABEL_MEASURE].m_strText, "\nCH 1\nx= 1.00 s            y= 1.00 V\n");
    Click(300, 350);
    // The second point at (300, 350) is x 2000 ms and y 2.00 V. Each difference from the first
    // point is therefore 1.00.
    EXPECT_EQ(view.m_aLabel[LABEL_MEASURE].m_strText,
              "- Time diff: 1.00 s\n- Amplitude diff: 1.000 V\n\nx= 2.00 s            y= 2.00 V\n");
    EXPECT_EQ(view.m_aLabel[LABEL_MEASURE].m_bVisible, 1);
    EXPECT_EQ(view.m_nCursorMode, 3);
    // Zoom is refused while a point is placed.
    view.OnCommand(ID_ZOOM_IN);
    // The tool stays 5, the value the measurement command left, so zoom did not take over.
    EXPECT_EQ(view.m_nMouseTool, 5);
    // An arrow key moves the last point one pixel right.
    Key(Qt::Key_Right);
    // The second click put this cursor at x 300; the right arrow moves it to 301.
    EXPECT_EQ(view.m_rcCursor[3], 301);
}

TEST_F(CToolsFixture, DraggingABoxSelectsIt) {
    view.OnCommand(ID_MEASUREMENT);
    Send(QEvent::MouseButtonPress, 700, 300, Qt::LeftButton);
    Send(QEvent::MouseMove, 500, 320, Qt::LeftButton);
    // Moving with the button held, from x 700 to 500, marks a box as being dragged.
    EXPECT_EQ(view.m_bBoxSelect[0], 1);
    Send(QEvent::MouseButtonRelease, 500, 320, Qt::NoButton);
    // The span is stored low-to-high even though the drag ran right to left.
    EXPECT_EQ(view.m_anBoxSelect, (std::array<int, 2>{500, 700}));
    EXPECT_EQ(view.m_bBoxSelect[1], 1);
}

TEST_F(CToolsFixture, TableKeysPageWithinTheCapturedRows) {
    view.m_bGraphMode = 0;
    view.m_bTableMode = 1;
    view.m_nSampleCount = 40;
    Key(Qt::Key_End);
    // With 40 samples, End puts row 34 first, 6 rows before the end. Page Up then moves back 10
    // rows to 24.
    EXPECT_EQ(view.m_nTableFirstRow, 34);
    Key(Qt::Key_PageUp);
    EXPECT_EQ(view.m_nTableFirstRow, 24);
    Key(Qt::Key_Home);
    EXPECT_EQ(view.m_nTableFirstRow, 0);
    view.OnCommand(ID_SCROLL_UP);
    // Scrolling up from row 0 stays at 0.
    EXPECT_EQ(view.m_nTableFirstRow, 0);
    view.OnCommand(ID_SCROLL_DOWN);
    EXPECT_EQ(view.m_nTableFirstRow, 1);
}

TEST_F(CToolsFixture, ClearAsksWhenDataAreNotSavedInEveryMode) {
    int nSaveAs = 0;
    view.SetCommandHandler(ID_FILE_SAVE_AS, [&] { ++nSaveAs; });
    view.m_bDataSaved = 0;
    view.m_bMeterMode = 1;
    view.m_bGraphMode = 0;
    view.m_nSampleCount = 10;
    view.m_nMouseTool = 5;
    // Yes: Save As runs and nothing is cleared.
    view.OnCommand(ID_CLEAR_LOGGED_GRAPH);
    // Yes to the prompt runs the Save As handler and leaves the 10 samples in place.
    EXPECT_EQ(asked, std::vector<int>{420});
    EXPECT_EQ(nSaveAs, 1);
    EXPECT_EQ(view.m_nSampleCount, 10);
    // No: cleared.
    bAnswer = false;
    view.OnCommand(ID_NEW_GRAPH);
    EXPECT_EQ(nSaveAs, 1);
    // With No, the clear goes ahead. It resets the samples, the mouse tool and the table row, and
    // marks the data saved.
    EXPECT_EQ(view.m_nSampleCount, 0);
    EXPECT_EQ(view.m_nMouseTool, 0);
    EXPECT_EQ(view.m_bDataSaved.load(), 1);
    EXPECT_EQ(view.m_nTableFirstRow, 0);
}

TEST_F(CToolsFixture, ChannelOneVersusTwoRoundTrip) {
    view.m_abChannelOn[1] = 1;
    view.m_nCurChannel = 1;
    view.m_aChannelUnit[1].fMin = 0.f;
    view.m_aChannelUnit[1].fMax = 20.f;
    view.m_nDuration = 10;
    // Entering channel 1 versus channel 2 switches the current channel to 0.
    view.OnCommand(ID_TOGGLE_CHN1_VS_CHN2);
    EXPECT_EQ(view.m_bXYMode, 1);
    EXPECT_EQ(view.m_nCurChannel, 0);
    view.OnCommand(ID_TOGGLE_CHN1_VS_CHN2);
    EXPECT_EQ(view.m_bXYMode, 0);
    // Leaving it restores channel index 1, the original x maximum and channel 2's on state.
    EXPECT_EQ(view.m_nCurChannel, 1);
    EXPECT_DOUBLE_EQ(view.m_adXMax[0], 10000.0);
    EXPECT_EQ(view.m_abChannelOn[1].load(), 1);
}

TEST_F(CToolsFixture, BleDurationKeepsTheStoreCapacity) {
    // In Bluetooth LE mode the command runs the units' own rate and time dialog.
    view.m_bBleMode = 1;
    int nDialogs = 0;
    view.m_fnRateTimeDialog = [](CHostView::CRateTimeChoice&) {
        // Fails the test if the wired link's dialog runs instead of the Bluetooth LE one.
        ADD_FAILURE() << "the wired link's dialog";
        return false;
    };
    view.m_fnRunBt4RateTime = [&] {
        ++nDialogs;
        view.m_bt4RateTime.m_nRatePosition = 3;  // 100 samples/s
        view.m_bt4RateTime.m_nTimePosition = 10; // 600 s: more than this store holds
        return true;
    };
    const int nTotal = view.m_nTotalSamples;
    view.OnCommand(ID_DURATION_SAMPLING_RATE);
    EXPECT_EQ(nDialogs, 1);
    // The oversized choice is refused with one message and the total sample count unchanged.
    EXPECT_EQ(view.m_nTotalSamples.load(), nTotal);
    EXPECT_EQ(notifier.Texts().size(), 1u);
    view.m_fnRunBt4RateTime = [&] {
        ++nDialogs;
        view.m_bt4RateTime.m_nRatePosition = 1; // 10 samples/s
        view.m_bt4RateTime.m_nTimePosition = 5; // 60 s
        return true;
    };
    view.OnCommand(ID_DURATION_SAMPLING_RATE);
    EXPECT_EQ(nDialogs, 2);
    // 10 samples/s for 60 s gives the 600 total samples checked here.
    EXPECT_EQ(view.m_nTotalSamples.load(), 600);
    EXPECT_EQ(view.m_nSamplesPerTick.load(), 2);
    EXPECT_EQ(view.m_nDuration, 60);
}

TEST_F(CToolsFixture, RemoteLogToolsOpenTheLoggerDialogs) {
    int nSetup = 0, nLoad = 0;
    view.m_fnRunRemLogSetup = [&](CRemLogSetupModel&) { ++nSetup; };
    // The comma operator counts the call, then returns false.
    view.m_fnRunRemLogLoad = [&](CRemLogLoadModel&) { return ++nLoad, false; };
    struct Case {
        int nTool; // "Remote Log Setup", "Remote Log Data"
        int nSetup, nLoad;
    };
    // The counters are not reset between cases. Tool 6 runs only the setup dialog, and tool 7 adds
    // only a load dialog, leaving setup at 1.
    for (const Case& k : {Case{6, 1, 0}, Case{7, 1, 1}}) {
        view.m_fnChooseTool = [&] { return k.nTool; };
        view.OnCommand(ID_TOOLS_SETTINGS);
        EXPECT_EQ(nSetup, k.nSetup) << k.nTool;
        EXPECT_EQ(nLoad, k.nLoad) << k.nTool;
    }
}

TEST_F(CToolsFixture, MarkAPointTwiceShowsTheDifferencesAndAThirdStartsAgain) {
    view.m_bStoreFromZero = 1;
    // 500 equal samples make a flat trace. The dialog answers 0.1, 0.3 and 0.2 in turn, on axis 0.
    view.m_nSampleCount = 500;
    for (int i = 0; i < 500; ++i)
        view.m_aSampleStore.SetSample(0, i, 2048.0);
    std::vector<double> values = {0.1, 0.3, 0.2};
    view.m_fnMarkPointDialog = [&](const CMarkPointRange&, double& dValue, int& nAxis) {
        dValue = values.front();
        values.erase(values.begin());
        nAxis = 0;
        return true;
    };
    view.OnCommand(ID_MARK_A_POINT);
    EXPECT_EQ(view.m_nMouseTool, 5);
    EXPECT_EQ(view.m_nCursorMode, 1);
    EXPECT_TRUE(view.m_aLabel[LABEL_MEASURE].m_strText.startsWith("\nCH 1\nx= : 100 ms            y= : "));
    // 0.1 on axis 0 places the cursor at 100 in x.
    EXPECT_DOUBLE_EQ(view.m_adCursorValue[2], 100.0);
    view.OnCommand(ID_MARK_A_POINT_MENU);
    EXPECT_EQ(view.m_nCursorMode, 3);
    // The second mark at 0.3 differs from the first by 0.2, shown as 200 ms.
    EXPECT_TRUE(view.m_aLabel[LABEL_MEASURE].m_strText.startsWith("- Time diff: 200 ms\n"))
        << view.m_aLabel[LABEL_MEASURE].m_strText.toStdString();
    view.OnCommand(ID_MARK_A_POINT);
    // A third mark starts again in single-point mode, holding the newest value, 0.2.
    EXPECT_EQ(view.m_nCursorMode, 1);
    EXPECT_DOUBLE_EQ(view.m_dMarkValue, 0.2);
}

TEST_F(CToolsFixture, MarkAPointWithoutATraceIsRefusedBeforeTheDialog) {
    int nDialogs = 0;
    // The counter shows whether the dialog opened; it must stay at 0 while there is no sample.
    view.m_fnMarkPointDialog = [&](const CMarkPointRange&, double&, int&) { return ++nDialogs, true; };
    view.OnCommand(ID_MARK_A_POINT);
    EXPECT_EQ(nDialogs, 0);
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{"There is no trace to mark a point on."});
    EXPECT_EQ(view.m_nCursorMode, 0);
}

TEST_F(CToolsFixture, MarkAPointThatTheTraceNeverReaches) {
    view.m_bStoreFromZero = 1;
    view.m_nSampleCount = 500;
    for (int i = 0; i < 500; ++i)
        view.m_aSampleStore.SetSample(0, i, 2048.0);
    view.m_fnMarkPointDialog = [](const CMarkPointRange&, double& dValue, int& nAxis) {
        dValue = 1000.0;
        // Axis 1 with 1000, a value the flat trace never reaches.
        nAxis = 1;
        return true;
    };
    // The statistics go as soon as the value is given.
    view.m_abDifferentiation[DIFF_FLAG_STATISTICS] = 1;
    view.OnCommand(ID_MARK_A_POINT);
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{"Cannot find the point"});
    EXPECT_EQ(view.m_nMouseTool, 5);
    EXPECT_EQ(view.m_nCursorMode, 0);
    EXPECT_EQ(view.m_abDifferentiation[DIFF_FLAG_STATISTICS], 0);
}

TEST_F(CToolsFixture, MarkAPointOnTheDrawnTracesInterpolatesBetweenItsPoints) {
    // Ch1 vs Ch2 as drawn: point i at x = 100 + 100 i (channel 2 at 1000 i)
    // and y = 550 - 50 i (channel 1 at 0.5 i V).
    view.m_abChannelOn[1] = 1;
    view.m_bXYMode = 1;
    for (int i = 0; i < 10; ++i) {
        view.m_anXYPointX.push_back(100 + 100 * i);
        view.m_anXYPointY.push_back(550 - 50 * i);
    }
    // The count is set apart from the two coordinate vectors.
    view.m_nXYPointCount = 10;
    view.m_abDifferentiation[DIFF_FLAG_STATISTICS] = 1;
    // The first answer marks axis 0 and fills cursor slots 2 and 0. The second marks axis 1 and
    // fills slots 3 and 1.
    std::vector<std::pair<double, int>> answers = {{3400.0, 0}, {2.2, 1}};
    view.m_fnMarkPointDialog = [&](const CMarkPointRange&, double& dValue, int& nAxis) {
        std::tie(dValue, nAxis) = answers.front();
        answers.erase(answers.begin());
        return true;
    };
    // Channel 2 at 3400 (x 440) lies between (400, 400) and (500, 350):
    // y = 400 + 40 x (-50) / 100 = 380, so channel 1 reads 1.70 V.
    view.OnCommand(ID_MARK_A_POINT);
    EXPECT_EQ(view.m_abDifferentiation[DIFF_FLAG_STATISTICS], 0);
    EXPECT_EQ(view.m_nCursorMode, 1);
    EXPECT_NEAR(view.m_adCursorValue[2], 3400.0, 1e-9);
    EXPECT_NEAR(view.m_adCursorValue[0], 1.70, 1e-9);
    EXPECT_EQ(view.m_rcCursor[2], 440);
    EXPECT_EQ(view.m_rcCursor[0], 380);
    // Channel 1 at 2.2 V (y 330) lies between (500, 350) and (600, 300):
    // x = 500 + (-20) x 100 / (-50) = 540, channel 2 at 4400.
    view.OnCommand(ID_MARK_A_POINT);
    EXPECT_NEAR(view.m_adCursorValue[3], 4400.0, 1e-9);
    EXPECT_NEAR(view.m_adCursorValue[1], 2.2, 1e-9);
    // 2.2 V is 550 - 220 = 330 in y, interpolated to x 540.
    EXPECT_EQ(view.m_rcCursor[3], 540);
}

// Create and Edit Annotation are menu commands: their dialog is reached by command id.
TEST_F(CToolsFixture, AnnotationsThroughTheProgramsDialogByCommandId) {
    // A zero-delay timer runs inside the modal dialog's own event loop. It finds the active modal
    // dialog and acts on it, so it must be scheduled before the click that opens the dialog.
    auto answer = [&](const std::function<void(CAnnoteDlg*)>& fn) {
        QTimer::singleShot(0, &view, [fn] {
            auto* pDlg = qobject_cast<CAnnoteDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            fn(pDlg);
        });
    };
    // Starts as true, so the check below proves the create dialog disabled Delete.
    bool bDeleteEnabled = true;
    view.OnCommand(ID_CREATE_ANNOTATION);
    answer([&](CAnnoteDlg* p) {
        bDeleteEnabled = p->DeleteButton()->isEnabled();
        p->TextEdit()->setText("peak");
        p->OkButton()->click();
    });
    // The dialog opens on the click, after the command has chosen the tool.
    Click(600, 300);
    ASSERT_EQ(view.m_nAnnotationCount, 1);
    EXPECT_EQ(view.m_aAnnotation[0].strText, "peak");
    EXPECT_FALSE(bDeleteEnabled);

    view.OnCommand(ID_EDIT_ANNOTATION);
    // Queues Yes for the delete confirmation before the dialog can ask.
    notifier.QueueAnswer(ENotifyAnswer::Yes);
    answer([&](CAnnoteDlg* p) {
        EXPECT_EQ(p->TextEdit()->text(), "peak");
        bDeleteEnabled = p->DeleteButton()->isEnabled();
        p->DeleteButton()->click();
    });
    // Clicking the annotation's own spot at (600, 300) opens it for editing.
    Click(600, 300);
    EXPECT_TRUE(bDeleteEnabled);
    EXPECT_EQ(view.m_nAnnotationCount, 0);
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{"Delete annotation?"});
}

// Stopped at 3.5 s on a 60 s axis: the program's own Mark a Point dialog
// offers and checks the time of the captured samples only.
TEST_F(CToolsFixture, MarkAPointByTimeOffersOnlyTheCapturedSamples) {
    view.m_bStoreFromZero = 1;
    // 1000 samples/s over 3500 samples covers 0 to 3.5 s of the 60 s axis. Each sample holds 1000
    // + i % 100.
    view.m_fSampleRate = 1000.0f;
    view.m_nDuration = 60;
    view.m_adXMax[0] = 60000.0;
    view.m_nSampleCount = 3500;
    for (int i = 0; i < 3500; ++i)
        view.m_aSampleStore.SetSample(0, i, 1000.0 + i % 100);
    QString strRange;
    std::vector<QString> astrAfterDone;
    // Polls every 5 ms because OnCommand blocks inside the dialog. It tries 60, which is out of
    // range and keeps the dialog open, then 3.5. Cancel closes the dialog if it is still open, so
    // the test cannot hang.
    QTimer drive;
    QObject::connect(&drive, &QTimer::timeout, [&] {
        auto* pDlg = qobject_cast<CMarkEnterPt*>(QApplication::activeModalWidget());
        if (!pDlg) return;
        drive.stop();
        pDlg->AxisX()->click();
        strRange = pDlg->RangeText()->text();
        for (const char* sz : {"60", "3.5"}) {
            pDlg->ValueEdit()->setText(QString::fromLatin1(sz));
            pDlg->DoneButton()->click();
            astrAfterDone.push_back(pDlg->isVisible() ? notifier.Texts().back() : QStringLiteral("closed"));
            if (!pDlg->isVisible()) break;
        }
        if (pDlg->isVisible()) pDlg->CancelButton()->click();
    });
    drive.start(5);
    // Returns only after the dialog driven above has closed.
    view.OnCommand(ID_MARK_A_POINT);
    drive.stop();
    EXPECT_EQ(strRange, "Range: 0.00  to  3.50  s");
    EXPECT_EQ(astrAfterDone, (std::vector<QString>{"Input Value is Out of Range!", "closed"}));
    // 3.5 as shown is the last sample (3.499 s), marked with its own value.
    EXPECT_EQ(view.m_nCursorMode, 1);
    // Sample 3499 is at 3499 ms, and 3499 % 100 = 99 gives the raw value 1099, scaled by 5/4096
    // and converted for channel 0.
    EXPECT_DOUBLE_EQ(view.m_adCursorValue[2], 3499.0);
    EXPECT_NEAR(view.m_adCursorValue[0], view.ConvertVoltsToValue(0, 1099.0 * 5.0 / 4096.0), 1e-9);
}
