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

QRegion ChangedIndicatorRegion(const CIndicatorState& before, const CIndicatorState& after, const CGraphState& gr,
                               int nClientWidth, int nBandHeight) {
    QRegion region;
    if (before.clrLamp != after.clrLamp && !gr.m_rcLinkIndicator.IsRectEmpty()) {
        const CRect& rc = gr.m_rcLinkIndicator;
        region += ToQRect(CRect(rc.left - 1, rc.top - 1, rc.right + 1, rc.bottom + 1));
    }
    if (before.nBatteryLevel != after.nBatteryLevel) region += ToQRect(BatteryGaugeRect(nClientWidth, nBandHeight));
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
