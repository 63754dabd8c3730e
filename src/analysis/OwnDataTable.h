#pragma once
// The table of Input My Own Data without its window: eight columns (sensor
// columns CH1..CH4 of channels 1..4, own columns CHx1..CHx4), the rows as
// texts, which column feeds each channel, the column captions, and the
// values per channel for plotting.
#include "analysis/OwnChannels.h"
#include "platform/BasicTypes.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

constexpr int OWN_DATA_COLUMNS = 8;
/// Rows a table holds: the one limit of the dialog, the plot and the capture
/// file. A file's own-data section carries N = rows + 1 values per channel
/// (the store's sample count) at positions 1 .. N of a 500-value array, so
/// 498 rows is the most that can be saved and opened again.
constexpr int OWN_DATA_MAX_ROWS = 498;

struct COwnDataColumn {
    QString strName;
    QString strUnit;
    int nKind = 1; // 1 = empty, 3..999 a sensor code, 650..653 an own column
    int nDecimals = 0;
};

using COwnDataRow = std::array<QString, OWN_DATA_COLUMNS>;

/// One caption above the list: its text and the column (0-7) it names.
struct COwnDataCaption {
    QString strText;
    int nColumn = -1;
};

/// What plotting reads per channel.
struct COwnDataChannels {
    std::array<QString, CHANNEL_COUNT> astrTitle;
    std::array<QString, CHANNEL_COUNT> astrUnit;
    std::array<int, CHANNEL_COUNT> anCode{1, 1, 1, 1};
    std::array<int, CHANNEL_COUNT> anDecimals{};
};

struct COwnDataValues {
    int nRows = 0;
    /// Per channel: entry 0 is 0, entries 1..nRows the rows' values.
    std::array<std::vector<double>, CHANNEL_COUNT> adValues;
    std::array<double, CHANNEL_COUNT> adMax{};
    std::array<double, CHANNEL_COUNT> adMin{};
};

/// A cell that is not a number where plotting needs one.
struct COwnDataBadCell {
    int nRow = 0;    // 1-based
    int nColumn = 0; // 0-7
    QString strText;
};

/// A reading as the column shows it: "%.Nf" with N the column's decimals
/// (0 to 4; other counts are taken as the nearest of those), and a value
/// just below zero that would show as "-0..." shown as zero.
QString FormatOwnReading(double dValue, int nDecimals);

class COwnDataTable {
public:
    const COwnDataColumn& Column(int c) const { return m_aColumn[c]; }
    int ChannelColumn(int ch) const { return m_anChannelMap[ch]; }
    int CountActiveColumns() const;
    int CountOwnChannels() const;
    /// Some sensor column needs a reading from the device.
    bool NeedsReading() const;

    /// The sensor selection's result for one channel; false for channel > 3 or code 2.
    /// The column shows readings with the sensor's decimals.
    bool SetChannelColumn(int ch, const QString& strName, const QString& strUnit, int nCode,
                          int nDecimals = 0);
    /// A column rebuilt from the view (bShown: the dialog is on screen, when
    /// only a table without own units is rebuilt); false when the code leaves
    /// the channel unmapped.
    bool LoadChannelColumn(int ch, const QString& strTitle, const QString& strUnit, int nCode, int nDecimals,
                           bool bShown = false);

    /// The texts of a row made from one reading per channel ("0" in own
    /// columns, empty in empty ones).
    COwnDataRow ReadingRow(const std::array<double, CHANNEL_COUNT>& adReading) const;
    /// Appends a row of the readings; false when the table is full.
    bool AddReadingRow(const std::array<double, CHANNEL_COUNT>& adReading);
    /// Writes data row nRow (1-based) from values per channel, into the
    /// columns that feed them; rows in between are filled from readings of 0.
    void SetRow(int nRow, const std::array<double, CHANNEL_COUNT>& adValue);
    void SetRows(std::vector<COwnDataRow> rows);
    const std::vector<COwnDataRow>& Rows() const { return m_aRows; }
    int RowCount() const { return static_cast<int>(m_aRows.size()); }
    void ClearRows() { m_aRows.clear(); }
    /// Empties the rows, the own channels and the sensor columns.
    void ResetTable();

    /// The own-channel dialog's ownSlots from the used columns, and back.
    void FillOwnChannelSlots(COwnChannelSlots& ownSlots) const;
    void TakeOwnChannelSlots(const COwnChannelSlots& ownSlots);

    /// The captions (at most four) in column order.
    std::vector<COwnDataCaption> Captions() const;
    /// A column is shown (used, among the first four used).
    bool ColumnShown(int c) const;

    COwnDataChannels GetChannelColumns() const;
    /// The values per channel; a cell of a mapped column that is not a number
    /// is reported and nothing is read.
    std::optional<COwnDataValues> GetChannelValues(COwnDataBadCell* pBad = nullptr) const;

private:
    void ClearColumn(int c);

    std::array<COwnDataColumn, OWN_DATA_COLUMNS> m_aColumn{};
    std::array<int, CHANNEL_COUNT> m_anChannelMap{-1, -1, -1, -1};
    std::vector<COwnDataRow> m_aRows;
    int m_nNextOwnColumn = 4;
};
