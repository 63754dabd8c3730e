#pragma once
// The view's own-data state: the dialog is on screen, and the single reading
// under way (a timer-driven step: started, waiting for this capture's first
// samples in 5 ms steps for at most 7.5 s, stopped, 100 ms, then the row).
#include "analysis/OwnDataTable.h"
#include "platform/BasicTypes.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <utility>

/// The capture settings the user had before own data were plotted (plotting
/// sets its own rate and length); leaving own data gives them back.
struct COwnDataKeptCapture {
    float fSampleRate = 0.0f;
    int nRateCode = 0;
    BYTE nDeviceRateCode = 0;
    int nDuration = 0;
    BYTE nTimeIndex = 0;
    int bAutoStop = 0;
};

/// What the screen showed before a save of the table plotted it: the data
/// as their capture file holds them (in memory), the names and state the
/// view kept around them, and the dialog's table. A save of the table that
/// is not written puts all of it back.
struct COwnDataShownBefore {
    QByteArray fileBytes; // empty: nothing was on screen
    QString strCurrentFile, strFileName, strSettledFile, strSettledName, strStatus;
    BYTE bDataSaved = 0;
    bool bUnsavedBeforeOwnData = false;
    std::optional<COwnDataKeptCapture> keptCapture;
    COwnDataTable table;
};

struct COwnDataState {
    static constexpr int READING_STEP_MS = 5;
    static constexpr int READING_MAX_STEPS = 1500; // 7.5 s
    static constexpr int READING_SETTLE_MS = 100;

    BYTE m_bOwnDataDlgRunning = 0;
    /// An unsaved capture was on screen when the dialog opened: whatever
    /// would replace it (OK, Cancel's save, a reading) asks first, once.
    bool m_bUnsavedBeforeOwnData = false;
    /// The store holds only the dialog's own readings (their captures are
    /// not data the user is asked about).
    bool m_bStoreHoldsOwnReadings = false;
    /// Kept from the first plot until own data are left (a capture starts),
    /// a file is opened or the user chooses another rate and time.
    std::optional<COwnDataKeptCapture> m_keptCapture;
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
