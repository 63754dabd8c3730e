/*
 * Converts between Windows-1252 bytes and QString one character per byte, using a 32-entry table
 * for bytes 0x80 to 0x9F in both directions.
 */
#include "sensors/Text8Bit.h"

namespace {
// Windows-1252 bytes 0x80 to 0x9F; every other byte is its Latin-1 code point.
constexpr char16_t HIGH_CONTROLS[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
} // namespace

QString DecodeWindows1252(const QByteArray& bytes) {
    QString str;
    // Sizing first lets each byte write its QChar in place; the text has exactly as many
    // characters as the input has bytes.
    str.resize(bytes.size());
    QChar* p = str.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        p[i] = (b >= 0x80 && b <= 0x9F) ? QChar(HIGH_CONTROLS[b - 0x80]) : QChar(static_cast<char16_t>(b));
    }
    return str;
}

QByteArray EncodeWindows1252(const QString& str) {
    QByteArray bytes;
    bytes.reserve(str.size());
    for (QChar c : str) {
        const char16_t u = c.unicode();
        char b = '?';
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            b = static_cast<char>(u);
        } else {
            // Any other code point is encoded only if the table holds it, as 0x80 plus its index;
            // otherwise it stays '?'.
            for (int i = 0; i < 32; ++i)
                if (HIGH_CONTROLS[i] == u) b = static_cast<char>(0x80 + i);
        }
        bytes.append(b);
    }
    return bytes;
}
