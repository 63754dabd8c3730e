/*
 * Derives the accelerometer dialog's box states and tests two reported codes for the
 * voltage/current pair.
 */
#include "sensors/SpecialSensorSetup.h"

C3AxisDialogState ThreeAxisDialogState(const std::array<bool, 4>& abChecked) {
    C3AxisDialogState st;
    st.abChecked = abChecked;
    const bool bAnyAxis = abChecked[AXIS_BOX_X] || abChecked[AXIS_BOX_Y] || abChecked[AXIS_BOX_Z];
    // Only the returned copy is unchecked; the caller's array is left as given.
    if (!bAnyAxis) st.abChecked[AXIS_BOX_MAGNITUDE] = false;
    st.bMagnitudeEnabled = bAnyAxis;
    st.bOkEnabled = bAnyAxis;
    return st;
}

bool IsViSensorPair(int nCodeChannel1, int nCodeChannel2) {
    return nCodeChannel1 == SENSOR_VI_VOLTAGE && nCodeChannel2 == SENSOR_VI_CURRENT;
}
