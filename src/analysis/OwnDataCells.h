#pragma once
// The rule for a cell of the own-data table: a number written with an
// optional sign, digits and at most one point, of bounded length. Parsed and
// formatted in the C locale, whatever the desktop's language.
#include <QString>

#include <optional>

/// Longest text a cell takes.
constexpr int OWN_DATA_CELL_CHARS = 14;

enum class ECellText {
    Number,     // a whole number text: "12", "-0.5", "+3."
    Incomplete, // may still become one: "", "-", ".", "-."
    Refused,    // can never become one
};

ECellText CheckCellText(const QString& strText);
/// The value of a complete cell; nothing for an incomplete or refused text.
std::optional<double> CellValue(const QString& strText);
