/*
 * Holds four own-channel slots (a name, a unit and a kind each) that a dialog fills, edits and
 * then confirms or cancels, and the on-screen keyboard that types into them. A fill calls
 * SetChannel slot by slot, and slot 0 first empties all four, so each fill starts from blank
 * slots. ApplyDone or ApplyCancel then ends the edit. The keyboard is one table of keys, built on
 * first use, and ApplyOwnChannelKey turns a single key press into the edit's new text, or into
 * nothing when the text stays as it was.
 */
#include "analysis/OwnChannels.h"

namespace {
bool ValidSlot(int nSlot) {
    return nSlot >= 0 && nSlot < OWN_CHANNEL_SLOTS;
}
} // namespace

void COwnChannelSlots::SetChannel(int nSlot, const QString& strName, const QString& strUnit, int nKind) {
    // The reset runs before the range check, so a call for slot 0 empties all four slots and then
    // stores slot 0.
    if (nSlot == 0) ResetChannels();
    if (!ValidSlot(nSlot)) return;
    m_aSlot[nSlot] = {strName.left(OWN_CHANNEL_NAME_LIMIT), strUnit.left(OWN_CHANNEL_UNIT_LIMIT), nKind};
}

COwnChannelSlot COwnChannelSlots::GetChannel(int nSlot) const {
    // An out-of-range slot reads back like an unfilled one, so callers can loop over any slot
    // numbers without checking them first.
    if (!ValidSlot(nSlot)) return {QString(), QString(), 1};
    const COwnChannelSlot& s = m_aSlot[nSlot];
    // The kind is hidden when both texts are empty: after ApplyCancel, a slot still holding kind
    // 650 reads back as kind 1.
    if (s.strName.isEmpty() && s.strUnit.isEmpty()) return {QString(), QString(), 1};
    return s;
}

void COwnChannelSlots::ResetChannels() {
    for (COwnChannelSlot& s : m_aSlot)
        s = {QString(), QString(), 1};
}

void COwnChannelSlots::ApplyDone(const std::array<QString, OWN_CHANNEL_SLOTS>& astrName,
                                 const std::array<QString, OWN_CHANNEL_SLOTS>& astrUnit) {
    for (int i = 0; i < OWN_CHANNEL_SLOTS; ++i) {
        COwnChannelSlot& s = m_aSlot[i];
        s.strName = astrName[i].trimmed().left(OWN_CHANNEL_NAME_LIMIT);
        s.strUnit = astrUnit[i].trimmed().left(OWN_CHANNEL_UNIT_LIMIT);
        // Only empty slots (kind 1 or below) and own codes 650..653 go on; a sensor column, such
        // as kind 3, takes the trimmed texts and keeps its kind.
        if (!(IsOwnChannelCode(s.nKind) || s.nKind <= 1)) continue; // a sensor column keeps its kind
        if (s.strName.isEmpty()) {
            // The kind is left as it was, but with both texts empty GetChannel now reports the
            // slot as kind 1.
            s.strUnit.clear();
            continue;
        }
        // Every named own slot gets the first own code whatever its slot; the table gives out its
        // columns by slot order.
        s.nKind = SENSOR_USER_CHANNEL;
        if (s.strUnit.isEmpty()) s.strUnit = QStringLiteral("U");
    }
}

// Kinds stay, but every slot now has empty texts, so GetChannel reports kind 1 for each of them.
void COwnChannelSlots::ApplyCancel() {
    for (COwnChannelSlot& s : m_aSlot) {
        s.strName.clear();
        s.strUnit.clear();
    }
}

bool COwnChannelSlots::IsReadOnly(int nSlot) const {
    // Any kind above 1 counts here, own codes included; an out-of-range slot is not read-only.
    return ValidSlot(nSlot) && m_aSlot[nSlot].nKind > 1;
}

const std::array<COwnChannelKey, 55>& OwnChannelKeys() {
    // Built once by the lambda on the first call. add fills the entries in order, so the number of
    // add calls must equal the array size of 55: 10 + 10 + 10 + 10 + 10 + 5.
    static const std::array<COwnChannelKey, 55> s_keys = [] {
        std::array<COwnChannelKey, 55> a{};
        std::size_t n = 0;
        auto add = [&](int nId, EOwnKey e, QChar c, const char* sz, int nRow, int nCol) {
            a[n++] = {nId, e, c, sz, nRow, nCol};
        };
        // Row 0: the digits.
        const int anDigit[] = {1260, 1268, 1273, 1272, 1344, 1271, 1270, 1269, 1345, 1346};
        // The labels are in keyboard order with 0 last; the first character of each label is the
        // character its key types.
        static const char* const s_digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
        for (int i = 0; i < 10; ++i)
            add(anDigit[i], EOwnKey::Char, QLatin1Char(s_digits[i][0]), s_digits[i], 0, i);
        static const char* const s_row1[] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"};
        for (int i = 0; i < 10; ++i)
            add(1282 + i, EOwnKey::Char, QLatin1Char(s_row1[i][0]), s_row1[i], 1, i);
        static const char* const s_row2[] = {"A", "S", "D", "F", "G", "H", "J", "K", "L"};
        for (int i = 0; i < 9; ++i)
            add(1292 + i, EOwnKey::Char, QLatin1Char(s_row2[i][0]), s_row2[i], 2, i);
        add(1301, EOwnKey::Char, QLatin1Char('_'), "_", 2, 9);
        static const char* const s_row3[] = {"Z", "X", "C", "V", "B", "N", "M"};
        for (int i = 0; i < 7; ++i)
            add(1302 + i, EOwnKey::Char, QLatin1Char(s_row3[i][0]), s_row3[i], 3, i);
        add(1309, EOwnKey::Char, QLatin1Char('/'), "/", 3, 7);
        add(1310, EOwnKey::Char, QLatin1Char('-'), "-", 3, 8);
        // The blank key at row 3, column 9 is a place holder that never types.
        add(1312, EOwnKey::Disabled, QChar(), "", 3, 9);
        add(1331, EOwnKey::Char, QChar(0x00B2), "\xC2\xB2", 4, 0);
        add(1332, EOwnKey::Char, QChar(0x00B3), "\xC2\xB3", 4, 1);
        add(1333, EOwnKey::Char, QChar(0x00B0), "\xC2\xB0", 4, 2);
        add(1334, EOwnKey::Char, QChar(0x00B5), "\xC2\xB5", 4, 3);
        add(1335, EOwnKey::Char, QLatin1Char('('), "(", 4, 4);
        add(1336, EOwnKey::Char, QLatin1Char(')'), ")", 4, 5);
        add(1337, EOwnKey::Char, QLatin1Char('^'), "^", 4, 6);
        add(1338, EOwnKey::Char, QLatin1Char('*'), "*", 4, 7);
        add(1339, EOwnKey::Char, QLatin1Char('+'), "+", 4, 8);
        add(1340, EOwnKey::Char, QLatin1Char('%'), "%", 4, 9);
        // The five control keys of row 5 sit at columns 0, 2, 4, 6 and 8.
        add(1316, EOwnKey::Caps, QChar(), "CAP", 5, 0);
        add(1315, EOwnKey::Clear, QChar(), "CLEAR", 5, 2);
        add(1317, EOwnKey::Delete, QChar(), "DEL", 5, 4);
        add(1318, EOwnKey::Disabled, QChar(), "<", 5, 6);
        add(1319, EOwnKey::Disabled, QChar(), ">", 5, 8);
        return a;
    }();
    return s_keys;
}

std::optional<QString> ApplyOwnChannelKey(const COwnChannelKey& key, const QString& strText, bool bCapitals,
                                          int nLimit) {
    switch (key.eKind) {
    case EOwnKey::Char: {
        // A full edit refuses the character and returns nothing: with a limit of 6, "abcdef" plus
        // any key gives no text.
        if (strText.size() >= nLimit) return std::nullopt;
        const bool bLetter = key.chKey >= QLatin1Char('A') && key.chKey <= QLatin1Char('Z');
        // Only A to Z are lowered when capitals are off ('Q' types "q"); digits, signs and the
        // superscripts are typed as stored.
        const QChar c = bLetter && !bCapitals ? key.chKey.toLower() : key.chKey;
        return strText + c;
    }
    case EOwnKey::Clear:
        return QString();
    case EOwnKey::Delete:
        // DEL on an empty edit returns the empty text rather than nothing.
        return strText.isEmpty() ? strText : strText.left(strText.size() - 1);
    case EOwnKey::Caps:
    // CAP changes no text; the caller keeps the capitals state and toggles it.
    case EOwnKey::Disabled:
        break;
    }
    return std::nullopt;
}
