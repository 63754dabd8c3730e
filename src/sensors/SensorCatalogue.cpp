/*
 * Loads one numbered set of sensor definition files from the install folder and answers look-ups
 * on what was read. The files covered are the calibration records of uvf.txt and then uvf_ex.txt
 * (one numbered list), the UTF-16 sensor records of sensors.txt and sensors_ex.txt, the group
 * names of groups.txt, the ID-voltage table and raw copy of AUTOIDLOAD.txt, and the counts of
 * AutoID.txt. Every reader gets its bytes through ReadDefinitionFile, which turns an unopenable,
 * non-regular or oversized file into a message. Parse faults go into a CDefinitionFaults, which
 * shows them as one error per file. LoadSensorDefinitions fixes the order: uvf.txt before
 * uvf_ex.txt so record numbers continue, and sensors before groups so group numbers can be
 * checked.
 */
#include "sensors/SensorCatalogue.h"

#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "platform/SystemPath.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"
#include "sensors/Text8Bit.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Any open failure other than NotAFile counts as Missing, so the caller's own "cannot open"
// message is shown.
enum class EReadResult { Ok, Missing, NotAFile, TooLarge };

/// Reads a whole definition file (they are small); refuses huge ones, and
/// anything but a regular file (a named pipe would block the start-up).
EReadResult ReadWholeFile(const QString& strPath, QByteArray& data, QString& strWhy) {
    QFile file;
    EOpenFailure eFailure = EOpenFailure::None;
    if (!OpenRegularFile(file, strPath, strWhy, &eFailure))
        return eFailure == EOpenFailure::NotAFile ? EReadResult::NotAFile : EReadResult::Missing;
    const qint64 nSize = file.size();
    // The size is checked before anything is read, so an oversized file is never loaded.
    if (nSize > CSensorCatalogue::MAX_FILE_BYTES) return EReadResult::TooLarge;
    // A buffer of the file's size, not of the limit.
    data = file.read(nSize);
    // A file that grew since its size was taken (or reports none): the rest
    // in small pieces, up to the limit.
    constexpr qint64 PIECE = 64 * 1024;
    while (!file.atEnd()) {
        const QByteArray more = file.read(PIECE);
        // An empty read ends the loop even when atEnd() still says false, so a stalled device
        // cannot loop forever.
        if (more.isEmpty()) break;
        data += more;
        // The check follows each piece, so the data can pass the limit by at most one 64 KiB piece
        // before it is refused.
        if (data.size() > CSensorCatalogue::MAX_FILE_BYTES) return EReadResult::TooLarge;
    }
    return EReadResult::Ok;
}

QString SetPath(int nSet, const char* pszName) {
    return QString::fromStdString(
        MakeInstallPathA(QStringLiteral("uvf%1\\%2").arg(nSet).arg(QLatin1String(pszName)).toStdString()));
}

void ShowError(const QString& strText) {
    Notifier().ShowMessage(strText, ENotifyIcon::Error);
}

// Reads a definition file whole; a missing file shows its own message, a
// file too large to be one is refused. Returns whether the data can be read.
bool ReadDefinitionFile(const QString& strPath, const QString& strName, const QString& strMissing,
                        QByteArray& data) {
    QString strWhy;
    switch (ReadWholeFile(strPath, data, strWhy)) {
    case EReadResult::Missing:
        // A missing file gets the caller's message without the error icon; the other refusals are
        // shown as errors.
        Notifier().ShowMessage(strMissing);
        return false;
    case EReadResult::NotAFile:
        ShowError(Msg::DefinitionNotAFile.arg(strName, strWhy));
        return false;
    case EReadResult::TooLarge:
        ShowError(Msg::FileTooLarge.arg(strName));
        return false;
    case EReadResult::Ok:
        break;
    }
    return true;
}

// Numbers in the definition files are written in the C locale.
bool ParseInt(const QByteArray& token, int& nOut) {
    // On failure nOut keeps its earlier value, so callers can rely on defaults they set before.
    bool bOk = false;
    const int n = token.toInt(&bOk, 10);
    if (bOk) nOut = n;
    return bOk;
}
bool ParseInt(QStringView token, int& nOut) {
    bool bOk = false;
    const int n = token.toInt(&bOk, 10);
    if (bOk) nOut = n;
    return bOk;
}
bool ParseInt16(const auto& token, std::int16_t& nOut) {
    int n = 0;
    // "40000" parses as an int but lies above 32767, so it is refused rather than wrapped.
    if (!ParseInt(token, n) || n < std::numeric_limits<std::int16_t>::min() ||
        n > std::numeric_limits<std::int16_t>::max())
        return false;
    nOut = static_cast<std::int16_t>(n);
    return true;
}
bool FloatInRange(double d) {
    // Refuses NaN, infinities and doubles a float cannot hold; "1e39" parses as a double but fails
    // here.
    return std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
}
bool ParseFloat(const QByteArray& token, float& fOut) {
    bool bOk = false;
    const double d = token.toDouble(&bOk);
    if (!bOk || !FloatInRange(d)) return false;
    fOut = static_cast<float>(d);
    return true;
}
bool ParseFloat(QStringView token, float& fOut) {
    bool bOk = false;
    const double d = token.toDouble(&bOk);
    if (!bOk || !FloatInRange(d)) return false;
    fOut = static_cast<float>(d);
    return true;
}

/// The lines of an 8-bit text file, each without its CR LF / LF. A line feed
/// at the very end does not start another (empty) line.
std::vector<QByteArray> SplitLines(const QByteArray& data) {
    std::vector<QByteArray> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        if (end < 0) end = data.size();
        QByteArray line = data.mid(start, end - start);
        if (line.endsWith('\r')) line.chop(1);
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

QList<QByteArray> SplitWords(const QByteArray& line) {
    return line.simplified().split(' ');
}

// The line number is kept only for fault messages.
struct CToken {
    QByteArray text;
    int nLine = 0;
};

/// The whitespace-separated tokens of an 8-bit file with their line numbers.
std::vector<CToken> Tokenise(const QByteArray& data) {
    std::vector<CToken> tokens;
    // Lines count from 1 and only '\n' advances them; '\r' counts as a blank, so CR LF ends one
    // line.
    int nLine = 1;
    qsizetype i = 0;
    const qsizetype n = data.size();
    while (i < n) {
        const char c = data[i];
        if (c == '\n') {
            ++nLine;
            ++i;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f') {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < n && !QByteArrayView(" \t\r\n\v\f").contains(data[i]))
            ++i;
        tokens.push_back({data.mid(start, i - start), nLine});
    }
    return tokens;
}

// Each calibration record holds four 16-bit integers followed by these 14 floats.
constexpr int CALIBRATION_FLOATS = 14;
/// Faults listed in a file's message; the rest are counted.
constexpr std::size_t FAULTS_LISTED = 3;

} // namespace

/// The faults found in one definition file, reported in one message.
class CDefinitionFaults {
public:
    // The file name heads the one message Report shows.
    explicit CDefinitionFaults(QString strFile) : m_strFile(std::move(strFile)) {}
    void Add(const QString& strFault) { m_astrFaults.push_back(strFault); }
    bool Empty() const { return m_astrFaults.empty(); }
    /// One message: the file and its number of faults, the first faults one
    /// a line, and how many more there are. Nothing when there is no fault.
    void Report() const {
        if (m_astrFaults.empty()) return;
        const std::size_t n = m_astrFaults.size();
        // With five faults the message states five, lists the first three one per line, then adds
        // the message for two more; a single fault uses the singular text.
        QString strText = n == 1 ? Msg::DefinitionFileOneFault.arg(m_strFile)
                                 : Msg::DefinitionFileFaults.arg(m_strFile).arg(n);
        for (std::size_t i = 0; i < std::min(n, FAULTS_LISTED); ++i)
            strText += QLatin1Char('\n') + m_astrFaults[i];
        if (n > FAULTS_LISTED) strText += QLatin1Char('\n') + Msg::DefinitionFileMoreFaults.arg(n - FAULTS_LISTED);
        ShowError(strText);
    }

private:
    QString m_strFile;
    std::vector<QString> m_astrFaults;
};

CSensorCatalogue::CSensorCatalogue() = default;

// Only the three lists are emptied; the version arrays and the ID-voltage table keep their values.
void CSensorCatalogue::DeleteContents() {
    m_CoefList.clear();
    m_SensorList.clear();
    m_GroupList.clear();
}

void CSensorCatalogue::ReloadSensorDefinitions(int nSet) {
    // Clearing first is required: ReadUvf numbers records from m_CoefList's size, so old entries
    // would make every new record look out of place.
    DeleteContents();
    LoadSensorDefinitions(nSet);
}

void CSensorCatalogue::LoadSensorDefinitions(int nSet) {
    // Zeroed so that an unread or unversioned sensors.txt is not compared with the previous load's
    // version.
    m_anSensorsVersion.fill(0);
    // The two calibration files are one list: a gap where uvf_ex.txt begins
    // is the end of uvf.txt missing, and reported with uvf.txt.
    CDefinitionFaults uvfFaults(QStringLiteral("uvf.txt"));
    CDefinitionFaults uvfExFaults(QStringLiteral("uvf_ex.txt"));
    // ReadUvf gives -1 when the file could not be read, otherwise the number of SS keywords it
    // met.
    const int nBaseRecords = ReadUvf(nSet, false, uvfFaults, nullptr);
    // Without uvf.txt its message says it all: the gap is not reported again.
    CDefinitionFaults unreadBase(QStringLiteral("uvf.txt"));
    // Counts the calibration entries after uvf.txt, placeholders included; one more is the first
    // code uvf_ex.txt should serve.
    const std::size_t nBaseCodes = m_CoefList.size();
    const int nExRecords = ReadUvf(nSet, true, uvfExFaults, nBaseRecords >= 0 ? &uvfFaults : &unreadBase);
    // A readable uvf.txt with no SS keyword and no other fault still gets a fault, so its
    // emptiness is reported.
    if (nBaseRecords == 0 && uvfFaults.Empty()) uvfFaults.Add(Msg::FaultUvfNoRecords);
    // An empty or unreadable extension leaves the codes it serves without calibration.
    if (nExRecords == 0 && uvfExFaults.Empty()) uvfExFaults.Add(Msg::FaultUvfExNoRecords.arg(nBaseCodes + 1));
    uvfFaults.Report();
    uvfExFaults.Report();
    // Sensors are read before groups, because ReadGroupsFile checks the group numbers found in
    // m_SensorList.
    ReadSensorsFile(nSet, false);
    ReadSensorsFile(nSet, true);
    // Only the first element of each four-number version is compared.
    if (m_anSensorsVersion[0] != m_anUvfVersion[0]) ShowError(Msg::SensorsUvfVersionMismatch);
    if (m_anAutoIdVersion[0] != m_anUvfVersion[0]) ShowError(Msg::AutoIdUvfVersionMismatch);
    ReadGroupsFile();
    ReadIdVoltageTable(nSet);
}

// --- uvf.txt / uvf_ex.txt ----------------------------------------------------

void CSensorCatalogue::ReadUvfFile(int nSet, bool bExtension) {
    // Read on its own, uvf_ex.txt has no base fault list, so a gap at its start is reported in its
    // own message.
    CDefinitionFaults faults(QLatin1String(bExtension ? "uvf_ex.txt" : "uvf.txt"));
    ReadUvf(nSet, bExtension, faults, nullptr);
    faults.Report();
}

// Appends to m_CoefList so that entry n-1 always holds record n; each record number must be the
// list size plus one.
int CSensorCatalogue::ReadUvf(int nSet, bool bExtension, CDefinitionFaults& faults, CDefinitionFaults* pBase) {
    const char* pszName = bExtension ? "uvf_ex.txt" : "uvf.txt";
    const QString strName = QLatin1String(pszName);
    QByteArray data;
    if (!ReadDefinitionFile(SetPath(nSet, pszName), strName,
                            bExtension ? Msg::CannotOpenUvfEx : Msg::CannotOpenUvf, data))
        return -1;
    int nRecords = 0;

    const std::vector<CToken> tokens = Tokenise(data);
    const size_t nTokens = tokens.size();
    // A keyword met inside a record means the record is cut short; the keyword is left unread so
    // the main loop handles it.
    auto isKeyword = [&](size_t k) { return tokens[k].text == "SS" || tokens[k].text == "VR"; };
    // A placeholder keeps later records at their places when one is damaged
    // or missing; its calibration type 0 converts to 0 (not in use).
    auto appendPlaceholder = [&](int nRecord) {
        CCoefStruct rec;
        rec.nRecord = nRecord;
        m_CoefList.push_back(rec);
    };

    size_t k = 0;
    // Tokens that are neither VR nor SS are skipped here, which is also how the rest of a refused
    // record is passed over.
    while (k < nTokens) {
        const CToken& tok = tokens[k++];
        if (tok.text == "VR") {
            std::array<std::int16_t, 4> an{};
            int nRead = 0;
            // Reading stops at the first token that is not a 16-bit number, and that token goes
            // back to the main loop; a short line keeps the earlier version.
            while (nRead < 4 && k < nTokens && ParseInt16(tokens[k].text, an[nRead])) {
                ++nRead;
                ++k;
            }
            if (nRead == 4)
                m_anUvfVersion = an;
            else
                faults.Add(Msg::FaultBadVersionLine.arg(tok.nLine));
            continue;
        }
        if (tok.text != "SS") continue;

        // Every SS counts, damaged ones too, so a file of only damaged records does not also get
        // the "no records" fault.
        const bool bFirstRecord = nRecords++ == 0;
        // If uvf.txt ended with record 40, m_CoefList holds 40 entries and the next record
        // expected is 41.
        const int nExpected = static_cast<int>(m_CoefList.size()) + 1;
        int nNumber = 0;
        if (k >= nTokens || isKeyword(k) || !ParseInt(tokens[k].text, nNumber)) {
            faults.Add(Msg::FaultBadCalibrationRecord.arg(tok.nLine).arg(nExpected));
            // A record without a readable number takes the expected place as a placeholder, unless
            // that place lies past the maximum.
            if (nExpected <= MAX_CALIBRATION_RECORDS) appendPlaceholder(nExpected);
            continue;
        }
        ++k;
        // An out-of-range number gets no placeholder; its fields are then skipped as loose tokens.
        if (nNumber < 1 || nNumber > MAX_CALIBRATION_RECORDS) {
            faults.Add(Msg::FaultCalibrationRecordOutOfRange.arg(tok.nLine).arg(nNumber).arg(MAX_CALIBRATION_RECORDS));
            continue;
        }
        // A repeated or earlier number is dropped and the entry already in place stays.
        if (nNumber < nExpected) {
            faults.Add(Msg::FaultCalibrationRecordOutOfPlace.arg(tok.nLine).arg(nNumber).arg(nExpected));
            continue;
        }
        if (nNumber > nExpected) {
            // With 41 expected and 45 found, places 41 to 44 get placeholders before record 45.
            // When this is the first record of uvf_ex.txt, the gap is blamed on uvf.txt's missing
            // end.
            if (bFirstRecord && pBase)
                pBase->Add(Msg::FaultUvfEndMissing.arg(nExpected).arg(nNumber - 1).arg(nNumber));
            else
                faults.Add(Msg::FaultCalibrationRecordsMissing.arg(tok.nLine).arg(nExpected).arg(nNumber - 1));
            for (int n = nExpected; n < nNumber; ++n)
                appendPlaceholder(n);
        }

        CCoefStruct rec;
        rec.nRecord = nNumber;
        // The file's order is the four shorts, then the 14 floats in the order of apfFloat.
        std::int16_t* apnShort[4] = {&rec.nZeroable, &rec.nSpare, &rec.nSerial, &rec.nCalType};
        float* apfFloat[CALIBRATION_FLOATS] = {
            &rec.afSpare[0], &rec.afSpare[1], &rec.afSpare[2], &rec.afA[0], &rec.afA[1],
            &rec.afA[2],     &rec.afA[3],     &rec.afA[4],     &rec.afA[5], &rec.afA[6],
            &rec.fLinLow,    &rec.fLinHigh,   &rec.fOffset,    &rec.fSlope};
        bool bOk = true;
        for (int i = 0; i < 4 && bOk; ++i) {
            bOk = k < nTokens && !isKeyword(k) && ParseInt16(tokens[k].text, *apnShort[i]);
            if (bOk) ++k;
        }
        for (int i = 0; i < CALIBRATION_FLOATS && bOk; ++i) {
            bOk = k < nTokens && !isKeyword(k) && ParseFloat(tokens[k].text, *apfFloat[i]);
            if (bOk) ++k;
        }
        // A record cut short keeps its place as a placeholder, and its partly filled fields are
        // thrown away. Tokens not yet consumed are skipped by the main loop.
        if (!bOk) {
            faults.Add(Msg::FaultBadCalibrationRecord.arg(tok.nLine).arg(nNumber));
            appendPlaceholder(nNumber);
            continue;
        }
        m_CoefList.push_back(rec);
    }
    return nRecords;
}

// --- sensors.txt / sensors_ex.txt -----------------------------------------------

namespace {
bool IsSensorSeparator(QChar c) {
    // Tab, LF, CR and space are the only separators in sensors.txt.
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ';
}

/// Cuts a line of sensors.txt into its fields: returns the next token that
/// starts at or after pos on the line and moves pos past it and past the one
/// separator that ends it. Tokens longer than the line buffer are cut.
QStringView NextToken(QStringView line, qsizetype& pos) {
    // Separators before the token are skipped; on "1  2" with pos 0, the first call returns "1"
    // and leaves pos at 2.
    while (pos < line.size() && IsSensorSeparator(line[pos]))
        ++pos;
    const qsizetype start = pos;
    while (pos < line.size() && !IsSensorSeparator(line[pos]))
        ++pos;
    QStringView token = line.mid(start, pos - start);
    if (pos < line.size()) ++pos; // the separator ending the token
    // The returned view is cut to NAME_CHARS characters, but pos has already moved past the whole
    // token.
    return token.left(CSensorStruct::NAME_CHARS);
}
} // namespace

void CSensorCatalogue::ReadSensorsFile(int nSet, bool bExtension) {
    const char* pszName = bExtension ? "sensors_ex.txt" : "sensors.txt";
    const QString strName = QLatin1String(pszName);
    QByteArray data;
    // The path is built with a leading backslash through MakeInstallPath, unlike SetPath's.
    const QString strPath = MakeInstallPath(QStringLiteral("\\uvf%1\\%2").arg(nSet).arg(strName));
    if (!ReadDefinitionFile(strPath, strName, bExtension ? Msg::CannotOpenSensorsEx : Msg::CannotOpenSensors,
                            data))
        return;
    CDefinitionFaults faults(strName);
    // UTF-16 little-endian; a file without the byte-order mark is something else.
    if (data.size() < 2 || static_cast<unsigned char>(data[0]) != 0xFF ||
        static_cast<unsigned char>(data[1]) != 0xFE) {
        ShowError(Msg::NoByteOrderMark.arg(strName));
        return;
    }
    // An odd byte at the end is ignored; bytes 41 00 decode to 'A'.
    const qsizetype nUnits = (data.size() - 2) / 2;
    QString strText(nUnits, Qt::Uninitialized);
    for (qsizetype i = 0; i < nUnits; ++i) {
        const auto lo = static_cast<unsigned char>(data[2 + 2 * i]);
        const auto hi = static_cast<unsigned char>(data[3 + 2 * i]);
        strText[i] = QChar(static_cast<char16_t>(lo | (hi << 8)));
    }

    // One record per line: group, id, code, unit, decimals, min, max, then the
    // name up to the end of the line. A blank line (also the line break at the
    // end of the file) adds nothing.
    const QStringView text(strText);
    qsizetype lineStart = 0;
    int nLine = 0;
    bool bFirstToken = true;
    while (lineStart < text.size()) {
        ++nLine;
        qsizetype lineEnd = lineStart;
        // A line ends at CR, LF or CR LF; "\r\r" ends two lines, and the second one is blank and
        // skipped.
        while (lineEnd < text.size() && text[lineEnd] != u'\n' && text[lineEnd] != u'\r')
            ++lineEnd;
        const QStringView line = text.mid(lineStart, lineEnd - lineStart);
        lineStart = lineEnd;
        if (lineStart < text.size() && text[lineStart] == u'\r') ++lineStart;
        if (lineStart < text.size() && text[lineStart] == u'\n') ++lineStart;

        qsizetype pos = 0;
        const QStringView first = NextToken(line, pos);
        if (first.isEmpty()) continue;
        // Only the first non-blank line may be a version line; a VR on a later line is parsed as a
        // record and fails.
        if (bFirstToken) {
            bFirstToken = false;
            if (first == u"VR") {
                std::array<std::int16_t, 4> an{};
                bool bOk = true;
                for (int i = 0; i < 4 && bOk; ++i)
                    bOk = ParseInt16(NextToken(line, pos), an[i]);
                if (bOk)
                    m_anSensorsVersion = an;
                else
                    faults.Add(Msg::FaultBadVersionLine.arg(nLine));
                continue;
            }
        }

        CSensorStruct rec;
        // Parsing restarts at the line's beginning, so the first token is read again as the group.
        pos = 0;
        bool bOk = ParseInt16(NextToken(line, pos), rec.nGroup) &&
                   ParseInt16(NextToken(line, pos), rec.nId) && ParseInt16(NextToken(line, pos), rec.nCode);
        if (bOk) {
            const QStringView unit = NextToken(line, pos);
            bOk = !unit.isEmpty();
            // An empty unit is a fault; a longer one is cut to UNIT_CHARS-1 characters.
            rec.strUnit = unit.left(CSensorStruct::UNIT_CHARS - 1).toString();
        }
        bOk = bOk && ParseInt16(NextToken(line, pos), rec.nDecimals) &&
              ParseFloat(NextToken(line, pos), rec.fMin);
        if (bOk) {
            // max: its separator is consumed, the rest of the line is the name.
            while (pos < line.size() && IsSensorSeparator(line[pos]))
                ++pos;
            const qsizetype start = pos;
            while (pos < line.size() && !IsSensorSeparator(line[pos]))
                ++pos;
            bOk = ParseFloat(line.mid(start, pos - start), rec.fMax);
            if (pos < line.size()) ++pos;
            // The rest of the line, inner spaces included, is the name: "0 100 Temperature probe"
            // gives "Temperature probe", while a second space would begin the name.
            rec.strName = line.mid(pos).left(CSensorStruct::NAME_CHARS - 1).toString();
        }
        if (!bOk) {
            // A bad line adds no entry, so later records move up one position in m_SensorList.
            faults.Add(Msg::FaultBadSensorRecord.arg(nLine));
            continue;
        }
        m_SensorList.push_back(rec);
    }
    faults.Report();
}

// --- groups.txt ------------------------------------------------------------------

void CSensorCatalogue::ReadGroupsFile() {
    QByteArray data;
    // groups.txt lies at the install root and is shared by every set.
    if (!ReadDefinitionFile(QString::fromStdString(MakeInstallPathA("\\groups.txt")),
                            QStringLiteral("groups.txt"), Msg::CannotOpenGroups, data))
        return;
    // CR LF becomes LF; a lone CR stays in a name and trips the control-character check below.
    data.replace("\r\n", "\n");
    CDefinitionFaults faults(QStringLiteral("groups.txt"));

    // An optional version line first; without one the first line is a name.
    qsizetype pos = 0;
    const qsizetype firstEnd = data.indexOf('\n') < 0 ? data.size() : data.indexOf('\n');
    const QList<QByteArray> words = SplitWords(data.left(firstEnd));
    if (!words.isEmpty() && words[0] == "VR") {
        std::array<std::int16_t, 4> an{};
        bool bOk = words.size() >= 5;
        for (int i = 0; i < 4 && bOk; ++i)
            bOk = ParseInt16(words[i + 1], an[i]);
        if (bOk) {
            m_anGroupsVersion = an;
        } else {
            faults.Add(Msg::FaultBadVersionLine.arg(1));
        }
        // The position moves past the version line even when it is bad, so that line is never read
        // as a name. Without any LF the position passes the end and no names are read.
        pos = firstEnd + 1;
    }
    // Names end at a tab or a line feed; nothing follows the last terminator.
    // A name with control characters is no text: the file is damaged (a
    // binary file, or one whose lines end in a carriage return alone).
    int nLine = pos > 0 ? 2 : 1;
    // Names end at a tab or an LF, and a group's number is its position plus one. A final LF adds
    // no empty name, but "a\n\nb" does add one.
    while (pos < data.size()) {
        qsizetype end = pos;
        while (end < data.size() && data[end] != '\t' && data[end] != '\n')
            ++end;
        const QByteArray name = data.mid(pos, end - pos);
        // A name with control characters is reported but still added, so the groups after it keep
        // their numbers.
        if (std::any_of(name.begin(), name.end(), [](char c) {
                const auto b = static_cast<unsigned char>(c);
                return b < 0x20 || b == 0x7F;
            }))
            faults.Add(Msg::FaultGroupNameNotText.arg(nLine));
        CGroupText group;
        group.strName = DecodeWindows1252(name).left(CGroupText::NAME_CHARS - 1);
        m_GroupList.push_back(group);
        if (end < data.size() && data[end] == '\n') ++nLine;
        pos = end + 1;
    }
    // The groups of the sensor records read before it need their names.
    int nHighestGroup = 0;
    for (const CSensorStruct& rec : m_SensorList)
        nHighestGroup = std::max<int>(nHighestGroup, rec.nGroup);
    if (m_GroupList.empty())
        faults.Add(Msg::FaultGroupsNoNames);
    else if (nHighestGroup > static_cast<int>(m_GroupList.size()))
        faults.Add(Msg::FaultGroupsMissing.arg(m_GroupList.size()).arg(nHighestGroup));
    faults.Report();
}

// --- AUTOIDLOAD.txt --------------------------------------------------------------

void CSensorCatalogue::ReadIdVoltageTable(int nSet) {
    // The rows are reset before reading; ReadAutoIdLoad fills them as it goes, so a read that
    // stops midway leaves its earlier rows in place.
    m_pIdVoltageTable.fill(CIdVoltageRange{});
    ReadAutoIdLoad(SetPath(nSet, "AUTOIDLOAD.txt"), false);
}

int CSensorCatalogue::LoadAutoIdLoadTable() {
    // The raw copy always comes from UVF_FOLDER_DEFAULT, whichever set is loaded; 1 means read, 0
    // means not.
    m_nAutoIdLoadCount = 0;
    m_pAutoIdLoad.clear();
    const bool bOk = ReadAutoIdLoad(SetPath(UVF_FOLDER_DEFAULT, "AUTOIDLOAD.txt"), true);
    if (!bOk) {
        m_nAutoIdLoadCount = 0;
        m_pAutoIdLoad.clear();
    }
    return bOk ? 1 : 0;
}

bool CSensorCatalogue::ReadAutoIdLoad(const QString& strPath, bool bUploadCopy) {
    const QString strName = QStringLiteral("AUTOIDLOAD.txt");
    QByteArray data;
    if (!ReadDefinitionFile(strPath, strName, Msg::NoAutoIdLoad, data)) return false;
    const std::vector<QByteArray> lines = SplitLines(data);

    // Line 1: "VR", a blank, the version; line 3: the row count and its tag.
    if (bUploadCopy && !lines.empty()) {
        const QList<QByteArray> words = SplitWords(lines[0]);
        int nVersion = 0;
        // Only the upload copy takes the version, which is the leading number of at most four
        // characters of the second word.
        if (words.size() >= 2 && words[0] == "VR" && ParseInt(words[1].left(4), nVersion))
            m_nAutoIdLoadVersion = nVersion;
    }
    int nRows = -1;
    if (lines.size() >= 3) {
        const QByteArray& header = lines[2];
        const qsizetype tag = header.indexOf('\t');
        int n = 0;
        if (tag > 0 && header.mid(tag) == "\t\t//Total Index" && ParseInt(header.left(tag).trimmed(), n) &&
            n >= 0)
            nRows = n;
    }
    if (nRows < 0) {
        ShowError(Msg::AutoIdLoadBadHeader.arg(strName));
        return false;
    }
    CDefinitionFaults faults(strName);
    // Rows past ID_VOLTAGE_ROWS are not stored, yet section 2 is still located with the full
    // nRows.
    const int nUsed = std::min(nRows, ID_VOLTAGE_ROWS);
    if (nRows > ID_VOLTAGE_ROWS) faults.Add(Msg::FaultAutoIdLoadTooManyRows.arg(3).arg(nRows).arg(nUsed));

    // Pairs are stored row by row: section 1's rows come first, then section 2's, two ints each.
    std::vector<int> values(static_cast<size_t>(nUsed) * 4, -1);
    // Section 1 starts after the skipped line 4; section 2 after one more skipped line.
    const size_t firstRow[2] = {4, 4 + static_cast<size_t>(nRows) + 1};
    for (int nSection = 0; nSection < 2; ++nSection) {
        for (int i = 0; i < nUsed; ++i) {
            const size_t nLineIndex = firstRow[nSection] + static_cast<size_t>(i);
            int a = 0, b = 0;
            bool bOk = nLineIndex < lines.size();
            if (bOk) {
                const QList<QByteArray> words = SplitWords(lines[nLineIndex]);
                bOk = words.size() >= 2 && ParseInt(words[0], a) && ParseInt(words[1], b);
            }
            // The first bad row ends the whole read with its fault reported; the ID-voltage rows
            // written before it stay.
            if (!bOk) {
                faults.Add(Msg::FaultAutoIdLoadBadRow.arg(nLineIndex + 1));
                faults.Report();
                return false;
            }
            values[static_cast<size_t>(nSection * nUsed + i) * 2] = a;
            values[static_cast<size_t>(nSection * nUsed + i) * 2 + 1] = b;
            if (!bUploadCopy) {
                if (nSection == 0) {
                    // Section 1 gives the packed ID, and its second number is not used for this
                    // table; section 2 gives the low and high millivolts.
                    m_pIdVoltageTable[i].nPackedId = a;
                } else {
                    m_pIdVoltageTable[i].nLow = a;
                    m_pIdVoltageTable[i].nHigh = b;
                }
            }
        }
    }
    if (bUploadCopy) {
        m_nAutoIdLoadCount = nUsed;
        m_pAutoIdLoad = std::move(values);
    }
    faults.Report();
    return true;
}

// --- AutoID.txt ------------------------------------------------------------------

void CSensorCatalogue::LoadAutoIdFile(int nSet) {
    const QString strName = QStringLiteral("AutoID.txt");
    QByteArray data;
    if (!ReadDefinitionFile(SetPath(nSet, "AutoID.txt"), strName, Msg::CannotOpenAutoId, data)) return;
    const std::vector<QByteArray> lines = SplitLines(data);
    std::array<int, 4> anVersion{};
    bool bVersion = !lines.empty();
    if (bVersion) {
        const QList<QByteArray> words = SplitWords(lines[0]);
        // A VR word and four integers are required; otherwise a plain message is shown and nothing
        // is changed.
        bVersion = words.size() >= 5 && words[0] == "VR";
        for (int i = 0; i < 4 && bVersion; ++i)
            bVersion = ParseInt(words[i + 1], anVersion[i]);
    }
    if (!bVersion) {
        Notifier().ShowMessage(Msg::AutoIdVrFormatError);
        return;
    }
    m_anAutoIdVersion = anVersion;
    // Only ID 0 of each group is preset to 1; every other count keeps its earlier value unless a
    // line sets it.
    for (auto& group : m_anAutoIdCount)
        group[0] = 1;
    CDefinitionFaults faults(strName);

    for (size_t i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty()) continue;
        const QList<QByteArray> words = SplitWords(line);
        int nGroup = 0, nId = 0, nCount = 0;
        if (words.size() < 3 || !ParseInt(words[0], nGroup) || !ParseInt(words[1], nId) ||
            !ParseInt(words[2], nCount) || nCount < 0) {
            faults.Add(Msg::FaultBadAutoIdLine.arg(i + 1));
            continue;
        }
        if (nGroup < 1 || nGroup > AUTOID_GROUPS || nId < 0 || nId >= AUTOID_IDS) {
            faults.Add(Msg::FaultAutoIdOutOfRange.arg(i + 1).arg(nGroup).arg(nId));
            continue;
        }
        // A later line for the same group and ID overwrites the earlier count.
        m_anAutoIdCount[nGroup - 1][nId] = nCount;
    }
    faults.Report();
}

// --- Look-ups ----------------------------------------------------------------

int CSensorCatalogue::SensorIdFromVoltage(int nMilliVolts) const {
    // 4001 to 4999 mV give 0 before the table is looked at.
    if (nMilliVolts >= 4001 && nMilliVolts <= 4999) return 0;
    for (const CIdVoltageRange& row : m_pIdVoltageTable) {
        // Rows are scanned in order, and a row with ID -1 ends the table. A matching row with an
        // ID of 0 or less also gives -1; no match before the end gives 0.
        if (row.nPackedId == -1) return -1;
        if (row.nLow <= nMilliVolts && nMilliVolts <= row.nHigh)
            return row.nPackedId > 0 ? row.nPackedId : -1;
    }
    return 0;
}

QString CSensorCatalogue::GetSensorName(int nGroup, int nId) const {
    // The first record with this group and ID wins; an empty string means none was found.
    for (const CSensorStruct& rec : m_SensorList)
        if (rec.nGroup == nGroup && rec.nId == nId) return rec.strName;
    return {};
}

int CSensorCatalogue::SensorCodeFromGroupId(int nGroup, int nId) const {
    // IDs accepted by IsWirelessSensorCode are returned unchanged, without a look-up.
    if (IsWirelessSensorCode(nId)) return nId;
    for (const CSensorStruct& rec : m_SensorList)
        if (rec.nGroup == nGroup && rec.nId == nId) return rec.nCode;
    return 0;
}

bool CSensorCatalogue::FindSensorByCode(int nCode, QString& strName, int& nGroup0, int& nId,
                                        int& nPosition) const {
    for (size_t i = 0; i < m_SensorList.size(); ++i) {
        const CSensorStruct& rec = m_SensorList[i];
        if (rec.nCode != nCode) continue;
        strName = rec.strName;
        // The group is returned zero-based here, unlike in the other look-ups.
        nGroup0 = rec.nGroup - 1;
        nId = rec.nId;
        nPosition = static_cast<int>(i);
        return true;
    }
    return false;
}

int CSensorCatalogue::GetAutoIdCount(int nGroup, int nId) const {
    if (nGroup < 1 || nId < 0 || nGroup > AUTOID_GROUPS || nId >= AUTOID_IDS) return 0;
    return m_anAutoIdCount[nGroup - 1][nId];
}

// When nothing matches, the list size is returned, one past the end; SensorAt gives nullptr for
// it.
int CSensorCatalogue::FindSensorIndex(int nGroup, int nId) const {
    for (size_t i = 0; i < m_SensorList.size(); ++i)
        if (m_SensorList[i].nGroup == nGroup && m_SensorList[i].nId == nId) return static_cast<int>(i);
    return static_cast<int>(m_SensorList.size());
}

const CCoefStruct* CSensorCatalogue::CalibrationForCode(int nCode) const {
    // Code n maps to m_CoefList[n-1]. The placeholders keep that mapping true, and a placeholder
    // holds calibration type 0.
    if (nCode < 1 || nCode > static_cast<int>(m_CoefList.size())) return nullptr;
    return &m_CoefList[static_cast<size_t>(nCode - 1)];
}

const CSensorStruct* CSensorCatalogue::SensorAt(int nPosition) const {
    if (nPosition < 0 || nPosition >= static_cast<int>(m_SensorList.size())) return nullptr;
    return &m_SensorList[static_cast<size_t>(nPosition)];
}

CSensorStruct* CSensorCatalogue::SensorAt(int nPosition) {
    if (nPosition < 0 || nPosition >= static_cast<int>(m_SensorList.size())) return nullptr;
    return &m_SensorList[static_cast<size_t>(nPosition)];
}

const CGroupText* CSensorCatalogue::GroupAt(int nGroup) const {
    // Group numbers are one-based, matching their positions in groups.txt.
    if (nGroup < 1 || nGroup > static_cast<int>(m_GroupList.size())) return nullptr;
    return &m_GroupList[static_cast<size_t>(nGroup - 1)];
}
