#pragma once
// Every message box, question and beep of the program goes through one
// notifier. The program installs a Qt implementation that always shows on the
// GUI thread; tests install CRecordingNotifier and check the exact texts.
#include <QString>

#include <deque>
#include <mutex>
#include <vector>

enum class ENotifyIcon { None, Information, Warning, Error, Question };
enum class ENotifyButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class ENotifyAnswer { Ok, Cancel, Yes, No };

class INotifier {
public:
    virtual ~INotifier() = default;
    /// A message box with an OK button. An empty caption gives the program's
    /// own title; a caption such as "Too much data" replaces it.
    virtual void ShowMessage(const QString& strText, ENotifyIcon eIcon = ENotifyIcon::Warning,
                             const QString& strCaption = {}) = 0;
    /// A question; returns the button the user pressed. The caption as above.
    virtual ENotifyAnswer Ask(const QString& strText, ENotifyButtons eButtons,
                              ENotifyIcon eIcon = ENotifyIcon::Question, const QString& strCaption = {}) = 0;
    /// The default system beep.
    virtual void Beep() = 0;
};

/// The program's notifier. Until one is installed, messages go to a silent
/// recording notifier (nothing is ever shown from a null pointer).
INotifier& Notifier();
/// Installs a notifier (not owned); nullptr goes back to the silent default.
void SetNotifier(INotifier* pNotifier);

/// Records every message, question and beep; answers questions from a queue
/// (the default answer when the queue is empty). Safe to call from any thread.
class CRecordingNotifier : public INotifier {
public:
    struct CEntry {
        QString strText;
        ENotifyIcon eIcon;
        bool bQuestion;
        /// The caption asked for; empty for the program's own title.
        QString strCaption = {};
    };

    void ShowMessage(const QString& strText, ENotifyIcon eIcon = ENotifyIcon::Warning,
                     const QString& strCaption = {}) override;
    ENotifyAnswer Ask(const QString& strText, ENotifyButtons eButtons,
                      ENotifyIcon eIcon = ENotifyIcon::Question, const QString& strCaption = {}) override;
    void Beep() override;

    void QueueAnswer(ENotifyAnswer eAnswer);
    void SetDefaultAnswer(ENotifyAnswer eAnswer);

    std::vector<CEntry> Entries() const;
    /// The texts of all messages and questions, in order.
    std::vector<QString> Texts() const;
    int BeepCount() const;
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<CEntry> m_entries;
    std::deque<ENotifyAnswer> m_answers;
    ENotifyAnswer m_eDefault = ENotifyAnswer::Ok;
    int m_nBeeps = 0;
};

/// Installs a notifier for the lifetime of the guard and restores the previous one.
class CScopedNotifier {
public:
    explicit CScopedNotifier(INotifier* pNotifier);
    ~CScopedNotifier();
    CScopedNotifier(const CScopedNotifier&) = delete;
    CScopedNotifier& operator=(const CScopedNotifier&) = delete;

private:
    INotifier* m_pPrevious;
};
