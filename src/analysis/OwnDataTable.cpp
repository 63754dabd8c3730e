/*
 * Holds the own-data table: columns 0..3 are sensor columns of channels 1..4, and columns 4..7 are
 * own columns. m_anChannelMap gives the column that feeds each channel, or -1. A sensor channel ch
 * always uses column ch, while own channels take columns 4, 5 and so on in turn, counted by
 * m_nNextOwnColumn. Rows are kept as texts. Readings, typed values and the slot dialog write them,
 * and GetChannelValues parses them only for plotting, stopping at the first cell that is not a
 * number.
 */
#include "analysis/OwnDataTable.h"

#include "analysis/OwnDataCells.h"
#include "resources/StringTable.h"

#include <algorithm>
#include <cmath>

namespace {
bool IsSensorCode(int nCode) {
    // Sensor codes are 3..999 minus the own range 650..653.
    return nCode >= 3 && nCode <= 999 && !IsOwnChannelCode(nCode);
}
} // namespace

QString FormatOwnReading(double dValue, int nDecimals) {
    const int n = std::clamp(nDecimals, 0, 4);
    // Just below zero a reading shows as zero, not as "-0.0".
    if (dValue < 0.0 && dValue > -std::pow(10.0, -n)) dValue = 0.0;
    return QString::asprintf("%.*f", n, dValue);
}

int COwnDataTable::CountActiveColumns() const {
    return static_cast<int>(std::count_if(m_aColumn.begin(), m_aColumn.end(),
                                          [](const COwnDataColumn& c) { return c.nKind != 1; }));
}

int COwnDataTable::CountOwnChannels() const {
    // Own columns are 4..7, so this counts own channels only.
    return static_cast<int>(std::count_if(m_aColumn.begin() + 4, m_aColumn.end(),
                                          [](const COwnDataColumn& c) { return c.nKind != 1; }));
}

bool COwnDataTable::NeedsReading() const {
    for (int c = 0; c < 4; ++c)
        if (IsSensorCode(m_aColumn[c].nKind)) return true;
    return false;
}

void COwnDataTable::ClearColumn(int c) {
    m_aColumn[c] = COwnDataColumn{};
}

bool COwnDataTable::SetChannelColumn(int ch, const QString& strName, const QString& strUnit, int nCode,
                                     int nDecimals) {
    // Code 2 is refused with the table untouched.
    if (ch < 0 || ch >= CHANNEL_COUNT || nCode == 2) return false;
    // Both columns the channel could feed are emptied and the channel unmapped before the new
    // choice is stored.
    ClearColumn(ch);
    ClearColumn(ch + 4);
    m_anChannelMap[ch] = -1;
    if (IsOwnChannelCode(nCode)) {
        COwnDataColumn& c = m_aColumn[ch + 4];
        // The name is cut at its first '(', so a title "Force(N)" keeps "Force". An own channel
        // here always goes to column ch + 4.
        c.strName = strName.section(QLatin1Char('('), 0, 0).left(OWN_CHANNEL_NAME_LIMIT);
        c.strUnit = strUnit.left(OWN_CHANNEL_UNIT_LIMIT);
        c.nKind = nCode;
        m_anChannelMap[ch] = ch + 4;
    } else {
        COwnDataColumn& c = m_aColumn[ch];
        c.strName = strName;
        c.strUnit = strUnit;
        // Code 0 leaves the column empty (kind 1) and the channel unmapped.
        c.nKind = nCode == 0 ? 1 : nCode;
        c.nDecimals = std::clamp(nDecimals, 0, 4);
        if (nCode != 0) m_anChannelMap[ch] = ch;
    }
    return true;
}

bool COwnDataTable::LoadChannelColumn(int ch, const QString& strTitle, const QString& strUnit, int nCode,
                                      int nDecimals, bool bShown) {
    if (ch < 0 || ch >= CHANNEL_COUNT) return false;
    // While the dialog is on screen, a rebuild is refused once any own column carries a unit.
    if (bShown) {
        for (int c = 4; c < OWN_DATA_COLUMNS; ++c)
            if (!m_aColumn[c].strUnit.isEmpty()) return false;
    }
    // Channel 0 starts a rebuild, so calls must come in channel order 0..3. Own columns are given
    // out from 4 again, and every column loses its unit and kind, but names and decimals stay
    // until a channel overwrites them.
    if (ch == 0) {
        m_nNextOwnColumn = 4;
        m_anChannelMap.fill(-1);
        for (COwnDataColumn& c : m_aColumn) {
            c.strUnit.clear();
            c.nKind = 1;
        }
    }
    ClearColumn(ch);
    // Column ch + 4 is emptied only while it lies at or beyond the next own column to give out, so
    // a column already given to an earlier channel in this rebuild stays.
    if (m_nNextOwnColumn <= ch + 4) ClearColumn(ch + 4);
    m_anChannelMap[ch] = -1;
    const int nDec = std::clamp(nDecimals, 0, 4);
    if (IsSensorCode(nCode)) {
        m_aColumn[ch] = {strTitle, strUnit, nCode, nDec};
        m_anChannelMap[ch] = ch;
        return true;
    }
    if (IsOwnChannelCode(nCode) && m_nNextOwnColumn < OWN_DATA_COLUMNS) {
        const int c = m_nNextOwnColumn++;
        m_aColumn[c] = {strTitle.section(QLatin1Char('('), 0, 0).left(OWN_CHANNEL_NAME_LIMIT),
                        strUnit.left(OWN_CHANNEL_UNIT_LIMIT), SENSOR_USER_CHANNEL, nDec};
        m_anChannelMap[ch] = c;
        return true;
    }
    return false;
}

COwnDataRow COwnDataTable::ReadingRow(const std::array<double, CHANNEL_COUNT>& adReading) const {
    COwnDataRow row;
    for (int c = 0; c < OWN_DATA_COLUMNS; ++c) {
        const COwnDataColumn& col = m_aColumn[c];
        // Own columns start at "0", used sensor columns show the reading of their own channel, and
        // empty columns stay empty.
        if (IsOwnChannelCode(col.nKind))
            row[c] = QStringLiteral("0");
        else if (col.nKind != 1 && c < 4)
            row[c] = FormatOwnReading(adReading[c], col.nDecimals);
    }
    return row;
}

bool COwnDataTable::AddReadingRow(const std::array<double, CHANNEL_COUNT>& adReading) {
    if (RowCount() >= OWN_DATA_MAX_ROWS) return false;
    m_aRows.push_back(ReadingRow(adReading));
    return true;
}

void COwnDataTable::SetRow(int nRow, const std::array<double, CHANNEL_COUNT>& adValue) {
    if (nRow < 1 || nRow > OWN_DATA_MAX_ROWS) return;
    // Missing rows are padded with rows made from zero readings: SetRow(3) on a one-row table adds
    // rows 2 and 3, then overwrites row 3.
    while (RowCount() < nRow)
        m_aRows.push_back(ReadingRow({}));
    COwnDataRow& row = m_aRows[static_cast<std::size_t>(nRow - 1)];
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const int c = m_anChannelMap[ch];
        if (c < 0) continue;
        if (!IsOwnChannelCode(m_aColumn[c].nKind)) {
            row[c] = FormatOwnReading(adValue[ch], m_aColumn[c].nDecimals);
            continue;
        }
        // Own values as they were typed: four decimals at most, no trailing zeros.
        QString str = FormatOwnReading(adValue[ch], 4);
        while (str.endsWith(QLatin1Char('0')))
            str.chop(1);
        if (str.endsWith(QLatin1Char('.'))) str.chop(1);
        row[c] = str;
    }
}

void COwnDataTable::SetRows(std::vector<COwnDataRow> rows) {
    // Rows beyond the 498 limit are dropped.
    if (rows.size() > static_cast<std::size_t>(OWN_DATA_MAX_ROWS)) rows.resize(OWN_DATA_MAX_ROWS);
    m_aRows = std::move(rows);
}

void COwnDataTable::ResetTable() {
    m_aRows.clear();
    for (COwnDataColumn& c : m_aColumn)
        c = COwnDataColumn{};
    m_anChannelMap.fill(-1);
    m_nNextOwnColumn = 4;
}

void COwnDataTable::FillOwnChannelSlots(COwnChannelSlots& ownSlots) const {
    // Slot i is channel i, so that Done maps each channel back by its slot.
    ownSlots.ResetChannels();
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const int c = m_anChannelMap[ch];
        if (c < 0) continue;
        const COwnDataColumn& col = m_aColumn[c];
        if (ch == 0)
            ownSlots.SetChannel(0, col.strName, col.strUnit, col.nKind);
        else
            ownSlots.SetChannel(ch, col.strName, col.strUnit, col.nKind);
    }
}

void COwnDataTable::TakeOwnChannelSlots(const COwnChannelSlots& ownSlots) {
    // Own columns are given out again from 4 in slot order. If slots 0 and 2 are own, channel 0
    // gets column 4 and channel 2 gets column 5.
    int nNextOwn = 4;
    std::array<COwnDataColumn, 4> aOwn{};
    std::array<int, CHANNEL_COUNT> anMap = m_anChannelMap;
    for (int i = 0; i < OWN_CHANNEL_SLOTS; ++i) {
        const COwnChannelSlot s = ownSlots.GetChannel(i);
        if (IsOwnChannelCode(s.nKind) && nNextOwn < OWN_DATA_COLUMNS) {
            aOwn[static_cast<std::size_t>(nNextOwn - 4)] = {s.strName.left(OWN_CHANNEL_NAME_LIMIT),
                                                            s.strUnit.left(OWN_CHANNEL_UNIT_LIMIT),
                                                            SENSOR_USER_CHANNEL, 4};
            anMap[i] = nNextOwn++;
        } else if (IsSensorCode(s.nKind)) {
            anMap[i] = i;
        } else {
            anMap[i] = -1;
        }
    }
    // The own columns are the ones just named, in slot order; a row keeps its
    // own values by the column that held them before.
    const std::array<COwnDataColumn, OWN_DATA_COLUMNS> aOld = m_aColumn;
    const std::array<int, CHANNEL_COUNT> anOldMap = m_anChannelMap;
    for (int c = 4; c < OWN_DATA_COLUMNS; ++c)
        m_aColumn[c] = aOwn[static_cast<std::size_t>(c - 4)];
    m_anChannelMap = anMap;
    m_nNextOwnColumn = nNextOwn;
    for (COwnDataRow& row : m_aRows) {
        const COwnDataRow old = row;
        for (int c = 4; c < OWN_DATA_COLUMNS; ++c)
            row[c].clear();
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            const int nNew = anMap[ch], nOld = anOldMap[ch];
            if (nNew < 4) continue;
            // Own values follow their channel: if channel 2's values were in column 6 and it now
            // uses column 5, they move there. A channel that was not own before, or an empty cell,
            // gets "0".
            row[nNew] = nOld >= 4 && IsOwnChannelCode(aOld[nOld].nKind) ? old[nOld] : QString();
            if (row[nNew].isEmpty()) row[nNew] = QStringLiteral("0");
        }
    }
}

bool COwnDataTable::ColumnShown(int c) const {
    if (m_aColumn[c].nKind == 1) return false;
    int nUsedBefore = 0;
    for (int i = 0; i < c; ++i)
        if (m_aColumn[i].nKind != 1) ++nUsedBefore;
    // Used columns after the fourth used one are not shown: with five used columns, the fifth is
    // hidden.
    return nUsedBefore < 4;
}

std::vector<COwnDataCaption> COwnDataTable::Captions() const {
    std::vector<COwnDataCaption> captions;
    // Like ColumnShown, this stops after four used columns.
    for (int c = 0; c < OWN_DATA_COLUMNS && captions.size() < 4; ++c) {
        const COwnDataColumn& col = m_aColumn[c];
        if (col.nKind == 1) continue;
        if (c < 4)
            captions.push_back(
                {QString::asprintf("%s%d: %s", qUtf8Printable(UiText::ChannelPrefix), c + 1, col.strName.toUtf8().constData()), c});
        else
            captions.push_back(
                {QString::asprintf("%sx%d: %s(%s)", qUtf8Printable(UiText::ChannelPrefix), c - 3, col.strName.toUtf8().constData(),
                                   col.strUnit.toUtf8().constData()),
                 c});
    }
    return captions;
}

COwnDataChannels COwnDataTable::GetChannelColumns() const {
    COwnDataChannels out;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const int c = m_anChannelMap[ch];
        if (c < 0) continue;
        const COwnDataColumn& col = m_aColumn[c];
        // Own titles read "name(unit)", which LoadChannelColumn cuts back at the '(' when the
        // table is rebuilt.
        out.astrTitle[ch] = c >= 4 ? QStringLiteral("%1(%2)").arg(col.strName, col.strUnit) : col.strName;
        out.astrUnit[ch] = col.strUnit;
        out.anCode[ch] = col.nKind;
        out.anDecimals[ch] = col.nDecimals;
    }
    return out;
}

std::optional<COwnDataValues> COwnDataTable::GetChannelValues(COwnDataBadCell* pBad) const {
    COwnDataValues v;
    v.nRows = RowCount();
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const int c = m_anChannelMap[ch];
        std::vector<double>& ad = v.adValues[ch];
        // Every channel gets nRows + 1 entries, with entry 0 left at 0. An unmapped channel keeps
        // all zeros, and its max and min stay 0.
        ad.assign(static_cast<std::size_t>(v.nRows) + 1, 0.0);
        if (c < 0) continue;
        double dMax = -HUGE_VAL, dMin = HUGE_VAL;
        for (int r = 0; r < v.nRows; ++r) {
            const QString& str = m_aRows[static_cast<std::size_t>(r)][c];
            const std::optional<double> d = CellValue(str);
            if (!d) {
                // An empty cell is Incomplete, so it stops the read too; the row is reported
                // 1-based.
                if (pBad) *pBad = {r + 1, c, str};
                return std::nullopt;
            }
            ad[static_cast<std::size_t>(r) + 1] = *d;
            dMax = std::max(dMax, *d);
            dMin = std::min(dMin, *d);
        }
        // With no rows, max and min are 0 instead of the starting infinities.
        if (v.nRows == 0) dMax = dMin = 0.0;
        v.adMax[ch] = dMax;
        v.adMin[ch] = dMin;
    }
    return v;
}
