/*
 * Tests CQtNotifier. Messages and questions from a worker thread are presented on the GUI thread:
 * a message is queued without the worker waiting, while a question blocks the worker until it has
 * an answer. CProbeNotifier overrides Present and SoundBeep so these tests record each call
 * instead of opening a box. The tests that open real boxes close them from a QTimer that checks
 * the active modal widget every 10 ms, because ShowMessage and Ask return only once their box is
 * closed. Further tests cover text shown exactly and as plain text, the caption used as window
 * title, and an identical message not shown twice while open.
 */
#include "platform/ui/QtNotifier.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

/// Records where and what would have been shown, and answers Yes.
class CProbeNotifier : public CQtNotifier {
public:
    // bOnGuiThread is measured inside Present by comparing the current thread with the
    // application's thread.
    struct CShown {
        QString strText;
        ENotifyButtons eButtons;
        ENotifyIcon eIcon;
        bool bOnGuiThread;
        QString strCaption;
    };
    // Returns a copy taken under the lock, so the test can read the records while a worker may
    // still be adding one.
    std::vector<CShown> Shown() {
        std::lock_guard lock(m_mutex);
        return m_shown;
    }
    // Atomic because SoundBeep may run on a thread other than the one the test reads from.
    std::atomic<int> m_nBeeps{0};
    std::atomic<bool> m_bBeepOnGuiThread{false};

protected:
    // Always answering Yes lets a test tell Present's answer apart from the worker's initial
    // Cancel.
    ENotifyAnswer Present(const QString& strText, ENotifyButtons eButtons, ENotifyIcon eIcon,
                          const QString& strCaption) override {
        std::lock_guard lock(m_mutex);
        m_shown.push_back({strText, eButtons, eIcon, QThread::currentThread() == qApp->thread(), strCaption});
        return ENotifyAnswer::Yes;
    }
    void SoundBeep() override {
        m_bBeepOnGuiThread = QThread::currentThread() == qApp->thread();
        ++m_nBeeps;
    }

private:
    std::mutex m_mutex;
    std::vector<CShown> m_shown;
};
} // namespace

// The worker posts a message and a beep, then ends. The test then polls with WaitFor until both
// have been recorded, and checks that both ran on the GUI thread.
TEST(QtNotifierTest, MessagesFromAnotherThreadShowOnTheGuiThread) {
    CProbeNotifier notifier;
    std::thread worker([&] {
        notifier.ShowMessage("from the reader", ENotifyIcon::Error);
        notifier.Beep();
    });
    worker.join(); // the message is queued; the worker does not wait for it
    ASSERT_TRUE(WaitFor([&] { return !notifier.Shown().empty() && notifier.m_nBeeps == 1; }));
    const auto shown = notifier.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].strText, "from the reader");
    EXPECT_EQ(shown[0].eIcon, ENotifyIcon::Error);
    EXPECT_TRUE(shown[0].bOnGuiThread);
    EXPECT_TRUE(notifier.m_bBeepOnGuiThread);
}

TEST(QtNotifierTest, QuestionFromAnotherThreadWaitsForTheAnswer) {
    CProbeNotifier notifier;
    std::atomic<bool> bDone{false};
    ENotifyAnswer eAnswer = ENotifyAnswer::Cancel;
    std::thread worker([&] {
        // The worker writes eAnswer and the test reads it only after join, which orders the two
        // accesses.
        eAnswer = notifier.Ask("Save?", ENotifyButtons::YesNo, ENotifyIcon::Question);
        bDone = true;
    });
    ASSERT_TRUE(WaitFor([&] { return bDone.load(); }));
    worker.join();
    EXPECT_EQ(eAnswer, ENotifyAnswer::Yes);
    ASSERT_EQ(notifier.Shown().size(), 1u);
    EXPECT_TRUE(notifier.Shown()[0].bOnGuiThread);
    EXPECT_EQ(notifier.Shown()[0].eButtons, ENotifyButtons::YesNo);
}

// A question box is closed with No and any other box is accepted, so Ask must return No. Without a
// caption, the title is the default one.
TEST(QtNotifierTest, ShowsAMessageBoxWithTheExactTextAndIcon) {
    CQtNotifier notifier;
    QString strSeen;
    QMessageBox::Icon eSeen = QMessageBox::NoIcon;
    QString strTitle;
    // Close the box as soon as it is up.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            strSeen = pBox->text();
            eSeen = pBox->icon();
            strTitle = pBox->windowTitle();
            pBox->button(QMessageBox::No) ? pBox->button(QMessageBox::No)->click() : pBox->accept();
        }
    });
    closer.start();
    notifier.ShowMessage("vKorin TKA is not connected!\nPlease check connection status.",
                         ENotifyIcon::Warning);
    // ShowMessage has returned, so the timer has already closed the box and recorded what it
    // showed.
    EXPECT_EQ(strSeen, "vKorin TKA is not connected!\nPlease check connection status.");
    EXPECT_EQ(eSeen, QMessageBox::Warning);
    EXPECT_EQ(strTitle, "Noverascope_v50");

    strSeen.clear();
    EXPECT_EQ(notifier.Ask("Data Not Saved,\nSave?", ENotifyButtons::YesNo), ENotifyAnswer::No);
    EXPECT_EQ(strSeen, "Data Not Saved,\nSave?");
    EXPECT_EQ(eSeen, QMessageBox::Question);
}

// A given caption becomes the box's window title, for messages and for questions alike. An empty
// caption falls back to the default title.
TEST(QtNotifierTest, ABoxWithACaptionShowsItAsItsWindowTitle) {
    const struct {
        QString strText;
        QString strCaption;
        bool bQuestion;
        QString strTitle;
    } kCases[] = {
        {"Only the first 16380 data are stored!", "Too much data", false, "Too much data"},
        {"Confirm Clear", "CLEAR DATA!!", true, "CLEAR DATA!!"},
        {"Save Data", "DATA NOT SAVED!!", true, "DATA NOT SAVED!!"},
        {"The wave input could not be opened.", "System Error", false, "System Error"},
        {"no caption", {}, false, "Noverascope_v50"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.strText.toStdString());
        CQtNotifier notifier;
        QString strTitle, strSeen;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                strTitle = pBox->windowTitle();
                strSeen = pBox->text();
                pBox->button(QMessageBox::No) ? pBox->button(QMessageBox::No)->click() : pBox->accept();
            }
        });
        closer.start();
        if (c.bQuestion)
            EXPECT_EQ(notifier.Ask(c.strText, ENotifyButtons::YesNo, ENotifyIcon::Question, c.strCaption),
                      ENotifyAnswer::No);
        else
            notifier.ShowMessage(c.strText, ENotifyIcon::Information, c.strCaption);
        EXPECT_EQ(strSeen, c.strText);
        EXPECT_EQ(strTitle, c.strTitle);
    }
}

// The caption is carried across the thread hop along with the text.
TEST(QtNotifierTest, TheCaptionTravelsWithAMessageFromAnotherThread) {
    CProbeNotifier notifier;
    std::thread worker([&] { notifier.ShowMessage("from the reader", ENotifyIcon::Error, "System Error"); });
    worker.join();
    ASSERT_TRUE(WaitFor([&] { return !notifier.Shown().empty(); }));
    EXPECT_EQ(notifier.Shown()[0].strCaption, "System Error");
}

// Markup in the text must appear verbatim, with the box set to plain text so the tags are not
// rendered.
TEST(QtNotifierTest, TextFromOutsideIsShownAsPlainText) {
    // A unit may be named anything; its name reaches the box as it stands.
    CQtNotifier notifier;
    QString strSeen;
    Qt::TextFormat eFormat = Qt::AutoText;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            strSeen = pBox->text();
            eFormat = pBox->textFormat();
            pBox->accept();
        }
    });
    closer.start();
    const QString strText = QStringLiteral("<b>AB12</b> <a href=\"x\">link</a> does not answer");
    notifier.ShowMessage(strText, ENotifyIcon::Warning);
    EXPECT_EQ(strSeen, strText);
    EXPECT_EQ(eFormat, Qt::PlainText);
}

namespace {
/// Records the text of every message box that opens.
class CBoxWatch : public QObject {
public:
    // A filter on the application sees the Show event of every widget and keeps the text of each
    // message box. It returns false, so no event is held back.
    CBoxWatch() { qApp->installEventFilter(this); }
    ~CBoxWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Show)
            if (auto* pBox = qobject_cast<QMessageBox*>(pObject)) m_astrShown << pBox->text();
        return false;
    }
    QStringList m_astrShown;
};
} // namespace

// The reader thread posts the same report again and again while its box
// waits for OK (the box's event loop runs the posted calls): it is shown
// once, other messages still are, and after OK the same one can come again.
TEST(QtNotifierTest, TheSameMessageIsNotShownAgainWhileItIsOpen) {
    CQtNotifier notifier;
    CBoxWatch watch;
    bool bPosted = false;
    QMessageBox* pLast = nullptr;
    int nTicks = 0;
    // Each box is answered after a few turns of its event loop; while the
    // first is open, a worker posts the same message three times and another once.
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!pBox) return;
        if (!bPosted) {
            bPosted = true;
            std::thread worker([&] {
                for (int i = 0; i < 3; ++i) {
                    notifier.ShowMessage("CH 3: no such sensor", ENotifyIcon::Warning);
                    notifier.ShowMessage("Your TKA UVF version (99) is not supported", ENotifyIcon::None);
                }
            });
            worker.join();
            return;
        }
        if (pBox != pLast) {
            pLast = pBox;
            nTicks = 0;
        }
        // Each box stays up for five ticks, about 50 ms, before it is accepted. pLast resets the
        // count whenever a new box comes up.
        if (++nTicks >= 5) pBox->accept();
    });
    driver.start();
    notifier.ShowMessage("CH 3: no such sensor", ENotifyIcon::Warning);
    EXPECT_EQ(watch.m_astrShown,
              (QStringList{"CH 3: no such sensor", "Your TKA UVF version (99) is not supported"}));

    // Closed: the same message is shown again, from any thread.
    std::thread worker([&] { notifier.ShowMessage("CH 3: no such sensor", ENotifyIcon::Warning); });
    worker.join();
    ASSERT_TRUE(WaitFor([&] { return watch.m_astrShown.size() == 3; }));
    EXPECT_EQ(watch.m_astrShown.back(), "CH 3: no such sensor");
    // The same text with another icon or caption is another message.
    const int nBefore = static_cast<int>(watch.m_astrShown.size());
    std::thread other([&] {
        notifier.ShowMessage("Same text", ENotifyIcon::Warning);
        notifier.ShowMessage("Same text", ENotifyIcon::Error);
        notifier.ShowMessage("Same text", ENotifyIcon::Warning, "System Error");
    });
    other.join();
    ASSERT_TRUE(WaitFor([&] { return watch.m_astrShown.size() == nBefore + 3; }));
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeModalWidget() == nullptr; }));
}
