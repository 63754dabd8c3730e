/*
 * Tests how the sensor defaults are applied against the staged sensor catalogue. Each fixture
 * loads the auto-id file and the sensor definitions from the default folder. It plugs catalogue
 * sensors onto channels of one combined state object, runs ApplySensorDefaults or
 * ApplyChannelSensors, and checks the resulting rate, duration, ranges, units and the view
 * callbacks that a fake records. The fake view answers its dialogs from fields set before each
 * Apply, and notes whether the sensor-dialog-open flag was raised while a dialog ran. A recording
 * notifier installed for the fixture's lifetime collects messages so tests can count them.
 */
#include "sensors/SensorDefaults.h"

#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "resources/StringTable.h"
#include "sensors/SensorCodes.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// One object plays the capture, channel and setup state roles, so the functions under test get it
// three times. The capture store of 1 << 20 samples is the limit the per-code table compares rate
// × seconds against.
struct CState : CCaptureState, CSensorChannelState, CSensorSetupState {
    CState() : CCaptureState(1 << 20) {}
};

// Fake view that counts each callback, keeps the values a dialog was shown and returns scripted
// answers set by the test before Apply.
struct CFakeDefaultsView : ISensorDefaultsView {
    void SetChannelYRange(int ch, double dMin, double dMax) override {
        m_adYMin[ch] = dMin;
        m_adYMax[ch] = dMax;
    }
    bool SetDecoderInputMode(int nMode, const std::array<int, CHANNEL_COUNT>&, int) override {
        m_nInputMode = nMode;
        return true;
    }
    void ShowChannelTitle(int, bool) override {}
    bool Is16BitSensor(int) const override { return false; }
    void SetDecoderChannelSensor(int, int, bool) override {}
    int ApplyDecoderSensorConstraints(int, float&, BYTE&, int&, BYTE&) override { return 0; }
    void LimitSampleRate() override {}
    void SetDecoderSampleRate(float, int) override {}
    bool AllChannelsOwnData() const override { return false; }
    void SendSetupFrame() override { ++m_nSetupFrames; }
    void RebuildDisplayForDefaults() override { ++m_nRebuilds; }
    void ApplyCaptureSettings() override { ++m_nCaptureSettings; }
    void ResetChannelFifos() override {}
    bool IsBleSelectDialogOpen() const override { return false; }
    // The diameter comes in as the current value and goes out as the answer. An empty
    // m_rotaryAnswer stands for Cancel: it returns false and leaves fDiameter as it was.
    bool RunRotarySetting(float& fDiameter) override {
        ++m_nRotaryDialogs;
        m_fRotaryShown = fDiameter;
        // This only reads true if m_pState was set, which SetUp and the drop-counter test do, and
        // the state marks the dialog as open during the call.
        m_bDialogOpenFlag = m_pState && m_pState->m_bSensorDialogOpen;
        if (!m_rotaryAnswer) return false;
        fDiameter = *m_rotaryAnswer;
        return true;
    }
    void RebuildGraph() override { ++m_nGraphRebuilds; }
    bool RunWeatherSetup() override {
        ++m_nWeatherDialogs;
        m_bWeatherDialogOpenFlag = m_pState && m_pState->m_bSensorDialogOpen;
        return true;
    }
    void ShowMeterDisplay() override { ++m_nMeterDisplays; }
    void PostSensorIdentified() override { ++m_nPosts; }
    // The in-out arguments bring the current setting and volume in, which are recorded as shown,
    // and carry the scripted answers out. The return value is the Yes/No to calibrating.
    bool RunDropSetting(int& nSetting, float& fVolume) override {
        ++m_nDropSettings;
        m_nDropSettingShown = nSetting;
        m_fDropVolumeShown = fVolume;
        m_bDropDialogOpenFlag = m_pState && m_pState->m_bSensorDialogOpen;
        nSetting = m_nDropSettingAnswer;
        fVolume = m_fDropVolumeAnswer;
        return m_bCalibrate;
    }
    // Called only for a Yes. An empty m_calibrated stands for a cancelled calibration: it returns
    // false and leaves fVolume untouched.
    bool RunDropCalibration(float& fVolume) override {
        ++m_nDropCalibrations;
        if (!m_calibrated) return false;
        fVolume = *m_calibrated;
        return true;
    }

    // Non-owning pointer to the fixture's state, read by the dialog methods to record the open
    // flag.
    const CCaptureState* m_pState = nullptr;
    std::optional<float> m_rotaryAnswer; ///< the diameter "Done" gives; none: Cancel
    int m_nRotaryDialogs = 0, m_nGraphRebuilds = 0;
    int m_nWeatherDialogs = 0, m_nMeterDisplays = 0, m_nPosts = 0;
    bool m_bWeatherDialogOpenFlag = false;
    int m_nDropSettings = 0, m_nDropCalibrations = 0, m_nDropSettingShown = -1;
    float m_fDropVolumeShown = 0.0f;
    bool m_bDropDialogOpenFlag = false;
    int m_nDropSettingAnswer = 0;      ///< the setting the dialog gives
    float m_fDropVolumeAnswer = 0.0f;  ///< the volume per drop the dialog gives
    bool m_bCalibrate = false;         ///< "Yes" (calibrate) or "No"
    std::optional<float> m_calibrated; ///< the calibration's volume; none: Cancel
    float m_fRotaryShown = 0.0f;
    bool m_bDialogOpenFlag = false;
    // Filled per channel index by SetChannelYRange, so tests can compare the Y axis with the
    // channel unit's range.
    std::array<double, CHANNEL_COUNT> m_adYMin{}, m_adYMax{};
    int m_nInputMode = -1, m_nSetupFrames = 0, m_nRebuilds = 0, m_nCaptureSettings = 0;
};

class SensorDefaultsTest : public ::testing::Test {
protected:
    // Saves the install directory, points it at the staged one and loads the catalogue. Loading
    // runs under its own recording notifier so any messages it raises are kept apart from
    // m_notifier, whose texts the tests count.
    void SetUp() override {
        m_strOldDir = g_strInstallDir;
        SetInstallDir(StagedInstallDir());
        CRecordingNotifier quiet;
        CScopedNotifier guard(&quiet);
        m_cat.LoadAutoIdFile(UVF_FOLDER_DEFAULT);
        m_cat.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
        m_view.m_pState = &m_st;
    }
    // Restores the saved install directory so later tests see the value they had before.
    void TearDown() override { SetInstallDir(m_strOldDir); }

    /// Puts a catalogue sensor with that code on a channel, as identification would.
    void Plug(int ch, int nCode, int nOption = 2) {
        QString strName;
        int nGroup0 = 0, nId = 0, nPos = 0;
        // ASSERT_TRUE inside a void helper returns from Plug only, and the code is streamed into
        // the failure message.
        ASSERT_TRUE(m_cat.FindSensorByCode(nCode, strName, nGroup0, nId, nPos)) << nCode;
        // A zero id is stored as 1 because a zero range byte is what the tests use for an empty
        // channel (they clear m_abChannelRange to unplug).
        m_st.m_abChannelRange[ch] = static_cast<BYTE>(nId ? nId : 1);
        m_st.m_anSensorIndex[ch] = static_cast<WORD>(nPos);
        // Option 2 is the default here. Tests pass 1 for a sensor the user chose, which resets
        // rate and time, and 0 for a channel switched off.
        m_st.m_anChannelOption[ch] = nOption;
        // The serial is taken from the code's calibration record, as identification would store
        // it.
        m_st.m_anUvfSerial[ch] = static_cast<WORD>(m_cat.CalibrationForCode(nCode)->nSerial);
    }
    void SetRate(float fRate, int nSeconds) {
        m_st.m_fSampleRate = fRate;
        m_st.m_nDuration = nSeconds;
    }
    // The same state object is passed for all three state roles.
    void Apply() { ApplySensorDefaults(m_cat, m_st, m_st, m_st, m_view); }

    QString m_strOldDir;
    CSensorCatalogue m_cat;
    CState m_st;
    CFakeDefaultsView m_view;
    // Declared before m_guard, so the notifier exists when the guard installs it and outlives the
    // guard at teardown.
    CRecordingNotifier m_notifier;
    CScopedNotifier m_guard{&m_notifier};
};

TEST_F(SensorDefaultsTest, LowestRateAndTimePerCode) {
    const struct {
        int nCode;
        float fStartRate;
        int nStartSeconds;
        float fRate;
        int nSeconds;
        bool bMedian;
    } kCases[] = {
        {51, 10, 1, 1000, 5, false},
        {56, 10, 1, 1000, 10, true},
        {98, 10, 1, 1000, 6, false},
        {100, 10, 1, 1000, 300, false},
        {83, 10, 1, 10000, 5, false},
        {81, 10, 1, 1000, 2, false},
        {631, 10, 1, 4000, 5, false},
        {54, 1, 1, 10, 300, false},
        {600, 1, 1, 10, 180, false},
        {574, 500, 1, 1, 1800, false},
        {574, 2000, 1, 2000, 1800, false},
        {592, 1, 1, 10, 60, false},
        {3, 1000, 120, 1000, 120, false},
        {3, 1, 1, 10, 60, false},
        // The internal temperature raises like any sensor and never lowers.
        {660, 1000, 5, 1000, 60, false},
    };
    // The weather unit's channel assignment has its own test.
    m_st.m_bWeatherSetUp = 1;
    // Each case clears every range byte and auto-stop, so only channel 0's sensor decides the
    // result. Code 3 shows the start matters: 1000 samples/s for 120 s is kept, while 1 for 1
    // becomes 10 for 60.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nCode);
        m_st.m_abChannelRange = {};
        m_st.m_bAutoStop = 0;
        Plug(0, c.nCode);
        SetRate(c.fStartRate, c.nStartSeconds);
        Apply();
        EXPECT_FLOAT_EQ(m_st.m_fSampleRate, c.fRate);
        EXPECT_EQ(m_st.m_nDuration, c.nSeconds);
        EXPECT_EQ(m_st.m_abMedian[0], c.bMedian ? 1 : 0);
        // A capture larger than the store keeps the previous length (with its message).
        if (c.fRate * c.nSeconds <= (1 << 20)) {
            EXPECT_EQ(m_st.m_nTotalSamples, static_cast<int>(c.fRate * c.nSeconds));
        }
        // In the table only code 600 turns auto-stop on.
        EXPECT_EQ(m_st.m_bAutoStop, c.nCode == 600 ? 1 : 0);
    }
    // Exactly one message over all cases: the 574 case whose 3,600,000 samples do not fit the
    // 1,048,576-sample store.
    EXPECT_EQ(m_notifier.Texts().size(), 1u); // 2000 samples/s for 1800 s
}

// A single ±5 A current sensor on channel index 1. The test checks that only its channel turns on,
// that unit, Y range and calibration serial come from its record, that it becomes the current
// channel, and that one setup frame and one display rebuild are sent.
TEST_F(SensorDefaultsTest, RangeUnitAndCalibrationFollowTheRecord) {
    Plug(1, 109); // Current (±5A)
    Apply();
    EXPECT_EQ(m_st.m_abChannelOn[1], 1);
    EXPECT_EQ(m_st.m_abChannelOn[0], 0);
    EXPECT_EQ(m_st.m_aChannelUnit[1].nSensorCode, 109);
    EXPECT_EQ(m_st.m_aChannelUnit[1].strUnit, "A");
    EXPECT_DOUBLE_EQ(m_view.m_adYMin[1], -5.0);
    EXPECT_DOUBLE_EQ(m_view.m_adYMax[1], 5.0);
    EXPECT_EQ(m_st.m_aChannelCoef[1].nSerial, m_cat.CalibrationForCode(109)->nSerial);
    EXPECT_EQ(m_st.m_nCurChannel, 1);
    EXPECT_EQ(m_view.m_nSetupFrames, 1);
    EXPECT_EQ(m_view.m_nRebuilds, 1);
    // The ticks follow whatever rate the defaults chose, through SamplesPerTickForRate.
    EXPECT_EQ(m_st.m_nSamplesPerTick, SamplesPerTickForRate(m_st.m_fSampleRate));
}

TEST_F(SensorDefaultsTest, UserChoiceChoosesRateAfreshAndNoChannelKeepsIt) {
    // With option 1, code 3 goes from 8000 for 600 to 10 for 60. With option 2 the per-code table
    // kept a 1000-for-120 start unchanged.
    Plug(0, 3, 1); // chosen by the user: rate and time from scratch
    SetRate(8000, 600);
    Apply();
    EXPECT_FLOAT_EQ(m_st.m_fSampleRate, 10.0f);
    EXPECT_EQ(m_st.m_nDuration, 60);
    // No channel on: the rate and time stay, nothing divides by zero.
    m_st.m_abChannelRange = {};
    m_st.m_anChannelOption = {1, 1, 1, 1};
    SetRate(500, 10);
    Apply();
    EXPECT_FLOAT_EQ(m_st.m_fSampleRate, 500.0f);
    EXPECT_EQ(m_st.m_nDuration, 10);
    EXPECT_EQ(m_st.m_nTotalSamples, 5000);
}

TEST_F(SensorDefaultsTest, InternalTemperatureOnChannelFour) {
    Plug(0, 51);
    // Setup option 1 adds the internal temperature on index 3. The duration becomes 60 rather than
    // the 5 s code 51 alone gives, matching the 60 s of code 660 in the per-code table.
    m_st.m_nSetupOption = 1;
    Apply();
    EXPECT_EQ(m_st.m_abChannelOn[3], 1);
    EXPECT_EQ(m_st.m_strSensorName[3], INTERNAL_TEMPERATURE_NAME);
    EXPECT_EQ(m_st.m_aChannelUnit[3].nSensorCode, SENSOR_INTERNAL_TEMPERATURE);
    // Channel 1's sensor keeps its 1000 samples/s.
    EXPECT_FLOAT_EQ(m_st.m_fSampleRate, 1000.0f);
    EXPECT_EQ(m_st.m_nDuration, 60);
}

TEST_F(SensorDefaultsTest, PhotogateInputModes) {
    const struct {
        std::array<int, 4> anCode; // 0 = off
        int nMode;
        std::array<int, 4> anIds;
        int nDigitalInputs;
    } kCases[] = {
        {{83, 0, 0, 0}, 1, {1, 0, 0, 0}, 0},  {{83, 83, 0, 0}, 2, {1, 2, 0, 0}, 0},
        {{3, 83, 0, 0}, 5, {2, 0, 0, 0}, 1},  {{83, 3, 11, 0}, 6, {1, 0, 0, 0}, 0},
        {{3, 11, 3, 83}, 7, {4, 0, 0, 0}, 0}, {{3, 11, 0, 0}, 0, {0, 0, 0, 0}, 0},
    };
    // A channel counts as on when its code is non-zero. The last case, with no code 83 anywhere,
    // gives mode 0, no digital ids and no digital inputs.
    for (const auto& c : kCases) {
        std::array<bool, 4> abOn{};
        for (int ch = 0; ch < 4; ++ch)
            abOn[ch] = c.anCode[ch] != 0;
        const CPhotogateLayout layout = PhotogateLayoutFor(abOn, c.anCode);
        EXPECT_EQ(layout.nInputMode, c.nMode);
        EXPECT_EQ(layout.anDigitalChannelId, c.anIds);
        EXPECT_EQ(layout.nDigitalInputs, c.nDigitalInputs);
    }
    // Through Apply the layout's mode reaches the view's SetDecoderInputMode. The 10000 samples/s
    // matches code 83's row in the per-code table.
    Plug(0, 83);
    Apply();
    EXPECT_EQ(m_view.m_nInputMode, 1);
    EXPECT_FLOAT_EQ(m_st.m_fSampleRate, 10000.0f);
}

TEST_F(SensorDefaultsTest, MedianBlockFollowsTheRate) {
    Plug(0, 56);
    m_st.m_b3AxisSensor = 1; // the 3-axis limits alone: 50 samples/s
    Apply();
    EXPECT_EQ(m_st.m_nMedianBlock, 0); // no sensor asked for the median on this path
    // Without the 3-axis limit, code 56 keeps its 1000 samples/s and the median its table row asks
    // for.
    m_st.m_b3AxisSensor = 0;
    Apply();
    EXPECT_EQ(m_st.m_nMedianBlock, 20); // 1000 / 50
    // Neither pass exceeds the 1,048,576-sample store, so no message is raised.
    EXPECT_TRUE(m_notifier.Texts().empty());
}

// Identified codes 1022 and 1023 on the first two channels. Channels with a code turn on, the
// third stays off, unit and maximum come from code 1023's record, names come from the identified
// names, and capture settings are applied once.
TEST_F(SensorDefaultsTest, WirelessUnitChannels) {
    m_st.m_anIdentifiedCode = {1022, 1023, 0, 0};
    m_st.m_strIdentifiedName = {"Weather - T", "Weather - P", "", ""};
    ApplyChannelSensors(m_cat, m_st, m_st, m_st, m_view);
    EXPECT_EQ(m_st.m_abChannelOn[0], 1);
    EXPECT_EQ(m_st.m_abChannelOn[2], 0);
    EXPECT_EQ(m_st.m_aChannelUnit[1].nSensorCode, 1023);
    EXPECT_EQ(m_st.m_aChannelUnit[1].strUnit, "kPa");
    EXPECT_FLOAT_EQ(m_st.m_aChannelUnit[1].fMax, 110.0f);
    EXPECT_EQ(m_st.m_strSensorName[0], "Weather - T");
    EXPECT_EQ(m_view.m_nCaptureSettings, 1);
    // A unit's channels stay on only when the user enabled them.
    m_st.m_bUnitMode = 1;
    m_st.m_abChannelRange = {0x80, 0, 0, 0};
    ApplyChannelSensors(m_cat, m_st, m_st, m_st, m_view);
    EXPECT_EQ(m_st.m_abChannelOn[0], 1);
    EXPECT_EQ(m_st.m_abChannelOn[1], 0);
}

TEST_F(SensorDefaultsTest, RemoteLogDownloadKeepsTheLoggersRateCode) {
    // A logger's slow rate has its own device code; a rate outside the tables
    // is reported and leaves the code as it was instead of sending code 0.
    struct CCase {
        float fRate;
        int nSeconds;
        BYTE nPreviousCode;
        BYTE nExpectedCode;
        bool bMessage;
    };
    const CCase aCases[] = {
        {1.0f / 60.0f, 3600, 4, 1, false},
        {1.0f / 3600.0f, 36000, 4, 3, false},
        {500.0f, 10, 4, 12, false},
        {250.0f, 10, 5, 5, true},
    };
    // The notifier is cleared per case so the message check sees only that case's texts.
    for (const CCase& c : aCases) {
        m_notifier.Clear();
        m_st.m_anIdentifiedCode = {1022, 0, 0, 0};
        m_st.m_strIdentifiedName = {"Weather - T", "", "", ""};
        m_st.m_bRemoteLogLoading = 1;
        // The expected samples per tick is 40 in every case, equal to m_nRemoteLogSamples,
        // whatever the rate.
        m_st.m_nRemoteLogSamples = 40;
        SetRate(c.fRate, c.nSeconds);
        m_st.m_nDeviceRateCode = c.nPreviousCode;
        ApplyChannelSensors(m_cat, m_st, m_st, m_st, m_view);
        EXPECT_EQ(m_st.m_nDeviceRateCode, c.nExpectedCode) << c.fRate;
        if (c.bMessage)
            EXPECT_EQ(m_notifier.Texts(), std::vector<QString>{Msg::NoRateIndex}) << c.fRate;
        else
            EXPECT_TRUE(m_notifier.Texts().empty()) << c.fRate;
        EXPECT_EQ(m_st.m_nSamplesPerTick, 40);
    }
}

} // namespace

// The limit is proportional to the diameter: 54.73 gives 1000, twice it gives 2000, half gives
// 500, a tenth gives 100.
TEST(SensorDefaults, RotaryDistanceLimitScalesWithTheDiscDiameter) {
    const struct {
        float fDiameter;
        float fLimit;
    } kCases[] = {{54.73f, 1000.0f}, {109.46f, 2000.0f}, {27.365f, 500.0f}, {5.473f, 100.0f}};
    for (const auto& c : kCases)
        EXPECT_NEAR(RotaryDistanceLimit(c.fDiameter), c.fLimit, 1e-3) << c.fDiameter;
}

TEST_F(SensorDefaultsTest, TheRotaryDialogSetsTheDistanceChannelsRange) {
    const struct {
        int nCode;
        std::optional<float> answer;
        float fDiameter; ///< afterwards
        bool bRangeSet;
        float fLimit;
    } kCases[] = {
        {81, 54.73f, 54.73f, true, 1000.0f},
        {81, 109.46f, 109.46f, true, 2000.0f},
        {88, 27.365f, 27.365f, true, 500.0f},
        {81, std::nullopt, 40.0f, false, 0.0f}, // Cancel: diameter and range stay
    };
    // Each case resets the range bytes, a 40 diameter and the counters, so the dialog must show 40
    // and run once.
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.nCode << " " << c.fDiameter);
        m_st.m_abChannelRange = {};
        m_st.m_fDiscDiameter = 40.0f;
        m_view.m_nRotaryDialogs = m_view.m_nGraphRebuilds = 0;
        m_view.m_rotaryAnswer = c.answer;
        Plug(2, c.nCode);
        Apply();
        ASSERT_EQ(m_view.m_nRotaryDialogs, 1);
        EXPECT_FLOAT_EQ(m_view.m_fRotaryShown, 40.0f);
        EXPECT_TRUE(m_view.m_bDialogOpenFlag);
        EXPECT_EQ(m_st.m_bSensorDialogOpen, 0);
        EXPECT_FLOAT_EQ(m_st.m_fDiscDiameter, c.fDiameter);
        const CSensorStruct* pRecord = m_cat.SensorAt(m_st.m_anSensorIndex[2]);
        ASSERT_NE(pRecord, nullptr);
        // After an answer the range is ±limit. After Cancel the channel keeps its catalogue
        // record's minimum and maximum.
        const float fMin = c.bRangeSet ? -c.fLimit : pRecord->fMin;
        const float fMax = c.bRangeSet ? c.fLimit : pRecord->fMax;
        EXPECT_NEAR(m_st.m_aChannelUnit[2].fMin, fMin, 1e-3);
        EXPECT_NEAR(m_st.m_aChannelUnit[2].fMax, fMax, 1e-3);
        EXPECT_NEAR(m_view.m_adYMin[2], fMin, 1e-3);
        EXPECT_NEAR(m_view.m_adYMax[2], fMax, 1e-3);
        // The graph is rebuilt only when the range changed.
        EXPECT_EQ(m_view.m_nGraphRebuilds, c.bRangeSet ? 1 : 0);
    }
}

// Two code-81 sensors open one dialog. The 109.46 answer gives channel index 1 a 2000 maximum,
// while index 3 keeps its record's maximum.
TEST_F(SensorDefaultsTest, TwoRotarySensorsOpenTheDialogOnceForTheFirst) {
    m_view.m_rotaryAnswer = 109.46f;
    Plug(1, 81);
    Plug(3, 81);
    Apply();
    EXPECT_EQ(m_view.m_nRotaryDialogs, 1);
    EXPECT_NEAR(m_st.m_aChannelUnit[1].fMax, 2000.0f, 1e-3);
    const CSensorStruct* pRecord = m_cat.SensorAt(m_st.m_anSensorIndex[3]);
    ASSERT_NE(pRecord, nullptr);
    EXPECT_FLOAT_EQ(m_st.m_aChannelUnit[3].fMax, pRecord->fMax);
}

// Codes 81 and 88 open the dialog in the tests above; codes 80 and 109 here do not.
TEST_F(SensorDefaultsTest, OtherSensorsOpenNoRotaryDialog) {
    m_view.m_rotaryAnswer = 109.46f;
    Plug(0, 80); // rotary angle
    Plug(1, 109);
    Apply();
    EXPECT_EQ(m_view.m_nRotaryDialogs, 0);
}

// The weather unit asks for its wiring once; its channels then carry the
// unit's temperature, humidity and the unit itself, channel 4 the internal
// temperature, and the defaults are applied again for them.
TEST_F(SensorDefaultsTest, TheWeatherUnitIsSetUpOnceOnItsChannels) {
    // One weather dialog, run with the open flag set and cleared afterwards. It sets up the
    // weather unit, switches to weather mode, shows the meter display, posts once and sets setup
    // option 1.
    Plug(1, SENSOR_WEATHER);
    Apply();
    EXPECT_EQ(m_view.m_nWeatherDialogs, 1);
    EXPECT_TRUE(m_view.m_bWeatherDialogOpenFlag);
    EXPECT_EQ(m_st.m_bSensorDialogOpen, 0);
    EXPECT_EQ(m_st.m_bWeatherSetUp.load(), 1);
    EXPECT_EQ(m_st.m_bWeatherMode, 1);
    EXPECT_EQ(m_view.m_nMeterDisplays, 1);
    EXPECT_EQ(m_view.m_nPosts, 1);
    EXPECT_EQ(m_st.m_nSetupOption, 1);
    const struct {
        int nCode;
        int nSerial;
    } kChannels[] = {{577, 18}, {587, 6}, {592, 99}};
    // Each of the first three channels gets its record's id as range byte, its group minus one,
    // option 1 and the listed serial.
    for (int ch = 0; ch < 3; ++ch) {
        SCOPED_TRACE(ch);
        const CSensorStruct* pRecord = m_cat.SensorAt(m_st.m_anSensorIndex[ch]);
        ASSERT_NE(pRecord, nullptr);
        EXPECT_EQ(pRecord->nCode, kChannels[ch].nCode);
        EXPECT_EQ(m_st.m_abChannelRange[ch], pRecord->nId);
        EXPECT_EQ(m_st.m_anSensorGroup[ch].load(), pRecord->nGroup - 1);
        EXPECT_EQ(m_st.m_anChannelOption[ch], 1);
        EXPECT_EQ(m_st.m_anUvfSerial[ch], kChannels[ch].nSerial);
    }

    // The posted message applies the defaults again: no second dialog.
    Apply();
    EXPECT_EQ(m_view.m_nWeatherDialogs, 1);
    const int kCodes[] = {577, 587, 592, 660};
    for (int ch = 0; ch < 4; ++ch) {
        EXPECT_EQ(m_st.m_aChannelUnit[ch].nSensorCode, kCodes[ch]) << ch;
        EXPECT_EQ(m_st.m_abChannelOn[ch], 1) << ch;
    }
}

TEST_F(SensorDefaultsTest, AWeatherUnitOnAChannelSwitchedOffAsksNothing) {
    // Option 0 switches the weather unit's channel off, so no dialog runs and both weather flags
    // stay 0.
    Plug(0, SENSOR_WEATHER, 0);
    Plug(1, 109);
    Apply();
    EXPECT_EQ(m_view.m_nWeatherDialogs, 0);
    EXPECT_EQ(m_st.m_bWeatherSetUp.load(), 0);
    EXPECT_EQ(m_st.m_bWeatherMode, 0);
}

// The drop counter's set-up: "No" takes the setting's volume per drop,
// "Yes" the calibrated one (the setting's when the calibration is
// cancelled); the maximum volume of the chosen setting becomes the range.
TEST_F(SensorDefaultsTest, TheDropCounterTakesItsSettingAndCalibration) {
    const struct {
        bool bCalibrate;
        std::optional<float> calibrated;
        int nSetting;
        float fTyped;
        float fVolume;
        float fMax;
        int nCalibrations;
    } kCases[] = {
        {false, std::nullopt, 2, 0.045f, 0.045f, 25.0f, 0},
        {true, 0.05f, 6, 0.045f, 0.05f, 200.0f, 1},
        {true, std::nullopt, 0, 0.03f, 0.03f, 5.0f, 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nSetting);
        // A fresh view per case zeroes the counters, so m_pState must be set again for the open
        // flag to be recorded.
        m_view = CFakeDefaultsView{};
        m_view.m_pState = &m_st;
        m_view.m_bCalibrate = c.bCalibrate;
        m_view.m_calibrated = c.calibrated;
        m_view.m_nDropSettingAnswer = c.nSetting;
        m_view.m_fDropVolumeAnswer = c.fTyped;
        // The dialog is shown setting 3 and channel index 2's 0.04 volume. The result follows the
        // answers: No keeps the typed 0.045 with setting 2 (max 25), a calibrated 0.05 with
        // setting 6 gives max 200, and a cancelled calibration keeps the typed 0.03 with setting 0
        // (max 5).
        m_st.m_nDropSetting = 3;
        m_st.m_afDropVolume[2] = 0.04f;
        Plug(2, SENSOR_DROP_COUNTER);
        Apply();
        EXPECT_EQ(m_view.m_nDropSettings, 1);
        EXPECT_EQ(m_view.m_nDropSettingShown, 3);
        EXPECT_FLOAT_EQ(m_view.m_fDropVolumeShown, 0.04f);
        EXPECT_TRUE(m_view.m_bDropDialogOpenFlag);
        EXPECT_EQ(m_st.m_bSensorDialogOpen, 0);
        EXPECT_EQ(m_view.m_nDropCalibrations, c.nCalibrations);
        EXPECT_FLOAT_EQ(m_st.m_afDropVolume[2], c.fVolume);
        EXPECT_EQ(m_st.m_nDropSetting, c.nSetting);
        EXPECT_FLOAT_EQ(m_st.m_aChannelUnit[2].fMax, c.fMax);
        EXPECT_DOUBLE_EQ(m_view.m_adYMax[2], c.fMax);
    }
}

// A setting index out of range (from an old or damaged file) is shown as the
// nearest one the list has.
TEST_F(SensorDefaultsTest, TheDropSettingShownIsAlwaysInTheList) {
    // Setting 200 is shown as 6, the highest setting the cases above use. The answer 4 gives a
    // maximum of 100.
    m_st.m_nDropSetting = 200;
    m_view.m_nDropSettingAnswer = 4;
    Plug(0, SENSOR_DROP_COUNTER);
    Apply();
    EXPECT_EQ(m_view.m_nDropSettingShown, 6);
    EXPECT_FLOAT_EQ(m_st.m_aChannelUnit[0].fMax, 100.0f);
}
