#pragma once
// Little-endian byte reading and writing, field by field. The reader is
// bounded: a read past the end returns false, leaves its output alone and
// marks the stream as short, so that a cut file never reads beyond its bytes.
#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

class CByteReader {
public:
    CByteReader(const std::uint8_t* pData, std::size_t nSize) : m_p(pData), m_nSize(nSize) {}

    std::size_t Position() const { return m_nPos; }
    std::size_t Remaining() const { return m_nSize - m_nPos; }
    bool AtEnd() const { return m_nPos >= m_nSize; }
    /// A read asked for more bytes than were left.
    bool Short() const { return m_bShort; }

    bool U8(std::uint8_t& v);
    bool I16(std::int16_t& v);
    bool U16(std::uint16_t& v);
    bool I32(std::int32_t& v);
    bool F32(float& v);
    bool F64(double& v);
    /// n raw bytes.
    bool Bytes(std::size_t n, QByteArray& out);
    /// n UTF-16LE code units.
    bool Utf16(std::size_t n, QString& out);
    /// A "line" of at most nMax bytes: stops after a line feed, which is kept.
    /// Returns false only at the end of the bytes.
    bool Line(std::size_t nMax, QByteArray& out);
    /// Steps over n bytes.
    bool Skip(std::size_t n) {
        const std::uint8_t* p;
        return Take(n, p);
    }
    /// Reads n little-endian uint16 values into pOut.
    bool U16Array(std::uint16_t* pOut, std::size_t n);

private:
    bool Take(std::size_t n, const std::uint8_t*& p);

    const std::uint8_t* m_p;
    std::size_t m_nSize;
    std::size_t m_nPos = 0;
    bool m_bShort = false;
};

class CByteWriter {
public:
    std::vector<std::uint8_t>& Buffer() { return m_buf; }
    const std::vector<std::uint8_t>& Buffer() const { return m_buf; }
    void Clear() { m_buf.clear(); }
    std::size_t Size() const { return m_buf.size(); }

    void U8(std::uint8_t v) { m_buf.push_back(v); }
    void I16(std::int16_t v) { U16(static_cast<std::uint16_t>(v)); }
    void U16(std::uint16_t v);
    void I32(std::int32_t v);
    void F32(float v);
    void F64(double v);
    void Ascii(const char* psz);
    void Bytes(const QByteArray& bytes);
    /// UTF-16LE code units of a text.
    void Utf16(const QString& str);

private:
    std::vector<std::uint8_t> m_buf;
};
