#pragma once
// The 8-bit sensor-definition files (uvf.txt, groups.txt, AutoID.txt,
// AUTOIDLOAD.txt) were written on Windows in the Western code page. They are
// decoded with one fixed code page, Windows-1252, whatever the user's locale.
#include <QByteArray>
#include <QString>

/// Decodes Windows-1252 bytes. The five bytes that code page leaves undefined
/// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value,
/// as Windows itself does.
QString DecodeWindows1252(const QByteArray& bytes);

/// Encodes a text in Windows-1252; a character the code page lacks becomes '?'.
QByteArray EncodeWindows1252(const QString& str);
