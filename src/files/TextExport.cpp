/*
 * Builds the text export as bytes: a UTF-16 little-endian byte-order mark, a block of headings and
 * one tab-separated row per sample with the date, the time in seconds and each active channel's
 * value. Produce builds the bytes and hands them on in pieces through a callback. TextExportBytes
 * gathers the pieces in memory. WriteTextExportFile streams them into a QSaveFile and stops at the
 * first short write.
 */
#include "files/TextExport.h"

#include "platform/SaveFile.h"
#include "resources/StringTable.h"

#include <QSaveFile>

#include <charconv>

namespace {

constexpr int TIME_TEXT_COUNT = 21; // strings 20173 to 20193

// Writes each UTF-16 code unit low byte first, to match the FF FE mark at the start; the buffer is
// grown once, by two bytes per unit, and filled in place.
void Append(QByteArray& out, const QString& str) {
    const qsizetype n = out.size();
    out.resize(n + 2 * str.size());
    char* p = out.data() + n;
    for (QChar c : str) {
        *p++ = static_cast<char>(c.unicode() & 0xFF);
        *p++ = static_cast<char>(c.unicode() >> 8);
    }
}

// printf's "%.Nf" in the C locale, whatever the user's locale.
QString Fixed(double dValue, int nDecimals) {
    // Fixed notation of a large double can need hundreds of digits; when the text does not fit,
    // to_chars reports an error and "0" is written instead.
    char buf[400];
    const auto result = std::to_chars(buf, buf + sizeof buf, dValue, std::chars_format::fixed, nDecimals);
    return result.ec == std::errc() ? QString::fromLatin1(buf, result.ptr - buf) : QStringLiteral("0");
}

// Rounds the value to float first, so the digits are those of a float. Derived channels take
// ReadoutDecimals: 3.5 gives "3.500" and -25 gives "-25.00". Otherwise 0 to 3 decimals are kept,
// and any other count, negative ones included, becomes 4.
QString Formatted(double dValue, int nDecimals, bool bReadoutDecimals) {
    const double d = static_cast<double>(static_cast<float>(dValue));
    if (bReadoutDecimals) return Fixed(d, ReadoutDecimals(d));
    const int n = nDecimals >= 0 && nDecimals <= 3 ? nDecimals : 4;
    return Fixed(d, n);
}

// Calls fnChunk with the bytes in pieces of about a megabyte.
template <class F> bool Produce(const CTextExportInput& in, F&& fnChunk) {
    QByteArray out;
    out.append('\xFF');
    out.append('\xFE');
    QString str = QStringLiteral("***Sensor Selected***\r\n");
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (in.abChannelOn[ch]) str += QStringLiteral("CH %1-%2\r\n").arg(ch + 1).arg(in.astrSensorName[ch]);
    str += QStringLiteral("***Sampling Rate***\r\n");
    // A rate of at least one per second is written as its integer rate code; a slower rate is
    // written as the rate itself, e.g. 0.5 gives "0.500000 Samples/s".
    str += (in.fSampleRate >= 1.0f ? QString::number(in.nRateCode) : Fixed(in.fSampleRate, 6)) +
           QStringLiteral(" Samples/s\r\n");
    str += QStringLiteral("***Capture Time***\r\n") + CaptureTimeText(in.nTimeIndex) + QStringLiteral("\r\n");
    str += QStringLiteral("Date\tTime (s)");
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (in.abChannelOn[ch]) str += QLatin1Char('\t') + in.astrUnit[ch];
    str += QStringLiteral("\r\n");
    Append(out, str);

    const QString strDate =
        in.date.isValid()
            ? QStringLiteral("%1-%2-%3").arg(in.date.day()).arg(in.date.month()).arg(in.date.year())
            : QStringLiteral("0-0-0");
    // Every sample of a capture gives a row, the first one included (it is
    // a measurement too); own data give the table's rows, from store entry 1.
    QString row;
    for (int i = in.bOwnData ? 1 : 0; i < in.nSampleCount; ++i) {
        row = strDate;
        row += QLatin1Char('\t');
        // The time is computed in float and printed with six decimals: sample 3 at 1000 per second
        // gives "0.003000".
        row += Fixed(static_cast<double>(static_cast<float>(i) / in.fSampleRate), 6);
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            if (!in.abChannelOn[ch]) continue;
            row += QLatin1Char('\t');
            row += Formatted(in.fnValue ? in.fnValue(ch, i) : 0.0, in.anDecimals[ch], in.abReadoutDecimals[ch]);
        }
        row += QStringLiteral("\r\n");
        Append(out, row);
        // Hands the buffer on once it holds 1 MiB and then empties it, so memory stays bounded for
        // long captures; a callback that returns false ends the export at once.
        if (out.size() >= (1 << 20)) {
            if (!fnChunk(out)) return false;
            out.clear();
        }
    }
    // The remainder, which may be empty, always goes out in a last call, and that call's result is
    // the export's result.
    return fnChunk(out);
}

} // namespace

QString CaptureTimeText(int nTimeIndex) {
    if (nTimeIndex < 0 || nTimeIndex >= TIME_TEXT_COUNT) return {};
    return LoadString(IDS_TIME_FIRST + nTimeIndex);
}

QByteArray TextExportBytes(const CTextExportInput& input) {
    QByteArray all;
    Produce(input, [&all](const QByteArray& chunk) {
        all.append(chunk);
        return true;
    });
    return all;
}

bool WriteTextExportFile(const QString& strPath, const CTextExportInput& input, QString& strError) {
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly)) {
        strError = FileMsg::ExportFailed.arg(strPath, file.errorString());
        return false;
    }
    const bool bOk =
        Produce(input, [&file](const QByteArray& chunk) { return file.write(chunk) == chunk.size(); });
    QString strWhy;
    if (FinishSaveFile(file, bOk, strWhy)) return true;
    strError = FileMsg::ExportFailed.arg(strPath, strWhy);
    return false;
}
