/*
 * Holds the allowed sample rates, their device codes and the capture times, and converts between
 * rates, rate codes, device codes and list positions. A table rate's rate code is the rate itself,
 * and the four very slow rates use codes 60000 to 60003. SetDefaultRateAndTime derives the rate
 * and time from the sensors on the active channels. LimitSampleRate later caps the rate for the
 * link, the edition and the channel mix, and both write the rate, its codes and the sample total
 * back into the capture state. A failed rate lookup leaves the stored device code unchanged, and a
 * failed time lookup gives position 0.
 */
#include "acquisition/RateTables.h"

#include "platform/Notifier.h"
#include "resources/StringTable.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

const std::array<int, RATE_TABLE_SIZE> g_anRateTable = {1,    10,    50,    100,   500,   1000, 4000,
                                                        8000, 10000, 16000, 20000, 24000, 32000};
// Paired by index with g_anRateTable and not in rate order: 500 samples/s has device code 12, and
// 1000 has 4.
const std::array<BYTE, RATE_TABLE_SIZE> g_anRateDeviceCode = {0, 1, 2, 3, 12, 4, 5, 6, 7, 8, 9, 10, 11};

// "1 Days" and "2 Days" are one and two days, as their texts say.
const std::array<int, DURATION_TABLE_SIZE> g_anDurationTable = {
    1,   2,   5,    6,    10,   30,   60,    120,   180,   240,   300,
    600, 900, 1200, 1800, 3600, 7200, 18000, 36000, 86400, 172800};

namespace {

// The very slow rates in the order of their codes.
constexpr std::array<double, SLOW_RATE_COUNT> kSlowRates = {0.1, 1.0 / 60.0, 1.0 / 600.0, 1.0 / 3600.0};

int SlowRatePosition(float fRate) {
    for (int i = 0; i < SLOW_RATE_COUNT; ++i) {
        // The tolerance is relative because the slow rates arrive as floats. For example, 1/3600
        // is matched within about 2.8e-8 of itself, which absorbs the float rounding of the double
        // constant.
        if (std::fabs(fRate - kSlowRates[i]) <= kSlowRates[i] * 1e-4) return i;
    }
    return -1;
}

// Default rate and capture time of a sensor.
struct CSensorDefault {
    int nRate;
    int nSeconds;
    bool bMedian;       // the sensor's display median is switched on
    bool bTwoFastChans; // two channels may then run above 100 samples/s
};

// Checks the sensor codes in order and returns the first match. Any code not listed gets 10
// samples/s for 60 seconds, with neither flag set.
CSensorDefault DefaultFor(int nCode) {
    auto in = [nCode](std::initializer_list<int> codes) {
        return std::find(codes.begin(), codes.end(), nCode) != codes.end();
    };
    auto between = [nCode](int a, int b) { return nCode >= a && nCode <= b; };

    if (in({51, 52, 53, 61, 62, 66, 67, 71, 97, 358, 363, 593, 632, 633, 638, 639, 641}) || between(89, 94) ||
        between(402, 408))
        return {500, 5, false, false};
    if (nCode == 54) return {10, 300, false, false};
    if (in({56, 65, 68, 69, 575, 635})) return {1000, 10, true, false};
    if (in({80, 81, 87, 88})) return {1000, 2, false, false};
    if (nCode == 83) return {10000, 5, false, false};
    if (nCode == 98) return {1000, 6, false, false};
    if (nCode == 100) return {100, 300, false, false};
    if (in({409, 410, 411})) return {50, 10, false, false};
    if (in({574, 608})) return {1, 1800, false, false};
    if (in({600, 601})) return {10, 180, false, false};
    if (nCode == 606) return {1000, 10, false, false};
    if (nCode == 631) return {4000, 5, false, false};
    if (between(1001, 1004) || between(1008, 1017) || between(1033, 1038)) return {50, 5, false, false};
    if (nCode == 1005 || nCode == 1006) return {1000, 5, false, true};
    return {10, 60, false, false};
}

bool AnyMedian(const CMedianFlags& abMedian) {
    return std::any_of(abMedian.begin(), abMedian.end(), [](BYTE b) { return b != 0; });
}

// The median block of the display: a fiftieth of the rate, or 1 (with a
// message) below 50 samples/s.
void SetMedianBlock(CCaptureState& state, float fRate) {
    if (fRate < 50.0f) {
        state.m_nMedianBlock = 1;
        Notifier().ShowMessage(Msg::MedianRateTooLow, ENotifyIcon::Error);
    } else {
        // Truncates, so 1000 samples/s gives a block of 20 and 75 samples/s gives 1.
        state.m_nMedianBlock = static_cast<int>(fRate / 50.0f);
    }
}

// Photogate (83) and the two edge-velocity sensors (659, 684) are read as
// digital inputs; every other active channel is analogue.
constexpr int CODE_PHOTOGATE = 83;

bool IsPhotogateCode(int nCode) {
    return nCode == CODE_PHOTOGATE || nCode == 659 || nCode == 684;
}

} // namespace

QString RateText(int nDeviceRateCode) {
    if (nDeviceRateCode < 0 || nDeviceRateCode >= RATE_TABLE_SIZE) return {};
    return LoadString(IDS_RATE_TEXT_FIRST + nDeviceRateCode);
}

QString SlowRateText(int nPosition) {
    if (nPosition < 0 || nPosition >= SLOW_RATE_COUNT) return {};
    return LoadString(IDS_SLOW_RATE_TEXT_FIRST + nPosition);
}

QString TimeText(int nTimeIndex) {
    if (nTimeIndex < 0 || nTimeIndex >= DURATION_TABLE_SIZE) return {};
    return LoadString(IDS_TIME_TEXT_FIRST + nTimeIndex);
}

bool IsSlowRateCode(int nRateCode) {
    return nRateCode >= RATE_CODE_PER_10_SECS && nRateCode <= RATE_CODE_PER_HOUR;
}

float SampleRateForRateCode(int nRateCode) {
    // The slow code's offset from 60000 picks the rate, so 60002 gives 1/600 samples/s.
    if (IsSlowRateCode(nRateCode)) return static_cast<float>(kSlowRates[nRateCode - RATE_CODE_PER_10_SECS]);
    return static_cast<float>(nRateCode);
}

int RateCodeForSampleRate(float fRate) {
    const int nSlow = SlowRatePosition(fRate);
    if (nSlow >= 0) return RATE_CODE_PER_10_SECS + nSlow;
    // A rate that is not slow keeps only its integer part: 500.7 gives 500 and 0.5 gives 0.
    return static_cast<int>(fRate);
}

std::optional<BYTE> FindRateDeviceCode(int nRate) {
    for (int i = 0; i < RATE_TABLE_SIZE; ++i) {
        if (g_anRateTable[i] == nRate) return g_anRateDeviceCode[i];
    }
    return std::nullopt;
}

std::optional<BYTE> RateToDeviceCode(int nRate) {
    auto code = FindRateDeviceCode(nRate);
    if (!code) Notifier().ShowMessage(Msg::NoRateIndex, ENotifyIcon::Error);
    return code;
}

std::optional<BYTE> DeviceCodeForSampleRate(float fRate) {
    const int nSlow = SlowRatePosition(fRate);
    // A slow rate's device code is its position 0 to 3; for example, one sample a minute gives 1.
    if (nSlow >= 0) return static_cast<BYTE>(nSlow);
    const int nRate = static_cast<int>(fRate);
    // A fractional rate that is not one of the slow rates, such as 0.5, is refused here rather
    // than truncated to 0.
    if (static_cast<float>(nRate) != fRate) {
        Notifier().ShowMessage(Msg::NoRateIndex, ENotifyIcon::Error);
        return std::nullopt;
    }
    return RateToDeviceCode(nRate);
}

std::optional<int> FindDurationIndex(int nSeconds) {
    for (int i = 0; i < DURATION_TABLE_SIZE; ++i) {
        if (g_anDurationTable[i] == nSeconds) return i;
    }
    return std::nullopt;
}

int DurationToIndex(int nSeconds) {
    if (auto index = FindDurationIndex(nSeconds)) return *index;
    Notifier().ShowMessage(Msg::NoTimeIndex, ENotifyIcon::Error);
    // After the message, position 0 (the 1-second entry) is returned, so callers always get an
    // index in range.
    return 0;
}

int SamplesPerTickForRate(float fRate) {
    // The negated compare also sends NaN to 1. Above 1, 1000 samples/s gives 200, and 4 gives 0.8,
    // which the floor of 1 raises to 1.
    if (!(fRate > 1.0f)) return 1;
    const double dTick = static_cast<double>(fRate) * 0.2;
    // Rates above about 1.07e10 would overflow int, so they are held at 2147483647.
    if (dTick >= 2147483647.0) return 2147483647;
    return std::max(1, static_cast<int>(dTick));
}

long long SamplesForRateAndTime(float fRate, long long nSeconds) {
    if (!(fRate > 0.0f) || nSeconds <= 0) return 0;
    const double d = static_cast<double>(fRate) * static_cast<double>(nSeconds);
    // Products this large are held at 9e18, just under the long long limit of about 9.22e18.
    if (d >= 9.0e18) return 9000000000000000000LL;
    // A hair above the product, so that a rate stored a little low still gives whole samples.
    return static_cast<long long>(d + 1e-6);
}

// Over the active channels, the rate is the highest sensor default and the time is the shortest. A
// median flag is set for each channel whose sensor asks for one.
bool SetDefaultRateAndTime(CCaptureState& state, CMedianFlags& abMedian) {
    int nActive = 0;
    int nRate = 0;
    int nSeconds = 0;
    bool bTwoFast = false;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!state.m_abChannelOn[ch]) continue;
        const CSensorDefault def = DefaultFor(state.m_anIdentifiedCode[ch]);
        if (def.bMedian) abMedian[ch] = 1;
        bTwoFast = bTwoFast || def.bTwoFastChans;
        nRate = nActive == 0 ? def.nRate : std::max(nRate, def.nRate);
        nSeconds = nActive == 0 ? def.nSeconds : std::min(nSeconds, def.nSeconds);
        ++nActive;
    }
    if (nActive == 0) return false;

    nRate = std::max(nRate, 1);
    nSeconds = std::min(nSeconds, 9999);
    // The channel count then caps the rate: one channel at 1000, two at 100 unless a sensor allows
    // two fast channels, and three or more at 100. Sensors 83 (10000/s, 5 s) and 52 (500/s, 5 s)
    // together give 100/s for 5 s, while two 1005 sensors keep 1000/s.
    if (nActive == 1)
        nRate = std::min(nRate, 1000);
    else if (nActive == 2 && !bTwoFast)
        nRate = std::min(nRate, 100);
    else if (nActive >= 3)
        nRate = std::min(nRate, 100);

    state.m_nRateCode = nRate;
    state.m_fSampleRate = static_cast<float>(nRate);
    state.m_nDuration = nSeconds;
    // A rate without a device code shows the message and leaves the previous device code.
    if (auto code = RateToDeviceCode(nRate)) state.m_nDeviceRateCode = *code;
    state.m_nTimeIndex = static_cast<BYTE>(DurationToIndex(nSeconds));
    state.SetTotalSamples(SamplesForRateAndTime(static_cast<float>(nRate), nSeconds));
    state.m_nSamplesPerTick = SamplesPerTickForRate(static_cast<float>(nRate));
    // The median block is left alone while a remote log is loading.
    if (!state.m_bRemoteLogLoading && AnyMedian(abMedian)) SetMedianBlock(state, static_cast<float>(nRate));
    return true;
}

void UpdateMedianBlock(CCaptureState& state, const CMedianFlags& abMedian) {
    const float fRate = state.m_fSampleRate;
    // Samples per tick always follow the rate, but the median block changes only when some channel
    // has its median on.
    state.m_nSamplesPerTick = SamplesPerTickForRate(fRate);
    if (AnyMedian(abMedian)) SetMedianBlock(state, fRate);
}

void EnforceMinRateAndDuration(CCaptureState& state, float fLowestRate, float fNewRate, int nLowestSeconds,
                               int nNewSeconds) {
    // The two checks are independent. A new rate is applied, with its rate code, only when
    // DeviceCodeForSampleRate finds a device code for it.
    if (state.m_fSampleRate < fLowestRate) {
        if (auto code = DeviceCodeForSampleRate(fNewRate)) {
            state.m_fSampleRate = fNewRate;
            state.m_nRateCode = RateCodeForSampleRate(fNewRate);
            state.m_nDeviceRateCode = *code;
        }
    }
    if (state.m_nDuration < nLowestSeconds) {
        state.m_nDuration = nNewSeconds;
        state.m_nTimeIndex = static_cast<BYTE>(DurationToIndex(nNewSeconds));
    }
}

int LimitSampleRateSerial(int nAnalogueChannels, bool bHidLink) {
    // HID links allow 1000, 500 or 100 samples/s for one, two, or three or more analogue channels.
    // Other links allow 16000, 8000 or 4000.
    if (bHidLink) return nAnalogueChannels <= 1 ? 1000 : nAnalogueChannels == 2 ? 500 : 100;
    return nAnalogueChannels <= 1 ? 16000 : nAnalogueChannels == 2 ? 8000 : 4000;
}

float LimitedSampleRate(const CCaptureState& state, const CRateLimitLink& link, float fRate) {
    int nAnalogue = 0;
    int nPhotogates = 0;
    int nPhotogate83 = 0;
    // Only active channels count. Codes 83, 659 and 684 count as photogates, with 83 also counted
    // on its own, and every other code counts as analogue.
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!state.m_abChannelOn[ch]) continue;
        const int nCode = state.m_aChannelUnit[ch].nSensorCode;
        if (IsPhotogateCode(nCode)) {
            ++nPhotogates;
            if (nCode == CODE_PHOTOGATE) ++nPhotogate83;
        } else {
            ++nAnalogue;
        }
    }

    auto cap = [&fRate](int nLimit) { fRate = std::min(fRate, static_cast<float>(nLimit)); };
    const bool bSmallEdition = state.m_nDeviceType == 1;
    const bool bUsbKind1 = link.nVendorUsbKind == 1;

    // Each cap only lowers fRate, and the channel mix picks the branch. For example, one analogue
    // channel on vendor-USB kind 1 caps at 10000, a photogate beside analogue channels at 1000,
    // and two 83 photogates alone at 4000.
    if (nPhotogates == 0) {
        // Analogue input mode.
        if (bSmallEdition)
            cap(LimitSampleRateSerial(nAnalogue, link.bHidLink));
        else if (bUsbKind1)
            cap(nAnalogue <= 1 ? 10000 : nAnalogue == 2 ? 4000 : 1000);
        else
            cap(nAnalogue <= 1 ? 16000 : nAnalogue == 2 ? 8000 : 1000);
        // Outside the small edition and vendor-USB kind 1, m_bViSensor sets the rate to 4000
        // outright, whatever the cap gave.
        if (!bSmallEdition && !bUsbKind1 && state.m_bViSensor) fRate = 4000.0f;
    } else if (nAnalogue > 0) {
        cap(1000);
    } else if (nPhotogate83 == 1) {
        cap(10000);
    } else if (nPhotogate83 >= 2) {
        cap(4000);
    }
    // Any digital channel sets the rate to 8000 last, overriding every branch above.
    if (std::any_of(state.m_abDigitalChannel.begin(), state.m_abDigitalChannel.end(),
                    [](BYTE b) { return b != 0; }))
        fRate = 8000.0f;
    return fRate;
}

bool LimitSampleRate(CCaptureState& state, const CRateLimitLink& link) {
    const float fOld = state.m_fSampleRate;
    const float fRate = LimitedSampleRate(state, link, fOld);
    if (fRate == fOld) return false;
    state.m_fSampleRate = fRate;
    state.m_nRateCode = RateCodeForSampleRate(fRate);
    // FindRateDeviceCode shows no message, and a rate that is not in the table keeps the previous
    // device code.
    if (auto code = FindRateDeviceCode(static_cast<int>(fRate))) state.m_nDeviceRateCode = *code;
    state.SetTotalSamples(SamplesForRateAndTime(fRate, state.m_nDuration));
    return true;
}
