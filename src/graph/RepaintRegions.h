#pragma once
// What a repaint must cover. The view repaints only what changed: the link
// lamp, the battery gauge and the battery/link warnings their own
// rectangles, the elapsed-time clock its own, and the graph during a capture
// at most once per screen refresh.
#include "acquisition/CaptureState.h"
#include "graph/GraphState.h"
#include "graph/ViewSettingsState.h"

#include <QRegion>
#include <QString>

#include <array>
#include <optional>
#include <vector>

/// What the link lamp, the battery gauge and the warnings show.
struct CIndicatorState {
    COLORREF clrLamp = 0;
    int nBatteryLevel = BATTERY_LEVEL_UNKNOWN;
    bool bBatteryLow = false;
    bool bLabelsVisible = false;
    COLORREF clrLabel = 0;
    std::array<QString, 2> astrLabel;
    bool operator==(const CIndicatorState&) const = default;
};

/// The battery gauge in the caption band (terminal and body) of a client
/// area nRight pixels wide whose band is nBandHeight pixels high.
CRect BatteryGaugeRect(int nRight, int nBandHeight);

/// The part of a client area nClientWidth pixels wide that shows a change of
/// the indicators from `before` to `after`, as the last paint laid them out:
/// the lamp, the gauge and the warning labels' rows. Empty when nothing
/// shown changed.
QRegion ChangedIndicatorRegion(const CIndicatorState& before, const CIndicatorState& after,
                               const CGraphState& gr, int nClientWidth, int nBandHeight);

/// The elapsed-time clock shows: a capture runs and the graph is on screen.
bool ElapsedClockShown(const CCaptureState& cap, const CViewSettingsState& set);

/// What a capture's block could change outside the plot: the axes' ranges
/// and titles, the selected channel and the display mode. While it stays the
/// same, a block repaints the plot and the labels alone.
struct CGraphFrameKey {
    std::vector<double> adValue;
    std::vector<QString> astrTitle;
    bool operator==(const CGraphFrameKey&) const = default;
};
CGraphFrameKey GraphFrameKey(const CCaptureState& cap, const CViewSettingsState& set, const CGraphState& gr);

/// What a capture's frame may change besides the traces: the labels (the
/// live read-outs) and the meters' values, as shown on screen.
struct CFrameShown {
    struct CLabel {
        bool bVisible = false;
        QString strText;
        COLORREF crText = 0;
        int nBigFont = 0;
        CRect rc;
        bool operator==(const CLabel&) const = default;
    };
    std::array<CLabel, GRAPH_LABEL_COUNT> aLabel;
    std::array<double, CHANNEL_COUNT> adMeterValue{};
    /// A visible series: its pen and its points (x from the plot's left, y)
    /// up to where its trace ends.
    struct CSeries {
        COLORREF crColor = 0;
        int nLineWidth = 1;
        int nPenStyle = 0;
        std::vector<int> anX;
        std::vector<int> anY;
        bool operator==(const CSeries&) const = default;
    };
    std::vector<CSeries> aSeries;
    /// The series could not be taken (X-Y plot, hand-entered data).
    bool bSeriesUnknown = true;
    bool operator==(const CFrameShown&) const = default;
};
CFrameShown FrameShown(const CGraphState& gr, const IGraphOwner* pOwner = nullptr);

/// The part of the traces' rectangle rcTrace (its left is the plot's) where
/// the series of `after` are drawn otherwise than those of `before`: strips
/// of columns around the points that changed, each as high as the changed
/// points and their neighbours reach. The whole rectangle when the series
/// themselves changed.
QRegion ChangedTraceRegion(const CFrameShown& before, const CFrameShown& after, const QRect& rcTrace);

/// The rectangle the traces are drawn in (the plot below the selected Y
/// axis's margin), as the last paint laid it out.
QRect TraceRect(const CCaptureState& cap, const CGraphState& gr);

/// The part of the window a capture's frame repaints, as the last paint laid
/// it out: in graph mode the part of the traces' rectangle where the traces
/// changed and the labels whose text,
/// colour or place changed since `before`; in meter mode the meters whose
/// value changed (nothing when none did). No region (meaning the whole
/// window) in table mode or before the plot or the meters were laid out.
std::optional<QRegion> CaptureFrameRegion(const CCaptureState& cap, const CViewSettingsState& set, const CGraphState& gr,
                                          const CFrameShown& before, const IGraphOwner* pOwner = nullptr);
/// The same, with what the view shows now already taken (FrameShown(gr,
/// pOwner)): a frame takes it once, for the region and for the next frame.
std::optional<QRegion> CaptureFrameRegion(const CCaptureState& cap, const CViewSettingsState& set, const CGraphState& gr,
                                          const CFrameShown& before, const CFrameShown& now);

/// At most one repaint per frame. A repaint asked for is due at once when the
/// last one ran a frame ago or more, else when that frame is over; asks
/// while one is pending change nothing.
class CFramePacer {
public:
    explicit CFramePacer(int nFrameMs = 16) : m_nFrameMs(nFrameMs) {}
    /// A repaint is wanted at nNowMs: the milliseconds until it is due, or -1
    /// when one is pending already.
    int Request(long long nNowMs);
    /// The pending repaint's turn came at nNowMs: 0 when it runs now (the
    /// caller repaints), else the milliseconds it must still wait.
    int Fire(long long nNowMs);
    bool IsPending() const { return m_bPending; }
    int FrameMs() const { return m_nFrameMs; }
    void SetFrameMs(int nFrameMs) { m_nFrameMs = nFrameMs > 0 ? nFrameMs : 16; }

private:
    int WaitAt(long long nNowMs) const;
    int m_nFrameMs;
    bool m_bPending = false;
    bool m_bRan = false;
    long long m_nLastMs = 0;
};
