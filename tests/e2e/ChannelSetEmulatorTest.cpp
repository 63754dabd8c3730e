// The channels the set-up frame asks for and the channels the decoder deals
// the stream to must be the same ones, whatever chose them: a sensor chosen
// by hand on an empty channel, the voltage/current pair's choice, the 3-axis
// sensor's axes, the internal temperature. The program starts as main starts
// it, against the device emulator, the user makes the choice in the real
// dialogs, and a timed capture runs: every channel that is on holds exactly
// the emulated wave of its own channel (a cart's quantities: their share of
// the cart channel's values), as many samples as the capture plans, and the
// capture ends on time.
#include "view/HostView.h"

#include "EmulatorFixture.h"
#include "EmulatorProcess.h"
#include "GuiSupport.h"
#include "TestSupport.h"
#include "acquisition/RateTables.h"
#include "analysis/AnalysisState.h"
#include "app/HostApp.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorSelection.h"
#include "sensors/ui/Dlg3Axis.h"
#include "sensors/ui/DlgTKACart.h"
#include "sensors/ui/DlgVISensorSelect.h"
#include "sensors/ui/ZeroChn.h"
#include "view/CommandIds.h"

#include "DialogEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int STORE_STEPS = 1 << 20;
constexpr int WAIT_MS = 15000; // bound of every wait
constexpr int CAPTURE_SECONDS = 5;
constexpr int AMPLITUDE = 400;

// A ramp of its own on each channel (1-based), so that a sample dealt to the
// wrong channel is seen at once.
long Period(int ch) {
    return 40 + 20 * ch;
}
int Offset(int ch) {
    return 600 + 700 * ch;
}
double Ramp(int ch, long long n) {
    const long nPeriod = Period(ch);
    return static_cast<double>(std::lround(Offset(ch) - AMPLITUDE +
                                           2.0 * AMPLITUDE * static_cast<double>(n % nPeriod) / nPeriod));
}

std::string Joined(const std::vector<QString>& astr) {
    QStringList list(astr.begin(), astr.end());
    return list.join(" | ").toStdString();
}

class ChannelSetEmulator : public ::testing::Test {
protected:
    ~ChannelSetEmulator() override {
        m_answer.stop();
        if (m_pView) ExpectNoCaptureLoss(*m_pView);
        m_pApp.reset();
        m_pEmulator.reset();
    }

    // The emulator reporting the given sensors (a --wave among them replaces
    // its channel's ramp), then the program as main starts it.
    void Start(const QStringList& sensors) {
        QStringList args;
        for (int ch = 1; ch <= CHANNEL_COUNT; ++ch)
            args << "--wave"
                 << QString("%1:ramp:%2:%3:%4").arg(ch).arg(AMPLITUDE).arg(Period(ch)).arg(Offset(ch));
        args << sensors;
        m_pEmulator = std::make_unique<CEmulatorProcess>(args, m_surroundings.LinkPath());
        ASSERT_FALSE(m_pEmulator->WaitForPort(WAIT_MS).isEmpty());
        // The dialogs the identification and the commands open are answered
        // by fnAnswer as a user would, in the dialog itself.
        QObject::connect(&m_answer, &QTimer::timeout, [this] {
            if (QWidget* pModal = QApplication::activeModalWidget(); pModal && m_fnAnswer) m_fnAnswer(pModal);
        });
        m_answer.start(20);
        m_pApp = std::make_unique<CHostApp>();
        m_pApp->m_nStoreCapacity = STORE_STEPS;
        ASSERT_TRUE(m_pApp->InitInstance({}));
        m_pView = m_pApp->ActiveView();
        ASSERT_NE(m_pView, nullptr);
        ASSERT_EQ(m_pView->m_bDisconnected, 0);
    }

    // Lets the program run (the watchdog asks for the sensors once a second).
    static void Run(int nMs) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < nMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // "Stop after" CAPTURE_SECONDS at nRate, as the sampling page leaves it, then Start.
    void TimedCapture(int nRate) {
        CHostView& v = *m_pView;
        v.m_nRateCode = nRate;
        v.m_fSampleRate = static_cast<float>(nRate);
        v.m_nDeviceRateCode = *DeviceCodeForSampleRate(static_cast<float>(nRate));
        v.m_nDuration = CAPTURE_SECONDS;
        v.m_nTimeIndex = static_cast<BYTE>(DurationToIndex(CAPTURE_SECONDS));
        v.m_nSamplesPerTick = SamplesPerTickForRate(v.m_fSampleRate);
        v.m_bAutoStop = 1;
        ASSERT_TRUE(v.SetTotalSamples(SamplesForRateAndTime(v.m_fSampleRate, CAPTURE_SECONDS)));
        v.ApplyCaptureSettings();
        m_nStartsBefore = m_pEmulator->FrameTimes("AA 01 02").size();
        ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
        ASSERT_TRUE(WaitFor([&] { return v.m_bCapturing != 0; }, WAIT_MS)) << v.m_strLinkError.toStdString();
        ASSERT_TRUE(WaitFor([&] { return v.m_nDrawState == DRAW_STOPPED && !v.m_bCapturing; }, 3 * WAIT_MS));
    }

    // The channels on are exactly anOn (0-3); each holds the whole planned
    // capture of its own channel's wave; the interface was stopped on time.
    void ExpectCapture(const std::vector<int>& anOn) {
        ExpectCapture(anOn, [](int ch, int i) { return Ramp(ch + 1, i); });
    }

    // As above, sample i of channel ch being fnExpected(ch, i).
    void ExpectCapture(const std::vector<int>& anOn, const std::function<double(int, int)>& fnExpected) {
        CHostView& v = *m_pView;
        std::array<int, CHANNEL_COUNT> anExpected{};
        for (int ch : anOn)
            anExpected[ch] = 1;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            EXPECT_EQ(v.m_abChannelOn[ch], anExpected[ch]) << "channel " << ch + 1;
        const int nPlanned = static_cast<int>(SamplesForRateAndTime(v.m_fSampleRate, v.m_nDuration));
        EXPECT_EQ(v.m_nDuration, CAPTURE_SECONDS);
        EXPECT_EQ(v.m_nTotalSamples, nPlanned);
        ASSERT_EQ(v.m_nSampleCount, nPlanned);
        for (int ch : anOn)
            for (int i = 0; i < nPlanned; ++i)
                ASSERT_EQ(v.CaptureOrderSample(ch, i), fnExpected(ch, i))
                    << "channel " << ch + 1 << " sample " << i << " of " << nPlanned;

        // The interface's clock: from the start command to the stop command.
        // A stream dealt to one channel too many takes half as long again.
        ASSERT_TRUE(WaitFor([&] { return !m_pEmulator->FrameTimes("AA 01 03").empty(); }, WAIT_MS));
        const std::vector<double> starts = m_pEmulator->FrameTimes("AA 01 02");
        const std::vector<double> stops = m_pEmulator->FrameTimes("AA 01 03");
        ASSERT_GT(starts.size(), m_nStartsBefore);
        const double dRan = stops.back() - starts.back();
        EXPECT_GE(dRan, CAPTURE_SECONDS - 0.1);
        EXPECT_LT(dRan, CAPTURE_SECONDS + 1.5) << "the timed capture did not end on time";
    }

    // A capture of the user's, Start and Stop, a few hundred samples long.
    void CaptureAndStop() {
        CHostView& v = *m_pView;
        ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
        ASSERT_TRUE(WaitFor([&] { return v.m_bCapturing && v.m_nSampleCount > 200; }, WAIT_MS));
        ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
        ASSERT_TRUE(WaitFor([&] { return !v.m_bCapturing && !v.IsCaptureChanging(); }, WAIT_MS));
    }

    // The last set-up frame the interface got, as the emulator logged it.
    QString LastSetupFrame() const {
        QString strLast;
        for (const QString& strLine : m_pEmulator->Log().split('\n'))
            if (int nAt = strLine.indexOf("AA 11 01"); nAt >= 0) strLast = strLine.mid(nAt);
        return strLast.trimmed();
    }

    CTempHome m_home;
    CTestDir m_install;
    bool m_bCopied = [this] {
        CopyFolder(StagedInstallDir(), m_install.Path());
        return true;
    }();
    CEmulatorSurroundings m_surroundings{m_install.Path()};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    QTimer m_answer;
    std::function<void(QWidget*)> m_fnAnswer;
    std::unique_ptr<CEmulatorProcess> m_pEmulator;
    std::unique_ptr<CHostApp> m_pApp;
    CHostView* m_pView = nullptr;
    std::size_t m_nStartsBefore = 0;
};

struct CViCase {
    const char* pszName;
    int nChoice;
    std::vector<int> anOn;
};

class VoltageCurrentChoice : public ChannelSetEmulator, public ::testing::WithParamInterface<CViCase> {};

// One channel of a cart capture: the cart channel (1-4) whose values it
// takes, how many values that channel sends a round, and which of them.
struct CCartFeed {
    int nCartChannel;
    int nPerRound;
    int nPlace;
};

struct CCartCase {
    const char* pszName;
    std::vector<int> anCartChannels;      // channels (1-4) that report a cart
    std::array<bool, 4> abQuantities;     // force, acceleration, distance, velocity
    const char* pszSetupFrame;            // what the interface is asked, as its log shows it
    std::vector<int> anCodes;             // the codes of channels 1, 2, ... (the rest off)
    std::vector<CCartFeed> feeds;         // per channel on, in channel order
};

class CartCapture : public ChannelSetEmulator, public ::testing::WithParamInterface<CCartCase> {};

// A cart plugged in after a voltage sensor was identified: the interface is
// replugged with the cart, and the voltage sensor stays on its channel or
// has gone. Force and distance of the cart go to channels 1 and 2.
struct CCartAfterASensorCase {
    const char* pszName;
    int nVoltageChannel;          // where the voltage sensor is identified first (1-4)
    QStringList replugged;        // the sensors after the replug (CH:GROUP:ID)
    const char* pszSetupFrame;    // what the interface is asked, as its log shows it
    std::vector<CCartFeed> feeds; // channels 1 and 2
};

class CartAfterASensor : public ChannelSetEmulator,
                         public ::testing::WithParamInterface<CCartAfterASensorCase> {};

} // namespace

TEST_F(ChannelSetEmulator, AHandChosenSensorOnAnEmptyChannelIsCapturedWithTheOthers) {
    // Voltage sensors on channels 1 and 2; nothing on 3 and 4.
    ASSERT_NO_FATAL_FAILURE(Start({"--sensor", "1:0:161", "--sensor", "2:0:161"}));
    CHostView& v = *m_pView;
    ASSERT_TRUE(WaitFor([&] { return v.m_abChannelOn[0] && v.m_abChannelOn[1]; }, WAIT_MS));

    // Sensors Selection: channel 3 gets the temperature sensor (group 1,
    // id 4) by hand. The dialog's own choices, without its widgets (its font
    // starts Qt's pooled threads, which the thread checker cannot see into).
    int nDialogs = 0;
    v.m_fnSensorSelectionDialog = [&](CSensorSelection& sel) {
        ++nDialogs;
        sel.SelectEntry(2, sel.EntryOf(1, 4));
        return sel.Accept();
    };
    ASSERT_TRUE(v.OnCommand(ID_SENSORS_SELECTION));
    ASSERT_EQ(nDialogs, 1);
    EXPECT_EQ(v.m_abChannelOn[2], 1);
    EXPECT_EQ(v.m_strSensorName[2], "Temperature (-20 to 110°C)");

    // The interface keeps reporting nothing on channel 3.
    Run(2500);
    EXPECT_EQ(v.m_abChannelOn[2], 1);
    ASSERT_NO_FATAL_FAILURE(TimedCapture(100));
    // The set-up frame at the start still names the chosen sensor's group.
    EXPECT_TRUE(LastSetupFrame().startsWith("AA 11 01 01 A1 01 A1 01 04 00 00")) << LastSetupFrame().toStdString();
    ExpectCapture({0, 1, 2});
    EXPECT_TRUE(notifier.Texts().empty()) << Joined(notifier.Texts());
}

TEST_P(VoltageCurrentChoice, CapturesTheChosenChannelsOnly) {
    const CViCase& c = GetParam();
    // The voltage/current pair on channels 1 and 2.
    int nDialogs = 0;
    m_fnAnswer = [&](QWidget* pModal) {
        auto* pDlg = qobject_cast<CDlgVISensorSelect*>(pModal);
        if (!pDlg) return;
        ++nDialogs;
        DialogEvents::Click(pDlg->Radio(c.nChoice));
        DialogEvents::Click(pDlg->OkButton());
    };
    ASSERT_NO_FATAL_FAILURE(Start({"--sensor", "1:0:161", "--sensor", "2:0:162"}));
    CHostView& v = *m_pView;
    ASSERT_TRUE(WaitFor([&] { return nDialogs == 1 && v.m_bViSensor && v.m_nViSelection == c.nChoice; }, WAIT_MS));
    Run(2500);
    EXPECT_EQ(nDialogs, 1);
    ASSERT_NO_FATAL_FAILURE(TimedCapture(100));
    ExpectCapture(c.anOn);
    EXPECT_TRUE(notifier.Texts().empty()) << Joined(notifier.Texts());
}

INSTANTIATE_TEST_SUITE_P(Choices, VoltageCurrentChoice,
                         ::testing::Values(CViCase{"Both", 0, {0, 1}}, CViCase{"VoltageOnly", 1, {0}},
                                           CViCase{"CurrentOnly", 2, {1}}),
                         [](const ::testing::TestParamInfo<CViCase>& info) { return std::string(info.param.pszName); });

TEST_F(ChannelSetEmulator, TheVoltageCurrentDialogOpensOnceOnTheStoredChoice) {
    std::vector<CDlgVISensorSelect*> dialogs;
    int nMostOpen = 0;
    int nChoiceShown = -1;
    int nAnswer = 1;
    m_fnAnswer = [&](QWidget* pModal) {
        int nOpen = 0;
        for (auto* pDlg : m_pView->findChildren<CDlgVISensorSelect*>())
            if (pDlg->isVisible()) ++nOpen;
        nMostOpen = std::max(nMostOpen, nOpen);
        auto* pDlg = qobject_cast<CDlgVISensorSelect*>(pModal);
        if (!pDlg || std::find(dialogs.begin(), dialogs.end(), pDlg) != dialogs.end()) return;
        dialogs.push_back(pDlg);
        for (int k = 0; k < 3; ++k)
            if (pDlg->Radio(k)->isChecked()) nChoiceShown = k;
        // Left open for a few of the interface's identity replies.
        QTimer::singleShot(2500, pDlg, [pDlg, nAnswer] {
            DialogEvents::Click(pDlg->Radio(nAnswer));
            DialogEvents::Click(pDlg->OkButton());
        });
    };
    ASSERT_NO_FATAL_FAILURE(Start({"--sensor", "1:0:161", "--sensor", "2:0:162"}));
    CHostView& v = *m_pView;
    ASSERT_TRUE(WaitFor([&] { return v.m_bViSensor && v.m_nViSelection == 1; }, WAIT_MS));
    EXPECT_EQ(nChoiceShown, 0) << "a new pair opens on both channels";

    // Sensors Selection opens the pair's dialog: once, on the choice in force.
    dialogs.clear();
    nMostOpen = 0;
    nChoiceShown = -1;
    nAnswer = 2;
    ASSERT_TRUE(v.OnCommand(ID_SENSORS_SELECTION));
    Run(2500);
    EXPECT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(nMostOpen, 1);
    EXPECT_EQ(nChoiceShown, 1);
    EXPECT_EQ(v.m_nViSelection, 2) << "the choice made stands";
    EXPECT_EQ(v.m_abChannelOn[0], 0);
    EXPECT_EQ(v.m_abChannelOn[1], 1);
}

TEST_F(ChannelSetEmulator, TheThreeAxisSensorWithHiddenAxesCapturesTheShownOnesAndTheMagnitude) {
    // X and the magnitude shown, Y and Z hidden.
    int nDialogs = 0;
    m_fnAnswer = [&](QWidget* pModal) {
        auto* pDlg = qobject_cast<CDlg3Axis*>(pModal);
        if (!pDlg) return;
        ++nDialogs;
        for (int nBox : {1, 2})
            DialogEvents::SetChecked(pDlg->Box(nBox), false);
        DialogEvents::SetChecked(pDlg->Box(3), true);
        DialogEvents::Click(pDlg->OkButton());
    };
    ASSERT_NO_FATAL_FAILURE(Start({"--sensor", "1:0:1", "--sensor", "2:0:2", "--sensor", "3:0:3"}));
    CHostView& v = *m_pView;
    ASSERT_TRUE(WaitFor([&] { return v.m_b3AxisSensor && v.m_abChannelOn[3] != 0; }, WAIT_MS));
    EXPECT_EQ(nDialogs, 1);
    EXPECT_EQ(v.m_strSensorName[3], "Magnitude");
    EXPECT_EQ(v.m_aChannelUnit[3].nSensorCode, SENSOR_3AXIS_MAGNITUDE);
    Run(2500);
    ASSERT_NO_FATAL_FAILURE(TimedCapture(100));
    ExpectCapture({0, 3});

    // After the capture the identity replies neither ask nor clear anything.
    const int nCount = v.m_nSampleCount;
    Run(3000);
    EXPECT_EQ(v.m_nSampleCount, nCount);
    EXPECT_TRUE(notifier.Texts().empty()) << Joined(notifier.Texts());
}

TEST_F(ChannelSetEmulator, TheInternalTemperatureIsCapturedAsChannelFour) {
    ASSERT_NO_FATAL_FAILURE(Start({"--sensor", "1:0:161"}));
    CHostView& v = *m_pView;
    ASSERT_TRUE(WaitFor([&] { return v.m_abChannelOn[0] != 0; }, WAIT_MS));
    // Sensors Selection: the internal temperature box (the dialog's choices, as above).
    v.m_fnSensorSelectionDialog = [](CSensorSelection& sel) {
        sel.SetInternalTemp(true);
        return sel.Accept();
    };
    ASSERT_TRUE(v.OnCommand(ID_SENSORS_SELECTION));
    EXPECT_EQ(v.m_nSetupOption, 1);
    Run(2500);
    ASSERT_NO_FATAL_FAILURE(TimedCapture(100));
    ExpectCapture({0, 3});
    EXPECT_EQ(v.m_aChannelUnit[3].nSensorCode, SENSOR_INTERNAL_TEMPERATURE);
    EXPECT_TRUE(notifier.Texts().empty()) << Joined(notifier.Texts());
}

TEST_P(CartCapture, EachQuantityIsCapturedOnTheChannelItFills) {
    const CCartCase& c = GetParam();
    // The user's choice in the cart's dialog (the second group follows the first).
    int nDialogs = 0;
    m_fnAnswer = [&](QWidget* pModal) {
        auto* pDlg = qobject_cast<DlgTKACart*>(pModal);
        if (!pDlg) return;
        ++nDialogs;
        for (bool bPass : {true, false})
            for (int q = 0; q < 4; ++q)
                if (c.abQuantities[q] == bPass) DialogEvents::SetChecked(pDlg->Box(q), bPass);
        DialogEvents::Click(pDlg->OkButton());
    };
    QStringList sensors;
    for (int nChannel : c.anCartChannels)
        sensors << "--sensor" << QString("%1:%2:1").arg(nChannel).arg(SENSOR_GROUP_WIRELESS);
    ASSERT_NO_FATAL_FAILURE(Start(sensors));
    CHostView& v = *m_pView;
    const int nOn = static_cast<int>(c.anCodes.size());
    ASSERT_TRUE(WaitFor([&] { return nDialogs >= 1 && v.m_abChannelOn[nOn - 1] != 0; }, WAIT_MS));
    for (int ch = 0; ch < nOn; ++ch)
        EXPECT_EQ(v.m_aChannelUnit[ch].nSensorCode, c.anCodes[ch]) << "channel " << ch + 1;
    Run(2500);
    // The cart's set-up asks the interface for 50 samples/s.
    ASSERT_NO_FATAL_FAILURE(TimedCapture(50));
    EXPECT_EQ(LastSetupFrame().toStdString(), std::string(c.pszSetupFrame));

    // A cart channel sends its wave's next samples, one per quantity, in the
    // order of the quantities; the decoder deals them to the channels in turn.
    std::vector<int> anOn;
    for (int ch = 0; ch < nOn; ++ch)
        anOn.push_back(ch);
    ExpectCapture(anOn, [&](int ch, int i) {
        const CCartFeed& feed = c.feeds[static_cast<std::size_t>(ch)];
        return Ramp(feed.nCartChannel, static_cast<long long>(feed.nPerRound) * i + feed.nPlace);
    });
    EXPECT_EQ(nDialogs, 1);
    EXPECT_TRUE(notifier.Texts().empty()) << Joined(notifier.Texts());
}

INSTANTIATE_TEST_SUITE_P(
    Carts, CartCapture,
    ::testing::Values(
        // One cart on channel 1, force and distance: channel 2 carries the
        // distance and, with nothing plugged in, asks the interface for nothing.
        CCartCase{"ForceAndDistance",
                  {1},
                  {true, false, true, false},
                  "AA 11 01 0C 05 00 00 00 00 00 00 01 00 02 00 00 00 00 00 55",
                  {SENSOR_WIRELESS_CART_FIRST, SENSOR_WIRELESS_CART_FIRST + 2},
                  {{1, 2, 0}, {1, 2, 1}}},
        // All four quantities of one cart.
        CCartCase{"AllFour",
                  {1},
                  {true, true, true, true},
                  "AA 11 01 0C 0F 00 00 00 00 00 00 01 00 02 00 00 00 00 00 55",
                  {SENSOR_WIRELESS_CART_FIRST, SENSOR_WIRELESS_CART_FIRST + 1, SENSOR_WIRELESS_CART_FIRST + 2,
                   SENSOR_WIRELESS_CART_FIRST + 3},
                  {{1, 4, 0}, {1, 4, 1}, {1, 4, 2}, {1, 4, 3}}},
        // Two carts, on channels 1 and 2, each measuring force and distance.
        CCartCase{"TwoCarts",
                  {1, 2},
                  {true, false, true, false},
                  "AA 11 01 0C 05 0C 05 00 00 00 00 01 00 02 00 00 00 00 00 55",
                  {SENSOR_WIRELESS_CART_FIRST, SENSOR_WIRELESS_CART_FIRST + 2, SENSOR_WIRELESS_CART_FIRST,
                   SENSOR_WIRELESS_CART_FIRST + 2},
                  {{1, 2, 0}, {1, 2, 1}, {2, 2, 0}, {2, 2, 1}}},
        // A cart on channel 2 measuring velocity: channel 1 shows it, and the
        // cart's channel still asks the cart for it.
        CCartCase{"VelocityFromChannelTwo",
                  {2},
                  {false, false, false, true},
                  "AA 11 01 00 00 0C 08 00 00 00 00 01 00 02 00 00 00 00 00 55",
                  {SENSOR_WIRELESS_CART_FIRST + 3},
                  {{2, 1, 0}}}),
    [](const ::testing::TestParamInfo<CCartCase>& info) { return std::string(info.param.pszName); });

TEST_P(CartAfterASensor, EveryChannelTakesTheCartsValuesOnly) {
    const CCartAfterASensorCase& c = GetParam();
    // Cart Setting: Force ticked beside the default Distance, then OK.
    int nDialogs = 0;
    bool bDistanceByDefault = false;
    m_fnAnswer = [&](QWidget* pModal) {
        auto* pDlg = qobject_cast<DlgTKACart*>(pModal);
        if (!pDlg) return;
        ++nDialogs;
        bDistanceByDefault = pDlg->Box(2)->isChecked() && !pDlg->Box(0)->isChecked();
        DialogEvents::SetChecked(pDlg->Box(0), true);
        DialogEvents::Click(pDlg->OkButton());
    };
    QStringList args{"--sensor", QString("%1:0:%2").arg(c.nVoltageChannel).arg(0xA1), "--replug-after", "0.5"};
    for (const QString& strSensor : c.replugged)
        args << "--replug-sensor" << strSensor;
    ASSERT_NO_FATAL_FAILURE(Start(args));
    CHostView& v = *m_pView;
    const int nVoltage = c.nVoltageChannel - 1;
    ASSERT_TRUE(WaitFor([&] { return v.m_abChannelOn[nVoltage] != 0; }, WAIT_MS));
    EXPECT_EQ(v.m_strSensorName[nVoltage], "Voltage (±10V)");
    Run(1500);

    // The interface comes back with the cart.
    m_pEmulator->Unplug();
    ASSERT_TRUE(WaitFor(
        [&] {
            return nDialogs >= 1 && !v.m_bDisconnected &&
                   v.m_aChannelUnit[0].nSensorCode == SENSOR_WIRELESS_CART_FIRST && v.m_abChannelOn[1] != 0;
        },
        WAIT_MS));
    EXPECT_TRUE(bDistanceByDefault);
    EXPECT_EQ(v.m_aChannelUnit[1].nSensorCode, SENSOR_WIRELESS_CART_FIRST + 2);
    EXPECT_EQ(v.m_fSampleRate, 50.0f);
    EXPECT_EQ(v.m_nDuration, CAPTURE_SECONDS);
    Run(2500);

    ASSERT_NO_FATAL_FAILURE(TimedCapture(50));
    EXPECT_EQ(LastSetupFrame().toStdString(), std::string(c.pszSetupFrame));
    // Sample for sample the cart's values, each channel its share; none of
    // the voltage sensor's, and the capture lasts its 5 s.
    ExpectCapture({0, 1}, [&](int ch, int i) {
        const CCartFeed& feed = c.feeds[static_cast<std::size_t>(ch)];
        return Ramp(feed.nCartChannel, static_cast<long long>(feed.nPerRound) * i + feed.nPlace);
    });
    EXPECT_EQ(nDialogs, 1);
    EXPECT_TRUE(notifier.Texts().empty()) << Joined(notifier.Texts());
}

INSTANTIATE_TEST_SUITE_P(
    Replugs, CartAfterASensor,
    ::testing::Values(
        // The voltage sensor stays on channel 2, where the cart's distance goes.
        CCartAfterASensorCase{"VoltageStaysOnChannelTwo",
                              2,
                              {"1:11:1", "2:0:161"},
                              "AA 11 01 0C 05 01 00 00 00 00 00 01 00 02 00 00 00 00 00 55",
                              {{1, 2, 0}, {1, 2, 1}}},
        // The voltage sensor stays on channel 1, where the cart's force goes.
        CCartAfterASensorCase{"VoltageStaysOnChannelOne",
                              1,
                              {"1:0:161", "2:11:1"},
                              "AA 11 01 01 00 0C 05 00 00 00 00 01 00 02 00 00 00 00 00 55",
                              {{2, 2, 0}, {2, 2, 1}}},
        // The voltage sensor went before the cart came.
        CCartAfterASensorCase{"VoltageWentBeforeTheCart",
                              2,
                              {"1:11:1"},
                              "AA 11 01 0C 05 00 00 00 00 00 00 01 00 02 00 00 00 00 00 55",
                              {{1, 2, 0}, {1, 2, 1}}}),
    [](const ::testing::TestParamInfo<CCartAfterASensorCase>& info) { return std::string(info.param.pszName); });

// A Start that would deal the interface's values to channels not their own
// is refused before the interface is asked, and the message names the
// channel. A cart on channel 1 measures force and distance; Differentiation
// puts the derivative of the force on channel 2, where the distance was. The
// cart still sends both quantities a round, and only channel 1 would take them.
TEST_F(ChannelSetEmulator, AStartThatWouldMisdealIsRefusedAndNamesTheChannel) {
    m_fnAnswer = [](QWidget* pModal) {
        auto* pDlg = qobject_cast<DlgTKACart*>(pModal);
        if (!pDlg) return;
        DialogEvents::SetChecked(pDlg->Box(0), true);
        DialogEvents::Click(pDlg->OkButton());
    };
    ASSERT_NO_FATAL_FAILURE(Start({"--sensor", QString("1:%1:1").arg(SENSOR_GROUP_WIRELESS)}));
    CHostView& v = *m_pView;
    ASSERT_TRUE(
        WaitFor([&] { return v.m_aChannelUnit[1].nSensorCode == SENSOR_WIRELESS_CART_FIRST + 2; }, WAIT_MS));
    Run(1500);
    ASSERT_NO_FATAL_FAILURE(CaptureAndStop());
    ChooseInTheNextAnalysisDialog(ANALYSIS_DIFFERENTIATION);
    ASSERT_TRUE(v.OnCommand(ID_ANALYSIS_SELECTION));
    ASSERT_EQ(v.m_aChannelUnit[1].nSensorCode, SENSOR_FIRST_DERIVATIVE);
    notifier.Clear();
    const std::size_t nSetupsBefore = m_pEmulator->FrameTimes("AA 11 01").size();
    const std::size_t nStartsBefore = m_pEmulator->FrameTimes("AA 01 02").size();

    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    EXPECT_EQ(v.m_bCapturing, 0);
    EXPECT_FALSE(v.IsCaptureChanging());
    const std::vector<QString> texts = notifier.Texts();
    ASSERT_EQ(texts.size(), 1u) << Joined(texts);
    EXPECT_EQ(texts[0], Msg::SetupMisdealsChannel.arg(1));
    EXPECT_TRUE(texts[0].contains(" CH 1 ")) << texts[0].toStdString();
    Run(1000);
    EXPECT_EQ(m_pEmulator->FrameTimes("AA 01 02").size(), nStartsBefore) << "CMD_START went out";
    EXPECT_EQ(m_pEmulator->FrameTimes("AA 11 01").size(), nSetupsBefore) << "the interface was set up";
}

namespace {

// The count the voltage sensor's channel holds in the roads below: 2300 x
// 20/4096 V - 10 V = 1.2305 V on the ±10 V sensor.
constexpr int ROAD_COUNT = 2300;
constexpr double ROAD_VOLTS = 1.2305;
constexpr const char* ROAD_READING = "1.23";

// What channel 2 shows when a capture is asked for: an analysis's result
// made of channel 1's capture, on the screen or saved and opened again.
enum class EShown { Derivative, BestLine, Area, DerivativeFile };
// The road that asks for the capture.
enum class ERoad { Reading, Zeroing, Start };

struct CRoadCase {
    const char* pszName;
    EShown eShown;
    ERoad eRoad;
};

class RoadToStart : public ChannelSetEmulator, public ::testing::WithParamInterface<CRoadCase> {};

struct CCartGoneCase {
    const char* pszName;
    int nCartChannel;   // where the cart is plugged in (1-4)
    bool bCaptureFirst; // a capture of the voltage sensor before the cart comes
};

class CartUnplugged : public ChannelSetEmulator, public ::testing::WithParamInterface<CCartGoneCase> {};

} // namespace

// One voltage sensor, on channel 1, measured; channel 2 shows an analysis's
// result, which no sensor of the interface measures. Whatever asks for a
// capture then, the capture takes the channels whose sensors the interface
// measures, as Start does: the result's channel goes, the analysis is left,
// and the reading, the zero or the capture holds channel 1's sensor's values.
TEST_P(RoadToStart, CapturesTheChannelsWhoseSensorsTheInterfaceMeasures) {
    const CRoadCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(
        Start({"--sensor", "1:0:161", "--wave", QString("1:const:0:1:%1").arg(ROAD_COUNT)}));
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_abChannelOn[0] != 0; }, WAIT_MS));
    Run(1500);
    ASSERT_NO_FATAL_FAILURE(CaptureAndStop());

    // The analysis, chosen in its dialog.
    const int nAnalysis = c.eShown == EShown::BestLine ? ANALYSIS_LINEAR_REGRESSION
                          : c.eShown == EShown::Area   ? ANALYSIS_INTEGRATION
                                                       : ANALYSIS_DIFFERENTIATION;
    ChooseInTheNextAnalysisDialog(nAnalysis);
    ASSERT_TRUE(m_pView->OnCommand(ID_ANALYSIS_SELECTION));
    const int nResultCode = m_pView->m_aChannelUnit[1].nSensorCode;
    CTestDir dir;
    if (c.eShown == EShown::DerivativeFile) {
        // Saved, and the program started again with the file on its command line.
        const QString strFile = dir.File("derivative.tka");
        m_pView->m_fnAskSaveFileName = AnswerSaveAs(strFile);
        ASSERT_TRUE(m_pView->OnCommand(ID_FILE_SAVE_AS));
        ASSERT_TRUE(QFileInfo::exists(strFile));
        m_pView = nullptr;
        m_pApp.reset();
        m_pApp = std::make_unique<CHostApp>();
        m_pApp->m_nStoreCapacity = STORE_STEPS;
        ASSERT_TRUE(m_pApp->InitInstance({strFile}));
        m_pView = m_pApp->ActiveView();
        ASSERT_NE(m_pView, nullptr);
        Run(2500);
        ASSERT_EQ(m_pView->m_bDisconnected, 0);
    }
    CHostView& v = *m_pView;
    ASSERT_TRUE(IsAnalysisResultCode(nResultCode)) << nResultCode;
    ASSERT_EQ(v.m_aChannelUnit[1].nSensorCode, nResultCode);
    ASSERT_EQ(v.m_abChannelOn[1], 1);

    notifier.Clear();
    std::vector<QString> expected;
    const bool bUnsaved = v.m_bDataSaved == 0;
    const std::size_t nStartsBefore = m_pEmulator->FrameTimes("AA 01 02").size();
    switch (c.eRoad) {
    case ERoad::Reading:
        // Input My Own Data, its start button pressed straight away, twice;
        // the data on the screen may go.
        if (bUnsaved) {
            notifier.QueueAnswer(ENotifyAnswer::Yes);
            expected.push_back(Msg::OwnDataReplaceUnsaved);
        }
        RunOwnDataThroughTools(v, [&](CInputMyOwnData& dlg) {
            QPushButton* pStart = dlg.Button(CInputMyOwnData::BTN_START);
            for (int n = 1; n <= 2; ++n) {
                SCOPED_TRACE(n);
                pStart->click();
                ASSERT_TRUE(
                    WaitFor([&] { return pStart->isEnabled() && !dlg.ReadingPending(); }, 2 * WAIT_MS));
                ASSERT_EQ(dlg.Table().RowCount(), n);
                EXPECT_EQ(dlg.Table().Rows().back()[0].toStdString(), ROAD_READING);
            }
        });
        break;
    case ERoad::Zeroing:
        // Zero Sensors, channel 1 checked, Done; the data not saved.
        m_fnAnswer = [](QWidget* pModal) {
            auto* pDlg = qobject_cast<CZeroChn*>(pModal);
            if (!pDlg) return;
            if (!pDlg->Box(0)->isChecked()) DialogEvents::Click(pDlg->Box(0));
            DialogEvents::Click(pDlg->DoneButton());
        };
        if (bUnsaved) expected.push_back(Msg::DataNotSavedSave);
        expected.push_back(Msg::SensorZeroed);
        ASSERT_TRUE(v.OnCommand(ID_ZERO_SENSORS));
        ASSERT_TRUE(WaitFor(
            [&] {
                return v.m_eZeroRun == CHostView::EZeroRunState::Idle && !v.m_bCapturing &&
                       !v.IsCaptureChanging() && notifier.Texts().size() >= expected.size();
            },
            2 * WAIT_MS));
        m_fnAnswer = nullptr;
        EXPECT_EQ(v.m_abZeroOn[0], 1);
        EXPECT_NEAR(v.m_afZeroOffset[0], ROAD_VOLTS, 0.001);
        break;
    case ERoad::Start:
        ASSERT_NO_FATAL_FAILURE(TimedCapture(100));
        ExpectCapture({0}, [](int, int) { return static_cast<double>(ROAD_COUNT); });
        break;
    }

    EXPECT_EQ(notifier.Texts(), expected) << Joined(notifier.Texts());
    EXPECT_GT(m_pEmulator->FrameTimes("AA 01 02").size(), nStartsBefore) << "no capture was started";
    // The interface was asked for channel 1's sensor alone.
    const QStringList frame = LastSetupFrame().split(' ');
    ASSERT_EQ(frame.size(), 20) << LastSetupFrame().toStdString();
    EXPECT_EQ(
        QStringList({frame[3], frame[4], frame[6], frame[8], frame[10], frame[18]}).join(' ').toStdString(),
        "01 A1 00 00 00 00")
        << LastSetupFrame().toStdString();
    // The result's channel is gone with the data it was made of.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        EXPECT_EQ(v.m_abChannelOn[ch], ch == 0 ? 1 : 0) << "channel " << ch + 1;
    EXPECT_EQ(v.m_bDataAnalysis, 0);
    EXPECT_EQ(v.m_aLabel[LABEL_ANALYSIS].m_bVisible, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, RoadToStart,
    ::testing::Values(CRoadCase{"DerivativeReading", EShown::Derivative, ERoad::Reading},
                      CRoadCase{"DerivativeZeroing", EShown::Derivative, ERoad::Zeroing},
                      CRoadCase{"DerivativeStart", EShown::Derivative, ERoad::Start},
                      CRoadCase{"BestLineReading", EShown::BestLine, ERoad::Reading},
                      CRoadCase{"AreaZeroing", EShown::Area, ERoad::Zeroing},
                      CRoadCase{"OpenedDerivativeReading", EShown::DerivativeFile, ERoad::Reading}),
    [](const ::testing::TestParamInfo<CRoadCase>& info) { return std::string(info.param.pszName); });

// The interface reports a voltage sensor on channel 2, then a cart as well,
// set up for force and distance; then the cart goes. The channels follow
// what the interface reports: the voltage sensor on channel 2 alone, and
// Start captures its values.
TEST_P(CartUnplugged, TheChannelsFollowTheInterfaceAndStartCapturesTheSensorLeft) {
    const CCartGoneCase& c = GetParam();
    int nDialogs = 0;
    m_fnAnswer = [&](QWidget* pModal) {
        auto* pDlg = qobject_cast<DlgTKACart*>(pModal);
        if (!pDlg) return;
        ++nDialogs;
        DialogEvents::SetChecked(pDlg->Box(0), true);
        DialogEvents::Click(pDlg->OkButton());
    };
    // The first replug brings the cart beside the voltage sensor, the second
    // takes it away again.
    ASSERT_NO_FATAL_FAILURE(
        Start({"--sensor", "2:0:161", "--replug-after", "0.5", "--replug-sensor",
               QString("%1:%2:1").arg(c.nCartChannel).arg(SENSOR_GROUP_WIRELESS), "--replug-sensor",
               "2:0:161", "--next-replug", "--replug-sensor", "2:0:161"}));
    CHostView& v = *m_pView;
    ASSERT_TRUE(WaitFor([&] { return v.m_abChannelOn[1] != 0; }, WAIT_MS));
    Run(1500);
    if (c.bCaptureFirst) {
        ASSERT_NO_FATAL_FAILURE(CaptureAndStop());
    }

    m_pEmulator->Unplug();
    ASSERT_TRUE(WaitFor(
        [&] {
            return nDialogs == 1 && !v.m_bDisconnected &&
                   v.m_aChannelUnit[0].nSensorCode == SENSOR_WIRELESS_CART_FIRST &&
                   v.m_aChannelUnit[1].nSensorCode == SENSOR_WIRELESS_CART_FIRST + 2;
        },
        WAIT_MS));
    Run(2500);

    // The cart goes; six seconds of the interface's replies.
    notifier.Clear();
    m_pEmulator->Unplug();
    ASSERT_TRUE(WaitFor([&] { return v.m_bDisconnected != 0; }, WAIT_MS));
    ASSERT_TRUE(WaitFor([&] { return v.m_bDisconnected == 0; }, WAIT_MS));
    Run(6000);
    // A sensor change like any other: unsaved data are asked about once.
    const std::vector<QString> asked =
        c.bCaptureFirst ? std::vector<QString>{Msg::DataNotSavedSave} : std::vector<QString>{};
    EXPECT_EQ(notifier.Texts(), asked) << Joined(notifier.Texts());
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        EXPECT_EQ(v.m_abChannelOn[ch], ch == 1 ? 1 : 0) << "channel " << ch + 1;
        EXPECT_EQ(v.m_aLabel[LABEL_CHANNEL_TITLE + ch].m_bVisible, ch == 1 ? 1 : 0) << "channel " << ch + 1;
    }
    EXPECT_EQ(v.m_strSensorName[1], "Voltage (±10V)");
    EXPECT_TRUE(v.m_aLabel[LABEL_CHANNEL_TITLE + 1].m_strText.contains("Voltage (±10V)"))
        << v.m_aLabel[LABEL_CHANNEL_TITLE + 1].m_strText.toStdString();
    EXPECT_EQ(nDialogs, 1);

    notifier.Clear();
    ASSERT_NO_FATAL_FAILURE(TimedCapture(100));
    EXPECT_EQ(LastSetupFrame().toStdString(), "AA 11 01 00 00 01 A1 00 00 00 00 01 00 03 00 00 00 00 00 55");
    ExpectCapture({1});
    EXPECT_TRUE(notifier.Texts().empty()) << Joined(notifier.Texts());
}

INSTANTIATE_TEST_SUITE_P(CartGone, CartUnplugged,
                         ::testing::Values(CCartGoneCase{"OnChannelOne", 1, false},
                                           CCartGoneCase{"OnChannelOneAfterACapture", 1, true},
                                           CCartGoneCase{"OnChannelFour", 4, false},
                                           CCartGoneCase{"OnChannelFourAfterACapture", 4, true}),
                         [](const ::testing::TestParamInfo<CCartGoneCase>& info) {
                             return std::string(info.param.pszName);
                         });

// The internal temperature chosen as channel 4, then a cart plugged in: the
// cart's quantities take channels 1 and 2 and channel 4 goes off, and with it
// the temperature. Start captures the cart's values; the interface is not
// asked for a temperature no channel would take.
TEST_F(ChannelSetEmulator, TheInternalTemperatureGoesWithChannelFourWhenACartTakesTheChannels) {
    int nDialogs = 0;
    m_fnAnswer = [&](QWidget* pModal) {
        auto* pDlg = qobject_cast<DlgTKACart*>(pModal);
        if (!pDlg) return;
        ++nDialogs;
        DialogEvents::SetChecked(pDlg->Box(0), true);
        DialogEvents::Click(pDlg->OkButton());
    };
    ASSERT_NO_FATAL_FAILURE(
        Start({"--sensor", "2:0:161", "--replug-after", "0.5", "--replug-sensor",
               QString("1:%1:1").arg(SENSOR_GROUP_WIRELESS), "--replug-sensor", "2:0:161"}));
    CHostView& v = *m_pView;
    ASSERT_TRUE(WaitFor([&] { return v.m_abChannelOn[1] != 0; }, WAIT_MS));
    // Sensors Selection: the internal temperature box (the dialog's choices,
    // as in TheInternalTemperatureIsCapturedAsChannelFour).
    v.m_fnSensorSelectionDialog = [](CSensorSelection& sel) {
        sel.SetInternalTemp(true);
        return sel.Accept();
    };
    ASSERT_TRUE(v.OnCommand(ID_SENSORS_SELECTION));
    ASSERT_EQ(v.m_abChannelOn[3], 1);
    Run(1500);

    m_pEmulator->Unplug();
    ASSERT_TRUE(WaitFor(
        [&] {
            return nDialogs == 1 && !v.m_bDisconnected &&
                   v.m_aChannelUnit[1].nSensorCode == SENSOR_WIRELESS_CART_FIRST + 2;
        },
        WAIT_MS));
    Run(2500);
    EXPECT_EQ(v.m_abChannelOn[3], 0);

    notifier.Clear();
    ASSERT_NO_FATAL_FAILURE(TimedCapture(50));
    EXPECT_EQ(LastSetupFrame().toStdString(), "AA 11 01 0C 05 01 00 00 00 00 00 01 00 02 00 00 00 00 00 55");
    ExpectCapture({0, 1}, [](int ch, int i) { return Ramp(1, 2LL * i + ch); });
    EXPECT_TRUE(notifier.Texts().empty()) << Joined(notifier.Texts());
}
