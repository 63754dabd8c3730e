/*
 * Tests CNumericKeypad, twelve buttons that edit the QLineEdit given at construction. Digits and
 * the point go in at the start of the selection, or at the caret when nothing is selected. '<'
 * removes the last character of the text wherever the caret is. The keys take no focus, so the
 * edit keeps it.
 */
#include "sensors/ui/NumericKeypad.h"

#include "DialogEvents.h"
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {
struct CKeypadFixture : ::testing::Test {
    CKeypadFixture() {
        // Lays out the edit above the keypad, then shows the window and focuses the edit as a
        // dialog would.
        auto* pLayout = new QVBoxLayout(&m_window);
        m_pEdit = new QLineEdit(&m_window);
        m_pKeypad = new CNumericKeypad(m_pEdit, &m_window);
        pLayout->addWidget(m_pEdit);
        pLayout->addWidget(m_pKeypad);
        m_window.show();
        m_pEdit->setFocus();
    }
    void Click(const char* szKeys) {
        for (const char* p = szKeys; *p; ++p) {
            QPushButton* pButton = m_pKeypad->KeyButton(QLatin1Char(*p));
            // A missing key fails the test; the ASSERT returns only from Click.
            ASSERT_NE(pButton, nullptr) << *p;
            DialogEvents::Click(pButton);
        }
    }
    QWidget m_window;
    QLineEdit* m_pEdit = nullptr;
    CNumericKeypad* m_pKeypad = nullptr;
};
} // namespace

TEST_F(CKeypadFixture, HasTheTwelveKeysThatNeverTakeTheFocus) {
    const auto buttons = m_pKeypad->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 12);
    for (const char* szKey : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", ".", "<"}) {
        QPushButton* pButton = m_pKeypad->KeyButton(QLatin1Char(*szKey));
        ASSERT_NE(pButton, nullptr) << szKey;
        EXPECT_EQ(pButton->text(), QString::fromLatin1(szKey));
        EXPECT_EQ(pButton->focusPolicy(), Qt::NoFocus);
    }
}

TEST_F(CKeypadFixture, TypingFromAnEmptyBox) {
    Click("54.73");
    EXPECT_EQ(m_pEdit->text(), "54.73");
    EXPECT_EQ(m_pEdit->cursorPosition(), 5);
}

TEST_F(CKeypadFixture, BackspaceRemovesTheLastCharacterWhereverTheCaretIs) {
    m_pEdit->setText("12.5");
    // The caret sits after "1", yet '<' removes the "5" at the end and leaves the caret at the
    // end, position 3.
    m_pEdit->setCursorPosition(1);
    Click("<");
    EXPECT_EQ(m_pEdit->text(), "12.");
    EXPECT_EQ(m_pEdit->cursorPosition(), 3);
}

TEST_F(CKeypadFixture, ADigitGoesToTheStartOfTheSelection) {
    m_pEdit->setText("12.5");
    // The digit goes in front of the selected "2." without replacing it, giving "192.5" with the
    // caret at the end, so the next "0" appends.
    m_pEdit->setSelection(1, 2); // "2."
    Click("9");
    EXPECT_EQ(m_pEdit->text(), "192.5");
    EXPECT_EQ(m_pEdit->cursorPosition(), 5);
    Click("0");
    EXPECT_EQ(m_pEdit->text(), "192.50");
}
