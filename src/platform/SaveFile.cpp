#include "platform/SaveFile.h"

bool CommitSaveFile(QSaveFile& file, QString& strError) {
    if (!file.isOpen()) {
        strError = file.errorString();
        return false;
    }
    // Every byte must have reached the file before it may replace the target.
    if (file.error() == QFileDevice::NoError && file.flush() && file.error() == QFileDevice::NoError) {
        if (file.commit()) return true;
        strError = file.errorString();
        return false;
    }
    strError = file.errorString();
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
    if (bWritten) return CommitSaveFile(file, strError);
    strError = file.errorString();
    DiscardSaveFile(file);
    return false;
}
