/*
 * Both entry points run one fixed sequence that pushes the channel sensors and the rate into the
 * decoder and the document, clears the capture and rebuilds the display for the new time range.
 * The cart variant first overwrites the rate, time, device codes, total samples, block length and
 * current channel with its fixed 50 samples/s for 5 s, then sends each active channel's cart code
 * as a 16-bit sensor. The ordinary variant uses the identified codes and 16-bit flags already in
 * the state. Both end by setting m_bTimeChanged.
 */
#include "acquisition/CaptureSettings.h"

#include "acquisition/RateTables.h"

namespace {

constexpr float CART_RATE = 50.0f;
constexpr int CART_SECONDS = 5;

// The shared sequence; bCart selects the cart's decoder codes, rate and Y range rule.
void Apply(CCaptureState& state, ICaptureSettingsView& view,
           const std::array<int, CHANNEL_COUNT>* pCartCodes) {
    const bool bCart = pCartCodes != nullptr;
    if (bCart) {
        state.m_fSampleRate = CART_RATE;
        state.m_nRateCode = static_cast<int>(CART_RATE);
        state.m_nDuration = CART_SECONDS;
        // When the rate or the duration has no table entry, the device rate code or time index
        // already in the state is kept.
        if (auto code = FindRateDeviceCode(static_cast<int>(CART_RATE))) state.m_nDeviceRateCode = *code;
        if (auto index = FindDurationIndex(CART_SECONDS)) state.m_nTimeIndex = static_cast<BYTE>(*index);
        // If the store refuses this count, the previous total stays and the rest of the sequence
        // still runs.
        state.SetTotalSamples(SamplesForRateAndTime(CART_RATE, CART_SECONDS));
        state.m_nSamplesPerTick = SamplesPerTickForRate(CART_RATE);
        state.m_nCurChannel = 0;
    }

    view.StoreDocumentSensorIndexes(state.m_anSensorIndex);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch)
        view.ShowChannelTitle(ch, state.m_abChannelOn[ch] != 0);
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        // Inactive channels only get their title hidden; their decoder sensor and trace mode are
        // left as they are.
        if (!state.m_abChannelOn[ch]) continue;
        if (bCart)
            view.SetDecoderChannelSensor(ch, (*pCartCodes)[ch], true);
        else
            view.SetDecoderChannelSensor(ch, state.m_anIdentifiedCode[ch], state.m_ab16BitChannel[ch] != 0);
        view.ClearTraceMode(ch);
    }
    view.SetDecoderSampleRate(state.m_fSampleRate, state.m_nDuration);
    view.StoreDocumentCaptureSettings(static_cast<int>(state.m_fSampleRate), state.m_nDuration,
                                      state.m_nDeviceRateCode, state.m_nTimeIndex);
    view.ClearCaptureBuffers();
    view.SetupMeters();
    view.UpdateChannelTitles();

    state.m_nSampleCount = 0;
    view.ResetZoom();

    // In X-Y mode the channel X ranges are not touched; otherwise hand-entered data spans 1 to 5
    // and a capture spans its time in milliseconds, so 5 s gives 0 to 5000.
    if (!view.IsXYMode()) {
        if (state.m_bOwnDataPlotted)
            view.SetChannelXRanges(1.0, 5.0);
        else
            view.SetChannelXRanges(0.0, static_cast<double>(state.m_nDuration) * 1000.0);
    }
    view.ApplyTimeAxisRange();
    // Only the ordinary settings skip the Y range while the Bluetooth LE select dialog is open;
    // the cart always updates it.
    if (bCart || !view.IsBleSelectDialogOpen()) view.UpdateYRange();

    view.CalcScreenPoints();
    view.BuildTimeArrays();
    view.SetupGraphSeries();

    view.ResetMouseTools();
    view.LayoutChannelLegends();
    state.m_bTimeChanged = 1;
}

} // namespace

void ApplyCaptureSettings(CCaptureState& state, ICaptureSettingsView& view) {
    Apply(state, view, nullptr);
}

void ApplyCartCaptureSettings(CCaptureState& state, ICaptureSettingsView& view,
                              const std::array<int, CHANNEL_COUNT>& anCartChannelCode) {
    Apply(state, view, &anCartChannelCode);
}
