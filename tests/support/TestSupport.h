#pragma once
// Helpers shared by the test suites.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <QLocale>

#include <atomic>
#include <functional>
#include <locale>
#include <memory>
#include <string>
#include <thread>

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

/// Sets an environment variable for the lifetime of the guard.
struct CScopedEnv {
    CScopedEnv(const char* szName, const char* szValue) : m_szName(szName), m_old(qgetenv(szName)) {
        m_bHad = qEnvironmentVariableIsSet(szName);
        qputenv(szName, szValue);
    }
    ~CScopedEnv() {
        if (m_bHad)
            qputenv(m_szName, m_old);
        else
            qunsetenv(m_szName);
    }
    const char* m_szName;
    QByteArray m_old;
    bool m_bHad = false;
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

/// The bytes of a file, or "<unreadable>" when it cannot be read.
QByteArray ReadFileBytes(const QString& strPath);

/// Runs the Qt event loop until the condition holds or nMs pass; returns whether it held.
bool WaitFor(const std::function<bool()>& fnDone, int nMs = 10000);

/// A WAV file: its format chunk (nFormat 1 is PCM), extraChunk after it, then
/// a data chunk holding data.
QByteArray WavFile(int nChannels, int nRate, int nBits, int nFormat, const QByteArray& data,
                   const QByteArray& extraChunk = {});

/// Runs the Qt event loop for nMs, blocked in it as the program is.
void RunEventsFor(int nMs);

/// Makes a folder the program's install folder for the lifetime of the object
/// (the previous one comes back afterwards).
class CScopedInstallDir {
public:
    explicit CScopedInstallDir(const QString& strDir);
    ~CScopedInstallDir();

private:
    QString m_strOld;
};

/// A fresh install folder, empty or holding the staged install's files, and
/// the program's install folder for the lifetime of the object (the previous
/// one comes back afterwards).
class CTestInstall {
public:
    enum EContent { Empty, Staged };
    explicit CTestInstall(EContent eContent);
    ~CTestInstall();
    QString Path() const { return m_dir.Path(); }
    QString File(const QString& strName) const { return m_dir.File(strName); }
    QString Write(const QString& strName, const QByteArray& data) const { return m_dir.Write(strName, data); }

private:
    CTestDir m_dir;
    QString m_strOld;
};

/// A comma-decimal locale for the lifetime of the object: German as Qt's
/// default locale always, and for the C library's number formatting
/// (LC_NUMERIC, printf) and the C++ global locale when such a locale is
/// installed or can be made here with localedef. Restores everything after.
class CScopedCommaLocale {
public:
    CScopedCommaLocale();
    ~CScopedCommaLocale();
    CScopedCommaLocale(const CScopedCommaLocale&) = delete;
    CScopedCommaLocale& operator=(const CScopedCommaLocale&) = delete;
    /// printf("%.1f", 1.5) gives "1,5" while the object lives.
    bool CLibraryActive() const { return m_bCLibrary; }
    /// A std::ostringstream made now formats 1.5 as "1,5".
    bool CppActive() const { return m_bCpp; }

private:
    QLocale m_oldQt;
    std::string m_strOldNumeric; // the C library's locale, all categories
    std::locale m_oldCpp;
    bool m_bHadLocPath = false;
    QByteArray m_oldLocPath;
    std::unique_ptr<CTestDir> m_pLocaleDir;
    bool m_bCLibrary = false;
    bool m_bCpp = false;
};

/// Every write that would make a regular file longer than nBytes fails, as on
/// a disk that is full (the process's file size limit, with SIGXFSZ ignored),
/// for the lifetime of the object. Needs no privilege and no mount.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(long long nBytes);
    ~CFileSizeLimit();
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;
    bool Active() const { return m_bActive; }

private:
    bool m_bActive = false;
    unsigned long long m_nOldCur = 0;
    unsigned long long m_nOldMax = 0;
};

/// A named pipe that nobody writes: an ordinary open for reading waits on it
/// for good. The watch notices when a reader does wait (a writer can then
/// open the pipe), records it and lets the reader go with an empty read, so
/// a test of code that would block fails instead of hanging.
class CFifoWatch {
public:
    explicit CFifoWatch(const QString& strPath);
    ~CFifoWatch();
    CFifoWatch(const CFifoWatch&) = delete;
    CFifoWatch& operator=(const CFifoWatch&) = delete;
    bool Made() const { return m_bMade; }
    /// Whether someone opened the pipe for reading and waited on it.
    bool SomeoneWaited() const { return m_bWaited.load(); }

private:
    QByteArray m_path;
    bool m_bMade = false;
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bWaited{false};
    std::thread m_thread;
};

/// A small tmpfs mounted on a fresh folder and unmounted at the end. The
/// mount needs root; Mounted() is false where it is refused.
class CSmallFilesystem {
public:
    explicit CSmallFilesystem(int nKiB);
    ~CSmallFilesystem();
    CSmallFilesystem(const CSmallFilesystem&) = delete;
    CSmallFilesystem& operator=(const CSmallFilesystem&) = delete;
    bool Mounted() const { return m_bMounted; }
    QString Path() const { return m_dir.Path(); }
    QString File(const QString& strName) const { return m_dir.File(strName); }
    /// Bytes a file can still take.
    long long FreeBytes() const;
    /// Fills the filesystem with a file of its own until about nBytes stay free.
    bool LeaveFree(long long nBytes);
    /// The name of the filling file (so a test can leave it out of a listing).
    static QString FillerName() { return QStringLiteral("filler.bin"); }

private:
    CTestDir m_dir;
    bool m_bMounted = false;
};
