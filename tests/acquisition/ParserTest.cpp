// The frame parser: every reply, split reads, garbage and malformed frames.
#include "acquisition/AcquisitionContext.h"
#include "acquisition/CaptureState.h"
#include "acquisition/ChannelDecoder.h"
#include "acquisition/Frame.h"
#include "acquisition/FrameParser.h"
#include "platform/Notifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

// The values of a channel array the reader thread shares with the GUI thread.
std::array<int, CHANNEL_COUNT> Values(const std::array<std::atomic<int>, CHANNEL_COUNT>& a) {
    // Each atomic is read through its implicit load into a plain array, so gtest can compare it
    // with a std::array literal and print both on failure.
    std::array<int, CHANNEL_COUNT> v{};
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        v[ch] = a[ch];
    return v;
}
using Bytes = std::vector<BYTE>;

// Records every parser callback as a count or a last value, so each test can check what the parser
// reported and how often. The counters are never reset, so tests compare against a snapshot taken
// before feeding.
class CRecordingSink : public IFrameParserSink {
public:
    void OnCheckUvfVersion(int nType, int nMode, int nVersion) override {
        m_checks.push_back({nType, nMode, nVersion});
    }
    // The parser passes the id voltage in; the test chooses the answer beforehand through
    // m_nPackedId. The default -1 is the no-matching-row answer, which the single-sensor cases
    // expect to mark the channel unknown.
    int SensorIdFromVoltage(int nMilliVolts) override {
        m_nVoltage = nMilliVolts;
        return m_nPackedId;
    }
    void OnMultiChannelUnit(int nUnit) override { m_nUnit = nUnit; }
    void OnIdentityReplyEnd() override { ++m_nIdentityEnds; }
    void OnUvfNextChunk() override { ++m_nChunks; }
    void OnLinkUnusable() override { ++m_nUnusable; }

    // One entry per OnCheckUvfVersion call, holding type, mode and version in that order.
    std::vector<std::array<int, 3>> m_checks;
    int m_nPackedId = -1, m_nVoltage = -1, m_nUnit = 0, m_nIdentityEnds = 0, m_nChunks = 0;
    int m_nUnusable = 0;
};

// The frame is AA, LEN 25, CMD, 24 payload bytes and 55, 28 bytes in all. LEN counts the CMD byte
// plus the payload, as in AA 02 05 00 55. The eight pair bytes are a group byte and an id byte for
// each of the four channels; payload bytes 15, 17 and 18 carry the reply count, the version and
// the type.
Bytes SensorIdsFrame(std::array<BYTE, 8> pairs, BYTE nReplyCount = 4, BYTE nVersion = 54, BYTE nType = 0x12) {
    // LEN 25: 24 payload bytes.
    Bytes f = {0xAA, 25, REPLY_SENSOR_IDS};
    Bytes payload(24, 0);
    std::copy(pairs.begin(), pairs.end(), payload.begin());
    payload[15] = nReplyCount;
    payload[17] = nVersion;
    payload[18] = nType;
    f.insert(f.end(), payload.begin(), payload.end());
    f.push_back(0x55);
    return f;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Channel data: n two-byte samples 0x0k, i (k = sample index & 0x0F).
Bytes DataFrame(BYTE nCmd, int nLen, int nSamples) {
    // LEN is written as given and the sample count is separate, so a frame can carry more or fewer
    // samples than its LEN describes. How many the parser reads depends on CMD and link mode, as
    // DataFrameSampleCounts shows.
    Bytes f = {0xAA, static_cast<BYTE>(nLen), nCmd};
    for (int i = 0; i < nSamples; ++i) {
        // The first byte of each sample is 0x10 ORed with the low nibble of its index; the second
        // is the index's low byte.
        f.push_back(static_cast<BYTE>(0x10 | (i & 0x0F)));
        f.push_back(static_cast<BYTE>(i));
    }
    f.push_back(0x55);
    return f;
}

// Members are built in declaration order, so state, decoder and sink exist before parser takes
// references to them.
struct CParserFixture : ::testing::Test {
    CCaptureState state{64};
    CAcquisitionContext context;
    CChannelDecoder decoder;
    CRecordingSink sink;
    CFrameParser parser{state, decoder, &sink};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};

    // Active channels get sensor code 60 and the rest code 1. nFirst is the first active channel,
    // so {false, true, ...} gives 1. The nFirst < 3 bound keeps an all-false array from reading
    // past the end; it yields 3.
    void Activate(std::array<bool, 4> abActive) {
        for (int ch = 0; ch < 4; ++ch)
            decoder.SetChannelSensor(ch, abActive[ch] ? 60 : 1, false);
        int nFirst = 0;
        while (nFirst < 3 && !abActive[nFirst])
            ++nFirst;
        decoder.PrepareCapture(nFirst, abActive, context.m_apChannelFifo);
    }
    void Feed(const Bytes& b) { parser.Feed(b.data(), b.size()); }
    // The total over all four FIFOs, for cases that only care how many samples were decoded.
    unsigned Samples() const {
        unsigned n = 0;
        for (const auto& f : context.m_aChannelFifo)
            n += f.Count();
        return n;
    }
};

TEST_F(CParserFixture, ShortRepliesAndTheEndByte) {
    // AA 01 03 55 is one frame; the AA after it starts the next one.
    Feed({0xAA, 0x01, 0x03, 0x55, 0xAA, 0x02, 0x05, 0x00, 0x55});
    EXPECT_EQ(state.m_bStartAcked.load(), 1);
    EXPECT_EQ(parser.RxState(), CFrameParser::RX_SYNC);

    state.m_bStartAcked = 0;
    // The CMD 4 frame has AA where its 55 belongs. That AA is taken as the next sync byte, so the
    // acknowledgement after it still acts.
    Feed({0xAA, 0x01, 0x04, 0xAA, 0x02, 0x05, 0x00, 0x55});
    EXPECT_EQ(state.m_bStartAcked.load(), 1) << "an AA in the end position starts the next frame";
}

TEST_F(CParserFixture, SetupAckAndBatteryLowTakeOnePayloadByteWhateverLen) {
    // The first acknowledgement claims LEN 9 but carries only 0x77 before 55. Both replies still
    // set their flags, showing that these two commands read exactly one payload byte.
    Feed({0xAA, 0x09, 0x05, 0x77, 0x55, 0xAA, 0x02, 0x0D, 0x00, 0x55});
    EXPECT_EQ(state.m_bStartAcked.load(), 1);
    EXPECT_EQ(state.m_bBatteryLow.load(), 1);
    state.m_bBatteryLow = 0;
    // m_bDisconnected makes the parser drop the battery warning, even though the frame is well
    // formed.
    state.m_bDisconnected = 1;
    Feed({0xAA, 0x02, 0x0D, 0x00, 0x55});
    EXPECT_EQ(state.m_bBatteryLow.load(), 0) << "ignored while marked disconnected";
}

TEST_F(CParserFixture, UvfNextChunkOnlyDuringAnUpload) {
    // With m_nUvfUploadState 0 the chunk request is parsed but not passed on. The acknowledgement
    // fed after the second request shows parsing carries on either way.
    Feed({0xAA, 0x01, 0x02, 0x55});
    EXPECT_EQ(sink.m_nChunks, 0);
    state.m_nUvfUploadState = 1;
    Feed({0xAA, 0x01, 0x02, 0x55, 0xAA, 0x02, 0x05, 0x00, 0x55});
    EXPECT_EQ(sink.m_nChunks, 1);
    EXPECT_EQ(state.m_bStartAcked.load(), 1);
}

TEST_F(CParserFixture, SensorIdsReply) {
    // Traced: pairs (3,17), (0,0), (1,5) and (5,199) give groups 2, -1, 0, 4 and ids 17, 0, 5,
    // 199, so each group is the group byte minus one. Type byte 0x32 yields device type 2 and a
    // version check of {2, 1, 61}.
    Feed(SensorIdsFrame({3, 17, 0, 0, 1, 5, 5, 199}, 7, 61, 0x32));
    EXPECT_EQ(Values(state.m_anSensorGroup), (std::array<int, 4>{2, -1, 0, 4}));
    EXPECT_EQ(Values(state.m_anDeviceSensorId), (std::array<int, 4>{17, 0, 5, 199}));
    EXPECT_EQ(state.m_nDeviceUvfVersion, 61);
    EXPECT_EQ(state.m_nDeviceType.load(), 2);
    EXPECT_EQ(state.m_nReplyCount, 7);
    ASSERT_EQ(sink.m_checks.size(), 1u);
    EXPECT_EQ(sink.m_checks[0], (std::array<int, 3>{2, 1, 61}));
    EXPECT_EQ(sink.m_nIdentityEnds, 1);
    EXPECT_EQ(state.m_bQueryStatusDue, 1);
    EXPECT_EQ(state.m_b3AxisSensor, 0);
    EXPECT_EQ(state.m_b3AxisDialogPending, 1);
}

TEST_F(CParserFixture, SensorIdsOutsideTheCatalogueAreUnknownNotIndexes) {
    // Group bytes 31 and 0xFF are out of range, and so is id 200 under group byte 2. Each such
    // channel reads group 0, id 0 and is flagged in UnknownSensors instead of being used. Channel
    // 3's (2,9) is in range and gives group 1, id 9.
    Feed(SensorIdsFrame({31, 5, 2, 200, 0xFF, 0xFF, 2, 9}));
    EXPECT_EQ(Values(state.m_anSensorGroup), (std::array<int, 4>{0, 0, 0, 1}));
    EXPECT_EQ(Values(state.m_anDeviceSensorId), (std::array<int, 4>{0, 0, 0, 9}));
    EXPECT_EQ(parser.UnknownSensors(), (std::array<bool, 4>{true, true, true, false}));
}

TEST_F(CParserFixture, SensorIdsAdjustments) {
    state.m_bViSensor = 1;
    state.m_nViSelection = 2;
    state.m_abDigitalChannel = {0, 0, 1, 1};
    // With the voltage/current pair on selection 2 and channels 2 and 3 digital, channel 0's raw
    // 0xA1 reads 0 and channel 1 keeps 0xA2 (162). Channel 2 reports 84 for a raw 64 under group
    // byte 1, and channel 3 keeps 64 under group byte 2.
    Feed(SensorIdsFrame({1, 0xA1, 1, 0xA2, 1, 64, 2, 64}));
    EXPECT_EQ(Values(state.m_anDeviceSensorId), (std::array<int, 4>{0, 162, 84, 64}));
    EXPECT_EQ(state.m_anSensorGroup[0], 0);

    // A 3-axis sensor: first marked, then its shown axes replace the ids.
    state.m_bViSensor = 0;
    state.m_abDigitalChannel = {};
    Feed(SensorIdsFrame({1, 1, 1, 2, 1, 3, 1, 0}));
    EXPECT_EQ(state.m_b3AxisSensor, 1);
    EXPECT_EQ(state.m_ab3AxisChoice, (std::array<BYTE, 4>{1, 1, 1, 0}));
    state.m_ab3AxisChoice = {1, 0, 1, 1};
    // With the choices now {1,0,1,1}, channel 1 (choice 0) keeps its raw id 9. Channels 2 and 3
    // read 3 and 681 instead of their raw 8 and 0, with channel 3 moved to group 1.
    Feed(SensorIdsFrame({1, 1, 1, 9, 1, 8, 1, 0}));
    // The magnitude comes in the group the set-up frame asks it from (group byte 2).
    EXPECT_EQ(Values(state.m_anDeviceSensorId), (std::array<int, 4>{1, 9, 3, 681}));
    EXPECT_EQ(state.m_anSensorGroup[3], 1);
}

TEST_F(CParserFixture, TheVoltageCurrentPairStaysWhileItIsReportedAndGoesWhenItIsNot) {
    state.m_bViSensor = 1;
    state.m_nViSelection = 1;
    // Voltage only: the current channel may report nothing; the pair stays.
    Feed(SensorIdsFrame({1, 0xA1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(state.m_bViSensor, 1);
    EXPECT_EQ(Values(state.m_anDeviceSensorId), (std::array<int, 4>{161, 0, 0, 0}));
    // Other sensors in its place: the mark goes and the channels report them.
    Feed(SensorIdsFrame({1, 4, 1, 12, 0, 0, 0, 0}));
    EXPECT_EQ(state.m_bViSensor, 0);
    EXPECT_EQ(Values(state.m_anSensorGroup), (std::array<int, 4>{0, 0, -1, -1}));
    EXPECT_EQ(Values(state.m_anDeviceSensorId), (std::array<int, 4>{4, 12, 0, 0}));
    // Unplugged altogether: the same.
    state.m_bViSensor = 1;
    Feed(SensorIdsFrame({0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(state.m_bViSensor, 0);
    EXPECT_EQ(Values(state.m_anDeviceSensorId), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(CParserFixture, SplitReadsGiveTheSameResult) {
    Activate({true, true, false, false});
    // The stream holds three stray bytes, an identity reply with reply count 9, a channel-data
    // frame with LEN 5 and 6 samples, an acknowledgement, and a data block with LEN 10 and 4
    // samples.
    const Bytes stream = Concat({{0x00, 0x13, 0x55},
                                 SensorIdsFrame({3, 17, 2, 4, 0, 0, 0, 0}, 9),
                                 DataFrame(REPLY_CHANNEL_DATA, 5, 6),
                                 {0xAA, 0x02, 0x05, 0x00, 0x55},
                                 DataFrame(REPLY_DATA_BLOCK, 10, 4)});
    // Every chunk size is tried, from 1 (byte by byte) to the whole stream in one Feed call. Each
    // size uses a fresh state, decoder, sink and parser.
    for (std::size_t nSplit = 1; nSplit <= stream.size(); ++nSplit) {
        CCaptureState st(64);
        // The fixture's context is reused by reference, so its FIFOs must be reset before each
        // split size. Otherwise counts from earlier sizes would pile up.
        CAcquisitionContext& ctx = context;
        ctx.ResetChannelFifos();
        CChannelDecoder dec;
        for (int ch = 0; ch < 2; ++ch)
            dec.SetChannelSensor(ch, 60, false);
        dec.PrepareCapture(0, {true, true, false, false}, ctx.m_apChannelFifo);
        CRecordingSink s;
        CFrameParser p(st, dec, &s);
        for (std::size_t i = 0; i < stream.size(); i += nSplit)
            p.Feed(stream.data() + i, std::min(nSplit, stream.size() - i));
        EXPECT_EQ(Values(st.m_anDeviceSensorId), (std::array<int, 4>{17, 4, 0, 0})) << nSplit;
        EXPECT_EQ(st.m_nReplyCount, 9);
        EXPECT_EQ(st.m_bStartAcked.load(), 1) << nSplit;
        // The 6 channel-data samples plus the 4 data-block samples are 10 in all, ending as 5 in
        // each of the two active channels.
        EXPECT_EQ(ctx.m_aChannelFifo[0].Count(), 5u) << nSplit;
        EXPECT_EQ(ctx.m_aChannelFifo[1].Count(), 5u) << nSplit;
        EXPECT_EQ(s.m_nIdentityEnds, 1);
        EXPECT_EQ(p.RxState(), CFrameParser::RX_SYNC);
    }
}

TEST_F(CParserFixture, DataFrameSampleCounts) {
    struct {
        const char* pszName;
        Bytes frame;
        int nLinkMode;
        BYTE bLinkOpen, bRfcomm;
        std::array<bool, 4> abActive;
        int nHidSamples;
        unsigned nSamples;
    } cases[] = {
        {"COM, LEN 29", DataFrame(1, 29, 30), LINK_MODE_COM, 1, 0, {true, false, false, false}, 1, 30},
        {"HID, 3 channels", DataFrame(1, 3, 30), LINK_MODE_HID, 1, 0, {true, true, true, false}, 30, 30},
        {"HID, 4 channels", DataFrame(1, 99, 28), LINK_MODE_HID, 1, 0, {true, true, true, true}, 28, 28},
        {"HID mode but Bluetooth in use: LEN counts",
         DataFrame(1, 3, 4),
         LINK_MODE_HID,
         1,
         1,
         {true, false, false, false},
         30,
         4},
        {"HID mode but link closed: LEN counts",
         DataFrame(1, 1, 2),
         LINK_MODE_HID,
         0,
         0,
         {true, false, false, false},
         30,
         2},
        {"data block LEN 10", DataFrame(33, 10, 4), LINK_MODE_COM, 1, 0, {true, false, false, false}, 1, 4},
        {"data block LEN 2: no samples",
         DataFrame(33, 2, 0),
         LINK_MODE_COM,
         1,
         0,
         {true, false, false, false},
         1,
         0},
    };
    // Traced: COM reads LEN+1 samples (LEN 29 gives 30). HID with an open, non-RFCOMM link ignores
    // LEN and reads m_nSamplesPerHidFrame (30 or 28). An RFCOMM or closed link falls back to LEN+1
    // (4 and 2). A data block reads (LEN-2)/2 samples, so LEN 10 gives 4 and LEN 2 gives 0.
    for (const auto& c : cases) {
        for (auto& f : context.m_aChannelFifo)
            f.Reset();
        parser.SetLinkMode(c.nLinkMode);
        state.m_bLinkOpen = c.bLinkOpen;
        state.m_bRfcommLink = c.bRfcomm;
        state.m_nSamplesPerHidFrame = c.nHidSamples;
        Activate(c.abActive);
        state.m_bStartAcked = 0;
        // A set-up acknowledgement after the frame proves where the frame ended.
        Feed(Concat({c.frame, {0xAA, 0x02, 0x05, 0x00, 0x55}}));
        EXPECT_EQ(Samples(), c.nSamples) << c.pszName;
        EXPECT_EQ(state.m_bStartAcked.load(), 1) << c.pszName;
    }
}

TEST_F(CParserFixture, MalformedFramesAreDroppedAndTheParserResyncs) {
    Activate({true, false, false, false});
    struct {
        const char* pszName;
        Bytes bytes;
    } cases[] = {
        {"garbage before sync", {0x00, 0x55, 0x13, 0xFE}},
        {"CMD 60", {0xAA, 0x05, 60, 1, 2}},
        {"CMD above 127", {0xAA, 0x05, 0xC8, 1, 2}},
        {"unknown CMD 20", {0xAA, 0x05, 20, 1, 2}},
        {"channel data LEN 0", {0xAA, 0x00, 0x01, 0x12, 0x34}},
        {"data block LEN 1", {0xAA, 0x01, 33, 0x12}},
        {"short sensor-ids reply", {0xAA, 0x05, 0x06, 1, 2, 3, 4, 0x55}},
        {"short single-sensor reply", {0xAA, 0x02, 38, 0x13, 0x55}},
        {"truncated data frame", {0xAA, 0x09, 0x01, 0x11}},
    };
    for (const auto& c : cases) {
        for (auto& f : context.m_aChannelFifo)
            f.Reset();
        state.m_bStartAcked = 0;
        // The sink persists across cases, so identity-reply ends are compared with this snapshot
        // rather than zero.
        const int nEnds = sink.m_nIdentityEnds;
        Feed(c.bytes);
        // The truncated frame is cut off by the next frame's bytes only when
        // its own count runs out; the others are gone at once.
        if (std::string(c.pszName) == "truncated data frame") parser.Reset();
        Feed({0xAA, 0x02, 0x05, 0x00, 0x55});
        EXPECT_EQ(state.m_bStartAcked.load(), 1) << c.pszName;
        EXPECT_EQ(Samples(), 0u) << c.pszName;
        EXPECT_EQ(sink.m_nIdentityEnds, nEnds) << c.pszName;
        EXPECT_EQ(parser.RxState(), CFrameParser::RX_SYNC) << c.pszName;
    }
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST_F(CParserFixture, ShortIdentityReplyDoesNotReuseAnEarlierOne) {
    Feed(SensorIdsFrame({3, 17, 3, 18, 3, 19, 3, 20}));
    const int nChecks = static_cast<int>(sink.m_checks.size());
    // LEN 4 with CMD 6 is too short for an identity reply. The ids from the earlier full reply
    // must stay and no version check is made, so no earlier payload is decoded again.
    Feed({0xAA, 0x04, 0x06, 5, 5, 5, 0x55});
    EXPECT_EQ(Values(state.m_anDeviceSensorId), (std::array<int, 4>{17, 18, 19, 20}));
    EXPECT_EQ(static_cast<int>(sink.m_checks.size()), nChecks);
}

TEST_F(CParserFixture, SingleSensorReply) {
    struct {
        int nId;
        int nPacked;
        BYTE bUnitMode;
        int nGroup, nSensor;
        bool bUnknown;
        int nUnit;
    } cases[] = {
        {1234, (3 << 8) | 42, 0, 2, 42, false, 0}, // id-resistor voltage
        {1234, 0, 0, -1, 0, false, 0},             // nothing attached
        {1234, -1, 0, 0, 0, true, 0},              // no matching row: unknown, not group 14 id 255
        {5003, 0, 1, 0, 0, false, 5003},           // multi-channel unit
        {6001, 0, 0, 0, 0, false, 0},              // nothing to do
    };
    for (const auto& c : cases) {
        // m_bUnitMode starts as the opposite of what the case expects, so the check shows the
        // reply set or cleared it. The 6001 case starts at 0 and expects it left at 0.
        state.m_bUnitMode = c.bUnitMode ? 0 : 1;
        if (c.nId >= 6000) state.m_bUnitMode = 0;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            state.m_anSensorGroup[ch] = 0;
            state.m_anDeviceSensorId[ch] = 0;
        }
        sink.m_nPackedId = c.nPacked;
        sink.m_nUnit = 0;
        sink.m_checks.clear();
        // The id goes high byte first, so 1234 is sent as 0x04, 0xD2.
        Feed({0xAA, 0x03, 38, static_cast<BYTE>(c.nId >> 8), static_cast<BYTE>(c.nId & 0xFF), 0x55});
        EXPECT_EQ(state.m_bUnitMode, c.bUnitMode) << c.nId;
        EXPECT_EQ(sink.m_nUnit, c.nUnit);
        // Ids below 5000 go to SensorIdFromVoltage as millivolts. The packed answer (3 << 8) | 42
        // gives group 2, id 42, so the group is the high byte minus one; 0 gives group -1.
        if (c.nId < 5000) {
            EXPECT_EQ(sink.m_nVoltage, c.nId);
            EXPECT_EQ(state.m_anSensorGroup[0], c.nGroup) << c.nPacked;
            EXPECT_EQ(state.m_anDeviceSensorId[0], c.nSensor) << c.nPacked;
            EXPECT_EQ(parser.UnknownSensors()[0], c.bUnknown);
        }
        // Every case, whatever its id, sets single-sensor mode, device type 6, version 54, reply
        // count 4 and one check {6, 1, 54}.
        EXPECT_EQ(state.m_bSpecialSensor.load(), 1);
        EXPECT_EQ(decoder.m_bSingleSensor.load(), 1);
        EXPECT_EQ(state.m_nDeviceType.load(), 6);
        EXPECT_EQ(state.m_nDeviceUvfVersion, 54);
        EXPECT_EQ(state.m_nReplyCount, 4);
        ASSERT_EQ(sink.m_checks.size(), 1u);
        EXPECT_EQ(sink.m_checks[0], (std::array<int, 3>{6, 1, 54}));
    }
}

// What a single-sensor reply (a unit on the interface's single-sensor port, or
// such a frame read out of line noise) sets belongs to that interface: the
// next identity reply of a multi-channel interface, or a new connection, clears
// it, whatever the single-sensor reply reported.
TEST_F(CParserFixture, SingleSensorModeEndsWithAMultiChannelReplyOrANewConnection) {
    sink.m_nPackedId = 0x1A1; // group 1, id 161
    // 0x0FA0 is 4000, below 5000, so this reply takes the voltage path.
    const Bytes singleVoltage = {0xAA, 0x03, REPLY_SINGLE_SENSOR_ID, 0x0F, 0xA0, 0x55};
    const Bytes singleUnit = {0xAA, 0x03, REPLY_SINGLE_SENSOR_ID, 0x13, 0x8B, 0x55}; // 5003
    const struct {
        const char* pszName;
        Bytes single;
        std::function<void()> fnEnd;
    } kCases[] = {
        {"voltage id, then an identity reply", singleVoltage,
         [&] {
             Feed(SensorIdsFrame({1, 0xA1, 0, 0, 0, 0, 0, 0}));
         }},
        {"unit code, then an identity reply", singleUnit,
         [&] {
             Feed(SensorIdsFrame({1, 0xA1, 0, 0, 0, 0, 0, 0}));
         }},
        {"voltage id, then a new connection", singleVoltage, [&] { parser.NewConnection(); }},
        {"unit code, then a new connection asked for from another thread", singleUnit,
         [&] {
             // The request is only recorded. The single byte fed next makes the parser act on it
             // before handling that byte.
             parser.RequestNewConnection();
             Feed({0x00});
         }},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        Feed(c.single);
        ASSERT_EQ(state.m_bSpecialSensor.load(), 1);
        ASSERT_EQ(decoder.m_bSingleSensor.load(), 1);
        c.fnEnd();
        EXPECT_EQ(state.m_bSpecialSensor.load(), 0);
        EXPECT_EQ(decoder.m_bSingleSensor.load(), 0);
        EXPECT_EQ(state.m_bUnitMode.load(), 0);
    }
    // The multi-channel interface's own report stands.
    Feed(singleVoltage);
    // Type byte 0x02 makes device type 2. The identity reply replaces what the single-sensor reply
    // left on channel 0.
    Feed(SensorIdsFrame({1, 0xA1, 0, 0, 0, 0, 0, 0}, 4, 54, 0x02));
    EXPECT_EQ(state.m_anSensorGroup[0], 0);
    EXPECT_EQ(state.m_anDeviceSensorId[0], 0xA1);
    EXPECT_EQ(state.m_nDeviceType.load(), 2);
    // A single-sensor reply after it is single-sensor mode again.
    Feed(singleVoltage);
    EXPECT_EQ(state.m_bSpecialSensor.load(), 1);
    EXPECT_EQ(decoder.m_bSingleSensor.load(), 1);
}

TEST_F(CParserFixture, DataBlockOutsideAnalogueModeIsSkippedNotStalled) {
    Activate({true, false, false, false});
    decoder.m_nInputMode = 1;
    decoder.SetDigitalChannels({1, 0, 0, 0});
    // Input mode 1 with channel 0 digital makes the data block yield no samples. The
    // acknowledgement after it still acts, so the block's bytes were consumed.
    Feed(Concat({DataFrame(REPLY_DATA_BLOCK, 10, 4), {0xAA, 0x02, 0x05, 0x00, 0x55}}));
    EXPECT_EQ(Samples(), 0u);
    EXPECT_EQ(state.m_bStartAcked.load(), 1);
}

// The frames carry no checksum: a reply that makes the program act counts
// only when its end byte stands where its LEN puts it. Bytes that merely
// look like a reply, or a reply with a wrong LEN, end on another byte.
TEST_F(CParserFixture, RepliesActOnlyWhenTheirEndByteIsInPlace) {
    // The frame is taken by value, so each case gets its own copy with only LEN replaced.
    auto withLen = [](Bytes f, BYTE nLen) {
        f[1] = nLen;
        return f;
    };
    const Bytes ids = SensorIdsFrame({2, 9, 2, 10, 2, 11, 2, 12}, 4, 48, 0x02);
    struct {
        const char* pszName;
        Bytes bytes;
        bool bActs;
    } cases[] = {
        {"identity reply", ids, true},
        {"identity reply, LEN one too long", withLen(ids, 26), false},
        {"identity reply, LEN one too short", withLen(ids, 24), false},
        {"identity reply, LEN far too long", Concat({withLen(ids, 60), Bytes(40, 0x00)}), false},
        {"identity reply, end byte missing", Bytes(ids.begin(), ids.end() - 1), false},
        {"single-sensor reply", {0xAA, 0x03, 38, 0x04, 0xD2, 0x55}, true},
        {"single-sensor reply, LEN too long", {0xAA, 0x04, 38, 0x04, 0xD2, 0x55, 0x00}, false},
        {"set-up acknowledgement", {0xAA, 0x02, 0x05, 0x00, 0x55}, true},
        {"set-up acknowledgement without end byte", {0xAA, 0x02, 0x05, 0x00, 0x13}, false},
        {"battery warning", {0xAA, 0x02, 0x0D, 0x00, 0x55}, true},
        {"battery warning without end byte", {0xAA, 0x02, 0x0D, 0x00, 0x00}, false},
        {"chunk request", {0xAA, 0x01, 0x02, 0x55}, true},
        {"chunk request without end byte", {0xAA, 0x01, 0x02, 0x07}, false},
    };
    // The upload state lets a chunk request act. The packed answer (2 << 8) | 7 puts a non-zero id
    // on channel 0, so a single-sensor reply that acts is visible in bActed.
    state.m_nUvfUploadState = 1;
    sink.m_nPackedId = (2 << 8) | 7;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        state.m_bStartAcked = 0;
        state.m_bBatteryLow = 0;
        state.m_nDeviceUvfVersion = 0;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
            state.m_anDeviceSensorId[ch] = 0;
        sink.m_checks.clear();
        const int nEnds = sink.m_nIdentityEnds;
        const int nChunks = sink.m_nChunks;
        Feed(c.bytes);
        // Any effect any of these replies can have counts as acting: a flag, a version check, an
        // identity end, a chunk request, a version or a channel 0 id.
        const bool bActed = state.m_bStartAcked || state.m_bBatteryLow || !sink.m_checks.empty() ||
                            sink.m_nIdentityEnds != nEnds || sink.m_nChunks != nChunks ||
                            state.m_nDeviceUvfVersion != 0 || state.m_anDeviceSensorId[0] != 0;
        EXPECT_EQ(bActed, c.bActs);
        // Whatever came before, the next good frame is understood (a reply
        // still waiting for bytes LEN promised ends on its sync byte).
        Feed({0xAA, 0x02, 0x05, 0x00, 0x55});
        EXPECT_EQ(state.m_bStartAcked.load(), 1);
        EXPECT_EQ(parser.RxState(), CFrameParser::RX_SYNC);
        // Nor does a reply act when the bytes after it complete what LEN promised.
        const bool bIdentity = c.bytes[2] == REPLY_SENSOR_IDS || c.bytes[2] == REPLY_SINGLE_SENSOR_ID;
        EXPECT_EQ(sink.m_checks.size(), c.bActs && bIdentity ? 1u : 0u);
    }
    // The identity reply that ends well is decoded whole.
    sink.m_checks.clear();
    Feed(ids);
    EXPECT_EQ(Values(state.m_anDeviceSensorId), (std::array<int, 4>{9, 10, 11, 12}));
    ASSERT_EQ(sink.m_checks.size(), 1u);
    EXPECT_EQ(sink.m_checks[0], (std::array<int, 3>{2, 1, 48}));
}

// Random bytes on the link: no reply is taken from them, and the link is
// said to be unusable once, again only after a good frame came between.
TEST_F(CParserFixture, GarbageActsOnNothingAndTheLinkIsReportedUnusableOnce) {
    // A fixed seed makes the garbage, and where the replies land in it, the same on every run.
    std::mt19937 rng(3612u);
    Bytes garbage(64 * 1024);
    for (BYTE& b : garbage)
        b = static_cast<BYTE>(rng());
    // And identity replies whose LEN is wrong, among them.
    const Bytes ids = SensorIdsFrame({2, 9, 2, 10, 2, 11, 2, 12}, 4, 48, 0x02);
    // Ten wrong LEN values around the right one (25). Each copy goes in at a random position in
    // the garbage.
    for (int nLen : {20, 21, 24, 26, 30, 40, 50, 80, 200, 255}) {
        Bytes f = ids;
        f[1] = static_cast<BYTE>(nLen);
        garbage.insert(garbage.begin() + static_cast<std::ptrdiff_t>(rng() % garbage.size()), f.begin(), f.end());
    }
    state.m_nUvfUploadState = 1;
    // Fed in 997-byte pieces, so frames and runs of garbage span Feed calls.
    for (std::size_t i = 0; i < garbage.size(); i += 997)
        parser.Feed(garbage.data() + i, std::min<std::size_t>(997, garbage.size() - i));
    EXPECT_TRUE(sink.m_checks.empty());
    EXPECT_EQ(sink.m_nIdentityEnds, 0);
    EXPECT_EQ(sink.m_nChunks, 0);
    EXPECT_EQ(state.m_nDeviceUvfVersion, 0);
    EXPECT_EQ(sink.m_nUnusable, 1);

    // Frames again: nothing more is said while they come.
    for (int i = 0; i < 2000; ++i)
        Feed({0xAA, 0x01, 0x03, 0x55});
    EXPECT_EQ(sink.m_nUnusable, 1);
    EXPECT_EQ(parser.BytesWithoutFrame(), 0);
    // Garbage once more after them: said once more.
    Feed(garbage);
    EXPECT_EQ(sink.m_nUnusable, 2);
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST_F(CParserFixture, ResetRequestedFromAnotherThreadIsHonouredBeforeTheNextByte) {
    // LEN 9 with only one payload byte leaves the parser in RX_PAYLOAD, waiting for more bytes.
    Feed({0xAA, 0x09, 0x01, 0x11});
    EXPECT_EQ(parser.RxState(), CFrameParser::RX_PAYLOAD);
    // Without the reset taking effect at the start of the next Feed, the acknowledgement's bytes
    // would be read as the pending frame's payload and would not act.
    parser.RequestReset();
    Feed({0xAA, 0x02, 0x05, 0x00, 0x55});
    EXPECT_EQ(state.m_bStartAcked.load(), 1);
}
} // namespace
