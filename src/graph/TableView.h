#pragma once
// The contents of the table views without painting: the value table (channel
// titles, the "Samples Logged" status line, the "SAMPLE" header with the
// units, six rows of two channels, the 3-axis magnitude column) and the
// photogate table (dip, speed and time per gate, the two-gate acceleration).
// Painting places these texts in the layout of the table view.
#include "platform/BasicTypes.h"

#include <QString>

#include <array>
#include <functional>
#include <span>
#include <vector>

struct CTableText {
    QString strText;
    COLORREF clr = 0;
    bool operator==(const CTableText&) const = default;
};

/// What the value table reads of the view.
struct CValueTableInput {
    std::array<bool, CHANNEL_COUNT> abChannelOn{};
    std::array<int, 2> anTableChannel{-1, -1};
    /// Texts and colours of the channel title labels (4 to 7).
    std::array<QString, CHANNEL_COUNT> astrTitle;
    std::array<COLORREF, CHANNEL_COUNT> aclrTitle{};
    std::array<QString, CHANNEL_COUNT> astrUnit;
    std::array<COLORREF, CHANNEL_COUNT> aclrChannel{};
    int nSampleCount = 0;
    bool bCapturing = false;
    bool bStoreFromZero = true;
    std::array<int, CHANNEL_COUNT> anChannelStart{};
    int nSamplesPerTick = 0;
    int nTotalSamples = 0;
    bool bOwnDataPlotted = false;
    bool b3AxisSensor = false;
    std::array<BYTE, CHANNEL_COUNT> ab3AxisChoice{};
};

struct CValueTable {
    static constexpr int ROWS = 6;
    /// The active channels' titles, top left.
    std::vector<CTableText> aTitles;
    CTableText status;
    /// "SAMPLE", then the units of the two value columns (empty when none).
    std::array<CTableText, 3> aHeader;
    /// Per row: the sample number and the two values (empty past the samples).
    std::array<std::array<QString, 3>, ROWS> aRows;
    /// The colour of each value column.
    std::array<COLORREF, 2> aclrColumn{};
};

namespace TableView {

/// "Samples Logged N ...Logging", "... ...Done" or "Samples Logged N ...".
QString StatusLine(int nSampleCount, bool bCapturing);
/// While capturing the table follows the newest six samples.
int FollowNewestRows(int nFirstRow, int nSampleCount, bool bCapturing);
/// The store index of capture sample i (0-based) of a channel, always inside
/// the store's wrap length.
int StoreIndex(const CValueTableInput& in, int nChannel, int i);
/// Builds the table; nFirstRow (m_nTableFirstRow) follows the newest rows
/// while capturing. fnValue(channel, store index) is the converted value.
CValueTable BuildValueTable(const CValueTableInput& in, int& nFirstRow,
                            const std::function<double(int, int)>& fnValue);

/// One photogate's results: speed (m/s) and time (s) of dips 1, 2, ...
struct CPhotogateGate {
    std::vector<double> adSpeed;
    std::vector<double> adTime;
    int DipCount() const { return static_cast<int>(std::min(adSpeed.size(), adTime.size())); }
};
struct CPhotogateTable {
    /// One block per gate: the rows "Dip", "Speed(m/s)", "Time(s)", then the data.
    std::vector<std::vector<std::array<QString, 3>>> aBlocks;
    /// The acceleration line (two gates and the first-dip choice only).
    QString strAcceleration;
};
CPhotogateTable BuildPhotogateTable(int nPhotogateChannels, const std::array<CPhotogateGate, 2>& aGate,
                                    int nFirstRow, bool bFirstDip);
/// One gate's results from the photogate analysis's tables: its first nCount
/// speeds and times (a count outside the tables is held to them).
CPhotogateGate PhotogateGateFrom(int nCount, std::span<const float> afSpeed, std::span<const float> afTime);

} // namespace TableView
