// The own-data dialog with real clicks: Start, OK and Cancel and the host's answers.
#include "analysis/ui/InputMyOwnData.h"

#include "DialogEvents.h"
#include "analysis/ui/ComboListCtrl.h"
#include "platform/Notifier.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {
// Host double: it counts readings, sensor selections and saves, and it answers the replace and
// save questions from two flags that the tests set.
class CFakeHost : public IOwnDataHost {
public:
    void TakeOwnDataReading() override { ++nReadings; }
    void SelectOwnDataSensors() override { ++nSelections; }
    bool MayReplaceShownData() override { return bMayReplace; }
    // The comma operator counts the save before returning the preset result.
    bool PlotAndSaveOwnData() override { return ++nSaves, bSaved; }
    int nReadings = 0, nSelections = 0, nSaves = 0;
    bool bMayReplace = true, bSaved = true;
};

// The notifier and the host are declared before the dialog. The scoped notifier therefore records
// messages from building the dialog onward, and the host outlives the dialog that points to it.
struct COwnDialogFixture : ::testing::Test {
    COwnDialogFixture() { dlg.show(); }
    void Click(CInputMyOwnData::EButton e) { DialogEvents::Click(dlg.Button(e)); }
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CFakeHost host;
    CInputMyOwnData dlg{&host};
};
} // namespace

TEST_F(COwnDialogFixture, StartWithoutAColumnSaysSoAndOwnColumnsNeedNoReading) {
    // With no channel column yet, Start only reports the message and asks the host for nothing.
    Click(CInputMyOwnData::BTN_START);
    EXPECT_EQ(notifier.Texts(), std::vector<QString>{"No channel found! this action will be terminated"});
    EXPECT_EQ(host.nReadings, 0);
    // A column given without the extra sensor argument adds a row at once: the row number in
    // column 0, "0" in column 5, and a caption built from the name and unit.
    ASSERT_TRUE(dlg.SetChannelColumn(0, "Height", "cm", 650));
    Click(CInputMyOwnData::BTN_START);
    EXPECT_EQ(host.nReadings, 0);
    ASSERT_EQ(dlg.List()->rowCount(), 1);
    EXPECT_EQ(dlg.List()->CellText(0, 0), "1");
    EXPECT_EQ(dlg.List()->CellText(0, 5), "0");
    EXPECT_EQ(dlg.Caption(0)->text(), " CHx1: Height(cm)");
    // A sensor column asks the host; Start waits for its row.
    ASSERT_TRUE(dlg.SetChannelColumn(1, "Force", "N", 93, 2));
    Click(CInputMyOwnData::BTN_START);
    EXPECT_EQ(host.nReadings, 1);
    EXPECT_FALSE(dlg.Button(CInputMyOwnData::BTN_START)->isEnabled());
    dlg.AddReadingRow(0, -0.004, 0, 0);
    EXPECT_TRUE(dlg.Button(CInputMyOwnData::BTN_START)->isEnabled());
    EXPECT_EQ(dlg.List()->CellText(1, 0), "2");
    EXPECT_EQ(dlg.List()->CellText(1, 2), "0.00");
}

TEST_F(COwnDialogFixture, CancelClearsOnlyWhenAskedAndAfterASuccessfulSave) {
    ASSERT_TRUE(dlg.SetChannelColumn(0, "Height", "cm", 650));
    Click(CInputMyOwnData::BTN_START);
    struct Case {
        std::vector<ENotifyAnswer> answers; // "Confirm Clear", then "Save Data"
        bool bSaved;
        int nRowsAfter;
        int nSaves;
    };
    // host.nSaves adds up across cases, so the second case makes the only save call. No to the
    // clear question changes nothing. In the second case the save fails and the row stays. In the
    // third, No to saving clears the table without a save.
    const Case kCases[] = {
        {{ENotifyAnswer::No}, true, 1, 0},
        {{ENotifyAnswer::Yes, ENotifyAnswer::Yes}, false, 1, 1}, // Save As failed: the table stays
        {{ENotifyAnswer::Yes, ENotifyAnswer::No}, true, 0, 1},
    };
    for (const Case& k : kCases) {
        for (ENotifyAnswer e : k.answers)
            notifier.QueueAnswer(e);
        host.bSaved = k.bSaved;
        Click(CInputMyOwnData::BTN_CANCEL);
        EXPECT_EQ(dlg.List()->rowCount(), k.nRowsAfter);
        EXPECT_EQ(dlg.Table().RowCount(), k.nRowsAfter);
        EXPECT_EQ(host.nSaves, k.nSaves);
        // Cancel never closes the dialog here, whatever the answers are.
        EXPECT_TRUE(dlg.isVisible()); // the dialog stays open
    }
    // Entry 0 is the first case's clear question, entry 1 the second case's, and entry 2 the
    // second case's save question.
    const std::vector<CRecordingNotifier::CEntry> entries = notifier.Entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(entries[0].strText, "Confirm Clear");
    EXPECT_EQ(entries[0].strCaption, "CLEAR DATA!!");
    EXPECT_EQ(entries[2].strText, "Save Data");
    EXPECT_EQ(entries[2].strCaption, "DATA NOT SAVED!!");
}

TEST_F(COwnDialogFixture, OkRefusesACellThatIsNotANumberAndEnterOrEscapeNeverClose) {
    ASSERT_TRUE(dlg.SetChannelColumn(0, "Height", "cm", 650));
    Click(CInputMyOwnData::BTN_START);
    // Both the list cell and the table row are set to "-". List column 5 is table index 4, because
    // list column 0 holds the row numbers.
    dlg.List()->SetCellText(0, 5, "-");
    std::vector<COwnDataRow> rows = dlg.Table().Rows();
    rows[0][4] = "-";
    dlg.Table().SetRows(rows);
    // OK refuses the unfinished number with one message and stays open.
    Click(CInputMyOwnData::BTN_OK);
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(notifier.Texts().size(), 1u);
    // Return and Escape are both swallowed, so the dialog closes only through its buttons.
    for (int nKey : {Qt::Key_Return, Qt::Key_Escape}) {
        DialogEvents::Key(&dlg, nKey);
        EXPECT_TRUE(dlg.isVisible()) << nKey;
    }
    rows[0][4] = "2.5";
    dlg.Table().SetRows(rows);
    host.bMayReplace = false; // unsaved data on screen, and the answer No
    // With a valid value, OK still depends on MayReplaceShownData: false keeps the dialog open,
    // and true accepts and hides it.
    Click(CInputMyOwnData::BTN_OK);
    EXPECT_TRUE(dlg.isVisible());
    host.bMayReplace = true;
    Click(CInputMyOwnData::BTN_OK);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

// A cell edited to "-" and left with Enter or by a click elsewhere keeps its
// number, and the dialog says why, as OK does for such a cell.
TEST_F(COwnDialogFixture, ACellLeftOnATextThatIsNoNumberIsRefusedWithAMessage) {
    ASSERT_TRUE(dlg.SetChannelColumn(0, "Height", "cm", 650));
    Click(CInputMyOwnData::BTN_START);
    // Two Starts give two own-data rows, both holding "0" in column 5.
    Click(CInputMyOwnData::BTN_START);
    CComboListCtrl* pList = dlg.List();
    ASSERT_EQ(pList->rowCount(), 2);
    // The same press-and-release click as in the list fixture, aimed at the dialog's list.
    auto clickCell = [&](int nRow, int nColumn) {
        const QPoint pt = pList->visualRect(pList->model()->index(nRow, nColumn)).center();
        QMouseEvent press(QEvent::MouseButtonPress, pt, pList->viewport()->mapToGlobal(pt), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(pList->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, pt, pList->viewport()->mapToGlobal(pt),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pList->viewport(), &release);
    };
    for (bool bEnter : {true, false}) {
        SCOPED_TRACE(bEnter ? "Enter" : "click away");
        // Clears the recorded messages so each pass checks only its own.
        notifier.Clear();
        clickCell(1, 5);
        auto* pEdit = pList->findChild<CInPlaceEdit*>();
        ASSERT_NE(pEdit, nullptr);
        // The typed minus replaces the cell's text, leaving "-" in the editor.
        DialogEvents::Key(pEdit, Qt::Key_Minus, QStringLiteral("-"));
        ASSERT_EQ(pEdit->text(), "-");
        if (bEnter)
            DialogEvents::Key(pEdit, Qt::Key_Return);
        else
            clickCell(0, 5);
        QApplication::processEvents();
        // The cell and the table both keep "0". The message names row 2 by its 1-based number and
        // quotes the typed and kept texts.
        EXPECT_EQ(pList->CellText(1, 5), "0");
        EXPECT_EQ(dlg.Table().Rows()[1][4], "0");
        EXPECT_EQ(notifier.Texts(),
                  std::vector<QString>{"Row 2: \"-\" is not a number. The cell keeps \"0\"."});
        // A click away can leave an editor open on row 0, and Escape closes it before the next
        // pass.
        if (pList->IsEditing()) DialogEvents::Key(pList->findChild<CInPlaceEdit*>(), Qt::Key_Escape);
        QApplication::processEvents();
    }
    EXPECT_TRUE(dlg.isVisible());
}
