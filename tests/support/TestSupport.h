#pragma once
// Helpers shared by the test suites.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

/// A temporary folder with small helpers to write fixture files into it.
class CTestDir {
public:
    CTestDir();
    QString Path() const { return m_dir.path(); }
    /// The full path of a name inside the folder (sub-folders allowed).
    QString File(const QString& strName) const;
    /// Writes bytes to a file in the folder, creating sub-folders; returns its path.
    QString Write(const QString& strName, const QByteArray& data) const;
    /// Writes text as UTF-16 little-endian with a byte-order mark.
    QString WriteUtf16(const QString& strName, const QString& strText, bool bBom = true) const;

private:
    QTemporaryDir m_dir;
};

/// Points HOME and the XDG folders at a fresh temporary folder for the
/// lifetime of the object (and restores them afterwards).
class CTempHome {
public:
    CTempHome();
    ~CTempHome();
    QString Path() const { return m_dir.Path(); }

private:
    CTestDir m_dir;
    QByteArray m_oldHome, m_oldData, m_oldConfig, m_oldDocs;
    bool m_bHadHome, m_bHadData, m_bHadConfig, m_bHadDocs;
};

/// The staged install folder of the build tree (sensor sets, Version.txt ...).
QString StagedInstallDir();

/// Copies a folder's files and sub-folders into another (created when missing).
bool CopyFolder(const QString& strFrom, const QString& strTo);

/// Runs the Qt event loop until the condition holds or nMs pass; returns whether it held.
bool WaitFor(const std::function<bool()>& fnDone, int nMs = 10000);
