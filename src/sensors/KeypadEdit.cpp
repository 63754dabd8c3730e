/*
 * Applies keypad presses to the edit box's text and caret, and converts the box's text to and from
 * numbers.
 */
#include "sensors/KeypadEdit.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

void CKeypadEdit::Press(QChar key) {
    if (key.isDigit() || key == QLatin1Char('.')) {
        // Clamped in case the selection start lies past the end of the text.
        const int nAt = std::clamp(nSelectionStart, 0, static_cast<int>(strText.size()));
        strText.insert(nAt, key);
    } else if (key == QLatin1Char('<')) {
        strText.chop(1);
    } else {
        return;
    }
    nCursor = static_cast<int>(strText.size());
    nSelectionStart = nCursor;
}

QString FormatKeypadValue(double dValue) {
    return QString::asprintf("%.2f", dValue);
}

std::optional<double> ParseKeypadValue(const QString& strText) {
    bool bOk = false;
    const double dValue = QLocale::c().toDouble(strText.trimmed(), &bOk);
    // Texts that parse to infinity or NaN are refused.
    if (!bOk || !std::isfinite(dValue)) return std::nullopt;
    return dValue;
}

std::optional<float> ParseKeypadSize(const QString& strText) {
    const std::optional<double> value = ParseKeypadValue(strText);
    if (!value || !(*value > 0.0) || *value > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    const float fValue = static_cast<float>(*value);
    // A tiny positive value such as 1e-50 rounds to 0 as a float and is refused here.
    if (!(fValue > 0.0f)) return std::nullopt;
    return fValue;
}
