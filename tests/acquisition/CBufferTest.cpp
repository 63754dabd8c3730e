/*
 * Tests the per-channel sample FIFO and the staged buffer. They check how Push, Pop, Count, Free,
 * Dropped, TakeDropped and Reset behave on overflow, on a read that wraps, on null or zero input,
 * and with one producer thread and one consumer thread. Pop writes into the sample half of
 * consecutive CSampleEntry steps rather than into a packed array, so PopSteps fills each step with
 * a marker and checks that the other half stays unchanged.
 */
#include "acquisition/CBuffer.h"
#include "acquisition/SampleStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <thread>
#include <vector>

namespace {
std::vector<double> Ramp(unsigned n, double first = 0.0) {
    std::vector<double> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// Pops n values into the sample halves of consecutive store steps and returns them.
std::vector<double> PopSteps(CChannelFifo& fifo, unsigned n, unsigned* pTaken = nullptr) {
    // Each step starts with a marker in nReserved and -1 in dSample; only the first nTaken steps
    // are read back.
    std::vector<CSampleEntry> steps(n, CSampleEntry{0xABCDu, -1.0});
    const unsigned nTaken = fifo.Pop(&steps[0].dSample, n);
    if (pTaken) *pTaken = nTaken;
    std::vector<double> out;
    for (unsigned i = 0; i < nTaken; ++i) {
        EXPECT_EQ(steps[i].nReserved, 0xABCDu) << "Pop wrote into the reserved half of step " << i;
        out.push_back(steps[i].dSample);
    }
    return out;
}
} // namespace

// Pop is all-or-nothing: asking for 11 of 10 returns 0 and leaves all 10 in place. nTaken starts
// at 99 to show that Pop really reported zero.
TEST(CBuffer, PopOfMoreThanHeldTakesNothingAndKeepsValues) {
    auto fifo = std::make_unique<CChannelFifo>();
    auto v = Ramp(10);
    EXPECT_EQ(fifo->Push(v.data(), 10), 10u);
    unsigned nTaken = 99;
    EXPECT_TRUE(PopSteps(*fifo, 11, &nTaken).empty());
    EXPECT_EQ(nTaken, 0u);
    EXPECT_EQ(fifo->Count(), 10u);
    EXPECT_EQ(PopSteps(*fifo, 10), v);
    EXPECT_EQ(fifo->Count(), 0u);
    EXPECT_EQ(fifo->Free(), CHANNEL_FIFO_SIZE);
}

// A push into a full FIFO returns 0 and adds to Dropped without overwriting any held value.
// TakeDropped returns the count and resets it to zero.
TEST(CBuffer, FullBufferRefusesAndCountsWithoutOverwriting) {
    auto fifo = std::make_unique<CChannelFifo>();
    auto v = Ramp(CHANNEL_FIFO_SIZE);
    EXPECT_EQ(fifo->Push(v.data(), CHANNEL_FIFO_SIZE), CHANNEL_FIFO_SIZE);
    double extra = -5.0;
    EXPECT_EQ(fifo->Push(&extra, 1), 0u);
    EXPECT_EQ(fifo->Dropped(), 1u);
    EXPECT_EQ(fifo->Free(), 0u);
    EXPECT_EQ(PopSteps(*fifo, CHANNEL_FIFO_SIZE), v);
    EXPECT_EQ(fifo->TakeDropped(), 1u);
    EXPECT_EQ(fifo->Dropped(), 0u);
}

// With 3 slots free, a push of 10 stores 3 and counts the remaining 7 as dropped.
TEST(CBuffer, PartialPushTakesWhatFits) {
    auto fifo = std::make_unique<CChannelFifo>();
    auto v = Ramp(CHANNEL_FIFO_SIZE - 3);
    ASSERT_EQ(fifo->Push(v.data(), static_cast<unsigned>(v.size())), v.size());
    auto more = Ramp(10, 1e6);
    EXPECT_EQ(fifo->Push(more.data(), 10), 3u);
    EXPECT_EQ(fifo->Dropped(), 7u);
}

TEST(CBuffer, PopAcrossTheEndOfStorage) {
    // Read position 3 values before the end, 8 values held: 3 come from the
    // end of the storage and 5 from its start, into steps 16 bytes apart.
    auto fifo = std::make_unique<CChannelFifo>();
    auto filler = Ramp(CHANNEL_FIFO_SIZE - 3);
    ASSERT_EQ(fifo->Push(filler.data(), static_cast<unsigned>(filler.size())), filler.size());
    ASSERT_EQ(PopSteps(*fifo, static_cast<unsigned>(filler.size())).size(), filler.size());
    auto v = Ramp(8, 100.0);
    ASSERT_EQ(fifo->Push(v.data(), 8), 8u);
    EXPECT_EQ(PopSteps(*fifo, 8), v);
}

// A null source, a null destination and a zero count each return 0 and leave the held count as it
// was.
TEST(CBuffer, ZeroCountsAndNullDestinationTakeNothing) {
    auto fifo = std::make_unique<CChannelFifo>();
    EXPECT_EQ(fifo->Push(nullptr, 5), 0u);
    double d = 1.0;
    EXPECT_EQ(fifo->Push(&d, 0), 0u);
    ASSERT_EQ(fifo->Push(&d, 1), 1u);
    EXPECT_EQ(fifo->Pop(nullptr, 1), 0u);
    double out[2] = {};
    EXPECT_EQ(fifo->Pop(out, 0), 0u);
    EXPECT_EQ(fifo->Count(), 1u);
}

// After Reset the full capacity is free again, and a new push reads back from its own first value.
TEST(CBuffer, ResetEmptiesWithoutLosingCapacity) {
    auto fifo = std::make_unique<CChannelFifo>();
    auto v = Ramp(1000);
    fifo->Push(v.data(), 1000);
    fifo->Reset();
    EXPECT_EQ(fifo->Count(), 0u);
    EXPECT_EQ(fifo->Free(), CHANNEL_FIFO_SIZE);
    fifo->Push(v.data(), 3);
    EXPECT_EQ(PopSteps(*fifo, 3), Ramp(3));
}

TEST(CBuffer, OneProducerOneConsumerKeepEveryValueInOrder) {
    // The decoder pushes on one thread while the capture step pops blocks on
    // another; every value must arrive once, in order, none dropped.
    auto fifo = std::make_unique<CChannelFifo>();
    // 3,000,000 is a multiple of 100, so the consumer's pops of whole blocks end exactly. Chunks
    // of 37 do not divide it, so the producer's last chunk is 3,000,000 − 37 × 81,081 = 3 values.
    constexpr unsigned kTotal = 3'000'000;
    constexpr unsigned kBlock = 100;
    std::thread producer([&] {
        std::vector<double> chunk(37);
        unsigned next = 0;
        while (next < kTotal) {
            const unsigned n = std::min<unsigned>(37, kTotal - next);
            for (unsigned i = 0; i < n; ++i) chunk[i] = next + i;
            unsigned done = 0;
            while (done < n) {
                // Free() seen by the producer never overstates the room.
                const unsigned room = std::min(fifo->Free(), n - done);
                if (room == 0) {
                    std::this_thread::yield();
                    continue;
                }
                done += fifo->Push(chunk.data() + done, room);
            }
            next += n;
        }
    });
    std::vector<CSampleEntry> steps(kBlock);
    unsigned expected = 0;
    bool inOrder = true;
    while (expected < kTotal) {
        // Because Pop is all-or-nothing, each call returns a full block of 100 or nothing, and
        // nothing means the consumer yields and tries again.
        if (fifo->Pop(&steps[0].dSample, kBlock) == kBlock) {
            // Order is accumulated into one flag rather than checked value by value with EXPECT.
            for (unsigned i = 0; i < kBlock; ++i) inOrder &= steps[i].dSample == expected + i;
            expected += kBlock;
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(fifo->Count(), 0u);
    EXPECT_EQ(fifo->Dropped(), 0u);
}

// The buffer holds 8 values. Stage adds a value that the consumer cannot see until Publish or a
// later Push makes it visible. The destination receives every other double (out[0], out[2] and so
// on), the same stride that PopSteps relies on.
TEST(CBufferStage, StagedValuesReachTheConsumerWhenPublishedInTheirOrder) {
    auto pBuf = std::make_unique<CCBuffer<double, 8, 0>>();
    auto& buf = *pBuf;
    EXPECT_TRUE(buf.Stage(1.0));
    EXPECT_TRUE(buf.Stage(2.0));
    EXPECT_EQ(buf.Count(), 0u) << "nothing is visible before the batch is published";
    buf.Publish();
    EXPECT_EQ(buf.Count(), 2u);
    EXPECT_TRUE(buf.Stage(3.0));
    const double d4 = 4.0;
    EXPECT_EQ(buf.Push(&d4, 1), 1u) << "a push publishes what was staged before it";
    EXPECT_EQ(buf.Count(), 4u);
    double out[8] = {};
    ASSERT_EQ(buf.Pop(out, 4), 4u);
    EXPECT_EQ((std::vector<double>{out[0], out[2], out[4], out[6]}), (std::vector<double>{1, 2, 3, 4}));

    // A full buffer refuses further values and counts them; popping makes room again.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(buf.Stage(10.0 + i));
    // The ninth Stage fails even though the first eight are not yet published, so staged values
    // already count against the capacity.
    EXPECT_FALSE(buf.Stage(99.0));
    EXPECT_EQ(buf.TakeDropped(), 1u);
    buf.Publish();
    ASSERT_EQ(buf.Pop(out, 2), 2u);
    EXPECT_EQ(out[0], 10.0);
    // Popping two of the eight makes room, so staging succeeds again: 8 − 2 + 1 leaves 7 visible
    // after the publish.
    EXPECT_TRUE(buf.Stage(18.0));
    buf.Publish();
    EXPECT_EQ(buf.Count(), 7u);
}
