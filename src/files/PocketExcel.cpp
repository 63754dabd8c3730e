/*
 * Builds a one-sheet .pxl workbook in memory and writes it out. CPocketExcelWriter appends each
 * record as a one-byte kind taken from m_abKind followed by little-endian fields, so
 * InitRecordTypes must run before any record is written. WritePocketExcelSheet drives the writer
 * in a fixed order: workbook header, sheet start, a name row and a unit row, up to
 * PXL_MAX_DATA_ROWS rows of numbers, then sheet end. PocketExcelBytes returns those bytes alone.
 * WritePocketExcelFileData wraps them with Open, which only checks that the target can be written,
 * and Close, which writes the gathered bytes.
 */
#include "files/PocketExcel.h"

#include "platform/SaveFile.h"
#include "resources/StringTable.h"
#include "sensors/Text8Bit.h"

#include <QSaveFile>

#include <bit>

namespace {
// Channel 4 has no column in the sheet.
constexpr int SHEET_CHANNELS = 3;
// A label holds fewer than 255 characters.
constexpr int MAX_LABEL_CHARS = 254;
} // namespace

bool CPocketExcelWriter::Open(const QString& strPath, QString& strError) {
    m_strPath = strPath;
    // Open drops any bytes gathered earlier, so a writer can be reused for a new file.
    m_bytes.clear();
    // A trial open tells at once whether the folder takes the file.
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly)) {
        strError = FileMsg::ExportFailed.arg(strPath, file.errorString());
        return false;
    }
    // Nothing is kept from the trial. Close opens the target again and writes every gathered byte
    // there.
    DiscardSaveFile(file);
    return true;
}

void CPocketExcelWriter::InitRecordTypes() {
    // Kind() indexes this table by ERecord, so these values follow the enum's order. Until this
    // runs, every kind byte is zero.
    m_abKind = {0x09, 0x42, 0x8C, 0x3D, 0x31, 0xE0, 0x85, 0x0A, 0x55, 0x7D, 0x25, 0x03, 0x04, 0x3E, 0x1D};
}

void CPocketExcelWriter::WriteWorkbookHeader() {
    Kind(PXL_BOF);
    U16(271);
    U16(5);
    Kind(PXL_CODEPAGE);
    U16(1252);
    Kind(PXL_COUNTRY);
    U16(1);
    U16(1);
    Kind(PXL_WINDOW1);
    U16(31);
    U16(0);
    Kind(PXL_FONT);
    for (int v : {200, 0, 255, 400, 0})
        U16(v);
    U8(0);
    U16(0);
    U8(0);
    U8(6);
    for (char c : {'T', 'a', 'h', 'o', 'm', 'a'})
        U16(c);
    Kind(PXL_XF);
    U16(0);
    U16(0);
    Raw({0xFF, 0xFF, 0xFF, 0xFF});
    for (int v : {2, 0x30, 0xFF, 0xFF})
        U16(v);
    Raw({0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00});
    Kind(PXL_BOUNDSHEET);
    U8(0);
    U8(6);
    Kind(PXL_EOF);
}

void CPocketExcelWriter::BeginSheet() {
    Kind(PXL_BOF);
    U16(271);
    U16(16);
    Kind(PXL_DEFCOLWIDTH);
    U16(0);
    U16(3072);
    U16(0);
    Kind(PXL_COLINFO);
    U16(0);
    U16(0);
    U16(0x0700);
    U16(0);
    U8(0);
    Kind(PXL_DEFAULTROWHEIGHT);
    U16(0);
    U16(255);
}

void CPocketExcelWriter::WriteLabel(int nRow, int nColumn, const QString& str) {
    // Text past 254 characters is cut before encoding. The length word counts the encoded bytes
    // (one per character), and each byte then goes out widened to 16 bits.
    const QByteArray text = EncodeWindows1252(str.left(MAX_LABEL_CHARS));
    Kind(PXL_LABEL);
    U16(nRow);
    U8(nColumn);
    U16(0);
    U16(static_cast<int>(text.size()));
    for (char c : text)
        U16(static_cast<unsigned char>(c));
}

void CPocketExcelWriter::WriteNumber(int nRow, int nColumn, double dValue) {
    Kind(PXL_NUMBER);
    U16(nRow);
    U8(nColumn);
    U16(0);
    // The double's IEEE bits go out least significant byte first, eight bytes in all.
    const auto u = std::bit_cast<std::uint64_t>(dValue);
    for (int i = 0; i < 8; ++i)
        U8(static_cast<int>(u >> (8 * i)));
}

void CPocketExcelWriter::EndSheet() {
    Kind(PXL_WINDOW2);
    U16(0);
    U8(0);
    U16(0);
    Kind(PXL_SELECTION);
    for (int i = 0; i < 3; ++i) {
        U16(0);
        U8(0);
    }
    Kind(PXL_EOF);
}

bool CPocketExcelWriter::Close(QString& strError) {
    QSaveFile file(m_strPath);
    if (!file.open(QIODevice::WriteOnly)) {
        strError = FileMsg::ExportFailed.arg(m_strPath, file.errorString());
        return false;
    }
    // A short write is passed to FinishSaveFile as a failure, and the reason it returns goes into
    // the export message.
    const bool bWritten = file.write(m_bytes) == m_bytes.size();
    QString strWhy;
    if (FinishSaveFile(file, bWritten, strWhy)) return true;
    strError = FileMsg::ExportFailed.arg(m_strPath, strWhy);
    return false;
}

int WritePocketExcelSheet(CPocketExcelWriter& w, const CPocketExcelInput& in) {
    w.WriteWorkbookHeader();
    w.BeginSheet();
    // anColumn maps a channel to its sheet column. Column 0 is time, and active channels take 1,
    // 2, … in order, so with channels 1 and 3 on they land in columns 1 and 2.
    std::array<int, SHEET_CHANNELS> anColumn{};
    int nColumns = 1;
    w.WriteLabel(0, 0, UiText::Time);
    w.WriteLabel(1, 0, UiText::PocketExcelMilliseconds);
    for (int ch = 0; ch < SHEET_CHANNELS; ++ch) {
        if (!in.abChannelOn[ch]) continue;
        anColumn[ch] = nColumns++;
        w.WriteLabel(0, anColumn[ch], UiText::PocketExcelChannel.arg(ch + 1));
        w.WriteLabel(1, anColumn[ch], QStringLiteral("(%1)").arg(in.astrUnit[ch]));
    }
    // Rows past the sheet's limit are dropped, and a negative count writes none. Data starts at
    // row 2, under the name and unit rows.
    const int nRows = std::clamp(in.nSampleCount, 0, PXL_MAX_DATA_ROWS);
    for (int i = 0; i < nRows; ++i) {
        // Single precision, as the sheet has always been written.
        const float fTime = static_cast<float>(i * 1000) / in.fSampleRate;
        // At 1000 samples per second, row i holds i ms; for example, sample 5 is written as 5.0.
        w.WriteNumber(2 + i, 0, static_cast<double>(fTime));
        // Without a value function, each active channel's cell is 0.
        for (int ch = 0; ch < SHEET_CHANNELS; ++ch)
            if (in.abChannelOn[ch]) w.WriteNumber(2 + i, anColumn[ch], in.fnValue ? in.fnValue(ch, i) : 0.0);
    }
    w.EndSheet();
    return nRows;
}

QByteArray PocketExcelBytes(const CPocketExcelInput& in) {
    CPocketExcelWriter w;
    // There is no Open here, so the path stays empty and nothing touches the disk.
    w.InitRecordTypes();
    WritePocketExcelSheet(w, in);
    return w.Bytes();
}

bool WritePocketExcelFileData(const QString& strPath, const CPocketExcelInput& in, bool& bCutShort,
                              QString& strError) {
    bCutShort = false;
    CPocketExcelWriter w;
    if (!w.Open(strPath, strError)) return false;
    w.InitRecordTypes();
    const int nRows = WritePocketExcelSheet(w, in);
    if (!w.Close(strError)) return false;
    // bCutShort is set only after a successful Close. For example, 20000 samples write 16380 rows
    // and report true.
    bCutShort = nRows < in.nSampleCount;
    return true;
}
