#pragma once
// The drop counter's set-up and calibration without the widgets: the maximum
// volumes of the setting, the volume per drop a calibration gives, and the
// calibration's course (START, the counting capture, STOP, UPDATE) over the
// view's own capture start and stop.
#include "acquisition/SampleStore.h"
#include "platform/BasicTypes.h"

#include <QString>

#include <array>
#include <optional>

/// The setting index the drop counter's dialogs accept (0-6); anything else
/// (an old or damaged capture file) becomes the nearest.
int ClampDropSetting(int nSetting);

/// The maximum volume (ml) of a setting index: the integer value of string
/// 20300 + index.
int DropMaxVolume(int nSetting);

/// The volume per drop (ml) a calibration gives: the total volume over the
/// number of drops. Nothing when the total is not above 0 or no drop was counted.
std::optional<float> DropVolumePerDrop(float fTotalVolume, int nDrops);

/// The drop count a capture stored last: the raw value of the newest store
/// step of each drop-counter channel (codes 100) once it has samples; the
/// store is a ring of nTotalSamples steps. Nothing when no such channel has any.
std::optional<int> LatestDropCount(const CSampleStore& store, const std::array<int, 4>& anCode,
                                   int nSampleCount, int nTotalSamples);

/// The first channel that is on and carries a drop counter (code 100); -1 when none does.
int FirstDropCounterChannel(const std::array<bool, 4>& abOn, const std::array<int, 4>& anCode);

/// The view's capture as the calibration drives it.
class IDropCalibrationCapture {
public:
    virtual ~IDropCalibrationCapture() = default;
    /// Starts a capture (the start completes later, or fails).
    virtual void StartCapture() = 0;
    /// Begins the stop of a running or starting capture; never starts one.
    /// The capture is at rest once neither IsCapturing nor IsCaptureChanging.
    virtual void StopCapture() = 0;
    /// A capture runs (its start was acknowledged).
    virtual bool IsCapturing() const = 0;
    /// A start or a stop is under way with the interface.
    virtual bool IsCaptureChanging() const = 0;
    /// The drop count the capture stored last on a drop-counter channel with
    /// samples; nothing when there is none.
    virtual std::optional<int> LatestDropCount() const = 0;
    /// The calibration's end: its capture counts as saved and is cleared, the
    /// channels are switched as they were when it began.
    virtual void EndCalibration() = 0;
};

enum class EDropCalState {
    Idle,     ///< START offered
    Starting, ///< the capture's start is under way
    Counting, ///< STOP offered, the capture counts
    Stopping, ///< STOP pressed, the capture's stop is under way
    Stopped,  ///< the total volume and UPDATE offered
    Updated,  ///< a volume per drop was found: Done offered
};

/// The course of one calibration.
class CDropCalibration {
public:
    explicit CDropCalibration(IDropCalibrationCapture& capture) : m_capture(capture) {}

    EDropCalState State() const { return m_eState; }
    int Drops() const { return m_nDrops; }
    float VolumePerDrop() const { return m_fVolumePerDrop; }

    /// START or STOP (one button). START begins counting anew; STOP with no
    /// drop counted keeps counting and returns its message; STOP ends the
    /// capture. Returns the message to show, or an empty text.
    QString OnStartStop();
    /// The poll (every 200 ms): a start that completed begins counting, one
    /// that failed goes back to START; while counting the drops are taken
    /// from the capture, and a capture that ended by itself stops counting.
    void OnTimer();
    /// UPDATE with the typed total volume (C locale): the volume per drop, or
    /// the message why there is none.
    QString OnUpdate(const QString& strTotalVolume);
    /// The dialog closes: a capture still counting is stopped first.
    void Finish();

private:
    IDropCalibrationCapture& m_capture;
    EDropCalState m_eState = EDropCalState::Idle;
    int m_nDrops = 0;
    float m_fVolumePerDrop = 0.0f;
};
