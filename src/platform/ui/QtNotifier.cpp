/*
 * Shows messages, questions and beeps from any thread in Qt message boxes, handing off-thread
 * calls to the application's thread that this object is moved to. ShowMessage suppresses
 * duplicates: a key built from icon, caption and text is marked in a set guarded by m_openMutex,
 * and an identical message is dropped until the box showing the first one ends. Messages and beeps
 * from other threads are queued and return at once, while Ask blocks until the user answers.
 * Without a QCoreApplication, calls from other threads do nothing, and Ask answers Cancel. Present
 * maps the notifier's icon and button kinds to QMessageBox and its result back.
 */
#include "platform/ui/QtNotifier.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>

CQtNotifier::CQtNotifier(QObject* pParent) : QObject(pParent) {
    // Queued calls run in the thread this object lives in: the GUI thread.
    if (QCoreApplication::instance() && thread() != QCoreApplication::instance()->thread())
        moveToThread(QCoreApplication::instance()->thread());
}

QString CQtNotifier::Title() {
    return QStringLiteral("Noverascope_v50");
}

bool CQtNotifier::OnGuiThread() const {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Two messages share a key only when icon, caption and text are all equal.
QString CQtNotifier::MessageKey(const QString& strText, ENotifyIcon eIcon, const QString& strCaption) {
    return QString::number(static_cast<int>(eIcon)) + QLatin1Char('\n') + strCaption + QLatin1Char('\n') +
           strText;
}

bool CQtNotifier::OpenMessage(const QString& strKey) {
    std::lock_guard lock(m_openMutex);
    // insert reports false when the key is already present, meaning an identical box is showing or
    // queued.
    return m_openMessages.insert(strKey).second;
}

void CQtNotifier::CloseMessage(const QString& strKey) {
    std::lock_guard lock(m_openMutex);
    m_openMessages.erase(strKey);
}

void CQtNotifier::PresentMessage(const QString& strKey, const QString& strText, ENotifyIcon eIcon,
                                 const QString& strCaption) {
    // Unmarked however the box ends, so that the message can come again.
    struct CUnmark {
        CQtNotifier* pThis;
        // Refers to the caller's key, which lives until PresentMessage returns.
        const QString& strKey;
        ~CUnmark() { pThis->CloseMessage(strKey); }
    } unmark{this, strKey};
    Present(strText, ENotifyButtons::Ok, eIcon, strCaption);
}

void CQtNotifier::ShowMessage(const QString& strText, ENotifyIcon eIcon, const QString& strCaption) {
    const bool bGuiThread = OnGuiThread();
    // With no application there is no thread to queue to, so the message is dropped before it is
    // marked.
    if (!bGuiThread && !QCoreApplication::instance()) return;
    const QString strKey = MessageKey(strText, eIcon, strCaption);
    if (!OpenMessage(strKey)) return;
    if (bGuiThread) {
        PresentMessage(strKey, strText, eIcon, strCaption);
        return;
    }
    const bool bQueued = QMetaObject::invokeMethod(
        this, [this, strKey, strText, eIcon, strCaption] { PresentMessage(strKey, strText, eIcon, strCaption); },
        Qt::QueuedConnection);
    // A call that could not be queued is unmarked, so the same message is not blocked from then
    // on.
    if (!bQueued) CloseMessage(strKey);
}

ENotifyAnswer CQtNotifier::Ask(const QString& strText, ENotifyButtons eButtons, ENotifyIcon eIcon,
                               const QString& strCaption) {
    if (OnGuiThread()) return Present(strText, eButtons, eIcon, strCaption);
    if (!QCoreApplication::instance()) return ENotifyAnswer::Cancel;
    // Stays Cancel if the blocking call could not be delivered.
    ENotifyAnswer eAnswer = ENotifyAnswer::Cancel;
    // The blocking connection waits until the lambda has run, so it may capture locals by
    // reference.
    QMetaObject::invokeMethod(
        this, [&] { eAnswer = Present(strText, eButtons, eIcon, strCaption); }, Qt::BlockingQueuedConnection);
    return eAnswer;
}

void CQtNotifier::Beep() {
    // As with messages, a beep from another thread is queued and not awaited.
    if (OnGuiThread())
        SoundBeep();
    else if (QCoreApplication::instance())
        QMetaObject::invokeMethod(
            this, [this] { SoundBeep(); }, Qt::QueuedConnection);
}

void CQtNotifier::SoundBeep() {
    QApplication::beep();
}

ENotifyAnswer CQtNotifier::Present(const QString& strText, ENotifyButtons eButtons, ENotifyIcon eIcon,
                                   const QString& strCaption) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (eIcon) {
    case ENotifyIcon::None:
        break;
    case ENotifyIcon::Information:
        icon = QMessageBox::Information;
        break;
    case ENotifyIcon::Warning:
        icon = QMessageBox::Warning;
        break;
    case ENotifyIcon::Error:
        icon = QMessageBox::Critical;
        break;
    case ENotifyIcon::Question:
        icon = QMessageBox::Question;
        break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    // Ok is the default for Ok and OkCancel; Yes is the default for both Yes variants.
    QMessageBox::StandardButton eDefault = QMessageBox::Ok;
    switch (eButtons) {
    case ENotifyButtons::Ok:
        break;
    case ENotifyButtons::OkCancel:
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case ENotifyButtons::YesNo:
        buttons = QMessageBox::Yes | QMessageBox::No;
        eDefault = QMessageBox::Yes;
        break;
    case ENotifyButtons::YesNoCancel:
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        eDefault = QMessageBox::Yes;
        break;
    }
    // An empty caption is replaced by Title(); the parent is whichever window is active, which may
    // be none.
    QMessageBox box(icon, strCaption.isEmpty() ? Title() : strCaption, strText, buttons,
                    QApplication::activeWindow());
    // Texts may carry a unit's name or other text from outside: shown as
    // they are, never read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(eDefault);
    switch (box.exec()) {
    case QMessageBox::Yes:
        return ENotifyAnswer::Yes;
    case QMessageBox::No:
        return ENotifyAnswer::No;
    case QMessageBox::Cancel:
        return ENotifyAnswer::Cancel;
    case QMessageBox::Ok:
        return ENotifyAnswer::Ok;
    // E.g. a YesNo box closed this way answers No, and a plain Ok box answers Ok.
    default:
        // Closed with Escape or the window manager.
        return buttons.testFlag(QMessageBox::Cancel) ? ENotifyAnswer::Cancel
               : buttons.testFlag(QMessageBox::No)   ? ENotifyAnswer::No
                                                     : ENotifyAnswer::Ok;
    }
}
