/*
 * Checks the own-data table. The four channels map either to sensor columns 0 .. 3 or to own
 * columns from 4 on. The table produces captions and formatted reading rows, parses typed cells
 * into per-channel values while reporting the first bad cell, and stops at a fixed row limit. It
 * can be refilled row by row and reset.
 */
#include "analysis/OwnDataTable.h"
#include "analysis/OwnDataState.h"

#include <gtest/gtest.h>

// A negative reading that rounds to zero shows without a minus sign, for example -0.04 with one
// decimal gives "0.0". A decimal count of 7 is held to four decimals and -1 is treated as zero
// decimals.
TEST(OwnDataTableTest, ReadingsShowWithTheColumnsDecimals) {
    struct Case {
        double d;
        int nDecimals;
        const char* sz;
    };
    const Case kCases[] = {
        {-0.04, 1, "0.0"},
        {-0.06, 1, "0.0"},
        {-0.1, 1, "-0.1"},
        {2.3456, 2, "2.35"},
        {-0.004, 2, "0.00"},
        {-0.0004, 3, "0.000"},
        {3.14159, 4, "3.1416"},
        {1.6, 0, "2"},
        // Decimal counts outside 0-4 still show the reading.
        {3.14159, 7, "3.1416"},
        {3.14159, -1, "3"},
    };
    for (const Case& k : kCases)
        EXPECT_EQ(FormatOwnReading(k.d, k.nDecimals), QString::fromLatin1(k.sz)) << k.d << " " << k.nDecimals;
}

TEST(OwnDataTableTest, SetChannelColumnMapsChannelsToSensorOrOwnColumns) {
    COwnDataTable t;
    // Channel 4 is outside the four channels and is refused.
    EXPECT_FALSE(t.SetChannelColumn(4, "Force", "N", 93));
    EXPECT_FALSE(t.SetChannelColumn(0, "Force", "N", 2));
    // The same channel and kind that was refused just above is accepted once a fifth argument of 2
    // is given.
    ASSERT_TRUE(t.SetChannelColumn(0, "Force", "N", 93, 2));
    ASSERT_TRUE(t.SetChannelColumn(1, "Height(cm)", "cm", 650));
    EXPECT_EQ(t.ChannelColumn(0), 0);
    // An own channel set this way lands in column 4 + channel, so channel 1 goes to column 5. A
    // sensor channel keeps its own index as its column.
    EXPECT_EQ(t.ChannelColumn(1), 5);
    // The parenthesised unit is stripped from the column name, while the caption keeps the full
    // title.
    EXPECT_EQ(t.Column(5).strName, "Height");
    EXPECT_EQ(t.CountActiveColumns(), 2);
    EXPECT_EQ(t.CountOwnChannels(), 1);
    EXPECT_TRUE(t.NeedsReading());
    const std::vector<COwnDataCaption> captions = t.Captions();
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0].strText, " CH1: Force");
    // Own captions are numbered by column minus 3, so column 5 is CHx2. Sensor captions number
    // from one by channel, so channel 0 is CH1.
    EXPECT_EQ(captions[1].strText, " CHx2: Height(cm)");
    // A reading row: the reading in the sensor column, "0" in the own one.
    const COwnDataRow row = t.ReadingRow({-0.004, 7, 7, 7});
    EXPECT_EQ(row[0], "0.00");
    EXPECT_EQ(row[5], "0");
    EXPECT_TRUE(row[1].isEmpty());
    // The channel's column is replaced when it is selected again.
    ASSERT_TRUE(t.SetChannelColumn(1, "Voltage", "V", 3));
    EXPECT_EQ(t.ChannelColumn(1), 1);
    EXPECT_EQ(t.CountOwnChannels(), 0);
}

TEST(OwnDataTableTest, LoadChannelColumnGivesOwnColumnsInCallOrder) {
    COwnDataTable t;
    EXPECT_TRUE(t.LoadChannelColumn(0, "Force", "N", 93, 2));
    // LoadChannelColumn gives out own columns in call order, so channel 1 takes column 4 and
    // channel 3 takes column 5, unlike SetChannelColumn.
    EXPECT_TRUE(t.LoadChannelColumn(1, "Height(cm)", "cm", 650, 4));
    // An empty name with kind 1 is refused and the channel keeps no column (-1).
    EXPECT_FALSE(t.LoadChannelColumn(2, "", "", 1, 0));
    EXPECT_TRUE(t.LoadChannelColumn(3, "Mass(kg)", "kg", 651, 4));
    EXPECT_EQ(t.ChannelColumn(1), 4);
    EXPECT_EQ(t.ChannelColumn(2), -1);
    EXPECT_EQ(t.ChannelColumn(3), 5);
    EXPECT_EQ(t.Column(4).strName, "Height");
    EXPECT_EQ(t.Column(5).nKind, 650);
    EXPECT_EQ(t.Captions()[1].strText, " CHx1: Height(cm)");
    const COwnDataChannels cols = t.GetChannelColumns();
    EXPECT_EQ(cols.astrTitle[1], "Height(cm)");
    EXPECT_EQ(cols.anCode[2], 1);
    // Starting again at channel 0 begins the own columns again.
    EXPECT_TRUE(t.LoadChannelColumn(0, "Speed(m/s)", "m/s", 650, 4));
    EXPECT_EQ(t.ChannelColumn(0), 4);
}

TEST(OwnDataTableTest, ValuesPerChannelAndCellsThatAreNotNumbers) {
    COwnDataTable t;
    ASSERT_TRUE(t.SetChannelColumn(0, "Height", "cm", 650));
    t.SetRows({{"", "", "", "", "12.5", "", "", ""},
               {"", "", "", "", "-3", "", "", ""},
               {"", "", "", "", "31", "", "", ""}});
    std::optional<COwnDataValues> v = t.GetChannelValues();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->nRows, 3);
    // Each channel's values start with a leading 0.0 ahead of the row values, so four entries come
    // from three rows.
    EXPECT_EQ(v->adValues[0], (std::vector<double>{0.0, 12.5, -3.0, 31.0}));
    EXPECT_EQ(v->adMax[0], 31.0);
    EXPECT_EQ(v->adMin[0], -3.0);
    // "-", "." and an empty cell never plot as a silent 0.
    for (const char* sz : {"-", ".", ""}) {
        std::vector<COwnDataRow> rows = t.Rows();
        rows[1][4] = QString::fromLatin1(sz);
        // The bad case works on a copy, so the valid table stays unchanged for the next string.
        COwnDataTable bad = t;
        bad.SetRows(rows);
        COwnDataBadCell cell;
        EXPECT_FALSE(bad.GetChannelValues(&cell)) << sz;
        // The bad cell's row counts from one, while its column is the zero-based column index.
        EXPECT_EQ(cell.nRow, 2);
        EXPECT_EQ(cell.nColumn, 4);
    }
    // A one-row or constant column still gets a range.
    EXPECT_EQ(OwnColumnRange(5.0, 5.0), (std::pair<double, double>{4.0, 6.0}));
    EXPECT_EQ(OwnColumnRange(1.0, 2.0), (std::pair<double, double>{1.0, 2.0}));
}

TEST(OwnDataTableTest, TheTableStopsAtTheFilesRowLimit) {
    COwnDataTable t;
    ASSERT_TRUE(t.SetChannelColumn(0, "Height", "cm", 650));
    for (int i = 0; i < OWN_DATA_MAX_ROWS; ++i)
        ASSERT_TRUE(t.AddReadingRow({}));
    // Once OWN_DATA_MAX_ROWS rows are present, the next row is refused.
    EXPECT_FALSE(t.AddReadingRow({}));
    // A file carries the rows and one sample more in 500-value arrays.
    EXPECT_EQ(t.RowCount(), 498);
    // A refill writes rows by number and keeps typed values as they were.
    COwnDataTable r;
    ASSERT_TRUE(r.LoadChannelColumn(0, "Height(cm)", "cm", 650, 4));
    // SetRow takes a row number counted from one and writes the channel's value into its own
    // column. The table grows to cover that row.
    r.SetRow(1, {12.5, 0, 0, 0});
    r.SetRow(2, {20, 0, 0, 0});
    EXPECT_EQ(r.RowCount(), 2);
    EXPECT_EQ(r.Rows()[0][4], "12.5");
    EXPECT_EQ(r.Rows()[1][4], "20");
    // ResetTable removes both the rows and the channel columns.
    r.ResetTable();
    EXPECT_EQ(r.RowCount(), 0);
    EXPECT_EQ(r.CountActiveColumns(), 0);
}
