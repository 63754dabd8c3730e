/*
 * Tests the keypad editing model and its number helpers. Press edits a CKeypadEdit's text at its
 * selection start, then moves the caret and the selection to the end, so later keys append.
 * FormatKeypadValue writes numbers with two decimals. ParseKeypadValue reads them with a point
 * separator whatever the locale, and ParseKeypadSize also requires a positive float.
 */
#include "sensors/KeypadEdit.h"

#include <gtest/gtest.h>

TEST(KeypadEditTest, KeysEditTheTextAndPutTheCaretAtTheEnd) {
    const struct {
        const char* szStart;
        int nSelectionStart;
        const char* szKeys;
        const char* szExpected;
    } kCases[] = {
        {"", 0, "54.73", "54.73"},
        // "<" removes the last character wherever the caret is.
        {"12.5", 4, "<", "12."},
        {"12.5", 0, "<", "12."},
        {"12.5", 2, "<<", "12"},
        {"", 0, "<", ""},
        // A key is inserted at the start of the selection, the caret then at
        // the end, so the following keys go to the end.
        {"12.5", 1, "9", "192.5"},
        {"12.5", 0, "34", "312.54"},
        {"54.73", 5, "<<<<<<1", "1"},
        // Keys the keypad does not have change nothing.
        {"7", 1, "a-", "7"},
    };
    // Worked case: "12.5" with the caret at 0 and keys "34". The "3" goes in at position 0, giving
    // "312.5". The caret is then at the end, so the "4" appends, giving "312.54".
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.szStart) + " + " + c.szKeys);
        CKeypadEdit edit{QString::fromLatin1(c.szStart), c.nSelectionStart, c.nSelectionStart};
        for (const char* p = c.szKeys; *p; ++p)
            edit.Press(QLatin1Char(*p));
        EXPECT_EQ(edit.strText, QString::fromLatin1(c.szExpected));
        EXPECT_EQ(edit.nCursor, edit.strText.size());
        EXPECT_EQ(edit.nSelectionStart, edit.strText.size());
    }
}

TEST(KeypadEditTest, NumbersAreShownWithTwoDecimalsAndReadInTheCLocale) {
    EXPECT_EQ(FormatKeypadValue(54.73), "54.73");
    EXPECT_EQ(FormatKeypadValue(20.0), "20.00");
    // 109.456 rounds to "109.46", and 20 keeps its trailing zeros.
    EXPECT_EQ(FormatKeypadValue(109.456), "109.46");

    const struct {
        const char* szText;
        std::optional<double> value;
    } kCases[] = {
        {"54.73", 54.73},
        {" 20 ", 20.0},
        {"0.5", 0.5},
        {"0", 0.0},
        {"", std::nullopt},
        {".", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1,5", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szText);
        // Spaces around the number are ignored. A comma, a second point or trailing letters make
        // the whole text invalid.
        const std::optional<double> value = ParseKeypadValue(QString::fromLatin1(c.szText));
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_DOUBLE_EQ(*value, *c.value);
        }
    }
}

TEST(KeypadEditTest, ASizeIsANumberAboveZero) {
    const struct {
        const char* szText;
        std::optional<float> value;
    } kCases[] = {
        {"54.73", 54.73f},      {"0.01", 0.01f},         {"0", std::nullopt},
        {"0.00", std::nullopt}, {"-5", std::nullopt},    {"", std::nullopt},
        {"1e40", std::nullopt}, {"1e-50", std::nullopt}, {"x", std::nullopt},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szText);
        // "1e40" and "1e-50" lie outside what a positive float can hold, so both are refused like
        // "0".
        const std::optional<float> value = ParseKeypadSize(QString::fromLatin1(c.szText));
        ASSERT_EQ(value.has_value(), c.value.has_value());
        if (value) {
            EXPECT_FLOAT_EQ(*value, *c.value);
        }
    }
}
