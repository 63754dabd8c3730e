// The sensor selection's rules: what each list entry names, the checks, the
// internal temperature, a sensor without calibration, the unit's channel
// bytes and the cart's channel codes.
#include "sensors/SensorSelection.h"

#include "platform/Notifier.h"

#include <gtest/gtest.h>

namespace {

// A small catalogue: group 1 with a gap (no id 3), group 2 with its heading
// line, an id above 255 and an id listed after it, group 3 with its heading,
// group 4 (never listed) and a sensor whose code has no calibration record.
CSensorCatalogue FixtureCatalogue() {
    CSensorCatalogue cat;
    auto add = [&](int nGroup, int nId, int nCode, const char* pszName) {
        CSensorStruct rec;
        rec.nGroup = static_cast<std::int16_t>(nGroup);
        rec.nId = static_cast<std::int16_t>(nId);
        rec.nCode = static_cast<std::int16_t>(nCode);
        rec.strName = QString::fromUtf8(pszName);
        cat.m_SensorList.push_back(rec);
    };
    add(1, 1, 1, "A1");
    add(1, 2, 2, "A2");
    add(1, 4, 3, "A4");
    add(2, 1, 2, "-- Weather --");
    add(2, 2, 4, "W2");
    add(2, 681, 5, "Magnitude");
    add(2, 3, 5, "W3");
    add(3, 1, 2, "-- Chemistry --");
    add(3, 2, 9, "C2 (no calibration)");
    add(4, 1, 1, "Own");
    for (int nSerial : {10, 11, 12, 13, 14}) {
        CCoefStruct coef;
        coef.nSerial = static_cast<std::int16_t>(nSerial);
        cat.m_CoefList.push_back(coef);
    }
    return cat;
}

struct CSelectionFixture : ::testing::Test {
    CSelectionFixture() : m_cat(FixtureCatalogue()) {}
    void Open() { OpenSensorSelection(m_sel, m_cat, m_state, m_setup, false); }

    CSensorCatalogue m_cat;
    CCaptureState m_state{16};
    CSensorSetupState m_setup;
    CSensorSelection m_sel;
    CRecordingNotifier m_notifier;
    CScopedNotifier m_scoped{&m_notifier};
};

} // namespace

TEST_F(CSelectionFixture, EachEntryNamesItsOwnGroupAndId) {
    Open();
    EXPECT_EQ(m_sel.EntryNames(0), QStringList({"No Sensor", "A1", "A2", "A4", "-- Weather --", "W2", "W3",
                                                "-- Chemistry --", "C2 (no calibration)"}));
    const struct {
        int nEntry;
        int nGroup, nId, nSerial, nPosition, nCheck;
        const char* pszName;
    } kCases[] = {
        {0, 1, 0, 0, 0, SEL_CHECK_AUTO, "No Sensor"}, {3, 1, 4, 12, 2, SEL_CHECK_USER, "A4"}, // after the gap
        {4, 2, 2, 13, 4, SEL_CHECK_USER, "W2"},       // the heading moves on
        {6, 2, 3, 14, 6, SEL_CHECK_USER, "W3"},       // listed after the id above 255
        {7, 1, 0, 0, 0, SEL_CHECK_AUTO, "No Sensor"}, // the heading moves on to a sensor without calibration
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nEntry);
        Open();
        m_sel.SelectEntry(0, c.nEntry);
        const bool bAccepted = m_sel.Accept();
        if (c.nEntry == 7) {
            // C2's code has no calibration record: the message, nothing taken.
            EXPECT_FALSE(bAccepted);
            EXPECT_EQ(m_sel.m_aChannel[0].nEntry, 8);
            ASSERT_FALSE(m_notifier.Texts().empty());
            EXPECT_EQ(m_notifier.Texts().back(), "Cannot find the sensor's serial no. in the UVF file!!");
            EXPECT_EQ(m_sel.m_aChannel[0].nId, 0);
            continue;
        }
        ASSERT_TRUE(bAccepted);
        const CSelChannel& ch = m_sel.m_aChannel[0];
        EXPECT_EQ(ch.nGroup, c.nGroup);
        EXPECT_EQ(ch.nId, c.nId);
        EXPECT_EQ(ch.nSerial, c.nSerial);
        EXPECT_EQ(ch.nPosition, c.nPosition);
        EXPECT_EQ(ch.nCheck, c.nCheck);
        EXPECT_EQ(ch.strName, c.pszName);
    }
}

TEST_F(CSelectionFixture, ListsOpenOnTheChannelsSensorAndTheInternalTemperatureTakesChannel4) {
    // Channel 1 carries W3 (reported group 1: found by its list position),
    // channel 2 is off with A4 remembered, channel 3 has nothing.
    m_state.m_anSensorGroup[0] = 0;
    m_state.m_abChannelRange[0] = 3;
    m_state.m_anSensorIndex[0] = 6;
    m_state.m_anChannelOption[0] = SEL_CHECK_USER;
    m_state.m_anSensorGroup[1] = 0;
    m_state.m_anChannelOption[1] = SEL_CHECK_OFF;
    m_setup.m_abChannelRangeOff[1] = 4;
    m_state.m_strSensorNameEx[1] = "A4";
    m_state.m_abChannelRange[3] = 2;
    m_state.m_nSetupOption = 1;
    Open();
    EXPECT_EQ(m_sel.m_aChannel[0].nEntry, 6);
    EXPECT_EQ(m_sel.m_aChannel[1].nEntry, 3);
    EXPECT_EQ(m_sel.m_aChannel[1].nCheck, SEL_CHECK_OFF);
    EXPECT_EQ(m_sel.m_aChannel[2].nEntry, 0);
    EXPECT_EQ(m_sel.m_aChannel[3].nEntry, 0);
    EXPECT_FALSE(m_sel.ChannelListEnabled(3));
    m_sel.SetInternalTemp(false);
    EXPECT_TRUE(m_sel.ChannelListEnabled(3));

    // Checking channel 2 again brings its remembered sensor back.
    m_sel.ClickCheck(1);
    ASSERT_TRUE(m_sel.Accept());
    EXPECT_TRUE(SensorSelectionChanged(m_sel, m_state));
    TakeOverSensorSelection(m_sel, m_state, m_setup);
    EXPECT_EQ(m_state.m_anChannelOption[1], SEL_CHECK_USER);
    EXPECT_EQ(m_state.m_abChannelRange[1], 4);
    EXPECT_EQ(m_state.m_strSensorName[1], "A4");
    EXPECT_EQ(m_state.m_nSetupOption, 0);
}

TEST_F(CSelectionFixture, ChecksFollowTheListAndTheClicks) {
    Open();
    m_sel.SelectEntry(0, 2);
    EXPECT_EQ(m_sel.m_aChannel[0].nCheck, SEL_CHECK_USER);
    m_sel.ClickCheck(0);
    EXPECT_EQ(m_sel.m_aChannel[0].nCheck, SEL_CHECK_OFF);
    m_sel.ClickCheck(0);
    EXPECT_EQ(m_sel.m_aChannel[0].nCheck, SEL_CHECK_USER);
    // "No Sensor" is always automatic.
    m_sel.SelectEntry(0, 0);
    EXPECT_EQ(m_sel.m_aChannel[0].nCheck, SEL_CHECK_AUTO);
    m_sel.ClickCheck(0);
    EXPECT_EQ(m_sel.m_aChannel[0].nCheck, SEL_CHECK_AUTO);
}

TEST(SensorSelectionUnit, CheckedChannelsStore128AndTheirSelection) {
    CCaptureState state(16);
    CSensorChannelState sensors;
    CSensorSetupState setup;
    setup.m_anSpecialSensor = {0, 3}; // the weather unit
    const struct {
        std::array<BYTE, CHANNEL_COUNT> abBefore;
        int nClicked; // check box clicked (-1 none)
        std::array<BYTE, CHANNEL_COUNT> abAfter;
    } kCases[] = {
        {{128, 128, 128, 0}, 1, {128, 0, 128, 0}},
        {{128, 0, 128, 0}, 1, {128, 128, 128, 0}},
        // Low bits beyond the one-entry list still store a valid selection.
        {{0x8F, 0, 0, 0}, -1, {128, 0, 0, 0}},
    };
    for (const auto& c : kCases) {
        state.m_abChannelRange = c.abBefore;
        CSensorSelection sel;
        OpenUnitSelection(sel, state, sensors, setup, false);
        EXPECT_EQ(sel.EntryNames(0), QStringList({"Temperature (-40 to 85°C)"}));
        EXPECT_TRUE(sel.EntryNames(3).isEmpty());
        if (c.nClicked >= 0) sel.ClickCheck(c.nClicked);
        TakeOverUnitSelection(sel, state);
        EXPECT_EQ(state.m_abChannelRange, c.abAfter);
    }
    // The first time every channel of the unit starts enabled.
    state.m_abChannelRange = {0, 0, 0, 7};
    CSensorSelection sel;
    OpenUnitSelection(sel, state, sensors, setup, true);
    TakeOverUnitSelection(sel, state);
    EXPECT_EQ(state.m_abChannelRange, (std::array<BYTE, CHANNEL_COUNT>{128, 128, 128, 0}));
    EXPECT_EQ(state.m_ab16BitChannel, (std::array<BYTE, CHANNEL_COUNT>{1, 1, 1, 0}));

    // The magnetic unit lists each axis in its two ranges.
    setup.m_anSpecialSensor = {1, 3};
    OpenUnitSelection(sel, state, sensors, setup, true);
    EXPECT_EQ(sel.EntryNames(2),
              QStringList({"Magnetic Field Z (±1300 Gauss)", "Magnetic Field Z (±50 Gauss)"}));
}

