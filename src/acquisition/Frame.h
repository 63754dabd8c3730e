#pragma once
// The device frames: constants and builders for every frame the program sends.
//
// Every frame is AA, LEN, CMD, payload, 55 with LEN = bytes from CMD to the
// last payload byte. The builders are pure: they take the state they need and
// return the bytes, so that the sender and the tests share one definition.
#include "platform/BasicTypes.h"
#include "platform/LinkMode.h"

#include <array>
#include <cstddef>
#include <vector>

class CCaptureState;

constexpr BYTE FRAME_SYNC = 0xAA;
constexpr BYTE FRAME_END = 0x55;

// Commands sent by the program.
constexpr BYTE CMD_SETUP = 0x01;
constexpr BYTE CMD_START = 0x02;
constexpr BYTE CMD_STOP = 0x03;
constexpr BYTE CMD_UVF_CHUNK = 0x04;
constexpr BYTE CMD_UVF_BEGIN = 0x05;
constexpr BYTE CMD_IDENTIFY = 0x07;
constexpr BYTE CMD_QUERY_STATUS = 0x08;
constexpr BYTE CMD_LOGGER_RESET = 0xFF;

// Replies from the interface.
constexpr BYTE REPLY_CHANNEL_DATA = 1;
constexpr BYTE REPLY_UVF_NEXT_CHUNK = 2;
constexpr BYTE REPLY_ACK3 = 3;
constexpr BYTE REPLY_ACK4 = 4;
constexpr BYTE REPLY_SETUP_ACK = 5;
constexpr BYTE REPLY_SENSOR_IDS = 6;
constexpr BYTE REPLY_BATTERY_LOW = 13;
constexpr BYTE REPLY_DATA_BLOCK = 33;
constexpr BYTE REPLY_SINGLE_SENSOR_ID = 38;
/// Codes above this are never replies; such frames are dropped at once.
constexpr BYTE REPLY_MAX_CODE = 50;

constexpr std::size_t SETUP_FRAME_SIZE = 20;
constexpr std::size_t UVF_CHUNK_DATA_SIZE = 20;

/// Link modes of the device link (which pipe it opened).

/// What the set-up frame is built from (members of the view of the same names).
struct CSetupFrameParams {
    BYTE bSpecialSensor = 0;                      ///< single-sensor mode
    std::array<BYTE, 4> abChannelRange{};         ///< range byte per channel
    std::array<int, 4> anSensorCode{1, 1, 1, 1};  ///< shown sensor code per channel
    std::array<int, 4> anSensorGroup{};           ///< 0-based device group per channel
    BYTE bViSensor = 0;                           ///< voltage/current sensor attached
    int nViSelection = 0;                         ///< VI dialog choice (1 or 2 blank a channel)
    BYTE b3AxisSensor = 0;                        ///< 3-axis sensor attached
    std::array<BYTE, 4> ab3AxisChoice{};          ///< which axes are shown
    int nSetupSpecial1 = -1, nSetupSpecial2 = -1; ///< the two cart channels, -1 none
    std::array<BYTE, 8> abChannelSetup{};         ///< cart measurements: 0..3 first unit, 4..7 second
    BYTE nDeviceRateCode = 0;
    float fSampleRate = 1000.0f;
    int nSetupOption = 0;
};

/// The set-up parameters as the capture state holds them.
CSetupFrameParams SetupParamsFromState(const CCaptureState& state);

/// CMD_SETUP (20 bytes), or an empty vector when, outside single-sensor mode,
/// all four channels are unused (sensor code 1 or 650 to 659): then nothing
/// is to be sent.
std::vector<BYTE> BuildSetupFrame(const CSetupFrameParams& params);
std::vector<BYTE> BuildStartFrame();
std::vector<BYTE> BuildStopFrame();
std::vector<BYTE> BuildIdentifyFrame();
std::vector<BYTE> BuildQueryStatusFrame();
std::vector<BYTE> BuildLoggerResetFrame();
/// CMD_UVF_BEGIN: the low bytes of the table version and the record count.
std::vector<BYTE> BuildUvfBeginFrame(int nTableVersion, int nRecordCount);
/// CMD_UVF_CHUNK: the chunk index and 20 data bytes (missing bytes are 0).
std::vector<BYTE> BuildUvfChunkFrame(BYTE nChunkIndex, const BYTE* pData, std::size_t nData);

/// Samples in one REPLY_CHANNEL_DATA over HID, from the device rate code and
/// the four channel-active flags: k = 30 / n per channel, capped by the rate
/// code (1 for codes 0 and 1, 2 for code 2, 4 for code 3), times n.
int SamplesPerHidFrame(int nDeviceRateCode, const std::array<bool, 4>& abActive);
