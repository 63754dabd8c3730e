#include "platform/Notifier.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Notifier, RecordsTextsAndAnswersInOrder) {
    CRecordingNotifier rec;
    CScopedNotifier scope(&rec);
    rec.QueueAnswer(ENotifyAnswer::No);
    Notifier().ShowMessage("first", ENotifyIcon::Warning);
    EXPECT_EQ(Notifier().Ask("save?", ENotifyButtons::YesNo), ENotifyAnswer::No);
    EXPECT_EQ(Notifier().Ask("again?", ENotifyButtons::YesNo), ENotifyAnswer::Ok);
    Notifier().Beep();
    std::thread([] { Notifier().ShowMessage("from another thread"); }).join();
    const auto texts = rec.Texts();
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
