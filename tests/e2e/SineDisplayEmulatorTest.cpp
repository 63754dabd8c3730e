// A known sine from the device emulator at 1000 samples/s, from the store to
// the screen points: the store holds exactly the emulated samples, the column
// of a sample sits at its time on the time axis, and the columns of a voltage
// sensor (drawn plainly: no display median, no per-block averaging) reach the
// sine's peaks.
#include "view/HostView.h"

#include "EmulatorFixture.h"
#include "EmulatorProcess.h"
#include "TestSupport.h"
#include "acquisition/RateTables.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "sensors/SensorCatalogue.h"
#include "sensors/SensorCodes.h"
#include "sensors/SensorDefaults.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>

namespace {

constexpr int STORE_STEPS = 200000;
constexpr int WAIT_MS = 8000;
constexpr int RATE = 1000;
constexpr int SECONDS = 5;
// About +-7.3 V on the +-10 V voltage sensor (20 V over 4096 counts).
constexpr int AMPLITUDE = 1500;
constexpr int OFFSET = 2048;
constexpr long PERIOD = 400; // samples: 2.5 Hz
constexpr int CAPTURED = 3000;
/// The +-10 V voltage sensor (device group 0, id 161).
constexpr int VOLTAGE_CODE = 61;
constexpr int VOLTAGE_ID = 161;

// The emulator's sine, as its usage text defines it.
double Sine(long long n) {
    return static_cast<double>(
        std::lround(OFFSET + AMPLITUDE * std::sin(2.0 * M_PI * static_cast<double>(n % PERIOD) / PERIOD)));
}

// The calibration record the shipped sensor set gives a code (serial -1 when none).
CChannelCoef ShippedCalibration(int nCode) {
    const QString strOld = g_strInstallDir;
    SetInstallDir(StagedInstallDir());
    CRecordingNotifier quiet;
    CScopedNotifier guard(&quiet);
    CSensorCatalogue cat;
    cat.LoadAutoIdFile(UVF_FOLDER_DEFAULT);
    cat.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
    SetInstallDir(strOld);
    const auto* pCal = cat.CalibrationForCode(nCode);
    CChannelCoef coef;
    coef.nSerial = -1;
    if (pCal) coef = *pCal;
    return coef;
}

class SineDisplay : public ::testing::Test {
protected:
    ~SineDisplay() override {
        if (m_pView) ExpectNoCaptureLoss(*m_pView);
        m_pView.reset();
        m_pEmulator.reset();
    }

    CTempHome m_home;
    CTestDir m_install;
    CEmulatorSurroundings m_surroundings{m_install.Path()};
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    std::unique_ptr<CEmulatorProcess> m_pEmulator;
    std::unique_ptr<CHostView> m_pView;
};

} // namespace

TEST(SineDisplaySensorSet, TheVoltageSensorIsDrawnSampleBySample) {
    // Per-block averaging would flatten a 2.5 Hz sine at 1000 samples/s
    // into a triangle; the voltage sensor's serial keeps it off.
    const int nSerial = ShippedCalibration(VOLTAGE_CODE).nSerial;
    ASSERT_GE(nSerial, 0);
    EXPECT_FALSE(IsTraceModeSerial(nSerial)) << "serial " << nSerial;
}

TEST_F(SineDisplay, TheColumnsOfACapturedSineSitAtTheirTimesAndReachItsPeaks) {
    m_pEmulator = std::make_unique<CEmulatorProcess>(
        QStringList{"--sensor", QString("1:0:%1").arg(VOLTAGE_ID), "--wave",
                    QString("1:sine:%1:%2:%3").arg(AMPLITUDE).arg(PERIOD).arg(OFFSET)},
        m_surroundings.LinkPath());
    ASSERT_FALSE(m_pEmulator->WaitForPort(WAIT_MS).isEmpty());
    m_pView = std::make_unique<CHostView>(nullptr, STORE_STEPS);
    CHostView& v = *m_pView;
    v.OnInitialUpdate();
    ASSERT_EQ(v.m_bDisconnected, 0);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        v.m_anSensorGroup[ch] = -1;
    v.m_abChannelRange[0] = VOLTAGE_ID;
    v.m_abChannelOn[0] = 1;
    v.m_aChannelUnit[0].nSensorCode = VOLTAGE_CODE;
    v.m_anIdentifiedCode[0] = VOLTAGE_CODE;
    v.m_anSensorGroup[0] = 0;

    v.m_nRateCode = RATE;
    v.m_fSampleRate = SampleRateForRateCode(RATE);
    ASSERT_EQ(v.m_fSampleRate, 1000.0f);
    const auto code = DeviceCodeForSampleRate(v.m_fSampleRate);
    ASSERT_TRUE(code.has_value());
    v.m_nDeviceRateCode = *code;
    v.m_nDuration = SECONDS;
    v.m_nSamplesPerTick = SamplesPerTickForRate(v.m_fSampleRate);
    v.m_bAutoStop = 0;
    ASSERT_TRUE(v.SetTotalSamples(STORE_STEPS));
    v.ApplyCaptureSettings();
    // The sensor's calibration and display flags as its defaults set them:
    // no median for a voltage sensor, per-block drawing from its serial.
    v.m_abMedian[0] = 0;
    v.m_aChannelCoef[0] = ShippedCalibration(VOLTAGE_CODE);
    v.m_aChannelUnit[0].fMin = -10.0f;
    v.m_aChannelUnit[0].fMax = 10.0f;
    v.m_adYMin[0] = -10.0;
    v.m_adYMax[0] = 10.0;
    v.m_axisY[0].SetRange(-10.0, 10.0);
    v.m_abTraceMode[0] = IsTraceModeSerial(v.m_aChannelCoef[0].nSerial) ? 1 : 0;

    v.ToggleCapture();
    ASSERT_TRUE(WaitFor([&] { return v.m_bCapturing != 0; })) << v.m_strLinkError.toStdString();
    ASSERT_TRUE(WaitFor([&] { return v.m_nSampleCount >= CAPTURED; }, WAIT_MS)) << v.m_nSampleCount;
    v.ToggleCapture();
    ASSERT_TRUE(WaitFor([&] { return v.m_nDrawState == DRAW_STOPPED && !v.m_bCapturing; }));
    const int nCount = v.m_nSampleCount;
    ASSERT_GE(nCount, CAPTURED);
    ASSERT_LT(nCount, RATE * SECONDS) << "the window must reach past the data for the checks below";

    // (1) The store holds exactly the emulated samples, none lost or thinned.
    for (int i = 0; i < nCount; ++i)
        ASSERT_EQ(v.CaptureOrderSample(0, i), Sine(i)) << "sample " << i << " of " << nCount;

    // Lay the view out on a full-HD screen, then rebuild the points.
    QImage image(QSize(1920, 1080), QImage::Format_RGB32);
    {
        QPainter painter(&image);
        v.RenderView(painter, image.size(), image.size());
    }
    v.RebuildGraph();
    const int nX = v.m_nXPointCount;
    ASSERT_GT(nX, 1000);
    EXPECT_EQ(v.m_adXMin[0], 0.0);
    EXPECT_EQ(v.m_adXMax[0], SECONDS * 1000.0);
    EXPECT_NEAR(v.m_fSamplesPerPoint, RATE * SECONDS / static_cast<double>(nX), 1e-3);
    CGraphAxis& axisX = v.m_vecAxes[0];
    CGraphAxis& axisY = v.m_axisY[0];
    const auto& cache = v.m_aColumnCache[0];
    const double dPeak = v.ConvertVoltsToValue(0, (OFFSET + AMPLITUDE) * 5.0 / 4096.0);
    const double dTrough = v.ConvertVoltsToValue(0, (OFFSET - AMPLITUDE) * 5.0 / 4096.0);
    ASSERT_NEAR(dPeak, 7.32, 0.01);
    ASSERT_NEAR(dTrough, -7.32, 0.01);

    // (2) The column of sample k lies at k / rate on the time axis, and its
    // high/low take in the sample. Peaks and troughs fall every 200 samples.
    for (long long k = PERIOD / 4; k + 1 < nCount; k += PERIOD / 2) {
        const int col = axisX.ValueToPixel(1000.0 * static_cast<double>(k) / RATE).x - v.m_rcPlot.left;
        ASSERT_GE(col, 0);
        ASSERT_LT(col, nX);
        ASSERT_TRUE(cache.abHas[col]) << "column " << col;
        const double dValue = v.ConvertVoltsToValue(0, Sine(k) * 5.0 / 4096.0);
        const bool bPeak = (k / (PERIOD / 2)) % 2 == 0;
        if (bPeak)
            EXPECT_NEAR(cache.adHigh[col], dValue, 1e-6) << "sample " << k << " column " << col;
        else
            EXPECT_NEAR(cache.adLow[col], dValue, 1e-6) << "sample " << k << " column " << col;
        EXPECT_LE(cache.adLow[col], dValue + 1e-6);
        EXPECT_GE(cache.adHigh[col], dValue - 1e-6);
        // The drawn points are the axis's pixels of those values, at that column.
        EXPECT_EQ(v.m_aPointIndex[0][2 * col], col);
        EXPECT_EQ(v.m_aPlotPoints[0][2 * col], axisY.ValueToPixel(cache.adHigh[col]).y);
        EXPECT_EQ(v.m_aPlotPoints[0][2 * col + 1], axisY.ValueToPixel(cache.adLow[col]).y);
    }
    // The data end where the samples end.
    const int nLastCol = axisX.ValueToPixel(1000.0 * (nCount - 1) / RATE).x - v.m_rcPlot.left;
    EXPECT_TRUE(cache.abHas[nLastCol - 1]);
    EXPECT_FALSE(cache.abHas[std::min(nX - 1, nLastCol + 2)]);

    // (3) Over the columns the high and low reach the sine's amplitude.
    double dHigh = -1e9, dLow = 1e9;
    for (int i = 0; i < nX; ++i) {
        if (!cache.abHas[i]) continue;
        dHigh = std::max(dHigh, cache.adHigh[i]);
        dLow = std::min(dLow, cache.adLow[i]);
    }
    EXPECT_NEAR(dHigh, dPeak, 1e-6);
    EXPECT_NEAR(dLow, dTrough, 1e-6);
    EXPECT_TRUE(notifier.Texts().empty());
}
