#pragma once
// The display's state and pipeline without a view, for the graph tests and
// the display benchmarks.
#include "graph/GraphObject.h"
#include "graph/ScreenPoints.h"

#include <memory>
#include <utility>

/// The owner the graph objects ask: the plot rectangle of the display's state.
class CPlotOwner : public IGraphOwner {
public:
    explicit CPlotOwner(const CGraphState& gr) : m_gr(gr) {}
    CRect PlotRect() const override { return m_gr.m_rcPlot; }

private:
    const CGraphState& m_gr;
};

/// Everything the pipeline works on, over a store of nCapacity steps a
/// channel; the conversion gives the volts back as the value unless another
/// is given.
struct CDisplayState {
    explicit CDisplayState(
        int nCapacity, CGraphPipeline::ConvertFn fnConvert = [](int, double dVolts) { return dVolts; })
        : cap(nCapacity), pipe{cap, step, sensors, set, *gr, std::move(fnConvert), &owner} {}

    /// The display benchmarks' screen: four channels of 0 to 5 V in a plot of
    /// 1920 x 1080 pixels.
    void FourChannelScreen() {
        for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
            cap.m_abChannelOn[ch] = 1;
            cap.m_aChannelUnit[ch].fMin = 0.0f;
            cap.m_aChannelUnit[ch].fMax = 5.0f;
        }
        gr->m_rcPlot = CRect(99, 40, 1918, 1000);
        for (auto& axis : gr->m_axisY) {
            axis.m_pView = &owner;
            axis.m_nLength = 900;
            axis.SetRange(0.0, 5.0);
        }
    }

    CCaptureState cap;
    CCaptureStepState step;
    CSensorSetupState sensors;
    CViewSettingsState set;
    std::unique_ptr<CGraphState> gr = std::make_unique<CGraphState>();
    CPlotOwner owner{*gr};
    CGraphPipeline pipe;
};
