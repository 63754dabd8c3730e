#pragma once
// The program's command line: a capture file to open, or "/p" and a file to
// open, print and quit.
#include <QString>
#include <QStringList>

struct CCommandLineInfo {
    enum EShellCommand { FileNew, FileOpen, FilePrint };

    EShellCommand eShellCommand = FileNew;
    /// The file named on the command line (empty when none).
    QString strFileName;
    /// Switches the program does not know; they are ignored.
    QStringList astrUnknownSwitches;
};

/// Parses the arguments after the program's own name. "/p" (or "-p", any
/// case) asks to print the file that follows it. Any other argument that
/// begins with '-' is an unknown switch; every other argument is a path (on
/// this system an absolute path begins with '/'). Only the first path counts.
CCommandLineInfo ParseCommandLine(const QStringList& astrArgs);

/// The text after the last '/' or '\\' of a path, or the whole path when it
/// has neither.
QString FileNameOfPath(const QString& strPath);
