#pragma once
// The program's own help window: the help page of the install folder shown
// in a QTextBrowser, so help works wherever the program runs, with or
// without a desktop that opens HTML files.
#include <QWidget>

class QTextBrowser;

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* pParent = nullptr);
    /// Loads a help page; false when it cannot be read (pstrWhy: why).
    bool Load(const QString& strPath, QString* pstrWhy = nullptr);
    QTextBrowser* m_pBrowser = nullptr;
};
