// The worker passes of a long load: the samples a worker thread stores and
// the envelopes it builds beside them equal what storing the file at once and
// building the envelopes from the store give; the progress only grows and
// ends at 100 %; what a cancelled pass would hand over is dropped. And the
// queue of what waits for the store runs in order, stopping while the store
// is busy again.
#include "files/CaptureFileLongLoad.h"

#include "FileTestView.h"
#include "TestSupport.h"
#include "files/CaptureFileApply.h"
#include "graph/RangeEnvelope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

using namespace CaptureFile;

namespace {

constexpr int STEPS = 600000; // more than two steps of the worker per channel

// Calls posted to the "GUI thread": the test runs them.
class CPostQueue {
public:
    CLongLoad::FnPost Post() {
        return [this](std::function<void()> fn) {
            std::lock_guard lock(m_mutex);
            m_afn.push_back(std::move(fn));
        };
    }
    // Runs what was posted until fnDone() holds (or a minute has passed).
    template <class F> void RunUntil(F fnDone) {
        for (int i = 0; i < 60000 && !fnDone(); ++i) {
            std::vector<std::function<void()>> afn;
            {
                std::lock_guard lock(m_mutex);
                afn.swap(m_afn);
            }
            for (auto& fn : afn) fn();
            if (afn.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::size_t Pending() {
        std::lock_guard lock(m_mutex);
        return m_afn.size();
    }

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_afn;
};

// A capture file of channels 1 and 3 (temperature, a scaled code), STEPS samples each, read back.
CCaptureFileData WrittenAndRead(const CTestDir& dir) {
    auto pView = std::make_unique<CFileTestView>(STEPS);
    for (int ch : {0, 2}) {
        pView->m_abChannelOn[ch] = 1;
        pView->m_aChannelUnit[ch].nSensorCode = ch == 0 ? 25 : 573;
    }
    pView->m_nChannelCombo = 3;
    pView->m_nSampleCount = STEPS;
    pView->m_bStoreFromZero = 1;
    for (int i = 0; i < STEPS; ++i) {
        pView->m_aSampleStore.SetSample(0, i, (i % 4096) * 7919 % 4096);
        pView->m_aSampleStore.SetSample(2, i, ((i * 31) % 5000) / 5000.0);
    }
    const CCaptureFileData written = CollectCaptureFile(*pView);
    CStoreSampleSource source(*pView);
    QString strError;
    const QString strPath = dir.File("long.tka");
    EXPECT_TRUE(WriteCaptureFileData(strPath, written, &source, strError)) << strError.toStdString();
    CCaptureFileData d;
    EXPECT_TRUE(ReadCaptureFileData(strPath, false, STEPS, d, strError)) << strError.toStdString();
    return d;
}

} // namespace

TEST(LongLoad, AWorkerStoresTheSamplesAndBuildsTheEnvelopesAsALoadAtOnceDoes) {
    CTestDir dir;
    const CCaptureFileData d = WrittenAndRead(dir);
    auto pAtOnce = std::make_unique<CFileTestView>(STEPS);
    ASSERT_TRUE(StoreFileSamples(d, *pAtOnce));

    for (bool bEnvelopes : {true, false}) {
        SCOPED_TRACE(bEnvelopes);
        auto pView = std::make_unique<CFileTestView>(STEPS);
        CPostQueue queue;
        CLongLoad load(queue.Post());
        std::vector<int> anPercent;
        int nFilled = -1;
        const int nTotal = LoadedTotalSamples(d, pView->m_fSampleRate, STEPS);
        load.Fill(d, *pView, bEnvelopes ? &pView->m_aEnvelope : nullptr, nTotal,
                  [&](int n) { anPercent.push_back(n); }, [&](bool b) { nFilled = b ? 1 : 0; });
        queue.RunUntil([&] { return nFilled >= 0; });
        ASSERT_EQ(nFilled, 1);
        EXPECT_FALSE(load.Running()) << "the worker is joined when its result is handed over";
        queue.RunUntil([&] { return queue.Pending() == 0; });

        int nWrong = 0;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            for (int i = 0; i < STEPS; ++i)
                nWrong += pView->m_aSampleStore.Sample(ch, i) != pAtOnce->m_aSampleStore.Sample(ch, i);
        EXPECT_EQ(nWrong, 0);
        ASSERT_FALSE(anPercent.empty());
        for (std::size_t i = 1; i < anPercent.size(); ++i)
            EXPECT_GT(anPercent[i], anPercent[i - 1]);
        EXPECT_EQ(anPercent.back(), 100);

        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            const bool bFilled = d.HasSamples(ch);
            EXPECT_EQ(pView->m_aEnvelope[ch].Covers(nTotal), bEnvelopes && bFilled) << "channel " << ch;
            if (!pView->m_aEnvelope[ch].Covers(nTotal)) continue;
            CRangeEnvelope reference;
            const CSampleEntry* p = pView->m_aSampleStore.Channel(ch);
            reference.Build(p, nTotal);
            for (auto [a, b] : {std::pair{0, nTotal - 1}, {1, 33}, {4095, 300001}, {262143, 262144}, {17, nTotal - 2}}) {
                double dLow = 1e300, dHigh = -1e300, dRefLow = 1e300, dRefHigh = -1e300;
                pView->m_aEnvelope[ch].Query(p, a, b, dLow, dHigh);
                reference.Query(p, a, b, dRefLow, dRefHigh);
                EXPECT_EQ(dLow, dRefLow) << ch << " " << a << ".." << b;
                EXPECT_EQ(dHigh, dRefHigh) << ch << " " << a << ".." << b;
            }
        }
    }
}

TEST(LongLoad, ACancelledPassHandsNothingOver) {
    CTestDir dir;
    const CCaptureFileData d = WrittenAndRead(dir);
    auto pView = std::make_unique<CFileTestView>(STEPS);
    CPostQueue queue;
    CLongLoad load(queue.Post());
    bool bFilled = false;
    load.Fill(d, *pView, &pView->m_aEnvelope, STEPS, [](int) {}, [&](bool) { bFilled = true; });
    load.Cancel();
    EXPECT_FALSE(load.Running());
    queue.RunUntil([&] { return queue.Pending() == 0; });
    EXPECT_FALSE(bFilled);
}

TEST(StoreIdleQueue, WaitersRunInOrderAndWaitAgainWhileTheStoreIsBusy) {
    CStoreIdleQueue queue;
    std::vector<int> anRun;
    bool bBusy = false;
    queue.Add([&] { anRun.push_back(1); });
    queue.Add([&] {
        anRun.push_back(2);
        bBusy = true; // this waiter starts a long load
    });
    queue.Add([&] { anRun.push_back(3); });
    queue.Run([&] { return bBusy; });
    EXPECT_EQ(anRun, (std::vector<int>{1, 2}));
    queue.Add([&] { anRun.push_back(4); });
    bBusy = false;
    queue.Run([&] { return bBusy; });
    EXPECT_EQ(anRun, (std::vector<int>{1, 2, 3, 4})) << "those that waited again stay ahead of later ones";
}
