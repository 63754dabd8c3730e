// The analyses through the view: a known signal in the store, the analysis
// list answered by the test, real mouse events for the box selection, and
// the view's state and labels afterwards.
#include "view/HostView.h"

#include "GuiSupport.h"
#include "files/CaptureFile.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "view/CommandIds.h"
#include "view/ViewModes.h"
#include "files/CaptureFile.h"
#include "resources/StringTable.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {
constexpr int SAMPLES = 10000;
constexpr double VOLTS_PER_COUNT = 5.0 / 4096.0;

/// The mouse tools' pixel/value mapping over the plot the view last painted.
class CPlotMapping : public IPlotMapping {
public:
    explicit CPlotMapping(const CHostView& view) : m_view(view) {}
    double PixelToValueX(int x) const override {
        const CRect& rc = m_view.m_rcPlot;
        return (x - rc.left) * 10000.0 / std::max(1, rc.right - rc.left);
    }
    int ValueToPixelX(double v) const override {
        const CRect& rc = m_view.m_rcPlot;
        return rc.left + static_cast<int>(v * (rc.right - rc.left) / 10000.0);
    }
    double PixelToValueY(int, int y) const override { return m_view.m_rcPlot.bottom - y; }
    int ValueToPixelY(int, double v) const override { return m_view.m_rcPlot.bottom - static_cast<int>(v); }
    CToolRect PlotRect() const override {
        const CRect& rc = m_view.m_rcPlot;
        return {rc.left, rc.top, rc.right, rc.bottom};
    }

private:
    const CHostView& m_view;
};

/// A stopped capture on channel 1 alone: nSamples counts fnCount(0), fnCount(1) ...
/// taken at fRate samples/s; the channel reads fA1 units a volt over 0 to fMax.
struct COneChannelCapture {
    float fRate;
    int nDuration;
    int nSamples;
    int nSamplesPerTick;
    int nSensorCode;
    float fMax;
    float fA1;
};

void FillOneChannel(CHostView& v, const COneChannelCapture& c, const std::function<double(int)>& fnCount) {
    v.m_fSampleRate = c.fRate;
    v.m_nDuration = c.nDuration;
    v.m_nTotalSamples = c.nSamples;
    v.m_nSamplesPerTick = c.nSamplesPerTick;
    v.m_abChannelOn[0] = 1;
    v.m_nChannelCombo = 0;
    v.m_nCurChannel = 0;
    CChannelUnitInfo& unit = v.m_aChannelUnit[0];
    unit.fMin = 0.0f;
    unit.fMax = c.fMax;
    unit.nDecimals = 2;
    unit.nSensorCode = c.nSensorCode;
    unit.strUnit = QStringLiteral("V");
    v.m_aChannelCoef[0].nCalType = 1;
    v.m_aChannelCoef[0].afA[1] = c.fA1;
    for (int i = 0; i < c.nSamples; ++i)
        v.m_aSampleStore.SetSample(0, i, fnCount(i));
    v.m_nSampleCount = c.nSamples;
    v.m_bStoreFromZero = 1;
    v.m_nDrawState = DRAW_STOPPED;
}

struct CAnalysisViewFixture : ::testing::Test {
    CAnalysisViewFixture() : m_strOldInstall(g_strInstallDir) {
        SetInstallDir(m_install.Path());
        view.m_fnChooseAnalysis = [this](int& nIndex) {
            ++nChooserCalls;
            nIndex = nChoice;
            return true;
        };
        view.m_pPlotMapping = &mapping;
        view.resize(1200, 700);
    }
    ~CAnalysisViewFixture() override { SetInstallDir(m_strOldInstall); }

    /// A stopped capture of 10 s at 1000 samples/s on channel 1 (volts = value).
    void Capture(const std::function<double(int)>& fnCount) {
        FillOneChannel(view, {1000.0f, 10, SAMPLES, 200, 1, 5.0f, 1.0f}, fnCount);
        view.m_aChannelUnit[1].strUnit = QStringLiteral("N");
        view.m_aChannelUnit[1].nSensorCode = 7;
        view.m_adXMin.fill(0.0);
        view.m_adXMax.fill(10000.0);
        view.m_pipeline.InvalidateStore();
        view.RebuildGraph();
        Render();
    }
    /// Paints the view (the plot's layout and the screen points follow the paint).
    QImage Render() {
        QImage image(QSize(1200, 700), QImage::Format_RGB32);
        for (int k = 0; k < 2; ++k) {
            QPainter painter(&image);
            view.RenderView(painter, image.size(), QSize(1920, 1080));
        }
        return image;
    }
    void Choose(int nIndex) {
        nChoice = nIndex;
        view.OnCommand(ID_ANALYSIS_SELECTION);
    }
    void Mouse(QEvent::Type eType, int x, int y, Qt::MouseButtons buttons) {
        const QPointF pt(x, y);
        QMouseEvent event(eType, pt, pt, eType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &event);
    }
    /// A box drawn with the measurement tool from x1 to x2 (client pixels).
    void DragBox(int x1, int x2) {
        view.OnCommand(ID_MEASUREMENT);
        const int y = (view.m_rcPlot.top + view.m_rcPlot.bottom) / 2;
        Mouse(QEvent::MouseButtonPress, x1, y, Qt::LeftButton);
        Mouse(QEvent::MouseMove, (x1 + x2) / 2, y + 10, Qt::LeftButton);
        Mouse(QEvent::MouseMove, x2, y + 20, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, x2, y + 20, Qt::NoButton);
    }
    static double MaxAbs(const std::vector<double>& ad, std::size_t nFrom, std::size_t nTo) {
        double d = 0.0;
        for (std::size_t i = nFrom; i < std::min(nTo, ad.size()); ++i)
            d = std::max(d, std::fabs(ad[i]));
        return d;
    }

    CTempHome m_home;
    CTestDir m_install;
    QString m_strOldInstall;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    CHostView view{nullptr, SAMPLES};
    CPlotMapping mapping{view};
    int nChoice = 0;
    int nChooserCalls = 0;
};

// A sine of period 2.5 s and amplitude 1500 counts: its derivative's
// amplitude is 1500 x 5/4096 V x 2 pi / 2.5 s = 4.60 V/s, the second
// derivative's 11.57 V/s².
double SineCount(int i) {
    return 2048.0 + 1500.0 * std::sin(2.0 * M_PI * i / 2500.0);
}
constexpr double SINE_AMPLITUDE = 1500.0 * VOLTS_PER_COUNT;
constexpr double OMEGA = 2.0 * M_PI / 2.5;

} // namespace

TEST_F(CAnalysisViewFixture, DifferentiationTwiceGivesBothDerivativeChannels) {
    Capture(SineCount);
    Choose(ANALYSIS_DIFFERENTIATION);
    EXPECT_EQ(view.m_nAnalysisCount, 1);
    EXPECT_EQ(view.m_abChannelOn[1], 1);
    EXPECT_EQ(view.m_aChannelUnit[1].nSensorCode, SENSOR_FIRST_DERIVATIVE);
    EXPECT_EQ(view.m_aChannelUnit[1].strUnit, QStringLiteral("V /s"));
    EXPECT_EQ(view.m_strSensorName[1], QStringLiteral(" First Differentiation"));
    EXPECT_EQ(view.m_nCurChannel, 1);
    EXPECT_EQ(view.m_abDifferentiation[DIFF_FLAG_FIRST_SHOWN], 1);
    // 500 display values (one per 20 samples); the ends are cut windows.
    ASSERT_GE(view.m_adDisplay[1].size(), 400u);
    EXPECT_NEAR(MaxAbs(view.m_adDisplay[1], 10, 490), SINE_AMPLITUDE * OMEGA, 0.05 * SINE_AMPLITUDE * OMEGA);
    // The derived channel's axis covers its values.
    EXPECT_LE(view.m_adYMin[1], -0.95 * SINE_AMPLITUDE * OMEGA);
    EXPECT_GE(view.m_adYMax[1], 0.95 * SINE_AMPLITUDE * OMEGA);
    // Its trace is drawn from the derivative: its highest point stands at
    // the derivative's peak on the channel's axis, and every point it draws
    // holds a value (a zero row is no point, and would be drawn at the top).
    ASSERT_GT(view.m_anSeriesPoints[1], 100);
    int nTop = view.m_rcPlot.bottom;
    for (int i = 0; i < view.m_anSeriesPoints[1]; ++i) {
        ASSERT_NE(view.m_aPlotPoints[1][i], 0) << "point " << i << " of " << view.m_anSeriesPoints[1];
        nTop = std::min(nTop, view.m_aPlotPoints[1][i]);
    }
    const double dPeak = *std::max_element(view.m_adDisplay[1].begin(), view.m_adDisplay[1].end());
    EXPECT_NEAR(nTop, view.m_axisY[1].ValueToPixel(dPeak).y, 3);

    Choose(ANALYSIS_DIFFERENTIATION);
    EXPECT_EQ(view.m_nAnalysisCount, 2);
    EXPECT_EQ(view.m_abChannelOn[1], 0);
    EXPECT_EQ(view.m_abChannelOn[2], 1);
    EXPECT_EQ(view.m_aChannelUnit[2].nSensorCode, SENSOR_SECOND_DERIVATIVE);
    EXPECT_EQ(view.m_aChannelUnit[2].strUnit, QString::fromUtf8("V /s\u00B2"));
    EXPECT_EQ(view.m_strSensorName[2], QStringLiteral(" Second Differentiation"));
    EXPECT_EQ(view.m_nCurChannel, 2);
    EXPECT_EQ(view.m_nChannelCombo, 3);
    EXPECT_NEAR(MaxAbs(view.m_adDisplay[2], 20, 480), SINE_AMPLITUDE * OMEGA * OMEGA,
                0.06 * SINE_AMPLITUDE * OMEGA * OMEGA);

    // A third choice has nothing left to compute.
    Choose(ANALYSIS_DIFFERENTIATION);
    EXPECT_EQ(view.m_nAnalysisCount, 2);
    EXPECT_EQ(view.m_abChannelOn[2], 1);
    Render();
}

TEST_F(CAnalysisViewFixture, ASavedDerivativeIsShownAgainAfterReopening) {
    Capture(SineCount);
    Choose(ANALYSIS_DIFFERENTIATION);
    ASSERT_EQ(view.m_nAnalysisCount, 1);
    const QString strPath = m_install.Path() + QStringLiteral("/derivative.tka");
    view.m_fnAskSaveFileName = AnswerSaveAs(strPath);
    view.OnFileSaveAs();
    ASSERT_EQ(view.m_bLastSaveDone, 1);

    // A load takes the channels' sensors from a sensor set: the shipped one.
    CSensorCatalogue catalogue;
    SetInstallDir(StagedInstallDir());
    catalogue.LoadSensorDefinitions(UVF_FOLDER_DEFAULT);
    SetInstallDir(m_install.Path());
    CHostView reopened(nullptr, SAMPLES);
    reopened.SetSensorCatalogue(&catalogue);
    reopened.resize(1200, 700);
    reopened.m_strCurrentFile = strPath;
    ASSERT_TRUE(reopened.LoadCaptureFile());
    EXPECT_EQ(reopened.m_abChannelOn[1], 1);
    EXPECT_EQ(reopened.m_aChannelUnit[1].nSensorCode, SENSOR_FIRST_DERIVATIVE);
    EXPECT_EQ(reopened.m_abDifferentiation[DIFF_FLAG_FIRST_SHOWN], 1);
    EXPECT_EQ(reopened.m_nAnalysisCount, 1);
    // The test's own calibration of channel 1 (the set has none for its
    // code), then the load's last step again: the derivative is computed from
    // channel 1 with the variant the file names.
    reopened.m_aChannelCoef[0] = view.m_aChannelCoef[0];
    reopened.m_aChannelUnit[0].fMin = 0.0f;
    reopened.m_aChannelUnit[0].fMax = 5.0f;
    reopened.RerunAnalysesAfterLoad();
    EXPECT_EQ(reopened.m_nAnalysisCount, 1);
    // A sine of amplitude A gives a cosine of amplitude A x omega.
    ASSERT_GE(reopened.m_adDisplay[0].size(), 400u);
    ASSERT_GE(reopened.m_adDisplay[1].size(), 400u);
    double dMin = 1e300, dMax = -1e300;
    for (std::size_t i = 10; i < 490; ++i) {
        dMin = std::min(dMin, reopened.m_adDisplay[0][i]);
        dMax = std::max(dMax, reopened.m_adDisplay[0][i]);
    }
    const double dAmplitude = (dMax - dMin) / 2.0;
    ASSERT_GT(dAmplitude, 0.0);
    EXPECT_NEAR(MaxAbs(reopened.m_adDisplay[1], 10, 490), dAmplitude * OMEGA, 0.05 * dAmplitude * OMEGA);
}

TEST_F(CAnalysisViewFixture, ClearRemovesTheDerivedChannelsAndResetsTheCounter) {
    Capture(SineCount);
    Choose(ANALYSIS_DIFFERENTIATION);
    Choose(ANALYSIS_DIFFERENTIATION);
    view.m_bDataSaved = 1;
    view.OnCommand(ID_CLEAR_LOGGED_GRAPH);
    EXPECT_EQ(view.m_abChannelOn[1], 0);
    EXPECT_EQ(view.m_abChannelOn[2], 0);
    EXPECT_EQ(view.m_abDifferentiation[DIFF_FLAG_SECOND_SHOWN], 0);
    EXPECT_EQ(view.m_nAnalysisCount, 0);
    EXPECT_EQ(view.m_nCurChannel, 0);
}

// Clear with an unsaved capture whose derivative is shown: the question
// comes while the derivative is still there, and saving writes it; the
// clear then gives way to the save.
TEST_F(CAnalysisViewFixture, ClearAsksAboutUnsavedDataBeforeTheDerivativeGoes) {
    Capture(SineCount);
    Choose(ANALYSIS_DIFFERENTIATION);
    ASSERT_EQ(view.m_abChannelOn[1], 1);
    view.m_bDataSaved = 0;
    int nAsked = 0;
    BYTE bDerivativeAtQuestion = 0;
    view.m_fnConfirm = [&](int nTemplate) {
        EXPECT_EQ(nTemplate, ViewModes::IDD_DNS_SAVED);
        ++nAsked;
        bDerivativeAtQuestion = view.m_abChannelOn[1];
        return true;
    };
    const QString strPath = m_install.Path() + QStringLiteral("/before-clear.tka");
    view.m_fnAskSaveFileName = AnswerSaveAs(strPath);
    view.OnCommand(ID_CLEAR_LOGGED_GRAPH);
    EXPECT_EQ(nAsked, 1);
    EXPECT_EQ(bDerivativeAtQuestion, 1);
    ASSERT_EQ(view.m_bLastSaveDone, 1);
    EXPECT_EQ(view.m_abChannelOn[1], 1) << "saving instead of clearing keeps what is shown";
    EXPECT_EQ(view.m_nSampleCount, SAMPLES);

    CCaptureFileData data;
    QString strError;
    ASSERT_TRUE(ReadCaptureFileData(strPath, false, SAMPLES, data, strError)) << strError.toStdString();
    EXPECT_EQ(data.nSampleCount, SAMPLES);
    EXPECT_EQ(data.abChannelOn[0], 1);
    EXPECT_EQ(data.abChannelOn[1], 1);
    EXPECT_EQ(data.anSensorCode[1], SENSOR_FIRST_DERIVATIVE);

    // Asked again, No: everything goes.
    view.m_bDataSaved = 0;
    view.m_fnConfirm = [&](int) {
        ++nAsked;
        return false;
    };
    view.OnCommand(ID_CLEAR_LOGGED_GRAPH);
    EXPECT_EQ(nAsked, 2);
    EXPECT_EQ(view.m_abChannelOn[1], 0);
    EXPECT_EQ(view.m_nSampleCount, 0);
}

TEST_F(CAnalysisViewFixture, AnalysesWaitWhileACaptureRuns) {
    Capture(SineCount);
    view.m_bCapturing = 1;
    Choose(ANALYSIS_DIFFERENTIATION);
    view.OnCommand(ID_LINEAR_REGRESSION);
    EXPECT_EQ(nChooserCalls, 0);
    EXPECT_EQ(view.m_nAnalysisCount, 0);
    EXPECT_EQ(view.m_abChannelOn[1], 0);
    EXPECT_EQ(view.m_bDataAnalysis, 0);
    view.m_bCapturing = 0;
}

// A ramp of 0.5 V/s for the first 5 s, then flat: a box over the ramp gives
// its line; the whole plot would not.
double RampThenFlat(int i) {
    // 0.5 V/s x i / 1000 s, in counts of 5/4096 V.
    return std::min(i, 5000) * 0.0005 * 4096.0 / 5.0;
}

TEST_F(CAnalysisViewFixture, RegressionOverABoxShowsItsLineAndLabel) {
    Capture(RampThenFlat);
    view.m_strSensorName[0] = QStringLiteral("Voltage");
    view.m_strSensorName[1] = QStringLiteral("Force");
    const CRect rc = view.m_rcPlot;
    const int w = rc.right - rc.left;
    view.m_bBoxSelect = {0, 1};
    view.m_anBoxSelect = {rc.left + w / 10, rc.left + 4 * w / 10};
    Choose(ANALYSIS_LINEAR_REGRESSION);

    EXPECT_EQ(view.m_bDataAnalysis, 1);
    EXPECT_EQ(view.m_bLinearRegression, 1);
    EXPECT_EQ(view.m_nRegressionLineChannel, 2);
    EXPECT_EQ(view.m_abChannelOn[1], 1);
    EXPECT_EQ(view.m_aChannelUnit[1].nSensorCode, SENSOR_REGRESSION_LINE);
    EXPECT_EQ(view.m_aChannelUnit[1].strUnit, QStringLiteral("V"));
    // The line is titled after the channel it fits, not after the sensor
    // its own channel had.
    EXPECT_EQ(view.m_strSensorName[1], QStringLiteral("Voltage"));
    const CGraphLabel& label = view.m_aLabel[LABEL_ANALYSIS];
    EXPECT_TRUE(label.m_bVisible);
    // 0.5 V/s shown per second (a 10 s span), the line through 0.
    EXPECT_TRUE(label.m_strText.startsWith(QStringLiteral("  y = 0.500 x + 0.0"))) << label.m_strText.toStdString();
    EXPECT_TRUE(label.m_strText.contains(QRegularExpression(QString::fromUtf8("\n  R\u00B2 = (1\\.0000|0\\.9999)"))))
        << label.m_strText.toStdString();
    // The line's points lie on channel 1's axis: at 8 s (past the ramp) it
    // goes on rising above the flat signal.
    const int j = 8 * view.m_nXPointCount / 10;
    EXPECT_LT(view.m_aPlotPoints[1][2 * j], view.m_aPlotPoints[0][2 * j] - 5);
}

TEST_F(CAnalysisViewFixture, ExitAnalysisRestoresTheViewAfterTwoRegressions) {
    Capture(RampThenFlat);
    const double dYMin = view.m_adYMin[0], dYMax = view.m_adYMax[0];
    view.m_strSensorName[0] = QStringLiteral("Voltage");
    view.m_strSensorName[1] = QStringLiteral("Force");
    Choose(ANALYSIS_LINEAR_REGRESSION);
    Choose(ANALYSIS_LINEAR_REGRESSION);
    ASSERT_EQ(view.m_bDataAnalysis, 1);
    ASSERT_EQ(view.m_strSensorName[1], QStringLiteral("Voltage"));
    view.OnCommand(ID_EXIT_ANALYSIS);
    EXPECT_EQ(view.m_bDataAnalysis, 0);
    EXPECT_EQ(view.m_bLinearRegression, 0);
    EXPECT_EQ(view.m_nRegressionLineChannel, 0);
    EXPECT_FALSE(view.m_aLabel[LABEL_ANALYSIS].m_bVisible);
    EXPECT_FALSE(view.m_aLabel[LABEL_MEASURE].m_bVisible);
    EXPECT_EQ(view.m_abChannelOn[0], 1);
    EXPECT_EQ(view.m_abChannelOn[1], 0);
    EXPECT_EQ(view.m_nChannelCombo, 0);
    EXPECT_EQ(view.m_nCurChannel, 0);
    EXPECT_EQ(view.m_aChannelUnit[1].strUnit, QStringLiteral("N"));
    EXPECT_EQ(view.m_aChannelUnit[1].nSensorCode, 7);
    EXPECT_EQ(view.m_strSensorName[1], QStringLiteral("Force"));
    EXPECT_DOUBLE_EQ(view.m_adYMin[0], dYMin);
    EXPECT_DOUBLE_EQ(view.m_adYMax[0], dYMax);
}

TEST_F(CAnalysisViewFixture, StatisticsFollowTheEndOfABoxSelection) {
    Capture([](int) { return 2048.0; });
    view.show();
    const CRect rc = view.m_rcPlot;
    const int w = rc.right - rc.left;
    DragBox(rc.left + w / 4, rc.left + w / 2);
    EXPECT_EQ(view.m_bBoxSelect[1], 1);
    const CGraphLabel& label = view.m_aLabel[LABEL_MEASURE];
    EXPECT_TRUE(label.m_bVisible);
    EXPECT_TRUE(label.m_strText.startsWith(QStringLiteral("Mean: 2.500 V\nStd Dev: 0.000 V\nMax: 2.500 V, Min: 2.500 V\n")))
        << label.m_strText.toStdString();
    // A quarter of the 10 s plot.
    EXPECT_TRUE(label.m_strText.contains(QStringLiteral("- Time diff: 2.4"))) << label.m_strText.toStdString();
    EXPECT_EQ(view.m_abDifferentiation[DIFF_FLAG_STATISTICS], 1);
    EXPECT_EQ(view.m_nRegressionChannel, 1);
}

TEST_F(CAnalysisViewFixture, ABoxSelectionInDataAnalysisLeavesItFirst) {
    Capture(RampThenFlat);
    view.show();
    Choose(ANALYSIS_LINEAR_REGRESSION);
    ASSERT_EQ(view.m_bDataAnalysis, 1);
    Render();
    const CRect rc = view.m_rcPlot;
    const int w = rc.right - rc.left;
    DragBox(rc.left + w / 10, rc.left + w / 5);
    EXPECT_EQ(view.m_bDataAnalysis, 0);
    EXPECT_EQ(view.m_abChannelOn[1], 0);
    EXPECT_FALSE(view.m_aLabel[LABEL_ANALYSIS].m_bVisible);
    EXPECT_TRUE(view.m_aLabel[LABEL_MEASURE].m_bVisible);
    EXPECT_TRUE(view.m_aLabel[LABEL_MEASURE].m_strText.startsWith(QStringLiteral("Mean: ")));
}

TEST_F(CAnalysisViewFixture, ClearAfterARegressionDoesNotAskToLeaveTheAnalysisAgain) {
    Capture(SineCount);
    Choose(ANALYSIS_DIFFERENTIATION);
    Choose(ANALYSIS_LINEAR_REGRESSION);
    ASSERT_EQ(view.m_bDataAnalysis, 1);
    view.m_bDataSaved = 1;
    std::vector<int> asked;
    view.m_fnConfirm = [&asked](int nTemplate) {
        asked.push_back(nTemplate);
        return true;
    };
    view.OnCommand(ID_CLEAR_LOGGED_GRAPH);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(view.m_bDataAnalysis, 0);
    EXPECT_EQ(view.m_abChannelOn[1], 0);
    EXPECT_EQ(view.m_nSampleCount, 0);
}

namespace {
// A rotary-motion angle (sensor code 80) that steps up every 50 samples.
double AngleSteps(int i) {
    return 1000.0 + (i / 50) * 4.0;
}
constexpr int ROTARY_ANGLE = 80;
} // namespace

TEST_F(CAnalysisViewFixture, ExitAnalysisLeavesTheTitlesAndEndsTheVelocityDisplay) {
    Capture(AngleSteps);
    view.m_aChannelUnit[0].nSensorCode = ROTARY_ANGLE;
    view.m_strSensorName[0] = QStringLiteral("Rotary Motion");
    view.m_strSensorName[1] = QStringLiteral("Force");
    Choose(ANALYSIS_ROTARY_SPEED);
    ASSERT_EQ(view.m_bDataAnalysis, 1);
    ASSERT_EQ(view.m_bVelocityTime, 1);
    ASSERT_EQ(view.m_abChannelOn[1], 1);
    EXPECT_EQ(view.m_aChannelUnit[1].nSensorCode, SENSOR_ANGULAR_VELOCITY);
    EXPECT_EQ(view.m_strSensorName[1], QStringLiteral("CH - Velocity Time"));

    view.OnCommand(ID_EXIT_ANALYSIS);
    EXPECT_EQ(view.m_bDataAnalysis, 0);
    // The velocity channel goes with its saved active flag; the titles stay.
    EXPECT_EQ(view.m_abChannelOn[1], 0);
    EXPECT_EQ(view.m_aChannelUnit[1].nSensorCode, 7);
    EXPECT_EQ(view.m_strSensorName[0], QStringLiteral("Rotary Motion"));
    EXPECT_EQ(view.m_strSensorName[1], QStringLiteral("CH - Velocity Time"));
    EXPECT_EQ(view.m_bVelocityTime, 0);
}

// The velocity display ends with the analysis mode it belongs to. Were it
// left on after a box selection ended the mode, the next Clear would leave
// the analysis once more and stop there (no box), clearing nothing.
TEST_F(CAnalysisViewFixture, ClearAfterAVelocityDisplayWasLeftClearsTheGraph) {
    Capture(AngleSteps);
    view.m_aChannelUnit[0].nSensorCode = ROTARY_ANGLE;
    view.show();
    Choose(ANALYSIS_ROTARY_SPEED);
    ASSERT_EQ(view.m_bDataAnalysis, 1);
    Render();
    const CRect rc = view.m_rcPlot;
    const int w = rc.right - rc.left;
    DragBox(rc.left + w / 10, rc.left + w / 5);
    ASSERT_EQ(view.m_bDataAnalysis, 0);
    // A click without a drag: the box goes.
    const int x = rc.left + w / 2, y = (rc.top + rc.bottom) / 2;
    Mouse(QEvent::MouseButtonPress, x, y, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, x, y, Qt::NoButton);
    ASSERT_EQ(view.m_bBoxSelect[1], 0);
    view.m_bDataSaved = 1;
    view.OnCommand(ID_CLEAR_LOGGED_GRAPH);
    EXPECT_EQ(view.m_nSampleCount, 0);
    EXPECT_EQ(view.m_abChannelOn[0], 1);
    EXPECT_EQ(view.m_abChannelOn[1], 0);
}

TEST_F(CAnalysisViewFixture, TheChannelOneVersusTwoDerivativeKeepsTheZoomAndTheOtherRanges) {
    Capture(SineCount);
    // Channel 2 (the X axis of Ch1 vs Ch2): a ramp over the capture.
    view.m_abChannelOn[1] = 1;
    view.m_nChannelCombo = 1;
    CChannelUnitInfo& unit2 = view.m_aChannelUnit[1];
    unit2.fMin = 0.0f;
    unit2.fMax = 5.0f;
    unit2.nDecimals = 2;
    view.m_aChannelCoef[1] = view.m_aChannelCoef[0];
    for (int i = 0; i < SAMPLES; ++i)
        view.m_aSampleStore.SetSample(1, i, 100.0 + i * 0.3);
    view.m_pipeline.InvalidateStore();
    view.RebuildGraph();
    view.OnCommand(ID_CHN1_VS_CHN2);
    ASSERT_EQ(view.m_bXYMode, 1);
    Render();
    // A zoomed view with channel 1 shown over a range of its own.
    view.m_nZoomLevel = 3;
    view.m_adYMin[0] = 0.5;
    view.m_adYMax[0] = 4.5;
    view.m_axisY[0].SetRange(0.5, 4.5);
    const double dYMin1 = view.m_adYMin[1], dYMax1 = view.m_adYMax[1];
    const double dAxisMin1 = view.m_axisY[1].m_dMin, dAxisMax1 = view.m_axisY[1].m_dMax;

    Choose(ANALYSIS_DIFFERENTIATION);
    ASSERT_EQ(view.m_abChannelOn[2], 1);
    EXPECT_EQ(view.m_aChannelUnit[2].nSensorCode, SENSOR_FIRST_DERIVATIVE);
    EXPECT_EQ(view.m_nCurChannel, 2);
    EXPECT_EQ(view.m_nAnalysisCount, 1);
    EXPECT_EQ(view.m_nZoomLevel, 3);
    EXPECT_DOUBLE_EQ(view.m_adYMin[0], 0.5);
    EXPECT_DOUBLE_EQ(view.m_adYMax[0], 4.5);
    EXPECT_DOUBLE_EQ(view.m_axisY[0].m_dMin, 0.5);
    EXPECT_DOUBLE_EQ(view.m_axisY[0].m_dMax, 4.5);
    EXPECT_DOUBLE_EQ(view.m_adYMin[1], dYMin1);
    EXPECT_DOUBLE_EQ(view.m_adYMax[1], dYMax1);
    EXPECT_DOUBLE_EQ(view.m_axisY[1].m_dMin, dAxisMin1);
    EXPECT_DOUBLE_EQ(view.m_axisY[1].m_dMax, dAxisMax1);
    // The derivative's own range covers its values.
    const int n = std::min<int>(view.m_nDownscaleCount, static_cast<int>(view.m_adDisplay[2].size()));
    ASSERT_GT(n, 100);
    for (int i = 0; i < n; i += 7) {
        EXPECT_GE(view.m_adDisplay[2][i], view.m_adYMin[2] - 1e-9) << i;
        EXPECT_LE(view.m_adDisplay[2][i], view.m_adYMax[2] + 1e-9) << i;
    }
}

// --- A capture stopped before its time ------------------------------------------------

TEST_F(CAnalysisViewFixture, RegressionWithoutABoxFitsOnlyTheCapturedPartOfAnEarlyStoppedCapture) {
    // A whole 10 s capture was shown before; this one, a ramp of 0.5 V/s,
    // stopped after 4 s on the same 10 s axis. The columns past 4 s hold
    // nothing of it.
    Capture(SineCount);
    for (int i = 0; i < 4000; ++i)
        view.m_aSampleStore.SetSample(0, i, i * 0.0005 * 4096.0 / 5.0);
    view.m_nSampleCount = 4000;
    view.m_pipeline.InvalidateStore();
    view.RebuildGraph();
    Render();
    Choose(ANALYSIS_LINEAR_REGRESSION);

    EXPECT_TRUE(notifier.Texts().empty());
    ASSERT_EQ(view.m_bLinearRegression, 1);
    const CGraphLabel& label = view.m_aLabel[LABEL_ANALYSIS];
    EXPECT_TRUE(label.m_strText.startsWith(QStringLiteral("  y = 0.500 x + 0.0"))) << label.m_strText.toStdString();
    EXPECT_TRUE(label.m_strText.contains(QRegularExpression(QString::fromUtf8("\n  R\u00B2 = (1\\.0000|0\\.9999)"))))
        << label.m_strText.toStdString();
    // The line still spans the plot: at 8 s it reads 4 V.
    const int j = 8 * view.m_nXPointCount / 10;
    EXPECT_NEAR(view.m_afPointTime[1][2 * j + 1], 4.0, 0.02);
}

// --- The text export of derived channels ------------------------------------------------

namespace {

/// The rows of a text export: per data row its time and the value of the
/// column headed strUnit.
std::vector<std::pair<double, double>> ExportColumn(const QString& strPath, const QString& strUnit) {
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    const QString strText =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    const QStringList lines = strText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    int nHeading = -1, nColumn = -1;
    for (int k = 0; k < lines.size() && nHeading < 0; ++k) {
        if (!lines[k].startsWith(QStringLiteral("Date\t"))) continue;
        nHeading = k;
        nColumn = static_cast<int>(lines[k].split(QLatin1Char('\t')).indexOf(strUnit));
    }
    EXPECT_GE(nColumn, 2) << strUnit.toStdString();
    std::vector<std::pair<double, double>> rows;
    if (nHeading < 0 || nColumn < 2) return rows;
    for (int k = nHeading + 1; k < lines.size(); ++k) {
        const QStringList fields = lines[k].split(QLatin1Char('\t'));
        rows.emplace_back(fields.value(1).toDouble(), fields.value(nColumn).toDouble());
    }
    return rows;
}

/// The value of the row at time t (s).
double RowAt(const std::vector<std::pair<double, double>>& rows, double t) {
    for (const auto& [dTime, dValue] : rows)
        if (std::fabs(dTime - t) < 1e-4) return dValue;
    ADD_FAILURE() << "no row at " << t << " s";
    return std::nan("");
}

// 0.04 V/s² x t²: 0.08 t V/s, 0.08 V/s².
double Parabola(int i) {
    const double t = i / 1000.0;
    return 0.04 * t * t * 4096.0 / 5.0;
}

} // namespace

TEST_F(CAnalysisViewFixture, TheTextExportWritesTheDerivativesAsTheyAreShown) {
    Capture(Parabola);
    view.m_aChannelUnit[1].nDecimals = 3;
    view.m_aChannelUnit[2].nDecimals = 3;
    const QString strPath = m_install.Path() + QStringLiteral("/derivative.csv");
    view.m_fnAskSaveFileName = AnswerSaveAs(strPath, 1);
    Choose(ANALYSIS_DIFFERENTIATION);
    ASSERT_EQ(view.m_aChannelUnit[1].nSensorCode, SENSOR_FIRST_DERIVATIVE);
    view.OnFileSaveAs();
    // One display value per 20 samples (1000 samples/s, median blocks of 4):
    // a row holds the value the screen column of its sample shows.
    const std::size_t nPer = 20;
    auto rows = ExportColumn(strPath, QStringLiteral("V /s"));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(SAMPLES));
    for (double t : {1.0, 3.0, 5.0, 7.0, 9.0}) {
        SCOPED_TRACE(t);
        // 0.08 t V/s, within the steps of the counts.
        EXPECT_NEAR(RowAt(rows, t), 0.08 * t, 0.012);
        EXPECT_NEAR(RowAt(rows, t), view.m_adDisplay[1][static_cast<std::size_t>(t * 1000) / nPer], 0.0006);
        EXPECT_NEAR(RowAt(rows, t + 0.019), view.m_adDisplay[1][static_cast<std::size_t>(t * 1000) / nPer], 0.0006);
    }

    Choose(ANALYSIS_DIFFERENTIATION);
    ASSERT_EQ(view.m_aChannelUnit[2].nSensorCode, SENSOR_SECOND_DERIVATIVE);
    QFile::remove(strPath);
    view.OnFileSaveAs();
    rows = ExportColumn(strPath, QString::fromUtf8("V /s\u00B2"));
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(SAMPLES));
    double dMean = 0.0;
    for (std::size_t i = 1000; i < 9000; ++i) {
        EXPECT_NEAR(rows[i].second, view.m_adDisplay[2][i / nPer], 0.0006) << i;
        dMean += rows[i].second / 8000.0;
    }
    // 0.08 V/s² on average (the steps of the counts make single values wander).
    EXPECT_NEAR(dMean, 0.08, 0.01);
}

TEST_F(CAnalysisViewFixture, TheTextExportWritesTheFittedLineAsItIsShown) {
    Capture(RampThenFlat);
    view.m_aChannelUnit[1].nDecimals = 2;
    const CRect rc = view.m_rcPlot;
    const int w = rc.right - rc.left;
    view.m_bBoxSelect = {0, 1};
    view.m_anBoxSelect = {rc.left + w / 10, rc.left + 4 * w / 10};
    Choose(ANALYSIS_LINEAR_REGRESSION);
    ASSERT_EQ(view.m_nRegressionLineChannel, 2);
    const QString strPath = m_install.Path() + QStringLiteral("/line.csv");
    view.m_fnAskSaveFileName = AnswerSaveAs(strPath, 1);
    view.OnFileSaveAs();
    // Both columns are headed "V": the line is the second one.
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QString strText =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    const QStringList lines = strText.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const int nHeading = static_cast<int>(lines.indexOf(QStringLiteral("Date\tTime (s)\tV\tV")));
    ASSERT_GE(nHeading, 0) << strText.left(300).toStdString();
    for (int k = nHeading + 1; k < lines.size(); k += 250) {
        const QStringList fields = lines[k].split(QLatin1Char('\t'));
        ASSERT_EQ(fields.size(), 4);
        const double t = fields[1].toDouble();
        SCOPED_TRACE(t);
        // The signal, then the line of 0.5 V/s through 0, past the ramp too.
        EXPECT_NEAR(fields[2].toDouble(), std::min(t, 5.0) * 0.5, 0.006);
        EXPECT_NEAR(fields[3].toDouble(), 0.5 * t, 0.006);
    }
}

// --- Long frequency and velocity calculations ------------------------------------------------

namespace {

/// Long enough for the calculation to run on its worker thread.
constexpr int LONG_SAMPLES = CHostView::STORE_PASS_WORKER_SAMPLES + 4000;

/// A stopped capture of LONG_SAMPLES at 10,000 samples/s on channel 1: a
/// tone whose pitch wanders about 1 kHz (for the frequency), or an angle
/// sensor turning back and forth (for the velocity).
void FillLongCapture(CHostView& v, int nAnalysis) {
    v.resize(1200, 700);
    const bool bRotary = nAnalysis == ANALYSIS_ROTARY_SPEED;
    double dPhase = 0.0;
    FillOneChannel(v,
                   {10000.0f, 120, LONG_SAMPLES, 2000, bRotary ? 80 : 1, bRotary ? 360.0f : 5.0f,
                    bRotary ? 72.0f : 1.0f},
                   [&](int i) {
                       if (bRotary)
                           return std::round(2048.0 + 1800.0 * std::sin(2.0 * M_PI * i / 23000.0) +
                                             (i * 7 % 13) - 6);
                       dPhase += 2.0 * M_PI * (1000.0 + 5.0 * std::sin(i / 50000.0)) / 10000.0;
                       return std::round(2048.0 + 1200.0 * std::sin(dPhase) + (i * 31 % 17) - 8);
                   });
    v.m_bDataSaved = 1;
    v.m_pipeline.InvalidateStore();
    v.RebuildGraph();
}

struct CLongAnalysisFixture : ::testing::TestWithParam<int> {
    CLongAnalysisFixture() : m_strOldInstall(g_strInstallDir) {
        SetInstallDir(m_install.Path());
    }
    ~CLongAnalysisFixture() override { SetInstallDir(m_strOldInstall); }

    std::unique_ptr<CHostView> MakeView(int nAnalysis) {
        auto pView = std::make_unique<CHostView>(nullptr, LONG_SAMPLES);
        pView->m_fnChooseAnalysis = [nAnalysis](int& nIndex) {
            nIndex = nAnalysis;
            return true;
        };
        pView->m_fnAskOpenFileName = [this](const QString&) {
            ++nOpenAsked;
            return QString();
        };
        FillLongCapture(*pView, nAnalysis);
        return pView;
    }
    /// Turns the event loop until the store is free (two minutes at most).
    static void FinishRun(CHostView& v) {
        QElapsedTimer clock;
        clock.start();
        while (v.IsStoreBusy() && clock.elapsed() < 120000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        EXPECT_FALSE(v.IsStoreBusy());
    }

    CTempHome m_home;
    CTestDir m_install;
    QString m_strOldInstall;
    CRecordingNotifier notifier;
    CScopedNotifier scoped{&notifier};
    int nOpenAsked = 0;
};

QString Name(int nAnalysis) {
    return nAnalysis == ANALYSIS_ROTARY_SPEED ? QStringLiteral("velocity") : QStringLiteral("frequency");
}

} // namespace

// The command returns at once with the store busy, the window turns its event
// loop while the worker calculates, and the result applied afterwards is the
// one the same command gives when it runs on the GUI thread.
TEST_P(CLongAnalysisFixture, ALongCalculationRunsBesideTheWindowAndGivesTheSameChannel) {
    const int nAnalysis = GetParam();
    auto pSync = MakeView(nAnalysis);
    pSync->m_nStorePassWorkerSamples = std::numeric_limits<int>::max();
    pSync->OnCommand(ID_ANALYSIS_SELECTION);
    ASSERT_FALSE(pSync->IsStoreBusy());
    const int t = pSync->m_nCurChannel;
    ASSERT_EQ(t, 1);

    auto pView = MakeView(nAnalysis);
    const QString strStatus = pView->m_strStatusText;
    int nTimerTurns = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++nTimerTurns; });
    ticker.start(0);
    pView->OnCommand(ID_ANALYSIS_SELECTION);
    ASSERT_TRUE(pView->IsStoreBusy()) << "a long " << Name(nAnalysis).toStdString() << " waits on the GUI thread";
    EXPECT_EQ(pView->m_strStatusText, nAnalysis == ANALYSIS_ROTARY_SPEED ? AnalysisText::CalculatingVelocity
                                                                         : AnalysisText::CalculatingFrequency);
    EXPECT_EQ(pView->cursor().shape(), Qt::BusyCursor);
    FinishRun(*pView);
    ticker.stop();
    EXPECT_GE(nTimerTurns, 1) << "the event loop turned while the worker ran";

    EXPECT_EQ(pView->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(pView->m_strStatusText, strStatus);
    EXPECT_EQ(pView->m_nCurChannel, t);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        EXPECT_EQ(pView->m_abChannelOn[ch], pSync->m_abChannelOn[ch]) << ch;
        EXPECT_EQ(pView->m_strSensorName[ch], pSync->m_strSensorName[ch]) << ch;
        EXPECT_EQ(pView->m_aChannelUnit[ch].strUnit, pSync->m_aChannelUnit[ch].strUnit) << ch;
        EXPECT_EQ(pView->m_aChannelUnit[ch].nSensorCode, pSync->m_aChannelUnit[ch].nSensorCode) << ch;
        EXPECT_EQ(pView->m_adYMin[ch], pSync->m_adYMin[ch]) << ch;
        EXPECT_EQ(pView->m_adYMax[ch], pSync->m_adYMax[ch]) << ch;
    }
    EXPECT_EQ(pView->m_bDataAnalysis, pSync->m_bDataAnalysis);
    EXPECT_EQ(pView->m_strSensorName[t], nAnalysis == ANALYSIS_ROTARY_SPEED ? AnalysisText::VelocityTimeTitle
                                                                             : AnalysisText::FrequencyTitle);
    int nDiffer = 0, nNonMid = 0;
    for (int i = 0; i < LONG_SAMPLES; ++i) {
        nDiffer += pView->m_aSampleStore.Sample(t, i) != pSync->m_aSampleStore.Sample(t, i);
        nNonMid += pSync->m_aSampleStore.Sample(t, i) != pSync->m_aSampleStore.Sample(t, 0);
    }
    EXPECT_EQ(nDiffer, 0);
    EXPECT_GT(nNonMid, 0) << "the calculated channel is not flat";
    EXPECT_TRUE(notifier.Texts().empty());
}

// What is asked of the window while the worker runs waits for its end and
// then happens after the result is applied: Start, Clear, Open; the mouse
// tools leave the store alone meanwhile; closing the window joins the worker.
TEST_P(CLongAnalysisFixture, WhatIsAskedDuringALongCalculationWaitsForItsEnd) {
    const int nAnalysis = GetParam();
    enum class EAsk { Start, Clear, Open, Mouse, Close, SensorReply };
    for (EAsk eAsk : {EAsk::Start, EAsk::Clear, EAsk::Open, EAsk::Mouse, EAsk::Close, EAsk::SensorReply}) {
        SCOPED_TRACE(static_cast<int>(eAsk));
        auto pView = MakeView(nAnalysis);
        notifier.Clear();
        nOpenAsked = 0;
        pView->OnCommand(ID_ANALYSIS_SELECTION);
        ASSERT_TRUE(pView->IsStoreBusy());
        switch (eAsk) {
        case EAsk::Start:
            pView->OnCommand(ID_START_CAPTURE);
            EXPECT_TRUE(notifier.Texts().empty()) << "Start waits for the calculation";
            EXPECT_EQ(pView->m_bCapturing, 0);
            FinishRun(*pView);
            EXPECT_EQ(pView->m_abChannelOn[1], 1) << "the result came first";
            EXPECT_EQ(notifier.Texts(), std::vector<QString>{Msg::NotConnectedCaptureAborted});
            break;
        case EAsk::Clear: {
            pView->OnCommand(ID_CLEAR_LOGGED_GRAPH);
            EXPECT_EQ(pView->m_nSampleCount, LONG_SAMPLES) << "Clear waits for the calculation";
            FinishRun(*pView);
            // As Clear does right after the calculation on the GUI thread
            // (the velocity display is left first, the frequency's capture goes).
            auto pSync = MakeView(nAnalysis);
            pSync->m_nStorePassWorkerSamples = std::numeric_limits<int>::max();
            pSync->OnCommand(ID_ANALYSIS_SELECTION);
            pSync->OnCommand(ID_CLEAR_LOGGED_GRAPH);
            EXPECT_EQ(pView->m_nSampleCount, pSync->m_nSampleCount);
            EXPECT_EQ(pView->m_bDataAnalysis, pSync->m_bDataAnalysis);
            for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
                EXPECT_EQ(pView->m_abChannelOn[ch], pSync->m_abChannelOn[ch]) << ch;
            if (nAnalysis == ANALYSIS_INSTANTANEOUS_FREQUENCY) {
                EXPECT_EQ(pView->m_nSampleCount, 0);
            }
            break;
        }
        case EAsk::Open:
            pView->OnCommand(ID_FILE_OPEN);
            EXPECT_EQ(nOpenAsked, 0) << "the open dialog waits for the calculation";
            FinishRun(*pView);
            EXPECT_EQ(nOpenAsked, 1);
            EXPECT_EQ(pView->m_nSampleCount, LONG_SAMPLES) << "the open was cancelled";
            break;
        case EAsk::Mouse: {
            const int nTool = pView->m_nMouseTool;
            const QPointF pt(600, 350);
            QMouseEvent press(QEvent::MouseButtonPress, pt, pt, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QMouseEvent release(QEvent::MouseButtonRelease, pt, pt, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            pView->OnCommand(ID_ZOOM_IN);
            QCoreApplication::sendEvent(pView.get(), &press);
            QCoreApplication::sendEvent(pView.get(), &release);
            EXPECT_EQ(pView->m_nMouseTool, nTool) << "the tool command waits too";
            // A paint of another size meanwhile draws the points it has.
            QImage image(QSize(900, 500), QImage::Format_RGB32);
            {
                QPainter painter(&image);
                pView->RenderView(painter, image.size(), QSize(1920, 1080));
            }
            FinishRun(*pView);
            break;
        }
        case EAsk::Close:
            pView.reset();
            QCoreApplication::processEvents();
            EXPECT_TRUE(notifier.Texts().empty());
            break;
        case EAsk::SensorReply: {
            // The interface reports another sensor on channel 1 while the
            // worker converts with channel 1's sensor: the reply is dropped.
            const int nCode = pView->m_aChannelUnit[0].nSensorCode;
            CSensorReport report;
            report.anGroup[0] = 0;
            report.anId[0] = 161;
            pView->m_bIdentifyPending = 1;
            EXPECT_EQ(pView->HandleReportedSensors(0, report), EIdentifyResult::Ignored);
            EXPECT_EQ(pView->m_aChannelUnit[0].nSensorCode, nCode);
            FinishRun(*pView);
            EXPECT_EQ(pView->m_aChannelUnit[0].nSensorCode, nCode);
            EXPECT_TRUE(notifier.Texts().empty());
            break;
        }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FrequencyAndVelocity, CLongAnalysisFixture,
                         ::testing::Values(static_cast<int>(ANALYSIS_INSTANTANEOUS_FREQUENCY),
                                           static_cast<int>(ANALYSIS_ROTARY_SPEED)),
                         [](const ::testing::TestParamInfo<int>& info) { return Name(info.param).toStdString(); });
