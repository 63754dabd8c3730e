/*
 * Tests identification against the staged catalogue: HandleSensorChange, the catalogue's
 * voltage-to-id lookup, AutoIdCandidates, SetUpMultiChannelUnit and BleUnitCandidates.
 * HandleSensorChange gets the catalogue, the state twice, a fake view, a key and a per-channel
 * group/id report. The tests check its result and the names and range bytes written to each
 * channel. They also check which follow-up the view received: a posted identification for key 0,
 * and defaults applied at once for key 1. SetUp marks an identification as pending, and the choice
 * and save answers come from fake-view fields or answers queued on the recording notifier.
 */
#include "sensors/SensorIdentification.h"

#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "sensors/SensorCodes.h"
#include "resources/StringTable.h"

#include "TestSupport.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// A 64-sample capture store is enough here, since identification does not size a capture.
struct CState : CCaptureState, CSensorChannelState, CSensorSetupState {
    CState() : CCaptureState(64) {}
};

/// Records what identification asks of the view; the choice dialog is answered from m_nChoice.
struct CFakeIdentifyView : ISensorIdentifyView {
    bool IsMicMode() const override { return false; }
    // Records the channel and the offered names and returns the scripted index. The tests use -1
    // for a dialog closed without a choice.
    int ChooseSensor(int ch, const QStringList& astrNames) override {
        m_nChooseChannel = ch;
        m_astrOffered = astrNames;
        return m_nChoice;
    }
    void ResetStimulusForSensorChange() override {}
    // Counts save attempts and returns the scripted outcome, so a failed save can be tested.
    bool SaveData() override {
        ++m_nSaves;
        return m_bSaveSucceeds;
    }
    void ClearLastShownValues() override {}
    void RunViSensorDialog() override {}
    void Run3AxisDialog() override {}
    void RunCartSetting() override {}
    void SelectUnitChannels(bool) override {}
    void PostSensorIdentified() override { ++m_nPosted; }
    void ApplySensorDefaults() override { ++m_nApplied; }
    void ApplyChannelSensors() override { ++m_nUnitApplied; }

    int m_nChoice = 0;
    int m_nChooseChannel = -1;
    QStringList m_astrOffered;
    bool m_bSaveSucceeds = true;
    int m_nSaves = 0, m_nPosted = 0, m_nApplied = 0, m_nUnitApplied = 0;
};

class SensorIdentificationTest : public ::testing::Test {
protected:
    // The inner scope ends the loading notifier's guard before any test runs, so only m_notifier
    // collects the tests' messages.
    void SetUp() override {
        m_strOldDir = g_strInstallDir;
        SetInstallDir(StagedInstallDir());
        {
            CRecordingNotifier quiet;
            CScopedNotifier guard(&quiet);
            m_cat.LoadAutoIdFile(UVF_FOLDER_DEFAULT);
            m_cat.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
        }
        // Without this flag HandleSensorChange ignores reports, as the last-but-two test checks.
        m_st.m_bIdentifyPending = 1;
    }
    void TearDown() override { SetInstallDir(m_strOldDir); }

    /// Group byte as the device sends it (1-based) and id per channel.
    static CSensorReport Report(std::initializer_list<std::pair<int, int>> sensors) {
        CSensorReport r;
        int ch = 0;
        for (auto [nGroup, nId] : sensors) {
            // The report stores groups 0-based, so a {0, 0} pair becomes group -1, which the tests
            // expect to name "No Sensor".
            r.anGroup[ch] = nGroup - 1;
            r.anId[ch] = nId;
            ++ch;
        }
        return r;
    }
    EIdentifyResult Identify(int nKey, const CSensorReport& r) {
        return HandleSensorChange(m_cat, m_st, m_st, m_view, nKey, r);
    }

    QString m_strOldDir;
    CSensorCatalogue m_cat;
    CState m_st;
    CFakeIdentifyView m_view;
    CRecordingNotifier m_notifier;
    CScopedNotifier m_guard{&m_notifier};
};

TEST_F(SensorIdentificationTest, VoltageWalkOfTheIdTable) {
    // A small table of its own: rows with a packed id, a row with id 0, the end marker.
    m_cat.m_pIdVoltageTable.fill(CIdVoltageRange{});
    // The row packs group 1 and id 4 as (group << 8) | id, the same group-1 id-4 temperature the
    // BLE test expects from it.
    m_cat.m_pIdVoltageTable[0] = {(1 << 8) | 4, 100, 200};
    m_cat.m_pIdVoltageTable[1] = {0, 300, 400};
    m_cat.m_pIdVoltageTable[2] = {(2 << 8) | 2, 500, 600};
    const struct {
        int nMilliVolts;
        int nExpected;
    } kCases[] = {
        {100, (1 << 8) | 4}, {200, (1 << 8) | 4}, {350, -1}, {550, (2 << 8) | 2},
        {700, -1},           {4500, 0},           {4001, 0}, {4999, 0},
    };
    // Range bounds match inclusively (100 and 200). 350 hits the id-0 row and gives -1, and 700
    // reaches the end marker and gives -1. Every voltage from 4001 to 4999 tried gives 0.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nMilliVolts);
        EXPECT_EQ(m_cat.SensorIdFromVoltage(c.nMilliVolts), c.nExpected);
    }
    // A table full of rows that never match: nothing after 100 rows.
    m_cat.m_pIdVoltageTable.fill(CIdVoltageRange{(1 << 8) | 1, 0, 10});
    // With no end marker, only the row limit ends the walk, and the result is 0, not the -1 of a
    // plain miss.
    EXPECT_EQ(m_cat.SensorIdFromVoltage(50), 0);
}

TEST_F(SensorIdentificationTest, NamesUnambiguousSensorsAndPostsTheDefaults) {
    // Key 0 with a known report: the result is Applied, a post is queued instead of defaults being
    // applied, and no message is raised.
    EXPECT_EQ(Identify(0, Report({{1, 12}, {1, 161}, {0, 0}, {2, 2}})), EIdentifyResult::Applied);
    EXPECT_EQ(m_st.m_strSensorName[0], "Current (±5A)");
    EXPECT_EQ(m_st.m_strSensorName[1], "Voltage (±10V)");
    EXPECT_EQ(m_st.m_strSensorName[2], "No Sensor");
    EXPECT_EQ(m_st.m_strSensorName[3], "Temperature (Weather, -40 to 85°C)");
    EXPECT_EQ(m_st.m_abChannelRange[0], 12);
    EXPECT_EQ(m_st.m_abChannelRange[1], 161);
    EXPECT_EQ(m_st.m_abChannelRange[3], 2);
    EXPECT_EQ(m_cat.SensorAt(m_st.m_anSensorIndex[0])->nCode, m_cat.SensorCodeFromGroupId(1, 12));
    EXPECT_EQ(m_view.m_nPosted, 1);
    EXPECT_EQ(m_view.m_nApplied, 0);
    EXPECT_TRUE(m_notifier.Texts().empty());

    // The same report again changes nothing.
    EXPECT_EQ(Identify(0, Report({{1, 12}, {1, 161}, {0, 0}, {2, 2}})), EIdentifyResult::Unchanged);
    EXPECT_EQ(m_view.m_nPosted, 1);
}

TEST_F(SensorIdentificationTest, IdZeroCountsAsChangedOnlyAtCaptureStart) {
    Identify(0, Report({{1, 12}}));
    // At key 0 a zero id leaves the channel's 12. At key 1 the same report applies, clears the
    // range byte to 0 and names "No Sensor".
    EXPECT_EQ(Identify(0, Report({{1, 0}})), EIdentifyResult::Unchanged);
    EXPECT_EQ(m_st.m_abChannelRange[0], 12);
    EXPECT_EQ(Identify(1, Report({{1, 0}})), EIdentifyResult::Applied);
    EXPECT_EQ(m_st.m_abChannelRange[0], 0);
    EXPECT_EQ(m_st.m_strSensorName[0], "No Sensor");
    EXPECT_EQ(m_view.m_nApplied, 1); // applied at once, not posted
}

TEST_F(SensorIdentificationTest, AmbiguousIdsAskTheUser) {
    const struct {
        int nId;
        int nChoice;
        int nOffered;
        QString strName;
        int nRange;
    } kCases[] = {
        {4, 0, 2, "Temperature (-20 to 110°C)", 4},
        {4, 1, 2, "Temperature (-4 to 230°F)", 5},
        {6, 2, 3, "Light (0 to 100000 lux)", 8},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nId * 10 + c.nChoice);
        // Clearing the range bytes makes channel index 1 count as changed in each case. The range
        // byte is id plus choice: 4 + 0 = 4, 4 + 1 = 5, 6 + 2 = 8.
        m_st.m_abChannelRange = {};
        m_view.m_nChoice = c.nChoice;
        EXPECT_EQ(Identify(0, Report({{0, 0}, {1, c.nId}})), EIdentifyResult::Applied);
        EXPECT_EQ(m_view.m_nChooseChannel, 1);
        ASSERT_EQ(m_view.m_astrOffered.size(), c.nOffered);
        EXPECT_EQ(m_view.m_astrOffered[0], m_cat.GetSensorName(1, c.nId));
        EXPECT_EQ(m_st.m_strSensorName[1], c.strName);
        EXPECT_EQ(m_st.m_abChannelRange[1], c.nRange);
        EXPECT_EQ(m_st.m_bSensorDialogOpen, 0);
    }
    // Closed without a choice: the channel stays as it was.
    m_st.m_abChannelRange = {};
    m_st.m_strSensorName[1] = "before";
    // A choice of -1 leaves the range byte 0 and the previous name.
    m_view.m_nChoice = -1;
    Identify(0, Report({{0, 0}, {1, 4}}));
    EXPECT_EQ(m_st.m_abChannelRange[1], 0);
    EXPECT_EQ(m_st.m_strSensorName[1], "before");
}

TEST_F(SensorIdentificationTest, CandidatesStayInsideTheTableAndTheChannelByte) {
    // Group 1 is stored at index 0. A count of 50 at id 195 still yields only ids 195 to 199, so
    // candidates stop at 199.
    m_cat.m_anAutoIdCount[0][195] = 50;
    EXPECT_EQ(AutoIdCandidates(m_cat, 1, 195, false).size(), 5); // ids 195 .. 199
    m_cat.m_anAutoIdCount[0][10] = 199;
    // For id 10 with count 199: 128 entries with the flag set, or 190 without (ids 10 to 199).
    EXPECT_EQ(AutoIdCandidates(m_cat, 1, 10, true).size(), 128); // 128 + choice fits a byte
    EXPECT_EQ(AutoIdCandidates(m_cat, 1, 10, false).size(), 190);
    // Group 31 and id 250 give no candidates.
    EXPECT_TRUE(AutoIdCandidates(m_cat, 31, 1, false).isEmpty());
    EXPECT_TRUE(AutoIdCandidates(m_cat, 1, 250, false).isEmpty());
}

TEST_F(SensorIdentificationTest, UnknownSensorEmptiesOnlyItsChannelAndIsReportedOnce) {
    // Group 5, id 77 on index 1 is unknown. Only that channel is emptied, and the message names
    // channel 2 (index + 1), group 5 and id 77.
    const CSensorReport r = Report({{1, 12}, {5, 77}, {1, 161}});
    EXPECT_EQ(Identify(0, r), EIdentifyResult::Applied);
    EXPECT_EQ(m_st.m_strSensorName[0], "Current (±5A)");
    EXPECT_EQ(m_st.m_strSensorName[1], "No Sensor");
    EXPECT_EQ(m_st.m_strSensorName[2], "Voltage (±10V)");
    EXPECT_EQ(m_st.m_abSensorUnknown[1], 1);
    ASSERT_EQ(m_notifier.Texts().size(), 1u);
    EXPECT_EQ(m_notifier.Texts()[0], Msg::UnknownSensorOnChannel.arg(2).arg(5).arg(77));
    // The watchdog's next replies report it again: no second message.
    for (int i = 0; i < 3; ++i)
        Identify(0, r);
    // Even with the range byte cleared and key 1, the unknown sensor is not reported a second
    // time.
    m_st.m_abChannelRange[1] = 0; // even when the channel is identified afresh
    Identify(1, r);
    EXPECT_EQ(m_notifier.Texts().size(), 1u);
    // A known sensor on that channel clears it.
    Identify(0, Report({{1, 12}, {1, 12}, {1, 161}}));
    EXPECT_EQ(m_st.m_abSensorUnknown[1], 0);
    EXPECT_EQ(m_st.m_strSensorName[1], "Current (±5A)");
}

// A cart set up beside a voltage sensor, its force and distance on channels
// 1 and 2: while the interface reports the cart nothing changes; once it no
// longer does, the channels that showed the cart's quantities take what the
// interface reports on them (channel 1 nothing, channel 2 the voltage sensor
// it reported all along), at its next reply as at a capture start.
TEST_F(SensorIdentificationTest, ACartNoLongerReportedGivesItsChannelsBackToTheInterface) {
    // As the interface sends it, the group is 1-based, hence the minus one when written into the
    // report.
    const int CART = SENSOR_GROUP_WIRELESS + 1; // as the interface sends the group
    const struct {
        const char* pszName;
        int nCartChannel; // 0-3
        int nKey;
    } kCases[] = {
        {"on channel 1, the interface's reply", 0, 0},
        {"on channel 4, the interface's reply", 3, 0},
        {"on channel 1, a capture start", 0, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        // A fresh state and view per case keep counts apart. Marking data as saved keeps the
        // unsaved-data question from adding a message.
        CState st;
        st.m_bIdentifyPending = 1;
        st.m_bDataSaved = 1;
        CFakeIdentifyView view;
        auto identify = [&](int nKey, const CSensorReport& r) {
            return HandleSensorChange(m_cat, st, st, view, nKey, r);
        };
        const CSensorReport voltage = Report({{0, 0}, {1, 161}});
        ASSERT_EQ(identify(0, voltage), EIdentifyResult::Applied);
        ASSERT_EQ(st.m_abChannelRange[1], 161);

        // The cart, set up: its quantities on channels 1 and 2.
        CSensorReport withCart = voltage;
        withCart.anGroup[c.nCartChannel] = CART - 1;
        withCart.anId[c.nCartChannel] = 1;
        // These assignments stand for the cart's set-up: its channel noted, setup flags, its
        // channel marked changed, and the force and distance codes and names on indices 0 and 1.
        st.m_nSetupSpecial1 = c.nCartChannel;
        st.m_abChannelSetup = {1, 0, 1, 0, 0, 0, 0, 0};
        st.m_abChannelChanged[c.nCartChannel] = 1;
        st.m_aChannelUnit[0].nSensorCode = SENSOR_WIRELESS_CART_FIRST;
        st.m_aChannelUnit[1].nSensorCode = SENSOR_WIRELESS_CART_FIRST + 2;
        st.m_strSensorName[0] = "Force";
        st.m_strSensorName[1] = "Distance";
        // While the cart is still reported, neither key changes anything.
        EXPECT_EQ(identify(0, withCart), EIdentifyResult::Unchanged);
        EXPECT_EQ(identify(1, withCart), EIdentifyResult::Unchanged);
        EXPECT_EQ(st.m_strSensorName[1], "Distance");

        // The cart goes.
        const int nPosted = view.m_nPosted, nApplied = view.m_nApplied;
        EXPECT_EQ(identify(c.nKey, voltage), EIdentifyResult::Applied);
        EXPECT_EQ(st.m_strSensorName[0], "No Sensor");
        EXPECT_EQ(st.m_abChannelRange[0], 0);
        EXPECT_EQ(st.m_strSensorName[1], "Voltage (±10V)");
        EXPECT_EQ(st.m_abChannelRange[1], 161);
        EXPECT_EQ(st.m_nSetupSpecial1, -1);
        // Key 0 posts the identification, while key 1 applies the defaults directly. Either way
        // the cart's channel note resets to -1.
        EXPECT_EQ(view.m_nPosted - nPosted, c.nKey == 0 ? 1 : 0);
        EXPECT_EQ(view.m_nApplied - nApplied, c.nKey == 0 ? 0 : 1);
        EXPECT_TRUE(m_notifier.Texts().empty());
    }
}

TEST_F(SensorIdentificationTest, MissingCalibrationStopsTheIdentification) {
    m_cat.m_CoefList.resize(5); // codes above 5 have no calibration record
    // Group 1 ids 1 and 12 resolve to codes without a calibration record, so identification is
    // Abandoned with SerialNotInUvf and nothing is posted.
    EXPECT_EQ(Identify(0, Report({{1, 1}, {1, 12}})), EIdentifyResult::Abandoned);
    ASSERT_EQ(m_notifier.Texts().size(), 1u);
    EXPECT_EQ(m_notifier.Texts()[0], Msg::SerialNotInUvf);
    EXPECT_EQ(m_view.m_nPosted, 0);
}

TEST_F(SensorIdentificationTest, UnsavedDataIsAskedAboutOnceAndThenCountsAsSaved) {
    // Whatever the answer, the question is not asked again at the next reply.
    const struct {
        ENotifyAnswer eAnswer;
        bool bSaveSucceeds;
        int nSaves;
        BYTE bSaved;
    } kCases[] = {
        {ENotifyAnswer::Yes, true, 1, 1},
        {ENotifyAnswer::Yes, false, 1, 1},
        {ENotifyAnswer::No, true, 0, 1},
    };
    // Each case starts with unsaved data and one queued answer. Yes tries a save once, even one
    // that fails, and No does not. In all three the data then counts as saved and the sensor is
    // still named.
    for (const auto& c : kCases) {
        m_st.m_abChannelRange = {};
        m_st.m_bDataSaved = 0;
        m_view.m_nSaves = 0;
        m_view.m_bSaveSucceeds = c.bSaveSucceeds;
        m_notifier.Clear();
        m_notifier.QueueAnswer(c.eAnswer);
        Identify(0, Report({{1, 12}}));
        ASSERT_EQ(m_notifier.Texts().size(), 1u);
        EXPECT_EQ(m_notifier.Texts()[0], "Data Not Saved,\nSave?");
        EXPECT_EQ(m_view.m_nSaves, c.nSaves);
        EXPECT_EQ(m_st.m_bDataSaved, c.bSaved);
        EXPECT_EQ(m_st.m_strSensorName[0], "Current (±5A)");
    }
}

TEST_F(SensorIdentificationTest, TheThreeAxisMagnitudeGetsItsChannelOnceWithoutAWarning) {
    // The 3-axis sensor with X and the magnitude shown, as the parser reports
    // it: the magnitude as group 2 id 681.
    m_st.m_b3AxisSensor = 1;
    // No 3-axis dialog is pending and the choice shows X and the magnitude. The magnitude arrives
    // on index 3 as group 2 id 681, and the No answer is consumed by the unsaved-data question.
    m_st.m_b3AxisDialogPending = 0;
    m_st.m_ab3AxisChoice = {1, 0, 0, 1};
    m_st.m_bDataSaved = 0;
    const CSensorReport report = Report({{1, 1}, {1, 2}, {1, 3}, {2, 681}});
    m_notifier.QueueAnswer(ENotifyAnswer::No);
    EXPECT_EQ(Identify(0, report), EIdentifyResult::Applied);
    EXPECT_EQ(m_st.m_strSensorName[3], "Magnitude");
    EXPECT_EQ(m_cat.SensorAt(m_st.m_anSensorIndex[3])->nCode, SENSOR_3AXIS_MAGNITUDE);
    // 0xA9 is the value the test expects, not the report's id.
    EXPECT_EQ(m_st.m_abChannelRange[3], 0xA9) << "the id byte the set-up frame sends for it";
    EXPECT_EQ(m_st.m_abSensorUnknown[3], 0);
    ASSERT_EQ(m_notifier.Texts().size(), 1u) << "only the unsaved-data question";
    EXPECT_EQ(m_notifier.Texts()[0], "Data Not Saved,\nSave?");

    // The replies that follow change nothing and ask nothing.
    m_notifier.Clear();
    // Repeated reports are Unchanged, raise no message and post nothing beyond the first.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(Identify(0, report), EIdentifyResult::Unchanged);
    EXPECT_TRUE(m_notifier.Texts().empty());
    EXPECT_EQ(m_view.m_nPosted, 1);
}

TEST_F(SensorIdentificationTest, TheVoltageCurrentPairOpensOnBothChannelsWithItsDialogDue) {
    // A local view adds counters for the voltage/current pair's attach and dialog calls.
    struct CView : CFakeIdentifyView {
        void ViSensorAttached() override { ++m_nAttached; }
        void RunViSensorDialog() override { ++m_nDialogs; }
        int m_nAttached = 0, m_nDialogs = 0;
    } view;
    m_st.m_nViSelection = 2;
    // Ids 161 and 162 in group 1 on the first two channels. The selection of 2 is reset to 0, the
    // pair is attached once and its dialog runs once.
    HandleSensorChange(m_cat, m_st, m_st, view, 0, Report({{1, 161}, {1, 162}}));
    EXPECT_EQ(m_st.m_bViSensor, 1);
    EXPECT_EQ(m_st.m_nViSelection, 0);
    EXPECT_EQ(view.m_nAttached, 1);
    EXPECT_EQ(view.m_nDialogs, 1);
    // Already attached: not attached again.
    HandleSensorChange(m_cat, m_st, m_st, view, 0, Report({{1, 161}, {1, 162}}));
    EXPECT_EQ(view.m_nAttached, 1);
}

TEST_F(SensorIdentificationTest, NothingHappensWithoutAPendingIdentification) {
    // Not pending gives Ignored. Pending in weather mode is also Ignored, and the channel keeps
    // range 0.
    m_st.m_bIdentifyPending = 0;
    EXPECT_EQ(Identify(0, Report({{1, 12}})), EIdentifyResult::Ignored);
    m_st.m_bIdentifyPending = 1;
    m_st.m_bWeatherMode = 1;
    EXPECT_EQ(Identify(0, Report({{1, 12}})), EIdentifyResult::Ignored);
    EXPECT_EQ(m_st.m_abChannelRange[0], 0);
}

TEST_F(SensorIdentificationTest, WeatherUnitBringsThreeChannels) {
    // The weather unit fills three channels with wireless-group codes 1022 to 1024, leaves index 3
    // at code 0 and sets the special sensor count to 3. The motion unit then clears both.
    SetUpMultiChannelUnit(m_st, m_st, m_st, SENSOR_UNIT_WEATHER);
    EXPECT_EQ(m_st.m_anSpecialSensor[1], 3);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(m_st.m_anSensorGroup[ch], SENSOR_GROUP_WIRELESS);
        EXPECT_EQ(m_st.m_anIdentifiedCode[ch], 1022 + ch);
    }
    EXPECT_EQ(m_st.m_strIdentifiedName[1], "Pressure (30 to 110kPa)");
    EXPECT_EQ(m_st.m_anIdentifiedCode[3], 0);
    SetUpMultiChannelUnit(m_st, m_st, m_st, SENSOR_UNIT_MOTION);
    EXPECT_EQ(m_st.m_anSpecialSensor[1], 0);
    EXPECT_EQ(m_st.m_anIdentifiedCode[0], 0);
}

TEST_F(SensorIdentificationTest, BleUnitCandidates) {
    // One candidate list per index, seven in all.
    std::array<std::vector<CBleCandidate>, 7> aCandidates;
    CBleUnitReport motion;
    motion.nUnitCode = SENSOR_UNIT_MOTION;
    motion.strUnitName = "BLE1";
    // For the motion unit the call returns false. The first list has two entries, the second being
    // code 1009 with the unit name prefixed.
    EXPECT_FALSE(BleUnitCandidates(m_cat, m_st, motion, aCandidates));
    ASSERT_EQ(aCandidates[0].size(), 2u);
    EXPECT_EQ(aCandidates[0][1].nCode, 1009);
    EXPECT_EQ(aCandidates[0][1].strName, "BLE1 - Force 50N");
    EXPECT_EQ(aCandidates[6].size(), 1u);

    // Id voltages: one ambiguous sensor, one row without a sensor, one empty sub-channel.
    m_cat.m_pIdVoltageTable.fill(CIdVoltageRange{});
    m_cat.m_pIdVoltageTable[0] = {(1 << 8) | 4, 100, 200};
    m_cat.m_pIdVoltageTable[1] = {0, 300, 400};
    CBleUnitReport volts;
    volts.nUnitKind = 0;
    volts.strUnitName = "BLE2";
    volts.anVoltage = {150, 350, 0, 0};
    // Voltage 150 falls in the packed temperature row and gives two candidates, ids 4 and 5. 350
    // hits the id-0 row and gives a single code-0 "NO SENSOR" entry. A zero voltage leaves the
    // third list empty.
    EXPECT_TRUE(BleUnitCandidates(m_cat, m_st, volts, aCandidates));
    ASSERT_EQ(aCandidates[0].size(), 2u);
    EXPECT_EQ(aCandidates[0][0].strName, "BLE2 - CH1 - Temperature (-20 to 110°C)");
    EXPECT_EQ(aCandidates[0][1].nId, 5);
    ASSERT_EQ(aCandidates[1].size(), 1u);
    EXPECT_EQ(aCandidates[1][0].strName, "BLE2 - CH2 - NO SENSOR");
    EXPECT_EQ(aCandidates[1][0].nCode, 0);
    EXPECT_TRUE(aCandidates[2].empty());
}

} // namespace
