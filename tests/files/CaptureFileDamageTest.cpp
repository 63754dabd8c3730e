// Damaged capture files: a table of hand-made damage, each with its message,
// and a seeded mutation run over valid files. Nothing may crash, read out of
// bounds (the suite runs under the sanitizers) or be applied from a file that
// was rejected.
#include "FileTestView.h"
#include "TestSupport.h"
#include "files/CaptureFile.h"
#include "files/CaptureFileApply.h"
#include "resources/StringTable.h"

#include <gtest/gtest.h>

#include <random>

using namespace CaptureFile;

namespace {

// Passed as the store capacity to every parse. A per-channel sample count above it is refused, as
// the case of CAPACITY + 1 expects the message for 4097 samples.
constexpr int CAPACITY = 4096;
// Parsing is never given this path to open; it only shows up in messages. The mutation run checks
// that every rejection's message contains it unchanged.
const QString PATH = QStringLiteral("/data/class 9.b/run1.tka");

// Builds a header field by field: magic, combination, one 16-bit channel and 16-bit code per
// entry, rate code, seconds, a four-byte marker and the sample count. No samples follow, so a
// caller either appends them or leaves them missing on purpose.
QByteArray Header(int nCombo, std::vector<std::pair<int, int>> entries, int nRate, int nSeconds,
                  const char* pszMarker, int nSamples) {
    CFileBuilder b;
    b.Raw("VKRBF4").I32(nCombo);
    for (auto [ch, code] : entries)
        b.I16(ch).I16(code);
    b.I32(nRate).I32(nSeconds).Raw(pszMarker).I32(nSamples);
    return b.Bytes();
}

QByteArray Good() {
    // One entry (channel 0, code 25) and 2 samples per channel. All four channel blocks are
    // written, so the samples take 4 × 2 × 2 = 16 bytes.
    QByteArray b = Header(0, {{0, 25}}, 10, 5, "data", 2);
    b += QByteArray(16, '\x01');
    return b;
}

// Appends one section after Good's samples, so each case damages one field of one section while
// the header and samples stay valid.
QByteArray With(const QByteArray& section) {
    return Good() + section;
}

} // namespace

// Each case must be rejected, and the message must equal the expected one in full, not just
// contain it.
TEST(CaptureFileDamage, EachDamageGivesItsMessage) {
    struct CCase {
        const char* pszName;
        QByteArray bytes;
        QString strExpected; // the whole message
    };
    const QString strDamaged = FileMsg::Damaged.arg(PATH, "%1");
    // Wraps a reason into the Damaged template for PATH, which is the form most cases below
    // expect.
    auto damaged = [&](const QString& strReason) { return FileMsg::Damaged.arg(PATH, strReason); };
    // Shared by the cut-header, cut-marker and cut-samples cases, and also by "samples missing",
    // whose count of 3000 has no samples behind it.
    const QString strCut = damaged("it is cut short before the end of its samples");
    (void)strDamaged;
    // Traced lengths: magic 6, combination 4, one entry 4, rate 4 and seconds 4 make 22 bytes.
    // left(26) therefore ends right after "data" and before the count, and left(12) ends inside
    // the entry. In the last case, 500 samples × 4 channels × 2 bytes = 4000 bytes, exactly the
    // zeros supplied, so parsing reaches the INPDAT tag before it fails.
    const CCase kCases[] = {
        {"empty file", QByteArray(), FileMsg::EmptyFile.arg(PATH)},
        {"bad magic", QByteArray("VKRBF9") + Good().mid(6), FileMsg::HeaderError + "\n" + PATH},
        // A file of another kind is named for what it is not: a text export
        // (UTF-16 with its byte-order mark), a text, a picture.
        {"text export", QByteArray("\xFF\xFE*\0*\0*\0S\0e\0n\0", 14), FileMsg::NotCaptureFile.arg(PATH)},
        {"plain text", QByteArray("Date\tTime (s)\r\n"), FileMsg::NotCaptureFile.arg(PATH)},
        {"picture", QByteArray("\x89PNG\r\n\x1a\n", 8) + Good().mid(8), FileMsg::NotCaptureFile.arg(PATH)},
        {"a short start of the mark", QByteArray("VKR"), FileMsg::HeaderError + "\n" + PATH},
        {"truncated header", Good().left(12), strCut},
        {"truncated marker", Good().left(26), strCut},
        {"bad data marker", Header(0, {{0, 25}}, 10, 5, "dat!", 0), FileMsg::DataHeaderError + "\n" + PATH},
        {"truncated samples", Good().left(Good().size() - 1), strCut},
        {"samples missing", Header(0, {{0, 25}}, 10, 5, "data", 3000), strCut},
        {"huge sample count", Header(0, {{0, 25}}, 10, 5, "data", 12000001),
         damaged("12000001 samples per channel")},
        {"more samples than the store", Header(0, {{0, 25}}, 10, 5, "data", CAPACITY + 1),
         damaged("4097 samples per channel")},
        {"negative sample count", Header(0, {{0, 25}}, 10, 5, "data", -1), damaged("-1 samples per channel")},
        {"channel index 4", Header(0, {{4, 25}}, 10, 5, "data", 0), damaged("channel index 4")},
        {"channel index -1", Header(0, {{-1, 25}}, 10, 5, "data", 0), damaged("channel index -1")},
        {"combination 12", Header(12, {}, 10, 5, "data", 0), damaged("channel combination 12")},
        {"rate code 0", Header(0, {{0, 25}}, 0, 5, "data", 0), damaged("rate code 0")},
        {"rate code 60004", Header(0, {{0, 25}}, 60004, 5, "data", 0), damaged("rate code 60004")},
        {"negative time", Header(0, {{0, 25}}, 10, -5, "data", 0), damaged("capture time -5 s")},
        {"negative text length", With(CFileBuilder().Raw("PRNINF").I32(-1).Bytes()),
         damaged("print text of -1 characters")},
        {"text longer than the cap", With(CFileBuilder().Raw("ANALBL").U8(1).I32(MAX_TEXT_CHARS + 1).Bytes()),
         damaged("result label text of 4097 characters")},
        {"too many display values", With(CFileBuilder().Raw("DWNSCA").I32(30001).Bytes()),
         damaged("30001 display values")},
        // Levels up to 12 exist (the second interface kind); 13 does not.
        {"zoom level 13", With(CFileBuilder().Raw("ZOOM\n").I32(13).Bytes()), damaged("zoom level 13")},
        {"selected channel -1", With(CFileBuilder().Raw("CHNSEL").I32(-1).Bytes()),
         damaged("selected channel -1")},
        {"saved selected channel 4", With(CFileBuilder().Raw("DATANA").U8(1).I32(0).I32(0).I32(4).Bytes()),
         damaged("saved selected channel 4")},
        {"regression channel 5", With(CFileBuilder().Raw("LINREG").U8(1).I32(5).Bytes()),
         damaged("regression channel 5")},
        {"three photogates", With(CFileBuilder().Raw("PGSPED").F32(20).U8(1).U8(1).I16(3).Bytes()),
         damaged("3 photogate channels")},
        {"101 photogate events",
         With(CFileBuilder().Raw("PGSPED").F32(20).U8(1).U8(1).I16(1).I16(101).Bytes()),
         damaged("101 photogate events")},
        {"integrated channel 4", With(CFileBuilder().Raw("INTEGR").I16(4).F32(1).Bytes()),
         damaged("integrated channel 4")},
        {"zero disc diameter", With(CFileBuilder().Raw("ROTDIA").F32(0).Bytes()), damaged("disc diameter 0")},
        // Where the count ends the samples, the sections must begin: a known
        // tag, or an unknown one followed directly by a known one.
        {"no section after the samples", With("zzzzzzzzzzzz"),
         damaged("where its sample count of 2 per channel ends the samples, no section begins: \"zzzzzz\" stands "
                 "there")},
        {"a spoilt first tag", With(CFileBuilder().Raw("capstp").I32(1).Raw("GPHMET").I32(1).Bytes()),
         damaged("its first section's tag is spoilt: \"capstp\" where \"CAPSTP\" belongs")},
        // After a tag it does not know, a damaged field is named with that tag.
        {"damage after an unknown tag", With(CFileBuilder().Raw("XXXXXX").Raw("CHNSEL").I32(-1).Bytes()),
         damaged("selected channel -1, read after the unknown section tag \"XXXXXX\"")},
        {"own data beyond the table",
         Header(0, {{0, 25}}, 10, 5, "data", 500) + QByteArray(4 * 1000, '\0') + "INPDAT",
         damaged("500 own-data rows")},
    };
    for (const CCase& c : kCases) {
        // Names the failing case in gtest output, since every case runs through the same two
        // expectations.
        SCOPED_TRACE(c.pszName);
        // A fresh data object and message per case, so nothing read from one case can satisfy the
        // next.
        CCaptureFileData d;
        QString strError;
        // Every case is read as the plain variant (not .vqd) against the same capacity.
        EXPECT_FALSE(ParseCaptureFile(c.bytes, false, CAPACITY, PATH, d, strError));
        EXPECT_EQ(strError, c.strExpected);
    }
}

TEST(CaptureFileDamage, ASectionCutShortIsReportedWithWhatWasRead) {
    // XSCALE gets a single 8-byte double, fewer bytes than the section holds, so the file ends
    // inside that section.
    const QByteArray bytes = With(CFileBuilder().Raw("CAPSTP").I32(1).Raw("XSCALE").F64(1.0).Bytes());
    CCaptureFileData d;
    QString strError;
    // A section cut short does not reject the file; what came before it is kept.
    ASSERT_TRUE(ParseCaptureFile(bytes, false, CAPACITY, PATH, d, strError));
    EXPECT_TRUE(d.bCutShort);
    // value_or(0) turns a missing value into a failed comparison instead of an exception.
    EXPECT_EQ(d.nAutoStop.value_or(0), 1);
    // The section that was cut yields nothing at all, not a partly filled value.
    EXPECT_FALSE(d.xScale.has_value());
}

TEST(CaptureFileDamage, UnitAndSavedUnitTextsKeepNineCharacters) {
    CFileBuilder s;
    // A unit section holds one wide text per channel, four in all.
    s.Raw("SNRUNI");
    for (int ch = 0; ch < 4; ++ch)
        s.Wide("metres per second");
    CCaptureFileData d;
    QString strError;
    ASSERT_TRUE(ParseCaptureFile(With(s.Bytes()), false, CAPACITY, PATH, d, strError));
    // A 17-character text comes back as its first nine characters.
    EXPECT_EQ((*d.astrUnit)[0], "metres pe");
}

namespace {

// Valid files of several shapes for the mutation run.
std::vector<QByteArray> Seeds() {
    // Four seeds. Shape n turns on channels 0 to n, and the flags below differ by shape, so the
    // seeds differ in which state they carry.
    std::vector<QByteArray> seeds;
    for (int nShape = 0; nShape < 4; ++nShape) {
        auto pView = std::make_unique<CFileTestView>(CAPACITY);
        CFileTestView& v = *pView;
        for (int ch = 0; ch <= nShape; ++ch) {
            v.m_abChannelOn[ch] = 1;
            // Shape 3 gives channel 2 code 669, the code FillEverySection marks as the area
            // channel. Every other channel gets 25 plus its index.
            v.m_aChannelUnit[ch].nSensorCode = static_cast<WORD>(nShape == 3 && ch == 2 ? 669 : 25 + ch);
            v.m_strSensorName[ch] = QStringLiteral("Temperature %1").arg(ch);
        }
        v.m_nChannelCombo = nShape == 0 ? 0 : nShape == 1 ? 1 : nShape == 2 ? 4 : 11;
        v.m_nSampleCount = 6;
        v.m_bStoreFromZero = 1;
        v.m_bPrintInfo = nShape % 2;
        v.m_strPrintInfo = {"a", "b", "c", "d"};
        // Shape 0 gets level -1, which writes no zoom section, as ZoomSectionOnlyWithAZoomLevel
        // shows. The other shapes get levels 0 to 2.
        v.m_nZoomLevel = nShape - 1;
        v.m_bHideMeasureMarks = nShape == 2 ? 0 : 1;
        v.m_labelCursor.m_bVisible = nShape == 2;
        v.m_abMedian[0] = nShape == 1;
        v.m_nDownscaleCount = 3;
        v.m_abDifferentiation[0] = nShape >= 2;
        v.m_bDataAnalysis = nShape == 3;
        v.m_bOwnDataPlotted = nShape == 1;
        v.m_bEqualizeOn = nShape == 2;
        v.m_bPhotogateSpeed = nShape == 3;
        v.m_bIntegration = nShape == 3;
        v.m_nIntegrationIndex = 0;
        v.m_bBleMode = nShape == 0;
        // Serialised from the view's collected state, so each seed has the writer's layout.
        seeds.push_back(CaptureFileBytes(CollectCaptureFile(v)));
    }
    return seeds;
}

} // namespace

TEST(CaptureFileDamage, MutatedFilesNeverCrashOrOverrun) {
    const std::vector<QByteArray> seeds = Seeds();
    // A fixed seed gives every run the same 100000 inputs, so a failure can be reproduced.
    std::mt19937 rng(20261214);
    // Real tags inserted at random positions put known sections where the parser does not expect
    // them, and not only unreadable bytes.
    static const char* TAGS[] = {"PRNINF", "ZOOM\n", "DWNSCA", "INPDAT", "PGSPED", "DATANA", "ANNOTE",
                                 "YTITLE", "INTEGR", "CHNSEL", "SNRUNI", "ZOOMIF", "PADANA", "HWDICH"};
    // Edge byte values: zero, all bits set, and the largest and smallest signed byte as unsigned
    // bits.
    static const std::uint8_t VALUES[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE};
    // One view is reused for every accepted input, so state left by one apply carries into the
    // next. The asserts below must hold regardless.
    auto pView = std::make_unique<CFileTestView>(CAPACITY);
    CRecordingApplySink sink;
    int nAccepted = 0;
    constexpr int INPUTS = 100000;
    for (int n = 0; n < INPUTS; ++n) {
        QByteArray b = seeds[rng() % seeds.size()];
        // One to four mutations are applied to each input.
        const int nMutations = 1 + static_cast<int>(rng() % 4);
        // Stops once the bytes are empty, because pos takes rng() modulo the size and would divide
        // by zero. A truncate at position 0 empties the array.
        for (int m = 0; m < nMutations && !b.isEmpty(); ++m) {
            const auto pos = static_cast<qsizetype>(rng() % static_cast<unsigned>(b.size()));
            switch (rng() % 7) {
            case 0:
                // Flips one random bit of the byte at pos.
                b[pos] = static_cast<char>(b[pos] ^ (1 << (rng() % 8)));
                break;
            case 1:
                b[pos] = static_cast<char>(VALUES[rng() % 6]);
                break;
            case 2:
                // Cuts the file at pos; when pos is 0 the file becomes empty.
                b.truncate(pos);
                break;
            case 3:
                b.insert(pos, TAGS[rng() % std::size(TAGS)]);
                break;
            case 4:
                // Removes 1 to 16 bytes starting at pos.
                b.remove(pos, 1 + static_cast<qsizetype>(rng() % 16));
                break;
            // Overwrites up to four bytes with a little-endian random value, so length and count
            // fields get arbitrary sizes.
            case 5: { // a random 32-bit count
                const std::uint32_t v = rng();
                // The bound on pos + k keeps the write inside the array when pos is within three
                // bytes of its end.
                for (int k = 0; k < 4 && pos + k < b.size(); ++k)
                    b[pos + k] = static_cast<char>(v >> (8 * k));
                break;
            }
            default:
                // Inserts a run of 1 to 8 copies of one random byte.
                b.insert(pos, QByteArray(1 + static_cast<int>(rng() % 8), static_cast<char>(rng())));
                break;
            }
        }
        CCaptureFileData d;
        QString strError;
        // About one input in five is parsed as the .vqd variant.
        const bool bVqd = rng() % 5 == 0;
        if (ParseCaptureFile(b, bVqd, CAPACITY, PATH, d, strError)) {
            ++nAccepted;
            // Only an accepted file is applied. The asserts then check that the applied state
            // stays within the store and array bounds.
            ApplyCaptureFile(d, *pView, sink);
            ASSERT_LE(pView->m_nSampleCount, CAPACITY);
            ASSERT_GE(pView->m_nCurChannel, 0);
            ASSERT_LT(pView->m_nCurChannel, CHANNEL_COUNT);
            ASSERT_LE(pView->m_nDownscaleCount, CCaptureFileState::DISPLAY_POINTS);
            ASSERT_LE(pView->m_nZoomLevel, CCaptureFileState::ZOOM_LEVELS - 1);
        } else {
            // Every rejection must give a message that names the file.
            ASSERT_FALSE(strError.isEmpty());
            ASSERT_TRUE(strError.contains(PATH));
        }
    }
    // The run exercised both outcomes.
    EXPECT_GT(nAccepted, INPUTS / 20);
    EXPECT_LT(nAccepted, INPUTS);
}

namespace {
/// A capture as the program writes it: channels 1 and 3, n samples, the
/// sections that are always written after them. Returns the file's bytes;
/// nSamplesEnd is where its samples end.
QByteArray WrittenCapture(int n, qsizetype& nSamplesEnd) {
    // Builds a two-channel capture through the real writer, so the tests below damage a file the
    // program itself would produce.
    auto pView = std::make_unique<CFileTestView>(CAPACITY);
    CFileTestView& v = *pView;
    v.m_abChannelOn[0] = 1;
    v.m_abChannelOn[2] = 1;
    v.m_aChannelUnit[0].nSensorCode = 25;
    v.m_aChannelUnit[2].nSensorCode = 26;
    // Combination 3 with channels 0 and 2 on, the same pairing the format test checks byte by
    // byte.
    v.m_nChannelCombo = 3;
    v.m_nSampleCount = n;
    v.m_bStoreFromZero = 1;
    for (int i = 0; i < n; ++i) {
        // Each index gets a different value on each channel, so samples read with a shifted count
        // differ from the written ones.
        v.m_aSampleStore.SetSample(0, i, 1000 + i);
        v.m_aSampleStore.SetSample(2, i, 3000 - i);
    }
    const CCaptureFileData data = CollectCaptureFile(v);
    // Header bytes plus 4 blocks × 2 bytes × n samples. For n = 50 that is 400 sample bytes after
    // the header.
    nSamplesEnd = CaptureFileHeaderBytes(data).size() + 4 * 2 * n; // four blocks in a VKRBF4 file
    return CaptureFileBytes(data);
}

// Patches the 32-bit sample count in place and leaves everything else as written.
QByteArray WithSampleCount(QByteArray bytes, int nCount) {
    // The count follows "data": magic 6, combination 4, two entries 8, rate 4, time 4, marker 4.
    const qsizetype nAt = 6 + 4 + 8 + 4 + 4 + 4;
    for (int k = 0; k < 4; ++k)
        bytes[nAt + k] = static_cast<char>(static_cast<std::uint32_t>(nCount) >> (8 * k));
    return bytes;
}
} // namespace

TEST(CaptureFileDamage, AWrongSampleCountIsNamedAsSuch) {
    constexpr int N = 100;
    qsizetype nSamplesEnd = 0;
    const QByteArray good = WrittenCapture(N, nSamplesEnd);
    CTestDir dir;
    const QString strPath = dir.File("run1.tka");
    // Counts above, below and at zero, each with the right count of 100 still stored after them.
    const struct { int nCount; } kCases[] = {{N + 1}, {N - 1}, {0}, {N + 3}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nCount);
        // Rewrites the same file for each case, so strPath stays the same.
        dir.Write("run1.tka", WithSampleCount(good, c.nCount));
        CCaptureFileData d;
        QString strError;
        EXPECT_FALSE(ReadCaptureFileData(strPath, false, CAPACITY, d, strError));
        // The reason names both counts, for example 101 given and 100 found.
        EXPECT_EQ(strError, FileMsg::Damaged.arg(strPath, FileMsg::WrongSampleCount.arg(c.nCount).arg(N)));
    }
    // The right count reads as before, with nothing to report.
    dir.Write("run1.tka", good);
    CCaptureFileData d;
    QString strError;
    ASSERT_TRUE(ReadCaptureFileData(strPath, false, CAPACITY, d, strError)) << strError.toStdString();
    // The untouched file is accepted with its full count, no unknown tags, and sections after its
    // samples.
    EXPECT_EQ(d.nSampleCount, N);
    EXPECT_EQ(d.nUnknownTags, 0);
    EXPECT_FALSE(d.bEndsAfterSamples);
}

TEST(CaptureFileDamage, AFileCutRightAfterItsSamplesIsNoticed) {
    qsizetype nSamplesEnd = 0;
    const QByteArray good = WrittenCapture(50, nSamplesEnd);
    CTestDir dir;
    // Keeps the header and all 50 × 4 × 2 = 400 sample bytes, and drops every section after them.
    const QString strPath = dir.Write("cut.tka", good.left(nSamplesEnd));
    CCaptureFileData d;
    QString strError;
    // A file that ends exactly where its samples end is accepted, only flagged.
    ASSERT_TRUE(ReadCaptureFileData(strPath, false, CAPACITY, d, strError)) << strError.toStdString();
    EXPECT_TRUE(d.bEndsAfterSamples);
    EXPECT_EQ(d.nSampleCount, 50);
    EXPECT_EQ(d.nUnknownTags, 0);
}

TEST(CaptureFileDamage, SomethingThatIsNotAFileIsRefusedWithoutWaiting) {
    CTestDir dir;
    // Creates a named pipe at the path where a capture file would be.
    CFifoWatch fifo(dir.File("pipe.tka"));
    ASSERT_TRUE(fifo.Made());
    // Both the plain and the .vqd reading must refuse the pipe with the same message.
    for (bool bVqd : {false, true}) {
        CCaptureFileData d;
        QString strError;
        EXPECT_FALSE(ReadCaptureFileData(dir.File("pipe.tka"), bVqd, CAPACITY, d, strError));
        EXPECT_EQ(strError,
                  FileMsg::Damaged.arg(dir.File("pipe.tka"), "it is a named pipe (FIFO), not a file"));
    }
    // The refusal must come without blocking on the pipe.
    EXPECT_FALSE(fifo.SomeoneWaited());
}
