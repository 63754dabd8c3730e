/*
 * Checks the notifier hook. A CScopedNotifier installs a recording notifier that Notifier()
 * returns, from any thread, until the scope ends, and then the previous notifier is back. The
 * recorder keeps each message and question with its text, icon and caption, answers questions from
 * a queue of answers, and counts beeps separately.
 */
#include "platform/Notifier.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Notifier, RecordsTextsAndAnswersInOrder) {
    CRecordingNotifier rec;
    CScopedNotifier scope(&rec);
    rec.QueueAnswer(ENotifyAnswer::No);
    Notifier().ShowMessage("first", ENotifyIcon::Warning);
    EXPECT_EQ(Notifier().Ask("save?", ENotifyButtons::YesNo), ENotifyAnswer::No);
    // With the one queued answer used up, the recorder answers Ok.
    EXPECT_EQ(Notifier().Ask("again?", ENotifyButtons::YesNo), ENotifyAnswer::Ok);
    Notifier().Beep();
    // A message from another thread still reaches the installed recorder.
    std::thread([] { Notifier().ShowMessage("from another thread"); }).join();
    const auto texts = rec.Texts();
    // Beep adds no entry: three texts from this thread plus one from the other make four.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], "first");
    EXPECT_EQ(texts[3], "from another thread");
    EXPECT_TRUE(rec.Entries()[1].bQuestion);
    EXPECT_EQ(rec.BeepCount(), 1);
}

TEST(Notifier, ScopeRestoresThePreviousNotifier) {
    CRecordingNotifier outer, inner;
    CScopedNotifier a(&outer);
    {
        CScopedNotifier b(&inner);
        Notifier().ShowMessage("inner");
    }
    Notifier().ShowMessage("outer");
    EXPECT_EQ(inner.Texts().size(), 1u);
    ASSERT_EQ(outer.Texts().size(), 1u);
    EXPECT_EQ(outer.Texts()[0], "outer");
}

TEST(Notifier, RecordsTheCaptionOfEveryBox) {
    CRecordingNotifier rec;
    CScopedNotifier scope(&rec);
    Notifier().ShowMessage("Only the first 16380 data are stored!", ENotifyIcon::Information, "Too much data");
    Notifier().Ask("Confirm Clear", ENotifyButtons::YesNo, ENotifyIcon::Question, "CLEAR DATA!!");
    Notifier().ShowMessage("no caption asked for");
    const auto entries = rec.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].strCaption, "Too much data");
    EXPECT_EQ(entries[0].eIcon, ENotifyIcon::Information);
    EXPECT_FALSE(entries[0].bQuestion);
    EXPECT_EQ(entries[1].strCaption, "CLEAR DATA!!");
    EXPECT_TRUE(entries[1].bQuestion);
    // A box shown without a caption is recorded with an empty one.
    EXPECT_TRUE(entries[2].strCaption.isEmpty());
}
