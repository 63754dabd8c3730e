#pragma once
// What the fuzz targets share: a notifier that forgets every message (the
// default one records them, which a run of millions of inputs cannot
// afford), the check that aborts on a broken promise, a private folder for
// the inputs that a reader takes from a file, and a little reader of the
// input's set-up bytes.
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

/// Aborts with the failed condition when a reader breaks a promise.
#define FUZZ_CHECK(cond)                                                                                     \
    do {                                                                                                     \
        if (!(cond)) {                                                                                       \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #cond);               \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace FuzzSupport {
/// Installs the forgetting notifier (once per process).
void QuietNotifier();
/// A folder of this process's own under the temporary folder, created once
/// and removed when the process ends.
const QString& ScratchDir();
/// Writes the bytes to a file (replacing it); aborts when it cannot.
void WriteFile(const QString& strPath, const std::uint8_t* pData, std::size_t nSize);
/// The shipped sensor-definition set of the source tree (data/install).
QString SourceDataDir();
} // namespace FuzzSupport

/// Takes set-up values from the front of an input; past its end every value is 0.
class CFuzzInput {
public:
    CFuzzInput(const std::uint8_t* pData, std::size_t nSize) : m_p(pData), m_nSize(nSize) {}
    std::uint8_t Byte() { return m_nPos < m_nSize ? m_p[m_nPos++] : 0; }
    std::uint16_t Word() {
        const std::uint16_t lo = Byte();
        return static_cast<std::uint16_t>(lo | (Byte() << 8));
    }
    std::uint32_t Dword() {
        const std::uint32_t lo = Word();
        return lo | (static_cast<std::uint32_t>(Word()) << 16);
    }
    bool Bit() { return (Byte() & 1) != 0; }
    /// A value in 0 .. n-1.
    int Pick(int n) { return n > 0 ? Byte() % n : 0; }
    const std::uint8_t* Rest() const { return m_p + m_nPos; }
    std::size_t RestSize() const { return m_nPos < m_nSize ? m_nSize - m_nPos : 0; }
    /// Takes up to n bytes.
    std::size_t Take(std::size_t n, const std::uint8_t*& p) {
        const std::size_t k = n < RestSize() ? n : RestSize();
        p = Rest();
        m_nPos += k;
        return k;
    }

private:
    const std::uint8_t* m_p;
    std::size_t m_nSize;
    std::size_t m_nPos = 0;
};
