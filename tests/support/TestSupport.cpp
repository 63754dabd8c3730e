/*
 * Sets up the fixtures the test suites build on: temporary folders with file writers, and scoped
 * guards that change the environment, the program's install folder, the locale or the process's
 * file size limit and write the saved value back in their destructors. Guards read the old value
 * when they are built, so two guards on the same setting only restore it correctly when destroyed
 * in reverse order. Free helpers copy folders, build WAV bytes and turn the Qt event loop. The
 * full-disk helpers cap file size per process, mount a small tmpfs, or watch a named pipe from a
 * background thread.
 */
#include "TestSupport.h"

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

CTestDir::CTestDir() {
    // The folder and everything written into it are deleted when the object is destroyed.
    m_dir.setAutoRemove(true);
}

QString CTestDir::File(const QString& strName) const {
    return QDir(m_dir.path()).filePath(strName);
}

QString CTestDir::Write(const QString& strName, const QByteArray& data) const {
    const QString strPath = File(strName);
    // Creates parent folders for nested names such as "a/b.txt" before the open, which would
    // otherwise fail.
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile f(strPath);
    // Truncate replaces an older fixture of the same name; if the open fails nothing is written,
    // but the path is still returned.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(data);
    return strPath;
}

QString CTestDir::WriteUtf16(const QString& strName, const QString& strText, bool bBom) const {
    QByteArray data;
    // The byte-order mark goes first, so readers can tell the byte order.
    if (bBom) data.append("\xFF\xFE", 2);
    for (QChar c : strText) {
        const char16_t u = c.unicode();
        // Each UTF-16 code unit goes out low byte first: 'A' (0x0041) becomes 41 00. Characters
        // outside the basic plane pass through as their two surrogate units.
        data.append(static_cast<char>(u & 0xFF));
        data.append(static_cast<char>(u >> 8));
    }
    return Write(strName, data);
}

namespace {
// Restores one variable to its saved state: set to the old value when it existed, removed when it
// did not, so an unset variable is not left set to an empty string.
void SetOrUnset(const char* name, bool bHad, const QByteArray& value) {
    if (bHad)
        qputenv(name, value);
    else
        qunsetenv(name);
}
} // namespace

CTempHome::CTempHome() {
    // Presence is recorded apart from the value, because qgetenv gives an empty array both for an
    // unset variable and for one set to empty.
    m_bHadHome = qEnvironmentVariableIsSet("HOME");
    m_bHadData = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_bHadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_bHadDocs = qEnvironmentVariableIsSet("XDG_DOCUMENTS_DIR");
    m_oldHome = qgetenv("HOME");
    m_oldData = qgetenv("XDG_DATA_HOME");
    m_oldConfig = qgetenv("XDG_CONFIG_HOME");
    m_oldDocs = qgetenv("XDG_DOCUMENTS_DIR");
    qputenv("HOME", m_dir.Path().toUtf8());
    qputenv("XDG_DATA_HOME", (m_dir.Path() + "/.local/share").toUtf8());
    qputenv("XDG_CONFIG_HOME", (m_dir.Path() + "/.config").toUtf8());
    qputenv("XDG_DOCUMENTS_DIR", (m_dir.Path() + "/Documents").toUtf8());
    QDir().mkpath(m_dir.Path() + "/Documents");
    // With test mode off, QStandardPaths resolves from the variables set above instead of its own
    // test folders.
    QStandardPaths::setTestModeEnabled(false);
}

CTempHome::~CTempHome() {
    SetOrUnset("HOME", m_bHadHome, m_oldHome);
    SetOrUnset("XDG_DATA_HOME", m_bHadData, m_oldData);
    SetOrUnset("XDG_CONFIG_HOME", m_bHadConfig, m_oldConfig);
    SetOrUnset("XDG_DOCUMENTS_DIR", m_bHadDocs, m_oldDocs);
}

QString StagedInstallDir() {
    const QString strEnv = qEnvironmentVariable("NOVERASCOPE_TEST_DATADIR");
    // An empty override counts as unset and falls back to the folder compiled into the build.
    return strEnv.isEmpty() ? QStringLiteral(NOVERASCOPE_STAGE_DATADIR) : strEnv;
}

bool CopyFolder(const QString& strFrom, const QString& strTo) {
    QDir from(strFrom);
    // Fails at once when the source is missing or the target cannot be created; errors further
    // down only clear bOk, and the copy goes on.
    if (!from.exists() || !QDir().mkpath(strTo)) return false;
    bool bOk = true;
    for (const QFileInfo& fi : from.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString strTarget = QDir(strTo).filePath(fi.fileName());
        if (fi.isDir())
            bOk &= CopyFolder(fi.filePath(), strTarget);
        else
            bOk &= QFile::exists(strTarget) || QFile::copy(fi.filePath(), strTarget);
    }
    return bOk;
}

QByteArray ReadFileBytes(const QString& strPath) {
    QFile f(strPath);
    // A marker instead of an empty array, so comparing an unreadable file with an empty
    // expectation still fails.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

bool WaitFor(const std::function<bool()>& fnDone, int nMs) {
    QElapsedTimer timer;
    timer.start();
    while (!fnDone()) {
        // The condition is tested before the clock, so a condition that already holds returns true
        // even with nMs 0.
        if (timer.elapsed() > nMs) return false;
        // Events are processed for up to 10 ms, then a 1 ms sleep keeps the loop from spinning
        // when no events are queued.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

QByteArray WavFile(int nChannels, int nRate, int nBits, int nFormat, const QByteArray& data,
                   const QByteArray& extraChunk) {
    QByteArray a;
    auto u32 = [&a](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            a.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&a](unsigned v) {
        a.append(static_cast<char>(v & 0xFF));
        a.append(static_cast<char>((v >> 8) & 0xFF));
    };
    a.append("RIFF");
    u32(0);
    a.append("WAVE");
    a.append("fmt ");
    u32(16);
    u16(static_cast<unsigned>(nFormat));
    u16(static_cast<unsigned>(nChannels));
    u32(static_cast<std::uint32_t>(nRate));
    // Byte rate is rate x channels x bytes per sample: 44100 Hz stereo 16-bit gives 44100 x 2 x 16
    // / 8 = 176400.
    u32(static_cast<std::uint32_t>(nRate * nChannels * nBits / 8));
    // Block align, the bytes of one frame across all channels: 2 x 16 / 8 = 4 for stereo 16-bit.
    u16(static_cast<unsigned>(nChannels * nBits / 8));
    u16(static_cast<unsigned>(nBits));
    // extraChunk goes between the format and data chunks, so it must already carry its own chunk
    // header.
    a.append(extraChunk);
    a.append("data");
    u32(static_cast<std::uint32_t>(data.size()));
    a.append(data);
    return a;
}

void RunEventsFor(int nMs) {
    QEventLoop loop;
    // The nested loop runs until the single-shot timer quits it, whatever the events in between;
    // no condition ends it early.
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// The previous folder is captured before SetInstallDir changes it.
CScopedInstallDir::CScopedInstallDir(const QString& strDir) : m_strOld(g_strInstallDir) {
    SetInstallDir(strDir);
}

CScopedInstallDir::~CScopedInstallDir() {
    SetInstallDir(m_strOld);
}

CTestInstall::CTestInstall(EContent eContent) : m_strOld(g_strInstallDir) {
    // For Staged, the staged files are copied in before the folder becomes the install folder; an
    // Empty install gets no files.
    if (eContent == Staged) CopyFolder(StagedInstallDir(), m_dir.Path());
    SetInstallDir(m_dir.Path());
}

CTestInstall::~CTestInstall() {
    SetInstallDir(m_strOld);
}

// --- Locale ----------------------------------------------------------------------------

namespace {

bool PrintfUsesComma() {
    // 16 bytes hold "1.5" or "1,5" with plenty of room.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", 1.5);
    // Only a comma decimal point gives "1,5"; a point or anything else counts as no comma locale.
    return std::strcmp(buf, "1,5") == 0;
}

// A locale with only a comma-decimal LC_NUMERIC of its own, made in a
// folder (LOCPATH) where no such locale is installed.
const char* const COMMA_LOCALE_SOURCE = R"(comment_char %
escape_char /
LC_CTYPE
copy "POSIX"
END LC_CTYPE
LC_NUMERIC
decimal_point ","
thousands_sep "."
grouping 3;3
END LC_NUMERIC
LC_MONETARY
copy "POSIX"
END LC_MONETARY
LC_TIME
copy "POSIX"
END LC_TIME
LC_COLLATE
copy "POSIX"
END LC_COLLATE
LC_MESSAGES
copy "POSIX"
END LC_MESSAGES
)";

} // namespace

CScopedCommaLocale::CScopedCommaLocale() : m_oldQt(QLocale()), m_oldCpp(std::locale()) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // All categories: restoring the C++ global locale resets them.
    const char* pszOld = std::setlocale(LC_ALL, nullptr);
    // setlocale with nullptr only queries; it may give a composite name for mixed categories,
    // which setlocale(LC_ALL, ...) in the destructor accepts back.
    m_strOldNumeric = pszOld ? pszOld : "C";
    m_bHadLocPath = qEnvironmentVariableIsSet("LOCPATH");
    m_oldLocPath = qgetenv("LOCPATH");

    std::string strName;
    for (const char* psz : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, psz)) {
            strName = psz;
            break;
        }
    if (strName.empty()) {
        // The folder must outlive the use of the locale: it is a member, removed only after the
        // destructor has put LOCPATH back.
        m_pLocaleDir = std::make_unique<CTestDir>();
        const QString strSource = m_pLocaleDir->Write(QStringLiteral("comma.src"), COMMA_LOCALE_SOURCE);
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"),
                        {QStringLiteral("-c"), QStringLiteral("-i"), strSource, QStringLiteral("-f"),
                         QStringLiteral("ANSI_X3.4-1968"), m_pLocaleDir->File(QStringLiteral("nv_COMMA"))});
        // waitForFinished is true whenever the process ends within 60 s, whatever its exit status;
        // a failed start or a timeout leaves strName empty.
        if (localedef.waitForFinished(60000)) {
            // Warnings about the categories left out give a non-zero status; the locale is made.
            qputenv("LOCPATH", m_pLocaleDir->Path().toLocal8Bit());
            if (std::setlocale(LC_NUMERIC, "nv_COMMA")) strName = "nv_COMMA";
        }
    }
    // Checked by actually formatting, since a locale that loads may still not use a comma.
    m_bCLibrary = !strName.empty() && PrintfUsesComma();
    if (!strName.empty()) {
        try {
            // std::locale's name constructor throws std::runtime_error for an unknown name; the
            // catch below then leaves the C++ side marked inactive.
            std::locale::global(std::locale(std::locale::classic(), strName.c_str(), std::locale::numeric));
            // The global C++ locale has no name of its own: the C library's stays as set above.
            std::setlocale(LC_NUMERIC, strName.c_str());
            std::ostringstream out;
            out << 1.5;
            // Checked on a new stream, which picks up the global locale when it is built.
            m_bCpp = out.str() == "1,5";
        } catch (const std::exception&) {
            m_bCpp = false;
        }
    }
}

CScopedCommaLocale::~CScopedCommaLocale() {
    // The C++ global locale is restored before the C library's, so the saved C names set next are
    // the ones left in force.
    std::locale::global(m_oldCpp);
    std::setlocale(LC_ALL, m_strOldNumeric.c_str());
    if (m_bHadLocPath)
        qputenv("LOCPATH", m_oldLocPath);
    else
        qunsetenv("LOCPATH");
    // Qt's default goes back last; it is separate from the C and C++ locales.
    QLocale::setDefault(m_oldQt);
}

// --- A full disk -------------------------------------------------------------------------

CFifoWatch::CFifoWatch(const QString& strPath) : m_path(QFile::encodeName(strPath)) {
    // Fails when the path already exists; no thread is started then and Made() is false.
    m_bMade = ::mkfifo(m_path.constData(), 0600) == 0;
    if (!m_bMade) return;
    // The thread polls every 20 ms until the destructor sets m_bStop; the thread reads members
    // through this, so the join in the destructor must come before they go.
    m_thread = std::thread([this] {
        while (!m_bStop.load()) {
            // A writer's open without blocking succeeds only while a reader waits.
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_bWaited = true;
                ::close(fd); // the reader sees the end of the file
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

CFifoWatch::~CFifoWatch() {
    m_bStop = true;
    // The object is not usable after a move; the join waits at most one 20 ms sleep plus one open
    // attempt.
    if (m_thread.joinable()) m_thread.join();
}

CFileSizeLimit::CFileSizeLimit(long long nBytes) {
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the test
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    if (getrlimit(RLIMIT_FSIZE, &old) != 0) return;
    m_nOldCur = old.rlim_cur;
    m_nOldMax = old.rlim_max;
    rlimit small = old;
    // Only the soft limit is lowered; the hard limit stays, so the destructor can raise the soft
    // limit again without privilege. A size above the hard limit makes setrlimit fail and leaves
    // the guard inactive.
    small.rlim_cur = static_cast<rlim_t>(nBytes);
    m_bActive = setrlimit(RLIMIT_FSIZE, &small) == 0;
}

CFileSizeLimit::~CFileSizeLimit() {
    // When the limit was never changed there is nothing to restore.
    if (!m_bActive) return;
    rlimit old{};
    old.rlim_cur = static_cast<rlim_t>(m_nOldCur);
    old.rlim_max = static_cast<rlim_t>(m_nOldMax);
    setrlimit(RLIMIT_FSIZE, &old);
}

CSmallFilesystem::CSmallFilesystem(int nKiB) {
    const QByteArray path = QFile::encodeName(m_dir.Path());
    // For nKiB 64 the options read "size=64k,mode=0700".
    const QByteArray options = "size=" + QByteArray::number(nKiB) + "k,mode=0700";
    m_bMounted = ::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) == 0;
}

CSmallFilesystem::~CSmallFilesystem() {
    // MNT_DETACH unmounts even while files are still open, before the temporary folder member is
    // removed after this body.
    if (m_bMounted) ::umount2(QFile::encodeName(m_dir.Path()).constData(), MNT_DETACH);
}

long long CSmallFilesystem::FreeBytes() const {
    struct statvfs st {};
    if (::statvfs(QFile::encodeName(m_dir.Path()).constData(), &st) != 0) return -1;
    // f_bavail counts blocks open to unprivileged writers in units of f_frsize: 100 blocks of 4096
    // bytes give 409600. -1 marks a failed statvfs.
    return static_cast<long long>(st.f_bavail) * static_cast<long long>(st.f_frsize);
}

bool CSmallFilesystem::LeaveFree(long long nBytes) {
    if (!m_bMounted) return false;
    QFile filler(File(FillerName()));
    // Append adds to a filler left by an earlier call; Unbuffered makes each write reach the
    // filesystem, so FreeBytes sees it at once.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return false;
    const QByteArray block(1024, 'x');
    while (FreeBytes() > nBytes)
        if (filler.write(block) != block.size()) break;
    // True only when statvfs works and free space has come down to nBytes or less; free space
    // drops in whole filesystem blocks, so it can end somewhat below nBytes.
    return FreeBytes() >= 0 && FreeBytes() <= nBytes;
}
