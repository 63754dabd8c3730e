#pragma once
// The view's own-data state: the dialog is on screen, and the single reading
// under way (a timer-driven step: started, waiting for this capture's first
// samples in 5 ms steps for at most 7.5 s, stopped, 100 ms, then the row).
#include "platform/BasicTypes.h"

#include <array>
#include <utility>

struct COwnDataState {
    static constexpr int READING_STEP_MS = 5;
    static constexpr int READING_MAX_STEPS = 1500; // 7.5 s
    static constexpr int READING_SETTLE_MS = 100;

    BYTE m_bOwnDataDlgRunning = 0;
    /// An unsaved capture was on screen when the dialog opened: OK asks before replacing it.
    bool m_bUnsavedBeforeOwnData = false;
    /// The table is being plotted: applying the defaults leaves its rows alone.
    bool m_bPlottingOwnData = false;
    /// A reading is under way.
    bool m_bOwnReadingRunning = false;
    int m_nOwnReadingSteps = 0;
    /// The reading's capture runs and its values have not yet been taken.
    bool m_bOwnReadingWaiting = false;
    /// The values of the reading, taken from the samples this capture stored.
    std::array<double, CHANNEL_COUNT> m_adOwnReading{};
};

/// The channel ranges plotting gives an own column: its lowest and highest
/// value, widened by 1 either way when they are equal (one row, or a
/// constant column), so the axis is never empty.
inline std::pair<double, double> OwnColumnRange(double dMin, double dMax) {
    if (!(dMin < dMax)) return {dMin - 1.0, dMax + 1.0};
    return {dMin, dMax};
}
