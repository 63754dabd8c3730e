/*
 * Tests the accelerometer setup dialog, which is built from four flag bytes in X, Y, Z and
 * magnitude order, and its static Run, which edits such an array in place. The rule under test is
 * that the magnitude box and OK need at least one checked axis, and that Esc does not close the
 * modal dialog. Modal runs are driven from a zero-delay timer, which fires inside Run's event loop
 * once the dialog is up.
 */
#include "sensors/ui/Dlg3Axis.h"

#include "DialogEvents.h"
#include "sensors/SpecialSensorSetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(Dlg3AxisTest, ShowsTheChoicesInItsBoxes) {
    // Byte k sets box k, so Y starts unchecked; every box stays enabled because axes are on.
    CDlg3Axis dlg({1, 0, 1, 1});
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "ACCELEROMETER SETUP");
    ASSERT_NE(dlg.findChild<QGroupBox*>(), nullptr);
    EXPECT_EQ(dlg.findChild<QGroupBox*>()->title(), "Parameters to Monitor");
    const char* const kszTexts[] = {"   3-axis 6-g Acc.X", "   3-axis 6-g Acc.Y", "   3-axis 6-g Acc.Z",
                                    "   Magnitude"};
    const bool kbChecked[] = {true, false, true, true};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(dlg.Box(k)->text(), kszTexts[k]);
        EXPECT_EQ(dlg.Box(k)->isChecked(), kbChecked[k]);
        EXPECT_TRUE(dlg.Box(k)->isEnabled());
    }
    EXPECT_EQ(dlg.OkButton()->text(), "OK");
    EXPECT_TRUE(dlg.OkButton()->isEnabled());
}

// Unchecking every axis takes the magnitude and OK away; one axis back gives
// them back (the magnitude stays unchecked until clicked).
TEST(Dlg3AxisTest, WithoutAnAxisNothingCanBeConfirmed) {
    CDlg3Axis dlg({1, 1, 1, 1});
    dlg.show();
    // Clicking each of the three axis boxes unchecks them all, which also unchecks and disables
    // the magnitude box.
    for (int k = 0; k < 3; ++k)
        DialogEvents::Click(dlg.Box(k));
    EXPECT_FALSE(dlg.Box(AXIS_BOX_MAGNITUDE)->isChecked());
    EXPECT_FALSE(dlg.Box(AXIS_BOX_MAGNITUDE)->isEnabled());
    EXPECT_FALSE(dlg.OkButton()->isEnabled());
    // OK is disabled, so this click does nothing and the dialog stays shown.
    DialogEvents::Click(dlg.OkButton());
    EXPECT_TRUE(dlg.isVisible());
    DialogEvents::Click(dlg.Box(AXIS_BOX_Z));
    EXPECT_TRUE(dlg.Box(AXIS_BOX_MAGNITUDE)->isEnabled());
    EXPECT_FALSE(dlg.Box(AXIS_BOX_MAGNITUDE)->isChecked());
    EXPECT_TRUE(dlg.OkButton()->isEnabled());

    // Opened without an axis it cannot be confirmed either.
    CDlg3Axis none({0, 0, 0, 1});
    // With no axis on, the magnitude byte of 1 is not shown checked.
    EXPECT_FALSE(none.OkButton()->isEnabled());
    EXPECT_FALSE(none.Box(AXIS_BOX_MAGNITUDE)->isChecked());
}

TEST(Dlg3AxisTest, EscDoesNotCloseItAndOkTakesTheChoices) {
    // Run writes the boxes back into this array: {1, 1, 1, 0} ends as {1, 0, 1, 1} after Y is
    // cleared and magnitude checked.
    std::array<BYTE, 4> abChoice{1, 1, 1, 0};
    bool bOpenAfterEsc = false;
    // The timer fires inside Run's modal loop, so activeModalWidget is the dialog that Run opened.
    QTimer::singleShot(0, [&] {
        auto* pDlg = qobject_cast<CDlg3Axis*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        DialogEvents::Key(pDlg, Qt::Key_Escape);
        bOpenAfterEsc = pDlg->isVisible();
        DialogEvents::Click(pDlg->Box(AXIS_BOX_Y));
        DialogEvents::Click(pDlg->Box(AXIS_BOX_MAGNITUDE));
        DialogEvents::Click(pDlg->OkButton());
    });
    EXPECT_TRUE(CDlg3Axis::Run(nullptr, abChoice));
    EXPECT_TRUE(bOpenAfterEsc);
    EXPECT_EQ(abChoice, (std::array<BYTE, 4>{1, 0, 1, 1}));
}
