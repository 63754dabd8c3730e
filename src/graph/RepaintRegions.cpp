#include "graph/RepaintRegions.h"

#include <algorithm>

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

QRegion CaptureFrameRegion(const CViewSettingsState& set, const CGraphState& gr) {
    if (set.m_bMeterMode || set.m_bTableMode || !set.m_bGraphMode) return {};
    const CRect& rc = gr.m_rcPlot;
    if (rc.IsRectEmpty()) return {};
    // The plot with its frame line, and the labels (read-outs, warnings) where
    // they were drawn; their texts may run a little past their boxes.
    QRegion region(QRect(rc.left - 2, rc.top - 2, rc.Width() + 4, rc.Height() + 4));
    for (const CGraphLabel& label : gr.m_aLabel) {
        if (!label.m_bVisible || label.m_rect.IsRectEmpty()) continue;
        region += QRect(label.m_rect.left - 2, label.m_rect.top - 2, label.m_rect.Width() + 40,
                        label.m_rect.Height() + 4);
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
