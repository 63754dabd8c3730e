/*
 * Reads and writes capture files, .tka and the .vqd variant. A file holds a header (magic, channel
 * entries, rate, duration, sample count), then a block of 16-bit samples per channel, then a run
 * of tagged sections. CParser reads the header and sections through a CByteReader; running out of
 * bytes throws CCut and a bad value throws CDamaged, and Parse turns both into messages.
 * ReadCaptureFileData leaves the sample blocks in the file and reads only the header and sections.
 * When the sections do not start where the stated count puts them, FindTrueSampleCount and
 * CountNotBorneOut look for the count at which they do. Writing emits the header, the streamed
 * samples and the sections, in that order.
 */
#include "files/CaptureFile.h"

#include "files/ByteStream.h"
#include "graph/MouseTools.h"
#include "platform/SaveFile.h"
#include "platform/SystemPath.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"
#include "sensors/Text8Bit.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace CaptureFile {
// StreamSamples passes this result to ICaptureSampleSource::ReadSamples for each channel it
// writes, using the channel's SampleCode. Only these three codes give true.
bool IsScaledValueCode(int nCode) {
    return nCode == 573 || nCode == 659 || nCode == 684;
}

namespace {
// A tag as people can read it: a byte that is not printable as \xNN.
QString ShownTag(const QByteArray& tag) {
    // Example: "AB\n" is shown as AB\x0A. The hex digits are upper case and always two wide.
    QString str;
    for (char c : tag) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F)
            str += QLatin1Char(c);
        else
            str += QStringLiteral("\\x") + QString::number(u, 16).rightJustified(2, QLatin1Char('0')).toUpper();
    }
    return str;
}
} // namespace

// Maps the header's channel combination to the number of channel entries that follow it. -1 reads
// zero entries. Any code outside -1..11 gives -1, which both Header and the DATANA section treat
// as damage.
int EntriesForCombination(int nCombo) {
    switch (nCombo) {
    case -1:
        return 0;
    case 0:
        return 1;
    case 1:
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
        return 2;
    case 4:
    case 8:
    case 9:
    case 10:
        return 3;
    case 11:
        return 4;
    default:
        return -1;
    }
}
} // namespace CaptureFile

using namespace CaptureFile;

// Zoom reads, and CaptureFileSectionBytes writes, abState, adMin and adMax with no length field. A
// mismatch with GraphTools' level count would therefore shift every section that follows.
static_assert(CCaptureFileState::ZOOM_LEVELS == GraphTools::FILE_ZOOM_LEVELS,
              "the ZOOM section holds one window per level");

// Either separator counts, so both Windows and Unix paths split correctly. With no separator, the
// whole text is the name.
QString FileNamePart(const QString& strPath) {
    const qsizetype n = std::max(strPath.lastIndexOf('/'), strPath.lastIndexOf('\\'));
    return n < 0 ? strPath : strPath.mid(n + 1);
}

// The extension is taken from the name part only, so "a.b/c" has none. It is lower-cased: "X.TKA"
// gives "tka".
QString FileExtension(const QString& strPath) {
    const QString strName = FileNamePart(strPath);
    const qsizetype n = strName.lastIndexOf('.');
    return n < 0 ? QString() : strName.mid(n + 1).toLower();
}

// A name ending in a dot has an empty extension but still loses the dot: "x." gives "x". A name
// without any dot comes back unchanged.
QString PathWithoutExtension(const QString& strPath) {
    const QString strExt = FileExtension(strPath);
    return strExt.isEmpty() && !FileNamePart(strPath).endsWith('.') ? strPath
                                                                    : strPath.left(strPath.lastIndexOf('.'));
}

// A .tka or .vqd path, or a folder, is proposed as it is. For any other file, the .tka of the same
// complete base name beside it is proposed when it exists ("run.1.csv" gives "run.1.tka");
// otherwise that file's folder is proposed.
QString OpenProposal(const QString& strPath) {
    const QString strExtension = FileExtension(strPath);
    if (strExtension == QLatin1String("tka") || strExtension == QLatin1String("vqd")) return strPath;
    const QFileInfo info(strPath);
    if (info.isDir()) return strPath;
    const QString strCapture = info.dir().filePath(info.completeBaseName() + QStringLiteral(".tka"));
    if (QFileInfo(strCapture).isFile()) return strCapture;
    return info.absolutePath();
}

namespace {

// A tag, magic or marker with its trailing white space removed.
QByteArray TrimRight(const QByteArray& bytes) {
    // Trims the same characters as isspace in the C locale. Example: "ZOOM\n" becomes "ZOOM".
    qsizetype n = bytes.size();
    while (n > 0 && (bytes[n - 1] == ' ' || bytes[n - 1] == '\n' || bytes[n - 1] == '\r' ||
                     bytes[n - 1] == '\t' || bytes[n - 1] == '\v' || bytes[n - 1] == '\f'))
        --n;
    return bytes.left(n);
}

// Thrown inside the parser only, caught by ParseCaptureFile.
struct CDamaged {
    QString strReason;
};
// Carries no reason. In the header it becomes the cut-short message in Parse. Inside Sections it
// only sets bCutShort and keeps what was already read.
struct CCut {};

class CParser {
public:
    // The reader holds pointers into bytes, so bytes must outlive the parser. Parse passes
    // data.rawFile for this.
    CParser(const QByteArray& bytes, bool bVqd, int nCapacity, CCaptureFileData& data)
        : m_in(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
               static_cast<std::size_t>(bytes.size())),
          m_bVqd(bVqd), m_nCapacity(nCapacity), m_d(data) {}

    // Returns an empty text on success, else the Part's message or a reason.
    void Header(QString& strHeaderError) {
        QByteArray line;
        // The magic is six characters; a line feed before that ends it early.
        m_in.Line(6, line);
        const QByteArray strMagic = TrimRight(line);
        // The four accepted magics set two independent things. nFileLayout 2 gives every channel a
        // sample block (see the loop at the end of Header); layout 1 gives a block only to
        // channels that are on. bWideText selects UTF-16 texts over 8-bit ones.
        if (strMagic == "VKRBFJ") {
            m_d.nFileLayout = 1;
            m_d.bWideText = false;
        } else if (strMagic == "VKRBF2") {
            m_d.nFileLayout = 2;
            m_d.bWideText = false;
        } else if (strMagic == "VKRBF3") {
            m_d.nFileLayout = 1;
            m_d.bWideText = true;
        } else if (strMagic == "VKRBF4") {
            m_d.nFileLayout = 2;
            m_d.bWideText = true;
        } else {
            // A capture file of an unknown version keeps its header message;
            // any other file is told apart in plain words.
            m_bNotCaptureFile = !line.isEmpty() && !QByteArray("VKRBF").startsWith(line.left(5));
            strHeaderError = FileMsg::HeaderError;
            return;
        }
        m_d.strMagic = strMagic;
        m_d.bVqd = m_bVqd;

        // The combination is followed by one (index, code) pair per entry, each field 16 bits.
        m_d.nChannelCombo = I32();
        const int nEntries = EntriesForCombination(m_d.nChannelCombo);
        if (nEntries < 0) throw CDamaged{FileMsg::DamagedChannelCombination.arg(m_d.nChannelCombo)};
        for (int e = 0; e < nEntries; ++e) {
            const int nIndex = I16();
            // The code is taken as unsigned 16-bit, so codes above 32767 stay positive.
            const int nCode = static_cast<WORD>(I16());
            if (nIndex < 0 || nIndex >= CHANNEL_COUNT) {
                // A .vqd file skips an entry with an out-of-range index; a .tka file is refused.
                if (m_bVqd) continue;
                throw CDamaged{FileMsg::DamagedChannelIndex.arg(nIndex)};
            }
            m_d.abChannelOn[nIndex] = 1;
            m_d.anSensorCode[nIndex] = static_cast<WORD>(nCode);
        }
        m_d.nRateCode = I32();
        if (m_d.nRateCode <= 0 || m_d.nRateCode > MAX_RATE_CODE)
            throw CDamaged{FileMsg::DamagedRateCode.arg(m_d.nRateCode)};
        m_d.nDuration = I32();
        if (m_d.nDuration < 0 || m_d.nDuration > MAX_DURATION_SECONDS)
            throw CDamaged{FileMsg::DamagedCaptureTime.arg(m_d.nDuration)};

        QByteArray marker;
        // The writer puts "data" with no line feed, so exactly four bytes are read and the count
        // follows directly.
        m_in.Line(4, marker);
        // A short read here means the file ended inside the header and is reported as cut. A
        // different marker gets its own header message.
        if (m_in.Short() || TrimRight(marker) != "data") {
            if (m_in.Short()) throw CCut{};
            strHeaderError = FileMsg::DataHeaderError;
            return;
        }
        m_d.nSampleCount = I32();
        // The count is also capped by the caller's capacity, so a file cannot ask for more samples
        // than the store holds.
        if (m_d.nSampleCount < 0 || m_d.nSampleCount > std::min(MAX_SAMPLES, m_nCapacity))
            throw CDamaged{FileMsg::DamagedSampleCount.arg(m_d.nSampleCount)};
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            if (!m_d.abChannelOn[ch] && m_d.nFileLayout != 2) continue;
            // Parse sets m_nSamplesInFileAt: 0 when only the header was read, and the header's end
            // when the bytes are the header followed directly by the sections. In both cases the
            // offsets are computed instead of skipped. From a header-only parse, callers use only
            // which offsets are >= 0.
            if (m_nSamplesInFileAt >= 0) {
                // The blocks stay in the file; the bytes here go on with the sections.
                m_d.anSampleOffset[ch] = m_nSamplesInFileAt;
                m_nSamplesInFileAt += 2 * static_cast<qint64>(m_d.nSampleCount);
                continue;
            }
            // Here the samples are among the bytes. Their offset is the reader position, and they
            // are skipped without being decoded.
            m_d.anSampleOffset[ch] = static_cast<qsizetype>(m_in.Position());
            if (!m_in.Skip(2 * static_cast<std::size_t>(m_d.nSampleCount))) throw CCut{};
        }
    }

    // Reads tag after tag until the bytes end. An unknown tag is counted and the first one
    // remembered, and reading resumes right after that tag, because an unknown section's length
    // cannot be known. A cut section ends reading quietly with bCutShort set; damage goes on up to
    // Parse.
    void Sections() {
        QByteArray line;
        while (!m_in.AtEnd()) {
            m_in.Line(6, line);
            const QByteArray strTag = TrimRight(line);
            try {
                if (!Section(strTag)) {
                    // The post-increment makes this true only the first time, so the shown form of
                    // the first unknown tag is kept.
                    if (m_d.nUnknownTags++ == 0) m_d.strFirstUnknownTag = ShownTag(line);
                }
            } catch (const CCut&) {
                m_d.bCutShort = true;
                return;
            } catch (const CDamaged& e) {
                // After a tag it does not know, the reader may be taking the
                // bytes of that section for tags and fields: both are named.
                if (m_d.nUnknownTags > 0)
                    throw CDamaged{FileMsg::DamagedAfterUnknownTag.arg(e.strReason, m_d.strFirstUnknownTag)};
                throw;
            }
        }
    }

private:
    // Each helper turns a short read into CCut, so section code can read its fields one after
    // another without checks.
    int I32() {
        std::int32_t v;
        if (!m_in.I32(v)) throw CCut{};
        return v;
    }
    int I16() {
        std::int16_t v;
        if (!m_in.I16(v)) throw CCut{};
        return v;
    }
    BYTE U8() {
        std::uint8_t v;
        if (!m_in.U8(v)) throw CCut{};
        return v;
    }
    float F32() {
        float v;
        if (!m_in.F32(v)) throw CCut{};
        return v;
    }
    double F64() {
        double v;
        if (!m_in.F64(v)) throw CCut{};
        return v;
    }
    // The length is checked before any text bytes are taken, so a wild length is reported as
    // damage rather than as a cut file.
    int Count(const char* pszWhat) {
        const int n = I32();
        if (n < 0 || n > MAX_TEXT_CHARS)
            throw CDamaged{FileMsg::DamagedTextLength.arg(pszWhat).arg(n)};
        return n;
    }
    // A text of the file's width (b8Bit: 8-bit in every file).
    QString Text(const char* pszWhat, bool b8Bit = false) {
        // n counts characters: n bytes when 8-bit, 2n bytes when wide.
        const int n = Count(pszWhat);
        if (b8Bit || !m_d.bWideText) {
            QByteArray bytes;
            if (!m_in.Bytes(static_cast<std::size_t>(n), bytes)) throw CCut{};
            return DecodeWindows1252(bytes);
        }
        QString str;
        if (!m_in.Utf16(static_cast<std::size_t>(n), str)) throw CCut{};
        return str;
    }
    // The .vqd variant's print, title and unit texts: count, a skipped short
    // line, then UTF-16 units.
    QString VqdText(const char* pszWhat) {
        if (!m_bVqd) return Text(pszWhat);
        const int n = Count(pszWhat);
        QByteArray skip;
        // Line(2) drops up to two bytes, fewer if a line feed comes first. Being already at the
        // end counts as a cut.
        if (!m_in.Line(2, skip)) throw CCut{};
        QString str;
        if (!m_in.Utf16(static_cast<std::size_t>(n), str)) throw CCut{};
        return str;
    }
    CFileLabel Label(const char* pszWhat) {
        CFileLabel label;
        label.m_bVisible = U8();
        label.m_strText = Text(pszWhat);
        return label;
    }
    std::array<QString, CHANNEL_COUNT> Texts4(const char* pszWhat) {
        std::array<QString, CHANNEL_COUNT> a;
        for (auto& s : a)
            s = VqdText(pszWhat);
        return a;
    }
    // For ZOOMIF (bScale true), every min and max is multiplied by 1000 on reading. The writer
    // only ever writes ZOOM, unscaled.
    void Zoom(bool bScale) {
        CCaptureFileData::CZoom z;
        // Levels up to 12 exist (the second interface kind); the section
        // holds the windows of levels 0 to 9, so a deeper level is read as 9.
        const int nLevel = I32();
        // The bounds are -1 up to the deepest level of any interface kind; anything outside them
        // is damage.
        if (nLevel < -1 || nLevel > GraphTools::MaxZoomLevel(true))
            throw CDamaged{FileMsg::DamagedZoomLevel.arg(nLevel)};
        z.nLevel = GraphTools::ZoomLevelForFile(nLevel);
        for (auto& b : z.abState)
            b = U8();
        for (auto& d : z.adMin)
            d = F64() * (bScale ? 1000.0 : 1.0);
        for (auto& d : z.adMax)
            d = F64() * (bScale ? 1000.0 : 1.0);
        m_d.zoom = z;
    }

    // Reads one section; false for an unknown tag.
    bool Section(const QByteArray& t) {
        // Some tags are honoured in only one variant. In the other variant they fall through to
        // the final else and count as unknown.
        const bool bTka = !m_bVqd;
        if (t == "PRNINF") {
            // The file stores the four print texts in the order 3, 1, 0, 2.
            // CaptureFileSectionBytes writes them in the same order.
            std::array<QString, 4> a;
            a[3] = VqdText("print");
            a[1] = VqdText("print");
            a[0] = VqdText("print");
            a[2] = VqdText("print");
            m_d.astrPrintInfo = a;
        } else if (t == "ZEROCH") {
            CCaptureFileData::CZero z;
            for (auto& b : z.abOn)
                b = U8();
            for (auto& f : z.afOffset)
                f = F32();
            m_d.zero = z;
        } else if (t == "BXNVER" && bTka) {
            m_d.strVersion = Text("version", true);
        } else if (t == "DRPCTR") {
            CCaptureFileData::CDrop d;
            d.nSetting = U8();
            for (auto& f : d.afVolume)
                f = F32();
            m_d.drop = d;
        } else if (t == "ZOOM" && bTka) {
            Zoom(false);
        } else if (t == "ZOOMIF" && m_bVqd) {
            Zoom(true);
        } else if (t == "CHVSCH") {
            CCaptureFileData::CXY xy;
            xy.bMode = U8();
            for (auto& n : xy.anSaved)
                n = I32();
            for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
                xy.anMax[ch] = I32();
                xy.anMin[ch] = I32();
            }
            m_d.xy = xy;
        } else if (t == "CHNSEL") {
            const int n = I32();
            if (n < 0) throw CDamaged{FileMsg::DamagedSelectedChannel.arg(n)};
            // A negative channel is damage. One past the last channel is clamped to CHANNEL_COUNT
            // - 1 instead.
            m_d.nCurChannel = std::min(n, CHANNEL_COUNT - 1);
        } else if (t == "XSCALE" || t == "YSCALE") {
            CCaptureFileData::CRanges r;
            for (auto& d : r.adMin)
                d = F64();
            for (auto& d : r.adMax)
                d = F64();
            (t == "XSCALE" ? m_d.xScale : m_d.yScale) = r;
        } else if (t == "CURSOR") {
            CCaptureFileData::CCursor c;
            c.bHide = U8();
            c.nMode = I32();
            // The values are stored in the order 0, 2, 1, 3, as the writer writes them.
            c.afValue[0] = F32();
            c.afValue[2] = F32();
            c.afValue[1] = F32();
            c.afValue[3] = F32();
            if (m_bVqd) {
                // In .vqd files only values 0 and 1 are multiplied by 1000; values 2 and 3 are
                // kept as read.
                c.afValue[0] *= 1000.0f;
                c.afValue[1] *= 1000.0f;
            }
            m_d.cursor = c;
        } else if (t == "CURLBL") {
            m_d.cursorLabel = Label("cursor label");
        } else if (t == "MEDIAN") {
            std::array<BYTE, CHANNEL_COUNT> a{};
            for (auto& b : a)
                b = U8();
            m_d.abMedian = a;
        } else if (t == "TLSEPT") {
            std::array<BYTE, 2> a{};
            a[0] = U8();
            a[1] = U8();
            m_d.abSeparate = a;
        } else if (t == "DIFFER") {
            std::array<BYTE, 9> a{};
            // Only six of the nine slots are stored, in this order. Slots 1, 2 and 3 stay 0, and
            // the writer uses the same order.
            for (int i : {0, 7, 5, 4, 8, 6})
                a[static_cast<std::size_t>(i)] = U8();
            m_d.abDifferentiation = a;
        } else if (t == "DWNSCA") {
            const int m = I32();
            if (m < 0 || m > CCaptureFileState::DISPLAY_POINTS)
                throw CDamaged{FileMsg::DamagedDisplayValues.arg(m)};
            // Before any row is sized, the remaining bytes must hold at least 32 per display
            // value. A large m in a short file is therefore reported as cut before the vectors
            // grow.
            if (m_in.Remaining() / 32 < static_cast<std::size_t>(m)) throw CCut{};
            CCaptureFileData::CDownscale d;
            for (auto& v : d.adDisplay) {
                v.resize(static_cast<std::size_t>(m));
                for (auto& x : v)
                    x = F64();
            }
            m_d.downscale = std::move(d);
        } else if (t == "DATANA") {
            CCaptureFileData::CDataAnalysis a;
            a.bOn = U8();
            a.nRegressionLineChannel = I32();
            a.nSavedChannelCombo = I32();
            a.nSavedCurChannel = I32();
            // The bounds differ: the regression-line channel may equal CHANNEL_COUNT, but the
            // saved selected channel may not.
            if (a.nRegressionLineChannel < 0 || a.nRegressionLineChannel > CHANNEL_COUNT)
                throw CDamaged{FileMsg::DamagedRegressionLineChannel.arg(a.nRegressionLineChannel)};
            if (EntriesForCombination(a.nSavedChannelCombo) < 0)
                throw CDamaged{FileMsg::DamagedSavedChannelCombination.arg(a.nSavedChannelCombo)};
            if (a.nSavedCurChannel < 0 || a.nSavedCurChannel >= CHANNEL_COUNT)
                throw CDamaged{FileMsg::DamagedSavedSelectedChannel.arg(a.nSavedCurChannel)};
            for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
                a.anSavedChannelOn[ch] = I32();
                a.adSavedYMin[ch] = F64();
                a.adSavedYMax[ch] = F64();
                // Units longer than UNIT_CHARS are cut, not refused.
                a.astrSavedUnit[ch] = Text("saved unit").left(UNIT_CHARS);
                a.anSavedCode[ch] = static_cast<WORD>(I16());
                a.afSavedRange[ch][0] = F32();
                a.afSavedRange[ch][1] = F32();
            }
            m_d.dataAnalysis = a;
        } else if (t == "YRANGE") {
            std::array<std::array<float, 2>, CHANNEL_COUNT> a{};
            for (auto& r : a) {
                r[0] = F32();
                r[1] = F32();
            }
            m_d.afYRange = a;
        } else if (t == "YTITLE") {
            m_d.astrTitle = Texts4("title");
        } else if (t == "SNRUNI") {
            auto a = Texts4("unit");
            for (auto& s : a)
                s = s.left(UNIT_CHARS);
            // The first SNRUNI fills astrUnit and any later one fills astrOwnUnit. The writer puts
            // the title units after YTITLE and the own-data units just before INPDAT, so their
            // order in the file decides which is which.
            if (!m_d.astrUnit)
                m_d.astrUnit = a;
            else
                m_d.astrOwnUnit = a;
        } else if (t == "ANALBL") {
            m_d.resultLabel = Label("result label");
        } else if (t == "BOXSEL") {
            CCaptureFileData::CBox b;
            b.bExists = U8();
            b.bDragging = U8();
            b.afEdge[0] = F32();
            b.afEdge[1] = F32();
            m_d.box = b;
        } else if (t == "LINREG") {
            CCaptureFileData::CRegression r;
            r.bOn = U8();
            r.nChannel = I32();
            if (r.nChannel < 0 || r.nChannel > CHANNEL_COUNT)
                throw CDamaged{FileMsg::DamagedRegressionChannel.arg(r.nChannel)};
            m_d.regression = r;
        } else if (t == "INPDAT") {
            // The own-data rows share the sample count read in the header, so that count is
            // checked against the own-data limit here.
            if (m_d.nSampleCount > MAX_OWN_DATA_ROWS)
                throw CDamaged{FileMsg::DamagedOwnDataRows.arg(m_d.nSampleCount)};
            CCaptureFileData::COwnData o;
            o.bPlotted = U8();
            // Any nonzero byte becomes exactly 1.
            o.bConnect = U8() ? 1 : 0;
            o.bShowMarkers = U8() ? 1 : 0;
            for (auto& n : o.anDecimals)
                n = static_cast<short>(I16());
            for (auto& s : o.astrName)
                s = Text("own-data name");
            for (auto& v : o.adValues) {
                v.resize(static_cast<std::size_t>(m_d.nSampleCount));
                for (auto& x : v)
                    x = F64();
            }
            m_d.ownData = std::move(o);
        } else if (t == "SENEQU") {
            CCaptureFileData::CEqualize e;
            e.bOn = U8();
            e.nState = I32();
            for (auto& f : e.afOffset)
                f = F32();
            m_d.equalize = e;
        } else if (t == "CAPSTP") {
            m_d.nAutoStop = I32();
        } else if (t == "GPHMET") {
            m_d.nGraphMeter = I32();
        } else if (t == "HARDID") {
            m_d.nDeviceType = I32();
        } else if (t == "STRSEQ") {
            m_d.nStretchStep = I32();
        } else if (t == "PGSPED") {
            CCaptureFileData::CPhotogate p;
            p.fWidth = F32();
            p.bFirstDip = U8();
            p.bDipHigh = U8();
            const int nGates = I16();
            // Both the gate count and each event count are checked before resize, so a bad count
            // cannot trigger a large allocation.
            if (nGates < 0 || nGates > CCaptureFileState::PHOTOGATE_CHANNELS)
                throw CDamaged{FileMsg::DamagedPhotogateChannels.arg(nGates)};
            p.aEvents.resize(static_cast<std::size_t>(nGates));
            for (auto& events : p.aEvents) {
                const int c = I16();
                if (c < 0 || c > CPhotogateEvents::MAX_EVENTS)
                    throw CDamaged{FileMsg::DamagedPhotogateEvents.arg(c)};
                events.resize(static_cast<std::size_t>(c));
                for (auto& e : events) {
                    e[0] = F32();
                    e[1] = F32();
                }
            }
            m_d.photogate = std::move(p);
        } else if (t == "ROTDIA") {
            const float f = F32();
            // !(f > 0) also rejects NaN, and isfinite rejects infinity.
            if (!(f > 0.0f) || !std::isfinite(f)) throw CDamaged{FileMsg::DamagedDiscDiameter.arg(f)};
            m_d.fDiscDiameter = f;
        } else if (t == "INTEGR") {
            CCaptureFileData::CIntegration i;
            i.nIndex = static_cast<short>(I16());
            i.fArea = F32();
            if (i.nIndex < 0 || i.nIndex >= CHANNEL_COUNT)
                throw CDamaged{FileMsg::DamagedIntegratedChannel.arg(i.nIndex)};
            m_d.integration = i;
        } else if (t == "SMARTD" && bTka) {
            m_d.fCartScale = F32();
        } else if (t == "BLUE40" && bTka) {
            // The byte is read and dropped; the presence of the section alone sets bBle40.
            U8();
            m_d.bBle40 = true;
        } else if (t == "HWDICH" && bTka) {
            // The fields are read only to step over them.
            for (int i = 0; i < 4; ++i)
                I16();
            I32();
        } else if (t == "ANNOTE") {
            CCaptureFileData::CAnnotations a;
            a.bPresent = U8();
            for (auto& s : a.astrText)
                s = Text("annotation", true);
            for (int i = 0; i < 4; ++i) {
                a.anPos[i] = I32();
                a.anValue[i] = I32();
            }
            m_d.annotations = a;
        } else if (t == "SENCAL") {
            std::array<int, 3> a{};
            for (auto& n : a)
                n = I32();
            m_d.anSensCal = a;
        } else if (t == "PADANA" && m_bVqd) {
            // The section's fields are read and dropped.
            U8();
            I32();
            I32();
            F64();
            F64();
        } else {
            // The reader has already consumed the tag, so Sections goes on from the bytes right
            // after it.
            return false;
        }
        return true;
    }

public:
    /// The header has been read up to here.
    std::size_t Position() const { return m_in.Position(); }
    /// The bytes do not begin as a capture file's do (set with a header error).
    bool m_bNotCaptureFile = false;
    /// Where the sample blocks start in the file when they are not among
    /// the bytes (-1: they are).
    qint64 m_nSamplesInFileAt = -1;

private:
    CByteReader m_in;
    bool m_bVqd;
    int m_nCapacity;
    CCaptureFileData& m_d;
};

// The parse of a whole file or of its header and sections.
bool Parse(const QByteArray& bytes, bool bVqd, int nCapacity, const QString& strPath, CCaptureFileData& data,
           QString& strError, qint64 nSamplesInFileAt, bool bHeaderOnly, std::size_t* pnHeaderEnd = nullptr) {
    // The parser reads data.rawFile rather than bytes, so the pointers it holds refer to data's
    // own array.
    data = CCaptureFileData{};
    data.rawFile = bytes;
    CParser parser(data.rawFile, bVqd, nCapacity, data);
    parser.m_nSamplesInFileAt = nSamplesInFileAt;
    // The empty check comes after the reset, so even a refused empty file leaves data cleared.
    if (bytes.isEmpty()) {
        strError = FileMsg::EmptyFile.arg(strPath);
        return false;
    }
    try {
        QString strHeaderError;
        parser.Header(strHeaderError);
        if (!strHeaderError.isEmpty()) {
            strError = parser.m_bNotCaptureFile ? FileMsg::NotCaptureFile.arg(strPath)
                                                : strHeaderError + QLatin1Char('\n') + strPath;
            return false;
        }
        // The header end is reported only when the header read cleanly. Header-only callers use it
        // to locate the sections.
        if (pnHeaderEnd) *pnHeaderEnd = parser.Position();
        if (!bHeaderOnly) parser.Sections();
    } catch (const CDamaged& e) {
        strError = FileMsg::Damaged.arg(strPath, e.strReason);
        return false;
    } catch (const CCut&) {
        strError =
            FileMsg::Damaged.arg(strPath, FileMsg::DamagedCutShort);
        return false;
    }
    return true;
}

} // namespace

namespace {
int FindTrueSampleCount(QIODevice& file, const QByteArray& header, qint64 nHeaderEnd, int nBlocks, qint64 nSize,
                        int nStated, bool bVqd, int nCapacity, const QString& strPath);
bool SectionsFollowCount(const QByteArray& sections, bool bVqd);
QString CountNotBorneOut(QIODevice& file, const QByteArray& header, qint64 nHeaderEnd, int nBlocks, qint64 nSize,
                         int nStated, const QByteArray& sections, bool bVqd, int nCapacity, const QString& strPath);
} // namespace

// Parses a whole file held in memory. When that leaves unknown tags or a cut, it checks whether
// the stated sample count is what misplaced the sections. If so, the file is refused with a
// message naming the count.
bool ParseCaptureFile(const QByteArray& bytes, bool bVqd, int nCapacity, const QString& strPath,
                      CCaptureFileData& data, QString& strError) {
    const bool bParsed = Parse(bytes, bVqd, nCapacity, strPath, data, strError, -1, false);
    if (bParsed && data.nUnknownTags == 0 && !data.bCutShort) return true;
    // As the file reader does: a count that does not fit is named as such.
    CCaptureFileData head;
    QString strIgnored;
    std::size_t nHeaderEnd = 0;
    // A header-only parse with the blocks marked as outside the bytes (0) gives the block count
    // and the header end without touching the samples.
    if (Parse(bytes, bVqd, nCapacity, strPath, head, strIgnored, 0, true, &nHeaderEnd)) {
        int nBlocks = 0;
        for (qsizetype nOffset : head.anSampleOffset)
            nBlocks += nOffset >= 0 ? 1 : 0;
        // Example: header end 30, two blocks and a count of 100 put the sections at 30 + 2 * 2 *
        // 100 = 430.
        const qint64 nSectionsAt = static_cast<qint64>(nHeaderEnd) + 2LL * nBlocks * head.nSampleCount;
        // QBuffer needs a non-const array, but it is opened read-only only, so bytes is not
        // changed.
        QBuffer buffer(const_cast<QByteArray*>(&bytes));
        if (nSectionsAt <= bytes.size()) {
            // The samples end where the count says only when the file's
            // sections begin there.
            const QByteArray sections = bytes.mid(static_cast<qsizetype>(nSectionsAt));
            // When the sections do start at the stated count, the first parse's result stands,
            // including its unknown tags or cut.
            if (SectionsFollowCount(sections, bVqd)) return bParsed;
            if (!buffer.open(QIODevice::ReadOnly)) return false;
            data = CCaptureFileData{};
            strError = FileMsg::Damaged.arg(
                strPath, CountNotBorneOut(buffer, bytes.left(static_cast<qsizetype>(nHeaderEnd)),
                                          static_cast<qint64>(nHeaderEnd), nBlocks, bytes.size(),
                                          head.nSampleCount, sections, bVqd, nCapacity, strPath));
            return false;
        }
        // The stated count runs past the end of the bytes. A count that fits is looked for; if
        // none is found, the first parse's result is returned.
        if (buffer.open(QIODevice::ReadOnly)) {
            const int nTrue =
                FindTrueSampleCount(buffer, bytes.left(static_cast<qsizetype>(nHeaderEnd)),
                                    static_cast<qint64>(nHeaderEnd), nBlocks, bytes.size(), head.nSampleCount, bVqd,
                                    nCapacity, strPath);
            if (nTrue >= 0) {
                data = CCaptureFileData{};
                strError = FileMsg::Damaged.arg(strPath, FileMsg::WrongSampleCount.arg(head.nSampleCount).arg(nTrue));
                return false;
            }
        }
    }
    return bParsed;
}

namespace {

// Lists every tag Section knows in either variant. IsKnownTag removes those that belong only to
// the other variant.
const char* const SECTION_TAGS[] = {
    "PRNINF", "ZEROCH", "BXNVER", "DRPCTR", "ZOOM",   "ZOOMIF", "CHVSCH", "CHNSEL", "XSCALE", "YSCALE",
    "CURSOR", "CURLBL", "MEDIAN", "TLSEPT", "DIFFER", "DWNSCA", "DATANA", "YRANGE", "YTITLE", "SNRUNI",
    "ANALBL", "BOXSEL", "LINREG", "INPDAT", "SENEQU", "CAPSTP", "GPHMET", "HARDID", "STRSEQ", "PGSPED",
    "ROTDIA", "INTEGR", "SMARTD", "BLUE40", "HWDICH", "ANNOTE", "SENCAL", "PADANA"};

/// Whether the six bytes at p begin a section this reader knows.
bool IsSectionTag(const QByteArray& bytes, qsizetype p) {
    // Cutting at a line feed lets "ZOOM\n" match "ZOOM". Unlike IsKnownTag, this ignores the
    // variant and trims no spaces.
    QByteArray tag = bytes.mid(p, 6);
    if (const qsizetype nEnd = tag.indexOf('\n'); nEnd >= 0) tag.truncate(nEnd);
    for (const char* psz : SECTION_TAGS)
        if (tag == psz) return true;
    return false;
}

/// The tag the reader takes at p: six bytes, or fewer up to a line feed.
QByteArray TagAt(const QByteArray& bytes, qsizetype p) {
    QByteArray tag = bytes.mid(p, 6);
    // The line feed is kept, as Line(6) would keep it: "ZOOM\nxx" gives "ZOOM\n". Its size is
    // therefore where the reader would continue.
    if (const qsizetype nEnd = tag.indexOf('\n'); nEnd >= 0) tag.truncate(nEnd + 1);
    return tag;
}

/// Whether the reader of this variant knows the tag as it reads it.
bool IsKnownTag(const QByteArray& tag, bool bVqd) {
    const QByteArray t = TrimRight(tag);
    static const char* const TKA_ONLY[] = {"BXNVER", "ZOOM", "SMARTD", "BLUE40", "HWDICH"};
    static const char* const VQD_ONLY[] = {"ZOOMIF", "PADANA"};
    if (bVqd) {
        for (const char* psz : TKA_ONLY)
            if (t == psz) return false;
    } else {
        for (const char* psz : VQD_ONLY)
            if (t == psz) return false;
    }
    for (const char* psz : SECTION_TAGS)
        if (t == psz) return true;
    return false;
}

/// Whether what follows the samples, as the count ends them, reads as the
/// file's sections: a tag the reader knows, or one it does not know followed
/// directly by one it does (nothing at all: the file ends after its samples).
bool SectionsFollowCount(const QByteArray& sections, bool bVqd) {
    // Example of the second case: an unknown six-byte tag followed by "CAPSTP" at byte 6 still
    // counts.
    if (sections.isEmpty()) return true;
    const QByteArray first = TagAt(sections, 0);
    if (IsKnownTag(first, bVqd)) return true;
    return first.size() < sections.size() && IsKnownTag(TagAt(sections, first.size()), bVqd);
}

/// When the first tag after the samples is a known tag spoilt (half of its
/// bytes or more still the tag's, letters in either case) and the sections
/// read whole with that tag in its place: the tag, else an empty text.
QByteArray SpoiltFirstTag(const QByteArray& header, qint64 nHeaderEnd, const QByteArray& sections, bool bVqd,
                          int nCapacity, const QString& strPath) {
    // Each known tag is compared with the first bytes after upper-casing them: "ZEROCX" scores 5
    // of 6 against ZEROCH, and "zeroch" scores 6. A tag is kept only if at least half its bytes
    // match, it scores higher than the best so far, and a trial parse with the tag put in place
    // reads every section whole.
    QByteArray best;
    int nBestAlike = 0;
    for (const char* psz : SECTION_TAGS) {
        // ZOOM is written as five bytes, with a line feed.
        const QByteArray tag = qstrcmp(psz, "ZOOM") == 0 ? QByteArray("ZOOM\n") : QByteArray(psz);
        if (!IsKnownTag(tag, bVqd) || sections.size() < tag.size()) continue;
        int nAlike = 0;
        for (qsizetype i = 0; i < tag.size(); ++i)
            nAlike += (sections[i] >= 'a' && sections[i] <= 'z' ? sections[i] - 'a' + 'A' : sections[i]) == tag[i];
        if (2 * nAlike < tag.size() || nAlike <= nBestAlike) continue;
        CCaptureFileData trial;
        QString strIgnored;
        // The first tag.size() bytes are replaced by the tag. nHeaderEnd tells the trial parse
        // that the samples lie outside these bytes.
        if (Parse(header + tag + sections.mid(tag.size()), bVqd, nCapacity, strPath, trial, strIgnored, nHeaderEnd,
                  false) &&
            trial.nUnknownTags == 0 && !trial.bCutShort) {
            best = tag;
            nBestAlike = nAlike;
        }
    }
    return best;
}

/// Why the file is refused when what follows its samples, as the count ends
/// them, does not read as its sections: a known first tag spoilt, a count
/// that puts the end of the samples elsewhere, or else the bytes found there.
QString CountNotBorneOut(QIODevice& file, const QByteArray& header, qint64 nHeaderEnd, int nBlocks, qint64 nSize,
                         int nStated, const QByteArray& sections, bool bVqd, int nCapacity, const QString& strPath) {
    // A spoilt first tag is preferred as the explanation. After that comes a count that fits, and
    // last a plain report of the bytes found.
    const QByteArray tag = SpoiltFirstTag(header, nHeaderEnd, sections, bVqd, nCapacity, strPath);
    if (!tag.isEmpty())
        return FileMsg::DamagedFirstTag.arg(ShownTag(sections.left(tag.size())), QString::fromLatin1(TrimRight(tag)));
    const int nTrue =
        FindTrueSampleCount(file, header, nHeaderEnd, nBlocks, nSize, nStated, bVqd, nCapacity, strPath);
    if (nTrue >= 0) return FileMsg::WrongSampleCount.arg(nStated).arg(nTrue);
    return FileMsg::DamagedNoSection.arg(nStated).arg(ShownTag(TagAt(sections, 0)));
}

/// When the sections after the stated samples make no sense, looks for the
/// sample count at which they do: the first count k whose sections, read from
/// header end + 2 x blocks x k, are all known and whole. -1 when there is none.
int FindTrueSampleCount(QIODevice& file, const QByteArray& header, qint64 nHeaderEnd, int nBlocks, qint64 nSize,
                        int nStated, bool bVqd, int nCapacity, const QString& strPath) {
    // With no sample blocks, no count can move the sections.
    if (nBlocks <= 0) return -1;
    // The sections are small; they lie in the last few MiB of a file.
    constexpr qint64 WINDOW_BYTES = 4LL << 20;
    const qint64 nStep = 2LL * nBlocks;
    // Only the last 4 MiB, or everything after the header if the file is smaller, is read and
    // searched.
    const qint64 nWindowAt = std::max(nHeaderEnd, nSize - WINDOW_BYTES);
    if (!file.seek(nWindowAt)) return -1;
    const QByteArray window = file.read(nSize - nWindowAt);
    // k is the first count whose section start lies inside the window, rounded up. Example: header
    // end 30, step 4, window at 1000 gives k = (970 + 3) / 4 = 243 and p = 1002.
    qint64 k = (nWindowAt - nHeaderEnd + nStep - 1) / nStep;
    int nTries = 0;
    // Each step adds one sample to every block. At most 64 candidates that begin with a known tag
    // are parsed in trial.
    for (qint64 p = nHeaderEnd + k * nStep; p + 6 <= nSize && nTries < 64; p += nStep, ++k) {
        // The stated count is skipped, because it is the count being questioned.
        if (k == nStated || !IsSectionTag(window, p - nWindowAt)) continue;
        ++nTries;
        CCaptureFileData trial;
        QString strIgnored;
        if (Parse(header + window.mid(p - nWindowAt), bVqd, nCapacity, strPath, trial, strIgnored, nHeaderEnd,
                  false) &&
            trial.nUnknownTags == 0 && !trial.bCutShort)
            return static_cast<int>(std::min<qint64>(k, INT_MAX));
    }
    return -1;
}

} // namespace

// Reads a capture file from disk in two reads: the first 64 bytes for the header, then only the
// bytes after the samples. On success the file stays open in pSampleFile, so ReadSamplesFromFile
// can fetch blocks later. On any failure strError is set and false is returned.
bool ReadCaptureFileData(const QString& strPath, bool bVqd, int nCapacity, CCaptureFileData& data,
                         QString& strError) {
    auto pFile = std::make_shared<QFile>();
    // The largest file the format allows: header, four full sample blocks and
    // generous room for the sections.
    constexpr qint64 MAX_FILE_BYTES = 8LL * MAX_SAMPLES + (64LL << 20);
    constexpr qint64 MAX_SECTION_BYTES = 64LL << 20;
    constexpr qint64 HEADER_BYTES = 64; // more than the longest header
    // Messages name the file as people can read it.
    const QString strShown = ReadablePath(strPath);
    const QString strNotFound = bVqd ? FileMsg::VqdNotFound : FileMsg::TkaNotFound;
    // Only a regular file is read: a named pipe or a device would block.
    QString strWhy;
    EOpenFailure eFailure = EOpenFailure::None;
    // eFailure tells a missing file from one that is not a regular file and one the system will
    // not open.
    if (!OpenRegularFile(*pFile, strPath, strWhy, &eFailure)) {
        // A file that is not there keeps its old message; one the system
        // will not open says why.
        if (eFailure == EOpenFailure::NotAFile)
            strError = FileMsg::Damaged.arg(strShown, strWhy);
        else if (eFailure == EOpenFailure::Unreadable)
            strError = FileMsg::CannotOpen.arg(strShown, strWhy);
        else
            strError = strNotFound + QLatin1Char('\n') + strShown;
        return false;
    }
    const qint64 nSize = pFile->size();
    if (nSize == 0) {
        strError = FileMsg::EmptyFile.arg(strShown);
        return false;
    }
    if (nSize > MAX_FILE_BYTES) {
        strError = FileMsg::Damaged.arg(strShown,
                                        FileMsg::DamagedTooLarge.arg(nSize));
        return false;
    }
    // First the header alone: where the sample blocks lie. They stay in the
    // file and go into the store when the file is applied, so a large
    // capture is not held in memory a second time.
    const QByteArray head = pFile->read(HEADER_BYTES);
    std::size_t nHeaderEnd = 0;
    // The 0 marks the blocks as lying outside these bytes. A file shorter than 64 bytes just gives
    // a shorter head, which the parse judges on its own.
    if (!Parse(head, bVqd, nCapacity, strShown, data, strError, 0, true, &nHeaderEnd)) return false;
    int nBlocks = 0;
    for (qsizetype nOffset : data.anSampleOffset)
        nBlocks += nOffset >= 0 ? 1 : 0;
    const int nStated = data.nSampleCount;
    // This is where the sections start if the stated count is right.
    const qint64 nSectionsAt = static_cast<qint64>(nHeaderEnd) + 2LL * nBlocks * nStated;
    const QByteArray header = head.left(static_cast<qsizetype>(nHeaderEnd));
    // A count that does not fit the file: where its samples really end.
    auto wrongCount = [&]() {
        const int nTrue = FindTrueSampleCount(*pFile, header, static_cast<qint64>(nHeaderEnd), nBlocks, nSize,
                                              nStated, bVqd, nCapacity, strShown);
        if (nTrue < 0) return false;
        strError = FileMsg::Damaged.arg(strShown, FileMsg::WrongSampleCount.arg(nStated).arg(nTrue));
        return true;
    };
    // The stated samples run past the end of the file.
    if (nSectionsAt > nSize) {
        if (wrongCount()) return false;
        strError =
            FileMsg::Damaged.arg(strShown, FileMsg::DamagedCutShort);
        return false;
    }
    // Far more bytes follow the samples than any sections need, which also suggests a wrong count.
    if (nSize - nSectionsAt > MAX_SECTION_BYTES) {
        if (wrongCount()) return false;
        strError =
            FileMsg::Damaged.arg(strShown, FileMsg::DamagedSections.arg(nSize - nSectionsAt));
        return false;
    }
    // Then the header and the sections, read and checked whole.
    QByteArray bytes = header;
    if (!pFile->seek(nSectionsAt)) {
        strError = strNotFound + QLatin1Char('\n') + strShown;
        return false;
    }
    const QByteArray sections = pFile->read(nSize - nSectionsAt);
    if (sections.size() != nSize - nSectionsAt) {
        strError = strNotFound + QLatin1Char('\n') + strShown;
        return false;
    }
    bytes += sections;
    // nHeaderEnd makes each sample offset a real file position, header end plus 2 * count per
    // earlier block.
    const bool bParsed =
        Parse(bytes, bVqd, nCapacity, strShown, data, strError, static_cast<qint64>(nHeaderEnd), false);
    // The count holds only where the file's sections begin; then a fault
    // after it is named where the reading found it. Otherwise the file is
    // refused, never read with its samples moved.
    if (!SectionsFollowCount(sections, bVqd)) {
        data = CCaptureFileData{};
        strError = FileMsg::Damaged.arg(strShown, CountNotBorneOut(*pFile, header, static_cast<qint64>(nHeaderEnd),
                                                                   nBlocks, nSize, nStated, sections, bVqd,
                                                                   nCapacity, strShown));
        return false;
    }
    if (!bParsed) return false;
    data.bEndsAfterSamples = sections.isEmpty();
    // The open file moves into data, and the samples are read from it later.
    data.pSampleFile = std::move(pFile);
    return true;
}

// A channel that is on reports its own sensor code. The exception is a regression-line channel
// with a saved capture, which reports the saved code. A channel that is off reports the saved code
// when it held a capture, else -1.
int CCaptureFileData::SampleCode(int ch) const {
    // A channel that held a capture when data-analysis mode began.
    const bool bSavedCapture = dataAnalysis && dataAnalysis->bOn && dataAnalysis->anSavedChannelOn[ch] != 0;
    if (abChannelOn[ch])
        return bSavedCapture && anSensorCode[ch] == SENSOR_REGRESSION_LINE ? dataAnalysis->anSavedCode[ch]
                                                                           : anSensorCode[ch];
    return bSavedCapture ? dataAnalysis->anSavedCode[ch] : -1;
}

// Fills nCount samples of channel ch, starting at sample nFirst, from the open file; pOut must
// hold nCount values. Example: block offset 30 and nFirst 10 seek to byte 50.
bool CCaptureFileData::ReadSamplesFromFile(int ch, int nFirst, int nCount, std::uint16_t* pOut) const {
    if (!pSampleFile || anSampleOffset[ch] < 0) return false;
    const qint64 nWant = 2LL * nCount;
    qint64 nGot = 0;
    if (pSampleFile->seek(anSampleOffset[ch] + 2LL * nFirst)) {
        nGot = pSampleFile->read(reinterpret_cast<char*>(pOut), nWant);
        if (nGot < 0) nGot = 0;
    }
    // The swap covers the whole buffer; any missing part is zeroed right after, so it ends up 0
    // either way.
    if constexpr (std::endian::native != std::endian::little)
        for (int i = 0; i < nCount; ++i)
            pOut[i] = static_cast<std::uint16_t>((pOut[i] >> 8) | (pOut[i] << 8));
    if (nGot == nWant) return true;
    // The file changed since it was checked: what is missing reads as 0.
    std::fill(reinterpret_cast<char*>(pOut) + nGot, reinterpret_cast<char*>(pOut) + nWant, 0);
    return false;
}

namespace {

void WriteText(CByteWriter& w, const QString& str) {
    // The text is cut to MAX_TEXT_CHARS so that the reader's Count accepts it. It is written as
    // UTF-16 whatever width the file was read with.
    const QString s = str.left(MAX_TEXT_CHARS);
    w.I32(static_cast<std::int32_t>(s.size()));
    w.Utf16(s);
}

void WriteText8(CByteWriter& w, const QString& str) {
    // The length written is the encoded byte count, as Text reads it for 8-bit texts.
    const QByteArray b = EncodeWindows1252(str.left(MAX_TEXT_CHARS));
    w.I32(static_cast<std::int32_t>(b.size()));
    w.Bytes(b);
}

void WriteLabel(CByteWriter& w, const CFileLabel& label) {
    w.U8(label.m_bVisible);
    WriteText(w, label.m_strText);
}

void WriteTexts4(CByteWriter& w, const char* pszTag, const std::array<QString, CHANNEL_COUNT>& a) {
    w.Ascii(pszTag);
    for (const auto& s : a)
        WriteText(w, s);
}

} // namespace

// Writes the header in the order Header reads it: MAGIC, combination, an index and code per
// channel that is on, rate, duration, "data" and the count.
QByteArray CaptureFileHeaderBytes(const CCaptureFileData& d) {
    CByteWriter w;
    w.Ascii(MAGIC);
    w.I32(d.nChannelCombo);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!d.abChannelOn[ch]) continue;
        w.I16(static_cast<std::int16_t>(ch));
        w.U16(d.anSensorCode[ch]);
    }
    w.I32(d.nRateCode);
    w.I32(d.nDuration);
    w.Ascii("data");
    w.I32(d.nSampleCount);
    return QByteArray(reinterpret_cast<const char*>(w.Buffer().data()), static_cast<qsizetype>(w.Size()));
}

// Writes the sections in a fixed order. Some are written only when set; the rest are always
// written, falling back to fixed defaults.
QByteArray CaptureFileSectionBytes(const CCaptureFileData& d) {
    CByteWriter w;
    if (d.astrPrintInfo) {
        w.Ascii("PRNINF");
        // This is the same 3, 1, 0, 2 order in which the PRNINF reader fills its array.
        for (int i : {3, 1, 0, 2})
            WriteText(w, (*d.astrPrintInfo)[static_cast<std::size_t>(i)]);
    }
    if (d.zero) {
        w.Ascii("ZEROCH");
        for (BYTE b : d.zero->abOn)
            w.U8(b);
        for (float f : d.zero->afOffset)
            w.F32(f);
    }
    // The version is always 8-bit, matching the reader's Text(..., true).
    w.Ascii("BXNVER");
    WriteText8(w, d.strVersion.value_or(QString()));
    if (d.drop) {
        w.Ascii("DRPCTR");
        w.U8(d.drop->nSetting);
        for (float f : d.drop->afVolume)
            w.F32(f);
    }
    if (d.zoom) {
        // The line feed makes the tag five bytes. The reader's Line(6) stops after it and
        // TrimRight leaves "ZOOM".
        w.Ascii("ZOOM\n");
        w.I32(d.zoom->nLevel);
        for (BYTE b : d.zoom->abState)
            w.U8(b);
        for (double x : d.zoom->adMin)
            w.F64(x);
        for (double x : d.zoom->adMax)
            w.F64(x);
    }
    const CCaptureFileData::CXY xy = d.xy.value_or(CCaptureFileData::CXY{});
    w.Ascii("CHVSCH");
    w.U8(xy.bMode);
    for (int n : xy.anSaved)
        w.I32(n);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        w.I32(xy.anMax[ch]);
        w.I32(xy.anMin[ch]);
    }
    w.Ascii("CHNSEL");
    w.I32(d.nCurChannel.value_or(0));
    const CCaptureFileData::CRanges xs = d.xScale.value_or(CCaptureFileData::CRanges{});
    const CCaptureFileData::CRanges ys = d.yScale.value_or(CCaptureFileData::CRanges{});
    w.Ascii("XSCALE");
    for (double x : xs.adMin)
        w.F64(x);
    for (double x : xs.adMax)
        w.F64(x);
    w.Ascii("YSCALE");
    for (double x : ys.adMin)
        w.F64(x);
    for (double x : ys.adMax)
        w.F64(x);
    if (d.cursor) {
        w.Ascii("CURSOR");
        w.U8(d.cursor->bHide);
        w.I32(d.cursor->nMode);
        // Written in the order 0, 2, 1, 3, as CURSOR is read.
        for (int i : {0, 2, 1, 3})
            w.F32(d.cursor->afValue[static_cast<std::size_t>(i)]);
    }
    if (d.cursorLabel) {
        w.Ascii("CURLBL");
        WriteLabel(w, *d.cursorLabel);
    }
    w.Ascii("MEDIAN");
    for (BYTE b : d.abMedian.value_or(std::array<BYTE, CHANNEL_COUNT>{}))
        w.U8(b);
    w.Ascii("TLSEPT");
    for (BYTE b : d.abSeparate.value_or(std::array<BYTE, 2>{0, 1}))
        w.U8(b);
    if (d.abDifferentiation) {
        w.Ascii("DIFFER");
        for (int i : {0, 7, 5, 4, 8, 6})
            w.U8((*d.abDifferentiation)[static_cast<std::size_t>(i)]);
    }
    if (d.downscale) {
        // The row length comes from the first row. Shorter rows are padded with 0, so every row is
        // m values as the reader expects.
        const int m = static_cast<int>(d.downscale->adDisplay[0].size());
        w.Ascii("DWNSCA");
        w.I32(m);
        for (const auto& v : d.downscale->adDisplay)
            for (int i = 0; i < m; ++i)
                w.F64(i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : 0.0);
    }
    if (d.dataAnalysis) {
        const auto& a = *d.dataAnalysis;
        w.Ascii("DATANA");
        w.U8(a.bOn);
        w.I32(a.nRegressionLineChannel);
        w.I32(a.nSavedChannelCombo);
        w.I32(a.nSavedCurChannel);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            w.I32(a.anSavedChannelOn[ch]);
            w.F64(a.adSavedYMin[ch]);
            w.F64(a.adSavedYMax[ch]);
            WriteText(w, a.astrSavedUnit[ch]);
            w.U16(a.anSavedCode[ch]);
            w.F32(a.afSavedRange[ch][0]);
            w.F32(a.afSavedRange[ch][1]);
        }
    }
    if (d.afYRange) {
        w.Ascii("YRANGE");
        for (const auto& r : *d.afYRange) {
            w.F32(r[0]);
            w.F32(r[1]);
        }
    }
    if (d.astrTitle) {
        WriteTexts4(w, "YTITLE", *d.astrTitle);
        // The title units are written only with the titles, right after YTITLE, so on reading they
        // are the first SNRUNI.
        WriteTexts4(w, "SNRUNI", d.astrUnit.value_or(std::array<QString, CHANNEL_COUNT>{}));
    }
    w.Ascii("ANALBL");
    WriteLabel(w, d.resultLabel.value_or(CFileLabel{}));
    const CCaptureFileData::CBox box = d.box.value_or(CCaptureFileData::CBox{});
    w.Ascii("BOXSEL");
    w.U8(box.bExists);
    w.U8(box.bDragging);
    w.F32(box.afEdge[0]);
    w.F32(box.afEdge[1]);
    const CCaptureFileData::CRegression reg = d.regression.value_or(CCaptureFileData::CRegression{});
    w.Ascii("LINREG");
    w.U8(reg.bOn);
    w.I32(reg.nChannel);
    if (d.ownData) {
        const auto& o = *d.ownData;
        // The own-data units go just before INPDAT. When titles were written, the reader takes
        // these as the second SNRUNI and puts them in astrOwnUnit.
        WriteTexts4(w, "SNRUNI", d.astrOwnUnit.value_or(std::array<QString, CHANNEL_COUNT>{}));
        w.Ascii("INPDAT");
        w.U8(o.bPlotted);
        w.U8(o.bConnect);
        w.U8(o.bShowMarkers);
        for (short n : o.anDecimals)
            w.I16(n);
        for (const auto& s : o.astrName)
            WriteText(w, s);
        // Each column is written as exactly n values, padded with 0, because the reader takes the
        // row count from the header's sample count.
        const int n = std::min(d.nSampleCount, MAX_OWN_DATA_ROWS);
        for (const auto& v : o.adValues)
            for (int i = 0; i < n; ++i)
                w.F64(i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : 0.0);
    }
    if (d.equalize) {
        w.Ascii("SENEQU");
        w.U8(d.equalize->bOn);
        w.I32(d.equalize->nState);
        for (float f : d.equalize->afOffset)
            w.F32(f);
    }
    w.Ascii("CAPSTP");
    w.I32(d.nAutoStop.value_or(0));
    w.Ascii("GPHMET");
    w.I32(d.nGraphMeter.value_or(1));
    w.Ascii("HARDID");
    w.I32(d.nDeviceType.value_or(0));
    w.Ascii("STRSEQ");
    w.I32(d.nStretchStep.value_or(4));
    if (d.photogate) {
        const auto& p = *d.photogate;
        w.Ascii("PGSPED");
        w.F32(p.fWidth);
        w.U8(p.bFirstDip);
        w.U8(p.bDipHigh);
        // Gates and events are capped at the limits the PGSPED reader checks, so the file always
        // reads back.
        const int nGates =
            std::min<int>(static_cast<int>(p.aEvents.size()), CCaptureFileState::PHOTOGATE_CHANNELS);
        w.I16(static_cast<std::int16_t>(nGates));
        for (int g = 0; g < nGates; ++g) {
            const auto& ev = p.aEvents[static_cast<std::size_t>(g)];
            const int c = std::min<int>(static_cast<int>(ev.size()), CPhotogateEvents::MAX_EVENTS);
            w.I16(static_cast<std::int16_t>(c));
            for (int i = 0; i < c; ++i) {
                w.F32(ev[static_cast<std::size_t>(i)][0]);
                w.F32(ev[static_cast<std::size_t>(i)][1]);
            }
        }
    }
    w.Ascii("ROTDIA");
    w.F32(d.fDiscDiameter.value_or(54.73f));
    if (d.integration) {
        w.Ascii("INTEGR");
        w.I16(d.integration->nIndex);
        w.F32(d.integration->fArea);
    }
    w.Ascii("SMARTD");
    w.F32(d.fCartScale.value_or(0.0075f));
    if (d.bBle40) {
        w.Ascii("BLUE40");
        w.U8(1);
    }
    return QByteArray(reinterpret_cast<const char*>(w.Buffer().data()), static_cast<qsizetype>(w.Size()));
}

namespace {

// Streams the sample blocks in chunks to fnWrite.
template <class F> bool StreamSamples(const CCaptureFileData& d, ICaptureSampleSource* pSource, F&& fnWrite) {
    constexpr int CHUNK = 1 << 18;
    std::vector<std::uint16_t> chunk(CHUNK);
    for (int slot = 0; slot < CHANNEL_COUNT; ++slot) {
        for (int nFirst = 0; nFirst < d.nSampleCount; nFirst += CHUNK) {
            const int n = std::min(CHUNK, d.nSampleCount - nFirst);
            if (!d.WritesSamples(slot)) {
                std::fill_n(chunk.begin(), n, std::uint16_t{0});
            } else if (pSource) {
                pSource->ReadSamples(slot, IsScaledValueCode(d.SampleCode(slot)), nFirst, n, chunk.data());
            } else {
                for (int i = 0; i < n; ++i)
                    chunk[static_cast<std::size_t>(i)] = d.SampleAt(slot, nFirst + i);
            }
            // The file is little-endian, so a big-endian host swaps each value before writing.
            if constexpr (std::endian::native != std::endian::little)
                for (int i = 0; i < n; ++i) {
                    const std::uint16_t u = chunk[static_cast<std::size_t>(i)];
                    chunk[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>((u >> 8) | (u << 8));
                }
            // A failed write stops streaming at once and is reported to the caller.
            if (!fnWrite(reinterpret_cast<const char*>(chunk.data()), 2 * static_cast<qint64>(n)))
                return false;
        }
    }
    return true;
}

} // namespace

QByteArray CaptureFileBytes(const CCaptureFileData& data, ICaptureSampleSource* pSource) {
    QByteArray out = CaptureFileHeaderBytes(data);
    // Appending to memory cannot fail, so this writer always returns true.
    StreamSamples(data, pSource, [&out](const char* p, qint64 n) {
        out.append(p, static_cast<qsizetype>(n));
        return true;
    });
    out.append(CaptureFileSectionBytes(data));
    return out;
}

bool WriteCaptureFileData(const QString& strPath, const CCaptureFileData& data, ICaptureSampleSource* pSource,
                          QString& strError) {
    // QSaveFile replaces the target only when committed. FinishSaveFile is handed bOk and reports
    // why when it does not finish.
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly)) {
        QString strFolder;
        switch (SaveTargetFault(strPath, strFolder)) {
        case ESaveTargetFault::Folder:
            strError = FileMsg::SaveOverFolder.arg(ReadablePath(strPath));
            break;
        case ESaveTargetFault::FolderMissing:
            strError = FileMsg::SaveFolderMissing.arg(ReadablePath(strPath), ReadablePath(strFolder));
            break;
        case ESaveTargetFault::None:
            // This message carries a "%s" placeholder instead of a Qt argument, so it is filled by
            // replace.
            strError = QString(FileMsg::CannotSave).replace(QStringLiteral("%s"), FileNamePart(strPath));
            break;
        }
        return false;
    }
    auto fnWrite = [&file](const char* p, qint64 n) { return file.write(p, n) == n; };
    const QByteArray header = CaptureFileHeaderBytes(data);
    bool bOk = fnWrite(header.constData(), header.size());
    // Each step runs only if every earlier write succeeded.
    bOk = bOk && StreamSamples(data, pSource, fnWrite);
    if (bOk) {
        const QByteArray sections = CaptureFileSectionBytes(data);
        bOk = fnWrite(sections.constData(), sections.size());
    }
    QString strWhy;
    if (FinishSaveFile(file, bOk, strWhy)) return true;
    strError = FileMsg::WriteFailed.arg(strPath, strWhy);
    return false;
}
