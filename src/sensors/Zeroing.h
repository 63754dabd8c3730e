#pragma once
// Zeroing and equalising without the widgets: which channels a zero run
// measures, what the channels hold once the run has ended (measured, or put
// back as they were when the run failed), and whether a set of channels may be
// equalised.
#include "platform/BasicTypes.h"

#include <QString>

#include <array>
#include <vector>

/// One channel as the Zero Sensors command sees it.
struct CZeroChannel {
    bool bOn = false;
    bool bZeroable = false;
    QString strSensorName;
    bool bZeroOn = false;
    float fOffset = 0.0f;
};

/// What the Zero Sensors command does with the boxes the user checked.
struct CZeroPlan {
    /// Whether the channels' zero settings change at all.
    bool bApply = false;
    std::array<bool, CHANNEL_COUNT> abZeroOn{};
    std::array<float, CHANNEL_COUNT> afOffset{};
    /// The channels the zero run measures (on and zeroing on).
    std::array<bool, CHANNEL_COUNT> abPending{};
    /// The messages to show, in order (channels that cannot be zeroed).
    std::vector<QString> astrMessages;
    /// A zero run is started.
    bool bRunCapture = false;
};

/// Plans the command from the checked boxes and the channels. Without an
/// interface only wireless sensor mode takes the boxes (offsets 0) and no run
/// starts.
CZeroPlan PlanZeroing(const std::array<bool, CHANNEL_COUNT>& abChecked,
                      const std::array<CZeroChannel, CHANNEL_COUNT>& aChannel, bool bConnected,
                      bool bWireless);

/// How a zero run ended.
enum class EZeroEnd {
    /// The capture step measured its blocks.
    Complete,
    /// The user stopped the capture first.
    Stopped,
    /// The interface went away.
    LinkLost,
    /// The capture could not start.
    StartRefused,
};

/// The channels after a zero run and the message to show.
struct CZeroResult {
    bool bSucceeded = false;
    std::array<bool, CHANNEL_COUNT> abZeroOn{};
    std::array<float, CHANNEL_COUNT> afOffset{};
    QString strMessage;
};

/// The end of a zero run. aBefore holds each channel's zero setting before the
/// run, aNow the present one, abPendingLeft the channels the run has not
/// measured. A channel not measured keeps the setting it had before the run;
/// only a complete run says the sensors are zeroed.
CZeroResult FinishZeroing(EZeroEnd eEnd, const std::array<CZeroChannel, CHANNEL_COUNT>& aBefore,
                          const std::array<CZeroChannel, CHANNEL_COUNT>& aNow,
                          const std::array<bool, CHANNEL_COUNT>& abPendingLeft);

QString ZeroingSucceededText();
QString ZeroingFailedText();

/// Done in the equalise dialog.
enum class EEqualizeCheck {
    /// The dialog closes with OK (no box, or two or more of the same sensor).
    Accept,
    /// Exactly one box: nothing happens.
    StayOpen,
    /// Neighbouring checked channels carry different sensors.
    NotSame,
};

/// Checks the boxes against the channels' sensor ids, compared in channel order.
EEqualizeCheck CheckEqualizeSelection(const std::array<bool, CHANNEL_COUNT>& abChecked,
                                      const std::array<int, CHANNEL_COUNT>& anSensorId);

/// The text shown when the checked sensors differ.
QString EqualizeNotSameText();
