/*
 * Tests ApplyCaptureSettings and ApplyCartCaptureSettings by running them against a view that logs
 * each interface call as a short text. The whole call sequence is compared, so the order of steps
 * is under test as well as the calls themselves. The view's two query methods return fixture flags
 * and are not logged; these flags steer the XY and BLE-dialog branches, whose effects show up only
 * as calls that appear or go missing. The cart variant also checks the rate, duration and sample
 * counts it writes back into CCaptureState.
 */
#include "acquisition/CaptureSettings.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>

namespace {

// Records every call as a short text, in order.
class CRecordingView : public ICaptureSettingsView {
public:
    // Filled in call order, so a test can compare the whole list with an expected sequence or
    // search it for one entry.
    QStringList m_calls;
    bool m_bXYMode = false;
    bool m_bBleSelectOpen = false;

    void StoreDocumentSensorIndexes(const std::array<WORD, CHANNEL_COUNT>& a) override {
        // Each argument is a number, so a test can match the four stored sensor indexes exactly.
        m_calls << QString("doc indexes %1 %2 %3 %4").arg(a[0]).arg(a[1]).arg(a[2]).arg(a[3]);
    }
    // The bool argument prints as 0 or 1, as the expected strings show.
    void ShowChannelTitle(int ch, bool b) override { m_calls << QString("title %1 %2").arg(ch).arg(b); }
    void SetDecoderChannelSensor(int ch, int nCode, bool b16) override {
        m_calls << QString("decoder sensor %1 %2 %3").arg(ch).arg(nCode).arg(b16);
    }
    void ClearTraceMode(int ch) override { m_calls << QString("trace off %1").arg(ch); }
    void SetDecoderSampleRate(float fRate, int nSeconds) override {
        // The float prints with no trailing zeros, so 500.0f becomes "500" and 50.0f becomes "50".
        m_calls << QString("decoder rate %1 %2").arg(fRate).arg(nSeconds);
    }
    void StoreDocumentCaptureSettings(int nRate, int nSeconds, BYTE nCode, BYTE nIndex) override {
        m_calls << QString("doc rate %1 %2 %3 %4").arg(nRate).arg(nSeconds).arg(nCode).arg(nIndex);
    }
    void ClearCaptureBuffers() override { m_calls << "clear"; }
    void SetupMeters() override { m_calls << "meters"; }
    void UpdateChannelTitles() override { m_calls << "titles"; }
    void ResetZoom() override { m_calls << "zoom off"; }
    bool IsXYMode() const override { return m_bXYMode; }
    void SetChannelXRanges(double dMin, double dMax) override {
        m_calls << QString("x %1 %2").arg(dMin).arg(dMax);
    }
    void ApplyTimeAxisRange() override { m_calls << "time axis"; }
    bool IsBleSelectDialogOpen() const override { return m_bBleSelectOpen; }
    void UpdateYRange() override { m_calls << "y"; }
    void CalcScreenPoints() override { m_calls << "points"; }
    void BuildTimeArrays() override { m_calls << "time arrays"; }
    void SetupGraphSeries() override { m_calls << "series"; }
    void ResetMouseTools() override { m_calls << "tools off"; }
    void LayoutChannelLegends() override { m_calls << "legends"; }
};

class CaptureSettingsTest : public ::testing::Test {
protected:
    // The constructor argument is the store capacity in steps per channel.
    CCaptureState m_state{100000};
    CRecordingView m_view;

    // Only channels 0 and 2 are on, and only channel 2 is 16-bit. The per-channel steps can
    // therefore be told apart from the steps that run for every channel.
    void SetUp() override {
        m_state.m_abChannelOn[0] = 1;
        m_state.m_abChannelOn[2] = 1;
        m_state.m_anIdentifiedCode = {51, 0, 81, 0};
        m_state.m_ab16BitChannel = {0, 0, 1, 0};
        m_state.m_anSensorIndex = {5, 0, 7, 0};
        m_state.m_fSampleRate = 500.0f;
        m_state.m_nRateCode = 500;
        m_state.m_nDeviceRateCode = 12;
        m_state.m_nDuration = 10;
        m_state.m_nTimeIndex = 4;
        m_state.m_nSampleCount = 1234;
    }
};

// A title call is made for all four channels, but decoder sensor and trace-off calls are made only
// for the active channels 0 and 2. The X range ends at duration × 1000, so 10 s gives 10000.
TEST_F(CaptureSettingsTest, AppliesInOrder) {
    ApplyCaptureSettings(m_state, m_view);
    const QStringList expected = {"doc indexes 5 0 7 0",
                                  "title 0 1",
                                  "title 1 0",
                                  "title 2 1",
                                  "title 3 0",
                                  "decoder sensor 0 51 0",
                                  "trace off 0",
                                  "decoder sensor 2 81 1",
                                  "trace off 2",
                                  "decoder rate 500 10",
                                  "doc rate 500 10 12 4",
                                  "clear",
                                  "meters",
                                  "titles",
                                  "zoom off",
                                  "x 0 10000",
                                  "time axis",
                                  "y",
                                  "points",
                                  "time arrays",
                                  "series",
                                  "tools off",
                                  "legends"};
    EXPECT_EQ(m_view.m_calls, expected);
    // Applying the settings drops any samples already counted and flags the time base as changed.
    EXPECT_EQ(m_state.m_nSampleCount.load(), 0);
    EXPECT_EQ(m_state.m_bTimeChanged, 1);
}

// Each case flips one flag. With own data plotted, the X call changes from "x 0 10000" to "x 1 5".
// XY mode removes the X range call. An open BLE select dialog removes the Y update. The time axis
// call is made in every case.
TEST_F(CaptureSettingsTest, XRangeAndYRangeRules) {
    struct CCase {
        bool bXY, bOwnData, bBleOpen;
        const char* xCall; // nullptr: no X range call
        bool bY;
    };
    for (const CCase c : {CCase{false, true, false, "x 1 5", true}, CCase{true, false, false, nullptr, true},
                          CCase{false, false, true, "x 0 10000", false}}) {
        CRecordingView view;
        view.m_bXYMode = c.bXY;
        view.m_bBleSelectOpen = c.bBleOpen;
        m_state.m_bOwnDataPlotted = c.bOwnData ? 1 : 0;
        ApplyCaptureSettings(m_state, view);
        // The anchored pattern picks only the X range entries and leaves out "time axis" and "time
        // arrays".
        const auto xCalls = view.m_calls.filter(QRegularExpression("^x "));
        if (c.xCall)
            EXPECT_EQ(xCalls, QStringList{c.xCall});
        else
            EXPECT_TRUE(xCalls.isEmpty());
        EXPECT_TRUE(view.m_calls.contains("time axis"));
        EXPECT_EQ(view.m_calls.contains("y"), c.bY);
    }
}

// The BLE dialog is left open on purpose: unlike ApplyCaptureSettings, the cart path must still
// update Y.
TEST_F(CaptureSettingsTest, CartSettings) {
    m_view.m_bBleSelectOpen = true;
    m_state.m_nCurChannel = 2;
    // Sensor codes are given per channel, and 0 marks an unused channel. The expected decoder
    // calls show both used channels set as 16-bit.
    ApplyCartCaptureSettings(m_state, m_view, {1011, 0, 1013, 0});
    EXPECT_EQ(m_state.m_fSampleRate.load(), 50.0f);
    EXPECT_EQ(m_state.m_nRateCode, 50);
    EXPECT_EQ(m_state.m_nDuration, 5);
    EXPECT_EQ(m_state.m_nDeviceRateCode, 2);
    EXPECT_EQ(m_state.m_nTimeIndex, 2);
    // 50 samples/s for 5 s gives 250 samples per channel.
    EXPECT_EQ(m_state.m_nTotalSamples.load(), 250);
    EXPECT_EQ(m_state.m_nSamplesPerTick.load(), 10);
    EXPECT_EQ(m_state.m_nCurChannel, 0);
    EXPECT_TRUE(m_view.m_calls.contains("decoder sensor 0 1011 1"));
    EXPECT_TRUE(m_view.m_calls.contains("decoder sensor 2 1013 1"));
    EXPECT_TRUE(m_view.m_calls.contains("decoder rate 50 5"));
    EXPECT_TRUE(m_view.m_calls.contains("x 0 5000"));
    EXPECT_TRUE(m_view.m_calls.contains("y")) << "the cart always updates the Y range";
    // The rate and block length are set before the capture is cleared.
    EXPECT_LT(m_view.m_calls.indexOf("decoder rate 50 5"), m_view.m_calls.indexOf("clear"));
}

} // namespace
