#pragma once
// Painting the view: the caption band (mode caption, battery gauge, iconise
// and close buttons), then the graph (frame, axes, grid, traces, labels,
// read-outs, link lamp, file annotations, marks) or the four meters. Every
// distance and font height is laid out for a 1920 x 1080 screen and scaled by
// sx = screen width / 1920 and sy = screen height / 1080.
//
// The painter draws through CDCEx, so the same code renders into the widget,
// into a QImage (tests, benchmarks) and onto a printer. It reads the display
// state only; it never touches the sample store.
#include "acquisition/CaptureState.h"
#include "graph/GraphState.h"
#include "graph/ViewSettingsState.h"
#include "resources/StringTable.h"

#include <QImage>
#include <QSize>

#include <functional>

class QPainter;

/// What a paint needs besides the state structs.
struct CPaintInput {
    /// The client area in pixels.
    QSize sizeClient;
    /// The screen the scale factors come from (the reference is 1920 x 1080).
    QSize sizeScreen{1920, 1080};
    /// Seconds since the capture started (the elapsed-time clock).
    int nCaptureSeconds = 0;
};

/// The caption band's two buttons.
enum class ECaptionButton { None, Iconise, Close };

class CViewPainter {
public:
    CViewPainter(CCaptureState& cap, CViewSettingsState& settings, CGraphState& graph, IGraphOwner* pOwner);

    /// Called once the graph's layout is known and before the traces are
    /// drawn: the view rebuilds its screen points there when the plot moved.
    std::function<void()> m_fnLayoutReady;
    /// Paints the table view (value or photogate table) into the working
    /// area; the view supplies it, as the table reads the store.
    std::function<void(CDCEx* pDC, const CRect& rcWork)> m_fnDrawTable;
    /// Whether thin traces painted on an image are written straight into its
    /// rows (see CTraceSpans); off, every trace is drawn with the painter.
    bool m_bTraceSpans = true;
    /// The battery text of the warning labels (graph and meter mode).
    QString m_strBatteryLowText = UiText::BatteryLow;

    /// Paints the whole client area.
    void Paint(QPainter& painter, const CPaintInput& input);
    /// The image a window's paints go through (thin traces are written
    /// straight into its rows): the client size in device pixels, kept
    /// from paint to paint.
    QImage& Frame(const QSize& sizeClient, qreal dDevicePixelRatio);

    // --- Steps, usable on their own (printing calls some of them) ---------------
    void ComputeScale(const CPaintInput& input);
    void LayoutLabels(float sx, float sy);
    void DrawCaptionBand(CDCEx* pDC, int nRight);
    void DrawGraph(CDCEx* pDC, const CRect& rcWork, int nCaptureSeconds);
    void DrawMeters(CDCEx* pDC, const CRect& rcWork);
    void UpdateAxisTitles();
    void DrawFileAnnotations(CDCEx* pDC);
    void DrawMeasurementMarks(CDCEx* pDC);
    void DrawLinkIndicator(CDCEx* pDC, COLORREF cr);
    /// The battery gauge's charge bar for a level: its width factor (0 .. 1
    /// of the body) and colour; false for a level that is not 0 .. 4.
    static bool BatteryBar(int nLevel, double& dFactor, COLORREF& crBar);

    /// The caption button at a client point (the whole band height counts).
    ECaptionButton CaptionButtonAt(int x, int y) const;

private:
    CCaptureState& m_cap;
    CViewSettingsState& m_set;
    CGraphState& m_gr;
    IGraphOwner* m_pOwner;
    QImage m_imgFrame;
};
