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
    /// The channels that take the device's samples (on, not the sum channel,
    /// not skipped by the decoder). Every other channel sends id 0, so that
    /// the device streams exactly the channels the decoder deals samples to;
    /// a cart's own channel keeps its pair, whose values feed the channels
    /// that carry the cart's quantities, and those ask for nothing of their own.
    /// The internal temperature (nSetupOption) is asked for only while
    /// channel 4 takes samples.
    std::array<bool, 4> abInUse{true, true, true, true};
};

/// The voltage/current pair as channels 1 and 2 report it (device group 0)
/// and as the set-up frame asks for it.
constexpr int VI_VOLTAGE_ID = 0xA1;
constexpr int VI_CURRENT_ID = 0xA2;
/// The 3-axis sensor's magnitude on channel 4: its device group (from 0) and
/// id. The set-up frame carries the id's low byte (0xA9) in group byte 2.
constexpr int THREE_AXIS_MAGNITUDE_GROUP = 1;
constexpr int THREE_AXIS_MAGNITUDE_ID = 681;
constexpr BYTE THREE_AXIS_MAGNITUDE_ID_BYTE = THREE_AXIS_MAGNITUDE_ID & 0xFF;

/// The set-up option that adds the device's internal temperature as channel 4.
constexpr BYTE SETUP_OPTION_INTERNAL_TEMPERATURE = 4;
/// The cart unit's group byte in a set-up pair.
constexpr BYTE SETUP_CART_GROUP_BYTE = 0x0C;

/// The set-up parameters as the capture state holds them. A channel whose
/// sensor the user chose by hand sends the group of that sensor, not the
/// group the interface reports for the channel.
CSetupFrameParams SetupParamsFromState(const CCaptureState& state);

/// CMD_SETUP (20 bytes), or an empty vector when, outside single-sensor mode,
/// all four channels are unused (sensor code 1 or 650 to 659): then nothing
/// is to be sent.
std::vector<BYTE> BuildSetupFrame(const CSetupFrameParams& params);
/// The values the device sends each round for each channel of a set-up
/// frame: a cart pair (group byte 0x0C) one for each quantity its flags ask
/// for; any other pair one when its id byte (the second byte) is non-zero;
/// channel 4 one with the internal-temperature option. None for an empty
/// (unsent) frame.
std::array<int, 4> ValuesPerRoundBySetup(const std::vector<BYTE>& frame);
/// The channels the decoder has values for, dealing a round of that frame
/// out in channel order: the cart's values go, in turn, to the channels that
/// carry its quantities (anSensorCode 1001 to 1004); every other channel
/// takes the value of its own pair.
std::array<bool, 4> ChannelsFedBySetup(const std::vector<BYTE>& frame, const std::array<int, 4>& anSensorCode);
/// The first channel (0 to 3) on which a round of the set-up frame and the
/// decoder's dealing part ways, or -1 when every value reaches its own
/// channel. The device sends each pair's values in channel order; the decoder
/// deals them, one each, to the channels of abDealt in channel order. A
/// channel showing a cart quantity (anSensorCode 1001 to 1004) takes a cart's
/// value, every other one its own pair's. The channel named is the one that
/// would take a value not its own, or, when the device sends more than the
/// decoder deals, the channel whose pair asks for the first value left over.
int ChannelMisdealtBySetup(const std::vector<BYTE>& frame, const std::array<int, 4>& anSensorCode,
                           const std::array<bool, 4>& abDealt);
/// The channels that are on but that the set-up frame of this state feeds
/// nothing: a capture switches them off. With bDealtInTurn (the decoder deals
/// the stream to the channels in turn, as it does for analogue input) that is
/// every such channel: one showing an analysis's result or an own-data
/// column, or one whose sensor is not there, asks the interface for nothing.
/// Otherwise only the channels that the voltage/current pair, the 3-axis
/// sensor or the cart leave without values (they put pairs of their own in
/// the frame, whatever the channels' sensors). None in Bluetooth LE or
/// single-sensor mode.
std::array<bool, 4> ChannelsLeftEmptyBySetup(const CCaptureState& state, bool bDealtInTurn);
/// ChannelMisdealtBySetup of the set-up frame this state sends and the
/// channels the decoder deals to; -1 in Bluetooth LE and single-sensor mode,
/// where no set-up frame of channel pairs goes out.
int ChannelMisdealtBySetup(const CCaptureState& state);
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
