#include "app/FileAssociation.h"

#include "platform/Paths.h"
#include "platform/SaveFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
QString DataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

bool WriteFileAtomically(const QString& strPath, const QByteArray& data) {
    if (!QDir().mkpath(QFileInfo(strPath).absolutePath())) return false;
    QSaveFile file(strPath);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QString strError;
    return FinishSaveFile(file, file.write(data) == data.size(), strError);
}

QString XmlEscaped(const QString& s) {
    return s.toHtmlEscaped();
}
} // namespace

QString DesktopExecArgument(const QString& strArg) {
    QString strQuoted = QStringLiteral("\"");
    for (QChar c : strArg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') strQuoted += '\\';
        if (c == '%') strQuoted += '%';
        strQuoted += c;
    }
    strQuoted += '"';
    // The Exec value is a string value: its own escapes come on top.
    QString strValue;
    for (QChar c : strQuoted) {
        if (c == '\\')
            strValue += QLatin1String("\\\\");
        else if (c == '\n')
            strValue += QLatin1String("\\n");
        else if (c == '\t')
            strValue += QLatin1String("\\t");
        else if (c == '\r')
            strValue += QLatin1String("\\r");
        else
            strValue += c;
    }
    return strValue;
}

QString MimePackageText(const QString& strExtension) {
    QString strExt = strExtension;
    if (strExt.startsWith('.')) strExt.remove(0, 1);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                          "  <mime-type type=\"%1\">\n"
                          "    <comment>vKorin TKA Document</comment>\n"
                          "    <glob pattern=\"*.%2\"/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n")
        .arg(TKA_MIME_TYPE, XmlEscaped(strExt));
}

QString DesktopEntryText(const QString& strProgramPath) {
    const QString strProgram = DesktopExecArgument(strProgramPath);
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Noverascope\n"
                          "Comment=Data logging for science with the vKorin TKA\n"
                          "Exec=%1 %f\n"
                          "Icon=noverascope\n"
                          "Terminal=false\n"
                          "Categories=Education;Science;\n"
                          "MimeType=%2;\n"
                          "Actions=Print;\n"
                          "\n"
                          "[Desktop Action Print]\n"
                          "Name=Print\n"
                          "Exec=%1 /p %f\n")
        .arg(strProgram, TKA_MIME_TYPE);
}

QString MimePackagePath() {
    return JoinPath(DataHome(), QStringLiteral("mime/packages/noverascope-tka.xml"));
}
QString DesktopEntryPath() {
    return JoinPath(DataHome(), QStringLiteral("applications/noverascope.desktop"));
}
QString DesktopIconPath() {
    return JoinPath(DataHome(), QStringLiteral("icons/hicolor/scalable/apps/noverascope.svg"));
}

bool RegisterFileType(const QString& strExtension, const QString& strProgramPath) {
    if (DataHome().isEmpty()) return false;
    bool bOk = WriteFileAtomically(MimePackagePath(), MimePackageText(strExtension).toUtf8());
    bOk = WriteFileAtomically(DesktopEntryPath(), DesktopEntryText(strProgramPath).toUtf8()) && bOk;
    QFile icon(QStringLiteral(":/icons/noverascope.svg"));
    bOk = icon.open(QIODevice::ReadOnly) && WriteFileAtomically(DesktopIconPath(), icon.readAll()) && bOk;
    return bOk;
}
