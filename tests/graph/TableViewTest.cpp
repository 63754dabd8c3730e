/*
 * Tests for the table view: hand-made CValueTableInput values and a value callback go into
 * BuildValueTable, and the tests check the titles, the headers, the formatted rows and the status
 * text. They also check the row-follow rule, store-index wrapping, the three-axis magnitude
 * column, the photogate blocks and the acceleration text. BuildValueTable takes the first visible
 * row by reference, so each test passes a local nFirst and can read it back afterwards. The last
 * test paints the table before and after a change and checks that ChangedValueTableRegion covers
 * every pixel that differs.
 */
#include "graph/TableView.h"

#include "graph/TablePainter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace TableView;

namespace {
// Channel index 1 is off, and anTableChannel lists indices 0 and 2, so only those get value
// columns; index 3 is on but not listed. The distinct colours let each header be matched to its
// channel.
CValueTableInput TwoChannels(int nSamples) {
    CValueTableInput in;
    in.abChannelOn = {true, false, true, true};
    in.anTableChannel = {0, 2};
    in.astrTitle = {" CH1: 1.00 V", "", " CH3: 2.00 N", " CH4"};
    in.astrUnit = {"V", "", "N", "g"};
    in.aclrChannel = {0x11, 0x22, 0x33, 0x44};
    in.nSampleCount = nSamples;
    in.nTotalSamples = 1000;
    return in;
}
// The value of a store index: channel x 1000 + index.
double StoreValue(int ch, int nIndex) {
    // For example, StoreValue(2, 1) gives 2001, so a cell's text shows which channel and which
    // index it was read from.
    return ch * 1000.0 + nIndex;
}
} // namespace

TEST(TableView, StatusLine) {
    // With a zero count and no capture, nothing follows the dots.
    EXPECT_EQ(StatusLine(0, false), "Samples Logged 0 ...");
    EXPECT_EQ(StatusLine(25, true), "Samples Logged 25 ...Logging");
    EXPECT_EQ(StatusLine(25, false), "Samples Logged 25 ...Done");
    EXPECT_EQ(StatusLine(0, true), "Samples Logged 0 ...Logging");
}

TEST(TableView, RowsStopAtTheSampleCountAndOnlyTableChannelsGetColumns) {
    CValueTableInput in = TwoChannels(3);
    int nFirst = 0;
    const CValueTable t = BuildValueTable(in, nFirst, StoreValue);
    // Titles follow the on channels (CH1, CH3, CH4), while the header has SAMPLE plus one unit per
    // table channel in that channel's colour.
    ASSERT_EQ(t.aTitles.size(), 3u); // channel 4 is listed but has no column
    EXPECT_EQ(t.aTitles[2].strText, " CH4");
    EXPECT_EQ(t.aHeader[0].strText, "SAMPLE");
    EXPECT_EQ(t.aHeader[1], (CTableText{"V", 0x11}));
    EXPECT_EQ(t.aHeader[2], (CTableText{"N", 0x33}));
    // Sample numbers start at 1; row 0 reads index 0, giving 0 for channel 0 and 2000 for channel
    // 2, with four decimals.
    EXPECT_EQ(t.aRows[0], (std::array<QString, 3>{"1", "0.0000", "2000.0000"}));
    EXPECT_EQ(t.aRows[2], (std::array<QString, 3>{"3", "2.0000", "2002.0000"}));
    // Rows past nSampleCount (3) hold empty strings.
    EXPECT_EQ(t.aRows[3], (std::array<QString, 3>{}));
    EXPECT_EQ(t.status.strText, "Samples Logged 3 ...Done");
}

TEST(TableView, FollowsTheNewestRowsWhileCapturing) {
    // Six rows stay in view: 7 samples give first row 1, and 100 give 94. A stopped capture keeps
    // nFirst, and a first row already at 97 is kept.
    const struct {
        int nFirst, nSamples;
        bool bCapturing;
        int nExpected;
    } cases[] = {{0, 3, true, 0},    {0, 6, true, 0},    {0, 7, true, 1},
                 {0, 100, true, 94}, {0, 100, false, 0}, {97, 100, true, 97}};
    for (const auto& c : cases)
        EXPECT_EQ(FollowNewestRows(c.nFirst, c.nSamples, c.bCapturing), c.nExpected);
    CValueTableInput in = TwoChannels(100);
    in.bCapturing = true;
    int nFirst = 0;
    const CValueTable t = BuildValueTable(in, nFirst, StoreValue);
    // BuildValueTable writes the followed row back, so row 5 holds index 99, shown as sample
    // "100".
    EXPECT_EQ(nFirst, 94);
    EXPECT_EQ(t.aRows[5][0], "100");
}

TEST(TableView, StoreIndexAcrossTheWrapStaysInsideTheStore) {
    CValueTableInput in = TwoChannels(1000);
    in.bStoreFromZero = false;
    in.anChannelStart = {900, 0, 0, 0};
    in.nSamplesPerTick = 50;
    // Index = (start 900 + 50 per tick + i) mod 1000: i=0 gives 950, i=49 gives 999, i=50 reaches
    // 1000 and wraps to 0, and i=999 gives 1949, which wraps to 949.
    const struct { int i, nExpected; } cases[] = {{0, 950}, {49, 999}, {50, 0}, {999, 949}};
    for (const auto& c : cases)
        EXPECT_EQ(StoreIndex(in, 0, c.i), c.nExpected) << c.i;
    // Positions that would run past twice the length still land inside.
    in.anChannelStart[0] = 1990;
    // 999 + 1990 + 50 = 3039, so the index is 39.
    EXPECT_EQ(StoreIndex(in, 0, 999), (999 + 1990 + 50) % 1000);
    in.bOwnDataPlotted = true;
    // bOwnDataPlotted adds one more: 49 + 1990 + 50 + 1 = 2090, so the index is 90.
    EXPECT_EQ(StoreIndex(in, 0, 49), (49 + 1990 + 50 + 1) % 1000);
}

TEST(TableView, ThreeAxisMagnitudeColumn) {
    CValueTableInput in;
    in.abChannelOn = {true, true, true, true};
    in.anTableChannel = {0, 3};
    in.nSampleCount = 1;
    in.nTotalSamples = 10;
    in.b3AxisSensor = true;
    // The choice flags pick which channel values enter the magnitude shown in the column for index
    // 3: sqrt(3² + 4²) = 5, and with the third value also chosen, sqrt(9 + 16 + 144) = 13.
    in.ab3AxisChoice = {1, 1, 0, 0};
    int nFirst = 0;
    const double av[] = {3.0, 4.0, 12.0, 99.0};
    const CValueTable t = BuildValueTable(in, nFirst, [&](int ch, int) { return av[ch]; });
    EXPECT_EQ(t.aRows[0][2], "5.0000");
    in.ab3AxisChoice = {1, 1, 1, 0};
    EXPECT_EQ(BuildValueTable(in, nFirst, [&](int ch, int) { return av[ch]; }).aRows[0][2], "13.0000");
}

TEST(TableView, PhotogateTableAndAcceleration) {
    std::array<CPhotogateGate, 2> gates;
    gates[0] = {{1.0, 1.5}, {0.5, 1.0}};
    gates[1] = {{2.0}, {1.0}};
    // The acceleration comes from the first dip of each gate: (2.0 − 1.0) / (1.0 − 0.5) = 2.000.
    const CPhotogateTable t = BuildPhotogateTable(2, gates, 0, true);
    ASSERT_EQ(t.aBlocks.size(), 2u);
    EXPECT_EQ(t.aBlocks[0].size(), 3u); // header and two dips
    EXPECT_EQ(t.aBlocks[0][1], (std::array<QString, 3>{"1", "1.0000", "0.5000"}));
    EXPECT_EQ(t.aBlocks[1].size(), 2u);
    EXPECT_EQ(t.strAcceleration, QString::fromUtf8("Acc. (2 Photogates):2.000 m/s\u00b2"));

    // This makes gate 2's first time equal gate 1's, so the time difference is zero.
    gates[1].adTime[0] = 0.5;
    EXPECT_EQ(BuildPhotogateTable(2, gates, 0, true).strAcceleration,
              "Acc. (2 Photogates): divide by zero (same time)");
    // When the last argument is false, no acceleration text is built.
    EXPECT_TRUE(BuildPhotogateTable(2, gates, 0, false).strAcceleration.isEmpty());
    // One gate: up to eight rows; a row past the dip count stays empty.
    const CPhotogateTable one = BuildPhotogateTable(1, gates, 1, true);
    ASSERT_EQ(one.aBlocks.size(), 1u);
    EXPECT_EQ(one.aBlocks[0].size(), 2u);
    EXPECT_EQ(one.aBlocks[0][1][0], "2");
    // A gate count of three yields no blocks.
    EXPECT_TRUE(BuildPhotogateTable(3, gates, 0, true).aBlocks.empty());
}

TEST(TableView, PhotogateGateTakesTheCountedEventsOnly) {
    const std::array<float, 4> afSpeed{0.5f, 1.0f, 1.5f, 2.0f};
    const std::array<float, 4> afTime{0.25f, 0.5f, 0.75f, 1.0f};
    const struct {
        int nCount;
        std::size_t nDips;
    } cases[] = {{2, 2}, {0, 0}, {-3, 0}, {150, 4}}; // a count beyond the tables is held to them
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nCount);
        const CPhotogateGate gate = PhotogateGateFrom(c.nCount, afSpeed, afTime);
        ASSERT_EQ(gate.adSpeed.size(), c.nDips);
        ASSERT_EQ(gate.adTime.size(), c.nDips);
        if (c.nDips >= 2) {
            EXPECT_EQ(gate.adSpeed[1], 1.0);
            EXPECT_EQ(gate.adTime[1], 0.5);
        }
    }
}

namespace {
// The value table painted into a window-sized image, as the view paints it.
QImage PaintedTable(const CValueTable& table, const CRect& rcWork, CTableFrame* pFrame) {
    // The image spans the window from its origin, so frame coordinates, including the 24-pixel top
    // offset, are pixel coordinates.
    QImage img(rcWork.right, rcWork.bottom, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter painter(&img);
    CDCEx dc(&painter);
    *pFrame = TablePainter::PaintValueTable(&dc, rcWork, 0, 0.6f, 0xffffff, table);
    return img;
}
} // namespace

// A capture's frame repaints only where the table changed: every pixel that
// differs between the table before and after lies in the region, and rows
// that kept their texts are left alone.
TEST(TableView, AFrameRepaintsTheRowsAndTheStatusLineThatChanged) {
    struct CCase {
        const char* pszName;
        int nSamplesBefore, nSamplesAfter;
        bool bCapturingAfter;
        bool bTitleChanges;
        bool bRowsChange;
    };
    const CCase aCase[] = {
        {"a new sample", 30, 31, true, false, true},
        {"the capture ends", 30, 30, false, false, false},
        {"nothing", 30, 30, true, false, false},
        {"a title", 30, 31, true, true, true},
    };
    const CRect rcWork(0, 24, 1000, 620);
    for (const CCase& c : aCase) {
        CValueTableInput in = TwoChannels(c.nSamplesBefore);
        in.bCapturing = true;
        int nFirstRow = 0;
        const CValueTable before = BuildValueTable(in, nFirstRow, StoreValue);
        in.nSampleCount = c.nSamplesAfter;
        in.bCapturing = c.bCapturingAfter;
        if (c.bTitleChanges) in.astrTitle[2] = " CH3: 2.50 N";
        const CValueTable after = BuildValueTable(in, nFirstRow, StoreValue);
        CTableFrame f, f2;
        const QImage imgBefore = PaintedTable(before, rcWork, &f);
        const QImage imgAfter = PaintedTable(after, rcWork, &f2);
        // Both paints must use the same layout; otherwise rows would not line up and the pixel
        // comparison would mean nothing.
        ASSERT_TRUE(f == f2) << c.pszName;
        const std::optional<QRegion> region = TablePainter::ChangedValueTableRegion(before, after, f, rcWork);
        if (c.bTitleChanges) {
            // No region means the caller repaints everything.
            EXPECT_FALSE(region) << c.pszName << ": the whole table is repainted";
            continue;
        }
        ASSERT_TRUE(region) << c.pszName;
        int nOutside = 0, nDiffer = 0;
        for (int y = 0; y < imgBefore.height(); ++y)
            for (int x = 0; x < imgBefore.width(); ++x)
                if (imgBefore.pixel(x, y) != imgAfter.pixel(x, y)) {
                    ++nDiffer;
                    if (!region->contains(QPoint(x, y))) ++nOutside;
                }
        EXPECT_EQ(nOutside, 0) << c.pszName;
        // The region is empty exactly when no pixel changed.
        EXPECT_EQ(nDiffer == 0, region->isEmpty()) << c.pszName;
        // The first row's cell, the titles' line.
        const QPoint ptRow(f.x0 + f.c / 2, rcWork.bottom - 6 * f.h + f.h / 2);
        // When the capture only ends, the row stays unchanged, so only the status line changes.
        EXPECT_EQ(region->contains(ptRow), c.bRowsChange) << c.pszName;
        // The titles' line at the top is never in the region when the titles keep their texts.
        EXPECT_FALSE(region->contains(QPoint(f.x0 + 5, rcWork.top + f.h / 2))) << c.pszName;
    }
}
