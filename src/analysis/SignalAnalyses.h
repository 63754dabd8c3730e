#pragma once
// Analyses that derive a channel from the stored raw samples: the
// instantaneous frequency (band filter, then mid-level crossings per block),
// the rotary-motion speed and the photogate events.
// Derived channels hold raw counts that the conversion turns back into values
// by the derived sensor codes (994, 671, 672).
#include "acquisition/ChannelTypes.h"
#include "analysis/AnalysisState.h"
#include "platform/BasicTypes.h"

#include <array>
#include <cstdint>
#include <functional>

class CSampleStore;
struct CStoreMap;

/// The first inactive channel (0-based), or -1 when all four are active.
int FirstInactiveChannel(const std::array<int, CHANNEL_COUNT>& abOn);

// --- Instantaneous frequency -------------------------------------------------------

/// The band filter's two sections (direct form I, single precision).
struct CBiquad {
    float b0, b1, b2, a1, a2;
};
inline constexpr CBiquad BAND_FILTER_HIGH_PASS{0.8186f, -1.6373f, 0.8186f, -1.6041f, 0.6704f};
inline constexpr CBiquad BAND_FILTER_LOW_PASS{0.0238f, 0.0477f, 0.0238f, -1.5181f, 0.6135f};

/// Samples a piece of the band filter starts ahead of its first one.
inline constexpr int BAND_FILTER_LEAD_IN = 4096;

/// The band filter over counts: pIn[0 .. n-1] (RawCount16 counts of the
/// source) filtered into pOut[0 .. n-1]. nPieces > 1 filters pieces of the
/// samples on as many threads, each after a lead-in of nLeadIn samples from
/// a guessed state, and joins them so that the counts equal those of one
/// sweep, bit for bit, whatever the signal.
void BandFilterCounts(const std::uint16_t* pIn, std::uint16_t* pOut, int n, int nPieces,
                      int nLeadIn = BAND_FILTER_LEAD_IN);

/// Filters channel nSource into nTarget: the high-pass section from the
/// source, then the low-pass section over the target. Counts are about 2048;
/// stored counts saturate to the 12-bit range.
void BandFilterChannel(CSampleStore& store, const CStoreMap& map, int nSource, int nTarget, int nSampleCount);

/// The count a block frequency is stored as: (f - 1000) x 250 + 2048, in the 12-bit range.
int FrequencyCount(double dFrequency);
/// The count of a block with nCrossings mid-level crossings between positions
/// dFirst and dLast: 0 (no frequency) for fewer than two crossings or none apart.
int BlockFrequencyCount(int nCrossings, double dFirst, double dLast, int nRate);

struct CFrequencyResult {
    /// Blocks whose counts were written (0: the target keeps the filtered signal).
    int nBlocks = 0;
};

/// Band-filters nSource into nTarget and replaces the filtered signal by the
/// frequency measured from mid-level crossings in blocks of about 1000 samples.
CFrequencyResult InstantaneousFrequency(CSampleStore& store, const CStoreMap& map, int nSource, int nTarget,
                                        int nSampleCount, float fSampleRate);

// --- Rotary motion speed -------------------------------------------------------------

enum class ERotaryMode { None, Angular, Linear };
/// The mode of a sensor code: 80, 87 angle (degrees); 81, 88 distance (mm).
ERotaryMode RotaryModeOfCode(int nCode);
/// The first channel with a rotary code (-1 none).
int RotarySourceChannel(const std::array<int, CHANNEL_COUNT>& anCodes);

/// The count a velocity is stored as, inside the channel's range (0 .. 40000).
int VelocityCount(double dVelocity, ERotaryMode eMode);

/// Writes the velocity channel nTarget from the angle or distance readings of
/// nSource; fnValue turns a stored sample of the source into its value.
bool RotaryMotionSpeed(CSampleStore& store, const CStoreMap& map, int nSource, int nTarget, int nSampleCount,
                       float fSampleRate, ERotaryMode eMode,
                       const std::function<double(double dSample)>& fnValue);

// --- Photogate timing ----------------------------------------------------------------

struct CPhotogateSettings {
    float fWidthMm = 20.0f;    ///< m_fPhotogateWidth
    bool bFirstDipOnly = true; ///< m_bPhotogateFirstDip
    bool bDipHigh = true;      ///< m_bPhotogateDipHigh
};

/// Finds the blocking events of up to two photogate channels (active with code
/// 83, in channel order) and fills m_aPhotogateEvents, m_nPhotogateChannels and
/// the work table. fnValue(ch, stored sample) is the converted value.
/// False when no photogate channel is active.
bool FindPhotogateEdges(CAnalysisState& st, const std::array<int, CHANNEL_COUNT>& abOn,
                        const std::array<int, CHANNEL_COUNT>& anCodes, const CSampleStore& store,
                        const CStoreMap& map, int nSampleCount, float fSampleRate,
                        const CPhotogateSettings& settings,
                        const std::function<double(int ch, double dSample)>& fnValue);

// The 3-axis magnitude is in sensors/AccelerationMagnitude.h.
