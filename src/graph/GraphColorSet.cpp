/*
 * Stores a colour set as one text line of seven numbers and reads it back. FormatColorSetting
 * writes the line; ParseColorSetting reads it through CFieldReader, a cursor that takes fields in
 * order. ReadColorSetting and WriteColorSetting apply this to one file. LoadColorSettings and
 * SaveColorSettings resolve the data folder, report it through strDataFolder and use
 * colorsetting.txt in it.
 */
#include "graph/GraphColorSet.h"

#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "platform/SaveFile.h"
#include "platform/SystemPath.h"
#include "resources/StringTable.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

/// A cursor over the line, reading numbers as the C library's scanf does in
/// the C locale, but refusing signs on unsigned fields and numbers that do
/// not fit.
class CFieldReader {
public:
    explicit CFieldReader(const QByteArray& line) : m_line(line) {}

    void SkipSpace() {
        while (m_nPos < m_line.size() && std::isspace(static_cast<unsigned char>(m_line[m_nPos])))
            ++m_nPos;
    }
    // Only a '+' is skipped; a '-' leaves no digit and fails. The 64-bit sum is checked after each
    // digit, so a value above 32 bits fails instead of wrapping.
    bool ReadUnsigned(std::uint32_t& nValue) {
        SkipSpace();
        if (m_nPos < m_line.size() && m_line[m_nPos] == '+') ++m_nPos;
        std::uint64_t n = 0;
        const qsizetype nStart = m_nPos;
        while (m_nPos < m_line.size() && m_line[m_nPos] >= '0' && m_line[m_nPos] <= '9') {
            n = n * 10 + static_cast<unsigned>(m_line[m_nPos] - '0');
            if (n > std::numeric_limits<std::uint32_t>::max()) return false;
            ++m_nPos;
        }
        if (m_nPos == nStart) return false;
        nValue = static_cast<std::uint32_t>(n);
        return true;
    }
    // The magnitude may reach INT_MAX + 1 so that -2147483648 reads; the check after the sign then
    // rejects +2147483648.
    bool ReadInt(int& nValue) {
        SkipSpace();
        bool bNegative = false;
        if (m_nPos < m_line.size() && (m_line[m_nPos] == '+' || m_line[m_nPos] == '-'))
            bNegative = m_line[m_nPos++] == '-';
        long long n = 0;
        const qsizetype nStart = m_nPos;
        while (m_nPos < m_line.size() && m_line[m_nPos] >= '0' && m_line[m_nPos] <= '9') {
            n = n * 10 + (m_line[m_nPos] - '0');
            if (n > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return false;
            ++m_nPos;
        }
        if (m_nPos == nStart) return false;
        n = bNegative ? -n : n;
        if (n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min()) return false;
        nValue = static_cast<int>(n);
        return true;
    }
    /// The literal that must follow a colour.
    bool Expect(char c) {
        if (m_nPos < m_line.size() && m_line[m_nPos] == c) {
            ++m_nPos;
            return true;
        }
        return false;
    }

private:
    QByteArray m_line;
    qsizetype m_nPos = 0;
};

QString ColorSettingPath(const QString& strFolder) {
    return JoinPath(strFolder, COLOR_SETTING_FILE);
}

} // namespace

// "%ul" is %u followed by a literal l, the colour marker ParseColorSetting expects; the width is
// written without it.
QString FormatColorSetting(const CGraphColorSet& set) {
    QString s;
    for (COLORREF cr : set.m_clrChannel)
        s += QString::asprintf("%ul ", static_cast<unsigned>(cr));
    s += QString::asprintf("%ul ", static_cast<unsigned>(set.m_clrGrid));
    s += QString::asprintf("%d ", set.m_nLineWidth);
    s += QString::asprintf("%ul", static_cast<unsigned>(set.m_clrBackground));
    return s;
}

int ParseColorSetting(const QString& strLine, CGraphColorSet& set) {
    CFieldReader reader(strLine.toLatin1());
    int nFields = 0;
    // A colour is a number followed by the letter l; it is taken as soon as
    // its number reads (only the following fields are lost when the l is missing).
    auto readColor = [&](COLORREF& cr) {
        std::uint32_t n = 0;
        if (!reader.ReadUnsigned(n)) return false;
        // Only the low 24 bits are kept.
        cr = n & 0x00FFFFFF;
        ++nFields;
        return reader.Expect('l');
    };
    for (COLORREF& cr : set.m_clrChannel)
        if (!readColor(cr)) return nFields;
    if (!readColor(set.m_clrGrid)) return nFields;
    int nWidth = 0;
    if (!reader.ReadInt(nWidth)) return nFields;
    // Out-of-range widths are bounded: 9 becomes 5 and 0 becomes 1.
    set.m_nLineWidth = std::clamp(nWidth, CGraphColorSet::MIN_LINE_WIDTH, CGraphColorSet::MAX_LINE_WIDTH);
    ++nFields;
    // The background is read into a copy, so a failed read keeps the old colour; its result is not
    // checked because no field follows.
    COLORREF crBack = set.m_clrBackground;
    readColor(crBack);
    set.m_clrBackground = crBack;
    return nFields;
}

bool ReadColorSetting(const QString& strPath, CGraphColorSet& set) {
    QFile file;
    QString strWhy;
    if (!OpenRegularFile(file, strPath, strWhy)) return false;
    // Reads at most 99 bytes. The result is true once the file opens, however few fields parse.
    const QByteArray line = file.readLine(100);
    ParseColorSetting(QString::fromLatin1(line), set);
    return true;
}

bool WriteColorSetting(const QString& strPath, const CGraphColorSet& set, QString* pstrWhy) {
    // QSaveFile writes beside the target, so the old file stays until FinishSaveFile, told whether
    // every byte was written, completes or drops the write.
    QSaveFile file(strPath);
    QString strError;
    if (!file.open(QIODevice::WriteOnly)) {
        if (pstrWhy) *pstrWhy = file.errorString();
        return false;
    }
    const QByteArray bytes = FormatColorSetting(set).toLatin1();
    if (FinishSaveFile(file, file.write(bytes) == bytes.size(), strError)) return true;
    if (pstrWhy) *pstrWhy = strError;
    return false;
}

void LoadColorSettings(CGraphColorSet& set, QString& strDataFolder) {
    // strDataFolder is only set when a data folder path exists.
    const QString strFolder = DataFolderPath();
    if (strFolder.isEmpty()) return;
    strDataFolder = strFolder;
    ReadColorSetting(ColorSettingPath(strFolder), set);
}

bool SaveColorSettings(const CGraphColorSet& set, QString& strDataFolder) {
    const QString strFolder = DataFolderPath();
    if (strFolder.isEmpty()) return false;
    strDataFolder = strFolder;
    const QString strPath = ColorSettingPath(strFolder);
    QString strWhy;
    // When the folder cannot be made, its reason is kept and no write is tried; either failure
    // shows the path with native separators.
    if (!QDir().mkpath(strFolder)) strWhy = Msg::FolderNotMade.arg(strFolder);
    if (!strWhy.isEmpty() || !WriteColorSetting(strPath, set, &strWhy)) {
        Notifier().ShowMessage(COLOR_SETTING_WRITE_FAILED.arg(QDir::toNativeSeparators(strPath),
                                                              strWhy.isEmpty() ? QString() : strWhy),
                               ENotifyIcon::Warning);
        return false;
    }
    return true;
}
