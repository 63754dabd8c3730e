#pragma once
// The frame parser: turns the bytes received from the interface into actions.
// It keeps its state between calls, so a frame may arrive split over any
// number of reads. Channel data go straight to the channel decoder (and from
// there into the ring buffers); flags land in the capture state; everything
// that needs the view (sensor identification, the sensor-table version check,
// the upload) goes through IFrameParserSink.
//
// Every frame is bounded by its LEN byte: unknown replies, a LEN the reply
// cannot have, and frames too short for what they must carry are dropped at
// once and the parser looks for the next sync byte, so no input can stall it.
// The frames carry no checksum, so the replies that make the program act
// (the chunk request, the set-up acknowledgement, the identity replies, the
// battery warning) act only once their end byte has arrived and is
// FRAME_END: a reply whose LEN is wrong, or bytes that only look like a
// reply, end on some other byte and are dropped.
//
// A link that keeps sending bytes from which no complete frame comes is
// reported to the sink once (again only after a good frame came between).
//
// Runs on the reader thread for the wired links and on the GUI thread for the
// Bluetooth serial link, never on both at once. Another thread asks for a
// reset with RequestReset(), or for a new connection's fresh start with
// RequestNewConnection(); the parser honours them before its next byte.
#include "acquisition/Frame.h"
#include "acquisition/RxBuffer.h"

#include <array>
#include <atomic>
#include <cstddef>

class CCaptureState;
class CChannelDecoder;

/// What the parser hands to the view. Called on the parser's thread.
class IFrameParserSink {
public:
    virtual ~IFrameParserSink() = default;
    /// Check the interface's sensor-table version (after every identity reply).
    virtual void OnCheckUvfVersion(int /*nDeviceType*/, int /*nMode*/, int /*nTableVersion*/) {}
    /// The packed sensor id (1-based group in bits 8 to 11, id in bits 0 to 7)
    /// of an id-resistor voltage; 0 nothing attached, -1 no matching row.
    virtual int SensorIdFromVoltage(int /*nMilliVolts*/) { return -1; }
    /// A multi-channel unit (codes 5000 to 5999) reported itself.
    virtual void OnMultiChannelUnit(int /*nUnitCode*/) {}
    /// The end of an identity reply: send the identify request, then handle the sensor change.
    virtual void OnIdentityReplyEnd() {}
    /// The interface asks for the next chunk of a sensor-table upload.
    virtual void OnUvfNextChunk() {}
    /// LINK_UNUSABLE_BYTES bytes have arrived since the last complete frame.
    virtual void OnLinkUnusable() {}
};

class CFrameParser {
public:
    enum ERxState : int { RX_SYNC = 0, RX_LEN = 1, RX_CMD = 2, RX_PAYLOAD = 3, RX_END = 4 };
    /// Identity replies shorter than this many payload bytes are dropped.
    static constexpr int SENSOR_IDS_MIN_PAYLOAD = 19;
    static constexpr int SENSOR_ID_REPLY_SIZE = 24;
    /// Bytes without a complete frame after which the link counts as
    /// unusable: several times the longest frame, and four times what the
    /// slowest link carries in the second between two identity replies.
    static constexpr int LINK_UNUSABLE_BYTES = 4096;

    CFrameParser(CCaptureState& state, CChannelDecoder& decoder, IFrameParserSink* pSink = nullptr);
    CFrameParser(const CFrameParser&) = delete;
    CFrameParser& operator=(const CFrameParser&) = delete;

    void SetSink(IFrameParserSink* pSink) { m_pSink = pSink; }
    /// The device link's mode (LINK_MODE_*). The fixed HID sample count of a
    /// data frame applies while the HID pipe is the link in use.
    void SetLinkMode(int nLinkMode) { m_nLinkMode.store(nLinkMode); }
    bool HidPipeInUse() const;

    /// The receive record: fill its data from position 0, set the end and the
    /// read position, then call ParseReceivedBytes().
    CRxBuffer& RxBuffer() { return m_rx; }
    /// Parses the receive record from the read position to the end.
    void ParseReceivedBytes();
    /// Copies bytes into the receive record (in pieces that fit) and parses them.
    void Feed(const BYTE* pData, std::size_t nLength);

    /// Back to waiting for a sync byte (on the parser's own thread).
    void Reset();
    /// Asks for a reset from another thread.
    void RequestReset() { m_bResetRequested.store(true, std::memory_order_release); }
    /// A newly connected interface (on the parser's own thread): a reset, and
    /// nothing that an earlier interface's single-sensor reply set stays.
    void NewConnection();
    /// Asks for NewConnection() from another thread.
    void RequestNewConnection() { m_bNewConnectionRequested.store(true, std::memory_order_release); }
    /// Single-sensor mode (and a multi-channel unit's mode) off again: drops
    /// what a single-sensor reply set (its flags are atomics, so any
    /// thread may do this while no reply is being parsed).
    void ForgetSingleSensor();

    int RxState() const { return m_nRxState; }
    /// Channels whose last reported sensor was outside the catalogue's range
    /// (they are reported as nothing attached).
    const std::array<bool, 4>& UnknownSensors() const { return m_abUnknownSensor; }
    /// Frames dropped as malformed or unknown since construction.
    unsigned long long DroppedFrames() const { return m_nDroppedFrames; }
    /// Bytes received since the last frame that ended on its end byte.
    int BytesWithoutFrame() const { return m_nBytesWithoutFrame; }

    // Parser state, under the names the program knows it by.
    int m_nRxState = RX_SYNC;
    int m_nRxLen = 0;
    int m_nRxCmd = 0;
    int m_nRxCount = 0;
    int m_nRxDefaultLen = 0;
    int m_nIdCount = 0;

private:
    void ParseByte(BYTE b);
    void ParseFrameByte(BYTE b);
    /// The replies that act only once their end byte has arrived.
    static bool ActsOnEnd(int nCmd);
    void StartFrame(BYTE nCmd);
    void Drop();
    void DecodeSensorIdReply();
    void DecodeSingleSensorReply();
    void SetReportedSensor(int ch, int nGroupByte, int nId);
    void EndFrame(bool bEndByte);
    /// Acts on a reply whose end byte has arrived.
    void ActOnReply();

    CCaptureState& m_state;
    CChannelDecoder& m_decoder;
    IFrameParserSink* m_pSink;
    CRxBuffer m_rx;
    std::atomic<int> m_nLinkMode{LINK_MODE_NONE};
    std::atomic<bool> m_bResetRequested{false};
    std::atomic<bool> m_bNewConnectionRequested{false};
    /// Counting units that end the current data frame.
    int m_nTarget = 0;
    /// REPLY_DATA_BLOCK: whether its pairs are decoded (analogue mode at its start).
    bool m_bDecodeBlock = false;
    /// The payload of the identity reply being received (stored in the
    /// capture state only once the reply has ended well).
    std::array<BYTE, SENSOR_ID_REPLY_SIZE> m_abIdPayload{};
    std::array<bool, 4> m_abUnknownSensor{};
    unsigned long long m_nDroppedFrames = 0;
    int m_nBytesWithoutFrame = 0;
    /// The link has been reported unusable since the last complete frame.
    bool m_bUnusableReported = false;
};
