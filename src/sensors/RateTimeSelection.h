#pragma once
// The sampling and time page without its window: the rate and time lists,
// the rules that tie them together (very slow rates, the display median, the
// microphone) and ReadSelection, which turns the chosen texts into the rate,
// the seconds and the samples per channel. The dialog CChnSelProp
// (sensors/ui/ChnSelProp.h) only shows this model and passes the user's
// choices to it.
#include "acquisition/ChannelTypes.h"
#include "acquisition/SampleStore.h"
#include "platform/BasicTypes.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

/// The capture settings the page starts from and, after OK, gives back.
struct CRateTimeSettings {
    float fRate = 0.0f;
    int nRateCode = 0;
    /// Capture time in seconds.
    int nDuration = 0;
    /// Samples per channel: rate x seconds.
    long long nSamples = 0;
    int nDeviceRateCode = 0;
    int nTimeIndex = 0;
    /// 1: stop after the capture time; 0: stop by hand.
    int bAutoStop = 0;
};

/// What the page needs to know of the rest of the program.
struct CRateTimeContext {
    /// The sound card is the source: only its one rate is offered.
    bool bMicMode = false;
    /// Some channel that is on has its display median on.
    bool bMedianOn = false;
    /// The view's channel-combination code (m_nChannelCombo).
    int nChannelCombo = -1;
    /// Samples per channel the store holds.
    int nStoreCapacity = CSampleStore::DEFAULT_CAPACITY;
    /// The rate a capture at the picked rate runs at (the interface's and the
    /// sensors' limits); the store is checked against that. None: the picked rate.
    std::function<float(float fPicked)> fnCaptureRate;
};

/// The context of a view: the median counts only on channels that are on.
CRateTimeContext MakeRateTimeContext(bool bMicMode, const std::array<bool, CHANNEL_COUNT>& abChannelOn,
                                     const std::array<BYTE, CHANNEL_COUNT>& abMedian, int nChannelCombo,
                                     int nStoreCapacity);

/// "44100 Samples/s": the one rate of the microphone.
extern const QString MIC_RATE_TEXT;

/// Least capture-time position of each very slow rate (1 per 10 s, minute,
/// 10 minutes, hour): at least two samples are taken.
extern const std::array<int, 4> g_anSlowRateLeastTime;

class CRateTimeSelection {
public:
    // The page's data, named after its controls.
    QString m_strRateText;  // rate list (combo 1015)
    QString m_strTimeText;  // time list (combo 1019)
    int m_nStopMode = 0;    // 0 "Manually stop", 1 "Stop after"
    QString m_strLabelText; // beside "Stop after": the chosen time
    bool m_bVerySlow = false;
    /// Normal mode: the device rate code of the chosen rate (0-3, 12, 4-11);
    /// very slow mode: the position 0-3 of the very slow rate.
    int m_nRateIndex = 0;
    /// Position 0-20 in the list of capture times.
    int m_nTimeIndex = 0;
    // Results of ReadSelection.
    int m_nRateCode = 0;
    float m_fRate = 0.0f;
    int m_nSeconds = 0;
    long long m_nSamples = 0;

    /// Fills the page from the current settings (the dialog's initial state).
    void Open(const CRateTimeSettings& settings, const CRateTimeContext& context);

    /// The texts of the rate list now offered (13 normal, 4 very slow, or the
    /// microphone's one) and of the time list (21).
    QStringList RateList() const;
    static QStringList TimeList();
    /// Position of the current rate in RateList().
    int RatePosition() const;

    /// The user picked position nPosition of the rate list.
    void OnRateSelChange(int nPosition);
    /// The user picked position nPosition of the time list.
    void OnTimeSelChange(int nPosition);
    /// The user switched "Use Very Slow Sampling"; in microphone mode it stays off.
    void OnVerySlowChanged(bool bOn);

    bool IsMicMode() const { return m_context.bMicMode; }

    /// Reads rate code, rate, seconds and samples from the chosen texts. A
    /// capture longer than the store holds, at the rate it will run at, is
    /// refused with the store's message; the page then stays open. Returns
    /// whether it was taken.
    bool ReadSelection();

    /// The results for the caller (after ReadSelection).
    CRateTimeSettings Result() const;

private:
    void RaiseToLeastTime();
    void UpdateTexts();

    CRateTimeContext m_context;
};

/// Seconds of a capture-time text: its leading number (C locale), times 60
/// with "Min", 3600 with "Hour", 86400 with "Day".
long long SecondsOfTimeText(const QString& strText);

/// The rate, time and stop mode the page shows for these settings, as its
/// OK would read them: the rate of its rate list position, the time of its
/// time list position. Where the settings in use and their list positions
/// differ (at start-up, or on own data shown), the page's are the ones a
/// capture is to run.
CRateTimeSettings ShownRateTimeSettings(const CRateTimeSettings& settings, bool bMicMode);
