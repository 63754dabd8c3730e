#pragma once
// The on-screen numeric keypad of the rotary-motion and photogate set-up
// dialogs, without the widgets: what a key press does to the edit box's text
// and caret, and how the box's number is shown and read (always in the C
// locale, never the user's).
#include <QChar>
#include <QString>

#include <optional>

/// The edit box as the keypad sees it: its text, the start of its selection
/// and the caret.
struct CKeypadEdit {
    QString strText;
    int nSelectionStart = 0;
    int nCursor = 0;

    /// A digit or "." is inserted at the start of the selection (the selection
    /// itself stays); "<" removes the last character of the text wherever the
    /// caret is. Either way the caret goes to the end of the text. Any other
    /// key changes nothing.
    void Press(QChar key);
};

/// The keys of the keypad in the order of their buttons: "1" to "9", "0", ".", "<".
inline constexpr char KEYPAD_KEYS[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '.', '<'};

/// The number as the set-up dialogs show it: two decimals, C locale.
QString FormatKeypadValue(double dValue);

/// The box's text as a number (C locale; surrounding blanks allowed); nothing
/// when the text is not a number.
std::optional<double> ParseKeypadValue(const QString& strText);

/// A size the user typed (a disc diameter, an object width, in mm): a number
/// above 0 that a 32-bit float holds; nothing otherwise.
std::optional<float> ParseKeypadSize(const QString& strText);
