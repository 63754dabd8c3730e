/*
 * Tests the rate and time dialog built over a CRateTimeSelection model. The model must be opened
 * with settings and a context before the dialog is constructed on it, and key presses on the
 * dialog's widgets drive every check. One test toggles the very-slow box and watches the rate list
 * switch between 4 and 13 entries while the chosen time is kept. The other shows that microphone
 * mode keeps a single rate and refuses the very-slow box.
 */
#include "sensors/ui/ChnSelProp.h"

#include "DialogEvents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using DialogEvents::Key;

// Opening settings at rate 100 over a duration of 10; once the very-slow box is cleared they show
// as "100 Samples/s".
CRateTimeSettings HundredForTenSeconds() {
    CRateTimeSettings s;
    s.fRate = 100.0f;
    s.nRateCode = 100;
    s.nDuration = 10;
    s.nDeviceRateCode = 3;
    s.nTimeIndex = 4;
    return s;
}

} // namespace

TEST(ChnSelPropTest, VerySlowBoxExchangesTheListsAndTheLabelFollowsTheTime) {
    CRateTimeSelection model;
    model.Open(HundredForTenSeconds(), {});
    CChnSelProp dlg(model);
    // Space toggles the check box as a keyboard user would, which swaps the rate list for the 4
    // very-slow rates.
    Key(dlg.VerySlowCheck(), Qt::Key_Space);
    EXPECT_TRUE(dlg.VerySlowCheck()->isChecked());
    ASSERT_EQ(dlg.RateCombo()->count(), 4);
    EXPECT_EQ(dlg.RateCombo()->currentText(), "1 Data Per 1 Min");
    EXPECT_EQ(dlg.TimeCombo()->currentText(), "10 Mins");
    // 1 per hour raises the time to two samples' worth.
    Key(dlg.RateCombo(), Qt::Key_End);
    EXPECT_EQ(dlg.TimeCombo()->currentText(), "2 Hours");
    // The label beside the time list shows the same raised time as the list itself.
    EXPECT_EQ(dlg.TimeLabel()->text(), "2 Hours");
    // Clearing the box brings back the 13-entry list on the original rate, but the time raised to
    // 2 Hours stays.
    Key(dlg.VerySlowCheck(), Qt::Key_Space);
    ASSERT_EQ(dlg.RateCombo()->count(), 13);
    EXPECT_EQ(dlg.RateCombo()->currentText(), "100 Samples/s");
    EXPECT_EQ(dlg.TimeCombo()->currentText(), "2 Hours");
}

TEST(ChnSelPropTest, MicrophoneKeepsItsOneRateAndNoVerySlow) {
    CRateTimeContext context;
    context.bMicMode = true;
    CRateTimeSelection model;
    model.Open(HundredForTenSeconds(), context);
    CChnSelProp dlg(model);
    ASSERT_EQ(dlg.RateCombo()->count(), 1);
    EXPECT_EQ(dlg.RateCombo()->currentText(), "44100 Samples/s");
    // In microphone mode Space on the very-slow box has no effect: it stays unchecked and the list
    // keeps its single 44100 entry.
    Key(dlg.VerySlowCheck(), Qt::Key_Space);
    EXPECT_FALSE(dlg.VerySlowCheck()->isChecked());
    EXPECT_EQ(dlg.RateCombo()->count(), 1);
}
