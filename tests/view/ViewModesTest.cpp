/*
 * Checks the view-mode helpers as pure functions with no window: the brightness toolbar cycle, the
 * choice of two force channels and a free channel for a summed value, the confirmation captions
 * and texts, the samples per tick and the switching between graph, meter and table mode.
 */
#include "view/ViewModes.h"

#include <gtest/gtest.h>

using namespace ViewModes;

TEST(ViewModes, BrightnessCycle) {
    int n = 1;
    // The sixth expected id repeats the first, so five NextBrightness steps from 1 come back round
    // to the first button; each step shows one button and hides four.
    const int kShown[] = {32878, 32879, 32881, 32882, 32883, 32878};
    for (int nId : kShown) {
        const CToolbarChange c = BrightnessButtons(n);
        EXPECT_EQ(c.anShow, std::vector<int>{nId});
        EXPECT_EQ(c.anHide.size(), 4u);
        n = NextBrightness(n);
    }
}

// In these cases codes 93 and 94 are taken as the two force sources and 1 and 5 are not; -1 marks
// a source or target that could not be found, and channels are numbered from 0.
TEST(ViewModes, ForceSumCases) {
    const struct {
        std::array<bool, 4> abOn;
        std::array<int, 4> anCode;
        const char* szError;
        int nA, nB, nTarget;
    } cases[] = {
        {{false, true, false, true}, {0, 93, 0, 94}, "", 1, 3, 0},
        {{true, true, false, false}, {93, 94, 0, 0}, "", 0, 1, 2},
        {{true, false, false, false},
         {1, 0, 0, 0},
         "Can't open Newton mode(first Force Sensor not found)",
         -1,
         -1,
         1},
        {{true, true, false, false},
         {93, 5, 0, 0},
         "Can't open Newton mode(sensod Force Sensor not found)",
         0,
         -1,
         2},
        {{true, true, true, true},
         {93, 94, 93, 1},
         "Can't open Newton mode(free channel for sum value not found)",
         0,
         1,
         -1},
    };
    for (const auto& c : cases) {
        const CForceSumPlan p = PlanForceSum(c.abOn, c.anCode);
        EXPECT_EQ(p.strError, QString::fromUtf8(c.szError));
        EXPECT_EQ(p.nSourceA, c.nA);
        EXPECT_EQ(p.nSourceB, c.nB);
        EXPECT_EQ(p.nTarget, c.nTarget);
    }
}

TEST(ViewModes, ConfirmationTexts) {
    const struct {
        int nTemplate;
        const char *szCaption, *szText;
    } cases[] = {
        {417, "Open File", "Data Not Saved,\nOpen File Anyway?"},
        {418, "Exit", "Data Not Saved,\nExit Anyway?"},
        {419, "Exit Data Analysis",
         "This will exit Data Analysis Mode.\nYour processed data will be lost\nDo you want to exit?"},
        {420, "Message", "Data Not Saved,\nSave?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ConfirmDialogText(c.nTemplate).strCaption, c.szCaption);
        EXPECT_EQ(ConfirmDialogText(c.nTemplate).strText, c.szText);
    }
    // 1 sample per second gives 1 sample per tick and 100 gives 20.
    EXPECT_EQ(BleSamplesPerTick(1.0), 1);
    EXPECT_EQ(BleSamplesPerTick(100.0), 20);
}

TEST(ViewModes, ExactlyOneModeIsOn) {
    CViewModeFlags flags;
    // From default flags the graph command's step puts the view in table mode.
    ApplyGraphCommand(flags, GraphCommandStep(flags, false), false);
    EXPECT_EQ(flags.bTableMode, 1);
    ApplyMeterCommand(flags);
    EXPECT_EQ(flags.bGraphMode + flags.bMeterMode + flags.bTableMode, 1);
    EXPECT_EQ(flags.bMeterMode, 1);
    // Entering graph mode while capturing sets the capturing caption and checks the second of the
    // two mode entries.
    EXPECT_EQ(GraphCommandStep(flags, true), GRAPHCMD_ENTER_GRAPH);
    ApplyGraphCommand(flags, GRAPHCMD_ENTER_GRAPH, true);
    EXPECT_EQ(flags.strModeCaption, "GRAPHICAL (CAPTURING...)");
    EXPECT_EQ(flags.abModeChecked, (std::array<BYTE, 2>{0, 1}));
    // Once in graph mode the same command goes to the own-data step, or to the photogate step when
    // bPhotogateSpeed is set.
    EXPECT_EQ(GraphCommandStep(flags, true), GRAPHCMD_OWN_DATA);
    flags.bPhotogateSpeed = 1;
    EXPECT_EQ(GraphCommandStep(flags, true), GRAPHCMD_PHOTOGATE);
}
