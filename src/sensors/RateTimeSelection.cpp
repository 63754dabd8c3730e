/*
 * Models the rate and duration page. Open loads stored settings into a rate index, a time index
 * and a very-slow flag. The selection handlers adjust these, and UpdateTexts rebuilds the shown
 * texts after each change. ReadSelection works from the texts, not the indices, and turns them
 * into a rate code, a rate, seconds and a sample count. It refuses a count the store can't hold.
 * Result packs the page back into settings.
 */
#include "sensors/RateTimeSelection.h"

#include "acquisition/CaptureState.h"
#include "acquisition/RateTables.h"
#include "platform/Notifier.h"
#include "resources/StringTable.h"

#include <QLocale>

#include <algorithm>
#include <limits>

const QString MIC_RATE_TEXT = UiText::MicRate;

// 1 per 10 s from "3 Mins" (18 samples), 1 per minute from "10 Mins" (10),
// 1 per 10 minutes from "20 Mins" (2) and 1 per hour from "2 Hours" (2).
const std::array<int, 4> g_anSlowRateLeastTime = {8, 11, 13, 16};

namespace {

// Rates listed in ascending order; the 500 samples/s rate has device code 12.
constexpr int RATE_INDEX_500 = 12;
// Rate table indices: index 3 is 100 samples/s and index 4 is 1000; the list shows 500 between
// them.
constexpr int RATE_INDEX_1000 = 4;
constexpr int RATE_INDEX_100 = 3;
constexpr int RATE_INDEX_PER_MINUTE = 1;
// Time index of "10 Mins", the least time g_anSlowRateLeastTime allows for one sample per minute.
constexpr int TIME_INDEX_10_MINS = 11;

int RateIndexOfPosition(int nPosition) {
    // List positions 0-3 are indices 0-3, and position 4 is the 500 rate at index 12. Later
    // positions are one index lower; e.g. position 5 is index 4, 1000 samples/s.
    nPosition = std::clamp(nPosition, 0, RATE_TABLE_SIZE - 1);
    if (nPosition <= 3) return nPosition;
    if (nPosition == 4) return RATE_INDEX_500;
    return nPosition - 1;
}

int PositionOfRateIndex(int nIndex) {
    // The inverse of RateIndexOfPosition, without clamping.
    if (nIndex <= 3) return nIndex;
    if (nIndex == RATE_INDEX_500) return 4;
    return nIndex + 1;
}

// The decimal number at the start of a list text, read in the C locale
// (0 when the text does not start with a digit).
long long LeadingNumber(const QString& strText) {
    const QString strTrimmed = strText.trimmed();
    qsizetype n = 0;
    // At most 12 digits are read, so the value always fits a long long; e.g. "20 Mins" gives 20.
    while (n < strTrimmed.size() && n < 12 && strTrimmed[n] >= u'0' && strTrimmed[n] <= u'9')
        ++n;
    if (n == 0) return 0;
    bool bOk = false;
    const long long nValue = QLocale::c().toLongLong(strTrimmed.left(n), &bOk);
    return bOk ? nValue : 0;
}

} // namespace

CRateTimeContext MakeRateTimeContext(bool bMicMode, const std::array<bool, CHANNEL_COUNT>& abChannelOn,
                                     const std::array<BYTE, CHANNEL_COUNT>& abMedian, int nChannelCombo,
                                     int nStoreCapacity) {
    CRateTimeContext context;
    context.bMicMode = bMicMode;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        if (abChannelOn[ch] && abMedian[ch]) context.bMedianOn = true;
    context.nChannelCombo = nChannelCombo;
    context.nStoreCapacity = nStoreCapacity;
    return context;
}

long long SecondsOfTimeText(const QString& strText) {
    long long nSeconds = LeadingNumber(strText);
    // E.g. "20 Mins" is 1200 s and "2 Hours" is 7200 s; a text naming none of the units is taken
    // as seconds.
    if (strText.contains(QStringLiteral("Min")))
        nSeconds *= 60;
    else if (strText.contains(QStringLiteral("Hour")))
        nSeconds *= 3600;
    else if (strText.contains(QStringLiteral("Day")))
        nSeconds *= 86400;
    return nSeconds;
}

void CRateTimeSelection::Open(const CRateTimeSettings& settings, const CRateTimeContext& context) {
    m_context = context;
    m_nRateCode = settings.nRateCode;
    m_fRate = settings.fRate;
    m_nSeconds = settings.nDuration;
    m_nSamples = settings.nSamples;
    m_nRateIndex = settings.nDeviceRateCode;
    m_nTimeIndex = std::clamp(settings.nTimeIndex, 0, DURATION_TABLE_SIZE - 1);
    m_nStopMode = settings.bAutoStop ? 1 : 0;
    if (m_context.bMicMode) {
        m_bVerySlow = false;
    } else if (settings.nRateCode < RATE_CODE_PER_10_SECS) {
        m_bVerySlow = false;
        // A code that names no listed rate shows 1000 samples/s.
        if (RateText(m_nRateIndex).isEmpty()) m_nRateIndex = RATE_INDEX_1000;
    } else {
        m_bVerySlow = true;
        m_nRateIndex = std::clamp(m_nRateIndex, 0, SLOW_RATE_COUNT - 1);
    }
    UpdateTexts();
}

QStringList CRateTimeSelection::RateList() const {
    QStringList astr;
    if (m_context.bMicMode) {
        astr << MIC_RATE_TEXT;
    } else if (m_bVerySlow) {
        for (int i = 0; i < SLOW_RATE_COUNT; ++i)
            astr << SlowRateText(i);
    } else {
        for (int p = 0; p < RATE_TABLE_SIZE; ++p)
            astr << RateText(RateIndexOfPosition(p));
    }
    return astr;
}

QStringList CRateTimeSelection::TimeList() {
    QStringList astr;
    for (int i = 0; i < DURATION_TABLE_SIZE; ++i)
        astr << TimeText(i);
    return astr;
}

int CRateTimeSelection::RatePosition() const {
    if (m_context.bMicMode) return 0;
    if (m_bVerySlow) return m_nRateIndex;
    return PositionOfRateIndex(m_nRateIndex);
}

void CRateTimeSelection::OnRateSelChange(int nPosition) {
    if (m_context.bMicMode) return;
    if (m_bVerySlow) {
        m_nRateIndex = std::clamp(nPosition, 0, SLOW_RATE_COUNT - 1);
        RaiseToLeastTime();
    } else {
        m_nRateIndex = RateIndexOfPosition(nPosition);
        // The display median needs at least 500 samples/s on a channel pair, 1000 on one channel.
        if (m_context.bMedianOn && m_nRateIndex < RATE_INDEX_1000)
            m_nRateIndex = m_context.nChannelCombo < 1 ? RATE_INDEX_1000 : RATE_INDEX_500;
    }
    UpdateTexts();
}

void CRateTimeSelection::OnTimeSelChange(int nPosition) {
    m_nTimeIndex = std::clamp(nPosition, 0, DURATION_TABLE_SIZE - 1);
    if (m_bVerySlow) RaiseToLeastTime();
    UpdateTexts();
}

void CRateTimeSelection::OnVerySlowChanged(bool bOn) {
    if (m_context.bMicMode) {
        m_bVerySlow = false;
        return;
    }
    // Nothing happens when the state is unchanged, so the current rate and time are not reset.
    if (bOn == m_bVerySlow) return;
    m_bVerySlow = bOn;
    if (bOn) {
        // Switching on starts at one sample per minute for 10 minutes, which meets that rate's
        // least time. Switching off picks 100 samples/s and keeps the time.
        m_nRateIndex = RATE_INDEX_PER_MINUTE;
        m_nTimeIndex = TIME_INDEX_10_MINS;
    } else {
        m_nRateIndex = RATE_INDEX_100;
    }
    UpdateTexts();
}

bool CRateTimeSelection::ReadSelection() {
    int nRateCode = 0;
    float fRate = m_fRate;
    if (m_bVerySlow) {
        for (int i = 0; i < SLOW_RATE_COUNT; ++i) {
            // The slow rate is found by its text; with no match, the code stays 0 and the previous
            // rate is kept.
            if (m_strRateText == SlowRateText(i)) {
                nRateCode = RATE_CODE_PER_10_SECS + i;
                fRate = SampleRateForRateCode(nRateCode);
            }
        }
    } else {
        long long nRate = LeadingNumber(m_strRateText);
        // A text with no leading number counts as 1000 samples/s. The code is kept below the very
        // slow codes, and the rate equals the code.
        if (nRate == 0) nRate = 1000;
        nRateCode = static_cast<int>(std::min<long long>(nRate, RATE_CODE_PER_10_SECS - 1));
        fRate = static_cast<float>(nRateCode);
    }
    const long long nSeconds = std::min<long long>(SecondsOfTimeText(m_strTimeText), 0x7fffffff);
    // Counted in 64 bits: 24000 samples/s for two days does not fit an int.
    // The store must hold what the capture takes at the rate it runs at: a
    // rate above what the interface gives one channel is captured at that
    // interface's limit.
    const float fCaptureRate = m_context.fnCaptureRate ? m_context.fnCaptureRate(fRate) : fRate;
    const long long nSamples = SamplesForRateAndTime(fCaptureRate, nSeconds);
    // A count that is too large shows a warning and returns false, leaving the page's result
    // unchanged.
    if (nSamples > m_context.nStoreCapacity) {
        Notifier().ShowMessage(TooManySamplesText(nSamples, m_context.nStoreCapacity), ENotifyIcon::Warning);
        return false;
    }
    m_nRateCode = nRateCode;
    m_fRate = fRate;
    m_nSeconds = static_cast<int>(nSeconds);
    m_nSamples = nSamples;
    return true;
}

CRateTimeSettings CRateTimeSelection::Result() const {
    CRateTimeSettings r;
    r.fRate = m_fRate;
    r.nRateCode = m_nRateCode;
    r.nDuration = m_nSeconds;
    r.nSamples = m_nSamples;
    r.nDeviceRateCode = m_nRateIndex;
    r.nTimeIndex = m_nTimeIndex;
    r.bAutoStop = m_nStopMode;
    return r;
}

void CRateTimeSelection::RaiseToLeastTime() {
    if (m_nRateIndex >= 0 && m_nRateIndex < SLOW_RATE_COUNT)
        m_nTimeIndex = std::max(m_nTimeIndex, g_anSlowRateLeastTime[m_nRateIndex]);
}

void CRateTimeSelection::UpdateTexts() {
    m_strTimeText = TimeText(m_nTimeIndex);
    m_strLabelText = m_strTimeText;
    if (m_context.bMicMode)
        m_strRateText = MIC_RATE_TEXT;
    else if (m_bVerySlow)
        m_strRateText = SlowRateText(m_nRateIndex);
    else
        m_strRateText = RateText(m_nRateIndex);
}

CRateTimeSettings ShownRateTimeSettings(const CRateTimeSettings& settings, bool bMicMode) {
    CRateTimeContext context;
    context.bMicMode = bMicMode;
    // Nothing is checked against the store here: only what the page shows is read.
    context.nStoreCapacity = std::numeric_limits<int>::max();
    CRateTimeSelection page;
    page.Open(settings, context);
    // Even with no limit, ReadSelection fails and warns when the count exceeds the int range; the
    // settings then come back as given.
    if (!page.ReadSelection()) return settings;
    return page.Result();
}
