#pragma once
// Applying the capture settings: after the rate, the time or the sensors
// change, the channel sensors and the rate go to the decoder and the
// document, the capture is cleared and the display is rebuilt for the new
// time range. The order is fixed here; what needs the view, the decoder or
// the document goes through ICaptureSettingsView, which the view implements.
#include "acquisition/CaptureState.h"
#include "platform/BasicTypes.h"

#include <array>

/// The view's side of applying capture settings, called in the order listed.
class ICaptureSettingsView {
public:
    virtual ~ICaptureSettingsView() = default;
    /// The document's copy of the capture settings takes the sensor-list positions.
    virtual void StoreDocumentSensorIndexes(const std::array<WORD, CHANNEL_COUNT>& anSensorIndex) = 0;
    /// Shows or hides the title label of a channel.
    virtual void ShowChannelTitle(int nChannel, bool bVisible) = 0;
    /// The decoder's sensor of an active channel (CChannelDecoder::SetChannelSensor).
    virtual void SetDecoderChannelSensor(int nChannel, int nSensorCode, bool b16Bit) = 0;
    /// The channel's trace mode goes back to 0.
    virtual void ClearTraceMode(int nChannel) = 0;
    /// The decoder's rate and capture time (CChannelDecoder::SetSampleRate).
    virtual void SetDecoderSampleRate(float fRate, int nSeconds) = 0;
    /// The document's copy of the capture settings takes rate, time, device code and time index.
    virtual void StoreDocumentCaptureSettings(int nRate, int nSeconds, BYTE nDeviceRateCode,
                                              BYTE nTimeIndex) = 0;
    /// ClearCaptureBuffers, SetupMeters, UpdateChannelTitles.
    virtual void ClearCaptureBuffers() = 0;
    virtual void SetupMeters() = 0;
    virtual void UpdateChannelTitles() = 0;
    /// Zoom off: zoom window cleared and zoom level -1.
    virtual void ResetZoom() = 0;
    /// The X-Y (channel 1 versus channel 2) display is on.
    virtual bool IsXYMode() const = 0;
    /// Every channel's X range becomes [dMin, dMax]; the first zoom level takes
    /// the current channel's range.
    virtual void SetChannelXRanges(double dMin, double dMax) = 0;
    /// The time axis gets the current channel's X range.
    virtual void ApplyTimeAxisRange() = 0;
    /// The Bluetooth LE select dialog is open.
    virtual bool IsBleSelectDialogOpen() const = 0;
    virtual void UpdateYRange() = 0;
    /// CalcScreenPoints, BuildTimeArrays, SetupGraphSeries.
    virtual void CalcScreenPoints() = 0;
    virtual void BuildTimeArrays() = 0;
    virtual void SetupGraphSeries() = 0;
    /// No mouse tool and no two-point measurement.
    virtual void ResetMouseTools() = 0;
    virtual void LayoutChannelLegends() = 0;
};

/// Pushes the capture settings and the channel sensors into the decoder, the
/// document and the display.
void ApplyCaptureSettings(CCaptureState& state, ICaptureSettingsView& view);

/// The cart's capture settings: each active channel's cart code goes to the
/// decoder as a 16-bit channel, the capture becomes 50 samples/s for 5 s
/// (blocks of 10, 250 samples), channel 1 becomes the current channel, and
/// the Y range is always updated.
void ApplyCartCaptureSettings(CCaptureState& state, ICaptureSettingsView& view,
                              const std::array<int, CHANNEL_COUNT>& anCartChannelCode);
