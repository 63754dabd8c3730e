// Input My Own Data through the view's own wiring: the table plotted into
// the store, and an own-data file saved and loaded back into the table.
#include "view/HostView.h"

#include "GuiSupport.h"
#include "analysis/ui/InputMyOwnData.h"
#include "graph/Color.h"
#include "graph/ui/MarkEnterPt.h"
#include "platform/Notifier.h"
#include "platform/Paths.h"
#include "view/CommandIds.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <limits>
#include <gtest/gtest.h>

namespace {
struct COwnDataFixture : ::testing::Test, CEmptyInstallView {
    COwnDataFixture() : CEmptyInstallView(4096) { m_pView->resize(1200, 700); }
    double Value(int ch, int k) {
        return m_pView->ConvertVoltsToValue(ch, m_pView->CaptureOrderSample(ch, k) * 5.0 / 4096.0);
    }
    /// The table's channel 2 column "Height" in cm, with the rows 12.5, 20 and 31.
    void ThreeHeights(COwnDataTable& table) {
        ASSERT_TRUE(table.SetChannelColumn(1, "Height", "cm", 650));
        table.SetRows({{"", "", "", "", "", "12.5", "", ""},
                       {"", "", "", "", "", "20", "", ""},
                       {"", "", "", "", "", "31", "", ""}});
    }
};
} // namespace

TEST_F(COwnDataFixture, ThreeRowsPlotAsFourSamplesOnXOneToFive) {
    CHostView& v = *m_pView;
    COwnDataTable& table = v.OwnDataDialog()->Table();
    ASSERT_NO_FATAL_FAILURE(ThreeHeights(table));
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
    ASSERT_NO_FATAL_FAILURE(ThreeHeights(table));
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

// Five or more rows fill the X axis from the first row to the last; every
// row still gets its whole marker inside the plot, where its row and value
// map to, and the X axis keeps the empty title own data have.
TEST_F(COwnDataFixture, EveryRowsWholeMarkerIsPaintedInsideThePlotAtItsPosition) {
    CHostView& v = *m_pView;
    const std::vector<QString> astrValues = {"12.5", "20", "31", "8", "26", "15", "40"};
    for (int nRows : {3, 5, 6, 7}) {
        SCOPED_TRACE(nRows);
        COwnDataTable& table = v.OwnDataDialog()->Table();
        table.ResetTable();
        ASSERT_TRUE(table.SetChannelColumn(1, "Height", "cm", 650));
        std::vector<COwnDataRow> rows;
        for (int k = 0; k < nRows; ++k) {
            COwnDataRow row;
            row[5] = astrValues[static_cast<std::size_t>(k)];
            rows.push_back(row);
        }
        table.SetRows(rows);
        v.PlotOwnData(false);
        v.m_bOwnDataConnect = 0; // markers only: every pixel in the colour is a marker's
        QImage img(v.size(), QImage::Format_RGB32);
        v.render(&img);
        const QRgb rgb = ColorRefToQColor(v.m_clrChannel[1]).rgb();
        const CRect& rcPlot = v.m_rcPlot;
        EXPECT_EQ(v.m_vecAxes[0].m_strTitle, QString());
        for (int k = 1; k <= nRows; ++k) {
            SCOPED_TRACE(k);
            const int x = v.m_pPlotMapping->ValueToPixelX(k);
            const int y =
                v.m_pPlotMapping->ValueToPixelY(1, astrValues[static_cast<std::size_t>(k - 1)].toDouble());
            EXPECT_GT(x - 4, rcPlot.left);
            EXPECT_LT(x + 4, rcPlot.right);
            EXPECT_GT(y - 4, rcPlot.top);
            EXPECT_LT(y + 4, rcPlot.bottom);
            EXPECT_TRUE(MarkerAt(img, x, y, rgb)) << x << "," << y;
        }
    }
}

// Mark a Point on own data offers the rows' own Y range, and its ends typed
// back as shown are accepted and found on the trace.
TEST_F(COwnDataFixture, MarkAPointOffersTheRowsRangeAndFindsAnEndTypedAsShown) {
    CHostView& v = *m_pView;
    COwnDataTable& table = v.OwnDataDialog()->Table();
    ASSERT_TRUE(table.SetChannelColumn(0, "Height", "cm", 650));
    table.SetRows({{"", "", "", "", "4.29087", "", "", ""},
                   {"", "", "", "", "6.96", "", "", ""},
                   {"", "", "", "", "7.32938", "", "", ""},
                   {"", "", "", "", "5.5", "", "", ""}});
    v.PlotOwnData(false);
    notifier.Clear(); // this install has no own-data sensor record
    ASSERT_EQ(v.m_nCurChannel, 0);
    QImage img(v.size(), QImage::Format_RGB32);
    v.render(&img); // lays the axes out, as the first paint does
    QString strRange;
    bool bClosed = false;
    QTimer drive;
    QObject::connect(&drive, &QTimer::timeout, [&] {
        auto* pDlg = qobject_cast<CMarkEnterPt*>(QApplication::activeModalWidget());
        if (!pDlg) return;
        drive.stop();
        pDlg->AxisY()->click();
        strRange = pDlg->RangeText()->text();
        pDlg->ValueEdit()->setText("7.3294");
        pDlg->DoneButton()->click();
        bClosed = !pDlg->isVisible();
        if (!bClosed) pDlg->CancelButton()->click();
    });
    drive.start(5);
    v.OnCommand(ID_MARK_A_POINT);
    drive.stop();
    EXPECT_EQ(strRange, "Range: 4.2909  to  7.3294  cm");
    EXPECT_TRUE(bClosed);
    EXPECT_TRUE(notifier.Texts().empty()) << notifier.Texts().front().toStdString();
    // The highest row, row 3, is marked.
    EXPECT_EQ(v.m_nCursorMode, 1);
    EXPECT_NEAR(v.m_adCursorValue[0], 7.32938, 1e-9);
    EXPECT_NEAR(v.m_adCursorValue[2], 3.0, 1e-9);
}
