// CBeforePrintDlg: its texts, its exchange with the page header, OK and Cancel.
#include "files/ui/BeforePrintDlg.h"

#include "DialogEvents.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QThread>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {
CPrintHeader SampleHeader() {
    CPrintHeader header;
    header.astrPrintInfo = {"9B", "Ann Lee", "first line\nsecond line", "Cooling water"};
    header.bShowGrid = 1;
    header.bBlackWhite = 0;
    return header;
}
} // namespace

TEST(BeforePrintDlg, ShowsTheHeaderWithItsTexts) {
    CBeforePrintDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), "Personal Information");
    QStringList astrLabels;
    for (const QLabel* pLabel : dlg.findChildren<QLabel*>())
        astrLabels << pLabel->text();
    for (const char* sz : {"Please provide additional informations for printing.",
                           "Title : ", "Name : ", "Class : ", "Comments : "})
        EXPECT_TRUE(astrLabels.contains(QString::fromLatin1(sz))) << sz;
    EXPECT_EQ(dlg.m_pBlackAndWhite->text(), "Black and White");
    EXPECT_EQ(dlg.m_pShowGrid->text(), "Show Grid");
    // Empty texts and both options off until preset.
    EXPECT_TRUE(dlg.m_pTitle->text().isEmpty());
    EXPECT_FALSE(dlg.m_pShowGrid->isChecked());

    dlg.SetHeader(SampleHeader());
    EXPECT_EQ(dlg.m_pTitle->text(), "Cooling water");
    EXPECT_EQ(dlg.m_pName->text(), "Ann Lee");
    EXPECT_EQ(dlg.m_pClass->text(), "9B");
    EXPECT_EQ(dlg.m_pComments->toPlainText(), "first line\nsecond line");
    EXPECT_TRUE(dlg.m_pShowGrid->isChecked());
    EXPECT_FALSE(dlg.m_pBlackAndWhite->isChecked());
}

TEST(BeforePrintDlg, OkTakesTheEditsCancelLeavesTheHeader) {
    for (const bool bOk : {true, false}) {
        SCOPED_TRACE(bOk ? "OK" : "Cancel");
        CPrintHeader header = SampleHeader();
        QObject guard;
        QTimer::singleShot(0, &guard, [&] {
            auto* pDlg = qobject_cast<CBeforePrintDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            pDlg->m_pName->setText("Bao Tran");
            // Enter in the comments makes a new line and does not close the dialog.
            pDlg->m_pComments->moveCursor(QTextCursor::End);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            QApplication::sendEvent(pDlg->m_pComments, &enter);
            pDlg->m_pComments->insertPlainText("third");
            EXPECT_TRUE(pDlg->isVisible());
            pDlg->m_pBlackAndWhite->setChecked(true);
            if (bOk)
                pDlg->accept();
            else
                pDlg->reject();
        });
        EXPECT_EQ(RunBeforePrintDlg(nullptr, header), bOk);
        if (bOk) {
            EXPECT_EQ(header.astrPrintInfo[PRINT_NAME], "Bao Tran");
            EXPECT_EQ(header.astrPrintInfo[PRINT_COMMENTS], "first line\nsecond line\nthird");
            EXPECT_EQ(header.astrPrintInfo[PRINT_TITLE], "Cooling water");
            EXPECT_EQ(header.bBlackWhite, 1);
            EXPECT_EQ(header.bShowGrid, 1);
        } else {
            EXPECT_EQ(header.astrPrintInfo, SampleHeader().astrPrintInfo);
            EXPECT_EQ(header.bBlackWhite, 0);
        }
    }
}

namespace {
/// Lets the event loop run until fnDone holds (at most a few seconds).
bool Settle(const std::function<bool()>& fnDone, int nRounds = 400) {
    for (int i = 0; i < nRounds && !fnDone(); ++i) {
        QApplication::processEvents();
        QThread::msleep(5);
    }
    QApplication::processEvents();
    return fnDone();
}
/// Types a text into the widget that has the focus, key by key.
void Type(const QString& str) {
    for (QChar c : str)
        DialogEvents::Key(QApplication::focusWidget(), c.toUpper().unicode(), QString(c));
}
} // namespace

TEST(BeforePrintDlg, TypingIntoAFieldReplacesTheTextItHeld) {
    // The texts of the last print: a new title typed over the old one, by the
    // focus the dialog opens with, by Tab and by a click.
    CPrintHeader header = SampleHeader();
    header.astrPrintInfo[PRINT_TITLE] = "Cooling curve";
    QObject guard;
    auto user = [](CBeforePrintDlg* pDlg) {
        pDlg->activateWindow();
        ASSERT_TRUE(Settle([pDlg] { return QApplication::focusWidget() == pDlg->m_pTitle; }));
        Settle([] { return false; }, 20); // what the focus set going
        Type("Lesson 2");
        DialogEvents::Key(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(Settle([pDlg] { return QApplication::focusWidget() == pDlg->m_pName; }));
        Type("Bao Tran");
        DialogEvents::Key(QApplication::focusWidget(), Qt::Key_Tab);
        DialogEvents::Key(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(Settle([pDlg] { return QApplication::focusWidget() == pDlg->m_pComments; }));
        Settle([] { return false; }, 20);
        Type("Newton's law");
        // A click into the middle of the class: the window system gives the
        // focus, then the press places the caret.
        pDlg->m_pClass->setFocus(Qt::MouseFocusReason);
        DialogEvents::ClickCentre(pDlg->m_pClass);
        ASSERT_TRUE(Settle([pDlg] { return QApplication::focusWidget() == pDlg->m_pClass; }));
        Settle([] { return false; }, 20);
        Type("10A");
    };
    QTimer::singleShot(0, &guard, [&] {
        auto* pDlg = qobject_cast<CBeforePrintDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        user(pDlg);
        pDlg->accept();
    });
    ASSERT_TRUE(RunBeforePrintDlg(nullptr, header));
    EXPECT_EQ(header.astrPrintInfo[PRINT_TITLE], "Lesson 2");
    EXPECT_EQ(header.astrPrintInfo[PRINT_NAME], "Bao Tran");
    EXPECT_EQ(header.astrPrintInfo[PRINT_COMMENTS], "Newton's law");
    EXPECT_EQ(header.astrPrintInfo[PRINT_CLASS], "10A");
}
