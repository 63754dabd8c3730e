#pragma once
// The open and save dialogs of the file commands.
#include <QString>

class QWidget;

/// The open dialog for capture files, proposing strProposed (a path, or a
/// folder to start in). Returns the chosen path, or empty on Cancel.
QString AskOpenCaptureFileName(QWidget* pParent, const QString& strProposed);

/// The save dialog with its two file types: capture file (nType 0) and text
/// export (nType 1). Returns the chosen path, or empty on Cancel.
QString AskSaveCaptureFileName(QWidget* pParent, const QString& strProposed, int& nType);
