// The COM port on a pseudo-terminal pair, and the port search against a
// fixed port list.
#include "platform/SerialPort.h"
#include "platform/DeviceLink.h"
#include "platform/testing/FakeLinkBackends.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QtGlobal>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <numeric>
#include <thread>

namespace {

// Sets or clears NOVERASCOPE_SERIAL_PORT for the lifetime of the object.
class CPortOverride {
public:
    explicit CPortOverride(const char* pszValue)
        : m_old(qgetenv(SERIAL_PORT_ENV)), m_bHad(qEnvironmentVariableIsSet(SERIAL_PORT_ENV)) {
        if (pszValue != nullptr)
            qputenv(SERIAL_PORT_ENV, pszValue);
        else
            qunsetenv(SERIAL_PORT_ENV);
    }
    ~CPortOverride() {
        if (m_bHad)
            qputenv(SERIAL_PORT_ENV, m_old);
        else
            qunsetenv(SERIAL_PORT_ENV);
    }

private:
    QByteArray m_old;
    bool m_bHad;
};

// A pseudo-terminal pair: the port opens the slave, the test plays the device on the master.
class CPtyPair {
public:
    CPtyPair() {
        char szName[256] = {};
        if (::openpty(&m_nMaster, &m_nSlave, szName, nullptr, nullptr) == 0) m_strSlave = szName;
    }
    ~CPtyPair() {
        CloseMaster();
        if (m_nSlave >= 0) ::close(m_nSlave);
    }
    void CloseMaster() {
        if (m_nMaster >= 0) ::close(m_nMaster);
        m_nMaster = -1;
    }
    void Send(const std::vector<BYTE>& data) const {
        ASSERT_EQ(::write(m_nMaster, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    }
    // Reads what the port wrote, waiting up to a second for nCount bytes.
    std::vector<BYTE> Receive(size_t nCount) const {
        std::vector<BYTE> got;
        for (int i = 0; i < 100 && got.size() < nCount; ++i) {
            pollfd pfd{m_nMaster, POLLIN, 0};
            if (::poll(&pfd, 1, 10) <= 0) continue;
            BYTE buf[512];
            const ssize_t n = ::read(m_nMaster, buf, sizeof buf);
            if (n > 0) got.insert(got.end(), buf, buf + n);
        }
        return got;
    }

    int m_nMaster = -1;
    int m_nSlave = -1;
    std::string m_strSlave;
};

// Reads until nCount bytes came or a bounded number of attempts ran out.
std::vector<BYTE> ReadAll(CSerialPort& port, size_t nCount, int nMax = SERIAL_READ_SIZE) {
    std::vector<BYTE> got;
    BYTE buf[1024];
    for (int i = 0; i < 200 && got.size() < nCount; ++i) {
        const int n = port.Read(buf, nMax, 5);
        if (n == SERIAL_DEVICE_GONE) break;
        EXPECT_LE(n, nMax);
        got.insert(got.end(), buf, buf + n);
    }
    return got;
}

int OpenDescriptorCount() {
    return static_cast<int>(
        QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

} // namespace

TEST(SerialPort, OpensRawAt115200WithoutFlowControl) {
    CPtyPair pty;
    ASSERT_FALSE(pty.m_strSlave.empty());
    CSerialPort port;
    // A pseudo-terminal has no modem lines; the open goes on without them.
    ASSERT_TRUE(port.OpenPort(pty.m_strSlave));
    EXPECT_TRUE(port.IsConnected());
    termios tio{};
    ASSERT_EQ(::tcgetattr(pty.m_nSlave, &tio), 0);
    EXPECT_EQ(::cfgetispeed(&tio), B115200);
    EXPECT_EQ(::cfgetospeed(&tio), B115200);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

TEST(SerialPort, ReadsReturnWhatCameWithinTheCallersMaximum) {
    CPtyPair pty;
    CSerialPort port;
    ASSERT_TRUE(port.OpenPort(pty.m_strSlave));
    BYTE buf[16];
    EXPECT_EQ(port.Read(buf, sizeof buf, 0), 0) << "nothing waiting: returns at once with 0";

    // Every byte value goes through unchanged (no line editing, no CR/LF mapping).
    std::vector<BYTE> data(300);
    std::iota(data.begin(), data.end(), BYTE{0});
    pty.Send(data);
    EXPECT_EQ(ReadAll(port, data.size(), 100), data);
}

TEST(SerialPort, WritesReachTheDevice) {
    CPtyPair pty;
    CSerialPort port;
    ASSERT_TRUE(port.OpenPort(pty.m_strSlave));
    const std::vector<BYTE> frame = {0xAA, 0x01, 0x08, 0x55, 0x0D, 0x0A, 0x11, 0x13};
    ASSERT_TRUE(port.Write(frame.data(), static_cast<int>(frame.size())));
    EXPECT_EQ(port.m_dwBytesWritten.load(), frame.size());
    EXPECT_EQ(pty.Receive(frame.size()), frame);
}

// A second program on the interface's port would take part of its replies:
// the port is refused to a second opener, whatever its privileges (these
// tests may run as root, whom the terminal's exclusive mode lets through),
// and the refusal leaves the first one's port as it was.
TEST(SerialPort, APortInUseIsRefusedToASecondOpenerAndLeftAsItWas) {
    CPtyPair pty;
    CSerialPort first;
    ASSERT_TRUE(first.OpenPort(pty.m_strSlave));
    // A setting the second opener's configuration would overwrite.
    termios tio{};
    ASSERT_EQ(::tcgetattr(pty.m_nSlave, &tio), 0);
    ASSERT_EQ(::cfsetispeed(&tio, B9600), 0);
    ASSERT_EQ(::cfsetospeed(&tio, B9600), 0);
    ASSERT_EQ(::tcsetattr(pty.m_nSlave, TCSANOW, &tio), 0);

    CSerialPort second;
    EXPECT_FALSE(second.OpenPort(pty.m_strSlave));
    EXPECT_FALSE(second.IsConnected());
    ASSERT_EQ(::tcgetattr(pty.m_nSlave, &tio), 0);
    EXPECT_EQ(::cfgetispeed(&tio), B9600);
    // Everything the device sends still reaches the first.
    std::vector<BYTE> data(200);
    std::iota(data.begin(), data.end(), BYTE{1});
    pty.Send(data);
    EXPECT_EQ(ReadAll(first, data.size()), data);

    // Closed, the port is free again (the terminal's exclusive mode, which
    // outlives the close while the test holds the slave, is not the point).
    first.Close();
    ASSERT_EQ(::ioctl(pty.m_nSlave, TIOCNXCL), 0);
    EXPECT_TRUE(second.OpenPort(pty.m_strSlave));
}

TEST(SerialPort, AVanishedPortIsReportedAsGoneWithoutHanging) {
    CPtyPair pty;
    CSerialPort port;
    ASSERT_TRUE(port.OpenPort(pty.m_strSlave));
    pty.Send({0xAA, 0x29, 0x01, 0x00}); // a frame cut off by the unplug
    std::vector<BYTE> got;
    BYTE buf[256];
    int n = 0;
    for (int i = 0; i < 50 && got.size() < 4; ++i) {
        n = port.Read(buf, sizeof buf, 5);
        if (n == SERIAL_DEVICE_GONE) break;
        got.insert(got.end(), buf, buf + n);
    }
    ASSERT_EQ(got.size(), 4u);
    ::close(pty.m_nSlave); // only the port holds the slave now
    pty.m_nSlave = -1;
    pty.CloseMaster();
    for (int i = 0; i < 50 && n != SERIAL_DEVICE_GONE; ++i)
        n = port.Read(buf, sizeof buf, 5);
    EXPECT_EQ(n, SERIAL_DEVICE_GONE);
    const BYTE frame[] = {0xAA, 0x01, 0x03, 0x55};
    EXPECT_FALSE(port.Write(frame, 4));
    port.Close();
    EXPECT_FALSE(port.IsConnected());
    EXPECT_EQ(port.Read(buf, sizeof buf, 0), 0);
}

TEST(SerialPort, SomethingThatIsNotATerminalIsRefused) {
    CSerialPort port;
    EXPECT_FALSE(port.OpenPort("/dev/null"));
    EXPECT_FALSE(port.OpenPort("/nonexistent/ttyACM9"));
    EXPECT_FALSE(port.OpenPort(""));
    EXPECT_FALSE(port.IsConnected());
    BYTE buf[4] = {};
    EXPECT_FALSE(port.Write(buf, 4));
}

TEST(SerialPort, TheSearchTakesTheLastPortWithTheInterfacesIds) {
    CPortOverride noOverride(nullptr);
    struct CCase {
        const char* pszName;
        std::vector<CSerialPortEntry> ports;
        const char* pszExpected; // nullptr: nothing found
    };
    const CCase cases[] = {
        {"none", {}, nullptr},
        {"first id", {{"/dev/ttyACM0", true, 0x04D8, 0x00DF}}, "/dev/ttyACM0"},
        {"second id", {{"/dev/ttyACM3", true, 0x04D8, 0x000A}}, "/dev/ttyACM3"},
        {"the last match wins",
         {{"/dev/ttyACM0", true, 0x04D8, 0x00DF},
          {"/dev/ttyS0", false, 0, 0},
          {"/dev/ttyACM1", true, 0x04D8, 0x000A}},
         "/dev/ttyACM1"},
        {"other devices are skipped",
         {{"/dev/ttyUSB0", true, 0x0403, 0x6001},
          {"/dev/ttyACM2", true, 0x04D8, 0x00DE},
          {"/dev/ttyS0", false, 0, 0}},
         nullptr},
        {"a port without a name does not end the search",
         {{"", true, 0x04D8, 0x00DF}, {"/dev/ttyACM5", true, 0x04D8, 0x00DF}},
         "/dev/ttyACM5"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        CFakeSerialPortEnumerator ports;
        ports.ports = c.ports;
        CSerialPort port(&ports);
        EXPECT_EQ(port.FindPort(), c.pszExpected != nullptr);
        if (c.pszExpected != nullptr) {
            EXPECT_EQ(port.PortName(), c.pszExpected);
        }
    }
}

TEST(SerialPort, TheEnvironmentNamesThePortInPlaceOfTheSearch) {
    CPtyPair pty;
    CPortOverride over(pty.m_strSlave.c_str());
    CFakeSerialPortEnumerator ports;
    ports.ports = {{"/dev/ttyACM0", true, 0x04D8, 0x00DF}};
    CSerialPort port(&ports);
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(port.PortName(), pty.m_strSlave);
}

TEST(SerialPort, RepeatedOpensDoNotPileUpDescriptors) {
    CPtyPair pty;
    CPortOverride over(pty.m_strSlave.c_str());
    CSerialPort port;
    ASSERT_TRUE(port.Open());
    const int nBefore = OpenDescriptorCount();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(port.Open());
    EXPECT_EQ(OpenDescriptorCount(), nBefore);
    port.Close();
    EXPECT_EQ(OpenDescriptorCount(), nBefore - 1);
}

TEST(DeviceLinkCom, WithoutAHidDeviceTheLinkUsesTheComPort) {
    CPtyPair pty;
    CPortOverride over(pty.m_strSlave.c_str());
    CFakeHidBackend hid;
    CFakeSerialPortEnumerator ports;
    CDeviceLink link(&hid, &ports);
    ASSERT_TRUE(link.Connect());
    EXPECT_EQ(link.LinkMode(), CDeviceLink::LINK_MODE_COM);
    const BYTE frame[] = {0xAA, 0x01, 0x08, 0x55};
    ASSERT_TRUE(link.Write(frame, 4));
    EXPECT_EQ(pty.Receive(4), std::vector<BYTE>(frame, frame + 4));
    pty.Send({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    std::vector<BYTE> got;
    BYTE buf[4];
    for (int i = 0; i < 100 && got.size() < 10; ++i) {
        const WORD n = link.Read(buf, 4);
        ASSERT_LE(n, 4) << "the read honours the caller's maximum";
        got.insert(got.end(), buf, buf + n);
    }
    EXPECT_EQ(got, (std::vector<BYTE>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    // With the HID device present as well, HID wins.
    link.Close();
    hid.devices.push_back({"/dev/hidraw0", HID_VENDOR_ID, HID_PRODUCT_ID});
    ASSERT_TRUE(link.Connect());
    EXPECT_EQ(link.LinkMode(), CDeviceLink::LINK_MODE_HID);
    EXPECT_FALSE(link.SerialPort().IsConnected());
}

TEST(DeviceLinkCom, AVanishedPortClosesCleanlyAndTheNextConnectSearchesAgain) {
    CFakeHidBackend hid;
    CFakeSerialPortEnumerator ports;
    auto pPty = std::make_unique<CPtyPair>();
    CPortOverride over(pPty->m_strSlave.c_str());
    CDeviceLink link(&hid, &ports);
    ASSERT_TRUE(link.Connect());
    pPty.reset(); // unplugged
    BYTE buf[256];
    WORD n = 0;
    for (int i = 0; i < 50 && n != LINK_DEVICE_GONE; ++i)
        n = link.Read(buf, sizeof buf);
    ASSERT_EQ(n, LINK_DEVICE_GONE);
    link.Close();
    EXPECT_FALSE(link.Connect()) << "the port is gone, the link must say so";
    EXPECT_EQ(link.LinkMode(), CDeviceLink::LINK_MODE_COM);
    CPtyPair replugged;
    CPortOverride again(replugged.m_strSlave.c_str());
    EXPECT_TRUE(link.Connect());
}

TEST(SerialPort, AReadWithoutLimitWaitsForBytesAndEndsOnWakeOrClose) {
    CPtyPair pty;
    CSerialPort port;
    ASSERT_TRUE(port.OpenPort(pty.m_strSlave));
    std::atomic<int> nResult{-2};
    BYTE buf[64];
    auto read = [&] { nResult = port.Read(buf, sizeof buf, SERIAL_WAIT_FOREVER); };

    // Bytes end the wait. A terminal may hand over a write in pieces on a
    // loaded machine, so the reads are added up.
    int nTotal = 0;
    std::thread first([&] {
        while (nTotal < 4) {
            const int n = port.Read(buf + nTotal, static_cast<int>(sizeof buf) - nTotal, SERIAL_WAIT_FOREVER);
            if (n <= 0) break;
            nTotal += n;
        }
    });
    pty.Send({0xAA, 0x01, 0x08, 0x55});
    first.join();
    EXPECT_EQ(nTotal, 4);
    EXPECT_EQ(buf[0], 0xAA);
    EXPECT_EQ(buf[3], 0x55);

    // A wake ends it with nothing read.
    nResult = -2;
    std::thread second(read);
    while (nResult == -2) {
        port.Wake();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    second.join();
    EXPECT_EQ(nResult, 0);

    // Closing from another thread does not wait for bytes that never come.
    nResult = -2;
    std::thread third(read);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    port.Close();
    third.join();
    EXPECT_EQ(nResult, 0);
    EXPECT_FALSE(port.IsConnected());
}

// The reader's pause between two reads of a fast stream: a wake ends it (a
// pause or stop of the reader must not wait for it), and it takes that wake,
// so that a wake nothing read (the HID link's reads do not look at it) does
// not end every later pause at once. The bytes that came meanwhile wait for
// the read after it.
TEST(SerialPort, APauseEndsOnAWakeAndTakesIt) {
    using namespace std::chrono_literals;
    using Clock = std::chrono::steady_clock;
    CPtyPair pty;
    CSerialPort port;
    ASSERT_TRUE(port.OpenPort(pty.m_strSlave));

    // A wake given before the pause ends it at once.
    port.Wake();
    auto t0 = Clock::now();
    port.Pause(10s);
    EXPECT_LT(Clock::now() - t0, 5s) << "the wake did not end the pause";
    // That wake is gone: the next pause lasts its time.
    t0 = Clock::now();
    port.Pause(30ms);
    EXPECT_GE(Clock::now() - t0, 30ms) << "a wake ended a second pause";

    // A wake from another thread ends a pause in progress.
    std::atomic<bool> bDone{false};
    std::thread pausing([&] {
        port.Pause(10s);
        bDone = true;
    });
    t0 = Clock::now();
    while (!bDone && Clock::now() - t0 < 5s) {
        port.Wake();
        std::this_thread::sleep_for(5ms);
    }
    pausing.join();
    EXPECT_LT(Clock::now() - t0, 5s) << "the wake did not end the pause";

    // Bytes that came during a pause are read after it, without waiting.
    pty.Send({0xAA, 0x01, 0x08, 0x55});
    port.Pause(20ms);
    BYTE buf[64];
    int nTotal = 0;
    for (int i = 0; i < 100 && nTotal < 4; ++i) {
        const int n = port.Read(buf + nTotal, static_cast<int>(sizeof buf) - nTotal, 0);
        if (n > 0) nTotal += n;
        if (nTotal < 4) std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(nTotal, 4);
    EXPECT_EQ(buf[0], 0xAA);
}
