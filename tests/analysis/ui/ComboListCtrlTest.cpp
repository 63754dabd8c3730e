// The own-data list: in-place edits by real clicks and keys.
#include "analysis/ui/ComboListCtrl.h"

#include "analysis/OwnDataCells.h"
#include "platform/Notifier.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <tuple>

namespace {
struct CListFixture : ::testing::Test {
    CListFixture() {
        list.setColumnCount(3);
        list.setRowCount(2);
        list.SetColumnReadOnly(0, true);
        for (int r = 0; r < 2; ++r) {
            list.SetCellText(r, 0, QString::number(r + 1));
            list.SetCellText(r, 1, "3");
            list.SetCellText(r, 2, "12");
        }
        list.resize(400, 300);
        list.show();
        QApplication::setActiveWindow(&list);
    }
    void ClickCell(int nRow, int nColumn, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        ClickAt(list.visualRect(list.model()->index(nRow, nColumn)).center(), mods);
    }
    void ClickAt(QPoint pt, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QMouseEvent press(QEvent::MouseButtonPress, pt, list.viewport()->mapToGlobal(pt), Qt::LeftButton,
                          Qt::LeftButton, mods);
        QApplication::sendEvent(list.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, pt, list.viewport()->mapToGlobal(pt), Qt::LeftButton,
                            Qt::NoButton, mods);
        QApplication::sendEvent(list.viewport(), &release);
    }
    CInPlaceEdit* Editor() const { return list.findChild<CInPlaceEdit*>(); }
    void Key(int nKey, const QString& strText = {}) {
        QWidget* p = Editor();
        ASSERT_NE(p, nullptr);
        QKeyEvent press(QEvent::KeyPress, nKey, Qt::NoModifier, strText);
        QApplication::sendEvent(p, &press);
    }
    void Type(const QString& s) {
        for (QChar c : s)
            Key(c.unicode(), QString(c));
    }

    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CComboListCtrl list;
};
} // namespace

TEST(OwnDataCellsTest, TheWholeTextIsChecked) {
    struct Case {
        const char* sz;
        ECellText e;
        std::optional<double> value;
    };
    const Case kCases[] = {
        {"12", ECellText::Number, 12.0},  {"-0.5", ECellText::Number, -0.5},
        {"+3.", ECellText::Number, 3.0},  {".25", ECellText::Number, 0.25},
        {"", ECellText::Incomplete, {}},  {"-", ECellText::Incomplete, {}},
        {".", ECellText::Incomplete, {}}, {"-.", ECellText::Incomplete, {}},
        {"1.5.", ECellText::Refused, {}}, {"12-", ECellText::Refused, {}},
        {"--1", ECellText::Refused, {}},  {"1e5", ECellText::Refused, {}},
        {"1,5", ECellText::Refused, {}},  {"123456789012345", ECellText::Refused, {}},
        {" 1", ECellText::Refused, {}},
    };
    for (const Case& k : kCases) {
        EXPECT_EQ(CheckCellText(k.sz), k.e) << k.sz;
        EXPECT_EQ(CellValue(k.sz), k.value) << k.sz;
    }
}

TEST_F(CListFixture, TypingKeepsANumberAndARefusedKeyBeeps) {
    ClickCell(0, 2);
    ASSERT_NE(Editor(), nullptr);
    Editor()->setText("1.5");
    Type(".");
    EXPECT_EQ(Editor()->text(), "1.5");
    EXPECT_EQ(notifier.BeepCount(), 1);
    Editor()->setText("12");
    Editor()->setCursorPosition(2);
    Type("-");
    EXPECT_EQ(Editor()->text(), "12");
    Editor()->setCursorPosition(0);
    Type("-");
    EXPECT_EQ(Editor()->text(), "-12");
    Type("x");
    EXPECT_EQ(notifier.BeepCount(), 3);
    // Pasted text is checked as a whole.
    Editor()->setText("");
    Editor()->insert("1.2.3");
    EXPECT_EQ(Editor()->text(), "");
}

TEST_F(CListFixture, EscapeRevertsEnterCommits) {
    struct Case {
        int nKey;
        const char* szCell;
    };
    for (const Case& k : {Case{Qt::Key_Escape, "3"}, Case{Qt::Key_Return, "35"}}) {
        list.SetCellText(1, 1, "3");
        ClickCell(1, 1);
        ASSERT_NE(Editor(), nullptr);
        Editor()->end(false);
        Type("5");
        EXPECT_EQ(Editor()->text(), "35");
        Key(k.nKey);
        QApplication::processEvents();
        EXPECT_EQ(list.CellText(1, 1), k.szCell) << k.nKey;
    }
}

TEST_F(CListFixture, ReadOnlyColumnModifiersAndEmptySpaceOpenNoEdit) {
    ClickCell(0, 0); // "No."
    EXPECT_FALSE(list.IsEditing());
    ClickCell(1, 2, Qt::ControlModifier);
    EXPECT_FALSE(list.IsEditing());
    EXPECT_TRUE(list.selectionModel()->isRowSelected(1, {}));
    // Below the last row: not even the selection changes.
    const QModelIndexList before = list.selectionModel()->selectedIndexes();
    ClickAt(QPoint(50, list.viewport()->height() - 5));
    EXPECT_EQ(list.selectionModel()->selectedIndexes(), before);
    EXPECT_FALSE(list.IsEditing());
    ClickCell(1, 2);
    EXPECT_TRUE(list.IsEditing());
}

// A text that is not a number yet ("-", ".") is never written into the cell;
// Enter and a click elsewhere both end the edit and the list says why.
TEST_F(CListFixture, EnterOrAClickAwayOnATextThatIsNoNumberReportsTheRefusal) {
    struct Case {
        const char* szTyped;
        bool bEnter; // else a click on another cell
    };
    const Case kCases[] = {{"-", true}, {"-", false}, {".", true}, {"-.", false}};
    for (const Case& k : kCases) {
        SCOPED_TRACE(std::string(k.szTyped) + (k.bEnter ? " Enter" : " click away"));
        list.SetCellText(1, 1, "3");
        std::vector<std::tuple<int, int, QString, QString>> refused;
        const QMetaObject::Connection c =
            QObject::connect(&list, &CComboListCtrl::CellRefused,
                             [&](int nRow, int nColumn, const QString& strText, const QString& strKept) {
                                 refused.emplace_back(nRow, nColumn, strText, strKept);
                             });
        ClickCell(1, 1);
        ASSERT_NE(Editor(), nullptr);
        Type(k.szTyped); // replaces the selected "3"
        EXPECT_EQ(Editor()->text(), k.szTyped);
        if (k.bEnter)
            Key(Qt::Key_Return);
        else
            ClickCell(0, 2);
        QApplication::processEvents();
        QObject::disconnect(c);
        EXPECT_EQ(list.CellText(1, 1), "3");
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0], std::make_tuple(1, 1, QString(k.szTyped), QString("3")));
        if (k.bEnter) {
            EXPECT_FALSE(list.IsEditing());
        }
        if (list.IsEditing()) Key(Qt::Key_Escape);
        QApplication::processEvents();
    }
    // Escape, or an edit that changed nothing, is no refusal.
    int nRefused = 0;
    QObject::connect(&list, &CComboListCtrl::CellRefused, [&] { ++nRefused; });
    list.SetCellText(1, 1, "");
    ClickCell(1, 1);
    Key(Qt::Key_Return);
    ClickCell(1, 1);
    Type("-");
    Key(Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(nRefused, 0);
    EXPECT_EQ(list.CellText(1, 1), "");
}
