/*
 * Covers the sound generation dialog, its harmonics sub-dialog and the microphone sensor choice.
 * Each dialog is built from a model struct and read back through Model(); the modal cases use a
 * zero-delay timer that fires inside Run or Choose. The main dialog enables the user-frequency
 * edit only on the user-input entry, and it locks the list in pulse mode. It hands harmonics to
 * m_fnRunHarmonics, which fills a harmonics model the main dialog then keeps. Mode changes are
 * driven by emitting activated, the signal a user choice sends.
 */
#include "analysis/ui/GenerateSoundDlg.h"
#include "analysis/ui/MicSelSensor.h"

#include "DialogEvents.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Sound;

namespace {
// Collects button texts and group titles, sorted because findChildren gives no screen order.
// Labels are left out.
QStringList Texts(QWidget* p) {
    QStringList a;
    for (auto* b : p->findChildren<QPushButton*>())
        a << b->text();
    for (auto* g : p->findChildren<QGroupBox*>())
        a << g->title();
    a.sort();
    return a;
}

// Sine mode at 1000 Hz, which the frequency list shows as its "1000 Hz" entry.
CGenerateSoundModel SineModel() {
    CGenerateSoundModel m;
    m.m_strMode = ModeText(SOUND_MODE_SINE);
    m.m_nUserFrequency = 1000;
    return m;
}
} // namespace

TEST(GenerateSoundDlgTest, ShowsItsTextsAndTheStartRules) {
    CGenerateSoundDlg dlg(SineModel());
    EXPECT_EQ(dlg.windowTitle(), "Sound Generation");
    EXPECT_EQ(Texts(&dlg), QStringList({"+10", "+100", "-10", "-100", "Cancel", "Done", "Frequency Select",
                                        "Generator ON", "Mode Select", "Please Input Value"}));
    EXPECT_TRUE(dlg.GeneratorButton()->isCheckable());
    // The 21 fixed entries include the user-input one. Until that entry is chosen, its edit stays
    // disabled and read-only.
    EXPECT_EQ(dlg.FrequencyCombo()->count(), 21);
    EXPECT_EQ(dlg.FrequencyCombo()->currentText(), "1000 Hz");
    EXPECT_TRUE(dlg.FrequencyCombo()->isEnabled());
    EXPECT_FALSE(dlg.UserEdit()->isEnabled());
    EXPECT_TRUE(dlg.UserEdit()->isReadOnly());
    EXPECT_EQ(dlg.ModeCombo()->currentText(), "Sine Output");
}

TEST(GenerateSoundDlgTest, MouseChoosesA440HzTone) {
    CGenerateSoundDlg dlg(SineModel());
    dlg.show();
    dlg.GeneratorButton()->click();
    EXPECT_TRUE(dlg.GeneratorButton()->isChecked());
    // Choosing the user-input entry enables the edit. Its value is then changed only through the
    // step buttons.
    dlg.FrequencyCombo()->setCurrentIndex(FREQUENCY_USER_INPUT);
    EXPECT_TRUE(dlg.UserEdit()->isEnabled());
    // Starting from the dialog's own value, five clicks on button 3 and then six on button 1 reach
    // 440.
    for (int i = 0; i < 5; ++i)
        DialogEvents::Click(dlg.UserButton(3));
    for (int i = 0; i < 6; ++i)
        DialogEvents::Click(dlg.UserButton(1));
    EXPECT_EQ(dlg.UserEdit()->text(), "440");
    DialogEvents::Click(dlg.DoneButton());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Model().m_nFrequency, 440);
    EXPECT_EQ(dlg.Model().m_bGeneratorOn, 1);
    EXPECT_EQ(dlg.Model().m_strMode, "Sine Output");
}

TEST(GenerateSoundDlgTest, PulseModeDisablesTheListAtItsFrequency) {
    CGenerateSoundDlg dlg(SineModel());
    // setCurrentIndex alone emits no activated signal, so the test emits it to run the dialog's
    // mode handling.
    dlg.ModeCombo()->setCurrentIndex(SOUND_MODE_PULSE);
    emit dlg.ModeCombo()->activated(SOUND_MODE_PULSE);
    // Pulse mode forces the list to 2500 Hz and disables it and the step buttons. The generator
    // button comes out checked even though this test never clicked it.
    EXPECT_EQ(dlg.FrequencyCombo()->currentText(), "2500 Hz");
    EXPECT_FALSE(dlg.FrequencyCombo()->isEnabled());
    EXPECT_FALSE(dlg.UserButton(0)->isEnabled());
    EXPECT_TRUE(dlg.GeneratorButton()->isChecked());
}

TEST(GenerateSoundDlgTest, HarmonicsOnClosesTheGeneratorWithTheLevels) {
    CGenerateSoundDlg dlg(SineModel());
    // Stands in for running the harmonics dialog. The main dialog passes its harmonics model in
    // and keeps whatever the callback writes back.
    dlg.m_fnRunHarmonics = [](CGenerateSoundHGModel& hg) {
        CGenerateSoundHGDlg hgDlg(hg);
        EXPECT_EQ(hgDlg.ModeCombo()->currentText(), "Harmonics Generator");
        // Preset 0 sets the starting levels. StepButton(5, 0) raises the sixth level from 22 to
        // 32, and StepButton(0, 3) lowers the first from 51 to 50. The other four levels stay as
        // the preset left them.
        DialogEvents::Click(hgDlg.PresetButton(0));
        DialogEvents::Click(hgDlg.StepButton(5, 0)); // 22 + 10
        DialogEvents::Click(hgDlg.StepButton(0, 3)); // 51 - 1
        EXPECT_EQ(hgDlg.LevelLabel(5)->text(), "32");
        DialogEvents::Click(hgDlg.OnButton());
        hg = hgDlg.Model();
    };
    // Choosing harmonics mode runs the callback. Because it ended with On, the main dialog closes
    // as accepted with those levels and the generator on.
    emit dlg.ModeCombo()->activated(SOUND_MODE_HARMONICS);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.Model().m_anHarmonicLevel, (CHarmonicLevels{50, 17, 44, 40, 35, 32}));
    EXPECT_EQ(dlg.Model().m_bGeneratorOn, 1);
}

TEST(GenerateSoundDlgTest, HarmonicsDialogTextsAndItsModeList) {
    CGenerateSoundHGModel m;
    // A locked mode disables the mode list of the harmonics dialog.
    m.m_bModeLocked = true;
    CGenerateSoundHGDlg dlg(m);
    EXPECT_EQ(dlg.windowTitle(), "Sound Generation");
    EXPECT_FALSE(dlg.ModeCombo()->isEnabled());
    QStringList astrLabels;
    for (auto* p : dlg.findChildren<QLabel*>())
        astrLabels << p->text();
    for (const char* s : {"1st", "2nd", "3rd", "4th", "5th", "6th", "%", "100", "2640 Hz"})
        EXPECT_TRUE(astrLabels.contains(s)) << s;
    for (const char* s :
         {"Sound A", "Sound B", "Sound C", "On", "Off", "440Hz Harmonics Setting", "Mode Select"})
        EXPECT_TRUE(Texts(&dlg).contains(s)) << s;
    // Another mode closes it like Off, recording the mode.
    CGenerateSoundHGDlg free(CGenerateSoundHGModel{});
    EXPECT_TRUE(free.ModeCombo()->isEnabled());
    // On an unlocked dialog, choosing playback closes it as rejected, stores the mode index and
    // leaves m_bOn at 0.
    emit free.ModeCombo()->activated(SOUND_MODE_PLAYBACK);
    EXPECT_EQ(free.result(), QDialog::Rejected);
    EXPECT_EQ(free.Model().m_nModeIndex, SOUND_MODE_PLAYBACK);
    EXPECT_EQ(free.Model().m_bOn, 0);
}

TEST(GenerateSoundDlgTest, CancelChangesNothing) {
    // Runs inside Run's modal loop. The frequency change made here is thrown away by Cancel.
    QTimer::singleShot(0, [] {
        auto* pDlg = qobject_cast<CGenerateSoundDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(pDlg, nullptr);
        pDlg->FrequencyCombo()->setCurrentIndex(3);
        DialogEvents::Click(pDlg->CancelButton());
    });
    CGenerateSoundModel m = SineModel();
    m.m_nFrequencyIndex = 7;
    // Run returns false on Cancel, and the model's frequency index stays at 7.
    EXPECT_FALSE(CGenerateSoundDlg::Run(m));
    EXPECT_EQ(m.m_nFrequencyIndex, 7);
}

TEST(MicSelSensorTest, OkTakesTheChoiceAndEscapeKeepsIt) {
    const struct {
        int nStart;
        bool bPickStethoscope;
        bool bOk;
        int nEnd;
    } kCases[] = {{0, true, true, 1}, {0, true, false, 0}, {1, false, true, 0}, {1, false, false, 1}};
    for (const auto& c : kCases) {
        QTimer::singleShot(0, [&] {
            auto* pDlg = qobject_cast<CMicSelSensor*>(QApplication::activeModalWidget());
            ASSERT_NE(pDlg, nullptr);
            EXPECT_EQ(pDlg->windowTitle(), "Select Sensor");
            (c.bPickStethoscope ? pDlg->StethoscopeButton() : pDlg->SoundSensorButton())->setChecked(true);
            if (c.bOk)
                DialogEvents::Click(pDlg->OkButton());
            else
                DialogEvents::Key(pDlg, Qt::Key_Escape);
        });
        int n = c.nStart;
        CMicSelSensor::Choose(n);
        EXPECT_EQ(n, c.nEnd) << c.nStart << c.bOk;
    }
}
