#pragma once
// The Pocket Excel export: the shown capture as a one-sheet .pxl workbook
// with a time column in milliseconds and one column per active channel among
// channels 1 to 3, under a name row and a unit row.
#include "acquisition/CaptureState.h"
#include "platform/BasicTypes.h"
#include "sensors/SensorConversion.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

/// Data rows a sheet holds at most.
constexpr int PXL_MAX_DATA_ROWS = 16380;

/// Writes a workbook's records: each is its one-byte kind followed by its
/// fields, little-endian, with no length word. The records are gathered in
/// memory (a full sheet is about a megabyte) and Close writes them into a
/// temporary file beside the target, which then takes the target's place.
class CPocketExcelWriter {
public:
    enum ERecord {
        PXL_BOF,
        PXL_CODEPAGE,
        PXL_COUNTRY,
        PXL_WINDOW1,
        PXL_FONT,
        PXL_XF,
        PXL_BOUNDSHEET,
        PXL_EOF,
        PXL_DEFCOLWIDTH,
        PXL_COLINFO,
        PXL_DEFAULTROWHEIGHT,
        PXL_NUMBER,
        PXL_LABEL,
        PXL_WINDOW2,
        PXL_SELECTION,
        PXL_RECORD_KINDS
    };

    /// Remembers the target; false (with strError) when nothing can be
    /// written in its folder.
    bool Open(const QString& strPath, QString& strError);
    void InitRecordTypes();
    void WriteWorkbookHeader();
    void BeginSheet();
    /// A text cell. Each character goes out as one 16-bit unit holding its
    /// Windows-1252 byte; a character that code page lacks becomes '?'.
    void WriteLabel(int nRow, int nColumn, const QString& str);
    void WriteNumber(int nRow, int nColumn, double dValue);
    void EndSheet();
    /// Writes the file; false (with strError) when it could not be written
    /// whole, and then any file at the target stays as it was.
    bool Close(QString& strError);

    /// The records written so far.
    const QByteArray& Bytes() const { return m_bytes; }

private:
    void Kind(ERecord e) { m_bytes.append(static_cast<char>(m_abKind[e])); }
    void U8(int v) { m_bytes.append(static_cast<char>(v & 0xFF)); }
    void U16(int v) {
        U8(v);
        U8(v >> 8);
    }
    void Raw(std::initializer_list<std::uint8_t> bytes) {
        for (std::uint8_t b : bytes)
            U8(b);
    }

    QString m_strPath;
    std::array<std::uint8_t, PXL_RECORD_KINDS> m_abKind{};
    QByteArray m_bytes;
};

/// What the export needs of the view.
struct CPocketExcelInput {
    std::array<bool, CHANNEL_COUNT> abChannelOn{};
    std::array<QString, CHANNEL_COUNT> astrUnit;
    float fSampleRate = 1000.0f;
    int nSampleCount = 0;
    /// The physical value of sample i (capture order) of channel ch.
    std::function<double(int ch, int i)> fnValue;
};

/// The sheet's cells written into w (which is open, with its kinds set).
/// Returns the number of data rows written.
int WritePocketExcelSheet(CPocketExcelWriter& w, const CPocketExcelInput& in);

/// The whole file's bytes.
QByteArray PocketExcelBytes(const CPocketExcelInput& in);

/// Writes the file. On failure returns false with the message in strError.
/// bCutShort: the capture held more samples than a sheet takes.
bool WritePocketExcelFileData(const QString& strPath, const CPocketExcelInput& in, bool& bCutShort,
                              QString& strError);

/// The export of what a view shows. TView inherits CCaptureState and
/// CSensorChannelState (the view, or a test's stand-in).
template <class TView> CPocketExcelInput CollectPocketExcel(const TView& v) {
    CPocketExcelInput in;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        in.abChannelOn[ch] = v.m_abChannelOn[ch] != 0;
        in.astrUnit[ch] = v.m_aChannelUnit[ch].strUnit;
    }
    in.fSampleRate = v.m_fSampleRate;
    in.nSampleCount = std::clamp<int>(v.m_nSampleCount, 0, v.m_aSampleStore.Capacity());
    const CCaptureState& state = v;
    const CSensorChannelState& sensors = v;
    in.fnValue = [&state, &sensors](int ch, int i) {
        return ConvertVoltsToValue(state, sensors, ch, state.CaptureOrderSample(ch, i) * 5.0 / 4096.0);
    };
    return in;
}
