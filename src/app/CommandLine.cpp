/*
 * Turns the program's arguments into a CCommandLineInfo and provides two path helpers, one for
 * dropped URLs and one for file names.
 */
#include "app/CommandLine.h"

#include "platform/SystemPath.h"
#include "resources/StringTable.h"

namespace {
bool IsPrintSwitch(const QString& s) {
    return s.compare(QLatin1String("/p"), Qt::CaseInsensitive) == 0 ||
           s.compare(QLatin1String("-p"), Qt::CaseInsensitive) == 0;
}
} // namespace

CCommandLineInfo ParseCommandLine(const QStringList& astrArgs) {
    CCommandLineInfo info;
    bool bPrint = false;
    bool bEmptyName = false;
    for (const QString& strArg : astrArgs) {
        // An empty argument is never taken as a path, but it is remembered, so "/p" with ""
        // reports an empty name rather than a missing one.
        if (strArg.isEmpty()) {
            bEmptyName = true;
            continue;
        }
        if (IsPrintSwitch(strArg)) {
            bPrint = true;
        } else if (strArg.startsWith('-')) {
            info.astrUnknownSwitches << strArg;
        } else if (info.strFileName.isEmpty()) {
            info.strFileName = strArg;
        }
    }
    if (!info.strFileName.isEmpty())
        info.eShellCommand = bPrint ? CCommandLineInfo::FilePrint : CCommandLineInfo::FileOpen;
    else if (bPrint)
        info.strError = bEmptyName ? Msg::PrintNameEmpty
                                   : Msg::PrintNoFileNamed;
    return info;
}

QString LocalPathOfUrl(const QUrl& url) {
    if (!url.isLocalFile()) return {};
    // The path as the URL carries it, percent-encoded bytes and all: a name
    // that is not UTF-8 keeps its bytes.
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    return PathFromSystemBytes(QByteArray::fromPercentEncoding(encoded));
}

QString FileNameOfPath(const QString& strPath) {
    // Whichever separator comes last wins: "a/b\\c.dat" gives "c.dat".
    const qsizetype nSep = std::max(strPath.lastIndexOf('/'), strPath.lastIndexOf('\\'));
    return nSep < 0 ? strPath : strPath.mid(nSep + 1);
}
