#pragma once
// The user's colour set: the four channel colours, the grid colour, the trace
// width and the graph background, kept in colorsetting.txt in the user's data
// folder as one line of seven numbers (C locale):
//   46080l 180l 11796480l 11842560l 16768220l 1 16777215l
#include "platform/BasicTypes.h"
#include "resources/StringTable.h"

#include <QString>

#include <array>

struct CGraphColorSet {
    std::array<COLORREF, CHANNEL_COUNT> m_clrChannel{0x00B400, 0x0000B4, 0xB40000, 0xB4B400};
    COLORREF m_clrGrid = 0xFFDCDC;
    int m_nLineWidth = 1;
    COLORREF m_clrBackground = 0xFFFFFF;

    static constexpr int MIN_LINE_WIDTH = 1;
    static constexpr int MAX_LINE_WIDTH = 5;
    friend bool operator==(const CGraphColorSet&, const CGraphColorSet&) = default;
};

inline const QString COLOR_SETTING_FILE = QStringLiteral("colorsetting.txt");
/// Shown when the colour settings cannot be written (%1: the file, %2: why).
inline const QString COLOR_SETTING_WRITE_FAILED =
    Msg::ColorSettingWriteFailed;

/// The file's one line for a set.
QString FormatColorSetting(const CGraphColorSet& set);
/// Parses a line into set: fields are taken in order until one does not
/// parse (a colour must carry its trailing l); the rest keep their values.
/// A line width outside 1 .. 5 is bounded to that range. Returns the number
/// of fields taken.
int ParseColorSetting(const QString& strLine, CGraphColorSet& set);
/// Reads the first line (at most 99 characters) of a file; false when it
/// cannot be opened or is not a regular file (a named pipe is never waited
/// on; the set is unchanged).
bool ReadColorSetting(const QString& strPath, CGraphColorSet& set);
/// Writes the file (replacing it whole, or leaving the old one when the write
/// fails); returns whether it was written, and else why in pstrWhy.
bool WriteColorSetting(const QString& strPath, const CGraphColorSet& set, QString* pstrWhy = nullptr);

/// At start-up: the data folder goes to strDataFolder and colorsetting.txt is
/// read from it; nothing happens when there is no documents folder.
void LoadColorSettings(CGraphColorSet& set, QString& strDataFolder);
/// After the colour dialog's OK: writes colorsetting.txt into the data
/// folder; a failure is shown through the notifier. Returns whether written.
bool SaveColorSettings(const CGraphColorSet& set, QString& strDataFolder);

/// The colour set held by a state with the same member names (the view's settings).
template <class TState> CGraphColorSet GetColorSet(const TState& state) {
    CGraphColorSet set;
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        set.m_clrChannel[i] = state.m_clrChannel[i];
    set.m_clrGrid = state.m_clrGrid;
    set.m_nLineWidth = state.m_nLineWidth;
    set.m_clrBackground = state.m_clrBackground;
    return set;
}
template <class TState> void PutColorSet(TState& state, const CGraphColorSet& set) {
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        state.m_clrChannel[i] = set.m_clrChannel[i];
    state.m_clrGrid = set.m_clrGrid;
    state.m_nLineWidth = set.m_nLineWidth;
    state.m_clrBackground = set.m_clrBackground;
}
