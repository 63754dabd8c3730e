#include "acquisition/FrameParser.h"

#include "acquisition/CaptureState.h"
#include "acquisition/ChannelDecoder.h"

#include <algorithm>
#include <cstring>

namespace {
// The catalogue holds groups 1 to 30 (1-based, as the device reports them)
// and ids 0 to 199; id 0 means nothing attached.
constexpr int MAX_GROUP_BYTE = 30;
constexpr int MAX_SENSOR_ID = 199;
// The largest data frame a LEN byte can describe (256 samples).
constexpr int MAX_HID_SAMPLES = 256;
} // namespace

CFrameParser::CFrameParser(CCaptureState& state, CChannelDecoder& decoder, IFrameParserSink* pSink)
    : m_state(state), m_decoder(decoder), m_pSink(pSink) {}

bool CFrameParser::HidPipeInUse() const {
    return m_nLinkMode.load() == LINK_MODE_HID && m_state.m_bLinkOpen && !m_state.m_bRfcommLink;
}

void CFrameParser::Reset() {
    m_nRxState = RX_SYNC;
    m_nRxCount = 0;
    m_nIdCount = 0;
    m_nTarget = 0;
    m_rx.m_nPairIndex = 0;
    m_rx.m_nExpected = 0;
    m_nBytesWithoutFrame = 0;
    m_bUnusableReported = false;
}

void CFrameParser::NewConnection() {
    Reset();
    ForgetSingleSensor();
}

void CFrameParser::ForgetSingleSensor() {
    m_decoder.m_bSingleSensor = 0;
    m_state.m_bSpecialSensor = 0;
    m_state.m_bUnitMode = 0;
}

void CFrameParser::Feed(const BYTE* pData, std::size_t nLength) {
    while (pData && nLength > 0) {
        const std::size_t n = std::min(nLength, CRxBuffer::DATA_SIZE);
        std::memcpy(m_rx.m_abData.data(), pData, n);
        m_rx.m_nEnd = static_cast<int>(n);
        m_rx.m_nReadPos = 0;
        ParseReceivedBytes();
        pData += n;
        nLength -= n;
    }
}

void CFrameParser::ParseReceivedBytes() {
    if (m_bNewConnectionRequested.exchange(false, std::memory_order_acq_rel)) NewConnection();
    if (m_bResetRequested.exchange(false, std::memory_order_acq_rel)) Reset();
    // The record is filled by other code: never read outside its data.
    m_rx.m_nEnd = std::clamp(m_rx.m_nEnd, 0, static_cast<int>(CRxBuffer::DATA_SIZE));
    m_rx.m_nReadPos = std::clamp(m_rx.m_nReadPos, 0, m_rx.m_nEnd);
    // The samples of these bytes reach the ring buffers as one batch per
    // data frame (and the part of a frame the bytes end in).
    m_decoder.BeginBatch();
    while (m_rx.m_nReadPos < m_rx.m_nEnd)
        ParseByte(m_rx.m_abData[m_rx.m_nReadPos++]);
    m_decoder.EndBatch();
}

void CFrameParser::Drop() {
    ++m_nDroppedFrames;
    m_nRxState = RX_SYNC;
}

void CFrameParser::StartFrame(BYTE nCmd) {
    m_nRxCmd = nCmd;
    m_rx.m_nPairIndex = 0;
    const int nLen = m_nRxLen;
    switch (nCmd) {
    case REPLY_CHANNEL_DATA: {
        int nExpected;
        if (HidPipeInUse())
            nExpected = std::clamp(m_state.m_nSamplesPerHidFrame.load(), 1, MAX_HID_SAMPLES);
        else if (nLen != 0)
            nExpected = nLen + 1;
        else
            nExpected = m_nRxDefaultLen;
        m_rx.m_nExpected = nExpected;
        m_nTarget = m_decoder.ChannelDataTarget(nExpected);
        if (m_nTarget <= 0) return Drop();
        m_nRxState = RX_PAYLOAD;
        return;
    }
    case REPLY_UVF_NEXT_CHUNK:
        // No payload: the next byte is the end byte (the chunk goes then).
        m_nRxState = RX_END;
        return;
    case REPLY_ACK3:
    case REPLY_ACK4:
        m_nRxState = RX_END;
        return;
    case REPLY_SETUP_ACK:
    case REPLY_BATTERY_LOW:
        // One payload byte and the end byte, whatever LEN says.
        m_nRxState = RX_PAYLOAD;
        return;
    case REPLY_SENSOR_IDS:
    case REPLY_SINGLE_SENSOR_ID: {
        const int nMin = nCmd == REPLY_SENSOR_IDS ? SENSOR_IDS_MIN_PAYLOAD : 2;
        if (nLen - 1 < nMin) return Drop();
        m_nIdCount = 0;
        m_abIdPayload.fill(0);
        m_nRxState = RX_PAYLOAD;
        return;
    }
    case REPLY_DATA_BLOCK: {
        if (nLen < 2) return Drop();
        m_rx.m_nExpected = (nLen - 2) >> 1;
        m_bDecodeBlock = m_decoder.m_nInputMode == 0;
        // Outside analogue mode the block's bytes are skipped, not decoded.
        m_nTarget = m_bDecodeBlock ? m_rx.m_nExpected : 2 * m_rx.m_nExpected;
        m_nRxState = m_nTarget > 0 ? RX_PAYLOAD : RX_END;
        return;
    }
    default:
        // Codes above 50 and codes that are no reply.
        return Drop();
    }
}

void CFrameParser::ParseByte(BYTE b) {
    // Counted before the byte is parsed: the end byte of a good frame sets the count back to 0.
    ++m_nBytesWithoutFrame;
    ParseFrameByte(b);
    if (m_nBytesWithoutFrame >= LINK_UNUSABLE_BYTES && !m_bUnusableReported) {
        m_bUnusableReported = true;
        if (m_pSink) m_pSink->OnLinkUnusable();
    }
}

void CFrameParser::ParseFrameByte(BYTE b) {
    switch (m_nRxState) {
    case RX_SYNC:
        if (b == FRAME_SYNC) {
            m_nRxState = RX_LEN;
            m_nRxCount = 0;
        }
        return;
    case RX_LEN:
        m_nRxLen = b;
        m_nRxState = RX_CMD;
        return;
    case RX_CMD:
        StartFrame(b);
        return;
    case RX_PAYLOAD:
        switch (m_nRxCmd) {
        case REPLY_CHANNEL_DATA: {
            const int n = m_decoder.DecodeChannelData(m_rx, b);
            if (n < 0) return Drop();
            m_nRxCount += n;
            if (m_nRxCount >= m_nTarget) m_nRxState = RX_END;
            return;
        }
        case REPLY_DATA_BLOCK: {
            int n = 1;
            if (m_bDecodeBlock) {
                n = m_decoder.DecodeAnalogByte(m_rx, b);
                if (n < 0) return Drop();
            }
            m_nRxCount += n;
            if (m_nRxCount >= m_nTarget) m_nRxState = RX_END;
            return;
        }
        case REPLY_SETUP_ACK:
        case REPLY_BATTERY_LOW:
            // Its one payload byte; the reply acts at its end byte.
            m_nRxState = RX_END;
            return;
        case REPLY_SENSOR_IDS:
        case REPLY_SINGLE_SENSOR_ID:
            if (m_nIdCount < SENSOR_ID_REPLY_SIZE) m_abIdPayload[m_nIdCount] = b;
            ++m_nIdCount;
            if (m_nIdCount == m_nRxLen - 1) m_nRxState = RX_END;
            return;
        default:
            return Drop();
        }
    case RX_END:
    default:
        EndFrame(b == FRAME_END);
        // A sync byte in the end byte's place starts the next frame.
        if (b == FRAME_SYNC) {
            m_nRxState = RX_LEN;
            m_nRxCount = 0;
        }
        return;
    }
}

bool CFrameParser::ActsOnEnd(int nCmd) {
    return nCmd == REPLY_UVF_NEXT_CHUNK || nCmd == REPLY_SETUP_ACK || nCmd == REPLY_BATTERY_LOW ||
           nCmd == REPLY_SENSOR_IDS || nCmd == REPLY_SINGLE_SENSOR_ID;
}

void CFrameParser::EndFrame(bool bEndByte) {
    m_nRxState = RX_SYNC;
    // The samples of a data frame are passed on as they were decoded.
    if (m_nRxCmd == REPLY_CHANNEL_DATA || m_nRxCmd == REPLY_DATA_BLOCK) m_decoder.PublishSamples();
    if (!bEndByte) {
        // No end byte where LEN puts it: a reply that would act is not one.
        if (ActsOnEnd(m_nRxCmd)) ++m_nDroppedFrames;
        return;
    }
    // A complete frame: the link carries frames.
    m_nBytesWithoutFrame = 0;
    m_bUnusableReported = false;
    ActOnReply();
}

void CFrameParser::ActOnReply() {
    switch (m_nRxCmd) {
    case REPLY_UVF_NEXT_CHUNK:
        if (m_state.m_nUvfUploadState != 0 && m_pSink) m_pSink->OnUvfNextChunk();
        return;
    case REPLY_SETUP_ACK:
        m_state.m_bStartAcked = 1;
        return;
    case REPLY_BATTERY_LOW:
        if (!m_state.m_bDisconnected) m_state.m_bBatteryLow = 1;
        return;
    case REPLY_SENSOR_IDS:
    case REPLY_SINGLE_SENSOR_ID:
        m_state.m_abSensorIdReply = m_abIdPayload;
        if (m_nRxCmd == REPLY_SENSOR_IDS)
            DecodeSensorIdReply();
        else
            DecodeSingleSensorReply();
        if (m_pSink) m_pSink->OnIdentityReplyEnd();
        m_state.m_bQueryStatusDue = 1;
        return;
    default:
        return;
    }
}

void CFrameParser::SetReportedSensor(int ch, int nGroupByte, int nId) {
    const bool bNothing = nId == 0 && nGroupByte >= 0 && nGroupByte <= MAX_GROUP_BYTE;
    const bool bKnown = nGroupByte >= 1 && nGroupByte <= MAX_GROUP_BYTE && nId >= 0 && nId <= MAX_SENSOR_ID;
    if (bNothing || bKnown) {
        m_state.m_anSensorGroup[ch] = nGroupByte - 1;
        m_state.m_anDeviceSensorId[ch] = nId;
        m_abUnknownSensor[ch] = false;
    } else {
        // Outside the catalogue: reported as nothing attached, never used as an index.
        m_state.m_anSensorGroup[ch] = 0;
        m_state.m_anDeviceSensorId[ch] = 0;
        m_abUnknownSensor[ch] = true;
    }
}

void CFrameParser::DecodeSensorIdReply() {
    CCaptureState& st = m_state;
    // A multi-channel interface answers: what a single-sensor reply set
    // belongs to another interface (or to line noise) and goes.
    ForgetSingleSensor();
    const auto& r = st.m_abSensorIdReply;
    for (int ch = 0; ch < 4; ++ch)
        SetReportedSensor(ch, r[2 * ch], r[2 * ch + 1]);
    st.m_nDeviceUvfVersion = r[17];
    st.m_nDeviceType = r[18] & 0x0F;

    auto& g = st.m_anSensorGroup;
    auto& id = st.m_anDeviceSensorId;
    if (st.m_bViSensor) {
        // The pair stays attached while channel 1 still reports its voltage
        // sensor or channel 2 its current sensor (the one the choice leaves
        // out may report nothing). Other sensors there: the pair is gone, and
        // the channels are identified from what they report.
        const bool bPairReported =
            (g[0] == 0 && id[0] == VI_VOLTAGE_ID) || (g[1] == 0 && id[1] == VI_CURRENT_ID);
        if (bPairReported) {
            g[0] = 0;
            id[0] = VI_VOLTAGE_ID;
            g[1] = 0;
            id[1] = VI_CURRENT_ID;
            if (st.m_nViSelection == 1) id[1] = 0;
            if (st.m_nViSelection == 2) id[0] = 0;
        } else {
            st.m_bViSensor = 0;
        }
    }
    if ((g[0] == 0 && id[0] == 1) || (g[1] == 0 && id[1] == 2) || (g[2] == 0 && id[2] == 3)) {
        if (!st.m_b3AxisSensor) {
            st.m_b3AxisSensor = 1;
            st.m_ab3AxisChoice = {1, 1, 1, 0};
        } else {
            static constexpr int AXIS_ID[4] = {1, 2, 3, THREE_AXIS_MAGNITUDE_ID};
            for (int ch = 0; ch < 4; ++ch)
                if (st.m_ab3AxisChoice[ch]) id[ch] = AXIS_ID[ch];
            // The magnitude is reported in the group the set-up frame asks it from.
            if (st.m_ab3AxisChoice[3]) g[3] = THREE_AXIS_MAGNITUDE_GROUP;
        }
    } else {
        st.m_b3AxisSensor = 0;
        st.m_b3AxisDialogPending = 1;
    }
    for (int ch = 0; ch < 4; ++ch)
        if (st.m_abDigitalChannel[ch] && g[ch] == 0 && id[ch] == 64) id[ch] = 84;
    st.m_nReplyCount = r[15];
    if (m_pSink) m_pSink->OnCheckUvfVersion(st.m_nDeviceType, 1, st.m_nDeviceUvfVersion);
}

void CFrameParser::DecodeSingleSensorReply() {
    CCaptureState& st = m_state;
    const int d = st.m_abSensorIdReply[0] * 256 + st.m_abSensorIdReply[1];
    m_decoder.m_bSingleSensor = 1;
    st.m_bSpecialSensor = 1;
    if (d < 5000) {
        const int p = m_pSink ? m_pSink->SensorIdFromVoltage(d) : -1;
        if (p >= 0)
            SetReportedSensor(0, (p >> 8) & 0x0F, p & 0xFF);
        else
            SetReportedSensor(0, -1, -1); // no matching row: an unknown sensor
        for (int ch = 1; ch < 4; ++ch) {
            st.m_anSensorGroup[ch] = 0;
            st.m_anDeviceSensorId[ch] = 0;
            m_abUnknownSensor[ch] = false;
        }
        st.m_bUnitMode = 0;
    } else if (d < 6000) {
        st.m_bUnitMode = 1;
        if (m_pSink) m_pSink->OnMultiChannelUnit(d);
    }
    st.m_nDeviceUvfVersion = 54;
    st.m_nDeviceType = 6;
    st.m_nReplyCount = 4;
    if (m_pSink) m_pSink->OnCheckUvfVersion(6, 1, 54);
}
