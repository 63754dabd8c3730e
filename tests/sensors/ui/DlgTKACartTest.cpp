/*
 * Tests the cart setting dialog, which shows two groups of four boxes (Force, Acceleration,
 * Distance, Velocity) and edits an 8-byte flag array, the first group in bytes 0 to 3 and the
 * second in 4 to 7. The constructor takes the first channel index, the second channel index or -1
 * for none, and the flags. At most two quantities may be chosen: once two are checked the rest are
 * disabled, and a click in one group shows in both.
 */
#include "sensors/ui/DlgTKACart.h"

#include "DialogEvents.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

TEST(DlgTKACartTest, TitlesAndBoxesOfOneAndOfTwoGroups) {
    // Channel indexes 0 and 2 are titled "CH 1" and "CH 3"; Force and Velocity are chosen.
    DlgTKACart two(0, 2, {1, 0, 0, 1, 0, 0, 0, 0});
    two.show();
    EXPECT_EQ(two.windowTitle(), "Cart Setting");
    EXPECT_EQ(two.Group(0)->title(), "CH 1");
    EXPECT_EQ(two.Group(1)->title(), "CH 3");
    const char* const kszTexts[] = {"Force", "Acceleration", "Distance", "Velocity"};
    const bool kbChecked[] = {true, false, false, true};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(two.Box(k)->text(), kszTexts[k % 4]);
        EXPECT_EQ(two.Box(k)->isChecked(), kbChecked[k % 4]);
        EXPECT_EQ(two.Box(k)->isEnabled(), kbChecked[k % 4]); // two chosen: the others disabled
    }
    EXPECT_EQ(two.OkButton()->text(), "OK");
    // Without the system menu hint the title bar offers no close menu.
    EXPECT_FALSE(two.windowFlags() & Qt::WindowSystemMenuHint);

    // With -1 the second group is titled "CH" and stays disabled and unchecked whatever its flags
    // say, and an empty first group falls back to Distance.
    DlgTKACart one(1, -1, {0, 0, 0, 0, 1, 1, 1, 1});
    EXPECT_EQ(one.Group(0)->title(), "CH 2");
    EXPECT_EQ(one.Group(1)->title(), "CH");
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(one.Box(k)->isChecked(), k == 2); // nothing chosen: Distance
        EXPECT_TRUE(one.Box(k)->isEnabled());
        EXPECT_FALSE(one.Box(4 + k)->isEnabled());
        EXPECT_FALSE(one.Box(4 + k)->isChecked());
    }
}

// Clicks in either group show in both, and never allow a third quantity.
TEST(DlgTKACartTest, ClicksFollowTheRulesAndOnlyOkCloses) {
    // Distance is chosen in both groups at the start.
    std::array<BYTE, 8> abFlags{0, 0, 1, 0, 0, 0, 1, 0};
    bool bOpenAfterEsc = false;
    bool bForceBothThirdDisabled = false;
    QTimer::singleShot(0, [&] {
        auto* pDlg = qobject_cast<DlgTKACart*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        DialogEvents::Key(pDlg, Qt::Key_Escape);
        bOpenAfterEsc = pDlg->isVisible();
        DialogEvents::Click(pDlg->Box(4)); // Force in the second group
        bForceBothThirdDisabled = pDlg->Box(0)->isChecked() && pDlg->Box(4)->isChecked() &&
                                  !pDlg->Box(1)->isEnabled() && !pDlg->Box(7)->isEnabled();
        DialogEvents::Click(pDlg->Box(7)); // disabled: nothing happens
        DialogEvents::Click(pDlg->OkButton());
    });
    EXPECT_TRUE(DlgTKACart::Run(nullptr, 0, 1, abFlags));
    EXPECT_TRUE(bOpenAfterEsc);
    EXPECT_TRUE(bForceBothThirdDisabled);
    // Both groups end with Force and Distance, the click on the disabled Velocity box having
    // changed nothing.
    EXPECT_EQ(abFlags, (std::array<BYTE, 8>{1, 0, 1, 0, 1, 0, 1, 0}));
}
