// The device emulator on a pseudo-terminal against the program's own link,
// frame parser and channel decoder: the frames the emulator promises arrive
// byte for byte, and its counts land in the right ring buffers.
#include "acquisition/AcquisitionContext.h"
#include "acquisition/CaptureState.h"
#include "acquisition/ChannelDecoder.h"
#include "acquisition/FrameParser.h"
#include "platform/DeviceLink.h"
#include "platform/testing/FakeLinkBackends.h"

#include "EmulatorProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

constexpr int WAIT_MS = 5000; // bound of every wait for the emulator

// The program's device link, with no HID device so that it takes the COM port.
struct CLink {
    CFakeHidBackend hid;
    CFakeSerialPortEnumerator ports;
    CDeviceLink link{&hid, &ports};

    bool Send(const Bytes& frame) { return link.Write(frame.data(), static_cast<int>(frame.size())); }
    // Reads until fnDone says enough (or the wait runs out); stops at a gone device.
    Bytes ReadUntil(const std::function<bool(const Bytes&)>& fnDone) {
        Bytes got;
        QElapsedTimer timer;
        timer.start();
        BYTE buf[256];
        while (!fnDone(got) && timer.elapsed() < WAIT_MS) {
            const WORD n = link.Read(buf, sizeof buf);
            if (n == LINK_DEVICE_GONE) break;
            got.insert(got.end(), buf, buf + n);
        }
        return got;
    }
    Bytes ReadBytes(size_t nCount) {
        return ReadUntil([nCount](const Bytes& b) { return b.size() >= nCount; });
    }
};

const Bytes QUERY_STATUS = {0xAA, 0x01, 0x08, 0x55};
const Bytes START = {0xAA, 0x01, 0x02, 0x55};
const Bytes STOP = {0xAA, 0x01, 0x03, 0x55};
const Bytes SETUP_ACK = {0xAA, 0x02, 0x05, 0x00, 0x55};

// A set-up frame: the four channel pairs, the rate byte, the rest as the program sends it.
Bytes SetupFrame(std::array<std::array<BYTE, 2>, 4> pairs, BYTE bRate) {
    Bytes f = {0xAA, 0x11, 0x01};
    for (const auto& p : pairs)
        f.insert(f.end(), p.begin(), p.end());
    f.insert(f.end(), {0x01, 0x00, bRate, 0, 0, 0, 0, 0, 0x55});
    return f;
}

// The emulator's waves, as its usage text defines them.
long Square(long long n, long nAmplitude, long nPeriod, long nOffset) {
    return n % nPeriod < nPeriod / 2 ? nOffset + nAmplitude : nOffset - nAmplitude;
}
long Ramp(long long n, long nAmplitude, long nPeriod, long nOffset) {
    return std::lround(nOffset - nAmplitude + 2.0 * nAmplitude * static_cast<double>(n % nPeriod) / nPeriod);
}

// Splits a byte stream of channel-data frames into their samples; false on
// anything that is not a well-formed channel-data frame.
bool DataFrameSamples(const Bytes& stream, size_t& nPos, std::vector<unsigned>& samples) {
    while (nPos + 3 <= stream.size()) {
        if (stream[nPos] != 0xAA || stream[nPos + 2] != 0x01) return false;
        const size_t nSamples = stream[nPos + 1] + 1u;
        const size_t nSize = 3 + 2 * nSamples + 1;
        if (nPos + nSize > stream.size()) return true; // the rest comes later
        if (stream[nPos + nSize - 1] != 0x55) return false;
        for (size_t i = 0; i < nSamples; ++i)
            samples.push_back(stream[nPos + 3 + 2 * i] * 256u + stream[nPos + 4 + 2 * i]);
        nPos += nSize;
    }
    return true;
}

} // namespace

TEST(EmulatorLink, TheEmulatorsFramesArriveByteForByte) {
    CEmulatorProcess emulator({"--sensor", "1:2:7", "--sensor", "3:0:9:16", "--battery-low", "--wave",
                               "1:square:1500:8:2048", "--wave", "3:ramp:20000:50:30000"});
    const QString strPort = emulator.WaitForPort();
    ASSERT_FALSE(strPort.isEmpty());
    CPortOverride port(strPort);
    CLink link;
    ASSERT_TRUE(link.link.Connect());
    ASSERT_EQ(link.link.LinkMode(), CDeviceLink::LINK_MODE_COM);

    // A status query is answered with the sensor identities, then the battery warning.
    ASSERT_TRUE(link.Send(QUERY_STATUS));
    Bytes identity = {0xAA, 25, 0x06, 3, 7, 0, 0, 1, 9, 0, 0};
    identity.resize(3 + 15, 0);
    identity.insert(identity.end(), {4, 0, 54, 0, 0, 0, 0, 0, 0, 0x55});
    const Bytes battery = {0xAA, 0x02, 0x0D, 0x00, 0x55};
    Bytes expected = identity;
    expected.insert(expected.end(), battery.begin(), battery.end());
    EXPECT_EQ(link.ReadBytes(expected.size()), expected);

    // Set-up: channels 1 and 3 (the pairs carry their sensors' ids) at 1000 samples/s; acknowledged.
    ASSERT_TRUE(link.Send(SetupFrame({{{3, 7}, {0, 0}, {1, 9}, {0, 0}}}, 4)));
    EXPECT_EQ(link.ReadBytes(SETUP_ACK.size()), SETUP_ACK);

    // Start: data frames, channel 1 and channel 3 in turn.
    ASSERT_TRUE(link.Send(START));
    constexpr size_t SAMPLES = 400;
    size_t nPos = 0;
    std::vector<unsigned> samples;
    bool bWellFormed = true;
    const Bytes stream = link.ReadUntil([&](const Bytes& b) {
        bWellFormed = bWellFormed && DataFrameSamples(b, nPos, samples);
        return !bWellFormed || samples.size() >= SAMPLES;
    });
    ASSERT_TRUE(bWellFormed) << "at byte " << nPos;
    ASSERT_GE(samples.size(), SAMPLES);
    EXPECT_GT(stream[1], 1) << "several samples per frame at this rate";
    for (size_t i = 0; i < SAMPLES; ++i) {
        const long long n = static_cast<long long>(i / 2);
        const long nExpected = i % 2 == 0 ? Square(n, 1500, 8, 2048) : Ramp(n, 20000, 50, 30000);
        ASSERT_EQ(samples[i], static_cast<unsigned>(nExpected)) << "sample " << i;
    }

    // Stop: the stream ends with the stop answer.
    ASSERT_TRUE(link.Send(STOP));
    const Bytes tail = link.ReadUntil([](const Bytes& b) {
        return b.size() >= 4 && Bytes(b.end() - 4, b.end()) == Bytes{0xAA, 0x01, 0x03, 0x55};
    });
    ASSERT_GE(tail.size(), 4u);
    EXPECT_EQ(Bytes(tail.end() - 4, tail.end()), (Bytes{0xAA, 0x01, 0x03, 0x55}));
}

TEST(EmulatorLink, CountsReachTheRightRingBuffersThroughParserAndDecoder) {
    CEmulatorProcess emulator({"--sensor", "1:2:7", "--sensor", "3:0:9:16", "--wave", "1:square:1500:8:2048",
                               "--wave", "3:ramp:20000:50:30000", "--wave", "2:const:0:1:1234"});
    const QString strPort = emulator.WaitForPort();
    ASSERT_FALSE(strPort.isEmpty());
    CPortOverride port(strPort);
    CLink link;
    ASSERT_TRUE(link.link.Connect());

    CCaptureState state(1000);
    CAcquisitionContext context;
    CChannelDecoder decoder;
    CFrameParser parser(state, decoder);
    parser.SetLinkMode(link.link.LinkMode());
    // Channel 1 an ordinary 12-bit sensor, channel 3 a 16-bit one, 2 and 4 empty.
    const std::array<int, 4> anCode = {25, 1, 80, 1};
    for (int ch = 0; ch < 4; ++ch)
        decoder.SetChannelSensor(ch, anCode[ch], decoder.Is16BitSensor(anCode[ch]));
    ASSERT_TRUE(decoder.Is16BitSensor(80));
    decoder.PrepareCapture(0, {true, false, true, false}, context.m_apChannelFifo);

    auto pump = [&](const std::function<bool()>& fnDone) {
        QElapsedTimer timer;
        timer.start();
        BYTE buf[256];
        while (!fnDone() && timer.elapsed() < WAIT_MS) {
            const WORD n = link.link.Read(buf, sizeof buf);
            if (n == LINK_DEVICE_GONE) return;
            if (n > 0) parser.Feed(buf, n);
        }
    };

    state.m_bStartAcked = 0;
    ASSERT_TRUE(link.Send(SetupFrame({{{3, 7}, {0, 0}, {1, 9}, {0, 0}}}, 4)));
    pump([&] { return state.m_bStartAcked.load() != 0; });
    ASSERT_EQ(state.m_bStartAcked.load(), 1);

    ASSERT_TRUE(link.Send(START));
    constexpr unsigned SAMPLES = 300;
    pump([&] {
        return context.m_aChannelFifo[0].Count() >= SAMPLES && context.m_aChannelFifo[2].Count() >= SAMPLES;
    });
    ASSERT_TRUE(link.Send(STOP));

    EXPECT_EQ(context.m_aChannelFifo[1].Count(), 0u);
    EXPECT_EQ(context.m_aChannelFifo[3].Count(), 0u);
    std::vector<double> values(2 * SAMPLES);
    ASSERT_EQ(context.m_aChannelFifo[0].Pop(values.data(), SAMPLES), SAMPLES);
    for (unsigned n = 0; n < SAMPLES; ++n)
        ASSERT_EQ(values[2 * n], Square(n, 1500, 8, 2048)) << "channel 1 sample " << n;
    ASSERT_EQ(context.m_aChannelFifo[2].Pop(values.data(), SAMPLES), SAMPLES);
    for (unsigned n = 0; n < SAMPLES; ++n)
        ASSERT_EQ(values[2 * n], Ramp(n, 20000, 50, 30000)) << "channel 3 sample " << n;
}

TEST(EmulatorLink, WithoutAcknowledgementTheSetupGetsNoAnswer) {
    CEmulatorProcess emulator({"--no-ack"});
    const QString strPort = emulator.WaitForPort();
    ASSERT_FALSE(strPort.isEmpty());
    CPortOverride port(strPort);
    CLink link;
    ASSERT_TRUE(link.link.Connect());
    ASSERT_TRUE(link.Send(SetupFrame({{{1, 0}, {0, 0}, {0, 0}, {0, 0}}}, 4)));
    ASSERT_TRUE(link.Send(QUERY_STATUS));
    // The first bytes after the set-up are the identity reply, not an acknowledgement.
    const Bytes got = link.ReadBytes(3);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 3), (Bytes{0xAA, 25, 0x06}));
}

TEST(EmulatorLink, AnUnpluggedPortIsNoticedAndTheLinkFindsItAgain) {
    CTestDir dir;
    const QString strLink = dir.File("port-link");
    CEmulatorProcess emulator({"--link", strLink, "--replug-after", "0.3"});
    const QString strFirst = emulator.WaitForPort();
    ASSERT_FALSE(strFirst.isEmpty());
    CPortOverride port(strLink);
    CLink link;
    ASSERT_TRUE(link.link.Connect());
    ASSERT_TRUE(link.Send(SetupFrame({{{1, 4}, {0, 0}, {0, 0}, {0, 0}}}, 4)));
    ASSERT_EQ(link.ReadBytes(SETUP_ACK.size()), SETUP_ACK);
    ASSERT_TRUE(link.Send(START));
    ASSERT_FALSE(link.ReadBytes(50).empty());

    // Unplugged in the middle of the stream: the read says the device is gone.
    emulator.Unplug();
    WORD n = 0;
    BYTE buf[256];
    QElapsedTimer timer;
    timer.start();
    while (n != LINK_DEVICE_GONE && timer.elapsed() < WAIT_MS)
        n = link.link.Read(buf, sizeof buf);
    ASSERT_EQ(n, LINK_DEVICE_GONE);
    link.link.Close();

    // Plugged back in: the watchdog's next attempts find it and it answers.
    bool bConnected = false;
    timer.restart();
    while (!bConnected && timer.elapsed() < WAIT_MS) {
        bConnected = link.link.Connect();
        if (!bConnected) QThread::msleep(20);
    }
    ASSERT_TRUE(bConnected);
    ASSERT_TRUE(link.Send(QUERY_STATUS));
    const Bytes got = link.ReadBytes(3);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 3), (Bytes{0xAA, 25, 0x06})) << emulator.Log().toStdString();
}
