// The open and save dialogs of the file commands, as the user answers them:
// the save dialog's two file types and that choosing an existing file asks
// nothing there (Save As asks once itself).
#include "files/ui/FileDialogs.h"

#include "TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// Answers every question box that shows while it lives (Yes, else OK) and counts them.
class CQuestionWatch {
public:
    CQuestionWatch() {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            for (QWidget* pWidget : QApplication::topLevelWidgets()) {
                auto* pBox = qobject_cast<QMessageBox*>(pWidget);
                if (!pBox || !pBox->isVisible()) continue;
                ++m_nQuestions;
                QAbstractButton* pYes = pBox->button(QMessageBox::Yes);
                if (pYes)
                    pYes->click();
                else
                    pBox->accept();
            }
        });
        m_timer.start(5);
    }
    int m_nQuestions = 0;

private:
    QTimer m_timer;
};

/// Runs fnUser on the file dialog once it shows.
void WhenTheDialogShows(QObject& guard, std::function<void(QFileDialog&)> fnUser) {
    QTimer::singleShot(0, &guard, [fnUser] {
        auto* pDlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        fnUser(*pDlg);
    });
}

} // namespace

TEST(FileDialogsTest, SaveOffersACaptureFileOrATextExportAndAsksNothingItself) {
    CTestDir dir;
    const QString strExisting = dir.Write("run2.tka", "keep");
    struct CCase {
        QString strChoose;
        int nFilter; // 0 capture file, 1 text export
    };
    for (const CCase& c : {CCase{strExisting, 0}, CCase{dir.File("export"), 1}}) {
        SCOPED_TRACE(c.strChoose.toStdString());
        CQuestionWatch watch;
        QObject guard;
        QStringList astrFilters;
        WhenTheDialogShows(guard, [&](QFileDialog& dlg) {
            astrFilters = dlg.nameFilters();
            dlg.selectNameFilter(astrFilters.value(c.nFilter));
            dlg.selectFile(c.strChoose);
            // OK, as the user takes the name.
            QMetaObject::invokeMethod(&dlg, "accept");
        });
        int nType = -1;
        const QString strChosen = AskSaveCaptureFileName(nullptr, dir.File("filename"), nType);
        EXPECT_EQ(astrFilters, (QStringList{"Captured Data (*.tka)", "Text Export (*.csv)"}));
        EXPECT_EQ(strChosen, c.strChoose);
        EXPECT_EQ(nType, c.nFilter);
        // The dialog did not ask whether to replace the file: Save As does, once.
        EXPECT_EQ(watch.m_nQuestions, 0);
    }
}
