/*
 * Turns a loaded capture's rate code and duration back into list positions on the capture state.
 * The rate code is matched either as a slow code or against the leading number of each rate text,
 * and the duration through its label text against the time texts. A value with no match leaves its
 * field unchanged.
 */
#include "acquisition/RateLabels.h"

#include "acquisition/RateTables.h"
#include "resources/StringTable.h"

namespace {
constexpr int RATE_TEXT_COUNT = 13;
constexpr int TIME_TEXT_COUNT = 21;
} // namespace

QString DurationLabel(int nSeconds) {
    if (nSeconds == 1) return UiText::DurationSec.arg(1);
    if (nSeconds < 60) return UiText::DurationSecs.arg(nSeconds);
    if (nSeconds < 120) return UiText::DurationMin.arg(1);
    if (nSeconds < 3600) return UiText::DurationMins.arg(nSeconds / 60);
    if (nSeconds == 3600) return UiText::DurationHour.arg(1);
    if (nSeconds >= 7200 && nSeconds < 86400) return UiText::DurationHours.arg(nSeconds / 3600);
    return UiText::DurationDay.arg(nSeconds / 3600);
}

void SetRateCodeAndTimeLabel(CCaptureState& state, int nRateCode, int nSeconds) {
    if (nRateCode >= 60000 && nRateCode <= 60002) {
        // Codes 60000 to 60002 become device codes 0 to 2, so 60001 gives 1. Code 60003 goes
        // through the text search instead.
        state.m_nDeviceRateCode = static_cast<BYTE>(nRateCode - 60000);
    } else {
        for (int i = 0; i < RATE_TEXT_COUNT; ++i) {
            // The text's leading number ("500 Samples/s" -> 500).
            const QString strText = RateText(i);
            bool bOk = false;
            const int nRate = strText.section(QLatin1Char(' '), 0, 0).toInt(&bOk);
            if (bOk && nRate == nRateCode) {
                state.m_nDeviceRateCode = static_cast<BYTE>(i);
                break;
            }
        }
    }
    const QString strTime = DurationLabel(nSeconds);
    for (int i = 0; i < TIME_TEXT_COUNT; ++i) {
        if (TimeText(i) == strTime) {
            state.m_nTimeIndex = static_cast<BYTE>(i);
            break;
        }
    }
}
