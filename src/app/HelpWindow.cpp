#include "app/HelpWindow.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

CHelpWindow::CHelpWindow(QWidget* pParent) : QWidget(pParent, Qt::Window) {
    setObjectName(QStringLiteral("CHelpWindow"));
    setWindowTitle(QStringLiteral("vKorin TKA Help"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    m_pBrowser = new QTextBrowser(this);
    // Links to other sites go to the desktop's browser; the help's own pages stay here.
    m_pBrowser->setOpenExternalLinks(true);
    pLayout->addWidget(m_pBrowser);
    resize(900, 700);
}

bool CHelpWindow::Load(const QString& strPath) {
    const QFileInfo info(strPath);
    if (!info.isFile() || !info.isReadable()) return false;
    m_pBrowser->setSearchPaths({info.absolutePath()});
    m_pBrowser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    return !m_pBrowser->document()->isEmpty();
}
