// Input My Own Data through the view's own wiring: the table plotted into
// the store, and an own-data file saved and loaded back into the table.
#include "view/HostView.h"

#include "TestSupport.h"
#include "analysis/ui/InputMyOwnData.h"
#include "app/HostApp.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"

#include <QImage>

#include <limits>
#include <gtest/gtest.h>

namespace {
struct COwnDataFixture : ::testing::Test {
    COwnDataFixture() {
        m_strOldInstall = g_strInstallDir;
        SetInstallDir(m_install.Path());
        CHostApp::m_bPrintOnStart = 1;
        CRecordingNotifier quiet;
        CScopedNotifier guard(&quiet);
        m_pView = std::make_unique<CHostView>(nullptr, 4096);
        m_pView->resize(1200, 700);
    }
    ~COwnDataFixture() override {
        m_pView.reset();
        CHostApp::m_bPrintOnStart = 0;
        SetInstallDir(m_strOldInstall);
    }
    double Value(int ch, int k) {
        return m_pView->ConvertVoltsToValue(ch, m_pView->CaptureOrderSample(ch, k) * 5.0 / 4096.0);
    }

    CTempHome m_home;
    CTestDir m_install;
    QString m_strOldInstall;
    CRecordingNotifier m_notifier;
    CScopedNotifier m_scoped{&m_notifier};
    std::unique_ptr<CHostView> m_pView;
};
} // namespace

TEST_F(COwnDataFixture, ThreeRowsPlotAsFourSamplesOnXOneToFive) {
    CHostView& v = *m_pView;
    COwnDataTable& table = v.OwnDataDialog()->Table();
    ASSERT_TRUE(table.SetChannelColumn(1, "Height", "cm", 650));
    table.SetRows({{"", "", "", "", "", "12.5", "", ""},
                   {"", "", "", "", "", "20", "", ""},
                   {"", "", "", "", "", "31", "", ""}});
    v.PlotOwnData(false);
    EXPECT_EQ(v.m_nSampleCount.load(), 4);
    EXPECT_EQ(v.m_bOwnDataPlotted.load(), 1);
    EXPECT_EQ(v.m_nRateCode, 1000);
    EXPECT_DOUBLE_EQ(v.m_adXMin[0], 1.0);
    EXPECT_DOUBLE_EQ(v.m_adXMax[0], 5.0);
    EXPECT_EQ(v.m_aChannelUnit[1].nSensorCode, 650);
    EXPECT_EQ(v.m_aChannelUnit[1].strUnit, "cm");
    const double kExpected[] = {0.0, 12.5, 20.0, 31.0};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(Value(1, k), kExpected[k], 1e-9) << k;
    EXPECT_DOUBLE_EQ(v.m_adOwnDataValues[1][2], 20.0);
}

// Every entered value gets its marker on the plotted line, whatever the
// window's width: the marker of the last row must not fall on the empty
// points past the data (y 0, the top edge of the window).
TEST_F(COwnDataFixture, EveryRowGetsItsMarkerOnTheLineAtAnyWidth) {
    CHostView& v = *m_pView;
    COwnDataTable& table = v.OwnDataDialog()->Table();
    ASSERT_TRUE(table.SetChannelColumn(1, "Height", "cm", 650));
    table.SetRows({{"", "", "", "", "", "12.5", "", ""},
                   {"", "", "", "", "", "20", "", ""},
                   {"", "", "", "", "", "31", "", ""}});
    for (int nWidth : {1000, 1200, 1300, 1600, 1607}) {
        SCOPED_TRACE(nWidth);
        v.resize(nWidth, 700);
        v.PlotOwnData(false);
        QImage img(v.size(), QImage::Format_RGB32);
        v.render(&img);
        const CGraphDataSeries* pSeries = nullptr;
        for (const CGraphDataSeries& s : v.m_vecSeries)
            if (s.m_bVisible && s.m_nYAxis == 1) pSeries = &s;
        ASSERT_NE(pSeries, nullptr);
        const std::vector<int> anMarker = pSeries->OwnDataMarkerPoints(v.m_fSamplesPerPoint);
        ASSERT_EQ(anMarker.size(), 3u);
        // Rising values: each marker higher on the screen than the one before.
        int nPrevY = std::numeric_limits<int>::max();
        for (int i : anMarker) {
            EXPECT_GT(pSeries->m_pY[i], 0) << i;
            EXPECT_LT(pSeries->m_pY[i], nPrevY) << i;
            nPrevY = pSeries->m_pY[i];
        }
    }
}
