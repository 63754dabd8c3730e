#include "app/CommandLine.h"

namespace {
bool IsPrintSwitch(const QString& s) {
    return s.compare(QLatin1String("/p"), Qt::CaseInsensitive) == 0 ||
           s.compare(QLatin1String("-p"), Qt::CaseInsensitive) == 0;
}
} // namespace

CCommandLineInfo ParseCommandLine(const QStringList& astrArgs) {
    CCommandLineInfo info;
    bool bPrint = false;
    for (const QString& strArg : astrArgs) {
        if (strArg.isEmpty()) continue;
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
    return info;
}

QString FileNameOfPath(const QString& strPath) {
    const qsizetype nSep = std::max(strPath.lastIndexOf('/'), strPath.lastIndexOf('\\'));
    return nSep < 0 ? strPath : strPath.mid(nSep + 1);
}
