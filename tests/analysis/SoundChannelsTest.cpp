/*
 * Checks the sound channel set-up calls against shared capture, view and sensor-setup states.
 * Turning the microphone on must move the capture onto channel index 0 with sound-card timing and
 * clear the user's other per-channel choices. Turning it off must restore the one-second defaults.
 * A stimulus channel must get its sensor and a five-second capture.
 */
#include "analysis/SoundChannels.h"

#include "TestSupport.h"
#include "acquisition/CaptureState.h"
#include "acquisition/CaptureStep.h"
#include "graph/ViewSettingsState.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorDefaults.h"

#include <gtest/gtest.h>

using namespace Sound;

namespace {
struct CStates {
    CCaptureState cap{262144};
    CViewSettingsState set;
    CSensorSetupState setup;
};
} // namespace

TEST(SoundChannelsTest, MicOnTakesChannel1AsTheChosenSensor) {
    const struct {
        int nChoice;
        const char* szName;
        int nCode;
    } kCases[] = {{0, "Sound Sensor (Sound Card)", SENSOR_SOUND_CARD},
                  {1, "Stethoscope", SENSOR_STETHOSCOPE}};
    for (const auto& c : kCases) {
        // A fresh set of states on each pass keeps one case's changes from leaking into the next.
        CStates s;
        // Channel 2 is on and current, median and trace mode are on for channel 0, and the zoom
        // level is 3, so the checks below show the set-up clears or resets each one.
        s.cap.m_abChannelOn[2] = 1;
        s.cap.m_nCurChannel = 2;
        s.setup.m_abMedian[0] = 1;
        s.setup.m_abTraceMode[0] = 1;
        s.set.m_nZoomLevel = 3;
        ASSERT_TRUE(SetUpMicChannel(s.cap, s.set, s.setup, c.nChoice));
        EXPECT_EQ(s.cap.m_strSensorName[0], c.szName);
        EXPECT_EQ(s.cap.m_aChannelUnit[0].nSensorCode, c.nCode);
        EXPECT_EQ(s.cap.m_aChannelUnit[0].strUnit, "V");
        EXPECT_EQ(s.cap.m_abChannelOn[0], 1);
        EXPECT_EQ(s.cap.m_abChannelOn[2], 0);
        EXPECT_EQ(s.cap.m_nCurChannel, 0);
        EXPECT_EQ(s.set.m_adYMin[0], -2.5);
        EXPECT_EQ(s.set.m_adYMax[0], 2.5);
        EXPECT_FLOAT_EQ(s.cap.m_aChannelUnit[0].fMin, -2.5f);
        EXPECT_EQ(s.cap.m_fSampleRate, 44100.0f);
        // 220500 is 44100 samples per second over the 5-second duration, and the 8820 per tick
        // below is 44100 / 5.
        EXPECT_EQ(s.cap.m_nTotalSamples, 220500);
        EXPECT_EQ(s.cap.m_nSamplesPerTick, 8820);
        EXPECT_EQ(s.cap.m_nDuration, 5);
        EXPECT_EQ(s.cap.m_nTimeIndex, 2);
        EXPECT_EQ(s.set.m_adXMax[3], 5000.0);
        EXPECT_EQ(s.set.m_nZoomLevel, -1);
        EXPECT_EQ(s.set.m_bMicMode, 1);
        EXPECT_EQ(s.set.m_bSensorSelectEnabled, 0);
        EXPECT_EQ(s.setup.m_abMedian[0], 0);
        EXPECT_EQ(s.setup.m_abTraceMode[0], 0);

        // Turning off must give back the defaults: 1000 samples at 1000 per second, 200 per tick
        // and a 1000 ms x range.
        SetDownMicChannel(s.cap, s.set);
        EXPECT_EQ(s.cap.m_strSensorName[0], "No Sensor");
        EXPECT_EQ(s.cap.m_aChannelUnit[0].nSensorCode, 0);
        EXPECT_EQ(s.cap.m_abChannelOn[0], 0);
        EXPECT_EQ(s.set.m_adYMax[0], 5.0);
        EXPECT_EQ(s.cap.m_fSampleRate, 1000.0f);
        EXPECT_EQ(s.cap.m_nTotalSamples, 1000);
        EXPECT_EQ(s.cap.m_nSamplesPerTick, 200);
        EXPECT_EQ(s.set.m_adXMax[1], 1000.0);
        EXPECT_EQ(s.set.m_bMicMode, 0);
        EXPECT_EQ(s.set.m_bSensorSelectEnabled, 1);
    }
}

TEST(SoundChannelsTest, StimulusChannelGetsItsSensorAndAFiveSecondCapture) {
    const struct {
        int nKind;
        const char* szName;
        int nCode;
    } kCases[] = {{STIMULUS_RANDOM_PULSE, "Random pulse", SENSOR_RANDOM_PULSE},
                  {STIMULUS_PULSE_TRAIN, "Pulse Train", SENSOR_PULSE_TRAIN}};
    for (const auto& c : kCases) {
        CStates s;
        s.cap.m_fSampleRate = 100.0f;
        SetUpStimulusChannel(s.cap, s.set, s.setup, c.nKind, 2);
        EXPECT_EQ(s.cap.m_abChannelOn[2], 1);
        EXPECT_EQ(s.cap.m_strSensorName[2], c.szName);
        EXPECT_EQ(s.cap.m_aChannelUnit[2].nSensorCode, c.nCode);
        EXPECT_TRUE(s.cap.m_aChannelUnit[2].strUnit.isEmpty());
        EXPECT_EQ(s.set.m_adYMin[2], 0.0);
        EXPECT_EQ(s.set.m_adYMax[2], 5.0);
        // With the rate preset to 100 per second, five seconds gives the 500 samples checked here,
        // and the x axis reaches 5000 ms.
        EXPECT_EQ(s.cap.m_nTotalSamples, 500);
        EXPECT_EQ(s.cap.m_nDuration, 5);
        EXPECT_EQ(s.set.m_adXMax[0], 5000.0);
    }
}
