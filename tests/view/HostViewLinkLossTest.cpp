// A link that dies during a capture ends it, however soon the interface is
// back; and the watchdog's device search runs once per tick. The view runs
// its real reader thread against the HID and vendor-USB stand-ins.
#include "view/HostView.h"

#include "GuiSupport.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "platform/SerialPort.h"
#include "platform/testing/FakeBluetooth.h"
#include "platform/testing/FakeLinkBackends.h"
#include "view/CommandIds.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
constexpr int WAIT_MS = 8000;
constexpr COLORREF LINK_LAMP_WHITE = RGB(255, 255, 255);
const std::vector<BYTE> SETUP_FRAME_START = {0x00, 0xAA, 0x11, 0x01};
const std::vector<BYTE> STOP_COMMAND = {0x00, 0xAA, 0x01, 0x03, 0x55};

struct CLinkLossFixture : ::testing::Test, CFakeLinksView {
    // A capture as it runs after an acknowledged start.
    static void RunCapture(CHostView& v) {
        v.m_abChannelOn[0] = 1;
        v.m_abChannelRange[0] = 0xA1; // the interface reports a voltage sensor there
        v.m_bCapturing = 1;
        v.m_nDrawState = DRAW_RUNNING;
    }
    static bool Stopped(const CHostView& v) {
        return v.m_nDrawState == DRAW_STOPPED && !v.m_bCapturing && !v.IsCaptureChanging();
    }
    bool WrittenStartsWith(size_t nFrom, const std::vector<BYTE>& prefix) {
        std::lock_guard lock(m_hid.state.mutex);
        for (size_t i = nFrom; i < m_hid.state.written.size(); ++i) {
            const auto& r = m_hid.state.written[i];
            if (r.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), r.begin())) return true;
        }
        return false;
    }
    // After the watchdog tick in which a lost link ended the capture: the
    // lamp is red until the next tick, white until the one after, then green,
    // with the link-down labels shown until it is green again.
    static void ExpectLostLinkSign(CHostView& v) {
        EXPECT_EQ(v.m_clrLinkIndicator, LINK_LAMP_DOWN);
        EXPECT_EQ(v.m_bBatteryLabelsVisible, 1);
        v.OnTimer(TIMER_LINK_WATCHDOG);
        EXPECT_EQ(v.m_clrLinkIndicator, LINK_LAMP_WHITE);
        EXPECT_EQ(v.m_bBatteryLabelsVisible, 1);
        v.OnTimer(TIMER_LINK_WATCHDOG);
        EXPECT_EQ(v.m_clrLinkIndicator, LINK_LAMP_UP);
        EXPECT_EQ(v.m_bBatteryLabelsVisible, 0);
        EXPECT_EQ(v.m_bDisconnected, 0);
    }
    size_t WrittenCount() {
        std::lock_guard lock(m_hid.state.mutex);
        return m_hid.state.written.size();
    }
};

} // namespace

TEST_F(CLinkLossFixture, AHidLinkThatDiesEndsTheCaptureEvenWhenTheInterfaceIsBackAtTheNextTick) {
    m_hid.devices = {{"/dev/hidraw-fake", HID_VENDOR_ID, HID_PRODUCT_ID}};
    CHostView& v = MakeView();
    ASSERT_EQ(v.m_bDisconnected, 0);
    ASSERT_EQ(v.m_link.LinkMode(), CDeviceLink::LINK_MODE_HID);
    RunCapture(v);

    // Unplugged and plugged back in before the watchdog looks: the reader sees the error at once.
    m_hid.QueueReadError();
    ASSERT_TRUE(WaitFor([&] { return v.m_bLinkLost != 0; }, WAIT_MS));
    EXPECT_EQ(v.m_bDisconnected, 1);
    EXPECT_EQ(v.m_bCapturing, 1) << "the watchdog ends the capture";

    const size_t nBefore = WrittenCount();
    v.OnTimer(TIMER_LINK_WATCHDOG);
    EXPECT_EQ(v.m_bDisconnected, 0) << "the interface is found back in the same tick";
    EXPECT_EQ(v.m_bLinkLost, 0);
    ASSERT_TRUE(WaitFor([&] { return Stopped(v); }, WAIT_MS));
    EXPECT_TRUE(WrittenStartsWith(nBefore, STOP_COMMAND)) << "the stop goes to the interface found back";
    EXPECT_EQ(v.m_strModeCaption, "GRAPHICAL MODE");
    // Why the capture ended shows for a whole blink cycle: red, then white,
    // then the lamp is green again.
    ExpectLostLinkSign(v);

    // The next Start starts a new capture rather than stopping a dead one.
    const size_t nBeforeStart = WrittenCount();
    v.ToggleCapture();
    EXPECT_TRUE(v.IsCaptureChanging());
    EXPECT_TRUE(WrittenStartsWith(nBeforeStart, SETUP_FRAME_START));
    EXPECT_FALSE(WrittenStartsWith(nBeforeStart, STOP_COMMAND));
}

TEST_F(CLinkLossFixture, AVendorUsbTransferThatFindsTheDeviceGoneEndsTheCapture) {
    m_usb.deviceCount = {{USB_PRODUCT_ID[0], 1}};
    CHostView& v = MakeView();
    ASSERT_EQ(v.m_bDisconnected, 0);
    ASSERT_EQ(v.m_bLinkOpen, 0);
    ASSERT_TRUE(v.m_pUsbPort->PipesOpen());
    RunCapture(v);

    m_usb.QueueRead({}, EUsbResult::NoDevice);
    ASSERT_TRUE(WaitFor([&] { return v.m_bLinkLost != 0; }, WAIT_MS));
    // Still attached by the time the watchdog looks: it reconnects, and the capture ends all the same.
    v.OnTimer(TIMER_LINK_WATCHDOG);
    EXPECT_EQ(v.m_bDisconnected, 0);
    EXPECT_TRUE(v.m_pUsbPort->PipesOpen());
    ASSERT_TRUE(WaitFor([&] { return Stopped(v); }, WAIT_MS));
    ExpectLostLinkSign(v);
}

TEST_F(CLinkLossFixture, ALossSeenBeforeANewCaptureIsAcknowledgedDoesNotEndIt) {
    m_hid.devices = {{"/dev/hidraw-fake", HID_VENDOR_ID, HID_PRODUCT_ID}};
    CHostView& v = MakeView();
    v.m_bLinkLost = 1;
    v.m_abChannelOn[0] = 1;
    v.m_abChannelRange[0] = 0xA1; // the interface reports a voltage sensor there
    // The interface acknowledges a start made after the loss.
    v.ToggleCapture();
    ASSERT_TRUE(v.IsCaptureChanging());
    m_hid.QueueReport({0xAA, 0x02, 0x05, 0x00, 0x55});
    ASSERT_TRUE(WaitFor([&] { return v.m_bCapturing != 0; }, WAIT_MS));
    EXPECT_EQ(v.m_bLinkLost, 0);
    v.OnTimer(TIMER_LINK_WATCHDOG);
    EXPECT_EQ(v.m_bCapturing, 1);
    EXPECT_FALSE(v.IsCaptureChanging());
}

TEST_F(CLinkLossFixture, WithNothingConnectedTheReaderWakesSeldom) {
    // Whatever could bring samples (the interface found again, the Bluetooth
    // links, the sound card) wakes the reader itself; on its own it wakes
    // once in two seconds at most, so a program left without an interface
    // costs next to nothing.
    CHostView& v = MakeView();
    ASSERT_EQ(v.m_bDisconnected, 1);
    WaitFor([] { return false; }, 200);
    const auto nPasses = v.m_readerThread.PassCount();
    WaitFor([] { return false; }, 4500);
    EXPECT_LE(v.m_readerThread.PassCount() - nPasses, 3u);
}

TEST_F(CLinkLossFixture, TheDeviceSearchRunsOncePerWatchdogTick) {
    CHostView& v = MakeView();
    ASSERT_EQ(v.m_bDisconnected, 1);
    const int nHid = m_hid.Enumerations();
    const int nPorts = m_ports.nListings;
    const int nUsb = m_usb.nDeviceCounts;
    constexpr int TICKS = 5;
    for (int i = 0; i < TICKS; ++i)
        v.OnTimer(TIMER_LINK_WATCHDOG);
    EXPECT_EQ(m_hid.Enumerations() - nHid, TICKS) << "one HID enumeration per tick";
    EXPECT_EQ(m_ports.nListings - nPorts, TICKS) << "one serial port listing per tick";
    EXPECT_EQ(m_usb.nDeviceCounts - nUsb, 2 * TICKS) << "one look per vendor-USB product id per tick";
    EXPECT_EQ(v.m_bDisconnected, 1);

    // The reader never searches: while nothing is connected it only sleeps.
    const int nHidIdle = m_hid.Enumerations();
    const auto nPasses = v.m_readerThread.PassCount();
    WaitFor([] { return false; }, 300); // the event loop runs, no tick falls due
    EXPECT_EQ(m_hid.Enumerations() - nHidIdle, 0);
    EXPECT_LE(v.m_readerThread.PassCount() - nPasses, 2u) << "the idle reader sleeps rather than polls";

    // Plugged in: the next tick finds it and the sleeping reader starts reading.
    m_hid.devices = {{"/dev/hidraw-fake", HID_VENDOR_ID, HID_PRODUCT_ID}};
    v.OnTimer(TIMER_LINK_WATCHDOG);
    EXPECT_EQ(v.m_bDisconnected, 0);
    EXPECT_EQ(v.m_clrLinkIndicator, LINK_LAMP_UP);
    EXPECT_EQ(v.m_bBatteryLabelsVisible, 0);
    m_hid.QueueReport({0xAA, 0x02, 0x0D, 0x00, 0x55}); // battery low
    EXPECT_TRUE(WaitFor([&] { return v.m_bBatteryLow != 0; }, WAIT_MS));
}

TEST_F(CLinkLossFixture, ASerialLinkTheWatchdogGivesUpIsClosedAndOnlyTheReaderParsesAfterwards) {
    CHostView& v = MakeView(); // no wired interface yet
    ASSERT_EQ(v.m_bDisconnected, 1);
    auto manager = std::make_unique<CFakeBluetoothManager>();
    CFakeBluetoothRadio* pRadio = manager->AddRadio();
    v.SetBluetoothManager(std::move(manager));
    pRadio->paired = {0x001122334455ull};
    pRadio->names[0x001122334455ull] = "AB12";
    ConnectFirstBluetoothSerial(v);
    ASSERT_EQ(v.m_bRfcommLink, 1);
    CFakeRfcommClient* pLink = pRadio->rfcomm.pLive;
    ASSERT_TRUE(pLink && pLink->IsConnected());

    // The interface never answers: the watchdog gives the link up, and closes it.
    for (int i = 0; i < 10 && v.m_bRfcommLink; ++i)
        v.OnTimer(TIMER_LINK_WATCHDOG);
    ASSERT_EQ(v.m_bRfcommLink, 0);
    EXPECT_FALSE(pLink->IsConnected());

    // A wired interface is found; its reader parses while data events of the
    // closed link, already on their way, still arrive on this thread.
    m_hid.devices = {{"/dev/hidraw-fake", HID_VENDOR_ID, HID_PRODUCT_ID}};
    v.OnTimer(TIMER_LINK_WATCHDOG);
    ASSERT_EQ(v.m_bLinkOpen, 1);
    for (int i = 0; i < 200; ++i) {
        m_hid.QueueReport({0xAA, 0x02, 0x05, 0x00, 0x55});
        pLink->Deliver({0xAA, 0x02, 0x05, 0x00, 0x55, 0xAA, 0x05});
    }
    ASSERT_TRUE(WaitFor(
        [&] {
            std::lock_guard lock(m_hid.state.mutex);
            return m_hid.state.readQueue.empty();
        },
        WAIT_MS));
    // With the reader parked, a late event's half frame leaves the parser
    // where the reader's whole frames left it.
    v.m_readerThread.Pause();
    pLink->Deliver({0xAA, 0x05});
    EXPECT_EQ(v.m_parser.RxState(), CFrameParser::RX_SYNC);
    EXPECT_TRUE(v.m_abRfcommQueue.empty());
    v.m_readerThread.Resume();
}
