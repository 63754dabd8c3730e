#include "acquisition/Frame.h"

#include "acquisition/CaptureState.h"

#include <algorithm>
#include <bit>

namespace {
std::vector<BYTE> ShortFrame(BYTE nCmd) {
    return {FRAME_SYNC, 0x01, nCmd, FRAME_END};
}

bool IsUnusedCode(int nCode) {
    return nCode == 1 || (nCode >= 650 && nCode <= 659);
}

/// The decoder gives a channel with this sensor code none of the device's samples.
constexpr int CODE_NO_DEVICE_SAMPLES = 11;
/// The cart unit's quantities (Force, Acceleration, Distance, Velocity).
constexpr int CODE_CART_FIRST = 1001;
constexpr int CODE_CART_LAST = 1004;
/// The quantity bits of a cart pair's second byte.
constexpr unsigned CART_FLAG_MASK = 0x0F;

bool IsCartCode(int nCode) {
    return nCode >= CODE_CART_FIRST && nCode <= CODE_CART_LAST;
}
} // namespace

CSetupFrameParams SetupParamsFromState(const CCaptureState& st) {
    CSetupFrameParams p;
    p.bSpecialSensor = st.m_bSpecialSensor;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        p.abChannelRange[ch] = st.m_abChannelRange[ch];
        p.anSensorCode[ch] = st.m_aChannelUnit[ch].nSensorCode;
        p.anSensorGroup[ch] = st.m_anSensorGroup[ch];
        // The interface reports the group of what is plugged in (nothing: -1);
        // a sensor chosen by hand keeps the group it was chosen from.
        if (st.m_anChannelOption[ch] == 1 && st.m_anHandChoiceId[ch] > 0 &&
            st.m_anHandChoiceId[ch] == st.m_abChannelRange[ch])
            p.anSensorGroup[ch] = st.m_anHandChoiceGroup[ch];
        p.ab3AxisChoice[ch] = st.m_ab3AxisChoice[ch];
        p.abInUse[ch] = st.m_abChannelOn[ch] != 0 && st.m_aChannelUnit[ch].nSensorCode != CODE_NO_DEVICE_SAMPLES &&
                        !(st.m_bSumChannel && st.m_nSumTarget == ch);
    }
    p.bViSensor = st.m_bViSensor;
    p.nViSelection = st.m_nViSelection;
    p.b3AxisSensor = st.m_b3AxisSensor;
    p.nSetupSpecial1 = st.m_nSetupSpecial1;
    p.nSetupSpecial2 = st.m_nSetupSpecial2;
    p.abChannelSetup = st.m_abChannelSetup;
    p.nDeviceRateCode = st.m_nDeviceRateCode;
    p.fSampleRate = st.m_fSampleRate.load();
    p.nSetupOption = st.m_nSetupOption;
    return p;
}

std::vector<BYTE> BuildSetupFrame(const CSetupFrameParams& p) {
    if (!p.bSpecialSensor && std::all_of(p.anSensorCode.begin(), p.anSensorCode.end(), IsUnusedCode))
        return {};

    std::vector<BYTE> f(SETUP_FRAME_SIZE, 0);
    f[0] = FRAME_SYNC;
    f[1] = 0x11;
    f[2] = CMD_SETUP;
    f[19] = FRAME_END;
    auto pair = [&f](int ch, int a, int b) {
        f[3 + 2 * ch] = static_cast<BYTE>(a);
        f[4 + 2 * ch] = static_cast<BYTE>(b);
    };

    // Channel pairs; each rule overwrites what the earlier ones set.
    for (int ch = 0; ch < 4; ++ch) {
        const int nCode = p.anSensorCode[ch];
        if (p.bSpecialSensor)
            pair(ch, p.abChannelRange[ch] << 4, 0);
        else if (nCode >= 650 && nCode <= 659)
            pair(ch, 1, 0);
        else if (nCode == 573 || nCode == 684)
            pair(ch, 1, 0x40);
        else
            pair(ch, p.anSensorGroup[ch] + 1, p.abChannelRange[ch]);
    }
    if (p.bViSensor) {
        pair(0, 0x01, VI_VOLTAGE_ID);
        pair(1, 0x01, VI_CURRENT_ID);
        if (p.nViSelection == 1) f[6] = 0;
        if (p.nViSelection == 2) f[4] = 0;
    }
    if (p.b3AxisSensor) {
        pair(0, 1, p.ab3AxisChoice[0] ? 1 : 0);
        pair(1, 1, p.ab3AxisChoice[1] ? 2 : 0);
        pair(2, 1, p.ab3AxisChoice[2] ? 3 : 0);
        pair(3, THREE_AXIS_MAGNITUDE_GROUP + 1, p.ab3AxisChoice[3] ? THREE_AXIS_MAGNITUDE_ID_BYTE : 0);
    }
    // A channel that takes none of the device's samples asks for none; nor
    // does a channel that shows one of the cart's quantities: its values are
    // the cart's, whatever sensor its own socket reports.
    if (!p.bSpecialSensor) {
        for (int ch = 0; ch < 4; ++ch)
            if (!p.abInUse[ch] || IsCartCode(p.anSensorCode[ch])) f[4 + 2 * ch] = 0;
    }
    // The cart's own channels ask the unit for each quantity chosen for it;
    // the channels its quantities fill keep the pairs of their own sensors.
    bool bCart = false;
    const int anCart[2] = {p.nSetupSpecial1, p.nSetupSpecial2};
    for (int u = 0; u < 2; ++u) {
        if (anCart[u] < 0) continue;
        bCart = true;
        if (anCart[u] >= 4) continue; // not a channel: nothing to address
        int nFlags = 0;
        for (int m = 0; m < 4; ++m)
            if (p.abChannelSetup[4 * u + m]) nFlags |= 1 << m;
        pair(anCart[u], SETUP_CART_GROUP_BYTE, nFlags);
    }

    // Sign byte: in single-sensor mode the top bits of the range bytes.
    if (p.bSpecialSensor) {
        BYTE nSign = 0;
        for (int ch = 0; ch < 4; ++ch)
            if (p.abChannelRange[ch] & 0x80) nSign |= static_cast<BYTE>(1 << ch);
        f[11] = nSign;
    } else {
        f[11] = 1;
    }
    BYTE nRate = p.nDeviceRateCode;
    if (p.fSampleRate < 1.0f) nRate = static_cast<BYTE>(nRate - 0x80);
    if (bCart) nRate = 2;
    f[13] = nRate;
    // The internal temperature is channel 4's value: only a channel 4 that
    // takes samples asks for it.
    const bool bTemperature = p.nSetupOption != 0 && (p.bSpecialSensor || p.abInUse[3]);
    f[18] = bTemperature ? SETUP_OPTION_INTERNAL_TEMPERATURE : 0;
    return f;
}

std::array<int, 4> ValuesPerRoundBySetup(const std::vector<BYTE>& f) {
    std::array<int, 4> anValues{};
    if (f.size() != SETUP_FRAME_SIZE) return anValues;
    for (int ch = 0; ch < 4; ++ch) {
        const BYTE bGroup = f[3 + 2 * ch], bSecond = f[4 + 2 * ch];
        if (bGroup == SETUP_CART_GROUP_BYTE)
            anValues[ch] = std::popcount(static_cast<unsigned>(bSecond & CART_FLAG_MASK));
        else
            anValues[ch] = bSecond != 0 ? 1 : 0;
    }
    if ((f[18] & SETUP_OPTION_INTERNAL_TEMPERATURE) && anValues[3] == 0) anValues[3] = 1;
    return anValues;
}

std::array<bool, 4> ChannelsFedBySetup(const std::vector<BYTE>& f, const std::array<int, 4>& anSensorCode) {
    std::array<bool, 4> abFed{};
    if (f.size() != SETUP_FRAME_SIZE) return abFed;
    const std::array<int, 4> anValues = ValuesPerRoundBySetup(f);
    int nCartValues = 0;
    for (int ch = 0; ch < 4; ++ch)
        if (f[3 + 2 * ch] == SETUP_CART_GROUP_BYTE) nCartValues += anValues[ch];
    for (int ch = 0; ch < 4; ++ch) {
        if (IsCartCode(anSensorCode[ch])) {
            abFed[ch] = nCartValues > 0;
            if (nCartValues > 0) --nCartValues;
        } else {
            abFed[ch] = anValues[ch] > 0 && f[3 + 2 * ch] != SETUP_CART_GROUP_BYTE;
        }
    }
    return abFed;
}

int ChannelMisdealtBySetup(const std::vector<BYTE>& f, const std::array<int, 4>& anSensorCode,
                           const std::array<bool, 4>& abDealt) {
    if (f.size() != SETUP_FRAME_SIZE) return -1; // nothing asked, nothing sent
    const std::array<int, 4> anValues = ValuesPerRoundBySetup(f);
    constexpr int FROM_CART = -1;
    // One round as the device sends it: each pair's values in channel order
    // (where they come from: the channel, or the cart).
    std::array<int, 16> anSent{};
    std::array<int, 16> anSentPair{};
    int nSent = 0;
    for (int ch = 0; ch < 4; ++ch)
        for (int v = 0; v < anValues[ch]; ++v) {
            anSentPair[nSent] = ch;
            anSent[nSent++] = f[3 + 2 * ch] == SETUP_CART_GROUP_BYTE ? FROM_CART : ch;
        }
    // One round as the decoder deals it: a value to each channel in turn,
    // which wants its own sensor's value or, showing a cart quantity, the cart's.
    int nTaken = 0;
    for (int ch = 0; ch < 4; ++ch) {
        if (!abDealt[ch]) continue;
        const int nWanted = IsCartCode(anSensorCode[ch]) ? FROM_CART : ch;
        if (nTaken >= nSent || anSent[nTaken] != nWanted) return ch;
        ++nTaken;
    }
    return nTaken < nSent ? anSentPair[nTaken] : -1;
}

std::array<bool, 4> ChannelsLeftEmptyBySetup(const CCaptureState& st, bool bDealtInTurn) {
    std::array<bool, 4> abEmpty{};
    if (st.m_bBleMode || st.m_bSpecialSensor) return abEmpty;
    const bool bPairsOfTheirOwn =
        st.m_bViSensor || st.m_b3AxisSensor || st.m_nSetupSpecial1 >= 0 || st.m_nSetupSpecial2 >= 0;
    if (!bDealtInTurn && !bPairsOfTheirOwn) return abEmpty;
    const CSetupFrameParams params = SetupParamsFromState(st);
    const std::vector<BYTE> frame = BuildSetupFrame(params);
    // No frame asks for nothing: no channel is fed.
    const std::array<bool, 4> abFed = ChannelsFedBySetup(frame, params.anSensorCode);
    for (int ch = 0; ch < 4; ++ch)
        abEmpty[ch] = params.abInUse[ch] && !abFed[ch];
    return abEmpty;
}

int ChannelMisdealtBySetup(const CCaptureState& st) {
    if (st.m_bBleMode || st.m_bSpecialSensor) return -1;
    const CSetupFrameParams params = SetupParamsFromState(st);
    return ChannelMisdealtBySetup(BuildSetupFrame(params), params.anSensorCode, params.abInUse);
}

std::vector<BYTE> BuildStartFrame() {
    return ShortFrame(CMD_START);
}
std::vector<BYTE> BuildStopFrame() {
    return ShortFrame(CMD_STOP);
}
std::vector<BYTE> BuildQueryStatusFrame() {
    return ShortFrame(CMD_QUERY_STATUS);
}
std::vector<BYTE> BuildLoggerResetFrame() {
    return ShortFrame(CMD_LOGGER_RESET);
}
std::vector<BYTE> BuildIdentifyFrame() {
    return {FRAME_SYNC, 0x02, CMD_IDENTIFY, 0x00, FRAME_END};
}

std::vector<BYTE> BuildUvfBeginFrame(int nTableVersion, int nRecordCount) {
    return {FRAME_SYNC,
            0x03,
            CMD_UVF_BEGIN,
            static_cast<BYTE>(nTableVersion & 0xFF),
            static_cast<BYTE>(nRecordCount & 0xFF),
            FRAME_END};
}

std::vector<BYTE> BuildUvfChunkFrame(BYTE nChunkIndex, const BYTE* pData, std::size_t nData) {
    std::vector<BYTE> f(UVF_CHUNK_DATA_SIZE + 5, 0);
    f[0] = FRAME_SYNC;
    f[1] = 0x16;
    f[2] = CMD_UVF_CHUNK;
    f[3] = nChunkIndex;
    if (pData) std::copy_n(pData, std::min(nData, UVF_CHUNK_DATA_SIZE), f.begin() + 4);
    f.back() = FRAME_END;
    return f;
}

int SamplesPerHidFrame(int nDeviceRateCode, const std::array<bool, 4>& abActive) {
    const int n = std::max(1, static_cast<int>(std::count(abActive.begin(), abActive.end(), true)));
    int k = 30 / n;
    int nCap = 30;
    if (nDeviceRateCode == 0 || nDeviceRateCode == 1)
        nCap = 1;
    else if (nDeviceRateCode == 2)
        nCap = 2;
    else if (nDeviceRateCode == 3)
        nCap = 4;
    return std::min(k, nCap) * n;
}
