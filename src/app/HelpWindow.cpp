#include "app/HelpWindow.h"

#include "platform/SystemPath.h"
#include "resources/StringTable.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

/// The help page and what it shows are read as regular files only: a named
/// pipe in their place would block the program for good.
class CHelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int nType, const QUrl& url) override {
        const QUrl resolved = url.isRelative() && source().isValid() ? source().resolved(url) : url;
        if (!resolved.isLocalFile() && !resolved.scheme().isEmpty())
            return QTextBrowser::loadResource(nType, url);
        QString strPath = resolved.isLocalFile() ? resolved.toLocalFile() : resolved.path();
        if (QFileInfo(strPath).isRelative()) {
            for (const QString& strFolder : searchPaths()) {
                const QString strCandidate = QDir(strFolder).filePath(strPath);
                if (QFileInfo::exists(strCandidate)) {
                    strPath = strCandidate;
                    break;
                }
            }
        }
        QByteArray data;
        QString strWhy;
        if (!ReadRegularFile(strPath, MAX_RESOURCE_BYTES, data, strWhy)) return {};
        return data;
    }

private:
    static constexpr qint64 MAX_RESOURCE_BYTES = 16LL << 20;
};

} // namespace

CHelpWindow::CHelpWindow(QWidget* pParent) : QWidget(pParent, Qt::Window) {
    setObjectName(QStringLiteral("CHelpWindow"));
    setWindowTitle(UiText::HelpTitle);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pBrowser = new CHelpBrowser(this);
    // Links to other sites go to the desktop's browser; the help's own pages stay here.
    m_pBrowser->setOpenExternalLinks(true);
    pLayout->addWidget(m_pBrowser);
    resize(900, 700);
}

bool CHelpWindow::Load(const QString& strPath, QString* pstrWhy) {
    // The page must be a file that can be read before the browser tries it.
    QByteArray page;
    QString strWhy;
    if (!ReadRegularFile(strPath, 16LL << 20, page, strWhy)) {
        if (pstrWhy) *pstrWhy = strWhy;
        return false;
    }
    const QFileInfo info(strPath);
    m_pBrowser->setSearchPaths({info.absolutePath()});
    m_pBrowser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    if (m_pBrowser->document()->isEmpty()) {
        if (pstrWhy) *pstrWhy = Msg::HelpPageEmpty;
        return false;
    }
    return true;
}
