// The sensor side of the view: catalogue look-ups, identification of the
// plugged-in sensors, conversion to physical values and sensor defaults.
#include "view/HostView.h"

void CHostView::InitSensorState() {}
