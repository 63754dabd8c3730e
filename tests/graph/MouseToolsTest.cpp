/*
 * Checks the graph mouse tools: the text of readouts and measurement results, the zoom level
 * steps, and the press, move, release and key handlers. The handlers run against a fixed linear
 * plot mapping and a sink that records every callback. Each handler takes the shared tool state,
 * the context, the mapping and the sink, and CTools bundles all four. Tests first set the tool and
 * context fields, then send events and check both the state fields and what the sink recorded.
 */
#include "graph/MouseTools.h"

#include <QLocale>

#include <array>
#include <clocale>
#include <vector>

#include <gtest/gtest.h>

using namespace GraphTools;

namespace {

// A plot from x 100 to 1100 and y 50 to 550: 10 ms and 0.01 V per pixel.
class CLinearMapping : public IPlotMapping {
public:
    // Pixel 600 reads (600 - 100) x 10 = 5000 ms and pixel 500 reads 4000 ms. The inverse
    // truncates, so 4000 ms maps back to pixel 500.
    double PixelToValueX(int x) const override { return (x - 100) * 10.0; }
    int ValueToPixelX(double v) const override { return static_cast<int>(v / 10.0) + 100; }
    // Y grows upward: pixel 300 reads (550 - 300) x 0.01 = 2.5 V and pixel 450 reads 1.0 V. The
    // inverse adds 0.5 before truncating, so 2.5 V lands on pixel 300 even with floating error.
    double PixelToValueY(int, int y) const override { return (550 - y) * 0.01; }
    int ValueToPixelY(int, double v) const override { return 550 - static_cast<int>(v / 0.01 + 0.5); }
    // The full width 100..1100 is what a box narrower than three pixels falls back to in the box
    // test below.
    CToolRect PlotRect() const override { return {100, 50, 1100, 550}; }
};

// Stores the last argument of each callback and counts calls, so a test can check what the tools
// asked the window to do. The annotation dialog answers with the preset text and flags.
struct CRecordingSink : IGraphToolSink {
    QString strMeasure;
    bool bMeasureVisible = false;
    QString strHover;
    CToolRect rcHover;
    bool bHoverVisible = false;
    int nExit = 0, nIconise = 0, nZoomApplied = 0, nPans = 0, nRebuilds = 0, nScrollRight = 0;
    int nSelected = -1;
    QString strDialogAnswer = QStringLiteral("note");
    bool bDialogOk = true, bDialogDelete = false;
    // The colour is ignored; only the text and visibility are kept.
    void SetMeasureLabel(const QString& s, COLORREF, bool b) override {
        strMeasure = s;
        bMeasureVisible = b;
    }
    // Text and rect are kept while the label is hidden, so a test can still read what was last
    // shown after a release hides it.
    void SetHoverLabel(const QString& s, const CToolRect& rc, bool b) override {
        if (b) {
            strHover = s;
            rcHover = rc;
        }
        bHoverVisible = b;
    }
    void AppExit() override { ++nExit; }
    void IconiseWindow() override { ++nIconise; }
    void ApplyZoom() override { ++nZoomApplied; }
    void PanGraph(int, int) override { ++nPans; }
    void SelectChannel(int ch) override { nSelected = ch; }
    void RebuildGraph() override { ++nRebuilds; }
    void ScrollRight() override { ++nScrollRight; }
    // The text is overwritten only when the dialog is accepted. The delete flag is written either
    // way, and the return value tells the caller whether the dialog was accepted.
    bool RunAnnotationDialog(QString& s, bool, bool* pbDelete) override {
        if (bDialogOk) s = strDialogAnswer;
        *pbDelete = bDialogDelete;
        return bDialogOk;
    }
};

// Builds one active channel 0 in volts over a 10000 ms span with 1000 x points. The sensor code
// picks which extended result a measurement builds, and 0 gives none.
CToolContext GraphContext(int nSensorCode = 0) {
    CToolContext ctx;
    ctx.nChannelCombo = 0;
    ctx.dXSpan = 10000.0;
    ctx.nXPointCount = 1000;
    ctx.nTableRowHeight = 40;
    ctx.nTotalSamples = 1000;
    ctx.aChannel[0].bActive = true;
    ctx.aChannel[0].nSensorCode = nSensorCode;
    ctx.aChannel[0].strUnit = QStringLiteral("V");
    ctx.aChannel[0].nSeriesPoints = 2000;
    ctx.aChannel[0].nTracePixelMax = 1000;
    return ctx;
}

// Bundles the state, mapping, sink and context so each test starts from the same fresh graph.
struct CTools {
    CGraphToolState st;
    CLinearMapping map;
    CRecordingSink sink;
    CToolContext ctx = GraphContext();
    // The same point is passed as both positions OnLButtonDown takes, and the release comes at
    // that point too.
    void Click(int x, int y) {
        OnLButtonDown(st, ctx, map, sink, {x, y}, {x, y});
        OnLButtonUp(st, ctx, map, sink, {x, y});
    }
    // Exactly one move, with the button-held flag true, comes between press and release, so
    // handlers that act on the first move see it.
    void Drag(int x0, int y0, int x1, int y1) {
        OnLButtonDown(st, ctx, map, sink, {x0, y0}, {x0, y0});
        OnMouseMove(st, ctx, map, sink, true, {x1, y1}, {x1, y1});
        OnLButtonUp(st, ctx, map, sink, {x1, y1});
    }
};

} // namespace

// 1500 ms reads in seconds, with one more decimal for each tenfold narrower span from 10000 down
// to 10. Spans 1 and 0 give an empty text. Values under 1000 ms read in ms, and span 300000 keeps
// two decimals.
TEST(MouseToolsText, TimeXTextPrecisionFollowsTheSpan) {
    const struct {
        double dX, dSpan;
        const char* szExpected;
    } cases[] = {
        {1500, 10000, "1.50 s"},
        {1500, 1000, "1.500 s"},
        {1500, 100, "1.5000 s"},
        {1500, 10, "1.50000 s"},
        {1500, 1, ""},
        {1500, 300000, "1.50 s"},
        {500, 1000, "500.00 ms"},
        {5, 1, "5.000 ms"},
        {50, 10, "50.00 ms"},
        {1500, 0, ""},
    };
    for (const auto& c : cases) {
        // Names the failing row's value and span in the test output.
        SCOPED_TRACE(testing::Message() << c.dX << " " << c.dSpan);
        EXPECT_EQ(TimeXText(c.dX, c.dSpan), QString::fromUtf8(c.szExpected));
    }
    // The second argument is the decimal count: 0 gives "1" and 3 rounds to "1.235". 9 gives only
    // four decimals.
    EXPECT_EQ(XYXText(1.23456, 0, "N"), "1 N");
    EXPECT_EQ(XYXText(1.23456, 3, "N"), "1.235 N");
    EXPECT_EQ(XYXText(1.23456, 9, "N"), "1.2346 N");
}

// The two points are (1000 ms, 1 V) and (2000 ms, 2 V), so they are 1 s apart. That gives 60 per
// minute and 1 Hz, and Av. Time is 1.50 s, the midpoint of the two times. Several codes share the
// same extended text.
TEST(MouseToolsText, ResultsPerSensorCode) {
    const QString strBasic = "- Time diff: 1.00 s\n- Amplitude diff: 1.000 V\n";
    const struct {
        int nCode;
        QString strExtended;
    } cases[] = {
        {0, ""},
        {53, strBasic + "Heart Rate: 60 BPM"},
        {98, strBasic + "Heart Rate: 60 BPM"},
        {644, strBasic + "Heart Rate: 60 BPM"},
        {594, strBasic + "Breathing Rate: 60 BPM"},
        {83, strBasic + "- Av. Time= 1.50 s\n"},
        {61, strBasic + "- Frequency: 1.00 Hz\n"},
        {631, strBasic + "- Frequency: 1.00 Hz\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nCode);
        // The fifth argument false is the time-mode case; in the XY call below true makes the
        // first difference a channel 2 difference.
        const CMeasureResults r = BuildMeasureResults(1000, 1.0, 2000, 2.0, false, c.nCode, "V", 2, "", true);
        EXPECT_EQ(r.strBasic, strBasic);
        EXPECT_EQ(r.strExtended, c.strExtended);
    }
}

// Time differences of 50 ms keep two decimals in ms, while 500 ms and 200 s show none. Amplitude
// 0.5 V keeps three decimals and 20 V keeps two.
TEST(MouseToolsText, TimeAndAmplitudeFormatsByMagnitude) {
    const struct {
        double dX2, dY2;
        const char* szBasic;
    } cases[] = {
        {1050, 1.5, "- Time diff: 50.00 ms\n- Amplitude diff: 0.500 V\n"},
        {1500, 21.0, "- Time diff: 500 ms\n- Amplitude diff: 20.00 V\n"},
        {201000, 1.0, "- Time diff: 200 s\n- Amplitude diff: 0.000 V\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildMeasureResults(1000, 1.0, c.dX2, c.dY2, false, 0, "V", 2, "", true).strBasic,
                  c.szBasic);
    // Ch1 vs Ch2: channel 2's difference by its decimals, no extended result.
    const CMeasureResults xy = BuildMeasureResults(1.0, 1.0, 3.5, 2.0, true, 53, "V", 1, "N", true);
    // 3.5 - 1.0 = 2.5 is shown with one decimal in N, the channel 2 unit, and code 53 adds no
    // heart rate in this mode.
    EXPECT_EQ(xy.strBasic, "- Ch2 diff: 2.5 N\n- Amplitude diff: 1.000 V\n");
    EXPECT_TRUE(xy.strExtended.isEmpty());
}

// Equal times give a zero time difference, and both rates show a dash where a division by zero
// would be.
TEST(MouseToolsText, TwoPointsAtTheSameTimeGiveNoRate) {
    const CMeasureResults heart = BuildMeasureResults(1000, 1.0, 1000, 2.0, false, 53, "V", 2, "", true);
    EXPECT_EQ(heart.strExtended, heart.strBasic + QString::fromUtf8("Heart Rate: \u2014 BPM"));
    const CMeasureResults freq = BuildMeasureResults(1000, 1.0, 1000, 2.0, false, 61, "V", 2, "", true);
    EXPECT_EQ(freq.strExtended, freq.strBasic + QString::fromUtf8("- Frequency: \u2014 Hz\n"));
    EXPECT_FALSE(freq.strExtended.contains("inf"));
}

// German formatting writes decimal commas, so setting it in both Qt and the C runtime checks that
// the output still uses dots.
TEST(MouseToolsText, NumbersUseTheCLocaleWhateverTheUsers) {
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The returned name is copied into a string, because a later setlocale call may overwrite the
    // buffer it points to.
    const char* szOld = std::setlocale(LC_NUMERIC, nullptr);
    const std::string strOld = szOld ? szOld : "C";
    // If this locale is not installed, the call returns null and leaves the C locale as it was.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(Format("%.3f %s", 2.5, "V"), "2.500 V");
    EXPECT_EQ(TimeXText(2500, 10000), "2.50 s");
    // Both locales are put back so later tests format as before.
    std::setlocale(LC_NUMERIC, strOld.c_str());
    QLocale::setDefault(old);
}

// Heart-rate code 53 takes four presses: first point, second point, result and clear. Code 0 goes
// from the second point straight to state 3 and clears on the third press.
TEST(MouseToolsMeasure, PressSequencesPerSensor) {
    const QString strFirst = "\nCH 1\nx= 1.00 s            y= 1.00 V\n";
    const QString strBasic = "- Time diff: 1.00 s\n- Amplitude diff: 1.000 V\n";
    const QString strSecond = strBasic + "\nx= 2.00 s            y= 2.00 V\n";
    const struct {
        int nCode;
        std::vector<int> anStates;
        std::vector<QString> astrLabels;
    } cases[] = {
        {53, {1, 2, 3, 0}, {strFirst, strSecond, strBasic + "Heart Rate: 60 BPM", ""}},
        {0, {1, 3, 0}, {strFirst, strSecond, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nCode);
        CTools t;
        t.ctx = GraphContext(c.nCode);
        t.st.m_nMouseTool = TOOL_MEASURE;
        // (200, 450) is 1000 ms at 1.0 V and (300, 350) is 2000 ms at 2.0 V. The last entry is
        // only reached by the four-state case.
        const CToolPoint points[] = {{200, 450}, {300, 350}, {300, 350}, {300, 350}};
        for (size_t i = 0; i < c.anStates.size(); ++i) {
            t.Click(points[i].x, points[i].y);
            EXPECT_EQ(t.st.m_nCursorMode, c.anStates[i]);
            EXPECT_EQ(t.sink.strMeasure, c.astrLabels[i]);
        }
    }
}

TEST(MouseToolsMeasure, ArrowKeysNudgeTheLastPointExceptAFinishedRate) {
    CTools t;
    t.st.m_nMouseTool = TOOL_MEASURE;
    t.Click(200, 450);
    t.Click(300, 350);
    ASSERT_EQ(t.st.m_nCursorMode, 3);
    // Right moves the last point from pixel 300 to 301, which reads (301 - 100) x 10 = 2010 ms.
    // The state stays at 3.
    OnKeyDown(t.st, t.ctx, t.map, t.sink, TOOLKEY_RIGHT, 0);
    EXPECT_EQ(t.st.m_nCursorMode, 3);
    EXPECT_EQ(t.st.m_rcCursor[3], 301);
    EXPECT_DOUBLE_EQ(t.st.m_adCursorValue[3], 2010.0);

    // A heart-rate result that is complete stays as it is.
    CTools h;
    // With code 53 the third click completes the rate, after which the left key leaves pixel 300
    // unchanged.
    h.ctx = GraphContext(53);
    h.st.m_nMouseTool = TOOL_MEASURE;
    h.Click(200, 450);
    h.Click(300, 350);
    h.Click(300, 350);
    ASSERT_EQ(h.st.m_nCursorMode, 3);
    OnKeyDown(h.st, h.ctx, h.map, h.sink, TOOLKEY_LEFT, 0);
    EXPECT_EQ(h.st.m_rcCursor[3], 300);
}

// Zooming in without the flag stops at 9, and with the flag true level 9 goes on to 10, while 12
// yields nothing. Zooming out from 3 ends at -1, and file levels above 9 are clamped to 9.
TEST(MouseToolsZoom, LevelSequences) {
    std::vector<int> levels;
    int n = -1;
    while (auto next = ZoomInLevel(n, false))
        levels.push_back(n = *next);
    EXPECT_EQ(levels, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(*ZoomInLevel(9, true), 10);
    EXPECT_FALSE(ZoomInLevel(12, true));
    levels.clear();
    n = 3;
    while (auto next = ZoomOutLevel(n))
        levels.push_back(n = *next);
    EXPECT_EQ(levels, (std::vector<int>{2, 1, 0, -1}));
    EXPECT_EQ(ZoomLevelForFile(12), 9);
    EXPECT_EQ(ZoomLevelForFile(10), 9);
    EXPECT_EQ(ZoomLevelForFile(9), 9);
    EXPECT_EQ(ZoomLevelForFile(-1), -1);
}

// Each click at (600, 300) raises the level by one and centres the zoom on 5000 ms and 2.5 V. A
// click at level 9 keeps the level and turns the tool off.
TEST(MouseToolsZoom, ClicksZoomInUntilTheMaximumThenTheToolSwitchesOff) {
    CTools t;
    t.st.m_nMouseTool = TOOL_ZOOM_IN;
    for (int i = 1; i <= 9; ++i) {
        t.Click(600, 300);
        EXPECT_EQ(t.st.m_nZoomLevel, i);
    }
    EXPECT_EQ(t.sink.nZoomApplied, 9);
    EXPECT_DOUBLE_EQ(t.st.m_dZoomCenter, 5000.0);
    EXPECT_DOUBLE_EQ(t.st.m_dZoomCenterY, 2.5);
    EXPECT_EQ(t.st.m_abZoomState[0], 1);
    t.Click(600, 300);
    EXPECT_EQ(t.st.m_nZoomLevel, 9);
    EXPECT_EQ(t.st.m_nMouseTool, TOOL_NONE);

    // Too few samples in the window: refused.
    CTools few;
    // With a trace maximum of 9 the first zoom is refused: the level stays -1 and no zoom is
    // applied.
    few.ctx.aChannel[0].nTracePixelMax = 9;
    few.st.m_nMouseTool = TOOL_ZOOM_IN;
    few.Click(600, 300);
    EXPECT_EQ(few.st.m_nZoomLevel, -1);
    EXPECT_EQ(few.sink.nZoomApplied, 0);

    // From level 1, two clicks reach -1 with the tool still on. The third click at -1 turns it
    // off.
    CTools out;
    out.st.m_nMouseTool = TOOL_ZOOM_OUT;
    out.st.m_nZoomLevel = 1;
    out.Click(600, 300);
    out.Click(600, 300);
    EXPECT_EQ(out.st.m_nZoomLevel, -1);
    EXPECT_EQ(out.st.m_nMouseTool, TOOL_ZOOM_OUT);
    out.Click(600, 300);
    EXPECT_EQ(out.st.m_nMouseTool, TOOL_NONE);
}

// A drag stores its x edges left first whichever way it went. A width of 3 pixels selects, while 2
// falls back to the whole plot width with the select flag cleared.
TEST(MouseToolsBox, EdgesAreStoredLeftFirstAndANarrowBoxIsNone) {
    const struct {
        int x0, x1;
        std::array<int, 2> anBox;
        BYTE bSelected;
    } cases[] = {
        {600, 400, {400, 600}, 1},
        {400, 600, {400, 600}, 1},
        {600, 603, {600, 603}, 1},
        {600, 602, {100, 1100}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x1);
        CTools t;
        t.st.m_nMouseTool = TOOL_MEASURE;
        t.Drag(c.x0, 300, c.x1, 300);
        EXPECT_EQ(t.st.m_anBoxSelect, c.anBox);
        EXPECT_EQ(t.st.m_bBoxSelect[1], c.bSelected);
        EXPECT_EQ(t.st.m_bBoxSelect[0], 0);
    }
    // The drag resets the measurement.
    CTools t;
    t.st.m_nMouseTool = TOOL_MEASURE;
    t.Click(200, 450);
    OnLButtonDown(t.st, t.ctx, t.map, t.sink, {600, 300}, {600, 300});
    OnMouseMove(t.st, t.ctx, t.map, t.sink, true, {700, 320}, {700, 320});
    EXPECT_EQ(t.st.m_nCursorMode, 0);
    EXPECT_EQ(t.st.m_rcDragBox, (CToolRect{600, 300, 700, 320}));
    EXPECT_FALSE(t.sink.bMeasureVisible);
}

// The annotation at 4000 ms and 2.5 V maps to pixel (500, 300). A press up to 4 pixels away on
// each axis hits index 0, and 5 away gives -1.
TEST(MouseToolsAnnotations, HitToleranceIsFourPixels) {
    CTools t;
    AddAnnotation(t.st, 4000.0, 2.5, "a"); // pixel (500, 300)
    const struct {
        int x, y, nHit;
    } cases[] = {{500, 300, 0}, {504, 296, 0}, {496, 304, 0}, {505, 300, -1}, {500, 295, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(HitAnnotation(t.st, t.map, 0, {c.x, c.y}), c.nHit) << c.x << "," << c.y;
}

// Eleven adds into ten slots drop "0". Deleting index 0 shifts the rest down, so "2" comes first.
TEST(MouseToolsAnnotations, TheEleventhDropsTheFirst) {
    CGraphToolState st;
    for (int i = 0; i < 11; ++i)
        AddAnnotation(st, i, i, QString::number(i));
    EXPECT_EQ(st.m_nAnnotationCount, 10);
    EXPECT_EQ(st.m_aAnnotation[0].strText, "1");
    EXPECT_EQ(st.m_aAnnotation[9].strText, "10");
    DeleteAnnotation(st, 0);
    EXPECT_EQ(st.m_nAnnotationCount, 9);
    EXPECT_EQ(st.m_aAnnotation[0].strText, "2");
}

// A click at (500, 300) creates an annotation at 4000 ms. A second create with the dialog
// cancelled adds nothing.
TEST(MouseToolsAnnotations, CreateMoveEditAndDelete) {
    CTools t;
    t.st.m_nMouseTool = TOOL_CREATE_ANNOTATION;
    t.Click(500, 300);
    ASSERT_EQ(t.st.m_nAnnotationCount, 1);
    EXPECT_DOUBLE_EQ(t.st.m_aAnnotation[0].dX, 4000.0);
    EXPECT_EQ(t.st.m_aAnnotation[0].strText, "note");
    t.sink.bDialogOk = false;
    t.Click(700, 300);
    EXPECT_EQ(t.st.m_nAnnotationCount, 1);

    // Edit: drag it, then change its text, then delete it.
    t.st.m_nMouseTool = TOOL_EDIT_ANNOTATION;
    t.sink.bDialogOk = true;
    t.sink.strDialogAnswer = "moved";
    // The press at 502 is within the 4 pixel tolerance of the annotation. The drag to (600, 200)
    // moves it to 5000 ms, and the accepted dialog renames it.
    t.Drag(502, 300, 600, 200);
    EXPECT_DOUBLE_EQ(t.st.m_aAnnotation[0].dX, 5000.0);
    EXPECT_EQ(t.st.m_aAnnotation[0].strText, "moved");
    t.sink.bDialogDelete = true;
    t.Click(600, 200);
    EXPECT_EQ(t.st.m_nAnnotationCount, 0);
}

// The press at (200, 100) reads 4.5 V and 1000 ms. Its label box starts at the point and is 190 by
// 44, and the release hides it.
TEST(MouseToolsReadout, XAndYValuesWithAndWithoutANote) {
    CTools t;
    t.st.m_nMouseTool = TOOL_XY_VALUES;
    OnLButtonDown(t.st, t.ctx, t.map, t.sink, {200, 100}, {200, 100});
    EXPECT_EQ(t.sink.strHover, "Amplitude : 4.500 V\nTime : 1000.00 ms\n");
    EXPECT_EQ(t.sink.rcHover, (CToolRect{200, 100, 390, 144}));
    OnLButtonUp(t.st, t.ctx, t.map, t.sink, {200, 100});
    EXPECT_FALSE(t.sink.bHoverVisible);

    AddAnnotation(t.st, 9000.0, 0.5, "peak"); // pixel (1000, 500)
    OnLButtonDown(t.st, t.ctx, t.map, t.sink, {1000, 500}, {1000, 500});
    // A press on the annotation adds a Note line. The box grows to 66 tall and ends at the point
    // (1000, 500) instead of starting there.
    EXPECT_EQ(t.sink.strHover, "Amplitude : 0.500 V\nTime : 9000.00 ms\nNote : peak");
    EXPECT_EQ(t.sink.rcHover, (CToolRect{810, 434, 1000, 500}));
}

// Hover area 1 is the iconise button and area 2 is the close button, each given as x 1760..1800 or
// 1840..1880 and y 14..26. An action runs only when the press and the release fall on the same
// button.
TEST(MouseToolsCaption, ButtonsActOnlyOnPressAndReleaseOnTheSameButtonInsideTheBand) {
    const struct {
        CToolPoint ptPress, ptRelease;
        int nExit, nIconise;
    } cases[] = {
        {{1845, 20}, {1845, 20}, 1, 0}, // close
        {{1765, 20}, {1765, 20}, 0, 1}, // iconise
        {{600, 300}, {1845, 20}, 0, 0}, // a drag released on close
        {{1845, 20}, {1845, 56}, 1, 0}, // released below the band, 30 px below the mark
        {{1845, 20}, {1845, 57}, 0, 0}, // released further below
        {{1765, 20}, {1845, 20}, 0, 0}, // pressed on one, released on the other
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ptRelease.x);
        CTools t;
        t.st.m_nMouseTool = TOOL_MEASURE;
        t.st.m_anHoverArea1 = {1760, 1800, 14, 26};
        t.st.m_anHoverArea2 = {1840, 1880, 14, 26};
        OnLButtonDown(t.st, t.ctx, t.map, t.sink, c.ptPress, c.ptPress);
        EXPECT_EQ(t.st.m_bDragging, 0); // a press on a button or in the plot does not move the window
        OnLButtonUp(t.st, t.ctx, t.map, t.sink, c.ptRelease);
        EXPECT_EQ(t.sink.nExit, c.nExit);
        EXPECT_EQ(t.sink.nIconise, c.nIconise);
    }
    // Elsewhere in the band a press moves the window.
    CTools t;
    OnLButtonDown(t.st, t.ctx, t.map, t.sink, {500, 10}, {510, 20});
    EXPECT_EQ(t.st.m_bDragging, 1);
    OnMouseMove(t.st, t.ctx, t.map, t.sink, true, {500, 10}, {530, 25});
    EXPECT_EQ(t.st.m_ptDragOffset, (CToolPoint{530, 25}));
}

// The four meters form a 2 x 2 grid. While a meter is enlarged the last entry is 1, and the next
// press anywhere, even outside every meter, clears all five entries.
TEST(MouseToolsMeters, PressEnlargesAMeterAndAnyPressRestores) {
    CTools t;
    t.ctx.bGraphMode = false;
    t.ctx.bMeterMode = true;
    t.ctx.arcMeterAreas = {CToolRect{0, 50, 100, 150}, CToolRect{100, 50, 200, 150},
                           CToolRect{0, 150, 100, 250}, CToolRect{100, 150, 200, 250}};
    const struct {
        CToolPoint pt;
        std::array<int, 5> anSelected;
    } steps[] = {
        {{150, 100}, {0, 0, 1, 0, 1}},                                // meter 2
        {{10, 60}, {0, 0, 0, 0, 0}},                                  // back to four
        {{50, 200}, {1, 0, 0, 0, 1}},                                 // meter 3
        {{10, 60}, {0, 0, 0, 0, 0}},   {{300, 300}, {0, 0, 0, 0, 0}}, // outside every meter
    };
    for (const auto& s : steps) {
        t.Click(s.pt.x, s.pt.y);
        EXPECT_EQ(t.st.m_anAreaSelected, s.anSelected);
    }
}

// A click on the title's text shows the channel and meter title in a 44 tall box just below the
// title's bottom edge of 65.
TEST(MouseToolsChannels, TitleClickShowsTheSensorAndTheYStripSelectsTheNextChannel) {
    CTools t;
    t.ctx.aChannel[0].rcTitle = {100, 40, 400, 65};
    t.ctx.aChannel[0].strMeterTitle = "Voltage";
    OnLButtonDown(t.st, t.ctx, t.map, t.sink, {150, 50}, {150, 50});
    EXPECT_EQ(t.sink.strHover, " Channel 1\n Voltage");
    EXPECT_EQ(t.sink.rcHover, (CToolRect{78, 65, 400, 109}));

    CTools y;
    y.ctx.nChannelCombo = 2;
    y.ctx.aChannel[2].bActive = true;
    y.ctx.aChannel[2].nSeriesPoints = 2000;
    y.ctx.aChannel[2].nTracePixelMax = 1000;
    // x 50 lies left of the plot's edge 100, in the strip that selects the next active channel;
    // here that is channel 2, followed by one rebuild.
    y.Click(50, 300);
    EXPECT_EQ(y.sink.nSelected, 2);
    EXPECT_EQ(y.sink.nRebuilds, 1);
    // The plot's left edge counts both as the strip and as the plot.
    y.sink.nSelected = -1;
    OnLButtonDown(y.st, y.ctx, y.map, y.sink, {100, 300}, {100, 300});
    EXPECT_EQ(y.st.m_bZoomed, 1);
    EXPECT_EQ(y.st.m_bPressInPlot, 1);
    // One channel only: no strip.
    CTools one;
    one.Click(50, 300);
    EXPECT_EQ(one.sink.nSelected, -1);
}

// In data-analysis mode the strip leaves the analysis first; the next
// channel is then looked for among the channels it gives back, after the
// channel selected then (a line's channel is no longer in use).
TEST(MouseToolsChannels, TheYStripLeavesAnAnalysisBeforeItLooksForTheNextChannel) {
    // The context read back is the restored one only after ExitAnalysis has run. A lookup made
    // before the exit would therefore see the shown channels and fail the checks.
    struct CAnalysisSink : CRecordingSink {
        CToolContext restored;
        int nExits = 0;
        void ExitAnalysis() override { ++nExits; }
        void ReadContext(CToolContext& ctx) override { ctx = nExits > 0 ? restored : ctx; }
    };
    const struct {
        const char* pszName;
        std::array<bool, CHANNEL_COUNT> abOnShown;
        int nCurShown;
        std::array<bool, CHANNEL_COUNT> abOnRestored;
        int nCurRestored;
        int nExpected;
    } kCases[] = {
        {"one channel, its line on channel 2",
         {true, true, false, false},
         0,
         {true, false, false, false},
         0,
         0},
        {"channel 2 of two, its line on channel 3",
         {false, true, true, false},
         1,
         {true, true, false, false},
         1,
         0},
        {"channels 1 and 3, the line of channel 1 on channel 2",
         {true, true, false, false},
         0,
         {true, false, true, false},
         0,
         2},
    };
    // With only channel 0 restored the lookup returns to 0. With channels 0 and 1 and current 1 it
    // wraps to 0, and with channels 0 and 2 it moves from 0 to 2.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszName);
        CTools t;
        CAnalysisSink sink;
        t.ctx.bDataAnalysis = true;
        t.ctx.nChannelCombo = 1;
        t.ctx.nCurChannel = c.nCurShown;
        sink.restored = t.ctx;
        sink.restored.bDataAnalysis = false;
        sink.restored.nCurChannel = c.nCurRestored;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            t.ctx.aChannel[ch].bActive = c.abOnShown[ch];
            sink.restored.aChannel[ch].bActive = c.abOnRestored[ch];
        }
        OnLButtonDown(t.st, t.ctx, t.map, sink, {50, 300}, {50, 300});
        OnLButtonUp(t.st, t.ctx, t.map, sink, {50, 300});
        EXPECT_EQ(sink.nExits, 1);
        EXPECT_EQ(sink.nSelected, c.nExpected);
        EXPECT_EQ(sink.nRebuilds, 1);
    }
}

// The first move only stores x 510 as the start. The second move pans, and the release clears the
// stored start.
TEST(MouseToolsMove, FirstMoveStoresTheStartThenPans) {
    CTools t;
    t.st.m_nMouseTool = TOOL_MOVE;
    OnLButtonDown(t.st, t.ctx, t.map, t.sink, {500, 300}, {500, 300});
    OnMouseMove(t.st, t.ctx, t.map, t.sink, true, {510, 300}, {510, 300});
    EXPECT_EQ(t.st.m_anPanDrag[0], 510);
    EXPECT_EQ(t.sink.nPans, 0);
    OnMouseMove(t.st, t.ctx, t.map, t.sink, true, {520, 300}, {520, 300});
    EXPECT_EQ(t.sink.nPans, 1);
    OnLButtonUp(t.st, t.ctx, t.map, t.sink, {520, 300});
    EXPECT_EQ(t.st.m_anPanDrag[0], 0);
}

// Page keys move ten rows and the arrows move one. The first row is kept between 0 and 94, the
// captured count 100 less the six rows shown.
TEST(MouseToolsTable, PagingStaysWithinTheCapturedRows) {
    // 100 rows captured of 1000 planned: the last first row shows the newest six.
    const struct {
        int nRow;
        EToolKey eKey;
        int nExpected;
    } cases[] = {
        {0, TOOLKEY_PAGE_DOWN, 10}, {90, TOOLKEY_PAGE_DOWN, 94}, {5, TOOLKEY_PAGE_UP, 0},
        {50, TOOLKEY_PAGE_UP, 40},  {50, TOOLKEY_HOME, 0},       {0, TOOLKEY_END, 94},
        {0, TOOLKEY_UP, 0},         {94, TOOLKEY_DOWN, 94},      {10, TOOLKEY_DOWN, 11},
        {10, TOOLKEY_OTHER, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageTable(c.nRow, c.eKey, 100, 1000), c.nExpected) << c.nRow << " " << c.eKey;
    // No captured rows keeps row 0. 5000 captured of 1000 planned gives 994, so the planned count
    // bounds the rows.
    EXPECT_EQ(PageTable(0, TOOLKEY_END, 0, 1000), 0);
    EXPECT_EQ(PageTable(0, TOOLKEY_END, 5000, 1000), 994);

    CTools t;
    t.ctx.bGraphMode = false;
    t.ctx.bTableMode = true;
    t.ctx.nSampleCount = 100;
    // In table mode the key handler returns the new first row: End gives 94, and Right returns the
    // row it was given while scrolling right once.
    EXPECT_EQ(OnKeyDown(t.st, t.ctx, t.map, t.sink, TOOLKEY_END, 0), 94);
    EXPECT_EQ(OnKeyDown(t.st, t.ctx, t.map, t.sink, TOOLKEY_RIGHT, 3), 3);
    EXPECT_EQ(t.sink.nScrollRight, 1);
}

// Own data are marked by row: a whole row reads as a plain number, a point
// between two rows with two decimals; neither has a unit of time.
TEST(MouseToolsMark, OwnDataReadOutsGiveTheRow) {
    // Own data shows rows instead of times, so the readout's x carries no unit.
    CToolContext ctx = GraphContext();
    ctx.bOwnData = true;
    const struct {
        double dX;
        const char* szText;
    } cases[] = {
        {1.0, "\nCH 1\nx= : 1            y= : 1.50 V"},
        {5.0, "\nCH 1\nx= : 5            y= : 1.50 V"},
        {49.0, "\nCH 1\nx= : 49            y= : 1.50 V"},
        {2.5, "\nCH 1\nx= : 2.50            y= : 1.50 V"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkPointText(ctx, c.dX, 1.5), c.szText) << c.dX;
}

// Readout times follow the same magnitude rules as the time differences: 50 ms keeps two decimals,
// 500 ms none, 2.5 s two and 250 s none.
TEST(MouseToolsMark, ReadOutTextsByTime) {
    CToolContext ctx = GraphContext();
    const struct {
        double dX;
        const char* szText;
    } cases[] = {
        {50.0, "\nCH 1\nx= : 50.00 ms            y= : 1.50 V"},
        {500.0, "\nCH 1\nx= : 500 ms            y= : 1.50 V"},
        {2500.0, "\nCH 1\nx= : 2.50 s            y= : 1.50 V"},
        {250000.0, "\nCH 1\nx= : 250 s            y= : 1.50 V"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MarkPointText(ctx, c.dX, 1.5), c.szText);
    // In XY mode x is channel 2's value, written with two decimals and that channel's unit N.
    ctx.bXYMode = true;
    ctx.aChannel[1].strUnit = "N";
    EXPECT_EQ(MarkPointText(ctx, 2.0, 1.5), "\nCH 1\nx= : 2.00  N            y= : 1.50 V");

    CGraphToolState st;
    CRecordingSink sink;
    // The first mark sets state 1 and returns false. The second stores its pixel x 20 in cursor
    // slot 3 and returns true.
    EXPECT_FALSE(PlaceMarkPoint(st, ctx, sink, 1.0, 1.0, {10, 10}));
    EXPECT_EQ(st.m_nCursorMode, 1);
    EXPECT_TRUE(PlaceMarkPoint(st, ctx, sink, 2.0, 2.0, {20, 20}));
    EXPECT_EQ(st.m_rcCursor[3], 20);
    st.m_nCursorMode = 3;
    // A mark made in state 3 starts over: the state goes back to 1 and pixel 30 goes into cursor
    // slot 2.
    EXPECT_FALSE(PlaceMarkPoint(st, ctx, sink, 3.0, 3.0, {30, 30}));
    EXPECT_EQ(st.m_nCursorMode, 1);
    EXPECT_EQ(st.m_rcCursor[2], 30);
}
