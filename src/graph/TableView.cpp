/*
 * Turns capture state into the texts and colours that TablePainter places. BuildValueTable gathers
 * titles, the status line and numbered rows of two chosen channels. It reads samples through a
 * caller-given function at indices that StoreIndex maps into the wrapped store.
 * BuildPhotogateTable formats per-gate dip, speed and time rows and the two-gate acceleration.
 * nFirstRow is the number of rows scrolled past; BuildValueTable may move it forward while
 * capturing and writes it back.
 */
#include "graph/TableView.h"

#include "resources/StringTable.h"
#include "sensors/AccelerationMagnitude.h"

#include <algorithm>
#include <cmath>

namespace TableView {

namespace {
constexpr COLORREF STATUS_COLOUR = 0x800000; // navy
const QString SAMPLES_LOGGED = UiText::SamplesLogged;

QString Value4(double d) {
    return QString::asprintf("%.4f", d);
}
} // namespace

// Three forms: the count with the logging text while capturing, with the finished text once
// samples exist, and the bare count with dots at zero.
QString StatusLine(int nSampleCount, bool bCapturing) {
    if (bCapturing)
        return QString::asprintf("%s %d ...%s", qUtf8Printable(SAMPLES_LOGGED), nSampleCount,
                                 qUtf8Printable(UiText::Logging));
    if (nSampleCount > 0)
        return QString::asprintf("%s %d ...%s", qUtf8Printable(SAMPLES_LOGGED), nSampleCount,
                                 qUtf8Printable(UiText::LoggingDone));
    return QString::asprintf("%s %d ...", qUtf8Printable(SAMPLES_LOGGED), nSampleCount);
}

// Example with six rows: first row 0 and 10 samples while capturing gives 4, so rows show samples
// 5 to 10. When not capturing, the caller's scroll position is kept.
int FollowNewestRows(int nFirstRow, int nSampleCount, bool bCapturing) {
    if (bCapturing && nFirstRow + CValueTable::ROWS < nSampleCount) return nSampleCount - CValueTable::ROWS;
    return nFirstRow;
}

int StoreIndex(const CValueTableInput& in, int nChannel, int i) {
    // At least 1 so the modulo below never divides by zero.
    const int nTotal = std::max(in.nTotalSamples, 1);
    long long n = i;
    // Unless the store starts at zero, the channel's start position plus the samples per tick
    // (plus one with own data plotted) offsets i. Example: total 100, start 95, 2 per tick, i=5
    // gives 102, wrapped to 2.
    if (!in.bStoreFromZero) {
        n += in.anChannelStart[nChannel] + in.nSamplesPerTick;
        if (in.bOwnDataPlotted) ++n;
    }
    // Inside the wrap length whatever the positions say.
    n %= nTotal;
    // C++ modulo keeps the sign of a negative offset, so it is brought back into [0, total).
    if (n < 0) n += nTotal;
    return static_cast<int>(n);
}

CValueTable BuildValueTable(const CValueTableInput& in, int& nFirstRow,
                            const std::function<double(int, int)>& fnValue) {
    CValueTable t;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (in.abChannelOn[ch]) t.aTitles.push_back({in.astrTitle[ch], in.aclrTitle[ch]});
    t.status = {StatusLine(in.nSampleCount, in.bCapturing), STATUS_COLOUR};
    t.aHeader[0] = {UiText::SampleHeader, 0};
    nFirstRow = FollowNewestRows(nFirstRow, in.nSampleCount, in.bCapturing);

    // Row number n is one-based; the store index takes n-1.
    auto value = [&](int ch, int n) { return fnValue(ch, StoreIndex(in, ch, n - 1)); };
    for (int i = 1; i <= CValueTable::ROWS; ++i) {
        const int n = nFirstRow + i;
        // Numbers appear only for rows holding a sample, so rows past the count stay blank.
        if (n <= in.nSampleCount && n >= 1) t.aRows[i - 1][0] = QString::number(n);
    }
    for (int nColumn = 0; nColumn < 2; ++nColumn) {
        const int ch = in.anTableChannel[nColumn];
        // An invalid or inactive table channel leaves that column's header, colour and cells
        // empty.
        if (ch < 0 || ch >= CHANNEL_COUNT || !in.abChannelOn[ch]) continue;
        t.aHeader[nColumn + 1] = {in.astrUnit[ch], in.aclrChannel[ch]};
        t.aclrColumn[nColumn] = in.aclrChannel[ch];
        for (int i = 1; i <= CValueTable::ROWS; ++i) {
            const int n = nFirstRow + i;
            if (n > in.nSampleCount || n < 1) continue;
            double d;
            // Channel 3 on a three-axis sensor shows the magnitude of the chosen axes, each read
            // at the same row through its own channel index.
            if (ch == 3 && in.b3AxisSensor) {
                // The magnitude of the chosen axes of the same row.
                d = GetAccelerationMagnitude(in.ab3AxisChoice, [&](int axis) { return value(axis, n); });
            } else {
                d = value(ch, n);
            }
            t.aRows[i - 1][nColumn + 1] = Value4(d);
        }
    }
    return t;
}

CPhotogateTable BuildPhotogateTable(int nPhotogateChannels, const std::array<CPhotogateGate, 2>& aGate,
                                    int nFirstRow, bool bFirstDip) {
    CPhotogateTable t;
    // Any other gate count yields no blocks and no acceleration line.
    if (nPhotogateChannels != 1 && nPhotogateChannels != 2) return t;
    const int nRows = nPhotogateChannels == 2 ? 3 : 8;
    for (int g = 0; g < nPhotogateChannels; ++g) {
        std::vector<std::array<QString, 3>> block;
        block.push_back({UiText::Dip, UiText::SpeedMetresPerSecond, UiText::TimeSeconds});
        for (int j = 1; j <= nRows; ++j) {
            const int n = nFirstRow + j;
            // Dips beyond a gate's count are skipped, so a block may hold only its header.
            if (n < 1 || n > aGate[g].DipCount()) continue;
            block.push_back(
                {QString::number(n), Value4(aGate[g].adSpeed[n - 1]), Value4(aGate[g].adTime[n - 1])});
        }
        t.aBlocks.push_back(std::move(block));
    }
    // Uses the first dip of each gate: the change in speed over the change in time between the
    // gates.
    if (nPhotogateChannels == 2 && bFirstDip && aGate[0].DipCount() > 0 && aGate[1].DipCount() > 0) {
        const double dt = aGate[1].adTime[0] - aGate[0].adTime[0];
        // A time difference of 1e-6 or less gives the same-time text instead of dividing by nearly
        // zero.
        if (std::fabs(dt) > 1e-6)
            t.strAcceleration = QString::asprintf(qUtf8Printable(UiText::PhotogateAcceleration),
                                                  (aGate[1].adSpeed[0] - aGate[0].adSpeed[0]) / dt) +
                                QChar(0x00B2);
        else
            t.strAcceleration = UiText::PhotogateAccelerationSameTime;
    }
    return t;
}

CPhotogateGate PhotogateGateFrom(int nCount, std::span<const float> afSpeed, std::span<const float> afTime) {
    // A negative count gives an empty gate, and a count beyond either array takes only what both
    // hold; the floats are widened to double.
    const auto n = static_cast<std::size_t>(
        std::clamp<long long>(nCount, 0, static_cast<long long>(std::min(afSpeed.size(), afTime.size()))));
    CPhotogateGate gate;
    gate.adSpeed.assign(afSpeed.begin(), afSpeed.begin() + static_cast<std::ptrdiff_t>(n));
    gate.adTime.assign(afTime.begin(), afTime.begin() + static_cast<std::ptrdiff_t>(n));
    return gate;
}

} // namespace TableView
