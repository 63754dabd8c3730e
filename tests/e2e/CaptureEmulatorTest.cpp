// Captures from end to end: the view against the device emulator on a
// pseudo-terminal, through the real link, reader thread, parser, decoder,
// start exchange, capture step and store. The emulator's n-th sample of a
// channel is a pure function of n, so the store must hold exactly that
// sequence in capture order.
#include "view/HostView.h"

#include "EmulatorFixture.h"
#include "EmulatorProcess.h"
#include "GuiSupport.h"
#include "acquisition/RateTables.h"
#include "acquisition/ReadPace.h"
#include "app/HostApp.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "view/CommandIds.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <csignal>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int STORE_STEPS = 200000;
constexpr int WAIT_MS = 8000; // bound of every wait
constexpr int RAMP_AMPLITUDE = 1000;
constexpr int RAMP_OFFSET = 2048;
// A sensor the shipped catalogue knows (device group 0, id 161) and a code
// the decoder treats as an ordinary 12-bit channel.
constexpr int SENSOR_CODE = 25;
/// The id the emulator reports on the capture's channels.
constexpr int REPORTED_SENSOR_ID = 161;

// The emulator's ramp, as its usage text defines it.
double Ramp(long long n, long nPeriod) {
    return static_cast<double>(std::lround(
        RAMP_OFFSET - RAMP_AMPLITUDE + 2.0 * RAMP_AMPLITUDE * static_cast<double>(n % nPeriod) / nPeriod));
}

class CaptureEmulator : public ::testing::Test {
protected:
    ~CaptureEmulator() override {
        // Whatever the test looked at, its last capture lost nothing on the way.
        if (m_pView && !m_bLossExpected) ExpectNoCaptureLoss(*m_pView);
        m_pView.reset();
        m_pEmulator.reset();
    }

    // Starts the emulator with a ramp of the given period on each listed
    // channel (1-based), then the view, connected to it.
    void Start(const std::vector<int>& anChannels, long nPeriod, QStringList extra = {}) {
        QStringList args = extra;
        for (int ch : anChannels)
            args << "--sensor" << QString("%1:0:%2").arg(ch).arg(REPORTED_SENSOR_ID) << "--wave"
                 << QString("%1:ramp:%2:%3:%4").arg(ch).arg(RAMP_AMPLITUDE).arg(nPeriod).arg(RAMP_OFFSET);
        m_pEmulator = std::make_unique<CEmulatorProcess>(args, m_strLink);
        ASSERT_FALSE(m_pEmulator->WaitForPort(WAIT_MS).isEmpty());
        m_pView = std::make_unique<CHostView>(nullptr, STORE_STEPS);
        m_pView->OnInitialUpdate();
        ASSERT_EQ(m_pView->m_bDisconnected, 0);
        ASSERT_EQ(m_pView->m_link.LinkMode(), CDeviceLink::LINK_MODE_COM);
        for (const QString& str : notifier.Texts())
            EXPECT_NE(str, Msg::NotConnected);
        // The channel set as identification leaves it: nothing on the other
        // channels, and the reported sensor applied on these, so that the
        // identity replies between captures find nothing changed.
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            m_pView->m_anSensorGroup[ch] = -1;
        for (int ch : anChannels) {
            m_pView->m_abChannelRange[ch - 1] = REPORTED_SENSOR_ID;
            m_pView->m_abChannelOn[ch - 1] = 1;
            m_pView->m_aChannelUnit[ch - 1].nSensorCode = SENSOR_CODE;
            m_pView->m_anIdentifiedCode[ch - 1] = SENSOR_CODE;
            m_pView->m_anSensorGroup[ch - 1] = 0;
        }
        m_anChannels = anChannels;
        m_nPeriod = nPeriod;
    }

    // Rate and capture time as the sampling page sets them.
    void SetRate(int nRateCode, int nSeconds, bool bAutoStop) {
        CHostView& v = *m_pView;
        v.m_nRateCode = nRateCode;
        v.m_fSampleRate = SampleRateForRateCode(nRateCode);
        const auto code = DeviceCodeForSampleRate(v.m_fSampleRate);
        ASSERT_TRUE(code.has_value());
        v.m_nDeviceRateCode = *code;
        v.m_nDuration = nSeconds;
        v.m_nSamplesPerTick = SamplesPerTickForRate(v.m_fSampleRate);
        v.m_bAutoStop = bAutoStop ? 1 : 0;
        // A manual capture gets the whole store, so that nothing wraps.
        ASSERT_TRUE(
            v.SetTotalSamples(bAutoStop ? SamplesForRateAndTime(v.m_fSampleRate, nSeconds) : STORE_STEPS));
        v.ApplyCaptureSettings();
    }

    void StartCapture() {
        m_nParserDroppedAtStart = m_pView->m_parser.DroppedFrames();
        m_pView->ToggleCapture();
        ASSERT_TRUE(WaitFor([this] { return m_pView->m_bCapturing != 0; }))
            << m_pView->m_strLinkError.toStdString();
        EXPECT_EQ(m_pView->m_nDrawState, DRAW_RUNNING);
    }
    void StopCapture() {
        m_pView->ToggleCapture();
        ASSERT_TRUE(
            WaitFor([this] { return m_pView->m_nDrawState == DRAW_STOPPED && !m_pView->m_bCapturing; }));
    }

    // The capture that ended lost nothing on the way: the parser dropped no
    // frame, and every sample that reached the ring buffers is in the store.
    void ExpectNothingDropped() {
        EXPECT_EQ(m_pView->m_parser.DroppedFrames(), m_nParserDroppedAtStart) << "the parser dropped frames";
        EXPECT_EQ(m_pView->m_nCaptureLostSamples, 0) << "samples that reached the ring buffers are not stored";
    }

    // Samples a channel of the n-th capture (from 0) that the emulator queued,
    // from its log: the data frames after its n-th start command.
    long long SamplesSent(int nCapture) const {
        static const QRegularExpression reFrame("data frame: samples (\\d+) to (\\d+) a channel queued");
        int nStarts = -1;
        long long nSent = 0;
        for (const QString& strLine : m_pEmulator->Log().split('\n')) {
            if (strLine.contains(" rx AA 01 02 55")) {
                if (++nStarts > nCapture) break;
                continue;
            }
            const QRegularExpressionMatch m = reFrame.match(strLine);
            if (nStarts == nCapture && m.hasMatch()) nSent = std::max(nSent, m.captured(2).toLongLong() + 1);
        }
        return nSent;
    }

    // Waits until the n-th capture's interface has sent part of a block more
    // than whole blocks, so that a stop now leaves a part-filled last block.
    void WaitForAPartFilledBlock(int nCapture) {
        const int nTick = m_pView->m_nSamplesPerTick;
        ASSERT_TRUE(WaitFor([&] { return SamplesSent(nCapture) % nTick != 0; }));
    }

    // Every stored sample of every active channel is the emulator's sample of
    // the same index, in capture order.
    void ExpectStoreHoldsTheRamp() {
        const int nCount = m_pView->m_nSampleCount;
        for (int ch : m_anChannels) {
            for (int i = 0; i < nCount; ++i) {
                ASSERT_EQ(m_pView->CaptureOrderSample(ch - 1, i), Ramp(i, m_nPeriod))
                    << "channel " << ch << " sample " << i << " of " << nCount;
            }
        }
    }

    CTempHome m_home;
    CTestDir m_install;
    CEmulatorSurroundings m_surroundings{m_install.Path()};
    const QString m_strLink = m_surroundings.LinkPath();
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::unique_ptr<CEmulatorProcess> m_pEmulator;
    std::unique_ptr<CHostView> m_pView;
    std::vector<int> m_anChannels;
    long m_nPeriod = 1;
    unsigned long long m_nParserDroppedAtStart = 0;
    /// The test makes its capture lose samples on purpose.
    bool m_bLossExpected = false;
};

struct CRateCase {
    const char* pszName;
    int nRateCode;
    std::vector<int> anChannels;
    int nMinSamples; // per channel before the stop
    double dClockScale;
};

class CaptureAtRate : public CaptureEmulator, public ::testing::WithParamInterface<CRateCase> {};

// Replug delays (seconds) shorter and longer than the watchdog's tick.
class ShortUnplug : public CaptureEmulator, public ::testing::WithParamInterface<double> {};

} // namespace

TEST_P(CaptureAtRate, TheStoreHoldsExactlyTheEmulatedSamplesInOrder) {
    const CRateCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.anChannels, 97, {"--clock-scale", QString::number(c.dClockScale)}));
    ASSERT_NO_FATAL_FAILURE(SetRate(c.nRateCode, 10, false));
    ASSERT_NO_FATAL_FAILURE(StartCapture());
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_nSampleCount >= c.nMinSamples; }))
        << "samples " << m_pView->m_nSampleCount;
    // (At the slow rates every frame completes a block.)
    if (m_pView->m_nSamplesPerTick >= 100) {
        ASSERT_NO_FATAL_FAILURE(WaitForAPartFilledBlock(0));
    }
    ASSERT_NO_FATAL_FAILURE(StopCapture());
    EXPECT_GE(m_pView->m_nSampleCount, c.nMinSamples);
    // Every sample the interface sent before the stop reached it, the last
    // part-filled block included.
    EXPECT_EQ(m_pView->m_nSampleCount, SamplesSent(0)) << "block of " << m_pView->m_nSamplesPerTick;
    ExpectStoreHoldsTheRamp();
    ExpectNothingDropped();
    EXPECT_TRUE(notifier.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rates, CaptureAtRate,
    ::testing::Values(CRateCase{"Rate10", 10, {1}, 6, 1.0},
                      CRateCase{"Rate1000TwoChannels", 1000, {1, 3}, 600, 1.0},
                      CRateCase{"Rate10000", 10000, {2}, 6000, 1.0},
                      // One sample per 10 s on an emulator clock running 40 times faster.
                      CRateCase{"OnePer10Secs", RATE_CODE_PER_10_SECS, {1, 2}, 5, 40.0}),
    [](const ::testing::TestParamInfo<CRateCase>& info) { return std::string(info.param.pszName); });

// A running capture at the fastest rates: the reader reads as bytes arrive,
// but never more often than its floor between two reads allows, and still
// loses nothing. Each wake-up of the reader costs far more than the bytes it
// finds, so each read costs one: the reader waits on the link for the frames
// that come no faster than the floor (every 20 ms at 1,000 samples/s on four
// channels, every 16 ms at 16,000 samples/s on one) and pauses for the rest
// of the floor only when they come faster (every 8 ms at 32,000 samples/s).
// Its wake-ups are the switches its thread made of its own accord.
namespace {
struct CPaceCase {
    const char* pszName;
    int nRateCode;
    std::vector<int> anChannels;
};

class ReaderPace : public CaptureEmulator, public ::testing::WithParamInterface<CPaceCase> {
protected:
    // The times the reader thread gave up its processor of its own accord
    // (a wait, a pause, a lock); -1 when the system does not say.
    long long ReaderWakeUps() const {
        const long nTid = m_pView->m_readerThread.SystemThreadId();
        QFile file(QString("/proc/self/task/%1/status").arg(nTid));
        if (nTid <= 0 || !file.open(QIODevice::ReadOnly)) return -1;
        static const QRegularExpression reSwitches("^voluntary_ctxt_switches:\\s*(\\d+)",
                                                   QRegularExpression::MultilineOption);
        const QRegularExpressionMatch m = reSwitches.match(QString::fromLatin1(file.readAll()));
        return m.hasMatch() ? m.captured(1).toLongLong() : -1;
    }
};
} // namespace

TEST_P(ReaderPace, AFastCaptureIsReadNoMoreOftenThanTheFloorAllowsWithOneWakeUpARead) {
    const CPaceCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.anChannels, 97));
    ASSERT_NO_FATAL_FAILURE(SetRate(c.nRateCode, 10, false));
    ASSERT_NO_FATAL_FAILURE(StartCapture());
    CHostView& v = *m_pView;
    const int nTick = v.m_nSamplesPerTick;
    ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount >= 2 * nTick; })) << "samples " << v.m_nSampleCount;
    const int nFirst = v.m_nSampleCount;
    const unsigned long long nPasses = v.m_readerThread.PassCount();
    const long long nWakeUps = ReaderWakeUps();
    ASSERT_GE(nWakeUps, 0) << "the reader's switches cannot be read";
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount >= nFirst + 12 * nTick; }, 3 * WAIT_MS))
        << "samples " << v.m_nSampleCount;
    const double dSeconds = static_cast<double>(timer.elapsed()) / 1000.0;
    const unsigned long long nReads = v.m_readerThread.PassCount() - nPasses;
    const long long nWoken = ReaderWakeUps() - nWakeUps;
    const double dPerSecond = static_cast<double>(nReads) / dSeconds;
    ASSERT_NO_FATAL_FAILURE(StopCapture());
    // A tenth over the floor's reads a second, for the passes that read nothing.
    const double dFloorSeconds = std::chrono::duration<double>(CAPTURE_READ_FLOOR).count();
    EXPECT_LE(dPerSecond, 1.1 / dFloorSeconds) << dSeconds << " s";
    // One wake-up a read; a few more for the store's lock, which the window
    // may hold while the reader wants it.
    EXPECT_LE(static_cast<double>(nWoken), 1.2 * static_cast<double>(nReads) + 5)
        << nWoken << " wake-ups for " << nReads << " reads in " << dSeconds << " s";
    EXPECT_EQ(v.m_nSampleCount, SamplesSent(0));
    ExpectStoreHoldsTheRamp();
    ExpectNothingDropped();
    EXPECT_TRUE(notifier.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Rates, ReaderPace,
                         ::testing::Values(CPaceCase{"Rate16000", 16000, {1}},
                                           CPaceCase{"Rate32000", 32000, {1}},
                                           CPaceCase{"Rate1000FourChannels", 1000, {1, 2, 3, 4}}),
                         [](const ::testing::TestParamInfo<CPaceCase>& info) {
                             return std::string(info.param.pszName);
                         });

TEST_F(CaptureEmulator, ATimedCaptureStopsItselfWithABeep) {
    ASSERT_NO_FATAL_FAILURE(Start({4}, 31));
    ASSERT_NO_FATAL_FAILURE(SetRate(100, 1, true));
    ASSERT_EQ(m_pView->m_nTotalSamples, 100);
    ASSERT_NO_FATAL_FAILURE(StartCapture());
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_nDrawState == DRAW_STOPPED && !m_pView->m_bCapturing; }));
    EXPECT_EQ(m_pView->m_nSampleCount, 100);
    EXPECT_EQ(notifier.BeepCount(), 1);
    ExpectStoreHoldsTheRamp();
    ExpectNothingDropped();
    EXPECT_TRUE(notifier.Texts().empty());
    EXPECT_EQ(m_pView->m_strModeCaption, "GRAPHICAL MODE");
}

TEST_F(CaptureEmulator, AnUnpluggedInterfaceStopsTheCaptureAndTheWatchdogReconnects) {
    ASSERT_NO_FATAL_FAILURE(Start({1}, 50, {"--replug-after", "1.5"}));
    ASSERT_NO_FATAL_FAILURE(SetRate(100, 10, false));
    {
        SCOPED_TRACE("the capture the unplug ends");
        ASSERT_NO_FATAL_FAILURE(StartCapture());
        ASSERT_TRUE(WaitFor([&] { return m_pView->m_nSampleCount >= 40; }));

        m_pEmulator->Unplug();
        ASSERT_TRUE(WaitFor([&] { return m_pView->m_nDrawState == DRAW_STOPPED && !m_pView->m_bCapturing; }));
        const COLORREF clrLamp = m_pView->m_clrLinkIndicator;
        EXPECT_TRUE(clrLamp == RGB(192, 16, 16) || clrLamp == RGB(255, 255, 255)) << std::hex << clrLamp;
        // What was stored before the unplug stays.
        EXPECT_GE(m_pView->m_nSampleCount, 40);
        EXPECT_LE(m_pView->m_nSampleCount, SamplesSent(0));
        ExpectStoreHoldsTheRamp();
        ExpectNothingDropped();
    }

    // Plugged back in: the lamp turns green and the next capture flows.
    SCOPED_TRACE("the capture after the interface is back");
    ASSERT_TRUE(
        WaitFor([&] { return !m_pView->m_bDisconnected && m_pView->m_clrLinkIndicator == LINK_LAMP_UP; }));
    ASSERT_NO_FATAL_FAILURE(StartCapture());
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_nSampleCount >= 40; }));
    ASSERT_NO_FATAL_FAILURE(WaitForAPartFilledBlock(1));
    ASSERT_NO_FATAL_FAILURE(StopCapture());
    EXPECT_EQ(m_pView->m_nSampleCount, SamplesSent(1));
    ExpectStoreHoldsTheRamp();
    ExpectNothingDropped();
    EXPECT_TRUE(notifier.Texts().empty());
}

// The interface goes away right after a frame that leaves the last block
// part-filled (58 samples, blocks of 20): the capture keeps all 58.
TEST_F(CaptureEmulator, AnUnplugKeepsEverySampleTheInterfaceSentBeforeIt) {
    ASSERT_NO_FATAL_FAILURE(Start({1}, 50, {"--unplug-at-sample", "57", "--replug-after", "5"}));
    ASSERT_NO_FATAL_FAILURE(SetRate(100, 10, false));
    ASSERT_NO_FATAL_FAILURE(StartCapture());
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_nDrawState == DRAW_STOPPED && !m_pView->m_bCapturing; }));
    ASSERT_EQ(SamplesSent(0), 58);
    EXPECT_EQ(m_pView->m_nSampleCount, 58);
    ExpectStoreHoldsTheRamp();
    ExpectNothingDropped();
    EXPECT_TRUE(notifier.Texts().empty());
}

// Samples that reached the program but not the store are never spliced over
// silently: here what a channel's ring buffer holds is thrown away under the
// running capture (the capture step held off meanwhile), and the user is told
// at the stop how many samples a channel are missing, once.
TEST_F(CaptureEmulator, SamplesLostOnTheWayAreReportedOnceAtTheStop) {
    ASSERT_NO_FATAL_FAILURE(Start({1}, 50));
    ASSERT_NO_FATAL_FAILURE(SetRate(100, 10, false));
    ASSERT_NO_FATAL_FAILURE(StartCapture());
    CHostView& v = *m_pView;
    m_bLossExpected = true;
    ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount >= 20; }));
    unsigned nThrownAway = 0;
    {
        // The reader pushes the next frame's samples, then waits for the store.
        const auto lock = v.LockStore();
        CChannelFifo& fifo = v.m_acq.m_aChannelFifo[0];
        QElapsedTimer timer;
        timer.start();
        while (fifo.Count() == 0 && timer.elapsed() < WAIT_MS)
            QThread::msleep(1);
        nThrownAway = fifo.Count();
        fifo.Reset();
    }
    ASSERT_GT(nThrownAway, 0u);
    ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount >= 60; }));
    ASSERT_NO_FATAL_FAILURE(StopCapture());
    EXPECT_EQ(v.m_nCaptureLostSamples, static_cast<long long>(nThrownAway));
    EXPECT_EQ(v.m_nSampleCount, SamplesSent(0) - static_cast<long long>(nThrownAway));
    RunEventsFor(100);
    ASSERT_EQ(notifier.Texts().size(), 1u);
    EXPECT_EQ(notifier.Texts()[0], Msg::SamplesLost.arg(nThrownAway));
    EXPECT_EQ(notifier.Texts()[0].toStdString(),
              std::to_string(nThrownAway) + " samples per channel that the interface sent are missing from this capture.");
}

// A long "Manually stop" capture (10 minutes at 50 samples/s, on an emulator
// clock 66 times faster, so that its frames of 66 samples seldom end on a
// block of 10) stopped after some 20,000 samples keeps every one of them.
TEST_F(CaptureEmulator, ATenMinuteCaptureStoppedByHandKeepsEverySample) {
    ASSERT_NO_FATAL_FAILURE(Start({2}, 97, {"--clock-scale", "66"}));
    ASSERT_NO_FATAL_FAILURE(SetRate(50, 600, false));
    CHostView& v = *m_pView;
    ASSERT_TRUE(v.SetTotalSamples(SamplesForRateAndTime(v.m_fSampleRate, 600)));
    v.ApplyCaptureSettings();
    ASSERT_EQ(v.m_nTotalSamples, 30000);
    ASSERT_NO_FATAL_FAILURE(StartCapture());
    ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount >= 20000; }, 3 * WAIT_MS)) << "samples " << v.m_nSampleCount;
    ASSERT_NO_FATAL_FAILURE(WaitForAPartFilledBlock(0));
    ASSERT_NO_FATAL_FAILURE(StopCapture());
    EXPECT_EQ(v.m_nSampleCount, SamplesSent(0));
    ExpectStoreHoldsTheRamp();
    ExpectNothingDropped();
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST_F(CaptureEmulator, AStoreThatWrapsWhileTheGuiIsBusyIsStillReadInCaptureOrder) {
    ASSERT_NO_FATAL_FAILURE(Start({1}, 97));
    // "Manually stop" at 1000 samples/s for 2 s: the store wraps every ten blocks of 200.
    ASSERT_NO_FATAL_FAILURE(SetRate(1000, 2, false));
    CHostView& v = *m_pView;
    ASSERT_TRUE(v.SetTotalSamples(SamplesForRateAndTime(v.m_fSampleRate, 2)));
    const int nTick = v.m_nSamplesPerTick;
    const int nRingBlocks = v.m_nTotalSamples / nTick;
    ASSERT_EQ(nRingBlocks, 10);
    ASSERT_NO_FATAL_FAILURE(StartCapture());

    // The GUI thread is busy (no event runs) while the reader stores the
    // blocks that fill the ring and two more.
    QElapsedTimer busy;
    busy.start();
    while (v.m_nCaptureBlocks < nRingBlocks + 2 && busy.elapsed() < WAIT_MS)
        QThread::msleep(5);
    ASSERT_GE(v.m_nCaptureBlocks, nRingBlocks + 2);
    ASSERT_NO_FATAL_FAILURE(StopCapture());

    EXPECT_EQ(static_cast<int>(v.m_bStoreFromZero), 0) << "the store has wrapped";
    // The store holds the newest samples, up to the last one the interface sent.
    const long long nWritten = SamplesSent(0);
    ASSERT_GE(nWritten, static_cast<long long>(v.m_nCaptureBlocks - 1) * nTick);
    const int nHeld = v.m_nSampleCount;
    ASSERT_EQ(nHeld, v.m_nTotalSamples);
    for (int i = 0; i < nHeld; ++i)
        ASSERT_EQ(v.CaptureOrderSample(0, i), Ramp(nWritten - nHeld + i, m_nPeriod)) << "sample " << i;
    ExpectNothingDropped();
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST_F(CaptureEmulator, AnInterfaceThatNeverAcknowledgesGetsFiveSetupFramesThenTheMessage) {
    ASSERT_NO_FATAL_FAILURE(Start({1}, 50, {"--no-ack"}));
    ASSERT_NO_FATAL_FAILURE(SetRate(100, 10, false));
    const size_t nBefore = m_pEmulator->FrameTimes("AA 11 01").size();
    m_pView->ToggleCapture();
    EXPECT_TRUE(m_pView->IsCaptureChanging());
    EXPECT_EQ(m_pView->m_bCapturing, 0);
    ASSERT_TRUE(WaitFor([&] { return !m_pView->IsCaptureChanging(); }));
    EXPECT_EQ(m_pView->m_bCapturing, 0);
    EXPECT_NE(m_pView->m_nDrawState, DRAW_RUNNING);
    ASSERT_EQ(notifier.Texts().size(), 1u);
    EXPECT_EQ(
        notifier.Texts()[0],
        "USB communication has been interrupted,\nplease disconnect and reconnect TKA again to reestablish "
        "communication.");

    // The emulator logs what reached it; the last frame may still be on its way.
    ASSERT_TRUE(WaitFor([&] { return m_pEmulator->FrameTimes("AA 11 01").size() >= nBefore + 5; }, 2000))
        << m_pEmulator->Log().toStdString();
    const std::vector<double> times = m_pEmulator->FrameTimes("AA 11 01");
    ASSERT_EQ(times.size(), nBefore + 5);
    for (size_t i = nBefore + 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 0.25) << "set-up frame " << i - nBefore;
    // No start command ever went out.
    EXPECT_TRUE(m_pEmulator->FrameTimes("AA 01 02").empty());
}

TEST_F(CaptureEmulator, TheStartCommandStartsAndStopsACapture) {
    ASSERT_NO_FATAL_FAILURE(Start({1}, 50));
    ASSERT_NO_FATAL_FAILURE(SetRate(100, 10, false));
    ASSERT_TRUE(m_pView->OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_bCapturing != 0; }));
    EXPECT_EQ(m_pView->m_strModeCaption, "GRAPHICAL (CAPTURING...)");
    EXPECT_TRUE(m_pView->IsTimerActive(TIMER_ELAPSED_CLOCK));
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_nSampleCount >= 20; }));
    ASSERT_NO_FATAL_FAILURE(WaitForAPartFilledBlock(0));
    ASSERT_TRUE(m_pView->OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_nDrawState == DRAW_STOPPED && !m_pView->m_bCapturing; }));
    EXPECT_TRUE(m_pView->IsTimerActive(TIMER_AFTER_STOP));
    EXPECT_EQ(m_pView->m_nSampleCount, SamplesSent(0));
    ExpectStoreHoldsTheRamp();
    ExpectNothingDropped();
    EXPECT_TRUE(notifier.Texts().empty());
}

// Start/Stop pressed while the interface is still answering a start or a
// stop is not lost: pressed during the start it stops the capture once that
// runs, pressed during the stop it starts the next capture once the stop is
// over; pressed twice, the second press takes the first back.
TEST_F(CaptureEmulator, StartStopPressedDuringTheExchangeIsCarriedOutAfterIt) {
    ASSERT_NO_FATAL_FAILURE(Start({1}, 50));
    ASSERT_NO_FATAL_FAILURE(SetRate(100, 10, false));
    CHostView& v = *m_pView;
    auto running = [&] { return v.m_bCapturing && !v.IsCaptureChanging(); };
    auto stopped = [&] { return !v.m_bCapturing && !v.IsCaptureChanging() && v.m_nDrawState == DRAW_STOPPED; };
    auto stops = [&] { return m_pEmulator->FrameTimes("AA 01 03").size(); };
    auto starts = [&] { return m_pEmulator->FrameTimes("AA 01 02").size(); };

    // Pressed during the start: the capture starts, then stops.
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(v.IsCaptureChanging());
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor(stopped)) << "the press during the start was lost";
    ASSERT_TRUE(WaitFor([&] { return stops() == 1; }, 2000));
    EXPECT_EQ(starts(), 1u);

    // Pressed during the stop: the next capture starts once the stop is over.
    ASSERT_NO_FATAL_FAILURE(StartCapture());
    ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount >= 20; }));
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(v.IsCaptureChanging());
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor([&] { return running() && starts() == 3; })) << "the press during the stop was lost";
    ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount >= 20; }));
    ExpectStoreHoldsTheRamp();

    // Pressed twice during the stop: the capture stays stopped.
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(v.IsCaptureChanging());
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(v.OnCommand(ID_START_CAPTURE));
    ASSERT_TRUE(WaitFor(stopped));
    WaitFor([] { return false; }, 500);
    EXPECT_TRUE(stopped());
    EXPECT_EQ(starts(), 3u);
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST_P(ShortUnplug, EndsTheCaptureAndTheNextStartStartsANewOne) {
    ASSERT_NO_FATAL_FAILURE(Start({1}, 50, {"--replug-after", QString::number(GetParam())}));
    ASSERT_NO_FATAL_FAILURE(SetRate(100, 10, false));
    ASSERT_NO_FATAL_FAILURE(StartCapture());
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_nSampleCount >= 40; }));

    // The lamp as painting would find it, looked at while waiting.
    bool bLostLinkShown = false;
    auto watchLamp = [&] {
        if (m_pView->m_clrLinkIndicator == LINK_LAMP_DOWN) bLostLinkShown = true;
    };
    m_pEmulator->Unplug();
    // The reader sees the unplug at once; the watchdog ends the capture
    // however soon the interface is back.
    ASSERT_TRUE(WaitFor([&] {
        watchLamp();
        return m_pView->m_nDrawState == DRAW_STOPPED && !m_pView->m_bCapturing;
    })) << "the capture still runs after the unplug";
    {
        SCOPED_TRACE("the capture the unplug ends");
        EXPECT_GE(m_pView->m_nSampleCount, 40);
        EXPECT_LE(m_pView->m_nSampleCount, SamplesSent(0));
        ExpectStoreHoldsTheRamp();
        ExpectNothingDropped();
    }

    // Back: the lamp turns green and the next Start starts a new capture,
    // whose store holds exactly the emulated samples from the first on. On
    // the way the lamp has shown red: the user sees why the capture stopped.
    ASSERT_TRUE(WaitFor([&] {
        watchLamp();
        return !m_pView->m_bDisconnected && m_pView->m_clrLinkIndicator == LINK_LAMP_UP;
    }));
    EXPECT_TRUE(bLostLinkShown) << "the capture ended without any sign of the lost link";
    const size_t nStops = m_pEmulator->FrameTimes("AA 01 03").size();
    ASSERT_NO_FATAL_FAILURE(StartCapture());
    EXPECT_EQ(m_pEmulator->FrameTimes("AA 01 03").size(), nStops) << "the Start sent no stop";
    SCOPED_TRACE("the capture after the interface is back");
    ASSERT_TRUE(WaitFor([&] { return m_pView->m_nSampleCount >= 60; }));
    ASSERT_NO_FATAL_FAILURE(WaitForAPartFilledBlock(1));
    ASSERT_NO_FATAL_FAILURE(StopCapture());
    EXPECT_EQ(m_pView->m_nSampleCount, SamplesSent(1));
    ExpectStoreHoldsTheRamp();
    ExpectNothingDropped();
    EXPECT_TRUE(notifier.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(ReplugDelays, ShortUnplug, ::testing::Values(0.05, 0.1, 0.5),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "After" + std::to_string(static_cast<int>(info.param * 1000)) + "ms";
                         });

// An unplug in the middle of a capture's stream, at once after a frame went
// out and whatever the program had read of it: what waited unread is thrown
// away with the port (a USB serial port's hang-up does the same). The capture
// keeps what the interface sent up to at most 40 ms of samples before the
// drop (about one frame), in order. Each case unplugs at two moments of its
// own, one capture each, the interface back in between.
namespace {
struct CCutCase {
    const char* pszName;
    int nRateCode;
    std::vector<int> anChannels;
    std::vector<long> anCutAt; // samples a channel after which the stream is cut, capture by capture
};

class UnplugInStream : public CaptureEmulator, public ::testing::WithParamInterface<CCutCase> {
protected:
    // Samples a channel the interface had written when it cut the n-th
    // capture's stream (from 0), from its log; -1 when it did not cut it.
    long long SamplesWrittenBeforeCut(int nCapture) const {
        static const QRegularExpression reCut("stream cut after (\\d+) samples a channel written");
        int nCuts = 0;
        for (const QString& strLine : m_pEmulator->Log().split('\n')) {
            const QRegularExpressionMatch m = reCut.match(strLine);
            if (m.hasMatch() && nCuts++ == nCapture) return m.captured(1).toLongLong();
        }
        return -1;
    }
};
} // namespace

TEST_P(UnplugInStream, KeepsWhatTheInterfaceSentUpToFortyMillisecondsBeforeTheDrop) {
    const CCutCase& c = GetParam();
    QStringList cuts;
    for (long n : c.anCutAt)
        cuts << QString::number(n);
    ASSERT_NO_FATAL_FAILURE(
        Start(c.anChannels, 97, {"--unplug-in-stream", cuts.join(','), "--replug-after", "0.3"}));
    ASSERT_NO_FATAL_FAILURE(SetRate(c.nRateCode, 10, false));
    CHostView& v = *m_pView;
    const long long nMaxLoss = std::lround(0.040 * v.m_fSampleRate);
    for (int nCapture = 0; nCapture < static_cast<int>(c.anCutAt.size()); ++nCapture) {
        SCOPED_TRACE("capture " + std::to_string(nCapture + 1) + ", cut after " +
                     std::to_string(c.anCutAt[nCapture]) + " samples");
        ASSERT_TRUE(WaitFor([&] { return !v.m_bDisconnected && v.m_clrLinkIndicator == LINK_LAMP_UP; }));
        ASSERT_NO_FATAL_FAILURE(StartCapture());
        ASSERT_TRUE(WaitFor([&] { return v.m_nDrawState == DRAW_STOPPED && !v.m_bCapturing; }, 3 * WAIT_MS))
            << "the capture still runs after the unplug";
        const long long nSent = SamplesWrittenBeforeCut(nCapture);
        ASSERT_GE(nSent, c.anCutAt[nCapture]) << "the interface did not cut the stream";
        EXPECT_EQ(SamplesSent(nCapture), nSent) << "frames queued after the cut";
        EXPECT_LE(v.m_nSampleCount, nSent);
        EXPECT_GE(v.m_nSampleCount, nSent - nMaxLoss)
            << "sent " << nSent << ", kept " << v.m_nSampleCount << ": "
            << (nSent - v.m_nSampleCount) * 1000.0 / v.m_fSampleRate << " ms lost";
        ExpectStoreHoldsTheRamp();
        ExpectNothingDropped();
    }
    EXPECT_TRUE(notifier.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Moments, UnplugInStream,
    ::testing::Values(CCutCase{"Rate1000OneChannel", 1000, {1}, {1170, 2013}},
                      CCutCase{"Rate1000TwoChannels", 1000, {1, 2}, {1613, 877}},
                      CCutCase{"Rate1000FourChannels", 1000, {1, 2, 3, 4}, {1389, 2231}},
                      CCutCase{"Rate4000OneChannel", 4000, {1}, {5390, 3477}}),
    [](const ::testing::TestParamInfo<CCutCase>& info) { return std::string(info.param.pszName); });

// --- The channel legend after the capture ------------------------------------------------

namespace {

/// The view painted on a 1920 x 1080 screen.
QImage Paint(CHostView& v) {
    QImage image(v.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    v.RenderView(painter, image.size(), QSize(1920, 1080));
    return image;
}

} // namespace

TEST_F(CaptureEmulator, TheLegendIsBackInItsOwnFontInTheFirstPaintAfterTheCaptureEnds) {
    // The stops a user meets: Stop, and the interface unplugged.
    for (const bool bUnplug : {false, true}) {
        SCOPED_TRACE(bUnplug ? "unplugged" : "Stop");
        m_pView.reset();
        m_pEmulator.reset();
        ASSERT_NO_FATAL_FAILURE(Start({1}, 50, {"--replug-after", "5"}));
        m_pView->resize(1366, 700);
        ASSERT_NO_FATAL_FAILURE(SetRate(100, 10, false));
        ASSERT_NO_FATAL_FAILURE(StartCapture());
        ASSERT_TRUE(WaitFor([&] { return m_pView->m_nSampleCount >= 40; }));
        // While it runs, the one channel's read-out is large, in a large row.
        const CGraphLabel& label = m_pView->m_aLabel[LABEL_CHANNEL_TITLE];
        Paint(*m_pView);
        Paint(*m_pView);
        ASSERT_EQ(label.m_bBigFont, 1);
        const int nBigRow = label.m_rect.Height();

        if (bUnplug)
            m_pEmulator->Unplug();
        else
            m_pView->ToggleCapture();
        ASSERT_TRUE(WaitFor([&] { return m_pView->m_nDrawState == DRAW_STOPPED && !m_pView->m_bCapturing; }));
        const QImage imgFirst = Paint(*m_pView);
        // The title's row is the small one again, and so is its font.
        EXPECT_EQ(label.m_bBigFont, 0);
        EXPECT_LT(label.m_rect.Height(), nBigRow);
        EXPECT_LE(label.m_font.GetLogFont().lfHeight, label.m_rect.Height());
        // The first paint after the stop shows the legend as every later paint does.
        const CRect rc = label.m_rect;
        const QRect rcLegend(rc.left, rc.top, std::min(rc.Width(), 500), 2 * nBigRow);
        const QImage imgLater = Paint(*m_pView);
        EXPECT_TRUE(imgFirst.copy(rcLegend) == imgLater.copy(rcLegend));
    }
}

namespace {

struct CLiveCase {
    const char* pszName;
    int nRateCode;
    std::vector<int> anChannels;
};

class LiveFrames : public CaptureEmulator, public ::testing::WithParamInterface<CLiveCase> {
protected:
    // What the window shows once every paint asked for is made, against a
    // whole repaint of the view as it stands: equal pixel for pixel.
    void ExpectTheWindowShowsAWholeRepaint(const char* pszWhen) {
        CHostView& v = *m_pView;
        // No frame waits for its turn, and nothing of the view changes
        // between the window's paints and the whole repaint (the blocks are
        // taken in on this thread only).
        ASSERT_TRUE(WaitFor([&] { return !v.m_framePacer.IsPending(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QImage imgShown = v.screen()->grabWindow(v.winId()).toImage().convertToFormat(QImage::Format_RGB32);
        QImage imgWhole(v.size(), QImage::Format_RGB32);
        {
            QPainter painter(&imgWhole);
            v.RenderView(painter, v.size(), v.screen()->size());
        }
        ASSERT_EQ(imgShown.size(), imgWhole.size()) << pszWhen;
        int nDiffer = 0;
        QRect rcDiffer;
        for (int y = 0; y < imgWhole.height(); ++y)
            for (int x = 0; x < imgWhole.width(); ++x)
                if (imgShown.pixel(x, y) != imgWhole.pixel(x, y)) {
                    ++nDiffer;
                    rcDiffer |= QRect(x, y, 1, 1);
                }
        EXPECT_EQ(nDiffer, 0) << pszWhen << ": the window differs from a whole repaint in " << rcDiffer.x() << ","
                              << rcDiffer.y() << " " << rcDiffer.width() << "x" << rcDiffer.height();
        if (nDiffer > 0) {
            imgShown.save(QStringLiteral("/tmp/live-shown-%1.png").arg(QString::fromLatin1(GetParam().pszName)));
            imgWhole.save(QStringLiteral("/tmp/live-whole-%1.png").arg(QString::fromLatin1(GetParam().pszName)));
        }
    }
    // Once two more blocks are in: the frames that follow (their regions in
    // paints), then the window against a whole repaint.
    void ExpectTheNextFramesShowAWholeRepaint(CPaintRegions& paints, const char* pszWhen) {
        CHostView& v = *m_pView;
        const int nBlocks = v.m_nCaptureBlocks;
        ASSERT_TRUE(WaitFor([&] { return v.m_nCaptureBlocks >= nBlocks + 2; }));
        paints.m_aRegion.clear();
        RunEventsFor(50);
        ASSERT_NO_FATAL_FAILURE(ExpectTheWindowShowsAWholeRepaint(pszWhen));
    }
};

} // namespace

TEST_P(LiveFrames, TheWindowShowsWhatAWholeRepaintShowsWhileTheCaptureScrolls) {
    const CLiveCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.anChannels, 97));
    // "Manually stop" with a store of one second: it wraps after a second
    // and the trace scrolls from then on.
    ASSERT_NO_FATAL_FAILURE(SetRate(c.nRateCode, 1, false));
    CHostView& v = *m_pView;
    ASSERT_TRUE(v.SetTotalSamples(SamplesForRateAndTime(v.m_fSampleRate, 1)));
    v.ApplyCaptureSettings();
    v.resize(1200, 700);
    v.show();
    CPaintRegions paints(&v);
    ASSERT_TRUE(WaitFor([&] { return !paints.m_aRegion.empty(); }));
    ASSERT_NO_FATAL_FAILURE(StartCapture());
    ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount > 0; }));
    ASSERT_NO_FATAL_FAILURE(ExpectTheWindowShowsAWholeRepaint("filling"));

    // Several points of the capture, before and after the store wraps.
    const int nRingBlocks = v.m_nTotalSamples / v.m_nSamplesPerTick;
    for (int i = 0; i < 8; ++i) {
        const int nBlocks = v.m_nCaptureBlocks;
        ASSERT_TRUE(WaitFor([&] { return v.m_nCaptureBlocks >= nBlocks + std::max(2, nRingBlocks / 3); }));
        paints.m_aRegion.clear();
        RunEventsFor(50);
        ASSERT_NO_FATAL_FAILURE(ExpectTheWindowShowsAWholeRepaint(v.m_bStoreFromZero ? "filling" : "wrapped"));
        // The frames repaint the traces and the read-outs, not the caption
        // band nor the axes' labels around them.
        for (const QRegion& region : paints.m_aRegion) {
            EXPECT_FALSE(region.contains(QPoint(5, 5))) << "the caption band was repainted";
            EXPECT_FALSE(region.contains(QPoint(v.m_rcPlot.left / 2, (v.m_rcPlot.top + v.m_rcPlot.bottom) / 2)))
                << "the Y axis's labels were repainted";
        }
    }
    EXPECT_EQ(static_cast<int>(v.m_bStoreFromZero), 0) << "the store has wrapped";

    // The meters: a frame repaints the meters that moved, inside their areas.
    v.SetMeterMode(true);
    RunEventsFor(200);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(ExpectTheNextFramesShowAWholeRepaint(paints, "meters"));
        QRegion meters;
        for (int k = 0; k < CHANNEL_COUNT; ++k) {
            const CRect& rc = v.m_arcAreas[static_cast<std::size_t>(k)];
            meters += QRect(rc.left - 2, rc.top - 2, rc.Width() + 4, rc.Height() + 4);
        }
        for (const QRegion& region : paints.m_aRegion)
            EXPECT_TRUE(region.subtracted(meters).isEmpty()) << "a meter frame repainted more than the meters";
    }
    v.SetMeterMode(false);

    // The value table: a frame repaints the rows and the status line that
    // changed (here, with the store wrapped, they stand still), not the
    // channel titles above them.
    v.OnGraphMode();
    ASSERT_TRUE(v.m_bTableMode && !v.m_bGraphMode);
    RunEventsFor(200);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NO_FATAL_FAILURE(ExpectTheNextFramesShowAWholeRepaint(paints, "table"));
        const CTableFrame& f = v.m_tableFrame;
        const QPoint ptTitles(f.x0 + f.c / 2, v.m_rcTableWork.top + f.h / 2);
        for (const QRegion& region : paints.m_aRegion) {
            EXPECT_FALSE(region.contains(QPoint(5, 5))) << "the caption band was repainted";
            EXPECT_FALSE(region.contains(ptTitles)) << "the channel titles were repainted";
        }
    }
    v.OnGraphMode();
    ASSERT_TRUE(v.m_bGraphMode && !v.m_bTableMode);
    ASSERT_NO_FATAL_FAILURE(StopCapture());
    EXPECT_TRUE(notifier.Texts().empty());
}

INSTANTIATE_TEST_SUITE_P(Channels, LiveFrames,
                         ::testing::Values(CLiveCase{"OneChannel", 10000, {1}},
                                           CLiveCase{"FourChannels", 1000, {1, 2, 3, 4}}),
                         [](const ::testing::TestParamInfo<CLiveCase>& info) { return std::string(info.param.pszName); });
