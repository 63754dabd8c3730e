// The Pocket Excel export: the workbook's exact records around the cells,
// the columns of the active channels, the row limit, the single-precision
// times, the code page of the labels and a write that fails cleanly.
#include "files/PocketExcel.h"
#include "TestSupport.h"
#include "resources/StringTable.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces and line breaks
// between field groups in the constants below drop out and only the digit pairs become bytes.
QByteArray Hex(const char* psz) {
    return QByteArray::fromHex(psz);
}

// The workbook header and sheet start, field by field as the format gives them.
const QByteArray kPrefix = Hex("09 0F01 0500"                                           // BOF 271, 5
                               "42 E404"                                                // CODEPAGE 1252
                               "8C 0100 0100"                                           // COUNTRY 1, 1
                               "3D 1F00 0000"                                           // WINDOW1 31, 0
                               "31 C800 0000 FF00 9001 0000 00 0000 00 06"              // FONT
                               "5400 6100 6800 6F00 6D00 6100"                          // "Tahoma"
                               "E0 0000 0000 FFFFFFFF 0200 3000 FF00 FF00 FFFFFFFF0000" // XF
                               "85 00 06"                                               // BOUNDSHEET
                               "0A"                                                     // EOF
                               "09 0F01 1000"                                           // BOF 271, 16
                               "55 0000 000C 0000"         // DEFCOLWIDTH 0, 3072, 0
                               "7D 0000 0000 0007 0000 00" // COLINFO
                               "25 0000 FF00");            // DEFAULTROWHEIGHT 0, 255
// WINDOW2, SELECTION three times, EOF.
const QByteArray kSuffix = Hex("3E 0000 00 0000"
                               "1D 0000 00 0000 00 0000 00"
                               "0A");

// A label record: kind, row, column, format 0, length, 16-bit units.
QByteArray Label(int nRow, int nColumn, const QByteArray& text) {
    // Builds the bytes the export is expected to write for a text cell. The row goes low byte
    // first, the column takes one byte, and the length is one byte followed by a zero byte. Each
    // byte of text becomes a 16-bit unit with a zero high byte, so callers pass text already in
    // the code page. Example: Label(0, 0, "Time") gives 04 0000 00 0000 0400 5400 6900 6D00 6500.
    QByteArray b;
    b.append('\x04');
    b.append(static_cast<char>(nRow & 0xFF)).append(static_cast<char>(nRow >> 8));
    b.append(static_cast<char>(nColumn));
    b.append('\0').append('\0');
    b.append(static_cast<char>(text.size())).append('\0');
    for (char c : text)
        b.append(c).append('\0');
    return b;
}

// A number cell uses the same five-byte address as a label, then the eight bytes of the double.
// The whole record is 14 bytes, which is the step Walk uses.
QByteArray Number(int nRow, int nColumn, double d) {
    QByteArray b;
    b.append('\x03');
    b.append(static_cast<char>(nRow & 0xFF)).append(static_cast<char>(nRow >> 8));
    b.append(static_cast<char>(nColumn));
    b.append('\0').append('\0');
    // bit_cast yields the IEEE bit pattern, and shifting it from the low end writes it low byte
    // first whatever the host's byte order.
    const auto u = std::bit_cast<std::uint64_t>(d);
    for (int i = 0; i < 8; ++i)
        b.append(static_cast<char>(u >> (8 * i)));
    return b;
}

// Cell values follow 10 * (channel + 1) + 0.5 * sample, so channel 0 gives 10.0 at sample 0 and
// 10.5 at sample 1, the values expected in the first test.
CPocketExcelInput Capture(std::array<bool, CHANNEL_COUNT> abOn, int nSamples, float fRate = 1000.0f) {
    CPocketExcelInput in;
    in.abChannelOn = abOn;
    in.astrUnit = {"V", "°C", "m/s", "N"};
    in.fSampleRate = fRate;
    in.nSampleCount = nSamples;
    in.fnValue = [](int ch, int i) { return 10.0 * (ch + 1) + 0.5 * i; };
    return in;
}

// Counts the records of a file made of the kinds this export writes.
struct CRecords {
    // Counters start at zero. The maxima start at -1 so that a file with no cells shows as having
    // no row or column.
    int nLabels = 0;
    int nNumbers = 0;
    int nMaxRow = -1;
    int nMaxColumn = -1;
};
// Walks only the bytes between kPrefix and kSuffix and assumes the file starts and ends with them.
// A label spans 8 + 2n bytes for a length n read from its bytes 6 and 7, and a number spans 14.
// Any other kind fails the test and stops the walk. The final check catches a record that runs
// past the start of the suffix.
CRecords Walk(const QByteArray& bytes) {
    CRecords r;
    qsizetype i = kPrefix.size();
    const qsizetype nEnd = bytes.size() - kSuffix.size();
    while (i < nEnd) {
        const auto kind = static_cast<unsigned char>(bytes[i]);
        const int nRow =
            static_cast<unsigned char>(bytes[i + 1]) | (static_cast<unsigned char>(bytes[i + 2]) << 8);
        const int nColumn = static_cast<unsigned char>(bytes[i + 3]);
        r.nMaxRow = std::max(r.nMaxRow, nRow);
        r.nMaxColumn = std::max(r.nMaxColumn, nColumn);
        if (kind == 0x04) {
            ++r.nLabels;
            const int n =
                static_cast<unsigned char>(bytes[i + 6]) | (static_cast<unsigned char>(bytes[i + 7]) << 8);
            i += 8 + 2 * n;
        } else if (kind == 0x03) {
            ++r.nNumbers;
            i += 14;
        } else {
            ADD_FAILURE() << "record kind " << int(kind) << " at " << i;
            break;
        }
    }
    EXPECT_EQ(i, nEnd);
    return r;
}

} // namespace

TEST(PocketExcel, RecordsAroundTheCellsAndTheHeadingCells) {
    // Two samples at 1000 per second give times of 0 and 1 ms in column 0. Rows 0 and 1 hold the
    // heading and unit labels, so data starts at row 2.
    const QByteArray bytes = PocketExcelBytes(Capture({true, false, false, false}, 2));
    ASSERT_TRUE(bytes.startsWith(kPrefix)) << bytes.toHex(' ').toStdString();
    ASSERT_TRUE(bytes.endsWith(kSuffix));
    QByteArray cells =
        Label(0, 0, "Time") + Label(1, 0, "(ms)") + Label(0, 1, "Channel 1") + Label(1, 1, "(V)");
    cells += Number(2, 0, 0.0) + Number(2, 1, 10.0) + Number(3, 0, 1.0) + Number(3, 1, 10.5);
    EXPECT_EQ(bytes.toHex(' '), (kPrefix + cells + kSuffix).toHex(' '));
    // "Time" as the records carry it.
    EXPECT_TRUE(bytes.contains(Hex("04 0000 00 0000 0400 5400 6900 6D00 6500")));
}

// Only channels among the first three get a column, always placed straight after the time column.
// A fourth channel never appears, so an input with only channel 4 on yields the time column alone.
TEST(PocketExcel, ColumnsOfTheActiveChannelsAmongTheFirstThree) {
    struct CCase {
        std::array<bool, CHANNEL_COUNT> abOn;
        int nColumns; // time column included
        std::vector<std::pair<int, const char*>> aHeads;
    };
    const CCase cases[] = {
        {{false, true, true, false}, 3, {{1, "Channel 2"}, {2, "Channel 3"}}},
        {{false, false, false, true}, 1, {}},
        {{true, false, true, true}, 3, {{1, "Channel 1"}, {2, "Channel 3"}}},
        {{true, true, true, true}, 4, {{1, "Channel 1"}, {2, "Channel 2"}, {3, "Channel 3"}}},
    };
    for (const CCase& c : cases) {
        const int nSamples = 5;
        const QByteArray bytes = PocketExcelBytes(Capture(c.abOn, nSamples));
        for (const auto& [nColumn, pszHead] : c.aHeads)
            EXPECT_TRUE(bytes.contains(Label(0, nColumn, pszHead))) << pszHead;
        // c.nColumns is the first column past the written ones, where a fourth channel's heading
        // would land if it were exported.
        EXPECT_FALSE(bytes.contains(Label(0, c.nColumns, "Channel 4")));
        const CRecords r = Walk(bytes);
        EXPECT_EQ(r.nLabels, 2 * c.nColumns);
        EXPECT_EQ(r.nNumbers, nSamples * c.nColumns);
        EXPECT_EQ(r.nMaxColumn, c.nColumns - 1);
        // Two heading rows put the last data row at nSamples + 1, for example 6 for five samples.
        EXPECT_EQ(r.nMaxRow, nSamples + 1);
    }
}

TEST(PocketExcel, AtMost16380RowsAndTheMessageOnlyBeyond) {
    CTestDir dir;
    for (int nSamples : {16380, 16381, 40000}) {
        const QString strPath = dir.File(QStringLiteral("s%1.pxl").arg(nSamples));
        // Starts true so that the 16380 case shows the writer itself clears the flag when nothing
        // is cut.
        bool bCutShort = true;
        QString strError;
        ASSERT_TRUE(WritePocketExcelFileData(strPath, Capture({true, false, false, false}, nSamples),
                                             bCutShort, strError))
            << strError.toStdString();
        EXPECT_EQ(bCutShort, nSamples > 16380) << nSamples;
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const CRecords r = Walk(file.readAll());
        // Whatever the input length, 16380 rows of time and channel 1 are written. The last of
        // them is row 16381 because the data sits below two heading rows.
        EXPECT_EQ(r.nNumbers, 2 * 16380);
        EXPECT_EQ(r.nMaxRow, 16381);
    }
    EXPECT_EQ(FileMsg::PocketExcelTooMuch, QStringLiteral("Only the first 16380 data are stored!"));
    EXPECT_EQ(FileMsg::PocketExcelTooMuchCaption, QStringLiteral("Too much data"));
}

TEST(PocketExcel, TimesAreWorkedOutInSinglePrecision) {
    struct CCase {
        float fRate;
        int nSample;
        double dMs;
    };
    // The 1/60 case expects 59999.99609375 rather than 60000, the value single-precision
    // arithmetic produces, so a double computation would fail it.
    for (const CCase& c : {CCase{1000.0f, 1, 1.0}, CCase{1000.0f, 2, 2.0},
                           CCase{1.0f / 60.0f, 1, 59999.99609375}, CCase{10.0f, 3, 300.0}}) {
        // With no channel on only the time column is written. One extra sample makes the checked
        // sample the last one, at row 2 + nSample.
        const QByteArray bytes =
            PocketExcelBytes(Capture({false, false, false, false}, c.nSample + 1, c.fRate));
        EXPECT_TRUE(bytes.contains(Number(2 + c.nSample, 0, c.dMs))) << c.fRate << " " << c.nSample;
    }
}

TEST(PocketExcel, LabelsInTheWesternCodePage) {
    struct CCase {
        QString strUnit;
        QByteArray text;
    };
    // Units are stored in Windows-1252, the code page named in kPrefix. A character outside it,
    // such as Ω, becomes '?', while € maps to byte 0x80.
    for (const CCase& c :
         {CCase{QStringLiteral("Ω"), "(?)"},
          CCase{QStringLiteral("°C"), "(\xB0"
                                      "C)"},
          CCase{QStringLiteral("µA"), "(\xB5"
                                      "A)"},
          CCase{QStringLiteral("€"), "(\x80)"}, CCase{QStringLiteral("m/s²"), "(m/s\xB2)"}}) {
        CPocketExcelInput in = Capture({true, false, false, false}, 1);
        in.astrUnit[0] = c.strUnit;
        // Row 1, column 1 is channel 1's unit heading, written as the unit in parentheses.
        EXPECT_TRUE(PocketExcelBytes(in).contains(Label(1, 1, c.text))) << c.strUnit.toStdString();
    }
}

TEST(PocketExcel, AFailedWriteLeavesNoFileAndSaysSo) {
    CTestDir dir;
    // A folder that does not exist.
    const QString strMissing = dir.File(QStringLiteral("no/such/folder/x.pxl"));
    bool bCutShort = false;
    QString strError;
    EXPECT_FALSE(
        WritePocketExcelFileData(strMissing, Capture({true, false, false, false}, 10), bCutShort, strError));
    EXPECT_TRUE(strError.contains(strMissing));
    // A disk that fills up: the old file stays whole and no half file is left.
    const QString strPath = dir.Write(QStringLiteral("old.pxl"), QByteArray("old"));
    {
        // The limit applies only inside this block, so reading the old file afterwards is not cut
        // short. Where no limit can be set the test stops here, after the missing-folder part has
        // already run.
        CFileSizeLimit limit(4096);
        if (!limit.Active()) GTEST_SKIP() << "no file size limit here";
        strError.clear();
        EXPECT_FALSE(
            WritePocketExcelFileData(strPath, Capture({true, true, true, false}, 5000), bCutShort, strError));
        EXPECT_FALSE(strError.isEmpty());
    }
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("old"));
    // A single file in the folder means no partial or temporary file was left beside old.pxl.
    EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files).size(), 1);
}
