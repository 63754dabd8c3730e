#include "platform/SaveFile.h"

#include "platform/SystemPath.h"

#include <cerrno>

#include <sys/stat.h>

bool CommitSaveFile(QSaveFile& file, QString& strError) {
    int nErrno = errno;
    if (!file.isOpen()) {
        strError = file.errorString();
        return false;
    }
    // Every byte must have reached the file before it may replace the target.
    if (file.error() == QFileDevice::NoError) {
        errno = 0;
        const bool bFlushed = file.flush();
        nErrno = errno;
        if (bFlushed && file.error() == QFileDevice::NoError) {
            if (file.commit()) return true;
            strError = WriteFailureText(file, errno);
            return false;
        }
    }
    strError = WriteFailureText(file, nErrno);
    DiscardSaveFile(file);
    return false;
}

void DiscardSaveFile(QSaveFile& file) {
    if (!file.isOpen()) return;
    file.cancelWriting();
    // A cancelled file is removed by the commit, which then reports failure.
    file.commit();
}

bool FinishSaveFile(QSaveFile& file, bool bWritten, QString& strError) {
    // The failing write was the last call before this one: its errno says why.
    const int nErrno = errno;
    if (bWritten) return CommitSaveFile(file, strError);
    strError = WriteFailureText(file, nErrno);
    DiscardSaveFile(file);
    return false;
}

ESaveTargetFault SaveTargetFault(const QString& strPath, QString& strFolder) {
    const QByteArray path = SystemBytesOfPath(strPath);
    if (path.isEmpty()) return ESaveTargetFault::None;
    struct stat st {};
    if (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode)) return ESaveTargetFault::Folder;
    const qsizetype nSep = path.lastIndexOf('/');
    const QByteArray folder = nSep < 0 ? QByteArray(".") : nSep == 0 ? QByteArray("/") : path.left(nSep);
    if (::stat(folder.constData(), &st) == 0 ? !S_ISDIR(st.st_mode) : errno == ENOENT || errno == ENOTDIR) {
        strFolder = PathFromSystemBytes(folder);
        return ESaveTargetFault::FolderMissing;
    }
    return ESaveTargetFault::None;
}
