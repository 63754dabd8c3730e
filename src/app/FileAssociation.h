#pragma once
// Registers the capture-file type with the desktop, the freedesktop way: a
// shared-mime-info package for the extension and a desktop entry that opens
// such files with this program and offers a Print action ("/p").
#include <QString>

/// The MIME type of capture files.
inline const QString TKA_MIME_TYPE = QStringLiteral("application/x-noverascope-tka");

/// Quotes one argument of a desktop entry's Exec key and escapes it as the
/// key's string value: inside double quotes '"', '`', '$' and '\\' get a
/// backslash, '%' is doubled, and the string escapes (\\\\, \\n, \\t, \\r)
/// are applied on top.
QString DesktopExecArgument(const QString& strArg);

/// The mime package text for an extension such as ".tka".
QString MimePackageText(const QString& strExtension);
/// The desktop entry text for the program path.
QString DesktopEntryText(const QString& strProgramPath);

/// Writes the mime package, the desktop entry and the icon into the user's
/// XDG data folder (mime/packages, applications, icons). Failures leave what
/// was there before. Returns whether every file was written.
bool RegisterFileType(const QString& strExtension, const QString& strProgramPath);

/// The paths RegisterFileType writes.
QString MimePackagePath();
QString DesktopEntryPath();
QString DesktopIconPath();
