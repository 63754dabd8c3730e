/*
 * Converts between file names as the system's bytes and QString. Any byte that is not valid UTF-8
 * is kept as a lone surrogate U+DC80..U+DCFF, so a name round-trips exactly. On top of this sit
 * error texts built from errno and QFileDevice, opening and reading of regular files only, and
 * CSafeNewFile. CSafeNewFile writes under a random hidden name in the target folder and renames
 * that file over the target only after flush and fsync succeed. Every system call takes its path
 * from SystemBytesOfPath.
 */
#include "platform/SystemPath.h"

#include "resources/StringTable.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr char16_t KEPT_BYTE_FIRST = 0xDC80; // U+DC00 + 0x80: bytes below 0x80 are always UTF-8
constexpr char16_t KEPT_BYTE_LAST = 0xDCFF;

/// The length of the valid UTF-8 sequence at p (n bytes left), 0 when none starts there.
int Utf8SequenceLength(const unsigned char* p, qsizetype n) {
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    int nLen = 0;
    // lo and hi bound the second byte; every later byte must lie in 0x80..0xBF.
    unsigned char lo = 0x80, hi = 0xBF; // range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        nLen = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        nLen = 3;
        if (c == 0xE0)
            lo = 0xA0; // no overlong forms
        else if (c == 0xED)
            hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        nLen = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Example: E0 80 80 is refused because 0x80 is below lo (0xA0). A sequence cut short by the
    // end of the bytes (n < nLen) is refused too.
    if (n < nLen || p[1] < lo || p[1] > hi) return 0;
    for (int i = 2; i < nLen; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return nLen;
}

bool IsKeptByte(QChar c) {
    return c.unicode() >= KEPT_BYTE_FIRST && c.unicode() <= KEPT_BYTE_LAST;
}

QString TypeText(mode_t mode) {
    if (S_ISFIFO(mode)) return Msg::NotAFileFifo;
    if (S_ISDIR(mode)) return Msg::NotAFileFolder;
    if (S_ISCHR(mode) || S_ISBLK(mode)) return Msg::NotAFileDevice;
    if (S_ISSOCK(mode)) return Msg::NotAFileSocket;
    return Msg::NotARegularFile;
}

QString OpenErrorText(int nErrno, const QByteArray& path) {
    switch (nErrno) {
    case ENOENT:
        return Msg::NoSuchFile;
    case EACCES:
    case EPERM:
        return Msg::MayNotBeRead.arg(ErrnoText(nErrno));
    case ELOOP:
        return Msg::LinkLoop;
    case ENAMETOOLONG:
        // The whole path, or one name in it.
        if (path.size() >= PATH_MAX) return Msg::PathTooLong.arg(path.size()).arg(PATH_MAX);
        return Msg::NameTooLong.arg(NAME_MAX);
    default:
        return ErrnoText(nErrno);
    }
}

/// The folder part of a path's bytes ("." when it has none) and its name.
void SplitPath(const QByteArray& path, QByteArray& folder, QByteArray& name) {
    // Example: "/a" gives "/" and "a", "a" gives "." and "a", and "dir/" gives "dir" and an empty
    // name.
    const qsizetype nSep = path.lastIndexOf('/');
    if (nSep < 0) {
        folder = ".";
        name = path;
    } else {
        folder = nSep == 0 ? QByteArray("/") : path.left(nSep);
        name = path.mid(nSep + 1);
    }
}

} // namespace

// Decodes each run of valid UTF-8 in one piece and turns every other byte into U+DC00 plus the
// byte. Bytes below 0x80 are always valid, so only U+DC80..U+DCFF can appear. Example: bytes 61 FF
// 62 give "a", U+DCFF, "b".
QString PathFromSystemBytes(const QByteArray& bytes) {
    QString str;
    str.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // A run of valid UTF-8 in one piece.
        qsizetype j = i;
        while (j < n) {
            const int nLen = Utf8SequenceLength(p + j, n - j);
            if (nLen == 0) break;
            j += nLen;
        }
        if (j > i) str += QString::fromUtf8(bytes.constData() + i, j - i);
        if (j < n) str += QChar(char16_t(0xDC00 + p[j++]));
        i = j;
    }
    return str;
}

QByteArray SystemBytesOfPath(const QString& strPath) {
    QByteArray out;
    out.reserve(strPath.size());
    qsizetype nRun = 0; // start of the run of ordinary characters
    for (qsizetype i = 0; i < strPath.size(); ++i) {
        const QChar c = strPath.at(i);
        // A kept byte is a lone low surrogate: not the second half of a pair.
        if (IsKeptByte(c) && !(i > 0 && strPath.at(i - 1).isHighSurrogate())) {
            out += QStringView(strPath).mid(nRun, i - nRun).toUtf8();
            // Subtracting U+DC00 gives the byte back: U+DCFF becomes 0xFF.
            out += static_cast<char>(c.unicode() - 0xDC00);
            nRun = i + 1;
        }
    }
    out += QStringView(strPath).mid(nRun).toUtf8();
    return out;
}

// For display only: kept bytes become U+FFFD, so the result no longer maps back to the same bytes.
QString ReadablePath(const QString& strPath) {
    QString str = strPath;
    for (qsizetype i = 0; i < str.size(); ++i)
        if (IsKeptByte(str.at(i)) && !(i > 0 && str.at(i - 1).isHighSurrogate())) str[i] = QChar(0xFFFD);
    return str;
}

QStringList ArgumentsFromSystem(int argc, const char* const* argv) {
    QStringList astr;
    for (int i = 1; i < argc; ++i)
        astr << PathFromSystemBytes(QByteArray(argv[i]));
    return astr;
}

QString ErrnoText(int nErrno) {
    return QString::fromLocal8Bit(std::strerror(nErrno));
}

// Picks the clearest reason, in this order: Qt's own error text when it is a real one, then an
// errno that names a disk fault, then a full file system seen through the open handle, then any
// other errno, and the generic message last.
QString WriteFailureText(const QFileDevice& file, int nErrno) {
    const QString strQt = file.errorString();
    if (file.error() != QFileDevice::NoError && !strQt.isEmpty() && strQt != QLatin1String("Unknown error"))
        return strQt;
    switch (nErrno) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO:
    case EROFS:
        return ErrnoText(nErrno);
    default:
        break;
    }
    // errno went by: a file system with no room left says it as well.
    if (const int fd = file.handle(); fd >= 0) {
        struct statvfs fs {};
        if (::fstatvfs(fd, &fs) == 0 && (fs.f_bavail == 0 || fs.f_bfree == 0)) return ErrnoText(ENOSPC);
    }
    if (nErrno != 0) return ErrnoText(nErrno);
    return Msg::NotEveryByteWritten;
}

bool OpenRegularFile(QFile& file, const QString& strPath, QString& strWhy, EOpenFailure* peFailure) {
    EOpenFailure eIgnored = EOpenFailure::None;
    EOpenFailure& eFailure = peFailure ? *peFailure : eIgnored;
    eFailure = EOpenFailure::None;
    const QByteArray path = SystemBytesOfPath(strPath);
    if (path.isEmpty()) {
        strWhy = Msg::EmptyFileName;
        eFailure = EOpenFailure::Missing;
        return false;
    }
    // By its type first: a named pipe or a device is never opened at all.
    struct stat st {};
    // A missing file, or a path through something that is not a folder (ENOTDIR), counts as
    // missing. Every other stat failure counts as unreadable.
    if (::stat(path.constData(), &st) != 0) {
        const int nErrno = errno;
        strWhy = OpenErrorText(nErrno, path);
        eFailure = nErrno == ENOENT || nErrno == ENOTDIR ? EOpenFailure::Missing : EOpenFailure::Unreadable;
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        strWhy = TypeText(st.st_mode);
        eFailure = EOpenFailure::NotAFile;
        return false;
    }
    // Without blocking, in case something else took its place meanwhile.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int nErrno = errno;
        strWhy = OpenErrorText(nErrno, path);
        eFailure = nErrno == ENOENT ? EOpenFailure::Missing : EOpenFailure::Unreadable;
        return false;
    }
    // Checked again on the open descriptor, because the path may now name a different object than
    // the one stat saw.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        strWhy = TypeText(st.st_mode);
        eFailure = EOpenFailure::NotAFile;
        ::close(fd);
        return false;
    }
    const int nFlags = ::fcntl(fd, F_GETFL);
    // Reads block again from here on, as a plain QFile expects.
    if (nFlags >= 0) ::fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK);
    // With AutoCloseHandle, the QFile owns fd after a successful open.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        strWhy = file.errorString();
        eFailure = EOpenFailure::Unreadable;
        ::close(fd);
        return false;
    }
    return true;
}

bool ReadRegularFile(const QString& strPath, qint64 nMaxBytes, QByteArray& data, QString& strWhy) {
    QFile file;
    if (!OpenRegularFile(file, strPath, strWhy)) return false;
    const qint64 nSize = file.size();
    if (nSize > nMaxBytes) {
        strWhy = Msg::LargerThanBytes.arg(nMaxBytes);
        return false;
    }
    data = file.read(nSize);
    // A file that grew since its size was taken: the rest, up to the limit.
    while (!file.atEnd()) {
        // Reads 64 KiB at a time. A read that returns nothing ends the loop, keeping what was
        // collected.
        const QByteArray more = file.read(64 * 1024);
        if (more.isEmpty()) break;
        data += more;
        if (data.size() > nMaxBytes) {
            strWhy = Msg::LargerThanBytes.arg(nMaxBytes);
            return false;
        }
    }
    return true;
}

// lstat does not follow a link, so a symbolic link at the path is never free. A missing name is
// free. An existing one is free only when it is a regular file owned by the effective user. Any
// other lstat failure means not free.
bool IsFreeForWriting(const QString& strPath) {
    const QByteArray path = SystemBytesOfPath(strPath);
    if (path.isEmpty()) return false;
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

CSafeNewFile::~CSafeNewFile() {
    Discard();
}

// Creates the temporary file beside the target, so the later rename stays on one file system.
// Example: target "data/x.csv" gives "data/.x.csv.<random base-36 number>.tmp".
bool CSafeNewFile::Open(const QString& strTarget, QString& strWhy) {
    Discard();
    const QByteArray path = SystemBytesOfPath(strTarget);
    QByteArray name;
    SplitPath(path, m_folder, name);
    if (name.isEmpty()) {
        strWhy = Msg::EmptyFileName;
        return false;
    }
    // O_EXCL creates a file of our own and follows no link.
    int fd = -1;
    // Only a name that is already taken (EEXIST) leads to another random name, up to 100 tries.
    // Any other error stops the loop at once.
    for (int nTry = 0; nTry < 100 && fd < 0; ++nTry) {
        m_temp = m_folder + "/." + name + '.' +
                 QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::open(m_temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        strWhy = ErrnoText(errno);
        m_temp.clear();
        return false;
    }
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        strWhy = m_file.errorString();
        ::close(fd);
        ::unlink(m_temp.constData());
        m_temp.clear();
        return false;
    }
    return true;
}

// The order matters. Flush and fsync come before close, so a failed write is seen while the
// temporary file can still be dropped. The target is checked next, and the rename comes last.
bool CSafeNewFile::Commit(const QString& strTarget, QString& strWhy) {
    if (m_temp.isEmpty() || !m_file.isOpen()) {
        strWhy = Msg::FileNotCreated;
        return false;
    }
    int nErrno = errno;
    bool bOk = m_file.error() == QFileDevice::NoError;
    if (bOk) {
        errno = 0;
        bOk = m_file.flush();
        nErrno = errno;
    }
    if (bOk && ::fsync(m_file.handle()) != 0) {
        nErrno = errno;
        // EINVAL and EROFS from fsync are let through, as from a file system that cannot sync. Any
        // other error fails the commit.
        bOk = nErrno == EINVAL || nErrno == EROFS; // a file system without fsync
    }
    if (!bOk) {
        strWhy = WriteFailureText(m_file, nErrno);
        Discard();
        return false;
    }
    m_file.close();
    // The name is taken only now: a link, or another's file, that appeared
    // meanwhile stays as it is.
    if (!IsFreeForWriting(strTarget)) {
        strWhy = Msg::NotOwnFile.arg(ReadablePath(strTarget));
        Discard();
        return false;
    }
    // The temporary file lies in the target's folder, so the rename replaces the target in one
    // step.
    if (::rename(m_temp.constData(), SystemBytesOfPath(strTarget).constData()) != 0) {
        strWhy = ErrnoText(errno);
        Discard();
        return false;
    }
    // Cleared so that a later Discard, or the destructor, leaves the name alone.
    m_temp.clear();
    return true;
}

void CSafeNewFile::Discard() {
    if (m_file.isOpen()) m_file.close();
    if (!m_temp.isEmpty()) ::unlink(m_temp.constData());
    m_temp.clear();
}
