/*
 * Implements the bounded little-endian reader and the append-only writer. Every fixed-width read
 * goes through Take. On success Take hands back a pointer to the next n bytes and advances. On
 * failure it sets the short flag and moves the position to the end, so every later read of one
 * byte or more also fails, and a caller can check Short once after a run of reads. The writer
 * appends to its vector lowest byte first, so each reader method decodes what the writer method of
 * the same name produced.
 */
#include "files/ByteStream.h"

#include <bit>
#include <cstring>

// n is compared with Remaining() rather than adding it to m_nPos, so a huge n cannot wrap around.
// p is left untouched when the read fails.
bool CByteReader::Take(std::size_t n, const std::uint8_t*& p) {
    if (n > Remaining()) {
        m_bShort = true;
        m_nPos = m_nSize;
        return false;
    }
    p = m_p + m_nPos;
    m_nPos += n;
    return true;
}

bool CByteReader::U8(std::uint8_t& v) {
    const std::uint8_t* p;
    if (!Take(1, p)) return false;
    v = p[0];
    return true;
}

bool CByteReader::U16(std::uint16_t& v) {
    const std::uint8_t* p;
    if (!Take(2, p)) return false;
    // Byte 0 is the low byte: the bytes 0x34 0x12 give 0x1234.
    v = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    return true;
}

bool CByteReader::I16(std::int16_t& v) {
    std::uint16_t u;
    if (!U16(u)) return false;
    // Values above 0x7FFF wrap to negative: 0xFFFF becomes -1.
    v = static_cast<std::int16_t>(u);
    return true;
}

bool CByteReader::I32(std::int32_t& v) {
    const std::uint8_t* p;
    if (!Take(4, p)) return false;
    const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                            (static_cast<std::uint32_t>(p[2]) << 16) |
                            (static_cast<std::uint32_t>(p[3]) << 24);
    v = static_cast<std::int32_t>(u);
    return true;
}

bool CByteReader::F32(float& v) {
    std::int32_t n;
    if (!I32(n)) return false;
    // The 32 bits are reinterpreted, not converted: the bytes 00 00 80 3F give 1.0f.
    v = std::bit_cast<float>(static_cast<std::uint32_t>(n));
    return true;
}

bool CByteReader::F64(double& v) {
    const std::uint8_t* p;
    if (!Take(8, p)) return false;
    std::uint64_t u = 0;
    // The loop walks from the last byte down, so byte 0 ends up in the lowest position. This is
    // the same order that I32 uses.
    for (int i = 7; i >= 0; --i)
        u = (u << 8) | p[i];
    v = std::bit_cast<double>(u);
    return true;
}

bool CByteReader::Bytes(std::size_t n, QByteArray& out) {
    const std::uint8_t* p;
    if (!Take(n, p)) return false;
    out = QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n));
    return true;
}

bool CByteReader::Utf16(std::size_t n, QString& out) {
    const std::uint8_t* p;
    // The check is against half the remaining bytes so that 2 * n cannot overflow. On failure it
    // marks the stream short exactly as Take does.
    if (n > Remaining() / 2) {
        m_bShort = true;
        m_nPos = m_nSize;
        return false;
    }
    // Take cannot fail after the check above, so its result is not tested.
    Take(2 * n, p);
    out.resize(static_cast<qsizetype>(n));
    QChar* q = out.data();
    for (std::size_t i = 0; i < n; ++i)
        q[i] = QChar(static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
    return true;
}

bool CByteReader::Line(std::size_t nMax, QByteArray& out) {
    out.clear();
    if (AtEnd()) return false;
    // nMax counts the line feed too. With nMax 6 and the bytes "ZOOM\nX", the result is "ZOOM\n"
    // and the position stops before X. Reaching the end in the middle of a line does not mark the
    // stream short.
    while (out.size() < static_cast<qsizetype>(nMax) && !AtEnd()) {
        const char c = static_cast<char>(m_p[m_nPos++]);
        out.append(c);
        if (c == '\n') break;
    }
    return true;
}

bool CByteReader::U16Array(std::uint16_t* pOut, std::size_t n) {
    if (n == 0) return true;
    const std::uint8_t* p;
    if (n > Remaining() / 2) {
        m_bShort = true;
        m_nPos = m_nSize;
        return false;
    }
    Take(2 * n, p);
    // On a little-endian host the file's byte layout already matches uint16 in memory, so a plain
    // copy is enough.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(pOut, p, 2 * n);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            pOut[i] = static_cast<std::uint16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    }
    return true;
}

void CByteWriter::U16(std::uint16_t v) {
    m_buf.push_back(static_cast<std::uint8_t>(v));
    m_buf.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The lowest byte goes first, matching CByteReader::I32.
void CByteWriter::I32(std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        m_buf.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

void CByteWriter::F32(float v) {
    I32(static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(v)));
}

void CByteWriter::F64(double v) {
    const auto u = std::bit_cast<std::uint64_t>(v);
    for (int i = 0; i < 8; ++i)
        m_buf.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
}

void CByteWriter::Ascii(const char* psz) {
    for (; *psz; ++psz)
        m_buf.push_back(static_cast<std::uint8_t>(*psz));
}

void CByteWriter::Bytes(const QByteArray& bytes) {
    m_buf.insert(m_buf.end(), bytes.begin(), bytes.end());
}

void CByteWriter::Utf16(const QString& str) {
    for (QChar c : str)
        U16(c.unicode());
}
