/*
 * Classifies a cell's text while it is typed and gives the value of a complete one. CellValue
 * parses only what CheckCellText calls a Number, so a text with only a sign or a point never
 * reaches the parser.
 */
#include "analysis/OwnDataCells.h"

#include <QLocale>

ECellText CheckCellText(const QString& strText) {
    if (strText.size() > OWN_DATA_CELL_CHARS) return ECellText::Refused;
    int i = 0;
    // Only one leading sign is skipped; a second sign or one further on is refused.
    if (!strText.isEmpty() && (strText[0] == QLatin1Char('+') || strText[0] == QLatin1Char('-'))) i = 1;
    int nDigits = 0, nPoints = 0;
    for (; i < strText.size(); ++i) {
        const QChar c = strText[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++nDigits;
        else if (c == QLatin1Char('.') && nPoints == 0)
            ++nPoints;
        else
            return ECellText::Refused;
    }
    // A sign and a point with no digit, such as "-.", can still become a number.
    return nDigits > 0 ? ECellText::Number : ECellText::Incomplete;
}

std::optional<double> CellValue(const QString& strText) {
    if (CheckCellText(strText) != ECellText::Number) return std::nullopt;
    QString s = strText;
    // The leading '+' is removed before the text is parsed.
    if (s.startsWith(QLatin1Char('+'))) s.remove(0, 1);
    bool bOk = false;
    const double d = QLocale::c().toDouble(s, &bOk);
    if (!bOk) return std::nullopt;
    return d;
}
