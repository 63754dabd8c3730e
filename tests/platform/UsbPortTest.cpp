// The vendor-USB port against an in-memory stand-in for libusb.
#include "platform/UsbPort.h"
#include "platform/Notifier.h"
#include "platform/testing/FakeLinkBackends.h"
#include "resources/StringTable.h"

#include <gtest/gtest.h>

namespace {

// Members are built in declaration order. The notifier therefore exists before m_scope takes its
// address, and the backend exists before m_port is given it. LoadDriver runs in the body, so every
// test starts with the library loaded but nothing connected. The port is destroyed before the
// backend it uses.
class UsbPort : public ::testing::Test {
protected:
    UsbPort() : m_scope(&m_notifier), m_port(&m_usb) { m_port.LoadDriver(); }

    CRecordingNotifier m_notifier;
    CScopedNotifier m_scope;
    CFakeUsbBackend m_usb;
    CUSBPort m_port;
};

} // namespace

// With both product ids listed, Connect opens only 0xFE5F and records kind 0. A separate port,
// whose backend lists only 0x01F6 with a count of 2, gets kind 1 and keeps the count 2 in
// m_dwDeviceCount.
TEST_F(UsbPort, TheFirstKindIsPreferredOverTheSecond) {
    m_usb.deviceCount = {{0x01F6, 1}, {0xFE5F, 1}};
    EXPECT_EQ(m_port.Connect(), USB_CONNECTED);
    EXPECT_EQ(m_port.m_bNotConnected.load(), 0);
    EXPECT_EQ(m_port.m_nDeviceKind.load(), 0);
    ASSERT_EQ(m_usb.state.openedProducts.size(), 1u);
    EXPECT_EQ(m_usb.state.openedProducts[0], 0xFE5F);

    CFakeUsbBackend onlySecond;
    onlySecond.deviceCount = {{0x01F6, 2}};
    CUSBPort port(&onlySecond);
    port.LoadDriver();
    EXPECT_EQ(port.Connect(), USB_CONNECTED);
    EXPECT_EQ(port.m_nDeviceKind.load(), 1);
    EXPECT_EQ(port.m_dwDeviceCount, 2u);
}

// With no device listed, Connect reports not connected. Read and Write both return 0, and Read
// sets the length to 0. None of this posts a notice.
TEST_F(UsbPort, NoDeviceMeansNotConnectedAndQuietReadsAndWrites) {
    EXPECT_EQ(m_port.Connect(), USB_NOT_CONNECTED);
    EXPECT_EQ(m_port.m_bNotConnected.load(), 1);
    BYTE buf[128];
    DWORD dwLen = 128;
    EXPECT_EQ(m_port.Read(buf, dwLen, USB_READ_TIMEOUT_MS), 0);
    EXPECT_EQ(dwLen, 0u);
    EXPECT_EQ(m_port.Write(buf, 4, USB_WRITE_TIMEOUT_MS), 0);
    EXPECT_TRUE(m_notifier.Texts().empty());
}

// Each case queues one read result. Read returns 1 when the whole request arrived, 2 when fewer
// bytes came (a short packet, or bytes before a time-out), and 0 when nothing came or the transfer
// failed. The length is the byte count handed back, which is 0 on an error even though 12 bytes
// were queued.
TEST_F(UsbPort, ReadResults) {
    using R = EUsbResult;
    struct CCase {
        const char* pszName;
        R eResult;
        int nArrived;
        int nExpected;
        DWORD dwExpectedLength;
    };
    const CCase cases[] = {
        {"request filled", R::Ok, 128, 1, 128},
        {"short packet", R::Ok, 40, 2, 40},
        {"bytes before the time-out", R::Timeout, 40, 2, 40},
        {"time-out without bytes", R::Timeout, 0, 0, 0},
        {"transfer error", R::Error, 12, 0, 0},
    };
    m_usb.deviceCount = {{0xFE5F, 1}};
    ASSERT_EQ(m_port.Connect(), USB_CONNECTED);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::vector<BYTE> data(static_cast<size_t>(c.nArrived));
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<BYTE>(i * 3);
        m_usb.state.reads.push_back({c.eResult, data, -1});
        BYTE buf[USB_READ_SIZE] = {};
        DWORD dwLen = USB_READ_SIZE;
        EXPECT_EQ(m_port.Read(buf, dwLen, USB_READ_TIMEOUT_MS), c.nExpected);
        EXPECT_EQ(dwLen, c.dwExpectedLength);
        for (DWORD i = 0; i < dwLen; ++i)
            EXPECT_EQ(buf[i], data[i]);
    }
    // The time-out passed to Read is the one the backend receives. None of these results, the
    // error included, closes the pipes.
    EXPECT_EQ(m_usb.state.readTimeouts.front(), USB_READ_TIMEOUT_MS);
    EXPECT_TRUE(m_port.PipesOpen());
}

// With nothing queued, the first write goes out whole and returns 1. An Ok result that sends only
// 2 of the 4 bytes still returns 0, and so does a time-out, which leaves the pipes open.
TEST_F(UsbPort, WritesReportSuccessOnlyWhenEverythingWentOut) {
    m_usb.deviceCount = {{0xFE5F, 1}};
    ASSERT_EQ(m_port.Connect(), USB_CONNECTED);
    const BYTE frame[] = {0xAA, 0x01, 0x02, 0x55};
    EXPECT_EQ(m_port.Write(frame, 4, USB_WRITE_TIMEOUT_MS), 1);
    ASSERT_EQ(m_usb.state.written.size(), 1u);
    EXPECT_EQ(m_usb.state.written[0], std::vector<BYTE>(frame, frame + 4));
    m_usb.state.writes.push_back({EUsbResult::Ok, {}, 2});
    EXPECT_EQ(m_port.Write(frame, 4, USB_WRITE_TIMEOUT_MS), 0) << "half a frame is a failure";
    m_usb.state.writes.push_back({EUsbResult::Timeout, {}, 0});
    EXPECT_EQ(m_port.Write(frame, 4, USB_WRITE_TIMEOUT_MS), 0);
    EXPECT_TRUE(m_port.PipesOpen()) << "a time-out does not close the pipes";
}

// A NoDevice result, from a write or from a read, closes the pipes and releases the device, so
// OpenCount drops to 0. The next Connect opens it exactly once.
TEST_F(UsbPort, AnUnpluggedDeviceClosesThePipesAndConnectOpensThemAfresh) {
    m_usb.deviceCount = {{0xFE5F, 1}};
    ASSERT_EQ(m_port.Connect(), USB_CONNECTED);
    m_usb.state.writes.push_back({EUsbResult::NoDevice, {}, 0});
    const BYTE frame[] = {0xAA, 0x01, 0x03, 0x55};
    EXPECT_EQ(m_port.Write(frame, 4, USB_WRITE_TIMEOUT_MS), 0);
    EXPECT_FALSE(m_port.PipesOpen());
    EXPECT_EQ(m_usb.OpenCount(), 0);
    EXPECT_EQ(m_port.Connect(), USB_CONNECTED);
    EXPECT_EQ(m_usb.OpenCount(), 1);

    // The same when a read notices it.
    m_usb.state.reads.push_back({EUsbResult::NoDevice, {}, -1});
    BYTE buf[USB_READ_SIZE];
    DWORD dwLen = USB_READ_SIZE;
    EXPECT_EQ(m_port.Read(buf, dwLen, USB_READ_TIMEOUT_MS), 0);
    EXPECT_FALSE(m_port.PipesOpen());
}

// While connected, a repeated Connect or a Reconnect keeps the one open device rather than opening
// another. Once the device is no longer listed, Connect releases it and marks the port not
// connected.
TEST_F(UsbPort, RepeatedConnectsHoldOneDeviceAndReleaseItWhenItIsGone) {
    m_usb.deviceCount = {{0xFE5F, 1}};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(m_port.Connect(), USB_CONNECTED);
    EXPECT_EQ(m_usb.OpenCount(), 1);
    EXPECT_EQ(m_port.Reconnect(), USB_CONNECTED);
    EXPECT_EQ(m_usb.OpenCount(), 1);
    m_usb.deviceCount.clear();
    EXPECT_EQ(m_port.Connect(), USB_NOT_CONNECTED);
    EXPECT_EQ(m_usb.OpenCount(), 0);
    EXPECT_EQ(m_port.m_bNotConnected.load(), 1);
}

// A device that is listed but fails to open leaves the port not connected, with its pipes closed.
TEST_F(UsbPort, ADeviceThatCannotBeOpenedIsNotConnected) {
    m_usb.deviceCount = {{0xFE5F, 1}};
    m_usb.bOpenFails = true;
    EXPECT_EQ(m_port.Connect(), USB_NOT_CONNECTED);
    EXPECT_FALSE(m_port.PipesOpen());
}

// When the library fails to start, LoadDriver posts exactly one notice with this exact text. Later
// Connect and Reconnect calls stay not connected, even with a device listed, and add no further
// notice.
TEST(UsbPortDriver, ALibraryThatCannotStartIsReportedOnceAndStaysNotConnected) {
    CRecordingNotifier notifier;
    CScopedNotifier scope(&notifier);
    CFakeUsbBackend usb;
    usb.bInitOk = false;
    usb.deviceCount = {{0xFE5F, 1}};
    CUSBPort port(&usb);
    port.LoadDriver();
    ASSERT_EQ(notifier.Texts().size(), 1u);
    EXPECT_EQ(notifier.Texts()[0], "Error: Can't Load mpusbapi.dll");
    EXPECT_EQ(port.Connect(), USB_NOT_CONNECTED);
    EXPECT_EQ(port.Reconnect(), USB_NOT_CONNECTED);
    EXPECT_EQ(notifier.Texts().size(), 1u);
}

// This uses the real library through the default constructor, and is skipped where a device is
// actually attached.
TEST(UsbPortDriver, TheRealLibraryWithoutADeviceIsNotConnected) {
    CRecordingNotifier notifier;
    CScopedNotifier scope(&notifier);
    CUSBPort port;
    port.LoadDriver();
    if (port.Connect() == USB_CONNECTED) GTEST_SKIP() << "an interface is attached to this machine";
    EXPECT_FALSE(port.PipesOpen());
    BYTE buf[USB_READ_SIZE];
    DWORD dwLen = USB_READ_SIZE;
    EXPECT_EQ(port.Read(buf, dwLen, USB_READ_TIMEOUT_MS), 0);
    EXPECT_EQ(dwLen, 0u);
}
