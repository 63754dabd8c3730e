#pragma once
// From the sample store to screen points: the samples inside each channel's
// visible time window become a fixed number of screen columns (two points
// per column: its highest and lowest value), each shown channel gets its
// data series and axes, and the channel titles and legends are kept current.
//
// The usual sequence after a stored block or a command is CalcScreenPoints,
// BuildTimeArrays, SetupGraphSeries, UpdateXRange / UpdateYRange,
// UpdateChannelTitles and LayoutChannelLegends, then a repaint. Everything
// runs on the GUI thread; the reader thread only publishes how many blocks
// it has stored (m_nCaptureBlocks) after writing them. The public steps that
// read the store (CalcScreenPoints, BuildMedianValues, CalcVisibleYExtent)
// hold the store lock while they do, so no block is stored meanwhile.
#include "acquisition/CaptureState.h"
#include "acquisition/CaptureStep.h"
#include "graph/GraphState.h"
#include "graph/ViewSettingsState.h"
#include "sensors/SensorDefaults.h"

#include <functional>

/// Samples per display value (m_adDisplay) of a median or derived channel,
/// as its screen columns take them: m_nMedianStep x 20 while the decimation
/// is on (m_bMedianOn), else the five block averages of the median of five.
int DisplayValueSamples(bool bMedianOn, int nMedianStep, int nMedianBlock);

/// What the pipeline asks of the view.
class IGraphPipelineSink {
public:
    virtual ~IGraphPipelineSink() = default;
    /// Schedule a repaint of the whole view.
    virtual void InvalidateView() = 0;
};

class CGraphPipeline {
public:
    /// The view's conversion from volts to the channel's value.
    using ConvertFn = std::function<double(int nChannel, double dVolts)>;

    CGraphPipeline(CCaptureState& cap, CCaptureStepState& step, CSensorSetupState& sensors,
                   CViewSettingsState& settings, CGraphState& graph, ConvertFn fnConvert,
                   IGraphOwner* pOwner = nullptr, IGraphPipelineSink* pSink = nullptr);

    void SetOwner(IGraphOwner* pOwner) { m_pOwner = pOwner; }
    void SetSink(IGraphPipelineSink* pSink) { m_pSink = pSink; }

    // --- The pipeline ----------------------------------------------------------
    /// Fills the display arrays of every shown channel (or the X-Y arrays).
    void CalcScreenPoints();
    void BuildTimeArrays();
    void SetupGraphSeries();
    CGraphDataSeries* AddGraphSeries(int* pY, const double* pStore, int nPoints, int nWindowSamples, int ch,
                                     int nSlot, int nXAxis, int nYAxis, bool bTraceMode, bool bSpare);
    /// bClickInPlot: the zoom tools act only after a click inside the plot.
    /// bSecondUsbKind: the vendor USB interface of the second kind (12 zoom levels).
    void UpdateXRange(bool bClickInPlot = false, bool bSecondUsbKind = false);
    void UpdateYRange();
    void ApplyAutoscaleRange();
    void CalcVisibleYExtent();
    void UpdateChannelTitles();
    void LayoutChannelLegends();
    void BuildMedianValues(int ch);
    /// The spacing of display values that BuildMedianValues gives at the
    /// current rate and median block, for display values that come from
    /// elsewhere (a capture file): the columns take them at that spacing.
    void SetDisplayValueSpacing();
    void PanGraph(int x, int y);
    /// The read-out of a channel during a capture (label and last value).
    void UpdateChannelReadouts(int ch, double dValue);
    /// After a stored block: the points and series (Y ranges and titles stay).
    void OnBlockStored();
    /// The whole sequence after a command: ranges, points, series, titles, legends.
    void Rebuild();

    // --- Store bookkeeping -------------------------------------------------------
    /// The store was cleared (ClearCaptureBuffers): envelopes of the active
    /// channels hold zeros, the others are rebuilt when next needed, the
    /// points of the cleared channels are reset.
    void OnStoreCleared();
    /// The store was written by something other than the capture step (a
    /// file, own data, an analysis): the envelopes are rebuilt when next needed.
    void InvalidateStore();
    /// Takes in the blocks the reader has published since the last call.
    void UpdateEnvelopes();

    /// The screen column count in use: m_nXPointCount bounded by the arrays.
    int ColumnCount() const;
    /// The window [first, last] sample of a channel (capture order, never negative).
    void ChannelWindow(int ch, long long& nFirst, long long& nLast) const;
    /// Lowest and highest raw sample of capture-order samples nFirst .. nLast.
    void RawRange(int ch, long long nFirst, long long nLast, double& dLow, double& dHigh);
    /// A channel's ring of store steps as capture order reads it: where
    /// capture-order sample 0 lies, and the envelope over the ring.
    struct CChannelRing {
        const CSampleEntry* pSteps = nullptr;
        const CRangeEnvelope* pEnvelope = nullptr;
        int nTotal = 1;
        long long nBase = 0;
        /// Folds the lowest and highest raw sample of capture-order samples
        /// nFirst .. nLast into dLow and dHigh.
        void Range(long long nFirst, long long nLast, double& dLow, double& dHigh) const;
    };
    /// The ring of a channel, its envelope brought up to date. Valid while
    /// the store lock is held and no block is stored.
    CChannelRing Ring(int ch);
    /// Raw sample i of a channel in capture order.
    double RawSample(int ch, long long i) const;
    /// The 3-axis magnitude at capture-order sample i.
    double AccelerationMagnitude(long long i) const;
    /// The channel-combination code of a set of active channels.
    static int ChannelCombination(const std::array<bool, CHANNEL_COUNT>& abOn);

private:
    enum class EMethod { Plain, Median, Trace, Magnitude };
    // The work of CalcScreenPoints, BuildMedianValues and CalcVisibleYExtent,
    // which hold the store lock around it.
    void ScreenPointsFromStore();
    void MedianValuesFromStore(int ch);
    void VisibleYExtentFromStore();
    double Convert(int ch, double dRaw) const;
    int SelectedChannel() const;
    int TotalSamples() const;
    void CalcChannelColumns(int ch, int nX, double dSpp, CGraphAxis& axis);
    void ColumnsFromValues(const std::vector<double>& ad, int nCount, long long nFirst, double dSpp, int nFrom,
                           int nX, CGraphState::CColumnCache& cache);
    void ColumnsFromStore(int ch, long long nFirst, double dSpp, int nFrom, int nX, int nCount,
                          CGraphState::CColumnCache& cache);
    void ColumnsTrace(int ch, long long nFirst, double dSpp, int nX, int nCount, CGraphState::CColumnCache& cache);
    void ColumnsMagnitude(long long nFirst, double dSpp, int nX, int nCount, CGraphState::CColumnCache& cache);
    void BuildXYPoints();
    double CurrentValue(int ch, EMethod eMethod, int nCount) const;
    /// Samples per median display value.
    int MedianDivisor() const;
    void EnsureEnvelope(int ch);

    CCaptureState& m_cap;
    CCaptureStepState& m_step;
    CSensorSetupState& m_sensors;
    CViewSettingsState& m_set;
    CGraphState& m_gr;
    ConvertFn m_fnConvert;
    IGraphOwner* m_pOwner;
    /// The owner, or a plain time graph's defaults without one.
    const IGraphOwner& Owner() const;
    IGraphPipelineSink* m_pSink;
};
