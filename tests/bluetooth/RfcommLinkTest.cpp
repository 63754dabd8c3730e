// The serial link: received bytes to the parser (split events, re-entry, the
// receive record's size) and the paired-device dialog's connect logic.
#include "bluetooth/RfcommLink.h"

#include "acquisition/CaptureState.h"
#include "acquisition/ChannelDecoder.h"
#include "acquisition/FrameParser.h"
#include "platform/Notifier.h"
#include "platform/testing/FakeBluetooth.h"

#include <gtest/gtest.h>

namespace {

// Runs an optional callback when the parser asks for the next upload chunk, so a test can deliver
// bytes from inside a running parse.
class CReenteringSink : public IFrameParserSink {
public:
    std::function<void()> fnOnChunk;
    void OnUvfNextChunk() override {
        if (fnOnChunk) fnOnChunk();
    }
};

// The parser is declared after the capture state, decoder and sink because it is built from them,
// and members are built in declaration order.
class RfcommData : public ::testing::Test {
protected:
    void Deliver(std::vector<BYTE> a) { QueueAndParseRfcommBytes(bt, parser, a.data(), a.size()); }
    CBluetoothState bt;
    CCaptureState cap{1000};
    CChannelDecoder decoder;
    CReenteringSink sink;
    CFrameParser parser{cap, decoder, &sink};
};

TEST_F(RfcommData, AFrameSplitAcrossEvents) {
    // These bytes hold one whole frame, which acknowledges the start, followed by the first byte
    // of a second frame. The parser is therefore left outside its sync state.
    Deliver({0xAA, 0x02, 0x05, 0x00, 0x55, 0xAA});
    EXPECT_EQ(cap.m_bStartAcked, 1);
    EXPECT_NE(parser.RxState(), CFrameParser::RX_SYNC);
    // The rest of the second frame arrives; it completes and the parser is back at sync with
    // nothing dropped.
    Deliver({0x01, 0x03, 0x55});
    EXPECT_EQ(parser.RxState(), CFrameParser::RX_SYNC);
    EXPECT_EQ(parser.DroppedFrames(), 0u);
}

TEST_F(RfcommData, AnEventLargerThanTheReceiveRecordIsParsedWhole) {
    // 70000 filler bytes come ahead of the frame; all are parsed in one call, and nothing is left
    // queued.
    std::vector<BYTE> a(70000, 0x00);
    for (BYTE b : {0xAA, 0x02, 0x05, 0x00, 0x55})
        a.push_back(b);
    Deliver(a);
    EXPECT_EQ(cap.m_bStartAcked, 1);
    EXPECT_TRUE(bt.m_abRfcommQueue.empty());
}

TEST_F(RfcommData, PendingBytesAreBounded) {
    // With the flag set, incoming bytes only queue.
    bt.m_bRfcommParsing = true; // as inside a running parse
    std::vector<BYTE> a(RFCOMM_QUEUE_LIMIT + 10, 0);
    // The queue stops at RFCOMM_QUEUE_LIMIT, and the return value counts the bytes that did not
    // fit, here 10.
    EXPECT_EQ(QueueAndParseRfcommBytes(bt, parser, a.data(), a.size()), 10u);
    EXPECT_EQ(bt.m_abRfcommQueue.size(), RFCOMM_QUEUE_LIMIT);
}

TEST_F(RfcommData, BytesArrivingDuringAParseWaitForIt) {
    // A handler run by the parse delivers more bytes (a nested event loop):
    // they are parsed after the bytes already received, so no frame is cut.
    cap.m_nUvfUploadState = 1;
    // This delivers the tail of the second frame; if it were parsed before the bytes already
    // received, the frame would be cut.
    sink.fnOnChunk = [this] { Deliver({0x05, 0x00, 0x55}); };
    Deliver({0xAA, 0x01, 0x02, 0x55, 0xAA, 0x02});
    EXPECT_EQ(cap.m_bStartAcked, 1);
    EXPECT_EQ(parser.DroppedFrames(), 0u);
    // The parsing flag is cleared once the queue is drained.
    EXPECT_FALSE(bt.m_bRfcommParsing);
}

TEST_F(RfcommData, AnEmptyEventIsIgnored) {
    // A null buffer of length zero queues nothing.
    QueueAndParseRfcommBytes(bt, parser, nullptr, 0);
    EXPECT_TRUE(bt.m_abRfcommQueue.empty());
}

class Bt2Select : public ::testing::Test {
protected:
    Bt2Select() {
        // Addresses 2 and 3 carry names that differ from "AB12" only in case or length; addresses
        // 1 and 5 share a name.
        radio.paired = {1, 2, 3, 4, 5};
        radio.names = {{1, "AB12"}, {2, "ab12"}, {3, "AB123"}, {4, "XY99"}, {5, "AB12"}};
        client = radio.CreateRfcommClient();
        client->m_fnOnConnect = [this](int e) { model.OnRfCommConnect(e); };
        client->m_fnOnDisconnect = [this] { model.OnRfCommDisconnect(); };
        // Every status change is recorded, and each close records the dialog's result.
        model.m_fnChanged = [this] { statuses.push_back(model.m_strStatus); };
        model.m_fnClose = [this](bool b) { closed.push_back(b); };
    }
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CFakeBluetoothRadio radio;
    std::unique_ptr<IRfcommClient> client;
    CBt2SelectModel model;
    std::vector<QString> statuses;
    std::vector<bool> closed;
};

TEST_F(Bt2Select, ListsOnlyInterfaceNamesAndKeepsSameNamedDevicesApart) {
    model.Open(&radio, client.get(), false);
    // Only names the dialog accepts as interfaces are listed. Entries keep their own addresses, so
    // rows 0 and 2 both read AB12 but stay apart.
    EXPECT_EQ(model.Names(), (std::vector<QString>{"AB12", "XY99", "AB12"}));
    EXPECT_EQ(model.Addresses(), (std::vector<BtAddress>{1, 4, 5}));
    EXPECT_EQ(model.m_strStatus, "Not Connect");
    model.OnConnectButton(2);
    EXPECT_EQ(radio.rfcomm.nLastAddress, 5u); // the second AB12, not the first
    // Authentication and encryption are asked for.
    EXPECT_TRUE(radio.rfcomm.bAuthenticate);
    EXPECT_TRUE(radio.rfcomm.bEncrypt);
}

TEST_F(Bt2Select, PairedListFailureLeavesTheListEmpty) {
    radio.nPairedError = 7;
    model.Open(&radio, client.get(), false);
    // If the paired list cannot be read, no devices are listed.
    EXPECT_TRUE(model.Names().empty());
    model.OnConnectButton(0);
    // With an empty list, a connect with row 0 makes no call.
    EXPECT_EQ(radio.rfcomm.nConnectCalls, 0);
}

TEST_F(Bt2Select, TwoFailuresThenSuccess) {
    radio.rfcomm.connectResults = {0x10, 0x10, 0};
    model.Open(&radio, client.get(), false);
    statuses.clear();
    model.OnConnectButton(0);
    EXPECT_EQ(statuses,
              (std::vector<QString>{"Connecting to Device:AB12", "Connect Failed. Retrying...(1/3)",
                                    "Connect Failed. Retrying...(2/3)", "Connected to Device:AB12"}));
    EXPECT_EQ(closed, std::vector<bool>{true});
    EXPECT_TRUE(model.m_bConnected);
    EXPECT_EQ(model.m_strConnectText, "Disconnect");
    EXPECT_TRUE(notifier.Texts().empty());
}

TEST_F(Bt2Select, FourFailuresShowTheErrorOnce) {
    // One attempt and three retries all fail. Only the last code is shown, once, in hex, and the
    // retry count returns to 0.
    radio.rfcomm.connectResults = {0x10, 0x11, 0x12, static_cast<int>(0x8007001Fu)};
    model.Open(&radio, client.get(), false);
    model.OnConnectButton(1);
    EXPECT_EQ(radio.rfcomm.nConnectCalls, 4);
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{"Error: 0x8007001F"});
    EXPECT_EQ(model.m_strStatus, "Connect Failed");
    EXPECT_TRUE(model.m_bButtonsEnabled);
    EXPECT_EQ(model.m_nRetry, 0);
    EXPECT_TRUE(closed.empty());
}

TEST_F(Bt2Select, ALinkWithoutItsSecurityIsRefusedOnceWithWhy) {
    // A link without its security is not retried: one call and one notice, and the buttons come
    // back.
    radio.rfcomm.connectResults = {BtError::LINK_NOT_SECURE, 0};
    model.Open(&radio, client.get(), false);
    model.OnConnectButton(0);
    EXPECT_TRUE(radio.rfcomm.bAuthenticate);
    EXPECT_TRUE(radio.rfcomm.bEncrypt);
    EXPECT_EQ(radio.rfcomm.nConnectCalls, 1);
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{CBt2SelectModel::NotSecureText("AB12")});
    EXPECT_EQ(model.m_strStatus, "Connect Failed");
    EXPECT_TRUE(model.m_bButtonsEnabled);
    EXPECT_FALSE(model.m_bConnected);
    EXPECT_TRUE(closed.empty());
}

TEST_F(Bt2Select, DisconnectAndSwitch) {
    model.Open(&radio, client.get(), false);
    model.OnConnectButton(0);
    ASSERT_TRUE(client->IsConnected());
    // Opening again while connected shows the current device.
    model.Open(&radio, client.get(), true);
    EXPECT_EQ(model.m_strStatus, "Connected to Device:AB12");
    // While connected, this button disconnects. The fake reports the disconnect back, which resets
    // the status.
    model.OnConnectButton(-1);
    EXPECT_FALSE(model.m_bConnected);
    EXPECT_EQ(model.m_strStatus, "Not Connect"); // the disconnect event came back
    model.OnBluetooth40();
    EXPECT_TRUE(model.m_bSwitch);
}

} // namespace
