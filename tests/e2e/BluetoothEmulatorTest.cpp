// Captures over Bluetooth from end to end, in-process: the interface's
// device engine answers over the fake serial link, and two emulated LE units
// stream behind fake GATT clients. The view's real dialogs' logic, parser,
// decoder, LE alignment, reader thread, capture step and store are used; the
// store must hold exactly the engines' samples.
#include "view/HostView.h"

#include "EmulatedBleUnit.h"
#include "EmulatedDevice.h"
#include "EmulatorProcess.h"
#include "GuiSupport.h"
#include "acquisition/RateTables.h"
#include "analysis/AnalysisState.h"
#include "analysis/ui/DlgToolsMenu.h"
#include "analysis/ui/InputMyOwnData.h"
#include "platform/Notifier.h"
#include "platform/testing/FakeBluetooth.h"
#include "resources/StringTable.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorCodes.h"
#include "view/CommandIds.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace {

// Passed to the view's constructor in MakeView as its second argument; the same value serves every
// test.
constexpr int STORE_STEPS = 20000;
// Timeout for each WaitFor in these tests; one wait in the derivative test doubles it.
constexpr int WAIT_MS = 15000;
// The device engine is told its channels carry group SENSOR_GROUP0 and id SENSOR_ID. The serial
// test gives the view's channels the same pair with SENSOR_CODE, so both sides agree without any
// identification step.
constexpr int SENSOR_GROUP0 = 0;
constexpr int SENSOR_ID = 161;
constexpr int SENSOR_CODE = 25;

// Each test copies the staged install, builds a view with a fake Bluetooth manager, and starts
// m_pump. The pump's lambda ticks the emulators and pushes their output into the fake links. A
// qScopeGuard in every test stops the pump and destroys the view before the test's local emulators
// go.
class BluetoothEmulator : public ::testing::Test {
protected:
    // The clock starts with the fixture, so Now() gives the emulators seconds counted from test
    // setup.
    BluetoothEmulator() { m_clock.start(); }
    // The pump stops first, so no timeout can reach a view that is being destroyed.
    ~BluetoothEmulator() override {
        m_pump.stop();
        m_pView.reset();
    }
    // Nanoseconds to seconds, e.g. 1500000000 ns gives 1.5.
    double Now() const { return static_cast<double>(m_clock.nsecsElapsed()) / 1e9; }

    // The catalogue is handed to the view before its definitions load and before OnInitialUpdate.
    // The fake manager with one radio is installed only after that.
    void MakeView() {
        m_pView = std::make_unique<CHostView>(nullptr, STORE_STEPS, 1);
        m_pView->SetSensorCatalogue(&m_catalogue);
        m_catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
        m_pView->OnInitialUpdate();
        auto manager = std::make_unique<CFakeBluetoothManager>();
        // This raw pointer points into the manager that the next line moves into the view, so it
        // is valid only while m_pView lives.
        m_pRadio = manager->AddRadio();
        m_pView->SetBluetoothManager(std::move(manager));
        // Setup may post notices; clearing here lets each test's checks on notifier.Texts() see
        // only what came after.
        notifier.Clear();
    }
    // Capture has ended only when drawing has stopped and the capturing flag is off. On timeout,
    // the sample count reached is put in the failure message.
    void StopAndWait() {
        ASSERT_TRUE(WaitFor(
            [this] { return m_pView->m_nDrawState == DRAW_STOPPED && !m_pView->m_bCapturing; }, WAIT_MS))
            << m_pView->m_nSampleCount.load();
    }

    CTempHome m_home;
    CTestDir m_install;
    CEmulatorSurroundings m_surroundings{m_install.Path()}; // no wired interface to be found
    CRecordingNotifier notifier;
    // Declared after notifier, so it is destroyed before the recording notifier it installed.
    CScopedNotifier scoped{&notifier};
    CSensorCatalogue m_catalogue;
    std::unique_ptr<CHostView> m_pView;
    CFakeBluetoothRadio* m_pRadio = nullptr;
    QElapsedTimer m_clock;
    // Each test connects its own timeout lambda and starts the timer at 2 ms.
    QTimer m_pump;
};

TEST_F(BluetoothEmulator, CaptureOverTheSerialLink) {
    // Each test runs against a fresh copy of the staged install in the temporary directory.
    ASSERT_TRUE(CopyFolder(StagedInstallDir(), m_install.Path()));
    emu::CDeviceConfig config;
    // Only channels 0 and 2 get a sensor and a ramp. Their third wave values (37 and 39) differ,
    // so the checks can tell the two channels' data apart.
    for (int ch : {0, 2}) {
        config.aSensor[static_cast<std::size_t>(ch)] = {true, SENSOR_GROUP0, SENSOR_ID, false};
        config.aWave[static_cast<std::size_t>(ch)] = {emu::EWave::Ramp, 1000, 37 + ch, 2048};
    }
    emu::CEmulatedDevice device(config);
    // The view goes (sending its last frames) while the engine is still there.
    const auto guard = qScopeGuard([this] {
        m_pump.stop();
        m_pView.reset();
    });
    MakeView();
    const BtAddress nAddress = 0x001122334455ull;
    // Exactly one paired address. The test later expects the RFCOMM connection to have gone to
    // that address.
    m_pRadio->paired = {nAddress};
    m_pRadio->names[nAddress] = "AB12";
    // Every write the view makes on the RFCOMM link goes straight to the engine, stamped with the
    // current time.
    m_pRadio->rfcomm.fnPeer = [&](const BYTE* p, std::size_t n) { device.Receive(p, n, Now()); };
    // The engine's output reaches the view in uneven pieces.
    std::size_t nPiece = 1;
    QObject::connect(&m_pump, &QTimer::timeout, [&] {
        device.Tick(Now());
        std::string& out = device.Output();
        // Output stays buffered while no live link exists and is delivered on a later tick.
        while (!out.empty() && m_pRadio->rfcomm.pLive) {
            // Piece sizes run 1, 14, 27, 40, …, 92, then 92 % 97 + 13 = 105, then 8 + 13 = 21, and
            // so on. Every size stays between 1 and 109, so frames are split at varying points.
            const std::size_t n = std::min(out.size(), nPiece);
            nPiece = nPiece % 97 + 13;
            // The iterator offset needs a signed type, hence the cast.
            std::vector<BYTE> piece(out.begin(), out.begin() + static_cast<long>(n));
            out.erase(0, n);
            m_pRadio->rfcomm.pLive->Deliver(piece);
        }
    });
    m_pump.start(2);

    CHostView& v = *m_pView;
    ConnectFirstBluetoothSerial(v);
    ASSERT_EQ(v.m_bRfcommLink, 1);
    EXPECT_EQ(m_pRadio->rfcomm.nLastAddress, nAddress);

    // Every channel first loses its sensor group. Only channels 0 and 2 then get settings matching
    // the engine's configuration.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        v.m_anSensorGroup[ch] = -1;
    for (int ch : {0, 2}) {
        v.m_abChannelRange[ch] = SENSOR_ID;
        v.m_abChannelOn[ch] = 1;
        v.m_aChannelUnit[ch].nSensorCode = SENSOR_CODE;
        v.m_anIdentifiedCode[ch] = SENSOR_CODE;
        v.m_anSensorGroup[ch] = SENSOR_GROUP0;
    }
    // 100 samples/s for a duration of 2 gives the 200 total set below. Every rate-related field is
    // filled by hand because no dialog runs in this test.
    v.m_nRateCode = 100;
    v.m_fSampleRate = 100.0f;
    v.m_nDeviceRateCode = *DeviceCodeForSampleRate(100.0f);
    v.m_nDuration = 2;
    v.m_nSamplesPerTick = SamplesPerTickForRate(100.0f);
    v.m_bAutoStop = 1;
    ASSERT_TRUE(v.SetTotalSamples(200));
    // Applied only after every field above is set, so the capture starts with these values.
    v.ApplyCaptureSettings();

    // The capture is started once and left to end on its own. StopAndWait relies on m_bAutoStop
    // reaching the total.
    v.ToggleCapture();
    ASSERT_TRUE(WaitFor([&] { return v.m_bCapturing != 0; }, WAIT_MS));
    StopAndWait();
    ASSERT_EQ(v.m_nSampleCount, 200);
    // Samples in capture order must equal the engine's count at the same index, for each of the
    // 200 samples on both configured channels.
    for (int ch : {0, 2})
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(v.CaptureOrderSample(ch, i),
                      emu::SampleCount(config.aWave[static_cast<std::size_t>(ch)], false, i))
                << "channel " << ch << " sample " << i;
    // A clean run posts no notice at all.
    EXPECT_TRUE(notifier.Texts().empty());
}

// Over the Bluetooth serial link as over the wire: with a derivative on the
// screen, Input My Own Data's reading takes the value of the channel whose
// sensor the interface measures, and the derivative's channel goes.
TEST_F(BluetoothEmulator, AReadingWithADerivativeOnScreenOverTheSerialLink) {
    ASSERT_TRUE(CopyFolder(StagedInstallDir(), m_install.Path()));
    emu::CDeviceConfig config;
    config.aSensor[0] = {true, SENSOR_GROUP0, SENSOR_ID, false};
    // A constant wave, so every reading yields the same count.
    config.aWave[0] = {emu::EWave::Const, 0, 1, 2300};
    emu::CEmulatedDevice device(config);
    const auto guard = qScopeGuard([this] {
        m_pump.stop();
        m_pView.reset();
    });
    MakeView();
    const BtAddress nAddress = 0x001122334455ull;
    m_pRadio->paired = {nAddress};
    m_pRadio->names[nAddress] = "AB12";
    m_pRadio->rfcomm.fnPeer = [&](const BYTE* p, std::size_t n) { device.Receive(p, n, Now()); };
    // Unlike the first test, this pump delivers all pending output in one piece per tick.
    QObject::connect(&m_pump, &QTimer::timeout, [&] {
        device.Tick(Now());
        std::string& out = device.Output();
        if (out.empty() || !m_pRadio->rfcomm.pLive) return;
        std::vector<BYTE> piece(out.begin(), out.end());
        out.clear();
        m_pRadio->rfcomm.pLive->Deliver(piece);
    });
    m_pump.start(2);

    CHostView& v = *m_pView;
    ConnectFirstBluetoothSerial(v);
    ASSERT_EQ(v.m_bRfcommLink, 1);
    // The interface names its sensor over the link.
    ASSERT_TRUE(WaitFor([&] { return v.m_abChannelOn[0] != 0; }, WAIT_MS));
    ASSERT_EQ(v.m_strSensorName[0], QString::fromUtf8("Voltage (±10V)"));
    // The same command starts the capture here and, after more than 200 samples, stops it two
    // lines below.
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return v.m_bCapturing && v.m_nSampleCount > 200; }, WAIT_MS));
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    StopAndWait();
    // The choice is queued before the command that opens the analysis dialog.
    ChooseInTheNextAnalysisDialog(ANALYSIS_DIFFERENTIATION);
    ASSERT_TRUE(v.OnCommand(ID_ANALYSIS_SELECTION));
    // The derivative is placed on channel 1, next to the measured channel.
    ASSERT_EQ(v.m_aChannelUnit[1].nSensorCode, SENSOR_FIRST_DERIVATIVE);

    notifier.Clear();
    // The single Yes is queued for the question that Input My Own Data asks about the capture on
    // screen.
    notifier.QueueAnswer(ENotifyAnswer::Yes); // the capture on the screen may go
    RunOwnDataThroughTools(v, [&](CInputMyOwnData& dlg) {
        QPushButton* pStart = dlg.Button(CInputMyOwnData::BTN_START);
        // Two readings, each of which must add exactly one row. SCOPED_TRACE labels any failure
        // with the reading number.
        for (int n = 1; n <= 2; ++n) {
            SCOPED_TRACE(n);
            pStart->click();
            ASSERT_TRUE(WaitFor([&] { return pStart->isEnabled() && !dlg.ReadingPending(); }, 2 * WAIT_MS));
            ASSERT_EQ(dlg.Table().RowCount(), n);
            // Count 2300: 2300 x 20/4096 V - 10 V = 1.23 V.
            EXPECT_EQ(dlg.Table().Rows().back()[0].toStdString(), "1.23");
        }
    });
    // Exactly one notice is expected: the question answered above.
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{Msg::OwnDataReplaceUnsaved});
    // The measured channel stays on, while the derivative's channel is switched off.
    EXPECT_EQ(v.m_abChannelOn[0], 1);
    EXPECT_EQ(v.m_abChannelOn[1], 0);
}

TEST_F(BluetoothEmulator, CaptureFromTwoLeUnitsIntoTwoChannels) {
    ASSERT_TRUE(CopyFolder(StagedInstallDir(), m_install.Path()));
    MakeView();
    CHostView& v = *m_pView;
    // An id voltage the catalogue reads as one ordinary 12-bit sensor (one
    // record for its auto-id, so nobody is asked to choose).
    int nMilliVolts = 0;
    int nCode = 0;
    // The first voltage from 1 to 3999 mV that qualifies is taken. The packed id holds the group
    // in bits 8–11 and the id in the low byte, e.g. 0x10C gives group 1, id 12.
    for (int mv = 1; mv < 4000 && !nMilliVolts; ++mv) {
        const int nPacked = v.Catalogue().SensorIdFromVoltage(mv);
        if (nPacked <= 0) continue;
        const int nGroup = (nPacked >> 8) & 0x0F, nId = nPacked & 0xFF;
        const int c = v.SensorCodeFromGroupId(nGroup, nId);
        if (c > 0 && c < 100 && !v.m_decoder.Is16BitSensor(c) && v.GetAutoIdCount(nGroup, nId) < 2) {
            nMilliVolts = mv;
            nCode = c;
        }
    }
    // The test cannot go on if no voltage qualifies.
    ASSERT_NE(nMilliVolts, 0);

    const BtAddress anAddress[2] = {0x0E7C00000A01ull, 0x0E7C00000B02ull};
    std::vector<std::unique_ptr<emu::CEmulatedBleUnit>> units;
    // The guard is declared after units, so it runs first and resets the view while both units
    // still exist.
    const auto guard = qScopeGuard([this] {
        m_pump.stop();
        m_pView.reset();
    });
    for (int k = 0; k < 2; ++k) {
        emu::CBleUnitConfig config;
        config.anIdMilliVolts[0] = nMilliVolts;
        // The third wave values, 23 and 33, keep the two units' data distinct.
        config.aWave[0] = {emu::EWave::Ramp, 900, 23 + 10 * k, 2048};
        config.dReportsPerSecond = 20;
        units.push_back(std::make_unique<emu::CEmulatedBleUnit>(config));
        auto& u = m_pRadio->units[anAddress[k]];
        // Each fake peer offers the service with both characteristics, so the view can find what
        // it needs on it.
        u.services = {BleServiceUuid()};
        u.chars[BleServiceUuid()] = {BleCommandCharUuid(), BleDataCharUuid()};
        emu::CEmulatedBleUnit* pUnit = units.back().get();
        // This captures the raw unit pointer, not a reference into units. A push_back may move the
        // unique_ptrs, but never the units they own.
        u.fnPeer = [this, pUnit](const QByteArray& d) {
            pUnit->Receive(reinterpret_cast<const std::uint8_t*>(d.constData()),
                           static_cast<std::size_t>(d.size()), Now());
        };
        m_pRadio->names[anAddress[k]] = QStringLiteral("Unit%1").arg(k);
    }
    // Packets are taken off the queue even while no GATT client exists for the address; those
    // packets are then dropped.
    QObject::connect(&m_pump, &QTimer::timeout, [&] {
        for (int k = 0; k < 2; ++k) {
            units[static_cast<std::size_t>(k)]->Tick(Now());
            auto& packets = units[static_cast<std::size_t>(k)]->Packets();
            CFakeGattClient* pClient = m_pRadio->GattClientFor(anAddress[k]);
            while (!packets.empty()) {
                const auto& p = packets.front();
                const QByteArray d(reinterpret_cast<const char*>(p.data()), static_cast<qsizetype>(p.size()));
                packets.pop_front();
                if (pClient) pClient->Notify(d);
            }
        }
    });
    m_pump.start(2);

    // This stands in for running the selection dialog. It discovers and connects both units, waits
    // for both to be identified, then clicks the measure whose key is {k, 0, 0} for each unit
    // before OK.
    v.m_fnRunBt4Select = [&] {
        CBt4SelectModel& m = v.m_bt4Select;
        m_pRadio->Find(anAddress[0]);
        m_pRadio->Find(anAddress[1]);
        m_pRadio->CompleteDiscovery();
        m.OnConnectButton(0);
        m.OnConnectButton(1);
        EXPECT_TRUE(
            WaitFor([&] { return v.m_aBleSlot[0].m_bIdentified && v.m_aBleSlot[1].m_bIdentified; }, WAIT_MS));
        // Existing assignments are cleared, so the clicks below start from nothing assigned.
        m.m_aAssign = {};
        const auto measures = m.Measures();
        for (int k = 0; k < 2; ++k)
            for (std::size_t i = 0; i < measures.size(); ++i)
                if (measures[i].key == CBleAssignment{k, 0, 0}) m.OnSensorListClick(static_cast<int>(i));
        return m.OnOK();
    };
    v.OnSelectBluetoothDevice();
    ASSERT_EQ(v.m_bBleMode, 1);
    ASSERT_EQ(v.m_abChannelOn[0], 1);
    ASSERT_EQ(v.m_abChannelOn[1], 1);
    EXPECT_EQ(v.m_anBleUnitOfChannel[0], 0);
    EXPECT_EQ(v.m_anBleUnitOfChannel[1], 1);
    EXPECT_EQ(v.m_anIdentifiedCode[0], nCode);
    EXPECT_EQ(v.m_anIdentifiedCode[1], nCode);
    EXPECT_TRUE(v.IsBluetoothLinkShown());

    // Positions 3 and 1 give 100 samples/s for 2 s, which the check two lines down sees as 200
    // samples.
    v.m_fnRunBt4RateTime = [&] {
        v.m_bt4RateTime.m_nRatePosition = 3; // 100 samples/s
        v.m_bt4RateTime.m_nTimePosition = 1; // 2 s
        v.m_bt4RateTime.m_bAutoStop = true;
        return true;
    };
    v.OnBleRateTime();
    ASSERT_EQ(v.m_nTotalSamples, 200);

    v.ToggleCapture();
    ASSERT_TRUE(WaitFor([&] { return v.m_bCapturing != 0; }, WAIT_MS));
    // Both units must stream during capture; after the stop, unit 0 must have stopped.
    EXPECT_TRUE(units[0]->Streaming());
    EXPECT_TRUE(units[1]->Streaming());
    StopAndWait();
    EXPECT_FALSE(units[0]->Streaming());
    ASSERT_EQ(v.m_nSampleCount, 200);
    // Channel ch must hold unit ch's Sample(0, i) at each capture-order index.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(v.CaptureOrderSample(ch, i), units[static_cast<std::size_t>(ch)]->Sample(0, i))
                << "channel " << ch << " sample " << i;
    // gtest evaluates the streamed message only when the check fails, which means Texts() is not
    // empty and front() has an element.
    EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();
}

// Input My Own Data with an LE unit: the unit's channel is the table's
// column once it is chosen; Start captures at the unit's slowest rate and
// the first aligned value becomes the row, and the capture stops.
TEST_F(BluetoothEmulator, OwnDataReadingFromAnLeUnit) {
    ASSERT_TRUE(CopyFolder(StagedInstallDir(), m_install.Path()));
    MakeView();
    CHostView& v = *m_pView;
    // The id voltage of the current sensor (group 1 id 12, -5..5 A over 0..5 V).
    int nMilliVolts = 0;
    // The scan looks for the voltage whose packed id is (1 << 8) | 12 = 268.
    for (int mv = 1; mv < 4000 && !nMilliVolts; ++mv)
        if (v.Catalogue().SensorIdFromVoltage(mv) == ((1 << 8) | 12)) nMilliVolts = mv;
    ASSERT_NE(nMilliVolts, 0);
    const BtAddress nAddress = 0x0E7C00000A01ull;
    emu::CBleUnitConfig config;
    config.anIdMilliVolts[0] = nMilliVolts;
    config.aWave[0] = {emu::EWave::Const, 0, 1, 2300};
    config.dReportsPerSecond = 20;
    // The unit is a local declared before the guard, so the view is reset while the unit still
    // exists.
    emu::CEmulatedBleUnit unit(config);
    auto& peer = m_pRadio->units[nAddress];
    peer.services = {BleServiceUuid()};
    peer.chars[BleServiceUuid()] = {BleCommandCharUuid(), BleDataCharUuid()};
    peer.fnPeer = [&](const QByteArray& d) {
        unit.Receive(reinterpret_cast<const std::uint8_t*>(d.constData()), static_cast<std::size_t>(d.size()),
                     Now());
    };
    m_pRadio->names[nAddress] = QStringLiteral("Unit0");
    const auto guard = qScopeGuard([this] {
        m_pump.stop();
        m_pView.reset();
    });
    QObject::connect(&m_pump, &QTimer::timeout, [&] {
        unit.Tick(Now());
        CFakeGattClient* pClient = m_pRadio->GattClientFor(nAddress);
        while (!unit.Packets().empty()) {
            const auto& p = unit.Packets().front();
            const QByteArray d(reinterpret_cast<const char*>(p.data()), static_cast<qsizetype>(p.size()));
            unit.Packets().pop_front();
            if (pClient) pClient->Notify(d);
        }
    });
    m_pump.start(2);

    v.m_fnRunBt4Select = [&] {
        CBt4SelectModel& m = v.m_bt4Select;
        m_pRadio->Find(nAddress);
        m_pRadio->CompleteDiscovery();
        m.OnConnectButton(0);
        EXPECT_TRUE(WaitFor([&] { return v.m_aBleSlot[0].m_bIdentified != 0; }, WAIT_MS));
        m.m_aAssign = {};
        const auto measures = m.Measures();
        for (std::size_t i = 0; i < measures.size(); ++i)
            if (measures[i].key == CBleAssignment{0, 0, 0}) m.OnSensorListClick(static_cast<int>(i));
        return m.OnOK();
    };
    v.OnSelectBluetoothDevice();
    ASSERT_EQ(v.m_bBleMode, 1);
    ASSERT_EQ(v.m_abChannelOn[0], 1);
    ASSERT_EQ(v.m_anIdentifiedCode[0], 109);

    // Tools, "Input My Own Data Mode", Start.
    RunOwnDataThroughTools(v, [&](CInputMyOwnData& dlg) {
        // The chosen unit's measurement is the table's column already.
        EXPECT_EQ(dlg.Caption(0)->text(), " CH1: " + v.m_strSensorName[0]);
        // Recorded writes are cleared, so the scan after the dialog sees only what Start caused.
        peer.written.clear();
        dlg.Button(CInputMyOwnData::BTN_START)->click();
        EXPECT_TRUE(WaitFor([&] { return dlg.Table().RowCount() == 1; }, WAIT_MS));
        EXPECT_TRUE(WaitFor([&] { return !unit.Streaming() && !v.m_bCapturing; }, WAIT_MS));
        EXPECT_TRUE(dlg.Button(CInputMyOwnData::BTN_START)->isEnabled());
        // The value is read only if the row exists, so a failed wait cannot index an empty table.
        if (dlg.Table().RowCount() == 1) {
            // Count 2300 is 2.8076 V; -5..5 A over 0..5 V gives 0.615 A,
            // shown with the sensor's two decimals.
            EXPECT_EQ(dlg.Table().Rows()[0][0].toStdString(), "0.62");
        }
    });
    // The start word asked for the unit's slowest rate (rate code 0), row 0.
    bool bStarted = false;
    // A two-byte write with the top bit of its second byte set counts as a start word. Each such
    // write must carry 0 in its first byte, and at least one must be seen.
    for (const QByteArray& d : peer.written)
        if (d.size() == 2 && (static_cast<BYTE>(d[1]) & 0x80)) {
            bStarted = true;
            EXPECT_EQ(static_cast<BYTE>(d[0]), 0);
        }
    EXPECT_TRUE(bStarted);
    // The message is evaluated only on failure, when Texts() has an element.
    EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();
}

// A logger's log downloaded as a capture: it ends at the announced count, or
// after a while without packets when the unit sends fewer.
class RemoteLogDownload : public BluetoothEmulator, public ::testing::WithParamInterface<int> {};

TEST_P(RemoteLogDownload, EndsAtTheAnnouncedCountOrWhenTheUnitFallsSilent) {
    // The number of log samples the unit actually sends comes from the parameter: 300, 400 or 120.
    const int nSent = GetParam();
    const int nAnnounced = 300;
    ASSERT_TRUE(CopyFolder(StagedInstallDir(), m_install.Path()));
    std::unique_ptr<emu::CEmulatedBleUnit> pUnit;
    const auto guard = qScopeGuard([this] {
        m_pump.stop();
        m_pView.reset();
    });
    MakeView();
    CHostView& v = *m_pView;
    // This sets the silence the view waits before ending the download, so the 120 case finishes
    // shortly after the unit stops sending.
    v.m_nRemLogIdleMs = 300;
    // The same qualifying-voltage scan as in the two-unit test, keeping only the voltage.
    int nMilliVolts = 0;
    for (int mv = 1; mv < 4000 && !nMilliVolts; ++mv) {
        const int nPacked = v.Catalogue().SensorIdFromVoltage(mv);
        if (nPacked <= 0) continue;
        const int c = v.SensorCodeFromGroupId((nPacked >> 8) & 0x0F, nPacked & 0xFF);
        if (c > 0 && c < 100 && !v.m_decoder.Is16BitSensor(c) &&
            v.GetAutoIdCount((nPacked >> 8) & 0x0F, nPacked & 0xFF) < 2)
            nMilliVolts = mv;
    }
    ASSERT_NE(nMilliVolts, 0);
    emu::CBleUnitConfig config;
    config.anIdMilliVolts[0] = nMilliVolts;
    config.dReportsPerSecond = 20;
    config.nLogRatePosition = 2; // 50 samples/s
    config.nLogSeconds = 60;
    config.nLogSamples = nAnnounced;
    config.nLogSamplesSent = nSent;
    config.logWave = {emu::EWave::Ramp, 700, 41, 2048};
    pUnit = std::make_unique<emu::CEmulatedBleUnit>(config);
    const BtAddress nAddress = 0x0E7C00000C03ull;
    auto& u = m_pRadio->units[nAddress];
    u.services = {BleServiceUuid()};
    // The characteristics are listed in the opposite order to the other tests.
    u.chars[BleServiceUuid()] = {BleDataCharUuid(), BleCommandCharUuid()};
    // Captures pUnit by reference, so calls read the unit created on the line above rather than
    // the null it held at declaration.
    u.fnPeer = [&](const QByteArray& d) {
        pUnit->Receive(reinterpret_cast<const std::uint8_t*>(d.constData()),
                       static_cast<std::size_t>(d.size()), Now());
    };
    m_pRadio->names[nAddress] = "Logger";
    QObject::connect(&m_pump, &QTimer::timeout, [&] {
        pUnit->Tick(Now());
        CFakeGattClient* pClient = m_pRadio->GattClientFor(nAddress);
        while (!pUnit->Packets().empty()) {
            // A copy, not a reference, is taken because the element is popped before it is used.
            const auto p = pUnit->Packets().front();
            pUnit->Packets().pop_front();
            if (pClient)
                pClient->Notify(
                    QByteArray(reinterpret_cast<const char*>(p.data()), static_cast<qsizetype>(p.size())));
        }
    });
    m_pump.start(2);

    // No CompleteDiscovery call here. The first listed measure, index 0, is clicked.
    v.m_fnRunBt4Select = [&] {
        m_pRadio->Find(nAddress);
        v.m_bt4Select.OnConnectButton(0);
        EXPECT_TRUE(WaitFor([&] { return v.m_aBleSlot[0].m_bIdentified != 0; }, WAIT_MS));
        v.m_bt4Select.m_aAssign = {};
        v.m_bt4Select.OnSensorListClick(0);
        return v.m_bt4Select.OnOK();
    };
    v.OnSelectBluetoothDevice();
    ASSERT_EQ(v.m_abChannelOn[0], 1);

    // This stands in for the load dialog. It waits for Load to become enabled, checks the rate and
    // time text the unit's log settings produce, and proceeds only if Load is enabled.
    v.m_fnRunRemLogLoad = [&](CRemLogLoadModel& m) {
        EXPECT_TRUE(WaitFor([&] { return m.m_bLoadEnabled; }, WAIT_MS));
        EXPECT_EQ(m.m_strRate, "50 Samples/s");
        EXPECT_EQ(m.m_strTime, "1 Min");
        return m.m_bLoadEnabled;
    };
    v.OnRemoteLogData();
    // Loading starts at once, with the count the unit announced.
    ASSERT_EQ(v.m_bRemoteLogLoading, 1);
    ASSERT_EQ(v.m_nRemoteLogSamples, nAnnounced);
    StopAndWait();
    EXPECT_EQ(v.m_bRemoteLogLoading, 0);
    // With 300 sent, the download ends at 300; with 400, it is capped at the announced 300; with
    // 120, it ends at 120 once the unit falls silent.
    ASSERT_EQ(v.m_nSampleCount, std::min(nSent, nAnnounced));
    for (int i = 0; i < v.m_nSampleCount; ++i)
        ASSERT_EQ(v.CaptureOrderSample(0, i), pUnit->LogSample(i)) << "sample " << i;
}

// The three counts cover a unit sending exactly as many samples as it announced, more than it
// announced, and fewer.
INSTANTIATE_TEST_SUITE_P(Counts, RemoteLogDownload, ::testing::Values(300, 400, 120));

} // namespace
