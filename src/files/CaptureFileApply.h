#pragma once
// Between the view's state and a CCaptureFileData: collecting what the writer
// writes, the sample source that reads the store in capture order, and
// applying a file that has been read and checked. The view's state reaches
// the loader through ICaptureFileView (the view forwards to its state parts;
// the file tests give a stand-in); what else the load asks of the view goes
// through ICaptureFileApplySink. The code is in CaptureFileApply.cpp.
#include "acquisition/CaptureState.h"
#include "analysis/AnalysisState.h"
#include "files/CaptureFile.h"
#include "files/CaptureFileState.h"
#include "graph/GraphState.h"
#include "graph/ViewSettingsState.h"
#include "sensors/SensorChannelState.h"
#include "sensors/SensorDefaults.h"

#include <cmath>
#include <cstdint>
#include <vector>

/// What applying a file needs beyond the state: the decoder, the Y axes,
/// the own-data dialog and the channel titles.
class ICaptureFileApplySink {
public:
    virtual ~ICaptureFileApplySink() = default;
    virtual bool Is16BitSensor(int nCode) = 0;
    virtual void SetDecoderChannelSensor(int ch, int nCode, bool b16Bit) = 0;
    /// The channel's Y axis takes a range.
    virtual void SetChannelYAxisRange(int ch, double dMin, double dMax) = 0;
    virtual void SetOwnDataPlotted(bool bPlotted) = 0;
    virtual void ResetOwnDataTable() = 0;
    virtual void HideChannelTitles() = 0;
};

/// A label's part that a file carries, where it lives in the view: its
/// visible flag and its text.
struct CFileLabelRef {
    BYTE& m_bVisible;
    QString& m_strText;
};

/// The view's state as collecting and applying a file see it: the state
/// parts the view inherits, and the measurement read-out and analysis result
/// labels.
class ICaptureFileView {
public:
    virtual ~ICaptureFileView() = default;
    virtual CCaptureState& FileCaptureState() = 0;
    virtual CSensorChannelState& FileSensorChannels() = 0;
    virtual CSensorSetupState& FileSensorSetup() = 0;
    virtual CViewSettingsState& FileViewSettings() = 0;
    virtual CCaptureFileState& FileState() = 0;
    virtual CGraphState& FileGraphState() = 0;
    virtual CAnalysisState& FileAnalysisState() = 0;
    virtual CFileLabelRef FileCursorLabel() = 0;
    virtual CFileLabelRef FileResultLabel() = 0;
};

/// The state parts of a type that inherits them all (the file tests' and the
/// benchmarks' stand-ins for the view), with its CursorLabel() and
/// ResultLabel().
template <class TState> class CCaptureFileViewOf : public ICaptureFileView {
public:
    explicit CCaptureFileViewOf(TState& state) : m_s(state) {}
    CCaptureState& FileCaptureState() override { return m_s; }
    CSensorChannelState& FileSensorChannels() override { return m_s; }
    CSensorSetupState& FileSensorSetup() override { return m_s; }
    CViewSettingsState& FileViewSettings() override { return m_s; }
    CCaptureFileState& FileState() override { return m_s; }
    CGraphState& FileGraphState() override { return m_s; }
    CAnalysisState& FileAnalysisState() override { return m_s; }
    CFileLabelRef FileCursorLabel() override { return {m_s.CursorLabel().m_bVisible, m_s.CursorLabel().m_strText}; }
    CFileLabelRef FileResultLabel() override { return {m_s.ResultLabel().m_bVisible, m_s.ResultLabel().m_strText}; }

private:
    TState& m_s;
};

namespace CaptureFile {

/// The float rate of a rate code (0 for a code the table does not name).
inline float SampleRateOfCode(int nRateCode) {
    switch (nRateCode) {
    case 60000:
        return 0.1f;
    case 60001:
        return 1.0f / 60.0f;
    case 60002:
        return 1.0f / 600.0f;
    case 60003:
        return 1.0f / 3600.0f;
    default:
        return nRateCode > 0 && nRateCode < 60000 ? static_cast<float>(nRateCode) : 0.0f;
    }
}

/// Converts a raw value of the store to its 16-bit form (truncated toward
/// zero); counts values that did not fit (they keep the nearest end). A
/// scaled value the reader made of a count (count / 5000) gives that count
/// back: x 5000 alone may land a hair below it (3 / 5000 x 5000 is
/// 2.9999999999999996), and truncation would then lose a count.
inline std::uint16_t StoredValue(double dRaw, bool bScaled, long long& nSaturated) {
    double d = bScaled ? dRaw * 5000.0 : dRaw;
    if (bScaled) {
        const double dNearest = std::nearbyint(d);
        if (dNearest / 5000.0 == dRaw) d = dNearest;
    }
    if (d > -1.0 && d < 65536.0) return static_cast<std::uint16_t>(static_cast<int>(d));
    ++nSaturated;
    return d >= 65536.0 ? 65535 : 0; // negative or NaN: 0
}

/// Reads an active channel's samples from the store in capture order.
class CStoreSampleSource : public ICaptureSampleSource {
public:
    explicit CStoreSampleSource(const CCaptureState& state) : m_state(state) {}
    void ReadSamples(int nSlot, bool bScaled, int nFirst, int nCount, std::uint16_t* pOut) override;
    long long Saturated() const { return m_nSaturated; }

private:
    const CCaptureState& m_state;
    long long m_nSaturated = 0;
};

/// What the writer writes of the view's state.
CCaptureFileData CollectCaptureFile(ICaptureFileView& v);

/// Writes a checked file's samples into the store, from step 0, a part at a
/// time: a long load fills the store in steps between which the GUI thread
/// answers. The file data must outlive the fill.
class CStoreFill {
public:
    CStoreFill(const CCaptureFileData& d, CCaptureState& cap);
    /// Stores up to nMaxSamples more samples (whole chunks of the file, at
    /// least one sample). True when every sample is stored.
    bool Step(long long nMaxSamples);
    bool Done() const { return m_nChannel >= CHANNEL_COUNT; }
    /// Samples stored so far, of all channels, in per cent.
    int Percent() const;
    /// Samples of all channels stored so far, and to store in all.
    long long Stored() const { return m_nDone; }
    long long Total() const { return m_nTotal; }
    /// False when the file no longer held every sample it was checked with
    /// (those missing are 0).
    bool Complete() const { return m_bComplete; }

private:
    void NextChannel();
    const CCaptureFileData& m_d;
    CCaptureState& m_cap;
    int m_nCount;
    int m_nChannel = 0;
    int m_nFirst = 0;
    long long m_nDone = 0;
    long long m_nTotal = 0;
    bool m_bComplete = true;
    std::vector<std::uint16_t> m_chunk;
};

/// The steps 0 .. n - 1 of each channel that storing the file's samples
/// (CStoreFill) writes, every one of them.
std::array<int, CHANNEL_COUNT> StepsTheFillWrites(const CCaptureFileData& d, int nCapacity);

/// Writes the file's samples into the store, from step 0. Returns false
/// when the file no longer held every sample it was checked with (those
/// missing are 0).
bool StoreFileSamples(const CCaptureFileData& d, CCaptureState& cap);

/// The store's length that a file sets: its duration at its rate (at
/// fCurrentRate when its rate code names none), at least its sample count
/// and 2, at most the store's capacity.
int LoadedTotalSamples(const CCaptureFileData& d, float fCurrentRate, int nCapacity);

/// What Open resets before it loads a file: median, trace mode and
/// derivative flags, separate axes, zeroing; the store fills from step 0.
void ResetForOpen(ICaptureFileView& v);
/// What every load resets before it applies a file: the stretch step,
/// photogate speeds, graph mode, integration, own data, the measurement
/// read-out and the box from a file.
void ResetForLoad(ICaptureFileView& v);

/// Turns the loaded measurement and box values into pixel positions on the
/// axes as the last paint laid them out.
void PlaceLoadedMeasurePoints(ICaptureFileView& v);
/// Axis values of the measurement points and box edges before a save;
/// nothing without a laid-out plot (the pixels mean nothing then).
void MeasureValuesFromPixels(ICaptureFileView& v);

/// The measurement read-out of loaded points, as the two-point measurement
/// composes it for the measurement state: the first point, the differences
/// with the second point, or the complete result.
QString LoadedMeasureText(ICaptureFileView& v);

/// Re-creates the area channel of an integration read from a file.
void RecreateAreaChannel(ICaptureFileView& v, ICaptureFileApplySink& sink, int s);

/// Applies a file that has been read and checked: what the readers put into
/// the view. The caller has reset the view first. Returns false when the
/// file changed after it was checked and some samples could not be read.
/// Without bStoreSamples the caller has stored the samples already (with a
/// CStoreFill) and the store is left as it is.
bool ApplyCaptureFile(const CCaptureFileData& d, ICaptureFileView& v, ICaptureFileApplySink& sink,
                      bool bStoreSamples = true);

} // namespace CaptureFile
