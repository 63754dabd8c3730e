/*
 * Checks the command state logic as a table: each row takes a default CCommandStateInput, changes
 * it, and compares enabled and checked state for one command before and after. The other tests
 * cover the tool flags ComputeCommandState clears in its result, the command table's unique ids
 * and lookups, the brightness buttons that stay enabled in any state, and the commands without a
 * handler, which are disabled and listed by UnhandledCommands.
 */
#include "view/CommandState.h"

#include "view/CommandIds.h"

#include <QString>

#include <functional>
#include <optional>
#include <set>

#include <gtest/gtest.h>

namespace {
// One row of the table; szRule names the rule and labels failures.
struct CRuleCase {
    const char* szRule;
    int nId;
    // Changes the default input into the state the rule reacts to.
    std::function<void(CCommandStateInput&)> fnSet;
    // Under the base state and after fnSet.
    bool bEnabledBefore, bEnabledAfter;
    // An empty optional is expected when the command has no checked state at all, as opposed to
    // being unchecked.
    std::optional<bool> bCheckedBefore, bCheckedAfter;
};

void AllChannels(CCommandStateInput& in) {
    // Only index 2 is switched on; the rows that use it depend on one channel being active.
    in.abChannelOn = {false, false, true, false};
}

// Several rows target the same id (Edit Annotation, Zero Sensor) to cover different conditions
// separately.
const CRuleCase kRules[] = {
    {"Exit Analysis: data analysis", 32844, [](auto& in) { in.bDataAnalysis = 1; }, false, true, {}, {}},
    {"Convert Graph to Sound", 32806, [](auto& in) { in.bCanConvertToSound = 1; }, false, true, {}, {}},
    {"Play Sound", 32807, [](auto& in) { in.bCanPlaySound = 1; }, false, true, {}, {}},
    {"Duration: any channel active", 32813, AllChannels, false, true, {}, {}},
    {"Move: tool enabled [0]", 32795, [](auto& in) { in.abToolEnabled[0] = 1; }, false, true, {}, {}},
    {"Zoom Out: tool enabled [1]", 32794, [](auto& in) { in.abToolEnabled[1] = 1; }, false, true, {}, {}},
    {"Zoom In: tool enabled [2]", 32793, [](auto& in) { in.abToolEnabled[2] = 1; }, false, true, {}, {}},
    {"Sensors Selection", 131, [](auto& in) { in.bSensorSelectEnabled = 1; }, false, true, {}, {}},
    {"Create Annotation: checked with its tool", 32821,
     [](auto& in) {
         in.bCreateAnnotation = 1;
         in.nMouseTool = 9;
     },
     true, true, false, true},
    {"Display X & Y: checked with its tool", 32820,
     [](auto& in) {
         in.bShowXYValues = 1;
         in.nMouseTool = 8;
     },
     true, true, false, true},
    {"Edit Annotation: annotations exist", 32822, [](auto& in) { in.nAnnotationCount = 1; }, false, true,
     false, false},
    {"Edit Annotation: checked with its tool", 32822,
     [](auto& in) {
         in.bEditAnnotation = 1;
         in.nMouseTool = 10;
     },
     false, false, false, true},
    {"Data Comparison: combo not 0; check", 32827,
     [](auto& in) {
         // nChannelCombo is set to 0 so these commands go from enabled under the default input to
         // disabled, while their flag makes them checked.
         in.nChannelCombo = 0;
         in.bDataComparison = 1;
     },
     true, false, false, true},
    {"Sensor Equalization: combo neither -1 nor 0", 32856,
     [](auto& in) {
         // Combo 3 is the value that enables Sensor Equalization here; its flag turns on checked
         // at the same time.
         in.nChannelCombo = 3;
         in.bEqualizeOn = 1;
     },
     false, true, false, true},
    {"Separate X: combo not 0", 32828,
     [](auto& in) {
         in.nChannelCombo = 0;
         in.bSeparateX = 1;
     },
     true, false, false, true},
    {"Separate Y: combo not 0", 32834,
     [](auto& in) {
         in.nChannelCombo = 0;
         in.bSeparateY = 1;
     },
     true, false, false, true},
    {"Zero Sensor: channel active and connected",
     32850,
     [](auto& in) {
         AllChannels(in);
         // Enabling needs both an active channel and a connection; the next row shows that
         // AllChannels alone keeps it disabled.
         in.bConnected = true;
     },
     false,
     true,
     {},
     {}},
    {"Zero Sensor: disconnected stays disabled", 32850, AllChannels, false, false, {}, {}},
    {"Chn1 vs Chn2: channels 1 and 2 active; check", 32848,
     [](auto& in) {
         in.abChannelOn = {true, true, false, false};
         in.bXYMode = 1;
     },
     false, true, false, true},
    {"Chn vs Time: not XY", 32849, [](auto& in) { in.bXYMode = 1; }, true, true, true, false},
    {"Graph check", 32809, [](auto& in) { in.abModeChecked[1] = 1; }, true, true, false, true},
    {"Meter check", 32810, [](auto& in) { in.abModeChecked[0] = 1; }, true, true, false, true},
    {"Zero Sensors button: no rule", 32884, [](auto& in) { in.bConnected = false; }, true, true, {}, {}},
    {"Unhandled menu item", 32853, AllChannels, false, false, {}, {}},
    {"Button without a command", 32886, AllChannels, false, false, {}, {}},
};
} // namespace

TEST(CommandState, OneRowPerRule) {
    // Every row starts from its own default input, so one row's changes never reach the next.
    for (const CRuleCase& c : kRules) {
        SCOPED_TRACE(c.szRule);
        CCommandStateInput in;
        // The before values pin down what the default input gives, so a row also fails if the
        // default state changes.
        const CCommandUi before = CommandUi(ComputeCommandState(in), c.nId);
        EXPECT_EQ(before.bEnabled, c.bEnabledBefore);
        EXPECT_EQ(before.bChecked, c.bCheckedBefore);
        c.fnSet(in);
        const CCommandUi after = CommandUi(ComputeCommandState(in), c.nId);
        EXPECT_EQ(after.bEnabled, c.bEnabledAfter);
        // EXPECT_EQ on optionals compares presence too: a command that has a checked state fails a
        // row expecting none.
        EXPECT_EQ(after.bChecked, c.bCheckedAfter);
    }
}

TEST(CommandState, ToolFlagsAreClearedWhenTheirToolIsGone) {
    CCommandStateInput in;
    in.bCreateAnnotation = in.bShowXYValues = in.bEditAnnotation = 1;
    // nMouseTool 8 is the tool the Display X & Y row uses, so only bShowXYValues keeps its flag in
    // the result.
    in.nMouseTool = 8;
    const CCommandStateResult r = ComputeCommandState(in);
    EXPECT_EQ(r.bShowXYValues, 1);
    EXPECT_EQ(r.bCreateAnnotation, 0);
    EXPECT_EQ(r.bEditAnnotation, 0);
    // The cleared flag also leaves Create Annotation unchecked in the UI state.
    EXPECT_EQ(CommandUi(r, 32821).bChecked, false);
}

TEST(CommandState, TableHoldsEveryCommandOnceWithItsHandler) {
    std::set<int> ids;
    for (const CCommandInfo& c : CommandTable())
        EXPECT_TRUE(ids.insert(c.nId).second) << c.nId;
    // A few from each source.
    for (int nId : {32771, 131,   32813, 32810, 32809, 32841, 57604, 57601, 32857, 32824, 57607, 32812,
                    32816, 57665, 32806, 32848, 32849, 32846, 32820, 32821, 32822, 32827, 32828, 32834,
                    32850, 32856, 32845, 32866, 32842, 32844, 57664, 57670, 102,   57603})
        EXPECT_TRUE(ids.count(nId)) << nId;
    EXPECT_STREQ(FindCommand(32797)->szHandler, "OnMeasurement");
    // In the stored text "&&" stands for a single shown ampersand.
    EXPECT_EQ(QString::fromUtf16(FindCommand(32820)->szText), "Display X && Y Values");
    // A table entry can have a null handler; an id missing from the table gives a null entry
    // instead.
    EXPECT_EQ(FindCommand(32835)->szHandler, nullptr);
    EXPECT_EQ(FindCommand(99999), nullptr);
}

TEST(CommandState, BrightnessButtonsAreHandledAndSoStayEnabled) {
    // The five level buttons have a handler that does nothing; being handled
    // keeps them enabled, whatever the state. A command that nothing handles
    // (the button without a command) is disabled under the same states.
    CCommandStateInput idle;
    // The busy input sets many fields at once, so the enabled result cannot be due to an idle
    // state.
    CCommandStateInput busy;
    busy.bDataAnalysis = 1;
    busy.abChannelOn = {true, true, true, true};
    busy.nMouseTool = 5;
    busy.nChannelCombo = 11;
    busy.bConnected = true;
    busy.bXYMode = 1;
    busy.abModeChecked = {1, 0};
    for (int nId : {ID_BRIGHTNESS_1, ID_BRIGHTNESS_2, ID_BRIGHTNESS_3, ID_BRIGHTNESS_4, ID_BRIGHTNESS_5}) {
        SCOPED_TRACE(nId);
        const CCommandInfo* pCommand = FindCommand(nId);
        ASSERT_NE(pCommand, nullptr);
        EXPECT_STREQ(pCommand->szHandler, "OnBrightnessButton");
        // These buttons come only from the capture toolbar source.
        EXPECT_EQ(pCommand->uSources, static_cast<unsigned>(CMDSRC_CAPTURE_TOOLBAR));
        for (const CCommandStateInput& in : {idle, busy}) {
            const CCommandUi ui = CommandUi(ComputeCommandState(in), nId);
            EXPECT_TRUE(ui.bEnabled);
            // No checked state at all, not merely unchecked.
            EXPECT_FALSE(ui.bChecked.has_value());
        }
    }
    for (const CCommandStateInput& in : {idle, busy})
        EXPECT_FALSE(CommandUi(ComputeCommandState(in), ID_NO_COMMAND).bEnabled);
}

TEST(CommandState, EveryCommandWithoutAHandlerIsDisabled) {
    std::set<int> unhandled;
    for (const CCommandInfo& c : CommandTable())
        if (!c.szHandler) unhandled.insert(c.nId);
    // The exact set fails when a handler is added or removed for any command.
    EXPECT_EQ(unhandled, (std::set<int>{32853, 32835, 32836, 32837, 32838, 32886}));
    // A default input is enough here; the other tests show busier states do not enable unhandled
    // commands.
    const CCommandStateResult r = ComputeCommandState(CCommandStateInput{});
    for (const CCommandInfo& c : CommandTable())
        if (!c.szHandler) {
            EXPECT_FALSE(CommandUi(r, c.nId).bEnabled) << c.nId;
        }
    const std::span<const int> listed = UnhandledCommands();
    // The listed span must match the table's handlerless commands exactly, compared as sets so
    // order and duplicates do not matter.
    EXPECT_EQ(std::set<int>(listed.begin(), listed.end()), unhandled);
}
