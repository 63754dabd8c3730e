/*
 * Checks the four own-channel slots and the on-screen key table used to type their names. A slot
 * holds a name, a unit and a kind. Setting, confirming with ApplyDone and cancelling with
 * ApplyCancel change the slots as a group. ApplyOwnChannelKey returns the edited text after one
 * key press, or nothing when the key produces no text.
 */
#include "analysis/OwnChannels.h"

#include <gtest/gtest.h>

#include <set>

namespace {
// Searches the key table for the id. If the id is missing it records a non-fatal failure and
// returns a static default key, so the calling test can go on.
const COwnChannelKey& KeyOf(int nId) {
    for (const COwnChannelKey& k : OwnChannelKeys())
        if (k.nId == nId) return k;
    static const COwnChannelKey none{};
    ADD_FAILURE() << "no key " << nId;
    return none;
}
} // namespace

TEST(OwnChannelSlotsTest, SetGetResetAndTheEmptySlot) {
    COwnChannelSlots own;
    own.SetChannel(2, "Stale", "x", 650);
    own.SetChannel(0, "Force", "N", 93); // slot 0 first empties all four
    own.SetChannel(1, "Height", "cm", 650);
    // A slot index of 4 is outside the four slots and is ignored.
    own.SetChannel(4, "Ignored", "y", 650);
    EXPECT_EQ(own.GetChannel(0).nKind, 93);
    EXPECT_EQ(own.GetChannel(1).strName, "Height");
    EXPECT_EQ(own.GetChannel(1).strUnit, "cm");
    // An empty slot reads back with kind 1 and an empty name.
    EXPECT_EQ(own.GetChannel(2).nKind, 1);
    EXPECT_TRUE(own.GetChannel(2).strName.isEmpty());
    // Slot 0, set with kind 93, reports as read-only, while the empty slot 3 does not.
    EXPECT_TRUE(own.IsReadOnly(0));
    EXPECT_FALSE(own.IsReadOnly(3));
    own.ResetChannels();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(own.GetChannel(i).nKind, 1);
}

TEST(OwnChannelSlotsTest, DoneMakesNamedSlotsOwnChannelsAndKeepsTheLimits) {
    COwnChannelSlots own;
    own.SetChannel(0, "Force", "N", 93);
    // Names are cut to 19 characters and units to 6, as "centimetres" becoming "centim" shows. A
    // slot given an empty name is emptied, and its unit is dropped with it.
    own.ApplyDone({"Force", "Height", "", "A name far longer than nineteen"}, {"N", "", "kg", "centimetres"});
    const COwnChannelSlot a = own.GetChannel(0), b = own.GetChannel(1), c = own.GetChannel(2),
                          d = own.GetChannel(3);
    EXPECT_EQ(a.nKind, 93); // a sensor column keeps its kind
    EXPECT_EQ(b.nKind, 650);
    EXPECT_EQ(b.strUnit, "U"); // a name without a unit
    EXPECT_EQ(c.nKind, 1);     // no name: empty, unit gone too
    EXPECT_TRUE(c.strUnit.isEmpty());
    EXPECT_EQ(d.nKind, 650);
    EXPECT_EQ(d.strName.size(), 19);
    EXPECT_EQ(d.strUnit, "centim");
    // After a cancel, slot 1, which was only named through ApplyDone, is empty again.
    own.ApplyCancel();
    EXPECT_EQ(own.GetChannel(1).nKind, 1);
}

TEST(OwnChannelKeysTest, OneTableOfDistinctKeysWithTheirCharacters) {
    std::set<int> ids;
    std::set<std::pair<int, int>> places;
    // Every key id and every row and column position in the table must be unique.
    for (const COwnChannelKey& k : OwnChannelKeys()) {
        EXPECT_TRUE(ids.insert(k.nId).second) << k.nId;
        EXPECT_TRUE(places.insert({k.nRow, k.nColumn}).second) << k.nId;
    }
    struct Case {
        int nId;
        const char* szText;
        bool bCapitals;
        const char* szAfter; // typed after "ab"; nullptr: unchanged
    };
    // Each case gives a key id, its label, the capitals flag and the text after typing on "ab".
    // Letter keys type lower case when capitals is off. CLEAR empties the text and DEL removes its
    // last character. Keys that change no text return nothing.
    const Case kCases[] = {
        {1260, "1", true, "ab1"},
        {1346, "0", true, "ab0"},
        {1282, "Q", true, "abQ"},
        {1292, "A", false, "aba"},
        {1308, "M", true, "abM"},
        {1301, "_", false, "ab_"},
        {1309, "/", true, "ab/"},
        {1310, "-", true, "ab-"},
        {1331, "\xC2\xB2", false, "ab\xC2\xB2"},
        {1334, "\xC2\xB5", true, "ab\xC2\xB5"},
        {1340, "%", false, "ab%"},
        {1315, "CLEAR", true, ""},
        {1317, "DEL", true, "a"},
        {1316, "CAP", true, nullptr},
        {1318, "<", true, nullptr},
        {1319, ">", true, nullptr},
        {1312, "", true, nullptr},
    };
    for (const Case& k : kCases) {
        const COwnChannelKey& key = KeyOf(k.nId);
        EXPECT_EQ(QString::fromUtf8(key.szLabel), QString::fromUtf8(k.szText)) << k.nId;
        // The final argument, 19, is the longest text the edit accepts.
        const std::optional<QString> after = ApplyOwnChannelKey(key, "ab", k.bCapitals, 19);
        if (k.szAfter)
            EXPECT_EQ(after.value_or("<none>"), QString::fromUtf8(k.szAfter)) << k.nId;
        else
            EXPECT_FALSE(after) << k.nId;
    }
    // DEL on an empty edit leaves it empty; a full edit takes no more characters.
    EXPECT_EQ(ApplyOwnChannelKey(KeyOf(1317), "", true, 6).value_or("x"), "");
    EXPECT_FALSE(ApplyOwnChannelKey(KeyOf(1282), "abcdef", true, 6));
}
