#pragma once
// The program's command line: a capture file to open, or "/p" and a file to
// open, print and quit.
#include <QString>
#include <QStringList>
#include <QUrl>

struct CCommandLineInfo {
    enum EShellCommand { FileNew, FileOpen, FilePrint };

    EShellCommand eShellCommand = FileNew;
    /// The file named on the command line (empty when none).
    QString strFileName;
    /// Switches the program does not know; they are ignored.
    QStringList astrUnknownSwitches;
    /// What makes the command line unusable (empty when nothing): "/p" with
    /// no file, or with an empty name. Such a run does nothing and ends.
    QString strError;
};

/// Parses the arguments after the program's own name. "/p" (or "-p", any
/// case) asks to print the file that follows it. Any other argument that
/// begins with '-' is an unknown switch; every other argument is a path (on
/// this system an absolute path begins with '/'). Only the first path counts.
/// "/p" with no path after it, or with an empty one, is an error (strError):
/// a script that prints must not find the whole program started instead.
CCommandLineInfo ParseCommandLine(const QStringList& astrArgs);

/// The local path of a dropped file's URL, by its bytes (a name that is not
/// UTF-8 stays the same file; see PathFromSystemBytes). Empty when the URL
/// is not a local file.
QString LocalPathOfUrl(const QUrl& url);

/// The text after the last '/' or '\\' of a path, or the whole path when it
/// has neither.
QString FileNameOfPath(const QString& strPath);
