#pragma once
// Paths as the system names them, and reading files that are files.
//
// A file name on this system is a string of bytes, mostly UTF-8. Qt turns
// bytes that are not UTF-8 into U+FFFD, and the name is then lost: the file
// cannot be opened again. Here a byte that is not part of valid UTF-8 is
// kept in the QString as the lone surrogate U+DC00 + byte (the way Python
// keeps such names), so the path goes back to the very same bytes. Such a
// path must be opened through these functions (or through SystemBytesOfPath),
// never through QFile's own file name; for messages, ReadablePath shows it.
//
// Every file the program reads from outside (capture files, the colour
// settings, the sensor-definition files, the help page, Version.txt) is
// opened with OpenRegularFile: a named pipe, a device or a folder is refused
// by its type before anything could block on it.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

/// The bytes of a path to a QString: UTF-8, with each byte that is not part
/// of a valid UTF-8 sequence kept as U+DC00 + byte.
QString PathFromSystemBytes(const QByteArray& bytes);
/// The bytes a path stands for: the inverse of PathFromSystemBytes (a kept
/// byte goes back as itself, everything else as UTF-8).
QByteArray SystemBytesOfPath(const QString& strPath);
/// A path for people to read: each kept byte shown as U+FFFD, the rest as it is.
QString ReadablePath(const QString& strPath);
/// A command line as main gets it (argv[1] onwards), each argument by its bytes.
QStringList ArgumentsFromSystem(int argc, const char* const* argv);

/// Why an errno failed, in words ("No space left on device").
QString ErrnoText(int nErrno);
/// Why writing file failed, in words. Qt reports a short write (a disk that
/// fills up in the middle of a write) without a reason of its own ("Unknown
/// error"); the reason is then nErrno, taken right after the failing call,
/// or a full file system under the file, or else Qt's own text.
QString WriteFailureText(const QFileDevice& file, int nErrno);

/// Why a file could not be opened for reading.
enum class EOpenFailure { None, Missing, NotAFile, Unreadable };
/// Opens strPath for reading when it is a regular file, without ever
/// blocking (a named pipe with no writer would hang an ordinary open). On
/// failure file stays closed, strWhy says why in words ("there is no such
/// file", "it is a named pipe (FIFO), not a file", ...) and peFailure which
/// kind of failure it was.
bool OpenRegularFile(QFile& file, const QString& strPath, QString& strWhy, EOpenFailure* peFailure = nullptr);
/// Reads a whole regular file of at most nMaxBytes (see OpenRegularFile).
bool ReadRegularFile(const QString& strPath, qint64 nMaxBytes, QByteArray& data, QString& strWhy);

/// Whether strPath may be written over by the user's own hand: it does not
/// exist, or it is a regular file (not a symbolic link) of the user's.
bool IsFreeForWriting(const QString& strPath);
/// A new file written beside its target and moved over it at the end,
/// never through a link: the file is created new (it follows no link), and
/// at Commit the target's name is taken only when it is still free for
/// writing; rename() replaces a name, never the file a link points to.
class CSafeNewFile {
public:
    CSafeNewFile() = default;
    ~CSafeNewFile();
    CSafeNewFile(const CSafeNewFile&) = delete;
    CSafeNewFile& operator=(const CSafeNewFile&) = delete;
    /// Creates the new file in strTarget's folder; false with strWhy when it cannot.
    bool Open(const QString& strTarget, QString& strWhy);
    /// The new file, open for writing.
    QFile& File() { return m_file; }
    /// Writes out, checks and moves the new file to strTarget (in the folder
    /// given to Open). False with strWhy when something was not written or
    /// the name is no longer free; the new file is then removed and nothing
    /// at strTarget changed.
    bool Commit(const QString& strTarget, QString& strWhy);
    /// Removes the new file.
    void Discard();

private:
    QFile m_file;
    QByteArray m_temp;
    QByteArray m_folder;
};
