// CBeforePrintDlg: its texts, its exchange with the page header, OK and Cancel.
#include "files/ui/BeforePrintDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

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
