#pragma once
// The program's own file dialogs, answered as a user answers them.
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>

/// While alive, answers the program's file dialogs (Open, Save As) as they
/// open: each takes the next path of the queue, typed into the dialog and
/// accepted as its own Open or Save button does, or is cancelled when the
/// queue is empty.
class CFileDialogAnswers {
public:
    CFileDialogAnswers() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* p = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!p || !p->isVisible()) return;
            ++m_nShown;
            if (m_astrAnswers.empty()) {
                p->reject();
                return;
            }
            p->selectFile(m_astrAnswers.front());
            m_astrAnswers.pop_front();
            static_cast<QDialog*>(p)->accept();
        });
        m_timer.start();
    }
    void Queue(const QString& strPath) { m_astrAnswers.push_back(strPath); }
    /// How many dialogs were shown.
    int Shown() const { return m_nShown; }

private:
    QTimer m_timer;
    std::deque<QString> m_astrAnswers;
    int m_nShown = 0;
};
