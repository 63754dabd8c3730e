#pragma once
// Where the program's files live.
//
// The install folder (sensor-definition sets, Version.txt, the help page, the
// sample files) is fixed at build time: the install prefix's data folder, or
// the copy staged in the build folder when the program runs from the build
// tree. Names passed to the Make* functions may begin with a separator and
// may use '\\' or '/'; the result is always one clean path.
#include <QString>

#include <string>

/// The install folder, wide and 8-bit (UTF-8). Set by the view at start-up
/// (SetInstallDir); nothing else writes them.
extern QString g_strInstallDir;
extern std::string g_strInstallDirA;

/// The folder the program uses as its install folder when nothing overrides it.
QString DefaultInstallDir();
/// Sets g_strInstallDir and g_strInstallDirA (tests point it at their own folder).
void SetInstallDir(const QString& strDir);

/// Joins a folder and a name such as "\\uvf54\\uvf.txt" into "folder/uvf54/uvf.txt".
QString JoinPath(const QString& strFolder, const QString& strName);

QString MakeInstallPath(const QString& strName);
std::string MakeInstallPathA(const std::string& strName);

/// The program's private temporary folder (created on demand, mode 0700).
QString TempDir();
QString MakeTempPath(const QString& strName);
std::string MakeTempPathA(const std::string& strName);

/// Documents/Kelvra/Noverascope_v50/Data under the user's documents folder.
QString DataFolderPath();
/// Creates the data folder when missing and, when it holds no filename.tka
/// yet, copies Data/filename.tka of the install folder there. Returns the data
/// folder, or an empty string when the documents folder cannot be found.
QString PrepareDataFolder();
