#pragma once
// Finishing a file written through QSaveFile (a temporary file beside the
// target, renamed over it at the end).
#include <QSaveFile>
#include <QString>

/// Writes out what is still buffered, checks it, and only then lets the
/// temporary file replace the target. QSaveFile::commit() alone is not
/// enough: in Qt 6.4 it reports success even when writing its last buffered
/// bytes fails (a full disk), and a cut file would take the place of a good
/// one. On failure the temporary file is removed, any file at the target
/// stays as it was, and strError says why; the file is closed either way.
bool CommitSaveFile(QSaveFile& file, QString& strError);

/// Drops a QSaveFile that is being written: the temporary file is removed
/// now and the target stays as it was.
void DiscardSaveFile(QSaveFile& file);

/// The end of every save: when all was written (bWritten), CommitSaveFile;
/// otherwise the file's own error goes to strError and the file is dropped.
/// True only when the target now holds the new file.
bool FinishSaveFile(QSaveFile& file, bool bWritten, QString& strError);

/// Why a file cannot be created at strPath, when its path says so: a folder
/// stands there, or the folder it would go into does not exist (that folder
/// in strFolder). None otherwise.
enum class ESaveTargetFault { None, Folder, FolderMissing };
ESaveTargetFault SaveTargetFault(const QString& strPath, QString& strFolder);
