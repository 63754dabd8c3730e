/*
 * Tests the drop counter settings dialog, which pairs a list of seven maximum volumes (indexes 0
 * to 6) with a volume per drop typed on the keypad. Run returns true for Yes and false for No, and
 * in both cases writes the chosen list index and the volume back. A volume that is not a number
 * above zero beeps and keeps the dialog open, even on Esc.
 */
#include "sensors/ui/DropSetting.h"

#include "DialogEvents.h"
#include "platform/Notifier.h"
#include "sensors/ui/NumericKeypad.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
void Keys(CDropSetting* pDlg, const char* szKeys) {
    for (const char* p = szKeys; *p; ++p)
        DialogEvents::Click(pDlg->Keypad()->KeyButton(QLatin1Char(*p)));
}
} // namespace

TEST(DropSettingTest, ShowsTheMaximumVolumesAndTheVolumePerDrop) {
    // Index 3 selects "50", and 0.04 is shown with three decimals as "0.040", caret at 5.
    CDropSetting dlg(3, 0.04f);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Drop Counter Settings");
    QStringList astrItems;
    for (int n = 0; n < dlg.MaxVolumeList()->count(); ++n)
        astrItems << dlg.MaxVolumeList()->itemText(n);
    EXPECT_EQ(astrItems, (QStringList{"5", "10", "25", "50", "100", "150", "200"}));
    EXPECT_EQ(dlg.MaxVolumeList()->currentIndex(), 3);
    EXPECT_EQ(dlg.VolumeEdit()->text(), "0.040");
    EXPECT_EQ(dlg.VolumeEdit()->cursorPosition(), 5);
    EXPECT_EQ(dlg.YesButton()->text(), "Yes");
    EXPECT_EQ(dlg.NoButton()->text(), "No");
    // A setting outside the list shows the nearest one.
    CDropSetting other(9, 0.05f);
    // Setting 9 is past the last index, so the list shows index 6, "200".
    EXPECT_EQ(other.MaxVolumeList()->currentIndex(), 6);
}

// "No" with a typed 0.045 and 25 ml chosen takes both; "Yes" asks for the
// calibration with the values taken too.
TEST(DropSettingTest, YesAndNoTakeTheValues) {
    const struct {
        bool bYes;
        const char* szKeys;
        int nSetting;
        float fVolume;
    } kCases[] = {{false, "0.045", 2, 0.045f}, {true, "0.06", 5, 0.06f}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szKeys);
        QTimer::singleShot(0, [&] {
            auto* pDlg = qobject_cast<CDropSetting*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            pDlg->MaxVolumeList()->setFocus();
            // Down keys step from the current index to the wanted one: from 0, two presses reach 2
            // ("25").
            for (int n = pDlg->MaxVolumeList()->currentIndex(); n < c.nSetting; ++n)
                DialogEvents::Key(pDlg->MaxVolumeList(), Qt::Key_Down);
            // Six backspaces are more than enough to clear the five characters of "0.040".
            for (int k = 0; k < 6; ++k)
                DialogEvents::Click(pDlg->Keypad()->KeyButton(QLatin1Char('<')));
            Keys(pDlg, c.szKeys);
            DialogEvents::Click(c.bYes ? pDlg->YesButton() : pDlg->NoButton());
        });
        // Every Run starts from setting 0 and 0.04.
        int nSetting = 0;
        float fVolume = 0.04f;
        EXPECT_EQ(CDropSetting::Run(nullptr, nSetting, fVolume), c.bYes);
        EXPECT_EQ(nSetting, c.nSetting);
        EXPECT_FLOAT_EQ(fVolume, c.fVolume);
    }
}

// A volume per drop that is not a number above 0 keeps the dialog open, on
// "Yes", on "No" and on Esc.
TEST(DropSettingTest, AVolumeNotAboveZeroKeepsTheDialogOpen) {
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    for (const char* szText : {"0", "", ".", "-0.5"}) {
        SCOPED_TRACE(szText);
        CDropSetting dlg(1, 0.04f);
        dlg.show();
        // setText puts in texts the keypad cannot type, such as "-0.5".
        dlg.VolumeEdit()->setText(QString::fromLatin1(szText));
        DialogEvents::Click(dlg.YesButton());
        EXPECT_TRUE(dlg.isVisible());
        DialogEvents::Click(dlg.NoButton());
        EXPECT_TRUE(dlg.isVisible());
        DialogEvents::Key(&dlg, Qt::Key_Escape);
        EXPECT_TRUE(dlg.isVisible());
        // The stored volume per drop stays 0.04 after all three refused closings.
        EXPECT_FLOAT_EQ(dlg.VolumePerDrop(), 0.04f);
    }
    // At least one beep per refused text; No and Esc may add more.
    EXPECT_GE(notifier.BeepCount(), 4);
}
