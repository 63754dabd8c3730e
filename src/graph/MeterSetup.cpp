/*
 * Copies each channel's state into its dial. SetupMeters sets the unit, title, range and decimals
 * of every dial on each call. InitMeters sets the captions and then hands over to SetMeterColors,
 * which touches only the backgrounds.
 */
#include "graph/MeterSetup.h"

#include "resources/StringTable.h"

#include <algorithm>

// indexOf gives -1 when there is no "(", so the whole name is kept. Otherwise the text before it
// is kept, including any trailing space: "Force (N)" gives "Force ".
QString MeterTitle(const QString& strSensorName) {
    const qsizetype n = strSensorName.indexOf(QLatin1Char('('));
    return n < 0 ? strSensorName : strSensorName.left(n);
}

void SetupMeters(std::array<CMeter, CHANNEL_COUNT>& aMeter, const CCaptureState& state,
                 const std::array<CGraphAxis, CHANNEL_COUNT>& axisY, int nMouseTool) {
    const bool bDewPoint = state.m_bWeatherSetUp.load() != 0;
    for (int ch = 0; ch < CHANNEL_COUNT; ++ch) {
        CMeter& meter = aMeter[ch];
        const bool bOn = state.m_abChannelOn[ch].load() != 0;
        const CChannelUnitInfo& unit = state.m_aChannelUnit[ch];
        // Only the third dial (index 2) can turn into the dew-point dial.
        const bool bDewPointDial = ch == 2 && bDewPoint;
        // The weather unit's dew point is in degrees Celsius, whatever unit channel 3 carries.
        if (bDewPointDial && bOn)
            meter.SetUnit(DEW_POINT_UNIT);
        else
            meter.SetUnit(bOn ? unit.strUnit : LoadString(IDS_UNIT_VOLT));
        meter.SetTitle(MeterTitle(bDewPointDial ? DEW_POINT_TITLE : state.m_strSensorName[ch]));
        // An off channel still gets its title, but its range, decimals and volt unit are fixed.
        if (!bOn) {
            meter.SetRange(0.0, 5.0);
            meter.SetScaleDecimals(1);
            meter.SetValueDecimals(3);
            continue;
        }
        auto [dMin, dMax] = ChannelDisplayRange(state, ch);
        const CGraphAxis& axis = axisY[ch];
        // The range narrows to where it overlaps the zoomed view. For example, a display range of
        // -10..10 and a view of -2..15 give -2..10.
        if ((nMouseTool == 1 || nMouseTool == 2) && axis.HasRange()) {
            dMin = std::max(dMin, axis.m_dViewMin);
            dMax = std::min(axis.m_dViewMax, dMax);
        }
        meter.SetRange(dMin, dMax);
        meter.SetScaleDecimals(unit.nDecimals);
        meter.SetValueDecimals(unit.nDecimals);
    }
}

void SetMeterColors(std::array<CMeter, CHANNEL_COUNT>& aMeter, bool bColor) {
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        aMeter[i].m_crBack = bColor ? METER_COLORS[i] : 0xFFFFFF;
}

void InitMeters(std::array<CMeter, CHANNEL_COUNT>& aMeter, bool bColor) {
    for (int i = 0; i < CHANNEL_COUNT; ++i)
        aMeter[i].SetCaption(UiText::ChannelCaption.arg(i + 1));
    SetMeterColors(aMeter, bColor);
}
