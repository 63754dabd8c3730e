#pragma once
// Sampling rates and capture times: the tables that name the allowed rates
// and times with their list texts, the lookups between them and the device's
// codes, the default rate and time that follow from the attached sensors, and
// the upper rate limits of each link, edition and channel count.
//
// The functions work on the view's capture state (CCaptureState); what the
// rules need beyond it (the display median flags, the link in use) is passed in.
#include "acquisition/CaptureState.h"
#include "platform/BasicTypes.h"

#include <QString>

#include <array>
#include <optional>

// --- Tables -------------------------------------------------------------------

constexpr int RATE_TABLE_SIZE = 13;
/// Samples per second that the device can be set to, in the order they are searched.
extern const std::array<int, RATE_TABLE_SIZE> g_anRateTable;
/// The device rate code of each entry of g_anRateTable.
extern const std::array<BYTE, RATE_TABLE_SIZE> g_anRateDeviceCode;

constexpr int DURATION_TABLE_SIZE = 21;
/// Seconds of each entry of the list of capture times ("1 Sec" .. "2 Days").
extern const std::array<int, DURATION_TABLE_SIZE> g_anDurationTable;

/// Rate codes of the very slow rates: one sample per 10 s, minute, 10 minutes, hour.
constexpr int RATE_CODE_PER_10_SECS = 60000;
constexpr int RATE_CODE_PER_MINUTE = 60001;
constexpr int RATE_CODE_PER_10_MINS = 60002;
constexpr int RATE_CODE_PER_HOUR = 60003;
constexpr int SLOW_RATE_COUNT = 4;

/// First string of the rate texts (by device rate code), the capture-time
/// texts (by list position) and the very slow rate texts (by position).
constexpr int IDS_RATE_TEXT_FIRST = 20156;
constexpr int IDS_TIME_TEXT_FIRST = 20173;
constexpr int IDS_SLOW_RATE_TEXT_FIRST = 20400;

/// "1 Samples/s" ... for a device rate code 0 .. 12 (empty for others).
QString RateText(int nDeviceRateCode);
/// "1 Data Per 10 Secs" ... for a very slow rate position 0 .. 3.
QString SlowRateText(int nPosition);
/// "1 Sec" ... "2 Days" for a capture-time position 0 .. 20.
QString TimeText(int nTimeIndex);

// --- Lookups ------------------------------------------------------------------

bool IsSlowRateCode(int nRateCode);
/// Samples per second of a rate code (0.1, 1/60, 1/600, 1/3600 for the very slow codes).
float SampleRateForRateCode(int nRateCode);
/// The rate code of a sample rate: a very slow code for the four slow rates,
/// else the integer part of the rate.
int RateCodeForSampleRate(float fRate);

/// The device rate code of a table rate, or nothing (no message).
std::optional<BYTE> FindRateDeviceCode(int nRate);
/// The device rate code of a table rate. A rate that is not in the table is
/// refused with "Unable to get sampling rate index" and gives nothing, so that
/// no caller sends a wrong code to the device.
std::optional<BYTE> RateToDeviceCode(int nRate);
/// Device rate code of any sample rate, including the four very slow rates
/// (codes 0 .. 3); a rate not in the tables gives the message and nothing.
std::optional<BYTE> DeviceCodeForSampleRate(float fRate);

/// The list position of a capture time in seconds, or nothing (no message).
std::optional<int> FindDurationIndex(int nSeconds);
/// The list position of a capture time in seconds; a time not in the list
/// shows "Unable to get sampling time index" and gives position 0.
int DurationToIndex(int nSeconds);

/// Samples per channel moved by one capture step: 1 at 1 sample/s or slower,
/// else the integer part of rate x 0.2 (at least 1).
int SamplesPerTickForRate(float fRate);
/// Samples per channel of a capture, rate x seconds, in 64 bits (truncated).
long long SamplesForRateAndTime(float fRate, long long nSeconds);

// --- Rules on the capture state -----------------------------------------------

/// Per-channel display median flags (the view's m_abMedian).
using CMedianFlags = std::array<BYTE, CHANNEL_COUNT>;

/// Sets rate, time, device code, time index, total samples, block length and
/// the median block from the sensors of the active channels (m_anIdentifiedCode).
/// Switches the median on for the sensors that want it. Does nothing without
/// an active channel. Returns whether anything was set.
bool SetDefaultRateAndTime(CCaptureState& state, CMedianFlags& abMedian);

/// Block length and median block from the current rate.
void UpdateMedianBlock(CCaptureState& state, const CMedianFlags& abMedian);

/// Raises the rate to fNewRate when it is below fLowestRate, and the capture
/// time to nNewSeconds when it is below nLowestSeconds (with their device code
/// and list position). A new rate without a device code is refused with the
/// rate message and the rate stays.
void EnforceMinRateAndDuration(CCaptureState& state, float fLowestRate, float fNewRate, int nLowestSeconds,
                               int nNewSeconds);

/// The link over which the device is reached, as far as the rate limits care.
struct CRateLimitLink {
    /// The device link is open in HID mode.
    bool bHidLink = false;
    /// The vendor-USB device kind (0 or 1) when that port is the connection, else -1.
    int nVendorUsbKind = -1;
};

/// Highest rate of the small edition for a number of analogue channels.
int LimitSampleRateSerial(int nAnalogueChannels, bool bHidLink);

/// The rate a capture at fRate runs at once the limits of LimitSampleRate are
/// applied (the state's channels, edition and sensor overrides, the link).
float LimitedSampleRate(const CCaptureState& state, const CRateLimitLink& link, float fRate);

/// Applies the upper rate limits of the link, the edition (m_nDeviceType), the
/// number of active analogue channels and the sensor overrides (m_bViSensor,
/// m_abDigitalChannel, photogates). A changed rate takes its device rate code,
/// rate code and total samples. Returns whether the rate changed.
bool LimitSampleRate(CCaptureState& state, const CRateLimitLink& link);
