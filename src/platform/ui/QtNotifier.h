#pragma once
// The program's notifier: message boxes and questions as QMessageBox, beeps
// through QApplication::beep. Everything is shown on the GUI thread: from
// another thread a message is queued (the caller goes on at once) and a
// question waits for the user's answer on a blocking queued call.
//
// A message is never shown twice at once: while a box with the same text,
// icon and caption is open (or queued to open), the same message again is
// not shown. A box's event loop runs timers and queued calls, and so the
// reports of a link or a timer that repeat themselves would otherwise stack
// box upon box. Questions are always asked: their callers need the answer.
#include "platform/Notifier.h"

#include <QObject>
#include <QString>

#include <mutex>
#include <set>

class CQtNotifier : public QObject, public INotifier {
    Q_OBJECT
public:
    explicit CQtNotifier(QObject* pParent = nullptr);

    void ShowMessage(const QString& strText, ENotifyIcon eIcon = ENotifyIcon::Warning,
                     const QString& strCaption = {}) override;
    ENotifyAnswer Ask(const QString& strText, ENotifyButtons eButtons,
                      ENotifyIcon eIcon = ENotifyIcon::Question, const QString& strCaption = {}) override;
    void Beep() override;

    /// The title of every box that asks for no caption of its own.
    static QString Title();

protected:
    /// Shows one box modally on the GUI thread and returns the answer; an
    /// empty caption gives Title().
    virtual ENotifyAnswer Present(const QString& strText, ENotifyButtons eButtons, ENotifyIcon eIcon,
                                  const QString& strCaption);
    /// Sounds the beep on the GUI thread.
    virtual void SoundBeep();

private:
    bool OnGuiThread() const;
    static QString MessageKey(const QString& strText, ENotifyIcon eIcon, const QString& strCaption);
    /// Marks a message as open; false when the same one is open already.
    bool OpenMessage(const QString& strKey);
    void CloseMessage(const QString& strKey);
    /// Shows a message that OpenMessage has marked, and unmarks it when closed.
    void PresentMessage(const QString& strKey, const QString& strText, ENotifyIcon eIcon,
                        const QString& strCaption);

    std::mutex m_openMutex;
    /// The messages open or queued to open.
    std::set<QString> m_openMessages;
};
