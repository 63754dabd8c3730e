/*
 * Builds the built-in wireless sensor table from five constant family tables and answers look-ups
 * over it by sensor code. The constructor walks the families in TABLE_ORDER, copies each row into
 * that family's CWirelessSensorSpec, computes its slope and appends its unit and name to the flat
 * text tables. FindWirelessEntry gives a code's family and entry; WirelessTableIndex gives its
 * flat position, which WirelessUnit and WirelessName use. The tables do not change after
 * construction.
 */
#include "sensors/SensorChannelState.h"

#include <algorithm>

namespace {
// One wireless sensor: code, name, unit, display decimals, the physical range fMin..fMax that the
// raw counts fRawLow..fRawHigh map onto, and whether it can be zeroed.
struct CWirelessRow {
    int nCode;
    const char16_t* pszName;
    const char16_t* pszUnit;
    int nDecimals;
    float fMin, fMax, fRawLow, fRawHigh;
    bool bZeroable;
};

// The built-in table, family by family in the order of EWirelessFamily.
const CWirelessRow CART[] = {
    {1001, u"Force", u"N", 2, -100.0f, 100.0f, 409.0f, 3687.0f, true},
    {1002, u"Acceleration", u"m/s\u00B2", 2, -160.0f, 160.0f, 28673.0f, 36863.0f, true},
    {1003, u"Distance", u"mm", 0, -3000.0f, 3000.0f, 4950.0f, 60586.0f, false},
    {1004, u"Velocity", u"m/s", 2, -3.0f, 3.0f, 2768.0f, 62768.0f, false},
};
const CWirelessRow MOTION[] = {
    {1008, u"Force 10N", u"N", 2, -10.0f, 10.0f, 411.0f, 3685.0f, true},
    {1009, u"Force 50N", u"N", 1, -50.0f, 50.0f, 411.0f, 3685.0f, true},
    {1010, u"Acceleration X", u"m/s\u00B2", 1, -156.8f, 156.8f, 0.0f, 65535.0f, true},
    {1011, u"Acceleration Y", u"m/s\u00B2", 1, -156.8f, 156.8f, 0.0f, 65535.0f, true},
    {1012, u"Acceleration Z", u"m/s\u00B2", 1, -156.8f, 156.8f, 0.0f, 65535.0f, true},
    {1013, u"Gyroscope X", u"\u00BA/s", 0, -2000.0f, 2000.0f, 0.0f, 65535.0f, false},
    {1014, u"Gyroscope Y", u"\u00BA/s", 0, -2000.0f, 2000.0f, 0.0f, 65535.0f, false},
    {1015, u"Gyroscope Z", u"\u00BA/s", 0, -2000.0f, 2000.0f, 0.0f, 65535.0f, false},
    {1016, u"Magnitude (Acceleration)", u"m/s\u00B2", 1, 0.0f, 156.8f, 0.0f, 15680.0f, false},
    {1017, u"Magnitude (Gyroscope)", u"\u00BA/s", 0, 0.0f, 2000.0f, 0.0f, 20000.0f, false},
};
const CWirelessRow MAGNETIC[] = {
    {1033, u"Magnetic Field X (\u00B11300 Gauss)", u"Gauss", 0, -1300.0f, 1300.0f, 0.0f, 4095.0f, true},
    {1034, u"Magnetic Field X (\u00B150 Gauss)", u"Gauss", 2, -50.0f, 50.0f, 0.0f, 4095.0f, true},
    {1035, u"Magnetic Field Y (\u00B11300 Gauss)", u"Gauss", 0, -1300.0f, 1300.0f, 0.0f, 4095.0f, true},
    {1036, u"Magnetic Field Y (\u00B150 Gauss)", u"Gauss", 2, -50.0f, 50.0f, 0.0f, 4095.0f, true},
    {1037, u"Magnetic Field Z (\u00B11300 Gauss)", u"Gauss", 0, -1300.0f, 1300.0f, 0.0f, 4095.0f, true},
    {1038, u"Magnetic Field Z (\u00B150 Gauss)", u"Gauss", 2, -50.0f, 50.0f, 0.0f, 4095.0f, true},
};
const CWirelessRow PHOTOGATE[] = {
    {1005, u"Photogate1", u"V", 2, 0.0f, 5.0f, 0.0f, 4095.0f, false},
    {1006, u"Photogate2", u"V", 2, 0.0f, 5.0f, 0.0f, 4095.0f, false},
};
const CWirelessRow WEATHER[] = {
    {1022, u"Temperature (-40 to 85\u00B0C)", u"\u00B0C", 2, -40.0f, 85.0f, 0.0f, 12500.0f, false},
    {1023, u"Pressure (30 to 110kPa)", u"kPa", 2, 30.0f, 110.0f, 3000.0f, 11000.0f, false},
    {1024, u"Relative Humidity (0 to 100%RH)", u"%RH", 2, 0.0f, 100.0f, 0.0f, 10000.0f, false},
};

struct CFamily {
    const CWirelessRow* pRows;
    // Must equal the length of the array pRows points to, because the constructor reads exactly
    // that many rows.
    int nCount;
    int nFirstSlope; ///< position of the family's first slope in m_afWirelessSlope
};
// Indexed by EWirelessFamily, so the entries must stay in the enum's order.
const CFamily FAMILIES[WIRELESS_FAMILY_COUNT] = {
    {CART, 4, 0}, {MOTION, 10, 4}, {MAGNETIC, 6, 14}, {PHOTOGATE, 2, 24}, {WEATHER, 3, 26},
};
// Order of the unit table and of the names after the cart's doubled names.
const EWirelessFamily TABLE_ORDER[WIRELESS_FAMILY_COUNT] = {WIRELESS_CART, WIRELESS_MOTION, WIRELESS_MAGNETIC,
                                                            WIRELESS_PHOTOGATE, WIRELESS_WEATHER};
} // namespace

CSensorChannelState::CSensorChannelState() {
    int nUnit = 0;
    int nName = 0;
    for (EWirelessFamily eFamily : TABLE_ORDER) {
        const CFamily& fam = FAMILIES[eFamily];
        CWirelessSensorSpec& spec = m_aWirelessSensors[eFamily];
        spec.nCount = fam.nCount;
        for (int i = 0; i < fam.nCount; ++i) {
            const CWirelessRow& row = fam.pRows[i];
            spec.anDecimals[i] = row.nDecimals;
            spec.afMax[i] = row.fMax;
            spec.afRawHigh[i] = row.fRawHigh;
            spec.afMin[i] = row.fMin;
            spec.afRawLow[i] = row.fRawLow;
            spec.anCode[i] = row.nCode;
            spec.abZeroable[i] = row.bZeroable ? 1 : 0;
            // Physical units per raw count: for the cart's Force row, (100 - -100) / (3687 - 409)
            // = 200 / 3278, about 0.0610 N per count.
            spec.afSlope[i] = (row.fMax - row.fMin) / (row.fRawHigh - row.fRawLow);
            // The slope position comes from nFirstSlope, not from nUnit, so photogate lands at
            // 24-25 and weather at 26-28 while their units sit at 20-24.
            m_afWirelessSlope[fam.nFirstSlope + i] = spec.afSlope[i];
            m_szWirelessUnit[nUnit++] = QString::fromUtf16(row.pszUnit);
            m_strWirelessSensorName[nName++] = QString::fromUtf16(row.pszName);
        }
        // The cart's four names are written a second time, so names 0-7 are the cart's and every
        // later family sits four places after its unit position; WirelessName depends on that
        // shift.
        if (eFamily == WIRELESS_CART)
            for (int i = 0; i < fam.nCount; ++i)
                m_strWirelessSensorName[nName++] = QString::fromUtf16(CART[i].pszName);
    }
}

// Families are walked in enum order and rows in table order, and the first match wins. On a miss
// the outputs keep whatever the caller put in.
bool CSensorChannelState::FindWirelessEntry(int nCode, int& nFamily, int& nEntry) const {
    for (int f = 0; f < WIRELESS_FAMILY_COUNT; ++f) {
        const CWirelessSensorSpec& spec = m_aWirelessSensors[f];
        for (int i = 0; i < spec.nCount; ++i) {
            if (spec.anCode[i] == nCode) {
                nFamily = f;
                nEntry = i;
                return true;
            }
        }
    }
    return false;
}

// Counts rows across the families in TABLE_ORDER, so the result matches m_szWirelessUnit: 1033,
// the first magnetic code, gives 4 + 10 = 14.
int CSensorChannelState::WirelessTableIndex(int nCode) const {
    int nIndex = 0;
    for (EWirelessFamily eFamily : TABLE_ORDER) {
        const CWirelessSensorSpec& spec = m_aWirelessSensors[eFamily];
        for (int i = 0; i < spec.nCount; ++i, ++nIndex)
            if (spec.anCode[i] == nCode) return nIndex;
    }
    return -1;
}

QString CSensorChannelState::WirelessUnit(int nCode) const {
    const int n = WirelessTableIndex(nCode);
    return n < 0 ? QString() : m_szWirelessUnit[n];
}

QString CSensorChannelState::WirelessName(int nCode) const {
    const int n = WirelessTableIndex(nCode);
    if (n < 0) return {};
    // Skips the cart's second copy of the names: 1008 has table index 4 and reads name 8, Force
    // 10N. A cart code at 0-3 reads the first copy.
    return m_strWirelessSensorName[n < 4 ? n : n + 4];
}

int CSensorChannelState::DropSettingMaxVolume(int nSetting) {
    static constexpr int MAX_VOLUMES[] = {5, 10, 25, 50, 100, 150, 200};
    // The clamp keeps any setting inside the seven-entry list: 3 gives 50, -1 gives 5 and 9 gives
    // 200.
    return MAX_VOLUMES[std::clamp(nSetting, 0, 6)];
}
