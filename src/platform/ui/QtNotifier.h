#pragma once
// The program's notifier: message boxes and questions as QMessageBox, beeps
// through QApplication::beep. Everything is shown on the GUI thread: from
// another thread a message is queued (the caller goes on at once) and a
// question waits for the user's answer on a blocking queued call.
#include "platform/Notifier.h"

#include <QObject>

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
};
