// The device link over HID, against an in-memory HID back end.
#include "platform/DeviceLink.h"
#include "platform/testing/FakeLinkBackends.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <numeric>

namespace {

// Keeps the COM search away from a port named in the environment.
class CNoPortOverride {
public:
    // Records whether the variable was set at all, since unset and set-to-empty differ; the
    // fixture declares this member first, so the variable is cleared before the link is built and
    // restored only after the link is gone.
    CNoPortOverride() : m_old(qgetenv(SERIAL_PORT_ENV)), m_bHad(qEnvironmentVariableIsSet(SERIAL_PORT_ENV)) {
        qunsetenv(SERIAL_PORT_ENV);
    }
    ~CNoPortOverride() {
        // Only a value that existed is put back; a variable that was unset stays unset after the
        // constructor's qunsetenv.
        if (m_bHad) qputenv(SERIAL_PORT_ENV, m_old);
    }

private:
    QByteArray m_old;
    bool m_bHad;
};

class HidLink : public ::testing::Test {
protected:
    // Members are built in declaration order, so m_hid and m_ports already exist when m_link
    // receives their addresses.
    HidLink() : m_link(&m_hid, &m_ports) {
        // One matching interface is listed, so each test starts with a device that Connect can
        // find; tests that want none clear or replace the list.
        m_hid.devices.push_back({"/dev/hidraw7", HID_VENDOR_ID, HID_PRODUCT_ID});
    }
    // Fills 1, 2, …, nCount, so for the lengths used here (at most 130) no data byte equals the
    // zero report id or the 0xFF fill byte.
    std::vector<BYTE> Bytes(int nCount) {
        std::vector<BYTE> v(static_cast<size_t>(nCount));
        std::iota(v.begin(), v.end(), BYTE{1});
        return v;
    }

    CNoPortOverride m_noOverride;
    CFakeHidBackend m_hid;
    CFakeSerialPortEnumerator m_ports;
    CDeviceLink m_link;
};

} // namespace

TEST_F(HidLink, ConnectOpensTheHidInterfaceForReadingAndWriting) {
    ASSERT_TRUE(m_link.Connect());
    EXPECT_EQ(m_link.LinkMode(), CDeviceLink::LINK_MODE_HID);
    EXPECT_EQ(m_link.m_bHidFound.load(), 1);
    // Two handles are open after one Connect, and the second Connect below leaves the open-call
    // count at two.
    EXPECT_EQ(m_hid.OpenCount(), 2);
    // A second Connect on the open link touches nothing.
    EXPECT_TRUE(m_link.Connect());
    EXPECT_EQ(m_hid.state.nOpenCalls, 2);
}

TEST_F(HidLink, WritesGoOutAsReportsWithIdZeroAndFillBytes) {
    struct CCase {
        int nLength;
        size_t nReports;
    };
    // 64 bytes fill one report exactly; 65 spill one byte into a second report; 130 = 64 + 64 + 2
    // needs three.
    for (const CCase c : {CCase{20, 1}, CCase{64, 1}, CCase{65, 2}, CCase{130, 3}}) {
        SCOPED_TRACE(c.nLength);
        m_hid.state.written.clear();
        ASSERT_TRUE(m_link.Connect());
        const auto data = Bytes(c.nLength);
        ASSERT_TRUE(m_link.Write(data.data(), c.nLength));
        ASSERT_EQ(m_hid.state.written.size(), c.nReports);
        for (size_t r = 0; r < c.nReports; ++r) {
            const auto& report = m_hid.state.written[r];
            // Each report is 65 bytes: one id byte followed by 64 payload bytes.
            ASSERT_EQ(report.size(), 65u);
            EXPECT_EQ(report[0], 0);
            for (size_t i = 0; i < 64; ++i) {
                const size_t nPos = r * 64 + i;
                // Past the end of the data the payload is padded with 0xFF. For 65 bytes, report 1
                // byte 0 has nPos 64, which is data[64] (value 65), and its other 63 bytes are
                // fill.
                EXPECT_EQ(report[i + 1], nPos < data.size() ? data[nPos] : 0xFF)
                    << "report " << r << " byte " << i;
            }
        }
    }
}

TEST_F(HidLink, WriteFailsWhenAnyReportFails) {
    ASSERT_TRUE(m_link.Connect());
    const auto data = Bytes(130);
    for (int nFail : {0, 1, 2}) {
        SCOPED_TRACE(nFail);
        m_hid.state.written.clear();
        // nFailWriteAt picks the zero-based report the fake refuses, and the expectation counts
        // that refused report as written, hence nFail + 1.
        m_hid.state.nFailWriteAt = nFail;
        EXPECT_FALSE(m_link.Write(data.data(), 130));
        EXPECT_EQ(m_hid.state.written.size(), static_cast<size_t>(nFail + 1)) << "stops at the failed report";
    }
}

TEST_F(HidLink, ReadHandsOverTheReportBytesAsTheyCame) {
    ASSERT_TRUE(m_link.Connect());
    std::vector<BYTE> report(64);
    std::iota(report.begin(), report.end(), BYTE{0xAA}); // first byte is data, not a report id
    m_hid.QueueReport(report);
    BYTE buf[256] = {};
    ASSERT_EQ(m_link.Read(buf, 64), 64);
    EXPECT_TRUE(std::equal(report.begin(), report.end(), buf));
    // Nothing waiting: 0, and the link stays open.
    EXPECT_EQ(m_link.Read(buf, 64), 0);
    EXPECT_TRUE(m_link.IsOpen());
}

TEST_F(HidLink, ASmallerReadKeepsTheRestOfTheReport) {
    ASSERT_TRUE(m_link.Connect());
    std::vector<BYTE> report(64);
    std::iota(report.begin(), report.end(), BYTE{0});
    m_hid.QueueReport(report);
    std::vector<BYTE> got;
    BYTE buf[64];
    for (int i = 0; i < 10; ++i) {
        // Ten reads of up to 10 bytes leave room for 100 bytes, more than the 64 queued. For got
        // to equal the report, each read must keep its leftover for the next one.
        const WORD n = m_link.Read(buf, 10);
        ASSERT_LE(n, 10);
        got.insert(got.end(), buf, buf + n);
    }
    EXPECT_EQ(got, report);
}

TEST_F(HidLink, AReadErrorMeansTheDeviceIsGoneAndConnectSearchesAgain) {
    ASSERT_TRUE(m_link.Connect());
    m_hid.QueueReadError();
    BYTE buf[64];
    // A read error comes back as LINK_DEVICE_GONE, not 0, because 0 means only that nothing is
    // waiting.
    EXPECT_EQ(m_link.Read(buf, 64), LINK_DEVICE_GONE);
    // The reader closes the link; the device is no longer there.
    m_link.Close();
    EXPECT_EQ(m_hid.OpenCount(), 0);
    m_hid.devices.clear();
    // With the device list empty, Connect has to search afresh and fail rather than treat the
    // closed link as usable.
    EXPECT_FALSE(m_link.Connect()) << "a closed link must not report itself open";
    EXPECT_FALSE(m_link.Write(buf, 4));
    EXPECT_EQ(m_link.Read(buf, 64), 0);
    // Plugged back in: the next attempt finds it, and nothing piled up.
    m_hid.devices.push_back({"/dev/hidraw8", HID_VENDOR_ID, HID_PRODUCT_ID});
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(m_link.Connect());
    // Five Connects on the replugged device still leave exactly two handles, so a Connect on an
    // open link opens nothing more.
    EXPECT_EQ(m_hid.OpenCount(), 2);
}

TEST_F(HidLink, AnInterfaceThatCannotBeOpenedIsPassedOver) {
    // The unopenable interface goes first so the search meets it before the good one.
    m_hid.devices.insert(m_hid.devices.begin(), {"/dev/hidraw3", HID_VENDOR_ID, HID_PRODUCT_ID});
    m_hid.unopenable.push_back("/dev/hidraw3");
    ASSERT_TRUE(m_link.Connect());
    // Two handles are open, so the search went on to /dev/hidraw7 after the failed open.
    EXPECT_EQ(m_hid.OpenCount(), 2);
}

TEST_F(HidLink, OtherIdsAndAMissingLibraryLeaveTheLinkClosed) {
    // The vendor id matches but the product id does not, so the interface is not taken.
    m_hid.devices = {{"/dev/hidraw1", HID_VENDOR_ID, 0x0001}};
    EXPECT_FALSE(m_link.Connect());
    EXPECT_EQ(m_link.LinkMode(), CDeviceLink::LINK_MODE_NONE);

    CFakeHidBackend noLibrary;
    noLibrary.bInitOk = false;
    noLibrary.devices.push_back({"/dev/hidraw7", HID_VENDOR_ID, HID_PRODUCT_ID});
    // The back end's init fails, which the link records as m_bHidLibrary 0; Connect then makes no
    // open call at all.
    CDeviceLink link(&noLibrary, &m_ports);
    EXPECT_EQ(link.m_bHidLibrary, 0);
    EXPECT_FALSE(link.Connect());
    EXPECT_EQ(noLibrary.state.nOpenCalls, 0);
    BYTE buf[8] = {};
    EXPECT_EQ(link.Read(buf, 8), 0);
    EXPECT_FALSE(link.Write(buf, 8));
}

TEST(DeviceLinkReal, WithoutAnInterfaceTheRealBackEndsReportNotConnected) {
    CNoPortOverride noOverride;
    CDeviceLink link;
    // Connect succeeds on the real back ends only when hardware is attached, so the test skips
    // there instead of failing.
    if (link.Connect()) GTEST_SKIP() << "an interface is attached to this machine";
    EXPECT_FALSE(link.IsOpen());
    BYTE buf[64];
    EXPECT_EQ(link.Read(buf, 64), 0);
    EXPECT_FALSE(link.Write(buf, 4));
    link.Close();
}
