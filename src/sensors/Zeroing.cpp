/*
 * PlanZeroing turns the checked boxes into zero flags, offsets and the channels a run must
 * measure. FinishZeroing picks each channel's setting from before or after the run by whether it
 * is still pending. CheckEqualizeSelection tests whether the checked channels carry one sensor.
 * The message texts come from the string table.
 */
#include "sensors/Zeroing.h"

#include "resources/StringTable.h"

CZeroPlan PlanZeroing(const std::array<bool, CHANNEL_COUNT>& abChecked,
                      const std::array<CZeroChannel, CHANNEL_COUNT>& aChannel, bool bConnected,
                      bool bWireless) {
    CZeroPlan plan;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        plan.abZeroOn[ch] = aChannel[ch].bZeroOn;
        plan.afOffset[ch] = aChannel[ch].fOffset;
    }
    // With no interface and no wireless mode, bApply stays false and every channel's setting comes
    // back unchanged.
    if (!bConnected) {
        if (!bWireless) return plan;
        plan.bApply = true;
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            plan.abZeroOn[ch] = abChecked[ch];
            plan.afOffset[ch] = 0.0f;
        }
        return plan;
    }
    plan.bApply = true;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        const CZeroChannel& c = aChannel[ch];
        // Example: a checked, on and zeroable channel 2 keeps its offset, becomes pending and
        // starts a run; an unchecked or off channel becomes zero off with offset 0.
        if (!abChecked[ch] || !c.bOn) {
            plan.abZeroOn[ch] = false;
            plan.afOffset[ch] = 0.0f;
        } else if (c.bZeroable) {
            plan.abZeroOn[ch] = true; // the offset stays until the run measures it
        } else {
            plan.astrMessages.push_back(c.strSensorName + Msg::CannotBeZeroed);
            plan.abZeroOn[ch] = false;
            plan.afOffset[ch] = 0.0f;
        }
        plan.abPending[ch] = c.bOn && plan.abZeroOn[ch];
        plan.bRunCapture = plan.bRunCapture || plan.abPending[ch];
    }
    return plan;
}

CZeroResult FinishZeroing(EZeroEnd eEnd, const std::array<CZeroChannel, CHANNEL_COUNT>& aBefore,
                          const std::array<CZeroChannel, CHANNEL_COUNT>& aNow,
                          const std::array<bool, CHANNEL_COUNT>& abPendingLeft) {
    CZeroResult result;
    result.bSucceeded = eEnd == EZeroEnd::Complete;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        // A channel still pending was never measured, so its pre-run setting wins even after a
        // complete run.
        const CZeroChannel& c = abPendingLeft[ch] ? aBefore[ch] : aNow[ch];
        result.abZeroOn[ch] = c.bZeroOn;
        result.afOffset[ch] = c.fOffset;
    }
    // Stopped, LinkLost and StartRefused all give the failure text.
    result.strMessage = result.bSucceeded ? ZeroingSucceededText() : ZeroingFailedText();
    return result;
}

QString ZeroingSucceededText() {
    return Msg::SensorZeroed;
}

QString ZeroingFailedText() {
    return Msg::SensorZeroingFailed;
}

EEqualizeCheck CheckEqualizeSelection(const std::array<bool, CHANNEL_COUNT>& abChecked,
                                      const std::array<int, CHANNEL_COUNT>& anSensorId) {
    int nChecked = 0;
    int nPrevious = -1;
    bool bSame = true;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        if (!abChecked[ch]) continue;
        ++nChecked;
        // Each checked channel is compared only with the previous checked one. Ids 5 and 5 on
        // channels 1 and 3 accept, 5 and 7 give NotSame, and no checked box at all accepts.
        if (nPrevious >= 0 && anSensorId[nPrevious] != anSensorId[ch]) bSame = false;
        nPrevious = ch;
    }
    if (nChecked == 1) return EEqualizeCheck::StayOpen;
    return bSame ? EEqualizeCheck::Accept : EEqualizeCheck::NotSame;
}

QString EqualizeNotSameText() {
    return Msg::SensorsNotSame;
}
