// Writes the seeds of the capture-file target with the program's own writer:
// the four magics in both sample layouts, a file with every optional section,
// files with none, .vqd files with their own sections, and the damaged
// variants (cut in the samples, cut in a section, an unknown section). Each
// seed is the target's set-up byte (reader and store size) and the file.
//
//   noverascope-fuzz-seeds <folder>
#include "files/ByteStream.h"
#include "files/CaptureFile.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

// Set once in main before any seed is written.
QString g_strFolder;

void Write(const QString& strName, bool bVqd, int nCapacityIndex, const QByteArray& file) {
    QFile f(g_strFolder + QLatin1Char('/') + strName);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
    // Bit 0 selects the .vqd reader and the higher bits hold the capacity index: a .vqd seed with
    // index 2 gets 1 | 4 = 5, and a .tka seed with index 0 gets 0.
    const char nSetup = static_cast<char>((bVqd ? 1 : 0) | (nCapacityIndex << 1));
    f.write(&nSetup, 1);
    f.write(file);
}

// Copies only the first Size() bytes of the writer's buffer.
QByteArray Bytes(const CByteWriter& w) {
    return QByteArray(reinterpret_cast<const char*>(w.Buffer().data()), static_cast<qsizetype>(w.Size()));
}

// Channels 1 and 3 on, a few samples each.
CCaptureFileData Plain(int nSamples) {
    CCaptureFileData d;
    // Combo 1 with channels 1 and 3 on. The channels that are off get no samples, and their
    // vectors stay empty.
    d.nChannelCombo = 1;
    d.abChannelOn = {1, 0, 1, 0};
    d.anSensorCode = {60, 0, 161, 0};
    d.nRateCode = 1000;
    d.nDuration = 10;
    d.nSampleCount = nSamples;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (d.abChannelOn[ch])
            for (int i = 0; i < nSamples; ++i)
                d.anSamples[ch].push_back(static_cast<std::uint16_t>((i * 97 + ch * 1000) & 0xFFF));
    return d;
}

// Every optional section, with texts (bWide) or without.
CCaptureFileData Full(int nSamples, bool bWide) {
    CCaptureFileData d = Plain(nSamples);
    // Without bWide every text is an empty QString, so the narrow magics get the same sections
    // with empty texts.
    const auto text = [bWide](const char* psz) { return bWide ? QString::fromUtf8(psz) : QString(); };
    d.astrPrintInfo =
        std::array<QString, 4>{text("Class 3b"), text("Ana"), text("Cooling water, °C"), text("Run 1")};
    d.zero = CCaptureFileData::CZero{{1, 0, 1, 0}, {0.5f, 0.0f, -1.25f, 0.0f}};
    d.strVersion = QStringLiteral("5.0");
    d.drop = CCaptureFileData::CDrop{1, {0.04f, 0.04f, 0.05f, 0.04f}};
    CCaptureFileData::CZoom z;
    z.nLevel = 2;
    z.abState = {1, 0, 1, 0};
    for (int i = 0; i < CCaptureFileState::ZOOM_LEVELS; ++i) {
        // Level i spans i .. 10 + i, so each level's range differs from the others.
        z.adMin[static_cast<std::size_t>(i)] = i;
        z.adMax[static_cast<std::size_t>(i)] = 10.0 + i;
    }
    d.zoom = z;
    d.xy = CCaptureFileData::CXY{1, {1, 2, 3, 4, 5, 6}, {100, 200, 300, 400}, {0, -10, -20, -30}};
    d.nCurChannel = 2;
    d.xScale = CCaptureFileData::CRanges{{0, 0, 0, 0}, {10, 10, 10, 10}};
    d.yScale = CCaptureFileData::CRanges{{-5, -5, -5, -5}, {5, 5, 5, 5}};
    d.cursor = CCaptureFileData::CCursor{0, 1, {1.0f, 2.0f, 3.0f, 4.0f}};
    d.cursorLabel = CFileLabel{1, text("dT = 2 s")};
    d.abMedian = std::array<BYTE, CHANNEL_COUNT>{0, 0, 1, 0};
    d.abSeparate = std::array<BYTE, 2>{1, 0};
    d.abDifferentiation = std::array<BYTE, 9>{1, 0, 0, 0, 1, 1, 0, 1, 1};
    CCaptureFileData::CDownscale ds;
    for (auto& v : ds.adDisplay)
        v = {1.0, 2.0, 3.0};
    d.downscale = ds;
    CCaptureFileData::CDataAnalysis a;
    a.bOn = 1;
    a.nRegressionLineChannel = 1;
    a.nSavedChannelCombo = 1;
    a.nSavedCurChannel = 0;
    a.anSavedChannelOn = {1, 0, 1, 0};
    a.astrSavedUnit = {text("V"), QString(), text("°C"), QString()};
    a.anSavedCode = {60, 0, 161, 0};
    d.dataAnalysis = a;
    d.afYRange = std::array<std::array<float, 2>, CHANNEL_COUNT>{};
    d.astrTitle =
        std::array<QString, CHANNEL_COUNT>{text("Voltage"), QString(), text("Temperature"), QString()};
    d.astrUnit = std::array<QString, CHANNEL_COUNT>{text("V"), QString(), text("°C"), QString()};
    d.resultLabel = CFileLabel{1, text("slope 0.5")};
    d.box = CCaptureFileData::CBox{1, 0, {1.0f, 4.0f}};
    d.regression = CCaptureFileData::CRegression{1, 1};
    // The own-data section is added only when nSamples fits MAX_OWN_DATA_ROWS. Otherwise ownData
    // and astrOwnUnit stay unset.
    if (nSamples <= CaptureFile::MAX_OWN_DATA_ROWS) {
        CCaptureFileData::COwnData o;
        o.bPlotted = 1;
        o.bConnect = 1;
        o.anDecimals = {2, 0, 1, 0};
        o.astrName = {text("x"), QString(), text("y"), QString()};
        for (auto& v : o.adValues)
            v.assign(static_cast<std::size_t>(nSamples), 1.5);
        d.ownData = o;
        d.astrOwnUnit = std::array<QString, CHANNEL_COUNT>{text("m"), QString(), text("s"), QString()};
    }
    d.equalize = CCaptureFileData::CEqualize{1, 1, {0.1f, 0.0f, -0.1f, 0.0f}};
    d.nAutoStop = 1;
    d.nGraphMeter = 1;
    d.nDeviceType = 2;
    d.nStretchStep = 4;
    CCaptureFileData::CPhotogate p;
    p.fWidth = 0.05f;
    p.bFirstDip = 1;
    // Two event lists, the first with two events and the second with one.
    p.aEvents = {{{1.0f, 0.1f}, {1.2f, 0.2f}}, {{0.9f, 0.3f}}};
    d.photogate = p;
    d.fDiscDiameter = 54.73f;
    d.integration = CCaptureFileData::CIntegration{2, 3.5f};
    d.fCartScale = 0.0075f;
    d.bBle40 = true;
    return d;
}

// The file with another magic; layout 1 keeps the active channels' blocks only.
QByteArray WithMagic(const CCaptureFileData& d, const char* pszMagic) {
    const QByteArray strMagic(pszMagic);
    // Layout 1 writes the active channels' blocks only. The other magics write all four blocks and
    // fill the channels that are off with zeros. With Plain(40) that is 2 × 40 × 2 = 160 bytes
    // against 320 bytes.
    const bool bLayout1 = strMagic == "VKRBFJ" || strMagic == "VKRBF3";
    QByteArray out = CaptureFileHeaderBytes(d);
    // The header is the program's own, with its first six bytes overwritten by the chosen magic.
    out.replace(0, 6, strMagic);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (bLayout1 && !d.abChannelOn[ch]) continue;
        for (int i = 0; i < d.nSampleCount; ++i) {
            const std::uint16_t v = d.abChannelOn[ch] ? d.SampleAt(ch, i) : 0;
            // Each sample goes low byte first.
            out.append(static_cast<char>(v & 0xFF));
            out.append(static_cast<char>(v >> 8));
        }
    }
    // The sections follow the samples, so they are always the file's tail.
    out += CaptureFileSectionBytes(d);
    return out;
}

// The .vqd sections: its own text layout (count, a skipped short line, UTF-16),
// its zoom in seconds and its analysis pad.
QByteArray VqdSections() {
    CByteWriter w;
    auto vqdText = [&w](const QString& s) {
        // The count is QString::size(), the number of UTF-16 units, written before the "\r\n" and
        // the text.
        w.I32(static_cast<std::int32_t>(s.size()));
        w.Ascii("\r\n");
        w.Utf16(s);
    };
    // Each section opens with its six-letter ASCII tag.
    w.Ascii("PRNINF");
    for (const char* psz : {"Run 1", "Ana", "Class 3b", "Pendulum"})
        vqdText(QString::fromUtf8(psz));
    w.Ascii("ZOOMIF");
    w.I32(1);
    for (int i = 0; i < 4; ++i)
        w.U8(1);
    for (int i = 0; i < 2 * CCaptureFileState::ZOOM_LEVELS; ++i)
        w.F64(0.001 * i);
    w.Ascii("CURSOR");
    w.U8(0);
    w.I32(1);
    for (float f : {0.5f, 1.0f, 1.5f, 2.0f})
        w.F32(f);
    w.Ascii("YTITLE");
    for (const char* psz : {"Voltage", "", "Temperature", ""})
        vqdText(QString::fromUtf8(psz));
    w.Ascii("SNRUNI");
    for (const char* psz : {"V", "", "°C", ""})
        vqdText(QString::fromUtf8(psz));
    w.Ascii("PADANA");
    w.U8(1);
    w.I32(2);
    w.I32(3);
    w.F64(1.0);
    w.F64(2.0);
    w.Ascii("ANNOTE");
    w.U8(1);
    // These texts are written as a length and ASCII bytes, not through vqdText.
    for (const char* psz : {"start", "peak", "", ""}) {
        w.I32(static_cast<std::int32_t>(std::strlen(psz)));
        w.Ascii(psz);
    }
    // Eight integers, 0 to 7, after the four texts.
    for (int i = 0; i < 8; ++i)
        w.I32(i);
    w.Ascii("SENCAL");
    for (int i = 0; i < 3; ++i)
        w.I32(100 * i);
    w.Ascii("HARDID");
    w.I32(2);
    return Bytes(w);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    g_strFolder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_strFolder);
    constexpr int CAPACITY_LARGE = 2; // 100000 steps per channel
    constexpr int CAPACITY_TINY = 0;  // 16

    for (const char* pszMagic : {"VKRBFJ", "VKRBF2", "VKRBF3", "VKRBF4"}) {
        // The magics ending in 3 or 4 get their texts.
        const bool bWide = pszMagic[5] == '3' || pszMagic[5] == '4';
        const QString strMagic = QString::fromLatin1(pszMagic);
        Write(QStringLiteral("%1-plain.tka").arg(strMagic), false, CAPACITY_LARGE,
              WithMagic(Plain(40), pszMagic));
        Write(QStringLiteral("%1-sections.tka").arg(strMagic), false, CAPACITY_LARGE,
              WithMagic(Full(24, bWide), pszMagic));
        Write(QStringLiteral("%1-empty.tka").arg(strMagic), false, CAPACITY_LARGE,
              WithMagic(Plain(0), pszMagic));
        // The .vqd reader: the same header and samples, its own sections.
        QByteArray vqd = WithMagic(Plain(30), pszMagic);
        // Removes the .tka sections, which WithMagic appends last. What remains is the header and
        // the samples, and the .vqd sections are then added after them.
        vqd.chop(CaptureFileSectionBytes(Plain(30)).size());
        Write(QStringLiteral("%1-sections.vqd").arg(strMagic), true, CAPACITY_LARGE, vqd + VqdSections());
    }
    // All four channels under each combination's entry count.
    {
        // The full set of sections with all four channels on, each holding 12 samples of 0x0ABC,
        // written in the program's own layout.
        CCaptureFileData d = Full(12, true);
        d.nChannelCombo = 11;
        d.abChannelOn = {1, 1, 1, 1};
        d.anSensorCode = {60, 573, 606, 659};
        for (auto& v : d.anSamples)
            v.assign(12, 0x0ABC);
        Write(QStringLiteral("four-channels.tka"), false, CAPACITY_LARGE, CaptureFileBytes(d));
    }
    // More samples than the store holds.
    Write(QStringLiteral("too-many-samples.tka"), false, CAPACITY_TINY, CaptureFileBytes(Plain(40)));
    // Cut inside the samples, and inside a section.
    {
        const QByteArray full = CaptureFileBytes(Full(24, true));
        const qsizetype nHeader = CaptureFileHeaderBytes(Full(24, true)).size();
        // 33 bytes past the header is sixteen whole samples and the low byte of the next one.
        Write(QStringLiteral("cut-in-samples.tka"), false, CAPACITY_LARGE, full.left(nHeader + 33));
        // Drops the last three bytes, which belong to the section at the file's end.
        Write(QStringLiteral("cut-in-section.tka"), false, CAPACITY_LARGE, full.left(full.size() - 3));
        QByteArray unknown = CaptureFileBytes(Plain(8));
        // An unknown tag with four zero bytes, followed by a CAPSTP tag with four 0x01 bytes.
        unknown += QByteArray("NOSUCH") + QByteArray(4, '\0') + QByteArray("CAPSTP") + QByteArray(4, '\1');
        Write(QStringLiteral("unknown-section.tka"), false, CAPACITY_LARGE, unknown);
    }
    return 0;
}
