#include "graph/RepaintRegions.h"

#include <algorithm>
#include <climits>

namespace {

QRect ToQRect(const CRect& rc) {
    return QRect(rc.left, rc.top, rc.Width(), rc.Height());
}

} // namespace

CRect BatteryGaugeRect(int nRight, int nBandHeight) {
    // As the caption band draws it: the terminal a quarter band left of the
    // body, the body one and a half bands wide, two thirds of a band high.
    const int h = nBandHeight;
    const int x = nRight - 6 * h;
    return CRect(x - h / 4 - 1, h / 2 - h / 3 - 1, x + 3 * h / 2 + 1, h / 2 + h / 3 + 1);
}

QRegion ChangedIndicatorRegion(const CIndicatorState& before, const CIndicatorState& after,
                               const CGraphState& gr, int nClientWidth, int nBandHeight) {
    QRegion region;
    if (before.clrLamp != after.clrLamp && !gr.m_rcLinkIndicator.IsRectEmpty()) {
        const CRect& rc = gr.m_rcLinkIndicator;
        region += ToQRect(CRect(rc.left - 1, rc.top - 1, rc.right + 1, rc.bottom + 1));
    }
    if (before.nBatteryLevel != after.nBatteryLevel)
        region += ToQRect(BatteryGaugeRect(nClientWidth, nBandHeight));
    if (before.bBatteryLow != after.bBatteryLow || before.bLabelsVisible != after.bLabelsVisible ||
        before.clrLabel != after.clrLabel || before.astrLabel != after.astrLabel) {
        // The warnings' texts may run past their boxes: their rows, the whole width.
        for (int i : {LABEL_BATTERY_GRAPH, LABEL_BATTERY_METER}) {
            const CRect& rc = gr.m_aLabel[static_cast<std::size_t>(i)].m_rect;
            if (rc.IsRectEmpty()) continue;
            region += QRect(0, rc.top - 2, nClientWidth, rc.Height() + 4);
        }
    }
    return region;
}

bool ElapsedClockShown(const CCaptureState& cap, const CViewSettingsState& set) {
    return cap.m_bCapturing && set.m_bGraphMode && !set.m_bMeterMode && !set.m_bTableMode;
}

CGraphFrameKey GraphFrameKey(const CCaptureState& cap, const CViewSettingsState& set, const CGraphState& gr) {
    CGraphFrameKey key;
    auto add = [&key](const CGraphAxis& axis) {
        key.adValue.insert(key.adValue.end(), {axis.m_dMin, axis.m_dMax, axis.m_dViewMin, axis.m_dViewMax,
                                               axis.m_dTickStep, axis.m_dMargin});
        key.astrTitle.push_back(axis.m_strTitle);
        key.astrTitle.push_back(axis.m_strTickFormat);
    };
    for (const CGraphAxis& axis : gr.m_axisY)
        add(axis);
    for (const CGraphAxis& axis : gr.m_vecAxes)
        add(axis);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        key.adValue.insert(key.adValue.end(), {set.m_adXMin[ch], set.m_adXMax[ch], set.m_adYMin[ch],
                                               set.m_adYMax[ch], static_cast<double>(cap.m_abChannelOn[ch])});
    key.adValue.insert(key.adValue.end(),
                       {static_cast<double>(cap.m_nCurChannel), static_cast<double>(set.m_bGraphMode),
                        static_cast<double>(set.m_bMeterMode), static_cast<double>(set.m_bTableMode),
                        static_cast<double>(set.m_bXYMode), static_cast<double>(gr.m_nXPointCount)});
    return key;
}

CFrameShown FrameShown(const CGraphState& gr, const IGraphOwner* pOwner) {
    CFrameShown shown;
    for (std::size_t i = 0; i < shown.aLabel.size(); ++i) {
        const CGraphLabel& label = gr.m_aLabel[i];
        shown.aLabel[i] = {label.m_bVisible != 0, label.m_strText, label.m_crText, label.m_bBigFont, label.m_rect};
    }
    shown.adMeterValue = gr.m_adLastValue;
    // Only captured traces are taken: their pixels follow from their points
    // alone (see CGraphDataSeries::WalkCaptured).
    shown.bSeriesUnknown = pOwner && (pOwner->XYMode() || pOwner->OwnDataPlotted() || pOwner->LinearRegression());
    if (shown.bSeriesUnknown) return shown;
    for (const CGraphDataSeries& series : gr.m_vecSeries) {
        if (!series.m_bVisible || series.m_nPoints < 1 || !series.m_pX || !series.m_pY) continue;
        CFrameShown::CSeries one{series.m_crColor, series.m_nLineWidth, series.m_nPenStyle, {}, {}};
        const int n = series.m_nPoints;
        // The walk ends where eight points of no data follow a point.
        int nDrawn = n;
        for (int k = 1; k < n; ++k) {
            if (k + 1 + CGraphDataSeries::END_OF_DATA_RUN >= n) break;
            bool bEnd = true;
            for (int j = k + 2; j <= k + 1 + CGraphDataSeries::END_OF_DATA_RUN; ++j)
                bEnd = bEnd && series.m_pY[j] == 0;
            if (bEnd) {
                nDrawn = k;
                break;
            }
        }
        one.anX.assign(series.m_pX, series.m_pX + nDrawn);
        one.anY.assign(series.m_pY, series.m_pY + nDrawn);
        // The walk reads the last point's x and the point after the end.
        one.anX.push_back(series.m_pX[n - 1]);
        one.anY.push_back(nDrawn < n ? series.m_pY[nDrawn] : INT_MIN);
        shown.aSeries.push_back(std::move(one));
    }
    return shown;
}

QRegion ChangedTraceRegion(const CFrameShown& before, const CFrameShown& after, const QRect& rcTrace) {
    if (rcTrace.isEmpty()) return {};
    if (before.bSeriesUnknown || after.bSeriesUnknown || before.aSeries.size() != after.aSeries.size())
        return rcTrace;
    const int nColumns = rcTrace.width();
    // A point's pixels lie in its column and the joins to the columns beside
    // it; the walk looks a few points ahead and behind (spikes, the end of
    // the data): a changed point repaints the columns around it, as high as
    // the points there reach in either frame.
    constexpr int REACH = 8;
    bool bAny = false;
    std::vector<BYTE> abDirty(static_cast<std::size_t>(nColumns), 0);
    for (std::size_t s = 0; s < after.aSeries.size(); ++s) {
        const CFrameShown::CSeries& a = before.aSeries[s];
        const CFrameShown::CSeries& b = after.aSeries[s];
        if (a.crColor != b.crColor || a.nLineWidth != b.nLineWidth || a.nPenStyle != b.nPenStyle) return rcTrace;
        const std::size_t nA = a.anY.size(), nB = b.anY.size();
        // The last entry is the walk's look-ups past the end.
        if (nA < 2 || nB < 2 || nA != nB || a.anX.back() != b.anX.back() || a.anY.back() != b.anY.back()) {
            // Where the traces end differs: everything from the first point
            // that differs on.
            const std::size_t nCommon = std::min(nA, nB) - 1;
            std::size_t k = 0;
            while (k < nCommon && a.anX[k] == b.anX[k] && a.anY[k] == b.anY[k])
                ++k;
            int x = 0;
            if (k < nCommon)
                x = std::min(a.anX[k], b.anX[k]);
            else if (nCommon > 0)
                x = std::min(a.anX[nCommon - 1], b.anX[nCommon - 1]);
            for (int c = std::max(0, x - REACH); c < nColumns; ++c)
                abDirty[static_cast<std::size_t>(c)] = 1;
            bAny = true;
            continue;
        }
        for (std::size_t k = 0; k + 1 < nA; ++k) {
            if (a.anX[k] == b.anX[k] && a.anY[k] == b.anY[k]) continue;
            for (int x : {a.anX[k], b.anX[k]})
                for (int c = std::max(0, x - REACH); c <= std::min(nColumns - 1, x + REACH); ++c)
                    abDirty[static_cast<std::size_t>(c)] = 1;
            bAny = true;
        }
    }
    if (!bAny) return {};
    // Per column: the lowest and highest row a changed piece of trace may
    // touch there (none while low > high).
    std::vector<int> anLow(static_cast<std::size_t>(nColumns), INT_MAX), anHigh(anLow.size(), INT_MIN);
    // The rows: every point of either frame within a column of a dirty column.
    for (const CFrameShown* pFrame : {&before, &after}) {
        for (const CFrameShown::CSeries& one : pFrame->aSeries) {
            for (std::size_t k = 0; k + 1 < one.anY.size(); ++k) {
                const int x = one.anX[k];
                // No data (0) at the end is drawn at the point before's height.
                const int y = one.anY[k];
                const int yBefore = k > 0 ? one.anY[k - 1] : y;
                for (int c = std::max(0, x - 1); c <= std::min(nColumns - 1, x + 1); ++c) {
                    if (!abDirty[static_cast<std::size_t>(c)]) continue;
                    anLow[static_cast<std::size_t>(c)] = std::min({anLow[static_cast<std::size_t>(c)], y, yBefore});
                    anHigh[static_cast<std::size_t>(c)] = std::max({anHigh[static_cast<std::size_t>(c)], y, yBefore});
                }
            }
        }
    }
    // Strips of columns, each one rectangle: few rectangles for the window
    // system, little more than the changed pixels.
    constexpr int STRIP = 16;
    QRegion region;
    for (int c0 = 0; c0 < nColumns; c0 += STRIP) {
        int nLeft = INT_MAX, nRight = INT_MIN, nTop = INT_MAX, nBottom = INT_MIN;
        for (int c = c0; c < std::min(nColumns, c0 + STRIP); ++c) {
            // A column no point of either frame lies beside holds no trace.
            const auto i = static_cast<std::size_t>(c);
            if (!abDirty[i] || anLow[i] > anHigh[i]) continue;
            nLeft = std::min(nLeft, c);
            nRight = std::max(nRight, c);
            nTop = std::min(nTop, anLow[i]);
            nBottom = std::max(nBottom, anHigh[i]);
        }
        if (nLeft > nRight) continue;
        // A row or two more: a line's last pixel and rounding.
        region += QRect(rcTrace.left() + nLeft, nTop - 2, nRight - nLeft + 1, nBottom - nTop + 5) & rcTrace;
    }
    return region;
}

QRect TraceRect(const CCaptureState& cap, const CGraphState& gr) {
    // As the graph's paint clips the traces.
    const CRect& rc = gr.m_rcPlot;
    const int nMargin = static_cast<int>(gr.m_axisY[static_cast<std::size_t>(std::clamp(cap.m_nCurChannel, 0, CHANNEL_COUNT - 1))].m_dMargin);
    return QRect(rc.left, rc.top + nMargin, rc.Width(), rc.Height() + 1 - nMargin);
}

std::optional<QRegion> CaptureFrameRegion(const CCaptureState& cap, const CViewSettingsState& set,
                                          const CGraphState& gr, const CFrameShown& before, const IGraphOwner* pOwner) {
    if (set.m_bTableMode) return std::nullopt;
    return CaptureFrameRegion(cap, set, gr, before, FrameShown(gr, pOwner));
}

std::optional<QRegion> CaptureFrameRegion(const CCaptureState& cap, const CViewSettingsState& set,
                                          const CGraphState& gr, const CFrameShown& before, const CFrameShown& now) {
    if (set.m_bTableMode) return std::nullopt;
    QRegion region;
    if (set.m_bMeterMode) {
        // A meter's needle and read-out stay inside its area.
        for (int k = 0; k < CHANNEL_COUNT; ++k) {
            const CRect& rc = gr.m_arcAreas[static_cast<std::size_t>(k)];
            if (rc.IsRectEmpty()) return std::nullopt;
            const double dBefore = before.adMeterValue[static_cast<std::size_t>(LastValueSlot(k))];
            const double dNow = now.adMeterValue[static_cast<std::size_t>(LastValueSlot(k))];
            if (dBefore == dNow || (dBefore != dBefore && dNow != dNow)) continue;
            region += QRect(rc.left - 2, rc.top - 2, rc.Width() + 4, rc.Height() + 4);
        }
        return region;
    }
    if (!set.m_bGraphMode || gr.m_rcPlot.IsRectEmpty()) return std::nullopt;
    region += ChangedTraceRegion(before, now, TraceRect(cap, gr));
    // A label's text stays inside its box (it is clipped to it); the box a
    // little larger, as a long text's last glyph may touch its edge.
    auto add = [&region](const CFrameShown::CLabel& label) {
        if (!label.bVisible || label.rc.IsRectEmpty()) return;
        region += QRect(label.rc.left - 2, label.rc.top - 2, label.rc.Width() + 4, label.rc.Height() + 4);
    };
    for (std::size_t i = 0; i < now.aLabel.size(); ++i) {
        if (now.aLabel[i] == before.aLabel[i]) continue;
        add(before.aLabel[i]);
        add(now.aLabel[i]);
    }
    return region;
}

int CFramePacer::WaitAt(long long nNowMs) const {
    if (!m_bRan) return 0;
    const long long nWait = m_nLastMs + m_nFrameMs - nNowMs;
    return static_cast<int>(std::clamp<long long>(nWait, 0, m_nFrameMs));
}

int CFramePacer::Request(long long nNowMs) {
    if (m_bPending) return -1;
    m_bPending = true;
    return WaitAt(nNowMs);
}

int CFramePacer::Fire(long long nNowMs) {
    if (!m_bPending) return -1;
    const int nWait = WaitAt(nNowMs);
    if (nWait > 0) return nWait;
    m_bPending = false;
    m_bRan = true;
    m_nLastMs = nNowMs;
    return 0;
}
