/*
 * Drives the own-channel dialog through its on-screen key buttons, which Key finds by numeric id.
 * Each test opens the dialog with exec and works from a zero-delay timer that runs inside the
 * modal loop. That lambda stores what it reads into captured locals, and those are checked once
 * exec returns. Keys type into the name or unit edit that last got a focus-in event. Done stores
 * names, units and kinds per slot through GetChannel, while Cancel empties the names.
 */
#include "analysis/ui/DlgCreateOwnChannel.h"

#include "DialogEvents.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
// Clicks each key button in order. A missing id fails the assertion, which returns from this
// helper and skips the remaining presses.
void Press(CDlgCreateOwnChannel* pDlg, std::initializer_list<int> anIds) {
    for (int nId : anIds) {
        QPushButton* p = pDlg->Key(nId);
        ASSERT_NE(p, nullptr) << nId;
        DialogEvents::Click(p);
    }
}
} // namespace

TEST(DlgCreateOwnChannelTest, TheKeysTypeIntoTheFocusedEditAndDoneNamesTheChannel) {
    CDlgCreateOwnChannel dlg;
    // Slot 0 is set up as a sensor column, so its edits must be read-only and its kind 3 must
    // survive Done.
    dlg.SetChannel(0, "Voltage", "V", 3); // a sensor column
    QString strTitle;
    bool bSensorReadOnly = false, bKeysTakeFocus = true, bDisabledKeys = false;
    // The timer is tied to guard, so its lambda is dropped if guard is gone before the loop runs
    // it.
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        auto* pDlg = qobject_cast<CDlgCreateOwnChannel*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        strTitle = pDlg->windowTitle();
        bSensorReadOnly = pDlg->NameEdit(0)->isReadOnly() && pDlg->UnitEdit(0)->isReadOnly();
        bDisabledKeys =
            !pDlg->Key(1318)->isEnabled() && !pDlg->Key(1319)->isEnabled() && !pDlg->Key(1312)->isEnabled();
        // Key buttons must not take focus, or a click would pull the focus off the edit being
        // typed into.
        bKeysTakeFocus = pDlg->Key(1282)->focusPolicy() != Qt::NoFocus;
        // The first editable name edit has the focus: H, then CAP off, "eight".
        pDlg->NameEdit(1)->setFocus();
        // Besides setFocus, a focus-in event is sent directly, so the dialog takes this edit as
        // the typing target even when the window has no real focus.
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(pDlg->NameEdit(1), &in);
        Press(pDlg, {1297, 1316, 1284, 1289, 1296, 1297, 1286});
        // A stray key, then DEL takes it back.
        Press(pDlg, {1339, 1317});
        QFocusEvent unitIn(QEvent::FocusIn);
        pDlg->UnitEdit(1)->setFocus();
        QApplication::sendEvent(pDlg->UnitEdit(1), &unitIn);
        Press(pDlg, {1304, 1308});
        // Slot 3 gets a name and no unit.
        pDlg->NameEdit(2)->setText("Mass");
        DialogEvents::Click(pDlg->DoneButton());
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(strTitle, "Create Own Channel");
    EXPECT_TRUE(bSensorReadOnly);
    EXPECT_TRUE(bDisabledKeys);
    EXPECT_FALSE(bKeysTakeFocus);
    EXPECT_EQ(dlg.GetChannel(0).nKind, 3);
    EXPECT_EQ(dlg.GetChannel(1).strName, "Height");
    EXPECT_EQ(dlg.GetChannel(1).strUnit, "cm");
    EXPECT_EQ(dlg.GetChannel(1).nKind, 650);
    EXPECT_EQ(dlg.GetChannel(2).strUnit, "U");
    EXPECT_EQ(dlg.GetChannel(3).nKind, 1);
    QStringList labels;
    for (auto* p : dlg.findChildren<QLabel*>())
        labels << p->text();
    EXPECT_TRUE(labels.contains("NAME:"));
    EXPECT_TRUE(labels.contains("Units"));
    EXPECT_EQ(dlg.NameEdit(1)->maxLength(), 19);
    EXPECT_EQ(dlg.UnitEdit(1)->maxLength(), 6);
}

TEST(DlgCreateOwnChannelTest, CancelEmptiesTheNames) {
    CDlgCreateOwnChannel dlg;
    QObject guard;
    QTimer::singleShot(0, &guard, [&] {
        auto* pDlg = qobject_cast<CDlgCreateOwnChannel*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        pDlg->NameEdit(0)->setText("Height");
        DialogEvents::Click(pDlg->CancelButton());
    });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
    // Cancel after a name was set leaves slot 0 with kind 1 and its name edit empty.
    EXPECT_EQ(dlg.GetChannel(0).nKind, 1);
    EXPECT_TRUE(dlg.NameEdit(0)->text().isEmpty());
}
