#pragma once
// Meter set-up: copies each channel's sensor name, unit, display range and
// decimals into its dial whenever the channel set, a sensor, the rate or the
// time changes.
#include "acquisition/CaptureState.h"
#include "graph/GraphAxis.h"
#include "graph/Meter.h"
#include "resources/StringTable.h"

#include <array>

/// The unit the dew-point dial shows (the weather unit's channel 3).
inline const QString DEW_POINT_TITLE = UiText::DewPointTitle;
inline const QString DEW_POINT_UNIT = QStringLiteral("\u00B0C");

/// The dial title for a sensor name: the text before the first "(".
QString MeterTitle(const QString& strSensorName);

/// Sets units, titles, ranges and decimals of the four dials from the
/// channels (nMouseTool 1 or 2: the zoomed Y axis narrows the range).
void SetupMeters(std::array<CMeter, CHANNEL_COUNT>& aMeter, const CCaptureState& state,
                 const std::array<CGraphAxis, CHANNEL_COUNT>& axisY, int nMouseTool);

/// The captions "CH 1" .. "CH 4" and the dial colours (colour or plain white),
/// as the view's constructor and ResetChannels give them.
void InitMeters(std::array<CMeter, CHANNEL_COUNT>& aMeter, bool bColor);
/// Show Color / Show Black & White: the dial backgrounds only.
void SetMeterColors(std::array<CMeter, CHANNEL_COUNT>& aMeter, bool bColor);
