#pragma once
// The own-channel slots of Input My Own Data: four names and units with their
// kinds, and the on-screen keyboard that types into them. No widget here.
#include "sensors/SensorCodes.h"

#include <QString>

#include <array>
#include <optional>

constexpr int OWN_CHANNEL_SLOTS = 4;
constexpr int OWN_CHANNEL_NAME_LIMIT = 19;
constexpr int OWN_CHANNEL_UNIT_LIMIT = 6;

/// Whether a code names an own column (650 to 653).
constexpr bool IsOwnChannelCode(int nCode) {
    return nCode >= SENSOR_USER_CHANNEL && nCode < SENSOR_USER_CHANNEL + OWN_CHANNEL_SLOTS;
}

struct COwnChannelSlot {
    QString strName;
    QString strUnit;
    int nKind = 0; // 1 = empty, 3..999 = a sensor column, 650.. = an own channel
};

class COwnChannelSlots {
public:
    /// Slot 0 first empties all four slots (kinds 1); a slot above 3 is ignored.
    void SetChannel(int nSlot, const QString& strName, const QString& strUnit, int nKind);
    /// A slot whose name and unit are both empty reports kind 1 and empty texts.
    COwnChannelSlot GetChannel(int nSlot) const;
    void ResetChannels();
    /// Done: each slot takes its edited name and unit; an empty or own slot
    /// with a name becomes an own channel (unit "U" when none was given), an
    /// empty name empties it; sensor columns keep their kinds. Texts are cut
    /// to the 19/6 limits.
    void ApplyDone(const std::array<QString, OWN_CHANNEL_SLOTS>& astrName,
                   const std::array<QString, OWN_CHANNEL_SLOTS>& astrUnit);
    /// Cancel: names and units empty, kinds kept.
    void ApplyCancel();
    /// A slot filled from a column already in use (kind above 1) cannot be edited.
    bool IsReadOnly(int nSlot) const;

private:
    std::array<COwnChannelSlot, OWN_CHANNEL_SLOTS> m_aSlot{};
};

// --- The on-screen keyboard -------------------------------------------------------------------

enum class EOwnKey {
    Char,    // types its character (letters follow CAP)
    Caps,    // CAP: capitals on or off
    Clear,   // CLEAR: empties the edit
    Delete,  // DEL: removes the last character
    Disabled // "<", ">" and the blank key
};

struct COwnChannelKey {
    int nId; // the key's control id
    EOwnKey eKind;
    QChar chKey; // the character (capital for letters)
    const char* szLabel;
    int nRow, nColumn; // place on the keyboard
};

/// Every key of the keyboard, one table.
const std::array<COwnChannelKey, 55>& OwnChannelKeys();

/// The text after a key is pressed on an edit limited to nLimit characters;
/// nothing when the key leaves it as it is.
std::optional<QString> ApplyOwnChannelKey(const COwnChannelKey& key, const QString& strText, bool bCapitals,
                                          int nLimit);
